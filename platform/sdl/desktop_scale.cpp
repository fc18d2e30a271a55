/*
 * Settles one content scale from two desktop settings, the first usable one winning.
 */
#include "platform/sdl/desktop_scale.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

double ContentScaleOf(const char* gdkScale, double xftDpi) {
  if (gdkScale && *gdkScale) {
    char* end = nullptr;
    // strtol never clears errno; a stale error would reject a good value.
    errno = 0;
    const long n = std::strtol(gdkScale, &end, 10);
    if (errno == 0 && end != gdkScale && *end == '\0' && n >= 1) return static_cast<double>(n);
  }
  // For example, 144 gives 1.5.
  if (xftDpi > 0 && std::isfinite(xftDpi)) return xftDpi / 96.0;
  return 0;
}
