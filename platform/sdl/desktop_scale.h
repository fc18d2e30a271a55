// What an X desktop says of its scale, as the content scale the framework
// takes (the ratio of device pixels to the design's pixels).
#pragma once

// GDK_SCALE when it is a whole number of at least 1 (gdkScale null or empty
// when unset), else the X resource Xft.dpi over 96, the desktop's 1x (xftDpi
// 0 when there is none), else 0: nothing said.
double ContentScaleOf(const char* gdkScale, double xftDpi);
