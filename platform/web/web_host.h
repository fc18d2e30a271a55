// The host in a web page: the window is a canvas on the page, its events are
// the page's pointer and key events, the clock is the page's, message boxes
// are the browser's alert, and the loop waits on the browser between turns
// (web_host.js holds the page's half). Built only with emscripten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/host.h"

struct WebEvent;

class WebHost : public THost {
 public:
  // Starts listening to the page and makes itself the current host.
  WebHost();
  ~WebHost() override;

  uint64_t NowMs() override;
  void CreateWindow(TForm& form) override;
  void ShowWindow(TForm& form) override;
  void DestroyWindow() override;
  void SyncWindow(TForm& form) override;
  void Present(const TFrame& frame) override;
  uint64_t RefreshMs() override { return 16; }
  void SetCursor(int cursor) override;
  void Minimize() override;
  void RaiseWindow() override;
  void BeginWindowDrag(TForm& form) override;
  double ContentScale() override;
  TRect ScreenArea(TForm& form) override;
  bool PumpEvents(TForm* form, uint64_t timeoutMs) override;
  void MessageBox(const std::string& text, const std::string& caption) override;

  // The program has ended with this status: the page says so and offers to
  // open the disk again.
  static void Ended(int status);

 private:
  void Dispatch(TForm& form, const WebEvent& e);
  void FollowDrag(TForm& form, int pageX, int pageY);
  // Tells the form whether it can be seen (a window that is shown, not
  // minimised, in a tab that is not hidden).
  void SyncOnScreen(TForm& form);

  bool window_ = false;
  std::vector<uint32_t> rgba_;  // the framebuffer as the canvas takes it
  int canvasW_ = 0, canvasH_ = 0;  // the canvas presented to last
  std::vector<uint8_t> icon_;   // the icon given to the page last
  // The pointer on the page (device pixels) when the drag began, and the
  // window's place then.
  int dragPointerX_ = 0, dragPointerY_ = 0, dragWindowX_ = 0, dragWindowY_ = 0;
  int pageX_ = 0, pageY_ = 0;  // the pointer on the page at the last event
};
