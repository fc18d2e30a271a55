/*
 * Holds the meters' positions, thresholds and colours in tables that share one 0-based segment
 * index, and paints a segment's picture pixel by pixel from the colour table.
 */
#include "playback/meters.h"

#include "render/palette.h"

const int kLeftMeterLeft[kMeterSegments] = {198, 192, 186, 180, 174, 168, 162, 156, 150, 144};
const int kRightMeterLeft[kMeterSegments] = {204, 210, 216, 222, 228, 234, 240, 246, 252, 258};

// The values must not fall from one segment to the next, or a meter would show gaps: level 24
// lights three segments, level 25 a fourth.
const uint32_t kSegmentLowestLit[kMeterSegments] = {8, 8, 17, 25, 33, 41, 49, 57, 66, 76};

const TPixel kSegmentColours[kMeterSegments] = {0x775F47, 0x8B6F57, 0x9F7F63, 0xAB8F73, 0xB79F87,
                                                0xC7AF9B, 0xD3C3B3, 0xE3D7CB, 0xEFE7E3, 0xFFFFFF};

namespace {
constexpr TPixel kShadow = 0x000000;
}  // namespace

TBitmap SegmentPicture(int segment) {
  TBitmap picture(6, 8, pf24bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) {
      TPixel colour = kSlotColour;
      if (x < 5 && y < 7)
        colour = kSegmentColours[segment];
      else if ((x == 5 && y >= 2) || (y == 7 && x >= 1))
        colour = kShadow;
      picture.SetPixel(x, y, colour);
    }
  return picture;
}
