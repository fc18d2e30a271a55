#include "tools/music/score/parts.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>

#include "tools/music/score/counterline.h"
#include "tools/music/score/melody.h"
#include "tools/music/score/pattern_context.h"
#include "tools/music/song/music_theory.h"

namespace {

// Note volumes, 0..64: the drums punchy but short, the chords under the lead.
constexpr int kBassVolume = 46, kBassAccent = 50;
constexpr int kArpVolume = 24, kArpQuiet = 18;
constexpr int kPadVolume = 24, kHighPadVolume = 20;
constexpr int kDropVolume = 16;
constexpr int kKickVolume = 56, kSnareVolume = 44, kSoftSnare = 26;
constexpr int kHatVolume = 18, kHatAccent = 24, kOpenHatVolume = 22;
constexpr int kChorusHatLift = 4;  // the chorus's hats ring out a little more
constexpr int kCrashVolume = 26;
constexpr int kCounterVolume = 22;
constexpr int kCounterLow = 50, kCounterHigh = 69;  // under the lead, which centres on 67
constexpr int kTomNotes[] = {67, 62, 55};  // high, middle and low tom: the kit's tom is made for 60
constexpr int kFadePerBar = 12;  // percent the outro's last pattern loses each bar

constexpr int kBassLow = 36;  // roots land on 36..47
constexpr int kArpLow = 55;   // arpeggio roots on 55..66
constexpr int kPadLow = 57, kPadHigh = 74, kPadCentre = 64;
constexpr int kDropLow = 79, kDropHigh = 91;

// Bass bars: R the root, F its fifth, O its octave, A a scale step towards the
// next chord's root, '.' a rest; each with its length in rows.
const std::vector<std::string> kBassStraight = {"R8 R4 F4", "R6 R2 R4 F4", "R4 R4 O4 F4", "R6 R6 F2 A2",
                                                "R4 .2 R2 F4 O2 A2"};
const std::vector<std::string> kBassDrive = {"R2 R2 O2 R2 R2 O2 F2 A2", "R2 R2 R2 R2 F2 F2 O2 A2",
                                             "R2 O2 R2 O2 F2 O2 R2 A2"};
const std::vector<std::string> kBassHalftime = {"R12 F4", "R8 .4 F2 A2", "R10 R2 F4"};
const std::vector<std::string> kBassWaltz = {"R4 F4 F4", "R8 O4", "R4 F4 O4", "R6 R2 F4"};

const std::vector<std::string>& BassTable(const SongText& t) {
  if (t.meter == 3) return kBassWaltz;
  if (t.groove == Groove::Drive) return kBassDrive;
  if (t.groove == Groove::Halftime) return kBassHalftime;
  return kBassStraight;
}

// Whether a bass rhythm strikes a note at the row of its bar.
bool StrikesAt(const std::string& rhythm, int at) {
  std::istringstream in(rhythm);
  int row = 0;
  for (std::string token; in >> token && row <= at; row += std::atoi(token.c_str() + 1))
    if (row == at && token[0] != '.') return true;
  return false;
}

// The bass note a chord stands on: its root, or the held note of "IV/I".
int BassOf(const Chord& chord) { return kBassLow + Wrap((chord.bass >= 0 ? chord.bass : chord.root) - kBassLow); }

// Whether the bass keeps to long notes in the bar: in the intro, the break
// and the song's closing bar.
bool CalmBass(const Context& c, int bar) {
  return c.Kind() == SectionKind::Intro || c.Kind() == SectionKind::Break || c.Closing(bar);
}

void WriteBass(Context& c, int ch) {
  const std::vector<std::string>& table = BassTable(c.t);
  const int style = c.Kind() == SectionKind::Chorus ? c.band.bassChorus : c.band.bassVerse;
  const std::vector<int> scale = ScaleClasses(c.t.key);
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const bool calm = CalmBass(c, bar);
    // The fourth bar of the phrase turns to another of the groove's rhythms.
    const int turn = bar == kBarsPerPattern - 1 ? 1 : 0;
    std::string rhythm = calm ? (c.t.meter == 3 ? "R12" : "R8 F8") : table[(style + turn) % table.size()];
    // A bar with two chords strikes the second where it starts.
    if (c.Changes(bar) && !StrikesAt(rhythm, kChangeRow)) rhythm = c.t.meter == 3 ? "R8 R4" : "R4 F4 R4 F4";
    std::istringstream in(rhythm);
    int row = bar * c.rowsPerBar;
    for (std::string token; in >> token;) {
      // Over a held bass ("IV/I") every note is the held one or its octave.
      const Chord& chord = c.ChordAtRow(row);
      const bool held = chord.bass >= 0;
      const int root = BassOf(chord), next = BassOf(c.ChordAtRow(c.NextChange(row)));
      int approach = held ? root : root + chord.fifth;
      for (int p = next - 1; p >= next - 2 && !held; --p)
        if (p != root && std::find(scale.begin(), scale.end(), Wrap(p)) != scale.end()) {
          approach = p;
          break;
        }
      const int length = std::atoi(token.c_str() + 1);
      ScoreCell& cell = c.p.at(row, ch);
      if (token[0] == '.') {
        cell.note = kKeyOff;
      } else {
        const char what = row % c.rowsPerBar == kChangeRow && c.Changes(bar) ? 'R' : token[0];  // the new root
        cell.note = what == 'R'   ? root
                    : what == 'F' ? root + (held ? 0 : chord.fifth)
                    : what == 'O' ? root + 12
                                  : approach;
        cell.instrument = c.band.instrument[static_cast<int>(Role::Bass)];
        cell.volume = row % c.rowsPerBar == 0 ? kBassAccent : kBassVolume;
        if (c.t.groove == Groove::Drive && length <= 2 && c.t.meter == 4) {
          cell.fx = Fx::NoteCut;  // driving eighths are played short
          cell.param = static_cast<uint8_t>(std::max(1, c.t.speed - 2));
        }
      }
      row += length;
    }
    // Now and then the next bar's bass note comes an eighth early (never
    // over a held bass, which holds to the bar's end).
    const int late = bar * c.rowsPerBar + c.rowsPerBar - 2;
    const Chord& ending = c.ChordAtRow(late);
    const int from = BassOf(ending), next = BassOf(c.ChordAt(bar + 1));
    const bool anticipate =
        !calm && ending.bass < 0 && next != from && bar < kBarsPerPattern - 1 && c.rng.chance(30);
    if (anticipate) {
      ScoreCell& cell = c.p.at(late, ch);
      cell = ScoreCell();
      cell.note = next;
      cell.instrument = c.band.instrument[static_cast<int>(Role::Bass)];
      cell.volume = kBassAccent;
    }
  }
  // The pickup: where the drums drop out, the bass runs up the chord's tones
  // in sixteenths to its octave.
  if (c.LeadsWith(Move::Pickup)) {
    const int from = c.band.moves[c.plan.way].drumsFrom, at = (kBarsPerPattern - 1) * c.rowsPerBar;
    for (int r = from; r < c.rowsPerBar; ++r) {
      const Chord& chord = c.ChordAtRow(at + r);
      // Over a held bass the run keeps to the held note and its octave.
      const bool held = chord.bass >= 0;
      const int tones[] = {0, held ? 12 : chord.third, held ? 0 : chord.fifth, 12};
      ScoreCell& cell = c.p.at(at + r, ch);
      cell = ScoreCell();
      cell.note = BassOf(chord) + tones[std::min(3, (r - from) * 4 / std::max(1, c.rowsPerBar - from))];
      cell.instrument = c.band.instrument[static_cast<int>(Role::Bass)];
      cell.volume = kBassVolume - 6 + 2 * (r - from);
    }
  }
}

constexpr int kFastTempo = 140;  // beats a minute: the band plays fewer notes a beat

// The verse strikes the arpeggio half as often as the groove's beat, the
// chorus (an octave higher) twice as often, but never faster than eighths. Before a chorus the last bar climbs the chord's tones.
void WriteArpeggio(Context& c, int ch) {
  int step = kRowsPerBeat;
  if (c.t.meter == 4 && c.t.groove == Groove::Drive) step = 2;
  if (c.t.meter == 4 && c.t.groove == Groove::Halftime) step = 8;
  if (c.Kind() == SectionKind::Verse || c.Kind() == SectionKind::Outro) step *= 2;
  if (c.Kind() == SectionKind::Chorus && step > 2) step /= 2;
  // A fast song's arpeggio strikes no faster than its beats in the chorus,
  // half as fast in the verse.
  if (c.t.tempo >= kFastTempo)
    step = std::max(step, c.Kind() == SectionKind::Chorus ? kRowsPerBeat : 2 * kRowsPerBeat);
  const bool quiet = c.Kind() == SectionKind::Intro || c.Kind() == SectionKind::Break;
  const int lift = c.Kind() == SectionKind::Chorus ? 12 : 0;
  const int instrument = c.band.instrument[static_cast<int>(Role::Arp)];
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    if (c.LeadsWith(Move::Roll) && bar == kBarsPerPattern - 1) {
      // The build-up: the bar's chords climbing in eighths, growing louder.
      for (int r = 0, k = 0; r < c.rowsPerBar; r += 2, ++k) {
        const Chord& chord = c.ChordAtRow(bar * c.rowsPerBar + r);
        const int pitch = kArpLow + Wrap(chord.root - kArpLow) + lift;
        const int tones[] = {0, chord.third, chord.fifth};
        ScoreCell& cell = c.p.at(bar * c.rowsPerBar + r, ch);
        cell.note = pitch + tones[k % 3] + 12 * (k / 3);
        cell.instrument = instrument;
        cell.volume = kArpQuiet + (kArpVolume + 8 - kArpQuiet) * r / c.rowsPerBar;
      }
      continue;
    }
    for (int r = 0; r < c.rowsPerBar; ++r) {
      const Chord& chord = c.ChordAtRow(bar * c.rowsPerBar + r);
      const int pitch = kArpLow + Wrap(chord.root - kArpLow) + lift;
      ScoreCell& cell = c.p.at(bar * c.rowsPerBar + r, ch);
      cell.fx = Fx::Arpeggio;
      cell.param = static_cast<uint8_t>(chord.third << 4 | (chord.seventh ? chord.seventh : chord.fifth));
      const bool change = r == kChangeRow && c.Changes(bar);
      if ((r % step == 0 || change) && (r == 0 || change || !c.Closing(bar))) {
        cell.note = pitch;
        cell.instrument = instrument;
        cell.volume = quiet ? kArpQuiet : kArpVolume;
      }
    }
  }
}

// One long chord tone a chord, each near the one before; the chorus lifts
// it an octave, over the lead.
void WritePad(Context& c, int ch) {
  const Chord& first = c.ChordAt(0);
  const int lift = c.Kind() == SectionKind::Chorus ? 12 : 0;
  int previous = NearestWithClass(Wrap(first.root + first.third), kPadCentre + lift);
  for (int row = 0; row < c.p.rows; row = c.NextChange(row)) {
    const std::vector<int> tones = PitchesIn(ChordClasses(c.ChordAtRow(row)), kPadLow + lift, kPadHigh + lift);
    previous = NearestOf(tones, previous);
    ScoreCell& cell = c.p.at(row, ch);
    cell.note = previous;
    cell.instrument = c.band.instrument[static_cast<int>(Role::Pad)];
    cell.volume = lift ? kHighPadVolume : kPadVolume;
  }
}

// High chord tones on the off-beats that bubble upwards.
void WriteDrops(Context& c, int ch) {
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    for (int k = 1 + c.rng.below(2); k > 0; --k) {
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

void Hit(Context& c, int ch, int row, int slot, int volume, int note = 60) {
  ScoreCell& cell = c.p.at(row, ch);
  cell.note = note;
  cell.instrument = c.band.instrument[slot];
  cell.volume = volume;
}

// The fills that end a phrase inside a section, chosen by the pattern's
// seed: a short one (the last beat) at the end of four bars, a longer one
// (the last two beats, on the toms where the kit has them, else on the snare
// tuned down like toms) at the end of eight bars. A section's own end leads
// on with one of the song's moves instead.
const std::vector<std::vector<FillHit>> kShortFills = {
    {{0, kFillSnare, 30}, {2, kFillSnare, 38}},
    {{1, kFillSnare, 26}, {2, kFillSnare, 34}, {3, kFillSnare, 42}},
    {{0, kFillKick, 56}, {2, kFillSnare, 36}, {3, kFillSnare, 44}},
    {{0, kFillSnare, 34}, {2, 0, 38}, {3, 1, 42}},
};
const std::vector<std::vector<FillHit>> kLongFills = {
    {{0, kFillSnare, 30}, {2, kFillSnare, 34}, {4, kFillSnare, 38}, {5, 0, 40}, {6, 1, 42}, {7, 2, 44}},
    {{0, kFillKick, 56}, {2, 0, 38}, {3, 0, 38}, {4, 1, 40}, {5, 1, 40}, {6, 2, 44}, {7, 2, 46}},
    {{0, kFillSnare, 28}, {1, kFillSnare, 30}, {2, kFillSnare, 34}, {4, 0, 40}, {6, 1, 42}, {7, 2, 46}},
    {{0, 0, 38}, {2, 1, 40}, {3, kFillSnare, 36}, {4, 2, 44}, {6, kFillSnare, 40}, {7, kFillSnare, 46}},
};

// Strikes the fill's hits from the row on; the open hats go to the hats'
// channel where they have one (`hatsOnly`: only they are struck).
void StrikeFill(Context& c, int ch, int row, const std::vector<FillHit>& fill, bool withHats = true,
                bool hatsOnly = false) {
  for (const FillHit& h : fill) {
    const bool hat = h.drum == kFillOpenHat;
    if (hatsOnly ? !hat : hat && !withHats) continue;
    if (h.drum == kFillOpenHat) {
      Hit(c, ch, row + h.row, kOpenHat, h.volume);
    } else if (h.drum == kFillKick) {
      Hit(c, ch, row + h.row, kKick, h.volume);
    } else if (h.drum == kFillSnare) {
      Hit(c, ch, row + h.row, kSnare, h.volume);
    } else if (c.band.instrument[kTom]) {
      Hit(c, ch, row + h.row, kTom, h.volume, kTomNotes[h.drum]);
    } else {
      Hit(c, ch, row + h.row, kSnare, h.volume - 4, 60 - 3 * h.drum);
    }
  }
}

// The rows a phrase-ending fill takes at the end of the pattern's last bar:
// none where the pattern ends no phrase that leads on, or where the section
// leads on with a move of its own.
int FillRows(const Context& c) {
  if (c.Leads()) return 0;
  if (c.Kind() == SectionKind::Outro && c.plan.lastPart) return 0;
  if (c.Kind() == SectionKind::Break) return 0;
  if (c.Kind() == SectionKind::Intro && !c.plan.lastPart) return 0;
  return c.plan.lastPart || c.plan.part % 2 == 1 ? 2 * kRowsPerBeat : kRowsPerBeat;
}

// The crash on a section's downbeat (on its own over the kick where the hats
// have a channel, struck with the kick where one channel plays the kit):
// it opens the last chorus, every chorus in a song that keeps crashes for
// them, and the outro.
bool CrashStarts(const Context& c) {
  if (!c.band.instrument[kCrash] || c.plan.part != 0 || c.plan.turnaround) return false;
  if (c.Kind() == SectionKind::Chorus) return c.plan.finalChorus || c.band.crashChoruses;
  return c.Kind() == SectionKind::Outro;
}

bool Strikes(uint32_t rows, int row) { return (rows >> row & 1u) != 0; }

void WriteDrums(Context& c, int ch, bool withHats) {
  const int bars = c.rowsPerBar;
  const bool chorus = c.Kind() == SectionKind::Chorus;
  std::vector<int> kicks = c.band.kicks;
  if (chorus) kicks.push_back(bars - 2);
  const int fillRows = std::min(FillRows(c), bars);
  const int lift = chorus ? kChorusHatLift : 0;
  const uint32_t hats = chorus ? c.band.chorusHats : c.band.verseHats;
  const MoveShape* move = c.Leads() ? &c.band.moves[c.plan.way] : nullptr;
  // Neighbouring phrase ends of a section never share a fill.
  const size_t pick = c.band.seed % 4 + 3 * static_cast<size_t>(c.Kind()) + static_cast<size_t>(c.plan.part) +
                      (c.plan.variant ? 2 : 0);
  const std::vector<FillHit>& fill =
      fillRows > kRowsPerBeat ? kLongFills[pick % kLongFills.size()] : kShortFills[pick % kShortFills.size()];
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const int at = bar * bars;
    const bool lastBar = bar == kBarsPerPattern - 1;
    if (c.Closing(bar)) {
      Hit(c, ch, at, kKick, kKickVolume);
      if (withHats) Hit(c, ch, at + 2, kOpenHat, kOpenHatVolume);  // the kick holds the first row
      continue;
    }
    // The break rests its drums until its last bar leads out of it.
    if (c.Kind() == SectionKind::Break && !(lastBar && move)) {
      if (bar % 2 == 0) Hit(c, ch, at, kKick, kKickVolume - 12);
      continue;
    }
    const int drumsFrom = lastBar && move ? move->drumsFrom : lastBar ? bars - fillRows : bars;
    const int hatsFrom = lastBar && move ? std::min(move->hatsFrom, drumsFrom) : drumsFrom;
    // The bar after the crash lets it ring a beat before the hats come in.
    const int ring = withHats && bar == 0 && CrashStarts(c) ? 2 * kRowsPerBeat : 0;
    for (int k : kicks)
      if (k < drumsFrom) Hit(c, ch, at + k, kKick, kKickVolume);
    for (int s : c.band.snares)
      if (s < drumsFrom) Hit(c, ch, at + s, kSnare, c.t.meter == 3 ? kSoftSnare : kSnareVolume);
    if (c.band.ghost >= 0 && c.band.ghost < drumsFrom && c.p.at(at + c.band.ghost, ch).note == kNoNote)
      Hit(c, ch, at + c.band.ghost, kSnare, kSoftSnare - 6);
    if (lastBar && move) StrikeFill(c, ch, at, move->hits, withHats);
    else if (drumsFrom < bars) StrikeFill(c, ch, at + drumsFrom, fill);
    if (ring) Hit(c, ch, at, kCrash, kKickVolume);
    // The song's hats for the section, those between the eighths ghosted
    // and cut short.
    if (withHats)
      for (int r = 0; r < hatsFrom; ++r) {
        if (!Strikes(hats, r) || r < ring || c.p.at(at + r, ch).note != kNoNote) continue;
        Hit(c, ch, at + r, kClosedHat, (r % kRowsPerBeat == 2 ? kHatVolume : kHatVolume - 6) + lift);
        if (r % 2) {
          ScoreCell& cell = c.p.at(at + r, ch);
          cell.volume = kHatVolume - 8 + lift;
          cell.fx = Fx::NoteCut;
          cell.param = static_cast<uint8_t>(std::min(2, c.t.speed - 1));
        }
      }
  }
}

// The hats strike the song's rows for the section (the intro's first phrase
// and the break on the beats), those between the eighths ghosted and cut
// short, and the chorus rings out louder with an open hat near the end of
// each bar. The crash takes the hats' channel on a section's first downbeat
// where it opens one, and the hats wait two beats while it rings.
void WriteHats(Context& c, int ch) {
  const int bars = c.rowsPerBar;
  const bool sparse = c.Kind() == SectionKind::Break || (c.Kind() == SectionKind::Intro && c.plan.part == 0);
  const bool chorus = c.Kind() == SectionKind::Chorus;
  uint32_t rows = chorus ? c.band.chorusHats : c.band.verseHats;
  if (sparse)
    for (int r = 0; r < bars; ++r) rows = r % kRowsPerBeat ? rows & ~(1u << r) : rows | 1u << r;
  const int lift = chorus ? kChorusHatLift : 0;
  const MoveShape* move = c.Leads() ? &c.band.moves[c.plan.way] : nullptr;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const int at = bar * bars;
    const bool lastBar = bar == kBarsPerPattern - 1;
    if (c.Closing(bar)) {
      Hit(c, ch, at, kOpenHat, kOpenHatVolume);
      continue;
    }
    int ring = 0;
    if (bar == 0 && CrashStarts(c)) {
      Hit(c, ch, at, kCrash, kCrashVolume);
      ring = 2 * kRowsPerBeat;
    }
    const int until = lastBar && move ? std::min(move->hatsFrom, move->drumsFrom) : bars;
    for (int r = ring; r < until; ++r) {
      if (!Strikes(rows, r)) continue;
      const bool offBeat = r % kRowsPerBeat == 2;
      Hit(c, ch, at + r, kClosedHat, (sparse ? kHatVolume - 4 : offBeat ? kHatAccent : kHatVolume) + lift);
      if (r % 2 == 1) {
        ScoreCell& cell = c.p.at(at + r, ch);
        cell.volume = kHatVolume - 6 + lift;
        cell.fx = Fx::NoteCut;
        cell.param = static_cast<uint8_t>(std::min(2, c.t.speed - 1));
      }
    }
    if (chorus && bars - 2 < until) Hit(c, ch, at + bars - 2, kOpenHat, kOpenHatVolume);
    if (lastBar && move) StrikeFill(c, ch, at, move->hits, true, true);
  }
}

// The last chorus's countermelody, on the harmony's channel or the pad's or
// the echo's, with that channel's own sound.
void WriteCounterLine(Context& c, int ch, const std::vector<Note>& lead) {
  const Role role = c.t.channels[static_cast<size_t>(ch)];
  const int slot = role == Role::Echo ? kEchoSound : static_cast<int>(role);
  std::vector<Chord> chords, late;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    chords.push_back(c.ChordAt(bar));
    late.push_back(c.ChordAtRow(bar * c.rowsPerBar + kChangeRow));
  }
  for (int row = 0; row < c.p.rows; ++row) c.p.at(row, ch) = ScoreCell();
  for (const Note& n : CounterLine(lead, chords, c.rowsPerBar, kCounterLow, kCounterHigh, late)) {
    ScoreCell& cell = c.p.at(n.row, ch);
    cell.note = n.pitch;
    cell.instrument = c.band.instrument[slot];
    cell.volume = kCounterVolume;
  }
}

// Where the last chorus's countermelody goes: the harmony's channel, else
// the pad's, else the echo's; -1 where the song has none of them.
int CounterChannel(const Context& c) {
  for (Role r : {Role::Harmony, Role::Pad, Role::Echo})
    if (c.Channel(r) >= 0) return c.Channel(r);
  return -1;
}

// The outro's last pattern fades bar by bar.
void FadeOut(Context& c) {
  for (int row = 0; row < c.p.rows; ++row)
    for (int ch = 0; ch < c.p.channels; ++ch) {
      ScoreCell& cell = c.p.at(row, ch);
      if (cell.volume != kNoVolume)
        cell.volume = cell.volume * (100 - kFadePerBar * (row / c.rowsPerBar)) / 100;
    }
}

uint32_t PatternSeed(uint32_t seed, const PatternPlan& plan) {
  return seed ^ (static_cast<uint32_t>(plan.section->kind) * 0x9E3779B1u) ^
         (static_cast<uint32_t>(plan.part) * 0x85EBCA77u) ^ (plan.variant ? 0xC2B2AE3Du : 0u);
}

// Rows as bits.
uint32_t RowBits(std::initializer_list<int> rows) {
  uint32_t bits = 0;
  for (int r : rows) bits |= 1u << r;
  return bits;
}

// The song's own groove: the groove's kick and snare with the seed's extra
// kick and soft snare, and the hats' rows for the verse and the chorus.
void MakeGroove(const SongText& t, Rng& rng, Band* band) {
  std::vector<int> extras, ghosts;
  std::vector<uint32_t> verse, chorus;
  if (t.meter == 3) {
    band->kicks = {0};
    band->snares = {4, 8};
    extras = {6, 10, 11};
    ghosts = {3, 7, 11};
    verse = {RowBits({2, 6, 10}), RowBits({0, 2, 4, 6, 8, 10}), RowBits({2, 3, 6, 10, 11})};
    chorus = {0xFFF, RowBits({0, 2, 4, 5, 6, 8, 10, 11})};
  } else if (t.groove == Groove::Drive) {
    band->kicks = {0, 6, 8};
    band->snares = {4, 12};
    extras = {3, 11, 14};
    ghosts = {7, 10, 15};
    // A driving song is fast: its hats keep to eighths with a sixteenth
    // here and there, so that the band does not turn into a wall of notes.
    verse = {RowBits({0, 2, 4, 6, 8, 10, 12, 14}), RowBits({0, 2, 4, 6, 8, 10, 12, 14, 15}),
             RowBits({2, 3, 6, 10, 11, 14})};
    chorus = {RowBits({0, 2, 4, 6, 7, 8, 10, 12, 14, 15}), RowBits({0, 2, 3, 4, 6, 8, 10, 11, 12, 14})};
  } else if (t.groove == Groove::Halftime) {
    band->kicks = {0, 6};
    band->snares = {8};
    extras = {3, 10, 11, 14};
    ghosts = {5, 13, 15};
    verse = {RowBits({2, 6, 10, 14}), RowBits({0, 2, 4, 6, 8, 10, 12, 14}), RowBits({2, 6, 7, 10, 14, 15})};
    chorus = {0xFFFF, RowBits({0, 2, 4, 5, 6, 8, 10, 12, 13, 14})};
  } else if (t.tempo >= kFastTempo) {
    band->kicks = {0, 8};
    band->snares = {4, 12};
    extras = {3, 6, 10, 11, 14};
    ghosts = {7, 9, 15};
    verse = {RowBits({2, 6, 10, 14}), RowBits({0, 2, 4, 6, 8, 10, 12, 14}), RowBits({2, 6, 7, 10, 14, 15})};
    chorus = {RowBits({0, 2, 4, 5, 6, 8, 10, 12, 13, 14}), RowBits({0, 2, 4, 6, 8, 10, 11, 12, 14})};
  } else {
    band->kicks = {0, 8};
    band->snares = {4, 12};
    extras = {3, 6, 10, 11, 14};
    ghosts = {7, 9, 15};
    verse = {RowBits({2, 6, 10, 14}), RowBits({0, 2, 4, 6, 8, 10, 12, 14}), RowBits({2, 6, 7, 10, 14, 15}),
             RowBits({2, 3, 6, 10, 11, 14})};
    chorus = {0xFFFF, RowBits({0, 2, 4, 5, 6, 8, 10, 12, 13, 14})};
  }
  if (band->extraKick) band->kicks.push_back(extras[static_cast<size_t>(rng.below(static_cast<int>(extras.size())))]);
  const int ghost = ghosts[static_cast<size_t>(rng.below(static_cast<int>(ghosts.size())))];
  const bool free = std::find(band->kicks.begin(), band->kicks.end(), ghost) == band->kicks.end();
  // A driving song past 150 beats a minute has no room for it.
  const bool crowded = t.groove == Groove::Drive && t.tempo >= 150;
  band->ghost = rng.chance(55) && free && !crowded ? ghost : -1;
  band->verseHats = verse[static_cast<size_t>(rng.below(static_cast<int>(verse.size())))];
  band->chorusHats = chorus[static_cast<size_t>(rng.below(static_cast<int>(chorus.size())))];
}

// One of the song's moves, with rows of its own: where it starts, and its
// hits (rows from the bar's start).
MoveShape MakeMove(Move move, Rng& rng, int bar) {
  MoveShape m;
  m.move = move;
  m.drumsFrom = m.hatsFrom = bar;
  auto pick = [&rng](std::initializer_list<int> rows) {
    return *(rows.begin() + rng.below(static_cast<int>(rows.size())));
  };
  switch (move) {
    case Move::Groove:
    case Move::Rise:
      break;
    case Move::Roll: {
      // Eighths growing into sixteenths from its middle, soft to full;
      // now and then a kick to start it or the toms to end it.
      const int from = bar == 12 ? pick({4, 6}) : pick({4, 8});
      m.drumsFrom = from;
      const int middle = (from + bar) / 2;
      for (int r = from; r < bar; ++r)
        if (r >= middle || (r - from) % 2 == 0)
          m.hits.push_back({r, kFillSnare, 20 + 30 * (r - from) / std::max(1, bar - 1 - from)});
      if (rng.chance(40)) m.hits.front().drum = kFillKick, m.hits.front().volume = 56;
      if (rng.chance(40)) {
        m.hits[m.hits.size() - 2].drum = 1;
        m.hits.back().drum = 2;
      }
      break;
    }
    case Move::Toms: {
      const int from = bar == 12 ? pick({6, 8}) : pick({8, 10, 12});
      m.drumsFrom = from;
      for (int r = from; r < bar; r += rng.chance(35) ? 1 : 2)
        m.hits.push_back({r, (r - from) * 3 / (bar - from), 38 + 8 * (r - from) / (bar - from)});
      if (rng.chance(30) && m.hits.back().row < bar - 1) m.hits.push_back({bar - 1, kFillSnare, 46});
      break;
    }
    case Move::Flams: {
      std::vector<int> mains;
      for (int r : {bar / 2, bar / 2 + 2, bar - 4, bar - 3, bar - 2, bar - 1})
        if (std::find(mains.begin(), mains.end(), r) == mains.end() && rng.chance(45)) mains.push_back(r);
      if (mains.size() < 2) mains = {bar - 4, bar - 2};
      std::sort(mains.begin(), mains.end());
      m.drumsFrom = mains.front() - 1;
      for (int r : mains) {
        if (std::find(mains.begin(), mains.end(), r - 1) == mains.end()) m.hits.push_back({r - 1, kFillSnare, 18});
        m.hits.push_back({r, kFillSnare, 46});
      }
      break;
    }
    case Move::Stop:
      m.drumsFrom = m.hatsFrom = bar == 12 ? pick({6, 8}) : pick({8, 10, 12});
      m.hits.push_back({m.drumsFrom, kFillKick, 58});
      break;
    case Move::Swell: {
      m.hatsFrom = bar == 12 ? pick({4, 6}) : pick({6, 8, 10});
      const bool sixteenths = rng.chance(40);
      for (int r = m.hatsFrom; r < bar; r += sixteenths && r >= bar - 4 ? 1 : 2)
        m.hits.push_back({r, kFillOpenHat, 10 + 24 * (r - m.hatsFrom) / std::max(1, bar - 1 - m.hatsFrom)});
      break;
    }
    case Move::Pickup:
      m.drumsFrom = m.hatsFrom = pick({bar - 4, bar - 2});
      break;
    case Move::Drop:
      m.drumsFrom = m.hatsFrom = pick({bar - 4, bar - 3, bar - 2, bar - 1});
      if (m.drumsFrom < bar - 1 && rng.chance(40)) m.hits.push_back({bar - 1, kFillSnare, 40});
      break;
  }
  return m;
}

// The song's vocabulary of moves: two ways into the chorus that sound apart
// (not both the groove running on), one for a chorus after a chorus, one
// into each other kind; and whether every chorus opens on a crash.
void MakeMoves(const SongText& t, Rng& rng, Band* band) {
  const int bar = kRowsPerBeat * t.meter;
  auto pick = [&rng](std::initializer_list<Move> moves) {
    return *(moves.begin() + rng.below(static_cast<int>(moves.size())));
  };
  auto quiet = [](Move m) { return m == Move::Groove || m == Move::Rise; };
  const std::initializer_list<Move> intoChorus = {Move::Roll,  Move::Toms,   Move::Flams, Move::Stop, Move::Swell,
                                                  Move::Pickup, Move::Drop, Move::Rise,  Move::Groove};
  const Move first = pick(intoChorus);
  Move second = pick(intoChorus);
  while (second == first || (quiet(first) && quiet(second))) second = pick(intoChorus);
  band->moves[kIntoChorus] = MakeMove(first, rng, bar);
  band->moves[kIntoChorusAgain] = MakeMove(second, rng, bar);
  band->moves[kChorusAfterChorus] =
      MakeMove(pick({Move::Toms, Move::Flams, Move::Drop, Move::Groove, Move::Swell, Move::Stop}), rng, bar);
  band->moves[kIntoVerse] =
      MakeMove(pick({Move::Toms, Move::Flams, Move::Drop, Move::Groove, Move::Pickup, Move::Rise}), rng, bar);
  band->moves[kIntoBreak] = MakeMove(pick({Move::Stop, Move::Drop, Move::Groove, Move::Toms, Move::Swell}), rng, bar);
  band->moves[kIntoOutro] = MakeMove(pick({Move::Toms, Move::Flams, Move::Stop, Move::Groove, Move::Roll}), rng, bar);
  band->crashChoruses = rng.chance(20);
}

}  // namespace

bool SameMove(const MoveShape& a, const MoveShape& b) {
  auto hits = [](const MoveShape& m) {
    std::vector<std::tuple<int, int, int>> h;
    for (const FillHit& x : m.hits) h.emplace_back(x.row, x.drum, x.volume);
    return h;
  };
  return a.move == b.move && a.drumsFrom == b.drumsFrom && a.hatsFrom == b.hatsFrom && hits(a) == hits(b);
}

int SameWay(const Band& band, int way) {
  for (int w = 0; w < way; ++w)
    if (SameMove(band.moves[w], band.moves[way])) return w;
  return way;
}

Band MakeBand(const SongText& t) {
  Band band;
  band.seed = t.seed;
  Rng rng(t.seed);
  MakeMotifs(t, &band);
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
  band.bassChorus = (band.bassVerse + 1 + rng.below(styles - 1)) % styles;
  band.sequenceRise = rng.chance(60) ? 2 : -2;
  band.extraKick = rng.chance(50);
  band.breakHalves = rng.chance(50);
  // The groove and the moves from a stream of their own, so that the seed's
  // other choices stay as they were.
  Rng moves(t.seed ^ 0x2545F491u);
  moves.next();
  MakeGroove(t, moves, &band);
  MakeMoves(t, moves, &band);
  return band;
}

// The bass locks with the kick: where the kick strikes and the bass neither
// strikes nor lets go, it strikes the bar's bass note with it.
void LockBassToKick(Context& c, int bassCh, int drumsCh) {
  const int kick = c.band.instrument[kKick];
  for (int row = 0; row < c.p.rows; ++row) {
    const ScoreCell& drum = c.p.at(row, drumsCh);
    ScoreCell& cell = c.p.at(row, bassCh);
    if (drum.note < 0 || drum.instrument != kick || cell.note != kNoNote || CalmBass(c, row / c.rowsPerBar)) continue;
    cell.note = BassOf(c.ChordAtRow(row));
    cell.instrument = c.band.instrument[static_cast<int>(Role::Bass)];
    cell.volume = kBassVolume;
  }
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
      case Role::Drums: WriteDrums(c, i, !HasRole(t, Role::Hats)); break;
      case Role::Hats: WriteHats(c, i); break;
    }
  }
  if (c.Channel(Role::Bass) >= 0 && c.Channel(Role::Drums) >= 0)
    LockBassToKick(c, c.Channel(Role::Bass), c.Channel(Role::Drums));
  if (plan.finalChorus && kind == SectionKind::Chorus && CounterChannel(c) >= 0)
    WriteCounterLine(c, CounterChannel(c), lead);
  if (kind == SectionKind::Outro && plan.lastPart) FadeOut(c);
  // A lifted section is its key's patterns moved up, drums aside.
  for (int row = 0; row < p.rows && plan.section->lift; ++row)
    for (size_t ch = 0; ch < t.channels.size(); ++ch) {
      ScoreCell& cell = p.at(row, static_cast<int>(ch));
      if (cell.note >= 0 && t.channels[ch] != Role::Drums && t.channels[ch] != Role::Hats)
        cell.note += plan.section->lift;
    }
  return p;
}
