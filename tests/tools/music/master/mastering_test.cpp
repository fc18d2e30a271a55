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

// Two square voices a fifth apart, one a little left and one a little
// right of the middle: a mix heard almost as mono, so the mastering spreads
// it, every pan moved outwards in the same proportion. The same voices both
// on one side stay where they are: no width parts them.
TEST(Mastering, SpreadsAMixHeardNearTheMiddle) {
  const struct {
    int left, right;
    bool spread;
  } cases[] = {{116, 140, true}, {100, 112, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pans " + std::to_string(c.left) + " and " + std::to_string(c.right));
    Score score = Chord(2, 40, 0, 0);
    score.instruments.push_back(score.instruments[0]);
    score.instruments[0].pan = c.left;
    score.instruments[2].pan = c.right;
    for (int row = 0; row < 64; row += 16) score.patterns[0].at(row, 1).instrument = 3;
    for (bool it : {false, true}) {
      Score s = score;
      std::vector<uint8_t> module;
      Mastering m;
      std::string error;
      ASSERT_TRUE(MasterScore(&s, it, &module, &m, &error)) << error;
      EXPECT_GT(m.correlation, kDiskWidestCorrelation) << "the fixture starts near the middle";
      EXPECT_EQ(m.width > 1, c.spread) << m.width;
      EXPECT_EQ(module, it ? ScoreToIt(s) : ScoreToXm(s)) << "the module carries the spread pans";
      Rendering r;
      ASSERT_TRUE(RenderModule(module, 0, 60, &r, &error)) << error;
      const Loudness stereo = MeasureLoudness(r), mono = MeasureLoudness(r, 0, SIZE_MAX, true);
      EXPECT_NEAR(stereo.integrated, kDiskLoudness, 0.5) << "the loudness is set after the spreading";
      EXPECT_NEAR(Correlation(r), m.widened, 0.01);
      EXPECT_LE(stereo.integrated - mono.integrated, kDiskMonoLoss);
      if (!c.spread) {
        EXPECT_EQ(s.instruments[0].pan, c.left);
        EXPECT_EQ(s.instruments[2].pan, c.right);
        continue;
      }
      EXPECT_LT(m.widened, m.correlation - 0.02) << "the channels agree less";
      EXPECT_NEAR(s.instruments[0].pan - 128, (c.left - 128) * m.width, 0.5);
      EXPECT_NEAR(s.instruments[2].pan - 128, (c.right - 128) * m.width, 0.5);
      EXPECT_EQ(s.instruments[1].pan, 128) << "the middle stays the middle";
    }
  }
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
