// The dirty region: rectangles merge when merging wastes nothing, the list
// stays short, and whatever was added stays covered.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "framework/region.h"

// Lets GoogleTest print a rectangle readably when a comparison fails. It must stay outside the
// unnamed namespace, where the lookup by TRect's own namespace finds it.
void PrintTo(const TRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

struct RegionCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<TRect> added;
  // Compared as a list, so the order of the rectangles counts too.
  std::vector<TRect> expected;
};

class RegionAdds : public testing::TestWithParam<RegionCase> {};

TEST_P(RegionAdds, MergeWhatWastesNothing) {
  TRegion region;
  for (const TRect& r : GetParam().added) region.Add(r);
  EXPECT_EQ(region.Rects(), GetParam().expected);
}

// RectOf takes left, top, width and height, while braces give left, top, right and bottom:
// RectOf(2, 3, 6, 8) is {2, 3, 8, 11}. The diagonal pair stays apart because its bounding box has
// 64 pixels and the two cover 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionAdds,
    testing::Values(
        RegionCase{"Nothing", {{3, 3, 3, 9}, {5, 5, 4, 6}}, {}},
        RegionCase{"One", {RectOf(2, 3, 6, 8)}, {{2, 3, 8, 11}}},
        RegionCase{"Twice", {RectOf(2, 3, 6, 8), RectOf(2, 3, 6, 8)}, {{2, 3, 8, 11}}},
        RegionCase{"Inside", {RectOf(0, 0, 10, 10), RectOf(2, 2, 3, 3)}, {{0, 0, 10, 10}}},
        RegionCase{"Around", {RectOf(2, 2, 3, 3), RectOf(0, 0, 10, 10)}, {{0, 0, 10, 10}}},
        RegionCase{"SideBySide", {RectOf(0, 0, 6, 8), RectOf(6, 0, 6, 8)}, {{0, 0, 12, 8}}},
        RegionCase{"OneAboveTheOther", {RectOf(0, 0, 6, 8), RectOf(0, 8, 6, 8)}, {{0, 0, 6, 16}}},
        RegionCase{"OverlappingRows", {RectOf(0, 0, 6, 8), RectOf(4, 0, 6, 8)}, {{0, 0, 10, 8}}},
        RegionCase{"ApartStayApart", {RectOf(0, 0, 6, 8), RectOf(8, 0, 6, 8)}, {{0, 0, 6, 8}, {8, 0, 14, 8}}},
        RegionCase{"DiagonalStayApart", {RectOf(0, 0, 4, 4), RectOf(4, 4, 4, 4)}, {{0, 0, 4, 4}, {4, 4, 8, 8}}},
        // The middle one joins the two outer ones into one.
        RegionCase{"Bridge", {RectOf(0, 0, 4, 4), RectOf(8, 0, 4, 4), RectOf(4, 0, 4, 4)}, {{0, 0, 12, 4}}}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(Region, ManyScatteredRectanglesStayFewAndCovered) {
  // The fixed seed makes a failure repeatable on the same build.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> place(0, 90), size(1, 12);
  for (int round = 0; round < 50; ++round) {
    TRegion region;
    std::vector<TRect> added;
    for (int k = 0; k < 30; ++k) {
      added.push_back(RectOf(place(random), place(random), size(random), size(random)));
      region.Add(added.back());
      // Checked after each addition, since the limit must hold at every step and not just at the
      // end.
      ASSERT_LE(region.Rects().size(), TRegion::kMaxRects);
    }
    for (const TRect& r : region.Rects()) EXPECT_FALSE(r.Empty());
    for (const TRect& a : added)
      for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x) {
          bool covered = false;
          // Tests one pixel at a time because an added rectangle may end up covered by several
          // rectangles together.
          for (const TRect& r : region.Rects()) covered = covered || Contains(r, {x, y, x + 1, y + 1});
          ASSERT_TRUE(covered) << x << "," << y << " round " << round;
        }
  }
}

TEST(Region, IntersectionsAndBounds) {
  EXPECT_EQ(Intersect(RectOf(0, 0, 10, 10), RectOf(5, 5, 10, 10)), (TRect{5, 5, 10, 10}));
  // Right and bottom edges are exclusive, so touching rectangles share nothing, and the result is
  // the all-zero rectangle.
  EXPECT_EQ(Intersect(RectOf(0, 0, 4, 4), RectOf(4, 0, 4, 4)), TRect{});
  // An empty rectangle adds nothing; counting its corner would give {0, 0, 4, 4}.
  EXPECT_EQ(Bounding(TRect{}, RectOf(3, 3, 1, 1)), (TRect{3, 3, 4, 4}));
  EXPECT_EQ(Bounding(RectOf(0, 0, 1, 1), RectOf(3, 3, 1, 1)), (TRect{0, 0, 4, 4}));
  TRegion region;
  region.Add(RectOf(10, 10, 5, 5));
  // The region covers columns 10 to 14, so 14 still overlaps and 15 does not.
  EXPECT_TRUE(region.Overlaps(RectOf(14, 14, 3, 3)));
  EXPECT_FALSE(region.Overlaps(RectOf(15, 10, 3, 3)));
}

}  // namespace
