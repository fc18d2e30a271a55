/*
 * Mixes stereo audio down to mono and turns it into power spectra with FFTW. ForEachSpectrum does
 * the transform and hands every column to a callback, so a caller need not store them.
 * ComputeSpectrogram does store them, one after another in a flat array, which SpectralCentroid
 * later reads. The planner lock is the one thing that concurrent calls share.
 */
#include "tools/music/report/spectrogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace {

// FFTW's planner is not reentrant; running a plan of one's own is.
std::mutex& PlannerLock() {
  // A function-local static is initialised once even when several threads arrive together.
  static std::mutex lock;
  return lock;
}

}  // namespace

std::vector<float> Downmix(const Rendering& r, size_t from, size_t to) {
  // Clamping first lets the default SIZE_MAX mean the whole rendering. The test below keeps to -
  // from from wrapping round.
  to = std::min(to, r.frames());
  std::vector<float> mono;
  if (from >= to) return mono;
  mono.reserve(to - from);
  for (size_t i = from; i < to; ++i) mono.push_back((r.left[i] + r.right[i]) / 2);
  return mono;
}

bool ForEachSpectrum(const std::vector<float>& mono, int window, int hop,
                     const std::function<void(size_t column, const float* power)>& take) {
  if (window < 2 || hop < 1 || mono.size() < static_cast<size_t>(window)) return false;
  // Ten frames with a window of 4 and a hop of 3 give (10 - 4) / 3 + 1 = 3 columns, starting at 0,
  // 3 and 6.
  const size_t columns = (mono.size() - static_cast<size_t>(window)) / static_cast<size_t>(hop) + 1;
  const int bins = window / 2 + 1;
  double* in = fftw_alloc_real(static_cast<size_t>(window));
  fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(bins));
  fftw_plan plan;
  {
    std::lock_guard<std::mutex> hold(PlannerLock());
    plan = fftw_plan_dft_r2c_1d(window, in, out, FFTW_ESTIMATE);
  }
  std::vector<double> hann(static_cast<size_t>(window));
  double sum = 0;
  for (int i = 0; i < window; ++i) {
    hann[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * i / window);
    sum += hann[static_cast<size_t>(i)];
  }
  // A full-scale sine's bin holds half the window's sum.
  const double scale = 1.0 / (sum / 2 * sum / 2);
  std::vector<float> power(static_cast<size_t>(bins));
  for (size_t c = 0; c < columns; ++c) {
    const float* frames = mono.data() + c * static_cast<size_t>(hop);
    for (int i = 0; i < window; ++i) in[i] = frames[i] * hann[static_cast<size_t>(i)];
    fftw_execute(plan);
    for (int b = 0; b < bins; ++b)
      power[static_cast<size_t>(b)] = static_cast<float>((out[b][0] * out[b][0] + out[b][1] * out[b][1]) * scale);
    // The buffer is overwritten by the next column, so the callback must copy what it wants to
    // keep.
    take(c, power.data());
  }
  {
    std::lock_guard<std::mutex> hold(PlannerLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(in);
  fftw_free(out);
  return true;
}

Spectrogram ComputeSpectrogram(const std::vector<float>& mono, int rate, int window, int hop) {
  Spectrogram s;
  s.rate = rate;
  s.window = window;
  s.hop = hop;
  s.bins = window / 2 + 1;
  if (window >= 2 && hop >= 1 && mono.size() >= static_cast<size_t>(window))
    s.power.reserve(((mono.size() - static_cast<size_t>(window)) / static_cast<size_t>(hop) + 1) *
                    static_cast<size_t>(s.bins));
  ForEachSpectrum(mono, window, hop, [&s](size_t c, const float* power) {
    // Relies on the columns arriving in order from 0; the reserve above spares reallocations.
    s.power.resize((c + 1) * static_cast<size_t>(s.bins));
    std::copy(power, power + s.bins, s.power.begin() + static_cast<std::ptrdiff_t>(c * static_cast<size_t>(s.bins)));
  });
  return s;
}

double SpectralCentroid(const Spectrogram& s, const std::vector<std::pair<size_t, size_t>>& ranges) {
  double weighted = 0, total = 0;
  for (size_t c = 0; c < s.columns(); ++c) {
    // A column belongs to a range by its middle frame, so its window may reach past the range's
    // ends.
    const size_t middle = c * static_cast<size_t>(s.hop) + static_cast<size_t>(s.window) / 2;
    const bool inside = std::any_of(ranges.begin(), ranges.end(), [middle](const std::pair<size_t, size_t>& r) {
      return middle >= r.first && middle < r.second;
    });
    if (!inside) continue;
    const float* column = s.column(c);
    // Bin 0 is the constant offset, not a pitch, and would only pull the mean down.
    for (int b = 1; b < s.bins; ++b) {
      weighted += column[b] * b * s.binHz();
      total += column[b];
    }
  }
  return total > 0 ? weighted / total : 0;
}
