// The colours the program's surfaces share with the pictures drawn at build
// time: the skin's bars hold the surfaces in slots of their colours, the
// meters' segments sit in the same strip, and the logo and the art preview
// take them up. Pixel values (0x00RRGGBB); a surface's Fill takes the colour
// reference ColourRefFromPixel (render/dib.h) makes of one.
#pragma once

#include <cstdint>

constexpr uint32_t kSlotColour = 0x373F47;         // the bars' dark slots: scroller, title, effect, meter strip
constexpr uint32_t kPlateColour = 0x535F6B;        // the author panel and the plate around it
constexpr uint32_t kHiddenPanelColour = 0x222B4D;  // the hidden part's text panel
constexpr uint32_t kScrollerShadow = 0x1F1F1F;     // under the scroller's letters, and the logo's
