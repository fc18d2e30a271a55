// Window scaling: the scale a host's content scale asks for, the start on
// the screen, a change of scale around the window's centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/forms.h"
#include "framework/window_scale.h"
#include "tests/support/recording_host.h"

namespace {

// A content scale asks for itself rounded (1.5 up), from 1 to 4; a ratio
// that is no positive number asks for 1.
TEST(WindowScale, RoundsTheContentScaleIntoOneToFour) {
  const struct {
    double contentScale;
    int scale;
  } cases[] = {
      {1, 1},   {2, 2},   {1.5, 2}, {1.25, 1}, {2.625, 3},         {3, 3},
      {4.4, 4}, {9, 4},   {0.4, 1}, {0, 1},    {-2, 1},            {std::nan(""), 1},
      {HUGE_VAL, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowScaleOf(c.contentScale), c.scale) << c.contentScale;
}

TEST(WindowScale, FitsTheScreenAndMovesTheLeastNeeded) {
  const TRect hd = RectOf(0, 0, 1920, 1080), small = RectOf(0, 0, 1024, 768);
  EXPECT_EQ(FittingScale(4, 296, 205, hd), 4);
  EXPECT_EQ(FittingScale(4, 296, 205, small), 3);
  EXPECT_EQ(FittingScale(2, 296, 205, RectOf(0, 0, 500, 400)), 1);  // even 1x does not fit: 1
  EXPECT_EQ(FittingScale(3, 296, 205, {}), 3);                // screen unknown
  // Too tall alone, or too wide alone, is too big: 4x is 1184 x 820.
  EXPECT_EQ(FittingScale(4, 296, 205, RectOf(0, 0, 1200, 800)), 3);
  EXPECT_EQ(FittingScale(4, 296, 205, RectOf(0, 0, 1100, 2000)), 3);

  struct Move {
    TRect area;
    int w, h, left, top;
  } moves[] = {
      {hd, 592, 410, 474, 164},            // fits where it is
      {small, 888, 615, 136, 153},         // pulled up and left
      {RectOf(100, 50, 1024, 768), 296, 205, 474, 164},
      {RectOf(600, 200, 800, 600), 296, 205, 600, 200},  // pushed down and right
      {RectOf(0, 0, 200, 100), 296, 205, 0, 0},  // too big: its corner on the screen
  };
  for (const Move& m : moves) {
    int left = 474, top = 164;
    FitOnScreen(left, top, m.w, m.h, m.area);
    EXPECT_EQ(left, m.left);
    EXPECT_EQ(top, m.top);
  }
}

// A 296 x 205 form, as the disk's, on a recording host with a screen.
class ScaleTest : public testing::Test {
 protected:
  ScaleTest() : app(&host) {
    host.screenArea = RectOf(0, 0, 1920, 1080);
    form = app.CreateForm<TForm>();
    form->SetClientWidth(296);
    form->SetClientHeight(205);
    form->SetPosition(474, 164);
  }
  RecordingHost host;
  TApplication app;
  TForm* form;
};

TEST_F(ScaleTest, StartsAtTheDesktopScaleInTheDesignedPlaceWhenItFits) {
  host.contentScale = 2;
  form->StartScaling();
  EXPECT_EQ(form->Scale(), 2);
  EXPECT_EQ(form->WindowWidth(), 592);
  EXPECT_EQ(form->WindowHeight(), 410);
  EXPECT_EQ(form->Left(), 474);
  EXPECT_EQ(form->Top(), 164);
  EXPECT_EQ(form->ClientWidth(), 296);  // the form itself stays 1x
}

TEST_F(ScaleTest, StartsNoLargerThanTheScreenAndMovedOntoIt) {
  host.contentScale = 4;  // 4x asked
  host.screenArea = RectOf(0, 0, 1024, 768);
  form->StartScaling();
  EXPECT_EQ(form->Scale(), 3);
  EXPECT_EQ(form->StartingScale(), 3);
  EXPECT_EQ(form->Left(), 1024 - 888);
  EXPECT_EQ(form->Top(), 768 - 615);
}

TEST_F(ScaleTest, WithoutSettingsTheWindowIsAsDesigned) {
  form->StartScaling();
  EXPECT_EQ(form->Scale(), 1);
  EXPECT_EQ(form->WindowWidth(), 296);
  EXPECT_EQ(form->Left(), 474);
  EXPECT_EQ(form->Top(), 164);
}

// Every change of scale keeps the window's centre where it was; past the
// ends the scale stays at 1 or 4.
TEST_F(ScaleTest, AScaleChangeKeepsTheCentre) {
  host.screenArea = RectOf(-2000, -2000, 6000, 6000);  // room at 4x all round
  form->StartScaling();
  const int cx = 474 + 148, cy = 164 + 102;
  const struct {
    int asked, scale;
  } steps[] = {{2, 2}, {3, 3}, {4, 4}, {5, 4}, {3, 3}, {1, 1}, {2, 2}, {0, 1}, {-3, 1}};
  for (const auto& step : steps) {
    form->SetScale(step.asked);
    EXPECT_EQ(form->Scale(), step.scale) << step.asked;
    // Within a pixel of the centre (odd sizes halve down).
    EXPECT_NEAR(form->Left() + form->WindowWidth() / 2, cx, 1);
    EXPECT_NEAR(form->Top() + form->WindowHeight() / 2, cy, 1);
  }
}

// The framework zooms on no key of its own: every key goes to the form's
// handler, Ctrl with + included.
TEST_F(ScaleTest, KeysGoToTheFormsHandlerUntouched) {
  std::vector<std::pair<uint16_t, TShiftState>> seen;
  form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) { seen.emplace_back(key, shift); };
  form->KeyDown(vkOemPlus, ssCtrl);
  form->KeyDown(vkSpace, 0);
  EXPECT_EQ(form->Scale(), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, TShiftState>>{{vkOemPlus, ssCtrl}, {vkSpace, 0}}));
}

TEST_F(ScaleTest, AScaleChangeStaysOnTheScreenAndFitsTheExpandedWindow) {
  host.screenArea = RectOf(0, 0, 1024, 768);
  form->StartScaling();
  form->SetPosition(700, 500);
  form->SetScale(3);
  EXPECT_EQ(form->Scale(), 3);
  EXPECT_EQ(form->Left(), 1024 - 888);
  EXPECT_EQ(form->Top(), 768 - 615);
  // Collapsed, 4x would fit (53 x 4 rows), but expanding again would not.
  form->SetClientHeight(53);
  form->SetScale(4);
  EXPECT_EQ(form->Scale(), 3);
  EXPECT_EQ(form->WindowHeight(), 159);
}

}  // namespace
