// TDib: a 32-bit top-down off-screen surface whose pixels the program writes
// word by word and then copies to a paint box in one blit.
#pragma once

#include <cstdint>

#include "framework/forms.h"

class TDib {
 public:
  TDib(int width, int height);
  ~TDib();
  TDib(const TDib&) = delete;
  TDib& operator=(const TDib&) = delete;

  int32_t Width;
  int32_t Height;
  // Width x Height pixel values 0x00RRGGBB, row after row from the top; the
  // pixel at column x, row y has the index x + y * Width.
  uint32_t* Bits = nullptr;

  void Allocate();
  void Release();
  // Same size: nothing happens and the pixels stay. Another size: a new
  // surface whose pixels are undefined until the next Fill.
  void SetSize(int width, int height);
  // One 32-bit store; the caller keeps index within the surface.
  void PutPixel(int index, uint32_t value) { Bits[index] = value; }
  // Every pixel to a colour reference 0x00BBGGRR, turned into the pixel value
  // 0x00RRGGBB.
  void Fill(uint32_t colourRef);
  // Copies the whole surface unscaled to (0, 0) of the target; only the
  // Width x Height rectangle there changes. Answers non-zero on success.
  int BlitTo(TCanvas& target) const;
};

// 0x00BBGGRR -> 0x00RRGGBB.
constexpr uint32_t PixelFromColourRef(uint32_t ref) {
  return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}
// 0x00RRGGBB -> 0x00BBGGRR: the same swap of the outer bytes.
constexpr uint32_t ColourRefFromPixel(uint32_t pixel) { return PixelFromColourRef(pixel); }
