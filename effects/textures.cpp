#include "effects/textures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "effects/cell_distances.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint8_t* WorkImages[kWorkImageCount];
uint32_t* Texture0 = nullptr;
uint32_t* Texture1 = nullptr;

namespace {

uint32_t randomState = 0;  // generator A
uint32_t sharedState = 1;  // generator B: 1 when the process starts

uint8_t* Pixel(int image, int p) { return WorkImages[image] + 4 * p; }

// A whole pixel as one little-endian word: channel c in bits 8c to 8c + 7,
// byte 3 in bits 24 to 31. The passes below work on words so that the
// compiler can do several pixels at a time.
constexpr uint32_t kChannels = 0x00FFFFFF;

uint32_t LoadPixel(const uint8_t* image, int p) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint32_t w;
  std::memcpy(&w, image + 4 * p, 4);
  return w;
#else
  const uint8_t* b = image + 4 * p;
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
#endif
}

void StorePixel(uint8_t* image, int p, uint32_t w) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(image + 4 * p, &w, 4);
#else
  uint8_t* b = image + 4 * p;
  b[0] = static_cast<uint8_t>(w), b[1] = static_cast<uint8_t>(w >> 8);
  b[2] = static_cast<uint8_t>(w >> 16), b[3] = static_cast<uint8_t>(w >> 24);
#endif
}

}  // namespace

void SeedRandom(uint32_t seed) { randomState = seed; }

uint32_t NextRandom() {
  randomState = randomState * 214013u + 2531011u;
  return (randomState >> 16) & 0x7FFF;
}

uint32_t SharedRandom() {
  sharedState = sharedState * 22695477u + 1u;
  return (sharedState >> 16) & 0x7FFF;
}

// The one draw of program initialisation, its result dropped.
void StepSharedRandomAtStartup() { SharedRandom(); }

uint32_t SharedRandomState() { return sharedState; }

void SetSharedRandomState(uint32_t state) { sharedState = state; }

// The eight images are one block, so making and releasing them is one call.
void AllocWorkImages() {
  uint8_t* block = static_cast<uint8_t*>(std::calloc(kWorkImageCount, kWorkImageBytes));
  for (int i = 0; i < kWorkImageCount; ++i) WorkImages[i] = block + i * kWorkImageBytes;
}

void FreeWorkImages() {
  std::free(WorkImages[0]);
  for (uint8_t*& image : WorkImages) image = nullptr;
}

void FillImage(int image, int v2, int v1, int v0, int mode) {
  if (mode == 1) image = 7;
  else if (mode != 2) return;
  const uint32_t value = (uint32_t(v2 & 0xFF) << 16) | (uint32_t(v1 & 0xFF) << 8) | uint32_t(v0 & 0xFF);
  uint8_t* pixels = WorkImages[image];
  for (int p = 0; p < kTexels; ++p) StorePixel(pixels, p, (LoadPixel(pixels, p) & ~kChannels) | value);
}

void CellPoints(int n, uint32_t seed, int* px, int* py) {
  SeedRandom(seed);
  for (int i = 0; i < n; ++i) {
    px[i] = static_cast<int>(NextRandom() % 255);
    py[i] = static_cast<int>(NextRandom() % 255);
  }
}

void Cells(int image, int n, int a, int c, uint32_t seed) {
  int px[255], py[255];
  CellPoints(n, seed, px, py);
  const int k = (4 * a) / 64;
  for (int y = 0; y < kTextureSide; ++y) {
    for (int x = 0; x < kTextureSide; ++x) {
      double nearest = 0;
      for (int i = 0; i < n; ++i) {
        const int dx = WrappedDelta(x, px[i]);
        const int dy = WrappedDelta(y, py[i]);
        const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        if (i == 0 || d < nearest) nearest = d;
      }
      int v = static_cast<int>(k * nearest);
      if (v > 255) v = 255;
      Pixel(image, 256 * y + x)[c] = static_cast<uint8_t>(v);
    }
  }
}

void Stars(int image, int count, int a, uint32_t seed) {
  SeedRandom(seed);
  uint8_t* pixels = WorkImages[image];
  // Single dots of full, half and a third of the drawn brightness; only their
  // columns come from generator B.
  for (int i = 0; i < count; ++i) {
    for (int divisor = 1; divisor <= 3; ++divisor) {
      const uint32_t x = SharedRandom() % 256;
      const uint32_t y = NextRandom() % 256;
      const uint32_t v = (NextRandom() % a) / divisor;
      pixels[4 * (256 * y + x) + 2] = static_cast<uint8_t>(v);
    }
  }
  // Plus-shaped stars. The neighbours are found on the linear index, so a star
  // at the left or right edge lights the far end of the row above or below,
  // and one at the top or bottom row lights the opposite edge.
  for (int i = 0; i < count; ++i) {
    const uint32_t x = NextRandom() % 256;
    const uint32_t y = NextRandom() % 256;
    const uint32_t v = NextRandom() % a;
    const uint32_t p = 256 * y + x;
    pixels[4 * p + 2] = static_cast<uint8_t>(v);
    const uint32_t neighbours[4] = {p - 1, p + 1, p + 256, p - 256};
    for (uint32_t q : neighbours) pixels[4 * (q & 0xFFFF) + 2] = static_cast<uint8_t>(v / 2);
  }
  // Byte 1 = byte 2, then byte 0 = byte 2: both in one pass.
  for (int p = 0; p < kTexels; ++p) {
    const uint32_t w = LoadPixel(pixels, p), red = (w >> 16) & 0xFF;
    StorePixel(pixels, p, (w & 0xFFFF0000) | red << 8 | red);
  }
}

void Invert(int image, int mode) {
  const uint8_t* from = WorkImages[image];
  uint8_t* scratch = WorkImages[6];
  for (int p = 0; p < kTexels; ++p)
    StorePixel(scratch, p, (LoadPixel(scratch, p) & ~kChannels) | (~LoadPixel(from, p) & kChannels));
  if (mode == 2) std::memcpy(WorkImages[image], scratch, kWorkImageBytes);
  else if (mode == 1) std::memcpy(WorkImages[7], scratch, kWorkImageBytes);
}

void Blend(int base, int offset, int target) {
  // Each byte of the target depends only on the same byte of base and
  // offset, so all three channels go in one pass, with the same result as
  // channel after channel even when the images coincide.
  const uint8_t* b = WorkImages[base];
  const uint8_t* o = WorkImages[offset];
  uint8_t* t = WorkImages[target];
  int i = 0;
#if defined(__SSE2__)
  // b + o - 128 limited to 0..255 is b + (o - 128) or b - (128 - o) with
  // unsigned saturation, whichever part is not zero.
  const __m128i half = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i byte3 = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i < kWorkImageBytes; i += 16) {
    const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
    const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i r = _mm_subs_epu8(_mm_adds_epu8(bv, _mm_subs_epu8(ov, half)), _mm_subs_epu8(half, ov));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), _mm_or_si128(_mm_and_si128(byte3, tv), _mm_andnot_si128(byte3, r)));
  }
#endif
  for (; i < kWorkImageBytes; ++i) {
    if ((i & 3) == 3) continue;  // byte 3 stays
    int r = b[i] + o[i] - 128;
    r = r < 0 ? 0 : r;
    t[i] = static_cast<uint8_t>(r > 255 ? 255 : r);
  }
}

void PackImage(int image, uint32_t* texture) {
  const uint8_t* pixels = WorkImages[image];
  for (int p = 0; p < kTexels; ++p) texture[p] = LoadPixel(pixels, p) & kChannels;
}

namespace {

constexpr int kCellCount = 30;
constexpr uint32_t kCellSeed = 390;

// The build sequence, once at start-up. cells(image, a, c) stands for
// Cells(image, 30, a, c, 390): all six calls share their 30 points. The
// rates per unit of distance: red, green, blue fall by 5, 3, 1 in texture 0
// and by 1, 2, 4 in texture 1.
template <typename CellsFn>
void BuildSequence(uint32_t* texture0, uint32_t* texture1, CellsFn cells) {
  cells(0, 80, 2), cells(0, 50, 1), cells(0, 30, 0);
  Invert(0, 2);
  Stars(1, 500, 40, 400);
  Blend(0, 1, 0);
  PackImage(0, texture0);
  cells(0, 20, 2), cells(0, 40, 1), cells(0, 70, 0);
  Invert(0, 2);
  FillImage(1, 0, 0, 0, 2);  // image 1 black again
  Stars(1, 500, 40, 400);    // generator A restarts, B goes on
  Blend(0, 1, 0);
  PackImage(0, texture1);
}

}  // namespace

void GenerateTexturesReference(uint32_t* texture0, uint32_t* texture1) {
  AllocWorkImages();
  BuildSequence(texture0, texture1,
                [](int image, int a, int c) { Cells(image, kCellCount, a, c, kCellSeed); });
  FreeWorkImages();
}

void GenerateTexturesInto(uint32_t* texture0, uint32_t* texture1) {
  AllocWorkImages();
  // All six Cells calls draw the same 30 points.
  uint16_t* squared = static_cast<uint16_t*>(std::malloc(kTexels * sizeof(uint16_t)));
  int px[kCellCount], py[kCellCount];
  CellPoints(kCellCount, kCellSeed, px, py);
  NearestSquaredDistances(squared, px, py, kCellCount);
  BuildSequence(texture0, texture1,
                [squared](int image, int a, int c) { CellsFromSquaredDistances(WorkImages[image] + c, squared, a); });
  std::free(squared);
  FreeWorkImages();
}

void GenerateTextures() {
  if (Texture0 == nullptr) Texture0 = static_cast<uint32_t*>(std::malloc(kTexels * sizeof(uint32_t)));
  if (Texture1 == nullptr) Texture1 = static_cast<uint32_t*>(std::malloc(kTexels * sizeof(uint32_t)));
  GenerateTexturesInto(Texture0, Texture1);
}
