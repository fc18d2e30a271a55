// The effect's costs: the lookup tables, the two textures (fast against the
// plain Cells), and one rotozoom frame (each drawing path against the plain
// per-pixel loop). per_pixel is the time of one frame over its 42,000 pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effects/rotozoom.h"
#include "effects/tables.h"
#include "effects/textures.h"

namespace {

constexpr uint32_t kSharedStateAtTextures = 22695478;
constexpr int kFramePixels = kEffectWidth * kEffectRows;

void BM_BuildLookupTables(benchmark::State& state) {
  for (auto _ : state) {
    BuildLookupTables();
    benchmark::DoNotOptimize(CosTable);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BuildLookupTables);

template <void (*Generate)(uint32_t*, uint32_t*)>
void BM_Textures(benchmark::State& state) {
  std::vector<uint32_t> t0(kTexels), t1(kTexels);
  for (auto _ : state) {
    SetSharedRandomState(kSharedStateAtTextures);
    Generate(t0.data(), t1.data());
    benchmark::DoNotOptimize(t0.data());
    benchmark::DoNotOptimize(t1.data());
  }
}
BENCHMARK(BM_Textures<GenerateTexturesInto>)->Name("BM_TexturesFast")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Textures<GenerateTexturesReference>)->Name("BM_TexturesReference")->Unit(benchmark::kMillisecond);

// Arguments: path (-1 the plain loop, -2 the dispatching DrawRotozoom, else
// one RotozoomPath), angle index, zoom index. Angle 64 turns the view by a
// quarter, so that a screen row walks down a texture column; angle 200 is
// near the three-quarter turn.
void BM_Frame(benchmark::State& state) {
  static std::vector<uint32_t> plain(kTexels), laid(kRotozoomTexels);
  static bool ready = false;
  if (!ready) {
    BuildLookupTables();
    std::vector<uint32_t> other(kTexels);
    SetSharedRandomState(kSharedStateAtTextures);
    GenerateTexturesInto(plain.data(), other.data());
    PrepareRotozoomTexture(plain.data(), laid.data());
    ready = true;
  }
  const int path = static_cast<int>(state.range(0));
  const int j = static_cast<int>(state.range(1));
  const int m = static_cast<int>(state.range(2));
  if (path >= 0 && !RotozoomPathAvailable(static_cast<RotozoomPath>(path))) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  std::vector<uint32_t> surface(kEffectWidth * kEffectHeight);
  const int32_t C = CosTable[j], S = SinTable[j], Z = ZoomTable[m];
  for (auto _ : state) {
    if (path == -1) DrawRotozoomReference(surface.data(), plain.data(), C, S, Z);
    else if (path == -2) DrawRotozoom(surface.data(), laid.data(), C, S, Z);
    else DrawRotozoomWith(static_cast<RotozoomPath>(path), surface.data(), laid.data(), C, S, Z);
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
  // Pixels per second, inverted: the time of one pixel, shown with its unit.
  state.counters["per_pixel"] =
      benchmark::Counter(kFramePixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void FrameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"path", "angle", "zoom"});
  for (int path : {-1, -2})
    for (int angle : {0, 64, 200})
      for (int zoom : {0, 63, 127}) b->Args({path, angle, zoom});
  for (int path : {int{kRotozoomPortable}, int{kRotozoomAvx2}, int{kRotozoomAvx512}})
    for (int zoom : {0, 63, 127}) b->Args({path, 64, zoom});
}
BENCHMARK(BM_Frame)->Apply(FrameArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
