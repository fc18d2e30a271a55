/*
 * Measures one song from a single rendering, then sets a whole disk's songs against each other.
 * AnalyseSong drives the first half: the pattern data gives each section its orders, the rendering
 * turns those into frames, the frames give loudness and brightness, and only then can the sections
 * be compared and the instruments read. All of it gathers in one SongAnalysis, where NaN
 * (kNoFigure) marks a missing figure and -1e9 marks silence. CompareSongs works from finished
 * analyses alone, grouping forms, chord progressions and instruments and ranking each group by how
 * many songs share it.
 */
#include "tools/music/report/analysis.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <utility>

namespace {

constexpr double kLoopSide = 2.0;  // seconds either side of the loop point
// These frame the spectrogram behind the section centroids; FrameCentroid uses the mel window and
// hop instead.
constexpr int kWindow = 4096, kHop = 2048;

// An order past the list, or one with no start frame, maps to the end of the pass. That is how the
// exclusive end order of the last section gets its frame, and why a section that was not played
// can come out empty or reversed: callers test to > from.
size_t FrameOfOrder(const Rendering& r, int order) {
  if (order < 0 || static_cast<size_t>(order) >= r.orderStarts.size() || r.orderStarts[order] < 0)
    return static_cast<size_t>(r.passFrames);
  return static_cast<size_t>(r.orderStarts[order]);
}

// The integrated loudness (LUFS) of the frame ranges heard end to end, or
// of their mono downmix; -1e9 for silence. Only the gated loudness is asked
// of libebur128: its true peak would cost four times the work.
double IntegratedLoudness(const Rendering& r, const std::vector<std::pair<size_t, size_t>>& ranges, bool mono) {
  ebur128_state* st = ebur128_init(2, static_cast<unsigned long>(r.rate), EBUR128_MODE_I);
  if (!st) return -1e9;
  constexpr size_t kBlock = 4096;
  std::vector<float> frames(2 * kBlock);
  // All ranges feed one meter state, so a kind's sections are gated as one programme and not
  // averaged section by section.
  for (const auto& range : ranges)
    for (size_t at = range.first; at < std::min(range.second, r.frames()); at += kBlock) {
      const size_t n = std::min({kBlock, range.second - at, r.frames() - at});
      for (size_t i = 0; i < n; ++i) {
        const float l = r.left[at + i], q = r.right[at + i];
        // The downmix goes to both channels, so material already mono measures the same either
        // way: 0.5 and 0.5 stay 0.5, while 0.5 and -0.5 cancel to 0.
        frames[2 * i] = mono ? (l + q) / 2 : l;
        frames[2 * i + 1] = mono ? (l + q) / 2 : q;
      }
      ebur128_add_frames_float(st, frames.data(), n);
    }
  double value = -1e9;
  // The meter gives minus infinity when nothing passes its gate; this turns it into the finite
  // -1e9, so later differences do not become infinite or NaN.
  if (ebur128_loudness_global(st, &value) != EBUR128_SUCCESS || !std::isfinite(value)) value = -1e9;
  ebur128_destroy(&st);
  return value;
}

// The RMS level of both channels over the frame ranges together, dB of full
// scale; kNoFigure for none, -1e9 for silence.
double RangesRmsDb(const Rendering& r, const std::vector<std::pair<size_t, size_t>>& ranges) {
  double sum = 0;
  size_t count = 0;
  for (const auto& range : ranges)
    for (size_t i = range.first; i < std::min(range.second, r.frames()); ++i) {
      sum += static_cast<double>(r.left[i]) * r.left[i] + static_cast<double>(r.right[i]) * r.right[i];
      // Each frame adds two samples, so the mean is over both channels: a full-scale constant on
      // the left with a silent right gives about -3 dB.
      count += 2;
    }
  if (count == 0) return kNoFigure;
  return sum > 0 ? 10 * std::log10(sum / static_cast<double>(count)) : -1e9;
}

// Steps through whole windows that do not overlap, so the answer is a multiple of the window: at
// 44100 Hz a window is 441 frames, and a first loud one at frame 882 gives 0.02 s. The window > 0
// test keeps a very low rate from looping for ever; a partial window at the end is not looked at.
double LeadIn(const Rendering& r, size_t end) {
  const size_t window = static_cast<size_t>(std::lround(kLeadInWindow * r.rate));
  for (size_t at = 0; window > 0 && at + window <= end; at += window)
    if (RmsDb(r, at, at + window) > kLeadInDb) return static_cast<double>(at) / r.rate;
  return kNoFigure;
}

// Needs the sections' from and to already in frames. Fills the loudness figures, the timbre and
// repetition, and the level and brightness of each section's signature, which CompareSections
// reads later.
void MeasureLoudnessFigures(const Rendering& r, SongAnalysis* out) {
  LoudnessFigures& l = out->loudness;
  // The rendering runs on past the loop, so everything but the loop figure stops at the end of the
  // pass.
  const size_t pass = std::min(static_cast<size_t>(r.passFrames), r.frames());
  l.pass = MeasureLoudness(r, 0, pass);
  l.correlation = Correlation(r, 0, pass);
  l.monoDifference = IntegratedLoudness(r, {{0, pass}}, true) - l.pass.integrated;

  const std::vector<float> mono = Downmix(r, 0, pass);
  Spectrogram spectrum = ComputeSpectrogram(mono, r.rate, kWindow, kHop);
  const MelFrames bands = MelBands(mono, r.rate);
  l.frameCentroid = FrameCentroid(mono, r.rate);
  l.leadIn = LeadIn(r, pass);
  out->timbre = TimbreOf(bands);
  out->repetition = LiteralRepetition(bands);
  double rms[kSectionKinds];
  for (int k = 0; k < kSectionKinds; ++k) {
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const SectionPlay& s : out->sections)
      if (static_cast<int>(s.kind) == k && s.to > s.from) ranges.emplace_back(s.from, s.to);
    // Set before the skip below, so every entry of rms holds a value: NaN for a kind that is not
    // played, which then carries into the chorus minus verse figure. The level and centroid of
    // such a kind keep the NaN from their constructor.
    rms[k] = RangesRmsDb(r, ranges);
    if (ranges.empty()) continue;
    l.level[k] = IntegratedLoudness(r, ranges, false);
    l.centroid[k] = SpectralCentroid(spectrum, ranges);
  }
  for (SectionPlay& s : out->sections) {
    if (s.to <= s.from) continue;
    s.signature.level = IntegratedLoudness(r, {{s.from, s.to}}, false);
    s.signature.brightness = SpectralCentroid(spectrum, {{s.from, s.to}});
  }
  const int verse = static_cast<int>(SectionKind::Verse), chorus = static_cast<int>(SectionKind::Chorus);
  l.chorusMinusVerseDb = l.level[chorus] - l.level[verse];
  l.chorusMinusVerseHz = l.centroid[chorus] - l.centroid[verse];
  l.chorusOverVerseRmsDb = rms[chorus] - rms[verse];
  // LoopLevelChange's measure, on this rendering: it runs 2 s into the
  // second pass, so the song is rendered once for every figure.
  const size_t side = static_cast<size_t>(kLoopSide * r.rate);
  // Without 2 s on both sides of the loop point the figure stays NaN; a shorter stretch would not
  // be comparable between songs.
  if (pass >= side && pass + side <= r.frames()) l.loopChange = RmsDb(r, pass, pass + side) - RmsDb(r, pass - side, pass);
  // Moved out last, as the centroids above still read it.
  out->spectrogram = std::move(spectrum);
}

}  // namespace

// Takes two passes, because the 40 dB limit hangs on the loudest frame, known only once all are
// in. Each frame that passes counts equally, however loud it is.
double FrameCentroid(const std::vector<float>& mono, int rate) {
  std::vector<double> power, centroid;
  const double binHz = static_cast<double>(rate) / kMelWindow;
  ForEachSpectrum(mono, kMelWindow, kMelHop, [&](size_t, const float* p) {
    double total = 0, weighted = 0;
    // Starts at bin 1, so a constant offset in the samples adds no power and does not pull the
    // centroid towards 0 Hz.
    for (int b = 1; b <= kMelWindow / 2; ++b) {
      total += p[b];
      weighted += p[b] * b * binHz;
    }
    power.push_back(total);
    centroid.push_back(total > 0 ? weighted / total : 0);
  });
  if (power.empty()) return 0;
  const double loudest = *std::max_element(power.begin(), power.end());
  double sum = 0;
  int frames = 0;
  for (size_t f = 0; f < power.size(); ++f)
    if (loudest > 0 && power[f] > 0 && power[f] >= loudest * 1e-4) {
      sum += centroid[f];
      ++frames;
    }
  return frames ? sum / frames : 0;
}

bool AnalyseSong(const std::vector<uint8_t>& module, const SongLabels& labels, const AnalysisOptions& options,
                 SongAnalysis* out, std::string* error) {
  *out = SongAnalysis();
  out->entry = labels.entry;
  // Must come before the rendering: it supplies the section orders, and the seconds that set how
  // much is rendered.
  if (!ReadPatterns(module, labels, out, error)) return false;
  Rendering r;
  // The extra time covers the 2 s after the loop point that the loop figure needs, with half a
  // second to spare.
  if (!RenderModule(module, 1, out->seconds + kLoopSide + 0.5, &r, error)) return false;
  // Replaces the reckoned length with the one measured from the rendering.
  out->seconds = static_cast<double>(r.passFrames) / r.rate;
  for (SectionPlay& s : out->sections) {
    s.from = static_cast<long>(FrameOfOrder(r, s.firstOrder));
    s.to = static_cast<long>(std::min(FrameOfOrder(r, s.endOrder), r.frames()));
  }
  MeasureLoudnessFigures(r, out);
  // Has to follow the loudness step: a level or brightness still NaN counts as no difference, so
  // calling it earlier would make sections look more alike than they are.
  out->sectionFigures = CompareSections(out->sections);
  if (!options.keepSpectrogram) out->spectrogram = Spectrogram();

  if (!options.readInstruments) return true;
  // Kept apart from *error, so a failed read that the fallback makes good leaves no message
  // behind.
  std::string unread;
  if (!ReadInstruments(module, &out->instruments, &unread)) {
    if (options.instrumentsRequired) {
      *error = unread;
      return false;
    }
    // Heard instead, for what they sound like; never compared byte by byte.
    if (!HearInstruments(module, &out->instruments, error)) return false;
    // Returns before the listening step, so sounds stays empty and CompareSongs finds no
    // SoundPrint for these instruments.
    return true;
  }
  // One print for every instrument, even one without a sample, as sounds is looked up by
  // instrument index.
  if (options.listenToInstruments)
    for (const ModuleInstrument& in : out->instruments) out->sounds.push_back(ListenTo(in));
  return true;
}

namespace {


// Follows parents to the root, pointing each visited entry at its grandparent on the way so later
// searches are shorter. With the chain 3, 2, 1, 0, Find(3) sets parent[3] to 1 and returns 0.
int Find(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

// Groups of instruments that sound alike, without chains: the instrument
// alike to the most others not yet grouped leads a group of them, then the
// next, so every member is within the distance of its group's leader (and
// a chain of nudges does not gather unlike sounds). By instrument, the index
// of its group's leader.
std::vector<int> AlikeGroups(const std::vector<std::vector<size_t>>& near) {
  // -1 means not yet grouped. For neighbours in a chain 0-1-2-3, instrument 1 leads 0, 1 and 2 (on
  // a tie the lowest index wins), and 3 is left to lead itself: {1, 1, 1, 3}.
  std::vector<int> leader(near.size(), -1);
  for (;;) {
    // Starting below zero lets an instrument with no ungrouped neighbours still be chosen, so each
    // round groups at least one and the loop ends.
    int best = -1, bestCount = -1;
    for (size_t j = 0; j < near.size(); ++j) {
      if (leader[j] >= 0) continue;
      const int count = static_cast<int>(
          std::count_if(near[j].begin(), near[j].end(), [&](size_t k) { return leader[k] < 0; }));
      if (count > bestCount) {
        best = static_cast<int>(j);
        bestCount = count;
      }
    }
    if (best < 0) return leader;
    leader[static_cast<size_t>(best)] = best;
    for (size_t k : near[static_cast<size_t>(best)])
      if (leader[k] < 0) leader[k] = best;
  }
}

}  // namespace

std::vector<Shared> Ranked(const std::map<std::string, std::set<int>>& groups) {
  std::vector<Shared> list;
  for (const auto& g : groups) list.push_back(Shared{g.first, std::vector<int>(g.second.begin(), g.second.end())});
  // The stable sort keeps groups shared by equally many songs in the map's alphabetical order, so
  // the list comes out the same each time.
  std::stable_sort(list.begin(), list.end(),
                   [](const Shared& a, const Shared& b) { return a.songs.size() > b.songs.size(); });
  return list;
}

const char* HabitName(Habit habit) {
  // Indexed by the enum's value, so the names must stay in the order of Habit, and a new habit
  // needs its name here and a larger kHabits.
  constexpr const char* kNames[kHabits] = {"vibrato",      "portamento", "pitch slide", "arpeggio",
                                           "volume slide", "retrigger",  "pan slide",   "sample offset"};
  return kNames[static_cast<int>(habit)];
}

std::string HabitsText(const std::vector<HabitUse>& habits) {
  std::string text;
  for (size_t h = 0; h < habits.size(); ++h) {
    if (habits[h].cells == 0) continue;
    std::string where;
    for (const std::string& w : habits[h].where) where += (where.empty() ? "" : ", ") + w;
    text += (text.empty() ? "" : ", ") + std::string(HabitName(static_cast<Habit>(h))) + " (" + where + ")";
  }
  return text.empty() ? "none" : text;
}

std::vector<std::string> SignatureDifferences(const SectionSignature& a, const SectionSignature& b) {
  std::vector<std::string> differ;
  // Both helpers answer false on NaN, so a missing figure is no difference. Silence at -1e9 is
  // finite and does count as a difference in level.
  auto apart = [](double x, double y, double by) { return std::isfinite(x) && std::isfinite(y) && std::fabs(x - y) > by; };
  auto ratio = [](double x, double y, double above) {
    return std::isfinite(x) && std::isfinite(y) && std::min(x, y) > 0 && std::max(x, y) / std::min(x, y) > above;
  };
  uint32_t either = a.lineUp ^ b.lineUp;
  int changed = 0;
  // Clears the lowest set bit each round, so it counts the channels that differ: 0b0111 against
  // 0b1011 leaves 0b1100, two channels, enough for "line-up"; a single one is let pass.
  for (; either; either &= either - 1) ++changed;
  if (changed > 1) differ.push_back("line-up");
  // The ratio is refused when the smaller value is 0, so a section without notes against one with
  // notes is caught separately. Otherwise 1.2 against 0.8 (1.5) differs and 1.3 against 1.0 does
  // not.
  if (ratio(a.density, b.density, 4.0 / 3) || (std::min(a.density, b.density) == 0 && std::max(a.density, b.density) > 0))
    differ.push_back("density");
  if (apart(a.pitch, b.pitch, 2)) differ.push_back("register");
  if (apart(a.level, b.level, 1.5)) differ.push_back("level");
  if (ratio(a.brightness, b.brightness, 1.2)) differ.push_back("brightness");
  return differ;
}

SectionFigures CompareSections(const std::vector<SectionPlay>& sections) {
  SectionFigures f;
  const SectionPlay* first[kSectionKinds] = {};
  for (const SectionPlay& s : sections) {
    // A reference to the array slot, so the assignment below records the first section of this
    // kind. The pointers reach into sections, which must not change meanwhile.
    const SectionPlay*& kind = first[static_cast<int>(s.kind)];
    if (!kind) {
      kind = &s;
    } else {
      ++f.returns;
      // Measured against the kind's first pass, not the one just before, so gradual changes add
      // up.
      f.returnsAlike += SignatureDifferences(kind->signature, s.signature).size() <= 1;
    }
    const double d = s.signature.density;
    if (!std::isfinite(d)) continue;
    // Written as a negated comparison so that the first density replaces the initial NaN, against
    // which any plain comparison is false.
    if (!(d >= f.leastDensity)) f.leastDensity = d;
    if (!(d <= f.mostDensity)) f.mostDensity = d;
  }
  const SectionPlay *verse = first[static_cast<int>(SectionKind::Verse)],
                    *chorus = first[static_cast<int>(SectionKind::Chorus)];
  if (verse && chorus) f.chorusOverVerse = SignatureDifferences(chorus->signature, verse->signature);
  return f;
}

namespace {

// The spectra of the samples a song's traits name: made once a song, as
// every pair of songs compares them.
struct TraitSamples {
  std::vector<double> kick, snare, lead;
};

TraitSamples TraitSamplesOf(const SongAnalysis& s) {
  auto sample = [&](int instrument) {
    return instrument >= 0 && static_cast<size_t>(instrument) < s.instruments.size()
               ? SampleSpectrum(s.instruments[static_cast<size_t>(instrument)])
               : std::vector<double>();
  };
  // Filled by position, so the order must match the fields: kick, snare, lead. An index of -1, or
  // one beyond the instruments read, gives an empty spectrum.
  return {sample(s.traits.kick), sample(s.traits.snare), sample(s.traits.lead)};
}

std::vector<std::string> SharedTraits(const SongAnalysis& a, const TraitSamples& as, const SongAnalysis& b,
                                      const TraitSamples& bs) {
  std::vector<std::string> shared;
  // A NaN tempo fails the comparison and is not shared; 120 and 126 bpm are, 120 and 127 are not.
  if (std::fabs(a.traits.bpm - b.traits.bpm) <= kSameTempoBpm) shared.push_back("tempo");
  if (SamplesAlike(as.kick, bs.kick) && SamplesAlike(as.snare, bs.snare)) shared.push_back("drum kit");
  if (SamplesAlike(as.lead, bs.lead)) shared.push_back("lead");
  // Two empty forms would compare equal, so songs without labels would seem to share one; the
  // verse drums are guarded likewise.
  if (!a.form.empty() && a.form == b.form) shared.push_back("form");
  if (!a.traits.verseDrums.empty() && a.traits.verseDrums == b.traits.verseDrums) shared.push_back("verse drums");
  return shared;
}

}  // namespace

std::vector<std::string> SharedTraits(const SongAnalysis& a, const SongAnalysis& b) {
  return SharedTraits(a, TraitSamplesOf(a), b, TraitSamplesOf(b));
}

DiskReuse CompareSongs(const std::vector<SongAnalysis>& songs) {
  DiskReuse reuse;
  const int n = static_cast<int>(songs.size());

  std::map<std::string, std::set<int>> forms, progressions;
  std::map<std::string, std::set<std::string>> kinds;
  for (int i = 0; i < n; ++i) {
    forms[songs[i].form].insert(i);
    for (const SectionProgression& p : songs[i].progressions) {
      progressions[p.text()].insert(i);
      kinds[p.text()].insert(SectionName(p.kind));
    }
  }
  reuse.forms = Ranked(forms);
  std::map<std::string, std::set<int>> labelled;
  for (const auto& p : progressions) {
    std::string what = p.first + "  (";
    // The set is sorted, so its last name closes the bracket: kinds "chorus" and "verse" give
    // "(chorus, verse)".
    for (const std::string& k : kinds[p.first]) what += k + (k == *kinds[p.first].rbegin() ? ")" : ", ");
    labelled[what] = p.second;
  }
  reuse.progressions = Ranked(labelled);

  reuse.sharedSections.assign(static_cast<size_t>(n), 0);
  for (int a = 0; a < n; ++a) {
    for (const SectionProgression& p : songs[a].progressions)
      if (progressions[p.text()].size() > 1) ++reuse.sharedSections[a];
    for (int b = a + 1; b < n; ++b) {
      int shared = 0;
      // Counts the sections of a that b also plays: two sections of a with the same chords count
      // twice even if b plays them once. The strict comparison below keeps the first of equal
      // pairs.
      for (const SectionProgression& p : songs[a].progressions)
        shared += std::any_of(songs[b].progressions.begin(), songs[b].progressions.end(),
                              [&](const SectionProgression& q) { return q.text() == p.text(); });
      if (shared > reuse.pairSections) {
        reuse.pairSections = shared;
        reuse.pairA = a;
        reuse.pairB = b;
      }
    }
  }

  reuse.nearest.assign(static_cast<size_t>(n), -1);
  reuse.nearestDistance.assign(static_cast<size_t>(n), kNoFigure);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const double d = TimbreDistance(songs[a].timbre, songs[b].timbre);
      if (a == b || !std::isfinite(d)) continue;
      // The test for -1 lets the first finite distance in, since nothing compares below NaN.
      // Nearness need not be mutual: b may be a's nearest while b's own is a third song.
      if (reuse.nearest[a] < 0 || d < reuse.nearestDistance[a]) {
        reuse.nearest[a] = b;
        reuse.nearestDistance[a] = d;
      }
    }

  std::vector<TraitSamples> samples;
  for (const SongAnalysis& s : songs) samples.push_back(TraitSamplesOf(s));
  reuse.nearestShares.resize(static_cast<size_t>(n));
  for (int a = 0; a < n; ++a) {
    const int near = reuse.nearest[a];
    if (near >= 0) reuse.nearestShares[a] = SharedTraits(songs[a], samples[a], songs[near], samples[near]);
    for (int b = a + 1; b < n; ++b) {
      std::vector<std::string> what = SharedTraits(songs[a], samples[a], songs[b], samples[b]);
      if (static_cast<int>(what.size()) >= kTooAlike) reuse.tooAlike.push_back(DiskReuse::Pair{a, b, what});
    }
  }

  // Every instrument with a sample, as (song, index).
  std::vector<std::pair<int, int>> all;
  // Instruments without a sample are left out, so empty ones do not form a group. From here on,
  // instruments are known by their position in this list.
  for (int i = 0; i < n; ++i)
    for (size_t k = 0; k < songs[i].instruments.size(); ++k)
      if (!songs[i].instruments[k].pcm.empty()) all.emplace_back(i, static_cast<int>(k));
  auto instrument = [&](size_t j) -> const ModuleInstrument& { return songs[all[j].first].instruments[all[j].second]; };
  auto sound = [&](size_t j) -> const SoundPrint* {
    const SongAnalysis& s = songs[all[j].first];
    return static_cast<size_t>(all[j].second) < s.sounds.size() ? &s.sounds[all[j].second] : nullptr;
  };
  std::vector<int> same(all.size());
  std::iota(same.begin(), same.end(), 0);
  std::vector<std::vector<size_t>> near(all.size());
  for (size_t a = 0; a < all.size(); ++a)
    for (size_t b = a + 1; b < all.size(); ++b) {
      // Checking the roots first spares comparing samples already known to be in one group.
      if (Find(same, static_cast<int>(a)) != Find(same, static_cast<int>(b)) &&
          SameSampleAndEnvelope(instrument(a), instrument(b)))
        same[Find(same, static_cast<int>(b))] = Find(same, static_cast<int>(a));
      if (sound(a) && sound(b) && SoundDistance(*sound(a), *sound(b)) < kAlikeDb) {
        near[a].push_back(b);
        near[b].push_back(a);
      }
    }
  std::vector<int> alike = AlikeGroups(near);
  // Both groupings map an instrument to the position in the list of the one standing for its
  // group, so one loop can name and rank them.
  for (const std::vector<int>* groups : {&same, &alike}) {
    std::map<int, std::set<int>> songsOf;
    std::map<int, std::set<std::string>> namesOf;
    for (size_t j = 0; j < all.size(); ++j) {
      const int g = groups == &same ? Find(same, static_cast<int>(j)) : alike[j];
      songsOf[g].insert(all[j].first);
      namesOf[g].insert(instrument(j).name);
    }
    std::map<std::string, std::set<int>> named;
    for (const auto& g : songsOf) {
      std::string what;
      for (const std::string& name : namesOf[g.first]) what += (what.empty() ? "" : "/") + name;
      const std::pair<int, int>& at = all[static_cast<size_t>(g.first)];
      // Naming the group's representative, counted from 1, keeps groups with the same instrument
      // names apart in the map, where they would otherwise overwrite each other.
      what += " (" + songs[at.first].entry + " instrument " + std::to_string(at.second + 1) + ")";
      named[what] = g.second;
    }
    (groups == &same ? reuse.unchanged : reuse.alike) = Ranked(named);
  }
  return reuse;
}
