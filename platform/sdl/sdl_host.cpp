#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/forms.h"
#include "platform/sdl/desktop_scale.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/x_present.h"
#include "platform/sdl/x_resources.h"

namespace {

TShiftState ShiftOf(uint32_t buttons) {
  TShiftState shift = 0;
  const SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  if (buttons & SDL_BUTTON_LMASK) shift |= ssLeft;
  if (buttons & SDL_BUTTON_RMASK) shift |= ssRight;
  if (buttons & SDL_BUTTON_MMASK) shift |= ssMiddle;
  return shift;
}

bool ButtonOf(uint8_t sdlButton, TMouseButton& button) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: button = mbLeft; return true;
    case SDL_BUTTON_RIGHT: button = mbRight; return true;
    case SDL_BUTTON_MIDDLE: button = mbMiddle; return true;
  }
  return false;
}

// Drivers that have no screen: a message box there would either fail or pop
// up on some other display, so the text goes to standard error instead.
bool Headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen");
}

}  // namespace

SdlHost::SdlHost() {
  // A click on an inactive window both activates it and acts, and closing the
  // window is the form's business (OnClose), not an automatic quit.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A 296 x 205 window needs no GPU: the window's own framebuffer (shared
  // memory under X11) keeps the GL stack, and its 70 MB, out of the process.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    subsystems_ = SDL_INIT_VIDEO;
    video_ = true;
  } else {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) subsystems_ = SDL_INIT_EVENTS;
  }
  if (video_) {
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  }
  startMs_ = SDL_GetTicks64();
  const char* stats = std::getenv("VARTOK_STATS");
  stats_ = stats && *stats && std::strcmp(stats, "0") != 0;
  if (stats_) StartThreadStats(threads_, kVisible, startMs_, SampleThreads());
  SetCurrentHost(this);
}

SdlHost::~SdlHost() {
  // VARTOK_STATS=1: how busy the loop and each thread were, for
  // scripts/bench.sh.
  if (stats_) {
    const uint64_t now = SDL_GetTicks64();
    std::fprintf(stderr, "presents %llu, wake-ups %llu, seconds %.2f\n",
                 static_cast<unsigned long long>(presents_), static_cast<unsigned long long>(wakeUps_),
                 (now - startMs_) / 1000.0);
    AccountThreadStats(threads_, threads_.state, now, SampleThreads());
    std::fputs(ThreadStatsReport(threads_, sysconf(_SC_CLK_TCK)).c_str(), stderr);
  }
  if (CurrentHost() == this) SetCurrentHost(nullptr);
  DestroyWindow();
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
  // The last one out (the sound may still be running) lets SDL go entirely.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlHost::CanShowWindow() const {
  return video_ && (!Headless() || std::getenv("SDL_VIDEODRIVER") != nullptr);
}

uint64_t SdlHost::NowMs() { return SDL_GetTicks64(); }

void SdlHost::CreateWindow(TForm& form) {
  if (!video_ || window_) return;
  window_ = SDL_CreateWindow(form.Caption().c_str(), form.Left(), form.Top(),
                             std::max(form.WindowWidth(), 1), std::max(form.WindowHeight(), 1),
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (!window_) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    return;
  }
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refreshMs_ = std::max(1, 1000 / mode.refresh_rate);
  iconPixels_.clear();
  // The loop waits on the X connection itself, together with the watched
  // descriptors. Other window systems are waited on through SDL.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    displayFd_ = ConnectionNumber(info.info.x11.display);
    presenter_ = OpenXPresenter(DisplayString(info.info.x11.display), info.info.x11.window);
  }
  SyncWindow(form);
}

void SdlHost::ShowWindow(TForm& form) {
  if (!window_) return;
  SDL_ShowWindow(window_);
  form.MarkDrawn();
}

void SdlHost::DestroyWindow() {
  CloseXPresenter(presenter_);
  presenter_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  displayFd_ = -1;
}

// The icon is transparent wherever it has the colour of its bottom-left
// pixel, the way the framework's bitmaps mark their transparent colour.
void SdlHost::SyncWindow(TForm& form) {
  if (!window_) return;
  if (form.Caption() != SDL_GetWindowTitle(window_)) SDL_SetWindowTitle(window_, form.Caption().c_str());
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != form.WindowWidth() || h != form.WindowHeight())
    SDL_SetWindowSize(window_, std::max(form.WindowWidth(), 1), std::max(form.WindowHeight(), 1));
  SDL_GetWindowPosition(window_, &x, &y);
  if (x != form.Left() || y != form.Top()) SDL_SetWindowPosition(window_, form.Left(), form.Top());

  const TBitmap& icon = form.Icon();
  if (icon.Empty()) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(icon.Width()) * icon.Height());
  const TPixel clear = icon.GetPixel(0, icon.Height() - 1);
  for (int iy = 0; iy < icon.Height(); ++iy)
    for (int ix = 0; ix < icon.Width(); ++ix) {
      const TPixel c = icon.GetPixel(ix, iy);
      pixels[static_cast<size_t>(iy) * icon.Width() + ix] = c == clear ? 0 : 0xFF000000u | c;
    }
  if (pixels == iconPixels_) return;
  iconPixels_ = pixels;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), icon.Width(), icon.Height(), 32, icon.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

namespace {

// Puts one rectangle of the framebuffer (client pixels) on the window
// surface at the frame's scale and answers the surface rectangle it wrote
// (empty when none of it lies on the surface: right after a resize the
// surface may still have the old size). A surface of 0x00RRGGBB words takes
// the pixels as they are; another gets them through `scratch`, the whole
// frame at its scale, converted.
SDL_Rect CopyRect(const TFrame& frame, const TRect& rect, SDL_Surface* surface, std::vector<TPixel>& scratch) {
  const int n = frame.scale;
  const TRect r = Intersect(rect, Intersect(FrameRect(frame), {0, 0, surface->w / n, surface->h / n}));
  if (r.Empty()) return {0, 0, 0, 0};
  uint8_t* pixels = static_cast<uint8_t*>(surface->pixels);
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    CopyFrameScaled(frame, r, pixels, surface->pitch);
  } else {
    const size_t pitch = static_cast<size_t>(frame.width) * n * sizeof(TPixel);
    scratch.resize(static_cast<size_t>(frame.width) * n * frame.height * n);
    uint8_t* block = reinterpret_cast<uint8_t*>(scratch.data());
    CopyFrameScaled(frame, r, block, pitch);
    const size_t at = static_cast<size_t>(r.top) * n * pitch + static_cast<size_t>(r.left) * n * sizeof(TPixel);
    SDL_ConvertPixels(r.Width() * n, r.Height() * n, SDL_PIXELFORMAT_RGB888, block + at, static_cast<int>(pitch),
                      surface->format->format,
                      pixels + static_cast<size_t>(r.top) * n * surface->pitch +
                          static_cast<size_t>(r.left) * n * surface->format->BytesPerPixel,
                      surface->pitch);
  }
  return {r.left * n, r.top * n, r.Width() * n, r.Height() * n};
}

}  // namespace

void SdlHost::Present(const TFrame& frame) {
  if (!window_) return;
  if (presenter_) {
    const int put = PresentOnX(*presenter_, frame, frame.present.Rects());
    if (put > 0) ++presents_;
    if (put >= 0) return;
    // No shared memory for the new size: SDL's surface from now on, which
    // starts with all of the frame.
    CloseXPresenter(presenter_);
    presenter_ = nullptr;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  // A surface made afresh (after a resize) holds nothing yet: all of it goes.
  const bool fresh = surface != surface_ || surface->w != surfaceW_ || surface->h != surfaceH_;
  surface_ = surface, surfaceW_ = surface->w, surfaceH_ = surface->h;
  const std::vector<TRect> all{FrameRect(frame)};
  std::vector<SDL_Rect> written;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  for (const TRect& rect : fresh ? all : frame.present.Rects()) {
    const SDL_Rect r = CopyRect(frame, rect, surface, scratch_);
    if (r.w > 0 && r.h > 0) written.push_back(r);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (written.empty()) return;
  SDL_UpdateWindowSurfaceRects(window_, written.data(), static_cast<int>(written.size()));
  ++presents_;
}

void SdlHost::SetCursor(int cursor) {
  SDL_Cursor* c = cursor == crHandPoint ? hand_ : arrow_;
  if (c) SDL_SetCursor(c);
}

void SdlHost::Minimize() {
  if (window_) SDL_MinimizeWindow(window_);
}

void SdlHost::RaiseWindow() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

// The window follows the pointer on the screen: its position is where it
// stood plus how far the pointer has gone since. The pointer's place on the
// screen is the window's place plus the pointer's place in the window, taken
// from the motion events: SDL_GetGlobalMouseState only learns of X11 pointer
// moves through raw input events, which moves made by XTest or VNC do not
// raise, so it would stand still there. Works without a window manager.
void SdlHost::BeginWindowDrag(TForm& form) {
  int x = form.Left(), y = form.Top();
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
  dragWindowX_ = x;
  dragWindowY_ = y;
  dragPointerX_ = x + pointerX_;
  dragPointerY_ = y + pointerY_;
}

// (x, y): the pointer in the window, from a motion event.
void SdlHost::FollowDrag(TForm& form, int x, int y) {
  if (!window_) return;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  form.SetPosition(dragWindowX_ + wx + x - dragPointerX_, dragWindowY_ + wy + y - dragPointerY_);
  // Motion still queued was measured in the window's old place.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
}

namespace {

// The form's key for an SDL key; 0 for keys the program does not answer.
uint16_t KeyOf(SDL_Keycode key) {
  for (const SdlKey& row : kSdlKeys)
    if (row.sdl == key) return row.key;
  return 0;
}

// A window pixel's client pixel: the floor of v / n, also left of and above
// the window, where a held button still reports the pointer.
int Unscale(int v, int n) { return v >= 0 ? v / n : -((-v + n - 1) / n); }

TShiftState ShiftOfKey(uint16_t mod) {
  TShiftState shift = 0;
  if (mod & KMOD_SHIFT) shift |= ssShift;
  if (mod & KMOD_ALT) shift |= ssAlt;
  if (mod & KMOD_CTRL) shift |= ssCtrl;
  return shift;
}

}  // namespace

void SdlHost::Dispatch(TForm& form, const SDL_Event& e) {
  TMouseButton button;
  const int n = form.Scale();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      pointerX_ = e.motion.x, pointerY_ = e.motion.y;
      if (form.Dragging())
        FollowDrag(form, e.motion.x, e.motion.y);
      else
        form.MouseMove(Unscale(e.motion.x, n), Unscale(e.motion.y, n), ShiftOf(e.motion.state));
      break;
    case SDL_MOUSEBUTTONDOWN:
      pointerX_ = e.button.x, pointerY_ = e.button.y;
      if (ButtonOf(e.button.button, button))
        form.MouseDown(Unscale(e.button.x, n), Unscale(e.button.y, n), button,
                       ShiftOf(SDL_GetMouseState(nullptr, nullptr)));
      break;
    case SDL_MOUSEBUTTONUP:
      pointerX_ = e.button.x, pointerY_ = e.button.y;
      if (ButtonOf(e.button.button, button))
        form.MouseUp(Unscale(e.button.x, n), Unscale(e.button.y, n), button,
                     ShiftOf(SDL_GetMouseState(nullptr, nullptr)));
      break;
    case SDL_KEYDOWN:
      // A held key repeats: it counts once, as one click.
      if (!e.key.repeat)
        if (const uint16_t key = KeyOf(e.key.keysym.sym)) form.KeyDown(key, ShiftOfKey(e.key.keysym.mod));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: form.Close(); break;
        case SDL_WINDOWEVENT_LEAVE: form.MouseLeaveWindow(); break;
        case SDL_WINDOWEVENT_EXPOSED: form.SetOnScreen(true); form.MarkDrawn(); break;
        // Minimised or unmapped: nothing is presented until it comes back,
        // and then all of it.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: form.SetOnScreen(false); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: form.SetOnScreen(true); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: form.MarkDrawn(); break;
        case SDL_WINDOWEVENT_MOVED: {
          // Where the window stands now: a late event of a drag may carry a
          // place it has already left.
          if (!window_ || form.Dragging()) break;
          int x = 0, y = 0;
          SDL_GetWindowPosition(window_, &x, &y);
          form.SetPosition(x, y);
          break;
        }
      }
      break;
  }
}

double SdlHost::ContentScale() {
  const char* driver = video_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return ContentScaleOf(std::getenv("GDK_SCALE"), driver && !std::strcmp(driver, "x11") ? ReadXftDpi() : 0);
}

TRect SdlHost::ScreenArea(TForm& form) {
  if (!video_) return {};
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
  if (display < 0) {
    const SDL_Point place{form.Left(), form.Top()};
    display = std::max(SDL_GetPointDisplayIndex(&place), 0);
  }
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
  return RectOf(r.x, r.y, r.w, r.h);
}

// Without a descriptor to wait on, a window system is waited on through SDL,
// and the watches are looked at this often.
constexpr uint64_t kWatchSliceMs = 10;

void SdlHost::Wait(uint64_t timeoutMs) {
  std::vector<WatchWait> waits = PrepareWatches(timeoutMs);
  // A watch may have ended the application before the wait.
  if (Application && Application->Terminated()) return;
  // Events SDL has already read off the connection are not seen by poll.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) timeoutMs = 0;

  std::vector<pollfd> fds;
  const bool headless = Headless();
  // The headless drivers have nothing to wait on: nothing but a quit request
  // (a signal, which interrupts the wait) arrives there. The wait is at most a
  // second, so a quit request is seen within one.
  if (headless) timeoutMs = std::min<uint64_t>(timeoutMs, 1000);
  const bool viaSdl = !headless && displayFd_ < 0;
  if (!headless && displayFd_ >= 0) fds.push_back({displayFd_, POLLIN, 0});
  for (const WatchWait& w : waits)
    if (w.fd >= 0) fds.push_back({w.fd, w.events, 0});

  if (viaSdl && fds.empty()) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint64_t>(timeoutMs, INT_MAX)));
  } else {
    if (viaSdl) timeoutMs = std::min(timeoutMs, kWatchSliceMs);
    const int ms = static_cast<int>(std::min<uint64_t>(timeoutMs, INT_MAX));
    if (poll(fds.data(), fds.size(), ms) > 0) {
      size_t i = !headless && displayFd_ >= 0 ? 1 : 0;
      for (WatchWait& w : waits)
        if (w.fd >= 0) w.revents = fds[i++].revents;
    }
  }
  DispatchWatches(waits);
}

constexpr uint64_t kStatsSampleMs = 250;

bool SdlHost::PumpEvents(TForm* form, uint64_t timeoutMs) {
  ++wakeUps_;
  Wait(timeoutMs);
  // The threads' figures change column when the window is seen or unseen
  // (the last turn's events told the form), and are read on a turn every
  // quarter of a second besides. They are read on waking, before the events:
  // a quit request then finds the sound's thread, which ends before the
  // program, still running, however long the loop slept.
  if (stats_) {
    const ThreadStatsState shown = form && !form->OnScreen() ? kUnseen : kVisible;
    const uint64_t now = SDL_GetTicks64();
    if (shown != threads_.state || now - threads_.sinceMs >= kStatsSampleMs)
      AccountThreadStats(threads_, shown, now, SampleThreads());
  }
  if (Application && Application->Terminated()) return true;
  // One look at the connection for what the wait brought, then the queue is
  // drained: SDL_PollEvent would look at the connection again per event.
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (e.type == SDL_QUIT) {
      // SIGINT and SIGTERM arrive as this too: a close request.
      if (!form) return false;
      form->Close();
    } else if (form) {
      Dispatch(*form, e);
    }
    // What comes after the end is not the program's business any more.
    if (Application && Application->Terminated()) return true;
  }
  return true;
}

void SdlHost::Box(uint32_t flags, const std::string& text, const std::string& caption) {
  if (Headless() || SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr) != 0)
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void SdlHost::MessageBox(const std::string& text, const std::string& caption) {
  Box(SDL_MESSAGEBOX_INFORMATION, text, caption);
}

void SdlHost::ErrorBox(const std::string& text, const std::string& caption) {
  Box(SDL_MESSAGEBOX_ERROR, text, caption);
}
