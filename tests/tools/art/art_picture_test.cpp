// mask.raw and logo.tga: sizes, the TGA's header and footer as a reader sees
// them, and an independent reader's verdict where one is installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pack/bytes.h"
#include "tools/art/art.h"
#include "tools/common/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes DiskStrip() {
  Bytes strip;
  std::string error;
  EXPECT_TRUE(FontStripFromSheetFile(VARTOK_FONT_SHEET, &strip, &error)) << error;
  return strip;
}

TEST(WindowMask, OneBitForEveryPixelOfTheRectangle) {
  const Bytes mask = MakeWindowMask();
  ASSERT_EQ(mask.size(), 7585u);
  for (int y = 0; y < 205; ++y)
    for (int x = 0; x < 296; ++x)
      ASSERT_TRUE(mask[y * 37 + x / 8] & (0x80 >> (x % 8))) << x << "," << y;
}

struct Tga {
  uint8_t idLength, colourMapType, imageType, bits, descriptor;
  uint16_t mapStart, mapLength;
  uint8_t mapBits;
  uint16_t xOrigin, yOrigin, width, height;
  std::string id;
  bool error;
};

Tga ReadHeader(const Bytes& file) {
  ByteReader in(file);
  Tga t{};
  t.idLength = in.u8();
  t.colourMapType = in.u8();
  t.imageType = in.u8();
  t.mapStart = in.u16le();
  t.mapLength = in.u16le();
  t.mapBits = in.u8();
  t.xOrigin = in.u16le();
  t.yOrigin = in.u16le();
  t.width = in.u16le();
  t.height = in.u16le();
  t.bits = in.u8();
  t.descriptor = in.u8();
  t.id.resize(t.idLength);
  in.bytes(&t.id[0], t.idLength);
  t.error = in.error;
  return t;
}

TEST(Logo, IsAnUncompressedTrueColourTgaWithinTheLogoBuffer) {
  const Bytes logo = MakeLogoTga(DiskStrip());
  const Tga t = ReadHeader(logo);
  ASSERT_FALSE(t.error);
  EXPECT_EQ(t.colourMapType, 0);
  EXPECT_EQ(t.imageType, 2);
  EXPECT_EQ(t.mapStart | t.mapLength | t.mapBits, 0);
  EXPECT_EQ(t.xOrigin | t.yOrigin, 0);
  EXPECT_EQ(t.width, kLogoWidth);
  EXPECT_EQ(t.height, kLogoHeight);
  EXPECT_EQ(t.bits, 24);
  EXPECT_EQ(t.descriptor, 0x20) << "rows from the top, no alpha bits";
  EXPECT_EQ(t.id, "vartok #1");
  // Header, ID, pixels, then the 26-byte footer with its signature last.
  const size_t pixels = 3u * t.width * t.height;
  ASSERT_EQ(logo.size(), 18 + t.idLength + pixels + 26);
  EXPECT_LE(logo.size(), 47000u);
  const uint8_t* footer = logo.data() + logo.size() - 26;
  EXPECT_EQ(std::memcmp(footer, "\0\0\0\0\0\0\0\0", 8), 0) << "no extension area, no developer area";
  EXPECT_EQ(std::memcmp(footer + 8, "TRUEVISION-XFILE.", 18), 0);
}

// Counts the pixels (blue, green, red) that are neither the slate nor the frame.
int DrawnPixels(const Bytes& logo) {
  const Tga t = ReadHeader(logo);
  const uint8_t* p = logo.data() + 18 + t.idLength;
  int drawn = 0;
  for (int i = 0; i < t.width * t.height; ++i, p += 3) {
    const bool slate = p[0] == 0x47 && p[1] == 0x3F && p[2] == 0x37;
    const bool frame = p[0] == 0x6B && p[1] == 0x5F && p[2] == 0x53;
    drawn += !slate && !frame;
  }
  return drawn;
}

TEST(Logo, IsDrawnFromTheFontOnTheSlate) {
  const Bytes strip = DiskStrip();
  const Bytes logo = MakeLogoTga(strip);
  const Tga t = ReadHeader(logo);
  // The corner inside the frame shows the panels' slate 0x373F47.
  const uint8_t* corner = logo.data() + 18 + t.idLength + 3 * (t.width + 1);
  EXPECT_EQ(corner[0], 0x47);
  EXPECT_EQ(corner[1], 0x3F);
  EXPECT_EQ(corner[2], 0x37);
  // "vartok #1" covers a good part of the picture; without glyphs nothing but
  // the slate and its frame is left.
  EXPECT_GT(DrawnPixels(logo), t.width * t.height / 8);
  EXPECT_EQ(DrawnPixels(MakeLogoTga(Bytes(kStripBytes, 0))), 0);
  EXPECT_TRUE(MakeLogoTga(Bytes(kStripBytes - 1, 1)).empty()) << "a strip of the wrong size";
}

TEST(Logo, ImageMagickReadsIt) {
  if (access("/usr/bin/identify", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/identify";
  const std::string path = testing::TempDir() + "art_logo_test.tga";
  ASSERT_TRUE(WriteWholeFile(path, MakeLogoTga(DiskStrip())));
  const std::string command = "/usr/bin/identify -format '%m %w %h' '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) said += buffer;
  const int status = pclose(pipe);
  std::remove(path.c_str());
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(said, "TGA " + std::to_string(kLogoWidth) + " " + std::to_string(kLogoHeight));
}

}  // namespace
