#include "render/font.h"

#include "render/dib.h"

uint8_t* FontBits = nullptr;

namespace {

// How a routine treats one character: the glyph it plots (-1: none) and how
// far its pen moves. The right-aligned routine also shifts some glyphs.
struct Glyph {
  int glyph;
  int advance;
  int offset;
};

constexpr int kNone = -1;
constexpr int kSlashGlyph = 37;
// '/' stands where an apostrophe would: drawn 7 rows higher, only its lowest
// rows reach a line near the top of a surface.
constexpr int kSlashRise = 7;

int LetterAdvance(char c) {
  switch (c) {
    case 'i': return 3;
    case 'l': return 5;
    case 'm':
    case 'w': return 11;
    default: return 7;
  }
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

Glyph LeftGlyph(char c) {
  if (IsLetter(c)) return {c - 'a', LetterAdvance(c), 0};
  switch (c) {
    case '0': case '2': case '3': case '4': return {26 + (c - '0'), 7, 0};
    case '1': return {27, 3, 0};
    case '6': return {32, 7, 0};
    case '/': return {kSlashGlyph, 3, 0};
    case '-': return {39, 5, 0};
    case '(': return {40, 7, 0};
    case ')': return {41, 7, 0};
    case '?': return {42, 7, 0};
    case '!': return {43, 3, 0};
    case ' ': return {kNone, 5, 0};
    default: return {kNone, 7, 0};
  }
}

Glyph CentredGlyph(char c) {
  if (IsLetter(c)) return {c - 'a', LetterAdvance(c), 0};
  switch (c) {
    case '0': case '2': case '3': case '4': return {26 + (c - '0'), 7, 0};
    case '1': return {27, 5, 0};
    case '/': return {kSlashGlyph, 3, 0};
    case '+': return {38, 5, 0};
    case '-': return {39, 5, 0};
    case '(': return {40, 7, 0};
    case ')': return {41, 7, 0};
    case '?': return {42, 7, 0};
    case '!': return {43, 3, 0};
    case '#': return {kWideGlyph, 9, 0};
    case ' ': return {kNone, 3, 0};
    default: return {kNone, 7, 0};
  }
}

// The centring measure does not follow the advances of '1', '/', '!', '+',
// '-' and '#': texts with them sit a little off centre.
int CentredMeasure(char c) {
  switch (c) {
    case ' ':
    case 'i': return 3;
    case 'l': return 5;
    case 'm':
    case 'w': return 11;
    default: return 7;
  }
}

Glyph RightGlyph(char c) {
  switch (c) {
    case 'i': return {8, 3, 4};
    case 'l': return {11, 5, 2};
    case 'm': return {12, 12, -4};
    case 'w': return {22, 11, -4};
    case '.': return {36, 3, 4};
    case ' ': return {kNone, 3, 0};
    default: return IsLetter(c) ? Glyph{c - 'a', 7, 0} : Glyph{kNone, 7, 0};
  }
}

int GlyphTop(char c, int y) { return c == '/' ? y - kSlashRise : y; }

}  // namespace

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
    const Glyph g = LeftGlyph(*p);
    if (g.glyph != kNone) PlotGlyphClipped(g.glyph, x + pen, GlyphTop(*p, y), colour, surface, width, height);
    pen += g.advance;
  }
}

void DrawTextCentred(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int /*height*/) {
  int measure = 0;
  for (const char* p = text; *p != '*'; ++p) measure += CentredMeasure(*p);
  int pen = width / 2 - measure / 2 + x;
  for (const char* p = text; *p != '*'; ++p) {
    const Glyph g = CentredGlyph(*p);
    if (g.glyph != kNone) PlotGlyph(g.glyph, pen + x, GlyphTop(*p, y), colour, surface, width);
    pen += g.advance;
  }
}

void DrawTextRight(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height) {
  int length = 0;
  while (text[length] != '*') ++length;
  int pen = 7;  // the '*' itself is taken first
  for (int i = length - 1; i >= 0; --i) {
    const Glyph g = RightGlyph(text[i]);
    if (g.glyph != kNone) PlotGlyphClipped(g.glyph, x - pen + g.offset, y, colour, surface, width, height);
    pen += g.advance;
  }
}
