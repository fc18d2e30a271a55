#include "tools/art/art.h"

#include <algorithm>
#include <cstring>

#include "pack/bytes.h"
#include "render/palette.h"
#include "tools/common/files.h"

const char kSheetCharacters[kStripCells + 1] = "abcdefghijklmnopqrstuvwxyz0123456789./+-()?!#";

namespace {

// ---- the glyph sheet ----------------------------------------------------

bool Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool Skipped(const std::string& line) { return line.empty() || line.compare(0, 2, "//") == 0; }

// The sheet's lines without their line ends; a final line without one counts.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Header(int cell) { return "cell " + std::to_string(cell) + " " + kSheetCharacters[cell]; }

// ---- the logo -------------------------------------------------------------

constexpr char kLogoText[] = "vartok #1";
constexpr int kLogoSpace = 3;         // font pixels for a space
constexpr int kLogoShadowOffset = 3;  // picture pixels right and down
// The logo lies on the slots' colour in a frame of the plate's and casts the
// scroller's shadow (render/palette.h); these colours are its own.
constexpr uint32_t kOutline = 0x4A2410;
constexpr uint32_t kGradientTop = 0xFFF4D6;
constexpr uint32_t kGradientBottom = 0xD8742C;

int CellOf(char c) {
  const char* at = std::strchr(kSheetCharacters, c);
  return c != '\0' && at ? static_cast<int>(at - kSheetCharacters) : -1;
}

bool Ink(const std::vector<uint8_t>& strip, int cell, int c, int r) {
  if (c < 0 || r < 0 || c >= CellWidth(cell) || r >= CellHeight(cell)) return false;
  return strip[static_cast<size_t>(r) * kStripWidth + kStripCellPitch * cell + c] != 0;
}

// The columns a cell's ink spans: [first, last]; last < first for an empty cell.
void InkColumns(const std::vector<uint8_t>& strip, int cell, int* first, int* last) {
  *first = CellWidth(cell);
  *last = -1;
  for (int r = 0; r < CellHeight(cell); ++r)
    for (int c = 0; c < CellWidth(cell); ++c)
      if (Ink(strip, cell, c, r)) {
        if (c < *first) *first = c;
        if (c > *last) *last = c;
      }
}

// Channel-wise a + (b - a) * num / den.
uint32_t Mix(uint32_t a, uint32_t b, int num, int den) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(ca + (cb - ca) * num / den) << shift;
  }
  return out;
}

// The logo's letters as a map of font pixels: which cell goes where (in font
// columns from the first ink) and which rows the ink spans.
struct LogoLayout {
  struct Placed {
    int cell, x;
  };
  std::vector<Placed> glyphs;
  int width = 0;           // font columns from the first ink to the last
  int top = 0, rows = 1;   // the inked rows
};

// One blank font column between letters, kLogoSpace for a space.
LogoLayout LayOutLogo(const std::vector<uint8_t>& strip) {
  LogoLayout layout;
  int pen = 0, top = kStripRows, bottom = -1;
  for (const char* p = kLogoText; *p; ++p) {
    const int cell = CellOf(*p);
    int first = 0, last = -1;
    if (cell >= 0) InkColumns(strip, cell, &first, &last);
    if (last < first) {
      pen += kLogoSpace;
      continue;
    }
    layout.glyphs.push_back({cell, pen - first});
    pen += last - first + 2;
    for (int r = 0; r < CellHeight(cell); ++r)
      for (int c = first; c <= last; ++c)
        if (Ink(strip, cell, c, r)) {
          top = std::min(top, r);
          bottom = std::max(bottom, r);
        }
  }
  if (!layout.glyphs.empty()) {
    layout.width = pen - 1;
    layout.top = top;
    layout.rows = bottom - top + 1;
  }
  return layout;
}

// An uncompressed true-colour TGA of pixel values 0x00RRGGBB: type 2, 24 bits,
// descriptor bit 5 set for rows stored from the top, an image ID, and the TGA
// 2.0 footer with neither extension area nor developer directory.
std::vector<uint8_t> EncodeTga(const std::vector<uint32_t>& pixels, int width, int height, const char* id) {
  const size_t idLength = std::strlen(id);
  ByteWriter tga;
  tga.u8(unsigned(idLength));
  tga.u8(0);     // no colour map
  tga.u8(2);     // uncompressed true colour
  tga.zeros(5);  // the colour map fields, unused
  tga.u16le(0);  // x origin
  tga.u16le(0);  // y origin
  tga.u16le(unsigned(width));
  tga.u16le(unsigned(height));
  tga.u8(24);
  tga.u8(0x20);
  tga.append(id, idLength);
  for (uint32_t v : pixels) {
    tga.u8(v);  // blue, green, red
    tga.u8(v >> 8);
    tga.u8(v >> 16);
  }
  tga.u32le(0);
  tga.u32le(0);
  static const char kSignature[] = "TRUEVISION-XFILE.";
  tga.append(kSignature, sizeof kSignature);  // with its NUL
  return tga.bytes;
}

}  // namespace

bool FontStripFromSheet(const std::string& sheetText, std::vector<uint8_t>* strip, std::string* error) {
  const std::vector<std::string> lines = SplitLines(sheetText);
  std::vector<uint8_t> out(kStripBytes, 0);
  size_t i = 0;
  // The next line that is not skipped, or false at the end of the sheet.
  auto next = [&](std::string* line, int* number) {
    while (i < lines.size() && Skipped(lines[i])) ++i;
    if (i == lines.size()) return false;
    *line = lines[i];
    *number = static_cast<int>(++i);
    return true;
  };
  const int lastLine = std::max(1, static_cast<int>(lines.size()));
  std::string line;
  int number = 0;
  for (int cell = 0; cell < kStripCells; ++cell) {
    if (!next(&line, &number))
      return Fail(error, lastLine, "the sheet ends before \"" + Header(cell) + "\"; it needs 45 cells");
    if (line != Header(cell))
      return Fail(error, number, "expected \"" + Header(cell) + "\", found \"" + line + "\"");
    for (int r = 0; r < CellHeight(cell); ++r) {
      const std::string where = "cell " + std::to_string(cell) + " row " + std::to_string(r);
      if (!next(&line, &number))
        return Fail(error, lastLine, "the sheet ends in " + where);
      if (static_cast<int>(line.size()) != CellWidth(cell))
        return Fail(error, number, where + " is " + std::to_string(line.size()) + " characters wide, not " +
                                       std::to_string(CellWidth(cell)));
      for (int c = 0; c < CellWidth(cell); ++c) {
        if (line[c] != '#' && line[c] != '.')
          return Fail(error, number, where + " holds '" + std::string(1, line[c]) + "'; only '#' and '.' draw");
        if (line[c] == '#') out[static_cast<size_t>(r) * kStripWidth + kStripCellPitch * cell + c] = kStripInk;
      }
    }
  }
  if (next(&line, &number)) return Fail(error, number, "text after the last cell: \"" + line + "\"");
  *strip = std::move(out);
  return true;
}

bool FontStripFromSheetFile(const std::string& path, std::vector<uint8_t>* strip, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, &text, error)) return false;
  if (!FontStripFromSheet(text, strip, error)) {
    if (error) *error = path + " " + *error;
    return false;
  }
  return true;
}

std::vector<uint8_t> MakeWindowMask() { return std::vector<uint8_t>(kWindowMaskBytes, 0xFF); }

std::vector<uint8_t> MakeLogoTga(const std::vector<uint8_t>& fontStrip) {
  if (fontStrip.size() != static_cast<size_t>(kStripBytes)) return {};
  const LogoLayout layout = LayOutLogo(fontStrip);
  const int W = kLogoWidth, H = kLogoHeight;
  const int textHeight = layout.rows * kLogoScale;
  const int left = (W - layout.width * kLogoScale - kLogoShadowOffset) / 2;
  const int upper = (H - textHeight - kLogoShadowOffset) / 2;

  // Which picture pixels the magnified letters cover.
  std::vector<uint8_t> inked(static_cast<size_t>(W) * H, 0);
  for (const LogoLayout::Placed& g : layout.glyphs)
    for (int r = 0; r < CellHeight(g.cell); ++r)
      for (int c = 0; c < CellWidth(g.cell); ++c) {
        if (!Ink(fontStrip, g.cell, c, r)) continue;
        const int x0 = left + (g.x + c) * kLogoScale, y0 = upper + (r - layout.top) * kLogoScale;
        for (int y = std::max(0, y0); y < std::min(H, y0 + kLogoScale); ++y)
          for (int x = std::max(0, x0); x < std::min(W, x0 + kLogoScale); ++x) inked[static_cast<size_t>(y) * W + x] = 1;
      }
  auto inkedAt = [&](int x, int y) { return x >= 0 && y >= 0 && x < W && y < H && inked[static_cast<size_t>(y) * W + x]; };

  // The faces run through the gradient from the letters' top to their
  // baseline; a one-pixel outline hugs them and the shadow falls below right.
  std::vector<uint32_t> pixels(static_cast<size_t>(W) * H, kSlotColour);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint32_t& p = pixels[static_cast<size_t>(y) * W + x];
      if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
        p = kPlateColour;
      } else if (inkedAt(x, y)) {
        p = Mix(kGradientTop, kGradientBottom, std::min(y - upper, textHeight - 1), std::max(1, textHeight - 1));
      } else {
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) edge = edge || inkedAt(x + dx, y + dy);
        if (edge)
          p = kOutline;
        else if (inkedAt(x - kLogoShadowOffset, y - kLogoShadowOffset))
          p = kScrollerShadow;
      }
    }
  return EncodeTga(pixels, W, H, "vartok #1");
}

std::vector<uint8_t> MakePpm(const uint32_t* pixels, int width, int height, int scale) {
  const std::string header =
      "P6\n" + std::to_string(width * scale) + " " + std::to_string(height * scale) + "\n255\n";
  ByteWriter out;
  out.append(header.data(), header.size());
  for (int y = 0; y < height * scale; ++y)
    for (int x = 0; x < width * scale; ++x) {
      const uint32_t v = pixels[static_cast<size_t>(y / scale) * width + x / scale];
      out.u8(v >> 16);
      out.u8(v >> 8);
      out.u8(v);
    }
  return out.bytes;
}
