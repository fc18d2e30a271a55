// The transport buttons, the level meters and the hidden part, driven on the
// headless main window with the recording fake audio library. (The meters'
// pictures and the hidden part's text alone: tests/playback/.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "effects/rotozoom.h"
#include "playback/catalogue.h"
#include "playback/hidden.h"
#include "playback/meters.h"
#include "render/font.h"
#include "render/panels.h"
#include "support/form_fixture.h"

namespace {

// Copies the pixels out by value, so a picture taken before a redraw stays as it was and can be
// compared with what the same surface holds later.
std::vector<uint32_t> Pixels(const TDib& s) { return std::vector<uint32_t>(s.Bits, s.Bits + s.Width * s.Height); }

class PlayerTest : public FormFixture {
 protected:
  // The pack has to be on disk before Start reads it. Start's own library calls are dropped at the
  // end, so in each test Ops() begins with the first click. Only the call list is emptied: the
  // fake's count of loads still includes the one made at start-up.
  void SetUp() override {
    FormFixture::SetUp();
    WritePack(DiskEntries());
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty());
    Fake().calls.clear();
  }
  // Calls the handler directly, with no check here of whether the control is enabled or visible.
  void Click(TControl* control) { control->OnClick(control); }
  // The row whose module the last LoadModule was given.
  int LoadedRow() const {
    // Walks from the newest call backwards, so the latest load is met first. A row is recognised
    // by the address of its module, not by its bytes: the library is handed the catalogue's own
    // buffer. Without a matching load the result is -1.
    for (auto it = Fake().calls.rbegin(); it != Fake().calls.rend(); ++it)
      if (it->op == "LoadModule")
        for (int row = 0; row < kTrackCount; ++row)
          if (it->data == Catalogue[row].ModuleData) return row;
    return -1;
  }
  // The order matters: Image6 counts only after Image5. With the count at 2 the play button enters
  // the hidden part instead of resuming.
  void Arm() {
    Click(form_->Image5);
    Click(form_->Image6);
    ASSERT_EQ(TriggerCount, 2);
  }

  TForm1* form_ = nullptr;
};

TEST_F(PlayerTest, NextStartsTheFollowingRowInOrder) {
  Click(form_->HotImage2);
  // Output stops before the new module is loaded and starts again before it is played. The indexes
  // below rest on this order: calls[1] is the load and calls[3] the play, which must get the
  // handle now in MusicHandle.
  const std::vector<std::string> expected = {"StopOutput", "LoadModule", "StartOutput", "PlayModule"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(LoadedRow(), 1);
  EXPECT_EQ(Fake().calls[1].b, Catalogue[1].ModuleSize);
  EXPECT_EQ(Fake().calls[1].c, 0x206u);
  EXPECT_EQ(Fake().calls[3].a, MusicHandle);
  EXPECT_EQ(CurrentTrack, 1);
  EXPECT_EQ(PauseFlag, 0);

  // The panels show the new row.
  const std::vector<uint32_t> title = Pixels(*TitleSurface);
  // Draws the expected title over the same surface. The two pictures agree only if the click had
  // already drawn row 1's title there.
  DrawTitlePanel(TitleSurface, Catalogue[1].TitleLine);
  EXPECT_EQ(title, Pixels(*TitleSurface));
}

TEST_F(PlayerTest, StepsWrapAroundThePlaylistAndNeverReachTheHiddenRow) {
  const struct {
    int from;
    bool next;
    // The playlist is rows 0 to 29 and row 30 is the hidden one. Next from 29 gives 0 and previous
    // from 0 gives 29. From 30, both directions lead back into the list: next to 0, previous to
    // 29.
    int to;
  } cases[] = {{29, true, 0}, {0, false, 29}, {28, true, 29}, {1, false, 0}, {30, true, 0}, {30, false, 29}};
  for (const auto& c : cases) {
    // The starting row is set directly, so even row 30 can be stepped from without entering the
    // hidden part.
    CurrentTrack = static_cast<int8_t>(c.from);
    Click(c.next ? form_->HotImage2 : form_->HotImage1);
    EXPECT_EQ(CurrentTrack, c.to) << c.from << (c.next ? " next" : " previous");
    // The row number and the module the library was given must agree, since the one could change
    // without the other.
    EXPECT_EQ(LoadedRow(), c.to);
  }
}

TEST_F(PlayerTest, EveryStepFlipsTheTextureToggle) {
  EXPECT_EQ(TextureToggle, 0);
  Click(form_->HotImage2);
  EXPECT_EQ(TextureToggle, 1);
  Click(form_->HotImage2);
  EXPECT_EQ(TextureToggle, 0);
  // One step forward and one back: the toggle goes 0, 1, 0, so a step back flips it again just as
  // a step forward does.
  Click(form_->HotImage2);
  Click(form_->HotImage1);
  EXPECT_EQ(TextureToggle, 0);
}

TEST_F(PlayerTest, PausePausePlayResumesWithoutReloading) {
  Click(form_->HotImage4);
  EXPECT_EQ(PauseFlag, 1);
  Click(form_->HotImage4);
  Click(form_->HotImage3);
  // A second pause is passed on to the library again and does not resume. Play then needs
  // StartOutput alone; a load or a PlayModule here would mean the row had been started over.
  const std::vector<std::string> expected = {"PauseOutput", "PauseOutput", "StartOutput"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(PauseFlag, 0);
  EXPECT_EQ(CurrentTrack, 0);
}

TEST_F(PlayerTest, PauseThenNextPlaysTheNewRowFromItsStart) {
  Click(form_->HotImage4);
  Click(form_->HotImage2);
  // A step after a pause runs the full sequence of a change, where play would only have restarted
  // the output. It also clears PauseFlag, as the new row is playing.
  const std::vector<std::string> expected = {"PauseOutput", "StopOutput", "LoadModule", "StartOutput",
                                             "PlayModule"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(PauseFlag, 0);
}

TEST_F(PlayerTest, PlayWithoutAPauseOnlyRedrawsThePanels) {
  // The panels already show row 0 after start-up, so they are blanked first; otherwise a missing
  // redraw would go unnoticed.
  TitleSurface->Fill(0);
  AuthorSurface->Fill(0);
  Click(form_->HotImage3);
  EXPECT_EQ(Fake().Ops(), std::vector<std::string>{"StartOutput"});
  const std::vector<uint32_t> title = Pixels(*TitleSurface), author = Pixels(*AuthorSurface);
  DrawTitlePanel(TitleSurface, Catalogue[0].TitleLine);
  DrawAuthorPanel(AuthorSurface, Catalogue[0].AuthorLine);
  EXPECT_EQ(title, Pixels(*TitleSurface));
  EXPECT_EQ(author, Pixels(*AuthorSurface));
}

TEST_F(PlayerTest, ALoadFailureReportsClosesAndStopsTheHandler) {
  Fake().failLoadAt = Fake().loads;  // the next load
  // Blanked so that the check further down can tell whether the handler went on to draw after the
  // failed load.
  TitleSurface->Fill(0);
  Click(form_->HotImage2);
  // The failed load is followed by CloseLibrary, with no StartOutput or PlayModule between them.
  const std::vector<std::string> expected = {"StopOutput", "LoadModule", "CloseLibrary"};
  EXPECT_EQ(Fake().Ops(), expected);
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, "Error loading module");
  EXPECT_EQ(host_.boxes[0].caption, "Error!");
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(CurrentTrack, 1);  // the new row, although it never played
  EXPECT_EQ(Pixels(*TitleSurface), std::vector<uint32_t>(158 * 13, 0));  // no redraw

  // Nothing reads a level or tears down once the library is closed.
  form_->Timer1Timer(form_->Timer1);
  form_->Close();
  EXPECT_EQ(Fake().callsAfterClose, 0);
}

TEST_F(PlayerTest, MetersSitInTheBottomBar) {
  for (int i = 0; i < kMeterSegments; ++i) {
    // The two rows grow outwards from the middle. Segments are 6 wide, so left[0] covers 198 to
    // 203 and right[0] begins at 204; the next pair stands at 192 and 210.
    EXPECT_EQ(form_->left[i]->Left(), 198 - 6 * i);
    EXPECT_EQ(form_->right[i]->Left(), 204 + 6 * i);
    EXPECT_EQ(form_->left[i]->Top(), 190);
    EXPECT_EQ(form_->right[i]->Top(), 190);
    EXPECT_EQ(form_->left[i]->Width(), 6);
    EXPECT_EQ(form_->left[i]->Height(), 8);
  }
}

TEST_F(PlayerTest, MetersLightByTheirThresholds) {
  // Most pairs sit on either side of a threshold: 7 lights nothing and 8 lights two at once, 16
  // still two and 17 three, 65 eight and 66 nine, 75 nine and 76 ten. Higher levels, up to 0xFFFF,
  // stay at ten.
  const struct {
    uint32_t left, right;
    int litLeft, litRight;
  } cases[] = {{7, 8, 0, 2},   {16, 17, 2, 3}, {65, 66, 8, 9}, {75, 76, 9, 10},
               {0, 80, 0, 10}, {127, 0, 10, 0}, {0xFFFF, 24, 10, 3}};
  for (const auto& c : cases) {
    // The left level goes in the low 16 bits and the right in the high 16: 65 and 66 make
    // 0x00420041.
    Fake().level = c.left | c.right << 16;
    form_->Timer1Timer(form_->Timer1);
    // Checks the dark segments too. The form is shared by the cases, so going from {0, 80} to
    // {127, 0} proves that the right row goes out again as the left one lights.
    for (int i = 0; i < kMeterSegments; ++i) {
      EXPECT_EQ(form_->left[i]->Visible(), i < c.litLeft) << c.left << " segment " << i + 1;
      EXPECT_EQ(form_->right[i]->Visible(), i < c.litRight) << c.right << " segment " << i + 1;
    }
  }
  EXPECT_EQ(Fake().calls.back().op, "ReadLevel");
  EXPECT_EQ(Fake().calls.back().a, MusicHandle);
}

TEST_F(PlayerTest, TriggersArmOnlyInOrder) {
  const struct {
    const char* clicks;  // '5' for Image5, '6' for Image6
    // A click out of turn is ignored and does not reset the count. In "65" the 6 comes too early
    // and the 5 gives 1; in "556" the second 5 changes nothing and the 6 gives 2; in "5665" the
    // count stays at 2 after the first 6.
    int count;
  } cases[] = {{"65", 1}, {"656", 2}, {"556", 2}, {"6", 0}, {"55", 1}, {"5665", 2}};
  for (const auto& c : cases) {
    TriggerCount = 0;
    for (const char* p = c.clicks; *p; ++p) Click(*p == '5' ? form_->Image5 : form_->Image6);
    EXPECT_EQ(TriggerCount, c.count) << c.clicks;
  }
}

TEST_F(PlayerTest, EnteringTheHiddenPartPlaysRow30AndShowsItsScreen) {
  Arm();
  // Set to 1 so that a flip would show: entering makes the same four library calls as a step but
  // leaves the toggle alone.
  TextureToggle = 1;
  Click(form_->HotImage3);
  const std::vector<std::string> expected = {"StopOutput", "LoadModule", "StartOutput", "PlayModule"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(LoadedRow(), kHiddenRow);
  EXPECT_EQ(CurrentTrack, kHiddenRow);
  EXPECT_EQ(TextureToggle, 1);
  // Image7 is the way out, so it must be visible while the eight buttons are disabled.
  EXPECT_TRUE(form_->Image7->Visible());
  EXPECT_FALSE(form_->effecttimer->Enabled());
  EXPECT_FALSE(form_->PaintBox4->Visible());
  EXPECT_TRUE(form_->PaintBox5->Visible());
  for (THotImage* b : {form_->HotImage1, form_->HotImage2, form_->HotImage3, form_->HotImage4,
                       form_->HotImage5, form_->HotImage6, form_->HotImage7, form_->HotImage8})
    EXPECT_FALSE(b->Enabled()) << b->Name();
  int inked = 0;
  // Counts the pixels of exactly this colour. One is enough, as the test asks only that something
  // was drawn in it, not where.
  for (uint32_t p : Pixels(*HiddenSurface)) inked += p == 0xEFEFEF;
  EXPECT_GT(inked, 0);
  // The screen shows the surface at once.
  EXPECT_EQ(FramePixel(form_->Frame(), 188 + 99, 20 + 150), 0x222B4Du);
}

TEST_F(PlayerTest, LeavingPlaysRowZeroAndRestoresTheScreen) {
  // Starting from row 2 makes the return to row 0 distinct from a return to the row heard before.
  Click(form_->HotImage2);
  Click(form_->HotImage2);  // row 2 plays
  Arm();
  Click(form_->HotImage3);
  Fake().calls.clear();
  Click(form_->Image7);
  const std::vector<std::string> expected = {"StopOutput", "LoadModule", "StartOutput", "PlayModule"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(LoadedRow(), 0);
  EXPECT_EQ(CurrentTrack, 0);
  EXPECT_FALSE(form_->Image7->Visible());
  EXPECT_TRUE(form_->effecttimer->Enabled());
  EXPECT_TRUE(form_->PaintBox4->Visible());
  EXPECT_FALSE(form_->PaintBox5->Visible());
  for (THotImage* b : {form_->HotImage1, form_->HotImage2, form_->HotImage3, form_->HotImage4,
                       form_->HotImage5, form_->HotImage6, form_->HotImage7, form_->HotImage8})
    EXPECT_TRUE(b->Enabled()) << b->Name();
  EXPECT_EQ(TriggerCount, 2);  // still armed
}

TEST_F(PlayerTest, EnteringTwiceShowsTheSamePicture) {
  Arm();
  Click(form_->HotImage3);
  const std::vector<uint32_t> first = Pixels(*HiddenSurface);
  Click(form_->Image7);
  // No second Arm is needed, because leaving keeps the count at 2. Remains of the first visit's
  // drawing would make the pictures differ.
  Click(form_->HotImage3);
  EXPECT_EQ(Pixels(*HiddenSurface), first);
}

TEST_F(PlayerTest, PauseThenPlayWhileArmedStartsRow30FromItsBeginning) {
  Arm();
  Click(form_->HotImage4);
  Fake().calls.clear();
  // Being armed goes before being paused: a plain resume would call StartOutput and load nothing.
  Click(form_->HotImage3);
  EXPECT_EQ(Fake().Count("LoadModule"), 1);
  EXPECT_EQ(LoadedRow(), kHiddenRow);
  EXPECT_EQ(PauseFlag, 0);
}

// Each key is a click on its button: Space and the play/pause media key
// pause while playing and play after a pause, Left and Right and the track
// media keys step, the stop media key pauses. A key without its button does
// nothing, nor does Q without Ctrl.
// Minimised, the effect's counter goes on turning but no frame is drawn;
// back on the screen the next tick draws the frame the counter stands at.
TEST_F(PlayerTest, OffTheScreenTheEffectTurnsWithoutDrawing) {
  const std::vector<uint32_t> before = Pixels(*EffectSurface);
  const int32_t frame = EffectFrame;
  form_->SetOnScreen(false);
  // The handler is called directly, so exactly five ticks pass and no real time is needed.
  for (int i = 0; i < 5; ++i) form_->effecttimer->OnTimer(form_->effecttimer);
  EXPECT_EQ(EffectFrame, frame + 5);
  EXPECT_EQ(Pixels(*EffectSurface), before);

  form_->SetOnScreen(true);
  form_->effecttimer->OnTimer(form_->effecttimer);
  EXPECT_EQ(EffectFrame, frame + 6);
  std::vector<uint32_t> expected = before;
  // The sixth tick draws from the value the five undrawn ones left, frame + 5, and then moves the
  // counter to frame + 6.
  int32_t counter = frame + 5;
  RotozoomTick(Fake().level, &counter, 0, TextureToggle, expected.data());
  // Guards the comparison below: if the new frame equalled the old one, a match would not prove
  // that anything was drawn.
  EXPECT_NE(expected, before);
  EXPECT_EQ(Pixels(*EffectSurface), expected);
}

TEST_F(PlayerTest, KeysActAsTheirButtons) {
  const struct {
    uint16_t key;
    bool paused;       // before the key
    int track;         // after it
    uint8_t pauseFlag; // after it
    int loads;
  } cases[] = {
      {vkRight, false, 1, 0, 1},           {vkMediaNextTrack, false, 1, 0, 1}, {vkLeft, false, 29, 0, 1},
      {vkMediaPrevTrack, false, 29, 0, 1}, {vkSpace, false, 0, 1, 0},          {vkMediaPlayPause, false, 0, 1, 0},
      {vkSpace, true, 0, 0, 0},            {vkMediaPlayPause, true, 0, 0, 0},  {vkMediaStop, false, 0, 1, 0},
      {vkMediaStop, true, 0, 1, 0},        {vkQ, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The cases share one form, so the track and pause state of the previous key are undone first.
    CurrentTrack = 0;
    PauseFlag = 0;
    if (c.paused) Click(form_->HotImage4);
    // Comes after the pausing click, so the loads counted are those of the key alone.
    Fake().calls.clear();
    form_->KeyDown(c.key, 0);
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.paused ? " paused" : " playing"));
    EXPECT_EQ(CurrentTrack, c.track);
    EXPECT_EQ(PauseFlag, c.pauseFlag);
    EXPECT_EQ(Fake().Count("LoadModule"), c.loads);
  }
  EXPECT_FALSE(app_->Terminated());
}

// While the hidden part plays every button is off, and so is every key but
// Ctrl+Q; after a pause while armed, Space enters it as the play button does.
TEST_F(PlayerTest, KeysFollowTheButtonsIntoTheHiddenPart) {
  Arm();
  Click(form_->HotImage4);
  form_->KeyDown(vkSpace, 0);
  ASSERT_EQ(CurrentTrack, kHiddenRow);
  Fake().calls.clear();
  for (uint16_t key : {vkSpace, vkLeft, vkRight, vkMediaPlayPause, vkMediaNextTrack, vkMediaPrevTrack, vkMediaStop})
    form_->KeyDown(key, 0);
  // Not one library call was made, so the pause keys did not reach PauseOutput either.
  EXPECT_TRUE(Fake().calls.empty());
  EXPECT_EQ(CurrentTrack, kHiddenRow);
  EXPECT_EQ(PauseFlag, 0);

  form_->KeyDown(vkQ, ssCtrl);
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(form_->TeardownCount(), 1);
  // The list was emptied after entering and the dead keys added nothing, so these two calls are
  // the whole of the teardown.
  EXPECT_EQ(Fake().Ops(), (std::vector<std::string>{"StopOutput", "CloseLibrary"}));
}

}  // namespace
