// The eight buttons.
#include <cmath>

#include "tools/skin/skin_art.h"
#include "tools/skin/skin_paint.h"

const ButtonArt kButtons[8] = {
    {"prev", kGlyphPrev, kPreviousButton},          {"next", kGlyphNext, kNextButton},
    {"play", kGlyphPlay, kPlayButton},              {"pause", kGlyphPause, kPauseButton},
    {"collapse", kGlyphCollapse, kCollapseButton},  {"quit", kGlyphQuit, kQuitButton},
    {"minimise", kGlyphMinimise, kMinimiseButton},  {"expand", kGlyphExpand, kExpandButton},
};

namespace {

// A material: the colour for each brightness from 0 (deepest) to 1 (the
// brightest highlight), linear between four stops at 0, 1/3, 2/3 and 1.
struct Material {
  TPixel stops[4];
};
constexpr Material kMetal = {{0x1B222A, 0x4F5C6B, 0x98A7B8, 0xE6EEF6}};  // grey-blue
constexpr Material kSand = {{0x2B2116, 0x7E6647, 0xD3BC91, 0xFBF1DB}};   // sand-beige

Rgb Shade(const Material& m, float brightness) {
  float t = Clamp01(brightness) * 3;
  int i = t >= 3 ? 2 : static_cast<int>(t);
  return Mix(FromPixel(m.stops[i]), FromPixel(m.stops[i + 1]), t - i);
}

// A triangle pointing left, right, down or up, its tip at (tipX, tipY), its
// base `length` behind the tip and `span` wide.
Shape Arrow(float tipX, float tipY, float length, float span, int dx, int dy) {
  float bx = tipX - dx * length, by = tipY - dy * length;
  float ox = dy * span / 2, oy = dx * span / 2;
  return Polygon({tipX, tipY, bx + ox, by + oy, bx - ox, by - oy});
}

Shape GlyphShape(ButtonGlyph glyph) {
  switch (glyph) {
    case kGlyphPrev: return Union(Arrow(4.5f, 5, 4.5f, 5.5f, -1, 0), Arrow(9.5f, 5, 4.5f, 5.5f, -1, 0));
    case kGlyphNext: return Union(Arrow(14.5f, 5, 4.5f, 5.5f, 1, 0), Arrow(9.5f, 5, 4.5f, 5.5f, 1, 0));
    case kGlyphPlay: return Arrow(8, 5, 4.5f, 5.5f, 1, 0);
    case kGlyphPause: return Box(3.5f, 3, 7.5f, 7, 0.4f);
    case kGlyphCollapse: return Arrow(5.5f, 7, 3.8f, 6, 0, 1);
    case kGlyphExpand: return Arrow(5.5f, 3, 3.8f, 6, 0, -1);
    case kGlyphMinimise: return Union(Arrow(5.5f, 4.9f, 2.6f, 6, 0, 1), Arrow(5.5f, 8.1f, 2.4f, 6, 0, 1));
    case kGlyphQuit: return Union(Segment(3.5f, 3, 7.5f, 7, 0.75f, 0.75f), Segment(7.5f, 3, 3.5f, 7, 0.75f, 0.75f));
  }
  return Box(0, 0, 0, 0, 0);
}

// How bright the drawing is at (x, y), 0..1, and how much of the pixel it
// covers. The two pictures of a button share this, so they differ in tint
// only: the plate is a rounded metal key lit from above, the glyph is
// stamped into it with a lit lower lip.
struct Sample {
  float brightness, cover;
};
Sample ButtonSample(const ButtonArt& b, float x, float y) {
  const float w = static_cast<float>(b.place.width), h = kButtonHeight;
  Shape plate = Box(0, 0, w, h, 3);
  Shape glyph = GlyphShape(b.glyph);
  float d = plate(x, y);
  // The key's face: bright at the top, a band of sheen, darker below.
  float t = y / h;
  float brightness = 0.78f - 0.32f * t + 0.1f * std::exp(-(t - 0.3f) * (t - 0.3f) * 40);
  // The bevel: within a pixel and a half of the edge, the edge's slope
  // decides, lit from the upper left.
  float eps = 0.25f;
  float nx = plate(x + eps, y) - plate(x - eps, y), ny = plate(x, y + eps) - plate(x, y - eps);
  float n = std::hypot(nx, ny);
  if (n > 0) nx /= n, ny /= n;
  float rim = SmoothStep(-1.6f, -0.4f, d);
  brightness += rim * (-0.55f * nx - 0.75f * ny) * 0.35f;
  brightness -= rim * 0.08f;
  // The stamped glyph and the light catching its lower right lip.
  float inGlyph = Coverage(glyph(x, y));
  float lip = Coverage(glyph(x - 0.9f, y - 0.9f)) * (1 - inGlyph);
  brightness += lip * 0.22f;
  brightness = brightness * (1 - inGlyph) + (0.1f + 0.1f * (1 - t)) * inGlyph;
  return {brightness, Coverage(d)};
}

}  // namespace

TBitmap MakeButton(const ButtonArt& button, bool hot) {
  const Material& m = hot ? kSand : kMetal;
  // Pixels the drawing barely touches stay the bar's colour exactly, so that
  // both pictures of a button leave the bar showing at the same places.
  constexpr float kLeastCover = 0.06f;
  Canvas c(button.place.width, kButtonHeight, FromPixel(kRim));
  for (int y = 0; y < kButtonHeight; ++y)
    for (int x = 0; x < button.place.width; ++x) {
      Sample s = ButtonSample(button, x + 0.5f, y + 0.5f);
      if (s.cover < kLeastCover) continue;
      c.Blend(x, y, Shade(m, s.brightness), s.cover);
      // A drawn pixel that rounds to the bar's colour is nudged off it, to
      // the material's side.
      if (ToPixel(c.At(x, y)) == kRim) {
        Rgb& p = c.At(x, y);
        (hot ? p.r : p.b) += 1;
      }
    }
  return c.ToBitmap(hot ? pf8bit : pf24bit);
}
