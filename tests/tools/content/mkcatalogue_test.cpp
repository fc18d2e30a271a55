// mkcatalogue end to end: the rows it makes from the disk's running order are
// the catalogue's, and a running order that does not give the catalogue's
// rows, or a text too long for its field, is refused with the file named and
// nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "support/tool_run.h"

namespace fs = std::filesystem;

namespace {

class MkcatalogueTest : public ScratchFolderTest {
 protected:
  // A fresh copy of the disk's songs and running order to spoil, and where
  // the rows go.
  void Copy(const std::string& name) {
    songs_ = dir_ + "/" + name;
    fs::copy(VARTOK_SONGS, songs_);
    out_ = songs_ + ".inc";
  }
  ToolRun Run() { return RunTool(MKCATALOGUE, {songs_, out_}); }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(songs_ + "/" + file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(songs_ + "/" + file) << text;
  }
  std::string songs_, out_;
};

TEST_F(MkcatalogueTest, MakesTheCataloguesRowsInTheRunningOrder) {
  Copy("songs");
  const ToolRun run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream in(out_);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') rows.push_back(line);
  FillCatalogueTexts();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTrackCount));
  for (int r = 0; r < kTrackCount; ++r)
    EXPECT_EQ(rows[r], std::string("{\"") + Catalogue[r].EntryName + "\", \"" + Catalogue[r].AuthorLine +
                           "\", \"" + Catalogue[r].TitleLine + "\"},")
        << "row " << r;
}

TEST_F(MkcatalogueTest, RefusesRowsTheCatalogueCannotHold) {
  const struct {
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    std::string message;
  } cases[] = {
      {"a song left out", "order.txt", "oo_0\n", "", "/oo_0.song: not in the running order"},
      {"a row twice", "order.txt", "oo_0\n", "fl_1\n", "/order.txt:33: fl_1 is already row 0"},
      {"a missing song", "order.txt", "oo_0\n", "zz_0\n", "/order.txt:33: no description "},
      {"a title the parser takes but the panel cannot", "fl_1.song", "title    first light on tin",
       "title    first light on tin over the quiet hills", "fl_1.song: the title is too long for the catalogue (38 characters at most)"},
      {"an author as long", "fl_1.song", "author   quillon", "author   quillon the younger",
       "fl_1.song: the author is too long for the catalogue (18 characters at most)"},
  };
  for (const auto& c : cases) {
    Copy(c.what);
    Replace(c.file, c.from, c.to);
    const ToolRun run = Run();
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ": " << run.output;
    EXPECT_FALSE(fs::exists(out_)) << c.what;
  }
  // A disk of 30 songs.
  Copy("thirty");
  Replace("order.txt", "oo_0\n", "");
  fs::remove(songs_ + "/oo_0.song");
  const ToolRun run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("names 30 songs; the catalogue has 31 rows"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(out_));
}

}  // namespace
