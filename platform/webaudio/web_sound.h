// The web page's sound library: the nine operations and one query of
// framework/audio_operations.h over an audio worklet that renders modules
// with libopenmpt (player_worklet.mjs). Every operation is answered at once
// on the page's thread from the state this side keeps and from what the
// worklet last reported; the commands follow to the worklet in order.
#pragma once

#include "framework/audio_operations.h"

const AudioLibrary& WebSoundLibrary();
