// The hidden part's text: eight lines centred on its 100 x 151 surface.
#pragma once

#include <cstdint>

class TDib;

constexpr uint32_t kHiddenTextColour = 0xEFEFEF;

// Draws the eight lines, each centred with x argument 1, onto the surface as
// it stands (it is not cleared first).
void DrawHiddenText(TDib* surface);
