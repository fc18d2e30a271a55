// The real host: one SDL window with a software surface, SDL's event queue
// and clock, system cursors and SDL's message boxes. It also runs headless
// on SDL's dummy and offscreen video drivers (message boxes then go to
// standard error).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/host.h"
#include "platform/sdl/thread_stats.h"

struct XPresenter;

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

class SdlHost : public THost {
 public:
  // Starts SDL's video (or, where there is no display at all, only its
  // events, so that a close request still reaches the program) and makes
  // itself the current host.
  SdlHost();
  ~SdlHost() override;
  bool HasVideo() const { return video_; }
  // False when there is no screen to show the window on and nobody asked for
  // a headless run: SDL then falls back to a driver without a screen on its
  // own, and the program would play on unseen.
  bool CanShowWindow() const;
  // The main form's window while it exists (null before and after).
  SDL_Window* Window() const { return window_; }

  uint64_t NowMs() override;
  void CreateWindow(TForm& form) override;
  void ShowWindow(TForm& form) override;
  void DestroyWindow() override;
  void SyncWindow(TForm& form) override;
  void Present(const TFrame& frame) override;
  uint64_t RefreshMs() override { return refreshMs_; }
  void SetCursor(int cursor) override;
  void Minimize() override;
  void RaiseWindow() override;
  void BeginWindowDrag(TForm& form) override;
  double ContentScale() override;
  TRect ScreenArea(TForm& form) override;
  bool PumpEvents(TForm* form, uint64_t timeoutMs) override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;

 private:
  void Box(uint32_t flags, const std::string& text, const std::string& caption);
  void FollowDrag(TForm& form, int x, int y);
  void Dispatch(TForm& form, const SDL_Event& e);
  // Waits at most timeoutMs for the window system's connection or a watched
  // descriptor, and tells the watches what came.
  void Wait(uint64_t timeoutMs);

  uint32_t subsystems_ = 0;
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  int displayFd_ = -1;  // the X connection of the window, -1 when unknown
  // Under X the frames go through shared memory without waiting for the
  // server; elsewhere (and where the server shares no memory) through SDL's
  // window surface.
  XPresenter* presenter_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  uint64_t refreshMs_ = 16;
  std::vector<uint32_t> iconPixels_;  // the icon given to the window last
  std::vector<TPixel> scratch_;  // the frame at its scale, for a surface of another format
  // The pointer in window pixels at the last mouse event (the form gets it
  // divided by the scale).
  int pointerX_ = 0, pointerY_ = 0;
  int dragPointerX_ = 0, dragPointerY_ = 0, dragWindowX_ = 0, dragWindowY_ = 0;
  // The window surface presented last: another one starts empty.
  const void* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  // Counted for VARTOK_STATS: presents that reached the window, turns of
  // the loop, and when the host started; and each thread's switches and CPU,
  // seen and unseen apart.
  bool stats_ = false;
  uint64_t presents_ = 0, wakeUps_ = 0, startMs_ = 0;
  ThreadStats threads_;
};
