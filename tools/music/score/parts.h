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

// A drum struck in a fill: its row from the bar's start (a beat is four
// rows), the drum (a tom index 0..2 high to low, or one of kFill*) and its
// volume.
struct FillHit {
  int row, drum, volume;
};
constexpr int kFillSnare = -1, kFillKick = -2, kFillOpenHat = -3;

// How a section's last bar leads into the next one. Each song keeps a
// vocabulary of its own (Band::moves), and each move a rhythm of its own
// from the song's seed.
enum class Move {
  Groove,  // nothing at all: the groove runs on
  Roll,    // a snare roll from eighths to sixteenths, the arpeggio climbing
  Toms,    // a run down the toms
  Flams,   // snares struck twice, a soft grace a row before each
  Stop,    // the band hits and stops, the lead alone to the downbeat
  Swell,   // open hats swelling over the groove's kick and snare
  Pickup,  // the drums drop out and the bass runs up
  Drop,    // the drums drop out just before the downbeat
  Rise,    // the band grows louder through the bar, the groove unchanged
};

// A move as one song plays it: where the drums' groove and the hats'
// stop in the bar (the bar's length: they run on), and the hits from there.
struct MoveShape {
  Move move = Move::Groove;
  int drumsFrom = 16, hatsFrom = 16;
  std::vector<FillHit> hits;
};
bool SameMove(const MoveShape& a, const MoveShape& b);

// The song's ways into its sections, by what follows: a chorus after
// another section (its entries take the two ways in turn), a chorus after a
// chorus, a verse, a break, an outro.
enum Way { kIntoChorus, kIntoChorusAgain, kChorusAfterChorus, kIntoVerse, kIntoBreak, kIntoOutro, kWays };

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
  // The song's own groove: the kick's and snare's rows in a bar, a soft
  // snare between them or none (-1), and the rows the verse's and the
  // chorus's hats strike (a bit a row).
  std::vector<int> kicks, snares;
  int ghost = -1;
  uint32_t verseHats = 0, chorusHats = 0;
  MoveShape moves[kWays];
  bool crashChoruses = false;  // every chorus opens on a crash, not only the last
};

Band MakeBand(const SongText& song);

// The first of the song's ways that plays the same move as `way`, so that
// sections leading on alike share their last pattern; -1 stays -1.
int SameWay(const Band& band, int way);

struct PatternPlan {
  const Section* section;
  int part;       // which four bars of the section
  bool variant;   // a varied phrase: the turnaround that leads back into the song
  bool lastPart;  // the section ends with this pattern
  int round = 0;  // how far the phrase is varied: 0, 1 (variant) or 2
  bool intoChorus = false;   // a chorus follows the section's last pattern
  int way = -1;              // the section's last pattern: how it leads into the next (Way), -1 none
  bool finalChorus = false;  // the song's last chorus: a countermelody joins the lead
  bool firstVerse = false;   // the verse right after the intro, where a part waits for the second phrase
  // The song's closing pattern, arranged as the first four bars of the
  // section it loops back to, so that the line-up holds across the loop.
  bool turnaround = false;
};

ScorePattern ComposePattern(const SongText& song, const Band& band, const PatternPlan& plan);
