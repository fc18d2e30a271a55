// The arrangement, laid over the patterns the parts wrote: who plays in
// each section and how loud, and accents by place in the bar. Parts enter
// and drop out at phrase boundaries, as the song's seed chooses once for the
// whole song (its line-up), so that sections of one kind sound alike and
// the songs do not share one template:
//
//   section  parts                                        level
//   intro    builds: the lead (and its echo) with one     0.85
//            part, the others joining one at a time
//            (chords, bass, beat and the rest in an
//            order of the song's own), the first from
//            the first row
//   verse    the band without harmony, with one chord     0.77
//            part, without a colour part the chorus
//            keeps (the echo, the hats or the drops;
//            where that would leave the chorus no part
//            but the echo to add, the hats or drops,
//            else the chord part);
//            in the first verse one part (the bass or
//            the chords) waits for the fifth bar; before
//            a roll into the chorus the hats drop for
//            four bars; its pad and echo further back
//   chorus   the whole band, the loudest; one part        1.25
//            (echo, harmony, drops or the chord part
//            the verse leaves out) joins at the fifth
//            bar, in the last chorus from the first
//   break    the lead and its echo over one chord part;   0.95
//            the drums come back in the last bar to
//            lead out of it
//   outro    as the verse, so that a song turning back    0.77
//            to its verse stays level
//
// The rhythm parts (bass, arpeggio, drums) accent the bar's downbeat, then
// its beats, its eighths, and leave the notes between as ghost notes; the
// hats keep the groove's own lift on the off-beat eighths and ghost only the
// sixteenths between them. A roll or a swell into the next section keeps its
// crescendo; a rise swells the whole band through the section's last bar, and
// a stop leaves the lead and its echo alone after the band's hit.
// Like the parts, the arrangement depends only on the pattern's plan: its
// section, its place in it and its variant.
#pragma once

#include <vector>

#include "tools/music/score/parts.h"
#include "tools/music/score/score.h"
#include "tools/music/song/song_text.h"

// A set of roles, one bit each.
using Roles = unsigned;
constexpr Roles RoleBit(Role role) { return 1u << static_cast<unsigned>(role); }

// Who plays where in one song, chosen from its seed among the parts its
// channels have.
struct LineUp {
  std::vector<Role> introSteps;  // the intro brings these in one at a time, the lead and echo from its start
  Roles verseRests = 0;          // what every verse (and the outro) leaves to the chorus
  Roles firstVerseLate = 0;      // what joins the first verse after the intro at its fifth bar
  Roles beforeChorus = 0;        // what drops for the last four bars before a chorus
  Roles chorusLate = 0;          // what joins the chorus at its fifth bar (the last chorus: its first)
  Roles breakParts = 0;          // who plays in a break (the drums' last bar aside)
};

LineUp SongLineUp(const SongText& song);

// Whether the role plays in the given bar (0..3) of the planned pattern.
bool RolePlays(const LineUp& lineUp, const PatternPlan& plan, Role role, int bar);

// The section's level: the factor its note volumes take (up to the volume
// column's top).
double SectionLevel(SectionKind kind);

// What the role's notes take on top of the section's level: the verse
// (and the outro, like it) keeps its pad and echo back, the chorus its kick,
// snare and bass.
double RoleLevel(SectionKind kind, Role role);

// The accent of a note struck at `row` of a bar of rowsPerBar rows, a beat
// being rowsPerBeat rows: 1 on the downbeat, down to the ghost notes'.
double Accent(int row, int rowsPerBar, int rowsPerBeat);
// The hats' accent: 1 on every eighth, the ghost notes' between.
double HatAccent(int row, int rowsPerBeat);

// Silences the parts that rest (a crash opening the section rings on where
// the hats rest) and scales every struck note's volume (the
// instrument's own volume where the cell sets none) by the section's level
// and, for the rhythm parts, its accent. In a song that swings, the notes
// struck on the off-beat sixteenths (odd rows) come the song's swing in
// ticks late (a note delay) where their cell has no other effect.
void ArrangePattern(const SongText& song, const Band& band, const PatternPlan& plan,
                    const std::vector<ChipInstrument>& instruments, ScorePattern* pattern);
