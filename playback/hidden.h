// The hidden part's text: the disk's lines, each centred on its 100 x 151
// surface.
#pragma once

#include <cstdint>

class TDib;

constexpr uint32_t kHiddenTextColour = 0xEFEFEF;

// Draws the lines, each centred with x argument 1, onto the surface as
// it stands (it is not cleared first).
void DrawHiddenText(TDib* surface);
