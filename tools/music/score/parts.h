// The band's parts, one pattern at a time: what the lead, echo, harmony,
// bass, arpeggio, pad, drops, drums and hats play over four bars of a
// section. A pattern depends only on its section, its place in it and its
// variant, never on what was played before, so the order list can repeat it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/music/score/score.h"
#include "tools/music/song/song_text.h"

// Instruments by role for the pitched roles (the echo has the lead's sound
// on an instrument of its own), then the drum kit; a kit without toms
// leaves kTom at 0. The crash is struck with the kick where one channel
// plays the whole kit, alone where the hats have a channel of their own.
constexpr int kEchoSound = static_cast<int>(Role::Echo);
constexpr int kKick = kRoleCount, kSnare = kRoleCount + 1, kClosedHat = kRoleCount + 2,
              kOpenHat = kRoleCount + 3, kTom = kRoleCount + 4, kCrash = kRoleCount + 5;
constexpr int kInstrumentSlots = kRoleCount + 6;

// A melodic cell of one or two bars: a rhythm in rows (a negative length
// rests) and, for each note, how many scale steps it lies above the first.
struct Motif {
  std::vector<int> lengths;
  std::vector<int> contour;
  int bars = 1;
};

// What the seed decides once for the whole song.
struct Band {
  int instrument[kInstrumentSlots] = {};  // 1-based, 0 absent
  Motif hook, answer;    // the chorus's hook and the bar that answers it
  Motif verseA, verseB;  // the verse's calmer cells, the first grown from the hook
  int sequenceRise = 2;  // semitones the hook moves for its second statement
  int vibratoSpeed = 5, vibratoDepth = 2;  // the effect's units
  int vibratoMinRows = 6;                  // notes this long shake
  int vibratoDelay = 2;                    // rows into the note
  int slideChance = 20, fallChance = 20;   // percent
  int bassVerse = 0, bassChorus = 1;       // rhythms from the groove's table
  bool extraKick = false;
  bool breakHalves = false;  // the break's long tones change every half bar
  uint32_t seed = 0;
};

Band MakeBand(const SongText& song);

struct PatternPlan {
  const Section* section;
  int part;       // which four bars of the section
  bool variant;   // a varied phrase: the turnaround that leads back into the song
  bool lastPart;  // the section ends with this pattern
  int round = 0;  // how far the phrase is varied: 0, 1 (variant) or 2
  bool intoChorus = false;   // a chorus follows: the pattern's last bar builds up to it
  bool finalChorus = false;  // the song's last chorus: a countermelody joins the lead
  bool firstVerse = false;   // the verse right after the intro, where a part waits for the second phrase
  // The song's closing pattern, arranged as the first four bars of the
  // section it loops back to, so that the line-up holds across the loop.
  bool turnaround = false;
};

ScorePattern ComposePattern(const SongText& song, const Band& band, const PatternPlan& plan);
