// The silent sound library: the answers of a player with no output, and the
// disk started, driven and ended on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/silent/silent_sound.h"
#include "playback/audio_library.h"
#include "support/form_fixture.h"

namespace {

// Drives the silent library through its table of functions, first call by call and then as the
// backend of the whole program. The library is one shared object, so what a test opens, loads or
// attaches stays in it until CloseLibrary, and the first fixture opens and closes it around each
// test. Loading gives a handle, PlayModule attaches it, and the later queries depend on which
// handle is attached or newest. The last test reaches the same library through the global Audio
// and clicks the form's controls.
const AudioLibrary& lib = SilentLibrary();
const uint8_t kBytes[16] = {1, 2, 3};

class SilentSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1); }
  // Also runs after tests that closed the library themselves, so it relies on a second close being
  // harmless.
  void TearDown() override { lib.CloseLibrary(); }
  uint32_t Load() { return lib.LoadModule(1, kBytes, 0, sizeof kBytes, kModuleFlags); }
};

TEST_F(SilentSoundTest, AnswersTheVersionTheProgramAsksFor) {
  EXPECT_EQ(lib.QueryVersion(), kAudioLibraryVersion);
  lib.CloseLibrary();
  EXPECT_EQ(lib.QueryVersion(), kAudioLibraryVersion);
}

TEST_F(SilentSoundTest, RefusesWhatNoLibraryCouldLoad) {
  struct Case {
    int mem;
    const void* file;
    uint32_t length;
  };
  // Each case spoils one argument and keeps the other two valid, so a refusal can only come from
  // that one.
  for (const Case& c : {Case{0, kBytes, sizeof kBytes}, Case{1, nullptr, 16}, Case{1, kBytes, 0}})
    EXPECT_EQ(lib.LoadModule(c.mem, c.file, 0, c.length, kModuleFlags), 0u) << c.mem << " " << c.length;
}

TEST_F(SilentSoundTest, HandlesCountUpAndOnlyTheAttachedOneOutlivesTheNextLoad) {
  const uint32_t first = Load();
  ASSERT_NE(first, 0u);
  ASSERT_EQ(lib.PlayModule(first), 1);
  const uint32_t second = Load();
  const uint32_t third = Load();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  // Both start at 1 so that the zeros expected below must have been written by the query.
  uint64_t position = 1, length = 1;
  // The one heard stays; the one loaded and never attached has gone.
  EXPECT_EQ(lib.QueryPosition(first, &position, &length), 1);
  // Loading third dropped second, which was never attached; first survived both loads because
  // PlayModule had attached it.
  EXPECT_EQ(lib.PlayModule(second), 0);
  EXPECT_EQ(lib.PlayModule(third), 1);
  EXPECT_EQ(lib.QueryPosition(third, &position, &length), 1);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(lib.QueryPosition(third + 1, &position, &length), 0);
}

TEST_F(SilentSoundTest, NothingIsHeardWhateverTheState) {
  const uint32_t handle = Load();
  const struct {
    int (*step)();
  } steps[] = {{lib.StartOutput}, {lib.PauseOutput}, {lib.StartOutput}, {lib.StopOutput}};
  EXPECT_EQ(lib.PlayModule(handle), 1);
  EXPECT_EQ(lib.ReadLevel(handle), 0u);
  for (const auto& s : steps) {
    EXPECT_EQ(s.step(), 1);
    EXPECT_EQ(lib.ReadLevel(handle), 0u);
  }
}

TEST_F(SilentSoundTest, ClosedItAnswersNothingButTheVersionAndOpensAgain) {
  const uint32_t handle = Load();
  lib.CloseLibrary();
  uint64_t position = 0, length = 0;
  EXPECT_EQ(Load(), 0u);
  EXPECT_EQ(lib.PlayModule(handle), 0);
  EXPECT_EQ(lib.StartOutput(), 0);
  EXPECT_EQ(lib.StopOutput(), 0);
  EXPECT_EQ(lib.PauseOutput(), 0);
  EXPECT_EQ(lib.QueryPosition(handle, &position, &length), 0);
  lib.CloseLibrary();  // twice is harmless

  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  EXPECT_EQ(lib.PlayModule(handle), 0) << "a handle from before the close";
  // Load answered 0 while closed, so this compares with the last real handle: a count restarted by
  // the reopening would fail here.
  EXPECT_GT(Load(), handle) << "handles go on counting across a close";
}

// The disk on the silent library: start-up, a track change, pause, the hidden
// part and back, and the quit button, with no box on the way.
class SilentDiskTest : public FormFixture {};

TEST_F(SilentDiskTest, TheDiskRunsItsCourseWithoutSound) {
  WritePack(DiskEntries());
  // Set before Start, because start-up already loads a module and MusicHandle is checked right
  // after it.
  Audio = &SilentLibrary();
  TForm1* form = Start();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_FALSE(app_->Terminated());
  const uint32_t first = MusicHandle;
  EXPECT_NE(first, 0u);

  auto click = [](TControl* control) { control->OnClick(control); };
  click(form->HotImage2);
  EXPECT_EQ(CurrentTrack, 1);
  EXPECT_NE(MusicHandle, first);
  uint64_t position = 1, length = 1;
  EXPECT_EQ(Audio->QueryPosition(MusicHandle, &position, &length), 1);
  click(form->HotImage4);
  EXPECT_EQ(PauseFlag, 1);
  click(form->HotImage3);
  EXPECT_EQ(PauseFlag, 0);

  // These two clicks change what HotImage3 does: above it resumed from pause, here it leads to the
  // hidden row.
  click(form->Image5);
  click(form->Image6);
  click(form->HotImage3);
  EXPECT_EQ(CurrentTrack, kHiddenRow);
  EXPECT_TRUE(form->Image7->Visible());
  click(form->Image7);
  EXPECT_EQ(CurrentTrack, 0);
  EXPECT_FALSE(form->Image7->Visible());

  click(form->HotImage6);
  EXPECT_TRUE(app_->Terminated());
  EXPECT_TRUE(form->LibraryClosed());
  // MusicHandle may still hold its old number; the query fails because quitting closed the
  // library.
  EXPECT_EQ(Audio->QueryPosition(MusicHandle, &position, &length), 0);
  EXPECT_TRUE(host_.boxes.empty());
}

}  // namespace
