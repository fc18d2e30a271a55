// The arrangement laid over the composed patterns: which parts play in each
// section and where they come in and drop out, the intro's build, the
// break's strip-down, the chorus above the
// verse, the rhythm parts' accents, the crash on a section's start, the
// fills at phrase ends, the build-up into a chorus, the last chorus's
// countermelody and the shuffle of a song that swings. (The countermelody's
// line itself: counterline_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/music/score/arrangement.h"
#include "tools/music/score/form.h"
#include "tools/music/score/translation.h"
#include "tools/music/song/music_theory.h"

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

Struck StruckRoles(const ComposedScore& song) {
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

ComposedScore Compose(const std::string& text) {
  ComposedScore song;
  std::string error;
  EXPECT_TRUE(ComposeScoreText(text, "arrangement.song", &song, &error)) << error;
  return song;
}

// The roles that strike in any bar of the named patterns.
std::set<Role> Together(const Struck& s, std::initializer_list<const char*> names) {
  std::set<Role> all;
  for (const char* name : names)
    for (const std::set<Role>& bar : s.bars.at(name)) all.insert(bar.begin(), bar.end());
  return all;
}

// The roles that strike in every bar of the named pattern.
std::set<Role> Throughout(const Struck& s, const std::string& name) {
  std::set<Role> all = s.bars.at(name)[0];
  for (const std::set<Role>& bar : s.bars.at(name))
    for (auto r = all.begin(); r != all.end();) r = bar.count(*r) ? std::next(r) : all.erase(r);
  return all;
}

// The name of the pattern at the k-th order of the n-th section of the
// kind (-1: the last such section) as the play line plays them.
std::string PlayedAs(const ComposedScore& song, SectionKind kind, int n, int k) {
  std::vector<SectionOrders> of;
  for (const SectionOrders& s : song.sections)
    if (s.kind == kind) of.push_back(s);
  const SectionOrders& s = of.at(n < 0 ? of.size() - 1 : static_cast<size_t>(n));
  return song.patternNames[song.score.orders.at(static_cast<size_t>(s.firstOrder + k))];
}

// Over seeds, the test song's line-up holds wherever the seed puts its
// entries, and the seeds choose different line-ups.
TEST(Arrangement, PartsEnterAndLeaveAtPhraseBoundaries) {
  std::set<std::string> lineUps;
  std::set<Roles> breaks;
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string text = kSong;
    text.replace(text.find("seed     7"), 10, "seed     " + std::to_string(seed));
    const ComposedScore song = Compose(text);
    const Struck s = StruckRoles(song);
    const std::string firstVerse = PlayedAs(song, SectionKind::Verse, 0, 0),
                      intoChorus = PlayedAs(song, SectionKind::Verse, 0, 1),
                      laterVerse = PlayedAs(song, SectionKind::Verse, 1, 0),
                      chorusHook = PlayedAs(song, SectionKind::Chorus, 0, 0),
                      chorusAnswer = PlayedAs(song, SectionKind::Chorus, 0, 1),
                      lastHook = PlayedAs(song, SectionKind::Chorus, -1, 0),
                      lastAnswer = PlayedAs(song, SectionKind::Chorus, -1, 1);
    ASSERT_NE(firstVerse, laterVerse);
    ASSERT_EQ(PlayedAs(song, SectionKind::Chorus, 1, 0), chorusHook) << "the second chorus is the first";
    // The intro builds: its first bar has the lead with at most two more
    // parts, its last bar at least two more than its first.
    const std::set<Role> introFirst = s.bars.at("intro 1a")[0], introLast = s.bars.at("intro 2a")[3];
    EXPECT_LE(introFirst.size(), 3u);
    EXPECT_GE(introLast.size(), introFirst.size() + 2);
    // The first verse brings one part (the bass or a chord part) in at its
    // fifth bar: silent in its opening phrase, there in every bar of the
    // same phrase when the verse comes back.
    std::set<Role> waiting;
    for (Role r : {Role::Bass, Role::Arp, Role::Pad})
      if (!Together(s, {firstVerse.c_str()}).count(r) && Throughout(s, laterVerse).count(r)) waiting.insert(r);
    EXPECT_EQ(waiting.size(), 1u) << "one part waits for the first verse's fifth bar";
    for (Role r : waiting) EXPECT_TRUE(Throughout(s, intoChorus).count(r) || r != Role::Bass);
    // The verse and its return are alike apart from that part.
    std::set<Role> verse = Together(s, {laterVerse.c_str()}), first = Together(s, {firstVerse.c_str()});
    for (Role r : waiting) first.insert(r);
    EXPECT_EQ(first, verse);
    // The hats drop for the last four bars before a roll into the chorus;
    // the drums keep on into the chorus whatever the way in.
    if (MakeBand(song.text).moves[kIntoChorus].move == Move::Roll) {
      EXPECT_FALSE(Together(s, {intoChorus.c_str()}).count(Role::Hats) && verse.count(Role::Hats));
    }
    EXPECT_TRUE(Throughout(s, intoChorus).count(Role::Drums));
    // The chorus has more parts than the verse, and a part the verse
    // leaves out; the harmony is the chorus's alone.
    const std::set<Role> chorus = Together(s, {chorusHook.c_str(), chorusAnswer.c_str()});
    EXPECT_GT(chorus.size(), verse.size());
    for (Role r : verse) EXPECT_TRUE(chorus.count(r)) << RoleName(r) << " plays in the verse, not the chorus";
    EXPECT_FALSE(verse.count(Role::Harmony));
    // A part joins the chorus at its fifth bar; in the last chorus it plays
    // from the first.
    std::set<Role> late;
    for (Role r : Together(s, {chorusAnswer.c_str()}))
      if (!Together(s, {chorusHook.c_str()}).count(r)) late.insert(r);
    EXPECT_EQ(late.size(), 1u);
    for (Role r : late) EXPECT_TRUE(Together(s, {lastHook.c_str()}).count(r)) << RoleName(r);
    // The last chorus is the fullest: every part of the song plays in it.
    EXPECT_EQ(Together(s, {lastHook.c_str(), lastAnswer.c_str()}).size(), song.text.channels.size());
    // The break keeps the lead with at most three parts, as the song strips
    // it; the hats rest, and the drums wait for its last bar unless the song
    // keeps its beat in the break.
    const LineUp l = SongLineUp(song.text);
    breaks.insert(l.breakParts);
    const bool beat = (l.breakParts & RoleBit(Role::Drums)) != 0;
    for (const char* part : {"break 1a", "break 2a"})
      for (int bar = 0; bar < kBarsPerPattern; ++bar) {
        std::set<Role> roles = s.bars.at(part)[bar];
        roles.erase(Role::Lead);
        const bool last = std::string(part) == "break 2a" && bar == kBarsPerPattern - 1;
        if (!beat) {
          EXPECT_EQ(roles.count(Role::Drums), last ? 1u : 0u) << part << " bar " << bar;
        }
        roles.erase(Role::Drums);
        EXPECT_LE(roles.size(), 3u) << part << " bar " << bar;
        for (Role r : roles) EXPECT_TRUE(l.breakParts & RoleBit(r)) << RoleName(r) << " in " << part << " bar " << bar;
        EXPECT_FALSE(roles.count(Role::Hats)) << part << " bar " << bar;
      }
    std::string lineUp;
    for (Role r : verse) lineUp += RoleName(r) + std::string(" ");
    for (Role r : waiting) lineUp += std::string("| ") + RoleName(r);
    for (Role r : late) lineUp += std::string("| ") + RoleName(r);
    lineUps.insert(lineUp);
  }
  EXPECT_GE(lineUps.size(), 4u) << "the seed chooses the song's line-up";
  EXPECT_GE(breaks.size(), 3u) << "the seed chooses how the break strips the band";
}

TEST(Arrangement, TheChorusIsLouderThanTheVerse) {
  EXPECT_GT(SectionLevel(SectionKind::Chorus), SectionLevel(SectionKind::Verse));
  EXPECT_EQ(SectionLevel(SectionKind::Outro), SectionLevel(SectionKind::Verse))
      << "a song turning back from its end to the verse stays level";
  // The same bass note struck on the chorus's downbeat sounds louder than
  // on the verse's.
  const ComposedScore song = Compose(kSong);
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
  const ComposedScore song = Compose(kSong);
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


// The test song with another seed and channel line.
std::string Variation(int seed, const std::string& channels) {
  std::string text = kSong;
  text.replace(text.find("seed     7"), 10, "seed     " + std::to_string(seed));
  const size_t from = text.find("channels"), to = text.find('\n', from);
  text.replace(from, to - from, "channels " + channels);
  return text;
}

const char* const kBands[] = {"lead echo bass arp pad harmony drums hats", "lead echo bass pad drums",
                              "lead bass arp drums hats", "lead harmony bass arp drums"};

int InstrumentNamed(const ComposedScore& song, const std::string& name) {
  for (size_t i = 0; i < song.score.instruments.size(); ++i)
    if (song.score.instruments[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

// The channel that plays the role; the channel count where none does.
int ChannelOf(const ComposedScore& song, Role role) {
  const std::vector<Role>& c = song.text.channels;
  return static_cast<int>(std::find(c.begin(), c.end(), role) - c.begin());
}

std::string KindOf(const std::string& patternName) { return patternName.substr(0, patternName.find(' ')); }

// Each order's section kind, and whether the order starts a section's play.
struct Played {
  std::vector<std::string> kind;
  std::vector<bool> starts;
};

Played PlayedOrders(const ComposedScore& song) {
  Played p;
  for (size_t o = 0; o < song.score.orders.size(); ++o) {
    const std::string& name = song.patternNames[song.score.orders[o]];
    p.kind.push_back(KindOf(name));
    p.starts.push_back(name[p.kind.back().size() + 1] == '1');
  }
  return p;
}

TEST(Arrangement, EveryChorusIsFullerAndBrighterThanItsVerse) {
  // Over seeds and bands: the chorus strikes more notes a pattern, and
  // louder, than the verse, and the arpeggio sits higher in it.
  for (int seed = 1; seed <= 12; ++seed)
    for (const char* band : kBands) {
      SCOPED_TRACE(std::to_string(seed) + ": " + band);
      const ComposedScore song = Compose(Variation(seed, band));
      std::map<std::string, double> notes, loudness, patterns, arpPitch, arpNotes;
      for (int o : song.score.orders) {
        const ScorePattern& p = song.score.patterns[o];
        const std::string kind = KindOf(song.patternNames[o]);
        patterns[kind] += 1;
        for (int row = 0; row < p.rows; ++row)
          for (int ch = 0; ch < p.channels; ++ch) {
            const ScoreCell& c = p.at(row, ch);
            if (c.note < 0) continue;
            notes[kind] += 1;
            loudness[kind] += c.volume;
            if (song.text.channels[ch] == Role::Arp && c.fx == Fx::Arpeggio) {
              arpPitch[kind] += c.note;
              arpNotes[kind] += 1;
            }
          }
      }
      EXPECT_GT(notes["chorus"] / patterns["chorus"], 1.15 * notes["verse"] / patterns["verse"]);
      EXPECT_GT(loudness["chorus"] / patterns["chorus"], 1.3 * loudness["verse"] / patterns["verse"]);
      if (arpNotes["verse"] > 0) {
        EXPECT_GE(arpPitch["chorus"] / arpNotes["chorus"], arpPitch["verse"] / arpNotes["verse"] + 6);
      }
    }
}

// A crash opens the last chorus and the outro (where the turnaround into the
// loop is not all of it), and every chorus of a song that keeps crashes for
// them; no other section.
TEST(Arrangement, CrashesOpenTheLastChorusAndTheOutro) {
  std::set<bool> everyChorus;
  for (int seed = 1; seed <= 8; ++seed)
    for (const char* band : kBands) {
      SCOPED_TRACE(std::to_string(seed) + ": " + band);
      const ComposedScore song = Compose(Variation(seed, band));
      const bool hats = std::string(band).find("hats") != std::string::npos;
      const int crash = InstrumentNamed(song, hats ? "crash" : "kick and crash");
      ASSERT_NE(crash, 0);
      const bool all = MakeBand(song.text).crashChoruses;
      everyChorus.insert(all);
      const Played played = PlayedOrders(song);
      size_t lastChorus = 0;
      for (size_t o = 0; o < played.kind.size(); ++o)
        if (played.kind[o] == "chorus" && played.starts[o]) lastChorus = o;
      for (size_t o = 0; o < song.score.orders.size(); ++o) {
        const ScorePattern& p = song.score.patterns[song.score.orders[o]];
        int first = 0, later = 0;
        for (int row = 0; row < p.rows; ++row)
          for (int ch = 0; ch < p.channels; ++ch)
            if (p.at(row, ch).instrument == crash) (row == 0 ? first : later) += 1;
        const bool chorus = played.kind[o] == "chorus" && (all || o == lastChorus);
        // The song's last pattern turns round into the section it loops to.
        const bool outro = played.kind[o] == "outro" && o + 1 < song.score.orders.size();
        const bool opens = played.starts[o] && (chorus || outro);
        EXPECT_EQ(first, opens ? 1 : 0) << "order " << o << " " << played.kind[o];
        EXPECT_EQ(later, 0) << "order " << o;
        // The crash rings: no hat cuts it for two beats.
        if (!opens) continue;
        for (int ch = 0; ch < p.channels; ++ch) {
          if (p.at(0, ch).instrument != crash) continue;
          for (int row = 1; row < 2 * kRowsPerBeat; ++row)
            EXPECT_NE(p.at(row, ch).instrument, InstrumentNamed(song, "closed hat")) << "row " << row;
        }
      }
    }
  EXPECT_EQ(everyChorus.size(), 2u) << "some songs crash into every chorus, most only into the last";
}

// The drum channel's last `rows` rows of the pattern, as text.
std::string Tail(const ScorePattern& p, int ch, int rows) {
  std::string s;
  for (int row = p.rows - rows; row < p.rows; ++row) {
    const ScoreCell& c = p.at(row, ch);
    s += std::to_string(c.note) + "/" + std::to_string(c.instrument) + "/" + std::to_string(c.volume) + " ";
  }
  return s;
}

TEST(Arrangement, PhraseEndsVaryTheirFillsAndLongerOnesCloseEightBars) {
  std::set<std::string> fills;
  for (int seed : {3, 7, 11})
    for (const char* band : kBands) {
      SCOPED_TRACE(std::to_string(seed) + ": " + band);
      const ComposedScore song = Compose(Variation(seed, band));
      const int drums = ChannelOf(song, Role::Drums);
      // The verse and chorus patterns by name, each in its first variant
      // that leads on to no chorus: neighbouring phrase ends differ.
      for (const char* kind : {"verse", "chorus"}) {
        std::vector<std::string> ends;
        for (int part = 1; part <= 4; ++part) {
          const std::string name = std::string(kind) + " " + std::to_string(part) + "a";
          for (size_t p = 0; p < song.patternNames.size(); ++p)
            if (song.patternNames[p] == name) {
              const ScorePattern& pattern = song.score.patterns[p];
              ends.push_back(Tail(pattern, drums, 2 * kRowsPerBeat));
              // A fill after eight bars takes two beats; one after four,
              // the last beat, the beat before it keeping the groove.
              int struck = 0;
              for (int row = pattern.rows - 2 * kRowsPerBeat; row < pattern.rows; ++row)
                struck += pattern.at(row, drums).note >= 0;
              // A section's last pattern leads on with a move instead.
              const int parts = static_cast<int>(
                  FindSection(song.text, kind == std::string("verse") ? SectionKind::Verse : SectionKind::Chorus)
                      ->chords.size()) / kBarsPerPattern;
              if (part % 2 == 0 && part < parts) {
                EXPECT_GE(struck, 5) << name;
              }
              fills.insert(Tail(pattern, drums, kRowsPerBeat));
              break;
            }
        }
        for (size_t i = 1; i < ends.size(); ++i) EXPECT_NE(ends[i], ends[i - 1]) << kind << " part " << i;
      }
    }
  EXPECT_GE(fills.size(), 6u) << "the fills differ over the songs";
}

// The rows of the pattern's last bar at which the channel strikes, from the
// row on: "8 10 12".
std::string StruckFrom(const ScorePattern& p, int ch, int from) {
  const int bar = p.rows / kBarsPerPattern;
  std::string rows;
  for (int r = from; r < bar; ++r)
    if (p.at(p.rows - bar + r, ch).note >= 0) rows += std::to_string(r) + " ";
  return rows;
}

// A song enters its chorus from another section in its two ways in turn,
// each as its moves say: the drums strike the move's hits from where it
// starts, a stop leaves only the lead and its echo, a roll grows and the
// arpeggio climbs with it; and the seeds choose among the moves.
TEST(Arrangement, EachSongEntersItsChorusInItsOwnWays) {
  std::set<Move> moves;
  for (int seed = 1; seed <= 10; ++seed)
    for (const char* band : kBands) {
      SCOPED_TRACE(std::to_string(seed) + ": " + band);
      const ComposedScore song = Compose(Variation(seed, band));
      const Band b = MakeBand(song.text);
      const bool hats = std::string(band).find("hats") != std::string::npos;
      const int drums = ChannelOf(song, Role::Drums);
      const Played played = PlayedOrders(song);
      std::set<std::string> bars;
      int entries = 0;
      for (size_t o = 0; o + 1 < song.score.orders.size(); ++o) {
        if (played.kind[o + 1] != "chorus" || !played.starts[o + 1] || played.kind[o] == "chorus") continue;
        const MoveShape& m = b.moves[entries++ % 2 ? kIntoChorusAgain : kIntoChorus];
        moves.insert(m.move);
        const ScorePattern& p = song.score.patterns[song.score.orders[o]];
        const int bar = p.rows / kBarsPerPattern;
        // Every hit is struck, and nothing else from where the drums stop.
        std::set<int> hits;
        for (const FillHit& h : m.hits)
          if (h.drum != kFillOpenHat || !hats) hits.insert(h.row);
        for (int r = 0; r < bar; ++r) {
          const bool struck = p.at(p.rows - bar + r, drums).note >= 0;
          if (hits.count(r)) {
            EXPECT_TRUE(struck) << "order " << o << " row " << r;
          } else if (r >= m.drumsFrom) {
            EXPECT_FALSE(struck) << "order " << o << " row " << r;
          }
        }
        if (m.move == Move::Stop)
          for (int ch = 0; ch < p.channels; ++ch) {
            const Role r = song.text.channels[ch];
            if (r != Role::Lead && r != Role::Echo) {
              EXPECT_EQ(StruckFrom(p, ch, m.drumsFrom + 1), "") << RoleName(r);
            }
          }
        if (m.move == Move::Roll) {
          EXPECT_GT(p.at(p.rows - 1, drums).volume, p.at(p.rows - bar + m.drumsFrom, drums).volume + 15);
          const int arp = ChannelOf(song, Role::Arp);
          std::vector<int> pitches;
          for (int row = p.rows - bar; arp < p.channels && row < p.rows; ++row)
            if (p.at(row, arp).note >= 0) pitches.push_back(p.at(row, arp).note);
          EXPECT_TRUE(std::is_sorted(pitches.begin(), pitches.end())) << "the arpeggio climbs";
        }
        std::string last;
        for (int ch = 0; ch < p.channels; ++ch) last += StruckFrom(p, ch, 0) + "| ";
        bars.insert(last);
      }
      if (entries >= 2) {
        EXPECT_GE(bars.size(), 2u) << "one way into every chorus";
      }
    }
  EXPECT_GE(moves.size(), 6u) << "the songs share one way into their choruses";
}

TEST(Arrangement, OnlyTheLastChorusCarriesTheCountermelody) {
  for (int seed : {2, 7, 13})
    for (const char* band : kBands) {
      SCOPED_TRACE(std::to_string(seed) + ": " + band);
      const ComposedScore song = Compose(Variation(seed, band));
      int counter = -1;
      for (Role r : {Role::Harmony, Role::Pad, Role::Echo}) {
        const auto at = std::find(song.text.channels.begin(), song.text.channels.end(), r);
        if (at != song.text.channels.end() && counter < 0) counter = static_cast<int>(at - song.text.channels.begin());
      }
      if (counter < 0) continue;  // a band with none of the three channels keeps its choruses
      const Played played = PlayedOrders(song);
      size_t lastChorus = 0;
      for (size_t o = 0; o < played.kind.size(); ++o)
        if (played.kind[o] == "chorus" && played.starts[o]) lastChorus = o;
      const Section* chorus = FindSection(song.text, SectionKind::Chorus);
      int finals = 0;
      for (size_t o = 0; o < played.kind.size(); ++o) {
        if (played.kind[o] != "chorus") continue;
        const int pi = song.score.orders[o];
        const ScorePattern& p = song.score.patterns[pi];
        const int rowsPerBar = p.rows / kBarsPerPattern, half = rowsPerBar / 2;
        const int part = song.patternNames[pi][7] - '1';
        // The countermelody: a chord tone on every half bar and nothing
        // between, always under the lead.
        bool isCounter = true;
        for (int row = 0; row < p.rows; ++row) {
          const ScoreCell& c = p.at(row, counter);
          const bool strong = row % half == 0;
          if (strong != (c.note >= 0)) isCounter = false;
          if (c.note < 0) continue;
          const Chord& chord = chorus->chords[static_cast<size_t>(part * kBarsPerPattern + row / rowsPerBar)];
          const std::vector<int> tones = ChordClasses(chord);
          if (std::find(tones.begin(), tones.end(), c.note % 12) == tones.end()) isCounter = false;
        }
        EXPECT_EQ(isCounter, o >= lastChorus) << "order " << o;
        finals += isCounter;
      }
      EXPECT_GE(finals, 2);
    }
}

// A swinging song holds back every note struck on an off-beat sixteenth
// whose cell has no other effect, and nothing else; its length is the
// straight song's, and both formats write the delay.
TEST(Arrangement, ASwingingSongHoldsBackTheOffBeatSixteenths) {
  std::string text = kSong;
  text.replace(text.find("seed"), 0, "swing    2\n");
  const ComposedScore straight = Compose(kSong), swung = Compose(text);
  ASSERT_EQ(swung.score.patterns.size(), straight.score.patterns.size());
  EXPECT_DOUBLE_EQ(ScoreSeconds(swung.score), ScoreSeconds(straight.score));
  int delayed = 0;
  for (size_t p = 0; p < swung.score.patterns.size(); ++p) {
    const ScorePattern& a = straight.score.patterns[p];
    const ScorePattern& b = swung.score.patterns[p];
    for (int row = 0; row < b.rows; ++row)
      for (int ch = 0; ch < b.channels; ++ch) {
        const ScoreCell& was = a.at(row, ch);
        const ScoreCell& is = b.at(row, ch);
        EXPECT_EQ(is.note, was.note);
        const bool shuffled = row % 2 == 1 && was.note >= 0 && was.fx == Fx::None;
        EXPECT_EQ(is.fx, shuffled ? Fx::NoteDelay : was.fx) << swung.patternNames[p] << " row " << row;
        if (shuffled) {
          EXPECT_EQ(is.param, 2);
        }
        delayed += shuffled;
      }
  }
  EXPECT_GT(delayed, 100);

  ScorePattern one(32, 1);
  one.at(0, 0).note = 60;
  one.at(0, 0).fx = Fx::NoteDelay;
  one.at(0, 0).param = 2;
  Score score = swung.score;
  score.channels = 1;
  score.pan = {128};
  score.patterns = {one};
  score.orders = {0};
  score.restart = 0;
  const XmSong xm = MakeXmSong(score);
  const ItSong it = MakeItSong(score);
  ASSERT_FALSE(xm.patterns.empty());
  ASSERT_FALSE(it.patterns.empty());
  EXPECT_EQ(xm.patterns[0].cells[0].effect, 0xE);
  EXPECT_EQ(xm.patterns[0].cells[0].param, 0xD2);
  EXPECT_EQ(it.patterns[0].cells[0].effect, 'S' - '@');
  EXPECT_EQ(it.patterns[0].cells[0].param, 0xD2);
}

// In the verse and chorus the bass strikes with every kick (or lets a note
// go there) in every bar it plays, whatever the groove and the seed.
TEST(Arrangement, TheBassLocksWithTheKick) {
  const char* grooves[] = {"groove   straight\n", "groove   drive\n", "groove   halftime\n", "meter    3\n"};
  int kicks = 0;
  for (const char* groove : grooves)
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      std::string text = kSong;
      text.replace(text.find("seed     7\n"), 11, "seed     " + std::to_string(seed) + "\n" + groove);
      const ComposedScore song = Compose(text);
      int bass = -1, drums = -1;
      for (size_t ch = 0; ch < song.text.channels.size(); ++ch) {
        if (song.text.channels[ch] == Role::Bass) bass = static_cast<int>(ch);
        if (song.text.channels[ch] == Role::Drums) drums = static_cast<int>(ch);
      }
      ASSERT_GE(bass, 0);
      ASSERT_GE(drums, 0);
      for (size_t p = 0; p < song.score.patterns.size(); ++p) {
        const std::string& name = song.patternNames[p];
        if (name.rfind("verse", 0) != 0 && name.rfind("chorus", 0) != 0) continue;
        const ScorePattern& pattern = song.score.patterns[p];
        for (int row = 0; row < pattern.rows; ++row) {
          const ScoreCell& d = pattern.at(row, drums);
          if (d.note < 0 || song.score.instruments[static_cast<size_t>(d.instrument - 1)].name != "kick") continue;
          // Not where the bass waits for the verse's second phrase.
          const int rowsPerBar = pattern.rows / kBarsPerPattern, bar = row / rowsPerBar * rowsPerBar;
          bool rests = true;
          for (int r = bar; r < bar + rowsPerBar; ++r) rests = rests && pattern.at(r, bass).note < 0;
          if (rests) continue;
          ++kicks;
          EXPECT_NE(pattern.at(row, bass).note, kNoNote) << groove << " seed " << seed << " " << name << " row " << row;
        }
      }
    }
  EXPECT_GT(kicks, 1000);
}

}  // namespace
