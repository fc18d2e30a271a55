#include "playback/audio_library.h"

// Set by the program's entry to the real table, by tests to a fake.
const AudioLibrary* Audio = nullptr;
