// How each of the three text routines (render/font.h) treats a character:
// the font's glyph it plots, how far its pen moves, and, for the right-aligned
// routine, how far the glyph is shifted. Tables alone, with no font and no
// surface, so that the disk's tools measure texts by the very rules the
// program draws them by.
#pragma once

// The font's last cell, 9 x 8: '#' in the centred routine.
constexpr int kWideGlyph = 44;
constexpr int kNoGlyph = -1;

enum class TextRoutine {
  kLeft,     // the title panel
  kCentred,  // the scroller and the hidden part
  kRight,    // the author panel
};

struct Glyph {
  int glyph;    // the font's cell, kNoGlyph for none
  int advance;  // how far the pen moves
  int offset;   // the right routine's shift of the glyph
};

Glyph GlyphOf(TextRoutine routine, char c);
// The centred routine's own measure of a character, which it centres a text
// by; it does not follow the advances of '1', '/', '!', '+', '-' and '#', so
// texts with them sit a little off centre.
int CentredMeasure(char c);
// How far the routine's pen moves over the text's first length characters
// (its '*' left out): the room the text takes.
int TextWidth(TextRoutine routine, const char* text, int length);
// Whether the routine draws nothing for c, which is no space: the
// character's place shows as a blank.
bool DrawnBlank(TextRoutine routine, char c);
