// What the band's parts share while one pattern is composed: the song, the
// seed's decisions, the pattern being filled, a random stream of its own and
// the chords of its four bars (two in a bar that changes at its third beat).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/music/score/bars.h"
#include "tools/music/score/parts.h"

// xorshift32.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed * 2654435761u ^ 0x5BD1E995u) {
    if (state == 0) state = 1;
  }
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
};

inline int Wrap(int pc) { return ((pc % 12) + 12) % 12; }

// The index of the pitch in v nearest to `pitch` (the first on a tie); v is
// never empty: every range the parts use spans an octave.
inline int NearestIndex(const std::vector<int>& v, int pitch) {
  int best = 0;
  for (size_t i = 1; i < v.size(); ++i)
    if (std::abs(v[i] - pitch) < std::abs(v[best] - pitch)) best = static_cast<int>(i);
  return best;
}

inline int NearestOf(const std::vector<int>& v, int pitch) { return v[NearestIndex(v, pitch)]; }

// A note of a melodic line, or a rest.
struct Note {
  int row;
  int length;
  int pitch;                // kNoNote for a rest
  int slideFrom = kNoNote;  // glides here from this pitch (tone portamento)
  bool swell = false;       // starts soft and slides up
  bool fade = false;        // slides down to silence
};

struct Context {
  const SongText& t;
  const Band& band;
  const PatternPlan& plan;
  ScorePattern& p;
  Rng& rng;
  int rowsPerBar;

  // The chord a bar starts on.
  const Chord& ChordAt(int bar) const {
    const std::vector<Chord>& c = plan.section->chords;
    return c[(plan.part * kBarsPerPattern + bar) % c.size()];
  }
  // The chord sounding at a row of the pattern: a bar with two chords
  // changes at kChangeRow.
  const Chord& ChordAtRow(int row) const {
    const int bar = row / rowsPerBar;
    const std::vector<Chord>& late = plan.section->late;
    if (row % rowsPerBar < kChangeRow || late.empty()) return ChordAt(bar);
    return late[(plan.part * kBarsPerPattern + bar) % late.size()];
  }
  // Whether the bar changes chord at kChangeRow.
  bool Changes(int bar) const { return ChordAtRow(bar * rowsPerBar + kChangeRow).text != ChordAt(bar).text; }
  // The row where the chord after the one at `row` starts.
  int NextChange(int row) const {
    const int bar = row / rowsPerBar;
    return Changes(bar) && row % rowsPerBar < kChangeRow ? bar * rowsPerBar + kChangeRow : (bar + 1) * rowsPerBar;
  }
  SectionKind Kind() const { return plan.section->kind; }
  int Channel(Role r) const {
    for (size_t i = 0; i < t.channels.size(); ++i)
      if (t.channels[i] == r) return static_cast<int>(i);
    return -1;
  }
  // Whether the pattern ends its section and leads into the next with one of
  // the song's moves (with the given one).
  bool Leads() const { return plan.lastPart && plan.way >= 0 && plan.way < kWays; }
  bool LeadsWith(Move move) const { return Leads() && band.moves[plan.way].move == move; }
  bool Closing(int bar) const {
    return Kind() == SectionKind::Outro && plan.lastPart && bar == kBarsPerPattern - 1;
  }
};
