// A recording stand-in for the audio library: every call with its arguments
// goes into a log, and the results are set by the test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/audio_library.h"

struct FakeAudioCall {
  std::string op;          // the operation's name
  const void* data;        // LoadModule: the module's address
  uint32_t a, b, c;        // the numeric arguments, in order
};

struct FakeAudio {
  // Results the next calls give.
  uint32_t version = kAudioLibraryVersion;
  int openResult = 1;
  uint32_t nextHandle = 100;   // LoadModule answers this and counts up; 0 fails
  int failLoadAt = -1;         // the n-th LoadModule (0-based) answers 0
  uint32_t level = 0;
  int positionResult = 1;      // QueryPosition answers this with the two below
  uint64_t positionUs = 0, lengthUs = 0;

  std::vector<FakeAudioCall> calls;
  int callsAfterClose = 0;     // any call once CloseLibrary has run
  bool closed = false;
  int loads = 0;

  std::vector<std::string> Ops() const;
  int Count(const std::string& op) const;
  void Reset() { *this = FakeAudio(); }
};

// The one fake, and the table that calls into it.
FakeAudio& Fake();
const AudioLibrary& FakeAudioLibrary();
