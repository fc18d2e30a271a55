// The credits scroller's lines: the disk's kCreditCount texts (made from its
// folder, disk_facts.h) in a table of kCreditSlots slots, each ending with
// '*'; the scroller never reads past the last of them.
#pragma once

#include <cstdint>

#include "disk_facts.h"
#include "render/credit_slots.h"

extern const char* CreditLines[kCreditSlots];
// The line on show, 0 .. kCreditCount - 1.
extern int32_t CreditIndex;

// Sets the disk's lines.
void FillCreditLines();
