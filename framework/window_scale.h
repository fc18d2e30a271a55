// Integer window scaling: the window shows its 1x picture with every pixel
// an n x n square, n from 1 to 4. These are the rules for n and for where
// the window stands; the form applies them and the host draws and reads the
// pointer through them.
#pragma once

#include "framework/region.h"

constexpr int kMinScale = 1;
constexpr int kMaxScale = 4;

// The window scale a host's content scale asks for (the ratio of device
// pixels to the design's pixels the system wants, 0 when it says nothing):
// the ratio rounded, 1.5 up to 2, from 1 to kMaxScale; 1 when it is not a
// positive number.
int WindowScaleOf(double contentScale);

// The largest scale up to `wanted` at which a width x height window fits
// the screen area (screen pixels); at least 1, and `wanted` itself when the
// area is unknown (empty).
int FittingScale(int wanted, int width, int height, const TRect& area);

// Moves a width x height window at (left, top) the least needed for it to
// lie inside the area; when it cannot, its top-left corner lies inside.
// Nothing moves when the area is unknown (empty).
void FitOnScreen(int& left, int& top, int width, int height, const TRect& area);
