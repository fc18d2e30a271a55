// The main window's layout and chrome: places, collapse and expand, dragging,
// minimise.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "support/pictures.h"
#include "support/recording_host.h"

namespace {

// Checks a started main window from the outside. The fixture writes a pack and starts the form,
// and each test then drives it with mouse events or click handlers and reads back places,
// visibility, the hovered control, or what the recording host and fake audio library counted.
// Places and visibility are taken as maps keyed by control name, so a whole window state can be
// compared with a table or with an earlier snapshot. Coordinates throughout are client coordinates
// of the 296 by 205 design.
struct Place {
  int left, top, width, height;
  bool operator==(const Place& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

// Keyed by name, so two controls sharing a name would collapse into one entry, the later one
// winning.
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
  // The pack has to be written before Start. A failure box fails the assertion here, and gtest
  // then skips the test body, so no test runs on a half-started form.
  void SetUp() override {
    FormFixture::SetUp();
    WritePack(DiskEntries());
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty());
  }
  // The move comes first, so the form has seen the pointer at the spot before the press. The
  // release passes no shift state because the button is no longer held.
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
  // Covers every control, the meter segments included: whatever is not named in the hidden list
  // must be visible.
  for (const auto& [name, shown] : Visibility(*form_))
    EXPECT_EQ(shown, std::find(hidden.begin(), hidden.end(), name) == hidden.end()) << name;
  // The table above holds the 20 single controls; the two meters add 20 segments, which gives 40.
  EXPECT_EQ(form_->Controls().size(), 40u);  // 22 rows, two of them ten meter segments each
  EXPECT_EQ(form_->Timer1->Interval(), 40u);
  EXPECT_EQ(form_->scrolltimer->Interval(), 2000u);
  EXPECT_EQ(form_->effecttimer->Interval(), 1u);
}

TEST_F(WindowTest, CollapseMovesTheBottomBarUpAndExpandUndoesItExactly) {
  // Both snapshots must be taken before the collapse, since the expanded window is compared with
  // them at the end.
  const auto places = Layout(*form_);
  const auto shown = Visibility(*form_);
  form_->HotImage5Click(form_->HotImage5);

  EXPECT_EQ(form_->ClientHeight(), 53);
  EXPECT_FALSE(form_->effecttimer->Enabled());
  // Controls of the bottom bar rise by 152, the height lost (205 - 53): Image4 goes from 171 to
  // 19, and with its height of 34 ends exactly at 53. The top bar's controls stay, and so do
  // Image5, Image6 and PaintBox5, which keep their designed tops.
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
  // The normal picture gets a colour different from both hot ones, so the colour shown tells which
  // state a control is in.
  form_->HotImage5->Picture.Assign(Solid(11, 10, 0x5));
  // This point lies in both HotImage5 and HotImage8, which share one rectangle. No move follows
  // the click, so the hover has to change hands during the collapse itself.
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
    // No press is sent: the move alone, with the left button in its shift state, has to start the
    // drag.
    form_->MouseMove(c.x, c.y, c.shift);
    // A drag still in progress is ended here so that it cannot affect the next case.
    if (form_->Dragging()) form_->EndCaptionDrag();
    EXPECT_EQ(host_.drags, c.drags) << c.x << "," << c.y;
  }
}

TEST_F(WindowTest, MinimiseAsksTheApplication) {
  ClickAt(270, 10);
  EXPECT_EQ(host_.minimizes, 1);
  // Minimising must not pause the sound.
  EXPECT_EQ(Fake().Count("PauseOutput"), 0);
}

TEST_F(WindowTest, TheHiddenPartCannotBeArmedInTheCollapsedView) {
  form_->HotImage5Click(form_->HotImage5);
  // Image5 keeps its place when collapsed (left 106, top 190, 5 by 5), so its rectangle still
  // contains this point although the client area ends at 53.
  ClickAt(108, 192);  // where Image5 lies, below the client area now
  EXPECT_EQ(TriggerCount, 0);
}

}  // namespace
