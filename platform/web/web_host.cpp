#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "framework/forms.h"
#include "platform/web/media_session.h"
#include "platform/webline/web_line.h"

// The page's half, in web_host.js.
extern "C" {
void vartok_web_open();
void vartok_web_close();
void vartok_web_show(int shown);
void vartok_web_place(int left, int top, int width, int height);
void vartok_web_title(const char* title);
void vartok_web_icon(const uint8_t* rgba, int width, int height);
void vartok_web_present(const uint32_t* rgba, int frameWidth, int frameHeight, int x, int y, int w, int h,
                        int scale);
void vartok_web_cursor(int hand);
void vartok_web_minimize(int minimized);
int vartok_web_on_screen();
double vartok_web_pixel_ratio();
void vartok_web_viewport(int* size);
int vartok_web_pending();
int vartok_web_next_event(WebEvent* event);
void vartok_web_wait(double timeoutMs, int frame);
void vartok_web_alert(const char* caption, const char* text);
void vartok_web_ended(int status);
}

namespace {

TShiftState ShiftOf(int buttons, int modifiers) {
  TShiftState shift = 0;
  if (modifiers & kWebShift) shift |= ssShift;
  if (modifiers & kWebAlt) shift |= ssAlt;
  if (modifiers & kWebCtrl) shift |= ssCtrl;
  if (buttons & 1) shift |= ssLeft;
  if (buttons & 2) shift |= ssRight;
  if (buttons & 4) shift |= ssMiddle;
  return shift;
}

bool ButtonOf(int button, TMouseButton& out) {
  switch (button) {
    case 0: out = mbLeft; return true;
    case 1: out = mbMiddle; return true;
    case 2: out = mbRight; return true;
  }
  return false;
}

// A window pixel's client pixel: the floor of v / n, also left of and above
// the window, where a captured pointer still reports.
int Unscale(int v, int n) { return v >= 0 ? v / n : -((-v + n - 1) / n); }

// The page itself is the screen: its viewport in device pixels.
TRect Viewport() {
  int size[2] = {0, 0};
  vartok_web_viewport(size);
  return {0, 0, size[0], size[1]};
}

}  // namespace

WebHost::WebHost() {
  vartok_web_open();
  SetCurrentHost(this);
}

WebHost::~WebHost() {
  if (CurrentHost() == this) SetCurrentHost(nullptr);
  DestroyWindow();
  vartok_web_close();
}

uint64_t WebHost::NowMs() { return static_cast<uint64_t>(emscripten_get_now()); }

void WebHost::CreateWindow(TForm& form) {
  window_ = true;
  canvasW_ = canvasH_ = 0;
  icon_.clear();
  SyncWindow(form);
}

void WebHost::ShowWindow(TForm& form) {
  if (!window_) return;
  vartok_web_show(1);
  SyncOnScreen(form);
  form.MarkDrawn();
}

void WebHost::DestroyWindow() {
  if (!window_) return;
  window_ = false;
  vartok_web_show(0);
}

// The icon is transparent wherever it has the colour of its bottom-left
// pixel, the way the framework's bitmaps mark their transparent colour.
void WebHost::SyncWindow(TForm& form) {
  if (!window_) return;
  vartok_web_title(form.Caption().c_str());
  vartok_web_place(form.Left(), form.Top(), std::max(form.WindowWidth(), 1), std::max(form.WindowHeight(), 1));
  const TBitmap& icon = form.Icon();
  if (icon.Empty()) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(icon.Width()) * icon.Height() * 4);
  const TPixel clear = icon.GetPixel(0, icon.Height() - 1);
  uint8_t* out = rgba.data();
  for (int y = 0; y < icon.Height(); ++y)
    for (int x = 0; x < icon.Width(); ++x, out += 4) {
      const TPixel c = icon.GetPixel(x, y);
      out[0] = static_cast<uint8_t>(c >> 16);
      out[1] = static_cast<uint8_t>(c >> 8);
      out[2] = static_cast<uint8_t>(c);
      out[3] = c == clear ? 0 : 255;
    }
  if (rgba == icon_) return;
  icon_ = rgba;
  vartok_web_icon(icon_.data(), icon.Width(), icon.Height());
}

// The frame goes to the canvas through one 1x copy of it: the present region's
// pixels are turned into the canvas's byte order, and the page draws their
// bounding rectangle n times larger. A canvas of a new size starts empty, so
// all of it goes.
void WebHost::Present(const TFrame& frame) {
  if (!window_ || frame.width <= 0 || frame.height <= 0) return;
  const size_t count = static_cast<size_t>(frame.width) * frame.height;
  const int w = frame.width * frame.scale, h = frame.height * frame.scale;
  const bool fresh = rgba_.size() != count || w != canvasW_ || h != canvasH_;
  canvasW_ = w, canvasH_ = h;
  rgba_.resize(count);
  const std::vector<TRect> all{FrameRect(frame)};
  TRect bounds;
  for (const TRect& rect : fresh ? all : frame.present.Rects()) {
    const TRect r = Intersect(rect, FrameRect(frame));
    if (r.Empty()) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * frame.width;
      for (int x = r.left; x < r.right; ++x) {
        // 0x00RRGGBB to the bytes R, G, B, A in memory.
        const TPixel c = frame.pixels[row + x];
        rgba_[row + x] = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
      }
    }
    bounds = Bounding(bounds, r);
  }
  if (bounds.Empty()) return;
  vartok_web_present(rgba_.data(), frame.width, frame.height, bounds.left, bounds.top, bounds.Width(),
                     bounds.Height(), frame.scale);
}

void WebHost::SetCursor(int cursor) { vartok_web_cursor(cursor == crHandPoint); }

void WebHost::Minimize() {
  if (window_) vartok_web_minimize(1);
}

void WebHost::RaiseWindow() {
  if (window_) vartok_web_minimize(0);
}

// The window follows the pointer on the page: its place is where it stood
// plus how far the pointer has gone since, kept on the page.
void WebHost::BeginWindowDrag(TForm& form) {
  dragWindowX_ = form.Left();
  dragWindowY_ = form.Top();
  dragPointerX_ = pageX_;
  dragPointerY_ = pageY_;
}

void WebHost::FollowDrag(TForm& form, int pageX, int pageY) {
  int left = dragWindowX_ + pageX - dragPointerX_, top = dragWindowY_ + pageY - dragPointerY_;
  FitOnScreen(left, top, form.WindowWidth(), form.WindowHeight(), Viewport());
  form.SetPosition(left, top);
}

// The page's device pixel ratio is its content scale as it is.
double WebHost::ContentScale() {
  const double ratio = vartok_web_pixel_ratio();
  return ratio > 0 && std::isfinite(ratio) ? ratio : 0;
}

TRect WebHost::ScreenArea(TForm& /*form*/) { return Viewport(); }

void WebHost::SyncOnScreen(TForm& form) { form.SetOnScreen(window_ && vartok_web_on_screen()); }

void WebHost::Dispatch(TForm& form, const WebEvent& e) {
  TMouseButton button;
  const int n = form.Scale();
  switch (e.type) {
    case kWebPointerMove:
      pageX_ = e.pageX, pageY_ = e.pageY;
      if (form.Dragging())
        FollowDrag(form, e.pageX, e.pageY);
      else
        form.MouseMove(Unscale(e.x, n), Unscale(e.y, n), ShiftOf(e.buttons, e.modifiers));
      break;
    case kWebPointerDown:
      pageX_ = e.pageX, pageY_ = e.pageY;
      if (ButtonOf(e.button, button))
        form.MouseDown(Unscale(e.x, n), Unscale(e.y, n), button, ShiftOf(e.buttons, e.modifiers));
      break;
    case kWebPointerUp:
      pageX_ = e.pageX, pageY_ = e.pageY;
      if (ButtonOf(e.button, button))
        form.MouseUp(Unscale(e.x, n), Unscale(e.y, n), button, ShiftOf(e.buttons, e.modifiers));
      break;
    case kWebPointerLeave:
      form.MouseLeaveWindow();
      break;
    case kWebKeyDown:
      form.KeyDown(static_cast<uint16_t>(e.key), ShiftOf(0, e.modifiers));
      break;
    case kWebShown:
      SyncOnScreen(form);
      break;
    case kWebViewport: {
      // A smaller page (a turned phone, a narrower browser) keeps the window
      // on it; a new pixel ratio only changes the canvas's size on the page.
      int left = form.Left(), top = form.Top();
      FitOnScreen(left, top, form.WindowWidth(), form.WindowHeight(), Viewport());
      form.SetPosition(left, top);
      SyncWindow(form);
      break;
    }
    case kWebMediaCall:
      RunMediaSessionCall(e.key);
      break;
  }
}

bool WebHost::PumpEvents(TForm* form, uint64_t timeoutMs) {
  // The wait ends at the first of an event, the timeout and, when a frame
  // waits to be presented, the browser's next animation frame.
  if (!vartok_web_pending()) {
    const bool frame = form && window_ && form->OnScreen() && form->NeedsPresent();
    vartok_web_wait(timeoutMs == UINT64_MAX ? -1.0 : static_cast<double>(timeoutMs), frame);
  }
  if (Application && Application->Terminated()) return true;
  WebEvent e{};
  while (vartok_web_next_event(&e)) {
    if (form) Dispatch(*form, e);
    // What comes after the end is not the program's business any more.
    if (Application && Application->Terminated()) return true;
  }
  return true;
}

// alert has no caption of its own: it leads the text.
void WebHost::MessageBox(const std::string& text, const std::string& caption) {
  vartok_web_alert(caption.c_str(), text.c_str());
}

void WebHost::Ended(int status) { vartok_web_ended(status); }
