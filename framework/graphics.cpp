/*
 * Keeps pictures as unpadded rows of bytes and converts between palette indexes, 24-bit and 32-bit
 * pixels by passing each colour through a 0x00RRGGBB value. Reading and writing single pixels is
 * the common path; drawing copies whole rows only where the bytes mean the same on both sides.
 * Changing the format and loading a BMP build a separate bitmap and move it over the old one at
 * the end, so a failed load leaves the old pixels alone. A picture owns at most one such bitmap
 * and calls its callback after replacing or dropping it.
 */
#include "framework/graphics.h"

#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

TPixel Rgb(const uint8_t* bgr) { return (TPixel{bgr[2]} << 16) | (TPixel{bgr[1]} << 8) | bgr[0]; }

void PutRgb(uint8_t* bgr, TPixel c) {
  bgr[0] = static_cast<uint8_t>(c);
  bgr[1] = static_cast<uint8_t>(c >> 8);
  bgr[2] = static_cast<uint8_t>(c >> 16);
}

// Squared distance between two colours in RGB.
int Distance(TPixel a, TPixel b) {
  int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
  int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// A linear search that stops at an exact match. The strict comparison lets the lowest index win a
// tie, and the palette may hold no more than 256 entries for the result to fit its byte.
uint8_t NearestIndex(const std::vector<TPixel>& palette, TPixel c) {
  size_t best = 0;
  int bestDistance = INT_MAX;
  for (size_t i = 0; i < palette.size() && bestDistance > 0; ++i) {
    int d = Distance(palette[i], c & 0xFFFFFF);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return static_cast<uint8_t>(best);
}

// Bytes of one BMP row: rows are padded to a multiple of 4 bytes.
uint64_t BmpStride(uint64_t width, unsigned bits) { return (width * bits + 31) / 32 * 4; }

// Low byte first whatever the machine's byte order, as the BMP form wants; Get16 and Get32 read it
// back the same way.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

constexpr size_t kFileHeader = 14, kInfoHeader = 40;
// Larger pictures than this are taken for damage.
constexpr int64_t kMaxSide = 0xFFFF;

}  // namespace

// The format has to be set before SetSize runs, because RowBytes depends on it.
TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
  SetSize(width, height);
}

void TBitmap::SetSize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  bits_.assign(RowBytes() * static_cast<size_t>(height_), 0);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  TBitmap converted(width_, height_, format);
  if (format == pf8bit) {
    // A palette of the picture's first 256 colours, in reading order, so that
    // a picture of no more colours converts exactly; the rest go to the
    // nearest of them.
    std::unordered_map<TPixel, uint8_t> seen;
    size_t used = 0;
    for (int y = 0; y < height_ && used < 256; ++y)
      for (int x = 0; x < width_ && used < 256; ++x) {
        TPixel c = GetPixel(x, y);
        // emplace leaves a known colour with its first index, so only a new one takes a slot:
        // colours A, B, A give indexes 0 and 1 and used = 2.
        if (seen.emplace(c, static_cast<uint8_t>(used)).second) converted.palette_[used++] = c;
      }
    converted.palette_.resize(used ? used : 1);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        TPixel c = GetPixel(x, y);
        // A miss is possible only when the picture has more than 256 colours; each such pixel then
        // costs a search of the whole palette.
        auto it = seen.find(c);
        converted.ScanLine(y)[x] = it != seen.end() ? it->second : NearestIndex(converted.palette_, c);
      }
    // Back to 256 entries, so that any byte GetPixel uses as an index stays inside the palette.
    converted.palette_.resize(256, 0);
  } else {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) converted.SetPixel(x, y, GetPixel(x, y));
  }
  *this = std::move(converted);
}

TPixel TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* row = ScanLine(y);
  switch (format_) {
    case pf8bit: return palette_[row[x]] & 0xFFFFFF;
    case pf24bit: return Rgb(row + x * 3);
    case pf32bit: return Rgb(row + x * 4);
  }
  return 0;
}

void TBitmap::SetPixel(int x, int y, TPixel colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = ScanLine(y);
  switch (format_) {
    case pf8bit: row[x] = NearestIndex(palette_, colour); break;
    case pf24bit: PutRgb(row + x * 3, colour); break;
    case pf32bit:
      PutRgb(row + x * 4, colour);
      row[x * 4 + 3] = 0;
      break;
  }
}

void TBitmap::Draw(int x, int y, const TBitmap& src) {
  // Source columns x0 up to but not including x1 are visible. With x = -3, a source 10 wide and a
  // target 5 wide, x0 = 3 and x1 = 8, so columns 3 to 7 land on 0 to 4.
  int x0 = x < 0 ? -x : 0, y0 = y < 0 ? -y : 0;
  int x1 = src.width_ < width_ - x ? src.width_ : width_ - x;
  int y1 = src.height_ < height_ - y ? src.height_ : height_ - y;
  if (x0 >= x1 || y0 >= y1) return;
  // Two 8-bit bitmaps still go pixel by pixel, since the same index may be a different colour in
  // each palette.
  const bool sameBytes = format_ == src.format_ && format_ != pf8bit;
  for (int sy = y0; sy < y1; ++sy) {
    if (sameBytes) {
      size_t bpp = format_ / 8;
      std::memcpy(ScanLine(y + sy) + (x + x0) * bpp, src.ScanLine(sy) + x0 * bpp, (x1 - x0) * bpp);
    } else {
      for (int sx = x0; sx < x1; ++sx) SetPixel(x + sx, y + sy, src.GetPixel(sx, sy));
    }
  }
}

std::vector<uint8_t> TBitmap::SaveToBmp() const {
  const unsigned bits = format_;
  const uint32_t stride = static_cast<uint32_t>(BmpStride(width_, bits));
  const uint32_t paletteBytes = format_ == pf8bit ? 256 * 4 : 0;
  const uint32_t offset = kFileHeader + kInfoHeader + paletteBytes;
  const uint32_t imageBytes = stride * static_cast<uint32_t>(height_);

  std::vector<uint8_t> out;
  out.reserve(offset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageBytes);
  Put32(out, 0);  // two reserved words
  Put32(out, offset);
  Put32(out, kInfoHeader);
  Put32(out, static_cast<uint32_t>(width_));
  Put32(out, static_cast<uint32_t>(height_));  // positive: rows bottom-up
  Put16(out, 1);                               // planes
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB, uncompressed
  Put32(out, imageBytes);
  Put32(out, 3780);  // 96 pixels per inch, in pixels per metre
  Put32(out, 3780);
  Put32(out, format_ == pf8bit ? 256 : 0);  // colours used
  Put32(out, 0);                            // colours important
  for (uint32_t i = 0; paletteBytes && i < 256; ++i) Put32(out, palette_[i] & 0xFFFFFF);
  for (int y = height_ - 1; y >= 0; --y) {
    const uint8_t* row = ScanLine(y);
    out.insert(out.end(), row, row + RowBytes());
    // Pads the row to the stride: 5 pixels of 24 bits are 15 bytes, the stride is 16, so one zero
    // byte follows.
    out.resize(out.size() + (stride - RowBytes()), 0);
  }
  return out;
}

// Reads BI_RGB files of 8, 24 and 32 bits, bottom-up or top-down (negative
// height), with a palette of up to 256 entries for 8 bits; a picture without
// pixels (width or height 0) counts as damaged. The information
// header may be a longer version (its first 40 bytes are the same); the
// pixels are found through the file header's offset. Every read is checked
// against the buffer before it is made.
bool TBitmap::LoadFromBmp(const uint8_t* data, size_t size) {
  // With both fixed headers known to be present, the field reads below, which end at byte 49, need
  // no checks of their own.
  if (!data || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') return false;
  const uint64_t offset = Get32(data + 10);
  const uint64_t infoSize = Get32(data + 14);
  const uint8_t* info = data + kFileHeader;
  const int32_t width = static_cast<int32_t>(Get32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Get32(info + 8));
  const unsigned planes = Get16(info + 12), bits = Get16(info + 14);
  const uint32_t compression = Get32(info + 16);
  uint64_t colours = Get32(info + 32);

  if (infoSize < kInfoHeader || kFileHeader + infoSize > size) return false;
  if (planes != 1 || compression != 0 || (bits != 8 && bits != 24 && bits != 32)) return false;
  const bool topDown = rawHeight < 0;
  // Widened before it is negated, because the lowest 32-bit value has no positive counterpart in
  // 32 bits.
  const int64_t height = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
  if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) return false;

  std::vector<TPixel> palette(256, 0);
  if (bits == 8) {
    if (colours == 0) colours = 256;
    if (colours > 256) return false;
    const uint64_t at = kFileHeader + infoSize;
    // The palette has to end inside the buffer and also before the pixels begin.
    if (at + colours * 4 > size || at + colours * 4 > offset) return false;
    for (uint64_t i = 0; i < colours; ++i) palette[i] = Get32(data + at + i * 4) & 0xFFFFFF;
  }
  const uint64_t stride = BmpStride(static_cast<uint64_t>(width), bits);
  // The order matters: offset is compared with size before the subtraction, which would otherwise
  // wrap round. A 3 x 2 picture of 24 bits has a stride of 12 and needs 24 bytes from offset on,
  // the last row's padding included.
  if (offset < kFileHeader + infoSize || offset > size || stride * static_cast<uint64_t>(height) > size - offset)
    return false;

  TBitmap loaded(width, static_cast<int>(height), static_cast<TPixelFormat>(bits));
  // Entries the file did not supply stay black, so an index beyond its colour count still reads as
  // a colour.
  loaded.palette_ = palette;
  for (int64_t y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, y = 0 reads file row 2. Only RowBytes are copied, which drops
    // the padding.
    const uint8_t* row = data + offset + (topDown ? y : height - 1 - y) * stride;
    std::memcpy(loaded.ScanLine(static_cast<int>(y)), row, loaded.RowBytes());
  }
  *this = std::move(loaded);
  return true;
}

void TPicture::Assign(const TPicture& other) {
  // Assigning a picture to itself returns without calling OnChange.
  if (&other == this) return;
  bitmap_ = other.bitmap_ ? std::make_unique<TBitmap>(*other.bitmap_) : nullptr;
  Changed();
}

void TPicture::Assign(const TBitmap& bitmap) {
  bitmap_ = std::make_unique<TBitmap>(bitmap);
  Changed();
}

void TPicture::Clear() {
  bitmap_.reset();
  Changed();
}

// Creating the empty bitmap here does not call OnChange. The reference lasts only until the next
// Assign, Clear or successful load, which destroy the bitmap it refers to.
TBitmap& TPicture::Bitmap() {
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  return *bitmap_;
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

bool TPicture::LoadFromBmp(const uint8_t* data, size_t size) {
  TBitmap loaded;
  if (!loaded.LoadFromBmp(data, size)) return false;
  bitmap_ = std::make_unique<TBitmap>(std::move(loaded));
  Changed();
  return true;
}
