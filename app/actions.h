// What the disk does when a person asks, by name, and the keys that ask. The
// keyboard and the media controls (the desktop's, and any other) run these
// actions and nothing else, so a key or a control that does the same as
// another runs the same code.
#pragma once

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
// do not matter), it runs the action.
struct KeyBinding {
  uint16_t key;
  TShiftState modifiers;
  DiskAction action;
};

// Every key the window answers, one row each; a key pressed with nothing
// here does nothing. The keys are the framework's numbers (the host turns
// its own into them).
inline constexpr KeyBinding kKeyBindings[] = {
    {vkSpace, 0, DiskAction::PlayPause},
    {vkMediaPlayPause, 0, DiskAction::PlayPause},
    {vkLeft, 0, DiskAction::Previous},
    {vkMediaPrevTrack, 0, DiskAction::Previous},
    {vkRight, 0, DiskAction::Next},
    {vkMediaNextTrack, 0, DiskAction::Next},
    {vkMediaStop, 0, DiskAction::Stop},
    {vkQ, ssCtrl, DiskAction::Quit},
    {vkOemPlus, ssCtrl, DiskAction::ZoomIn},  // the = / + key
    {vkAdd, ssCtrl, DiskAction::ZoomIn},
    {vkOemMinus, ssCtrl, DiskAction::ZoomOut},
    {vkSubtract, ssCtrl, DiskAction::ZoomOut},
    {vk0, ssCtrl, DiskAction::ZoomReset},
    {vkNumpad0, ssCtrl, DiskAction::ZoomReset},
};

// The action of the first row this key and these modifiers match; false
// when none does. The main window runs actions (TForm1::Run).
bool ActionOfKey(uint16_t key, TShiftState shift, DiskAction* action);
