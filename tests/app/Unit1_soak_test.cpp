// Soak: many track changes and hidden-part visits with the real sound library
// on the built pack (SDL's dummy driver, which still runs the mixing callback
// in real time). The library holds at most two modules at any moment and the
// process's resident memory stays flat; under AddressSanitizer the leak check
// at exit covers the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/sound/soundlib.h"
#include "playback/catalogue.h"
#include "support/form_fixture.h"

namespace {

constexpr int kPresses = 10000;
constexpr int kVisits = 1000;
// Generous, yet a module held by libopenmpt takes over a MiB once it has
// played, so keeping one per change would break this within a few changes.
constexpr long kMaxGrowthKib = 8 * 1024;

using Clock = std::chrono::steady_clock;

// The process's resident set in KiB, from /proc/self/status; -1 if unreadable.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class PlayerSoakTest : public FormFixture {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FormFixture::SetUp();
    Audio = &SoundLibrary();
    UseBuiltPack();
    if (HasFatalFailure()) return;  // without a pack start-up would end the process
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty()) << host_.boxes[0].text;
    ASSERT_NE(MusicHandle, 0u);
  }
  void TearDown() override {
    SoundLibrary().CloseLibrary();  // a no-op once the quit button has run
    FormFixture::TearDown();
  }

  // After every change: a module plays, nothing went wrong, and the library
  // holds no more than the one heard and the one loaded last. False (with the
  // failure recorded) at the first change that breaks any of it.
  bool Healthy(const char* what, int n) {
    if (SoundLibraryLoadedModules() <= 2 && MusicHandle != 0 && host_.boxes.empty()) return true;
    ADD_FAILURE() << what << " " << n << ": " << SoundLibraryLoadedModules() << " modules held, handle "
                  << MusicHandle << ", " << host_.boxes.size() << " message boxes";
    return false;
  }

  // Records and prints the resident memory at warm-up and at the end, and
  // checks the growth between them.
  void ReportResident(const std::string& name, long warm, long end, double seconds) {
    RecordProperty(name + "_rss_warm_kib", std::to_string(warm));
    RecordProperty(name + "_rss_end_kib", std::to_string(end));
    RecordProperty(name + "_seconds", std::to_string(seconds));
    std::printf("[ soak     ] %s: VmRSS %ld KiB after warm-up, %ld KiB at the end (%+ld KiB), %.1f s\n",
                name.c_str(), warm, end, end - warm, seconds);
    ASSERT_GT(warm, 0) << "VmRSS unreadable";
    EXPECT_LT(end - warm, kMaxGrowthKib);
  }

  // Quits through the button: the library closes and lets every module go.
  void Quit() {
    form_->HotImage6Click(form_->HotImage6);
    EXPECT_TRUE(form_->LibraryClosed());
    EXPECT_EQ(SoundLibraryLoadedModules(), 0);
  }

  TForm1* form_ = nullptr;
};

TEST_F(PlayerSoakTest, TenThousandStepsKeepMemoryFlat) {
  const auto start = Clock::now();
  long warm = -1;
  for (int i = 0; i < kPresses; ++i) {
    const bool next = i % 2 == 0;
    if (next)
      form_->HotImage2Click(form_->HotImage2);
    else
      form_->HotImage1Click(form_->HotImage1);
    ASSERT_EQ(CurrentTrack, next ? 1 : 0) << "press " << i;
    if (!Healthy("press", i)) break;
    if (i + 1 == 500) warm = ResidentKib();
  }
  const long end = ResidentKib();
  const double seconds = SecondsSince(start);
  // Still playing after all that: the dummy driver's callback keeps mixing.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Audio->ReadLevel(MusicHandle) == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_NE(Audio->ReadLevel(MusicHandle), 0u);
  ReportResident("steps", warm, end, seconds);
  Quit();
}

TEST_F(PlayerSoakTest, AThousandHiddenPartVisitsKeepMemoryFlat) {
  form_->Image5Click(form_->Image5);
  form_->Image6Click(form_->Image6);
  ASSERT_EQ(TriggerCount, 2);
  const auto start = Clock::now();
  long warm = -1;
  for (int i = 0; i < kVisits; ++i) {
    form_->HotImage3Click(form_->HotImage3);
    ASSERT_EQ(CurrentTrack, kHiddenRow) << "visit " << i;
    ASSERT_TRUE(form_->PaintBox5->Visible());
    if (!Healthy("entering, visit", i)) break;
    form_->Image7Click(form_->Image7);
    ASSERT_EQ(CurrentTrack, 0) << "visit " << i;
    ASSERT_TRUE(form_->PaintBox4->Visible());
    if (!Healthy("leaving, visit", i)) break;
    if (i + 1 == 250) warm = ResidentKib();
  }
  const long end = ResidentKib();
  ReportResident("visits", warm, end, SecondsSince(start));
  EXPECT_EQ(TriggerCount, 2) << "still armed";
  Quit();
}

}  // namespace
