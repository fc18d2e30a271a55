#include "platform/sdl/x_resources.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

// The resources set with xrdb live in a property of the root window, which
// XResourceManagerString hands over as text; a connection of our own keeps
// this apart from SDL's.
double ReadXftDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  double dpi = 0;
  if (const char* text = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(text)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const std::string number(value.addr, value.size);
        char* end = nullptr;
        const double v = std::strtod(number.c_str(), &end);
        if (end != number.c_str() && v > 0) dpi = v;
      }
      XrmDestroyDatabase(db);
    }
  }
  XCloseDisplay(display);
  return dpi;
}
