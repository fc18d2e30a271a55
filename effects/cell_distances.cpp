#include "effects/cell_distances.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARTOK_X86_PATHS 1
#include <immintrin.h>
#endif

namespace {

// Squared wrapped differences of every column (and row) to each point's
// column (and row), 256 per point: dx and dy are at most 128, so every
// squared distance fits in 16 bits.
struct AxisSquares {
  const uint16_t* dx2;
  const uint16_t* dy2;
};

void ScalarRows(uint16_t* squared, int n, AxisSquares axes) {
  for (int y = 0; y < kTextureSide; ++y) {
    uint16_t* row = squared + kTextureSide * y;
    for (int x = 0; x < kTextureSide; ++x) row[x] = 0xFFFF;
    for (int i = 0; i < n; ++i) {
      const uint16_t dy = axes.dy2[kTextureSide * i + y];
      const uint16_t* dx = axes.dx2 + kTextureSide * i;
      for (int x = 0; x < kTextureSide; ++x) {
        const uint16_t d = static_cast<uint16_t>(dx[x] + dy);
        if (d < row[x]) row[x] = d;
      }
    }
  }
}

#if VARTOK_X86_PATHS
// Sixteen pixels a step; half a row's minima stay in registers while the
// points go by.
__attribute__((target("avx2"))) void Avx2Rows(uint16_t* squared, int n, AxisSquares axes) {
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; x += 128) {
      __m256i best[8];
#pragma GCC unroll 8
      for (__m256i& b : best) b = _mm256_set1_epi16(-1);
      for (int i = 0; i < n; ++i) {
        const __m256i dy = _mm256_set1_epi16(static_cast<int16_t>(axes.dy2[kTextureSide * i + y]));
        const __m256i* dx = reinterpret_cast<const __m256i*>(axes.dx2 + kTextureSide * i + x);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k)
          best[k] = _mm256_min_epu16(best[k], _mm256_add_epi16(_mm256_loadu_si256(dx + k), dy));
      }
      __m256i* out = reinterpret_cast<__m256i*>(squared + kTextureSide * y + x);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) _mm256_storeu_si256(out + k, best[k]);
    }
  }
}
#endif

// min(255, truncate(k x sqrt(d2))), the expression of Cells.
int CellLevel(int k, int d2) {
  const int v = static_cast<int>(k * std::sqrt(static_cast<double>(d2)));
  return v > 255 ? 255 : v;
}

}  // namespace

void NearestSquaredDistances(uint16_t* squared, const int* px, const int* py, int n, bool vectors) {
  uint16_t* squares = static_cast<uint16_t*>(std::malloc(2 * kTextureSide * n * sizeof(uint16_t)));
  uint16_t* dx2 = squares;
  uint16_t* dy2 = squares + kTextureSide * n;
  for (int i = 0; i < n; ++i) {
    for (int at = 0; at < kTextureSide; ++at) {
      const int dx = WrappedDelta(at, px[i]), dy = WrappedDelta(at, py[i]);
      dx2[kTextureSide * i + at] = static_cast<uint16_t>(dx * dx);
      dy2[kTextureSide * i + at] = static_cast<uint16_t>(dy * dy);
    }
  }
  const AxisSquares axes{dx2, dy2};
#if VARTOK_X86_PATHS
  if (vectors && __builtin_cpu_supports("avx2")) Avx2Rows(squared, n, axes);
  else ScalarRows(squared, n, axes);
#else
  (void)vectors;
  ScalarRows(squared, n, axes);
#endif
  std::free(squares);
}

void CellLevels(uint8_t* level, int k) {
  // The level never falls as d2 grows (sqrt and the product round
  // monotonically), so the table is 256 runs: find where each level starts by
  // bisection with the very expression of Cells, then fill the runs.
  int start = 0;
  for (int v = 0; v <= 255 && start <= kMaxSquaredDistance; ++v) {
    int lo = start, hi = kMaxSquaredDistance + 1;  // first d2 whose level exceeds v
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (CellLevel(k, mid) > v) hi = mid;
      else lo = mid + 1;
    }
    std::memset(level + start, v, static_cast<size_t>(lo - start));
    start = lo;
  }
}

void CellsFromSquaredDistances(uint8_t* channel, const uint16_t* squared, int a) {
  uint8_t level[kMaxSquaredDistance + 1];
  CellLevels(level, (4 * a) / 64);
  for (int p = 0; p < kTexels; ++p) channel[4 * p] = level[squared[p]];
}
