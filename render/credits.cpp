#include "render/credits.h"

const char* CreditLines[kCreditSlots] = {};
int32_t CreditIndex = 0;

namespace {

// The scroller's lines in the order they show, the disk's credits.txt
// (mkdisk). Ours: the musicians and guest musicians are the authors of the
// catalogue's rows, those with several tracks under music, those with one as
// guests. Headings space their letters out (two spaces between words); names
// are sorted within their section, a name starting with '#' first, and use
// only what the centred routine draws: a-z, space, '-' and '#'. The centred
// routine has no glyph for '.', so the ".." line shows as a blank.
const char* const kCredits[kCreditCount] = {
#include "credit_lines.inc"
};

}  // namespace

void FillCreditLines() {
  for (int i = 0; i < kCreditCount; ++i) CreditLines[i] = kCredits[i];
}
