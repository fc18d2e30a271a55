// A host for tests: no window and no screen. Its clock stands still until the
// test moves it, it records what the framework asked of the machine (windows,
// presents, cursors, message boxes, drags) and PumpEvents hands the form the
// events a test queued, so a test drives the whole message loop by hand.
// Watched descriptors are polled without waiting, every turn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/forms.h"
#include "framework/host.h"

struct RecordedBox {
  std::string text, caption;
  bool error;  // ErrorBox rather than MessageBox
};

class RecordingHost : public THost {
 public:
  // Makes itself the current host; the destructor undoes that.
  RecordingHost();
  ~RecordingHost() override;

  // The clock, in ms. Tests set it or move it on.
  uint64_t now = 0;
  void Advance(uint64_t ms) { now += ms; }
  // When set, a PumpEvents that finds no queued event lets the clock run for
  // the whole wait, as a real host would sleep.
  bool sleepAdvancesClock = false;
  // The next sleeping PumpEvents wakes this much after its timeout, once: a
  // busy machine's late wake-up.
  uint64_t oversleepOnce = 0;

  // An event for the next PumpEvents, e.g. [](TForm* f) { f->MouseMove(3, 4, 0); }.
  // Each PumpEvents delivers the events queued when it began.
  void Queue(std::function<void(TForm* form)> event) { events.push_back(std::move(event)); }

  // What the desktop says of its scale, and the screen's work area (unknown
  // unless a test sets it).
  double contentScale = 0;
  TRect screenArea;

  // What the framework asked for.
  std::vector<RecordedBox> boxes;
  std::vector<int> cursors;           // every SetCursor, in order
  std::vector<uint64_t> waits;        // the timeout of every PumpEvents
  std::vector<TPixel> lastPresented;  // the framebuffer at the last Present
  std::vector<std::vector<TRect>> presentedRects;  // the present region of every Present
  // The window as the presents left it: each Present copies its rectangles
  // of the framebuffer here; a framebuffer of another size starts it afresh,
  // all zero.
  std::vector<TPixel> screen;
  int screenWidth = 0;
  int created = 0, shown = 0, destroyed = 0, syncs = 0;
  int presents = 0, minimizes = 0, drags = 0, raises = 0;
  std::deque<std::function<void(TForm*)>> events;

  uint64_t NowMs() override { return now; }
  void CreateWindow(TForm& form) override;
  void ShowWindow(TForm& form) override;
  void DestroyWindow() override { ++destroyed; }
  void SyncWindow(TForm& form) override;
  void Present(const TFrame& frame) override;
  uint64_t RefreshMs() override { return 16; }
  void SetCursor(int cursor) override { cursors.push_back(cursor); }
  void Minimize() override { ++minimizes; }
  void RaiseWindow() override { ++raises; }
  void BeginWindowDrag(TForm& form) override;
  double ContentScale() override { return contentScale; }
  TRect ScreenArea(TForm& form) override {
    (void)form;
    return screenArea;
  }
  bool PumpEvents(TForm* form, uint64_t timeoutMs) override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  void ErrorBox(const std::string& text, const std::string& caption) override;

 private:
  void PollWatches(uint64_t& timeoutMs);
  THost* previous_;
};
