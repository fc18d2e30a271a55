// What the band's parts share while one pattern is composed: the song, the
// seed's decisions, the pattern being filled, a random stream of its own and
// the chords of its four bars.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/music/composer.h"
#include "tools/music/parts.h"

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

  const Chord& ChordAt(int bar) const {
    const std::vector<Chord>& c = plan.section->chords;
    return c[(plan.part * kBarsPerPattern + bar) % c.size()];
  }
  SectionKind Kind() const { return plan.section->kind; }
  int Channel(Role r) const {
    for (size_t i = 0; i < t.channels.size(); ++i)
      if (t.channels[i] == r) return static_cast<int>(i);
    return -1;
  }
  bool Closing(int bar) const {
    return Kind() == SectionKind::Outro && plan.lastPart && bar == kBarsPerPattern - 1;
  }
};
