// Pictures and bitmaps of the window framework stand-in: 8 bits per pixel with
// a palette, 24 and 32 bits per pixel, conversion between them, drawing one
// bitmap onto another, and the BMP file form in memory. No SDL in here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum TPixelFormat { pf8bit = 8, pf24bit = 24, pf32bit = 32 };

// A colour as the screen sees it: 0x00RRGGBB.
using TPixel = uint32_t;

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixelFormat format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Resizes; the pixels become zero (palette index 0 / black).
  void SetSize(int width, int height);
  // Converts the pixels to another format. Going down to 8 bits makes a new
  // palette of the picture's first 256 colours (in reading order) and maps
  // any further colour to the nearest of them, so a picture of at most 256
  // colours converts exactly.
  void SetPixelFormat(TPixelFormat format);

  // 256 entries, 0x00RRGGBB; meaningful for pf8bit.
  std::vector<TPixel>& Palette() { return palette_; }
  const std::vector<TPixel>& Palette() const { return palette_; }

  // Rows top-down, Width * bytes-per-pixel bytes each, no padding. For 24 and
  // 32 bits the bytes of a pixel are blue, green, red(, 0).
  uint8_t* ScanLine(int y) { return bits_.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* ScanLine(int y) const { return bits_.data() + static_cast<size_t>(y) * RowBytes(); }
  size_t RowBytes() const { return static_cast<size_t>(width_) * (format_ / 8); }

  TPixel GetPixel(int x, int y) const;            // 0x00RRGGBB whatever the format
  void SetPixel(int x, int y, TPixel colour);      // pf8bit: nearest palette entry

  // Draws src with its top-left corner at (x, y), clipped to this bitmap,
  // converting pixel formats as needed.
  void Draw(int x, int y, const TBitmap& src);

  // BMP file form: 14-byte file header, 40-byte information header, palette
  // for 8 bits, rows bottom-up padded to 4 bytes. Load answers false on a
  // buffer it cannot read and leaves the bitmap unchanged then.
  std::vector<uint8_t> SaveToBmp() const;
  bool LoadFromBmp(const uint8_t* data, size_t size);

 private:
  int width_ = 0, height_ = 0;
  TPixelFormat format_ = pf24bit;
  std::vector<TPixel> palette_ = std::vector<TPixel>(256, 0);
  std::vector<uint8_t> bits_;
};

// A picture holds one graphic, a bitmap, or nothing. Assigning copies the
// graphic. Owners learn of every change through OnChange.
class TPicture {
 public:
  bool Empty() const { return !bitmap_ || bitmap_->Empty(); }
  int Width() const { return bitmap_ ? bitmap_->Width() : 0; }
  int Height() const { return bitmap_ ? bitmap_->Height() : 0; }

  void Assign(const TPicture& other);     // copies the graphic (or emptiness)
  void Assign(const TBitmap& bitmap);
  void Clear();
  // The content as a bitmap; an empty picture gets an empty bitmap first.
  TBitmap& Bitmap();
  const TBitmap* BitmapOrNull() const { return bitmap_.get(); }
  // Call after changing Bitmap() in place.
  void Changed();

  bool LoadFromBmp(const uint8_t* data, size_t size);

  std::function<void()> OnChange;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};
