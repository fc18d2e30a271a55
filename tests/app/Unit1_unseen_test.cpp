// The window unseen (minimised or hidden), on the recording host with the
// fake audio library: the drawing timers wake nobody, the disk comes back as
// a window that stayed visible over the same clock would show it, and keys and
// media controls are answered at once meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/media_controls.h"
#include "effects/textures.h"
#include "playback/meters.h"
#include "render/credits.h"
#include "render/panels.h"
#include "support/form_fixture.h"

namespace {

// What the drawing timers leave behind.
struct Drawn {
  int32_t creditIndex = 0;
  int32_t effectFrame = 0;
  std::vector<bool> meters;
  std::vector<uint32_t> effect;
  std::vector<TPixel> frame;
  size_t unseenWakeUps = 0;
};

class UnseenTest : public FormFixture {
 protected:
  // Starts the disk at clock 0, its textures from the same generator state,
  // and plays it for 6.5 s, the window unseen from 1 s on when asked and back
  // at the end; what it shows then.
  Drawn Play(bool unseen, uint32_t random) {
    SetSharedRandomState(random);
    host_.now = 0;
    host_.sleepAdvancesClock = true;
    WritePack(DiskEntries());
    TForm1* form = Start();
    EXPECT_TRUE(host_.boxes.empty());
    Fake().level = 0x00500031;  // right 80, left 49
    RunUntil(1000);
    if (unseen) form->SetOnScreen(false);
    const size_t waits = host_.waits.size();
    RunUntil(6500);
    Drawn d;
    d.unseenWakeUps = host_.waits.size() - waits;
    if (unseen) form->SetOnScreen(true);
    app_->ProcessMessages(0);
    d.creditIndex = CreditIndex;
    d.effectFrame = EffectFrame;
    for (int i = 0; i < kMeterSegments; ++i) d.meters.push_back(form->left[i]->Visible());
    for (int i = 0; i < kMeterSegments; ++i) d.meters.push_back(form->right[i]->Visible());
    d.effect.assign(EffectSurface->Bits, EffectSurface->Bits + EffectSurface->Width * EffectSurface->Height);
    d.frame = form->Frame().pixels;
    return d;
  }
  // Turns of the loop, each sleeping until its deadline, up to `end`.
  void RunUntil(uint64_t end) {
    while (host_.now < end) app_->ProcessMessages(end - host_.now);
  }
};

// Unseen for 5.5 s the loop wakes once, at the end of its wait; back on the
// screen the scroller shows the line it would show had it ticked all along,
// the meters the level now, and the effect stands at the same turn with the
// same frame, as in a window that stayed visible.
TEST_F(UnseenTest, BackOnTheScreenItShowsWhatAVisibleWindowWould) {
  const uint32_t random = SharedRandomState();
  const Drawn visible = Play(false, random);
  TearDown();
  SetUp();
  const Drawn back = Play(true, random);

  EXPECT_GT(visible.unseenWakeUps, 300u);  // a frame every 16 ms
  EXPECT_EQ(back.unseenWakeUps, 1u);
  EXPECT_EQ(visible.creditIndex, 3);  // lines at 2, 4 and 6 s
  EXPECT_EQ(back.creditIndex, visible.creditIndex);
  EXPECT_EQ(back.effectFrame, visible.effectFrame);
  EXPECT_EQ(back.meters, visible.meters);
  EXPECT_EQ(back.effect, visible.effect);
  EXPECT_EQ(back.frame, visible.frame);
}

// While the window is unseen a key and a media control act at once: the loop
// does not wait for a timer to hear them.
TEST_F(UnseenTest, KeysAndMediaControlsAreAnsweredAtOnceWhileUnseen) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  ASSERT_TRUE(host_.boxes.empty());
  host_.sleepAdvancesClock = true;
  form->SetOnScreen(false);
  CurrentTrack = 0;
  const uint64_t before = host_.now;
  host_.Queue([](TForm* f) { f->KeyDown(vkRight, 0); });
  app_->ProcessMessages(60000);
  EXPECT_EQ(CurrentTrack, 1);
  EXPECT_EQ(host_.now, before);  // no sleep: the key was waiting
  DiskMediaActions().Next();
  EXPECT_EQ(CurrentTrack, 2);
  EXPECT_FALSE(app_->Terminated());
}

}  // namespace
