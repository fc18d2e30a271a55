// The disk's start, the same for every entry (the desktop's main.cpp, the
// web page's web_main.cpp): the shared generator stepped, the host and the
// audio library made current, the application and its main window made, the
// media controls opened, the loop run, then the media controls closed.
#pragma once

#include <string>

#include "framework/forms.h"
#include "playback/audio_library.h"

// What an entry brings: its host, its audio library, the folder its pack
// lies in, and its media controls' opening and closing (either may be null).
struct DiskStart {
  THost* host = nullptr;
  const AudioLibrary* audio = nullptr;
  std::string packFolder;
  void (*openMediaControls)(THost& host) = nullptr;
  void (*closeMediaControls)() = nullptr;
};

// Runs the disk until its loop ends. A fault the framework reports is shown
// as the application shows one.
void RunDisk(const DiskStart& start);
