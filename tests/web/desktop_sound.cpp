// desktop_sound MODULE PAGE: holds the web page's rendering of a module
// against the desktop's. PAGE is what the page's audio worklet played from the
// module's start, 44.1 kHz stereo as interleaved 32-bit floats; the desktop's
// is rendered here for as many frames with the desktop sound library's
// settings (16-bit stereo at 44.1 kHz, repeated for ever, libopenmpt's own
// volume ramping). Prints one line of JSON:
//
//   {"frames": N, "left": r, "right": r, "page": LUFS, "desktop": LUFS}
//
// left and right are the correlations of the two renderings' RMS envelopes
// (50 ms windows), a channel at a time; page and desktop their integrated
// loudness (EBU R128). Exit status 1 when a file cannot be read or the module
// does not load, 2 on a wrong command line.
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/music/audio/rendering.h"

namespace {

constexpr char kUsage[] = "usage: desktop_sound MODULE PAGE\n";
constexpr size_t kWindow = kRenderRate / 20;  // 50 ms
constexpr size_t kBlock = 1024;               // frames a device callback asks for

void DropLog(const char* /*message*/, void* /*user*/) {}
int DropError(int /*error*/, void* /*user*/) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

// The module as the desktop's device hears it: 16-bit frames, a block at
// a time.
bool RenderAsDesktop(const std::vector<uint8_t>& module, size_t frames, Rendering* out) {
  openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), DropLog, nullptr,
                                                           DropError, nullptr, nullptr, nullptr, nullptr);
  if (mod == nullptr) return false;
  openmpt_module_set_repeat_count(mod, -1);
  openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, -1);
  std::vector<int16_t> block(kBlock * 2);
  while (out->frames() < frames) {
    const size_t got = openmpt_module_read_interleaved_stereo(mod, kRenderRate, kBlock, block.data());
    if (got == 0) break;
    for (size_t i = 0; i < got && out->frames() < frames; ++i) {
      out->left.push_back(block[2 * i] / 32768.0f);
      out->right.push_back(block[2 * i + 1] / 32768.0f);
    }
  }
  openmpt_module_destroy(mod);
  return true;
}

std::vector<double> Envelope(const std::vector<float>& channel) {
  std::vector<double> rms;
  for (size_t at = 0; at + kWindow <= channel.size(); at += kWindow) {
    double sum = 0;
    for (size_t i = at; i < at + kWindow; ++i) sum += double(channel[i]) * channel[i];
    rms.push_back(std::sqrt(sum / kWindow));
  }
  return rms;
}

// Pearson's correlation; 1 when both are flat and equal, 0 when one is flat.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= n;
  mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  if (aa == 0 || bb == 0) return aa == bb && ma == mb ? 1 : 0;
  return ab / std::sqrt(aa * bb);
}

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  std::vector<uint8_t> module, played;
  std::string error;
  for (auto [path, bytes] : {std::pair{argv[1], &module}, std::pair{argv[2], &played}}) {
    if (!ReadWholeFile(path, bytes, &error)) {
      std::fprintf(stderr, "desktop_sound: %s\n", error.c_str());
      return kExitFailure;
    }
  }
  if (played.size() % 8 != 0) {
    std::fprintf(stderr, "desktop_sound: %s is not whole stereo float frames\n", argv[2]);
    return kExitFailure;
  }
  Rendering page;
  for (size_t at = 0; at < played.size(); at += 8) {
    float frame[2];
    std::memcpy(frame, played.data() + at, sizeof frame);
    page.left.push_back(frame[0]);
    page.right.push_back(frame[1]);
  }
  Rendering desktop;
  if (!RenderAsDesktop(module, page.frames(), &desktop)) {
    std::fprintf(stderr, "desktop_sound: libopenmpt cannot load %s\n", argv[1]);
    return kExitFailure;
  }
  std::printf("{\"frames\": %zu, \"left\": %.6f, \"right\": %.6f, \"page\": %.3f, \"desktop\": %.3f}\n",
              page.frames(), Correlation(Envelope(page.left), Envelope(desktop.left)),
              Correlation(Envelope(page.right), Envelope(desktop.right)), MeasureLoudness(page).integrated,
              MeasureLoudness(desktop).integrated);
  return kExitSuccess;
}
