// Bitmaps and pictures: the BMP file form in memory, pixel formats and their
// conversions, drawing one bitmap onto another, and pictures as copies.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/graphics.h"

namespace {

// Assembles a little-endian value, lowest byte first. The top byte is widened to uint32_t before
// the shift, since a byte of 0x80 or more shifted by 24 would not fit in an int. Nothing checks
// the range: at + 3 must lie inside b.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
// The inverse of Read32. It overwrites four bytes in place and never grows the vector, so b must
// already reach at + 3.
void Write32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bitmap whose every pixel differs from its neighbours; 8-bit ones get a
// palette of distinct colours.
TBitmap Pattern(int w, int h, TPixelFormat format) {
  TBitmap b(w, h, format);
  // The colours are distinct because the low byte is 3 * i modulo 256, which repeats no value for
  // i below 256, and the XOR leaves that byte alone. The mask drops the carry out of 24 bits: 255
  // * 0x010203 is 0x010100FD.
  for (int i = 0; i < 256; ++i) b.Palette()[i] = (0x010203u * i ^ 0x00A05000u) & 0xFFFFFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // 8-bit pixels are written as palette indexes straight into the row, so the test knows the
      // exact bytes: pixel (2, 1) gets 14 + 31 = 45.
      if (format == pf8bit)
        b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 31);
      else
        b.SetPixel(x, y, (x * 40503u + y * 2654435u) & 0xFFFFFF);
    }
  return b;
}

// Compares colours, not stored bytes, so the two bitmaps may differ in pixel format. A failed
// ASSERT leaves this helper at once, which keeps the loops off bitmaps of unequal size, but the
// calling test carries on.
void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

// ---- the BMP file form ----

struct Shape {
  int w, h;
  // The enumerator's value doubles as the bits per pixel, both in the stride sum and in the header
  // check of the test below.
  TPixelFormat format;
};

class BmpRoundTrip : public testing::TestWithParam<Shape> {};

// The saved bytes are checked field by field before they are loaded again; a round trip alone
// would also pass if saving and loading shared the same mistake.
TEST_P(BmpRoundTrip, SavesTheFileLayoutAndLoadsBackTheSamePixels) {
  const Shape s = GetParam();
  const TBitmap original = Pattern(s.w, s.h, s.format);
  const std::vector<uint8_t> file = original.SaveToBmp();

  // Rounds a row up to whole 32-bit words, in bytes. Width 3 at 24 bits: 72 + 31 = 103, / 32 = 3,
  // * 4 = 12 bytes, of which 9 hold pixels and 3 are padding.
  const uint32_t stride = (s.w * s.format + 31) / 32 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header; 1024 is 256 palette entries of 4
  // bytes.
  const uint32_t offset = 54 + (s.format == pf8bit ? 1024 : 0);
  ASSERT_EQ(file.size(), offset + stride * s.h);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Read32(file, 2), file.size());
  EXPECT_EQ(Read32(file, 10), offset);
  EXPECT_EQ(Read32(file, 14), 40u);
  EXPECT_EQ(Read32(file, 18), static_cast<uint32_t>(s.w));
  EXPECT_EQ(Read32(file, 22), static_cast<uint32_t>(s.h));  // positive: bottom-up
  EXPECT_EQ(file[28], s.format);
  // The first stored row is the bottom one; the padding is zero.
  const TBitmap& o = original;
  const uint8_t* bottom = o.ScanLine(s.h - 1);
  EXPECT_EQ(0, std::memcmp(&file[offset], bottom, o.RowBytes()));
  for (size_t i = o.RowBytes(); i < stride; ++i) EXPECT_EQ(file[offset + i], 0) << "padding byte " << i;

  TBitmap loaded;
  ASSERT_TRUE(loaded.LoadFromBmp(file.data(), file.size()));
  EXPECT_EQ(loaded.PixelFormat(), s.format);
  ExpectSamePixels(original, loaded);
  if (s.format == pf8bit) {
    // Equal colours could still come from a reordered palette with matching new indexes, so the
    // palette and the raw index rows are compared as well.
    EXPECT_EQ(loaded.Palette(), original.Palette());
    for (int y = 0; y < s.h; ++y) EXPECT_EQ(0, std::memcmp(loaded.ScanLine(y), o.ScanLine(y), s.w));
  }
}

// Widths 1, 2, 3, 5 and 7 leave every amount of row padding in each format.
INSTANTIATE_TEST_SUITE_P(Formats, BmpRoundTrip,
                         testing::Values(Shape{1, 1, pf8bit}, Shape{2, 3, pf8bit}, Shape{3, 2, pf8bit},
                                         Shape{5, 4, pf8bit}, Shape{1, 2, pf24bit},
                                         Shape{2, 2, pf24bit}, Shape{3, 5, pf24bit},
                                         Shape{7, 3, pf24bit}, Shape{1, 1, pf32bit},
                                         Shape{3, 2, pf32bit}, Shape{5, 5, pf32bit}));

TEST(BmpLoad, ReadsTopDownFilesShortPalettesAndLongerHeaders) {
  const TBitmap original = Pattern(3, 4, pf24bit);
  const std::vector<uint8_t> file = original.SaveToBmp();
  // Three pixels of 3 bytes make 9, padded to 12.
  const size_t stride = 12;

  // Negative height: the rows are stored from the top.
  std::vector<uint8_t> topDown(file.begin(), file.begin() + 54);
  Write32(topDown, 22, static_cast<uint32_t>(-4));
  // Row 3 of the bottom-up file is the top of the picture, so copying the rows from 3 down to 0
  // stores them from the top. Whole strides are copied, padding included.
  for (int row = 3; row >= 0; --row)
    topDown.insert(topDown.end(), file.begin() + 54 + row * stride, file.begin() + 54 + (row + 1) * stride);
  TBitmap loaded;
  ASSERT_TRUE(loaded.LoadFromBmp(topDown.data(), topDown.size()));
  ExpectSamePixels(original, loaded);

  // A version-4 information header of 108 bytes: the pixels are where the
  // file header's offset says.
  std::vector<uint8_t> v4(file.begin(), file.begin() + 54);
  // 68 = 108 - 40: zeros stretch the info header to its new length, which moves the pixels from 54
  // to 122. The file size field at 2 is left at its old 102, and the load must still succeed.
  v4.insert(v4.end(), 68, 0);
  v4.insert(v4.end(), file.begin() + 54, file.end());
  Write32(v4, 10, 54 + 68);
  Write32(v4, 14, 108);
  ASSERT_TRUE(loaded.LoadFromBmp(v4.data(), v4.size()));
  ExpectSamePixels(original, loaded);

  // An 8-bit file with a palette of two entries (biClrUsed = 2).
  const uint8_t twoColours[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,                        // file header
      40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,           // info header...
      8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,            // ...colours used 2
      0x30, 0x20, 0x10, 0, 0xFF, 0xEE, 0xDD, 0,                               // palette, B G R 0
      1, 0, 0, 0,                                                             // bottom row
      0, 1, 0, 0};                                                            // top row
  ASSERT_TRUE(loaded.LoadFromBmp(twoColours, sizeof twoColours));
  EXPECT_EQ(loaded.PixelFormat(), pf8bit);
  // The bottom row is stored first, so its indexes 1, 0 belong to y = 1 and the later 0, 1 to y =
  // 0. Entry 0 is stored as 30 20 10, blue first, and reads back as 0x102030.
  EXPECT_EQ(loaded.GetPixel(0, 0), 0x102030u);
  EXPECT_EQ(loaded.GetPixel(1, 0), 0xDDEEFFu);
  EXPECT_EQ(loaded.GetPixel(0, 1), 0xDDEEFFu);
  EXPECT_EQ(loaded.GetPixel(1, 1), 0x102030u);
}

struct Damage {
  const char* what;
  size_t at;  // where the change goes; SIZE_MAX: cut the file to `value` bytes
  uint32_t value;
  int width = 4;  // how many bytes the value takes
};

class BmpRefusal : public testing::TestWithParam<Damage> {};

TEST_P(BmpRefusal, RefusesTheBufferAndKeepsTheBitmap) {
  const Damage d = GetParam();
  // Five 8-bit pixels pad to 8 bytes a row, so the whole file is 54 + 1024 + 3 * 8 = 1102 bytes.
  // The offsets and lengths in the cases below count on this shape.
  std::vector<uint8_t> file = Pattern(5, 3, pf8bit).SaveToBmp();
  if (d.at == SIZE_MAX) {
    file.resize(d.value);
  } else {
    // The width matters for neighbouring two-byte fields: four bytes written at 26 would spoil the
    // bits per pixel at 28 too, and the case could then be refused for the wrong reason.
    for (int i = 0; i < d.width; ++i) file[d.at + i] = static_cast<uint8_t>(d.value >> (8 * i));
  }
  // Size and format both differ from the file's, so a load that changed anything before refusing
  // would show.
  TBitmap kept = Pattern(2, 2, pf32bit);
  const TBitmap before = kept;
  // A copy of exactly the right size, so that the sanitizer sees any read past it.
  std::vector<uint8_t> exact(file);
  exact.shrink_to_fit();
  EXPECT_FALSE(kept.LoadFromBmp(exact.data(), exact.size())) << d.what;
  EXPECT_EQ(kept.PixelFormat(), pf32bit);
  ExpectSamePixels(before, kept);
}

// The values sit at the edges of the size sums. A height of 4 needs 1110 bytes where 1102 exist;
// INT32_MIN has no positive counterpart in 32 bits; a width of 0x10000000 makes 2^31 bits a row,
// too many for an int; and 0xFFFFFFF0 plus 24 bytes of pixels wraps to 8 in 32 bits, which would
// pass a careless end check.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRefusal,
    testing::Values(Damage{"empty", SIZE_MAX, 0}, Damage{"headers cut short", SIZE_MAX, 53},
                    Damage{"palette cut short", SIZE_MAX, 54 + 1000},
                    Damage{"last row cut short", SIZE_MAX, 54 + 1024 + 3 * 8 - 1},
                    Damage{"not BM", 0, 'X', 1},
                    Damage{"core header (12 bytes)", 14, 12},
                    Damage{"header longer than the file", 14, 0x7FFFFFFF},
                    Damage{"negative width", 18, static_cast<uint32_t>(-5)},
                    Damage{"zero width", 18, 0}, Damage{"zero height", 22, 0},
                    Damage{"height INT32_MIN", 22, 0x80000000u},
                    Damage{"too tall for the data", 22, 4},
                    Damage{"huge width", 18, 0x10000000},
                    Damage{"two planes", 26, 2, 2}, Damage{"4 bits per pixel", 28, 4, 2},
                    Damage{"16 bits per pixel", 28, 16, 2}, Damage{"RLE8", 30, 1},
                    Damage{"257 colours", 46, 257},
                    Damage{"pixels inside the headers", 10, 20},
                    Damage{"pixels overlap the palette", 10, 54 + 512},
                    Damage{"pixels beyond the end", 10, 0xFFFFFFF0u}));

TEST(BmpLoad, RefusesEveryTruncationOfAValidFile) {
  for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
    const std::vector<uint8_t> file = Pattern(3, 2, format).SaveToBmp();
    // Stops one short of the full length, which would load. Losing just the padding of the last
    // row must be refused too, and at n = 0 the data pointer may be null.
    for (size_t n = 0; n < file.size(); ++n) {
      std::vector<uint8_t> cut(file.begin(), file.begin() + n);
      cut.shrink_to_fit();
      TBitmap b;
      EXPECT_FALSE(b.LoadFromBmp(cut.data(), cut.size())) << format << " bits cut to " << n;
    }
  }
}

// ---- pixel formats ----

TEST(PixelFormat, ConversionsKeepTheColours) {
  const TBitmap eight = Pattern(7, 5, pf8bit);  // 35 distinct colours
  for (TPixelFormat via : {pf24bit, pf32bit}) {
    TBitmap b = eight;
    b.SetPixelFormat(via);
    EXPECT_EQ(b.PixelFormat(), via);
    // RowBytes leaves out the padding: 7 pixels at 24 bits give 21, not the 24 of a padded row.
    EXPECT_EQ(b.RowBytes(), 7u * via / 8);
    ExpectSamePixels(eight, b);
    b.SetPixelFormat(via == pf24bit ? pf32bit : pf24bit);
    ExpectSamePixels(eight, b);
    b.SetPixelFormat(pf8bit);  // back down: few enough colours to be exact
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    ExpectSamePixels(eight, b);
  }
}

TEST(PixelFormat, DownTo8BitsMapsColoursBeyond256ToTheNearest) {
  // 256 greys, then colours just off some of them.
  TBitmap b(300, 1, pf24bit);
  // These greys alone use up all 256 palette entries, so the colours that follow must share one.
  for (int x = 0; x < 256; ++x) b.SetPixel(x, 0, 0x010101u * x);
  // At x = 256 the colour is 0x060607: one step in blue from grey 6, but one step in both red and
  // green from grey 7, so grey 6 is the nearest.
  for (int x = 256; x < 300; ++x) b.SetPixel(x, 0, 0x010101u * (x - 250) + 0x000001u);
  TBitmap eight = b;
  eight.SetPixelFormat(pf8bit);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(eight.GetPixel(x, 0), b.GetPixel(x, 0));
  for (int x = 256; x < 300; ++x) EXPECT_EQ(eight.GetPixel(x, 0), 0x010101u * (x - 250)) << x;
}

TEST(PixelFormat, SetSizeClearsAndOutsidePixelsAreIgnored) {
  TBitmap b = Pattern(4, 4, pf24bit);
  b.SetPixel(-1, 0, 0xFFFFFF);
  b.SetPixel(4, 0, 0xFFFFFF);
  EXPECT_EQ(b.GetPixel(4, 0), 0u);
  b.SetSize(2, 3);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.GetPixel(x, y), 0u);
  // A negative side is no error but gives an empty bitmap.
  b.SetSize(-3, 2);
  EXPECT_TRUE(b.Empty());
}

// ---- drawing ----

TEST(BitmapDraw, DrawsAtAPointClippedAndConverted) {
  TBitmap source(2, 2, pf8bit);
  // Entries 1 and 2 are both non-zero, so a drawn pixel can't be mistaken for the untouched
  // canvas, which reads 0.
  source.Palette()[1] = 0x112233;
  source.Palette()[2] = 0x445566;
  source.ScanLine(0)[0] = 1, source.ScanLine(0)[1] = 2;
  source.ScanLine(1)[0] = 2, source.ScanLine(1)[1] = 1;

  struct Case {
    int x, y;
  };
  // The points cover a full fit, a single pixel left at three of the corners, and a miss. At (3,
  // -1), for example, canvas pixel (3, 0) takes source pixel (0, 1); at (4, 0) nothing is drawn.
  for (Case c : {Case{0, 0}, Case{3, 3}, Case{-1, -1}, Case{3, -1}, Case{4, 0}}) {
    for (TPixelFormat target : {pf24bit, pf32bit}) {
      TBitmap canvas(4, 4, target);
      canvas.Draw(c.x, c.y, source);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const bool inside = x >= c.x && x < c.x + 2 && y >= c.y && y < c.y + 2;
          EXPECT_EQ(canvas.GetPixel(x, y), inside ? source.GetPixel(x - c.x, y - c.y) : 0u)
              << "at " << c.x << "," << c.y << " pixel " << x << "," << y;
        }
    }
  }
}

// ---- pictures ----

TEST(Picture, AssignCopiesTheGraphicAndTellsTheOwner) {
  int changes = 0;
  TPicture a, b;
  // Only b reports, so filling a is not counted. The counter is declared before the pictures and
  // so outlives the callback that refers to it.
  b.OnChange = [&] { ++changes; };
  a.Assign(Pattern(3, 2, pf24bit));
  b.Assign(a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  // A copy, not a share.
  a.Bitmap().SetPixel(0, 0, 0xABCDEF);
  EXPECT_NE(b.BitmapOrNull()->GetPixel(0, 0), 0xABCDEFu);

  TPicture empty;
  b.Assign(empty);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.BitmapOrNull(), nullptr);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(b.Bitmap().Empty());  // an empty picture gives an empty bitmap
}

TEST(Picture, LoadFromBmpKeepsThePictureOnFailure) {
  const std::vector<uint8_t> file = Pattern(4, 3, pf8bit).SaveToBmp();
  TPicture p;
  ASSERT_TRUE(p.LoadFromBmp(file.data(), file.size()));
  EXPECT_EQ(p.Width(), 4);
  // 40 bytes end inside the 54 bytes of headers. The width and format checked afterwards must
  // still be those of the first load.
  EXPECT_FALSE(p.LoadFromBmp(file.data(), 40));
  EXPECT_EQ(p.Width(), 4);
  EXPECT_EQ(p.BitmapOrNull()->PixelFormat(), pf8bit);
}

}  // namespace
