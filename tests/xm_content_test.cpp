// The disk's temporary content: the font strip's cell layout, the mask, the
// logo's TGA header, and mkcontent's folder and list as the pack tool reads
// them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "tools/content.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The cell's 10 x 9 area as text rows, '#' for ink ('.' past the strip's end).
std::vector<std::string> CellRows(const Bytes& strip, int g) {
  // Strip bytes lie row by row, so a cell's row r starts at r * kFontStride + g * kFontCellPitch.
  std::vector<std::string> rows;
  for (int r = 0; r < kFontRows; ++r) {
    std::string line;
    for (int c = 0; c < 10; ++c) {
      const size_t at = static_cast<size_t>(r) * kFontStride + g * kFontCellPitch + c;
      // Both bounds are needed. Column 9 of cell 44 is 484 + 9 = 493, past the row but still
      // inside the strip, where it would read cell 0 of the next row. The size test comes first so
      // that strip[at] is never read out of range.
      line += at >= strip.size() || 11 * g + c >= kFontStride ? '.' : strip[at] ? '#' : ' ';
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(FontStrip, IsFourThousandFourHundredTwentyEightBytes) {
  EXPECT_EQ(MakeFontStrip().size(), 4428u);
  // Eight full rows of 493 bytes, then a ninth that stops after 44 cells of 11 columns, 484 bytes,
  // just before cell 44.
  EXPECT_EQ(kFontBytes, 8 * 493 + 484);
}

TEST(FontStrip, InkStaysInsideTheCellsAndLeavesTheGapColumnsBlank) {
  const Bytes strip = MakeFontStrip();
  std::vector<int> inkPerCell(kFontCells, 0);
  for (size_t i = 0; i < strip.size(); ++i) {
    if (!strip[i]) continue;
    // Undoes the row-major layout: byte 493 is row 1, column 0.
    const int r = static_cast<int>(i) / kFontStride, c = static_cast<int>(i) % kFontStride;
    const int g = c / kFontCellPitch;
    ASSERT_EQ(strip[i], 1) << "ink byte at " << i;
    ASSERT_LT(c % kFontCellPitch, 10) << "ink in the gap column after cell " << g;
    if (g == 44) {
      ASSERT_LE(r, 7) << "cell 44 has only 8 rows";
    }
    ++inkPerCell[g];
  }
  // A cell left blank would pass the checks above, so each one must hold some ink.
  for (int g = 0; g < kFontCells; ++g) EXPECT_GT(inkPerCell[g], 0) << "cell " << g;
}

TEST(FontStrip, EachCellShowsItsNumber) {
  const Bytes strip = MakeFontStrip();
  // Cell 0 is the bare box; cell 44 (101100) shows bits 2, 3 and 5 and has
  // only 9 columns and 8 rows ('.' marks what lies past the strip).
  const std::vector<std::string> zero = {"#####     ", "#   #     ", "#   #     ",
                                         "#   #     ", "#   #     ", "#   #     ",
                                         "#####     ", "          ", "          "};
  const std::vector<std::string> last = {"#####    .", "#   #    .", "#  ##    .",
                                         "#   #    .", "## ##    .", "#   #    .",
                                         "#####    .", "         .", ".........."};
  EXPECT_EQ(CellRows(strip, 0), zero);
  EXPECT_EQ(CellRows(strip, 44), last);

  // Reads the number back from the ink; six bits are enough for 0 to 44. The positions come from
  // GlyphBitRow and GlyphBitColumn, so only the two pictures above pin where the marks really lie.
  for (int g = 0; g < kFontCells; ++g) {
    int number = 0;
    for (int k = 0; k < 6; ++k) {
      const size_t at = static_cast<size_t>(GlyphBitRow(k)) * kFontStride + g * kFontCellPitch +
                        GlyphBitColumn(k);
      if (strip[at]) number |= 1 << k;
    }
    EXPECT_EQ(number, g);
  }
}

TEST(WindowMask, SetsEveryPixelOfTheWindow) {
  const Bytes mask = MakeWindowMask();
  // 296 pixels fill 37 bytes a row without padding, and 37 * 205 = 7585. The leftmost pixel is the
  // top bit: x = 10 is byte 1, bit 0x20.
  ASSERT_EQ(mask.size(), 7585u);
  for (int y = 0; y < 205; ++y)
    for (int x = 0; x < 296; ++x)
      ASSERT_TRUE(mask[y * 37 + x / 8] & (0x80 >> (x % 8))) << x << "," << y;
}

TEST(LogoTga, HeaderDescribesTheTrueColourPixelsThatFollow) {
  // A width of 300 needs both bytes of its field: 44 | 1 << 8. The 1 x 1 picture is the smallest
  // case.
  const struct {
    int width, height;
  } cases[] = {{kLogoWidth, kLogoHeight}, {300, 2}, {1, 1}};
  for (const auto& c : cases) {
    const Bytes t = MakeLogoTga(c.width, c.height);
    // The 18-byte header and three bytes a pixel, with nothing after them: 300 x 2 gives 1818. A
    // fatal check, because the header bytes are indexed next.
    ASSERT_EQ(t.size(), 18u + 3u * c.width * c.height) << c.width << "x" << c.height;
    EXPECT_EQ(t[0], 0);   // no image id
    EXPECT_EQ(t[1], 0);   // no colour map
    EXPECT_EQ(t[2], 2);   // uncompressed true colour
    for (int i = 3; i < 12; ++i) EXPECT_EQ(t[i], 0) << "colour map and origin byte " << i;
    EXPECT_EQ(t[12] | t[13] << 8, c.width);
    EXPECT_EQ(t[14] | t[15] << 8, c.height);
    EXPECT_EQ(t[16], 24);
    EXPECT_EQ(t[17] & 0x0F, 0);  // no alpha bits
  }
  EXPECT_LE(MakeLogoTga().size(), 47000u);
}

// A file that cannot be opened reads as an empty string, so a missing entry shows up as a mismatch
// of contents.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The command goes through the shell, which is what makes the 2> redirections below work. -1
// stands for a command that did not exit normally.
int ExitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Mkcontent : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "mkcontent_XXXXXX";
    // mkdtemp writes the folder's real name over the X's in place, so root is taken from pattern
    // only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(Mkcontent, WritesEveryEntryAndListsThemInPackOrder) {
  // Neither level exists yet, so the program has to make the parent folder too.
  const fs::path dir = root / "made" / "here";
  ASSERT_EQ(ExitCodeOf(std::string(MKCONTENT) + " " + dir.string()), 0);

  FillCatalogueTexts();
  std::vector<std::string> names;
  std::vector<Bytes> contents;
  for (int row = 0; row < kTrackCount; ++row) {
    names.push_back(Catalogue[row].EntryName);
    contents.push_back(WriteSimpleXm(ContentModuleOptions(row)));
  }
  names.insert(names.end(), {"font2.raw", "mask.raw", "logo.tga"});
  contents.push_back(MakeFontStrip());
  contents.push_back(MakeWindowMask());
  contents.push_back(MakeLogoTga());

  std::ifstream list(dir / "entries.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // 31 tracks and the three files added above. The loop indexes names and contents by line, so
  // this count must change along with kTrackCount.
  ASSERT_EQ(lines.size(), 34u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const fs::path path(lines[i]);
    EXPECT_TRUE(path.is_absolute()) << lines[i];
    EXPECT_EQ(path.filename().string(), names[i]);
    // Compares the folders themselves, not their spelling, so a temporary folder reached through a
    // symbolic link still matches.
    EXPECT_TRUE(fs::equivalent(path.parent_path(), dir)) << lines[i];
    const std::string bytes = Slurp(path);
    EXPECT_EQ(bytes, std::string(contents[i].begin(), contents[i].end())) << names[i];
  }
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST_F(Mkcontent, FailsWithAMessageWhenItCannotWrite) {
  // A plain file where a parent folder should be stops the folder from being made whatever the
  // user's permissions.
  const fs::path blocker = root / "file";
  std::ofstream(blocker) << "not a folder";
  const fs::path err = root / "stderr.txt";
  EXPECT_NE(ExitCodeOf(std::string(MKCONTENT) + " " + (blocker / "sub").string() + " 2>" + err.string()), 0);
  EXPECT_NE(Slurp(err).find("mkcontent: cannot make"), std::string::npos) << Slurp(err);
  // The shell empties stderr.txt on each run, so the last check sees this run's message alone.
  EXPECT_NE(ExitCodeOf(std::string(MKCONTENT) + " 2>" + err.string()), 0);
  EXPECT_NE(Slurp(err).find("usage: mkcontent DIR"), std::string::npos);
}

}  // namespace
