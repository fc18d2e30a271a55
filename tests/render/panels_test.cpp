// The surfaces start-up makes, the track panels and the credits scroller, on
// the main window driven headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "render/credits.h"
#include "render/font.h"
#include "render/panels.h"
#include "support/form_fixture.h"

namespace {

std::vector<uint32_t> Pixels(const TDib& s) { return std::vector<uint32_t>(s.Bits, s.Bits + s.Width * s.Height); }

// What the scroller shows for a line: drawn afresh on a surface of its own.
std::vector<uint32_t> ScrollerPicture(const char* line) {
  TDib fresh(204, 13);
  DrawScrollerLine(&fresh, line);
  return Pixels(fresh);
}

// Every ink pixel of colour `text` has its shadow `dx`, `dy` away, unless
// that pixel is text too or lies outside.
void ExpectShadowed(const TDib& s, uint32_t text, uint32_t shadow, int dx, int dy) {
  int inked = 0;
  for (int y = 0; y < s.Height; ++y)
    for (int x = 0; x < s.Width; ++x) {
      if (s.Bits[x + y * s.Width] != text) continue;
      ++inked;
      const int sx = x + dx, sy = y + dy;
      if (sx >= s.Width || sy >= s.Height) continue;
      const uint32_t under = s.Bits[sx + sy * s.Width];
      EXPECT_TRUE(under == shadow || under == text) << x << "," << y;
    }
  EXPECT_GT(inked, 0);
}

class PanelsTest : public FormFixture {};

TEST_F(PanelsTest, StartUpMakesTheFiveSurfacesInTheirColours) {
  WritePack(DiskEntries());
  Start();
  struct {
    TDib* surface;
    int w, h;
    uint32_t corner;  // a pixel no text reaches: bottom right
  } cases[] = {{ScrollerSurface, 204, 13, 0x373F47}, {AuthorSurface, 90, 15, 0x535F6B},
               {TitleSurface, 158, 13, 0x373F47},   {EffectSurface, 280, 151, 0x373F47},
               {HiddenSurface, 100, 151, 0x222B4D}};
  for (const auto& c : cases) {
    ASSERT_NE(c.surface, nullptr);
    EXPECT_EQ(c.surface->Width, c.w);
    EXPECT_EQ(c.surface->Height, c.h);
    EXPECT_EQ(c.surface->Bits[c.w * c.h - 1], c.corner) << c.w << "x" << c.h;
  }
  EXPECT_EQ(CreditIndex, 0);
  EXPECT_EQ(Pixels(*ScrollerSurface), ScrollerPicture(CreditLines[0]));
}

TEST_F(PanelsTest, PanelsCarryTheirShadowsOneRightOneDown) {
  UseBuiltPack();
  Start();
  ASSERT_TRUE(host_.boxes.empty());
  ExpectShadowed(*AuthorSurface, kPanelText, kAuthorShadow, 1, 1);
  ExpectShadowed(*TitleSurface, kPanelText, kTitleShadow, 1, 1);
  // The centred routine counts x twice: the scroller's shadow is two right.
  ExpectShadowed(*ScrollerSurface, kScrollerText, kScrollerShadow, 2, 1);
}

TEST_F(PanelsTest, ScrollerStepsThroughTheLinesAndWraps) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  for (int tick = 1; tick <= kCreditCount + 1; ++tick) {
    form->scrolltimerTimer(form->scrolltimer);
    const int line = tick % kCreditCount;
    ASSERT_EQ(CreditIndex, line);
    ASSERT_EQ(Pixels(*ScrollerSurface), ScrollerPicture(CreditLines[line])) << "tick " << tick;
  }
}

TEST_F(PanelsTest, ScrollerTicksEveryTwoSecondsInTheLoop) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  EXPECT_EQ(form->scrolltimer->Interval(), 2000u);
  host_.now = 0;
  form->RunDueTimers(0);
  host_.now = 1999;
  form->RunDueTimers(host_.now);
  EXPECT_EQ(CreditIndex, 0);
  host_.now = 2000;
  form->RunDueTimers(host_.now);
  EXPECT_EQ(CreditIndex, 1);
}

TEST_F(PanelsTest, TheHiddenRowShowsInThePanels) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  CurrentTrack = kHiddenRow;
  form->RedrawTrackPanels();
  std::vector<uint32_t> shown = Pixels(*TitleSurface);
  DrawTitlePanel(TitleSurface, Catalogue[kHiddenRow].TitleLine);
  EXPECT_EQ(shown, Pixels(*TitleSurface));
  shown = Pixels(*AuthorSurface);
  DrawAuthorPanel(AuthorSurface, Catalogue[kHiddenRow].AuthorLine);
  EXPECT_EQ(shown, Pixels(*AuthorSurface));
}

// A repaint shows each surface as it stands; the scroller covers only the
// left 204 of its paint box's 210 columns. The picture is kept for a person
// to look at.
TEST_F(PanelsTest, TheWindowShowsThePanelsAndTheScroller) {
  UseBuiltPack();
  TForm1* form = Start();
  ASSERT_TRUE(host_.boxes.empty());
  form->PaintAll();

  const std::vector<uint8_t> bmp = FrameToBitmap(form->Frame()).SaveToBmp();
  std::ofstream(std::string(std::getenv("VARTOK_OUT")) + "/../panels.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));

  EXPECT_EQ(FramePixel(form->Frame(), 8, 6), 0x373F47u);              // scroller, top left
  EXPECT_EQ(FramePixel(form->Frame(), 202 + 89, 172 + 14), 0x535F6Bu);  // author panel, bottom right
  EXPECT_EQ(FramePixel(form->Frame(), 8 + 157, 174 + 12), 0x373F47u);  // title panel, bottom right
  auto count = [&](int x0, int y0, int w, int h, uint32_t colour) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += FramePixel(form->Frame(), x, y) == colour;
    return n;
  };
  EXPECT_GT(count(8, 6, 204, 13, kScrollerText), 0);
  EXPECT_GT(count(202, 172, 90, 15, kPanelText), 0);
  EXPECT_GT(count(8, 174, 158, 13, kPanelText), 0);

  // Right of the surface the paint box shows what lies beneath it.
  std::vector<uint32_t> right;
  for (int x = 212; x < 218; ++x) right.push_back(FramePixel(form->Frame(), x, 10));
  form->PaintBox3->SetVisible(false);
  form->PaintAll();
  for (int x = 212; x < 218; ++x) EXPECT_EQ(FramePixel(form->Frame(), x, 10), right[x - 212]) << x;
}

// Fills and redraws allocate nothing: ten thousand of each leave nothing
// behind (the sanitizer build checks for leaks when the test ends).
TEST_F(PanelsTest, TenThousandTicksAndRedrawsLeaveTheSurfacesAsDrawn) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  for (int i = 0; i < 10000; ++i) {
    form->scrolltimerTimer(form->scrolltimer);
    form->RedrawTrackPanels();
  }
  EXPECT_EQ(CreditIndex, 10000 % kCreditCount);
  EXPECT_EQ(Pixels(*ScrollerSurface), ScrollerPicture(CreditLines[10000 % kCreditCount]));
}

}  // namespace
