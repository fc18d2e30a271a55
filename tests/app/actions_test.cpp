// The key table and the actions it names, on the main window with the
// recording host and the fake audio library: which row a key with its
// modifiers finds, and the zoom keys scaling the window as the table says.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "support/form_fixture.h"

namespace {

// A row matches when its modifiers are held, whatever else is: Space plays
// with Ctrl too, Q quits only with Ctrl, and the zoom keys zoom only with it.
TEST(KeyTable, AKeyFindsItsRowWhenTheRowsModifiersAreHeld) {
  const struct {
    uint16_t key;
    TShiftState shift;
    bool found;
    DiskAction action;
  } cases[] = {
      {vkSpace, 0, true, DiskAction::PlayPause},
      {vkSpace, ssCtrl | ssShift, true, DiskAction::PlayPause},
      {vkMediaStop, 0, true, DiskAction::Stop},
      {vkRight, ssShift, true, DiskAction::Next},
      {vkQ, 0, false, DiskAction::Quit},
      {vkQ, ssCtrl | ssShift, true, DiskAction::Quit},
      {vkAdd, 0, false, DiskAction::ZoomIn},
      {vkAdd, ssCtrl, true, DiskAction::ZoomIn},
      {vkSubtract, ssAlt, false, DiskAction::ZoomOut},
      {vkNumpad0, ssCtrl, true, DiskAction::ZoomReset},
      {'A', ssCtrl, false, DiskAction::PlayPause},
  };
  for (const auto& c : cases) {
    DiskAction action = DiskAction::Raise;  // no row names it
    EXPECT_EQ(ActionOfKey(c.key, c.shift, &action), c.found) << c.key << " " << c.shift;
    EXPECT_EQ(action, c.found ? c.action : DiskAction::Raise) << c.key << " " << c.shift;
  }
}

class ActionsTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    WritePack(DiskEntries());
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty());
    host_.screenArea = RectOf(0, 0, 4000, 3000);
    host_.contentScale = 2;
    form_->StartScaling();
    ASSERT_EQ(form_->Scale(), 2);
    Fake().calls.clear();
  }
  TForm1* form_ = nullptr;
};

// Ctrl with plus, equals or keypad plus goes up a scale, with minus or keypad
// minus down one, with 0 or keypad 0 back to the desktop's; the same keys
// without Ctrl do nothing, and none of them touches the sound.
TEST_F(ActionsTest, TheZoomKeysScaleTheWindow) {
  const struct {
    uint16_t key;
    TShiftState shift;
    int scale;
  } steps[] = {{vkOemPlus, ssCtrl, 3},  {vkAdd, ssCtrl, 4},      {vkAdd, ssCtrl, 4},
               {vkAdd, 0, 4},           {vkSubtract, ssCtrl, 3}, {vkOemMinus, ssCtrl, 2},
               {vkOemMinus, ssCtrl, 1}, {vkOemMinus, 0, 1},      {vkNumpad0, ssCtrl, 2},
               {vkAdd, ssCtrl | ssShift, 3}, {vk0, 0, 3},       {vk0, ssCtrl, 2}};
  for (const auto& step : steps) {
    form_->KeyDown(step.key, step.shift);
    EXPECT_EQ(form_->Scale(), step.scale) << step.key << " " << step.shift;
  }
  EXPECT_TRUE(Fake().calls.empty());
  EXPECT_FALSE(app_->Terminated());
}

}  // namespace
