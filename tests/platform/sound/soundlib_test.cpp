// The sound library over SDL's dummy audio driver and its disk driver. In
// SDL 2.26 both run the callback in real time, one buffer per ~23 ms; the
// dummy driver throws the output away, the disk driver writes the raw stream
// to a file that the tests read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/soundlib.h"
#include "tools/music/modules/xm_writer.h"

namespace {

const AudioLibrary& lib = SoundLibrary();

// One channel, one pattern whose first row strikes C-4 on a centred 32-frame
// square wave that loops for ever: the module sounds steadily from its first
// row to its last, and rows x speed ticks of 20 ms (125 BPM) set how long.
std::vector<uint8_t> SquareWaveXm(int rows, int speed, bool strike = true) {
  XmSample square;
  for (int i = 0; i < 32; ++i) square.pcm.push_back(i < 16 ? 100 : -100);
  square.loopType = 1;
  square.loopLength = 32;
  square.volume = 64;
  square.panning = 128;
  XmInstrument instrument;
  instrument.samples = {square};
  XmPattern pattern;
  pattern.rows = rows;
  pattern.cells.resize(static_cast<size_t>(rows));
  if (strike) {
    pattern.cells[0].note = 49;
    pattern.cells[0].instrument = 1;
  }
  XmSong song;
  song.channels = 1;
  song.speed = speed;
  song.orders = {0};
  song.patterns = {pattern};
  song.instruments = {instrument};
  return WriteXm(song);
}

// Sounds for 16 rows x 6 ticks (1.92 s) before it ends.
const std::vector<uint8_t>& LongModule() {
  static const std::vector<uint8_t> xm = SquareWaveXm(16, 6);
  EXPECT_FALSE(xm.empty());
  return xm;
}

// Sounds for 2 rows x 2 ticks (80 ms) before it ends.
const std::vector<uint8_t>& ShortModule() {
  static const std::vector<uint8_t> xm = SquareWaveXm(2, 2);
  EXPECT_FALSE(xm.empty());
  return xm;
}

uint32_t Load(const std::vector<uint8_t>& xm, uint32_t flags = kModuleFlags) {
  return lib.LoadModule(1, xm.data(), 0, static_cast<uint32_t>(xm.size()), flags);
}

uint32_t Left(uint32_t level) { return level & 0xFFFF; }
uint32_t Right(uint32_t level) { return level >> 16; }

// Polls ReadLevel until it answers zero or non-zero as asked. The deadline
// only keeps a broken library from hanging the test; nothing is asserted
// about how soon the answer comes.
uint32_t AwaitLevel(uint32_t handle, bool sounding) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  uint32_t level = lib.ReadLevel(handle);
  while ((level != 0) != sounding && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    level = lib.ReadLevel(handle);
  }
  return level;
}

// Each test names its audio driver itself: the dummy one here, so that no
// test ever reaches a real sound card.
class SoundLibraryTest : public testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { lib.CloseLibrary(); }
};

TEST_F(SoundLibraryTest, AnswersTheVersionTheProgramExpects) {
  EXPECT_EQ(lib.QueryVersion(), 0x00010001u);
}

TEST_F(SoundLibraryTest, OpensTheDefaultDeviceOnceAndKeepsItOnASecondOpen) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t handle = Load(LongModule());
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  // The device and what it holds are the same as before.
  EXPECT_EQ(lib.PlayModule(handle), 1);
  EXPECT_EQ(SoundLibraryLoadedModules(), 1);
}

TEST_F(SoundLibraryTest, OpensNoDeviceForAnUnknownIndexOrAnUnusableRate) {
  struct Case {
    int device;
    uint32_t frequency;
  };
  const Case cases[] = {{100000, 44100}, {-2, 44100}, {-1, 7999}, {-1, 192001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << c.device << ", " << c.frequency << " Hz");
    EXPECT_EQ(lib.OpenDevice(c.device, c.frequency, 0, nullptr), 0);
    // Nothing opened, so nothing loads.
    EXPECT_EQ(Load(LongModule()), 0u);
  }
}

TEST_F(SoundLibraryTest, LoadsAModuleFromMemoryAndRefusesWhatIsNotOne) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const std::vector<uint8_t>& xm = LongModule();
  const uint32_t size = static_cast<uint32_t>(xm.size());
  std::vector<uint8_t> garbage(size);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> shifted(7, 0xEE);  // the module 7 bytes into a buffer
  shifted.insert(shifted.end(), xm.begin(), xm.end());

  struct Case {
    const char* what;
    int mem;
    const void* file;
    uint32_t offset;
    uint32_t length;
    bool loads;
  };
  const Case cases[] = {
      {"the module", 1, xm.data(), 0, size, true},
      {"the module at an offset", 1, shifted.data(), 7, size, true},
      {"a file name instead of memory", 0, xm.data(), 0, size, false},
      {"length 0", 1, xm.data(), 0, 0, false},
      {"no address", 1, nullptr, 0, size, false},
      {"garbage bytes", 1, garbage.data(), 0, size, false},
      {"only the first 40 bytes", 1, xm.data(), 0, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t handle = lib.LoadModule(c.mem, c.file, c.offset, c.length, kModuleFlags);
    EXPECT_EQ(handle != 0, c.loads);
  }
}

TEST_F(SoundLibraryTest, HandlesAreNonZeroAndIncrease) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  uint32_t before = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t handle = Load(LongModule());
    EXPECT_GT(handle, before);
    before = handle;
  }
}

TEST_F(SoundLibraryTest, LoadingReleasesTheModulesBeforeThatAreNotPlaying) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t a = Load(LongModule());
  const uint32_t b = Load(LongModule());
  EXPECT_EQ(SoundLibraryLoadedModules(), 1);
  EXPECT_EQ(lib.PlayModule(a), 0) << "a was released when b came";

  ASSERT_EQ(lib.PlayModule(b), 1);
  const uint32_t c = Load(LongModule());
  const uint32_t d = Load(LongModule());
  EXPECT_EQ(SoundLibraryLoadedModules(), 2) << "b plays and d is newest";
  EXPECT_EQ(lib.PlayModule(c), 0);

  // The track change: stop, load, start, play. What played before goes.
  ASSERT_EQ(lib.StopOutput(), 1);
  const uint32_t e = Load(LongModule());
  EXPECT_EQ(SoundLibraryLoadedModules(), 1);
  EXPECT_EQ(lib.PlayModule(b), 0);
  EXPECT_EQ(lib.PlayModule(d), 0);
  EXPECT_EQ(lib.StartOutput(), 1);
  EXPECT_EQ(lib.PlayModule(e), 1);

  // A load that fails releases nothing.
  const uint8_t junk[64] = {};
  EXPECT_EQ(lib.LoadModule(1, junk, 0, sizeof junk, kModuleFlags), 0u);
  EXPECT_EQ(SoundLibraryLoadedModules(), 1);
}

TEST_F(SoundLibraryTest, LevelIsZeroUnlessTheHandleIsHeard) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t playing = Load(LongModule());
  ASSERT_EQ(lib.StartOutput(), 1);
  ASSERT_EQ(lib.PlayModule(playing), 1);
  const uint32_t newest = Load(LongModule());
  ASSERT_NE(AwaitLevel(playing, true), 0u);

  EXPECT_EQ(lib.ReadLevel(newest), 0u) << "loaded but not playing";
  EXPECT_EQ(lib.ReadLevel(newest + 1000), 0u) << "never loaded";
  EXPECT_EQ(lib.ReadLevel(0), 0u);
  EXPECT_EQ(lib.PlayModule(newest + 1000), 0);

  ASSERT_EQ(lib.PauseOutput(), 1);
  EXPECT_EQ(lib.ReadLevel(playing), 0u) << "paused";
  ASSERT_EQ(lib.StartOutput(), 1);
  EXPECT_NE(AwaitLevel(playing, true), 0u) << "resumed";

  ASSERT_EQ(lib.StopOutput(), 1);
  EXPECT_EQ(lib.ReadLevel(playing), 0u) << "stopped";
  ASSERT_EQ(lib.StartOutput(), 1);
  EXPECT_EQ(lib.ReadLevel(playing), 0u) << "started again, but stopped until PlayModule";
  ASSERT_EQ(lib.PlayModule(playing), 1);
  EXPECT_NE(AwaitLevel(playing, true), 0u) << "played again";
}

// A track change (the program's order of calls) to a module that strikes no
// note: the first reading belongs to the new module, so the meters do not
// show the previous track's peaks for a moment. Done a few times, so that a
// callback that happens to run between the calls cannot hide a stale level.
TEST_F(SoundLibraryTest, ALevelReadRightAfterATrackChangeIsTheNewModules) {
  static const std::vector<uint8_t> silent = SquareWaveXm(16, 6, false);
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  for (int change = 0; change < 3; ++change) {
    const uint32_t loud = Load(LongModule());
    ASSERT_EQ(lib.StartOutput(), 1);
    ASSERT_EQ(lib.PlayModule(loud), 1);
    ASSERT_NE(AwaitLevel(loud, true), 0u);

    ASSERT_EQ(lib.StopOutput(), 1);
    const uint32_t quiet = Load(silent);
    ASSERT_EQ(lib.StartOutput(), 1);
    ASSERT_EQ(lib.PlayModule(quiet), 1);
    EXPECT_EQ(lib.ReadLevel(quiet), 0u) << "change " << change;
    ASSERT_EQ(lib.StopOutput(), 1);
  }
}

TEST_F(SoundLibraryTest, EveryOperationAnswersZeroAfterClosing) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t handle = Load(LongModule());
  ASSERT_EQ(lib.PlayModule(handle), 1);
  lib.CloseLibrary();
  EXPECT_EQ(SoundLibraryLoadedModules(), 0);

  EXPECT_EQ(Load(LongModule()), 0u);
  EXPECT_EQ(lib.PlayModule(handle), 0);
  EXPECT_EQ(lib.StartOutput(), 0);
  EXPECT_EQ(lib.StopOutput(), 0);
  EXPECT_EQ(lib.PauseOutput(), 0);
  EXPECT_EQ(lib.ReadLevel(handle), 0u);
  lib.CloseLibrary();  // a second close does nothing
  EXPECT_EQ(lib.QueryVersion(), kAudioLibraryVersion) << "needs no device";

  // The library can be opened again, and handles go on increasing.
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  EXPECT_GT(Load(LongModule()), handle);
}

// The query: one pass of the module (16 rows x 6 ticks of 20 ms), and a
// position that moves while the module is heard, stands still while output
// is paused and stays within the pass as the module repeats.
TEST_F(SoundLibraryTest, QueryPositionTellsWhereTheModuleStandsInItsPass) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t handle = Load(LongModule());
  uint64_t position = 1, length = 0;
  ASSERT_EQ(lib.QueryPosition(handle, &position, &length), 1);
  EXPECT_EQ(position, 0u) << "not played yet";
  EXPECT_NEAR(static_cast<double>(length), 1920000.0, 1000.0);
  EXPECT_EQ(lib.QueryPosition(handle + 1000, &position, &length), 0) << "never loaded";

  ASSERT_EQ(lib.StartOutput(), 1);
  ASSERT_EQ(lib.PlayModule(handle), 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (lib.QueryPosition(handle, &position, nullptr) == 1 && position == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(position, 0u) << "heard";

  ASSERT_EQ(lib.PauseOutput(), 1);
  uint64_t paused = 0, later = 0;
  ASSERT_EQ(lib.QueryPosition(handle, &paused, nullptr), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some callbacks' worth
  ASSERT_EQ(lib.QueryPosition(handle, &later, nullptr), 1);
  EXPECT_EQ(later, paused) << "paused";

  lib.CloseLibrary();
  EXPECT_EQ(lib.QueryPosition(handle, &position, &length), 0) << "closed";
}

// The disk driver writes what the callback renders, 16-bit stereo, to a file.
class DiskOutputTest : public SoundLibraryTest {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "vartok_audio_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    lib.CloseLibrary();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path_.c_str());
  }
  // Closes the library and answers the samples written, left and right
  // interleaved.
  std::vector<int16_t> CloseAndReadOutput() {
    lib.CloseLibrary();
    std::ifstream file(path_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  static int Peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
  }
  std::string path_;
};

TEST_F(DiskOutputTest, WritesTheModuleAndReportsItsPeakWhilePlaying) {
  ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
  const uint32_t handle = Load(LongModule());
  ASSERT_EQ(lib.StartOutput(), 1);
  ASSERT_EQ(lib.PlayModule(handle), 1);
  ASSERT_NE(AwaitLevel(handle, true), 0u);
  // Past the note's onset the square wave is steady: every 10 ms block holds
  // several of its periods.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const uint32_t level = lib.ReadLevel(handle);
  ASSERT_NE(level, 0u);
  // The sample is centred, so both sides are equally loud.
  EXPECT_EQ(Left(level), Right(level));
  EXPECT_LE(Left(level), 127u);
  ASSERT_EQ(lib.PauseOutput(), 1);
  EXPECT_EQ(lib.ReadLevel(handle), 0u);

  const std::vector<int16_t> out = CloseAndReadOutput();
  ASSERT_FALSE(out.empty());
  const int peak = Peak(out, 0, out.size());
  ASSERT_GT(peak, 0) << "the file holds only silence";
  // The meter saw the same stream: its level is the file's peak on 0..127.
  EXPECT_NEAR(static_cast<int>(Left(level)), (peak * 127 + 16384) >> 15, 1);
}

// Without the loop flag the module ends and the output falls silent; with it
// the module starts again and goes on sounding.
TEST_F(DiskOutputTest, AModuleEndsUnlessLoadedToLoop) {
  struct Case {
    uint32_t flags;
    bool loops;
  };
  for (const Case c : {Case{0x000, false}, Case{0x200, false}, Case{0x004, true}, Case{0x206, true}}) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
    const uint32_t handle = Load(ShortModule(), c.flags);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(lib.PlayModule(handle), 1);
    ASSERT_NE(AwaitLevel(handle, true), 0u);
    // The module lasts 80 ms; play on well past its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (c.loops) {
      EXPECT_NE(lib.ReadLevel(handle), 0u);
    } else {
      EXPECT_EQ(AwaitLevel(handle, false), 0u);
    }

    const std::vector<int16_t> out = CloseAndReadOutput();
    ASSERT_GT(Peak(out, 0, out.size()), 0);
    // The last 20 ms written (882 frames, two samples each).
    const size_t tail = 2 * 882;
    ASSERT_GT(out.size(), tail);
    EXPECT_EQ(Peak(out, out.size() - tail, out.size()) != 0, c.loops);
  }
}

// With 0x200 the note fades in over a few frames; without it the first frame
// that sounds is already as loud as the plateau of the square wave.
TEST_F(DiskOutputTest, RampsVolumeChangesOnlyWhenAsked) {
  struct Case {
    uint32_t flags;
    bool ramps;
  };
  for (const Case c : {Case{0x004, false}, Case{0x204, true}}) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    ASSERT_EQ(lib.OpenDevice(-1, 44100, 0, nullptr), 1);
    const uint32_t handle = Load(LongModule(), c.flags);
    ASSERT_EQ(lib.PlayModule(handle), 1);
    ASSERT_NE(AwaitLevel(handle, true), 0u);

    const std::vector<int16_t> out = CloseAndReadOutput();
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    ASSERT_LT(first, out.size());
    const int plateau = std::abs(out[std::min(out.size() - 1, first + 2 * 100)]);
    const int onset = std::abs(out[first]);
    if (c.ramps) {
      EXPECT_LT(onset, plateau / 2);
    } else {
      EXPECT_GE(onset, plateau * 9 / 10);
    }
  }
}

}  // namespace
