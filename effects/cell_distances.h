// Cells without n square roots per pixel. The byte Cells writes depends only
// on the nearest point's squared distance d2 (sqrt is monotonic, so the
// smallest sqrt is sqrt(min d2)), and d2 is a whole number from 0 to 32,768:
// find every pixel's d2 once for the points that all calls share, then map it
// through a table of the bytes for each scale.
#pragma once

#include <cstdint>

#include "effects/texels.h"

constexpr int kMaxSquaredDistance = 2 * 128 * 128;

// Squared distance (with the wrap-around at 255) from every pixel to the
// nearest of the n points (px[i], py[i]), as Cells draws them. vectors false
// keeps to the plain loop that processors without AVX2 run.
void NearestSquaredDistances(uint16_t* squared /*kTexels*/, const int* px, const int* py, int n,
                             bool vectors = true);
// level[d2] = min(255, truncate(k x sqrt(d2))) in double precision, exactly as
// Cells computes it, for every d2 from 0 to kMaxSquaredDistance.
void CellLevels(uint8_t* level /*kMaxSquaredDistance + 1*/, int k);
// One channel of every pixel of a work image (channel points at its first
// pixel's byte, four bytes a pixel) from its squared distance: the bytes
// Cells(image, n, a, c, seed) writes in channel c when squared came from the
// n points of seed.
void CellsFromSquaredDistances(uint8_t* channel, const uint16_t* squared, int a);
