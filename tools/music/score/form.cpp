#include "tools/music/score/form.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "tools/music/score/arrangement.h"
#include "tools/music/score/habits.h"
#include "tools/music/score/parts.h"
#include "tools/music/sounds/chip_sounds.h"

namespace {

// Where each role sits between left (0) and right (255), as a chip-music mix
// places it: the bass and the kick in the middle, the lead a little off it,
// the echo answering it from the other side, the arpeggio, pad, harmony and
// drops wide, the hats off centre. Every instrument carries its role's pan,
// so a note sounds in its place whichever channel plays it.
constexpr int kRolePan[kRoleCount] = {
    70,   // lead
    210,  // echo
    128,  // bass
    200,  // arp
    48,   // pad
    188,  // harmony
    40,   // drops
    128,  // drums: the kick
    176,  // hats
};
constexpr int kSnarePan = 144;  // the snare beside the kick
constexpr int kCrashPan = 96;   // the crash across from the hats

int AddInstrument(Score* score, ChipInstrument in) {
  score->instruments.push_back(std::move(in));
  return static_cast<int>(score->instruments.size());
}

// One instrument per pitched role, the lead's sound twice for the echo, and
// the song's drum kit for the drums and hats (its toms only when it has them).
void MakeInstruments(const SongText& t, Score* score, Band* band) {
  for (int i = 0; i < kInstrumentSlots; ++i) band->instrument[i] = 0;
  const Sound& lead = t.sounds[static_cast<int>(Role::Lead)];
  for (Role r : t.channels) {
    const int pan = kRolePan[static_cast<int>(r)];
    switch (r) {
      case Role::Echo:
        band->instrument[kEchoSound] = AddInstrument(score, MakeTone("echo", lead, pan));
        break;
      case Role::Drums:
        band->instrument[kKick] = AddInstrument(score, MakeDrum(Drum::Kick, t.kit, pan));
        band->instrument[kSnare] = AddInstrument(score, MakeDrum(Drum::Snare, t.kit, pan));
        if (t.kit.toms > 0) band->instrument[kTom] = AddInstrument(score, MakeDrum(Drum::Tom, t.kit, pan));
        break;
      case Role::Hats: break;  // below, so that the drums can borrow them too
      default:
        band->instrument[static_cast<int>(r)] =
            AddInstrument(score, MakeTone(RoleName(r), t.sounds[static_cast<int>(r)], pan));
        break;
    }
  }
  const int hatPan = kRolePan[static_cast<int>(HasRole(t, Role::Hats) ? Role::Hats : Role::Drums)];
  band->instrument[kClosedHat] = AddInstrument(score, MakeDrum(Drum::ClosedHat, t.kit, hatPan));
  band->instrument[kOpenHat] = AddInstrument(score, MakeDrum(Drum::OpenHat, t.kit, hatPan));
  if (HasRole(t, Role::Hats))
    band->instrument[kCrash] = AddInstrument(score, MakeDrum(Drum::Crash, t.kit, kCrashPan));
  else if (HasRole(t, Role::Drums))
    band->instrument[kCrash] =
        AddInstrument(score, MakeDrum(Drum::KickCrash, t.kit, kRolePan[static_cast<int>(Role::Drums)]));
}

// A pattern as the parts write it, with the song's effect habits and the
// arrangement laid over it.
ScorePattern ArrangedPattern(const SongText& t, const Band& band, const PatternPlan& plan, const Score& score) {
  ScorePattern pattern = ComposePattern(t, band, plan);
  ApplyHabits(t, ChooseHabits(t), plan, score.instruments, &pattern);
  ArrangePattern(t, band, plan, score.instruments, &pattern);
  return pattern;
}

// Whether a section ends on a half pattern: two bars past its last four.
bool EndsOnAHalf(const Section& s) { return s.chords.size() % kBarsPerPattern == kHalfPatternBars; }

// The song as the patterns are made from it: a section that ends on a half
// pattern plays its last two bars twice over, so that its last pattern is
// made whole, as any section's last, and its second half (the answer, the
// cadence and the move into what follows) is what is played.
SongText MadeWhole(const SongText& t) {
  SongText whole = t;
  for (Section& s : whole.sections) {
    if (!EndsOnAHalf(s)) continue;
    const size_t n = s.chords.size();
    for (size_t i = n - kHalfPatternBars; i < n; ++i) {
      s.chords.push_back(s.chords[i]);
      if (i < s.late.size()) s.late.push_back(s.late[i]);
    }
  }
  return whole;
}

// The second half of a whole pattern, as a section that ends on a half
// pattern plays it. A pitched part still sounding across the cut (a note
// struck before it and not yet released) is struck again on its first row,
// so that nothing falls silent where the half begins.
ScorePattern SecondHalf(const SongText& t, const ScorePattern& whole) {
  const int from = whole.rows / 2;
  ScorePattern half(whole.rows - from, whole.channels);
  for (int row = 0; row < half.rows; ++row)
    for (int ch = 0; ch < whole.channels; ++ch) half.at(row, ch) = whole.at(from + row, ch);
  for (int ch = 0; ch < whole.channels && ch < static_cast<int>(t.channels.size()); ++ch) {
    if (t.channels[static_cast<size_t>(ch)] == Role::Drums || t.channels[static_cast<size_t>(ch)] == Role::Hats ||
        half.at(0, ch).note != kNoNote)
      continue;
    for (int row = from - 1; row >= 0; --row) {
      const ScoreCell& c = whole.at(row, ch);
      if (c.note == kNoNote) continue;
      if (c.note >= 0) {
        ScoreCell& first = half.at(0, ch);
        first.note = c.note;
        first.instrument = c.instrument;
        if (first.volume == kNoVolume) first.volume = c.volume;
      }
      break;
    }
  }
  return half;
}

// The song loops to its restart order, so its last pattern leads back there:
// the last section's final four bars played, and arranged, as a pattern in
// the middle of the section it returns to: its groove runs on into the
// restart without a fill, a held cadence or a fade, so the loop keeps its
// level (a closing fill or held chord made slow songs jump by 2 to 5 dB).
// The pattern is the last order's own, so that a jump back written into it
// is heard only there.
// Its line-up is that of the restart's first four bars, so that no part
// comes or goes across the loop.
// The song's text is the one its patterns are made from (MadeWhole), and
// half tells whether its last section ends on a half pattern.
void EndWithTurnaround(const SongText& t, const Band& band, SectionKind restart, bool firstVerse, bool half,
                       ComposedScore* out) {
  Score& score = out->score;
  const Section& last = t.sections[t.play.back()];
  Section turn = last;
  turn.kind = restart == SectionKind::Intro || restart == SectionKind::Outro ? SectionKind::Verse : restart;
  const int parts = static_cast<int>(last.chords.size()) / kBarsPerPattern;
  PatternPlan plan{&turn, parts - 1, true, false, 1};
  plan.turnaround = true;
  plan.firstVerse = firstVerse && turn.kind == SectionKind::Verse;
  ScorePattern pattern = ArrangedPattern(t, band, plan, score);
  if (half) pattern = SecondHalf(t, pattern);
  const int ending = score.orders.back();
  if (std::count(score.orders.begin(), score.orders.end(), ending) == 1) {
    score.patterns[ending] = pattern;
    return;
  }
  score.patterns.push_back(pattern);
  out->patternNames.push_back(out->patternNames[ending]);
  out->patternRoots.push_back(out->patternRoots[ending]);
  score.orders.back() = static_cast<int>(score.patterns.size()) - 1;
}

bool Fail(const SongText& t, int line, const std::string& what, std::string* error) {
  *error = t.file + (line ? ":" + std::to_string(line) : std::string()) + ": " + what;
  return false;
}

}  // namespace

bool ComposeScore(const SongText& text, ComposedScore* out, std::string* error) {
  *out = ComposedScore();
  out->text = text;
  const SongText t = MadeWhole(text);
  Score& score = out->score;
  score.name = t.title;
  score.channels = static_cast<int>(t.channels.size());
  score.speed = t.speed;
  score.bpm = ModuleTempo(t);
  score.rowsPerBeat = kRowsPerBeat;
  score.rowsPerBar = kRowsPerBeat * t.meter;
  for (Role r : t.channels) score.pan.push_back(kRolePan[static_cast<int>(r)]);

  Band band = MakeBand(t);
  MakeInstruments(t, &score, &band);
  // The kit's pieces stand apart even when one channel plays them all.
  if (band.instrument[kSnare]) score.instruments[band.instrument[kSnare] - 1].pan = kSnarePan;
  for (int hat : {kClosedHat, kOpenHat})
    score.instruments[band.instrument[hat] - 1].pan = kRolePan[static_cast<int>(Role::Hats)];

  for (const Section& s : t.sections)
    if (std::count(t.play.begin(), t.play.end(), static_cast<int>(&s - t.sections.data())) == 0)
      return Fail(t, s.line, std::string("section ") + SectionName(s.kind) + " is never played", error);
  // Every section that is played gets its patterns, made when first played
  // and then repeated: a verse or chorus that comes back replays them, so
  // the hook returns as itself. A pattern differs only where its plan does:
  // the first verse's opening phrase (a part still to come in), a section's
  // last pattern before a chorus (building up to it), and the last chorus
  // (the whole band and a countermelody over the same lead). A pattern's
  // name counts its variants: "verse 1a", "verse 1b".
  // A section that ends on a half pattern plays the second half of its last
  // one, and names it by the bars it plays.
  std::map<std::tuple<int, int, bool, bool, bool, int>, int> made;
  std::map<std::pair<int, int>, int> variants;
  auto pattern = [&](int si, const PatternPlan& plan) {
    const auto key = std::make_tuple(si, plan.part, plan.intoChorus, plan.finalChorus, plan.firstVerse, plan.way);
    if (made.count(key)) return made[key];
    const bool half = plan.lastPart && EndsOnAHalf(text.sections[static_cast<size_t>(si)]);
    ScorePattern arranged = ArrangedPattern(t, band, plan, score);
    score.patterns.push_back(half ? SecondHalf(t, arranged) : arranged);
    const int variant = variants[{si, plan.part}]++;
    char name[32];
    std::snprintf(name, sizeof name, "%s %d%c", SectionName(plan.section->kind), plan.part + 1, 'a' + variant);
    out->patternNames.push_back(name);
    std::vector<int> roots;
    for (int bar = half ? kHalfPatternBars : 0; bar < kBarsPerPattern; ++bar)
      roots.push_back(plan.section->chords[plan.part * kBarsPerPattern + bar].root);
    out->patternRoots.push_back(roots);
    return made[key] = static_cast<int>(score.patterns.size()) - 1;
  };
  size_t lastChorus = t.play.size();
  for (size_t i = 0; i < t.play.size(); ++i)
    if (t.sections[t.play[i]].kind == SectionKind::Chorus) lastChorus = i;
  // The song loops to what follows its intro.
  const size_t restart = t.play.size() > 1 && t.sections[t.play[0]].kind == SectionKind::Intro ? 1 : 0;
  // The verse right after the intro brings a part in at its second phrase.
  const bool firstVerse = restart == 1 && t.sections[t.play[1]].kind == SectionKind::Verse;
  int chorusEntries = 0;  // into a chorus from another section, so far
  for (size_t i = 0; i < t.play.size(); ++i) {
    const int si = t.play[i];
    const Section& s = t.sections[si];
    const bool into = i + 1 < t.play.size() && t.sections[t.play[i + 1]].kind == SectionKind::Chorus;
    // How the section leads into the next: a song's entries into its chorus
    // take its two ways in turn.
    int way = -1;
    if (i + 1 < t.play.size()) {
      switch (t.sections[t.play[i + 1]].kind) {
        case SectionKind::Chorus:
          way = s.kind == SectionKind::Chorus ? kChorusAfterChorus
                                              : chorusEntries++ % 2 ? kIntoChorusAgain : kIntoChorus;
          break;
        case SectionKind::Verse: way = kIntoVerse; break;
        case SectionKind::Break: way = kIntoBreak; break;
        case SectionKind::Outro: way = kIntoOutro; break;
        case SectionKind::Intro: break;
      }
    }
    if (i == restart) score.restart = static_cast<int>(score.orders.size());
    const int parts = static_cast<int>(s.chords.size()) / kBarsPerPattern;
    const int first = static_cast<int>(score.orders.size());
    out->sections.push_back(SectionOrders{s.kind, first, first + parts});
    for (int part = 0; part < parts; ++part) {
      PatternPlan plan{&s, part, false, part == parts - 1};
      plan.intoChorus = into && plan.lastPart;
      if (plan.lastPart) plan.way = SameWay(band, way);
      plan.finalChorus = i == lastChorus;
      plan.firstVerse = firstVerse && i == restart && part == 0 && parts > 1;
      score.orders.push_back(pattern(si, plan));
    }
  }
  EndWithTurnaround(t, band, t.sections[t.play[restart]].kind, firstVerse,
                    EndsOnAHalf(text.sections[static_cast<size_t>(t.play.back())]), out);

  out->seconds = ScoreSeconds(score);
  if (out->seconds < kMinSongSeconds || out->seconds > kMaxSongSeconds) {
    char what[160];
    std::snprintf(
        what, sizeof what,
        "the song lasts %.1f s; it must last 90 to 240 s (play more or fewer sections, or change the tempo)",
        out->seconds);
    return Fail(t, t.playLine, what, error);
  }
  return true;
}

bool ComposeScoreText(const std::string& description, const std::string& file, ComposedScore* out,
                      std::string* error) {
  SongText text;
  return ParseSongText(description, file, &text, error) && ComposeScore(text, out, error);
}
