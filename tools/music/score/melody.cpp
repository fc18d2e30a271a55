#include "tools/music/score/melody.h"

#include <algorithm>
#include <cstdlib>

#include "tools/music/score/motifs.h"
#include "tools/music/song/music_theory.h"

namespace {

// Note volumes, 0..64: the lead on top, the echo under half of it.
constexpr int kLeadVolume = 44, kLeadAccent = 50;
constexpr int kIntroSofter = 8;  // the intro's figure sits back a little
constexpr int kEchoPercent = 45;
constexpr int kHarmonyVolume = 28;
// Volume slides: the break's long tones swell from soft over a few rows; the
// outro's last note fades out a step a tick.
constexpr int kSwellStart = 20, kSwellRows = 3;
constexpr uint8_t kSwellSlide = 0x20, kFadeSlide = 0x01;
// The lead's register: its home is the tonic nearest G above middle C.
constexpr int kLeadCentre = 67;
constexpr int kLeadBelow = 9, kLeadAbove = 10;
// The lead's top note: C6, lower for a sound with a sharp edge (a saw, a
// pulse narrower than a quarter), whose harmonics reach far up; the phrase's
// home sits low enough under it to keep its whole range.
constexpr int kCeiling = 84, kEdgeLower = 3, kWholeEdgeLower = 5, kWholeEdge = 70;
// Notes this long rest on a chord tone; the phrase keeps at most this many
// percent of its notes on the chord.
constexpr int kLongRows = 12;
constexpr int kChordShare = 55;
constexpr int kAnswerLift = 3;  // semitones an answering phrase sits higher
constexpr int kHighest = 7;     // the answer starts at most this far over home
// An anticipated note comes this many rows early; the first time round a
// phrase has one this often (percent).
constexpr int kEarly = 2, kAnticipateChance = 35;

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

// The chord tone nearest `pitch` on the side `step` points to, other than
// `previous`: where a line that moves on lands.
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

int LeadHome(const Key& key) { return NearestWithClass(key.tonic, kLeadCentre); }

// Which time round the section is played: 0, 1 or 2 (the turnaround counts
// as a second time).
int Round(const Context& c) { return std::max(c.plan.round, c.plan.variant ? 1 : 0); }

int Ceiling(const Context& c) { return LeadCeiling(c.t.sounds[static_cast<int>(Role::Lead)]); }

// The pattern's home: higher in the chorus and outro, and higher again in
// a section's answering phrases, but never so high the line cannot climb.
int LeadHomeFor(const Context& c) {
  const bool high = c.Kind() == SectionKind::Chorus || c.Kind() == SectionKind::Outro;
  return std::min(LeadHome(c.t.key) + (high ? 4 : 0) + (c.plan.part % 2 ? kAnswerLift : 0),
                  Ceiling(c) - kLeadAbove);
}

// The pitches of a bar around the lead's home, up to its ceiling.
BarScale LeadScale(const Context& c, const Chord& chord, int home) {
  return ScaleFor(c.t.key, chord, home - kLeadBelow, std::min(home + kLeadAbove, Ceiling(c)));
}

int LastPitch(const std::vector<Note>& notes, int otherwise) {
  for (auto it = notes.rbegin(); it != notes.rend(); ++it)
    if (it->pitch != kNoNote) return it->pitch;
  return otherwise;
}

int TopPitch(const std::vector<Note>& notes, int otherwise) {
  int top = otherwise;
  for (const Note& n : notes)
    if (n.pitch != kNoNote) top = std::max(top, n.pitch);
  return top;
}

// Lays a motif from the start of bar `bar`, `shift` rows late (the note
// before held over, or a rest), each note its contour's scale steps above
// the anchor in its own bar's scale; what would spill past the motif's last
// bar is cut.
void PlaceMotif(const Motif& m, const std::vector<BarScale>& bars, int rowsPerBar, int bar, int anchor,
                int shift, std::vector<Note>* notes) {
  int row = bar * rowsPerBar;
  const int end = std::min(bar + m.bars, kBarsPerPattern) * rowsPerBar;
  if (shift > 0) {
    if (!notes->empty() && notes->back().pitch != kNoNote && notes->back().row + notes->back().length == row)
      notes->back().length += shift;
    else
      notes->push_back({row, shift, kNoNote});
    row += shift;
  }
  size_t k = 0;
  for (int length : m.lengths) {
    if (row >= end) break;
    const int rows = std::min(std::abs(length), end - row);
    if (length < 0) {
      notes->push_back({row, rows, kNoNote});
    } else {
      const BarScale& bs = bars[row / rowsPerBar];
      const int n = static_cast<int>(bs.pitches.size());
      notes->push_back(
          {row, rows, bs.pitches[Reflect(NearestIndex(bs.pitches, anchor) + m.contour[k++], n)]});
    }
    row += rows;
  }
}

// Where the phrase comes home: the tonic on a full cadence (the chord's root
// when the tonic is not in it), else a chord tone off the tonic, the second,
// fifth or seventh degree where the chord has one; under `below` when it can
// be, so that the phrase falls to it.
int CadenceTone(const Context& c, const BarScale& bs, bool full, int near, int below) {
  const Chord& chord = c.ChordAtRow((kBarsPerPattern - 1) * c.rowsPerBar + c.rowsPerBar / 2);  // where it lands
  // A little under the range too, for a phrase up high that ends on a chord
  // with only one of the tones it wants.
  const std::vector<int> chordTones =
      PitchesIn(ChordClasses(chord), bs.pitches.front() - 5, bs.pitches.back());
  std::vector<int> tones;
  for (int p : chordTones) {
    const int degree = ScaleDegree(c.t.key, p);
    if (full ? (IsChordTone(chord, c.t.key.tonic) ? degree == 0 : Wrap(p) == chord.root)
             : degree == 1 || degree == 4 || degree == 6)
      tones.push_back(p);
  }
  if (tones.empty())
    for (int p : chordTones)
      if (Wrap(p) != c.t.key.tonic) tones.push_back(p);
  std::vector<int> under;
  for (int p : tones)
    if (p < below) under.push_back(p);
  return under.empty() ? *std::min_element(tones.begin(), tones.end()) : NearestOf(under, near);
}

// The phrase's last bar: a lead-in in the rhythm of the cell's head that
// falls by step onto the cadence tone on the third beat, or that tone held
// from the downbeat (always in three-four); the song's last note fades.
void PlaceCadence(Context& c, const Motif& head, const std::vector<BarScale>& bars, bool full,
                  std::vector<Note>* notes) {
  const int round = Round(c);
  const int bar = kBarsPerPattern - 1, barRow = bar * c.rowsPerBar;
  const BarScale& bs = bars[bar];
  const int last = LastPitch(*notes, NearestOf(bs.chord, LeadHomeFor(c)));
  const int top = TopPitch(*notes, last);
  if (c.Closing(bar)) {
    const int final = CadenceTone(c, bs, full, last - 2, top);
    Note end{barRow, c.rowsPerBar, final};
    end.fade = true;
    notes->push_back(end);
    return;
  }
  const bool downbeat = c.t.meter == 3 || (full && ((c.band.seed >> 3 & 1) != (round == 2)));
  if (downbeat) {
    const int final = CadenceTone(c, bs, full, last - 2, top);
    // Held a beat short of the bar, an eighth longer the second time round,
    // and through the bar the third.
    const int held = round == 2 ? c.rowsPerBar : c.rowsPerBar - kRowsPerBeat + (round == 1 ? kEarly : 0);
    notes->push_back({barRow, held, final});
    if (held < c.rowsPerBar) notes->push_back({barRow + held, c.rowsPerBar - held, kNoNote});
    return;
  }
  const int half = c.rowsPerBar / 2;
  std::vector<int> lengths;
  int used = 0;
  for (int length : head.lengths) {
    if (used + std::abs(length) > half) break;
    lengths.push_back(length);
    used += std::abs(length);
  }
  if (lengths.empty() || lengths.back() < 0) lengths.push_back(0);
  lengths.back() += half - used;
  const int steps = NoteCount(lengths);
  const int final = CadenceTone(c, bs, full, last - 2, top - 2 * steps);
  const std::vector<int> scale =
      PitchesIn(MelodyClasses(c.t.key, c.ChordAt(bar)), final, std::max(final, bs.pitches.back()));
  const int n = static_cast<int>(scale.size());
  int row = barRow, k = 0;
  for (int length : lengths) {
    const int pitch = length < 0 ? kNoNote : scale[Reflect(steps - k++, n)];
    notes->push_back({row, std::abs(length), pitch});
    row += std::abs(length);
  }
  notes->push_back({barRow + half, half, final});
}

// The rules that make a line singable, for a note at `pitch` followed by
// `next` and then `after` (kNoNote when the line ends): a note off the chord
// moves on by step (a passing or neighbour tone, or an appoggiatura on the
// beat) and is never long, and a leap is answered by a step back the other
// way.
bool Singable(const Chord& chord, int length, int pitch, int next, int after) {
  const int to = next - pitch, size = std::abs(to);
  if (!IsChordTone(chord, pitch) && (size < 1 || size > 2 || length >= kLongRows)) return false;
  if (size <= 4) return true;
  const int back = after - next;
  return after != kNoNote && std::abs(back) >= 1 && std::abs(back) <= 2 && (back > 0) != (to > 0);
}

std::vector<Note*> Pitched(std::vector<Note>* notes) {
  std::vector<Note*> line;
  for (Note& n : *notes)
    if (n.pitch != kNoNote) line.push_back(&n);
  return line;
}

// Whether line[k] keeps the rules; the last note always does.
bool SingableAt(const Context& c, const std::vector<Note*>& line, int k) {
  const int n = static_cast<int>(line.size());
  if (k < 0 || k + 1 >= n) return true;
  return Singable(c.ChordAtRow(line[k]->row), line[k]->length, line[k]->pitch, line[k + 1]->pitch,
                  k + 2 < n ? line[k + 2]->pitch : kNoNote);
}

// Makes the line singable from its end backwards: a note that breaks a rule
// moves to the nearest pitch of its bar's scale that keeps them all (a chord
// tone within three semitones of the next note always does). The last note
// stays.
void Smooth(const Context& c, std::vector<Note>* notes) {
  const std::vector<Note*> line = Pitched(notes);
  for (int k = static_cast<int>(line.size()) - 2; k >= 0; --k) {
    Note& n = *line[k];
    const std::vector<int> scale = MelodyClasses(c.t.key, c.ChordAtRow(n.row));
    const bool inScale = std::find(scale.begin(), scale.end(), Wrap(n.pitch)) != scale.end();  // after a change
    if (inScale && SingableAt(c, line, k)) continue;
    const int next = line[k + 1]->pitch, wanted = n.pitch;
    int best = kNoNote;
    for (int p : PitchesIn(scale, std::min(wanted, next) - 7, std::min(std::max(wanted, next) + 7, Ceiling(c)))) {
      n.pitch = p;
      if (SingableAt(c, line, k) && (best == kNoNote || std::abs(p - wanted) < std::abs(best - wanted)))
        best = p;
    }
    n.pitch = best;
  }
}

// Where more of the line sits on the chord than kChordShare, some chord
// tones give way to the scale tone beside them that steps on into the next
// note: off the beat first (passing and neighbour tones), then on it
// (appoggiaturas), as long as the line stays singable.
void Decorate(const Context& c, std::vector<Note>* notes) {
  const std::vector<Note*> line = Pitched(notes);
  const int n = static_cast<int>(line.size());
  int onChord = 0;
  for (const Note* note : line) onChord += IsChordTone(c.ChordAtRow(note->row), note->pitch);
  for (int onBeat = 0; onBeat < 2; ++onBeat)
    for (int k = 0; k + 1 < n && onChord * 100 > kChordShare * n; ++k) {
      Note& note = *line[k];
      const Chord& chord = c.ChordAtRow(note.row);
      if ((note.row % kRowsPerBeat == 0) != (onBeat == 1) || !IsChordTone(chord, note.pitch)) continue;
      const int was = note.pitch, next = line[k + 1]->pitch;
      for (int p : PitchesIn(MelodyClasses(c.t.key, chord), was - 2, std::min(was + 2, Ceiling(c)))) {
        if (IsChordTone(chord, p) || std::abs(next - p) < 1 || std::abs(next - p) > 2) continue;
        if (p > was && note.row >= (kBarsPerPattern - 1) * c.rowsPerBar) continue;  // the cadence falls
        note.pitch = p;
        if (SingableAt(c, line, k - 2) && SingableAt(c, line, k - 1) && SingableAt(c, line, k)) break;
        note.pitch = was;
      }
      onChord -= note.pitch != was;
    }
}

// Moves the note on the first row of `bar` an eighth earlier, held over from
// there, where the note before is long enough to give the time, the note
// belongs to the chord it now starts over, the line stays singable, and the
// note is not the phrase's last.
void Anticipate(const Context& c, int bar, std::vector<Note>* notes) {
  const std::vector<Note*> line = Pitched(notes);
  for (size_t k = 1; k + 1 < line.size(); ++k) {
    Note& n = *line[k];
    Note& before = *line[k - 1];
    if (n.row != bar * c.rowsPerBar || before.row + before.length != n.row || before.length < 2 * kEarly) continue;
    before.length -= kEarly;
    n.row -= kEarly;
    n.length += kEarly;
    // Early, it sounds over the bar before's chord and must belong there too.
    const std::vector<int> classes = MelodyClasses(c.t.key, c.ChordAtRow(n.row));
    const bool fits = std::find(classes.begin(), classes.end(), Wrap(n.pitch)) != classes.end();
    if (fits && SingableAt(c, line, static_cast<int>(k) - 2) && SingableAt(c, line, static_cast<int>(k) - 1) &&
        SingableAt(c, line, static_cast<int>(k)))
      return;
    before.length += kEarly;
    n.row += kEarly;
    n.length -= kEarly;
    return;
  }
}

// A verse plays its cell again on the next chord, upside down or an eighth
// late in the other patterns and times round; a chorus develops its hook in
// turn: moved on to the next chord, with a changed ending, or an eighth late.
enum class Development { Sequence, Inversion, ChangedEnding, Shift };

Development DevelopmentFor(const Context& c) {
  if (c.Kind() == SectionKind::Verse) {
    static const Development kVerse[] = {Development::Sequence, Development::Inversion, Development::Shift};
    return kVerse[(c.plan.part + Round(c)) % 3];
  }
  const int turn = c.plan.part + 2 * Round(c);
  static const Development kTurns[] = {Development::Sequence, Development::ChangedEnding, Development::Shift};
  return kTurns[(static_cast<int>(c.band.seed % 3) + turn) % 3];
}

// Four bars: the cell (after a bar's rest at the top of the intro), the
// cell developed while there is room, the answer up at the phrase's top,
// and the cadence.
std::vector<Note> PhraseLine(Context& c) {
  const bool verse = c.Kind() == SectionKind::Verse;
  const Motif& a = verse ? c.band.verseA : c.band.hook;
  const Motif& b = verse ? c.band.verseB : c.band.answer;
  const int home = LeadHomeFor(c);
  std::vector<BarScale> bars;
  for (int bar = 0; bar < kBarsPerPattern; ++bar)
    bars.push_back(LeadScale(c, c.ChordAt(bar), home));
  std::vector<Note> notes;
  int bar = 0;
  if (c.Kind() == SectionKind::Intro && c.plan.part == 0) {
    notes.push_back({0, c.rowsPerBar, kNoNote});
    bar = 1;
  }
  // A two-bar hook has no room to be developed within the phrase: the
  // answering phrase moves it on and turns its last note round.
  const bool turned = !verse && a.bars == 2 && c.plan.part % 2 == 1;
  // The third and fourth phrases of a long section, often on the same chords
  // as the first two, move the other way and turn the answer round.
  const bool later = c.plan.part >= 2;
  const int rise = later ? -c.band.sequenceRise : c.band.sequenceRise;
  const int round = Round(c);
  int first = NearestOf(bars[bar].chord, home);
  if (turned) {  // away from where the phrase before stated it
    const int before = NearestOf(bars[bar].chord, home - kAnswerLift);
    first = ChordToneToward(bars[bar].chord, before + rise, rise, before);
  }
  // The verse varies its cell when it comes round again: its ending turned
  // the second time, the whole cell a chord tone higher the third.
  if (verse && round == 2) first = ChordToneToward(bars[bar].chord, first + 1, 1, first);
  PlaceMotif(turned || (verse && round == 1) ? ChangedEnding(a) : a, bars, c.rowsPerBar, bar, first, 0, &notes);
  bar += a.bars;
  if (bar < kBarsPerPattern - 1) {
    Motif again = FirstBar(a, c.rowsPerBar);
    int anchor = ChordToneToward(bars[bar].chord, first + rise, rise, first), shift = 0;
    switch (DevelopmentFor(c)) {
      case Development::Sequence: break;
      case Development::Inversion: again = Inverted(again); break;
      case Development::ChangedEnding:
        again = ChangedEnding(again);
        anchor = NearestOf(bars[bar].chord, first);
        break;
      case Development::Shift:
        if (again.lengths.back() > 2) shift = 2;
        break;
    }
    PlaceMotif(again, bars, c.rowsPerBar, bar, anchor, shift, &notes);
    ++bar;
  }
  if (bar < kBarsPerPattern - 1) {
    // The second time round the answer's rhythm runs backwards; the third
    // it develops: its rhythm starts from its second note, its ending turns
    // and it answers from a chord tone lower.
    Motif answer = b;
    if ((round == 1) != later) std::reverse(answer.lengths.begin(), answer.lengths.end());
    int top = NearestOf(bars[bar].chord, std::min(TopPitch(notes, first) + 2, home + kHighest));
    if (round == 2) {
      std::rotate(answer.lengths.begin(), answer.lengths.begin() + 1, answer.lengths.end());
      answer = ChangedEnding(answer);
      top = ChordToneToward(bars[bar].chord, top - 1, -1, top);
    }
    PlaceMotif(answer, bars, c.rowsPerBar, bar, top, 0, &notes);
  }
  PlaceCadence(c, (round == 1) != later ? b : a, bars, EndsOnFullCadence(c.Kind(), c.plan.part, c.plan.lastPart),
               &notes);
  Smooth(c, &notes);
  Decorate(c, &notes);
  // Every time round, and now and then the first, one note after the cell
  // comes an eighth early, tied over the bar line.
  if (round > 0 || c.rng.chance(kAnticipateChance))
    Anticipate(c, std::max(a.bars, (c.plan.part + round) % 2 ? 2 : 3), &notes);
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
    for (int k = 0; k < count; ++k) {
      const int row = bar * c.rowsPerBar + k * length;
      const BarScale bs = LeadScale(c, c.ChordAtRow(row), home);
      std::vector<int> tones = bs.chord;
      if (tones.size() > 1) tones.erase(tones.begin() + NearestIndex(tones, previous));  // keep moving
      const int target = NearestOf(tones, previous + (k ? 2 : 0));
      const int below = bs.pitches[std::max(0, NearestIndex(bs.pitches, target) - 1)];
      Note tone{row, length, target};
      tone.swell = true;
      if (k == 0 && below != target && target - below <= 2) {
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
          ScaleFor(c.t.key, c.ChordAtRow(n.row), home - 2 * kLeadBelow, home + 2 * kLeadAbove);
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

int LeadCeiling(const Sound& lead) {
  const bool pulse = lead.wave == Wave::Pulse || lead.wave == Wave::Pwm || lead.wave == Wave::Double;
  const bool edge = lead.wave == Wave::Saw || lead.wave == Wave::Fat || lead.wave == Wave::Pulse12 ||
                    (pulse && lead.duty != kUnset && lead.duty < 25);
  if (!edge) return kCeiling;
  const bool whole = lead.bright == kUnset || lead.bright >= kWholeEdge;  // unset: as made
  return kCeiling - (whole ? kWholeEdgeLower : kEdgeLower);
}

bool EndsOnFullCadence(SectionKind kind, int part, bool lastPart) {
  return part % 2 == 1 || (lastPart && kind != SectionKind::Intro);
}

std::vector<Note> LeadLine(Context& c) {
  if (c.Kind() != SectionKind::Break) return PhraseLine(c);
  std::vector<Note> tones = LongTones(c);
  Smooth(c, &tones);
  for (size_t i = 1; i < tones.size(); ++i)  // a scoop glides from where it now starts
    if (tones[i].slideFrom != kNoNote) tones[i].slideFrom = tones[i - 1].pitch;
  return tones;
}

void WriteLead(Context& c, int channel, const std::vector<Note>& lead) {
  if (lead.empty()) c.p.at(0, channel).note = kKeyOff;
  const int softer = c.Kind() == SectionKind::Intro ? kIntroSofter : 0;
  WriteMelody(c, channel, c.band.instrument[static_cast<int>(Role::Lead)], lead, kLeadVolume - softer,
              kLeadAccent - softer);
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
