// The player with the real sound library over SDL's disk audio driver: the
// first track of the built pack is played by start-up, the raw output stream
// (16-bit signed stereo, 44100 Hz) is read back from the driver's file and set
// against the same module rendered by libopenmpt directly.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/soundlib.h"
#include "playback/catalogue.h"
#include "support/form_fixture.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kHalfSecond = kRate / 2;  // frames
constexpr size_t kTenthSecond = kRate / 10;
// libopenmpt dithers its 16-bit output by default, from a generator seeded
// afresh for every module, and the sound library leaves that as it is: two
// renderings of one module differ in the lowest bits (by at most 2 where we
// measured; without dither they are identical). Music is compared within this.
constexpr int kTolerance = 4;
// A sample this loud is music, far above the dither.
constexpr int kLoud = 256;

using Clock = std::chrono::steady_clock;

// Interleaved left/right samples.
using Stream = std::vector<int16_t>;

size_t Frames(const Stream& s) { return s.size() / 2; }

// The first frame with a loud sample; Frames(s) if none.
size_t FirstLoud(const Stream& s) {
  size_t f = 0;
  while (f < Frames(s) && std::abs(s[2 * f]) <= kLoud && std::abs(s[2 * f + 1]) <= kLoud) ++f;
  return f;
}

// The larger difference of the two channels' samples.
int FrameDifference(const Stream& a, size_t frameA, const Stream& b, size_t frameB) {
  return std::max(std::abs(a[2 * frameA] - b[2 * frameB]), std::abs(a[2 * frameA + 1] - b[2 * frameB + 1]));
}

// How many frames, from fromA in a and fromB in b, agree within the tolerance.
size_t MatchingFrames(const Stream& a, size_t fromA, const Stream& b, size_t fromB) {
  size_t n = 0;
  while (fromA + n < Frames(a) && fromB + n < Frames(b) && FrameDifference(a, fromA + n, b, fromB + n) <= kTolerance)
    ++n;
  return n;
}

int Peak(const Stream& s, size_t fromFrame, size_t frames) {
  int peak = 0;
  for (size_t i = 2 * fromFrame; i < 2 * (fromFrame + frames) && i < s.size(); ++i)
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

// Where the reference's frame 0 lies in the output: the first loud frames of
// the two lie together, give or take a frame the dither pushed over the
// threshold; of the offsets near that, the one that agrees longest.
struct Alignment {
  size_t offset = 0;
  size_t agreed = 0;  // frames that agree from there
};

Alignment Align(const Stream& heard, const Stream& reference) {
  Alignment best;
  const size_t heardLoud = FirstLoud(heard), referenceLoud = FirstLoud(reference);
  if (heardLoud == Frames(heard) || referenceLoud == Frames(reference) || heardLoud < referenceLoud) return best;
  const size_t guess = heardLoud - referenceLoud;
  for (size_t offset = guess > 8 ? guess - 8 : 0; offset <= guess + 8; ++offset) {
    const size_t agreed = MatchingFrames(heard, offset, reference, 0);
    if (agreed > best.agreed) best = {offset, agreed};
  }
  return best;
}

// The module rendered by libopenmpt itself, the way the sound library asks for
// it with the flags 0x206: repeating for ever, volume ramping at libopenmpt's
// default strength, 44100 Hz stereo int16.
Stream RenderDirectly(const uint8_t* data, uint32_t size, size_t frames) {
  Stream out(2 * frames, 0);
  openmpt_module* mod = openmpt_module_create_from_memory2(data, size, nullptr, nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr);
  if (mod == nullptr) return {};
  openmpt_module_set_repeat_count(mod, -1);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
  size_t done = 0;
  while (done < frames) {
    const size_t got = openmpt_module_read_interleaved_stereo(mod, kRate, std::min<size_t>(frames - done, 4096),
                                                              out.data() + 2 * done);
    if (got == 0) break;
    done += got;
  }
  openmpt_module_destroy(mod);
  out.resize(2 * done);
  return out;
}

// The main window on the built pack with the real sound library writing to a
// file. The test environment names the dummy driver; the disk driver is put in
// its place before start-up opens the device.
class PlayerAudioTest : public FormFixture {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "vartok_player_audio.raw";
    std::remove(path_.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    FormFixture::SetUp();
    Audio = &SoundLibrary();
    UseBuiltPack();
  }
  void TearDown() override {
    SoundLibrary().CloseLibrary();  // a no-op once the quit button has run
    FormFixture::TearDown();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path_.c_str());
  }

  uint32_t Level() const { return Audio->ReadLevel(MusicHandle); }

  // Polls the level until it is zero or not, as asked. The deadline only keeps
  // a broken library from hanging the test.
  uint32_t AwaitLevel(bool sounding) const {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    uint32_t level = Level();
    while ((level != 0) != sounding && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      level = Level();
    }
    return level;
  }

  // Whether segments 1 and 2 of a meter are on, as the last tick left them.
  bool MeterShows(TImage* const segments[]) const { return segments[0]->Visible() && segments[1]->Visible(); }
  bool AnyMeterShows() const { return MeterShows(form_->left) || MeterShows(form_->right); }
  bool AnySegmentShows() const {
    for (int i = 0; i < 10; ++i)
      if (form_->left[i]->Visible() || form_->right[i]->Visible()) return true;
    return false;
  }

  // Runs the meter timer every 40 ms until a meter lights (within a few
  // seconds), then on for the given time. True if a tick lit one.
  bool TickMeters(std::chrono::milliseconds after) {
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    bool lit = false;
    while (!lit && Clock::now() < giveUp) {
      form_->Timer1Timer(form_->Timer1);
      lit = AnyMeterShows();
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const auto end = Clock::now() + after;
    while (Clock::now() < end) {
      form_->Timer1Timer(form_->Timer1);
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return lit;
  }

  Stream ReadOutput() const {
    std::ifstream file(path_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Stream samples(bytes.size() / 4 * 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  std::string path_;
  TForm1* form_ = nullptr;
};

TEST_F(PlayerAudioTest, TheFirstTrackIsHeardAndTheLevelFollowsIt) {
  form_ = Start();
  ASSERT_TRUE(host_.boxes.empty()) << host_.boxes[0].text;
  ASSERT_EQ(CurrentTrack, 0);
  ASSERT_NE(MusicHandle, 0u);
  // The module buffer goes with the quit button: keep a copy for the
  // reference rendering.
  const std::vector<uint8_t> module(Catalogue[0].ModuleData, Catalogue[0].ModuleData + Catalogue[0].ModuleSize);

  EXPECT_NE(AwaitLevel(true), 0u) << "start-up plays row 0";
  EXPECT_TRUE(TickMeters(std::chrono::milliseconds(1000))) << "segments 1 and 2 of a meter light";

  form_->HotImage4Click(form_->HotImage4);  // pause
  EXPECT_EQ(Level(), 0u) << "paused";
  form_->Timer1Timer(form_->Timer1);
  EXPECT_FALSE(AnySegmentShows()) << "the meters go dark while paused";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(Level(), 0u) << "still paused";

  form_->HotImage3Click(form_->HotImage3);  // play
  EXPECT_NE(AwaitLevel(true), 0u) << "resumed";
  EXPECT_TRUE(TickMeters(std::chrono::milliseconds(500))) << "the meters light again";

  form_->HotImage6Click(form_->HotImage6);  // quit
  ASSERT_TRUE(form_->LibraryClosed());
  EXPECT_EQ(SoundLibraryLoadedModules(), 0);
  EXPECT_TRUE(app_->Terminated());

  // The driver has written everything once the device is closed.
  const Stream heard = ReadOutput();
  ASSERT_GT(Frames(heard), kHalfSecond);
  EXPECT_GT(Peak(heard, 0, Frames(heard)), kLoud) << "the output holds no music";

  const Stream reference = RenderDirectly(module.data(), static_cast<uint32_t>(module.size()), Frames(heard));
  ASSERT_EQ(Frames(reference), Frames(heard));
  const size_t referenceLoud = FirstLoud(reference);
  ASSERT_LT(referenceLoud, Frames(reference)) << "row 0's module never sounds";

  // The device wrote silence until start-up attached the module. From there
  // the stream is the module's own, as libopenmpt renders it with the same
  // settings, up to the pause: half a second past its first loud frame at
  // least, since a meter had lit before it played on for a second more.
  const Alignment start = Align(heard, reference);
  EXPECT_GE(start.agreed, referenceLoud + kHalfSecond)
      << "the module's frame 0 lies at frame " << start.offset << " of the output";

  // The pause filled whole callbacks with silence, and the play button resumed
  // the module where it had halted: after a quiet gap the stream goes on with
  // the reference from the frame at which the two parted.
  size_t gap = 0;
  if (start.agreed >= referenceLoud + kHalfSecond) {
    const size_t parted = start.offset + start.agreed;
    for (size_t shift = 1; parted + shift + kTenthSecond <= Frames(heard) && gap == 0; ++shift)
      if (MatchingFrames(heard, parted + shift, reference, start.agreed) >= kTenthSecond) gap = shift;
    EXPECT_NE(gap, 0u) << "a tenth of a second of the module, resumed after the pause";
    EXPECT_LE(Peak(heard, parted, gap), kTolerance) << "the gap is silent";
  }
  std::printf("[ audio    ] row 0's module (%u bytes): output of %zu frames, the module from frame %zu, "
              "%zu frames as libopenmpt renders them, then a pause of %zu frames and the rest\n",
              static_cast<unsigned>(module.size()), Frames(heard), start.offset, start.agreed, gap);
}

}  // namespace
