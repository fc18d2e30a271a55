// What the disk does when a person asks, by name, and the keys that ask. The
// keyboard and the media controls (the desktop's, and any other) run these
// actions and nothing else, so a key or a control that does the same as
// another runs the same code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/forms.h"

enum class DiskAction {
  PlayPause,  // play after a pause, pause while playing
  Play,
  Pause,
  Stop,  // the pause button: the disk has no stop of its own
  Next,
  Previous,
  Quit,       // a close request, as the window's close box makes
  Raise,      // the window shown, restored and above the others
  ZoomIn,     // one scale up
  ZoomOut,    // one scale down
  ZoomReset,  // back to the scale the desktop asked for at the start
};

// A key the window answers: pressed with at least these modifiers held (more
// do not matter), it runs the action. Its name is how the manual page and
// the README write it.
struct KeyBinding {
  uint16_t key;
  TShiftState modifiers;
  DiskAction action;
  const char* name;
};

// Every key the window answers, one row each; a key pressed with nothing
// here does nothing. The keys are the framework's numbers (the host turns
// its own into them); each host's table translates every key named here.
inline constexpr KeyBinding kKeyBindings[] = {
    {vkSpace, 0, DiskAction::PlayPause, "Space"},
    {vkMediaPlayPause, 0, DiskAction::PlayPause, "media play/pause"},
    {vkLeft, 0, DiskAction::Previous, "Left"},
    {vkMediaPrevTrack, 0, DiskAction::Previous, "media previous"},
    {vkRight, 0, DiskAction::Next, "Right"},
    {vkMediaNextTrack, 0, DiskAction::Next, "media next"},
    {vkMediaStop, 0, DiskAction::Stop, "media stop"},
    {vkQ, ssCtrl, DiskAction::Quit, "Ctrl+Q"},
    {vkOemPlus, ssCtrl, DiskAction::ZoomIn, "Ctrl and + (or =)"},  // the = / + key
    {vkAdd, ssCtrl, DiskAction::ZoomIn, "Ctrl and the keypad's +"},
    {vkOemMinus, ssCtrl, DiskAction::ZoomOut, "Ctrl and -"},
    {vkSubtract, ssCtrl, DiskAction::ZoomOut, "Ctrl and the keypad's -"},
    {vk0, ssCtrl, DiskAction::ZoomReset, "Ctrl+0"},
    {vkNumpad0, ssCtrl, DiskAction::ZoomReset, "Ctrl and the keypad's 0"},
};

// What each action does, as the manual page and the README say it, by
// DiskAction; an action no key runs is said by the media controls alone.
inline constexpr const char* kActionPhrases[] = {
    "pause while playing, play after a pause",  // PlayPause
    "play after a pause",                        // Play
    "pause",                                     // Pause
    "pause (the disk has no stop of its own)",   // Stop
    "next track",                                // Next
    "previous track",                            // Previous
    "quit, at any time",                         // Quit
    "bring the window back, above the others",   // Raise
    "a larger window, up to 4x",                 // ZoomIn
    "a smaller window, down to 1x",              // ZoomOut
    "back to the size the window started with",  // ZoomReset
};
static_assert(sizeof kActionPhrases / sizeof kActionPhrases[0] == static_cast<size_t>(DiskAction::ZoomReset) + 1,
              "a phrase for every action");

// The action of the first row this key and these modifiers match; false
// when none does. The main window runs actions (TForm1::Run).
bool ActionOfKey(uint16_t key, TShiftState shift, DiskAction* action);
