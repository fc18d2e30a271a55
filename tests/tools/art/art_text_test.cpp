// The disk's texts against the panels that show them: the credit lines (the
// fixed lines, the names' characters and order, every line's width on the
// scroller) and the catalogue's author and title lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "render/credits.h"
#include "render/dib.h"
#include "render/font.h"
#include "tools/art/art.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The text before its terminating '*'.
std::string Body(const char* line) { return std::string(line, std::strchr(line, '*')); }

bool Only(const std::string& text, const std::string& allowed) {
  return text.find_first_not_of(allowed) == std::string::npos;
}

const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";

// Every cell holds one marker pixel in its left column, row 8 (row 7 for
// cell 44): drawn by a routine, each marker shows where a glyph's cell went.
Bytes MarkerStrip() {
  Bytes strip(kStripBytes, 0);
  for (int g = 0; g < kStripCells; ++g) strip[static_cast<size_t>(CellHeight(g) - 1) * kStripWidth + 11 * g] = 1;
  return strip;
}

struct Marks {
  std::vector<int> columns;  // the cells' left columns, left to right
  std::vector<int> widths;   // their widths: 9 for cell 44, whose marker sits a row higher
};

// The markers of a text drawn with its cells' tops at row top. A cell that
// began left of column 0 has lost its marker to the routines' clipping.
Marks FindMarks(const TDib& dib, int top) {
  Marks m;
  for (int x = 0; x < dib.Width; ++x)
    for (int y = 0; y < dib.Height; ++y)
      if (dib.Bits[x + y * dib.Width]) {
        m.columns.push_back(x);
        m.widths.push_back(y == top + 7 ? 9 : 10);
      }
  return m;
}

// How many glyphs the centred routine plots for a text, one character at a
// time on a roomy surface.
int CentredGlyphCount(const std::string& body) {
  int count = 0;
  for (char c : body) {
    TDib dib(100, 20);
    dib.Fill(0);
    const char text[2] = {c, '*'};
    DrawTextCentred(text, 0, 5, 1, &dib, 100, 20);
    for (int i = 0; i < 100 * 20; ++i) count += dib.Bits[i] != 0;
  }
  return count;
}

struct Section {
  const char* name;
  int first, last;
};
const Section kSections[] = {
    {"music", 5, 13},  {"guest musicians", 16, 22}, {"design and code", 25, 25},
    {"additional code", 28, 28}, {"graphics", 31, 33}, {"greetings", 36, 52},
};

class Credits : public testing::Test {
 protected:
  void SetUp() override { FillCreditLines(); }
};

TEST_F(Credits, FixedLinesStandWhereTheScrollerShowsThem) {
  struct Fixed {
    int index;
    const char* text;
  };
  const Fixed fixed[] = {
      {0, "vartok presents*"}, {1, "chipmusicdisk 1!*"}, {2, "*"}, {3, "c r e d i t s*"},
      {4, "- m u s i c -*"}, {14, "*"}, {15, "- g u e s t  m u s i c i a n s -*"}, {23, "*"},
      {24, "- d e s i g n + c o d e - *"}, {26, "*"}, {27, "- a d d i t i o n a l  c o d e -*"},
      {29, "*"}, {30, "- g r a p h i c s -*"}, {34, "*"}, {35, "- g r e e t i n g s -*"}, {53, "*"},
      {54, "found the secret part yet?*"}, {55, "..*"}, {56, "*"}, {57, "wrap*"},
  };
  for (const Fixed& f : fixed) {
    ASSERT_NE(CreditLines[f.index], nullptr) << f.index;
    EXPECT_STREQ(CreditLines[f.index], f.text) << f.index;
  }
  for (int i = 0; i < kCreditCount; ++i) {
    ASSERT_NE(CreditLines[i], nullptr) << i;
    const char* star = std::strchr(CreditLines[i], '*');
    ASSERT_NE(star, nullptr) << i;
    EXPECT_EQ(star[1], '\0') << "line " << i << " ends at its only '*'";
  }
  for (int i = kCreditCount; i < kCreditSlots; ++i) EXPECT_EQ(CreditLines[i], nullptr) << i;
}

TEST_F(Credits, NamesAreShortLowerCaseAndSortedWithinTheirSection) {
  std::vector<std::string> everyone;
  for (const Section& s : kSections) {
    for (int i = s.first; i <= s.last; ++i) {
      const std::string name = Body(CreditLines[i]);
      EXPECT_TRUE(Only(name, kLetters + " -#")) << s.name << ": \"" << name << "\"";
      EXPECT_FALSE(name.empty()) << s.name << " line " << i;
      EXPECT_LE(name.size(), 15u) << name;
      EXPECT_TRUE(name.find('#') == std::string::npos || name[0] == '#') << name;
      EXPECT_NE(name.front(), ' ') << name;
      EXPECT_NE(name.back(), ' ') << name;
      if (i > s.first) {
        const std::string before = Body(CreditLines[i - 1]);
        // '#' sorts before every letter, so plain byte order puts such names first.
        EXPECT_LT(before, name) << s.name;
        EXPECT_FALSE(before[0] != '#' && name[0] == '#') << s.name << ": " << name << " belongs first";
      }
      everyone.push_back(name);
    }
  }
  std::sort(everyone.begin(), everyone.end());
  EXPECT_EQ(std::adjacent_find(everyone.begin(), everyone.end()), everyone.end()) << "a name twice";
}

// The centred routine writes without clipping, so every glyph cell of every
// line, text at (0, 1) and shadow at (1, 2), must lie inside the 204 x 13
// scroller. A font whose every cell is fully inked stands for any drawing.
TEST_F(Credits, EveryLineFitsTheScroller) {
  const Bytes markers = MarkerStrip();
  FontBits = const_cast<uint8_t*>(markers.data());
  for (int i = 0; i < kCreditCount; ++i) {
    const int glyphs = CentredGlyphCount(Body(CreditLines[i]));
    for (int x : {0, 1}) {
      TDib dib(204, 13);
      dib.Fill(0);
      DrawTextCentred(CreditLines[i], x, 1 + x, 1, &dib, 204, 13);
      const Marks m = FindMarks(dib, 1 + x);
      ASSERT_EQ(static_cast<int>(m.columns.size()), glyphs) << "line " << i << " x " << x << ": a cell fell off";
      for (size_t k = 0; k < m.columns.size(); ++k)
        EXPECT_LE(m.columns[k] + m.widths[k] - 1, 203) << "line " << i << " x " << x;
    }
  }
  FontBits = nullptr;
}

// The musicians are the catalogue's authors with several rows, the guest
// musicians those with one; nobody else wrote a track.
TEST_F(Credits, MusiciansAreTheCataloguesAuthors) {
  FillCatalogueTexts();
  std::map<std::string, int> rows;
  for (const TrackRow& row : Catalogue) ++rows[Body(row.AuthorLine)];
  std::set<std::string> several, one;
  for (const auto& [author, count] : rows) (count > 1 ? several : one).insert(author);
  std::set<std::string> music, guests;
  for (int i = 5; i <= 13; ++i) music.insert(Body(CreditLines[i]));
  for (int i = 16; i <= 22; ++i) guests.insert(Body(CreditLines[i]));
  EXPECT_EQ(music, several);
  EXPECT_EQ(guests, one);
}

// ---- the catalogue ----------------------------------------------------------------

class CatalogueTexts : public testing::Test {
 protected:
  void SetUp() override { FillCatalogueTexts(); }
};

TEST_F(CatalogueTexts, AuthorLinesKeepToTheirCharactersAndLength) {
  for (int row = 0; row < kTrackCount; ++row) {
    const char* line = Catalogue[row].AuthorLine;
    ASSERT_NE(std::memchr(line, '*', sizeof Catalogue[row].AuthorLine), nullptr) << "row " << row;
    const std::string body = Body(line);
    EXPECT_TRUE(Only(body, kLetters + ". ")) << "row " << row << ": \"" << body << "\"";
    EXPECT_FALSE(body.empty()) << "row " << row;
    EXPECT_LE(body.size(), 19u) << body;
  }
}

// Right-aligned at x 87 (the shadow at 88) on the 90-column author panel, no
// glyph cell may begin left of column 0, where the clipping would eat it.
TEST_F(CatalogueTexts, AuthorLinesLoseNoColumnOnTheLeft) {
  const Bytes markers = MarkerStrip();
  FontBits = const_cast<uint8_t*>(markers.data());
  for (int row = 0; row < kTrackCount; ++row) {
    const std::string body = Body(Catalogue[row].AuthorLine);
    const int glyphs = static_cast<int>(std::count_if(body.begin(), body.end(), [](char c) { return c != ' '; }));
    for (int dx : {0, 1}) {
      TDib dib(90, 15);
      dib.Fill(0);
      DrawTextRight(Catalogue[row].AuthorLine, 87 + dx, 3 + dx, 1, &dib, 90, 15);
      const Marks m = FindMarks(dib, 3 + dx);
      EXPECT_EQ(static_cast<int>(m.columns.size()), glyphs) << "row " << row << " \"" << body << "\"";
    }
  }
  FontBits = nullptr;
}

TEST_F(CatalogueTexts, TitleLinesKeepToTheirCharacters) {
  for (int row = 0; row < kTrackCount; ++row) {
    const char* line = Catalogue[row].TitleLine;
    ASSERT_NE(std::memchr(line, '*', sizeof Catalogue[row].TitleLine), nullptr) << "row " << row;
    const std::string body = Body(line);
    EXPECT_TRUE(Only(body, kLetters + " 012346!-?/")) << "row " << row << ": \"" << body << "\"";
    EXPECT_FALSE(body.empty()) << "row " << row;
  }
}

// Left-aligned at x 0 (the shadow at 1) with the disk's own font, a title's
// ink stays inside the 158-column title panel. Drawn on a wider surface so
// that nothing is clipped away unseen.
TEST_F(CatalogueTexts, TitleLinesFitTheTitlePanel) {
  Bytes strip;
  std::string error;
  ASSERT_TRUE(FontStripFromSheetFile(VARTOK_FONT_SHEET, &strip, &error)) << error;
  FontBits = strip.data();
  constexpr int kGuard = 400;
  for (int row = 0; row < kTrackCount; ++row) {
    TDib dib(kGuard, 13);
    dib.Fill(0);
    DrawTextLeft(Catalogue[row].TitleLine, 1, 2, 1, &dib, kGuard, 13);
    DrawTextLeft(Catalogue[row].TitleLine, 0, 1, 1, &dib, kGuard, 13);
    int right = -1;
    for (int i = 0; i < kGuard * 13; ++i)
      if (dib.Bits[i]) right = std::max(right, i % kGuard);
    EXPECT_GE(right, 0) << "row " << row << " shows nothing";
    EXPECT_LE(right, 157) << "row " << row << " \"" << Body(Catalogue[row].TitleLine) << "\"";
  }
  FontBits = nullptr;
}

}  // namespace
