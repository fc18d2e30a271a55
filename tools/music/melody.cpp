#include "tools/music/melody.h"

#include <algorithm>
#include <cstdlib>

#include "tools/music/music_theory.h"

namespace {

// Note volumes, 0..64: the lead on top, the echo under half of it.
constexpr int kLeadVolume = 44, kLeadAccent = 50;
constexpr int kEchoPercent = 45;
constexpr int kHarmonyVolume = 28;
// Volume slides: the break's long tones swell from soft over a few rows; the
// outro's last note fades out a step a tick.
constexpr int kSwellStart = 20, kSwellRows = 3;
constexpr uint8_t kSwellSlide = 0x20, kFadeSlide = 0x01;
// The lead's register: its home is the tonic nearest G above middle C.
constexpr int kLeadCentre = 67;
constexpr int kLeadBelow = 9, kLeadAbove = 10;

// Bar rhythms in rows (a beat is four); a negative length is a rest.
const std::vector<std::vector<int>> kRhythms4 = {
    {4, 4, 4, 4},     {6, 2, 4, 4},    {4, 2, 2, 8},    {2, 2, 4, 2, 2, 4}, {8, 4, 4},
    {4, 4, 8},        {3, 3, 2, 4, 4}, {6, 6, 4},       {2, 2, 2, 2, 4, 4}, {-4, 4, 4, 4},
    {4, -2, 2, 4, 4}, {12, 4},         {4, 4, 2, 2, 4}, {6, 2, 6, 2}};
const std::vector<std::vector<int>> kRhythms3 = {{4, 4, 4},    {6, 2, 4},    {8, 4},         {4, 2, 2, 4},
                                                 {2, 2, 4, 4}, {4, 8},       {-4, 4, 4},     {6, 6},
                                                 {3, 3, 2, 4}, {4, 4, 2, 2}, {2, 2, 2, 2, 4}};
// Scale steps from note to note: mostly seconds, now and then a leap.
constexpr int kSteps[] = {-2, -1, -1, -1, 1, 1, 1, 2, 0, 3, -3, 2, -2};

// The pitches of one bar: those a melody may use, the chord's and its roots.
struct BarScale {
  std::vector<int> pitches, chord, roots;
};

BarScale ScaleFor(const Key& key, const Chord& chord, int low, int high) {
  BarScale s;
  s.pitches = PitchesIn(MelodyClasses(key, chord), low, high);
  s.chord = PitchesIn(ChordClasses(chord), low, high);
  s.roots = PitchesIn({chord.root}, low, high);
  return s;
}

// Folds an index back into 0..n-1 as if the line bounced off the range's ends.
int Reflect(int i, int n) {
  if (n < 2) return 0;
  const int period = 2 * (n - 1);
  i = ((i % period) + period) % period;
  return i < n ? i : period - i;
}

// The chord tone for a note that stepped by `step` to `pitch`: the nearest
// one on the side it was moving to, and never the note before when it moved,
// so that snapping to the chord keeps the line's shape.
int ChordToneToward(const std::vector<int>& chord, int pitch, int step, int previous) {
  int best = NearestOf(chord, pitch);
  if (step > 0) {
    for (auto it = chord.rbegin(); it != chord.rend(); ++it)
      if (*it >= pitch && *it != previous) best = *it;
  } else if (step < 0) {
    for (int p : chord)
      if (p <= pitch && p != previous) best = p;
  }
  return best;
}

// Lays a motif into one bar from `start`, step by step along the bar's
// scale. Notes on a beat, and long ones, move on to a chord tone.
void PlaceMotif(const Motif& m, const BarScale& bs, int barRow, int start, bool invert, bool reverse,
                std::vector<Note>* notes) {
  std::vector<int> steps = m.steps;
  if (reverse && steps.size() > 1) std::reverse(steps.begin() + 1, steps.end());
  if (invert)
    for (int& s : steps) s = -s;
  const int n = static_cast<int>(bs.pitches.size());
  int index = NearestIndex(bs.pitches, start);
  size_t k = 0;
  int row = barRow, previous = kNoNote;
  for (int length : m.lengths) {
    if (length < 0) {
      notes->push_back({row, -length, kNoNote});
      row -= length;
      continue;
    }
    const int step = k < steps.size() ? steps[k] : 0;
    ++k;
    index = Reflect(index + step, n);
    int pitch = bs.pitches[index];
    if ((row - barRow) % kRowsPerBeat == 0 || length >= 6) {
      pitch = ChordToneToward(bs.chord, pitch, step, previous);
      index = NearestIndex(bs.pitches, pitch);
    }
    notes->push_back({row, length, pitch});
    previous = pitch;
    row += length;
  }
}

int LastPitch(const std::vector<Note>& notes, int otherwise) {
  for (auto it = notes.rbegin(); it != notes.rend(); ++it)
    if (it->pitch != kNoNote) return it->pitch;
  return otherwise;
}

// The phrase's last bar: the head of motif A, then one long chord tone, the
// root when the section ends here.
void PlaceCadence(const Motif& a, const BarScale& bs, int barRow, int rowsPerBar, int start, bool home,
                  std::vector<Note>* notes) {
  Motif head;
  int used = 0;
  for (size_t i = 0; i < a.lengths.size() && used + std::abs(a.lengths[i]) <= rowsPerBar / 2; ++i) {
    head.lengths.push_back(a.lengths[i]);
    used += std::abs(a.lengths[i]);
  }
  head.steps = a.steps;
  PlaceMotif(head, bs, barRow, start, false, false, notes);
  const int last = LastPitch(*notes, start);
  std::vector<int> targets = home ? bs.roots : bs.chord;
  if (!home && targets.size() > 1) targets.erase(targets.begin() + NearestIndex(targets, last));  // move on
  notes->push_back({barRow + used, rowsPerBar - used, NearestOf(targets, last)});
}

int LeadHome(const Key& key) { return NearestWithClass(key.tonic, kLeadCentre); }

// Two motifs over four bars: A, A again on the next chord (inverted the
// second time round), B, and a cadence.
std::vector<Note> MotifLine(Context& c) {
  const bool chorusLike = c.Kind() == SectionKind::Chorus || c.Kind() == SectionKind::Outro;
  const Motif& a = chorusLike ? c.band.chorusA : c.band.verseA;
  const Motif& b = chorusLike ? c.band.chorusB : c.band.verseB;
  const int home = LeadHome(c.t.key) + (chorusLike ? 4 : 0) + (c.plan.part % 2 ? 3 : 0);
  std::vector<BarScale> bars;
  for (int bar = 0; bar < kBarsPerPattern; ++bar)
    bars.push_back(ScaleFor(c.t.key, c.ChordAt(bar), home - kLeadBelow, home + kLeadAbove));
  std::vector<Note> notes;
  const int first = NearestOf(bars[0].chord, home);
  PlaceMotif(a, bars[0], 0, first, false, false, &notes);
  // The second statement climbs or falls a little with the harmony.
  const int rise = c.band.sequenceRise;
  PlaceMotif(a, bars[1], c.rowsPerBar, ChordToneToward(bars[1].chord, first + rise, rise, first),
             c.plan.variant, false, &notes);
  PlaceMotif(b, bars[2], 2 * c.rowsPerBar, NearestOf(bars[2].chord, LastPitch(notes, first)), false,
             c.plan.variant, &notes);
  const int barRow = 3 * c.rowsPerBar;
  if (c.Closing(3)) {
    Note last{barRow, c.rowsPerBar, NearestOf(bars[3].roots, LastPitch(notes, first))};
    last.fade = true;
    notes.push_back(last);
  } else {
    const int start = NearestOf(bars[3].chord, LastPitch(notes, first));
    PlaceCadence(a, bars[3], barRow, c.rowsPerBar, start, c.plan.lastPart, &notes);
  }
  // Now and then a step glides into the next note instead of striking it.
  for (size_t i = 1; i < notes.size(); ++i) {
    const Note& before = notes[i - 1];
    Note& n = notes[i];
    if (before.pitch == kNoNote || n.pitch == kNoNote || before.length < 4 || n.row % c.rowsPerBar == 0)
      continue;
    const int interval = std::abs(n.pitch - before.pitch);
    if (interval > 0 && interval <= 3 && c.rng.chance(c.band.slideChance)) n.slideFrom = before.pitch;
  }
  return notes;
}

// The break: long chord tones that swell from soft, the first of each bar
// scooped up into from the scale tone below it.
std::vector<Note> LongTones(Context& c) {
  const int home = LeadHome(c.t.key) - 3;
  const int count = c.band.breakHalves && c.t.meter == 4 ? 2 : 1;
  const int length = c.rowsPerBar / count;
  std::vector<Note> notes;
  int previous = home;
  for (int bar = 0; bar < kBarsPerPattern; ++bar) {
    const BarScale bs = ScaleFor(c.t.key, c.ChordAt(bar), home - kLeadBelow, home + kLeadAbove);
    for (int k = 0; k < count; ++k) {
      std::vector<int> tones = bs.chord;
      if (tones.size() > 1) tones.erase(tones.begin() + NearestIndex(tones, previous));  // keep moving
      const int target = NearestOf(tones, previous + (k ? 2 : 0));
      const int row = bar * c.rowsPerBar + k * length;
      const int below = bs.pitches[std::max(0, NearestIndex(bs.pitches, target) - 1)];
      Note tone{row, length, target};
      tone.swell = true;
      if (k == 0 && below != target) {
        notes.push_back({row, 1, below});
        tone = {row + 1, length - 1, target, below, true};
      }
      notes.push_back(tone);
      previous = target;
    }
  }
  return notes;
}

// Tone portamento fast enough to arrive within the row.
uint8_t SlideSpeed(int from, int to, int speed) {
  const int units = 16 * std::abs(to - from);
  return static_cast<uint8_t>(std::clamp((units + speed - 2) / std::max(1, speed - 1), 1, 255));
}

void WriteMelody(Context& c, int ch, int instrument, const std::vector<Note>& notes, int volume, int accent) {
  const Band& band = c.band;
  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& n = notes[i];
    const bool restAfter = i + 1 < notes.size() && notes[i + 1].pitch == kNoNote;
    if (n.pitch == kNoNote) {
      if (i == 0 || notes[i - 1].pitch != kNoNote) c.p.at(n.row, ch).note = kKeyOff;
      continue;
    }
    ScoreCell& cell = c.p.at(n.row, ch);
    cell.note = n.pitch;
    if (n.slideFrom != kNoNote) {
      cell.fx = Fx::TonePorta;
      cell.param = SlideSpeed(n.slideFrom, n.pitch, c.t.speed);
    } else {
      cell.instrument = instrument;
      cell.volume = n.row % c.rowsPerBar == 0 ? accent : volume;
    }
    int shaken = n.row + band.vibratoDelay;  // where the vibrato may start
    if (n.fade) {
      for (int r = n.row + 1; r < n.row + n.length; ++r) {
        c.p.at(r, ch).fx = Fx::VolumeSlide;
        c.p.at(r, ch).param = kFadeSlide;
      }
      shaken = n.row + n.length;
    } else if (n.swell) {
      // A note scooped into starts soft on the note it glides from.
      const bool scooped = n.slideFrom != kNoNote && i > 0 && notes[i - 1].pitch == n.slideFrom;
      (scooped ? c.p.at(notes[i - 1].row, ch) : cell).volume = kSwellStart;
      for (int r = n.row + 1; r < std::min(n.row + 1 + kSwellRows, n.row + n.length); ++r) {
        c.p.at(r, ch).fx = Fx::VolumeSlide;
        c.p.at(r, ch).param = kSwellSlide;
      }
      shaken = std::max(shaken, n.row + 1 + kSwellRows);
    }
    if (n.length >= band.vibratoMinRows)
      for (int r = shaken; r < n.row + n.length; ++r) {
        c.p.at(r, ch).fx = Fx::Vibrato;
        c.p.at(r, ch).param = static_cast<uint8_t>(band.vibratoSpeed << 4 | band.vibratoDepth);
      }
    if (restAfter && n.length <= 2 && cell.fx == Fx::None) {
      cell.fx = Fx::NoteCut;  // clipped short before the rest
      cell.param = static_cast<uint8_t>(std::max(1, c.t.speed / 2));
    } else if (restAfter && n.length >= 4 && c.rng.chance(band.fallChance)) {
      ScoreCell& end = c.p.at(n.row + n.length - 1, ch);
      end.fx = Fx::PortaDown;  // a fall-off into the rest
      end.param = 0x08;
    }
  }
}

// A third below the lead: the chord tone under it on the beats, two scale
// steps down between them.
std::vector<Note> Harmony(Context& c, const std::vector<Note>& lead) {
  const int home = LeadHome(c.t.key);
  std::vector<Note> notes;
  for (const Note& n : lead) {
    Note h{n.row, n.length, n.pitch};
    if (n.pitch != kNoNote) {
      const BarScale bs =
          ScaleFor(c.t.key, c.ChordAt(n.row / c.rowsPerBar), home - 2 * kLeadBelow, home + 2 * kLeadAbove);
      if (n.row % kRowsPerBeat == 0) {
        int best = kNoNote;
        for (int p : bs.chord)
          if (p >= n.pitch - 9 && p <= n.pitch - 3) best = p;
        h.pitch = best != kNoNote ? best : n.pitch - 12;
      } else {
        h.pitch = bs.pitches[std::max(0, NearestIndex(bs.pitches, n.pitch) - 2)];
      }
    }
    notes.push_back(h);
  }
  return notes;
}

}  // namespace

Motif MakeMotif(Rng& rng, int meter, const Motif* avoid) {
  const std::vector<std::vector<int>>& rhythms = meter == 3 ? kRhythms3 : kRhythms4;
  Motif m;
  do {
    m.lengths = rhythms[rng.below(static_cast<int>(rhythms.size()))];
  } while (avoid && m.lengths == avoid->lengths);
  int sum = 0;
  for (size_t i = 0; i < m.lengths.size(); ++i) {
    int step = m.steps.empty() ? 0 : kSteps[rng.below(static_cast<int>(std::size(kSteps)))];
    if (sum + step > 5 || sum + step < -5) step = -step;  // wander back towards the start
    sum += step;
    m.steps.push_back(step);
  }
  return m;
}

std::vector<Note> LeadLine(Context& c) {
  if (c.Kind() == SectionKind::Break) return LongTones(c);
  if (c.Kind() == SectionKind::Intro) return {};
  return MotifLine(c);
}

void WriteLead(Context& c, int channel, const std::vector<Note>& lead) {
  if (lead.empty()) c.p.at(0, channel).note = kKeyOff;
  WriteMelody(c, channel, c.band.instrument[static_cast<int>(Role::Lead)], lead, kLeadVolume, kLeadAccent);
}

void WriteHarmony(Context& c, int channel, const std::vector<Note>& lead) {
  if (c.Kind() != SectionKind::Chorus) {
    c.p.at(0, channel).note = kKeyOff;
    return;
  }
  WriteMelody(c, channel, c.band.instrument[static_cast<int>(Role::Harmony)], Harmony(c, lead),
              kHarmonyVolume, kHarmonyVolume);
}

// The lead's channel copied `delay` rows later, quieter, on the echo's
// instrument; what would spill past the pattern is dropped.
void WriteEcho(Context& c, int from, int to) {
  const int delay = c.t.echoDelay;
  for (int row = 0; row + delay < c.p.rows; ++row) {
    ScoreCell e = c.p.at(row, from);
    if (e.instrument) e.instrument = c.band.instrument[kEchoSound];
    // A lead note at its instrument's full volume is echoed quieter too.
    if (e.note >= 0 && e.volume == kNoVolume) e.volume = 64;
    if (e.volume != kNoVolume) e.volume = e.volume * kEchoPercent / 100;
    if (e.fx == Fx::VolumeSlide)
      e.param = static_cast<uint8_t>((e.param >> 5) << 4 | (e.param & 0x0F));  // swells half as far
    c.p.at(row + delay, to) = e;
  }
}
