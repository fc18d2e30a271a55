/*
 * Maps a character to a font cell, an advance and an offset, with a separate switch for each text
 * routine. GlyphOf picks the switch, and TextWidth and DrawnBlank build on it, so they follow a
 * change to the tables; CentredMeasure keeps widths of its own and must be edited separately.
 */
#include "render/glyphs.h"

namespace {

constexpr int kSlashGlyph = 37;

int LetterAdvance(char c) {
  switch (c) {
    case 'i': return 3;
    case 'l': return 5;
    case 'm':
    case 'w': return 11;
    default: return 7;
  }
}

// Capitals fail this test and so end up as blanks in all three routines.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

Glyph LeftGlyph(char c) {
  if (IsLetter(c)) return {c - 'a', LetterAdvance(c), 0};
  switch (c) {
    // Digits start at cell 26, so '2' is 26 + 2 = 28. Those without a case, such as '5', leave a
    // 7-pixel blank.
    case '0': case '2': case '3': case '4': return {26 + (c - '0'), 7, 0};
    case '1': return {27, 3, 0};
    case '6': return {32, 7, 0};
    case '/': return {kSlashGlyph, 3, 0};
    case '-': return {39, 5, 0};
    case '(': return {40, 7, 0};
    case ')': return {41, 7, 0};
    case '?': return {42, 7, 0};
    case '!': return {43, 3, 0};
    case ' ': return {kNoGlyph, 5, 0};
    default: return {kNoGlyph, 7, 0};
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
    case ' ': return {kNoGlyph, 3, 0};
    default: return {kNoGlyph, 7, 0};
  }
}

Glyph RightGlyph(char c) {
  switch (c) {
    // The pen has already set aside 7 pixels for this character, so a narrow glyph shifts right by
    // what it leaves unused: 'i' advances 3 and shifts 4.
    case 'i': return {8, 3, 4};
    case 'l': return {11, 5, 2};
    case 'm': return {12, 12, -4};
    case 'w': return {22, 11, -4};
    case '.': return {36, 3, 4};
    case ' ': return {kNoGlyph, 3, 0};
    default: return IsLetter(c) ? Glyph{c - 'a', 7, 0} : Glyph{kNoGlyph, 7, 0};
  }
}

}  // namespace

Glyph GlyphOf(TextRoutine routine, char c) {
  switch (routine) {
    case TextRoutine::kLeft: return LeftGlyph(c);
    case TextRoutine::kCentred: return CentredGlyph(c);
    case TextRoutine::kRight: return RightGlyph(c);
  }
  return {kNoGlyph, 0, 0};
}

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

// Stops by length alone and does not look for the '*': "il" with length 2 gives 7 + 3 + 5 = 15 for
// kRight.
int TextWidth(TextRoutine routine, const char* text, int length) {
  int width = routine == TextRoutine::kRight ? 7 : 0;  // the right routine steps over its '*' first
  for (int i = 0; i < length; ++i) width += GlyphOf(routine, text[i]).advance;
  return width;
}

bool DrawnBlank(TextRoutine routine, char c) { return c != ' ' && GlyphOf(routine, c).glyph == kNoGlyph; }
