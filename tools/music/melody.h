// The melodic parts: the lead's motifs and long tones, the harmony a third
// under it, and the echo behind it.
#pragma once

#include <vector>

#include "tools/music/pattern_context.h"

// A motif of one bar for the meter, with another rhythm than `avoid`'s.
Motif MakeMotif(Rng& rng, int meter, const Motif* avoid);

// The lead's line for the pattern: nothing in the intro, long tones in the
// break, the section's two motifs elsewhere.
std::vector<Note> LeadLine(Context& c);
// Writes the lead's line into its channel with its effects: vibrato on long
// notes, glides, clipped notes before rests, falls, swells and the last fade.
void WriteLead(Context& c, int channel, const std::vector<Note>& lead);
// The chorus doubles the lead a third lower; elsewhere the channel is let go.
void WriteHarmony(Context& c, int channel, const std::vector<Note>& lead);
// The lead's channel again, echoDelay rows later and quieter.
void WriteEcho(Context& c, int from, int to);
