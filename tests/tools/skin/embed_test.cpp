// embed end to end: the lists of pictures it turns into source, and the ones
// it refuses without writing anything.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tool_run.h"

namespace {

ToolRun Embed(const std::vector<std::string>& args) { return RunTool(EMBED, args); }

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using EmbedTest = ScratchFolderTest;

// Blank lines and carriage returns anywhere in the list, the first line
// included, name no picture; every picture keeps its bytes and its name.
TEST_F(EmbedTest, EmbedsEveryNamedPicture) {
  WriteText(dir_ + "/dot.bmp", std::string("BM\x01\xff", 4));
  WriteText(dir_ + "/bar_2.bmp", "BMbar");
  const std::string dot = "const uint8_t k_dot[4] = {\n  66, 77, 1, 255,\n};";
  const std::string bar = "const uint8_t k_bar_2[5] = {\n  66, 77, 98, 97, 114,\n};";
  const struct {
    const char* list;
    std::vector<std::string> names;
  } cases[] = {
      {"\ndot\n", {"dot"}},
      {"\r\n\ndot\r\nbar_2", {"dot", "bar_2"}},
      {"bar_2\n\ndot\n\n", {"bar_2", "dot"}},
  };
  for (const auto& c : cases) {
    WriteText(dir_ + "/pictures.txt", c.list);
    const std::string out = dir_ + "/embedded.cpp";
    const ToolRun run = Embed({dir_ + "/pictures.txt", out});
    ASSERT_EQ(run.status, 0) << c.list << run.output;
    const std::string source = ReadText(out);
    const std::string head = "const EmbeddedPicture kPictures[] = {\n";
    const size_t table = source.find(head);
    ASSERT_NE(table, std::string::npos) << source;
    std::string entries;
    for (const std::string& name : c.names) {
      EXPECT_NE(source.find(name == "dot" ? dot : bar), std::string::npos) << c.list << source;
      entries += "    {\"" + name + "\", k_" + name + ", sizeof k_" + name + "},\n";
    }
    EXPECT_EQ(source.compare(table + head.size(), entries.size() + 3, entries + "};\n"), 0) << c.list << source;
  }
}

TEST_F(EmbedTest, RefusesListsItCannotEmbedAndWritesNothing) {
  WriteText(dir_ + "/dot.bmp", "BM");
  WriteText(dir_ + "/a.b.bmp", "BM");
  WriteText(dir_ + "/blank.bmp", "");
  const struct {
    const char* list;  // nullptr: no list file at all
    const char* message;
  } cases[] = {
      {"", "names no picture"},
      {"\n\r\n\n", "names no picture"},
      {"dot\nsub/dot\n", "cannot embed picture 'sub/dot'"},
      {"a.b\n", "cannot embed picture 'a.b'"},
      {"dot\nmissing\n", "cannot embed picture 'missing'"},
      {"blank\n", "cannot embed picture 'blank'"},
      {nullptr, "cannot read"},
  };
  const std::vector<std::string> inputs = Listing(dir_);
  for (const auto& c : cases) {
    const std::string list = dir_ + "/pictures.txt";
    if (c.list) WriteText(list, c.list);
    const ToolRun run = Embed({list, dir_ + "/embedded.cpp"});
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.output.find("embed: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    unlink(list.c_str());
    EXPECT_EQ(Listing(dir_), inputs) << c.message << ": a file was left behind";
  }
  // Without OUT the command line is wrong, which is a status of its own.
  EXPECT_EQ(Embed({dir_ + "/pictures.txt"}).status, 2);
}

}  // namespace
