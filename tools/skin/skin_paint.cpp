/*
 * Carries artwork from distance functions to finished bitmaps. The shape builders return closures
 * that give a signed distance at any point, and the combining functions wrap such closures in new
 * ones, so no pixel is touched until a canvas fill evaluates the result at pixel centres. Fill
 * turns the distance into coverage, asks the paint for a colour and mixes it into the float
 * pixels; later fills cover earlier ones. ToBitmap rounds the colours at the end. The noise
 * functions depend only on their arguments.
 */
#include "tools/skin/skin_paint.h"

#include <algorithm>
#include <cmath>

Rgb FromPixel(TPixel colour) {
  return {static_cast<float>((colour >> 16) & 0xFF), static_cast<float>((colour >> 8) & 0xFF),
          static_cast<float>(colour & 0xFF)};
}

TPixel ToPixel(Rgb colour) {
  // Clamps before the cast, because converting a negative float to an unsigned type is undefined,
  // and a value such as 300 would spill into the neighbouring channel.
  auto channel = [](float v) {
    v = std::round(v);
    return static_cast<TPixel>(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  return (channel(colour.r) << 16) | (channel(colour.g) << 8) | channel(colour.b);
}

Rgb Mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb colour, float factor) { return {colour.r * factor, colour.g * factor, colour.b * factor}; }

Rgb Add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

float SmoothStep(float edge0, float edge1, float v) {
  // The edges must differ, or this divides by zero.
  float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// The distance to an ellipse is approximated by scaling the unit circle's:
// exact on the axes and close enough elsewhere for soft edges a pixel wide.
Shape Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry);
  };
}

Shape Box(float left, float top, float right, float bottom, float radius) {
  float cx = (left + right) / 2, cy = (top + bottom) / 2;
  float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
  return [=](float x, float y) {
    float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The box is first shrunk by the radius. The first term measures outside that inner box, the
    // second is the depth inside it, and subtracting the radius grows it back with round corners.
    // Box(0, 0, 10, 10, 3) at its centre: 0 - 2 - 3 = -5.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

namespace {

// Distance to a segment and where along it (0..1) the nearest point lies.
float SegmentDistance(float x, float y, float x0, float y0, float x1, float y1, float* along) {
  float dx = x1 - x0, dy = y1 - y0;
  float length2 = dx * dx + dy * dy;
  // A segment of zero length counts as a point, which avoids dividing by zero.
  float t = length2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0;
  float px = x0 + dx * t - x, py = y0 + dy * t - y;
  *along = t;
  return std::sqrt(px * px + py * py);
}

}  // namespace

Shape Segment(float x0, float y0, float x1, float y1, float w0, float w1) {
  return [=](float x, float y) {
    float t;
    float d = SegmentDistance(x, y, x0, y0, x1, y1, &t);
    return d - (w0 + (w1 - w0) * t);
  };
}

Shape Curve(float x0, float y0, float cx, float cy, float x1, float y1, float w0, float w1, int steps) {
  // The points are computed once and copied into the closure, not recomputed per pixel. steps must
  // be at least 1.
  std::vector<float> px, py;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / steps, u = 1 - t;
    px.push_back(u * u * x0 + 2 * u * t * cx + t * t * x1);
    py.push_back(u * u * y0 + 2 * u * t * cy + t * t * y1);
  }
  return [=](float x, float y) {
    float best = 1e9f;
    for (int i = 0; i < steps; ++i) {
      float t;
      float d = SegmentDistance(x, y, px[i], py[i], px[i + 1], py[i + 1], &t);
      float along = (i + t) / steps;
      // The half width comes off before the minimum is taken: on a tapering curve the piece with
      // the nearest centre line need not have the nearest edge.
      best = std::min(best, d - (w0 + (w1 - w0) * along));
    }
    return best;
  };
}

Shape Polygon(std::vector<float> xy) {
  return [xy](float x, float y) {
    size_t n = xy.size() / 2;
    float best = 1e9f;
    bool inside = false;
    // j trails i and starts at the last corner, which closes the outline. With no corners the loop
    // is skipped and the far distance 1e9 is returned.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      float t;
      best = std::min(best, SegmentDistance(x, y, xj, yj, xi, yi, &t));
      // Counts the edges crossed by a ray to the right. The first test takes a corner shared by
      // two edges consistently and rejects level edges, so the division never meets a zero height.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -best : best;
  };
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape SmoothUnion(Shape a, Shape b, float k) {
  return [=](float x, float y) {
    float da = a(x, y), db = b(x, y);
    // h is 1 where a is nearer by k or more, leaving da, and 0 in the opposite case, leaving db.
    // Between them the distance dips: da = db = 2 with k = 4 gives 2 - 4 * 0.25 = 1. k must not be
    // zero.
    float h = Clamp01(0.5f + 0.5f * (db - da) / k);
    return db + (da - db) * h - k * h * (1 - h);
  };
}

Shape Subtract(Shape a, Shape b) {
  // Negating b swaps its inside and outside, so the maximum keeps what is in a but not in b.
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Canvas::Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Canvas::Set(int x, int y, Rgb colour) {
  // Points off the canvas are dropped here, and Rect, the lines and Paste rely on that for their
  // clipping.
  if (Inside(x, y)) At(x, y) = colour;
}

void Canvas::Rect(int left, int top, int w, int h, Rgb colour) {
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) Set(x, y, colour);
}

void Canvas::HLine(int left, int right, int y, Rgb colour) { Rect(left, y, right - left + 1, 1, colour); }

void Canvas::VLine(int x, int top, int bottom, Rgb colour) { Rect(x, top, 1, bottom - top + 1, colour); }

void Canvas::Blend(int x, int y, Rgb colour, float alpha) {
  if (!Inside(x, y) || alpha <= 0) return;
  At(x, y) = Mix(At(x, y), colour, Clamp01(alpha));
}

void Canvas::Fill(const Shape& shape, const Paint& paint, float alpha, int left, int top, int right, int bottom) {
  // A negative right or bottom stands for the canvas's own edge.
  if (right < 0) right = width;
  if (bottom < 0) bottom = height;
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
      float cx = x + 0.5f, cy = y + 0.5f;
      float cover = Coverage(shape(cx, cy));
      if (cover > 0) Blend(x, y, paint(cx, cy), cover * alpha);
    }
}

void Canvas::Fill(const Shape& shape, Rgb colour, float alpha) {
  Fill(shape, [colour](float, float) { return colour; }, alpha);
}

void Canvas::Paste(const Canvas& other, int x, int y) {
  for (int sy = 0; sy < other.height; ++sy)
    for (int sx = 0; sx < other.width; ++sx) Set(x + sx, y + sy, other.At(sx, sy));
}

TBitmap Canvas::ToBitmap(TPixelFormat format) const {
  TBitmap bitmap(width, height, pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, ToPixel(At(x, y)));
  // Eight bits: the conversion keeps every colour exactly as long as the
  // picture has no more than 256 of them, which the skin's flat art keeps to.
  bitmap.SetPixelFormat(format);
  return bitmap;
}

// A 32-bit integer hash (lowbias32 by Chris Wellons) of the lattice point.
float Hash(int x, int y, uint32_t seed) {
  // The casts to unsigned make negative coordinates and overflowing products wrap in a defined
  // way.
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Keeps 24 bits, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, uint32_t seed) {
  // floor, not a plain cast, keeps the cells even across zero: -0.5 falls in cell -1 with fraction
  // 0.5.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

float Fractal(float x, float y, uint32_t seed, int octaves) {
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    // Each octave takes its own seed, so the layers do not repeat one lattice pattern at different
    // scales.
    sum += ValueNoise(x, y, seed + i) * weight;
    total += weight;
    x *= 2, y *= 2, weight *= 0.5f;
  }
  // Dividing by the summed weights, 1.75 for three octaves, keeps the result in range; octaves
  // must be at least 1.
  return sum / total;
}
