// The song's motifs, which the lead's phrases are made of, and the ways a
// phrase develops one.
#pragma once

#include <vector>

#include "tools/music/score/pattern_context.h"

// Picked by the song's seed: a hook of one or two bars with a rhythm of its
// own and a peak note, the bar that answers it, and the verse's two cells,
// the first grown from the hook with calmer notes.
void MakeMotifs(const SongText& song, Band* band);

// The notes of a rhythm, rests left out.
int NoteCount(const std::vector<int>& lengths);
// The motif's first bar.
Motif FirstBar(const Motif& m, int rowsPerBar);
// The same cell with its last note turned the other way: up where it fell.
Motif ChangedEnding(Motif m);
// The same cell upside down.
Motif Inverted(Motif m);
