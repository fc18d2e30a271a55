// The score's effects as the player plays them in both formats: a pan slide
// moves the note the way it says, a retrigger strikes again within the row,
// and a sample offset starts the note further into its sample.
#include "tools/music/score/translation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/music/audio/rendering.h"

namespace {

// One channel, one 32-row pattern at speed 6 and 125 bpm: 0.12 s a row.
// The instrument's sample is `pcm`, looped when asked.
Score OneNote(std::vector<int16_t> pcm, bool loop, Fx fx, uint8_t param, int fxRows) {
  Score s;
  s.channels = 1;
  s.pan = {128};
  s.orders = {0};
  ChipInstrument in;
  in.name = "test";
  in.pcm = std::move(pcm);
  in.loop = loop;
  in.pan = 128;
  s.instruments = {in};
  ScorePattern p(32, 1);
  p.at(0, 0).note = 60;
  p.at(0, 0).instrument = 1;
  for (int row = 0; row < fxRows; ++row) {
    p.at(row, 0).fx = fx;
    p.at(row, 0).param = param;
  }
  s.patterns = {p};
  return s;
}

std::vector<int16_t> Square() {
  std::vector<int16_t> pcm;
  for (int i = 0; i < kCycleFrames; ++i) pcm.push_back(i < kCycleFrames / 2 ? 90 : -90);
  return pcm;
}

double RmsOf(const std::vector<float>& v, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to && i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

constexpr size_t kRow = kRenderRate * 12 / 100;

struct Format {
  const char* name;
  std::vector<uint8_t> (*write)(const Score&);
};
const Format kFormats[] = {{"xm", ScoreToXm}, {"it", ScoreToIt}};

Rendering Render(const Score& score, const Format& format) {
  Rendering r;
  std::string error;
  EXPECT_TRUE(RenderModule(format.write(score), 0, 5, &r, &error)) << error;
  return r;
}

TEST(Translation, APanSlideMovesTheNoteItsWay) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const Rendering right = Render(OneNote(Square(), true, Fx::PanSlide, 0x40, 16), f);
    const Rendering left = Render(OneNote(Square(), true, Fx::PanSlide, 0x04, 16), f);
    // Over the last rows, after 16 rows of 5 ticks sliding by 4.
    const size_t from = 20 * kRow, to = 24 * kRow;
    EXPECT_GT(RmsOf(right.right, from, to), 3 * RmsOf(right.left, from, to));
    EXPECT_GT(RmsOf(left.left, from, to), 3 * RmsOf(left.right, from, to));
  }
}

TEST(Translation, ARetriggerStrikesAgainWithinTheRow) {
  std::vector<int16_t> hit;  // a decaying burst, gone within a row
  for (int i = 0; i < 600; ++i)
    hit.push_back(static_cast<int16_t>((i % 16 < 8 ? 100 : -100) * std::exp(-i / 60.0)));
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const Rendering once = Render(OneNote(hit, false, Fx::None, 0, 0), f);
    const Rendering again = Render(OneNote(hit, false, Fx::Retrigger, 3, 1), f);
    // The row's second half: silent after one strike, struck again at tick 3.
    const size_t from = kRow / 2 + kRow / 12, to = kRow;
    EXPECT_GT(RmsOf(again.left, from, to), 10 * RmsOf(once.left, from, to) + 1e-4);
  }
}

TEST(Translation, ASampleOffsetStartsTheNoteFurtherIn) {
  std::vector<int16_t> loudThenQuiet;  // 512 loud frames, then a quiet tail
  for (int i = 0; i < 4096; ++i)
    loudThenQuiet.push_back(static_cast<int16_t>((i % 16 < 8 ? 1 : -1) * (i < 512 ? 100 : 10)));
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const Rendering whole = Render(OneNote(loudThenQuiet, false, Fx::None, 0, 0), f);
    const Rendering late = Render(OneNote(loudThenQuiet, false, Fx::SampleOffset, 2, 1), f);
    const size_t to = kRow / 8;  // the note's first frames
    EXPECT_GT(RmsOf(whole.left, 0, to), 4 * RmsOf(late.left, 0, to));
    EXPECT_GT(RmsOf(late.left, 0, to), 0.0) << "the tail still sounds";
  }
}

}  // namespace
