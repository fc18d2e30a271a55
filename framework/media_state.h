// The player as media controls outside the window see it (the desktop's
// media controls, a web page's media session): a plain state the program
// publishes, and the table of what their calls do. A backend turns these into
// its own interfaces; the program knows none of them.
#pragma once

#include <cstdint>
#include <string>

struct MediaState {
  bool playing = false;      // playing, else paused
  std::string trackId;       // an object path, one per track
  std::string title;
  std::string artist;
  std::string album;
  uint64_t lengthUs = 0;     // one pass of the track; 0: unknown, left out
  bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false;
};

// What the controls' calls do; every entry may be null (then the call does
// nothing).
struct MediaActions {
  void (*PlayPause)();
  void (*Play)();
  void (*Pause)();
  void (*Stop)();
  void (*Next)();
  void (*Previous)();
  void (*Quit)();
  void (*Raise)();
  // Where the track stands in its current pass, microseconds.
  uint64_t (*Position)();
};
