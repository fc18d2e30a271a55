// The melodic parts: the lead's phrases (the chorus's hook, the verse's
// calmer cells, cadences), the harmony a third under it, and the echo.
#pragma once

#include <vector>

#include "tools/music/score/motifs.h"
#include "tools/music/score/pattern_context.h"

// The lead's highest note for its sound: C6, lower for a saw or a narrow
// pulse, lower still with its edge kept whole.
int LeadCeiling(const Sound& lead);

// Whether the pattern's phrase ends on a full cadence (home, held on a
// strong beat) rather than a half one: every second phrase of a section
// answers the one before, and a section closes on one, except the intro,
// which leads on into the song.
bool EndsOnFullCadence(SectionKind kind, int part, bool lastPart);

// The lead's line for the pattern: a four-bar phrase that climbs to its top
// and falls to a cadence (in the intro after a bar's rest), or long tones in
// the break. Every note off the chord moves on by step, and a leap is
// answered by a step back. Each time round a section varies its phrases,
// and a note now and then anticipates the bar line, tied across it.
std::vector<Note> LeadLine(Context& c);
// Writes the lead's line into its channel with its effects: vibrato on long
// notes, glides, clipped notes before rests, falls, swells and the last fade.
void WriteLead(Context& c, int channel, const std::vector<Note>& lead);
// The chorus doubles the lead a third lower; elsewhere the channel is let go.
void WriteHarmony(Context& c, int channel, const std::vector<Note>& lead);
// The lead's channel again, echoDelay rows later and quieter.
void WriteEcho(Context& c, int from, int to);
