#include "framework/frame.h"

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

TBitmap FrameToBitmap(const TFrame& frame) {
  TBitmap bitmap(frame.width, frame.height, pf32bit);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) bitmap.SetPixel(x, y, FramePixel(frame, x, y));
  return bitmap;
}
