// The lookup tables: the reference values of the rotation, the truncations
// toward zero, the row starts and the zoom steps.
#include <gtest/gtest.h>

#include "effects/tables.h"

namespace {

class Tables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildLookupTables(); }
};

TEST_F(Tables, ReferenceValuesOfTheRotation) {
  struct Row {
    int i, cos, sin;
  };
  // 128: -1023.9987 truncates to -1023, not -1024; the sine there is 1, not 0,
  // because the step is 6.28 / 256, not 2 pi / 256.
  const Row rows[] = {{0, 1024, 0},    {1, 1023, 25},    {32, 724, 723},   {64, 0, 1023},
                      {128, -1023, 1}, {192, -2, -1023}, {254, 1022, -53}, {255, 1023, -28}};
  for (const Row& r : rows) {
    EXPECT_EQ(CosTable[r.i], r.cos) << "i = " << r.i;
    EXPECT_EQ(SinTable[r.i], r.sin) << "i = " << r.i;
  }
}

TEST_F(Tables, RotationStaysWithinItsRange) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_GE(CosTable[i], -1023) << i;
    EXPECT_LE(CosTable[i], 1024) << i;
    EXPECT_GE(SinTable[i], -1023) << i;
    EXPECT_LE(SinTable[i], 1023) << i;
  }
}

TEST_F(Tables, RowStartsOfASurface280Wide) {
  for (int i = 0; i < 200; ++i) EXPECT_EQ(RowOffsets[i], 280 * i) << i;
  EXPECT_EQ(RowOffsets[149], 41720);
  EXPECT_EQ(RowOffsets[199], 55720);
}

TEST_F(Tables, ZoomStepsBy1Over64) {
  for (int i = 0; i < 128; ++i) EXPECT_EQ(ZoomTable[i], 16 * (i + 1)) << i;
  EXPECT_EQ(ZoomTable[0], 16);
  EXPECT_EQ(ZoomTable[63], 1024);
  EXPECT_EQ(ZoomTable[127], 2048);
}

TEST_F(Tables, RebuildingGivesTheSameTables) {
  CosTable[5] = SinTable[5] = RowOffsets[5] = ZoomTable[5] = -7;
  BuildLookupTables();
  EXPECT_EQ(CosTable[5], 1016);
  EXPECT_EQ(SinTable[5], 125);
  EXPECT_EQ(RowOffsets[5], 1400);
  EXPECT_EQ(ZoomTable[5], 96);
}

}  // namespace
