#include "platform/sdl/x_present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>

struct XPresenter {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion = 0;  // the type of the event that says a put is done
  XShmSegmentInfo shm{};
  XImage* image = nullptr;  // the frame at its scale, shared with the server
  bool pending = false;     // the server may still be reading the image
};

namespace {

// Xlib reports a failed request to a handler for the whole process, and its
// own ends the process. While a presenter sets itself up, failures are
// counted instead and then answered as "cannot present here".
int trappedErrors = 0;
int CountError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}

struct ErrorTrap {
  explicit ErrorTrap(Display* d) : display(d) {
    trappedErrors = 0;
    previous = XSetErrorHandler(CountError);
  }
  // Waits for the server to answer everything asked so far; true when
  // nothing failed.
  bool Clean() {
    XSync(display, False);
    return trappedErrors == 0;
  }
  ~ErrorTrap() {
    XSync(display, False);
    XSetErrorHandler(previous);
  }
  Display* display;
  int (*previous)(Display*, XErrorEvent*);
};

Bool IsCompletion(Display*, XEvent* event, XPointer presenter) {
  return event->type == reinterpret_cast<XPresenter*>(presenter)->completion ? True : False;
}

// Waits for the server's word on the last put, which has usually come long
// before: reading it then costs no wait.
void AwaitPut(XPresenter& p) {
  if (!p.pending) return;
  XEvent event;
  XIfEvent(p.display, &event, IsCompletion, reinterpret_cast<XPointer>(&p));
  p.pending = false;
}

void DropImage(XPresenter& p) {
  if (!p.image) return;
  AwaitPut(p);
  XShmDetach(p.display, &p.shm);
  XSync(p.display, False);
  XDestroyImage(p.image);  // leaves the shared memory, which is ours, alone
  shmdt(p.shm.shmaddr);
  p.image = nullptr;
}

bool HostIsLittleEndian() {
  const uint32_t one = 1;
  return *reinterpret_cast<const uint8_t*>(&one) == 1;
}

// A shared image of w x h whose pixels are 32-bit 0x00RRGGBB words, as the
// frame's are; false when the server cannot share memory with us.
bool MakeImage(XPresenter& p, int w, int h) {
  DropImage(p);
  XImage* image = XShmCreateImage(p.display, p.visual, p.depth, ZPixmap, nullptr, &p.shm, w, h);
  if (!image) return false;
  if (image->bits_per_pixel != 32 || image->byte_order != (HostIsLittleEndian() ? LSBFirst : MSBFirst)) {
    XDestroyImage(image);
    return false;
  }
  p.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
  if (p.shm.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* memory = shmat(p.shm.shmid, nullptr, 0);
  // Marked for removal at once: it goes when both sides have let go, even
  // when the program does not end well.
  shmctl(p.shm.shmid, IPC_RMID, nullptr);
  if (memory == reinterpret_cast<void*>(-1)) {
    XDestroyImage(image);
    return false;
  }
  p.shm.shmaddr = image->data = static_cast<char*>(memory);
  p.shm.readOnly = True;
  bool attached = false;
  {
    ErrorTrap trap(p.display);
    attached = XShmAttach(p.display, &p.shm) && trap.Clean();
  }
  if (!attached) {
    XDestroyImage(image);
    shmdt(memory);
    return false;
  }
  p.image = image;
  return true;
}

}  // namespace

XPresenter* OpenXPresenter(const char* display, unsigned long window) {
  Display* d = XOpenDisplay(display);
  if (!d) return nullptr;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  XWindowAttributes attributes{};
  bool found = false;
  if (XShmQueryVersion(d, &major, &minor, &pixmaps)) {
    ErrorTrap trap(d);
    found = XGetWindowAttributes(d, window, &attributes) && trap.Clean();
  }
  // SDL gives its windows a DirectColor visual where there is one, with a
  // colour map that passes each channel through as it is: its pixels are
  // the same words as TrueColor's.
  const Visual* v = found ? attributes.visual : nullptr;
  if (!v || (v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
      v->blue_mask != 0xFF) {
    XCloseDisplay(d);
    return nullptr;
  }
  XPresenter* p = new XPresenter;
  p->display = d;
  p->window = window;
  p->visual = attributes.visual;
  p->depth = attributes.depth;
  p->completion = XShmGetEventBase(d) + ShmCompletion;
  XGCValues values{};
  values.graphics_exposures = False;
  p->gc = XCreateGC(d, window, GCGraphicsExposures, &values);
  // The window's present size tells whether memory can be shared at all.
  if (!p->gc || !MakeImage(*p, attributes.width > 0 ? attributes.width : 1,
                           attributes.height > 0 ? attributes.height : 1)) {
    CloseXPresenter(p);
    return nullptr;
  }
  return p;
}

void CloseXPresenter(XPresenter* p) {
  if (!p) return;
  DropImage(*p);
  if (p->gc) XFreeGC(p->display, p->gc);
  XCloseDisplay(p->display);
  delete p;
}

int PresentOnX(XPresenter& p, const TFrame& frame, const std::vector<TRect>& rects) {
  const int n = frame.scale, w = frame.width * n, h = frame.height * n;
  if (w <= 0 || h <= 0) return 0;
  // The server may still be reading the image; by the next frame it has long
  // finished, so this hardly ever waits.
  AwaitPut(p);
  const bool fresh = !p.image || p.image->width != w || p.image->height != h;
  if (fresh && !MakeImage(p, w, h)) return -1;
  std::vector<TRect> put;
  const std::vector<TRect> all{FrameRect(frame)};
  for (const TRect& rect : fresh ? all : rects) {
    const TRect r = CopyFrameScaled(frame, rect, reinterpret_cast<uint8_t*>(p.image->data),
                                    static_cast<size_t>(p.image->bytes_per_line));
    if (!r.Empty()) put.push_back(r);
  }
  for (size_t i = 0; i < put.size(); ++i) {
    const TRect& r = put[i];
    // Requests are taken in order: the word on the last says all are done.
    const Bool tell = i + 1 == put.size() ? True : False;
    XShmPutImage(p.display, p.window, p.gc, p.image, r.left * n, r.top * n, r.left * n, r.top * n,
                 static_cast<unsigned>(r.Width() * n), static_cast<unsigned>(r.Height() * n), tell);
  }
  if (put.empty()) return 0;
  p.pending = true;
  XFlush(p.display);
  return static_cast<int>(put.size());
}

void FinishXPresents(XPresenter& p) { AwaitPut(p); }
