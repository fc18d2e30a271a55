/*
 * Creates, draws and frees the window's surfaces, sized from the design's rectangles. Both create
 * functions must run before their surfaces are used. Each draw function refills its surface first,
 * so that no ink of the previous line remains, and puts the text on last so that it covers the
 * shadow where they overlap.
 */
#include "render/panels.h"

#include "render/design.h"
#include "render/font.h"

TDib* ScrollerSurface = nullptr;
TDib* AuthorSurface = nullptr;
TDib* TitleSurface = nullptr;
TDib* EffectSurface = nullptr;
TDib* HiddenSurface = nullptr;

// Overwrites the pointers without freeing them, so a second call needs ReleaseSurfaces first.
void CreateSurfaces() {
  ScrollerSurface = new TDib(kScrollerTextWidth, kScrollerPanel.height);
  ScrollerSurface->Fill(kSlotColourRef);
  AuthorSurface = new TDib(kAuthorPanel.width, kAuthorPanel.height);
  AuthorSurface->Fill(kPanelColourRef);
  // The panel redraw that follows at once fills it with the slot colour.
  TitleSurface = new TDib(kTitlePanel.width, kTitlePanel.height);
  TitleSurface->Fill(kPanelColourRef);
  // Its bottom row, which the effect never draws, keeps this fill.
  EffectSurface = new TDib(kMainView.width, kMainView.height);
  EffectSurface->Fill(kSlotColourRef);
}

void CreateHiddenSurface() {
  HiddenSurface = new TDib(kHiddenPanel.width, kHiddenPanel.height);
  HiddenSurface->Fill(kHiddenColourRef);
}

void ReleaseSurfaces() {
  // Goes through the pointers' addresses so that each can be nulled; deleting a null one does
  // nothing.
  for (TDib** surface : {&ScrollerSurface, &AuthorSurface, &TitleSurface, &EffectSurface, &HiddenSurface}) {
    delete *surface;
    *surface = nullptr;
  }
}

void DrawAuthorPanel(TDib* s, const char* authorLine) {
  s->Fill(kPanelColourRef);
  DrawTextRight(authorLine, 88, 4, kAuthorShadow, s, s->Width, s->Height);
  DrawTextRight(authorLine, 87, 3, kPanelText, s, s->Width, s->Height);
}

void DrawTitlePanel(TDib* s, const char* titleLine) {
  s->Fill(kSlotColourRef);
  DrawTextLeft(titleLine, 1, 2, kTitleShadow, s, s->Width, s->Height);
  DrawTextLeft(titleLine, 0, 1, kPanelText, s, s->Width, s->Height);
}

void DrawScrollerLine(TDib* s, const char* line) {
  s->Fill(kSlotColourRef);
  // For a measure of 100 on 204 columns, the shadow's first cell starts at 102 - 50 + 2 = 54, the
  // text's at 52.
  DrawTextCentred(line, 1, 2, kScrollerShadow, s, s->Width, s->Height);
  DrawTextCentred(line, 0, 1, kScrollerText, s, s->Width, s->Height);
}
