/*
 * Measures what a mono recording sounds like and how much of it recurs. MelBands must run first:
 * it turns samples into band levels in dB, kMelBands to a frame, laid end to end in one array.
 * TimbreOf averages that array into a profile and a spread, and TimbreDistance compares two such
 * results. LiteralRepetition reads the same array but keeps the time order, sliding windows of
 * frames over earlier ones.
 */
#include "tools/music/report/timbre.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "tools/music/report/spectrogram.h"

namespace {

constexpr double kLowHz = 40, kHighHz = 16000;
constexpr double kFloorDb = -120;
constexpr double kHeardBelowLoudestDb = 50;
constexpr double kKeptBelowLoudestDb = 40;
constexpr double kRepeatWindowSeconds = 4;
constexpr double kRepeatDb = 2;

double Mel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double Hz(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

// A band's triangle over the FFT's bins.
struct Band {
  int firstBin = 0;
  std::vector<float> weight;
};

// Takes kMelBands + 2 edges evenly spaced in mel; band b rises from edge b to edge b + 1 and falls
// to edge b + 2.
std::vector<Band> MelFilters(int rate) {
  const double binHz = static_cast<double>(rate) / kMelWindow;
  const int bins = kMelWindow / 2 + 1;
  std::vector<double> edge(kMelBands + 2);
  for (int i = 0; i < kMelBands + 2; ++i)
    edge[static_cast<size_t>(i)] = Hz(Mel(kLowHz) + (Mel(kHighHz) - Mel(kLowHz)) * i / (kMelBands + 1));
  std::vector<Band> bands(kMelBands);
  for (int b = 0; b < kMelBands; ++b) {
    const double low = edge[static_cast<size_t>(b)], mid = edge[static_cast<size_t>(b) + 1],
                 high = edge[static_cast<size_t>(b) + 2];
    Band& band = bands[static_cast<size_t>(b)];
    // Rounding up starts at the first bin not below the low edge, so no weight is negative: at
    // 44100 Hz a bin is about 10.77 Hz wide, and 40 Hz gives bin 4.
    band.firstBin = std::max(0, static_cast<int>(std::ceil(low / binHz)));
    for (int k = band.firstBin; k < bins && k * binHz < high; ++k) {
      const double f = k * binHz;
      band.weight.push_back(static_cast<float>(f <= mid ? (f - low) / (mid - low) : (high - f) / (high - mid)));
    }
    // A band narrower than a bin still hears the bin nearest its centre.
    if (std::all_of(band.weight.begin(), band.weight.end(), [](float w) { return w <= 0; })) {
      // An empty weight list passes the test too, so at low rates a band centred above half the
      // rate reads the last bin.
      band.firstBin = std::min(bins - 1, static_cast<int>(std::lround(mid / binHz)));
      band.weight.assign(1, 1.0f);
    }
  }
  return bands;
}

// Decibels can't be added, so each level is turned back into power first: two bands at -20 dB give
// 0.02, about -17 dB.
double PowerOf(const float* frame) {
  double p = 0;
  for (int b = 0; b < kMelBands; ++b) p += std::pow(10.0, frame[b] / 10.0);
  return p;
}

}  // namespace

MelFrames MelBands(const std::vector<float>& mono, int rate) {
  MelFrames m;
  m.rate = rate;
  const std::vector<Band> bands = MelFilters(rate);
  ForEachSpectrum(mono, kMelWindow, kMelHop, [&](size_t, const float* power) {
    for (const Band& band : bands) {
      double p = 0;
      for (size_t k = 0; k < band.weight.size(); ++k) p += band.weight[k] * power[static_cast<size_t>(band.firstBin) + k];
      m.db.push_back(static_cast<float>(std::max(kFloorDb, 10 * std::log10(std::max(p, 1e-30)))));
    }
  });
  // What lies far below the song's loudest band is not heard under it.
  const float loudest = m.db.empty() ? 0.0f : *std::max_element(m.db.begin(), m.db.end());
  // This needs a second pass, as the loudest band is known only at the end. Silence stays at -120
  // dB, which TimbreOf tests for.
  for (float& v : m.db) v = std::max(v, loudest - static_cast<float>(kHeardBelowLoudestDb));
  return m;
}

Timbre TimbreOf(const MelFrames& m) {
  Timbre t;
  if (std::all_of(m.db.begin(), m.db.end(), [](float v) { return v <= kFloorDb; })) return t;
  double loudest = 0;
  for (size_t f = 0; f < m.frames(); ++f) loudest = std::max(loudest, PowerOf(m.frame(f)));
  if (loudest <= 0) return t;
  // 40 dB down is a ten-thousandth of the power. The loudest frame passes its own threshold, so
  // kept is at least 1 when it divides below.
  const double keep = loudest * std::pow(10.0, -kKeptBelowLoudestDb / 10);
  std::vector<double> sum(kMelBands, 0.0), squares(kMelBands, 0.0);
  size_t kept = 0;
  for (size_t f = 0; f < m.frames(); ++f) {
    if (PowerOf(m.frame(f)) < keep) continue;
    ++kept;
    for (int b = 0; b < kMelBands; ++b) {
      sum[static_cast<size_t>(b)] += m.frame(f)[b];
      squares[static_cast<size_t>(b)] += static_cast<double>(m.frame(f)[b]) * m.frame(f)[b];
    }
  }
  t.profile.resize(kMelBands);
  t.spread.resize(kMelBands);
  double overBands = 0;
  for (int b = 0; b < kMelBands; ++b) {
    const double mean = sum[static_cast<size_t>(b)] / kept;
    t.profile[static_cast<size_t>(b)] = mean;
    // The variance is the mean square minus the squared mean; rounding can push it just under
    // zero, which the square root must not see.
    t.spread[static_cast<size_t>(b)] = std::sqrt(std::max(0.0, squares[static_cast<size_t>(b)] / kept - mean * mean));
    overBands += mean / kMelBands;
  }
  for (double& p : t.profile) p -= overBands;
  return t;
}

double TimbreDistance(const Timbre& a, const Timbre& b) {
  // A silent song has an empty profile, and its distance to anything is infinite, another silent
  // song included.
  if (a.profile.size() != b.profile.size() || a.profile.empty()) return std::numeric_limits<double>::infinity();
  double profile = 0, spread = 0;
  for (size_t i = 0; i < a.profile.size(); ++i) {
    profile += std::fabs(a.profile[i] - b.profile[i]);
    spread += std::fabs(a.spread[i] - b.spread[i]);
  }
  return (profile + spread) / static_cast<double>(a.profile.size());
}

double LiteralRepetition(const MelFrames& m) {
  const long n = static_cast<long>(m.frames());
  const long w = std::lround(kRepeatWindowSeconds * m.rate / kMelHop);
  if (w < 1 || n < 2 * w) return 0;
  // Levels in hundredths of a dB: the band differences add up as integers,
  // which the compiler runs many at a time.
  std::vector<int16_t> level(m.db.size());
  for (size_t i = 0; i < m.db.size(); ++i) level[i] = static_cast<int16_t>(std::lround(m.db[i] * 100));
  // For each window start, the least difference from a window that began at
  // least w frames before it, found lag by lag: at lag L the frame
  // differences d[t] (frame t against t - L) summed over a running window.
  std::vector<double> best(static_cast<size_t>(n - w + 1), std::numeric_limits<double>::infinity());
  std::vector<int32_t> d(static_cast<size_t>(n));
  // Starting at lag w keeps the two windows from overlapping. Starts below w keep their infinite
  // best, so the song's opening never counts as repeated.
  for (long lag = w; lag + w <= n; ++lag) {
    for (long t = lag; t < n; ++t) {
      const int16_t* x = level.data() + t * kMelBands;
      const int16_t* y = x - lag * kMelBands;
      int32_t sum = 0;
      for (int b = 0; b < kMelBands; ++b) sum += std::abs(x[b] - y[b]);
      d[static_cast<size_t>(t)] = sum;
    }
    int64_t window = 0;
    for (long t = lag; t < lag + w; ++t) window += d[static_cast<size_t>(t)];
    for (long s = lag;; ++s) {
      best[static_cast<size_t>(s)] = std::min(best[static_cast<size_t>(s)], static_cast<double>(window));
      // Leaves before the slide, which would read d one past its end. Entries of d below lag are
      // left from earlier lags and are not read.
      if (s + w >= n) break;
      window += d[static_cast<size_t>(s + w)] - d[static_cast<size_t>(s)];
    }
  }
  // The threshold is scaled to match the unaveraged sums: with w = 172 it is 2 * 100 * 64 * 172 =
  // 2201600.
  const double threshold = kRepeatDb * 100 * kMelBands * static_cast<double>(w);
  long repeated = 0;
  for (long t = 0; t < n; ++t) {
    const long start = std::clamp(t - w / 2, 0L, n - w);
    repeated += best[static_cast<size_t>(start)] < threshold;
  }
  return static_cast<double>(repeated) / static_cast<double>(n);
}
