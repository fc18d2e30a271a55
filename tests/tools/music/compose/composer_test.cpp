// The composer from description to module: what every composed pattern must
// hold (the bass on the roots, the lead in the key and chord, the echo behind
// it, sections that repeat), and the songs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/valid_song.h"
#include "tools/music/compose/composer.h"
#include "tools/music/song/music_theory.h"
#include "tools/music/song/song_text.h"

namespace {

TEST(Composer, RefusesSongsOfTheWrongLength) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {With("play", "play intro verse chorus break outro"),
       "bad.song:18: the song lasts 56.0 s; it must last 90 to 240 s"},
      {With("play",
            "play intro verse chorus verse chorus verse chorus verse chorus verse chorus verse chorus "
            "verse chorus break outro"),
       "bad.song:18: the song lasts 248.0 s"},
      {With("play", "play intro verse chorus verse chorus chorus outro"),
       "bad.song:16: section break is never played"},
  };
  for (const auto& c : cases) {
    ComposedSong song;
    std::string error;
    EXPECT_FALSE(ComposeSongText(c.text, "bad.song", &song, &error)) << c.message;
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
  }
}

// Truncated and scrambled descriptions are refused or composed, never more
// (composed unmastered: rendering each of them would only take time).
TEST(Composer, SurvivesDamagedDescriptions) {
  ComposedSong song;
  std::string error;
  int composed = 0;
  for (size_t end = 0; end + 1 < kValid.size(); end += 7) {
    composed += ComposeSongText(kValid.substr(0, end), "cut.song", &song, &error);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(composed, 0) << "every cut loses some of the play line";
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  const std::string alphabet = "aiVvIo#b74 \n\t-.0123456789xzq_";
  for (int round = 0; round < 400; ++round) {
    std::string s = kValid;
    s[next() % s.size()] = alphabet[next() % alphabet.size()];
    error.clear();
    if (ComposeSongText(s, "scrambled.song", &song, &error, false)) {
      ++composed;
      EXPECT_FALSE(song.module.empty());
    } else {
      EXPECT_EQ(error.rfind("scrambled.song", 0), 0u) << error;
    }
  }
  EXPECT_GT(composed, 0) << "some scrambles leave a song";
}

int ChannelOf(const SongText& t, Role r) {
  for (size_t i = 0; i < t.channels.size(); ++i)
    if (t.channels[i] == r) return static_cast<int>(i);
  return -1;
}

// Whether the channel strikes a note in the bar: the arrangement lets
// parts rest for whole bars.
bool Strikes(const ScorePattern& p, int ch, int bar, int rowsPerBar) {
  for (int row = bar * rowsPerBar; row < (bar + 1) * rowsPerBar; ++row)
    if (p.at(row, ch).note >= 0) return true;
  return false;
}

// The lines of every pattern against the chords of its bars: where the bass
// plays it starts each bar on the root (and it plays in every bar of a
// chorus), and where the echo plays it follows the lead.
void CheckPatterns(const ComposedSong& song) {
  const SongText& t = song.text;
  const Score& s = song.score;
  const int bass = ChannelOf(t, Role::Bass), lead = ChannelOf(t, Role::Lead), echo = ChannelOf(t, Role::Echo);
  for (size_t pi = 0; pi < s.patterns.size(); ++pi) {
    const ScorePattern& p = s.patterns[pi];
    const std::string name = t.entry + " " + song.patternNames[pi];
    const Section* section = nullptr;
    for (const Section& sec : t.sections)
      if (!section && song.patternNames[pi].rfind(SectionName(sec.kind), 0) == 0) section = &sec;
    ASSERT_NE(section, nullptr) << name;
    const int part = song.patternNames[pi][std::string(SectionName(section->kind)).size() + 1] - '1';
    // Four bars, or the two a section of 4k + 2 bars ends on.
    const int bars = static_cast<int>(section->chords.size()) - part * kBarsPerPattern;
    ASSERT_EQ(p.rows, std::min(bars, kBarsPerPattern) * s.rowsPerBar) << name;
    ASSERT_EQ(song.patternRoots[pi].size(), static_cast<size_t>(p.rows / s.rowsPerBar)) << name;
    for (int bar = 0; bar < p.rows / s.rowsPerBar; ++bar) {
      const Chord& chord = section->chords[part * kBarsPerPattern + bar];
      const Chord& late = section->late[part * kBarsPerPattern + bar];
      const int bassClass = chord.bass >= 0 ? chord.bass : chord.root;
      ASSERT_EQ(song.patternRoots[pi][bar], chord.root) << name;
      const ScoreCell& b = p.at(bar * s.rowsPerBar, bass);
      if (section->kind == SectionKind::Chorus || Strikes(p, bass, bar, s.rowsPerBar)) {
        EXPECT_TRUE(b.note >= 0 && b.note % 12 == bassClass)
            << name << " bar " << bar << ": the bass starts off the root";
      }
      for (int row = bar * s.rowsPerBar; row < (bar + 1) * s.rowsPerBar; ++row) {
        const int n = p.at(row, lead).note;
        const std::vector<int> classes =
            MelodyClasses(t.key, row - bar * s.rowsPerBar < kChangeRow ? chord : late);
        if (n >= 0) {
          EXPECT_NE(std::find(classes.begin(), classes.end(), n % 12), classes.end())
              << name << " row " << row << ": lead note " << n << " is outside the key and chord";
        }
      }
    }
    if (echo >= 0)
      for (int row = t.echoDelay; row < p.rows; ++row) {
        if (!Strikes(p, echo, row / s.rowsPerBar, s.rowsPerBar)) continue;
        const ScoreCell& l = p.at(row - t.echoDelay, lead);
        const ScoreCell& e = p.at(row, echo);
        EXPECT_EQ(e.note, l.note) << name << " row " << row << ": the echo does not follow";
        if (l.volume > 0) {
          EXPECT_LT(e.volume, l.volume) << name << " row " << row << ": the echo is not quieter";
        }
      }
  }
}

TEST(Composer, PatternsFollowTheChordsInEveryGrooveAndMeter) {
  const std::string variants[] = {
      kValid,
      With("", "groove drive"),
      With("", "groove halftime"),
      Edit(With("", "meter 3"), "tempo", "tempo 90"),
      Edit(With("format   xm", "format it"), "entry", "entry te_1.it"),
      With("channels lead", "channels lead bass drums drops"),
      With("section  chorus", "section chorus IIImaj7 VII7 i7 #viio Caug Dsus Fm7 E"),
      // A break and an outro of six bars, the outro's half the turnaround too.
      Edit(With("section  break", "section break iv iv i i VI V"), "section  outro", "section outro i VI VII i iv i"),
      Edit(Edit(With("section  break", "section break iv iv i i VI V"), "tempo", "tempo 90"), "", "meter 3"),
  };
  for (const std::string& text : variants) {
    ComposedSong song;
    std::string error;
    ASSERT_TRUE(ComposeSongText(text, "v.song", &song, &error)) << error;
    SCOPED_TRACE(text);
    CheckPatterns(song);
    EXPECT_NEAR(song.seconds, ScoreSeconds(song.score), 1e-9);
    EXPECT_GE(song.seconds, kMinSongSeconds);
    EXPECT_LE(song.seconds, kMaxSongSeconds);
    EXPECT_EQ(song.module.empty(), false);
  }
}

// Over many seeds, grooves and both meters: under "IV/I" every bass note
// holds the pedal; a bar of "ii-V" changes chord at its third beat in the
// bass and the arpeggio (and the lead keeps to the chord of its half).
TEST(Composer, BassesHoldPedalsAndBarsChangeChordAtTheThirdBeat) {
  const std::string verse = "section verse i iv/i VII/i i VI-VII iv iio-V V7/i";
  const std::string grooves[] = {"groove straight", "groove drive", "groove halftime", "meter 3"};
  int held = 0, changes = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string& groove = grooves[seed % 4];
    std::string text = Edit(With("section  verse", verse), "seed", "seed " + std::to_string(seed));
    text = Edit(Edit(text, "", groove), "section  intro", "section intro i-iv VI/i III VII-V");
    if (groove == "meter 3") text = Edit(text, "tempo", "tempo 90");
    ComposedSong song;
    std::string error;
    ASSERT_TRUE(ComposeSongText(text, "pedal.song", &song, &error, false)) << error;
    SCOPED_TRACE(text);
    CheckPatterns(song);
    const SongText& t = song.text;
    const int bass = ChannelOf(t, Role::Bass), arp = ChannelOf(t, Role::Arp);
    const int bar = song.score.rowsPerBar;
    for (size_t pi = 0; pi < song.score.patterns.size(); ++pi) {
      const std::string& name = song.patternNames[pi];
      const Section* section = name.rfind("verse", 0) == 0 ? &t.sections[1] : name.rfind("intro", 0) == 0 ? &t.sections[0] : nullptr;
      if (!section) continue;
      const int part = name[6] - '1';
      const ScorePattern& p = song.score.patterns[pi];
      for (int b = 0; b < kBarsPerPattern; ++b) {
        const Chord& early = section->chords[part * kBarsPerPattern + b];
        const Chord& late = section->late[part * kBarsPerPattern + b];
        if (early.bass >= 0)
          for (int row = b * bar; row < (b + 1) * bar; ++row)
            if (p.at(row, bass).note >= 0) {
              EXPECT_EQ(p.at(row, bass).note % 12, early.bass) << name << " row " << row;
              ++held;
            }
        if (early.text == late.text) continue;
        const int at = b * bar + kChangeRow;
        // A part the arrangement rests for the bar changes nothing.
        if (Strikes(p, bass, b, bar)) {
          ++changes;
          ASSERT_GE(p.at(at, bass).note, 0) << name << " bar " << b << ": the bass does not change";
          EXPECT_EQ(p.at(at, bass).note % 12, late.root) << name << " bar " << b;
          EXPECT_EQ(p.at(b * bar, bass).note % 12, early.root) << name << " bar " << b;
        }
        if (!Strikes(p, arp, b, bar)) continue;
        ++changes;
        ASSERT_GE(p.at(at, arp).note, 0) << name << " bar " << b << ": the arpeggio does not change";
        EXPECT_EQ(p.at(at, arp).note % 12, late.root) << name << " bar " << b;
        EXPECT_EQ(p.at(at, arp).param, late.third << 4 | (late.seventh ? late.seventh : late.fifth));
        EXPECT_EQ(p.at(at - 1, arp).param, early.third << 4 | (early.seventh ? early.seventh : early.fifth));
      }
    }
  }
  EXPECT_GT(held, 100);
  EXPECT_GT(changes, 40);
}

// The lifted final chorus is the same song's final chorus moved up (drums
// aside), and the outro after it is back in the song's key.
TEST(Composer, TheLiftRaisesTheFinalChorusAndTheOutroComesHome) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::string plain = Edit(kValid, "seed", "seed " + std::to_string(seed));
    ComposedSong home;
    std::string error;
    ASSERT_TRUE(ComposeSongText(plain, "home.song", &home, &error, false)) << error;
    for (int lift = 1; lift <= 5; lift += 2) {
      ComposedSong song;
      ASSERT_TRUE(ComposeSongText(Edit(plain, "", "lift " + std::to_string(lift)), "lift.song", &song, &error, false))
          << error;
      const SongText& t = song.text;
      const std::vector<int>& o = song.score.orders;
      // intro, verse (2), chorus (2), verse b (2), chorus b (2), break, lifted chorus (2), outro.
      ASSERT_EQ(o.size(), 13u);
      ASSERT_EQ(home.score.orders.size(), 13u);
      for (int k = 0; k < 2; ++k) {
        const ScorePattern& low = home.score.patterns[home.score.orders[10 + k]];
        const ScorePattern& high = song.score.patterns[o[10 + k]];
        ASSERT_NE(o[3 + k], o[10 + k]);
        for (int row = 0; row < low.rows; ++row)
          for (int ch = 0; ch < low.channels; ++ch) {
            const ScoreCell& a = low.at(row, ch);
            const ScoreCell& b = high.at(row, ch);
            const bool drums = t.channels[ch] == Role::Drums || t.channels[ch] == Role::Hats;
            EXPECT_EQ(b.note, a.note >= 0 && !drums ? a.note + lift : a.note) << "row " << row << " channel " << ch;
            EXPECT_EQ(b.volume, a.volume);
            EXPECT_EQ(b.param, a.param);
          }
      }
      // The outro's chords sound in the home key: the bass and the arpeggio
      // on their roots, the pad on a chord tone, whichever of them play
      // (the bass may wait for the verse the song loops to).
      const ScorePattern& outro = song.score.patterns[o[12]];
      const int rowsPerBar = song.score.rowsPerBar;
      for (int b = 0; b < kBarsPerPattern; ++b) {
        const Chord& chord = t.sections[4].chords[b];
        int heard = 0;
        for (Role r : {Role::Bass, Role::Arp, Role::Pad}) {
          const ScoreCell& c = outro.at(b * rowsPerBar, ChannelOf(t, r));
          if (c.note < 0) continue;
          ++heard;
          if (r == Role::Pad) {
            const std::vector<int> tones = ChordClasses(chord);
            EXPECT_NE(std::find(tones.begin(), tones.end(), c.note % 12), tones.end()) << "bar " << b;
          } else {
            EXPECT_EQ(c.note % 12, chord.root) << RoleName(r) << " bar " << b;
          }
        }
        EXPECT_GE(heard, 1) << "bar " << b;
      }
    }
  }
}

// A verse or chorus that comes back replays its patterns: the hook returns
// as itself. The first verse differs only where a part waits for its second
// phrase, and the last chorus keeps the first's lead under the whole band and
// a countermelody.
TEST(Composer, SectionsReturnAsThemselvesAndTheLastChorusAddsToTheFirst) {
  ComposedSong song;
  std::string error;
  ASSERT_TRUE(ComposeSongText(kValid, "v.song", &song, &error)) << error;
  const std::vector<int>& o = song.score.orders;
  // intro, verse (2), chorus (2), verse (2), chorus (2), break, chorus (2), outro.
  ASSERT_EQ(o.size(), 13u);
  EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), song.score.patterns.size())
      << "every pattern is played";
  std::vector<std::string> names;
  for (int p : o) names.push_back(song.patternNames[p]);
  // A section's last pattern is a variant of its own where it leads on in
  // another way: the second verse into the chorus, the second chorus into
  // the break.
  EXPECT_EQ(names, (std::vector<std::string>{"intro 1a", "verse 1a", "verse 2a", "chorus 1a", "chorus 2a",
                                             "verse 1b", "verse 2b", "chorus 1a", "chorus 2b", "break 1a",
                                             "chorus 1b", "chorus 2c", "outro 1a"}));
  // The second chorus opens as the first, order for order.
  EXPECT_EQ(o[7], o[3]);
  const int lead = ChannelOf(song.text, Role::Lead);
  auto leadLine = [&](int p) {
    std::vector<int> line;
    for (int row = 0; row < song.score.patterns[p].rows; ++row)
      line.push_back(song.score.patterns[p].at(row, lead).note);
    return line;
  };
  EXPECT_EQ(leadLine(o[1]), leadLine(o[5])) << "the verse sings as it did";
  EXPECT_EQ(leadLine(o[2]), leadLine(o[6])) << "its variant leads on in another way, with the same line";
  EXPECT_EQ(leadLine(o[4]), leadLine(o[8]));
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(o[10 + k], o[3 + k]) << "the last chorus adds to the first";
    EXPECT_EQ(leadLine(o[10 + k]), leadLine(o[3 + k])) << "the last chorus keeps the hook's rows";
  }

  // Same description, same bytes; another seed, another tune.
  ComposedSong again, other;
  ASSERT_TRUE(ComposeSongText(kValid, "v.song", &again, &error));
  EXPECT_EQ(again.module, song.module);
  ASSERT_TRUE(ComposeSongText(With("seed     99", "seed 100"), "v.song", &other, &error));
  EXPECT_NE(other.module, song.module);
}

}  // namespace
