// The arrangement laid over the composed patterns: which parts play in each
// section, the intro's build, the break's strip-down, the chorus above the
// verse, and the rhythm parts' accents.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/music/arrangement.h"
#include "tools/music/composer.h"

namespace {

const char kSong[] =
    "format   xm\n"
    "entry    te_1.xm\n"
    "title    test song\n"
    "author   tester\n"
    "key      a minor\n"
    "tempo    120\n"
    "speed    6\n"
    "seed     7\n"
    "channels lead echo bass arp pad harmony drums hats\n"
    "section  intro  i VI III VII i VI III VII\n"
    "section  verse  i VI III VII i VI iv V\n"
    "section  chorus VI VII i i VI VII V V\n"
    "section  break  iv iv i i iv iv V V\n"
    "section  outro  i VI VII i\n"
    "play     intro verse chorus verse chorus break chorus chorus outro\n";

// The roles that strike a note in each bar of each pattern, by pattern name.
struct Struck {
  std::map<std::string, std::vector<std::set<Role>>> bars;
};

Struck StruckRoles(const ComposedSong& song) {
  Struck s;
  for (size_t p = 0; p < song.score.patterns.size(); ++p) {
    const ScorePattern& pattern = song.score.patterns[p];
    const int rowsPerBar = pattern.rows / kBarsPerPattern;
    std::vector<std::set<Role>> bars(kBarsPerPattern);
    for (int row = 0; row < pattern.rows; ++row)
      for (int ch = 0; ch < pattern.channels; ++ch)
        if (pattern.at(row, ch).note >= 0) bars[row / rowsPerBar].insert(song.text.channels[ch]);
    s.bars[song.patternNames[p]] = bars;
  }
  return s;
}

ComposedSong Compose(const std::string& text) {
  ComposedSong song;
  std::string error;
  EXPECT_TRUE(ComposeSongText(text, "arrangement.song", &song, &error, false)) << error;
  return song;
}

TEST(Arrangement, SectionsDifferInWhoPlays) {
  const ComposedSong song = Compose(kSong);
  const Struck s = StruckRoles(song);
  // The intro builds: no kick or snare and no pad in its first half, the
  // whole beat in its second.
  for (const char* first : {"intro 1a"})
    for (const std::set<Role>& bar : s.bars.at(first)) {
      EXPECT_FALSE(bar.count(Role::Drums)) << first;
      EXPECT_FALSE(bar.count(Role::Pad)) << first;
    }
  EXPECT_TRUE(s.bars.at("intro 2a")[0].count(Role::Drums));
  // The verse leaves the pad and harmony to the chorus.
  for (const char* verse : {"verse 1a", "verse 2a", "verse 1b", "verse 2b"})
    for (const std::set<Role>& bar : s.bars.at(verse)) {
      EXPECT_FALSE(bar.count(Role::Pad)) << verse;
      EXPECT_FALSE(bar.count(Role::Harmony)) << verse;
    }
  std::set<Role> chorus;
  for (const std::set<Role>& bar : s.bars.at("chorus 1a")) chorus.insert(bar.begin(), bar.end());
  EXPECT_TRUE(chorus.count(Role::Pad) && chorus.count(Role::Drums) && chorus.count(Role::Bass));
  // The break: the lead with its echo over one chord part; the drums only
  // in the section's last bar.
  for (const char* part : {"break 1a", "break 2a"})
    for (int bar = 0; bar < kBarsPerPattern; ++bar) {
      std::set<Role> roles = s.bars.at(part)[bar];
      roles.erase(Role::Lead);
      roles.erase(Role::Echo);
      const bool last = std::string(part) == "break 2a" && bar == kBarsPerPattern - 1;
      if (last) roles.erase(Role::Drums);
      EXPECT_LE(roles.size(), 1u) << part << " bar " << bar;
      EXPECT_FALSE(roles.count(Role::Bass) || roles.count(Role::Hats)) << part << " bar " << bar;
    }
}

TEST(Arrangement, TheChorusIsLouderThanTheVerse) {
  EXPECT_GT(SectionLevel(SectionKind::Chorus), SectionLevel(SectionKind::Verse));
  EXPECT_EQ(SectionLevel(SectionKind::Outro), SectionLevel(SectionKind::Verse))
      << "a song turning back from its end to the verse stays level";
  // The same bass note struck on the chorus's downbeat sounds louder than
  // on the verse's.
  const ComposedSong song = Compose(kSong);
  const int bass = 2;
  ASSERT_EQ(song.text.channels[bass], Role::Bass);
  auto downbeat = [&](const std::string& name) {
    for (size_t p = 0; p < song.patternNames.size(); ++p)
      if (song.patternNames[p] == name) return song.score.patterns[p].at(0, bass).volume;
    return -1;
  };
  EXPECT_GT(downbeat("chorus 1a"), downbeat("verse 1a"));
}

TEST(Arrangement, RhythmPartsAccentTheDownbeatAndGhostBetweenTheBeats) {
  const int bar = 16, beat = 4;
  EXPECT_EQ(Accent(0, bar, beat), 1.0);
  EXPECT_GT(Accent(0, bar, beat), Accent(4, bar, beat));
  EXPECT_GT(Accent(4, bar, beat), Accent(2, bar, beat));
  EXPECT_GT(Accent(2, bar, beat), Accent(1, bar, beat));
  EXPECT_EQ(Accent(16, bar, beat), 1.0) << "the next bar's downbeat";
  EXPECT_EQ(Accent(12, 12, beat), 1.0) << "a waltz bar of 12 rows";

  EXPECT_EQ(HatAccent(2, beat), 1.0) << "the off-beat eighth keeps its lift";
  EXPECT_LT(HatAccent(1, beat), HatAccent(0, beat));

  // In every composed bar, the bass's downbeat is its loudest note, and
  // the hats' sixteenths are quieter than their loudest eighth.
  const ComposedSong song = Compose(kSong);
  const int bass = 2, hats = 7;
  ASSERT_EQ(song.text.channels[bass], Role::Bass);
  ASSERT_EQ(song.text.channels[hats], Role::Hats);
  for (size_t p = 0; p < song.score.patterns.size(); ++p) {
    const ScorePattern& pattern = song.score.patterns[p];
    for (int start = 0; start < pattern.rows; start += bar) {
      int downbeat = 0, rest = 0, eighth = 0, sixteenth = 0;
      for (int row = start; row < start + bar; ++row) {
        const ScoreCell& b = pattern.at(row, bass);
        if (b.note >= 0) (row == start ? downbeat : rest) = std::max(row == start ? downbeat : rest, b.volume);
        const ScoreCell& h = pattern.at(row, hats);
        if (h.note >= 0) (row % 2 == 0 ? eighth : sixteenth) = std::max(row % 2 == 0 ? eighth : sixteenth, h.volume);
      }
      SCOPED_TRACE(song.patternNames[p] + " row " + std::to_string(start));
      if (downbeat && rest) {
        EXPECT_GT(downbeat, rest);
      }
      if (eighth && sixteenth) {
        EXPECT_LT(sixteenth, eighth);
      }
    }
  }
}

}  // namespace
