// The off-screen surface and the three text routines, drawn with a fixture
// font in which every cell is told apart by its ink: the corner pixel (0, 0)
// and one pixel that encodes the cell's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/dib.h"
#include "render/font.h"

namespace {

struct Placed {
  int glyph, x, y;
};

std::vector<uint8_t> FixtureFont() {
  std::vector<uint8_t> font(kFontBytes, 0);
  for (int g = 0; g < 45; ++g) {
    font[11 * g] = 1;
    const int c = g == kWideGlyph ? 8 : 1 + g % 9;
    const int r = g == kWideGlyph ? 7 : 1 + g / 9;
    font[11 * g + c + kFontStride * r] = 1;
  }
  // The last row of the ordinary cells, so that 9 rows are checked.
  for (int g = 0; g < kWideGlyph; ++g) font[11 * g + 9 + kFontStride * 8] = 1;
  return font;
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = FixtureFont();
    FontBits = font_.data();
  }
  void TearDown() override { FontBits = nullptr; }

  // The surface as the routine should leave it: each glyph's cell plotted by
  // hand, pixels outside the surface dropped.
  static std::vector<uint32_t> Expected(const std::vector<uint8_t>& font, int w, int h,
                                        const std::vector<Placed>& glyphs, uint32_t colour) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    for (const Placed& p : glyphs) {
      const int rows = p.glyph == kWideGlyph ? 8 : 9, cols = p.glyph == kWideGlyph ? 9 : 10;
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          if (font[11 * p.glyph + c + kFontStride * r] && p.x + c >= 0 && p.x + c < w &&
              p.y + r >= 0 && p.y + r < h)
            px[(p.x + c) + w * (p.y + r)] = colour;
    }
    return px;
  }
  static std::vector<uint32_t> Pixels(const TDib& s) {
    return std::vector<uint32_t>(s.Bits, s.Bits + s.Width * s.Height);
  }

  std::vector<uint8_t> font_;
};

enum Routine { kLeft, kCentred, kRight };

struct TextCase {
  const char* label;
  Routine routine;
  const char* text;
  int x, y, w, h;
  std::vector<Placed> glyphs;
};

class TextRoutineTest : public TextTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextRoutineTest, PlotsEachGlyphAtItsPlace) {
  const TextCase& c = GetParam();
  TDib surface(c.w, c.h);
  surface.Fill(0);
  const uint32_t ink = 0xABCDEF;
  switch (c.routine) {
    case kLeft: DrawTextLeft(c.text, c.x, c.y, ink, &surface, c.w, c.h); break;
    case kCentred: DrawTextCentred(c.text, c.x, c.y, ink, &surface, c.w, c.h); break;
    case kRight: DrawTextRight(c.text, c.x, c.y, ink, &surface, c.w, c.h); break;
  }
  EXPECT_EQ(Pixels(surface), Expected(font_, c.w, c.h, c.glyphs, ink));
}

// Glyph numbers: a 0, d 3, e 4, f 5, g 6, h 7, i 8, j 9, l 11, m 12, n 13,
// o 14, r 17, s 18, t 19, u 20, v 21; '6' 32, '.' 36, '/' 37, '+' 38, '-' 39,
// '!' 43, '#' 44.
INSTANTIATE_TEST_SUITE_P(
    Examples, TextRoutineTest,
    ::testing::Values(
        TextCase{"LeftSpacesAndNarrowLetters", kLeft, "just a little*", 0, 0, 100, 13,
                 {{9, 0, 0}, {20, 7, 0}, {18, 14, 0}, {19, 21, 0}, {0, 33, 0}, {11, 45, 0},
                  {8, 50, 0}, {19, 53, 0}, {19, 60, 0}, {11, 67, 0}, {4, 72, 0}}},
        TextCase{"LeftExclamation", kLeft, "lovers!*", 0, 0, 60, 13,
                 {{11, 0, 0}, {14, 5, 0}, {21, 12, 0}, {4, 19, 0}, {17, 26, 0}, {18, 33, 0}, {43, 40, 0}}},
        // '/' rises 7 rows: from y 1 its cell's top is at row -6.
        TextCase{"LeftSlashSevenRowsHigher", kLeft, "a/s*", 0, 1, 40, 13,
                 {{0, 0, 1}, {37, 7, -6}, {18, 10, 1}}},
        // '6' shows only here; '.', '+', '#', capitals and '5' leave 7 blank pixels.
        TextCase{"LeftBlankCells", kLeft, "6.+#A5a*", 0, 0, 60, 13, {{32, 0, 0}, {0, 42, 0}}},
        TextCase{"LeftClippedAtEveryEdge", kLeft, "ab*", -3, -2, 9, 5, {{0, -3, -2}, {1, 4, -2}}},
        TextCase{"RightDoesIt", kRight, "does it*", 87, 0, 90, 15,
                 {{19, 80, 0}, {8, 77, 0}, {18, 67, 0}, {4, 60, 0}, {14, 53, 0}, {3, 46, 0}}},
        TextCase{"RightSomethingForLosesAColumn", kRight, "something for*", 87, 0, 90, 15,
                 {{17, 80, 0}, {14, 73, 0}, {5, 66, 0}, {6, 56, 0}, {13, 49, 0}, {8, 46, 0},
                  {7, 39, 0}, {19, 32, 0}, {4, 25, 0}, {12, 14, 0}, {14, 6, 0}, {18, -1, 0}}},
        TextCase{"RightFullStop", kRight, "a.*", 87, 0, 90, 15, {{36, 84, 0}, {0, 77, 0}}},
        TextCase{"RightExclamationNotDrawn", kRight, "lovers!*", 87, 0, 90, 15,
                 {{18, 73, 0}, {17, 66, 0}, {4, 59, 0}, {21, 52, 0}, {14, 45, 0}, {11, 40, 0}}},
        TextCase{"RightClipsAtTheRightEdge", kRight, "a*", 88, 0, 90, 15, {{0, 81, 0}}},
        TextCase{"CentredCredits", kCentred, "c r e d i t s*", 0, 1, 204, 13,
                 {{2, 71, 1}, {17, 81, 1}, {4, 91, 1}, {3, 101, 1}, {8, 111, 1}, {19, 117, 1}, {18, 127, 1}}},
        TextCase{"CentredCreditsXCountsTwice", kCentred, "c r e d i t s*", 1, 2, 204, 13,
                 {{2, 73, 2}, {17, 83, 2}, {4, 93, 2}, {3, 103, 2}, {8, 113, 2}, {19, 119, 2}, {18, 129, 2}}},
        // Each '-' counts 7 in the measure though it advances 5.
        TextCase{"CentredMusicHeading", kCentred, "- m u s i c -*", 0, 1, 204, 13,
                 {{39, 69, 1}, {12, 77, 1}, {20, 91, 1}, {18, 101, 1}, {8, 111, 1}, {2, 117, 1}, {39, 127, 1}}},
        TextCase{"CentredWideHashAndPlus", kCentred, "#+a*", 0, 0, 40, 13,
                 {{44, 10, 0}, {38, 19, 0}, {0, 24, 0}}},
        TextCase{"EmptyTextDrawsNothing", kCentred, "*", 0, 0, 20, 13, {}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST_F(TextTest, ANulBeforeTheStarIsACharacterWithoutAGlyph) {
  TDib surface(40, 13);
  surface.Fill(0);
  const char text[] = {'a', '\0', 'b', '*'};
  DrawTextLeft(text, 0, 0, 1, &surface, 40, 13);
  EXPECT_EQ(Pixels(surface), Expected(font_, 40, 13, {{0, 0, 0}, {1, 14, 0}}, 1));
}

// The centred routine trusts its texts to fit; one that does not must not
// write past the surface or wrap into the next row.
TEST_F(TextTest, CentredDropsInkOutsideTheSurface) {
  TDib surface(12, 4);
  surface.Fill(0);
  DrawTextCentred("mmmmmmmm*", 0, 2, 7, &surface, 12, 4);
  const std::vector<uint32_t> want = Expected(font_, 12, 4,
                                              {{12, -38, 2}, {12, -27, 2}, {12, -16, 2}, {12, -5, 2},
                                               {12, 6, 2}, {12, 17, 2}, {12, 28, 2}, {12, 39, 2}},
                                              7);
  EXPECT_EQ(Pixels(surface), want);
}

TEST(DibTest, FillTurnsAColourReferenceIntoAPixelValue) {
  const struct {
    uint32_t ref, pixel;
  } cases[] = {{0x6B5F53, 0x00535F6B}, {0x473F37, 0x00373F47}, {0x4D2B22, 0x00222B4D}};
  for (const auto& c : cases) {
    TDib surface(3, 2);
    surface.Fill(c.ref);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(surface.Bits[i], c.pixel) << std::hex << c.ref;
    EXPECT_EQ(ColourRefFromPixel(c.pixel), c.ref) << std::hex << c.pixel;
  }
}

TEST(DibTest, PutPixelIndexesRowsTopDown) {
  TDib surface(4, 3);
  surface.Fill(0);
  surface.PutPixel(0, 1);           // top left
  surface.PutPixel(4 * 3 - 1, 2);   // bottom right
  surface.PutPixel(4 + 1 * 4, 3);   // x = Width on row 1 is the first pixel of row 2
  const std::vector<uint32_t> want = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2};
  EXPECT_EQ(std::vector<uint32_t>(surface.Bits, surface.Bits + 12), want);
}

TEST(DibTest, SetSizeKeepsPixelsOnlyForTheSameSize) {
  TDib surface(5, 5);
  surface.Fill(0x010203);
  surface.SetSize(5, 5);
  EXPECT_EQ(surface.Bits[24], 0x030201u);

  // A new size in either dimension or both takes the size and room for it;
  // the last pixel of the new size can be written (the sanitizers judge it).
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{7, 2}, Size{7, 9}, Size{3, 9}, Size{11, 9}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    surface.SetSize(size.width, size.height);
    EXPECT_EQ(surface.Width, size.width);
    EXPECT_EQ(surface.Height, size.height);
    surface.Fill(0);
    const int last = size.width * size.height - 1;
    surface.PutPixel(last, 9);
    EXPECT_EQ(surface.Bits[last], 9u);
  }
}

// A blit into a larger target changes only the surface's rectangle at the
// target's origin, and a target smaller than the surface clips it.
TEST(DibTest, BlitChangesOnlyItsRectangle) {
  const int fw = 10, fh = 6;
  std::vector<TPixel> frame(fw * fh, 0x777777);
  TDib surface(3, 2);
  surface.Fill(0x0000FF);  // red
  TCanvas canvas(frame.data(), fw, 2, 1, 2, 1, 8, 6);  // a 6 x 5 box at (2, 1)
  EXPECT_NE(surface.BlitTo(canvas), 0);
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(frame[x + fw * y], inside ? 0xFF0000u : 0x777777u) << x << "," << y;
    }

  TDib wide(8, 8);
  wide.Fill(0x00FF00);
  TCanvas small(frame.data(), fw, 2, 1, 2, 1, 4, 3);  // a 2 x 2 box at (2, 1)
  wide.BlitTo(small);
  EXPECT_EQ(frame[4 + fw * 1], 0xFF0000u);  // the first blit's, right of the box
  EXPECT_EQ(frame[3 + fw * 2], 0x00FF00u);
  EXPECT_EQ(frame[2 + fw * 3], 0x777777u);
}

}  // namespace
