// Integer window scaling: the window shows its 1x picture with every pixel
// an n x n square, n from 1 to 4. These are the rules for n and for where
// the window stands; the form applies them and the host draws and reads the
// pointer through them.
#pragma once

#include <string>

#include "framework/region.h"

constexpr int kMinScale = 1;
constexpr int kMaxScale = 4;

// What the desktop says of its scale: GDK_SCALE as set (empty when unset),
// the X resource Xft.dpi (0 when there is none).
struct TDesktopScale {
  std::string gdkScale;
  double xftDpi = 0;
};

// The scale the desktop asks for: GDK_SCALE when it is a whole number of at
// least 1, else Xft.dpi / 96 rounded, else 1; at most kMaxScale.
int DesktopScaleOf(const TDesktopScale& desktop);

// The largest scale up to `wanted` at which a width x height window fits
// the screen area (screen pixels); at least 1, and `wanted` itself when the
// area is unknown (empty).
int FittingScale(int wanted, int width, int height, const TRect& area);

// Moves a width x height window at (left, top) the least needed for it to
// lie inside the area; when it cannot, its top-left corner lies inside.
// Nothing moves when the area is unknown (empty).
void FitOnScreen(int& left, int& top, int width, int height, const TRect& area);
