// An X desktop's scale settings as the window scale they ask for: GDK_SCALE
// first where it is a whole number, then Xft.dpi / 96 rounded, then 1;
// never more than 4.
#include <gtest/gtest.h>

#include "framework/window_scale.h"
#include "platform/sdl/desktop_scale.h"

namespace {

TEST(DesktopScale, TakesGdkScaleThenXftDpiThenOne) {
  const struct {
    const char* gdkScale;
    double xftDpi;
    int scale;
  } cases[] = {
      {"2", 0, 2},    {"2", 288, 2},  {"1", 192, 1},  {"3", 96, 3},    {"9", 0, 4},
      {"", 192, 2},   {"", 144, 2},   {"", 120, 1},   {"", 288, 3},    {"", 960, 4},
      {"0", 192, 2},  {"x", 192, 2},  {"2x", 96, 1},  {"1.5", 0, 1},   {"-2", 0, 1},
      {"", 0, 1},     {"", 40, 1},    {nullptr, 192, 2}, {nullptr, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowScaleOf(ContentScaleOf(c.gdkScale, c.xftDpi)), c.scale)
        << "GDK_SCALE=" << (c.gdkScale ? c.gdkScale : "(unset)") << " dpi " << c.xftDpi;
  EXPECT_EQ(ContentScaleOf(nullptr, 0), 0.0) << "nothing said";
  EXPECT_EQ(ContentScaleOf(nullptr, 144), 1.5) << "the ratio as the desktop gives it, rounded by the framework";
}

}  // namespace
