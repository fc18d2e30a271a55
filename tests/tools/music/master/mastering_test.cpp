// Mastering a small score to the disk's loudness in both formats, then
// rendering it again as the player does: the second measurement must find
// what the mastering predicted from the first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/master/mastering.h"
#include "tools/music/score/translation.h"

namespace {

// A square-wave chord of `tones` notes struck every bar at `volume`, and
// `hits` channels striking a noise burst of `hitFrames` at `hitVolume` on
// the same rows: four bars at speed 6 and 125 BPM, played twice (15 s).
Score Chord(int tones, int volume, int hits, int hitVolume, int hitFrames = 2000) {
  Score s;
  s.name = "fixture";
  s.channels = tones + hits;
  for (int ch = 0; ch < s.channels; ++ch) s.pan.push_back(ch % 2 ? 80 : 176);
  ChipInstrument square;
  square.name = "square";
  for (int i = 0; i < 32; ++i) square.pcm.push_back(i < 16 ? 100 : -100);
  square.loop = true;
  ChipInstrument hit;
  hit.name = "hit";
  uint32_t noise = 1;
  for (int i = 0; i < hitFrames; ++i) {
    noise = noise * 1103515245u + 12345u;
    hit.pcm.push_back(static_cast<int16_t>(static_cast<int>((noise >> 16) % 255) - 127));
  }
  s.instruments = {square, hit};
  ScorePattern p(64, s.channels);
  const int notes[] = {48, 55, 60, 64, 67, 72};
  for (int row = 0; row < 64; row += 16)
    for (int ch = 0; ch < s.channels; ++ch) {
      ScoreCell& c = p.at(row, ch);
      c.note = ch < tones ? notes[ch % 6] : 60;
      c.instrument = ch < tones ? 1 : 2;
      c.volume = ch < tones ? volume : hitVolume;
    }
  s.patterns.push_back(p);
  s.orders = {0, 0};
  return s;
}

TEST(Mastering, BringsEitherFormatToTheDiskLoudnessUnderTheCeiling) {
  const struct {
    const char* what;
    int tones, volume, hits;
    bool it;
    bool measuredAgain;  // not where the format applies the gain exactly
  } cases[] = {
      {"a quiet tone lifted", 1, 20, 0, false, false},
      {"a quiet tone lifted", 1, 20, 0, true, false},
      {"a loud chord lowered", 6, 64, 0, false, false},
      {"a loud chord lowered", 6, 64, 0, true, false},
      {"a quiet tone under a loud hit", 1, 16, 1, true, false},
      // The hit's volume cannot grow past 64: measured again.
      {"a quiet tone under a loud hit", 1, 16, 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.it ? " (it)" : " (xm)"));
    Score score = Chord(c.tones, c.volume, c.hits, 64);
    std::vector<uint8_t> module;
    Mastering m;
    std::string error;
    ASSERT_TRUE(MasterScore(&score, c.it, &module, &m, &error)) << error;
    EXPECT_EQ(m.measurements > 1, c.measuredAgain) << m.measurements << " measurements";
    EXPECT_LE(m.measurements, 3);
    EXPECT_GT(std::abs(m.gainDb), 1.0) << "the fixture starts off the target";
    EXPECT_EQ(module, c.it ? ScoreToIt(score) : ScoreToXm(score)) << "the module carries the score's gain";

    Rendering r;
    ASSERT_TRUE(RenderModule(module, 0, 60, &r, &error)) << error;
    const Loudness l = MeasureLoudness(r);
    EXPECT_NEAR(l.integrated, kDiskLoudness, 0.5);
    EXPECT_LE(l.truePeak, kDiskPeakCeiling);
    // One measurement predicts the result to the volume column's whole
    // steps; a song measured again, to half a LU.
    EXPECT_NEAR(l.integrated, m.after.integrated, m.measurements == 1 ? 0.1 : 0.5) << "as predicted";
    if (m.measurements == 1) {
      EXPECT_NEAR(m.after.integrated - m.before.integrated, m.gainDb, 1e-9);
    }
  }
}

// A song whose peak stands far above its loudness (short clicks, six at
// once) stops at the ceiling.
TEST(Mastering, ThePeakCeilingWinsOverTheLoudness) {
  Score score = Chord(0, 0, 6, 64, 40);
  std::vector<uint8_t> module;
  Mastering m;
  std::string error;
  ASSERT_TRUE(MasterScore(&score, true, &module, &m, &error)) << error;
  Rendering r;
  ASSERT_TRUE(RenderModule(module, 0, 60, &r, &error)) << error;
  const Loudness l = MeasureLoudness(r);
  EXPECT_LE(l.truePeak, kDiskPeakCeiling);
  EXPECT_GT(l.truePeak, kDiskPeakCeiling - 0.5) << "as loud as the ceiling lets it be";
  EXPECT_LT(l.integrated, kDiskLoudness - 1) << "the fixture cannot reach the target under the ceiling";
}

TEST(Mastering, ASilentSongIsRefused) {
  Score score = Chord(1, 0, 0, 0);
  std::vector<uint8_t> module;
  Mastering m;
  std::string error;
  EXPECT_FALSE(MasterScore(&score, false, &module, &m, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
