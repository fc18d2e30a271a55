// The skin's embedded pictures: every one present and readable at its size
// and depth, and the bars' colours where the panels, slots, meters, triggers
// and buttons need them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/skin/embedded.h"
#include "framework/graphics.h"

namespace {

constexpr TPixel kRim = 0x636F7B, kSlot = 0x373F47, kPlate = 0x535F6B, kStripShade = 0x474F57;

// The embedded picture of that name, read; an empty bitmap if missing.
TBitmap Load(const char* name) {
  TBitmap bitmap;
  const EmbeddedPicture* p = FindEmbeddedPicture(name);
  if (p) bitmap.LoadFromBmp(p->data, p->size);
  return bitmap;
}

struct Expected {
  const char* name;
  int width, height;
  TPixelFormat format;
};
const Expected kExpected[] = {
    {"topbar", 296, 20, pf8bit},      {"bottombar", 296, 34, pf8bit},   {"sidestrip", 8, 151, pf8bit},
    {"trigger1", 5, 5, pf8bit},       {"trigger2", 7, 5, pf8bit},       {"portrait", 280, 151, pf24bit},
    {"icon", 32, 32, pf8bit},         {"prev", 19, 10, pf24bit},        {"prev_hot", 19, 10, pf8bit},
    {"next", 19, 10, pf24bit},        {"next_hot", 19, 10, pf8bit},     {"play", 11, 10, pf24bit},
    {"play_hot", 11, 10, pf8bit},     {"pause", 11, 10, pf24bit},       {"pause_hot", 11, 10, pf8bit},
    {"collapse", 11, 10, pf24bit},    {"collapse_hot", 11, 10, pf8bit}, {"quit", 11, 10, pf24bit},
    {"quit_hot", 11, 10, pf8bit},     {"minimise", 11, 10, pf24bit},    {"minimise_hot", 11, 10, pf8bit},
    {"expand", 11, 10, pf24bit},      {"expand_hot", 11, 10, pf8bit},
};

TEST(SkinPictures, EachIsEmbeddedAtItsSizeAndDepth) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    const EmbeddedPicture* p = FindEmbeddedPicture(e.name);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, e.name);
    TPicture picture;
    ASSERT_TRUE(picture.LoadFromBmp(p->data, p->size));
    EXPECT_EQ(picture.Width(), e.width);
    EXPECT_EQ(picture.Height(), e.height);
    EXPECT_EQ(picture.Bitmap().PixelFormat(), e.format);
  }
}

TEST(SkinPictures, NothingElseIsEmbedded) {
  size_t count = 0;
  const EmbeddedPicture* all = EmbeddedPictures(&count);
  ASSERT_EQ(count, std::size(kExpected));
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) names.insert(all[i].name);
  EXPECT_EQ(names.size(), count);
  for (const Expected& e : kExpected) EXPECT_EQ(names.count(e.name), 1u) << e.name;
}

TEST(SkinPictures, UnknownNamesFindNothing) {
  for (const char* name : {"", "preview", "topbar.bmp", "Topbar", "prev_hot_hot", "trigger"})
    EXPECT_EQ(FindEmbeddedPicture(name), nullptr) << name;
  EXPECT_EQ(FindEmbeddedPicture(nullptr), nullptr);
}

// Rectangles of the bars that must be one colour, given in each picture's
// own coordinates; the window places the top bar at 0,0 and the bottom bar
// at 0,171.
struct Area {
  const char* picture;
  const char* what;
  int x, y, w, h;
  TPixel colour;
};
const Area kAreas[] = {
    {"topbar", "scroller slot (PaintBox3 at 8,6)", 8, 6, 210, 13, kSlot},
    {"topbar", "bottom row, met by the bottom bar when collapsed", 0, 19, 296, 1, kRim},
    {"bottombar", "top row", 0, 0, 296, 1, kRim},
    {"bottombar", "title strip (PaintBox2 at 8,174)", 8, 3, 158, 13, kSlot},
    {"bottombar", "author area (PaintBox1 at 202,172)", 202, 1, 90, 15, kPlate},
    {"bottombar", "strip row above the meters", 144, 18, 120, 1, kSlot},
    {"bottombar", "strip row below the meters", 144, 27, 120, 1, kSlot},
    {"bottombar", "strip column left of the meters", 143, 18, 1, 10, kSlot},
    {"bottombar", "strip column right of the meters", 264, 18, 1, 10, kSlot},
    {"sidestrip", "outer half", 0, 0, 4, 151, kRim},
    {"sidestrip", "inner half", 4, 0, 4, 151, kStripShade},
};

TEST(SkinBars, PanelsAndSlotsSitOnTheirColours) {
  for (const Area& a : kAreas) {
    SCOPED_TRACE(std::string(a.picture) + ": " + a.what);
    TBitmap bitmap = Load(a.picture);
    ASSERT_FALSE(bitmap.Empty());
    int wrong = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
      for (int x = a.x; x < a.x + a.w; ++x)
        if (bitmap.GetPixel(x, y) != a.colour) ++wrong;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SkinBars, ScrollerSlotEndsWhereTheSlotDoes) {
  // The slot is exactly the scroller's rectangle: its lips lie just outside.
  TBitmap top = Load("topbar");
  for (int y = 6; y < 19; ++y) {
    EXPECT_NE(top.GetPixel(7, y), kSlot) << y;
    EXPECT_NE(top.GetPixel(218, y), kSlot) << y;
  }
  for (int x = 8; x < 218; ++x) EXPECT_NE(top.GetPixel(x, 5), kSlot) << x;
}

// The triggers must pass for the bar's own decoration: the bar holds the very
// same pixels under them.
TEST(SkinBars, TriggersMatchTheBarBeneathThem) {
  struct Spot { const char* trigger; int x, y; };  // in the bottom bar
  TBitmap bar = Load("bottombar");
  for (Spot s : {Spot{"trigger1", 106, 190 - 171}, Spot{"trigger2", 184, 182 - 171}}) {
    SCOPED_TRACE(s.trigger);
    TBitmap trigger = Load(s.trigger);
    ASSERT_FALSE(trigger.Empty());
    for (int y = 0; y < trigger.Height(); ++y)
      for (int x = 0; x < trigger.Width(); ++x)
        EXPECT_EQ(trigger.GetPixel(x, y), bar.GetPixel(s.x + x, s.y + y)) << x << "," << y;
  }
}

TEST(SkinTriggers, SoftDotFadesFromItsCentreToTheCorners) {
  TBitmap dot = Load("trigger1");
  ASSERT_EQ(dot.Width(), 5);
  EXPECT_EQ(dot.GetPixel(2, 2), kPlate);
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}}) EXPECT_EQ(dot.GetPixel(x, y), kSlot);
  // Darker step by step from the centre along the middle row and the diagonal.
  auto red = [&](int x, int y) { return dot.GetPixel(x, y) >> 16; };
  EXPECT_GT(red(2, 2), red(1, 2));
  EXPECT_GT(red(1, 2), red(0, 2));
  EXPECT_GT(red(2, 2), red(1, 1));
  EXPECT_GT(red(1, 1), red(0, 0));
}

TEST(SkinTriggers, BubbleIsDarkWithPlateCorners) {
  TBitmap bubble = Load("trigger2");
  ASSERT_EQ(bubble.Width(), 7);
  for (auto [x, y] : {std::pair{0, 0}, {6, 0}, {0, 4}, {6, 4}}) EXPECT_EQ(bubble.GetPixel(x, y), kPlate);
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(bubble.GetPixel(x, 2), kSlot) << x;
  EXPECT_EQ(bubble.GetPixel(3, 3), kSlot);
}

}  // namespace
