// The countermelody the last chorus adds under the lead: long notes, one on
// each strong beat (every half bar, every bar in a waltz), each a tone of
// the chord sounding there, moving against the lead (down where it rises, up
// where it falls) by the nearest chord tone, and kept under it.
#pragma once

#include <vector>

#include "tools/music/score/pattern_context.h"
#include "tools/music/song/music_theory.h"

// The line for a pattern of chords.size() bars of rowsPerBar rows, within
// low..high (an octave or more apart). `late`, when given, holds each bar's
// chord from its change row on (the same chord where the bar keeps one).
std::vector<Note> CounterLine(const std::vector<Note>& lead, const std::vector<Chord>& chords, int rowsPerBar,
                              int low, int high, const std::vector<Chord>& late = {});

// The lead's pitch sounding at `row` (its last note struck at or before it),
// or kNoNote before its first note or in a rest.
int SoundingPitch(const std::vector<Note>& lead, int row);
