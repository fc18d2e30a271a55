#include "render/credits.h"

const char* CreditLines[kCreditSlots] = {};
int32_t CreditIndex = 0;

namespace {

// The scroller's lines in the order they show. The musicians and guest
// musicians are the authors of the catalogue's rows: those with several
// tracks under music, those with one as guests. Headings space their letters
// out (two spaces between words); names are sorted within their section, a
// name starting with '#' first, and use only what the centred routine draws:
// a-z, space, '-' and '#'. The centred routine has no glyph for '.', so
// line 55 shows as a blank.
const char* const kCredits[kCreditCount] = {
    "vartok presents*",
    "chipmusicdisk 1!*",
    "*",
    "c r e d i t s*",
    "- m u s i c -*",
    "brumewick*",
    "fennick*",
    "kettlejar*",
    "murmelo*",
    "pelagine*",
    "quillon*",
    "saltwhistle*",
    "tarrowin*",
    "zinnobel*",
    "*",
    "- g u e s t  m u s i c i a n s -*",
    "gloamrig*",
    "halyardine*",
    "lumenkraut*",
    "ottermint*",
    "quibbleton*",
    "sprindle*",
    "tinmarrow*",
    "*",
    "- d e s i g n + c o d e - *",
    "rivetmoss*",
    "*",
    "- a d d i t i o n a l  c o d e -*",
    "pellwick*",
    "*",
    "- g r a p h i c s -*",
    "inkthorne*",
    "pixelwort*",
    "slatebloom*",
    "*",
    "- g r e e t i n g s -*",
    "#kelpworks*",
    "amberfold*",
    "brine choir*",
    "cinderwake*",
    "dovetail axis*",
    "emberlocke*",
    "flintmere*",
    "gildenreef*",
    "hollow tin*",
    "ironmoss*",
    "jadewick*",
    "kestrel forge*",
    "loomspire*",
    "mirewright*",
    "nettlebyte*",
    "oxbow static*",
    "quartzvane*",
    "*",
    "found the secret part yet?*",
    "..*",
    "*",
    "wrap*",
};

}  // namespace

void FillCreditLines() {
  for (int i = 0; i < kCreditCount; ++i) CreditLines[i] = kCredits[i];
}
