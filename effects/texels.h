// The effect textures' geometry: 256 x 256 texels that wrap around, and the
// work images they are built in, four bytes a texel.
#pragma once

constexpr int kTextureSide = 256;
constexpr int kTexels = kTextureSide * kTextureSide;  // texel (x, y) at 256 y + x
constexpr int kWorkImageBytes = 4 * kTexels;          // bytes 0, 1, 2: blue, green, red

// |a - b| on one axis with the wrap-around at 255, not 256: differences of 129
// to 255 become 126 to 0, so column 255 lies at distance 0 from column 0.
inline int WrappedDelta(int a, int b) {
  const int d = a > b ? a - b : b - a;
  return d > 128 ? 255 - d : d;
}
