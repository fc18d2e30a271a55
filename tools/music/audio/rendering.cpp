/*
 * Renders a module to stereo float samples with libopenmpt and measures the result. RenderModule
 * fills a Rendering, and the measuring functions only read it, so one rendering can serve several
 * measurements. They take half-open frame ranges, cut the end to what was rendered and give a
 * fixed neutral result for an empty range. LoopLevelChange uses both halves: it renders one extra
 * pass and compares the levels on either side of passFrames.
 */
#include "tools/music/audio/rendering.h"

#include <ebur128.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

namespace {

void DropLog(const char* /*message*/, void* /*user*/) {}
// Tells libopenmpt neither to log nor to store an error, so a failed load shows only as the null
// module RenderModule tests for.
int DropError(int /*error*/, void* /*user*/) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

// Finite, where the logarithm of zero would be minus infinity: the difference of two silent levels
// is then 0 and not NaN.
constexpr double kSilence = -1e9;

// Frames rendered between two looks at the order position: 10 ms.
constexpr size_t kChunkFrames = kRenderRate / 100;

}  // namespace

bool RenderModule(const std::vector<uint8_t>& module, int repeats, double maxSeconds, Rendering* out,
                  std::string* error) {
  *out = Rendering();
  openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), DropLog, nullptr,
                                                           DropError, nullptr, nullptr, nullptr, nullptr);
  if (!mod) {
    *error = "libopenmpt cannot load the module";
    return false;
  }
  // The player's settings: the repeat count asked here, libopenmpt's own
  // volume ramping (the load flags ask for it), everything else its default.
  openmpt_module_set_repeat_count(mod, repeats);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
  const int orders = openmpt_module_get_num_orders(mod);
  out->passFrames = std::lround(openmpt_module_get_duration_seconds(mod) * kRenderRate);
  out->orderStarts.assign(static_cast<size_t>(std::max(orders, 0)), -1);
  const size_t limit = static_cast<size_t>(maxSeconds * kRenderRate);
  std::vector<float> chunk(kChunkFrames * 2);
  while (out->frames() < limit) {
    // Read before rendering, because the read below moves the play position on.
    const int order = openmpt_module_get_current_order(mod);
    const size_t got = openmpt_module_read_interleaved_float_stereo(mod, kRenderRate, kChunkFrames, chunk.data());
    if (got == 0) break;
    // Only the first visit counts, so a repeat pass leaves the entry alone. Starts fall on chunk
    // boundaries, 441 frames apart: an order that begins at frame 1000 is noted at the next look,
    // frame 1323.
    if (order >= 0 && order < orders && out->orderStarts[static_cast<size_t>(order)] < 0)
      out->orderStarts[static_cast<size_t>(order)] = static_cast<long>(out->frames());
    for (size_t i = 0; i < got; ++i) {
      out->left.push_back(chunk[2 * i]);
      out->right.push_back(chunk[2 * i + 1]);
    }
  }
  openmpt_module_destroy(mod);
  return true;
}

Loudness MeasureLoudness(const Rendering& r, size_t from, size_t to, bool mono) {
  Loudness result;
  to = std::min(to, r.frames());
  if (from >= to) return result;
  ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(r.rate),
                                   EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
  if (!st) return result;
  std::vector<float> frames;
  constexpr size_t kBlock = 4096;
  // The samples are interleaved block by block, which spares a second copy of the whole song:
  // 10000 frames go in as 4096, 4096 and 1808.
  for (size_t at = from; at < to; at += kBlock) {
    const size_t n = std::min(kBlock, to - at);
    frames.resize(n * 2);
    for (size_t i = 0; i < n; ++i) {
      const float l = r.left[at + i], rr = r.right[at + i];
      frames[2 * i] = mono ? (l + rr) / 2 : l;
      frames[2 * i + 1] = mono ? (l + rr) / 2 : rr;
    }
    ebur128_add_frames_float(st, frames.data(), n);
  }
  double value = 0;
  // Silence gives minus infinity here; the finite test then keeps the default from Loudness.
  if (ebur128_loudness_global(st, &value) == EBUR128_SUCCESS && std::isfinite(value)) result.integrated = value;
  if (ebur128_loudness_range(st, &value) == EBUR128_SUCCESS && std::isfinite(value)) result.range = value;
  double peak = 0;
  for (unsigned channel = 0; channel < 2; ++channel) {
    double p = 0;
    if (ebur128_true_peak(st, channel, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
  }
  if (peak > 0) result.truePeak = 20 * std::log10(peak);
  ebur128_destroy(&st);
  return result;
}

double Correlation(const Rendering& r, size_t from, size_t to) {
  to = std::min(to, r.frames());
  if (from >= to) return 1;
  const double n = static_cast<double>(to - from);
  double ml = 0, mr = 0;
  for (size_t i = from; i < to; ++i) {
    ml += r.left[i];
    mr += r.right[i];
  }
  ml /= n;
  mr /= n;
  double lr = 0, ll = 0, rr = 0;
  for (size_t i = from; i < to; ++i) {
    const double l = r.left[i] - ml, q = r.right[i] - mr;
    lr += l * q;
    ll += l * l;
    rr += q * q;
  }
  // A channel that never varies has no correlation to compute; returning here also keeps the
  // division below from being by zero.
  if (ll <= 0 || rr <= 0) return 1;
  return lr / std::sqrt(ll * rr);
}

double RmsDb(const Rendering& r, size_t from, size_t to) {
  to = std::min(to, r.frames());
  if (from >= to) return kSilence;
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(r.left[i]) * r.left[i] + double(r.right[i]) * r.right[i];
  // The mean is over the samples of both channels, hence the 2. A full-scale sine in both has a
  // mean square of 0.5, which gives -3.01 dB.
  const double mean = sum / (2.0 * static_cast<double>(to - from));
  return mean > 0 ? 10 * std::log10(mean) : kSilence;
}

bool LoopLevelChange(const std::vector<uint8_t>& module, double* db, std::string* error) {
  constexpr double kSide = 2.0;
  Rendering r;
  if (!RenderModule(module, 1, 1e9, &r, error)) return false;
  const size_t side = static_cast<size_t>(kSide * r.rate);
  const size_t loop = static_cast<size_t>(r.passFrames);
  // Both windows must lie inside the rendering. At 44100 Hz a side is 88200 frames, so a pass of
  // 3000000 frames needs at least 3088200 rendered.
  if (loop < side || loop + side > r.frames()) {
    *error = "the song is too short to measure its loop";
    return false;
  }
  *db = RmsDb(r, loop, loop + side) - RmsDb(r, loop - side, loop);
  return true;
}
