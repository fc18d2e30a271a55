// The hover-image control and the main window's layout and chrome: places,
// collapse and expand, dragging, minimise.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/HotImage.h"
#include "support/form_fixture.h"
#include "support/recording_host.h"

namespace {

TBitmap Solid(int w, int h, TPixel colour, TPixelFormat format = pf24bit) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour);
  b.SetPixelFormat(format);  // down to 8 bits the palette takes the colour
  return b;
}

TPicture PictureOf(const TBitmap& b) {
  TPicture p;
  p.Assign(b);
  return p;
}

TPixel Shown(const THotImage& image) { return image.Picture.Empty() ? 0xDEAD : image.Picture.BitmapOrNull()->GetPixel(0, 0); }

class HotImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetClientWidth(50);
    form_.SetClientHeight(30);
    image_ = new THotImage(&form_);
    image_->SetAutoSize(true);
    image_->SetBounds(10, 10, 5, 5);
    image_->Picture.Assign(Solid(5, 5, 0x111111));
    image_->SetHotImage(PictureOf(Solid(5, 5, 0x222222)));
  }
  void Enter() { form_.MouseMove(12, 12, 0); }
  void Leave() { form_.MouseMove(40, 25, 0); }

  RecordingHost host_;
  TForm form_;
  THotImage* image_ = nullptr;
};

TEST_F(HotImageTest, EnterShowsTheHoverPictureAndLeaveTheNormalOne) {
  Enter();
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, AnEmptyHoverPictureShowsNothingWhileHovered) {
  image_->SetHotImage(TPicture());
  Enter();
  EXPECT_TRUE(image_->Picture.Empty());
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, APictureChangedWhileHoveredIsLostAtLeave) {
  Enter();
  image_->Picture.Assign(Solid(5, 5, 0x333333));
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, WritingTheHoverPictureChangesNothingUntilTheNextEnter) {
  Enter();
  image_->SetHotImage(PictureOf(Solid(5, 5, 0x444444)));
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  Enter();
  EXPECT_EQ(Shown(*image_), 0x444444u);
}

TEST_F(HotImageTest, ADisabledControlStillSwaps) {
  image_->SetEnabled(false);
  Enter();
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, TheLinkedLabelIsHighlightedAndRestored) {
  TLabel* label = new TLabel(&form_);
  label->SetBounds(0, 0, 1, 1);
  label->Font.Color = 0x00FF00;
  label->Font.Bold = true;  // bold before: leaving still takes it off
  image_->SetTextLabel(label);
  image_->SetTextColor(0x0000FF);
  Enter();
  EXPECT_EQ(label->Font.Color, 0x0000FFu);
  EXPECT_TRUE(label->Font.Bold);
  label->Font.Color = 0x123456;  // changed while hovered: the colour of the enter comes back
  Leave();
  EXPECT_EQ(label->Font.Color, 0x00FF00u);
  EXPECT_FALSE(label->Font.Bold);
}

TEST_F(HotImageTest, BlurSizeStoresAnyValueAndOnlyConverts) {
  EXPECT_EQ(image_->BlurSize(), 1);
  image_->Picture.Assign(Solid(5, 5, 0x102030, pf8bit));
  for (uint16_t value : {uint16_t{0}, uint16_t{65535}}) {
    image_->SetBlurSize(value);
    EXPECT_EQ(image_->BlurSize(), value);
    EXPECT_EQ(image_->Picture.BitmapOrNull()->PixelFormat(), pf24bit);
    EXPECT_EQ(Shown(*image_), 0x102030u);
  }
}

// The old picture, column by column: a 3 x 2 picture
//   a b c
//   d e f
// turned once is 2 x 3 with the right column on top (c f / b e / a d), drawn
// over the old picture's top-left 2 x 2; the old third column stays.
TEST_F(HotImageTest, AQuarterTurnOfAThreeByTwoPicture) {
  const TPixel a = 0x0A0A0A, b = 0x0B0B0B, c = 0x0C0C0C, d = 0x0D0D0D, e = 0x0E0E0E, f = 0x0F0F0F;
  TBitmap picture(3, 2, pf24bit);
  const TPixel cells[2][3] = {{a, b, c}, {d, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, cells[y][x]);
  image_->Picture.Assign(picture);

  TBitmap turned = picture;
  ASSERT_TRUE(RotateBitmapQuarterTurn(&turned));
  ASSERT_EQ(turned.Width(), 2);
  ASSERT_EQ(turned.Height(), 3);
  const TPixel want[3][2] = {{c, f}, {b, e}, {a, d}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(turned.GetPixel(x, y), want[y][x]) << x << "," << y;

  image_->SetRotate90Degrees(true);
  EXPECT_TRUE(image_->Rotate90Degrees());
  const TBitmap* shown = image_->Picture.BitmapOrNull();
  ASSERT_EQ(shown->Width(), 3);
  ASSERT_EQ(shown->Height(), 2);
  const TPixel after[2][3] = {{c, f, c}, {b, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shown->GetPixel(x, y), after[y][x]) << x << "," << y;
}

TEST_F(HotImageTest, FalseAfterTrueChangesNothingAndTrueTwiceTurnsTwice) {
  TBitmap square(2, 2, pf24bit);
  square.SetPixel(0, 0, 1);
  square.SetPixel(1, 0, 2);
  square.SetPixel(0, 1, 3);
  square.SetPixel(1, 1, 4);
  image_->Picture.Assign(square);
  image_->SetRotate90Degrees(true);  // anticlockwise: 2 4 / 1 3
  EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(0, 0), 2u);
  image_->SetRotate90Degrees(false);
  EXPECT_TRUE(image_->Rotate90Degrees());
  EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(0, 0), 2u);
  image_->SetRotate90Degrees(true);  // half a turn in all: 4 3 / 2 1
  const TBitmap* shown = image_->Picture.BitmapOrNull();
  EXPECT_EQ(shown->GetPixel(0, 0), 4u);
  EXPECT_EQ(shown->GetPixel(1, 0), 3u);
  EXPECT_EQ(shown->GetPixel(0, 1), 2u);
  EXPECT_EQ(shown->GetPixel(1, 1), 1u);
}

// An 8-bit picture's colour table lies where the turn takes pixels from: the
// turned image does not read back, and the failure is swallowed.
TEST_F(HotImageTest, AFailedTurnLeavesThePictureAndSetsTheFlag) {
  image_->Picture.Assign(Solid(3, 2, 0x445566, pf8bit));
  const TBitmap before = *image_->Picture.BitmapOrNull();
  TBitmap turned = before;
  EXPECT_FALSE(RotateBitmapQuarterTurn(&turned));
  image_->SetRotate90Degrees(true);
  EXPECT_TRUE(image_->Rotate90Degrees());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(x, y), 0x445566u);
}

// ---- the main window ----

struct Place {
  int left, top, width, height;
  bool operator==(const Place& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

std::map<std::string, Place> Layout(const TForm& form) {
  std::map<std::string, Place> places;
  for (const TControl* c : form.Controls()) places[c->Name()] = {c->Left(), c->Top(), c->Width(), c->Height()};
  return places;
}

std::map<std::string, bool> Visibility(const TForm& form) {
  std::map<std::string, bool> shown;
  for (const TControl* c : form.Controls()) shown[c->Name()] = c->Visible();
  return shown;
}

class WindowTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    WritePack(DiskEntries());
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty());
  }
  void ClickAt(int x, int y) {
    form_->MouseMove(x, y, 0);
    form_->MouseDown(x, y, mbLeft, ssLeft);
    form_->MouseUp(x, y, mbLeft, 0);
  }
  TForm1* form_ = nullptr;
};

TEST_F(WindowTest, TheWindowAndEveryControlStandAsDesigned) {
  EXPECT_EQ(form_->Caption(), "Vartok #1");
  EXPECT_EQ(form_->ClientWidth(), 296);
  EXPECT_EQ(form_->ClientHeight(), 205);
  EXPECT_EQ(form_->Left(), 474);
  EXPECT_EQ(form_->Top(), 164);
  const std::map<std::string, Place> want = {
      {"Image7", {8, 20, 181, 151}},     {"Image2", {0, 20, 8, 151}},       {"Image3", {288, 20, 8, 151}},
      {"Image1", {0, 0, 296, 20}},       {"Image4", {0, 171, 296, 34}},     {"HotImage1", {6, 189, 19, 10}},
      {"HotImage2", {57, 189, 19, 10}},  {"HotImage3", {28, 189, 11, 10}},  {"HotImage4", {42, 189, 11, 10}},
      {"HotImage5", {251, 7, 11, 10}},   {"HotImage6", {279, 7, 11, 10}},   {"PaintBox1", {202, 172, 90, 15}},
      {"PaintBox2", {8, 174, 158, 13}},  {"PaintBox3", {8, 6, 210, 13}},    {"PaintBox4", {8, 20, 280, 151}},
      {"HotImage7", {265, 7, 11, 10}},   {"HotImage8", {251, 7, 11, 10}},   {"Image5", {106, 190, 5, 5}},
      {"Image6", {184, 182, 7, 5}},      {"PaintBox5", {188, 20, 100, 151}}};
  const std::map<std::string, Place> places = Layout(*form_);
  for (const auto& [name, place] : want) {
    ASSERT_TRUE(places.count(name)) << name;
    EXPECT_TRUE(places.at(name) == place) << name;
  }
  const std::vector<std::string> hidden = {"Image7", "HotImage8", "PaintBox5"};
  for (const auto& [name, shown] : Visibility(*form_))
    EXPECT_EQ(shown, std::find(hidden.begin(), hidden.end(), name) == hidden.end()) << name;
  EXPECT_EQ(form_->Controls().size(), 40u);  // 22 rows, two of them ten meter segments each
  EXPECT_EQ(form_->Timer1->Interval(), 40u);
  EXPECT_EQ(form_->scrolltimer->Interval(), 2000u);
  EXPECT_EQ(form_->effecttimer->Interval(), 1u);
}

TEST_F(WindowTest, CollapseMovesTheBottomBarUpAndExpandUndoesItExactly) {
  const auto places = Layout(*form_);
  const auto shown = Visibility(*form_);
  form_->HotImage5Click(form_->HotImage5);

  EXPECT_EQ(form_->ClientHeight(), 53);
  EXPECT_FALSE(form_->effecttimer->Enabled());
  const std::map<std::string, int> tops = {{"Image4", 19},    {"PaintBox1", 20},  {"PaintBox2", 22},
                                           {"HotImage1", 37}, {"HotImage4", 37},  {"left1", 38},
                                           {"left10", 38},    {"right1", 38},     {"right10", 38},
                                           {"Image1", 0},     {"PaintBox3", 6},   {"HotImage6", 7},
                                           {"Image5", 190},   {"Image6", 182},    {"PaintBox5", 20}};
  const auto collapsed = Layout(*form_);
  for (const auto& [name, top] : tops) EXPECT_EQ(collapsed.at(name).top, top) << name;
  for (const char* name : {"Image2", "Image3", "PaintBox4", "HotImage5"}) EXPECT_FALSE(Visibility(*form_)[name]) << name;
  EXPECT_TRUE(form_->HotImage8->Visible());

  form_->HotImage8Click(form_->HotImage8);
  EXPECT_EQ(form_->ClientHeight(), 205);
  EXPECT_TRUE(form_->effecttimer->Enabled());
  EXPECT_EQ(Layout(*form_), places);
  EXPECT_EQ(Visibility(*form_), shown);
}

TEST_F(WindowTest, TheHoverPassesFromCollapseToExpandUnderAStillPointer) {
  form_->HotImage5->SetHotImage(PictureOf(Solid(11, 10, 0x5555)));
  form_->HotImage8->SetHotImage(PictureOf(Solid(11, 10, 0x8888)));
  form_->HotImage5->Picture.Assign(Solid(11, 10, 0x5));
  ClickAt(255, 10);
  EXPECT_EQ(form_->ClientHeight(), 53);
  EXPECT_EQ(form_->HoverControl(), form_->HotImage8);
  EXPECT_EQ(Shown(*form_->HotImage5), 0x5u);     // left: its normal picture again
  EXPECT_EQ(Shown(*form_->HotImage8), 0x8888u);  // entered
}

TEST_F(WindowTest, OnlyTheSkinDragsAndOnlyWithTheLeftButton) {
  const struct {
    int x, y;
    TShiftState shift;
    int drags;
  } cases[] = {
      {100, 10, ssLeft, 1},           // top bar
      {3, 100, ssLeft | ssShift, 1},  // left strip, a key held too
      {292, 100, ssLeft, 1},          // right strip
      {150, 200, ssLeft, 1},          // bottom bar
      {100, 12, ssLeft, 1},           // scroller
      {150, 100, ssLeft, 1},          // main view
      {150, 100, ssRight, 0},         // another button
      {150, 100, 0, 0},               // no button
      {250, 180, ssLeft, 0},          // author panel
      {100, 180, ssLeft, 0},          // title panel
      {30, 193, ssLeft, 0},           // play button
  };
  for (const auto& c : cases) {
    host_.drags = 0;
    form_->MouseMove(c.x, c.y, c.shift);
    if (form_->Dragging()) form_->EndCaptionDrag();
    EXPECT_EQ(host_.drags, c.drags) << c.x << "," << c.y;
  }
}

TEST_F(WindowTest, MinimiseAsksTheApplication) {
  ClickAt(270, 10);
  EXPECT_EQ(host_.minimizes, 1);
  EXPECT_EQ(Fake().Count("PauseOutput"), 0);
}

TEST_F(WindowTest, TheHiddenPartCannotBeArmedInTheCollapsedView) {
  form_->HotImage5Click(form_->HotImage5);
  ClickAt(108, 192);  // where Image5 lies, below the client area now
  EXPECT_EQ(TriggerCount, 0);
}

}  // namespace
