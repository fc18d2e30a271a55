// The pack's entries besides the modules, by the names the program looks
// them up by: the content tool writes them after the modules, and a disk's
// modules must be named apart from them.
#pragma once

constexpr const char* kFontEntry = "font2.raw";  // the bitmap font
constexpr const char* kMaskEntry = "mask.raw";   // the window's shape
constexpr const char* kLogoEntry = "logo.tga";   // the hidden part's picture
constexpr const char* kOwnEntries[] = {kFontEntry, kMaskEntry, kLogoEntry};
