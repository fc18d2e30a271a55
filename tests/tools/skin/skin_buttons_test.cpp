// The skin's buttons and the window icon: a hover picture is its button's
// drawing tinted, the buttons blend into the bars they sit on, and the icon
// keeps to sixteen colours with a transparent key of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/skin/embedded.h"
#include "framework/graphics.h"

namespace {

constexpr TPixel kRim = 0x636F7B;  // the bars' body, behind every button

TBitmap Load(const std::string& name) {
  TBitmap bitmap;
  const EmbeddedPicture* p = FindEmbeddedPicture(name.c_str());
  if (p) bitmap.LoadFromBmp(p->data, p->size);
  return bitmap;
}

int Red(TPixel p) { return static_cast<int>(p >> 16); }
int Blue(TPixel p) { return static_cast<int>(p & 0xFF); }

// Where the window shows each button, and on which bar (whose top in the
// window is given).
struct Button {
  const char* name;
  int left, top;
  const char* bar;
  int barTop;
};
const Button kButtons[] = {
    {"prev", 6, 189, "bottombar", 171},   {"next", 57, 189, "bottombar", 171},
    {"play", 28, 189, "bottombar", 171},  {"pause", 42, 189, "bottombar", 171},
    {"collapse", 251, 7, "topbar", 0},    {"quit", 279, 7, "topbar", 0},
    {"minimise", 265, 7, "topbar", 0},    {"expand", 251, 7, "topbar", 0},
};

TEST(SkinButtons, HoverPictureIsTheSameDrawingTintedSand) {
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.name);
    TBitmap normal = Load(b.name), hot = Load(std::string(b.name) + "_hot");
    ASSERT_FALSE(normal.Empty());
    ASSERT_EQ(hot.Width(), normal.Width());
    ASSERT_EQ(hot.Height(), normal.Height());
    int background = 0, drawn = 0, normalLean = 0, hotLean = 0;
    for (int y = 0; y < normal.Height(); ++y)
      for (int x = 0; x < normal.Width(); ++x) {
        TPixel n = normal.GetPixel(x, y), h = hot.GetPixel(x, y);
        // The same shape: background exactly where the other has it.
        ASSERT_EQ(n == kRim, h == kRim) << x << "," << y;
        if (n == kRim) {
          ++background;
          continue;
        }
        ++drawn;
        EXPECT_NE(n, h) << x << "," << y;
        // Towards red everywhere: a soft edge mixes either tint with the bar.
        EXPECT_GT(Red(h) - Blue(h), Red(n) - Blue(n)) << x << "," << y;
        normalLean += Red(n) - Blue(n);
        hotLean += Red(h) - Blue(h);
      }
    // Grey-blue as a whole leans to blue; sand-beige to red.
    EXPECT_LT(normalLean, 0);
    EXPECT_GT(hotLean, 0);
    // Rounded corners show the bar; most of the picture is the button.
    EXPECT_GE(background, 4);
    EXPECT_GT(drawn, normal.Width() * normal.Height() * 3 / 4);
  }
}

TEST(SkinButtons, ButtonsOfOneSizeShowDifferentGlyphs) {
  std::set<std::vector<uint8_t>> seen;
  for (const Button& b : kButtons) {
    const EmbeddedPicture* p = FindEmbeddedPicture(b.name);
    ASSERT_NE(p, nullptr) << b.name;
    EXPECT_TRUE(seen.insert(std::vector<uint8_t>(p->data, p->data + p->size)).second) << b.name;
  }
}

// Where a button shows the bar's colour, the bar beneath it has that colour
// too, so the button's edges melt into the bar.
TEST(SkinButtons, EdgesBlendWithTheBarBeneath) {
  for (const Button& b : kButtons) {
    SCOPED_TRACE(b.name);
    TBitmap button = Load(b.name), bar = Load(b.bar);
    ASSERT_FALSE(bar.Empty());
    for (int y = 0; y < button.Height(); ++y)
      for (int x = 0; x < button.Width(); ++x)
        if (button.GetPixel(x, y) == kRim) {
          EXPECT_EQ(bar.GetPixel(b.left + x, b.top - b.barTop + y), kRim) << x << "," << y;
        }
  }
}

TEST(SkinIcon, SixteenColoursWhiteOnBlackAroundATransparentKey) {
  TBitmap icon = Load("icon");
  ASSERT_EQ(icon.Width(), 32);
  ASSERT_EQ(icon.Height(), 32);
  std::set<TPixel> colours;
  int white = 0, black = 0, clear = 0;
  const TPixel key = icon.GetPixel(0, 31);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      TPixel p = icon.GetPixel(x, y);
      colours.insert(p);
      white += p == 0xFFFFFF;
      black += p == 0x000000;
      clear += p == key;
    }
  EXPECT_LE(colours.size(), 16u);
  EXPECT_NE(key, 0xFFFFFFu);  // the lettering is never transparent
  EXPECT_NE(key, 0x000000u);  // nor are the bands
  EXPECT_GT(white, 60);
  EXPECT_GT(black, 60);
  EXPECT_GT(clear, 100);
  // The rows above and below the bands are all clear.
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(icon.GetPixel(x, 0), key) << x;
    EXPECT_EQ(icon.GetPixel(x, 31), key) << x;
  }
}

TEST(SkinIcon, BandsRunAcrossInRowsOfBlack) {
  // A band row is black wherever the lettering leaves it; the lettering's
  // edges may be grey.
  TBitmap icon = Load("icon");
  const TPixel key = icon.GetPixel(0, 31);
  int bandRows = 0;
  for (int y = 0; y < 32; ++y) {
    int black = 0, other = 0;
    for (int x = 0; x < 32; ++x) {
      TPixel p = icon.GetPixel(x, y);
      if (p == 0x000000) ++black;
      else if (p != key && p != 0xFFFFFF) ++other;
    }
    if (black > 0) ++bandRows;
    EXPECT_LE(other, 12) << "row " << y;
  }
  EXPECT_GE(bandRows, 12);
}

}  // namespace
