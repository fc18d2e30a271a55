// What a form shows: its client area at 1x as a framebuffer, the parts the
// controls are still to paint again, the parts painted but not yet on the
// screen, and the scale the screen shows every pixel at. The form owns one
// and draws into it; a host presents it and a test reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics.h"
#include "framework/region.h"

struct TFrame {
  int width = 0, height = 0;
  // Each pixel is shown as a scale x scale square (1 to 4).
  int scale = 1;
  std::vector<TPixel> pixels;  // rows of width, top-down
  TRegion repaint;             // for the controls to paint again
  TRegion present;             // painted, not yet presented
};

// The frame at a new size, all of it one colour and all of it to be painted
// again; nothing of the old size is left to present.
void ResizeFrame(TFrame& frame, int width, int height, TPixel colour);
// The pixel at (x, y), 0 outside the frame.
TPixel FramePixel(const TFrame& frame, int x, int y);
inline TRect FrameRect(const TFrame& frame) { return {0, 0, frame.width, frame.height}; }
// Copies the rectangle `rect` of the framebuffer (client pixels, clipped to
// the frame) into `to`, rows of 32-bit 0x00RRGGBB words `pitch` bytes apart
// holding the frame at its scale, with each pixel an n x n square. Answers
// the part of the frame it copied.
TRect CopyFrameScaled(const TFrame& frame, const TRect& rect, uint8_t* to, size_t pitch);
// A copy of the framebuffer, 32 bits per pixel (e.g. to write it out with
// SaveToBmp).
TBitmap FrameToBitmap(const TFrame& frame);
