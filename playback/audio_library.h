// The audio library the program plays through: one table of the nine
// operations and one query (framework/audio_operations.h), so that tests can
// put in a recording fake. The real table (platform/sound/soundlib.cpp) plays modules with
// libopenmpt through SDL's audio.
#pragma once

#include "framework/audio_operations.h"

// The table the program calls through; the real one unless a test swaps it.
extern const AudioLibrary* Audio;
