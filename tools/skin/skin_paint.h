// A small painter for the skin's artwork: a canvas of floating-point colours,
// shapes given as signed distances (negative inside, in pixels) and blended
// with their coverage, gradients and hash noise. Pictures are painted here and
// turned into TBitmaps at the end, so nothing rounds before the last step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/graphics.h"

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..255 each
};

Rgb FromPixel(TPixel colour);
TPixel ToPixel(Rgb colour);  // rounded and clamped to 0..255
Rgb Mix(Rgb a, Rgb b, float t);  // t 0 gives a, 1 gives b
Rgb Scale(Rgb colour, float factor);
Rgb Add(Rgb a, Rgb b);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

// A signed distance: negative inside the shape, positive outside, in pixels.
using Shape = std::function<float(float x, float y)>;
// A colour chosen per pixel (x, y at the pixel's centre).
using Paint = std::function<Rgb(float x, float y)>;

Shape Ellipse(float cx, float cy, float rx, float ry);
Shape Box(float left, float top, float right, float bottom, float radius);
// A thick line from (x0, y0) to (x1, y1) whose half width runs from w0 to w1.
Shape Segment(float x0, float y0, float x1, float y1, float w0, float w1);
// A thick quadratic curve through the control point (cx, cy), half width
// running from w0 to w1; measured on `steps` straight pieces.
Shape Curve(float x0, float y0, float cx, float cy, float x1, float y1, float w0, float w1, int steps = 16);
// A convex or concave polygon (even-odd), corners in order.
Shape Polygon(std::vector<float> xy);

Shape Union(Shape a, Shape b);
// Union that melts the two shapes together over about k pixels.
Shape SmoothUnion(Shape a, Shape b, float k);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);

struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;

  Canvas(int w, int h, Rgb fill);
  Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // Exact colours: the painter never softens these.
  void Set(int x, int y, Rgb colour);
  void Rect(int left, int top, int w, int h, Rgb colour);
  void HLine(int left, int right, int y, Rgb colour);  // both ends included
  void VLine(int x, int top, int bottom, Rgb colour);

  // Blends `colour` over the pixel by `alpha` (0..1).
  void Blend(int x, int y, Rgb colour, float alpha);
  // Fills a shape with its coverage (one pixel of soft edge), limited to the
  // box [left, right) x [top, bottom) and scaled by `alpha`.
  void Fill(const Shape& shape, const Paint& paint, float alpha = 1, int left = 0, int top = 0, int right = -1,
            int bottom = -1);
  void Fill(const Shape& shape, Rgb colour, float alpha = 1);
  // Copies another canvas with its top-left corner at (x, y), clipped.
  void Paste(const Canvas& other, int x, int y);

  TBitmap ToBitmap(TPixelFormat format) const;
};

// Coverage of a pixel by a shape whose distance at its centre is d.
inline float Coverage(float d) { return Clamp01(0.5f - d); }

// Hash noise, all in 0..1 and repeatable: white noise per lattice point, and
// smooth value noise with octaves (fractal sum, each octave twice as fine).
float Hash(int x, int y, uint32_t seed);
float ValueNoise(float x, float y, uint32_t seed);
float Fractal(float x, float y, uint32_t seed, int octaves);
