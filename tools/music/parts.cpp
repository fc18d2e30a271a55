/*
 * Turns a song description and a plan for one pattern into a filled grid of note cells. MakeBand
 * first draws the choices that hold for the whole song, and ComposePattern then builds each
 * pattern from them with a generator seeded from the song and the plan. The lead line is worked
 * out and written before the other channels, because echo and harmony build on it. Each
 * accompaniment writer fills its own channel, reading chords through the shared Context. Fading
 * and transposing come last, over the finished cells.
 */
#include "tools/music/parts.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "tools/music/melody.h"
#include "tools/music/music_theory.h"
#include "tools/music/pattern_context.h"

namespace {

// Note volumes, 0..64: the drums punchy but short, the chords under the lead.
constexpr int kBassVolume = 46, kBassAccent = 50;
constexpr int kArpVolume = 24, kArpQuiet = 18;
constexpr int kPadVolume = 24;
constexpr int kDropVolume = 16;
constexpr int kKickVolume = 60, kSnareVolume = 44, kSoftSnare = 26;
constexpr int kHatVolume = 18, kHatAccent = 24, kOpenHatVolume = 22;
constexpr int kTomVolume = 40;
constexpr int kTomNotes[] = {67, 62, 55};  // high, middle and low tom: the kit's tom is made for 60
// Bar 0 keeps its volume and bar 1 plays at 88 percent, so a bass note of 46 becomes 40.
constexpr int kFadePerBar = 12;  // percent the outro's last pattern loses each bar

constexpr int kBassLow = 36;  // roots land on 36..47
constexpr int kArpLow = 55;   // arpeggio roots on 55..66
// Both this range and the drops' span at least twelve semitones, so every pitch class occurs in
// them and a chord finds a tone to play.
constexpr int kPadLow = 57, kPadHigh = 74, kPadCentre = 64;
constexpr int kDropLow = 79, kDropHigh = 91;

// Bass bars: R the root, F its fifth, O its octave, A a scale step towards the
// next chord's root, '.' a rest; each with its length in rows.
const std::vector<std::string> kBassStraight = {"R8 R4 F4", "R6 R2 R4 F4", "R4 R4 O4 F4", "R6 R6 F2 A2",
                                                "R4 .2 R2 F4 O2 A2"};
// Lengths in one string must add up to a whole bar, 16 rows here and 12 in the waltz table:
// WriteBass adds them up without checking, so a longer string would run into the next bar.
const std::vector<std::string> kBassDrive = {"R2 R2 O2 R2 R2 O2 F2 A2", "R2 R2 R2 R2 F2 F2 O2 A2",
                                             "R2 O2 R2 O2 F2 O2 R2 A2"};
const std::vector<std::string> kBassHalftime = {"R12 F4", "R8 .4 F2 A2", "R10 R2 F4"};
const std::vector<std::string> kBassWaltz = {"R4 F4 F4", "R8 O4", "R4 F4 O4", "R6 R2 F4"};

const std::vector<std::string>& BassTable(const SongText& t) {
  // Meter is tested before groove, so a song in three gets twelve-row bars even when its groove is
  // Drive or Halftime.
  if (t.meter == 3) return kBassWaltz;
  if (t.groove == Groove::Drive) return kBassDrive;
  if (t.groove == Groove::Halftime) return kBassHalftime;
  return kBassStraight;
}

// Whether a bass rhythm strikes a note at the row of its bar.
bool StrikesAt(const std::string& rhythm, int at) {
  std::istringstream in(rhythm);
  int row = 0;
  // The row advances after the body, so the test sees where each token starts. In "R8 .4 F2 A2"
  // the token at row 8 is a rest and the answer is false; in "R4 R4 O4 F4" the O starts there and
  // it is true.
  for (std::string token; in >> token && row <= at; row += std::atoi(token.c_str() + 1))
    if (row == at && token[0] != '.') return true;
  return false;
}

void WriteBass(Context& c, int ch) {
  const std::vector<std::string>& table = BassTable(c.t);
  const int style = c.Kind() == SectionKind::Chorus ? c.band.bassChorus : c.band.bassVerse;
  const std::vector<int> scale = ScaleClasses(c.t.key);
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    // Calm bars ignore the band's chosen style and play a plain bar, whatever the groove.
    const bool calm = c.Kind() == SectionKind::Intro || c.Kind() == SectionKind::Break || c.Closing(bar);
    std::string rhythm = calm ? (c.t.meter == 3 ? "R12" : "R8 F8") : table[style % table.size()];
    // A bar with two chords strikes the second where it starts.
    if (c.Changes(bar) && !StrikesAt(rhythm, kChangeRow)) rhythm = c.t.meter == 3 ? "R8 R4" : "R4 F4 R4 F4";
    std::istringstream in(rhythm);
    int row = bar * c.rowsPerBar;
    for (std::string token; in >> token;) {
      // Over a held bass ("IV/I") every note is the held one or its octave.
      const Chord& chord = c.ChordAtRow(row);
      // Looks ahead to the chord that A notes lead into. After the last change this asks for a row
      // at or beyond the pattern's end, since NextChange has to get that far for WritePad's loop
      // to finish.
      const Chord& following = c.ChordAtRow(c.NextChange(row));
      const bool held = chord.bass >= 0;
      // Folds the pitch class into the octave from kBassLow: class 7 becomes 43.
      const int root = kBassLow + Wrap((held ? chord.bass : chord.root) - kBassLow);
      const int next = kBassLow + Wrap((following.bass >= 0 ? following.bass : following.root) - kBassLow);
      int approach = held ? root : root + chord.fifth;
      // Tries one semitone below the next root, then two, and takes the first that is in the scale
      // and not the current root. From G (43) to C (36) in C major this finds B, 35, which may lie
      // below kBassLow. From C to D, 37 is outside the scale and 36 is the root, so the fifth, 43,
      // remains.
      for (int p = next - 1; p >= next - 2 && !held; --p)
        if (p != root && std::find(scale.begin(), scale.end(), Wrap(p)) != scale.end()) {
          approach = p;
          break;
        }
      const int length = std::atoi(token.c_str() + 1);
      ScoreCell& cell = c.p.at(row, ch);
      if (token[0] == '.') {
        // A rest needs an explicit key-off, or the previous note would ring on through it.
        cell.note = kKeyOff;
      } else {
        // A rhythm that already strikes on the change row is kept, but its letter there may be O
        // or F, so it is overridden to make the new chord enter on its root.
        const char what = row % c.rowsPerBar == kChangeRow && c.Changes(bar) ? 'R' : token[0];  // the new root
        cell.note = what == 'R'   ? root
                    : what == 'F' ? root + (held ? 0 : chord.fifth)
                    : what == 'O' ? root + 12
                                  : approach;
        cell.instrument = c.band.instrument[static_cast<int>(Role::Bass)];
        cell.volume = row % c.rowsPerBar == 0 ? kBassAccent : kBassVolume;
        if (c.t.groove == Groove::Drive && length <= 2 && c.t.meter == 4) {
          cell.fx = Fx::NoteCut;  // driving eighths are played short
          // Speed 6 gives 4; the lower bound keeps speeds of 1 to 3 at 1.
          cell.param = static_cast<uint8_t>(std::max(1, c.t.speed - 2));
        }
      }
      row += length;
    }
  }
}

void WriteArpeggio(Context& c, int ch) {
  // In three the strike stays on each beat, since the other two steps apply in four only.
  int step = kRowsPerBeat;
  if (c.t.meter == 4 && c.t.groove == Groove::Drive) step = 2;
  if (c.t.meter == 4 && c.t.groove == Groove::Halftime) step = 8;
  const bool quiet = c.Kind() == SectionKind::Intro || c.Kind() == SectionKind::Break;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    for (int r = 0; r < c.rowsPerBar; ++r) {
      const Chord& chord = c.ChordAtRow(bar * c.rowsPerBar + r);
      const int pitch = kArpLow + Wrap(chord.root - kArpLow);
      ScoreCell& cell = c.p.at(bar * c.rowsPerBar + r, ch);
      // Set on every row, not just where a note is struck, because the effect has to be repeated
      // for a held note to keep cycling.
      cell.fx = Fx::Arpeggio;
      // Two semitone offsets share the byte, one per nibble, so each must stay below 16. A minor
      // triad gives 0x37; with a minor seventh, 10, it is 0x3A, the seventh replacing the fifth.
      cell.param = static_cast<uint8_t>(chord.third << 4 | (chord.seventh ? chord.seventh : chord.fifth));
      const bool change = r == kChangeRow && c.Changes(bar);
      // A closing bar strikes only its first row and a chord change, letting the chord ring. A
      // change strikes even when it falls off the step.
      if ((r % step == 0 || change) && (r == 0 || change || !c.Closing(bar))) {
        cell.note = pitch;
        cell.instrument = c.band.instrument[static_cast<int>(Role::Arp)];
        cell.volume = quiet ? kArpQuiet : kArpVolume;
      }
    }
  }
}

// One long chord tone a chord, each near the one before.
void WritePad(Context& c, int ch) {
  const Chord& first = c.ChordAt(0);
  // Seeds the search with the first chord's third near the middle of the range; the loop then
  // moves to the closest tone of each chord, which keeps leaps small.
  int previous = NearestWithClass(Wrap(first.root + first.third), kPadCentre);
  for (int row = 0; row < c.p.rows; row = c.NextChange(row)) {
    const std::vector<int> tones = PitchesIn(ChordClasses(c.ChordAtRow(row)), kPadLow, kPadHigh);
    previous = NearestOf(tones, previous);
    ScoreCell& cell = c.p.at(row, ch);
    cell.note = previous;
    cell.instrument = c.band.instrument[static_cast<int>(Role::Pad)];
    cell.volume = kPadVolume;
  }
}

// High chord tones on the off-beats that bubble upwards.
void WriteDrops(Context& c, int ch) {
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    for (int k = 1 + c.rng.below(2); k > 0; --k) {
      // Gives odd rows only, 1 to 15 in a 16-row bar. Two drops in a bar may pick the same row,
      // and then the second replaces the first.
      const int row = bar * c.rowsPerBar + 2 * c.rng.below(c.rowsPerBar / 2) + 1;
      const std::vector<int> tones = PitchesIn(ChordClasses(c.ChordAtRow(row)), kDropLow, kDropHigh);
      ScoreCell& cell = c.p.at(row, ch);
      cell.note = tones[c.rng.below(static_cast<int>(tones.size()))];
      cell.instrument = c.band.instrument[static_cast<int>(Role::Drops)];
      cell.volume = kDropVolume + c.rng.below(10);
      cell.fx = Fx::PortaUp;
      cell.param = static_cast<uint8_t>(0x10 + c.rng.below(0x10));
    }
  }
}

// A channel holds one note per row, so a later hit replaces an earlier one and the order of calls
// decides which drum is heard. The effect fields are left as they were.
void Hit(Context& c, int ch, int row, int slot, int volume, int note = 60) {
  ScoreCell& cell = c.p.at(row, ch);
  cell.note = note;
  cell.instrument = c.band.instrument[slot];
  cell.volume = volume;
}

// The beat before the next section: a snare roll that grows, or, with a kit
// that has toms, a snare and then the toms from high to low.
void WriteFill(Context& c, int ch, int row) {
  if (!c.band.instrument[kTom]) {
    // With four rows to the beat the volumes climb 26, 32, 38, 44.
    for (int r = 0; r < kRowsPerBeat; ++r) Hit(c, ch, row + r, kSnare, 26 + 6 * r);
    return;
  }
  Hit(c, ch, row, kSnare, kSnareVolume);
  // The three tom notes cover rows 1 to 3, so a beat of more than four rows would read past
  // kTomNotes.
  for (int r = 1; r < kRowsPerBeat; ++r) Hit(c, ch, row + r, kTom, kTomVolume + 2 * r, kTomNotes[r - 1]);
}

void WriteDrums(Context& c, int ch, bool withHats) {
  // Despite its name this is the number of rows in a bar.
  const int bars = c.rowsPerBar;
  std::vector<int> kicks, snares;
  if (c.t.meter == 3) {
    kicks = {0};
    snares = {4, 8};
  } else if (c.t.groove == Groove::Drive) {
    kicks = {0, 6, 8};
    snares = {4, 12};
  } else if (c.t.groove == Groove::Halftime) {
    kicks = {0, 6};
    snares = {8};
  } else {
    kicks = {0, 8};
    snares = {4, 12};
  }
  if (c.band.extraKick && c.t.meter == 4) kicks.push_back(c.t.groove == Groove::Halftime ? 14 : 10);
  // May repeat row 14, which the halftime extra kick already uses; the second hit just writes the
  // same cell again.
  if (c.Kind() == SectionKind::Chorus) kicks.push_back(bars - 2);
  const bool fill = c.plan.lastPart && (c.Kind() == SectionKind::Intro || c.Kind() == SectionKind::Chorus ||
                                        (c.Kind() == SectionKind::Verse && c.plan.variant));
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const int at = bar * bars;
    if (c.Closing(bar)) {
      Hit(c, ch, at, kKick, kKickVolume);
      if (withHats) Hit(c, ch, at + 2, kOpenHat, kOpenHatVolume);  // the kick holds the first row
      continue;
    }
    if (c.Kind() == SectionKind::Break) {
      if (bar % 2 == 0) Hit(c, ch, at, kKick, kKickVolume - 12);
      continue;
    }
    if (c.Kind() == SectionKind::Intro && c.plan.part == 0 && bar < 2) continue;
    const bool lastBeatFill = fill && bar == kBarsPerPattern - 1;
    // In a fill bar the last beat is left free for WriteFill: in four, the snare on 12 and any
    // kick on 14 are dropped.
    for (int k : kicks)
      if (!lastBeatFill || k < bars - kRowsPerBeat) Hit(c, ch, at + k, kKick, kKickVolume);
    for (int s : snares)
      if (!lastBeatFill || s < bars - kRowsPerBeat)
        Hit(c, ch, at + s, kSnare, c.t.meter == 3 ? kSoftSnare : kSnareVolume);
    if (lastBeatFill) WriteFill(c, ch, at + bars - kRowsPerBeat);
    // Runs after kicks, snares and fill, and takes only empty rows, so a hat never replaces a
    // drum. In the Drive pattern the kick on row 6 stays and the hats fall on 2, 10 and 14.
    if (withHats)
      for (int r = 2; r < bars; r += kRowsPerBeat)
        if (c.p.at(at + r, ch).note == kNoNote) Hit(c, ch, at + r, kClosedHat, kHatVolume);
  }
}

void WriteHats(Context& c, int ch) {
  const int bars = c.rowsPerBar;
  const bool sparse = c.Kind() == SectionKind::Break || (c.Kind() == SectionKind::Intro && c.plan.part == 0);
  const bool drive = c.t.groove == Groove::Drive && c.t.meter == 4;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const int at = bar * bars;
    if (c.Closing(bar)) {
      Hit(c, ch, at, kOpenHat, kOpenHatVolume);
      continue;
    }
    for (int r = 0; r < bars; ++r) {
      const bool offBeat = r % kRowsPerBeat == 2;
      // Sparse sections keep the beats only, other grooves every second row, and Drive every row.
      if (sparse ? r % kRowsPerBeat != 0 : !drive && r % 2 != 0) continue;
      Hit(c, ch, at + r, kClosedHat, sparse ? kHatVolume - 4 : offBeat ? kHatAccent : kHatVolume);
      if (drive && r % 2 == 1) {
        ScoreCell& cell = c.p.at(at + r, ch);
        cell.volume = kHatVolume - 6;
        cell.fx = Fx::NoteCut;
        // Keeps the cut within the row: speed 6 gives 2, speed 2 gives 1.
        cell.param = static_cast<uint8_t>(std::min(2, c.t.speed - 1));
      }
    }
    // Placed after the loop so that the open hat replaces the closed one already on that row.
    if (c.Kind() == SectionKind::Chorus) Hit(c, ch, at + bars - 2, kOpenHat, kOpenHatVolume);
  }
}

// The outro's last pattern fades bar by bar.
void FadeOut(Context& c) {
  for (int row = 0; row < c.p.rows; ++row)
    for (int ch = 0; ch < c.p.channels; ++ch) {
      ScoreCell& cell = c.p.at(row, ch);
      // Cells without a volume are skipped, as scaling the marker would turn it into a real
      // volume.
      if (cell.volume != kNoVolume)
        cell.volume = cell.volume * (100 - kFadePerBar * (row / c.rowsPerBar)) / 100;
    }
}

// Sections of the same kind, part and variant get the same seed and so repeat their random
// choices. The lift is left out, which lets a lifted repeat keep its notes.
uint32_t PatternSeed(uint32_t seed, const PatternPlan& plan) {
  return seed ^ (static_cast<uint32_t>(plan.section->kind) * 0x9E3779B1u) ^
         (static_cast<uint32_t>(plan.part) * 0x85EBCA77u) ^ (plan.variant ? 0xC2B2AE3Du : 0u);
}

}  // namespace

Band MakeBand(const SongText& t) {
  Band band;
  band.seed = t.seed;
  Rng rng(t.seed);
  MakeMotifs(t, &band);
  // Drawn even when the lead's own vibrato overrides them below, so that setting does not shift
  // the later draws. Reordering draws would change the tune a seed gives.
  band.vibratoSpeed = 4 + rng.below(3);
  band.vibratoDepth = 2 + rng.below(2);
  if (t.sounds[static_cast<int>(Role::Lead)].vibrato) {
    band.vibratoDepth = 4;
    band.vibratoSpeed = 4;
    band.vibratoMinRows = 4;
    band.vibratoDelay = 1;
  }
  band.slideChance = 10 + rng.below(25);
  band.fallChance = 10 + rng.below(25);
  const int styles = static_cast<int>(BassTable(t).size());
  band.bassVerse = rng.below(styles);
  // The added offset runs from 1 to styles - 1, so the chorus never gets the verse's style: of
  // five, verse 3 and a draw of 2 give 1. Every bass table therefore needs at least two rhythms.
  band.bassChorus = (band.bassVerse + 1 + rng.below(styles - 1)) % styles;
  band.sequenceRise = rng.chance(60) ? 2 : -2;
  band.extraKick = rng.chance(50);
  band.breakHalves = rng.chance(50);
  return band;
}

ScorePattern ComposePattern(const SongText& t, const Band& band, const PatternPlan& plan) {
  const int rowsPerBar = kRowsPerBeat * t.meter;
  ScorePattern p(rowsPerBar * kBarsPerPattern, static_cast<int>(t.channels.size()));
  Rng rng(PatternSeed(band.seed, plan));
  Context c{t, band, plan, p, rng, rowsPerBar};
  const SectionKind kind = plan.section->kind;

  const std::vector<Note> lead = LeadLine(c);
  const int leadCh = c.Channel(Role::Lead);
  WriteLead(c, leadCh, lead);

  // Channels are filled in the song's order and share one generator, so reordering them can change
  // what the random parts play.
  for (size_t ch = 0; ch < t.channels.size(); ++ch) {
    const int i = static_cast<int>(ch);
    switch (t.channels[ch]) {
      case Role::Lead: break;
      case Role::Echo: WriteEcho(c, leadCh, i); break;
      case Role::Harmony: WriteHarmony(c, i, lead); break;
      case Role::Bass: WriteBass(c, i); break;
      case Role::Arp: WriteArpeggio(c, i); break;
      case Role::Pad: WritePad(c, i); break;
      case Role::Drops: WriteDrops(c, i); break;
      // The drum channel takes on the hats only when the song has no channel for them.
      case Role::Drums: WriteDrums(c, i, !HasRole(t, Role::Hats)); break;
      case Role::Hats: WriteHats(c, i); break;
    }
  }
  if (kind == SectionKind::Outro && plan.lastPart) FadeOut(c);
  // A lifted section is its key's patterns moved up, drums aside.
  for (int row = 0; row < p.rows && plan.section->lift; ++row)
    for (size_t ch = 0; ch < t.channels.size(); ++ch) {
      ScoreCell& cell = p.at(row, static_cast<int>(ch));
      // Negative note values are markers and must not move. Arpeggio parameters need no change,
      // being offsets from the note.
      if (cell.note >= 0 && t.channels[ch] != Role::Drums && t.channels[ch] != Role::Hats)
        cell.note += plan.section->lift;
    }
  return p;
}
