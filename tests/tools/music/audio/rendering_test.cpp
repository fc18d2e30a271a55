// Rendering a module as the player plays it and measuring it: the figures
// the composer masters with and the listening report prints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/music/audio/rendering.h"
#include "tools/music/modules/xm_writer.h"

namespace {

// Two channels, each striking C-4 on a looped square wave for `rows` rows of
// speed 6 at 125 BPM (20 ms a tick), panned as given.
std::vector<uint8_t> TwoSquares(int rows, int panLeft, int panRight, bool secondOctave) {
  XmSample square;
  for (int i = 0; i < 32; ++i) square.pcm.push_back(i < 16 ? 60 : -60);
  square.loopType = 1;
  square.loopLength = 32;
  XmInstrument left, right;
  square.panning = static_cast<uint8_t>(panLeft);
  left.samples = {square};
  square.panning = static_cast<uint8_t>(panRight);
  right.samples = {square};
  XmPattern pattern;
  pattern.rows = rows;
  pattern.cells.resize(static_cast<size_t>(rows) * 2);
  pattern.cells[0].note = 49;
  pattern.cells[0].instrument = 1;
  pattern.cells[1].note = secondOctave ? 61 : 49;
  pattern.cells[1].instrument = 2;
  XmSong song;
  song.channels = 2;
  song.orders = {0, 0};
  song.patterns = {pattern};
  song.instruments = {left, right};
  return WriteXm(song);
}

TEST(Rendering, OnePassHasTheSongsLengthAndMarksWhereEachOrderBegins) {
  Rendering r;
  std::string error;
  ASSERT_TRUE(RenderModule(TwoSquares(32, 128, 128, false), 0, 60, &r, &error)) << error;
  // Two orders of 32 rows x 6 ticks x 20 ms: 7.68 s, and the ring-out
  // libopenmpt renders past the end (a tenth of a second).
  EXPECT_GE(r.seconds(), 7.68);
  EXPECT_LE(r.seconds(), 7.80);
  ASSERT_EQ(r.orderStarts.size(), 2u);
  EXPECT_EQ(r.orderStarts[0], 0);
  EXPECT_NEAR(r.orderStarts[1] / double(kRenderRate), 3.84, 0.02);
  EXPECT_NEAR(r.passFrames / double(kRenderRate), 7.68, 0.01);

  Rendering twice;
  ASSERT_TRUE(RenderModule(TwoSquares(32, 128, 128, false), 1, 60, &twice, &error));
  EXPECT_NEAR(twice.seconds() - r.seconds(), 7.68, 0.02);
  Rendering capped;
  ASSERT_TRUE(RenderModule(TwoSquares(32, 128, 128, false), 1, 2, &capped, &error));
  EXPECT_NEAR(capped.seconds(), 2, 0.02);

  EXPECT_FALSE(RenderModule({1, 2, 3}, 0, 60, &r, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Rendering, CentredIsMonoAndWideIsNot) {
  std::string error;
  Rendering centred, wide;
  ASSERT_TRUE(RenderModule(TwoSquares(64, 128, 128, true), 0, 60, &centred, &error));
  ASSERT_TRUE(RenderModule(TwoSquares(64, 0, 255, true), 0, 60, &wide, &error));
  EXPECT_NEAR(Correlation(centred), 1.0, 1e-3);
  EXPECT_LT(Correlation(wide), 0.5);

  // Centred, the mono downmix is as loud as the stereo; hard left and right
  // playing different notes, it loses about 3 dB.
  const Loudness stereo = MeasureLoudness(centred), mono = MeasureLoudness(centred, 0, SIZE_MAX, true);
  EXPECT_NEAR(stereo.integrated, mono.integrated, 0.1);
  const Loudness wideStereo = MeasureLoudness(wide), wideMono = MeasureLoudness(wide, 0, SIZE_MAX, true);
  EXPECT_NEAR(wideStereo.integrated - wideMono.integrated, 3.0, 0.7);
}

// Loudness scales with the signal: halving every sample lowers the
// integrated loudness, the true peak and the RMS level by 6.02 dB, and
// leaves the loudness range as it was.
TEST(Rendering, FiguresFollowAGainExactly) {
  std::string error;
  Rendering r;
  ASSERT_TRUE(RenderModule(TwoSquares(64, 64, 192, false), 0, 60, &r, &error));
  const Loudness full = MeasureLoudness(r);
  const double rms = RmsDb(r, 0, r.frames());
  ASSERT_GT(full.integrated, -40);
  ASSERT_LT(full.truePeak, 0);
  for (float& s : r.left) s /= 2;
  for (float& s : r.right) s /= 2;
  const Loudness half = MeasureLoudness(r);
  EXPECT_NEAR(full.integrated - half.integrated, 6.02, 0.01);
  EXPECT_NEAR(full.truePeak - half.truePeak, 6.02, 0.01);
  EXPECT_NEAR(full.range, half.range, 0.01);
  EXPECT_NEAR(rms - RmsDb(r, 0, r.frames()), 6.02, 0.01);

  Rendering silent;
  silent.left.assign(kRenderRate, 0.f);
  silent.right.assign(kRenderRate, 0.f);
  EXPECT_LT(MeasureLoudness(silent).integrated, -100);
  EXPECT_LT(RmsDb(silent, 0, silent.frames()), -100);
  EXPECT_EQ(Correlation(silent), 1.0);
}

// A song whose second order is quieter jumps up by the difference where it
// loops back to the first; one that stays level does not jump.
TEST(Rendering, TheLoopsLevelChangeIsMeasuredAcrossTheLoopPoint) {
  std::vector<uint8_t> level = TwoSquares(64, 128, 128, false);
  XmSample square;
  for (int i = 0; i < 32; ++i) square.pcm.push_back(i < 16 ? 60 : -60);
  square.loopType = 1;
  square.loopLength = 32;
  XmInstrument tone;
  tone.samples = {square};
  XmPattern loud, quiet;
  for (XmPattern* p : {&loud, &quiet}) {
    p->rows = 64;
    p->cells.resize(64);
    p->cells[0].note = 49;
    p->cells[0].instrument = 1;
  }
  quiet.cells[0].volume = 0x10 + 32;  // half the sample's volume: 6 dB down
  XmSong song;
  song.channels = 1;
  song.orders = {0, 1};
  song.patterns = {loud, quiet};
  song.instruments = {tone};

  double db = 0;
  std::string error;
  ASSERT_TRUE(LoopLevelChange(WriteXm(song), &db, &error)) << error;
  EXPECT_NEAR(db, 6.0, 0.5);
  ASSERT_TRUE(LoopLevelChange(level, &db, &error)) << error;
  EXPECT_NEAR(db, 0.0, 0.2);
  EXPECT_FALSE(LoopLevelChange(TwoSquares(8, 128, 128, false), &db, &error));
}

}  // namespace
