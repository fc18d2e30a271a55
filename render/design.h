// The window's design, in its pixels at 1x: its size, its bars, how far it
// folds, and the place of every panel, button and trigger. The program lays
// its controls out by it and the skin and the art draw their pictures to fit
// it; nothing else writes these numbers.
#pragma once

struct DesignRect {
  int left, top, width, height;
};

constexpr int kDesignWidth = 296, kDesignHeight = 205;
constexpr int kTopBarHeight = 20, kBottomBarHeight = 34;
constexpr int kBottomBarTop = kDesignHeight - kBottomBarHeight;  // 171
constexpr int kViewHeight = kBottomBarTop - kTopBarHeight;        // 151: the side strips, the views
constexpr int kSideStripWidth = 8;

// Collapsing moves the bottom bar up by this much. 152, not 151: the bars
// are 20 and 34 rows high, so collapsed, the bottom bar's top row (rim
// colour) lands on the top bar's bottom row (the same rim) and one rim line
// shows between them.
constexpr int kFoldDistance = kViewHeight + 1;
constexpr int kCollapsedHeight = kDesignHeight - kFoldDistance;  // 53

constexpr DesignRect kTopBar{0, 0, kDesignWidth, kTopBarHeight};
constexpr DesignRect kBottomBar{0, kBottomBarTop, kDesignWidth, kBottomBarHeight};
constexpr DesignRect kLeftStrip{0, kTopBarHeight, kSideStripWidth, kViewHeight};
constexpr DesignRect kRightStrip{kDesignWidth - kSideStripWidth, kTopBarHeight, kSideStripWidth, kViewHeight};

// The views between the strips: the turning picture, and in the hidden part
// the portrait (it shows its picture's left 181 columns) beside its panel.
constexpr DesignRect kMainView{kSideStripWidth, kTopBarHeight, kDesignWidth - 2 * kSideStripWidth, kViewHeight};
constexpr DesignRect kPortrait{kSideStripWidth, kTopBarHeight, 181, kViewHeight};
constexpr DesignRect kHiddenPanel{188, kTopBarHeight, 100, kViewHeight};

// The panels: the scroller in the top bar, the title and the author in the
// bottom one.
constexpr DesignRect kScrollerPanel{8, 6, 210, 13};
// The scroller's text runs over its panel's left 204 columns; the right 6
// show what lies beneath.
constexpr int kScrollerTextWidth = 204;
constexpr DesignRect kTitlePanel{8, 174, 158, 13};
constexpr DesignRect kAuthorPanel{202, 172, 90, 15};

// The buttons, every one 10 high: the transport on the bottom bar, the
// window's own on the top bar (expand where collapse is).
constexpr int kButtonHeight = 10;
constexpr DesignRect kPreviousButton{6, 189, 19, kButtonHeight};
constexpr DesignRect kNextButton{57, 189, 19, kButtonHeight};
constexpr DesignRect kPlayButton{28, 189, 11, kButtonHeight};
constexpr DesignRect kPauseButton{42, 189, 11, kButtonHeight};
constexpr DesignRect kCollapseButton{251, 7, 11, kButtonHeight};
constexpr DesignRect kMinimiseButton{265, 7, 11, kButtonHeight};
constexpr DesignRect kQuitButton{279, 7, 11, kButtonHeight};
constexpr DesignRect kExpandButton = kCollapseButton;

// The two secret spots that open the hidden part; they never move.
constexpr DesignRect kTrigger1{106, 190, 5, 5};
constexpr DesignRect kTrigger2{184, 182, 7, 5};
