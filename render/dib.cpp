/*
 * Owns one malloc'd pixel block per surface: the constructor and SetSize allocate it, SetSize and
 * the destructor free it, and Fill and BlitTo take its extent from Width and Height.
 */
#include "render/dib.h"

#include <cstdlib>

TDib::TDib(int width, int height) : Width(width), Height(height) { Allocate(); }

TDib::~TDib() { Release(); }

void TDib::Allocate() {
  // A zero or negative side still asks for one pixel; the cast makes the product a size_t, not an
  // int.
  const size_t count = Width > 0 && Height > 0 ? static_cast<size_t>(Width) * Height : 1;
  Bits = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
}

void TDib::Release() {
  std::free(Bits);
  Bits = nullptr;
}

void TDib::SetSize(int width, int height) {
  if (width == Width && height == Height) return;
  Release();
  Width = width;
  Height = height;
  Allocate();
}

void TDib::Fill(uint32_t colourRef) {
  const uint32_t pixel = PixelFromColourRef(colourRef);
  const size_t count = static_cast<size_t>(Width) * Height;
  for (size_t i = 0; i < count; ++i) Bits[i] = pixel;
}

int TDib::BlitTo(TCanvas& target) const { return target.CopyPixels(0, 0, Bits, Width, Height); }
