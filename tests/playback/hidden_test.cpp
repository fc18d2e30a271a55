// The hidden part's text: its eight lines where they are designed.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "playback/hidden.h"
#include "render/dib.h"
#include "render/font.h"
#include "render/panels.h"

namespace {

// Each glyph of a font that inks only its cells' top-left pixels leaves one
// dot where the glyph begins: the eight lines' first and last dots, row by
// row, are the hidden part's layout.
TEST(HiddenTextTest, TheEightLinesStandWhereTheyAreDesigned) {
  std::vector<uint8_t> font(kFontBytes, 0);
  for (int g = 0; g <= kWideGlyph; ++g) font[11 * g] = 1;
  uint8_t* kept = FontBits;
  FontBits = font.data();
  TDib surface(100, 151);
  surface.Fill(kHiddenColourRef);
  DrawHiddenText(&surface);
  FontBits = kept;

  struct Dots {
    int first = -1, last = -1, count = 0;
  };
  std::map<int, Dots> rows;
  for (int y = 0; y < surface.Height; ++y)
    for (int x = 0; x < surface.Width; ++x) {
      if (surface.Bits[x + surface.Width * y] != kHiddenTextColour) continue;
      Dots& d = rows[y];
      if (d.first < 0) d.first = x;
      d.last = x;
      ++d.count;
    }
  // "does it": measure 41, so the pen starts at 50 - 20 + 1 and the centred
  // routine adds x once more: the first glyph at 32, 't' at 66.
  const std::map<int, std::vector<int>> want = {
      {12, {32, 66, 6}},  {22, {20, 77, 9}},  {52, {15, 83, 11}}, {62, {9, 89, 12}},
      {72, {13, 85, 11}}, {82, {29, 69, 7}},  {115, {25, 73, 8}}, {125, {23, 75, 8}}};
  ASSERT_EQ(rows.size(), want.size());
  for (const auto& [y, dots] : rows) {
    ASSERT_TRUE(want.count(y)) << "ink on row " << y;
    EXPECT_EQ((std::vector<int>{dots.first, dots.last, dots.count}), want.at(y)) << "row " << y;
  }
}

}  // namespace
