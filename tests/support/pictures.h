// Small pictures for the tests of the controls that show them, and what a
// hover image shows.
#pragma once

#include "controls/HotImage.h"
#include "framework/graphics.h"

// A w x h bitmap of one colour, in the given format (down to 8 bits the
// palette takes the colour).
inline TBitmap Solid(int w, int h, TPixel colour, TPixelFormat format = pf24bit) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour);
  b.SetPixelFormat(format);
  return b;
}

inline TPicture PictureOf(const TBitmap& b) {
  TPicture p;
  p.Assign(b);
  return p;
}

// The colour a hover image shows at its corner; 0xDEAD when it shows nothing.
inline TPixel Shown(const THotImage& image) {
  return image.Picture.Empty() ? 0xDEAD : image.Picture.BitmapOrNull()->GetPixel(0, 0);
}
