// How the composer cuts a section into patterns: four bars each, the last
// one of a section of 4k + 2 bars two.
#pragma once

constexpr int kBarsPerPattern = 4;
constexpr int kHalfPatternBars = 2;
