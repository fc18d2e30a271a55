#include "tools/music/master/mastering.h"

#include <algorithm>
#include <cmath>

#include "tools/music/score/translation.h"

namespace {

constexpr double kPeakMargin = 0.1;   // dB kept under the ceiling
constexpr double kCloseEnough = 0.2;  // LU from the target that needs no further step
constexpr int kMostMeasurements = 3;

double Db(double gain) { return 20 * std::log10(gain); }
double Gain(double db) { return std::pow(10.0, db / 20); }

std::vector<uint8_t> Write(const Score& score, bool it) { return it ? ScoreToIt(score) : ScoreToXm(score); }

bool Measure(const std::vector<uint8_t>& module, Loudness* out, std::string* error) {
  Rendering r;
  if (!RenderModule(module, 0, 1e9, &r, error)) return false;
  *out = MeasureLoudness(r);
  if (out->integrated < -100) {
    *error = "the song is silent";
    return false;
  }
  return true;
}

}  // namespace

bool MasterScore(Score* score, bool it, std::vector<uint8_t>* module, Mastering* result, std::string* error) {
  *result = Mastering();
  score->gain = 1.0;
  std::vector<uint8_t> bytes = Write(*score, it);
  if (bytes.empty() || !Measure(bytes, &result->before, error)) {
    if (bytes.empty()) *error = "the song does not fit the module format";
    return false;
  }
  result->measurements = 1;
  // The last measurement, the gain (dB) it was made at, and how fast the
  // loudness follows the gain there: 1 where the format applies it exactly;
  // less where an Extended Module's loudest notes have stopped growing, as a
  // second measurement tells. The peak never grows faster than the gain.
  Loudness last = result->before;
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
      result->after = result->before;
      result->after.integrated += result->gainDb;
      result->after.truePeak += result->gainDb;
      break;
    }
    result->after = last;
    result->after.integrated += slope * moved;
    result->after.truePeak += moved;
    if (std::fabs(step) <= kCloseEnough || result->measurements >= kMostMeasurements) break;
    Loudness now;
    if (!Measure(bytes, &now, error)) return false;
    ++result->measurements;
    if (std::fabs(moved) > 0.01) slope = std::clamp((now.integrated - last.integrated) / moved, 0.2, 1.0);
    last = now;
    measuredAt = result->gainDb;
  }
  *module = std::move(bytes);
  return true;
}
