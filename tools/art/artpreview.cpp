// artpreview SHEET DIR: writes pictures for a person to judge the disk's art
// by, into DIR (which must exist):
//   font.ppm   the 45 cells of the sheet, magnified, on a grid
//   texts.ppm  every credit line on the scroller, every catalogue row's title
//              and author panel and a few sample lines, drawn by the
//              program's own text routines with their colours and shadows
//   logo.tga   the logo as mkcontent writes it
// ImageMagick's convert turns them into PNG. Exit status 1 on any failure, 2
// on a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "render/credits.h"
#include "render/dib.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/panels.h"
#include "tools/art/art.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"

namespace {

// A picture assembled from surfaces, top to bottom.
struct Sheet {
  int width;
  std::vector<uint32_t> pixels;
  int height() const { return static_cast<int>(pixels.size()) / width; }
  void AddRows(int rows, uint32_t colour) { pixels.resize(pixels.size() + static_cast<size_t>(rows) * width, colour); }
  // Copies the surface into the last rows at column x.
  void Paste(const TDib& dib, int x, int top) {
    for (int y = 0; y < dib.Height; ++y)
      for (int c = 0; c < dib.Width && x + c < width; ++c)
        pixels[static_cast<size_t>(top + y) * width + x + c] = dib.Bits[c + y * dib.Width];
  }
};

constexpr uint32_t kBetween = 0x101010;
constexpr int kPreviewWidth = 300;

// The panels are drawn by the program's own panel code into surfaces of the
// program's sizes.
void Scroller(Sheet& sheet, const char* line) {
  TDib dib(204, 13);
  DrawScrollerLine(&dib, line);
  const int top = sheet.height();
  sheet.AddRows(dib.Height + 1, kBetween);
  sheet.Paste(dib, 2, top);
}

void Panels(Sheet& sheet, const char* title, const char* author) {
  TDib left(158, 13), right(90, 15);
  DrawTitlePanel(&left, title);
  DrawAuthorPanel(&right, author);
  const int top = sheet.height();
  sheet.AddRows(right.Height + 1, kBetween);
  sheet.Paste(left, 2, top + 1);
  sheet.Paste(right, 2 + 158 + 36, top);
}

std::vector<uint32_t> FontPicture(const std::vector<uint8_t>& strip, int* width, int* height) {
  constexpr int kPerRow = 15, kBox = 12, kBoxHeight = 11;
  *width = kPerRow * kBox + 1;
  *height = (kStripCells + kPerRow - 1) / kPerRow * kBoxHeight + 1;
  std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height, 0x606060);
  for (int g = 0; g < kStripCells; ++g) {
    const int x0 = (g % kPerRow) * kBox + 1, y0 = (g / kPerRow) * kBoxHeight + 1;
    for (int r = 0; r < kBoxHeight - 1; ++r)
      for (int c = 0; c < kBox - 1; ++c) {
        uint32_t v = kSlotColour;
        if (r >= CellHeight(g) || c >= CellWidth(g)) v = 0x202020;  // outside the cell
        else if (strip[static_cast<size_t>(r) * kStripWidth + kStripCellPitch * g + c]) v = 0xFFFFFF;
        pixels[static_cast<size_t>(y0 + r) * *width + x0 + c] = v;
      }
  }
  return pixels;
}

constexpr char kUsage[] = "usage: artpreview SHEET DIR\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  std::vector<uint8_t> strip;
  std::string error;
  if (!FontStripFromSheetFile(argv[1], &strip, &error)) {
    std::fprintf(stderr, "artpreview: %s\n", error.c_str());
    return 1;
  }
  const std::string dir = argv[2];
  FontBits = strip.data();

  int width, height;
  const std::vector<uint32_t> font = FontPicture(strip, &width, &height);
  bool ok = WriteWholeFile(dir + "/font.ppm", MakePpm(font.data(), width, height, 6));

  Sheet sheet{kPreviewWidth, {}};
  FillCreditLines();
  for (int i = 0; i < kCreditCount; ++i) Scroller(sheet, CreditLines[i]);
  sheet.AddRows(6, kBetween);
  FillCatalogueTexts();
  for (const TrackRow& row : Catalogue) Panels(sheet, row.TitleLine, row.AuthorLine);
  sheet.AddRows(6, kBetween);
  Panels(sheet, "just a little*", "does it*");
  Panels(sheet, "the quick brown fox jumps over*", "something for*");
  Panels(sheet, "the lazy dog/s 1 2 3 4 6 (-?) 0!*", "j.r. wimmel.*");
  Panels(sheet, "i will i/m wide wall mill*", "mill wimmin*");
  Scroller(sheet, "#hash + 1 - 2 (3) 4?*");
  ok = WriteWholeFile(dir + "/texts.ppm", MakePpm(sheet.pixels.data(), sheet.width, sheet.height(), 3)) && ok;

  const std::vector<uint8_t> logo = MakeLogoTga(strip);
  ok = !logo.empty() && WriteWholeFile(dir + "/logo.tga", logo) && ok;
  if (!ok) {
    std::fprintf(stderr, "artpreview: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
