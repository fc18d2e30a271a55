/*
 * Turns a content scale, a window size and a screen area into an integer scale and a position,
 * keeping no state.
 */
#include "framework/window_scale.h"

#include <algorithm>
#include <cmath>

int WindowScaleOf(double contentScale) {
  // Written as a negation so that NaN, which fails every comparison, is caught too.
  if (!(contentScale > 0) || !std::isfinite(contentScale)) return kMinScale;
  const double n = std::floor(contentScale + 0.5);
  return static_cast<int>(std::clamp(n, static_cast<double>(kMinScale), static_cast<double>(kMaxScale)));
}

int FittingScale(int wanted, int width, int height, const TRect& area) {
  int n = std::clamp(wanted, kMinScale, kMaxScale);
  if (area.Empty()) return n;
  while (n > kMinScale && (width * n > area.Width() || height * n > area.Height())) --n;
  return n;
}

void FitOnScreen(int& left, int& top, int width, int height, const TRect& area) {
  if (area.Empty()) return;
  // The outer max wins, so a window wider than the area starts at area.left.
  left = std::max(area.left, std::min(left, area.right - width));
  top = std::max(area.top, std::min(top, area.bottom - height));
}
