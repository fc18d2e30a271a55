// The disk's running order: the songs in the order it names them, and every
// fault of the list or the folder named with its file (and line).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/tool_run.h"
#include "support/valid_song.h"
#include "tools/music/song/running_order.h"

namespace {

// Writes small song descriptions and an order.txt into a scratch folder, then lets
// ReadRunningOrder read the folder as a whole. Song and Order set the scene, and Fault runs the
// reader where it must fail and hands back its message. A test must write its songs before it
// reads, because a listed name without a description is itself a fault.
class RunningOrderTest : public ScratchFolderTest {
 protected:
  // A description named name.song whose entry is name's, with its title.
  void Song(const std::string& name, const std::string& title, const std::string& entry = "") {
    const std::string text = Edit(With("entry", "entry " + (entry.empty() ? name + ".xm" : entry)), "title",
                                  "title " + title);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // reader opens the file. Writing the same name again replaces the old description.
    std::ofstream(dir_ + "/" + name + ".song") << text;
  }
  void Order(const std::string& text) { std::ofstream(dir_ + "/order.txt") << text; }
  std::string Fault() {
    std::vector<SongText> songs;
    std::string error;
    EXPECT_FALSE(ReadRunningOrder(dir_, &songs, &error));
    return error;
  }
};

TEST_F(RunningOrderTest, TheSongsComeInTheOrdersOrder) {
  Song("ab_1", "first");
  Song("cd_2", "second");
  Song("ef_3", "hidden");
  // The order differs from the alphabet, so a plain folder listing would not pass. Blank lines and
  // comments, whole or after a name, count for nothing.
  Order("# the disk\ncd_2\n\nab_1   # the opener\nef_3\n");
  std::vector<SongText> songs;
  std::string error;
  ASSERT_TRUE(ReadRunningOrder(dir_, &songs, &error)) << error;
  ASSERT_EQ(songs.size(), 3u);
  EXPECT_EQ(songs[0].entry, "cd_2.xm");
  EXPECT_EQ(songs[0].title, "second");
  EXPECT_EQ(songs[1].entry, "ab_1.xm");
  EXPECT_EQ(songs[2].title, "hidden");
  EXPECT_EQ(songs[2].file, dir_ + "/ef_3.song");
}

TEST_F(RunningOrderTest, FaultsNameTheFileAndLine) {
  Song("ab_1", "first");
  Song("cd_2", "second");
  const std::string order = dir_ + "/order.txt";
  const struct {
    const char* order;
    std::string message;
  } cases[] = {
      {"ab_1\ncd_2\nab_1\n", order + ":3: ab_1 is already row 0"},
      {"ab_1\ncd_2\nzz_9\n", order + ":3: no description " + dir_ + "/zz_9.song"},
      {"ab_1\n", dir_ + "/cd_2.song: not in the running order " + order},
      {"ab_1 cd_2\n", order + ":1: one song a line, please"},
  };
  for (const auto& c : cases) {
    // Only order.txt changes from case to case, while both songs stay in the folder. That is why a
    // list with ab_1 alone faults cd_2 as left out. Lines count from 1 but rows from 0.
    Order(c.order);
    EXPECT_EQ(Fault(), c.message) << c.order;
  }
  std::remove(order.c_str());
  EXPECT_EQ(Fault(), "cannot open " + order);
}

TEST_F(RunningOrderTest, ADescriptionThatDoesNotReadOrRepeatsAnEntryIsNamed) {
  Song("ab_1", "first");
  Song("cd_2", "second", "ab_1.xm");
  Order("ab_1\ncd_2\n");
  EXPECT_EQ(Fault(), dir_ + "/cd_2.song: " + dir_ + "/ab_1.song already gives the entry ab_1.xm");
  Song("cd_2", "Second");
  EXPECT_EQ(Fault().rfind(dir_ + "/cd_2.song:4: a title has", 0), 0u);
}

}  // namespace
