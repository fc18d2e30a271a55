#include "playback/hidden.h"

#include "render/dib.h"
#include "render/font.h"

namespace {

struct HiddenLine {
  int y;
  const char* text;
};

// The disk's hidden.txt (mkdisk): each line and how far from the top it
// stands.
const HiddenLine kHiddenLines[] = {
#include "hidden_lines.inc"
};

}  // namespace

void DrawHiddenText(TDib* surface) {
  for (const HiddenLine& line : kHiddenLines)
    DrawTextCentred(line.text, 1, line.y, kHiddenTextColour, surface, surface->Width, surface->Height);
}
