#include "tools/music/score/arrangement.h"

#include <algorithm>
#include <cmath>

#include "tools/music/score/bars.h"
#include "tools/music/score/pattern_context.h"

namespace {

constexpr double kGhost = 0.68;
// The verse's echo and pad stay further back than the rest of it.
constexpr double kVersePad = 0.75, kVerseEcho = 0.8;
// The chorus's kick and snare stay as loud as the intro's, and its bass
// grows less than the rest: they would add more peak than loudness.
constexpr double kChorusDrums = 0.82, kChorusBass = 0.9;

bool IsRhythmPart(Role role) { return role == Role::Bass || role == Role::Arp || role == Role::Drums; }

// The bar of the plan's pattern counted from the section's start, and the
// section's length in bars. The turnaround stands for the first four bars
// of the section the song loops back to.
int SectionBar(const PatternPlan& plan, int bar) { return (plan.turnaround ? 0 : plan.part) * kBarsPerPattern + bar; }
int SectionBars(const PatternPlan& plan) { return static_cast<int>(plan.section->chords.size()); }

// Whether the bar lies in the section's second phrase or later; a section
// of one phrase counts as there from its start. The turnaround stands for
// the first phrase of a verse the song loops to (so a part that waits for
// the verse's second phrase waits across the loop), and for a chorus as a
// whole: a chorus opens with its crash and its hook, and the full line-up
// before the loop meets it at the level it starts with.
bool SecondPhrase(const PatternPlan& plan, int bar) {
  if (plan.turnaround) return plan.section->kind != SectionKind::Verse;
  return SectionBars(plan) <= kBarsPerPattern || SectionBar(plan, bar) >= kBarsPerPattern;
}

bool In(Roles roles, Role role) { return (roles & RoleBit(role)) != 0; }

// The roles of `from` that the song has, in that order.
std::vector<Role> Present(const SongText& song, std::initializer_list<Role> from) {
  std::vector<Role> out;
  for (Role r : from)
    if (HasRole(song, r)) out.push_back(r);
  return out;
}

Role Pick(Rng& rng, const std::vector<Role>& from) { return from[static_cast<size_t>(rng.below(static_cast<int>(from.size())))]; }

}  // namespace

LineUp SongLineUp(const SongText& song) {
  LineUp l;
  // A stream of its own, so that the line-up leaves the seed's other
  // choices as they were.
  Rng rng(song.seed ^ 0x6C8E9CF5u);
  rng.next();
  const bool arp = HasRole(song, Role::Arp), pad = HasRole(song, Role::Pad);
  // The verse carries its chords on one part: the arpeggio, or the pad
  // where there is no arpeggio or the seed prefers it; the other waits for
  // the chorus.
  const bool padVerse = pad && (!arp || rng.chance(35));
  const Role chords = padVerse ? Role::Pad : Role::Arp;
  l.verseRests = RoleBit(Role::Harmony);
  if (arp && pad) l.verseRests |= RoleBit(padVerse ? Role::Arp : Role::Pad);
  // One colour part the verse leaves to the chorus. A song of more
  // choruses than verses with one colour part keeps it for the chorus's
  // answering phrase as well (below).
  const std::vector<Role> colours = Present(song, {Role::Echo, Role::Hats, Role::Drops});
  const long choruses = std::count_if(song.play.begin(), song.play.end(),
                                      [&](int s) { return song.sections[s].kind == SectionKind::Chorus; });
  const long verses = std::count_if(song.play.begin(), song.play.end(),
                                    [&](int s) { return song.sections[s].kind == SectionKind::Verse; });
  const bool chorusColour = colours.size() == 1 && colours[0] != Role::Hats && choruses > verses;
  Role verseColour = Role::Lead;
  if (!colours.empty()) verseColour = Pick(rng, colours);
  // The chorus brings a part of its own besides the lead's echo: where the
  // verse would rest no other, it rests the hats or the drops instead of the
  // echo, and a band with neither plays its verse without its chords, the
  // lead over the bass and the beat.
  const bool restsAnother = HasRole(song, Role::Harmony) || (arp && pad);
  if (!restsAnother && verseColour == Role::Echo)
    for (Role r : colours)
      if (r != Role::Echo) {
        verseColour = r;
        break;
      }
  const bool chordsRest = !restsAnother && (colours.empty() || verseColour == Role::Echo) && HasRole(song, chords);
  if (!colours.empty()) l.verseRests |= RoleBit(verseColour);
  if (chordsRest) l.verseRests |= RoleBit(chords);
  // The first verse after the intro lets its bass, or its chords, come in
  // with its second phrase (a verse without its chords keeps its bass).
  const Role entering = HasRole(song, chords) && rng.chance(40) ? chords : Role::Bass;
  if (HasRole(song, entering) && !chordsRest) l.firstVerseLate = RoleBit(entering);
  // Before a chorus the hats drop out, or (without hats of their own) the
  // arpeggio holds back until its climb.
  if (HasRole(song, Role::Hats) && verseColour != Role::Hats) {
    l.beforeChorus = RoleBit(Role::Hats);
  } else if (chords == Role::Arp && HasRole(song, Role::Arp) && !In(l.verseRests, Role::Arp)) {
    l.beforeChorus = RoleBit(Role::Arp);
  }
  // The chorus opens its second phrase with a part of its own, another than
  // the one the verse left out; a band whose only colour part waits for the
  // chorus plays it from the chorus's first bar.
  std::vector<Role> lifts = Present(song, {Role::Echo, Role::Harmony, Role::Drops});
  if (padVerse && arp) lifts.push_back(Role::Arp);
  if (!padVerse && pad) lifts.push_back(Role::Pad);
  lifts.erase(std::remove(lifts.begin(), lifts.end(), verseColour), lifts.end());
  if (!lifts.empty()) {
    l.chorusLate = RoleBit(Pick(rng, lifts));
  } else if (colours.empty() && HasRole(song, chords)) {
    // A band of four lets its chords answer the hook, lifted an octave.
    l.chorusLate = RoleBit(chords);
  }
  if (chorusColour) l.chorusLate = RoleBit(colours[0]);
  // The break strips the band in a way of the song's own (a stream of its
  // own, so that the choices above stay as they were): the lead and its echo
  // over one chord part (the pad where there is one), the lead over the bass
  // and one chord part, the lead over both chord parts, or the lead over the
  // bass and the beat with no chords at all.
  Rng breaks(song.seed ^ 0x1B873593u);
  breaks.next();
  const Role held = pad ? Role::Pad : Role::Arp;
  switch (breaks.below(4)) {
    case 0: l.breakParts = RoleBit(Role::Lead) | RoleBit(Role::Echo) | RoleBit(held); break;
    case 1: l.breakParts = RoleBit(Role::Lead) | RoleBit(Role::Bass) | RoleBit(held); break;
    case 2: l.breakParts = RoleBit(Role::Lead) | RoleBit(Role::Echo) | RoleBit(Role::Arp) | RoleBit(Role::Pad); break;
    default:
      l.breakParts = RoleBit(Role::Lead) | RoleBit(Role::Bass) | RoleBit(Role::Drums) | RoleBit(Role::Drops);
      break;
  }
  // A break without a chord part the song has keeps the one it has.
  if (!(l.breakParts & (RoleBit(Role::Pad) | RoleBit(Role::Arp))) && !HasRole(song, Role::Drums))
    l.breakParts |= RoleBit(held);
  // The intro's build: chords first, or the beat first, or the bass under
  // the chords; the hats, drops and the second chord part last.
  int order = rng.below(3);
  const Role firstChords = pad && !arp ? Role::Pad : arp ? Role::Arp : Role::Pad;
  // The song is heard from its first row: a pad that swells in leaves the
  // first step to the beat.
  if (firstChords == Role::Pad && song.sounds[static_cast<int>(Role::Pad)].shape == Shape::Swell) order = 1;
  std::vector<Role> steps;
  if (order == 0) steps = {firstChords, Role::Bass, Role::Drums};
  if (order == 1) steps = {Role::Drums, Role::Bass, firstChords};
  if (order == 2) steps = {firstChords, Role::Drums, Role::Bass};
  for (Role r : {Role::Hats, Role::Drops, Role::Pad})
    if (std::find(steps.begin(), steps.end(), r) == steps.end()) steps.push_back(r);
  for (Role r : steps)
    if (HasRole(song, r)) l.introSteps.push_back(r);
  return l;
}

double RoleLevel(SectionKind kind, Role role) {
  if (kind == SectionKind::Chorus && role == Role::Drums) return kChorusDrums;
  if (kind == SectionKind::Chorus && role == Role::Bass) return kChorusBass;
  if (kind != SectionKind::Verse && kind != SectionKind::Outro) return 1.0;
  if (role == Role::Pad) return kVersePad;
  if (role == Role::Echo) return kVerseEcho;
  return 1.0;
}

bool RolePlays(const LineUp& l, const PatternPlan& plan, Role role, int bar) {
  if (role == Role::Lead) return true;
  switch (plan.section->kind) {
    case SectionKind::Intro: {
      // The intro builds: one part at a time, evenly over its bars, the
      // last one in by its final bar.
      if (role == Role::Echo) return true;
      if (role == Role::Harmony) return false;
      const auto at = std::find(l.introSteps.begin(), l.introSteps.end(), role);
      if (at == l.introSteps.end()) return false;
      const int step = static_cast<int>(at - l.introSteps.begin());
      const int steps = static_cast<int>(l.introSteps.size());
      const int bars = SectionBars(plan);
      // Step k of n comes in at bar k * bars / n, rounded down to an even bar in longer intros.
      int from = step * bars / steps;
      if (bars >= 2 * kBarsPerPattern) from -= from % 2;
      return SectionBar(plan, bar) >= from;
    }
    case SectionKind::Verse:
    case SectionKind::Outro:
      if (In(l.verseRests, role)) return false;
      if (plan.firstVerse && In(l.firstVerseLate, role) && !SecondPhrase(plan, bar)) return false;
      // The last four bars before a chorus leave the part out, its climb
      // into the chorus aside.
      if (plan.intoChorus && In(l.beforeChorus, role))
        return role == Role::Arp && bar == kBarsPerPattern - 1;
      return true;
    case SectionKind::Chorus:
      if (In(l.chorusLate, role)) return plan.finalChorus || SecondPhrase(plan, bar);
      return true;
    case SectionKind::Break:
      // Stripped as the song strips it; where the drums rest, their last bar
      // leads out of it.
      if (role == Role::Drums) return In(l.breakParts, role) || (plan.lastPart && bar == kBarsPerPattern - 1);
      return In(l.breakParts, role);
  }
  return true;
}

double SectionLevel(SectionKind kind) {
  switch (kind) {
    case SectionKind::Intro: return 0.85;
    case SectionKind::Verse: return 0.77;
    case SectionKind::Chorus: return 1.25;
    case SectionKind::Break: return 0.95;
    case SectionKind::Outro: return 0.77;
  }
  return 1.0;
}

double Accent(int row, int rowsPerBar, int rowsPerBeat) {
  const int at = row % rowsPerBar;
  if (at == 0) return 1.0;
  if (at % rowsPerBeat == 0) return 0.92;
  if (at % (rowsPerBeat / 2) == 0) return 0.8;
  return kGhost;
}

double HatAccent(int row, int rowsPerBeat) { return row % (rowsPerBeat / 2) == 0 ? 1.0 : kGhost; }

void ArrangePattern(const SongText& song, const Band& band, const PatternPlan& plan,
                    const std::vector<ChipInstrument>& instruments, ScorePattern* pattern) {
  const LineUp lineUp = SongLineUp(song);
  const int rowsPerBar = pattern->rows / kBarsPerPattern;
  const double level = SectionLevel(plan.section->kind);
  const MoveShape* move = plan.lastPart && plan.way >= 0 && plan.way < kWays ? &band.moves[plan.way] : nullptr;
  const int lastBar = (kBarsPerPattern - 1) * rowsPerBar;
  // The parts that drop out before a chorus make room for a roll into it
  // and nothing else.
  PatternPlan rests = plan;
  rests.intoChorus = plan.intoChorus && move && move->move == Move::Roll;
  for (int ch = 0; ch < pattern->channels && ch < static_cast<int>(song.channels.size()); ++ch) {
    const Role role = song.channels[static_cast<size_t>(ch)];
    bool playing = true;  // in the bar before
    for (int row = 0; row < pattern->rows; ++row) {
      const int bar = row / rowsPerBar;
      ScoreCell& cell = pattern->at(row, ch);
      // A crash opening the section rings on the hats' channel even where
      // the hats themselves rest.
      const bool crash = role == Role::Hats && row == 0 && band.instrument[kCrash] &&
                         cell.instrument == band.instrument[kCrash];
      // The stop: the band's hit rings a row, then only the lead and its
      // echo sing on to the downbeat.
      const bool stopped = move && move->move == Move::Stop && row > lastBar + move->drumsFrom &&
                           role != Role::Lead && role != Role::Echo;
      if (stopped) {
        cell = ScoreCell();
        if (row == lastBar + move->drumsFrom + 2 && role != Role::Drums && role != Role::Hats) cell.note = kKeyOff;
        continue;
      }
      if (!RolePlays(lineUp, rests, role, bar) && !crash) {
        // A note left sounding from before is let go where the part rests.
        const bool first = row % rowsPerBar == 0 && (playing || row == 0);
        cell = ScoreCell();
        if (first) cell.note = kKeyOff;
        playing = false;
        continue;
      }
      if (row % rowsPerBar == 0) playing = true;
      if (cell.note < 0) continue;
      int volume = cell.volume;
      if (volume == kNoVolume) {
        const size_t index = static_cast<size_t>(cell.instrument - 1);
        volume = cell.instrument > 0 && index < instruments.size() ? instruments[index].volume : 64;
      }
      double gain = level * RoleLevel(plan.section->kind, role);
      // The rise: the whole band grows through the bar.
      if (move && move->move == Move::Rise && row >= lastBar)
        gain *= 0.6 + 0.4 * (row - lastBar) / static_cast<double>(rowsPerBar - 1);
      // A roll or a swell keeps its crescendo.
      const bool buildUp = move && (move->move == Move::Roll || move->move == Move::Swell) &&
                           bar == kBarsPerPattern - 1 && role != Role::Bass;
      if (IsRhythmPart(role) && !buildUp) gain *= Accent(row % rowsPerBar, rowsPerBar, kRowsPerBeat);
      if (role == Role::Hats) gain *= HatAccent(row, kRowsPerBeat);
      cell.volume = std::clamp(static_cast<int>(std::lround(volume * gain)), 1, 64);
      // The shuffle: a note on an off-beat sixteenth comes a tick or two
      // late, unless the cell's effect is taken.
      if (song.swing && row % 2 == 1 && cell.fx == Fx::None) {
        cell.fx = Fx::NoteDelay;
        cell.param = static_cast<uint8_t>(song.swing);
      }
    }
  }
}
