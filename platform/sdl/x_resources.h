// The X server's resource database, read through Xlib: SDL reads none of it.
#pragma once

// The resource Xft.dpi of the display SDL talks to (DISPLAY); 0 when there
// is no X display, no such resource or no number in it.
double ReadXftDpi();
