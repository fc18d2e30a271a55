#include "effects/tables.h"

#include <cmath>

int32_t CosTable[256];
int32_t SinTable[256];
int32_t RowOffsets[200];
int32_t ZoomTable[128];

void BuildLookupTables() {
  // 6.28 / 256, not 2 pi / 256: entry 255 is not one step short of entry 0.
  // No product but CosTable[0] lies near a whole number, so any double-precision
  // cosine and sine give the same tables.
  for (int i = 0; i < 256; ++i) {
    const double angle = i * 0.02453125;
    CosTable[i] = static_cast<int32_t>(std::cos(angle) * 1024);  // truncates toward zero
    SinTable[i] = static_cast<int32_t>(std::sin(angle) * 1024);
  }
  for (int i = 0; i < 200; ++i) RowOffsets[i] = 280 * i;
  // Single-precision steps of 1/64 are exact, so the entries are 16 x (i + 1).
  float f = 1.0f / 64;
  for (int i = 0; i < 128; ++i) {
    ZoomTable[i] = static_cast<int32_t>(f * 1024);
    f += 1.0f / 64;
  }
}
