// The disk's own costs on the built data.dat: expanding the pack, the 34
// lookups of start-up, the whole start-up with the real sound library
// (headless: a recording host and SDL's dummy audio driver), one redraw of
// both track panels and one tick of the credits scroller.
//
// The pack lies in VARTOK_OUT when that is set, else in the folder the build
// wrote it to. The pack reader's diagnostic lines go to /dev/null.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "pack/qp.h"
#include "platform/sound/soundlib.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"
#include "render/font.h"
#include "tests/support/recording_host.h"
#include "tools/common/usage.h"

namespace {

std::string PackPath() {
  const char* out = std::getenv("VARTOK_OUT");
  return std::string(out ? out : VARTOK_OUT_DIR) + "/data.dat";
}

// The pack in mode 2: expanded into an anonymous temporary file, signature
// checked, and closed again (which removes the expansion).
void BM_PackExpand(benchmark::State& state) {
  const std::string path = PackPath();
  for (auto _ : state) {
    qp pack(path.c_str(), 2);
    benchmark::DoNotOptimize(pack.Count);
  }
}
BENCHMARK(BM_PackExpand)->Unit(benchmark::kMillisecond);

// The 34 lookups of start-up on one open pack: the 31 modules into the
// staging buffer, then the font, the mask and the logo into buffers of the
// program's sizes. Each lookup walks the pack from its first entry.
void BM_PackLookups(benchmark::State& state) {
  FillCatalogueTexts();
  qp pack(PackPath().c_str(), 2);
  std::vector<uint8_t> staging(kStagingBytes), font(kFontBytes), mask(kMaskBytes), logo(kLogoBytes);
  for (auto _ : state) {
    int found = 0;
    for (int row = 0; row < kTrackCount; ++row)
      found += pack.ReadEntry(Catalogue[row].EntryName, staging.data(), kStagingBytes);
    found += pack.ReadEntry("font2.raw", font.data(), kFontBytes);
    found += pack.ReadEntry("mask.raw", mask.data(), kMaskBytes);
    found += pack.ReadEntry("logo.tga", logo.data(), kLogoBytes);
    if (found != kTrackCount + 3) {
      state.SkipWithError("an entry of the disk is missing from the pack");
      break;
    }
    benchmark::DoNotOptimize(staging.data());
  }
}
BENCHMARK(BM_PackLookups)->Unit(benchmark::kMillisecond);

// A main window started on the built pack with the real sound library; the
// destructor ends it the way the quit button does.
struct StartedDisk {
  RecordingHost host;
  std::unique_ptr<TApplication> app;
  TForm1* form = nullptr;

  // False when start-up reported a failure.
  bool Start() {
    PackFolder = VARTOK_OUT_DIR;
    if (const char* out = std::getenv("VARTOK_OUT")) PackFolder = out;
    Audio = &SoundLibrary();
    app = std::make_unique<TApplication>(&host);
    form = Form1 = app->CreateForm<TForm1>();
    return host.boxes.empty() && MusicHandle != 0;
  }
  ~StartedDisk() {
    if (form) form->HotImage6Click(form);
    app.reset();
    Form1 = nullptr;
  }
};

// Start-up up to the first sound: the form's design, the lookup tables, the
// pack expanded and read, the first module loaded and played, the textures
// and the surfaces. The ending (library closed, modules given back) is left
// out of the time.
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    auto disk = std::make_unique<StartedDisk>();
    if (!disk->Start()) {
      state.SkipWithError(disk->host.boxes.empty() ? "no module playing" : disk->host.boxes[0].text.c_str());
      break;
    }
    state.PauseTiming();
    disk.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

// Both panels of the current track drawn and put on the window.
void BM_RedrawTrackPanels(benchmark::State& state) {
  StartedDisk disk;
  if (!disk.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  for (auto _ : state) disk.form->RedrawTrackPanels();
}
BENCHMARK(BM_RedrawTrackPanels)->Unit(benchmark::kMicrosecond);

// One tick of the credits scroller: the next line drawn and shown.
void BM_ScrollerTick(benchmark::State& state) {
  StartedDisk disk;
  if (!disk.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  for (auto _ : state) disk.form->scrolltimerTimer(disk.form->scrolltimer);
}
BENCHMARK(BM_ScrollerTick)->Unit(benchmark::kMicrosecond);

constexpr char kUsage[] = "usage: vartok_bench [--benchmark_FLAG=VALUE...]\n";

// --help: the usage, Google Benchmark's flags, then the exit statuses.
void PrintBenchHelp() {
  std::fputs(kUsage, stdout);
  std::fputs("Google Benchmark's flags:\n", stdout);
  benchmark::PrintDefaultHelp();
  std::fputs(kExitStatuses, stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Headless: no sound card and no screen are needed.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Every lookup prints a line per name it compares.
  FILE* quiet = std::fopen("/dev/null", "w");
  if (quiet) PackLog = quiet;

  // Google Benchmark answers --help itself, with the printer given, and ends
  // with 0.
  benchmark::Initialize(&argc, argv, PrintBenchHelp);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return UsageError(kUsage);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  PackLog = stdout;
  if (quiet) std::fclose(quiet);
  return 0;
}
