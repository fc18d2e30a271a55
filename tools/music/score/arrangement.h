// The arrangement, laid over the patterns the parts wrote: which parts play
// in each section and how loud, and accents by place in the bar.
//
//   section  parts                                   level
//   intro    first half: no kick, snare or pad;      0.85
//            second half: the whole band
//   verse    the band without harmony, and without    0.85
//            the pad where an arpeggio carries the
//            chords; its pad and echo further back
//   chorus   the whole band, the loudest              1.15
//   break    the lead (with its echo) over the pad,   0.95
//            or the arpeggio without one; the drums
//            come back in the last bar for the fill
//   outro    as the verse, so that a song turning     0.85
//            back to its verse stays level
//
// The rhythm parts (bass, arpeggio, drums) accent the bar's downbeat, then
// its beats, its eighths, and leave the notes between as ghost notes; the
// hats keep the groove's own lift on the off-beat eighths and ghost only the
// sixteenths between them. The drums' roll and the arpeggio's climb into a
// chorus keep their crescendo.
// Like the parts, the arrangement depends only on the pattern's section, its
// place in it and its variant.
#pragma once

#include <vector>

#include "tools/music/score/parts.h"
#include "tools/music/score/score.h"
#include "tools/music/song/song_text.h"

// Whether the role plays in the given bar (0..3) of the planned pattern.
bool RolePlays(const SongText& song, const PatternPlan& plan, Role role, int bar);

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

// Silences the parts that rest and scales every struck note's volume (the
// instrument's own volume where the cell sets none) by the section's level
// and, for the rhythm parts, its accent. In a song that swings, the notes
// struck on the off-beat sixteenths (odd rows) come the song's swing in
// ticks late (a note delay) where their cell has no other effect.
void ArrangePattern(const SongText& song, const PatternPlan& plan, const std::vector<ChipInstrument>& instruments,
                    ScorePattern* pattern);
