// packtool end to end: build from files and from a list, list, extract, and
// the builds it refuses without leaving a file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack/pack_writer.h"
#include "support/tool_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

ToolRun Packtool(const std::vector<std::string>& args) { return RunTool(PACKTOOL, args); }

// A file that cannot be opened gives the same empty result as an empty one, so comparing contents
// alone does not show that mask.raw exists; the folder listings do that.
Bytes ReadBytes(const std::string& path) {
  Bytes out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  // An int holds EOF apart from every byte value, so the 0xFF inside logo.tga does not end the
  // loop early.
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back(uint8_t(c));
  fclose(f);
  return out;
}

// ASSERT_NE returns from the enclosing function, which must therefore be void; a failure leaves
// this helper but does not by itself stop the test that called it.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  // An empty vector may have a null data pointer, so the write is skipped; opening with "wb" has
  // already made the empty file.
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

class PackToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char name[] = "/tmp/vartok-packtool-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    // Inputs live one level down, so a listing of dir_ shows just "in" plus whatever a run of the
    // tool leaves there.
    mkdir((dir_ + "/in").c_str(), 0777);
    for (const auto& [name, bytes] : files_) WriteBytes(dir_ + "/in/" + name, bytes);
  }
  void TearDown() override { system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string dir_;
  // The order is not alphabetical (mask before logo), so a pack that sorted its entries would
  // fail. The sizes include zero and one too large for 16 bits, and logo.tga holds a zero byte,
  // 0xFF and a newline.
  const std::vector<std::pair<std::string, Bytes>> files_ = {
      {"ab_1.xm", Bytes(70000, 0x33)},
      {"font2.raw", Bytes(4428, 0x01)},
      {"mask.raw", {}},
      {"logo.tga", Bytes{'T', 'G', 'A', 0, 0xFF, '\n'}},
  };
};

TEST_F(PackToolTest, BuildListExtractRoundTrip) {
  std::vector<std::string> args = {"build", dir_ + "/data.dat"};
  // Full paths go in, yet the names expected back are the bare f.first, so the folder part must be
  // dropped.
  for (const auto& f : files_) args.push_back(dir_ + "/in/" + f.first);
  ToolRun built = Packtool(args);
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"data.dat", "in"})) << "a temporary file stayed";

  // The pack itself, read with the library: names in order, bytes whole.
  Bytes inner;
  std::vector<PackEntry> entries;
  ASSERT_TRUE(ExpandPack(ReadBytes(dir_ + "/data.dat"), &inner));
  ASSERT_TRUE(ListInnerPack(inner, &entries));
  // The loop indexes entries by positions in files_, so a differing count has to stop the test
  // here.
  ASSERT_EQ(entries.size(), files_.size());
  for (size_t k = 0; k < files_.size(); k++) {
    EXPECT_EQ(entries[k].name, files_[k].first);
    EXPECT_EQ(entries[k].data, files_[k].second);
  }

  ToolRun listed = Packtool({"list", dir_ + "/data.dat"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.output,
            "ab_1.xm\t70000\nfont2.raw\t4428\nmask.raw\t0\nlogo.tga\t6\n4 entries, every one read back\n");

  ToolRun extracted = Packtool({"extract", dir_ + "/data.dat", dir_ + "/out"});
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  EXPECT_EQ(Listing(dir_ + "/out"), Listing(dir_ + "/in"));
  for (const auto& f : files_) EXPECT_EQ(ReadBytes(dir_ + "/out/" + f.first), f.second) << f.first;
}

TEST_F(PackToolTest, BuildFromAListKeepsItsOrder) {
  // Relative lines start at the list's folder; a CR at a line's end and empty
  // lines are dropped.
  WriteBytes(dir_ + "/in/entries.txt", Bytes{'l', 'o', 'g', 'o', '.', 't', 'g', 'a', '\r', '\n', '\n'});
  // Appending puts an absolute path after the relative CRLF line and the empty line, then a last
  // line with no newline. Three entries must result: logo.tga, ab_1.xm, font2.raw.
  FILE* list = fopen((dir_ + "/in/entries.txt").c_str(), "ab");
  fprintf(list, "%s/in/ab_1.xm\nfont2.raw", dir_.c_str());
  fclose(list);
  ToolRun built = Packtool({"build", dir_ + "/data.dat", "--from", dir_ + "/in/entries.txt"});
  ASSERT_EQ(built.status, 0) << built.output;
  ToolRun listed = Packtool({"list", dir_ + "/data.dat"});
  EXPECT_EQ(listed.output, "logo.tga\t6\nab_1.xm\t70000\nfont2.raw\t4428\n3 entries, every one read back\n");
}

TEST_F(PackToolTest, RefusedBuildsLeaveNoFile) {
  WriteBytes(dir_ + "/in/a\nb", Bytes{1});
  WriteBytes(dir_ + "/in/x\xff", Bytes{1});
  // Differs from the fixture's font2.raw in case alone, so the two coexist only on a
  // case-sensitive file system.
  WriteBytes(dir_ + "/in/FONT2.RAW", Bytes{1});
  WriteBytes(dir_ + "/in/long.txt", Bytes{});
  FILE* list = fopen((dir_ + "/in/long.txt").c_str(), "wb");
  // One byte over the 255 that the expected message allows.
  fprintf(list, "%s\n", std::string(256, 'n').c_str());
  fclose(list);
  const std::string in = dir_ + "/in/";
  // Each row holds the arguments after the output path and a piece of the message expected. Where
  // a good file comes first, the refusal has to come after an acceptable entry. The bare folder
  // path ends in a slash, which leaves an empty entry name.
  const struct {
    std::vector<std::string> files;
    const char* message;
  } cases[] = {
      {{in + "ab_1.xm", in + "a\nb"}, "entry name \"a\\x0Ab\""},
      {{in + "x\xff"}, "entry name \"x\\xFF\""},
      {{in}, "entry name \"\""},
      {{"--from", in + "long.txt"}, "is not 1 to 255 bytes"},
      {{in + "font2.raw", in + "FONT2.RAW"}, "\"FONT2.RAW\" would never be found"},
      {{in + "ab_1.xm", in + "missing.xm"}, "cannot read"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"build", dir_ + "/data.dat"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    ToolRun run = Packtool(args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // Checked after each case because all share one output path; a file left by one would
    // otherwise be blamed on the next.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"in"}) << c.message;
  }
}

TEST_F(PackToolTest, DamagedPacksAndCommandLines) {
  WriteBytes(dir_ + "/junk.dat", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Properly compressed, but the five bytes inside are not an inner pack, so this tests a
  // different stage from the arbitrary bytes of junk.dat.
  Bytes notAPack = CompressPack(Bytes{'h', 'e', 'l', 'l', 'o'});
  WriteBytes(dir_ + "/hello.dat", notAPack);
  EXPECT_EQ(Packtool({"list", dir_ + "/junk.dat"}).status, 1);
  EXPECT_EQ(Packtool({"list", dir_ + "/hello.dat"}).status, 1);
  EXPECT_EQ(Packtool({"extract", dir_ + "/junk.dat", dir_ + "/out"}).status, 1);
  EXPECT_EQ(Packtool({"list", dir_ + "/none.dat"}).status, 1);
  // Status 2 marks a wrong command line: no command, a build without inputs, an unknown command.
  // Unreadable or damaged packs give 1.
  EXPECT_EQ(Packtool({}).status, 2);
  EXPECT_EQ(Packtool({"build", dir_ + "/data.dat"}).status, 2);
  EXPECT_EQ(Packtool({"unpack", dir_ + "/junk.dat"}).status, 2);

  // A pack whose entry names would escape the folder is not extracted.
  WriteBytes(dir_ + "/escape.dat", CompressPack(BuildInnerPack({{"../x", Bytes{1}}})));
  // From dir_/out the name "../x" would land at dir_/x, which is the path checked below.
  ToolRun escaped = Packtool({"extract", dir_ + "/escape.dat", dir_ + "/out"});
  EXPECT_EQ(escaped.status, 1);
  EXPECT_FALSE(access((dir_ + "/x").c_str(), F_OK) == 0);
}

}  // namespace
