// Presents a frame on an X window through shared memory, without waiting for
// the server: the frame's rectangles go into one shared image at the frame's
// scale, the server is asked to put them on the window and the request is
// flushed, and the loop goes back to sleep. The server's word that it is done
// with the image is read off the connection only before the image is written
// again (a frame later, when it has long come), so a present costs no
// round trip and no wake-up.
//
// The presenter keeps a connection of its own to the server, which the loop
// does not wait on: the server's word waits there unread until the next
// present instead of waking the loop.
#pragma once

#include <vector>

#include "framework/frame.h"

struct XPresenter;

// A presenter for the window `window` on the display named `display` (as
// DISPLAY names it). Null where it cannot work: no such display or window,
// no shared memory with the server (a remote display), or a window whose
// pixels are not 32-bit 0x00RRGGBB words; the caller then presents another
// way.
XPresenter* OpenXPresenter(const char* display, unsigned long window);
void CloseXPresenter(XPresenter* presenter);

// Puts the rectangles `rects` (client pixels) of the frame on the window at
// the frame's scale; the first present, and the first after the frame's size
// or scale changed, puts all of it whatever `rects` says. Answers how many
// rectangles were put, or -1 when the presenter cannot present any more (no
// shared memory for a new size): the caller then presents another way.
int PresentOnX(XPresenter& presenter, const TFrame& frame, const std::vector<TRect>& rects);

// Waits until the server has put the last present on the window (tests read
// the window back after this).
void FinishXPresents(XPresenter& presenter);
