/*
 * Stands in for the window system: it counts window calls, keeps presented frames and message
 * boxes, and feeds queued events to the form. While it lives it is the current host, and the one
 * before it returns afterwards. Each pump serves the watches first, then either runs the queued
 * events or, with none queued, may advance the clock.
 */
#include "tests/support/recording_host.h"

#include <poll.h>

RecordingHost::RecordingHost() : previous_(CurrentHost()) { SetCurrentHost(this); }

RecordingHost::~RecordingHost() {
  // If another host has been installed since, it stays current.
  if (CurrentHost() == this) SetCurrentHost(previous_);
}

void RecordingHost::CreateWindow(TForm& form) {
  (void)form;
  ++created;
}

void RecordingHost::ShowWindow(TForm& form) {
  (void)form;
  ++shown;
}

void RecordingHost::SyncWindow(TForm& form) {
  (void)form;
  ++syncs;
}

void RecordingHost::Present(const TFrame& frame) {
  lastPresented = frame.pixels;
  presentedRects.push_back(frame.present.Rects());
  // A new size starts the screen again from zeros; otherwise pixels outside the presented
  // rectangles keep what earlier frames left there.
  if (screen.size() != frame.pixels.size() || screenWidth != frame.width) {
    screen.assign(frame.pixels.size(), 0);
    screenWidth = frame.width;
  }
  for (const TRect& r : frame.present.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        screen[static_cast<size_t>(y) * screenWidth + x] = frame.pixels[static_cast<size_t>(y) * screenWidth + x];
  ++presents;
}

void RecordingHost::BeginWindowDrag(TForm& form) {
  (void)form;
  ++drags;
}

// The watches hear what their descriptors have at once; a watch's deadline
// shortens the recorded wait (and the sleep of a sleeping clock).
void RecordingHost::PollWatches(uint64_t& timeoutMs) {
  std::vector<WatchWait> turn = PrepareWatches(timeoutMs);
  for (WatchWait& w : turn) {
    // A watch without a descriptor is not polled but still reaches DispatchWatches with the rest.
    if (w.fd < 0) continue;
    pollfd p{w.fd, w.events, 0};
    if (poll(&p, 1, 0) > 0) w.revents = p.revents;
  }
  DispatchWatches(turn);
}

bool RecordingHost::PumpEvents(TForm* form, uint64_t timeoutMs) {
  PollWatches(timeoutMs);
  waits.push_back(timeoutMs);
  if (events.empty()) {
    if (sleepAdvancesClock) {
      // The clock moves only on a turn without events: from 0, a wait of 2000 with oversleepOnce 5
      // gives 2005, and the extra applies once.
      now += timeoutMs + oversleepOnce;
      oversleepOnce = 0;
    }
    return true;
  }
  // Events queued by a handler wait for the next turn.
  std::deque<std::function<void(TForm*)>> turn;
  turn.swap(events);
  for (auto& event : turn) event(form);
  return true;
}

void RecordingHost::MessageBox(const std::string& text, const std::string& caption) {
  boxes.push_back({text, caption, false});
}

void RecordingHost::ErrorBox(const std::string& text, const std::string& caption) {
  boxes.push_back({text, caption, true});
}
