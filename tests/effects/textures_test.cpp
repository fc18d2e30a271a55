// Texture generation: the two generators, each work-image operation on small
// fixtures, and the finished textures against the plain build and their
// recorded digests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/cell_distances.h"
#include "effects/textures.h"

namespace {

// Generator B's state when texture generation begins: 1, stepped once.
constexpr uint32_t kStateAtTextures = 22695478;

// The digest is 64-bit FNV-1a. Each byte is XORed in before the multiplication, and the product
// wraps modulo 2^64. Bytes are taken by shifting, lowest first, so the result does not depend on
// the host's byte order. Changing either order would invalidate kDigest0 and kDigest1.
uint64_t Fnv1a64(const std::vector<uint32_t>& texels) {
  uint64_t h = 14695981039346656037ull;
  for (uint32_t t : texels) {
    for (int b = 0; b < 4; ++b) {
      h ^= (t >> (8 * b)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Work images for one test, released afterwards.
class WorkImagesTest : public ::testing::Test {
 protected:
  void SetUp() override { AllocWorkImages(); }
  void TearDown() override { FreeWorkImages(); }
  // Gives byte 0 of a pixel; callers add 1 or 2 for the other channels. It does not wrap
  // coordinates, so x and y must already lie in 0 to 255. For example, x 255 in row 1 is pixel
  // 511, byte 2044.
  static uint8_t* At(int image, int x, int y) { return WorkImages[image] + 4 * (256 * y + x); }
};

// Each case reseeds, so the order of the cases does not matter and no draw carries over from one
// to the next.
TEST(Generators, AFollowsItsSeed) {
  struct Case {
    uint32_t seed;
    std::vector<uint32_t> first;
  };
  const Case cases[] = {{1, {41, 18467, 6334, 26500, 19169}},
                        {390, {1312, 5294, 8681, 15481, 1075}},
                        {0xFFFFFFFF, {35, 29739, 3374}}};
  for (const Case& c : cases) {
    SeedRandom(c.seed);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(NextRandom(), c.first[i]) << "seed " << c.seed << " draw " << i;
  }
}

TEST(Generators, BStartsAt1AndIsSteppedOnceBeforeTheWindow) {
  // The state is program-wide and other tests move it, so it is put back to 1 here instead of
  // being assumed.
  SetSharedRandomState(1);
  StepSharedRandomAtStartup();
  EXPECT_EQ(SharedRandomState(), kStateAtTextures);
  const uint32_t next[] = {130, 10982, 1090, 11656, 7117};
  for (uint32_t v : next) EXPECT_EQ(SharedRandom(), v);
  // Seeding A does not touch B.
  SetSharedRandomState(kStateAtTextures);
  SeedRandom(7);
  NextRandom();
  EXPECT_EQ(SharedRandomState(), kStateAtTextures);
}

TEST_F(WorkImagesTest, AllocatedZeroFilled) {
  for (int i = 0; i < kWorkImageCount; ++i) {
    ASSERT_NE(WorkImages[i], nullptr);
    // The step of 4099 leaves remainder 3 when divided by 4, so successive samples visit bytes 0,
    // 3, 2 and 1 of a pixel and every channel gets checked.
    for (int b = 0; b < kWorkImageBytes; b += 4099) EXPECT_EQ(WorkImages[i][b], 0) << i << " " << b;
  }
}

// Mode 2 fills the image named in the call, mode 1 fills image 7 instead, and modes 0 and 3 fill
// neither of the two images watched here. The three values go to bytes 2, 1 and 0 in that order.
TEST_F(WorkImagesTest, FillImageByMode) {
  struct Case {
    int mode;
    int filled;  // the image that takes the fill, -1 none
  };
  const Case cases[] = {{1, 7}, {2, 3}, {0, -1}, {3, -1}};
  for (const Case& c : cases) {
    for (int i : {3, 7}) {
      // Both images are reset for each case, since a fill from the case before would otherwise
      // still be there. The mark 0x5A in byte 3 shows whether a fill touches that byte.
      for (int p = 0; p < kTexels; ++p) WorkImages[i][4 * p + 3] = 0x5A;
      for (int p = 0; p < kTexels; ++p) WorkImages[i][4 * p + 2] = 0;
    }
    FillImage(3, 0x11, 0x22, 0x33, c.mode);
    for (int i : {3, 7}) {
      const bool filled = i == c.filled;
      for (int p : {0, 257, 65535}) {
        const uint8_t* px = WorkImages[i] + 4 * p;
        EXPECT_EQ(px[2], filled ? 0x11 : 0) << "mode " << c.mode << " image " << i;
        if (filled) {
          EXPECT_EQ(px[1], 0x22);
          EXPECT_EQ(px[0], 0x33);
        }
        EXPECT_EQ(px[3], 0x5A) << "byte 3 stays";
      }
    }
  }
}

// A seed whose first Cells point has the given coordinate (0 column, 1 row) at 0.
uint32_t SeedWithPointAtZero(int axis) {
  // The search has no upper bound: it relies on CellPoints giving a 0 in the wanted coordinate for
  // some seed.
  for (uint32_t seed = 0;; ++seed) {
    int px, py;
    CellPoints(1, seed, &px, &py);
    if ((axis == 0 ? px : py) == 0) return seed;
  }
}

// One point is placed on column 0, then one on row 0, and the distances are read along its own row
// or column, where the other axis adds nothing. A difference d above 128 counts as 255 - d, so 200
// becomes 55 and 255 becomes 0. A difference of exactly 128 stays 128, although 255 - 128 would be
// smaller.
TEST_F(WorkImagesTest, CellsWrapAroundAt255) {
  // a = 16 gives k = 1: the byte is the distance itself, truncated.
  const uint32_t seedColumn = SeedWithPointAtZero(0), seedRow = SeedWithPointAtZero(1);
  int px, py;
  CellPoints(1, seedColumn, &px, &py);
  ASSERT_EQ(px, 0);
  Cells(0, 1, 16, 1, seedColumn);
  struct Case {
    int x, v;
  };
  // Differences of 129 to 255 become 126 to 0.
  const Case alongRow[] = {{0, 0}, {255, 0}, {254, 1}, {1, 1}, {128, 128}, {129, 126}, {200, 55}};
  for (const Case& c : alongRow) EXPECT_EQ(*(At(0, c.x, py) + 1), c.v) << "column " << c.x;
  EXPECT_EQ(*(At(0, 255, (py + 3) % 256) + 1), 3) << "3 rows away, 1 column across the wrap: trunc(sqrt(9 + 1))";

  CellPoints(1, seedRow, &px, &py);
  ASSERT_EQ(py, 0);
  Cells(0, 1, 16, 2, seedRow);
  // Here the field x holds a row. Rows fold in the same way as columns, and this time the result
  // is read from channel 2.
  const Case alongColumn[] = {{0, 0}, {255, 0}, {254, 1}, {128, 128}, {129, 126}};
  for (const Case& c : alongColumn) EXPECT_EQ(*(At(0, px, c.x) + 2), c.v) << "row " << c.x;
}

TEST_F(WorkImagesTest, CellsScaleAndLimit) {
  // k = a / 16 rounded down; k x d is truncated and limited to 255.
  struct Case {
    int a, k;
  };
  const Case cases[] = {{0, 0}, {15, 0}, {16, 1}, {80, 5}, {255, 15}};
  const uint32_t seed = SeedWithPointAtZero(0);
  int px, py;
  CellPoints(1, seed, &px, &py);
  for (const Case& c : cases) {
    Cells(0, 1, c.a, 0, seed);
    // These columns are on the point's own row and at most 128 away, so the distance is x itself.
    // With a = 80, k is 5: column 3 gives 15, and column 100 gives 500, limited to 255.
    for (int x : {0, 3, 100, 128}) {
      const int expect = c.k * x > 255 ? 255 : c.k * x;
      EXPECT_EQ(*At(0, x, py), expect) << "a " << c.a << " x " << x;
    }
    // Off the point's row and column: k x sqrt(1 + 1) = 1.41 k, truncated.
    EXPECT_EQ(*At(0, 1, (py + 1) % 256), static_cast<int>(c.k * 1.4142135623730951)) << "a " << c.a;
  }
}

// The table is indexed by squared distance, which spares a square root per pixel. It has to
// truncate exactly as the floating-point expression does: k = 5 at squared distance 2 gives 7.07,
// stored as 7.
TEST(CellLevels, EqualTheDoubleExpressionForEveryScaleAndDistance) {
  // Every scale Cells can have (a / 16 for a up to 255) and every squared
  // distance it can meet.
  std::vector<uint8_t> level(kMaxSquaredDistance + 1);
  for (int k = 0; k <= 15; ++k) {
    CellLevels(level.data(), k);
    for (int d2 = 0; d2 <= kMaxSquaredDistance; ++d2) {
      int v = static_cast<int>(k * std::sqrt(static_cast<double>(d2)));
      if (v > 255) v = 255;
      ASSERT_EQ(level[d2], v) << "k " << k << " d2 " << d2;
    }
  }
}

// Image 0 gets the result of Cells, and image 1 the same result made in two steps: nearest squared
// distances first, then levels. Both settings of the vectors flag must agree with Cells byte for
// byte.
TEST_F(WorkImagesTest, SquaredDistancesGiveThePlainCellsBytes) {
  struct Case {
    int n, a, c;
    uint32_t seed;
  };
  const Case cases[] = {{1, 16, 0, 5}, {30, 80, 2, 390}, {30, 70, 1, 390}, {255, 255, 2, 12345}, {7, 0, 1, 1}};
  // Sixteen bits are enough: an axis difference is at most 128 after folding, so a squared
  // distance is at most 2 x 128 x 128 = 32768.
  std::vector<uint16_t> squared(kTexels);
  for (const Case& c : cases) {
    Cells(0, c.n, c.a, c.c, c.seed);
    for (bool vectors : {true, false}) {
      // The arrays hold 255 points, the largest n among the cases; a case with more points needs
      // larger arrays.
      int px[255], py[255];
      CellPoints(c.n, c.seed, px, py);
      NearestSquaredDistances(squared.data(), px, py, c.n, vectors);
      // The channel is chosen by offsetting the image pointer, so just that channel is compared
      // below.
      CellsFromSquaredDistances(WorkImages[1] + c.c, squared.data(), c.a);
      for (int p = 0; p < kTexels; ++p) {
        ASSERT_EQ(WorkImages[1][4 * p + c.c], WorkImages[0][4 * p + c.c])
            << "n " << c.n << " a " << c.a << " vectors " << vectors << " pixel " << p;
      }
    }
  }
}

// The draws of Stars(image, 1, a, seed): three single dots, then one star.
struct StarDraws {
  uint32_t x, y, v;
};

// Replays generator A to predict where Stars puts its star. The draws must stay in the order
// column, row, value, after the six skipped ones, and a must not be 0 because it is the divisor.
// The value lies in 0 to a - 1.
StarDraws PlusStarOf(uint32_t seed, int a) {
  SeedRandom(seed);
  for (int i = 0; i < 6; ++i) NextRandom();  // the rows and values of the three dots
  StarDraws s;
  s.x = NextRandom() % 256;
  s.y = NextRandom() % 256;
  s.v = NextRandom() % a;
  return s;
}

// Neighbours are found by adding to the pixel index, not to column and row. The star at column 0,
// row 10 is pixel 2560, so its left neighbour is 2559: column 255 of row 9. Above row 0 the
// unsigned index underflows, and the mask brings it to row 255 of the same column. Each case keeps
// off the corners, so one edge is tested at a time.
TEST_F(WorkImagesTest, StarNeighboursWrapOnTheLinearIndex) {
  struct Case {
    const char* where;
    bool (*wanted)(const StarDraws&);
  };
  const Case cases[] = {
      {"column 0", [](const StarDraws& s) { return s.x == 0 && s.y > 0 && s.y < 255; }},
      {"column 255", [](const StarDraws& s) { return s.x == 255 && s.y > 0 && s.y < 255; }},
      {"row 0", [](const StarDraws& s) { return s.y == 0 && s.x > 0 && s.x < 255; }},
      {"row 255", [](const StarDraws& s) { return s.y == 255 && s.x > 0 && s.x < 255; }},
  };
  for (const Case& c : cases) {
    uint32_t seed = 1;
    StarDraws s{};
    for (;; ++seed) {
      s = PlusStarOf(seed, 255);
      // A value of at least 2 keeps the halved neighbours above 0, so they can be told from the
      // cleared background.
      if (c.wanted(s) && s.v >= 2) break;
    }
    // Image 1 still holds the previous case's stars and has to be cleared first.
    FillImage(1, 0, 0, 0, 2);
    Stars(1, 1, 255, seed);
    const uint32_t p = 256 * s.y + s.x;
    const uint8_t* px = WorkImages[1];
    EXPECT_EQ(px[4 * p + 2], s.v) << c.where;
    const uint32_t neighbours[] = {p - 1, p + 1, p + 256, p - 256};
    for (uint32_t q : neighbours) EXPECT_EQ(px[4 * (q & 0xFFFF) + 2], s.v / 2) << c.where << " neighbour " << (q & 0xFFFF);
    // Channel 2 is copied into channels 1 and 0 of every pixel.
    for (int i = 0; i < kTexels; ++i) {
      ASSERT_EQ(px[4 * i + 1], px[4 * i + 2]) << i;
      ASSERT_EQ(px[4 * i + 0], px[4 * i + 2]) << i;
    }
  }
}

TEST_F(WorkImagesTest, StarsStepGeneratorBThreeTimesPerCount) {
  SetSharedRandomState(kStateAtTextures);
  Stars(1, 500, 40, 400);
  Stars(1, 500, 40, 400);
  // The full texture build is expected to leave generator B in this same state, so the number of
  // steps taken here matters to that build too.
  EXPECT_EQ(SharedRandomState(), 788636798u);  // 3000 steps on from 22,695,478
}

// The inverse, 255 minus each channel, is written to image 6 and then copied: over the source in
// mode 2, to image 7 in mode 1. Image 6 is therefore overwritten in both modes.
TEST_F(WorkImagesTest, InvertIntoImage6ThenOverTheImageOrImage7) {
  for (int mode : {1, 2}) {
    FillImage(2, 10, 20, 30, 2);
    FillImage(7, 0, 0, 0, 2);
    Invert(2, mode);
    const uint8_t* inverted = WorkImages[mode == 2 ? 2 : 7];
    for (int p : {0, 1000, 65535}) {
      EXPECT_EQ(inverted[4 * p + 2], 245) << mode;
      EXPECT_EQ(inverted[4 * p + 1], 235) << mode;
      EXPECT_EQ(inverted[4 * p + 0], 225) << mode;
      EXPECT_EQ(WorkImages[6][4 * p + 0], 225) << mode;
    }
    if (mode == 1) {
      EXPECT_EQ(WorkImages[2][2], 10) << "mode 1 leaves the image";
    }
  }
}

// Offset 128 is neutral, and the sum is limited at both ends: 200 + 200 - 128 = 272 becomes 255,
// and 10 + 20 - 128 = -98 becomes 0.
TEST_F(WorkImagesTest, BlendAddsTheOffsetLess128WithinALimit) {
  struct Case {
    int base, offset, result;
  };
  const Case cases[] = {{77, 128, 77}, {0, 128, 0}, {255, 128, 255}, {200, 200, 255},
                        {10, 20, 0},   {100, 40, 12}, {166, 167, 205}, {0, 255, 127}};
  for (const Case& c : cases) {
    FillImage(0, c.base, c.base, c.base, 2);
    FillImage(1, c.offset, c.offset, c.offset, 2);
    WorkImages[2][3] = 0x99;
    Blend(0, 1, 2);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(WorkImages[2][4 * 300 + ch], c.result) << c.base << " + " << c.offset;
    EXPECT_EQ(WorkImages[2][3], 0x99) << "byte 3 stays";
  }
  // Every base with every offset, in each channel.
  for (int i = 0; i < kWorkImageBytes; ++i) {
    // The base equals the pixel's column and the offset its row, so the 65,536 pixels cover each
    // pair once per channel. Byte 3100 belongs to pixel 775, with base 7 and offset 3.
    WorkImages[3][i] = static_cast<uint8_t>(i >> 2);
    WorkImages[4][i] = static_cast<uint8_t>(i >> 10);
  }
  Blend(3, 4, 5);
  for (int i = 0; i < kWorkImageBytes; ++i) {
    if (i % 4 == 3) continue;
    const int r = std::clamp(((i >> 2) & 0xFF) + ((i >> 10) & 0xFF) - 128, 0, 255);
    ASSERT_EQ(WorkImages[5][i], r) << "base " << ((i >> 2) & 0xFF) << " offset " << ((i >> 10) & 0xFF);
  }
  // Offset 128 copies every base channel unchanged, in place too.
  for (int b = 0; b < kWorkImageBytes; ++b) WorkImages[0][b] = static_cast<uint8_t>(b * 7 + b / 256);
  // The result overwrites the base image, so a copy is needed to compare against.
  std::vector<uint8_t> before(WorkImages[0], WorkImages[0] + kWorkImageBytes);
  FillImage(1, 128, 128, 128, 2);
  Blend(0, 1, 0);
  for (int b = 0; b < kWorkImageBytes; ++b) ASSERT_EQ(WorkImages[0][b], before[b]) << b;
}

TEST_F(WorkImagesTest, PackImageDropsByte3) {
  uint8_t* px = WorkImages[4] + 4 * 513;
  px[0] = 0x11, px[1] = 0x22, px[2] = 0x33, px[3] = 0x44;
  std::vector<uint32_t> texture(kTexels, 0xDEADBEEF);
  PackImage(4, texture.data());
  // Byte 0 becomes the lowest bits and byte 2 the highest used ones; the 0x44 of byte 3 is gone.
  // The neighbouring texel reads 0 instead of the 0xDEADBEEF fill, so zero pixels are written as
  // well.
  EXPECT_EQ(texture[513], 0x00332211u);
  EXPECT_EQ(texture[512], 0u);
}

class Textures : public ::testing::Test {
 protected:
  // The reference build runs once, and its textures are shared by the tests of this fixture, which
  // must leave them unchanged.
  static void SetUpTestSuite() {
    reference0.assign(kTexels, 0);
    reference1.assign(kTexels, 0);
    SetSharedRandomState(kStateAtTextures);
    GenerateTexturesReference(reference0.data(), reference1.data());
    stateAfter = SharedRandomState();
  }
  static std::vector<uint32_t> reference0, reference1;
  static uint32_t stateAfter;
};
std::vector<uint32_t> Textures::reference0, Textures::reference1;
uint32_t Textures::stateAfter;

// Recorded once from the plain build sequence.
constexpr uint64_t kDigest0 = 0x51c0ce840a14d8d3ull;
constexpr uint64_t kDigest1 = 0xc2939b070f00fd2cull;

TEST_F(Textures, PlainBuildMatchesTheRecordedDigests) {
  EXPECT_EQ(Fnv1a64(reference0), kDigest0) << std::hex << Fnv1a64(reference0);
  EXPECT_EQ(Fnv1a64(reference1), kDigest1) << std::hex << Fnv1a64(reference1);
  EXPECT_EQ(stateAfter, 788636798u);
}

TEST_F(Textures, FastBuildGivesTheSameBytes) {
  std::vector<uint32_t> t0(kTexels), t1(kTexels);
  // The reference build has moved generator B on, so the state is put back; otherwise the two
  // builds would start from different draws.
  SetSharedRandomState(kStateAtTextures);
  GenerateTexturesInto(t0.data(), t1.data());
  EXPECT_EQ(SharedRandomState(), stateAfter);
  for (int p = 0; p < kTexels; ++p) {
    ASSERT_EQ(t0[p], reference0[p]) << "texture 0 texel " << p;
    ASSERT_EQ(t1[p], reference1[p]) << "texture 1 texel " << p;
  }
  EXPECT_EQ(WorkImages[0], nullptr) << "work images released";
}

TEST_F(Textures, GenerateTexturesKeepsItsTwoTextures) {
  SetSharedRandomState(kStateAtTextures);
  GenerateTextures();
  ASSERT_NE(Texture0, nullptr);
  ASSERT_NE(Texture1, nullptr);
  EXPECT_EQ(Fnv1a64(std::vector<uint32_t>(Texture0, Texture0 + kTexels)), kDigest0);
  EXPECT_EQ(Fnv1a64(std::vector<uint32_t>(Texture1, Texture1 + kTexels)), kDigest1);
  uint32_t* const first0 = Texture0;
  uint32_t* const first1 = Texture1;
  GenerateTextures();
  // A second call keeps the buffers of the first, so pointers to the textures stay valid. The
  // contents are not compared here, as generator B was not reset in between.
  EXPECT_EQ(Texture0, first0);
  EXPECT_EQ(Texture1, first1);
}

TEST_F(Textures, NoChannelAbove166AndByte3Clear) {
  int highest = 0;
  for (const std::vector<uint32_t>* t : {&reference0, &reference1}) {
    for (uint32_t texel : *t) {
      ASSERT_EQ(texel >> 24, 0u);
      for (int ch = 0; ch < 3; ++ch) highest = std::max<int>(highest, (texel >> (8 * ch)) & 0xFF);
    }
  }
  EXPECT_LE(highest, 166);
  EXPECT_GE(highest, 128) << "a star on a feature point lifts it above 127";
}

TEST_F(Textures, FeaturePointsAreTheBrightestPlacesOfBothTextures) {
  // The 30 points of seed 390 sit at distance 0: 255 - 0 - 128 = 127 in every
  // channel unless a star lies on them. Two of them are in column 0, so column
  // 255 of their rows is at distance 0 as well.
  int px[30], py[30];
  CellPoints(30, 390, px, py);
  // Counts over 30 points in two textures, 60 texels in all; more than 40 must be exactly 127 in
  // every channel.
  int unstarred = 0;
  for (int i = 0; i < 30; ++i) {
    for (const std::vector<uint32_t>* t : {&reference0, &reference1}) {
      const uint32_t texel = (*t)[256 * py[i] + px[i]];
      for (int ch = 0; ch < 3; ++ch) EXPECT_GE((texel >> (8 * ch)) & 0xFF, 127u) << "point " << i;
      if (texel == 0x7F7F7Fu) ++unstarred;
    }
  }
  EXPECT_GT(unstarred, 40);
  EXPECT_EQ(px[10], 0);
  EXPECT_EQ(py[10], 237);
  EXPECT_EQ(px[12], 0);
  EXPECT_EQ(py[12], 219);
  for (int row : {237, 219}) {
    for (const std::vector<uint32_t>* t : {&reference0, &reference1}) {
      const uint32_t texel = (*t)[256 * row + 255];
      for (int ch = 0; ch < 3; ++ch) EXPECT_GE((texel >> (8 * ch)) & 0xFF, 127u) << "column 255, row " << row;
    }
  }
}

}  // namespace
