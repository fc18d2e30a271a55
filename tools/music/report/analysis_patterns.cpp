// The pattern-data figures: the lead's onsets, the chords under them, the
// lead's bars and the sections' progressions, read through libopenmpt's
// pattern interface over one pass of the order list.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "tools/music/report/analysis.h"
#include "tools/music/report/pattern_pass.h"

namespace {

int Class(int pitch) { return ((pitch % 12) + 12) % 12; }

// The note each accompaniment channel sounds, row by row.
struct Accompaniment {
  std::vector<int> channels;  // bass, arpeggio, pad and harmony channels
  int bass = -1, harmony = -1;
  std::vector<int> sounding;  // pitch by channel, -1 silent
  std::vector<bool> cutAfterRow;

  Accompaniment(const SongLabels& labels, int channels) : sounding(channels, -1), cutAfterRow(channels, false) {
    for (size_t ch = 0; ch < labels.channels.size() && static_cast<int>(ch) < channels; ++ch) {
      const Role r = labels.channels[ch];
      if (r == Role::Bass || r == Role::Arp || r == Role::Pad || r == Role::Harmony)
        this->channels.push_back(static_cast<int>(ch));
      if (r == Role::Bass) bass = static_cast<int>(ch);
      if (r == Role::Harmony) harmony = static_cast<int>(ch);
    }
  }

  // Moves on to the step; what sounds on it is then in classes (weights by
  // pitch class; in chordal the same without the harmony's line) and
  // bassClass, *bassStruck telling whether the bass struck it there.
  void Step(const Pass& pass, size_t step, double classes[12], double chordal[12], int* bassClass,
            bool* bassStruck) {
    std::fill(classes, classes + 12, 0.0);
    std::fill(chordal, chordal + 12, 0.0);
    *bassClass = -1;
    *bassStruck = false;
    for (int ch : channels) {
      if (cutAfterRow[ch]) sounding[ch] = -1;
      const Cell& c = pass.at(step, ch);
      if (IsNote(c.note)) sounding[ch] = c.note - 1;
      if (Stops(c.note)) sounding[ch] = -1;
      cutAfterRow[ch] = CutsAfter(c);
      if (CutsAfter(c) && (c.param & 0x0F) == 0) sounding[ch] = -1;
      if (sounding[ch] < 0) continue;
      std::vector<int> heard = {Class(sounding[ch])};
      if (c.effect == kEffectArpeggio && c.param != 0) {
        heard.push_back(Class(sounding[ch] + (c.param >> 4)));
        heard.push_back(Class(sounding[ch] + (c.param & 0x0F)));
      }
      for (int pc : heard) {
        classes[pc] += 1;
        if (ch != harmony) chordal[pc] += 1;
      }
      if (ch == bass) {
        *bassClass = Class(sounding[ch]);
        *bassStruck = IsNote(c.note);
      }
    }
  }
};

int ChannelOf(const SongLabels& labels, Role role) {
  for (size_t ch = 0; ch < labels.channels.size(); ++ch)
    if (labels.channels[ch] == role) return static_cast<int>(ch);
  return -1;
}

// Whether the class is a tone of the chord sounding. A thin accompaniment (a
// bass and a pad: fewer than three classes) leaves the rest of the triad to
// the ear: over the bar's bass root, a class that completes a major or minor
// triad with what sounds is heard as the chord's.
bool HeardInChord(const double classes[12], int root, int pc) {
  if (classes[pc] > 0) return true;
  if (root < 0 || std::count_if(classes, classes + 12, [](double w) { return w > 0; }) >= 3) return false;
  for (int third : {3, 4}) {
    const int triad[] = {root, (root + third) % 12, (root + 7) % 12};
    bool fits = std::find(triad, triad + 3, pc) != triad + 3;
    for (int i = 0; i < 12; ++i) fits = fits && (classes[i] == 0 || std::find(triad, triad + 3, i) != triad + 3);
    if (fits) return true;
  }
  return false;
}

const char* const kDegrees[12] = {"I", "bII", "II", "bIII", "III", "IV", "#IV", "V", "bVI", "VI", "bVII", "VII"};

// Whether the weights hold a whole chord on the root: a third (minor or
// major) and a fifth (diminished or perfect) or a seventh, which an
// arpeggio plays in the fifth's place.
bool HoldsTriad(const double weights[12], int root) {
  auto has = [&](int interval) { return weights[(root + interval) % 12] > 0; };
  return weights[root] > 0 && (has(3) || has(4)) && (has(6) || has(7) || has(10) || has(11));
}

// The chord of a bar that changes at its third beat: the bass strikes a new
// class there, under a whole chord of its own on that row (the chord's
// fifth in the bass, or a passing note after it, never completes one).
bool ChangesChord(const double late[12], int firstBass, int lateBass) {
  return lateBass >= 0 && lateBass != firstBass && HoldsTriad(late, lateBass);
}

StructureFigures StructureOf(openmpt_module* mod, const Pass& pass) {
  StructureFigures f;
  // Pattern reuse, over the order list up to the song's end.
  std::set<int> played;
  const int patterns = openmpt_module_get_num_patterns(mod);
  int again = 0;
  for (int o = 0; o < openmpt_module_get_num_orders(mod); ++o) {
    const int p = openmpt_module_get_order_pattern(mod, o);
    if (p == kEndOfSong) break;
    if (p < 0 || p >= patterns) continue;
    ++f.orders;
    again += !played.insert(p).second;
  }
  if (f.orders > 0) f.patternReuse = static_cast<double>(again) / f.orders;

  for (int ch = 0; ch < pass.channels && pass.steps() > 0; ++ch) f.opensOnNote = f.opensOnNote || Strikes(pass.at(0, ch));
  // Busy blocks: which channels start a note in each whole block.
  f.blocks = static_cast<int>(pass.steps() / kBlockRows);
  if (f.blocks == 0 || pass.channels == 0) return f;
  std::vector<std::vector<bool>> busy(static_cast<size_t>(f.blocks), std::vector<bool>(pass.channels, false));
  std::vector<int> busyBlocks(pass.channels, 0);
  for (int b = 0; b < f.blocks; ++b)
    for (int ch = 0; ch < pass.channels; ++ch) {
      for (size_t step = static_cast<size_t>(b) * kBlockRows; step < static_cast<size_t>(b + 1) * kBlockRows; ++step) {
        const Cell& c = pass.at(step, ch);
        if (Strikes(c)) {
          busy[static_cast<size_t>(b)][static_cast<size_t>(ch)] = true;
          break;
        }
      }
      busyBlocks[static_cast<size_t>(ch)] += busy[static_cast<size_t>(b)][static_cast<size_t>(ch)];
    }
  std::vector<int> used;
  for (int ch = 0; ch < pass.channels; ++ch)
    if (4 * busyBlocks[static_cast<size_t>(ch)] >= f.blocks) used.push_back(ch);
  f.usedChannels = static_cast<int>(used.size());
  if (used.empty()) return f;
  int full = 0;
  for (int b = 0; b < f.blocks; ++b)
    full += std::all_of(used.begin(), used.end(), [&](int ch) { return busy[static_cast<size_t>(b)][static_cast<size_t>(ch)]; });
  f.busyBlocks = static_cast<double>(full) / f.blocks;
  return f;
}

// Each section's line-up, density and register from the notes its steps
// start (a glide into a note starts none).
void SignSections(const Pass& pass, const SongLabels& labels, std::vector<SectionPlay>* sections) {
  for (SectionPlay& s : *sections) {
    std::vector<size_t> steps;
    for (size_t step = 0; step < pass.steps(); ++step)
      if (pass.order[step] >= s.firstOrder && pass.order[step] < s.endOrder) steps.push_back(step);
    if (steps.empty()) continue;
    const size_t blocks = std::max<size_t>(1, steps.size() / kBlockRows);
    std::vector<int> busy(static_cast<size_t>(pass.channels), 0);
    int notes = 0, pitched = 0, leadNotes = 0;
    double pitchSum = 0, leadSum = 0;
    for (int ch = 0; ch < pass.channels; ++ch) {
      const bool drums = static_cast<size_t>(ch) < labels.channels.size() &&
                         (labels.channels[ch] == Role::Drums || labels.channels[ch] == Role::Hats);
      size_t lastBlock = SIZE_MAX;
      for (size_t i = 0; i < steps.size(); ++i) {
        const Cell& c = pass.at(steps[i], ch);
        if (!Strikes(c)) continue;
        ++notes;
        if (!drums) {
          ++pitched;
          pitchSum += c.note;
        }
        if (static_cast<size_t>(ch) < labels.channels.size() && labels.channels[ch] == Role::Lead) {
          ++leadNotes;
          leadSum += c.note;
        }
        const size_t block = std::min(i / kBlockRows, blocks - 1);
        if (block != lastBlock) ++busy[static_cast<size_t>(ch)];
        lastBlock = block;
      }
    }
    for (int ch = 0; ch < pass.channels && ch < 32; ++ch)
      if (busy[static_cast<size_t>(ch)] > 0 && 4 * static_cast<size_t>(busy[static_cast<size_t>(ch)]) >= blocks)
        s.signature.lineUp |= 1u << ch;
    s.signature.density = static_cast<double>(notes) / static_cast<double>(steps.size());
    if (pitched) s.signature.pitch = pitchSum / pitched;
    if (leadNotes) s.signature.leadPitch = leadSum / leadNotes;
  }
}

// The instrument struck most often on the steps `where` picks; -1 none.
int MostStruck(const std::vector<int>& struck, const std::function<bool(size_t)>& where, int besides = -1) {
  std::map<int, int> count;
  for (size_t step = 0; step < struck.size(); ++step)
    if (struck[step] >= 0 && struck[step] != besides && where(step)) ++count[struck[step]];
  int best = -1;
  for (const auto& c : count)
    if (best < 0 || c.second > count[best]) best = c.first;
  return best;
}

SongTraits TraitsOf(openmpt_module* mod, const Pass& pass, const SongLabels& labels, const SongAnalysis& a) {
  SongTraits t;
  const int speed = openmpt_module_get_current_speed(mod), tempo = openmpt_module_get_current_tempo(mod);
  if (speed > 0) t.bpm = tempo * 24.0 / (speed * kRowsPerBeat);
  const int lead = ChannelOf(labels, Role::Lead), drums = ChannelOf(labels, Role::Drums);
  const int bar = std::max(1, labels.rowsPerBar);
  if (lead >= 0 && lead < pass.channels) t.lead = MostStruck(StruckInstruments(pass, lead), [](size_t) { return true; });
  if (drums < 0 || drums >= pass.channels) return t;
  const std::vector<int> struck = StruckInstruments(pass, drums);
  t.kick = MostStruck(struck, [&](size_t step) { return pass.row[step] % bar == 0; });
  t.snare = MostStruck(
      struck, [&](size_t step) { return pass.row[step] % kRowsPerBeat == 0 && pass.row[step] % bar != 0; }, t.kick);
  for (const SectionPlay& section : a.sections) {
    if (section.kind != SectionKind::Verse) continue;
    size_t first = 0;
    while (first < pass.steps() && pass.order[first] != section.firstOrder) ++first;
    std::string kick = "kick", snare = "snare";
    for (size_t step = first; step < std::min(pass.steps(), first + static_cast<size_t>(bar)); ++step) {
      if (struck[step] >= 0 && struck[step] == t.kick) kick += " " + std::to_string(step - first);
      if (struck[step] >= 0 && struck[step] == t.snare) snare += " " + std::to_string(step - first);
    }
    t.verseDrums = kick + ", " + snare;
    break;
  }
  return t;
}

// The habit a cell's effect or volume column shows, by libopenmpt's
// numbers for both; -1 for none. The volume column's slides and portamentos
// count as their effects do.
int HabitOf(const Cell& c) {
  switch (c.effect) {
    case 1: return c.param ? static_cast<int>(Habit::Arpeggio) : -1;
    case 2: case 3: case 28: return static_cast<int>(Habit::PitchSlide);
    case 4: case 6: return static_cast<int>(Habit::Portamento);
    case 5: case 7: case 26: return static_cast<int>(Habit::Vibrato);
    case 10: return static_cast<int>(Habit::SampleOffset);
    case 11: case 22: return static_cast<int>(Habit::VolumeSlide);
    case 15: return static_cast<int>(Habit::Retrigger);
    case 19: if ((c.param >> 4) == 0x9) return static_cast<int>(Habit::Retrigger); break;       // E9x
    case 29: return static_cast<int>(Habit::PanSlide);
    default: break;
  }
  switch (c.volumeEffect) {
    case 3: case 4: case 5: case 6: return static_cast<int>(Habit::VolumeSlide);
    case 7: case 8: return static_cast<int>(Habit::Vibrato);
    case 9: case 10: return static_cast<int>(Habit::PanSlide);
    case 11: return static_cast<int>(Habit::Portamento);
    case 12: case 13: return static_cast<int>(Habit::PitchSlide);
    default: return -1;
  }
}

void ReadHabits(const Pass& pass, const SongLabels& labels, SongAnalysis* out) {
  for (HabitUse& h : out->habits) h = HabitUse();
  for (int ch = 0; ch < pass.channels; ++ch) {
    const std::string where = static_cast<size_t>(ch) < labels.channels.size()
                                  ? RoleName(labels.channels[static_cast<size_t>(ch)])
                                  : "channel " + std::to_string(ch + 1);
    for (size_t step = 0; step < pass.steps(); ++step) {
      const int h = HabitOf(pass.at(step, ch));
      if (h < 0) continue;
      HabitUse& use = out->habits[static_cast<size_t>(h)];
      ++use.cells;
      if (std::find(use.where.begin(), use.where.end(), where) == use.where.end()) use.where.push_back(where);
    }
  }
}

}  // namespace

std::string SectionProgression::text() const {
  std::string s;
  for (const std::string& c : chords) s += (s.empty() ? "" : " ") + c;
  return s;
}

std::string ChordDegree(const double weights[12], int bass, const Key& key, const double above[12]) {
  int root = bass;
  std::string over;
  if (!above) above = weights;
  if (root >= 0 && root <= 11 && weights[(root + 3) % 12] == 0 && weights[(root + 4) % 12] == 0) {
    // A bass without its third under another chord's triad is held under it.
    double best = 0;
    for (int r = 0; r < 12; ++r) {
      const double w = weights[r] + std::max(weights[(r + 3) % 12], weights[(r + 4) % 12]) + weights[(r + 7) % 12];
      if (r != bass && HoldsTriad(above, r) && w > best) {
        best = w;
        root = r;
      }
    }
    if (root != bass) over = std::string("/") + kDegrees[Class(bass - key.tonic)];
  }
  if (root < 0 || root > 11) {
    // The class whose triad (either third) explains most of the weight.
    double best = 0;
    for (int r = 0; r < 12; ++r) {
      const double w = weights[r] + std::max(weights[(r + 3) % 12], weights[(r + 4) % 12]) + weights[(r + 7) % 12];
      if (weights[r] > 0 && w > best) {
        best = w;
        root = r;
      }
    }
    if (root < 0) return "";
  }
  auto has = [&](int interval) { return weights[(root + interval) % 12] > 0; };
  auto weight = [&](int interval) { return weights[(root + interval) % 12]; };
  std::string name = kDegrees[Class(root - key.tonic)];
  const bool minor = has(3) && weight(3) > weight(4), major = has(4) && !minor;
  std::string suffix;
  if (minor && has(6) && !has(7)) {
    suffix = "o";
  } else if (major && has(8) && !has(7)) {
    suffix = "+";
  } else if (!minor && !major) {
    suffix = has(5) ? "sus" : "5";
  }
  if (has(10) && suffix != "5") suffix += "7";
  if (has(11) && suffix != "5") suffix += "maj7";
  if (minor || suffix == "o") std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c == 'b' ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return name + suffix + over;
}

bool ReadPatterns(const std::vector<uint8_t>& module, const SongLabels& labels, SongAnalysis* out,
                  std::string* error) {
  openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
  if (!mod) {
    *error = "libopenmpt cannot load the module";
    return false;
  }
  const Pass pass = ReadPass(mod);
  out->structure = StructureOf(mod, pass);
  out->seconds = openmpt_module_get_duration_seconds(mod);
  const int lead = ChannelOf(labels, Role::Lead);
  const int rowsPerBar = std::max(1, labels.rowsPerBar);
  const int meter = rowsPerBar / kRowsPerBeat;
  Accompaniment band(labels, pass.channels);
  MelodyFigures& m = out->melody;

  // The sections as played: the labelled sections in the order the pass
  // reaches their orders.
  out->sections.clear();
  int lastOrder = -1;
  const SectionOrders* lastSection = nullptr;
  for (size_t step = 0; step < pass.steps(); ++step) {
    if (pass.order[step] == lastOrder) continue;
    lastOrder = pass.order[step];
    const SectionOrders* section = nullptr;
    for (const SectionOrders& s : labels.sections)
      if (lastOrder >= s.firstOrder && lastOrder < s.endOrder) section = &s;
    if (!section) continue;
    if (section != lastSection || out->sections.back().endOrder != lastOrder)
      out->sections.push_back(SectionPlay{section->kind, lastOrder, lastOrder + 1, 0, 0, SectionSignature()});
    else
      out->sections.back().endOrder = lastOrder + 1;
    lastSection = section;
  }
  out->form.clear();
  for (const SectionPlay& s : out->sections) out->form += (out->form.empty() ? "" : " ") + std::string(SectionName(s.kind));
  SignSections(pass, labels, &out->sections);
  out->traits = TraitsOf(mod, pass, labels, *out);
  ReadMoves(pass, labels, out);
  ReadHabits(pass, labels, out);
  auto sectionAt = [&](int order) -> const SectionPlay* {
    for (const SectionPlay& s : out->sections)
      if (order >= s.firstOrder && order < s.endOrder) return &s;
    return nullptr;
  };

  // Lead onsets with their chords, bars, and each bar's chord.
  struct Onset {
    size_t step;
    int pitch;
    bool overChord, chordTone, strong;
  };
  std::vector<Onset> onsets;
  std::set<std::string> barsSeen;
  std::string bar;
  bool barStrikes = false;
  int distinct = 0;
  // The whole bar, from its third beat, and its third beat's row without the harmony's line.
  // The bars' and halves' chords above the bass, the harmony's line aside, for a held bass.
  double barWeights[12] = {}, lateWeights[12] = {}, lateChordal[12] = {}, barAbove[12] = {}, lateAbove[12] = {};
  int barBass = -1, lateBass = -1;
  std::vector<bool> kindDone(kSectionKinds, false);
  const SectionPlay* barSection = nullptr;
  auto closeBar = [&]() {
    if (barStrikes) {
      ++m.bars;
      if (barsSeen.insert(bar).second) ++distinct;
    }
    if (barSection && !kindDone[static_cast<int>(barSection->kind)]) {
      if (out->progressions.empty() || out->progressions.back().kind != barSection->kind)
        out->progressions.push_back(SectionProgression{barSection->kind, {}});
      std::string chord = ChordDegree(barWeights, barBass, labels.key, barAbove);
      if (ChangesChord(lateChordal, barBass, lateBass)) {
        double early[12], earlyAbove[12];
        for (int pc = 0; pc < 12; ++pc) {
          early[pc] = barWeights[pc] - lateWeights[pc];
          earlyAbove[pc] = barAbove[pc] - lateAbove[pc];
        }
        chord = ChordDegree(early, barBass, labels.key, earlyAbove) + "-" +
                ChordDegree(lateWeights, lateBass, labels.key, lateAbove);
      }
      out->progressions.back().chords.push_back(chord.empty() ? "-" : chord);
    }
    bar.clear();
    barStrikes = false;
    for (double* w : {barWeights, lateWeights, lateChordal, barAbove, lateAbove}) std::fill(w, w + 12, 0.0);
    barBass = lateBass = -1;
  };
  out->progressions.clear();
  for (size_t step = 0; step < pass.steps(); ++step) {
    const int rowInBar = pass.row[step] % rowsPerBar;
    if (rowInBar == 0 && step > 0) {
      const SectionPlay* now = sectionAt(pass.order[step]);
      closeBar();
      // A kind's progression is taken where it is first played.
      if (barSection && barSection != now) kindDone[static_cast<int>(barSection->kind)] = true;
      barSection = now;
    } else if (step == 0) {
      barSection = sectionAt(pass.order[0]);
    }
    double classes[12], chordal[12];
    int bassClass = -1;
    bool bassStruck = false;
    band.Step(pass, step, classes, chordal, &bassClass, &bassStruck);
    const bool late = rowInBar >= kChangeRow && rowsPerBar > kChangeRow;
    for (int pc = 0; pc < 12; ++pc) {
      const double above = chordal[pc] - (pc == bassClass ? 1 : 0);  // the bass sounds one class, once
      barWeights[pc] += classes[pc];
      barAbove[pc] += above;
      if (late) lateAbove[pc] += above;
      if (late) lateWeights[pc] += classes[pc];
      if (rowInBar == kChangeRow) lateChordal[pc] += chordal[pc];
    }
    if (rowInBar == 0) barBass = bassClass;
    if (rowInBar == kChangeRow && bassStruck) lateBass = bassClass;
    if (lead < 0 || lead >= pass.channels) continue;
    const Cell& c = pass.at(step, lead);
    if (IsNote(c.note)) {
      const int pitch = c.note - 1;
      bool overChord = false;
      for (double w : classes) overChord = overChord || w > 0;
      const bool strong = rowInBar == 0 || (meter == 4 && rowInBar == rowsPerBar / 2);
      onsets.push_back(Onset{step, pitch, overChord, HeardInChord(classes, barBass, Class(pitch)), strong});
      bar += std::to_string(rowInBar) + ":" + std::to_string(pitch) + " ";
      barStrikes = true;
    } else if (Stops(c.note) || CutsAfter(c)) {
      bar += std::to_string(rowInBar) + ":- ";
    }
  }
  if (pass.steps() > 0) closeBar();

  m.onsets = static_cast<int>(onsets.size());
  int chordTones = 0, resolved = 0;
  for (size_t i = 0; i < onsets.size(); ++i) {
    const Onset& o = onsets[i];
    if (!o.overChord) continue;
    ++m.onsetsOverChord;
    if (o.chordTone) {
      ++chordTones;
    } else if (o.strong) {
      ++m.strongNonChordTones;
      if (i + 1 < onsets.size() && std::abs(onsets[i + 1].pitch - o.pitch) >= 1 &&
          std::abs(onsets[i + 1].pitch - o.pitch) <= 2)
        ++resolved;
    }
  }
  if (m.onsetsOverChord) m.chordToneShare = static_cast<double>(chordTones) / m.onsetsOverChord;
  if (m.bars) m.distinctBarShare = static_cast<double>(distinct) / m.bars;
  if (m.strongNonChordTones) m.resolvedByStep = static_cast<double>(resolved) / m.strongNonChordTones;
  if (!onsets.empty())
    m.firstNoteSeconds =
        openmpt_module_set_position_order_row(mod, pass.order[onsets[0].step], pass.row[onsets[0].step]);
  openmpt_module_destroy(mod);
  return true;
}
