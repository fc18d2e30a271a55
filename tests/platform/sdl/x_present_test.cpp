// Frames put on an X window through shared memory, read back from the
// server: every scale, only the rectangles asked for once the window holds a
// frame, all of it again after a change of size, and no presenter where
// there is nothing to present on. Runs in an X server of its own
// (under_xvfb.sh).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/x_present.h"

namespace {

class XPresentTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no X server on DISPLAY";
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  void Resize(const TFrame& frame) {
    XResizeWindow(display_, window_, frame.width * frame.scale, frame.height * frame.scale);
    XSync(display_, False);
  }
  // The window's pixels, read back from the server, 0x00RRGGBB.
  std::vector<TPixel> Shown(int w, int h) {
    std::vector<TPixel> pixels;
    XImage* image = XGetImage(display_, window_, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  Display* display_ = nullptr;
  Window window_ = 0;
};

TFrame Pattern(int w, int h, int scale, TPixel salt) {
  TFrame frame;
  frame.width = w, frame.height = h, frame.scale = scale;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) frame.pixels.push_back((salt + 0x0A1B2C * (y * w + x + 1)) & 0xFFFFFF);
  return frame;
}

// What the window should show: each frame pixel an n x n square.
std::vector<TPixel> Widened(const TFrame& frame) {
  std::vector<TPixel> pixels;
  for (int y = 0; y < frame.height * frame.scale; ++y)
    for (int x = 0; x < frame.width * frame.scale; ++x)
      pixels.push_back(FramePixel(frame, x / frame.scale, y / frame.scale));
  return pixels;
}

TEST_F(XPresentTest, PutsTheFrameOnTheWindowAtEachScale) {
  XPresenter* presenter = OpenXPresenter(nullptr, window_);
  ASSERT_NE(presenter, nullptr);
  for (int scale : {1, 2, 3, 4}) {
    const TFrame frame = Pattern(7, 5, scale, 0x102030u * scale);
    Resize(frame);
    // The first present at a size puts all of it, whatever it is asked.
    EXPECT_EQ(PresentOnX(*presenter, frame, {}), 1) << scale << "x";
    FinishXPresents(*presenter);
    EXPECT_EQ(Shown(7 * scale, 5 * scale), Widened(frame)) << scale << "x";
  }
  CloseXPresenter(presenter);
}

TEST_F(XPresentTest, PutsOnlyTheRectanglesAskedForOnceTheWindowHoldsAFrame) {
  XPresenter* presenter = OpenXPresenter(nullptr, window_);
  ASSERT_NE(presenter, nullptr);
  const TFrame before = Pattern(9, 6, 2, 0x000000);
  Resize(before);
  PresentOnX(*presenter, before, {});
  TFrame after = Pattern(9, 6, 2, 0x808080);
  // Two rectangles, one of them reaching past the frame's edge.
  EXPECT_EQ(PresentOnX(*presenter, after, {{1, 1, 4, 3}, {7, 4, 12, 9}}), 2);
  // Rectangles wholly outside put nothing.
  EXPECT_EQ(PresentOnX(*presenter, after, {{20, 20, 30, 30}}), 0);
  FinishXPresents(*presenter);
  TFrame expected = before;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x)
      if ((x >= 1 && x < 4 && y >= 1 && y < 3) || (x >= 7 && y >= 4))
        expected.pixels[y * after.width + x] = FramePixel(after, x, y);
  EXPECT_EQ(Shown(18, 12), Widened(expected));
  CloseXPresenter(presenter);
}

TEST_F(XPresentTest, NoPresenterWhereThereIsNothingToPresentOn) {
  struct Case {
    const char* display;
    unsigned long window;
    const char* why;
  };
  const Case cases[] = {
      {nullptr, 0x7FFFFFF, "a window the server does not know"},
      {":4242", 0, "a display nobody serves"},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenXPresenter(c.display, c.window ? c.window : window_), nullptr) << c.why;
  // The failures above were the presenter's own business: the connection
  // of the program goes on.
  XPresenter* presenter = OpenXPresenter(nullptr, window_);
  EXPECT_NE(presenter, nullptr);
  CloseXPresenter(presenter);
}

}  // namespace
