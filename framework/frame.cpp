/*
 * Fills, reads and scales out a form's framebuffer, one vector addressed as y * width + x. A
 * resize replaces the vector and resets both regions, so nothing counts as painted until the
 * controls have drawn again. Copying out clips first and works only on the part that is left; it
 * neither reads nor clears the regions.
 */
#include "framework/frame.h"

#include <cstring>

void ResizeFrame(TFrame& frame, int width, int height, TPixel colour) {
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<size_t>(width) * height, colour);
  frame.present.Clear();
  frame.repaint.Clear();
  frame.repaint.Add(FrameRect(frame));
}

TPixel FramePixel(const TFrame& frame, int x, int y) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return 0;
  return frame.pixels[static_cast<size_t>(y) * frame.width + x];
}

// At 1x a row is one copy; above, each framebuffer row is widened into the
// first of its n rows and copied to the other n - 1.
TRect CopyFrameScaled(const TFrame& frame, const TRect& rect, uint8_t* to, size_t pitch) {
  const TRect r = Intersect(rect, FrameRect(frame));
  if (r.Empty()) return r;
  const int n = frame.scale, w = r.Width();
  const size_t rowBytes = static_cast<size_t>(w) * n * sizeof(TPixel);
  for (int y = r.top; y < r.bottom; ++y) {
    const TPixel* from = frame.pixels.data() + static_cast<size_t>(y) * frame.width + r.left;
    // `to` stands for the corner of the whole scaled frame, not of the rectangle: with n = 2,
    // pixel (3, 5) lands at byte 10 * pitch + 24.
    uint8_t* first = to + static_cast<size_t>(y) * n * pitch + static_cast<size_t>(r.left) * n * sizeof(TPixel);
    if (n == 1) {
      std::memcpy(first, from, rowBytes);
      continue;
    }
    TPixel* out = reinterpret_cast<TPixel*>(first);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < n; ++k) *out++ = from[x];
    for (int k = 1; k < n; ++k) std::memcpy(first + static_cast<size_t>(k) * pitch, first, rowBytes);
  }
  return r;
}

TBitmap FrameToBitmap(const TFrame& frame) {
  TBitmap bitmap(frame.width, frame.height, pf32bit);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) bitmap.SetPixel(x, y, FramePixel(frame, x, y));
  return bitmap;
}
