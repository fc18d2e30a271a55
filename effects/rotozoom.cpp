#include "effects/rotozoom.h"

#include <cstdlib>
#include <cstring>

#include "effects/tables.h"
#include "effects/textures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VARTOK_X86_PATHS 1
#include <immintrin.h>
#endif

// Every shift right by 10 below is of a signed 32-bit value: g++ and clang
// shift signed values arithmetically, rounding toward minus infinity
// ((-1 x 1023) >> 10 is -1, not 0), and the vector paths use the arithmetic
// shifts (srai) for the same result. Each product is shifted on its own;
// shifting sums instead changes the picture.

uint32_t* RotozoomTexture0 = nullptr;
uint32_t* RotozoomTexture1 = nullptr;

void PrepareRotozoomTexture(const uint32_t* texture, uint32_t* rotozoomTexture) {
  for (int y = 0; y < kTextureSide; ++y) {
    uint32_t* row = rotozoomTexture + kRotozoomPitch * y;
    std::memcpy(row, texture + kTextureSide * y, kTextureSide * sizeof(uint32_t));
    std::memset(row + kTextureSide, 0, (kRotozoomPitch - kTextureSide) * sizeof(uint32_t));
  }
}

void PrepareRotozoomTextures() {
  const size_t bytes = kRotozoomTexels * sizeof(uint32_t);
  if (RotozoomTexture0 == nullptr) RotozoomTexture0 = static_cast<uint32_t*>(std::malloc(bytes));
  if (RotozoomTexture1 == nullptr) RotozoomTexture1 = static_cast<uint32_t*>(std::malloc(bytes));
  PrepareRotozoomTexture(Texture0, RotozoomTexture0);
  PrepareRotozoomTexture(Texture1, RotozoomTexture1);
}

int AngleIndexForCounter(int32_t counter) { return 255 - (counter & 0x7F); }

int ZoomIndexForLevel(uint32_t level) {
  const uint32_t mean = ((level & 0xFFFF) + (level >> 16)) / 2;
  return mean > 127 ? 127 : static_cast<int>(mean);
}

void DrawRotozoomReference(uint32_t* surfaceBits, const uint32_t* texture, int32_t C, int32_t S,
                           int32_t Z) {
  for (int32_t y = -75; y <= 74; ++y) {
    const int32_t ys = (y * S) >> 10;
    const int32_t yc = (y * C) >> 10;
    const int32_t r = y + 75;
    for (int32_t x = -140; x <= 139; ++x) {
      const int32_t u = ((x * C) >> 10) - ys;
      const int32_t v = ((x * S) >> 10) + yc;
      // The column part is not wrapped by itself: overflow carries into the
      // next or previous texture row.
      const int32_t t = ((u * Z) >> 10) + 256 * ((v * Z) >> 10) + 0x8080;
      surfaceBits[RowOffsets[r] + (x + 140)] = texture[static_cast<uint32_t>(t) & 0xFFFF];
    }
  }
}

namespace {

// Columns padded to a multiple of 16 for the 16-wide path.
constexpr int kPaddedWidth = 288;

// The texel t = 256 y + x of the plain layout in the rotozoom layout.
inline uint32_t RotozoomIndex(uint32_t t) { return t + ((t >> 8) << 4); }

// (x x C) >> 10 and (x x S) >> 10 for every column q = x + 140 of the frame.
struct ColumnTerms {
  alignas(64) int32_t c[kPaddedWidth];
  alignas(64) int32_t s[kPaddedWidth];
};

void FillColumnTerms(ColumnTerms& terms, int32_t C, int32_t S) {
  for (int q = 0; q < kPaddedWidth; ++q) {
    const int32_t x = q < kEffectWidth ? q - 140 : 0;
    terms.c[q] = (x * C) >> 10;
    terms.s[q] = (x * S) >> 10;
  }
}

// Texels of one row by their indices in the rotozoom layout. Plain loads and
// stores beat the processor's gather instructions here; eight at a time so
// that the loads overlap.
inline void LookUpRow(uint32_t* row, const uint32_t* texture, const uint32_t* index) {
  for (int q = 0; q < kEffectWidth; q += 8) {  // 280 = 35 x 8
    const uint32_t a0 = texture[index[q]], a1 = texture[index[q + 1]];
    const uint32_t a2 = texture[index[q + 2]], a3 = texture[index[q + 3]];
    const uint32_t a4 = texture[index[q + 4]], a5 = texture[index[q + 5]];
    const uint32_t a6 = texture[index[q + 6]], a7 = texture[index[q + 7]];
    row[q] = a0, row[q + 1] = a1, row[q + 2] = a2, row[q + 3] = a3;
    row[q + 4] = a4, row[q + 5] = a5, row[q + 6] = a6, row[q + 7] = a7;
  }
}

// With |C|, |S| <= 1024 and x in -140..139, y in -75..74, both u and v stay
// within -216..216.
constexpr int kReach = 216;

void DrawPortable(uint32_t* surfaceBits, const uint32_t* texture, int32_t C, int32_t S, int32_t Z) {
  ColumnTerms cols;
  FillColumnTerms(cols, C, S);
  // Per frame: (u x Z) >> 10 for every u, and 256 x ((v x Z) >> 10) + 0x8080
  // for every v, so that a pixel is a few loads and adds.
  int32_t uTerm[2 * kReach + 1], vTerm[2 * kReach + 1];
  for (int32_t i = -kReach; i <= kReach; ++i) {
    uTerm[i + kReach] = (i * Z) >> 10;
    vTerm[i + kReach] = 256 * ((i * Z) >> 10) + 0x8080;
  }
  uint32_t index[kEffectWidth];
  for (int32_t y = -75; y <= 74; ++y) {
    const int32_t* uRow = uTerm + kReach - ((y * S) >> 10);
    const int32_t* vRow = vTerm + kReach + ((y * C) >> 10);
    for (int q = 0; q < kEffectWidth; ++q)
      index[q] = RotozoomIndex(static_cast<uint32_t>(uRow[cols.c[q]] + vRow[cols.s[q]]) & 0xFFFF);
    LookUpRow(surfaceBits + RowOffsets[y + 75], texture, index);
  }
}

#if VARTOK_X86_PATHS

// The indices of a row eight columns at a time, then the texels.
__attribute__((target("avx2"))) void DrawAvx2(uint32_t* surfaceBits, const uint32_t* texture,
                                              int32_t C, int32_t S, int32_t Z) {
  ColumnTerms cols;
  FillColumnTerms(cols, C, S);
  alignas(32) uint32_t index[kEffectWidth];
  const __m256i zoom = _mm256_set1_epi32(Z);
  const __m256i centre = _mm256_set1_epi32(0x8080);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (int32_t y = -75; y <= 74; ++y) {
    const __m256i ys = _mm256_set1_epi32((y * S) >> 10);
    const __m256i yc = _mm256_set1_epi32((y * C) >> 10);
    for (int q = 0; q < kEffectWidth; q += 8) {
      const __m256i u = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(cols.c + q)), ys);
      const __m256i v = _mm256_add_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(cols.s + q)), yc);
      const __m256i uz = _mm256_srai_epi32(_mm256_mullo_epi32(u, zoom), 10);
      const __m256i vz = _mm256_slli_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(v, zoom), 10), 8);
      const __m256i t = _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(uz, vz), centre), low16);
      const __m256i padded = _mm256_add_epi32(t, _mm256_slli_epi32(_mm256_srli_epi32(t, 8), 4));
      _mm256_store_si256(reinterpret_cast<__m256i*>(index + q), padded);
    }
    LookUpRow(surfaceBits + RowOffsets[y + 75], texture, index);
  }
}

// The same sixteen columns at a time. The zero-masked shifts with every lane
// set are the plain shifts; g++ 12 warns wrongly about the undefined source
// operand of the plain forms.
__attribute__((target("avx512f"))) void DrawAvx512(uint32_t* surfaceBits, const uint32_t* texture,
                                                   int32_t C, int32_t S, int32_t Z) {
  ColumnTerms cols;
  FillColumnTerms(cols, C, S);
  alignas(64) uint32_t index[kPaddedWidth];  // the 8 padding columns are never looked up
  const __m512i zoom = _mm512_set1_epi32(Z);
  const __m512i centre = _mm512_set1_epi32(0x8080);
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  const __mmask16 all = 0xFFFF;
  for (int32_t y = -75; y <= 74; ++y) {
    const __m512i ys = _mm512_set1_epi32((y * S) >> 10);
    const __m512i yc = _mm512_set1_epi32((y * C) >> 10);
    for (int q = 0; q < kPaddedWidth; q += 16) {
      const __m512i u = _mm512_sub_epi32(_mm512_load_si512(cols.c + q), ys);
      const __m512i v = _mm512_add_epi32(_mm512_load_si512(cols.s + q), yc);
      const __m512i uz = _mm512_maskz_srai_epi32(all, _mm512_mullo_epi32(u, zoom), 10);
      const __m512i vz = _mm512_maskz_slli_epi32(all, _mm512_maskz_srai_epi32(all, _mm512_mullo_epi32(v, zoom), 10), 8);
      const __m512i t = _mm512_and_si512(_mm512_add_epi32(_mm512_add_epi32(uz, vz), centre), low16);
      const __m512i padded =
          _mm512_add_epi32(t, _mm512_maskz_slli_epi32(all, _mm512_maskz_srli_epi32(all, t, 8), 4));
      _mm512_store_si512(index + q, padded);
    }
    LookUpRow(surfaceBits + RowOffsets[y + 75], texture, index);
  }
}

#endif

RotozoomPath WidestPath() {
#if VARTOK_X86_PATHS
  if (__builtin_cpu_supports("avx512f")) return kRotozoomAvx512;
  if (__builtin_cpu_supports("avx2")) return kRotozoomAvx2;
#endif
  return kRotozoomPortable;
}

}  // namespace

bool RotozoomPathAvailable(RotozoomPath path) {
  switch (path) {
    case kRotozoomPortable:
      return true;
#if VARTOK_X86_PATHS
    case kRotozoomAvx2:
      return __builtin_cpu_supports("avx2");
    case kRotozoomAvx512:
      return __builtin_cpu_supports("avx512f");
#endif
    default:
      return false;
  }
}

void DrawRotozoomWith(RotozoomPath path, uint32_t* surfaceBits, const uint32_t* rotozoomTexture, int32_t C,
                      int32_t S, int32_t Z) {
  switch (path) {
#if VARTOK_X86_PATHS
    case kRotozoomAvx2:
      DrawAvx2(surfaceBits, rotozoomTexture, C, S, Z);
      return;
    case kRotozoomAvx512:
      DrawAvx512(surfaceBits, rotozoomTexture, C, S, Z);
      return;
#endif
    default:
      DrawPortable(surfaceBits, rotozoomTexture, C, S, Z);
      return;
  }
}

void DrawRotozoom(uint32_t* surfaceBits, const uint32_t* rotozoomTexture, int32_t C, int32_t S, int32_t Z) {
  static const RotozoomPath path = WidestPath();
  DrawRotozoomWith(path, surfaceBits, rotozoomTexture, C, S, Z);
}

void RotozoomTick(uint32_t level, int32_t* counter, uint8_t pauseFlag, uint8_t textureToggle,
                  uint32_t* surfaceBits) {
  const int zoom = ZoomIndexForLevel(level);
  // Only the low 7 bits count, so the counter may wrap; it steps unsigned.
  *counter = static_cast<int32_t>(static_cast<uint32_t>(*counter) + 1u);
  const int angle = AngleIndexForCounter(*counter);
  if (pauseFlag != 0) return;  // the view keeps its last frame
  const uint32_t* texture = textureToggle == 1 ? RotozoomTexture1 : RotozoomTexture0;
  DrawRotozoom(surfaceBits, texture, CosTable[angle], SinTable[angle], ZoomTable[zoom]);
}
