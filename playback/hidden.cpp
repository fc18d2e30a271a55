#include "playback/hidden.h"

#include "render/dib.h"
#include "render/font.h"

namespace {

struct HiddenLine {
  int y;
  const char* text;
};

const HiddenLine kHiddenLines[] = {
    {12, "does it*"},      {22, "feel good?*"}, {52, "just a little*"}, {62, "something for*"},
    {72, "all the nokke*"}, {82, "lovers!*"},   {115, "hit nokke*"},    {125, "to return*"},
};

}  // namespace

void DrawHiddenText(TDib* surface) {
  for (const HiddenLine& line : kHiddenLines)
    DrawTextCentred(line.text, 1, line.y, kHiddenTextColour, surface, surface->Width, surface->Height);
}
