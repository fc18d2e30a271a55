// A song's timbre and its literal repetition, on made-up tunes whose answer
// is known: a tune of short tones at random pitches, the same tune in
// another waveform or level, and a tune heard twice.
#include "tools/music/report/timbre.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;

// `tones` tones of `toneFrames` frames each at random pitches from a seed;
// square waves when asked, else sines, at the given peak.
std::vector<float> Tune(unsigned seed, int tones, int toneFrames, bool square = false, double peak = 0.5) {
  std::mt19937 pick(seed);
  std::uniform_int_distribution<int> pitch(40, 90);
  std::vector<float> out;
  for (int t = 0; t < tones; ++t) {
    const double hz = 440 * std::pow(2.0, (pitch(pick) - 69) / 12.0);
    for (int i = 0; i < toneFrames; ++i) {
      const double s = std::sin(2 * M_PI * hz * i / kRate);
      out.push_back(static_cast<float>(peak * (square ? (s >= 0 ? 1 : -1) : s)));
    }
  }
  return out;
}

TEST(Timbre, TheDistanceHearsTheWaveformButNotTheLevel) {
  const std::vector<float> tune = Tune(1, 40, 8192);
  const Timbre plain = TimbreOf(MelBands(tune, kRate));
  ASSERT_EQ(plain.profile.size(), static_cast<size_t>(kMelBands));

  std::vector<float> quieter = tune;
  for (float& x : quieter) x *= 0.25f;  // 12 dB down
  EXPECT_NEAR(TimbreDistance(plain, TimbreOf(MelBands(quieter, kRate))), 0.0, 0.01);

  const Timbre square = TimbreOf(MelBands(Tune(1, 40, 8192, true), kRate));
  const double apart = TimbreDistance(plain, square);
  EXPECT_GT(apart, 3.0) << "odd harmonics over a pure tone";
  EXPECT_DOUBLE_EQ(apart, TimbreDistance(square, plain));

  const Timbre silence = TimbreOf(MelBands(std::vector<float>(kRate * 2, 0.0f), kRate));
  EXPECT_TRUE(silence.profile.empty());
  EXPECT_FALSE(std::isfinite(TimbreDistance(plain, silence)));
}

// A tune of 350 hops heard twice: every window that starts in the second
// hearing matches the first exactly; the frames whose window starts before
// it do not. 697 frames, windows of 172: the frames from 436 on repeat.
TEST(Timbre, ATuneHeardTwiceRepeatsFromTheSecondHearing) {
  const int hop = kMelHop, period = 350;
  std::vector<float> twice = Tune(7, period / 7, 7 * hop);
  ASSERT_EQ(twice.size(), static_cast<size_t>(period * hop));
  twice.insert(twice.end(), twice.begin(), twice.end());
  const MelFrames m = MelBands(twice, kRate);
  ASSERT_EQ(m.frames(), 697u);
  EXPECT_NEAR(LiteralRepetition(m), (697.0 - 436) / 697, 0.005);

  std::vector<float> another = Tune(7, period / 7, 7 * hop);
  const std::vector<float> second = Tune(8, period / 7, 7 * hop);
  another.insert(another.end(), second.begin(), second.end());
  EXPECT_LT(LiteralRepetition(MelBands(another, kRate)), 0.02) << "two different tunes";

  EXPECT_EQ(LiteralRepetition(MelBands(Tune(7, 20, 7 * hop), kRate)), 0.0) << "shorter than two windows";
}

}  // namespace
