// The credits scroller's lines: 58 texts in a table of 200 slots, each ending
// with '*'; the scroller never reads past slot 57.
#pragma once

#include <cstdint>

constexpr int kCreditSlots = 200;
constexpr int kCreditCount = 58;

extern const char* CreditLines[kCreditSlots];
// The line on show, 0 .. 57.
extern int32_t CreditIndex;

// Sets the 58 lines.
void FillCreditLines();
