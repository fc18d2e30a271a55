// The effect's lookup tables: rotation, zoom and row starts, built once at
// start-up and read-only afterwards.
#pragma once

#include <cstdint>

// 10-bit fixed point: 1024 is 1.0. Entry i is truncate(1024 x cos(i x
// 0.02453125)); the 256 steps cover 6.28 radians, a little short of a turn.
extern int32_t CosTable[256];
extern int32_t SinTable[256];
// Index of the first pixel of row i of a surface 280 pixels wide: 280 x i.
extern int32_t RowOffsets[200];
// Entry i is (i + 1) / 64 in 10-bit fixed point: 16 x (i + 1).
extern int32_t ZoomTable[128];

void BuildLookupTables();
