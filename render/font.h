// The bitmap font and the three text routines. A text is lower case and ends
// with '*', its only terminator; ink takes the colour the caller passes.
#pragma once

#include <cstdint>

#include "render/glyphs.h"

class TDib;

// 493 bytes a row, 9 rows, the last one 484 bytes long: 45 cells, cell g at
// column 11g; cells 0..43 are 10 x 9 (column 11g + 10 is a gap), cell 44 is
// 9 x 8 so that no plotter reads past the last byte.
constexpr int kFontStride = 493;
constexpr uint32_t kFontBytes = 8 * 493 + 484;

// The entry "font2.raw", read at start-up and kept for the whole run.
extern uint8_t* FontBits;

// One glyph with its cell's top-left corner at (x, y); only the pixels inside
// width x height are written.
void PlotGlyphClipped(int glyph, int x, int y, uint32_t colour, TDib* surface, int width, int height);
// The same for the centred routine, which trusts its texts to fit; width is
// the row length. A pixel outside the surface is dropped all the same, so an
// odd text cannot write past it.
void PlotGlyph(int glyph, int x, int y, uint32_t colour, TDib* surface, int width);

// Left-aligned from x (the title panel).
void DrawTextLeft(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height);
// Centred on the surface's width by a measure of its own; x counts twice (the
// scroller and the hidden part).
void DrawTextCentred(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height);
// Ending near x: the last character's cell begins 7 pixels left of x (the
// author panel).
void DrawTextRight(const char* text, int x, int y, uint32_t colour, TDib* surface, int width, int height);
