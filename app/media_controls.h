// The disk as media controls outside the window see it: the state comes from
// the window and the playback globals, and the controls' calls run the named
// actions (app/actions.h), as the keys do. Any backend of media controls reads
// this state and runs these actions; app/media_bus_controls.h puts them on the
// desktop's session bus.
#pragma once

#include <cstdint>
#include <string>

#include "disk_facts.h"
#include "framework/media_state.h"

class TForm1;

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
// What the controls' calls do to the disk (Form1): each runs its action, then
// the publisher. A call that arrives once the disk is ending does nothing.
const MediaActions& DiskMediaActions();
// Runs after every call of DiskMediaActions but Position, so that a backend
// sends the new state before the call's answer; null: nothing.
void SetMediaPublisher(void (*publish)());

// A backend's publishing, the same for every backend: from AttachMediaSink
// on, the disk's state (DiskMediaState of Form1, the track's length asked
// once a module) goes to show after every turn of the loop and every call of
// the actions, while the disk goes on; DetachMediaSink stops it. One backend
// at a time.
void AttachMediaSink(void (*show)(const MediaState& state));
void DetachMediaSink();
// The state as the sink gets it; only while LiveForm().
MediaState CurrentMediaState();
// Sends the state to the sink now, when there is one and the disk goes on.
void PublishToMediaSink();

// The main window while the disk goes on: null once it is ending (the
// library closed, or the application terminated).
TForm1* LiveForm();
