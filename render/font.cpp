/*
 * Draws '*'-terminated texts by stamping font cells onto a TDib in one colour. Each text routine
 * walks its characters, asks GlyphOf for the cell and the advance, and passes the cell to a
 * plotter, which treats any non-zero font byte as ink. FontBits must be set before the first
 * glyph, and width must be the surface's row length, because the pixel index is computed from it.
 */
#include "render/font.h"

#include "render/dib.h"
#include "render/glyphs.h"

uint8_t* FontBits = nullptr;

namespace {

// '/' stands where an apostrophe would: drawn 7 rows higher, only its lowest
// rows reach a line near the top of a surface.
constexpr int kSlashRise = 7;

int GlyphTop(char c, int y) { return c == '/' ? y - kSlashRise : y; }

}  // namespace

// Takes cells 0 to 43 only: the wide cell has fewer rows and columns than these loops read, and
// belongs to PlotGlyph.
void PlotGlyphClipped(int glyph, int x, int y, uint32_t colour, TDib* surface, int width, int height) {
  const uint8_t* cell = FontBits + 11 * glyph;
  for (int r = 0; r < 9; ++r) {
    const int py = y + r;
    if (py < 0 || py >= height) continue;
    for (int c = 0; c < 10; ++c) {
      const int px = x + c;
      if (cell[c + kFontStride * r] != 0 && px >= 0 && px < width)
        surface->PutPixel(px + width * py, colour);
    }
  }
}

void PlotGlyph(int glyph, int x, int y, uint32_t colour, TDib* surface, int width) {
  const int rows = glyph == kWideGlyph ? 8 : 9;
  const int columns = glyph == kWideGlyph ? 9 : 10;
  const uint8_t* cell = FontBits + 11 * glyph;
  for (int r = 0; r < rows; ++r) {
    const int py = y + r;
    for (int c = 0; c < columns; ++c) {
      const int px = x + c;
      if (cell[c + kFontStride * r] == 0) continue;
      if (px < 0 || px >= width || py < 0 || py >= surface->Height) continue;
      surface->PutPixel(px + width * py, colour);
    }
  }
}

void DrawTextLeft(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height) {
  int pen = 0;
  for (const char* p = text; *p != '*'; ++p) {
    const Glyph g = GlyphOf(TextRoutine::kLeft, *p);
    if (g.glyph != kNoGlyph) PlotGlyphClipped(g.glyph, x + pen, GlyphTop(*p, y), colour, surface, width, height);
    pen += g.advance;
  }
}

void DrawTextCentred(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int /*height*/) {
  int measure = 0;
  for (const char* p = text; *p != '*'; ++p) measure += CentredMeasure(*p);
  // With x 1, width 204 and a measure of 21, the pen starts at 102 - 10 + 1 = 93; x is added again
  // at plotting, so the first cell lands at 94.
  int pen = width / 2 - measure / 2 + x;
  for (const char* p = text; *p != '*'; ++p) {
    const Glyph g = GlyphOf(TextRoutine::kCentred, *p);
    if (g.glyph != kNoGlyph) PlotGlyph(g.glyph, pen + x, GlyphTop(*p, y), colour, surface, width);
    pen += g.advance;
  }
}

void DrawTextRight(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height) {
  int length = 0;
  while (text[length] != '*') ++length;
  // The walk runs backwards from the end. For "al*" at x 87, 'l' lands at 87 - 7 + 2 = 82, the pen
  // grows to 12, and 'a' lands at 75.
  int pen = 7;  // the '*' itself is taken first
  for (int i = length - 1; i >= 0; --i) {
    const Glyph g = GlyphOf(TextRoutine::kRight, text[i]);
    if (g.glyph != kNoGlyph) PlotGlyphClipped(g.glyph, x - pen + g.offset, y, colour, surface, width, height);
    pen += g.advance;
  }
}
