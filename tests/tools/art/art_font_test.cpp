// The glyph sheet and the strip made from it: the strip's layout, the
// parser's refusals, and the drawings themselves as the three text routines
// place them (no glyph runs into its neighbour; the '/' reads as an
// apostrophe at the top of a title).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/dib.h"
#include "render/font.h"
#include "tools/art/art.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Cell = std::vector<std::string>;

// The outer index is the row and the string index the column, so a pixel is cells[g][r][c]. Cells
// 0 to 43 are 10 wide and 9 high, cell 44 is 9 wide and 8 high.
Cell BlankCell(int cell) { return Cell(CellHeight(cell), std::string(CellWidth(cell), '.')); }

std::vector<Cell> BlankCells() {
  std::vector<Cell> cells;
  for (int g = 0; g < kStripCells; ++g) cells.push_back(BlankCell(g));
  return cells;
}

// A sheet text: a comment, then per cell an empty line, its header and rows.
std::string SheetText(const std::vector<Cell>& cells) {
  std::string text = "// test sheet\n";
  for (size_t g = 0; g < cells.size(); ++g) {
    text += "\ncell " + std::to_string(g) + " " + kSheetCharacters[g] + "\n";
    for (const std::string& row : cells[g]) text += row + "\n";
  }
  return text;
}

// The line number (from 1) of the header of cell g in SheetText's output.
int HeaderLine(int g) { return 3 + 11 * g; }

// An ASSERT macro returns without a value, so a helper that returns the strip can only record the
// failure with EXPECT and carry on.
Bytes DiskStrip() {
  Bytes strip;
  std::string error;
  EXPECT_TRUE(FontStripFromSheetFile(VARTOK_FONT_SHEET, &strip, &error)) << error;
  return strip;
}

bool InkAt(const Bytes& strip, int cell, int c, int r) {
  return strip[static_cast<size_t>(r) * kStripWidth + kStripCellPitch * cell + c] != 0;
}

// First and last inked column of a cell; last < first when it is blank.
std::pair<int, int> InkColumns(const Bytes& strip, int cell) {
  // These starting values make a blank cell come out as {width, -1}. The loops stop at the cell's
  // own size, which matters for cell 44: a ninth row would begin at 8 * 493 + 484 = 4428, one past
  // the last byte of the strip.
  int first = CellWidth(cell), last = -1;
  for (int r = 0; r < CellHeight(cell); ++r)
    for (int c = 0; c < CellWidth(cell); ++c)
      if (InkAt(strip, cell, c, r)) {
        first = std::min(first, c);
        last = std::max(last, c);
      }
  return {first, last};
}

// ---- layout -----------------------------------------------------------------

TEST(FontSheet, OnePixelLandsAtRowTimes493PlusColumn) {
  struct Probe {
    int cell, c, r;
  };
  // The probes take the first and last pixel of cell 0, the last pixel of cell 43 and both corners
  // of the smaller cell 44, where a wrong pitch or row length would show, with two pixels from
  // other cells.
  const Probe probes[] = {
      {0, 0, 0}, {0, 9, 8}, {5, 3, 4}, {26, 1, 7}, {43, 9, 8}, {44, 0, 0}, {44, 8, 7},
  };
  for (const Probe& p : probes) {
    std::vector<Cell> cells = BlankCells();
    cells[p.cell][p.r][p.c] = '#';
    Bytes strip;
    std::string error;
    ASSERT_TRUE(FontStripFromSheet(SheetText(cells), &strip, &error)) << error;
    // Nine full rows would be 9 * 493 = 4437 bytes. The strip lacks the last nine, the row that
    // cell 44 does not have, which leaves 4428.
    ASSERT_EQ(strip.size(), 4428u);
    // Written with plain numbers instead of the header's constants, so that a changed constant
    // cannot shift both sides of the comparison. Cell 5, column 3, row 4 gives 4 * 493 + 55 + 3 =
    // 2030.
    const size_t at = static_cast<size_t>(p.r) * 493 + 11 * p.cell + p.c;
    for (size_t i = 0; i < strip.size(); ++i)
      ASSERT_EQ(strip[i], i == at ? 1 : 0) << "cell " << p.cell << " pixel " << p.c << "," << p.r << " byte " << i;
  }
}

// With ink everywhere it can go, the only zero bytes left are the separators: columns 10, 21 and
// so on up to 483. Cell 44 takes columns 484 to 492 and has no separator after it.
TEST(FontSheet, FullyInkedCellsLeaveEveryGapColumnBlank) {
  std::vector<Cell> cells;
  for (int g = 0; g < kStripCells; ++g) cells.push_back(Cell(CellHeight(g), std::string(CellWidth(g), '#')));
  Bytes strip;
  std::string error;
  ASSERT_TRUE(FontStripFromSheet(SheetText(cells), &strip, &error)) << error;
  ASSERT_EQ(strip.size(), static_cast<size_t>(kStripBytes));
  for (int i = 0; i < kStripBytes; ++i) {
    const int r = i / kStripWidth, c = i % kStripWidth;
    const bool gap = c < 484 && c % 11 == 10;
    EXPECT_EQ(strip[i], gap ? 0 : 1) << "column " << c << " row " << r;
  }
}

TEST(FontSheet, CarriageReturnsAndCommentsDoNotChangeTheStrip) {
  std::vector<Cell> cells = BlankCells();
  cells[7][2][3] = '#';
  cells[44][7][8] = '#';
  std::string crlf;
  // Each line end becomes a CRLF followed by a comment line, so comments also fall between a
  // header and its rows and between two rows of one cell.
  for (char ch : SheetText(cells)) crlf += ch == '\n' ? std::string("\r\n// between\r\n") : std::string(1, ch);
  Bytes a, b;
  std::string error;
  ASSERT_TRUE(FontStripFromSheet(SheetText(cells), &a, &error)) << error;
  ASSERT_TRUE(FontStripFromSheet(crlf, &b, &error)) << error;
  EXPECT_EQ(a, b);
}

// ---- refusals -----------------------------------------------------------------

TEST(FontSheet, RefusesBrokenSheetsNamingTheLine) {
  const std::string good = SheetText(BlankCells());
  // Lines count from 1, and the line must exist in the text. Only the characters before the
  // newline are replaced, so even an empty replacement leaves the numbers of the later lines as
  // they were.
  auto replaceLine = [](std::string text, int line, const std::string& with) {
    size_t start = 0;
    for (int n = 1; n < line; ++n) start = text.find('\n', start) + 1;
    const size_t end = text.find('\n', start);
    return text.replace(start, end - start, with);
  };
  // Drops cell g and every cell after it, so withoutCell(44) keeps cells 0 to 43.
  auto withoutCell = [&](int g) {
    std::vector<Cell> cells = BlankCells();
    cells.resize(g);
    return SheetText(cells);
  };
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* says;
  };
  const int lastLine = HeaderLine(44) + 8;
  const Case cases[] = {
      {"empty", "", 1, "ends before \"cell 0 a\""},
      {"only comments", "// nothing\n\n", 2, "ends before \"cell 0 a\""},
      {"44 cells", withoutCell(44), HeaderLine(43) + 9, "ends before \"cell 44 #\""},
      {"cut inside a cell", good.substr(0, good.find("cell 3 d") + 9 + 22), HeaderLine(3) + 2,
       "ends in cell 3 row 2"},
      {"wrong character", replaceLine(good, HeaderLine(0), "cell 0 b"), HeaderLine(0), "expected \"cell 0 a\""},
      {"wrong number", replaceLine(good, HeaderLine(12), "cell 13 m"), HeaderLine(12), "expected \"cell 12 m\""},
      {"header spacing", replaceLine(good, HeaderLine(36), "cell 36  ."), HeaderLine(36), "expected"},
      {"short row", replaceLine(good, HeaderLine(5) + 4, "........."), HeaderLine(5) + 4,
       "cell 5 row 3 is 9 characters wide, not 10"},
      {"long row", replaceLine(good, HeaderLine(5) + 1, "..........."), HeaderLine(5) + 1, "11 characters wide"},
      {"cell 44 ten wide", replaceLine(good, HeaderLine(44) + 2, ".........."), HeaderLine(44) + 2,
       "cell 44 row 1 is 10 characters wide, not 9"},
      {"stray mark", replaceLine(good, HeaderLine(20) + 9, "....x....."), HeaderLine(20) + 9,
       "cell 20 row 8 holds 'x'"},
      {"space for background", replaceLine(good, HeaderLine(1) + 1, "#    ....."), HeaderLine(1) + 1,
       "holds ' '"},
      {"a row short", replaceLine(good, HeaderLine(2) + 9, ""), HeaderLine(3), "cell 2 row 8 is 8 characters"},
      {"cell 44 with nine rows", good + ".........\n", lastLine + 1, "text after the last cell"},
      {"a 46th cell", good + "cell 45 x\n", lastLine + 1, "text after the last cell"},
  };
  for (const Case& c : cases) {
    // A recognisable byte goes in first, to show that a refusal neither clears nor partly fills
    // the output.
    Bytes strip = {42};
    std::string error;
    EXPECT_FALSE(FontStripFromSheet(c.text, &strip, &error)) << c.what;
    EXPECT_EQ(strip, Bytes{42}) << c.what << ": a refused sheet leaves the strip alone";
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the line number.
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

TEST(FontSheet, AMissingFileIsAnError) {
  Bytes strip;
  std::string error;
  EXPECT_FALSE(FontStripFromSheetFile("/nonexistent/font.txt", &strip, &error));
  EXPECT_NE(error.find("/nonexistent/font.txt"), std::string::npos) << error;
}

// ---- the disk's drawings ------------------------------------------------------------

TEST(DiskFont, EveryCellHasInkAndOnlyInkByteOne) {
  const Bytes strip = DiskStrip();
  ASSERT_EQ(strip.size(), static_cast<size_t>(kStripBytes));
  // A blank cell gives {width, -1}, so first <= last holds exactly when the cell has ink.
  for (int g = 0; g < kStripCells; ++g) EXPECT_LE(InkColumns(strip, g).first, InkColumns(strip, g).second) << g;
  for (int i = 0; i < kStripBytes; ++i) {
    const int c = i % kStripWidth;
    ASSERT_LE(strip[i], 1) << i;
    if (c < 484 && c % 11 == 10) {
      ASSERT_EQ(strip[i], 0) << "gap column " << c;
    }
  }
}

// How wide a glyph may be: the advance it moves by in the routines that draw
// it, less one blank column before the next glyph.
TEST(DiskFont, GlyphsStayWithinTheirAdvances) {
  // Columns count from 0: an advance of 7 allows ink in columns 0 to 5 and keeps column 6 blank
  // before the next glyph.
  struct Limit {
    const char* characters;
    int lastColumn;
  };
  const Limit limits[] = {
      {"abcdefghjknopqrstuvxyz0234()?", 5},  // advance 7
      {"56789", 5},                          // drawn by no routine, but kept alike
      {"i1!./", 1},                          // advance 3
      {"l-+", 3},                            // advance 5
      {"mw", 9},                             // advance 11
      {"#", 7},                              // advance 9
  };
  const Bytes strip = DiskStrip();
  std::string seen;
  for (const Limit& limit : limits)
    for (const char* p = limit.characters; *p; ++p) {
      const int cell = static_cast<int>(std::string(kSheetCharacters).find(*p));
      EXPECT_LE(InkColumns(strip, cell).second, limit.lastColumn) << "'" << *p << "'";
      seen += *p;
    }
  std::sort(seen.begin(), seen.end());
  // Comparing the sorted characters catches one that is missing from the table as well as one
  // listed twice.
  std::string all = kSheetCharacters;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(seen, all) << "every cell has a limit";
}

TEST(DiskFont, TheSlashCellIsAnApostropheInItsLowestRows) {
  const Bytes strip = DiskStrip();
  const int slash = 37;
  // The drawing further down shows why rows 0 to 5 must be empty. With text y 1, ink row 6 lands
  // on surface row 0, so the cell's top is at row -6 and rows 0 to 5 fall above the surface. The
  // shadow at y 2 sits one row lower, which would bring cell row 5 into view on surface row 0.
  for (int r = 0; r < 9; ++r) {
    int inked = 0;
    for (int c = 0; c < 10; ++c) inked += InkAt(strip, slash, c, r);
    if (r < 6)
      EXPECT_EQ(inked, 0) << "row " << r << " lands above the surface, or as a stray dot over the shadow";
    else
      EXPECT_TRUE(inked >= 1 && inked <= 2) << "row " << r << " is part of a narrow tick";
  }
  // One stroke: each row's ink touches the row above it.
  for (int r = 7; r < 9; ++r) {
    // Diagonal contact counts. The bounds on c + d keep the look-up from reading a column outside
    // this cell.
    bool touches = false;
    for (int c = 0; c < 10; ++c)
      for (int d = -1; d <= 1; ++d)
        touches = touches || (InkAt(strip, slash, c, r) && c + d >= 0 && c + d < 10 && InkAt(strip, slash, c + d, r - 1));
    EXPECT_TRUE(touches) << "row " << r;
  }

  // On the title panel the text's apostrophe fills surface rows 0..2 and its
  // shadow rows 1..3: level with the letters' ascenders, which start at row 1.
  FontBits = const_cast<uint8_t*>(strip.data());
  struct Draw {
    int x, y, top, bottom;
  };
  for (const Draw& d : {Draw{0, 1, 0, 2}, Draw{1, 2, 1, 3}}) {
    TDib dib(158, 13);
    dib.Fill(0);
    DrawTextLeft("/*", d.x, d.y, 0xFFFFFF, &dib, 158, 13);
    // Starting from 13 and -1 makes a surface without any ink fail both checks.
    int top = 13, bottom = -1;
    for (int i = 0; i < 158 * 13; ++i)
      if (dib.Bits[i]) {
        top = std::min(top, i / 158);
        bottom = std::max(bottom, i / 158);
      }
    EXPECT_EQ(top, d.top) << "at y " << d.y;
    EXPECT_EQ(bottom, d.bottom) << "at y " << d.y;
  }
  FontBits = nullptr;
}

// A font in which every cell holds a single marker pixel in its left column,
// row 8 (row 7 for cell 44): drawn by a routine, each marker shows where that
// glyph's cell went.
Bytes MarkerStrip() {
  Bytes strip(kStripBytes, 0);
  // Cell 44 has to use row 7, since row 8 of its left column would be offset 4428, just past the
  // strip's end.
  for (int g = 0; g < kStripCells; ++g) strip[static_cast<size_t>(CellHeight(g) - 1) * kStripWidth + 11 * g] = 1;
  return strip;
}

enum class Routine { kLeft, kCentred, kRight };
constexpr int kProbeWidth = 200, kProbeHeight = 24;

// The cells' left columns, left to right, of a text drawn with the markers.
std::vector<int> CellColumns(Routine routine, const std::string& text) {
  TDib dib(kProbeWidth, kProbeHeight);
  dib.Fill(0);
  // The routines read up to a '*', so the terminator is added here and callers pass the bare text.
  // FontBits must already point at the marker strip.
  const std::string t = text + "*";
  if (routine == Routine::kLeft) DrawTextLeft(t.c_str(), 50, 10, 1, &dib, kProbeWidth, kProbeHeight);
  if (routine == Routine::kCentred) DrawTextCentred(t.c_str(), 0, 10, 1, &dib, kProbeWidth, kProbeHeight);
  if (routine == Routine::kRight) DrawTextRight(t.c_str(), 150, 10, 1, &dib, kProbeWidth, kProbeHeight);
  std::vector<int> columns;
  // Columns form the outer loop, so the result is ordered from left to right even when a marker
  // sits on another row, as that of the raised '/' does. A character the routine does not draw
  // adds nothing.
  for (int x = 0; x < kProbeWidth; ++x)
    for (int y = 0; y < kProbeHeight; ++y)
      if (dib.Bits[x + y * kProbeWidth]) columns.push_back(x);
  return columns;
}

TEST(DiskFont, NeighboursNeverTouchInAnyRoutine) {
  const Bytes markers = MarkerStrip();
  const Bytes font = DiskStrip();
  ASSERT_EQ(font.size(), markers.size());
  const std::string cells = kSheetCharacters;
  for (Routine routine : {Routine::kLeft, Routine::kCentred, Routine::kRight}) {
    // Which characters the routine draws, found by drawing each alone.
    FontBits = const_cast<uint8_t*>(markers.data());
    std::string drawn;
    for (char c : cells)
      if (CellColumns(routine, std::string(1, c)).size() == 1) drawn += c;
    // Without a lower bound, a routine that drew nothing would leave the pair loops empty and the
    // test would pass.
    ASSERT_GE(drawn.size(), 27u) << "routine " << static_cast<int>(routine);
    for (char a : drawn)
      for (char b : drawn) {
        FontBits = const_cast<uint8_t*>(markers.data());
        const std::vector<int> at = CellColumns(routine, std::string(1, a) + b);
        ASSERT_EQ(at.size(), 2u) << a << b;
        // Positions come from the marker font and ink from the disk's own strip, which InkColumns
        // reads directly, so FontBits can stay on the markers.
        const std::pair<int, int> inkA = InkColumns(font, static_cast<int>(cells.find(a)));
        const std::pair<int, int> inkB = InkColumns(font, static_cast<int>(cells.find(b)));
        // For two glyphs with advance 7, the first inked up to column 5 and the second from column
        // 0, this reads 0 + 5 + 1 < 7 + 0, which holds. Ink in column 6 would make it 7 < 7 and
        // fail.
        EXPECT_LT(at[0] + inkA.second + 1, at[1] + inkB.first)
            << "\"" << a << b << "\" in routine " << static_cast<int>(routine) << ": no blank column between";
      }
  }
  FontBits = nullptr;
}

}  // namespace
