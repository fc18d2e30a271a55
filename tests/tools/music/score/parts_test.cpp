// The band's parts: the drum fills strike the toms of a kit that has them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/music/score/form.h"

namespace {

// The first song of the disk with its kit line replaced.
std::string FirstSongWithKit(const std::string& kit) {
  std::ifstream in(std::string(VARTOK_SONGS) + "/fl_1.song");
  std::string text, line;
  while (std::getline(in, line)) text += (line.rfind("kit", 0) == 0 ? kit : line) + "\n";
  return text;
}

// The notes the tom plays over the song, by pattern.
std::vector<std::set<int>> TomNotes(const ComposedScore& song, int* tomInstrument) {
  *tomInstrument = 0;
  for (size_t i = 0; i < song.score.instruments.size(); ++i)
    if (song.score.instruments[i].name == "tom") *tomInstrument = static_cast<int>(i) + 1;
  std::vector<std::set<int>> notes;
  for (const ScorePattern& p : song.score.patterns) {
    notes.emplace_back();
    for (const ScoreCell& c : p.cells)
      if (*tomInstrument && c.instrument == *tomInstrument) notes.back().insert(c.note);
  }
  return notes;
}

TEST(Parts, FillsStrikeTheTomsOfAKitThatHasThem) {
  ComposedScore with, without;
  std::string error;
  ASSERT_TRUE(ComposeScoreText(FirstSongWithKit("kit boom"), "toms.song", &with, &error)) << error;
  ASSERT_TRUE(ComposeScoreText(FirstSongWithKit("kit tin"), "plain.song", &without, &error)) << error;
  int tom = 0;
  const std::vector<std::set<int>> notes = TomNotes(with, &tom);
  ASSERT_NE(tom, 0) << "boom has toms";
  // The toms play only in the fills at the end of a pattern's last bar, from
  // high to low (three of them), and in more than one pattern.
  int fills = 0;
  for (size_t p = 0; p < notes.size(); ++p) {
    const ScorePattern& pattern = with.score.patterns[p];
    for (int row = 0; row < pattern.rows; ++row)
      for (int ch = 0; ch < pattern.channels; ++ch)
        if (pattern.at(row, ch).instrument == tom) {
          EXPECT_GE(row, pattern.rows - 2 * kRowsPerBeat) << with.patternNames[p];
        }
    for (int n : notes[p]) EXPECT_TRUE(n == 67 || n == 62 || n == 55) << n;
    fills += !notes[p].empty();
  }
  EXPECT_GE(fills, 3);
  TomNotes(without, &tom);
  EXPECT_EQ(tom, 0) << "tin has none";
}

}  // namespace
