#include "tools/music/score/motifs.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rhythms in rows (a beat is four); a negative length is a rest. A hook's
// bar has a short note or two early on, so that its rhythm is its own; a
// two-bar hook goes on with one of the tails; the verse's second cell and
// the chorus's answer flow more evenly.
const std::vector<std::vector<int>> kHooks4 = {
    {3, 3, 2, 4, 4}, {2, 2, 4, 2, 6}, {4, 2, 2, 6, 2}, {6, 2, 4, 4},     {2, 4, 2, 4, 4},
    {3, 3, 4, 2, 4}, {6, 2, 2, 2, 4}, {2, 2, 2, 2, 8}, {-2, 2, 4, 2, 6}, {3, 3, 3, 3, 4}};
const std::vector<std::vector<int>> kHooks3 = {{6, 2, 4},    {3, 3, 2, 4}, {2, 2, 4, 4},
                                               {2, 4, 2, 4}, {3, 3, 6},    {-2, 2, 4, 4}};
const std::vector<std::vector<int>> kTails4 = {{4, 4, 8}, {6, 2, 8}, {2, 2, 4, 8}, {4, 12}};
const std::vector<std::vector<int>> kTails3 = {{4, 8}, {6, 6}, {2, 2, 8}};
const std::vector<std::vector<int>> kFlowing4 = {{4, 2, 2, 4, 4}, {2, 2, 2, 2, 4, 4}, {4, 4, 2, 2, 4},
                                                 {2, 2, 4, 4, 4}, {4, 2, 2, 2, 2, 4}, {8, 4, 4},
                                                 {4, 4, 8},       {6, 2, 8}};
const std::vector<std::vector<int>> kFlowing3 = {{4, 2, 2, 4}, {2, 2, 4, 4}, {2, 2, 2, 2, 4},
                                                 {4, 4, 2, 2}, {8, 4},       {4, 4, 4}};

int Pick(Rng& rng, const std::vector<std::vector<int>>& table) {
  return rng.below(static_cast<int>(table.size()));
}

// Climbs by step to a peak, the last step there perhaps a leap, and falls
// back by steps and thirds; the peak has a note after it to step back.
std::vector<int> HookContour(Rng& rng, int notes, int peakBefore) {
  std::vector<int> c(static_cast<size_t>(notes), 0);
  if (notes < 2) return c;
  const int peak = 1 + rng.below(std::max(1, std::min(peakBefore, notes - 1) - 1));
  const int height = std::max(peak, 2 + rng.below(3));
  const bool dip = peak >= 3 && rng.chance(40);  // a neighbour below first
  for (int j = 1; j < peak; ++j) c[j] = dip ? j - 2 : j;
  c[peak] = height;
  for (int j = peak + 1; j < notes; ++j) c[j] = c[j - 1] + (c[j - 1] <= -2 ? 1 : rng.chance(25) ? -2 : -1);
  return c;
}

// Leans on the note a step above where it starts (an appoggiatura when it
// falls on the beat) and falls from there by steps, turning back up after a
// fifth.
std::vector<int> FallingContour(int notes) {
  std::vector<int> c(static_cast<size_t>(notes), 1);
  for (int j = 1; j < notes; ++j) c[j] = c[j - 1] + (c[j - 1] <= -3 ? 1 : -1);
  return c;
}

// The hook's first bar with every short note merged into the one after it,
// moving the way the hook moves but only ever by step: the verse's calmer
// cousin of the hook.
Motif Calmer(const Motif& hook, int rowsPerBar) {
  Motif m;
  int row = 0, degree = 0;
  size_t k = 0;
  for (size_t i = 0; i < hook.lengths.size() && row < rowsPerBar; ++i) {
    int length = hook.lengths[i];
    if (length < 0) {
      m.lengths.push_back(length);
      row -= length;
      continue;
    }
    if (k > 0) degree += (hook.contour[k] > hook.contour[k - 1]) - (hook.contour[k] < hook.contour[k - 1]);
    ++k;
    while (length < kRowsPerBeat && i + 1 < hook.lengths.size() && hook.lengths[i + 1] > 0 &&
           row + length < rowsPerBar) {
      length += hook.lengths[++i];
      ++k;
    }
    m.lengths.push_back(length);
    m.contour.push_back(degree);
    row += length;
  }
  return m;
}

}  // namespace

int NoteCount(const std::vector<int>& lengths) {
  return static_cast<int>(std::count_if(lengths.begin(), lengths.end(), [](int l) { return l > 0; }));
}

Motif FirstBar(const Motif& m, int rowsPerBar) {
  Motif first;
  int row = 0;
  size_t k = 0;
  for (int length : m.lengths) {
    if (row >= rowsPerBar) break;
    first.lengths.push_back(length);
    if (length > 0) first.contour.push_back(m.contour[k++]);
    row += std::abs(length);
  }
  return first;
}

Motif ChangedEnding(Motif m) {
  const size_t n = m.contour.size();
  if (n >= 2) {
    const int fall = m.contour[n - 1] - m.contour[n - 2];
    m.contour[n - 1] = m.contour[n - 2] + (fall <= 0 ? 1 : -1);
  }
  return m;
}

Motif Inverted(Motif m) {
  for (int& d : m.contour) d = -d;
  return m;
}

void MakeMotifs(const SongText& t, Band* band) {
  Rng rng(t.seed ^ 0x4D656C6Fu);
  const bool three = t.meter == 3;
  const int rowsPerBar = kRowsPerBeat * t.meter;
  const std::vector<std::vector<int>>& hooks = three ? kHooks3 : kHooks4;
  const std::vector<std::vector<int>>& tails = three ? kTails3 : kTails4;
  const std::vector<std::vector<int>>& flowing = three ? kFlowing3 : kFlowing4;
  Motif& hook = band->hook;
  hook.lengths = hooks[Pick(rng, hooks)];
  const int firstBar = NoteCount(hook.lengths);
  hook.bars = rng.chance(35) ? 2 : 1;
  if (hook.bars == 2) {
    const std::vector<int>& tail = tails[Pick(rng, tails)];
    hook.lengths.insert(hook.lengths.end(), tail.begin(), tail.end());
  }
  hook.contour = HookContour(rng, NoteCount(hook.lengths), firstBar);
  band->answer.lengths = flowing[Pick(rng, flowing)];
  band->answer.contour = FallingContour(NoteCount(band->answer.lengths));
  band->verseA = Calmer(hook, rowsPerBar);
  do {
    band->verseB.lengths = flowing[Pick(rng, flowing)];
  } while (band->verseB.lengths == band->verseA.lengths);
  band->verseB.contour = FallingContour(NoteCount(band->verseB.lengths));
}
