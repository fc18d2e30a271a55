// The hidden part's portrait: the nokke, a water sprite, rising from a dark
// lake under the moon, among reeds and lily pads. The control shows only the
// left 181 columns; the rest lies under the text panel and carries on the
// lake and sky without anything of note.
#include <algorithm>
#include <cmath>

#include "tools/skin/skin_art.h"
#include "tools/skin/skin_paint.h"

namespace {

constexpr int kWidth = 280, kHeight = 151;
constexpr int kShown = 181;  // columns the control shows
constexpr float kHorizon = 74;
constexpr float kMoonX = 136, kMoonY = 28, kMoonR = 10;
constexpr float kWaterline = 113;  // where the sprite rises out of the lake
constexpr float kFigureX = 70;

// Palette of the night.
constexpr TPixel kSkyTop = 0x050915, kSkyLow = 0x1C3848, kMoonGlow = 0x4E7384;
constexpr TPixel kMoonLight = 0xEEF0DC, kMoonShade = 0xB9C1B0;
constexpr TPixel kShore = 0x060D10;
constexpr TPixel kWaterNear = 0x03070B, kWaterFar = 0x16303C;
constexpr TPixel kGlint = 0xDCE8E0, kMist = 0x86A2AE;
constexpr TPixel kSkin = 0x86ABA6, kSkinShadow = 0x12242A, kRimLit = 0xCFE6E2;
constexpr TPixel kHairDark = 0x08130F, kHairLit = 0x4C7466;
constexpr TPixel kEye = 0xE4F7A8, kEyeGlow = 0x9CD47A;
constexpr TPixel kPad = 0x10281A, kPadLit = 0x38684A, kPetal = 0xE9EEF2, kPetalPink = 0xD8A6B8;
constexpr TPixel kReed = 0x030605, kReedLit = 0x2E4A3C, kCattail = 0x1C130B;
constexpr TPixel kWisp = 0xC8F0A0;

Rgb C(TPixel p) { return FromPixel(p); }

// The light of the moon comes from the upper right and a little from the
// front (x right, y down, z towards the viewer).
constexpr float kLightX = 0.8f, kLightY = -0.42f, kLightZ = 0.42f;

// A layer with coverage: premultiplied colour and alpha, so that the sprite
// can be laid over the lake and mirrored into it.
struct Layer {
  int width, height;
  std::vector<Rgb> colour;
  std::vector<float> alpha;
  Layer(int w, int h) : width(w), height(h), colour(static_cast<size_t>(w) * h), alpha(static_cast<size_t>(w) * h) {}
  void Over(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    size_t i = static_cast<size_t>(y) * width + x;
    colour[i] = Add(Scale(colour[i], 1 - a), Scale(c, a));
    alpha[i] = alpha[i] * (1 - a) + a;
  }
  void Fill(const Shape& shape, const Paint& paint, int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width); ++x) {
        float cover = Coverage(shape(x + 0.5f, y + 0.5f));
        if (cover > 0) Over(x, y, paint(x + 0.5f, y + 0.5f), cover);
      }
  }
};

// Shading of a rounded body seen from the front: deep inside the shape the
// surface faces the viewer, at its edge it turns sideways along the
// outline's slope. Gives diffuse light and the moon's rim on the lit side.
Rgb Rounded(const Shape& shape, float x, float y, float thickness, Rgb base) {
  const float e = 0.5f;
  float d = shape(x, y);
  float gx = shape(x + e, y) - shape(x - e, y), gy = shape(x, y + e) - shape(x, y - e);
  float g = std::hypot(gx, gy);
  if (g > 0) gx /= g, gy /= g;
  float face = SmoothStep(0, thickness, -d);
  float nx = gx * (1 - face), ny = gy * (1 - face), nz = face + 0.15f;
  float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  float light = std::max(0.0f, (nx * kLightX + ny * kLightY + nz * kLightZ) / n);
  Rgb lit = Mix(C(kSkinShadow), base, Clamp01(0.15f + light * 0.95f));
  float rim = (1 - face) * (1 - face) * std::max(0.0f, gx * 0.9f - gy * 0.3f);
  return Mix(lit, C(kRimLit), Clamp01(rim * 0.85f));
}

void PaintSky(Canvas& c) {
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float t = std::pow(y / kHorizon, 1.4f);
      Rgb sky = Mix(C(kSkyTop), C(kSkyLow), t);
      float d = std::hypot(x + 0.5f - kMoonX, y + 0.5f - kMoonY);
      float glow = 0.55f * std::exp(-(d * d) / (42 * 42)) + 0.35f * std::exp(-(d * d) / (16 * 16));
      sky = Add(sky, Scale(C(kMoonGlow), glow));
      // Thin clouds drifting across, lit where the moon is near.
      float cloud = SmoothStep(0.56f, 0.82f, Fractal(x / 46.0f, y / 7.0f, 11, 4)) * SmoothStep(6, 30, y) *
                    (1 - SmoothStep(40, 62, y));
      sky = Mix(sky, Mix(C(0x101A26), C(0x6D8A98), glow * 1.4f), cloud * 0.6f);
      // Stars, fewer in the moon's glow.
      float star = Hash(x, y, 3);
      if (star > 0.993f && y < kHorizon - 10) {
        float bright = (star - 0.993f) / 0.007f * (1 - Clamp01(glow * 2.5f)) * (1 - cloud);
        sky = Mix(sky, C(0xF2F6FF), bright * 0.85f);
      }
      c.At(x, y) = sky;
    }
  Shape moon = Ellipse(kMoonX, kMoonY, kMoonR, kMoonR);
  c.Fill(moon, [](float x, float y) {
    float limb = std::hypot(x - kMoonX, y - kMoonY) / kMoonR;
    float maria = SmoothStep(0.5f, 0.7f, Fractal(x / 4.5f, y / 4.5f, 21, 3));
    return Mix(C(kMoonLight), C(kMoonShade), Clamp01(maria * 0.7f + limb * limb * 0.5f));
  });
}

// The far shore: low hills with spruces standing up from them, as one dark
// outline; answers the outline's top at column x.
float ShoreTop(float x) {
  float hills = 4 + 7 * Fractal(x / 38.0f, 0.5f, 31, 3);
  float trees = 0;
  for (int i = static_cast<int>(x / 3.0f) - 3; i <= static_cast<int>(x / 3.0f) + 3; ++i) {
    float at = i * 3.0f + Hash(i, 0, 41) * 2, height = 3 + Hash(i, 1, 41) * 9 * Fractal(i / 9.0f, 2, 43, 2);
    float halfWidth = 1.2f + height * 0.18f;
    trees = std::max(trees, height * (1 - std::fabs(x - at) / halfWidth));
  }
  return kHorizon - hills - trees;
}

void PaintLake(Canvas& c) {
  for (int x = 0; x < kWidth; ++x) {
    float top = ShoreTop(x + 0.5f);
    for (int y = static_cast<int>(top) - 1; y < kHorizon; ++y) c.Blend(x, y, C(kShore), Clamp01(y + 1 - top));
  }
  for (int y = static_cast<int>(kHorizon); y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float depth = (y - kHorizon) / (kHeight - kHorizon);
      Rgb water = Mix(C(kWaterFar), C(kWaterNear), std::pow(depth, 0.6f));
      // Long low swells: bands stretched sideways, finer towards the horizon.
      float swell = ValueNoise(x / (10 + depth * 30) + std::sin(y * 0.9f) * 0.6f, y * (1.6f - depth), 51);
      water = Scale(water, 0.8f + 0.45f * swell);
      // The shore's reflection, broken by the swell.
      float wobble = (ValueNoise(x / 6.0f, y * 1.3f, 53) - 0.5f) * 3;
      float mirrored = 2 * kHorizon - ShoreTop(x + 0.5f + wobble);
      if (y < mirrored) water = Mix(water, C(kShore), 0.75f * (1 - depth * 1.5f));
      // The moon's road: a column of glints that widens towards the viewer.
      float width = 3 + (y - kHorizon) * 0.45f;
      float off = std::fabs(x + 0.5f - kMoonX + wobble * 1.5f) / width;
      if (off < 1.4f) {
        float glint = SmoothStep(0.5f, 0.78f, ValueNoise(x / 3.2f, y * 1.9f, 57));
        float column = std::pow(Clamp01(1 - off / 1.4f), 1.3f) * (1 - depth * 0.55f);
        water = Mix(water, C(kGlint), Clamp01(glint * column * 1.1f));
        water = Add(water, Scale(C(0x20343C), column * 0.6f));
      }
      c.At(x, y) = water;
    }
  // Mist lying on the water at the far shore.
  for (int y = 56; y < 92; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float band = std::exp(-std::pow((y - kHorizon) / 6.5f, 2.0f));
      float mist = SmoothStep(0.35f, 0.8f, Fractal(x / 52.0f, y / 5.0f, 61, 4)) * band;
      c.Blend(x, y, C(kMist), mist * 0.3f);
    }
}

// Rings spreading from where the sprite breaks the surface.
void PaintRipples(Canvas& c) {
  for (int k = 1; k <= 5; ++k) {
    float rx = 22 + k * 11.0f, ry = rx * 0.17f;
    Shape ellipse = Ellipse(kFigureX + 2, kWaterline + 1, rx, ry);
    Shape ring = [ellipse](float x, float y) { return std::fabs(ellipse(x, y)) - 0.35f; };
    float strength = 0.5f * (1 - k / 6.0f);
    c.Fill(ring, [&](float x, float) {
      // Brighter on the moon's side, broken into arcs.
      float side = 0.45f + 0.55f * Clamp01((x - kFigureX) / rx + 0.5f);
      return Mix(C(0x0B1820), C(0x9CC0C4), side);
    }, strength);
  }
}

void PaintPad(Canvas& c, float cx, float cy, float rx, bool flower) {
  Shape pad = Subtract(Ellipse(cx, cy, rx, rx * 0.3f), Polygon({cx, cy, cx + rx * 1.2f, cy - 1.2f, cx + rx * 1.2f, cy + 1}));
  c.Fill(pad, [=](float x, float y) {
    float lit = Clamp01((x - cx) / rx * 0.5f + 0.5f) * Clamp01((cy - y) / (rx * 0.3f) + 0.6f);
    return Mix(C(kPad), C(kPadLit), lit * 0.9f + 0.1f * ValueNoise(x / 2, y, 71));
  });
  if (!flower) return;
  for (int i = 0; i < 7; ++i) {
    float a = 3.14159f * (0.1f + i * 0.8f / 6);
    float px = cx - rx * 0.25f + std::cos(a) * 2.4f, py = cy - 1.5f - std::sin(a) * 1.6f;
    c.Fill(Ellipse(px, py, 1.3f, 1.9f), Mix(C(kPetalPink), C(kPetal), 0.5f + 0.5f * std::cos(a)));
  }
  c.Fill(Ellipse(cx - rx * 0.25f, cy - 2.6f, 0.9f, 0.9f), C(0xF0D890));
}

// The sprite: a slender figure up to the chest in the lake, long wet hair
// over its shoulders and down into the water, eyes glowing.
Layer PaintSprite() {
  Layer s(kWidth, kHeight);
  const float x0 = kFigureX;
  Shape below = [](float, float y) { return y - kWaterline; };
  Shape body = SmoothUnion(Segment(x0, 58, x0, 72, 4.4f, 5.6f), Ellipse(x0, 81, 19, 7.5f), 6);
  body = SmoothUnion(body, Ellipse(x0, 99, 14.5f, 19), 7);
  body = SmoothUnion(body, Curve(x0 - 17, 81, x0 - 23, 94, x0 - 21, 118, 5, 4), 4);
  body = SmoothUnion(body, Curve(x0 + 17, 81, x0 + 23, 94, x0 + 21, 118, 5, 4), 4);
  body = Intersect(body, below);
  Shape head = SmoothUnion(Ellipse(x0, 45, 10.5f, 11.5f), Ellipse(x0 + 0.5f, 54, 6.8f, 7.5f), 4);

  // Hair behind: from the crown down behind the shoulders, its edges wavy.
  Shape hairBack = [=](float x, float y) {
    float half = 12 + (y - 44) * 0.22f + 1.6f * std::sin(y * 0.31f + (x < x0 ? 0 : 2));
    float side = std::fabs(x - x0) - half;
    return std::max(std::max(side, 33 - y), y - (kWaterline + 1));
  };
  hairBack = SmoothUnion(hairBack, Ellipse(x0, 44, 12.5f, 13), 3);
  Paint hair = [=](float x, float y) {
    float strand = 0.5f + 0.5f * std::sin((x - x0) * 1.9f + 4 * ValueNoise(x / 5, y / 9, 81));
    float lit = Clamp01((x - x0) / 26 + 0.35f) * (0.4f + 0.6f * strand);
    return Mix(C(kHairDark), C(kHairLit), lit * 0.75f);
  };
  s.Fill(hairBack, [&](float x, float y) { return Scale(hair(x, y), 0.6f); }, 30, 28, 112, 120);

  s.Fill(body, [&](float x, float y) {
    Rgb skin = Rounded(body, x, y, 7, C(kSkin));
    // Water running down the skin in thin lit trails.
    float trail = SmoothStep(0.78f, 0.95f, ValueNoise(x * 1.3f, y / 9.0f, 83)) * SmoothStep(86, 112, y);
    skin = Mix(skin, C(kRimLit), trail * 0.35f);
    // Darker and wetter down towards the water.
    return Scale(skin, 1 - 0.4f * SmoothStep(88, kWaterline, y));
  }, 30, 40, 112, 120);
  s.Fill(head, [&](float x, float y) { return Rounded(head, x, y, 6, C(kSkin)); }, 50, 28, 92, 66);

  // The face: shade under the brow, the glowing eyes, a thin mouth.
  const float eyeY = 49;
  for (float side : {-1.0f, 1.0f}) {
    float ex = x0 + side * 4.3f + 0.5f;
    s.Fill(Ellipse(ex, eyeY - 0.6f, 3.4f, 2.3f), [](float, float) { return C(kSkinShadow); }, 58, 42, 84, 56);
    for (int y = 41; y < 58; ++y)
      for (int x = static_cast<int>(ex) - 6; x < static_cast<int>(ex) + 7; ++x) {
        float d = std::hypot((x + 0.5f - ex) / 1.6f, y + 0.5f - eyeY);
        s.Over(x, y, C(kEyeGlow), 0.35f * std::exp(-d * d / 5));
      }
    s.Fill(Ellipse(ex, eyeY, 1.9f, 0.85f), [](float, float) { return C(kEye); }, 58, 42, 84, 56);
  }
  s.Fill(Segment(x0 - 2.5f, 57.2f, x0 + 3, 57.2f, 0.35f, 0.35f), [](float, float) { return C(0x2A4044); }, 60, 52, 82, 62);

  // Hair in front: a cap with a parting, and locks over the shoulders.
  Shape face = Intersect(Ellipse(x0 + 0.5f, 54, 8.5f, 12.5f), [=](float, float y) { return 42.5f - y; });
  Shape cap = Subtract(Ellipse(x0, 44, 12.5f, 13), face);
  Shape locks = Union(Curve(x0 - 9, 44, x0 - 14, 72, x0 - 19, kWaterline + 1, 3, 5.2f),
                      Curve(x0 + 9, 44, x0 + 13, 72, x0 + 17, kWaterline + 1, 2.6f, 4));
  locks = Union(locks, Curve(x0 - 6, 50, x0 - 9, 76, x0 - 5, 98, 1.6f, 0.4f));
  s.Fill(Intersect(Union(cap, locks), below), hair, 30, 28, 112, 120);

  // Where the body breaks the surface: a soft pale lip of water.
  Shape lip = Intersect(Box(x0 - 40, kWaterline - 1.2f, x0 + 40, kWaterline + 0.4f, 0.4f),
                        [=](float x, float) { return body(x, kWaterline - 1.5f) - 1.5f; });
  s.Fill(lip, [](float x, float y) {
    float broken = ValueNoise(x / 2.5f, y, 87);
    return Mix(C(0x2A4450), C(0xB4D2D2), Clamp01((x - kFigureX) / 40 + 0.5f) * broken);
  }, 30, 100, 112, 120);
  return s;
}

// Hair spreading out on the water around the sprite.
void PaintFloatingHair(Canvas& c) {
  const float x0 = kFigureX;
  const float locks[][6] = {{x0 - 22, kWaterline + 1, x0 - 34, kWaterline + 5, x0 - 46, kWaterline + 3},
                            {x0 - 18, kWaterline + 2, x0 - 26, kWaterline + 9, x0 - 40, kWaterline + 10},
                            {x0 + 19, kWaterline + 1, x0 + 30, kWaterline + 6, x0 + 44, kWaterline + 4},
                            {x0 + 14, kWaterline + 2, x0 + 20, kWaterline + 9, x0 + 33, kWaterline + 11}};
  for (const auto& l : locks)
    c.Fill(Curve(l[0], l[1], l[2], l[3], l[4], l[5], 1.3f, 0.25f), [](float x, float) {
      return Mix(C(kHairDark), C(kHairLit), Clamp01((x - kFigureX) / 60 + 0.3f));
    });
}

void PaintSpriteOnLake(Canvas& c, const Layer& s) {
  // The mirror image first, broken up by the swell and sunk into the water.
  for (int y = static_cast<int>(kWaterline) + 1; y < kHeight; ++y)
    for (int x = 0; x < kShown; ++x) {
      float wobble = std::sin(y * 1.1f + x * 0.05f) * (1 + (y - kWaterline) * 0.08f);
      int sx = static_cast<int>(std::lround(x + wobble));
      int sy = static_cast<int>(2 * kWaterline - y);
      if (sx < 0 || sx >= kWidth || sy < 0) continue;
      size_t i = static_cast<size_t>(sy) * kWidth + sx;
      float fade = 0.7f * Clamp01(1 - (y - kWaterline) / 40);
      if (s.alpha[i] > 0) c.Blend(x, y, Scale(s.colour[i], 0.7f / s.alpha[i]), s.alpha[i] * fade);
    }
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      size_t i = static_cast<size_t>(y) * kWidth + x;
      if (s.alpha[i] > 0) c.At(x, y) = Add(Scale(c.At(x, y), 1 - s.alpha[i]), s.colour[i]);
    }
}

// A reed from the bottom edge: a thin stalk leaning as it rises, lit on the
// moon's side, with a cattail on some.
void PaintReed(Canvas& c, float base, float top, float lean, bool cattail) {
  Shape stalk = Curve(base, kHeight + 2, base + lean * 0.3f, (kHeight + top) / 2, base + lean, top, 1.1f, 0.35f);
  c.Fill(stalk, [=](float x, float y) {
    float lit = Clamp01(x - (base + lean * (kHeight - y) / (kHeight - top)));
    return Mix(C(kReed), C(kReedLit), lit * 0.8f);
  });
  if (!cattail) return;
  float tx = base + lean * 0.93f, ty = top + 8;
  c.Fill(Ellipse(tx, ty, 1.7f, 5), [=](float x, float) { return Mix(C(kCattail), C(0x5A4630), Clamp01(x - tx + 0.3f)); });
}

// A leaf blade from the bottom edge, bending over at its tip.
void PaintBlade(Canvas& c, float base, float top, float bend) {
  c.Fill(Curve(base, kHeight + 2, base + bend * 0.2f, top, base + bend, top + 18, 1.5f, 0.2f),
         [=](float x, float) { return Mix(C(kReed), C(kReedLit), Clamp01((x - base) / (bend + 1) * 0.6f)); });
}

void PaintReeds(Canvas& c) {
  struct Reed { float base, top, lean; bool cattail; };
  const Reed reeds[] = {{3, 38, 4, true},     {8, 62, -2, false},    {12, 48, 7, true},    {17, 80, 3, false},
                        {21, 92, 9, false},   {6, 100, -6, false},   {160, 56, -5, true},  {165, 72, -1, false},
                        {170, 44, -9, true},  {174, 84, 3, false},   {178, 66, -3, false}, {155, 96, -8, false}};
  for (const Reed& r : reeds) PaintReed(c, r.base, r.top, r.lean, r.cattail);
  PaintBlade(c, 2, 70, 16);
  PaintBlade(c, 14, 88, 14);
  PaintBlade(c, 168, 80, -16);
  PaintBlade(c, 176, 96, -12);
}

// Will-o'-wisps hanging over the reeds.
void PaintWisps(Canvas& c) {
  const float wisps[][3] = {{30, 66, 1.0f}, {148, 84, 0.7f}, {22, 104, 0.55f}};
  for (const auto& w : wisps)
    for (int y = static_cast<int>(w[1]) - 6; y <= static_cast<int>(w[1]) + 6; ++y)
      for (int x = static_cast<int>(w[0]) - 6; x <= static_cast<int>(w[0]) + 6; ++x) {
        float d = std::hypot(x + 0.5f - w[0], y + 0.5f - w[1]);
        c.Blend(x, y, C(kWisp), w[2] * (0.9f * std::exp(-d * d / 1.2f) + 0.25f * std::exp(-d * d / 9)));
      }
}

// Darker towards the edges of what the control shows, and a fine grain.
void Finish(Canvas& c) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      float dx = (x - 90.0f) / 120, dy = (y - 70.0f) / 110;
      float vignette = 1 - 0.45f * Clamp01(dx * dx + dy * dy);
      float grain = (Hash(x, y, 97) - 0.5f) * 5;
      Rgb p = Scale(c.At(x, y), vignette);
      c.At(x, y) = Add(p, {grain, grain, grain});
    }
}

}  // namespace

TBitmap MakePortrait() {
  Canvas c(kWidth, kHeight, C(kSkyTop));
  PaintSky(c);
  PaintLake(c);
  PaintPad(c, 120, 132, 9, true);
  PaintPad(c, 143, 114, 6, false);
  PaintPad(c, 28, 140, 11, false);
  PaintRipples(c);
  PaintFloatingHair(c);
  PaintSpriteOnLake(c, PaintSprite());
  PaintPad(c, 104, 144, 7, false);
  PaintReeds(c);
  PaintWisps(c);
  Finish(c);
  return c.ToBitmap(pf24bit);
}
