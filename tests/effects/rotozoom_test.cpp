// The rotozoom frame: every drawing path against the plain per-pixel loop, the
// geometry it promises (the centre texel, the silent zoom, row 150), the angle
// and zoom indices, and one tick with pause and texture toggle.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "effects/rotozoom.h"
#include "effects/tables.h"
#include "effects/textures.h"

namespace {

constexpr int kSurfacePixels = kEffectWidth * kEffectHeight;
constexpr uint32_t kFill = 0x00373F47;  // EffectSurface's fill, colour reference 0x473F37

// Each texel holds its own index, so a frame drawn from it shows which texel
// every pixel samples.
std::vector<uint32_t> IndexTexture() {
  std::vector<uint32_t> t(kTexels);
  for (int i = 0; i < kTexels; ++i) t[i] = static_cast<uint32_t>(i);
  return t;
}

std::vector<uint32_t> FilledSurface() { return std::vector<uint32_t>(kSurfacePixels, kFill); }

std::vector<uint32_t> InRotozoomLayout(const std::vector<uint32_t>& texture) {
  std::vector<uint32_t> laid(kRotozoomTexels);
  PrepareRotozoomTexture(texture.data(), laid.data());
  return laid;
}

class Rotozoom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildLookupTables();
    indexTexture = IndexTexture();
    texture0.assign(kTexels, 0);
    texture1.assign(kTexels, 0);
    SetSharedRandomState(22695478);
    GenerateTexturesInto(texture0.data(), texture1.data());
    laidIndex = InRotozoomLayout(indexTexture);
    laid0 = InRotozoomLayout(texture0);
    laid1 = InRotozoomLayout(texture1);
  }
  // DrawRotozoom from a texture already in the rotozoom layout.
  static void Draw(int j, int m, const std::vector<uint32_t>& laid, uint32_t* surface) {
    DrawRotozoom(surface, laid.data(), CosTable[j], SinTable[j], ZoomTable[m]);
  }
  static std::vector<uint32_t> indexTexture, texture0, texture1;
  static std::vector<uint32_t> laidIndex, laid0, laid1;
};
std::vector<uint32_t> Rotozoom::indexTexture, Rotozoom::texture0, Rotozoom::texture1;
std::vector<uint32_t> Rotozoom::laidIndex, Rotozoom::laid0, Rotozoom::laid1;

TEST(RotozoomLayout, RowsLie272TexelsApart) {
  std::vector<uint32_t> texture = IndexTexture();
  std::vector<uint32_t> laid(kRotozoomTexels, 0xDEADBEEF);
  PrepareRotozoomTexture(texture.data(), laid.data());
  struct Case {
    int x, y;
  };
  const Case cases[] = {{0, 0}, {255, 0}, {0, 1}, {128, 128}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(laid[272 * c.y + c.x], uint32_t(256 * c.y + c.x)) << c.x << ", " << c.y;
  EXPECT_EQ(laid[256], 0u) << "padding";
  EXPECT_EQ(laid[kRotozoomTexels - 1], 0u) << "padding";
}

TEST(RotozoomLayout, PreparedFromTheProgramsTextures) {
  std::vector<uint32_t> t0(kTexels, 0x111111), t1(kTexels, 0x222222);
  uint32_t* saved[2] = {Texture0, Texture1};
  Texture0 = t0.data(), Texture1 = t1.data();
  PrepareRotozoomTextures();
  ASSERT_NE(RotozoomTexture0, nullptr);
  ASSERT_NE(RotozoomTexture1, nullptr);
  EXPECT_EQ(RotozoomTexture0[272 * 9 + 9], 0x111111u);
  EXPECT_EQ(RotozoomTexture1[272 * 9 + 9], 0x222222u);
  uint32_t* const first = RotozoomTexture0;
  PrepareRotozoomTextures();
  EXPECT_EQ(RotozoomTexture0, first) << "allocated once";
  Texture0 = saved[0], Texture1 = saved[1];
}

TEST(AngleIndex, RunsFrom254Down128ThenFrom255) {
  struct Case {
    int32_t counter;
    int index;
  };
  const Case cases[] = {{1, 254},   {2, 253},   {127, 128}, {128, 255}, {129, 254},
                        {255, 128}, {256, 255}, {0, 255},   {-1, 128},  {INT32_MAX, 128},
                        {INT32_MIN, 255}};
  for (const Case& c : cases) EXPECT_EQ(AngleIndexForCounter(c.counter), c.index) << "counter " << c.counter;
}

TEST(ZoomIndex, MeanOfBothHalvesLimitedTo127) {
  struct Case {
    uint32_t level;
    int index;
  };
  const Case cases[] = {
      {0, 0},
      {0x003F003F, 63},   // L = R = 63
      {0x0000003F, 31},   // L 63, R 0: the mean rounds down
      {0x00010000, 0},    // L 0, R 1
      {0x007F007F, 127},  // L = R = 127
      {0x00800080, 127},  // L = R = 128: a mean of 128 uses the last entry
      {0x00FF0000, 127},  // L 0, R 255: mean 127
      {0x00FF0001, 127},  // L 1, R 255: mean 128
      {0x0000FFFF, 127},  // L 65535 alone
      {0xFFFFFFFF, 127},  // a failed level query
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomIndexForLevel(c.level), c.index) << std::hex << c.level;
}

// Sweeps of angle index x zoom index x texture: every angle at a handful of
// zooms, every zoom at a handful of angles, and random pairs. All 65,536 are
// too many for the sanitized build.
std::vector<std::pair<int, int>> Sweep() {
  std::vector<std::pair<int, int>> combos;
  for (int j = 0; j < 256; ++j)
    for (int m : {0, 1, 15, 31, 63, 64, 100, 127}) combos.push_back({j, m});
  for (int m = 0; m < 128; ++m)
    for (int j : {0, 1, 64, 127, 128, 192, 200, 255}) combos.push_back({j, m});
  std::mt19937 random(2024);
  for (int i = 0; i < 200; ++i) combos.push_back({int(random() % 256), int(random() % 128)});
  return combos;
}

TEST_F(Rotozoom, EveryPathDrawsThePlainLoopsBytes) {
  std::vector<RotozoomPath> paths;
  for (int p = 0; p < kRotozoomPathCount; ++p)
    if (RotozoomPathAvailable(RotozoomPath(p))) paths.push_back(RotozoomPath(p));
  ASSERT_TRUE(RotozoomPathAvailable(kRotozoomPortable));
  std::vector<uint32_t> expect = FilledSurface(), got = FilledSurface();
  // The index texture shows the sampled texel of every pixel, so equal frames
  // from it mean equal frames from any texture.
  for (const auto& [j, m] : Sweep()) {
    DrawRotozoomReference(expect.data(), indexTexture.data(), CosTable[j], SinTable[j], ZoomTable[m]);
    for (RotozoomPath path : paths) {
      DrawRotozoomWith(path, got.data(), laidIndex.data(), CosTable[j], SinTable[j], ZoomTable[m]);
      ASSERT_EQ(std::memcmp(got.data(), expect.data(), kSurfacePixels * 4), 0)
          << "path " << path << " angle " << j << " zoom " << m;
    }
  }
  for (int which : {0, 1}) {
    const std::vector<uint32_t>& texture = which == 0 ? texture0 : texture1;
    for (int j : {0, 77, 200, 254}) {
      for (int m : {0, 40, 127}) {
        DrawRotozoomReference(expect.data(), texture.data(), CosTable[j], SinTable[j], ZoomTable[m]);
        Draw(j, m, which == 0 ? laid0 : laid1, got.data());
        ASSERT_EQ(std::memcmp(got.data(), expect.data(), kSurfacePixels * 4), 0) << "angle " << j << " zoom " << m;
      }
    }
  }
}

TEST_F(Rotozoom, CentrePixelShowsTexel8080AtEveryAngleAndZoom) {
  // Every angle at the extreme zooms and every zoom at a few angles: all
  // 32,768 pairs take too long in the sanitized build.
  std::vector<uint32_t> surface = FilledSurface();
  std::vector<std::pair<int, int>> pairs;
  for (int j = 0; j < 256; ++j)
    for (int m : {0, 63, 127}) pairs.push_back({j, m});
  for (int m = 0; m < 128; ++m)
    for (int j : {0, 128, 254, 255}) pairs.push_back({j, m});
  for (const auto& [j, m] : pairs) {
    Draw(j, m, laidIndex, surface.data());
    ASSERT_EQ(surface[140 + 75 * kEffectWidth], 0x8080u) << "angle " << j << " zoom " << m;
  }
  DrawRotozoomReference(surface.data(), texture1.data(), CosTable[3], SinTable[3], ZoomTable[90]);
  EXPECT_EQ(surface[140 + 75 * kEffectWidth], texture1[0x8080]);
}

TEST_F(Rotozoom, SilenceSamplesOnlyTheTexelsAroundTheCentre) {
  // Z = 16: a pixel steps 1/64 texel, so the whole view lies within columns
  // and rows 125 to 130.
  std::vector<uint32_t> surface = FilledSurface();
  for (int j = 0; j < 256; ++j) {
    DrawRotozoomReference(surface.data(), indexTexture.data(), CosTable[j], SinTable[j], 16);
    for (int p = 0; p < kEffectWidth * kEffectRows; ++p) {
      const uint32_t column = surface[p] & 0xFF, row = surface[p] >> 8;
      ASSERT_TRUE(column >= 125 && column <= 130 && row >= 125 && row <= 130)
          << "angle " << j << " pixel " << p << " texel " << surface[p];
    }
  }
}

TEST_F(Rotozoom, NearlyUprightAndUnscaledAtZoom63AndAngle255) {
  // C = 1023, S = -28, Z = 1024: a step across the screen is a step across the
  // texture, off by the two truncations and by 28/1024 of the other axis.
  std::vector<uint32_t> surface = FilledSurface();
  Draw(255, 63, laidIndex, surface.data());
  const int offsets[][2] = {{1, 0}, {10, 0}, {100, 0}, {-100, 0}, {0, 1}, {0, 50}, {0, -75}, {90, 60}, {-90, -60}};
  for (const auto& o : offsets) {
    const int dx = o[0], dy = o[1];
    const uint32_t texel = surface[(140 + dx) + (75 + dy) * kEffectWidth];
    const int column = int(texel & 0xFF) - 128, row = int(texel >> 8) - 128;
    EXPECT_LE(std::abs(column - dx), 2 + std::abs(dy) / 32) << dx << ", " << dy;
    EXPECT_LE(std::abs(row - dy), 2 + std::abs(dx) / 32) << dx << ", " << dy;
  }
}

TEST_F(Rotozoom, WritesRows0To149AndNeverRow150) {
  for (int path = 0; path < kRotozoomPathCount; ++path) {
    if (!RotozoomPathAvailable(RotozoomPath(path))) continue;
    for (int j : {0, 100, 255}) {
      for (int m : {0, 63, 127}) {
        std::vector<uint32_t> surface = FilledSurface();
        DrawRotozoomWith(RotozoomPath(path), surface.data(), laidIndex.data(), CosTable[j], SinTable[j],
                         ZoomTable[m]);
        // Index texels are below 0x10000, so no drawn pixel keeps the fill.
        for (int p = 0; p < kEffectWidth * kEffectRows; ++p) ASSERT_NE(surface[p], kFill) << "pixel " << p;
        for (int q = 0; q < kEffectWidth; ++q)
          ASSERT_EQ(surface[kEffectRows * kEffectWidth + q], kFill) << "path " << path << " column " << q;
      }
    }
  }
}

TEST_F(Rotozoom, TheToggleChangesColoursNotGeometry) {
  std::vector<uint32_t> where = FilledSurface(), colours0 = FilledSurface(), colours1 = FilledSurface();
  for (int j : {5, 128, 254}) {
    for (int m : {10, 63, 120}) {
      Draw(j, m, laidIndex, where.data());
      Draw(j, m, laid0, colours0.data());
      Draw(j, m, laid1, colours1.data());
      int differing = 0;
      for (int p = 0; p < kEffectWidth * kEffectRows; ++p) {
        ASSERT_EQ(colours0[p], texture0[where[p]]) << p;
        ASSERT_EQ(colours1[p], texture1[where[p]]) << p;
        differing += colours0[p] != colours1[p];
      }
      EXPECT_GT(differing, kEffectWidth * kEffectRows / 2) << "angle " << j << " zoom " << m;
    }
  }
}

// One tick after another over program-wide textures of the test's own.
class Ticks : public Rotozoom {
 protected:
  void SetUp() override {
    saved0 = RotozoomTexture0, saved1 = RotozoomTexture1;
    RotozoomTexture0 = laid0.data();
    RotozoomTexture1 = laid1.data();
  }
  void TearDown() override { RotozoomTexture0 = saved0, RotozoomTexture1 = saved1; }
  uint32_t *saved0 = nullptr, *saved1 = nullptr;
};

TEST_F(Ticks, FirstFramesTurnFrom254AndFollowTheLevel) {
  std::vector<uint32_t> surface = FilledSurface(), expect = FilledSurface();
  int32_t counter = 0;
  struct Step {
    uint32_t level;
    int angle, zoom;
  };
  const Step steps[] = {{0, 254, 0}, {0x003F003F, 253, 63}, {0xFFFFFFFF, 252, 127}, {0x00100020, 251, 24}};
  for (const Step& s : steps) {
    RotozoomTick(s.level, &counter, 0, 0, surface.data());
    DrawRotozoomReference(expect.data(), texture0.data(), CosTable[s.angle], SinTable[s.angle], ZoomTable[s.zoom]);
    ASSERT_EQ(std::memcmp(surface.data(), expect.data(), kSurfacePixels * 4), 0) << "angle " << s.angle;
  }
  EXPECT_EQ(counter, 4);
}

TEST_F(Ticks, PauseKeepsTheLastFrameWhileTheCounterRuns) {
  std::vector<uint32_t> surface = FilledSurface(), expect = FilledSurface();
  int32_t counter = 0;
  RotozoomTick(0x00200020, &counter, 0, 0, surface.data());
  const std::vector<uint32_t> frozen = surface;
  for (int i = 0; i < 5; ++i) {
    RotozoomTick(0x00500050, &counter, 1, 1, surface.data());
    ASSERT_EQ(surface, frozen) << "paused tick " << i;
  }
  EXPECT_EQ(counter, 6);
  // Cleared again: the rotation goes on at the angle the counter has reached.
  RotozoomTick(0x00200020, &counter, 0, 0, surface.data());
  DrawRotozoomReference(expect.data(), texture0.data(), CosTable[248], SinTable[248], ZoomTable[32]);
  EXPECT_EQ(surface, expect);
}

TEST_F(Ticks, ToggleSelectsTexture1OnTheNextFrame) {
  std::vector<uint32_t> surface = FilledSurface(), expect = FilledSurface();
  int32_t counter = 130;
  RotozoomTick(0x00400040, &counter, 0, 1, surface.data());
  DrawRotozoomReference(expect.data(), texture1.data(), CosTable[252], SinTable[252], ZoomTable[64]);
  EXPECT_EQ(surface, expect);
}

TEST_F(Ticks, CounterWrapsWithoutAJump) {
  std::vector<uint32_t> surface = FilledSurface(), expect = FilledSurface();
  int32_t counter = INT32_MAX;  // index 128; the next tick gives 255
  RotozoomTick(0, &counter, 0, 0, surface.data());
  EXPECT_EQ(counter, INT32_MIN);
  DrawRotozoomReference(expect.data(), texture0.data(), CosTable[255], SinTable[255], ZoomTable[0]);
  EXPECT_EQ(surface, expect);
}

}  // namespace
