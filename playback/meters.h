// The two ten-segment level meters in the bottom bar: where the segments sit,
// when each lights, and their pictures.
#pragma once

#include <cstdint>

#include "framework/graphics.h"

constexpr int kMeterSegments = 10;
constexpr int kMeterTop = 190;

// Left edges of segments 1..10: the left meter grows leftwards from the
// middle, the right one rightwards, on a 6-pixel pitch, meeting between x 203
// and 204.
extern const int kLeftMeterLeft[kMeterSegments];
extern const int kRightMeterLeft[kMeterSegments];

// The lowest level that lights segment 1..10. Segments 1 and 2 share theirs,
// so a meter never shows exactly one segment.
extern const uint32_t kSegmentLowestLit[kMeterSegments];

// Segment colours 1..10, dark brown to white (0x00RRGGBB).
extern const TPixel kSegmentColours[kMeterSegments];

// segment is 0-based.
inline bool SegmentLit(int segment, uint32_t level) { return level >= kSegmentLowestLit[segment]; }

// The 6 x 8 picture of a segment (0-based): a 5 x 7 block of its colour at the
// top left, a black shadow down the right edge (rows 2..7) and along the
// bottom (columns 1..5), the bar's dark colour in the three corners left.
TBitmap SegmentPicture(int segment);
