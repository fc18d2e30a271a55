// The off-screen surface: filling with a colour reference, pixels by row, the
// size and the blit.
#include <gtest/gtest.h>

#include <vector>

#include "render/dib.h"

namespace {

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
