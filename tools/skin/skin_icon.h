// The disk's icon: white capitals "V1" over black bands, transparent around
// them. The window shows the 32-pixel picture; desktop menus take it at
// 16, 32 and 48 pixels, each drawn for its size, and 64, 128 and 256 pixels
// as exact enlargements of the 32.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics.h"

// 8 bits with the 16-colour palette; magenta (0xFF00FF) is the transparent
// key and the bottom-left pixel always carries it. size is 16, 32 or 48;
// any other size gives an empty bitmap.
TBitmap MakeIconAt(int size);
TBitmap MakeIcon();  // MakeIconAt(32), the picture the window embeds

// An icon as RGBA rows top-down, 4 bytes a pixel: the key's colour (the
// bottom-left pixel's) fully transparent with zero colour, the rest opaque.
struct IconImage {
  int size = 0;
  std::vector<uint8_t> rgba;
};
IconImage IconRgba(const TBitmap& icon);
// Every pixel a factor x factor square.
IconImage Enlarge(const IconImage& icon, int factor);
