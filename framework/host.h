// The seam between the window framework stand-in and the machine: the window
// on the screen, its events, the clock, message boxes and the cursor. The SDL
// host (platform/sdl/sdl_host.cpp) is the real one; tests use a recording host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/frame.h"
#include "framework/graphics.h"
#include "framework/region.h"
#include "framework/window_scale.h"

class TForm;

// A descriptor the loop waits on together with the window's events (the
// session bus). Before each wait the host asks prepare what to wait for; after
// the wait dispatch hears what came, once a turn.
struct THostWatch {
  // fd -1 leaves the watch out of this wait; events are poll(2) events;
  // timeoutMs shortens the wait (it comes in as the longest the host would
  // wait, and stays so when the watch has no deadline of its own).
  std::function<void(int& fd, short& events, uint64_t& timeoutMs)> prepare;
  // revents: what poll(2) reported for the descriptor, 0 when nothing came.
  std::function<void(short revents)> dispatch;
};

class THost {
 public:
  virtual ~THost() = default;

  // Milliseconds on a steady clock.
  virtual uint64_t NowMs() = 0;

  // The window of the main form: created hidden, shown once.
  virtual void CreateWindow(TForm& form) = 0;
  virtual void ShowWindow(TForm& form) = 0;
  virtual void DestroyWindow() = 0;
  // Keeps the window's caption, size (the client size times the form's
  // scale), position and icon in step with the form's.
  virtual void SyncWindow(TForm& form) = 0;
  // Puts the frame's present region (client pixels) on the screen, each
  // pixel a square of the frame's scale; the rest of the window stays as it
  // was presented before.
  virtual void Present(const TFrame& frame) = 0;
  // Shortest time between two presents (one display refresh).
  virtual uint64_t RefreshMs() = 0;
  virtual void SetCursor(int cursor) = 0;
  virtual void Minimize() = 0;
  // Shows the window, restored from minimised, above the others.
  virtual void RaiseWindow() = 0;
  // The window follows the pointer until the left button is released.
  virtual void BeginWindowDrag(TForm& form) = 0;

  // The content scale the system asks for, read afresh each time: the ratio
  // of device pixels to the design's pixels (2 on a screen of twice the
  // density), 0 when it says nothing. The form picks its window scale from
  // it (WindowScaleOf).
  virtual double ContentScale() = 0;
  // The part of the screen the window may use: the work area of the display
  // it stands on (or, before it exists, of the one holding the form's place).
  virtual TRect ScreenArea(TForm& form) = 0;

  // Waits at most timeoutMs for events and hands each to the form (mouse
  // events, close requests). Answers false when the application should end
  // because of a quit request that found no form to ask.
  virtual bool PumpEvents(TForm* form, uint64_t timeoutMs) = 0;

  // Descriptors the loop waits on besides the window's events. AddWatch
  // answers an id for RemoveWatch; a watch may remove itself while it runs.
  int AddWatch(THostWatch watch);
  void RemoveWatch(int id);
  size_t WatchCount() const { return watches_.size(); }

  // A modal box with an OK button and no owner. Where none can be shown the
  // caption and text go to standard error.
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  // The same with an error icon: the framework's exception box.
  virtual void ErrorBox(const std::string& text, const std::string& caption) {
    MessageBox(text, caption);
  }

 protected:
  // One wait on the watches: what each asked for and what came.
  struct WatchWait {
    int id;
    int fd;  // -1: not in this wait
    short events;
    short revents;
  };
  // Asks every watch what it waits for; timeoutMs shrinks to the shortest
  // wait any of them allows.
  std::vector<WatchWait> PrepareWatches(uint64_t& timeoutMs);
  // Tells every watch still there what came.
  void DispatchWatches(const std::vector<WatchWait>& waits);

 private:
  std::vector<std::pair<int, THostWatch>> watches_;
  int nextWatchId_ = 1;
};

// The host the program runs on (the SDL host in the program, a recording
// host in tests).
THost* CurrentHost();
void SetCurrentHost(THost* host);
