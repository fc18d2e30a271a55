// The sound library: tracker modules rendered by libopenmpt and played through
// an SDL audio device, behind the nine operations and one query of
// framework/audio_operations.h.
#pragma once

#include "framework/audio_operations.h"

// The real table. Every operation is called from the user-interface thread;
// the mix runs on SDL's audio thread.
const AudioLibrary& SoundLibrary();

// How many modules the library holds at the moment (for tests: loading a
// module releases the ones before it that are not playing).
int SoundLibraryLoadedModules();
