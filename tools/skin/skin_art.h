// The skin's pictures, drawn by code: the bars and side strips, the eight
// buttons with their hover pictures, the two triggers of the hidden part, its
// portrait, and previews of the assembled window.
#pragma once

#include <string>
#include <vector>

#include "render/design.h"
#include "framework/graphics.h"
#include "render/palette.h"

// The slate greys the bars are built from (0x00RRGGBB), besides the slot and
// plate colours they share with the panels' surfaces (render/palette.h).
constexpr TPixel kRim = 0x636F7B;         // the bars' body; the rows where they meet
constexpr TPixel kStripShade = 0x474F57;  // inner half of the side strips

TBitmap MakeTopBar();     // 296 x 20, 8 bits
TBitmap MakeBottomBar();  // 296 x 34, 8 bits
TBitmap MakeSideStrip();  // 8 x 151, 8 bits
TBitmap MakeTrigger1();   // 5 x 5, 8 bits: a soft dot, one of the bottom bar's sparkles
TBitmap MakeTrigger2();   // 7 x 5, 8 bits: a dark oval, one of the bottom bar's bubbles
TBitmap MakePortrait();   // 280 x 151, 24 bits

enum ButtonGlyph { kGlyphPrev, kGlyphNext, kGlyphPlay, kGlyphPause, kGlyphCollapse, kGlyphQuit, kGlyphMinimise,
                   kGlyphExpand };
struct ButtonArt {
  const char* name;
  ButtonGlyph glyph;
  DesignRect place;  // where the window shows it (render/design.h)
};
extern const ButtonArt kButtons[8];
// The normal picture (24 bits, metallic grey-blue) or the hover picture
// (8 bits, the same drawing in sand-beige).
TBitmap MakeButton(const ButtonArt& button, bool hot);

// One picture the program embeds, under the name it is looked up by.
struct SkinPicture {
  std::string name;
  TBitmap bitmap;
};
std::vector<SkinPicture> MakeSkinPictures();

// The assembled window for a person to judge the skin by: the bars, strips,
// buttons (the next button hovered), triggers, a few lit meter segments and
// the panels' empty surfaces. The main view is 296 x 205 with a plain dark
// field where the effect runs; the hidden view shows the portrait and the
// text panel's fill there instead; the collapsed view is the 296 x 53 strip.
enum PreviewView { kPreviewMain, kPreviewHidden, kPreviewCollapsed };
TBitmap MakeWindowPreview(PreviewView view);
