// The last chorus's countermelody: a line against the lead and under it,
// and the lead's pitch as the line reads it, row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/music/score/counterline.h"
#include "tools/music/song/music_theory.h"

namespace {

TEST(CounterLine, MovesAgainstTheLeadUnderIt) {
  // Leads over one a-minor bar and one c-major bar: rising, falling, held.
  Key key;
  ASSERT_TRUE(ParseKey("a minor", &key));
  std::vector<Chord> chords(2);
  ASSERT_TRUE(ParseChord("i", key, &chords[0]));
  ASSERT_TRUE(ParseChord("III", key, &chords[1]));
  struct Case {
    const char* what;
    std::vector<int> pitches;  // one a half bar
    int direction;             // of the lead
  };
  const Case cases[] = {{"rising", {67, 69, 72, 76}, 1}, {"falling", {79, 77, 76, 72}, -1}};
  for (const Case& c : cases) {
    std::vector<Note> lead;
    for (size_t i = 0; i < c.pitches.size(); ++i) lead.push_back(Note{static_cast<int>(i) * 8, 8, c.pitches[i]});
    const std::vector<Note> line = CounterLine(lead, chords, 16, 50, 69);
    ASSERT_EQ(line.size(), 4u) << c.what;
    int contrary = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].row, static_cast<int>(i) * 8);
      EXPECT_LE(line[i].pitch, c.pitches[i] - 3) << c.what << " under the lead";
      EXPECT_GE(line[i].pitch, 50);
      const std::vector<int> tones = ChordClasses(chords[i / 2]);
      EXPECT_NE(std::find(tones.begin(), tones.end(), line[i].pitch % 12), tones.end()) << "a chord tone";
      if (i == 0) continue;
      const int move = (line[i].pitch - line[i - 1].pitch) * c.direction;
      EXPECT_LE(move, 0) << c.what << " note " << i << ": never with the lead";
      contrary += move < 0;
    }
    EXPECT_GE(contrary, 2) << c.what;
  }
  // A bar of two chords (i, then VII from its third beat, no tone shared): the second half's
  // note is a tone of VII.
  std::vector<Chord> late = chords;
  ASSERT_TRUE(ParseChord("VII", key, &late[0]));
  const std::vector<Note> changing =
      CounterLine({Note{0, 8, 72}, Note{8, 8, 71}, Note{16, 16, 72}}, chords, 16, 50, 69, late);
  ASSERT_EQ(changing.size(), 4u);
  const std::vector<int> seventh = ChordClasses(late[0]);
  EXPECT_NE(std::find(seventh.begin(), seventh.end(), changing[1].pitch % 12), seventh.end())
      << changing[1].pitch << " is no tone of VII";
}

// The lead sounds from the row a note is struck to the row before it ends:
// on the row where it has ended, and in the rests, nothing sounds; a note
// struck on that row takes over at once.
TEST(CounterLine, TheLeadSoundsUntilTheRowWhereItsNoteEnds) {
  const std::vector<Note> lead = {Note{2, 4, 60}, Note{8, 4, 62}, Note{12, 2, 64}, Note{14, 1, kNoNote}};
  const struct {
    int row;
    int pitch;
  } cases[] = {{0, kNoNote}, {1, kNoNote}, {2, 60},  {5, 60},  {6, kNoNote}, {7, kNoNote}, {8, 62},
               {11, 62},     {12, 64},     {13, 64}, {14, kNoNote}, {15, kNoNote}, {40, kNoNote}};
  for (const auto& c : cases) EXPECT_EQ(SoundingPitch(lead, c.row), c.pitch) << "row " << c.row;
}

}  // namespace
