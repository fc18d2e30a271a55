// The tools' whole-file helper: what it reads back, that a write replaces
// the file in one step and leaves no temporary, and how it says it failed.
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tool_run.h"
#include "tools/common/files.h"

namespace {

using Bytes = std::vector<uint8_t>;

using ToolFilesTest = ScratchFolderTest;

TEST_F(ToolFilesTest, WritesReplaceTheFileWholeAndReadBack) {
  const std::string path = dir_ + "/entry.bin";
  // Each write is shorter than the one before (70000 bytes, then 3, then none), so bytes left over
  // from the previous contents would show in the comparison. The 0, newline and 0xFF bytes would
  // show a text conversion or a stop at a zero.
  const Bytes cases[] = {Bytes(70000, 0x5A), Bytes{0, '\n', 0xFF}, Bytes{}};
  for (const Bytes& bytes : cases) {
    // A successful write must not touch the caller's message, so it starts with text that would
    // show a change.
    std::string error = "untouched";
    ASSERT_TRUE(WriteWholeFile(path, bytes, &error)) << error;
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"entry.bin"}) << "a temporary stayed";
    // Starts non-empty so that the empty case proves the read replaces what the vector held.
    Bytes read = {1};
    ASSERT_TRUE(ReadWholeFile(path, &read));
    EXPECT_EQ(read, bytes);
  }
  ASSERT_TRUE(WriteWholeFile(path, std::string("text\r\n")));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(path, &text));
  EXPECT_EQ(text, "text\r\n");

  // An ordinary file, not one for its owner alone.
  const mode_t mask = umask(0);
  // umask can only be read by setting it, so the old mask is put back at once.
  umask(mask);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // With a mask of 022, for example, the mode must be 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ToolFilesTest, WritesBesideForACheckBeforeTheRename) {
  const std::string path = dir_ + "/data.dat";
  const std::string beside = WriteFileBeside(path, Bytes{'p', 'k'});
  // rfind from position 0 matches only at the start, so this is a prefix test: the name must be
  // the target's own plus a dot and a suffix.
  ASSERT_EQ(beside.rfind(path + ".", 0), 0u) << beside;
  EXPECT_EQ(Listing(dir_).size(), 1u);
  EXPECT_NE(Listing(dir_)[0], "data.dat");
  Bytes read;
  ASSERT_TRUE(ReadWholeFile(beside, &read));
  EXPECT_EQ(read, (Bytes{'p', 'k'}));
}

TEST_F(ToolFilesTest, FailuresSayWhichStepAndLeaveNothing) {
  const std::string folder = dir_ + "/folder", missing = dir_ + "/none/file";
  mkdir(folder.c_str(), 0777);
  ASSERT_TRUE(WriteWholeFile(folder + "/inside", Bytes{1}));
  // A failed read must leave its output alone; the 7 is checked after each case.
  Bytes bytes = {7};
  const struct {
    const char* what;
    std::function<bool(std::string*)> run;
    std::string says;  // the message starts so
    int why;           // errno after it
  } cases[] = {
      {"read a missing file", [&](std::string* e) { return ReadWholeFile(missing, &bytes, e); },
       "cannot open " + missing, ENOENT},
      {"read a folder", [&](std::string* e) { return ReadWholeFile(folder, &bytes, e); }, "cannot read " + folder,
       EISDIR},
      {"write into a missing folder", [&](std::string* e) { return WriteWholeFile(missing, Bytes{1}, e); },
       "cannot create a file beside " + missing + ": ", ENOENT},
      {"write over a folder", [&](std::string* e) { return WriteWholeFile(folder, Bytes{1}, e); },
       "cannot rename " + folder + ".", EISDIR},
  };
  for (const auto& c : cases) {
    std::string error;
    // Cleared so that the value checked below comes from this case and not an earlier one.
    errno = 0;
    EXPECT_FALSE(c.run(&error)) << c.what;
    EXPECT_EQ(errno, c.why) << c.what;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(bytes, Bytes{7}) << c.what;
    // The rename case fails after its temporary was made, so this also shows that the temporary is
    // removed.
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"folder"}) << c.what << ": a file was left behind";
    EXPECT_EQ(Listing(folder), std::vector<std::string>{"inside"}) << c.what;
  }
}

}  // namespace
