// mkdisk end to end: a disk's folder (modules made by the project's XM
// writer) makes the facts, the catalogue's rows, the scroller's lines and
// the hidden part's lines the program compiles in; our own folder with the
// running order makes our disk's; and a folder it cannot take is refused
// with every problem at once, each naming its file and line, and nothing
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/tool_run.h"
#include "tools/disk/disk_check.h"
#include "tools/music/modules/xm_writer.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a made file that carry data, not its comment.
std::vector<std::string> DataLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("//", 0) != 0) lines.push_back(line);
  return lines;
}

class MkdiskTest : public ScratchFolderTest {
 protected:
  // A small disk of its own: three songs and a hidden one, four credits and
  // a hidden text with a line placed by hand. The hidden song's title and
  // author are left to its module (its name) and its file's name.
  void WriteDisk() {
    disk_ = dir_ + "/disk";
    out_ = dir_ + "/out";
    fs::create_directories(disk_);
    fs::create_directories(out_);
    Write("disk.txt",
          "# a fixture disk\n"
          "name         Tin Harbour\n"
          "short-name   tin-harbour\n"
          "id           org.example.TinHarbour\n"
          "version      0.3.1\n"
          "date         2026-11-02\n"
          "summary      Three small songs\n"
          "description  Three small songs and a hidden one.\n"
          "maker        Ada Quill\n"
          "licence      CC-BY-SA-4.0\n"
          "icon         TH\n"
          "song         one.xm | Low Tide | ada\n"
          "song         two.xm|the \"pier\"|ada\n"
          "song         three.xm | gulls | bo\n"
          "hidden       under-pier.xm\n");
    uint32_t seed = 1;
    for (const char* name : {"one", "two", "three", "under-pier"}) {
      SimpleXmOptions o;
      o.seed = seed++;
      o.name = std::string(name) == "under-pier" ? "Under The Pier" : name;
      const std::vector<uint8_t> bytes = WriteSimpleXm(o);
      std::ofstream(disk_ + "/" + name + ".xm", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Write("credits.txt", "tin harbour\n\nmusic by ada\nwrap\n");
    Write("hidden.txt", "you found\nthe pier\n\n@100 bye\nfor now\n");
  }
  void Write(const std::string& file, const std::string& text) { std::ofstream(disk_ + "/" + file) << text; }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = Read(disk_ + "/" + file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    Write(file, text);
  }
  ToolRun Run(std::vector<std::string> args = {}) {
    args.push_back(disk_);
    args.push_back(out_);
    return RunTool(MKDISK, args);
  }
  std::string disk_, out_;
};

TEST_F(MkdiskTest, AFolderMakesTheFactsRowsCreditsAndHiddenLines) {
  WriteDisk();
  const ToolRun run = Run();
  ASSERT_EQ(run.status, 0) << run.output;
  // The buffer start-up reads modules through fits the largest of them.
  uintmax_t largest = 0;
  for (const char* name : {"one.xm", "two.xm", "three.xm", "under-pier.xm"})
    largest = std::max(largest, fs::file_size(disk_ + "/" + name));
  const std::vector<std::string> facts = {
      "#pragma once",
      "#include <cstdint>",
      "constexpr const char* kDiskName = \"Tin Harbour\";",
      "constexpr const char* kDiskShortName = \"tin-harbour\";",
      "constexpr const char* kDiskIconLetters = \"TH\";",
      "constexpr int kTrackCount = 4;",
      "constexpr int kPlaylistLast = 2;",
      "constexpr int kHiddenRow = 3;",
      "constexpr uint32_t kLargestModuleBytes = " + std::to_string(largest) + ";",
      "constexpr int kCreditCount = 4;",
  };
  EXPECT_EQ(DataLines(out_ + "/disk_facts.h"), facts);
  const std::vector<std::string> rows = {
      "{\"one.xm\", \"ada*\", \"low tide*\"},",  // folded to lower case
      "{\"two.xm\", \"ada*\", \"the \\\"pier\\\"*\"},",
      "{\"three.xm\", \"bo*\", \"gulls*\"},",
      "{\"under-pier.xm\", \"under-pier*\", \"under the pier*\"},",  // the module's name, the file's
  };
  EXPECT_EQ(DataLines(out_ + "/catalogue_rows.inc"), rows);
  const std::vector<std::string> credits = {"\"tin harbour*\",", "\"*\",", "\"music by ada*\",", "\"wrap*\","};
  EXPECT_EQ(DataLines(out_ + "/credit_lines.inc"), credits);
  // 10 pixels a line from 12 down; a blank line keeps its room; "@100"
  // places its line, and the next follows on from there.
  const std::vector<std::string> hidden = {"{12, \"you found*\"},", "{22, \"the pier*\"},", "{100, \"bye*\"},",
                                           "{110, \"for now*\"},"};
  EXPECT_EQ(DataLines(out_ + "/hidden_lines.inc"), hidden);
}

// Our own folder with the running order: the disk the program shows.
TEST_F(MkdiskTest, OurFolderAndRunningOrderMakeOurDisk) {
  out_ = dir_;
  disk_ = VARTOK_DISK;
  const ToolRun run = Run({"--songs", VARTOK_SONGS});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string facts = Read(out_ + "/disk_facts.h");
  for (const char* fact : {"kDiskName = \"Vartok #1\";", "kDiskShortName = \"vartok\";", "kDiskIconLetters = \"V1\";",
                           "kTrackCount = 31;", "kPlaylistLast = 29;", "kHiddenRow = 30;", "kCreditCount = 58;",
                           "kLargestModuleBytes = 200000;"})
    EXPECT_NE(facts.find(fact), std::string::npos) << fact;
  const std::vector<std::string> rows = DataLines(out_ + "/catalogue_rows.inc");
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows.front(), "{\"fl_1.xm\", \"quillon*\", \"first light on tin*\"},");
  EXPECT_EQ(rows.back(), "{\"nx_0.it\", \"quillon*\", \"the nix/s lullaby*\"},");
  const std::vector<std::string> credits = DataLines(out_ + "/credit_lines.inc");
  ASSERT_EQ(credits.size(), 58u);
  EXPECT_EQ(credits.front(), "\"vartok presents*\",");
  EXPECT_EQ(credits[55], "\"..*\",");
  EXPECT_EQ(credits.back(), "\"wrap*\",");
  // The hidden part's eight lines where the design puts them.
  std::vector<int> ys;
  for (const std::string& line : DataLines(out_ + "/hidden_lines.inc")) ys.push_back(std::stoi(line.substr(1)));
  EXPECT_EQ(ys, (std::vector<int>{12, 22, 52, 62, 72, 82, 115, 125}));
}

TEST_F(MkdiskTest, RefusesAFolderItCannotTakeNamingEveryProblem) {
  const std::string big(kLargestDiskModule + 1, 'x');
  const struct {
    const char* what;
    const char* file;
    std::string from, to;
    std::vector<std::string> messages;
  } cases[] = {
      // What disk.txt says.
      {"an unknown key", "disk.txt", "icon ", "colour  red\nicon ", {"/disk.txt:11: no key colour in a disk's description"}},
      {"a key twice", "disk.txt", "icon ", "name  Again\nicon ", {"/disk.txt:11: name again (it is on line 2)"}},
      {"a key without a value", "disk.txt", "summary      Three small songs", "summary", {"/disk.txt:7: summary has no value"}},
      {"a field left out", "disk.txt", "maker        Ada Quill\n", "", {"/disk.txt: no maker line"}},
      {"a song without its file", "disk.txt", "song         three.xm |", "song          |",
       {"/disk.txt:14: a song line names its module's file first"}},
      {"a second hidden song", "disk.txt", "song         one.xm", "hidden       five.xm | x | y\nsong         one.xm",
       {"/disk.txt:16: a second hidden song (the first is on line 12)"}},
      {"no hidden song", "disk.txt", "hidden       under", "song         under", {"/disk.txt: no hidden song (a hidden line)"}},
      {"one song", "disk.txt", "song         two.xm|the \"pier\"|ada\nsong         three.xm | gulls | bo\n", "",
       {"/disk.txt: 1 song; a disk has from 2 to 99, and a hidden one"}},
      {"a bad short name", "disk.txt", "short-name   tin-harbour", "short-name   Tin Harbour",
       {"/disk.txt:3: short-name \"Tin Harbour\" is not two or more lower-case letters, digits and '-'"}},
      {"a bad id", "disk.txt", "org.example.TinHarbour", "tinharbour", {"id \"tinharbour\" is not a reverse domain name"}},
      {"a bad version", "disk.txt", "0.3.1", "v0.3", {"version \"v0.3\" is not a version such as 1.0.0"}},
      {"a day that is not", "disk.txt", "2026-11-02", "2026-02-30", {"date \"2026-02-30\" is not a date such as 2026-12-16"}},
      {"a bad licence", "disk.txt", "CC-BY-SA-4.0", "CC BY-SA", {"licence \"CC BY-SA\" is not an SPDX licence name"}},
      {"a bad icon", "disk.txt", "icon         TH", "icon         th!", {"icon \"th!\" is not one or two capitals or digits"}},
      // The modules.
      {"a module libopenmpt cannot load", "three.xm", "", "not a module at all",
       {"/disk.txt:14: libopenmpt cannot load three.xm"}},
      {"no credits", "credits.txt", "", "", {"/credits.txt: from 1 to 200 lines, not 0"}},
      {"a module over the limit", "three.xm", "", big,
       {"/disk.txt:14: three.xm is 4194305 bytes; a module may have 4194304 at most"}},
      {"a module missing", "disk.txt", "three.xm", "four.xm", {"/disk.txt:14: cannot open ", "/four.xm"}},
      {"a module outside the folder", "disk.txt", "three.xm", "../three.xm",
       {"/disk.txt:14: ../three.xm is not a file's name in the disk's folder"}},
      {"two names the pack's lookup takes for one", "disk.txt", "song         three.xm", "song         ONE.XM",
       {"/disk.txt:12: the pack would take ONE.XM (", ") for one.xm; give the modules names apart"}},
      {"a module named like the pack's own entry", "disk.txt", "song         three.xm", "song         Font2.RAW.xm",
       {"/disk.txt:14: the pack would take Font2.RAW.xm and its own font2.raw for one another"}},
      // The texts, by the panels' room in the bitmap font.
      {"a title too wide", "disk.txt", "Low Tide", "mmmmmmmmmmmmmmmmm",
       {"/disk.txt:12: the title is 187 pixels wide; the title panel has room for 158"}},
      {"an author too wide", "disk.txt", "| gulls | bo", "| gulls | mmmmmmmm",
       {"/disk.txt:14: the author is 103 pixels wide; the author panel has room for 90"}},
      {"a credit too wide", "credits.txt", "music by ada", "mmmmmmmmmmmmmmmmmmm",
       {"/credits.txt:3: the line is 209 pixels wide; a scroller line has room for 204"}},
      {"a hidden line too wide", "hidden.txt", "the pier", "mmmmmmmmmm",
       {"/hidden.txt:2: the line is 110 pixels wide; the hidden part has room for 100"}},
      {"the end mark in a text", "disk.txt", "gulls", "gu*lls", {"/disk.txt:14: the title has a '*', which ends a text on screen"}},
      {"a character outside ASCII", "credits.txt", "wrap", "caf\xc3\xa9",
       {"/credits.txt:4: the line has a character outside ASCII (0xC3)"}},
      // Every problem at once, of two files.
      {"two problems in two files", "hidden.txt", "@100", "@", {"/hidden.txt:4: \"@\" is no place"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/disk");
    fs::remove_all(dir_ + "/out");
    WriteDisk();
    if (c.from.empty())
      Write(c.file, c.to);
    else
      Replace(c.file, c.from, c.to);
    std::vector<std::string> messages = c.messages;
    if (std::string(c.what) == "two problems in two files") {
      Replace("disk.txt", "maker        Ada Quill\n", "");
      messages.push_back("/disk.txt: no maker line");
    }
    const ToolRun run = Run();
    EXPECT_EQ(run.status, 1);
    for (const std::string& m : messages) EXPECT_NE(run.output.find(m), std::string::npos) << m << "\n" << run.output;
    EXPECT_TRUE(fs::is_empty(out_)) << "nothing written";
  }
}

// A character the panel draws as nothing is said, and the disk is made.
TEST_F(MkdiskTest, ACharacterDrawnBlankIsAWarningOnly) {
  WriteDisk();
  Replace("credits.txt", "music by ada", "music by ada.");
  const ToolRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("warning: " + disk_ + "/credits.txt:3: '.' shows as a blank in a scroller line"),
            std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(out_ + "/disk_facts.h"));
  // The hidden song's module has a name but no artist: its file's name stands in, and says so.
  EXPECT_NE(run.output.find("warning: " + disk_ + "/disk.txt:15: no author given and none in under-pier.xm: its file's "
                            "name stands in"),
            std::string::npos)
      << run.output;
  // --check says the same and writes nothing.
  fs::remove_all(out_);
  const ToolRun check = RunTool(MKDISK, {"--check", disk_});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("3 songs and a hidden one, fit to make a disk"), std::string::npos) << check.output;
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(MkdiskTest, RefusesAMissingFileAndSongsGivenTwice) {
  WriteDisk();
  fs::remove(disk_ + "/credits.txt");
  ToolRun run = Run();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cannot open " + disk_ + "/credits.txt"), std::string::npos) << run.output;
  // With the running order's songs, disk.txt names none.
  WriteDisk();
  run = Run({"--songs", VARTOK_SONGS});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("/disk.txt:12: the songs are the running order's in"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_empty(out_));
}

}  // namespace
