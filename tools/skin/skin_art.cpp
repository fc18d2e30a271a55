#include "tools/skin/skin_art.h"

#include <cmath>

#include "playback/meters.h"
#include "tools/skin/skin_icon.h"
#include "tools/skin/skin_paint.h"

namespace {

// Shades around the named greys: edge lines, sparkles, bubble glints.
constexpr TPixel kRimLight = 0x818D99;    // lit edges: the frame's top, the slots' lower and right lips
constexpr TPixel kRimDark = 0x4A5460;     // shaded edges (upper lips of slots)
constexpr TPixel kFrameDark = 0x2D333A;   // the frame's bottom edge
constexpr TPixel kSparkleTop = 0xA7B3BF;  // the top bar's sparkles, at their centre
constexpr TPixel kBubbleGlint = 0x66727E; // the glint on the upper left of a bubble
constexpr TPixel kSocket = 0x3E4750;      // a dark meter segment's socket
constexpr TPixel kSocketShadow = 0x2C3239;

// The panels and the scroller (render/design.h), in the bars' own
// coordinates.
constexpr int kScrollerLeft = kScrollerPanel.left, kScrollerTop = kScrollerPanel.top - kTopBar.top;
constexpr int kScrollerWidth = kScrollerPanel.width, kScrollerHeight = kScrollerPanel.height;
constexpr int kTitleLeft = kTitlePanel.left, kTitleTop = kTitlePanel.top - kBottomBarTop;
constexpr int kTitleWidth = kTitlePanel.width, kTitleHeight = kTitlePanel.height;
constexpr int kAuthorLeft = kAuthorPanel.left, kAuthorTop = kAuthorPanel.top - kBottomBarTop;
constexpr int kAuthorWidth = kAuthorPanel.width, kAuthorHeight = kAuthorPanel.height;
// The lower strip: from right of the transport buttons to the right edge,
// rows around the meters (window top 190, 8 high).
constexpr int kStripLeft = 80, kStripTop = 18, kStripRight = 291, kStripBottom = 28;
// The decoration plate between the title strip and the right edge; the
// author panel covers its right part.
constexpr int kPlateLeft = 168, kPlateRight = 291, kPlateTop = 1, kPlateBottom = 16;

// The triggers, in the bottom bar's coordinates, so that the bar draws the
// very same dot and bubble beneath them.
constexpr int kTrigger1Left = kTrigger1.left, kTrigger1Top = kTrigger1.top - kBottomBarTop;
constexpr int kTrigger2Left = kTrigger2.left, kTrigger2Top = kTrigger2.top - kBottomBarTop;

Rgb C(TPixel colour) { return FromPixel(colour); }

// A soft round dot of n x n pixels (n odd) at (left, top): `centre` in the
// middle fading to `edge` at the corners, which are exactly `edge`.
void SoftDot(Canvas& canvas, int left, int top, int n, TPixel centre, TPixel edge) {
  float half = (n - 1) / 2.0f, reach = half * std::sqrt(2.0f);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float d = std::hypot(x - half, y - half) / reach;
      canvas.Set(left + x, top + y, Mix(C(centre), C(edge), SmoothStep(0, 1, d)));
    }
}

// A dark bubble filling a w x h box at (left, top), painted over what is
// there with a soft rim; its corner pixels stay untouched. Bubbles of five
// pixels or more across get a glint at their upper left.
void Bubble(Canvas& canvas, int left, int top, int w, int h) {
  // Radii a little short of the box so that the corners get no coverage.
  float rx = w / 2.0f - 0.3f, ry = h / 2.0f - 0.3f;
  Shape oval = Ellipse(left + w / 2.0f, top + h / 2.0f, rx, ry);
  canvas.Fill(oval, [](float, float) { return C(kSlotColour); }, 1, left, top, left + w, top + h);
  if (w >= 5 && h >= 5) canvas.Set(left + w / 2 - 1, top + 1, C(kBubbleGlint));
}

}  // namespace

// The frame's sides are the side strips' plain rim colour, so the bars light
// only their top and shade only their bottom edge.
//
// The top bar: a slate rim lit from above, the scroller's slot sunk
// into it, a few sparkles before the three buttons. Its bottom row stays the
// plain rim colour: collapsed, the bottom bar's top row lands right under it.
TBitmap MakeTopBar() {
  Canvas c(kTopBar.width, kTopBar.height, C(kRim));
  c.HLine(0, 295, 0, C(kRimLight));

  // The slot's lips: shaded above and left, lit on the right.
  const int right = kScrollerLeft + kScrollerWidth;  // first column past the slot
  c.HLine(kScrollerLeft - 1, right, kScrollerTop - 1, C(kRimDark));
  c.VLine(kScrollerLeft - 1, kScrollerTop - 1, 18, C(kRimDark));
  c.VLine(right, kScrollerTop, 18, C(kRimLight));
  c.Rect(kScrollerLeft, kScrollerTop, kScrollerWidth, kScrollerHeight, C(kSlotColour));

  // Sparkles between the slot and the buttons (which start at x 251).
  SoftDot(c, 225, 8, 5, kSparkleTop, kRim);
  SoftDot(c, 234, 4, 3, kSparkleTop, kRim);
  SoftDot(c, 240, 12, 3, kSparkleTop, kRim);
  SoftDot(c, 230, 14, 3, kRimLight, kRim);
  return c.ToBitmap(pf8bit);
}

// The bottom bar, rows 0..33:
//   0       the plain rim colour (the top bar's bottom row when collapsed)
//   1..16   the title strip (3..15) on the left; a plate with bubbles and
//           sparkles, the author panel at its right end (1..15)
//   17..29  the lower strip (18..28) with its lips: sparkles, and the meters'
//           sockets; the transport buttons sit left of it on the rim
//   33      the frame's dark bottom edge
TBitmap MakeBottomBar() {
  Canvas c(kBottomBar.width, kBottomBar.height, C(kRim));
  c.HLine(0, 295, 33, C(kFrameDark));

  // The title strip with its lips.
  const int titleRight = kTitleLeft + kTitleWidth, titleBottom = kTitleTop + kTitleHeight;
  c.HLine(kTitleLeft - 1, titleRight, kTitleTop - 1, C(kRimDark));
  c.VLine(kTitleLeft - 1, kTitleTop - 1, titleBottom, C(kRimDark));
  c.HLine(kTitleLeft, titleRight, titleBottom, C(kRimLight));
  c.VLine(titleRight, kTitleTop, titleBottom, C(kRimLight));
  c.Rect(kTitleLeft, kTitleTop, kTitleWidth, kTitleHeight, C(kSlotColour));

  // The plate: sunk a little less than the slots.
  c.VLine(kPlateLeft - 1, kPlateTop, kPlateBottom, C(kRimDark));
  c.VLine(kPlateRight + 1, kPlateTop, kPlateBottom, C(kRimLight));
  c.Rect(kPlateLeft, kPlateTop, kPlateRight - kPlateLeft + 1, kPlateBottom - kPlateTop + 1, C(kPlateColour));
  c.Rect(kAuthorLeft, kAuthorTop, kAuthorWidth, kAuthorHeight, C(kPlateColour));

  // Bubbles rising from the end of the title strip, the second trigger among
  // them, and a few light sparkles between them.
  Bubble(c, 169, 8, 9, 7);
  Bubble(c, 178, 3, 5, 4);
  Bubble(c, kTrigger2Left, kTrigger2Top, 7, 5);
  Bubble(c, 192, 4, 4, 3);
  Bubble(c, 196, 10, 3, 3);
  SoftDot(c, 173, 2, 3, kRimLight, kPlateColour);
  SoftDot(c, 187, 5, 3, kRimLight, kPlateColour);
  SoftDot(c, 195, 13, 3, kRim, kPlateColour);

  // The lower strip with its lips.
  c.HLine(kStripLeft - 1, kStripRight + 1, kStripTop - 1, C(kRimDark));
  c.VLine(kStripLeft - 1, kStripTop - 1, kStripBottom + 1, C(kRimDark));
  c.HLine(kStripLeft, kStripRight + 1, kStripBottom + 1, C(kRimLight));
  c.VLine(kStripRight + 1, kStripTop, kStripBottom + 1, C(kRimLight));
  c.Rect(kStripLeft, kStripTop, kStripRight - kStripLeft + 1, kStripBottom - kStripTop + 1, C(kSlotColour));

  // The sockets a dark segment leaves to see: the segment's shape, dimmed.
  const int meterTop = kMeterTop - kBottomBarTop;
  for (int i = 0; i < kMeterSegments; ++i)
    for (int left : {kLeftMeterLeft[i], kRightMeterLeft[i]}) {
      c.Rect(left, meterTop, 5, 7, C(kSocket));
      c.VLine(left + 5, meterTop + 2, meterTop + 7, C(kSocketShadow));
      c.HLine(left + 1, left + 5, meterTop + 7, C(kSocketShadow));
    }

  // Sparkles along the strip: soft dots of the plate's colour, the first
  // trigger one of them.
  struct Dot { int x, y, n; };
  const Dot dots[] = {{84, 20, 3}, {91, 23, 5}, {kTrigger1Left, kTrigger1Top, 5}, {99, 19, 3}, {116, 24, 3},
                      {123, 19, 5}, {134, 22, 3}, {268, 20, 5}, {276, 24, 3}, {283, 19, 3}, {285, 23, 5}};
  for (const Dot& d : dots) SoftDot(c, d.x, d.y, d.n, kPlateColour, kSlotColour);
  return c.ToBitmap(pf8bit);
}

// The side strips: the rim's colour on the outer half, a deeper shade on the
// inner half. The right strip is the same picture, so there the halves swap.
TBitmap MakeSideStrip() {
  Canvas c(kLeftStrip.width, kLeftStrip.height, C(kRim));
  c.Rect(4, 0, 4, kLeftStrip.height, C(kStripShade));
  return c.ToBitmap(pf8bit);
}

TBitmap MakeTrigger1() {
  Canvas c(kTrigger1.width, kTrigger1.height, C(kSlotColour));
  SoftDot(c, 0, 0, 5, kPlateColour, kSlotColour);
  return c.ToBitmap(pf8bit);
}

TBitmap MakeTrigger2() {
  Canvas c(kTrigger2.width, kTrigger2.height, C(kPlateColour));
  Bubble(c, 0, 0, 7, 5);
  return c.ToBitmap(pf8bit);
}

std::vector<SkinPicture> MakeSkinPictures() {
  std::vector<SkinPicture> pictures = {
      {"topbar", MakeTopBar()},     {"bottombar", MakeBottomBar()}, {"sidestrip", MakeSideStrip()},
      {"trigger1", MakeTrigger1()}, {"trigger2", MakeTrigger2()},   {"portrait", MakePortrait()},
      {"icon", MakeIcon()},
  };
  for (const ButtonArt& b : kButtons) {
    pictures.push_back({b.name, MakeButton(b, false)});
    pictures.push_back({std::string(b.name) + "_hot", MakeButton(b, true)});
  }
  return pictures;
}

TBitmap MakeWindowPreview(PreviewView view) {
  // Collapsing moves the bottom bar and what sits on it up by the fold
  // distance and hides the side strips, the main view and the collapse
  // button.
  const bool collapsed = view == kPreviewCollapsed;
  const int up = collapsed ? kFoldDistance : 0;
  TBitmap window(kDesignWidth, collapsed ? kCollapsedHeight : kDesignHeight, pf24bit);
  auto fill = [&](int x, int y, int w, int h, TPixel colour) {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) window.SetPixel(xx, yy, colour);
  };
  if (view == kPreviewHidden) {
    TBitmap portrait = MakePortrait();
    TBitmap shown(kPortrait.width, kPortrait.height, pf24bit);  // the control shows the left columns
    shown.Draw(0, 0, portrait);
    window.Draw(kPortrait.left, kPortrait.top, shown);
    fill(kHiddenPanel.left, kHiddenPanel.top, kHiddenPanel.width, kHiddenPanel.height, kHiddenPanelColour);
  } else if (view == kPreviewMain) {
    fill(kMainView.left, kMainView.top, kMainView.width, kMainView.height, 0x1A2026);
  }
  window.Draw(0, 0, MakeTopBar());
  if (!collapsed) {
    window.Draw(kLeftStrip.left, kLeftStrip.top, MakeSideStrip());
    window.Draw(kRightStrip.left, kRightStrip.top, MakeSideStrip());
  }
  window.Draw(0, kBottomBarTop - up, MakeBottomBar());
  for (const ButtonArt& b : kButtons) {
    std::string name = b.name;
    if (name == (collapsed ? "collapse" : "expand")) continue;
    // The top bar's buttons stay; the bottom bar's move with it.
    const bool onTopBar = b.place.top < kTopBar.height;
    window.Draw(b.place.left, onTopBar ? b.place.top : b.place.top - up, MakeButton(b, name == "next"));
  }
  // Eight segments lit on the left, five on the right.
  for (int i = 0; i < kMeterSegments; ++i) {
    if (i < 8) window.Draw(kLeftMeterLeft[i], kMeterTop - up, SegmentPicture(i));
    if (i < 5) window.Draw(kRightMeterLeft[i], kMeterTop - up, SegmentPicture(i));
  }
  window.Draw(kTrigger1.left, kTrigger1.top, MakeTrigger1());  // the triggers never move
  window.Draw(kTrigger2.left, kTrigger2.top, MakeTrigger2());
  fill(kScrollerPanel.left, kScrollerPanel.top, 204, kScrollerPanel.height, kSlotColour);  // the scroller's surface
  fill(kAuthorPanel.left, kAuthorPanel.top - up, kAuthorPanel.width, kAuthorPanel.height, kPlateColour);
  fill(kTitlePanel.left, kTitlePanel.top - up, kTitlePanel.width, kTitlePanel.height, kSlotColour);
  return window;
}
