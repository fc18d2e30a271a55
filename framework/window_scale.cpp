#include "framework/window_scale.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

int DesktopScaleOf(const TDesktopScale& desktop) {
  if (!desktop.gdkScale.empty()) {
    const char* text = desktop.gdkScale.c_str();
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno == 0 && end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, kMaxScale));
  }
  // 96 dpi is the desktop's 1x; 144 (1.5x) rounds up to 2.
  if (desktop.xftDpi > 0 && std::isfinite(desktop.xftDpi)) {
    const double n = std::floor(desktop.xftDpi / 96.0 + 0.5);
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxScale)));
  }
  return kMinScale;
}

int FittingScale(int wanted, int width, int height, const TRect& area) {
  int n = std::clamp(wanted, kMinScale, kMaxScale);
  if (area.Empty()) return n;
  while (n > kMinScale && (width * n > area.Width() || height * n > area.Height())) --n;
  return n;
}

void FitOnScreen(int& left, int& top, int width, int height, const TRect& area) {
  if (area.Empty()) return;
  left = std::max(area.left, std::min(left, area.right - width));
  top = std::max(area.top, std::min(top, area.bottom - height));
}
