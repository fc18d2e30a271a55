// The level meters' segment pictures: the block, its shadow and corners.
#include <gtest/gtest.h>

#include "playback/meters.h"

namespace {

TEST(MeterPictureTest, BlockShadowAndCorners) {
  for (int s = 0; s < kMeterSegments; ++s) {
    const TBitmap p = SegmentPicture(s);
    ASSERT_EQ(p.Width(), 6);
    ASSERT_EQ(p.Height(), 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 6; ++x) {
        TPixel want = kSegmentColours[s];
        // Column 5 and row 7 are the right and bottom edges. Their gaps are tested first, so (5,
        // 1) and (0, 7) expect 0x373F47, while (5, 2) and (1, 7) fall through to 0.
        if ((x == 5 && y < 2) || (x == 0 && y == 7)) want = 0x373F47;
        else if (x == 5 || y == 7) want = 0;
        EXPECT_EQ(p.GetPixel(x, y), want) << s << ": " << x << "," << y;
      }
  }
  EXPECT_EQ(kSegmentColours[0], 0x775F47u);
  EXPECT_EQ(kSegmentColours[9], 0xFFFFFFu);
}

}  // namespace
