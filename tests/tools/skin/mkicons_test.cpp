// mkicons end to end: the PNG files desktop menus take, read back with
// libpng against the icon the window embeds.
#include <png.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/skin/embedded.h"
#include "framework/graphics.h"
#include "support/tool_run.h"

namespace {

// Pixels are four bytes each, row by row from the top. At does no range check, so callers keep x
// and y inside the picture; at width 32, pixel 0,31 starts at byte (31 * 32 + 0) * 4 = 3968.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool ReadPng(const std::string& path, Png* out) {
  png_image image{};
  // libpng's simplified reader needs the version set and the rest of the structure zeroed before
  // the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it: 32 by 32 in RGBA takes 4096 bytes.
  image.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

using IconsTest = ScratchFolderTest;

// The embedded 32-pixel icon with its bottom-left colour as the clear one.
TBitmap EmbeddedIcon() {
  // A missing picture yields an empty bitmap rather than a failure here. Nothing is marked clear
  // either; the tests read the clear colour from pixel 0,31 themselves.
  const EmbeddedPicture* p = FindEmbeddedPicture("icon");
  TPicture picture;
  if (p) picture.LoadFromBmp(p->data, p->size);
  return picture.Bitmap();
}

TEST_F(IconsTest, LargerSizesAreTheWindowIconWithSquarePixels) {
  ASSERT_EQ(RunTool(MKICONS, {dir_}).status, 0);
  const TBitmap icon = EmbeddedIcon();
  ASSERT_EQ(icon.Width(), 32);
  const TPixel clear = icon.GetPixel(0, 31);
  for (int factor : {1, 2, 4, 8, 6, 16}) {  // 192 and 512 for the web page
    SCOPED_TRACE(factor);
    Png png;
    ASSERT_TRUE(ReadPng(dir_ + "/icon_" + std::to_string(32 * factor) + ".png", &png));
    ASSERT_EQ(png.width, 32 * factor);
    ASSERT_EQ(png.height, 32 * factor);
    // Counting gives one failure per size instead of one per pixel, of which the largest picture
    // has 262144.
    int mismatches = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        // Integer division maps each factor by factor block to one source pixel: at factor 4,
        // columns 8 to 11 all read column 2.
        const TPixel want = icon.GetPixel(x / factor, y / factor);
        const uint8_t* p = png.At(x, y);
        if (want == clear) {
          mismatches += p[3] != 0;
        } else {
          // Packed as red, green, blue from the high byte down to match TPixel, so bytes FF, 80,
          // 00 become 0xFF8000.
          const TPixel got = TPixel(p[0]) << 16 | TPixel(p[1]) << 8 | p[2];
          mismatches += p[3] != 255 || got != want;
        }
      }
    EXPECT_EQ(mismatches, 0);
  }
}

// 16 and 48 are drawn for their size: the same white-on-black-bands design,
// clear around it, and not the 32 resampled (nearest neighbour).
TEST_F(IconsTest, SmallSizesAreDrawnForTheirSize) {
  ASSERT_EQ(RunTool(MKICONS, {dir_}).status, 0);
  const TBitmap icon = EmbeddedIcon();
  const TPixel clear = icon.GetPixel(0, 31);
  for (int size : {16, 48}) {
    SCOPED_TRACE(size);
    Png png;
    ASSERT_TRUE(ReadPng(dir_ + "/icon_" + std::to_string(size) + ".png", &png));
    ASSERT_EQ(png.width, size);
    ASSERT_EQ(png.height, size);
    int clearPixels = 0, white = 0, black = 0, other = 0, unlikeResample = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint8_t* p = png.At(x, y);
        const TPixel got = TPixel(p[0]) << 16 | TPixel(p[1]) << 8 | p[2];
        if (p[3] == 0) {
          ++clearPixels;
          // Clear pixels must have zero colour as well as zero alpha, and the branch below demands
          // full alpha, so partly transparent edges fail.
          EXPECT_EQ(got, 0u) << x << "," << y;
        } else {
          EXPECT_EQ(p[3], 255) << x << "," << y;
          white += got == 0xFFFFFF;
          black += got == 0x000000;
          // Besides white and black, just two greys are accepted; any blended shade counts as
          // other.
          other += got != 0xFFFFFF && got != 0x000000 && got != 0xC0C0C0 && got != 0x808080;
        }
        // The pixel a nearest neighbour resample would pick: at 48, columns 0, 1, 2, 3 read 0, 0,
        // 1, 2; at 16, every second column is read.
        const TPixel near = icon.GetPixel(x * 32 / size, y * 32 / size);
        const bool nearClear = near == clear;
        // Differs when one is clear and the other is not, or when both are solid in different
        // colours.
        unlikeResample += nearClear != (p[3] == 0) || (!nearClear && near != got);
      }
    EXPECT_EQ(png.At(0, size - 1)[3], 0);  // the corners are clear
    EXPECT_EQ(png.At(size - 1, 0)[3], 0);
    // The bounds scale with the area: at 16 they are 32 clear, 42 white and 32 black pixels, each
    // to be exceeded.
    EXPECT_GT(clearPixels, size * size / 8);
    EXPECT_GT(white, size * size / 6);
    EXPECT_GT(black, size * size / 8);
    EXPECT_EQ(other, 0);
    // More than one row's worth of pixels must differ, so a resample with a few touched-up pixels
    // does not pass.
    EXPECT_GT(unlikeResample, size);
  }
}

// The folder was never created, and the tool must report that instead of succeeding.
TEST_F(IconsTest, RefusesAFolderItCannotWriteInto) {
  const ToolRun run = RunTool(MKICONS, {dir_ + "/missing"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cannot write"), std::string::npos);
}

}  // namespace
