// The lead's melody over many seeds, keys, progressions and meters, read
// back from the composed score: the chorus's hook comes back in every chorus
// and is developed, phrases end on chord tones with the answering phrase
// home on the tonic, notes off the chord move on by step, leaps are answered
// by a step back, a fair share of the notes sits off the chord, and the
// melody starts within the song's first four bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/music/score/form.h"
#include "tools/music/score/melody.h"
#include "tools/music/score/parts.h"
#include "tools/music/song/music_theory.h"

namespace {

const std::string kBase = R"(title    melody test
author   tester
format   xm
entry    mt_1.xm
seed     1
key      a minor
tempo    120
speed    6
channels lead echo bass arp pad harmony drums hats
section  intro  i VI III VII
section  verse  i VI III VII i VI iv V
section  chorus VI VII i i VI VII V V
section  break  iv iv i i
section  outro  i VI VII i
play     intro verse chorus verse chorus break chorus outro
)";

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const size_t at = s.find(from);
  const size_t end = s.find('\n', at);
  return at == std::string::npos ? "<" + from + " not in the text>" : s.replace(at, end - at, to);
}

// Keys, progressions (sevenths, suspensions, chords from outside the key)
// and meters the melody must cope with.
const std::vector<std::string> kStyles = {
    kBase,
    Replace(Replace(Replace(kBase, "key", "key      f# major"), "section  chorus",
                    "section  chorus IV V7 vi Isus IVmaj7 V iii I"),
            "tempo", "tempo 132\ngroove drive"),
    Replace(Replace(Replace(kBase, "key", "key      eb minor"), "tempo", "tempo 80\nmeter 3"),
            "section  verse", "section  verse  i iv VII III VI iio V7 i"),
};

// One note of the lead: where it starts in its pattern and how long it sounds.
struct LeadNote {
  int row, length, pitch;
};

// A pattern as the lead plays it, with what its name says about it.
struct Phrase {
  SectionKind kind;
  int part;
  char round;  // 'a' the first time the section is played, 'b', 'c' after
  bool lastPart;
  bool turnaround;  // the last order's own pattern, leading back to the restart
  std::vector<Chord> chords;  // one a bar
  std::vector<LeadNote> notes;
};

int ChannelOf(const SongText& t, Role r) {
  for (size_t i = 0; i < t.channels.size(); ++i)
    if (t.channels[i] == r) return static_cast<int>(i);
  return -1;
}

// Every pattern of the song, read back from the lead's channel.
std::vector<Phrase> Phrases(const ComposedScore& song) {
  const SongText& t = song.text;
  const int lead = ChannelOf(t, Role::Lead);
  std::vector<Phrase> phrases;
  for (size_t pi = 0; pi < song.score.patterns.size(); ++pi) {
    const ScorePattern& p = song.score.patterns[pi];
    const std::string& name = song.patternNames[pi];  // "chorus 2b"
    Phrase ph{};
    ph.turnaround = static_cast<int>(pi) == song.score.orders.back();
    for (const Section& s : t.sections)
      if (name.rfind(SectionName(s.kind), 0) == 0 && name[std::string(SectionName(s.kind)).size()] == ' ') {
        ph.kind = s.kind;
        ph.part = name[name.size() - 2] - '1';
        ph.round = name.back();
        ph.lastPart = ph.part == static_cast<int>(s.chords.size()) / kBarsPerPattern - 1;
        ph.chords.assign(s.chords.begin() + ph.part * kBarsPerPattern,
                         s.chords.begin() + (ph.part + 1) * kBarsPerPattern);
      }
    for (int row = 0; row < p.rows; ++row) {
      const int note = p.at(row, lead).note;
      if (note == kNoNote) continue;
      if (!ph.notes.empty() && ph.notes.back().length == 0)
        ph.notes.back().length = row - ph.notes.back().row;
      if (note >= 0) ph.notes.push_back({row, 0, note});
    }
    if (!ph.notes.empty() && ph.notes.back().length == 0)
      ph.notes.back().length = p.rows - ph.notes.back().row;
    phrases.push_back(ph);
  }
  return phrases;
}

bool OnChord(const Phrase& ph, const LeadNote& n, int rowsPerBar) {
  return IsChordTone(ph.chords[n.row / rowsPerBar], n.pitch);
}

// The gaps between the onsets of a rhythm's notes, rests counted in.
std::vector<int> Gaps(const std::vector<int>& lengths) {
  std::vector<int> onsets;
  int row = 0;
  for (int length : lengths) {
    if (length > 0) onsets.push_back(row);
    row += std::abs(length);
  }
  std::vector<int> gaps;
  for (size_t i = 1; i < onsets.size(); ++i) gaps.push_back(onsets[i] - onsets[i - 1]);
  return gaps;
}

struct Composed {
  ComposedScore song;
  Band band;
  std::vector<Phrase> phrases;
};

Composed Compose(const std::string& style, int seed) {
  Composed c;
  std::string error;
  const std::string text = Replace(style, "seed", "seed " + std::to_string(seed));
  EXPECT_TRUE(ComposeScoreText(text, "melody.song", &c.song, &error)) << error;
  c.band = MakeBand(c.song.text);
  c.phrases = Phrases(c.song);
  return c;
}

constexpr int kSeeds = 200;

// The hook's rhythm comes back in every chorus pattern, and the chorus's
// answering phrase develops it; the verse's first cell is a calmer relative
// with fewer notes.
TEST(Melody, TheHookRecursInEveryChorusAndIsDeveloped) {
  for (const std::string& style : kStyles)
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Composed c = Compose(style, seed);
      const std::vector<int> hook = Gaps(c.band.hook.lengths);
      ASSERT_GE(hook.size(), 2u) << "seed " << seed;
      for (const Phrase& ph : c.phrases) {
        if (ph.kind != SectionKind::Chorus) continue;
        int found = 0;
        for (size_t i = 0; i + hook.size() < ph.notes.size(); ++i) {
          bool same = true;
          for (size_t k = 0; k < hook.size() && same; ++k)
            same = ph.notes[i + k + 1].row - ph.notes[i + k].row == hook[k];
          found += same;
        }
        EXPECT_GE(found, 1) << "seed " << seed << ": a chorus without the hook";
      }
      // The hook returns as itself; the chorus develops it in its answering
      // phrase, so the chorus sings more than one phrase.
      std::set<std::vector<int>> chorusLines;
      for (const Phrase& ph : c.phrases) {
        if (ph.kind != SectionKind::Chorus) continue;
        std::vector<int> line;
        for (const LeadNote& n : ph.notes) line.insert(line.end(), {n.row, n.pitch});
        chorusLines.insert(line);
      }
      EXPECT_GE(chorusLines.size(), 2u)
          << KeyName(c.song.text.key) << " seed " << seed << ": the chorus only ever repeats its hook";
      const int rowsPerBar = c.song.score.rowsPerBar;
      int hookFirstBar = 0, row = 0;
      for (int length : c.band.hook.lengths) {
        if (row < rowsPerBar && length > 0) ++hookFirstBar;
        row += std::abs(length);
      }
      const std::vector<int>& verse = c.band.verseA.lengths;
      EXPECT_LT(std::count_if(verse.begin(), verse.end(), [](int l) { return l > 0; }), hookFirstBar)
          << "seed " << seed;
    }
}

// Every phrase ends on a strong beat on a chord tone of its last chord; the
// answering phrases (every second of a section, and a section's last but the
// intro's and the turnaround's) come home to the tonic, or the root when the
// chord lacks it, and hold it; the others stay off the tonic. All but a few in a hundred phrases
// reach their top before the cadence's bar.
TEST(Melody, PhrasesClimbAndAnswerEachOtherWithCadences) {
  int phrases = 0, peakLate = 0;
  for (const std::string& style : kStyles)
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Composed c = Compose(style, seed);
      const int rowsPerBar = c.song.score.rowsPerBar;
      const int strong = c.song.text.meter == 4 ? rowsPerBar / 2 : rowsPerBar;
      const int tonic = c.song.text.key.tonic;
      for (const Phrase& ph : c.phrases) {
        if (ph.kind == SectionKind::Break) continue;
        ASSERT_FALSE(ph.notes.empty()) << "seed " << seed;
        const LeadNote& last = ph.notes.back();
        const Chord& chord = ph.chords.back();
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + SectionName(ph.kind) + " " +
                     std::to_string(ph.part + 1) + ph.round);
        EXPECT_EQ(last.row / rowsPerBar, kBarsPerPattern - 1);
        EXPECT_EQ(last.row % strong, 0) << "the cadence is off the strong beats";
        EXPECT_TRUE(IsChordTone(chord, last.pitch));
        // The turnaround leads back into the song: it asks, it does not end.
        const bool full =
            !ph.turnaround && (ph.part % 2 == 1 || (ph.lastPart && ph.kind != SectionKind::Intro));
        if (full) {
          const int home = IsChordTone(chord, tonic) ? tonic : chord.root;
          EXPECT_EQ(last.pitch % 12, home) << "a full cadence away from home";
          EXPECT_GE(last.length, 8) << "a full cadence not held";
        } else {
          EXPECT_NE(last.pitch % 12, tonic) << "a half cadence on the tonic";
        }
        const auto top =
            std::max_element(ph.notes.begin(), ph.notes.end(),
                             [](const LeadNote& a, const LeadNote& b) { return a.pitch < b.pitch; });
        ++phrases;
        peakLate += top->row / rowsPerBar == kBarsPerPattern - 1;
      }
    }
  EXPECT_LE(peakLate * 100, phrases) << peakLate << " of " << phrases << " phrases peak in their cadence";
}

// Within every pattern: each note off the chord moves by step (one or two
// semitones) to the next note, each leap of more than four semitones is
// followed by a step back the other way, and most moves are steps.
TEST(Melody, VoiceLeadingMovesByStep) {
  for (const std::string& style : kStyles)
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Composed c = Compose(style, seed);
      const int rowsPerBar = c.song.score.rowsPerBar;
      int moves = 0, steps = 0;
      for (const Phrase& ph : c.phrases) {
        const std::vector<LeadNote>& n = ph.notes;
        for (size_t i = 0; i < n.size(); ++i) {
          const std::string at = "seed " + std::to_string(seed) + " " + SectionName(ph.kind) + " " +
                                 std::to_string(ph.part + 1) + " row " + std::to_string(n[i].row);
          if (i + 1 == n.size()) {
            EXPECT_TRUE(OnChord(ph, n[i], rowsPerBar)) << at << ": the line ends off the chord";
            continue;
          }
          const int to = n[i + 1].pitch - n[i].pitch;
          ++moves;
          steps += std::abs(to) <= 2;
          if (!OnChord(ph, n[i], rowsPerBar)) {
            EXPECT_TRUE(std::abs(to) == 1 || std::abs(to) == 2) << at << ": a non-chord tone left by " << to;
          }
          if (std::abs(to) > 4) {
            ASSERT_LT(i + 2, n.size()) << at << ": a leap into the last note";
            const int back = n[i + 2].pitch - n[i + 1].pitch;
            EXPECT_TRUE(std::abs(back) >= 1 && std::abs(back) <= 2 && (back > 0) != (to > 0))
                << at << ": a leap of " << to << " followed by " << back;
          }
        }
      }
      EXPECT_GE(steps * 100, 60 * moves) << "seed " << seed << ": " << steps << " steps in " << moves;
    }
}

// Over the song as it plays: the share of the lead's notes on a chord tone
// stays near a half (the median seed between 45 and 65 %, none above 75 %),
// and the first lead note comes within the first four bars.
TEST(Melody, ChordTonesAreAboutHalfAndTheMelodyStartsEarly) {
  for (const std::string& style : kStyles) {
    std::vector<double> shares;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Composed c = Compose(style, seed);
      const Score& s = c.song.score;
      int notes = 0, onChord = 0, first = -1, row = 0;
      for (int o : s.orders) {
        const Phrase& ph = c.phrases[o];
        for (const LeadNote& n : ph.notes) {
          ++notes;
          onChord += OnChord(ph, n, s.rowsPerBar);
          if (first < 0) first = row + n.row;
        }
        row += s.patterns[o].rows;
      }
      ASSERT_GT(notes, 0);
      const double share = static_cast<double>(onChord) / notes;
      EXPECT_LE(share, 0.75) << "seed " << seed;
      EXPECT_GE(first, 0) << "seed " << seed;
      EXPECT_LT(first, kBarsPerPattern * s.rowsPerBar) << "seed " << seed << ": the melody starts late";
      shares.push_back(share);
    }
    std::sort(shares.begin(), shares.end());
    const double median = shares[shares.size() / 2];
    EXPECT_GE(median, 0.45) << style;
    EXPECT_LE(median, 0.65) << style;
  }
}

// The lead keeps under C6, lower for a sharp-edged sound; its echo and the
// harmony under it follow, and its notes still centre where a voice sings.
TEST(Melody, TheLeadStaysUnderItsCeiling) {
  struct Case {
    const char* sound;
    int ceiling;
  };
  const Case cases[] = {
      {"triangle hold", 84},       {"pulse50 hold", 84},        {"pwm pluck duty 30 sweep 8", 84},
      {"saw pluck bright 60", 81}, {"saw pluck bright 85", 79}, {"pulse pluck duty 11 bright 100", 79},
      {"fat pluck detune 12 bright 40", 81},
  };
  const std::string high = Replace(kBase, "key", "key      c minor");  // its home is C5, the highest
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sound);
    const std::string channels = "channels lead echo bass arp pad harmony drums hats\nsound lead ";
    const std::string style = Replace(high, "channels", channels + k.sound);
    EXPECT_EQ(LeadCeiling(Compose(style, 1).song.text.sounds[static_cast<int>(Role::Lead)]), k.ceiling);
    for (int seed = 1; seed <= kSeeds / 4; ++seed) {
      const Composed c = Compose(style, seed);
      int top = 0, sum = 0, notes = 0;
      for (const ScorePattern& p : c.song.score.patterns)
        for (int row = 0; row < p.rows; ++row)
          for (Role r : {Role::Lead, Role::Echo, Role::Harmony}) {
            const int note = p.at(row, ChannelOf(c.song.text, r)).note;
            if (note < 0) continue;
            top = std::max(top, note);
            if (r == Role::Lead) sum += note, ++notes;
          }
      EXPECT_LE(top, k.ceiling) << "seed " << seed;
      ASSERT_GT(notes, 0);
      EXPECT_GE(sum / notes, 64) << "seed " << seed;
      EXPECT_LE(sum / notes, k.ceiling - 7) << "seed " << seed;
    }
  }
}

// Over the song's phrases in the order they are first played, most of the
// lead's bars are new (their notes or their rhythm): the median seed at
// least 60 %, none under 40 %. A phrase the lead sings again note for note
// (a chorus that comes back as itself) is no new phrase. And the lead now
// and then anticipates a bar line, a note struck an eighth early and held
// across it.
TEST(Melody, MostLeadBarsAreNewAndSomeNotesAnticipateTheBar) {
  for (const std::string& style : kStyles) {
    std::vector<double> shares;
    int syncopated = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
      const Composed c = Compose(style, seed);
      const Score& s = c.song.score;
      std::set<std::string> seen, phrases;
      int bars = 0, anticipations = 0;
      for (int o : s.orders) {
        const Phrase& ph = c.phrases[o];
        std::vector<std::string> text(kBarsPerPattern);
        std::string line;
        for (const LeadNote& n : ph.notes) {
          text[n.row / s.rowsPerBar] += std::to_string(n.row % s.rowsPerBar) + ":" + std::to_string(n.pitch) + " ";
          const int end = n.row + n.length, line = end / s.rowsPerBar * s.rowsPerBar;
          anticipations += n.row % 2 == 0 && line - n.row == 2 && end > line;
        }
        for (const std::string& bar : text) line += bar + "|";
        if (!phrases.insert(line).second) continue;  // the same phrase played again
        for (const std::string& bar : text)
          if (!bar.empty()) bars += 1, seen.insert(bar);
      }
      ASSERT_GT(bars, 0);
      shares.push_back(static_cast<double>(seen.size()) / bars);
      EXPECT_GE(shares.back(), 0.4) << "seed " << seed;
      syncopated += anticipations > 0;
    }
    std::sort(shares.begin(), shares.end());
    EXPECT_GE(shares[shares.size() / 2], 0.6) << style;
    EXPECT_GE(syncopated * 10, kSeeds * 9) << style;
  }
}

}  // namespace
