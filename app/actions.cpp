/*
 * Turns a key press into an action by scanning the table in order.
 */
#include "app/actions.h"


bool ActionOfKey(uint16_t key, TShiftState shift, DiskAction* action) {
  for (const KeyBinding& row : kKeyBindings) {
    // Ctrl+Shift+Q still matches the Ctrl+Q row; plain Q does not.
    if (row.key != key || (shift & row.modifiers) != row.modifiers) continue;
    *action = row.action;
    return true;
  }
  return false;
}
