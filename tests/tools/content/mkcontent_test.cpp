// mkcontent's folder and list as the pack tool reads them: the composed
// modules, the font made from its sheet, the mask and the logo; and beside
// them, out of the list, each module's labels. A disk made from a folder
// gives its module files as they are.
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
#include "tools/art/art.h"
#include "tools/music/compose/disk_songs.h"
#include "tools/music/modules/xm_writer.h"
#include "tools/music/song/labels.h"
#include "tools/music/song/running_order.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Opened as binary so bytes compare exactly. A file that cannot be opened reads as an empty
// string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// std::system returns a wait status, not the exit code: an exit with 1 has to be unpacked by
// WEXITSTATUS. A command that did not exit normally gives -1, which matches neither 0 nor 1.
int ExitCodeOf(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Mkcontent : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X's, so the pattern must be a string of
    // our own, and root is taken from it only afterwards.
    std::string pattern = testing::TempDir() + "mkcontent_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failure instead of throwing, so cleaning up cannot
    // fail a test.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(Mkcontent, WritesEveryEntryAndListsThemInPackOrder) {
  // Neither level exists yet, so the tool has to make the parent folder as well.
  const fs::path dir = root / "made" / "here";
  ASSERT_EQ(ExitCodeOf(std::string(MKCONTENT) + " " + dir.string() + " " + VARTOK_SONGS), 0);

  // The expected bytes are built in this process with the tools' own functions, then compared with
  // what the separate program wrote.
  std::vector<ComposedSong> songs;
  std::string error;
  ASSERT_TRUE(LoadDiskSongs(VARTOK_SONGS, &songs, &error)) << error;
  FillCatalogueTexts();
  std::vector<std::string> names;
  std::vector<Bytes> contents;
  // One row number indexes both the catalogue and the songs, so the songs must come back in the
  // catalogue's order.
  for (int row = 0; row < kTrackCount; ++row) {
    names.push_back(Catalogue[row].EntryName);
    contents.push_back(songs[row].module);
  }
  // names and contents are parallel: the pushes below must keep this order of font, mask, logo.
  names.insert(names.end(), {"font2.raw", "mask.raw", "logo.tga"});
  Bytes font;
  ASSERT_TRUE(FontStripFromSheetFile(VARTOK_FONT_SHEET, &font, &error)) << error;
  contents.push_back(font);
  contents.push_back(MakeWindowMask());
  // The logo is made from the font's bytes, so the font must be loaded first.
  contents.push_back(MakeLogoTga(font));

  std::ifstream list(dir / "entries.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(list, line);) lines.push_back(line);
  // 31 modules and the three entries added above. The loop indexes names and contents by line, so
  // a wrong count has to stop the test here.
  ASSERT_EQ(lines.size(), 34u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const fs::path path(lines[i]);
    EXPECT_TRUE(path.is_absolute()) << lines[i];
    EXPECT_EQ(path.filename().string(), names[i]);
    // Compares the folders themselves, not their spelling, so a symbolic link in the temporary
    // path does no harm.
    EXPECT_TRUE(fs::equivalent(path.parent_path(), dir)) << lines[i];
    const std::string bytes = Slurp(path);
    EXPECT_EQ(bytes, std::string(contents[i].begin(), contents[i].end())) << names[i];
  }
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  // Each module's labels lie beside it and are no entry of the pack.
  for (int row = 0; row < kTrackCount; ++row) {
    // The extension is added to the whole entry name, so the module's own extension stays in it.
    const std::string name = names[row] + kLabelsExtension;
    EXPECT_EQ(Slurp(dir / name), LabelsText(LabelsOf(songs[row]))) << name;
    for (const std::string& line : lines) EXPECT_EQ(line.find(kLabelsExtension), std::string::npos) << line;
  }
  EXPECT_EQ(Slurp(dir / kListingName), Slurp(fs::path(VARTOK_SONGS) / kListingName))
      << "the listing committed beside the songs is stale";
}

// A folder's disk: its modules in running order, the hidden one last, byte
// for byte, then the pack's own entries; no labels, no listing.
TEST_F(Mkcontent, AFoldersDiskGivesItsModulesAsTheyAre) {
  const fs::path disk = root / "disk", dir = root / "made";
  fs::create_directories(disk);
  // The hidden line stands between the two songs on purpose: the order b, a, c below can come
  // neither from the lines' order nor from sorting the names.
  std::ofstream(disk / "disk.txt") << "name  Tin Harbour\nsong  b.xm | two\nhidden  c.xm\nsong  a.xm\n";
  std::vector<std::string> order = {"b.xm", "a.xm", "c.xm"};
  std::vector<std::string> modules;
  // Each module gets its own seed, 1 for b.xm up to 3 for c.xm, so that a mix-up between files can
  // show in the bytes.
  uint32_t seed = 1;
  for (const std::string& name : order) {
    SimpleXmOptions o;
    o.seed = seed++;
    const Bytes bytes = WriteSimpleXm(o);
    modules.emplace_back(bytes.begin(), bytes.end());
    std::ofstream(disk / name, std::ios::binary) << modules.back();
  }
  ASSERT_EQ(ExitCodeOf(std::string(MKCONTENT) + " " + dir.string() + " --modules " + disk.string()), 0);
  std::ifstream list(dir / "entries.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) names.push_back(fs::path(line).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"b.xm", "a.xm", "c.xm", "font2.raw", "mask.raw", "logo.tga"}));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(Slurp(dir / order[i]), modules[i]) << order[i];
  EXPECT_FALSE(fs::exists(dir / kListingName));

  // A module the folder lacks stops it with the line that names it.
  fs::remove(disk / "a.xm");
  // Kept in root, outside both the disk's folder and the output folder.
  const fs::path err = root / "stderr.txt";
  EXPECT_EQ(ExitCodeOf(std::string(MKCONTENT) + " " + (root / "again").string() + " --modules " + disk.string() +
                       " 2>" + err.string()),
            1);
  // The song line for a.xm is the fourth in disk.txt, after the name, b.xm and the hidden line.
  EXPECT_NE(Slurp(err).find("mkcontent: " + (disk / "disk.txt").string() + ":4: cannot open "), std::string::npos)
      << Slurp(err);
  // The run used a new folder, so a list found here could not be left from the successful run
  // above.
  EXPECT_FALSE(fs::exists(root / "again" / "entries.txt"));
}

TEST_F(Mkcontent, FailsWithTheFileOfABrokenSong) {
  // The song is broken in a copy, since the original folder is shared with the other tests.
  const fs::path songs = root / "songs";
  fs::create_directories(songs);
  for (const fs::directory_entry& e : fs::directory_iterator(VARTOK_SONGS))
    if (e.path().extension() == kSongExtension || e.path().filename() == kOrderName)
      fs::copy_file(e.path(), songs / e.path().filename());
  // Appending keeps the song's own tempo line, so this one is the second and the parser must
  // refuse it.
  std::ofstream(songs / "fl_1.song", std::ios::app) << "tempo 100\n";
  const fs::path err = root / "stderr.txt";
  EXPECT_NE(ExitCodeOf(std::string(MKCONTENT) + " " + (root / "out").string() + " " + songs.string() + " 2>" +
                       err.string()),
            0);
  EXPECT_NE(Slurp(err).find("mkcontent: " + (songs / "fl_1.song").string() + ":"), std::string::npos) << Slurp(err);
  EXPECT_NE(Slurp(err).find("tempo given twice"), std::string::npos) << Slurp(err);
  EXPECT_FALSE(fs::exists(root / "out" / "entries.txt"));
}

TEST_F(Mkcontent, FailsWithAMessageWhenItCannotWrite) {
  // A regular file as the parent makes creating the folder fail for every user, even one whom
  // permissions would not stop.
  const fs::path blocker = root / "file";
  std::ofstream(blocker) << "not a folder";
  const fs::path err = root / "stderr.txt";
  EXPECT_NE(ExitCodeOf(std::string(MKCONTENT) + " " + (blocker / "sub").string() + " " + VARTOK_SONGS + " 2>" +
                       err.string()),
            0);
  EXPECT_NE(Slurp(err).find("mkcontent: cannot make"), std::string::npos) << Slurp(err);
  // Run without arguments. The redirection empties stderr.txt first, so the usage text below can
  // only come from this run.
  EXPECT_NE(ExitCodeOf(std::string(MKCONTENT) + " 2>" + err.string()), 0);
  EXPECT_NE(Slurp(err).find("usage: mkcontent DIR SONGS | mkcontent DIR --modules DISK"), std::string::npos);
}

}  // namespace
