#include "tools/music/score/arrangement.h"

#include <algorithm>
#include <cmath>

#include "tools/music/score/form.h"

namespace {

constexpr double kGhost = 0.68;
// The verse's echo and pad stay further back than the rest of it.
constexpr double kVersePad = 0.75, kVerseEcho = 0.8;
// The chorus's kick and snare stay as loud as the intro's, and its bass
// grows less than the rest: they would add more peak than loudness.
constexpr double kChorusDrums = 0.82, kChorusBass = 0.9;

bool IsRhythmPart(Role role) { return role == Role::Bass || role == Role::Arp || role == Role::Drums; }

// The first bar of the plan's pattern counted from the section's start, and
// the section's length in bars.
int SectionBar(const PatternPlan& plan, int bar) { return plan.part * kBarsPerPattern + bar; }
int SectionBars(const PatternPlan& plan) { return static_cast<int>(plan.section->chords.size()); }

}  // namespace

double RoleLevel(SectionKind kind, Role role) {
  if (kind == SectionKind::Chorus && role == Role::Drums) return kChorusDrums;
  if (kind == SectionKind::Chorus && role == Role::Bass) return kChorusBass;
  if (kind != SectionKind::Verse && kind != SectionKind::Outro) return 1.0;
  if (role == Role::Pad) return kVersePad;
  if (role == Role::Echo) return kVerseEcho;
  return 1.0;
}

bool RolePlays(const SongText& song, const PatternPlan& plan, Role role, int bar) {
  switch (plan.section->kind) {
    case SectionKind::Intro:
      // The intro builds: the beat and the pad join halfway.
      if (role == Role::Drums || role == Role::Pad)
        return SectionBar(plan, bar) * 2 >= SectionBars(plan);
      return true;
    case SectionKind::Verse:
    case SectionKind::Outro:
      // The pad waits for the chorus where an arpeggio carries the chords.
      if (role == Role::Pad) return !HasRole(song, Role::Arp);
      return role != Role::Harmony;
    case SectionKind::Chorus:
      return true;
    case SectionKind::Break: {
      // Stripped to the melody and one chord part; the drums' fill in the
      // section's last bar leads out of it.
      if (role == Role::Lead || role == Role::Echo) return true;
      if (role == Role::Pad) return true;
      if (role == Role::Arp) return !HasRole(song, Role::Pad);
      if (role == Role::Drums) return plan.lastPart && bar == kBarsPerPattern - 1;
      return false;
    }
  }
  return true;
}

double SectionLevel(SectionKind kind) {
  switch (kind) {
    case SectionKind::Intro: return 0.85;
    case SectionKind::Verse: return 0.85;
    case SectionKind::Chorus: return 1.15;
    case SectionKind::Break: return 0.95;
    case SectionKind::Outro: return 0.85;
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

void ArrangePattern(const SongText& song, const PatternPlan& plan, const std::vector<ChipInstrument>& instruments,
                    ScorePattern* pattern) {
  const int rowsPerBar = pattern->rows / kBarsPerPattern;
  const double level = SectionLevel(plan.section->kind);
  for (int ch = 0; ch < pattern->channels && ch < static_cast<int>(song.channels.size()); ++ch) {
    const Role role = song.channels[static_cast<size_t>(ch)];
    bool playing = true;  // in the bar before
    for (int row = 0; row < pattern->rows; ++row) {
      const int bar = row / rowsPerBar;
      ScoreCell& cell = pattern->at(row, ch);
      if (!RolePlays(song, plan, role, bar)) {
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
      // The roll into a chorus keeps its crescendo.
      const bool buildUp = plan.intoChorus && bar == kBarsPerPattern - 1 && role != Role::Bass;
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
