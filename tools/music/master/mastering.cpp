#include "tools/music/master/mastering.h"

#include <algorithm>
#include <cmath>

#include "tools/music/score/translation.h"

namespace {

constexpr double kPeakMargin = 0.1;   // dB kept under the ceiling
constexpr double kCloseEnough = 0.2;  // LU from the target that needs no further step
constexpr int kMostMeasurements = 3;  // for the loudness
constexpr double kWidening = 1.2;     // how much further from the middle each step puts the pans
constexpr int kMostWidenings = 3;

double Db(double gain) { return 20 * std::log10(gain); }
double Gain(double db) { return std::pow(10.0, db / 20); }

std::vector<uint8_t> Write(const Score& score, bool it) { return it ? ScoreToIt(score) : ScoreToXm(score); }

struct Heard {
  Loudness stereo;
  double monoLoss = 0;  // LU the mono downmix is quieter
  double correlation = 1;
};

// The mono downmix is measured only when asked for: a spread mix's.
bool Measure(const std::vector<uint8_t>& module, Heard* out, std::string* error, bool mono = false) {
  Rendering r;
  if (!RenderModule(module, 0, 1e9, &r, error)) return false;
  out->stereo = MeasureLoudness(r);
  if (out->stereo.integrated < -100) {
    *error = "the song is silent";
    return false;
  }
  if (mono) out->monoLoss = out->stereo.integrated - MeasureLoudness(r, 0, SIZE_MAX, true).integrated;
  out->correlation = Correlation(r);
  return true;
}

// Every note takes its instrument's pan, so spreading a mix that stands on
// both sides of the middle can pull its channels apart; one that stands on
// one side only, or in the middle, is a single place however wide.
bool StandsOnBothSides(const Score& score) {
  bool left = false, right = false;
  for (const ChipInstrument& in : score.instruments) {
    left = left || in.pan < 128;
    right = right || in.pan > 128;
  }
  return left && right;
}

// The written pans, `width` times as far from the middle, within the edges.
void Spread(const Score& written, double width, Score* score) {
  auto spread = [width](int pan) { return std::clamp(static_cast<int>(std::lround(128 + (pan - 128) * width)), 0, 255); };
  for (size_t i = 0; i < score->instruments.size(); ++i) score->instruments[i].pan = spread(written.instruments[i].pan);
  for (size_t ch = 0; ch < score->pan.size(); ++ch) score->pan[ch] = spread(written.pan[ch]);
}

}  // namespace

bool MasterScore(Score* score, bool it, std::vector<uint8_t>* module, Mastering* result, std::string* error) {
  *result = Mastering();
  score->gain = 1.0;
  std::vector<uint8_t> bytes = Write(*score, it);
  Heard heard;
  if (bytes.empty() || !Measure(bytes, &heard, error)) {
    if (bytes.empty()) *error = "the song does not fit the module format";
    return false;
  }
  result->measurements = 1;
  result->before = heard.stereo;
  result->correlation = result->widened = heard.correlation;
  // Spread a mix heard near the middle; a step that costs the mono downmix
  // too much is taken back, and the step before it stands.
  const Score written = *score;
  Loudness last = heard.stereo;
  for (int step = 1; step <= kMostWidenings && heard.correlation > kDiskWidestCorrelation &&
                     StandsOnBothSides(written);
       ++step) {
    const double width = std::pow(kWidening, step);
    Spread(written, width, score);
    std::vector<uint8_t> wider = Write(*score, it);
    Heard now;
    if (wider.empty() || !Measure(wider, &now, error, true)) {
      if (wider.empty()) *error = "the song does not fit the module format";
      return false;
    }
    ++result->measurements;
    if (now.monoLoss > kDiskMonoLoss) {
      Spread(written, result->width, score);
      break;
    }
    heard = now;
    bytes = std::move(wider);
    result->width = width;
    result->widened = now.correlation;
    last = now.stereo;
  }
  const int spreading = result->measurements - 1;
  // The last measurement, the gain (dB) it was made at, and how fast the
  // loudness follows the gain there: 1 where the format applies it exactly;
  // less where an Extended Module's loudest notes have stopped growing, as a
  // second measurement tells. The peak never grows faster than the gain.
  double measuredAt = 0, slope = 1;
  for (;;) {
    const double step = std::min((kDiskLoudness - last.integrated) / slope,
                                 kDiskPeakCeiling - kPeakMargin - last.truePeak);
    score->gain = Gain(measuredAt + step);
    // Impulse Tracker's header volumes stop at their top.
    if (it) score->gain = std::min(score->gain, ExactGainLimit(*score, true));
    bytes = Write(*score, it);
    if (bytes.empty()) {
      *error = "the mastered song does not fit the module format";
      return false;
    }
    result->gainDb = Db(AppliedGain(*score, it));
    const double moved = result->gainDb - measuredAt;
    if (score->gain <= ExactGainLimit(*score, it)) {
      result->after = last;
      result->after.integrated += result->gainDb;
      result->after.truePeak += result->gainDb;
      break;
    }
    result->after = last;
    result->after.integrated += slope * moved;
    result->after.truePeak += moved;
    if (std::fabs(step) <= kCloseEnough || result->measurements - spreading >= kMostMeasurements) break;
    if (!Measure(bytes, &heard, error)) return false;
    const Loudness& now = heard.stereo;
    ++result->measurements;
    if (std::fabs(moved) > 0.01) slope = std::clamp((now.integrated - last.integrated) / moved, 0.2, 1.0);
    last = now;
    measuredAt = result->gainDb;
  }
  *module = std::move(bytes);
  return true;
}
