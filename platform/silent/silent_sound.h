// The silent sound library: the nine operations and one query of
// framework/audio_operations.h answered as a player with no output device
// would answer them. It keeps the state the program can see (the device,
// the handles, which module is attached, paused or not) and renders nothing,
// so every level reads 0 and no module moves from its start. The web page
// plays through it until it has a sound of its own.
#pragma once

#include "framework/audio_operations.h"

const AudioLibrary& SilentLibrary();
