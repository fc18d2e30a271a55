// The surfaces of the window's paint boxes, the author and title panels and
// the credits scroller.
#pragma once

#include <cstdint>

#include "render/dib.h"
#include "render/palette.h"

// Made at start-up, kept for the whole run.
extern TDib* ScrollerSurface;  // 204 x 13, PaintBox3 (210 wide: its right 6 columns show what lies beneath)
extern TDib* AuthorSurface;    // 90 x 15, PaintBox1
extern TDib* TitleSurface;     // 158 x 13, PaintBox2
extern TDib* EffectSurface;    // 280 x 151, PaintBox4
extern TDib* HiddenSurface;    // 100 x 151, PaintBox5

// Colour references (0x00BBGGRR), for Fill.
constexpr uint32_t kSlotColourRef = ColourRefFromPixel(kSlotColour);           // scroller, title, effect
constexpr uint32_t kPanelColourRef = ColourRefFromPixel(kPlateColour);         // the author panel's plate
constexpr uint32_t kHiddenColourRef = ColourRefFromPixel(kHiddenPanelColour);  // the hidden part's text panel

// Pixel values (0x00RRGGBB); the scroller's shadow is in render/palette.h.
constexpr uint32_t kAuthorShadow = 0x332F2B;
constexpr uint32_t kTitleShadow = 0x231F1B;
constexpr uint32_t kPanelText = 0xD7E3EF;
constexpr uint32_t kScrollerText = 0xFFFFFF;

// The four surfaces of start-up's first batch, each filled as it is made:
// scroller, author, title, effect.
void CreateSurfaces();
// The hidden part's surface, made last.
void CreateHiddenSurface();
void ReleaseSurfaces();

// Each panel fills the whole surface it is given and draws its line twice,
// shadow first; the program gives AuthorSurface, TitleSurface and
// ScrollerSurface, the art preview surfaces of its own of the same sizes.

// The author right-aligned at x 87 with its shadow one pixel right and below.
void DrawAuthorPanel(TDib* surface, const char* authorLine);
// The title left-aligned at x 0 with its shadow one pixel right and below.
void DrawTitlePanel(TDib* surface, const char* titleLine);
// One credit line centred; the centred routine counts x twice, so the shadow
// drawn at x 1 lands two pixels right of the text (and one below).
void DrawScrollerLine(TDib* surface, const char* line);
