// The disk on the desktop's media controls: the glue between the main window
// and the media bus (platform/mpris/media_bus.h). The state comes from the window
// and the playback globals; the controls' calls press the transport buttons
// the way the keys do, only while a button is enabled.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mpris/media_bus.h"

class TForm1;
class THost;

// A catalogue line as a person reads it on screen: up to the closing '*',
// with '/' as the apostrophe the font draws there.
std::string ScreenText(const char* line);

// The length of one pass of the module playing, asked of the audio library
// once a module (the query takes the sound's lock, the loop runs often).
struct TrackLengthCache {
  uint32_t handle = 0;
  uint64_t lengthUs = 0;
};

// The disk as the media controls show it now.
MediaState DiskMediaState(const TForm1& form, TrackLengthCache& lengths);
// What the controls' calls do to the disk (Form1).
const MediaActions& DiskMediaActions();

// After start-up: puts the disk on the session bus and publishes its state
// after every turn of the loop. Nothing when start-up failed; one line on
// standard error when there is no bus.
void OpenMediaControls(THost& host);
// At the end, after the loop.
void CloseMediaControls();
