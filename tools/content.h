// The disk's temporary content, as mkcontent writes it: a small tune for
// every catalogue row, a placeholder font strip, the window mask and a logo.
// Kept in one header so that the tests check the very bytes mkcontent writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/xm_writer.h"

// The font strip: rows of 493 bytes, the ninth 9 bytes short, 45 cells 11
// columns apart; the last cell is 9 columns by 8 rows.
constexpr int kFontStride = 493;
constexpr int kFontRows = 9;
constexpr int kFontBytes = kFontStride * kFontRows - 9;  // 4,428
constexpr int kFontCells = 45;
constexpr int kFontCellPitch = 11;

// One bit per window pixel, eight to a byte.
constexpr int kMaskWidth = 296, kMaskHeight = 205;
constexpr int kMaskStride = kMaskWidth / 8;               // 37
constexpr int kMaskBytes = kMaskStride * kMaskHeight;     // 7,585

constexpr int kLogoWidth = 64, kLogoHeight = 32;
constexpr int kTgaHeaderSize = 18;

// The placeholder glyph's box and where bit k of the cell number sits in it:
// bits 0..2 across row 2, bits 3..5 across row 4, columns 1..3.
constexpr int kGlyphBoxWidth = 5, kGlyphBoxHeight = 7;
inline int GlyphBitColumn(int k) { return 1 + k % 3; }
inline int GlyphBitRow(int k) { return 2 + 2 * (k / 3); }

// Every row gets its own seed, base note, waveform, tempo and shape. With
// rows of 32 or 64 and 2 or 3 orders the tunes run between about 4 and 30
// seconds before they loop.
inline SimpleXmOptions ContentModuleOptions(int row) {
  SimpleXmOptions o;
  o.channels = 2 + 2 * (row % 4);
  o.rows = row % 3 == 0 ? 32 : 64;
  o.patterns = 1 + row % 2;
  o.orders = 2 + (row / 3) % 2;
  o.speed = 4 + row % 3;
  o.bpm = 100 + (row * 13) % 61;
  o.baseNote = 37 + (row * 5) % 24;
  o.waveform = (row + row / 4) % 4;
  o.volume = 40 + (row % 3) * 8;
  o.seed = 1000u + static_cast<uint32_t>(row) * 7919u;
  o.name = "vartok " + std::to_string(row);
  return o;
}

// 4,428 bytes; cell g holds a 5 x 7 box, ink byte 1, with g's six bits
// inside it, so that a wrong cell shows at once on screen.
inline std::vector<uint8_t> MakeFontStrip() {
  std::vector<uint8_t> strip(kFontBytes, 0);
  auto ink = [&](int g, int c, int r) { strip[r * kFontStride + g * kFontCellPitch + c] = 1; };
  for (int g = 0; g < kFontCells; ++g) {
    for (int c = 0; c < kGlyphBoxWidth; ++c) {
      ink(g, c, 0);
      ink(g, c, kGlyphBoxHeight - 1);
    }
    for (int r = 0; r < kGlyphBoxHeight; ++r) {
      ink(g, 0, r);
      ink(g, kGlyphBoxWidth - 1, r);
    }
    for (int k = 0; k < 6; ++k)
      if (g & (1 << k)) ink(g, GlyphBitColumn(k), GlyphBitRow(k));
  }
  return strip;
}

// Every pixel of the window belongs to it.
inline std::vector<uint8_t> MakeWindowMask() {
  return std::vector<uint8_t>(kMaskBytes, 0xFF);
}

// An uncompressed true-colour TGA, 24 bits, rows from the top (descriptor
// bit 5): a dark gradient in a light frame with a V across it.
inline std::vector<uint8_t> MakeLogoTga(int width = kLogoWidth, int height = kLogoHeight) {
  std::vector<uint8_t> t(kTgaHeaderSize, 0);
  t[2] = 2;  // uncompressed true colour
  t[12] = static_cast<uint8_t>(width & 0xFF);
  t[13] = static_cast<uint8_t>(width >> 8);
  t[14] = static_cast<uint8_t>(height & 0xFF);
  t[15] = static_cast<uint8_t>(height >> 8);
  t[16] = 24;
  t[17] = 0x20;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int r = 24 + 96 * y / height, g = 16, b = 64 + 96 * x / width;
      const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      const int arm = (y * width / 2) / height;  // the V's arms meet at the bottom centre
      const bool vee = (x - arm >= 0 && x - arm < 3) || (width - 1 - arm - x >= 0 && width - 1 - arm - x < 3);
      if (frame || vee) r = g = b = 224;
      t.push_back(static_cast<uint8_t>(b));  // pixels are stored blue, green, red
      t.push_back(static_cast<uint8_t>(g));
      t.push_back(static_cast<uint8_t>(r));
    }
  }
  return t;
}
