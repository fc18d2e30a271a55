#include "app/actions.h"

#include "app/Unit1.h"
#include "framework/host.h"

bool ActionOfKey(uint16_t key, TShiftState shift, DiskAction* action) {
  for (const KeyBinding& row : kKeyBindings) {
    if (row.key != key || (shift & row.modifiers) != row.modifiers) continue;
    *action = row.action;
    return true;
  }
  return false;
}

void RunAction(TForm1& form, DiskAction action) {
  switch (action) {
    case DiskAction::PlayPause: form.Press(form.PlayPauseButton()); break;
    case DiskAction::Play: form.Press(form.HotImage3); break;
    case DiskAction::Pause:
    case DiskAction::Stop: form.Press(form.HotImage4); break;
    case DiskAction::Next: form.Press(form.HotImage2); break;
    case DiskAction::Previous: form.Press(form.HotImage1); break;
    case DiskAction::Quit: form.Close(); break;
    case DiskAction::Raise:
      if (THost* host = form.Host()) host->RaiseWindow();
      break;
    case DiskAction::ZoomIn: form.SetScale(form.Scale() + 1); break;
    case DiskAction::ZoomOut: form.SetScale(form.Scale() - 1); break;
    case DiskAction::ZoomReset: form.SetScale(form.StartingScale()); break;
  }
}
