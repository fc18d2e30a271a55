// The listening report's figures on small modules written with the XM writer,
// where the right answer is known by construction, and the report over the
// real disk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "support/tool_run.h"
#include "tools/music/modules/it_writer.h"
#include "tools/music/modules/xm_writer.h"
#include "tools/music/report/analysis.h"

namespace {

constexpr int kBar = 16;  // rows, four-four

// The Extended Module's note for a pitch (middle C 60 is its C-4, 49).
uint8_t Xm(int pitch) { return static_cast<uint8_t>(pitch - 11); }

XmSample Wave(bool saw) {
  XmSample s;
  for (int i = 0; i < 32; ++i) s.pcm.push_back(static_cast<int16_t>(saw ? 4 * i - 64 : (i < 16 ? 60 : -60)));
  s.loopType = 1;
  s.loopLength = 32;
  return s;
}

XmInstrument Instrument(bool saw = false) {
  XmInstrument in;
  in.samples = {Wave(saw)};
  return in;
}

// A song of the given roles, each pattern of a section kind (a verse unless
// told), played in `orders`, every order labelled a section of its own.
struct Fixture {
  XmSong song;
  SongLabels labels;
  std::vector<SectionKind> kinds;  // by pattern
  Fixture(std::vector<Role> roles, int patterns, int rows) {
    song.channels = static_cast<int>(roles.size());
    song.instruments = {Instrument()};
    for (int p = 0; p < patterns; ++p) {
      XmPattern pattern;
      pattern.rows = rows;
      pattern.cells.resize(static_cast<size_t>(rows) * roles.size());
      song.patterns.push_back(pattern);
      kinds.push_back(SectionKind::Verse);
    }
    labels.entry = "test.xm";
    labels.channels = roles;
    ParseKey("c major", &labels.key);
    labels.rowsPerBar = kBar;
  }
  XmCell& at(int pattern, int row, int channel) {
    return song.patterns[pattern].cells[static_cast<size_t>(row) * song.channels + channel];
  }
  void note(int pattern, int row, int channel, int pitch, int instrument = 1) {
    at(pattern, row, channel).note = Xm(pitch);
    at(pattern, row, channel).instrument = static_cast<uint8_t>(instrument);
  }
  // A named instrument of its own; its number.
  int Named(const char* name) {
    song.instruments.push_back(Instrument());
    song.instruments.back().name = name;
    return static_cast<int>(song.instruments.size());
  }
  std::vector<SectionOrders> sections;  // the labels' sections; empty: one an order, by its pattern's kind
  SongAnalysis Read(bool render = false) {
    labels.sections = sections;
    for (size_t o = 0; o < song.orders.size() && sections.empty(); ++o)
      labels.sections.push_back(SectionOrders{kinds[song.orders[o]], static_cast<int>(o), static_cast<int>(o) + 1});
    const std::vector<uint8_t> module = WriteXm(song);
    EXPECT_FALSE(module.empty());
    SongAnalysis a;
    std::string error;
    AnalysisOptions options;
    options.listenToInstruments = false;
    const bool ok = render ? AnalyseSong(module, labels, options, &a, &error) : ReadPatterns(module, labels, &a, &error);
    EXPECT_TRUE(ok) << error;
    return a;
  }
};

// Lead over a bass on C and an arpeggio on C with 0xy: the chord under
// every onset, and whether the lead's strong-beat strangers step away.
TEST(Analysis, ChordTonesAreCountedAgainstWhatTheAccompanimentSounds) {
  struct Case {
    const char* what;
    std::vector<int> lead;  // pitches on rows 0, 4, 8, 12
    uint8_t arpeggio;       // the arpeggio's parameter on every row
    int silentFrom;         // the accompaniment's key-off row, -1 none
    int overChord;
    double share;
    int strongStrangers;
    double resolved;
  };
  const Case cases[] = {
      {"all chord tones", {60, 64, 67, 72}, 0x47, -1, 4, 1.0, 0, kNoFigure},
      {"half of them", {60, 62, 64, 65}, 0x47, -1, 4, 0.5, 0, kNoFigure},
      {"no arpeggio: the root alone, its triad heard", {60, 64, 62, 69}, 0x00, -1, 4, 0.5, 1, 0.0},
      {"the minor third is a stranger over major", {60, 63, 67, 72}, 0x47, -1, 4, 0.75, 0, kNoFigure},
      {"a key-off silences the chord", {60, 64, 67, 72}, 0x47, 8, 2, 1.0, 0, kNoFigure},
      {"strong strangers, one resolved by step", {62, 60, 65, 69}, 0x47, -1, 4, 0.25, 2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Role::Lead, Role::Bass, Role::Arp}, 1, kBar);
    f.note(0, 0, 1, 48);
    f.note(0, 0, 2, 60);
    for (int row = 0; row < kBar; ++row) f.at(0, row, 2).param = c.arpeggio;
    if (c.silentFrom >= 0) f.at(0, c.silentFrom, 1).note = f.at(0, c.silentFrom, 2).note = kXmNoteOff;
    for (size_t i = 0; i < c.lead.size(); ++i) f.note(0, static_cast<int>(4 * i), 0, c.lead[i]);
    f.song.orders = {0};
    const MelodyFigures m = f.Read().melody;
    EXPECT_EQ(m.onsets, 4);
    EXPECT_EQ(m.onsetsOverChord, c.overChord);
    EXPECT_DOUBLE_EQ(m.chordToneShare, c.share);
    EXPECT_EQ(m.strongNonChordTones, c.strongStrangers);
    if (std::isnan(c.resolved))
      EXPECT_TRUE(std::isnan(m.resolvedByStep));
    else
      EXPECT_DOUBLE_EQ(m.resolvedByStep, c.resolved);
  }
}

// A bass and a pad sound fewer than three classes: over the bar's bass root
// the ear completes the triad, so a lead note that makes a major or minor
// triad with what sounds is on the chord; a full chord is read as it is.
TEST(Analysis, AThinAccompanimentIsHeardAsTheTriadOverItsRoot) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> bass;  // row, pitch
    int pad;                                // pitch struck on row 0, -1 none
    uint8_t arpeggio;                       // an arpeggio on middle C with it, 0 none
    std::vector<int> lead;                  // pitches on rows 0, 4, 8, 12
    double share;
  };
  const Case cases[] = {
      {"an open fifth takes either third", {{0, 48}}, 67, 0, {60, 64, 63, 62}, 0.75},
      {"the pad's major third rules out the minor", {{0, 48}}, 64, 0, {67, 63, 64, 69}, 0.5},
      {"the bass moving to its fifth keeps the root", {{0, 48}, {8, 55}}, -1, 0, {64, 67, 63, 60}, 1.0},
      {"a pad alone has no root to complete", {}, 67, 0, {60, 64, 67, 62}, 0.25},
      {"a bass passing tone leaves what sounds", {{0, 48}, {8, 50}}, 67, 0, {64, 64, 64, 64}, 0.5},
      {"a full minor chord is not completed", {{0, 48}}, -1, 0x37, {64, 63, 67, 65}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Role::Lead, Role::Bass, Role::Pad, Role::Arp}, 1, kBar);
    for (const auto& [row, pitch] : c.bass) f.note(0, row, 1, pitch);
    if (c.pad >= 0) f.note(0, 0, 2, c.pad);
    if (c.arpeggio) {
      f.note(0, 0, 3, 60);
      for (int row = 0; row < kBar; ++row) f.at(0, row, 3).param = c.arpeggio;
    }
    for (size_t i = 0; i < c.lead.size(); ++i) f.note(0, static_cast<int>(4 * i), 0, c.lead[i]);
    f.song.orders = {0};
    const MelodyFigures m = f.Read().melody;
    EXPECT_EQ(m.onsetsOverChord, 4);
    EXPECT_DOUBLE_EQ(m.chordToneShare, c.share);
  }
}

// Bars are alike only when both their notes and their rhythm are; the same
// pattern played twice repeats all its bars.
TEST(Analysis, DistinctLeadBarsDifferInNotesOrRhythm) {
  enum Bar { A, B, ARhythm, Rest };
  struct Case {
    const char* what;
    std::vector<Bar> bars;
    int orders;
    int counted;
    double share;
  };
  const Case cases[] = {
      {"a a b a", {A, A, B, A}, 1, 4, 0.5},
      {"a then a in another rhythm", {A, ARhythm, B, Rest}, 1, 3, 1.0},
      {"a pattern played twice", {A, B, ARhythm, A}, 2, 8, 3.0 / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Role::Lead}, 1, kBar * 4);
    for (size_t bar = 0; bar < c.bars.size(); ++bar) {
      const int at = static_cast<int>(bar) * kBar;
      if (c.bars[bar] == Rest) continue;
      f.note(0, at + 4, 0, c.bars[bar] == B ? 67 : 60);
      f.note(0, at + (c.bars[bar] == ARhythm ? 10 : 8), 0, 64);
    }
    f.song.orders.assign(static_cast<size_t>(c.orders), 0);
    const SongAnalysis a = f.Read();
    EXPECT_EQ(a.melody.bars, c.counted);
    EXPECT_DOUBLE_EQ(a.melody.distinctBarShare, c.share);
    // The first note is struck on row 4: 4 rows of 6 ticks at 125 BPM.
    EXPECT_NEAR(a.melody.firstNoteSeconds, 0.48, 1e-6);
  }
}

// Verse then chorus, one note held through each. The chorus played at twice
// the amplitude measures 6 dB louder; an octave up, twice as bright.
TEST(Analysis, SectionLevelsBrightnessAndTheLoopComeFromTheRendering) {
  struct Case {
    const char* what;
    int chorusPitch, chorusVolume;
    double db, dbWithin, brightnessRatio;
  };
  // Integrated loudness weighs high frequencies a little more (its K
  // filter), so the octave up reads somewhat louder at the same RMS level.
  const Case cases[] = {
      {"twice as loud", 60, 64, 6.02, 0.15, 1.0},
      {"an octave up", 72, 32, 0.0, 1.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Role::Lead, Role::Bass}, 2, 64);
    f.kinds = {SectionKind::Verse, SectionKind::Chorus};
    f.note(0, 0, 1, 60);
    f.at(0, 0, 1).volume = 0x10 + 32;
    f.note(1, 0, 1, c.chorusPitch);
    f.at(1, 0, 1).volume = static_cast<uint8_t>(0x10 + c.chorusVolume);
    f.song.orders = {0, 1};
    const SongAnalysis a = f.Read(true);
    const LoudnessFigures& l = a.loudness;
    EXPECT_EQ(a.form, "verse chorus");
    EXPECT_NEAR(a.seconds, 2 * 64 * 0.12, 0.01);
    EXPECT_NEAR(l.chorusMinusVerseDb, c.db, c.dbWithin);
    const int verse = static_cast<int>(SectionKind::Verse), chorus = static_cast<int>(SectionKind::Chorus);
    EXPECT_NEAR(l.centroid[chorus] / l.centroid[verse], c.brightnessRatio, 0.1 * c.brightnessRatio);
    EXPECT_NEAR(l.chorusMinusVerseHz, l.centroid[chorus] - l.centroid[verse], 1e-9);
    EXPECT_TRUE(std::isnan(l.level[static_cast<int>(SectionKind::Break)]));
    // Each played once: the sections' signatures carry their kinds' figures.
    ASSERT_EQ(a.sections.size(), 2u);
    EXPECT_DOUBLE_EQ(a.sections[0].signature.level, l.level[verse]);
    EXPECT_DOUBLE_EQ(a.sections[1].signature.brightness, l.centroid[chorus]);
    // Centred and alike in both channels: mono loses nothing.
    EXPECT_NEAR(l.correlation, 1.0, 1e-3);
    EXPECT_NEAR(l.monoDifference, 0.0, 0.05);
    EXPECT_GT(l.pass.integrated, -40);
    EXPECT_LT(l.pass.truePeak, 0);
    // The loop returns to the verse: quieter by the RMS difference, as
    // LoopLevelChange measures it on a rendering of its own.
    double change = 0;
    std::string error;
    ASSERT_TRUE(LoopLevelChange(WriteXm(f.song), &change, &error)) << error;
    EXPECT_NEAR(l.loopChange, change, 0.05);
    EXPECT_NEAR(l.loopChange, -c.db, 0.2);
  }
}

// The chorus over the verse in plain RMS, over every frame of each, and the
// lead-in: the first 10 ms window above -40 dBFS.
TEST(Analysis, TheLeadInAndTheChorusOverItsVerseInPlainRms) {
  struct Case {
    const char* what;
    int verseRow;  // where the verse's one note starts
    double leadIn;
  };
  const Case cases[] = {{"at once", 0, 0.0}, {"after eight rows", 8, 0.96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({Role::Lead, Role::Bass}, 2, 64);
    f.kinds = {SectionKind::Verse, SectionKind::Chorus};
    f.note(0, c.verseRow, 1, 60);
    f.at(0, c.verseRow, 1).volume = 0x10 + 32;
    f.note(1, 0, 1, 60);
    f.at(1, 0, 1).volume = 0x10 + 64;
    f.song.orders = {0, 1};
    const SongAnalysis a = f.Read(true);
    const LoudnessFigures& l = a.loudness;
    EXPECT_NEAR(l.leadIn, c.leadIn, 0.011);
    EXPECT_EQ(a.structure.opensOnNote, c.verseRow == 0);
    // Twice the amplitude, over a verse that is silent until its note.
    const double verseShare = (64 - c.verseRow) / 64.0;
    EXPECT_NEAR(l.chorusOverVerseRmsDb, 20 * std::log10(2.0) - 10 * std::log10(verseShare), 0.2);
  }
  Fixture silent({Role::Lead}, 1, 16);
  silent.song.orders = {0};
  EXPECT_TRUE(std::isnan(silent.Read(true).loudness.leadIn)) << "a song that never sounds has no lead-in";
}

// The centroid of each frame, averaged over the frames within 40 dB of the
// loudest: a quiet stretch leaves the mean alone.
TEST(Analysis, TheCentroidIsTakenFrameByFrame) {
  constexpr int kRate = 44100;
  auto sines = [](std::vector<float>* out, size_t frames, std::vector<std::pair<double, double>> partials) {
    for (size_t i = 0; i < frames; ++i) {
      double v = 0;
      for (const auto& p : partials) v += p.second * std::sin(2 * M_PI * p.first * static_cast<double>(i) / kRate);
      out->push_back(static_cast<float>(v));
    }
  };
  std::vector<float> one, two, quietTail;
  sines(&one, kRate, {{1000, 0.5}});
  sines(&two, kRate, {{500, 0.3}, {2000, 0.3}});
  quietTail = one;
  sines(&quietTail, kRate, {{8000, 0.5e-3}});  // 60 dB down
  EXPECT_NEAR(FrameCentroid(one, kRate), 1000, 15);
  EXPECT_NEAR(FrameCentroid(two, kRate), 1250, 20);
  EXPECT_NEAR(FrameCentroid(quietTail, kRate), 1000, 40);
  // Loud and bright, then soft and dull: each frame counts once, whatever its level.
  std::vector<float> loudThenSoft;
  sines(&loudThenSoft, kRate, {{3000, 0.5}});
  sines(&loudThenSoft, kRate, {{1000, 0.05}});
  EXPECT_NEAR(FrameCentroid(loudThenSoft, kRate), 2000, 80);
  EXPECT_EQ(FrameCentroid(std::vector<float>(kRate, 0.0f), kRate), 0.0);
}

TEST(Analysis, DrumsAreNamedByTheirInstruments) {
  const std::pair<const char*, const char*> cases[] = {
      {"kick", "kick"},         {"BassDrum:*", "kick"},      {"bd 2", "kick"},     {"snare:soundwave", "snare"},
      {"SD", "snare"},          {"snaredrum", "snare"},      {"closed hat", "closed hat"},
      {"hihatc:x", "closed hat"}, {"Hihat55", "closed hat"}, {"open hat", "open hat"},
      {"hihat open", "open hat"}, {"tom", "tom"},           {"rack tom", "tom"},  {"crash", "crash"},
      {"Cymbal17", "crash"},    {"kick and crash", "crash"}, {"bass", ""},         {"bottom", ""},
      {"strings", ""},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DrumNamed(c.first), c.second) << c.first;
}

// Bars of one pattern each: the verse's common bar, two fills, the chorus's
// bar with a crash and one without; each section's way in.
TEST(Analysis, SectionEntriesNameTheirFillsAndCrashes) {
  Fixture f({Role::Lead, Role::Bass, Role::Drums}, 5, kBar);
  const int kick = f.Named("kick"), snare = f.Named("snare"), crash = f.Named("crash"), tom = f.Named("rack tom");
  auto hits = [&](int pattern, std::vector<std::pair<int, int>> rowsAndDrums) {
    for (const auto& h : rowsAndDrums) f.note(pattern, h.first, 2, 60, h.second);
  };
  f.note(0, 0, 0, 67);
  hits(0, {{0, kick}, {4, snare}, {8, kick}, {12, snare}});  // the common bar
  hits(1, {{0, kick}, {8, snare}, {10, snare}, {12, snare}, {14, snare}});
  f.note(1, 12, 1, 48);  // the bass picks up into the chorus
  hits(2, {{0, crash}, {4, snare}});
  hits(3, {{12, tom}, {14, tom}});
  hits(4, {{0, kick}, {4, snare}});
  f.song.orders = {0, 0, 0, 1, 2, 2, 0, 0, 3, 2, 0, 0, 4};
  using K = SectionKind;
  f.sections = {{K::Verse, 0, 4}, {K::Chorus, 4, 6}, {K::Verse, 6, 9}, {K::Chorus, 9, 10}, {K::Verse, 10, 12},
                {K::Chorus, 12, 13}};
  const MoveFigures m = f.Read().moves;
  const struct {
    SectionKind kind;
    int order;
    const char* fill;
    const char* lastHalf;
    bool crash;
  } want[] = {
      {K::Chorus, 4, "0 kick, 8 snare, 10 snare, 12 snare, 14 snare", "bass drums", true},
      {K::Verse, 6, "0 crash, 4 snare", "", false},
      {K::Chorus, 9, "12 tom, 14 tom", "drums", true},
      {K::Verse, 10, "0 crash, 4 snare", "", false},
      {K::Chorus, 12, "", "drums", false},
  };
  ASSERT_EQ(m.entries.size(), std::size(want));
  for (size_t i = 0; i < m.entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m.entries[i].kind, want[i].kind);
    EXPECT_EQ(m.entries[i].order, want[i].order);
    EXPECT_EQ(m.entries[i].fill, want[i].fill);
    EXPECT_EQ(m.entries[i].lastHalf, want[i].lastHalf);
    EXPECT_EQ(m.entries[i].crash, want[i].crash);
  }
  EXPECT_EQ(m.chorusEntries, 3);
  EXPECT_EQ(m.chorusWays, 3);
  EXPECT_EQ(m.chorusCrashes, 2);
  EXPECT_EQ(m.oddSections, 5) << "only the first verse is four bars long";
  EXPECT_FALSE(m.echo);
}

// Each chorus against the nearest verse before it (the first verse for one
// before any): the roles it adds, the echo aside, and its lead's rise.
TEST(Analysis, ChorusesLiftByARoleOrTheirLead) {
  Fixture f({Role::Lead, Role::Echo, Role::Bass, Role::Pad}, 5, 64);
  f.kinds = {SectionKind::Verse, SectionKind::Chorus, SectionKind::Chorus, SectionKind::Chorus, SectionKind::Break};
  for (int p = 0; p < 5; ++p)
    for (int row = 0; row < 64; row += 16) {
      f.note(p, row, 0, p == 2 ? 67 : 60);
      if (p != 4) f.note(p, row, 2, 48);
      if (p == 1) f.note(p, row + 3, 1, 60);
      if (p == 3 || p == 4) f.note(p, row, 3, 64);
    }
  f.song.orders = {3, 0, 1, 0, 2, 4};
  const MoveFigures m = f.Read().moves;
  ASSERT_EQ(m.choruses.size(), 3u);
  EXPECT_EQ(m.choruses[0].adds, std::vector<std::string>({"pad"}));
  EXPECT_TRUE(m.choruses[0].lifts());
  EXPECT_TRUE(m.choruses[1].adds.empty()) << "an echo of the lead is no new part";
  EXPECT_DOUBLE_EQ(m.choruses[1].leadRise, 0);
  EXPECT_FALSE(m.choruses[1].lifts());
  EXPECT_TRUE(m.choruses[2].adds.empty());
  EXPECT_DOUBLE_EQ(m.choruses[2].leadRise, 7);
  EXPECT_TRUE(m.choruses[2].lifts());
  EXPECT_EQ(m.choruses[2].order, 4);
  EXPECT_EQ(m.breakLineUp, "lead pad");
  EXPECT_TRUE(m.echo);
}

// Notes struck on every channel over one pass, a second; a glide strikes none.
TEST(Analysis, NotesAreCountedASecond) {
  Fixture f({Role::Lead, Role::Bass}, 1, 64);
  for (int row = 0; row < 64; row += 4) f.note(0, row, 0, 60);
  for (int row = 0; row < 64; row += 8) f.note(0, row, 1, 48);
  f.at(0, 8, 1).effect = 0x3;  // a glide into its note
  f.song.orders = {0};
  EXPECT_NEAR(f.Read().moves.notesPerSecond, (16 + 8 - 1) / (64 * 0.12), 0.01);
}

ModuleInstrument Drum(const char* name, int period, int amplitude = 100, bool saw = false) {
  ModuleInstrument in;
  in.name = name;
  for (int i = 0; i < 4 * period; ++i)
    in.pcm.push_back(static_cast<int16_t>(saw ? amplitude * (2 * (i % period) - period) / period
                                              : (i % period < period / 2 ? amplitude : -amplitude)));
  return in;
}

// Across the disk: fills and break line-ups with their songs, and the drum
// samples grouped by sound, each kit's pieces together.
TEST(Analysis, TheDiskComparisonGroupsFillsLineUpsAndDrums) {
  std::vector<SongAnalysis> songs(3);
  songs[0].instruments = {Drum("kick", 64), Drum("snare", 16, 100, true), Drum("closed hat", 4)};
  songs[1].instruments = {Drum("kick", 64, 30), Drum("snare", 16, 60, true), Drum("closed hat", 4)};
  songs[2].instruments = {Drum("kick", 64, 100, true), Drum("kick and crash", 32), Drum("snare", 16, 100, true),
                          Drum("closed hat", 4), Drum("lead", 40)};
  songs[0].moves.entries = {SectionEntry{SectionKind::Chorus, 2, "0 kick, 8 tom", "", true}};
  songs[1].moves.entries = {SectionEntry{SectionKind::Chorus, 2, "0 kick, 8 tom", "", false},
                            SectionEntry{SectionKind::Verse, 4, "", "", false}};
  songs[2].moves.entries = {SectionEntry{SectionKind::Chorus, 2, "", "", false}};
  for (SongAnalysis& s : songs) s.moves.chorusEntries = 1;
  songs[0].moves.chorusCrashes = 1;
  songs[0].moves.breakLineUp = songs[2].moves.breakLineUp = "lead pad";
  songs[1].moves.breakLineUp = "lead arp";
  songs[1].moves.echo = true;
  const DiskMoves d = CompareMoves(songs);
  ASSERT_EQ(d.fills.size(), 1u) << "no fill is no fill shared";
  EXPECT_EQ(d.fills[0].songs, std::vector<int>({0, 1}));
  ASSERT_EQ(d.breakLineUps.size(), 2u);
  EXPECT_EQ(d.breakLineUps[0].what, "lead pad");
  EXPECT_EQ(d.breakLineUps[0].songs, std::vector<int>({0, 2}));
  EXPECT_EQ(d.echoSongs, 1);
  EXPECT_EQ(d.chorusEntries, 3);
  EXPECT_EQ(d.chorusCrashes, 1);
  EXPECT_EQ(d.kicks, 2) << "a quieter copy is the same kick; a crash struck with the kick is no kick";
  EXPECT_EQ(d.snares, 1);
  EXPECT_EQ(d.kick, std::vector<int>({0, 0, 1}));
  ASSERT_FALSE(d.kits.empty());
  EXPECT_EQ(d.kits[0].songs, std::vector<int>({0, 1}));
  EXPECT_EQ(d.kits.size(), 2u);
}

// Modules of one empty pattern that hold the instruments.
std::vector<uint8_t> XmOf(const std::vector<XmInstrument>& instruments) {
  XmSong song;
  song.channels = 1;
  song.patterns = {XmPattern{1, std::vector<XmCell>(1)}};
  song.orders = {0};
  song.instruments = instruments;
  return WriteXm(song);
}

std::vector<uint8_t> ItOf(const ItInstrument& instrument, const ItSample& sample) {
  ItSong song;
  song.channels = 1;
  song.orders = {0};
  song.patterns = {ItPattern{32, std::vector<ItCell>(32)}};
  song.samples = {sample};
  song.instruments = {instrument};
  return WriteIt(song);
}

// A module's instruments heard one note each, for modules the reader does
// not read: named, sounding, and alike only where they sound alike.
TEST(Analysis, InstrumentsAreHeardWhereTheyCannotBeRead) {
  XmInstrument square = Instrument(), quieter = Instrument(), saw = Instrument(true);
  square.name = "bd";
  quieter.samples[0].volume = 20;
  std::vector<ModuleInstrument> heard;
  std::string error;
  ASSERT_TRUE(HearInstruments(XmOf({square, quieter, saw, XmInstrument()}), &heard, &error)) << error;
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0].name, "bd");
  EXPECT_EQ(heard[0].pcm.size(), static_cast<size_t>(kSampleFrames));
  EXPECT_TRUE(heard[3].pcm.empty()) << "an instrument without a sample makes no sound";
  const std::vector<double> s = SampleSpectrum(heard[0]);
  EXPECT_TRUE(SamplesAlike(s, SampleSpectrum(heard[1])));
  EXPECT_FALSE(SamplesAlike(s, SampleSpectrum(heard[2])));
  EXPECT_FALSE(HearInstruments({1, 2, 3}, &heard, &error));
}

// One instrument written both ways and read back from the bytes; a copy,
// a nudged one and another waveform, heard.
TEST(Analysis, InstrumentsAreComparedByTheirBytesAndByTheirSound) {
  XmInstrument pluck = Instrument();
  pluck.volumeEnvelope.points = {{0, 64}, {10, 32}, {40, 0}};
  pluck.volumeEnvelope.flags = 1;
  XmInstrument copy = pluck, nudged = pluck, saw = pluck;
  copy.name = "another name";
  copy.samples[0].volume = 40;
  nudged.volumeEnvelope.points[1].tick = 12;
  saw.samples = {Wave(true)};
  std::vector<ModuleInstrument> xm;
  std::string error;
  ASSERT_TRUE(ReadInstruments(XmOf({pluck, copy, nudged, saw}), &xm, &error)) << error;
  ASSERT_EQ(xm.size(), 4u);
  EXPECT_EQ(xm[0].pcm, pluck.samples[0].pcm);
  EXPECT_TRUE(xm[0].loop);
  EXPECT_EQ(xm[0].loopEnd, 32u);
  EXPECT_EQ(xm[1].name, "another name");
  EXPECT_EQ(xm[1].volume, 40);
  EXPECT_TRUE(SameSampleAndEnvelope(xm[0], xm[1]));
  EXPECT_FALSE(SameSampleAndEnvelope(xm[0], xm[2]));
  EXPECT_FALSE(SameSampleAndEnvelope(xm[0], xm[3]));

  // The same instrument as Impulse Tracker writes it.
  ItInstrument ii;
  for (uint8_t& k : ii.keyboard) k = 1;
  ii.volumeEnvelope.nodes = {{64, 0}, {32, 10}, {0, 40}};
  ii.volumeEnvelope.flags = 1;
  ItSample is;
  is.pcm = pluck.samples[0].pcm;
  is.loop = true;
  is.loopEnd = 32;
  std::vector<ModuleInstrument> fromIt;
  ASSERT_TRUE(ReadInstruments(ItOf(ii, is), &fromIt, &error)) << error;
  ASSERT_EQ(fromIt.size(), 1u);
  EXPECT_TRUE(SameSampleAndEnvelope(xm[0], fromIt[0]));
  EXPECT_NEAR(fromIt[0].middleCRate, xm[0].middleCRate, 1e-6);

  const SoundPrint first = ListenTo(xm[0]);
  ASSERT_EQ(first.db.size(), static_cast<size_t>(kPrintBands * kPrintStretches));
  EXPECT_EQ(SoundDistance(first, ListenTo(xm[0])), 0.0);
  EXPECT_LT(SoundDistance(first, ListenTo(xm[1])), 1.0);  // a quieter copy
  EXPECT_LT(SoundDistance(first, ListenTo(xm[2])), kAlikeDb);
  EXPECT_GT(SoundDistance(first, ListenTo(xm[3])), kAlikeDb);
  EXPECT_LT(SoundDistance(first, ListenTo(fromIt[0])), 1.0);

  EXPECT_FALSE(ReadInstruments({1, 2, 3}, &xm, &error));
}

// A progression is named by degrees of the key, so the same one in two keys
// reads alike; chords are named from what sounds over each bar.
TEST(Analysis, ProgressionsCompareAsDegreesOfTheKey) {
  std::vector<std::string> texts;
  for (const char* keyName : {"c major", "e major"}) {
    Fixture f({Role::Bass, Role::Arp}, 1, 4 * kBar);
    f.kinds = {SectionKind::Chorus};
    ParseKey(keyName, &f.labels.key);
    const int shift = f.labels.key.tonic;
    const int roots[] = {0, 5, 7, 9};  // I IV V vi
    for (int bar = 0; bar < 4; ++bar) {
      f.note(0, bar * kBar, 0, 48 + shift + roots[bar]);
      f.note(0, bar * kBar, 1, 60 + shift + roots[bar]);
      for (int row = 0; row < kBar; ++row) f.at(0, bar * kBar + row, 1).param = bar == 3 ? 0x37 : 0x47;
    }
    f.song.orders = {0};
    const SongAnalysis a = f.Read();
    ASSERT_EQ(a.progressions.size(), 1u);
    EXPECT_EQ(a.progressions[0].kind, SectionKind::Chorus);
    texts.push_back(a.progressions[0].text());
  }
  EXPECT_EQ(texts[0], "I IV V vi");
  EXPECT_EQ(texts[0], texts[1]);

  struct Case {
    std::vector<int> classes;
    int bass;
    const char* key;
    const char* name;
  };
  const Case cases[] = {
      {{9, 0, 4}, 9, "c major", "vi"},     {{7, 11, 2, 5}, 7, "c major", "V7"},
      {{11, 2, 5}, 11, "c major", "viio"}, {{0, 7}, 0, "c major", "I5"},
      {{5, 9, 0}, 5, "a minor", "bVI"},    {{2, 5, 9}, -1, "c major", "ii"},
      {{0, 4, 8}, 0, "c major", "I+"},     {{0, 5, 7}, 0, "c major", "Isus"},
      {{0, 4, 11}, 0, "c major", "Imaj7"}, {{}, -1, "c major", ""},
      {{0, 5, 9}, 0, "c major", "IV/I"},   {{0, 7, 11, 2, 5}, 0, "c major", "V7/I"},
      {{7, 0, 4}, 7, "c major", "I/V"},    {{9, 0, 4, 7}, 9, "a minor", "i7"},
  };
  for (const Case& c : cases) {
    double weights[12] = {};
    for (int pc : c.classes) weights[pc] = 1;
    Key key;
    ParseKey(c.key, &key);
    EXPECT_EQ(ChordDegree(weights, c.bass, key), c.name) << c.key;
  }
}

// Bars that change chord at the third beat read as two chords; a bass that
// moves to the chord's fifth there, or holds under the chords, does not.
TEST(Analysis, ProgressionsReadTwoChordsABarAndHeldBasses) {
  Fixture f({Role::Bass, Role::Arp, Role::Harmony}, 1, 4 * kBar);
  f.kinds = {SectionKind::Verse};
  const struct {
    int bass, lateBass;         // classes struck on the first row and the third beat
    int arp, param, lateArp, lateParam;
    int harmony;                // a chord tone the harmony adds, held into the next bar
    const char* reading;
  } bars[] = {
      {2, 7, 2, 0x37, 7, 0x47, 7, "ii-V"},    // D minor, then G major
      {0, 7, 0, 0x47, 0, 0x47, 0, "I"},        // the bass on the fifth
      {0, 0, 5, 0x47, 5, 0x47, 9, "IV/I"},     // F major over a held C
      {5, 7, 5, 0x47, 7, 0x4A, 5, "IV-V7"},    // the arpeggio's seventh in the fifth's place
  };
  std::string expected;
  for (int bar = 0; bar < 4; ++bar) {
    const auto& b = bars[bar];
    const int at = bar * kBar;
    f.note(0, at, 0, 36 + b.bass);
    f.note(0, at + 8, 0, 36 + b.lateBass);
    f.note(0, at, 1, 60 + b.arp);
    f.note(0, at + 8, 1, 60 + b.lateArp);
    f.note(0, at + 10, 2, 72 + b.harmony);
    for (int row = 0; row < kBar; ++row) f.at(0, at + row, 1).param = static_cast<uint8_t>(row < 8 ? b.param : b.lateParam);
    expected += (bar ? " " : "") + std::string(b.reading);
  }
  f.song.orders = {0};
  const SongAnalysis a = f.Read();
  ASSERT_EQ(a.progressions.size(), 1u);
  EXPECT_EQ(a.progressions[0].text(), expected);
}

TEST(Analysis, TheDiskComparisonCountsWhatSongsShare) {
  std::vector<SongAnalysis> songs(3);
  const char* forms[] = {"intro verse chorus", "intro verse chorus", "verse outro"};
  const char* verses[] = {"I IV V I", "I IV V I", "i bVI bVII i"};
  for (int i = 0; i < 3; ++i) {
    songs[i].entry = "s" + std::to_string(i);
    songs[i].form = forms[i];
    songs[i].progressions = {SectionProgression{SectionKind::Verse, {verses[i]}},
                             SectionProgression{SectionKind::Chorus, {"vi V"}}};
    ModuleInstrument in;
    in.pcm = {static_cast<int16_t>(i == 2 ? 5 : 1), 2, 3};
    songs[i].instruments = {in};
  }
  const DiskReuse r = CompareSongs(songs);
  ASSERT_EQ(r.forms.size(), 2u);
  EXPECT_EQ(r.forms[0].what, "intro verse chorus");
  EXPECT_EQ(r.forms[0].songs, (std::vector<int>{0, 1}));
  ASSERT_EQ(r.progressions.size(), 3u);
  EXPECT_EQ(r.progressions[0].songs.size(), 3u);  // the chorus, in all three
  EXPECT_EQ(r.sharedSections, (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(r.pairSections, 2);
  EXPECT_EQ(r.pairA, 0);
  EXPECT_EQ(r.pairB, 1);
  ASSERT_EQ(r.unchanged.size(), 2u);
  EXPECT_EQ(r.unchanged[0].songs, (std::vector<int>{0, 1}));
}

// Four songs whose one instrument each is a nudge louder than the last: the
// neighbours sound alike, the ends of the chain do not, so no group holds
// all four.
TEST(Analysis, InstrumentsAlikeBySoundDoNotChain) {
  std::vector<SongAnalysis> songs(4);
  for (int i = 0; i < 4; ++i) {
    songs[i].entry = "s" + std::to_string(i);
    ModuleInstrument in;
    in.pcm = {static_cast<int16_t>(i + 1)};
    songs[i].instruments = {in};
    songs[i].sounds = {SoundPrint{{static_cast<float>(-4.0 * i)}}};
  }
  const DiskReuse r = CompareSongs(songs);
  ASSERT_EQ(r.alike.size(), 2u);
  EXPECT_EQ(r.alike[0].songs, (std::vector<int>{0, 1, 2}));  // led by s1, alike to both its neighbours
  EXPECT_EQ(r.alike[1].songs, (std::vector<int>{3}));
  EXPECT_NE(r.alike[0].what.find("s1 instrument 1"), std::string::npos) << r.alike[0].what;
}

// Three channels in 32-row patterns played 0 1 0 2 0: the first channel
// strikes in every block, the second in half of them (a glide into a note
// starts none), the third once, too seldom to count as a channel the song
// uses. Blocks where both used channels strike: pattern 0's first and both
// of pattern 2's.
TEST(Analysis, BusyBlocksAndPatternReuseComeFromTheOrderList) {
  Fixture f({Role::Lead, Role::Bass, Role::Drums}, 3, 32);
  for (int p = 0; p < 3; ++p)
    for (int row : {0, 16}) f.note(p, row, 0, 72);
  f.note(0, 0, 1, 48);
  f.note(1, 16, 1, 50);
  f.at(1, 16, 1).effect = 0x03;  // portamento into the note
  f.at(1, 16, 1).param = 0x20;
  f.note(2, 0, 1, 48);
  f.note(2, 16, 1, 43);
  f.note(2, 8, 2, 36);
  f.song.orders = {0, 1, 0, 2, 0};
  const StructureFigures s = f.Read().structure;
  EXPECT_EQ(s.blocks, 10);
  EXPECT_EQ(s.usedChannels, 2);
  EXPECT_DOUBLE_EQ(s.busyBlocks, 5.0 / 10);  // pattern 0's first block three times, pattern 2's two
  EXPECT_EQ(s.orders, 5);
  EXPECT_DOUBLE_EQ(s.patternReuse, 2.0 / 5);
}

// The order list's marks: "+++" is passed over and "---" ends the song, so
// what lies after it is neither played nor counted.
TEST(Analysis, TheOrderListEndsAtItsEndMark) {
  ItSong song;
  song.channels = 1;
  song.samples = {ItSample{}};
  song.samples[0].pcm.assign(64, 40);
  song.instruments = {ItInstrument{}};
  for (uint8_t& k : song.instruments[0].keyboard) k = 1;
  for (int p = 0; p < 2; ++p) {
    ItPattern pattern{32, std::vector<ItCell>(32)};
    pattern.cells[0].note = 61;
    pattern.cells[0].instrument = 1;
    song.patterns.push_back(pattern);
  }
  // The writer takes pattern numbers only; the marks go into the file's
  // order table (right after its 192-byte header) by hand.
  song.orders = {0, 1, 1, 0, 1, 1, 1};
  std::vector<uint8_t> module = WriteIt(song);
  ASSERT_GT(module.size(), 0xC0u + 7);
  module[0xC0 + 1] = 254;  // 0 +++ 1 0 --- 1 1
  module[0xC0 + 4] = 255;
  SongLabels labels;
  labels.entry = "marks.it";
  SongAnalysis a;
  std::string error;
  ASSERT_TRUE(ReadPatterns(module, labels, &a, &error)) << error;
  EXPECT_EQ(a.structure.orders, 3);
  EXPECT_DOUBLE_EQ(a.structure.patternReuse, 1.0 / 3);
  EXPECT_EQ(a.structure.blocks, 6);
}

// A song of a lead and a drums channel: the lead on a square or a saw, a
// kick (a saw an octave down) on the bar's downbeat and its middle, a snare
// (noise) on the given rows of each bar.
SongAnalysis DrumSong(int bpm, bool sawLead, std::vector<int> snareRows) {
  Fixture f({Role::Lead, Role::Drums}, 1, 32);
  XmInstrument kick = Instrument(true), snare = Instrument();
  for (int16_t& x : kick.samples[0].pcm) x = static_cast<int16_t>(x / 2);
  kick.samples[0].relativeNote = -12;
  snare.samples[0].pcm.clear();
  for (int i = 0; i < 4096; ++i) snare.samples[0].pcm.push_back(static_cast<int16_t>((i * 7919 + i * i * 31) % 200 - 100));
  snare.samples[0].loopType = 0;
  snare.samples[0].loopLength = 0;
  f.song.instruments = {Instrument(sawLead), kick, snare};
  f.song.bpm = bpm;
  f.song.orders = {0};
  for (int bar = 0; bar < 2; ++bar) {
    f.note(0, bar * kBar, 0, 72);
    for (int row : {0, 8}) {
      f.note(0, bar * kBar + row, 1, 48);
      f.at(0, bar * kBar + row, 1).instrument = 2;
    }
    for (int row : snareRows) {
      f.note(0, bar * kBar + row, 1, 60);
      f.at(0, bar * kBar + row, 1).instrument = 3;
    }
  }
  return f.Read(true);
}

// A verse of lead and bass, a chorus a fifth higher with twice their notes
// and the drums in, and the verse again: each section's line-up, notes a row
// and register read back from the patterns, and what sets them apart.
TEST(Analysis, SectionsAreSignedByLineUpDensityAndRegister) {
  Fixture f({Role::Lead, Role::Bass, Role::Drums}, 2, 32);
  f.kinds = {SectionKind::Verse, SectionKind::Chorus};
  for (int row = 0; row < 32; row += 8) f.note(0, row, 0, 60);
  for (int row : {0, 16}) f.note(0, row, 1, 36);
  for (int row = 0; row < 32; row += 4) {
    f.note(1, row, 0, 67);
    f.note(1, row, 2, 60);
  }
  for (int row = 0; row < 32; row += 8) f.note(1, row, 1, 43);
  f.song.orders = {0, 1, 0};
  const SongAnalysis a = f.Read();
  ASSERT_EQ(a.sections.size(), 3u);
  const SectionSignature &verse = a.sections[0].signature, &chorus = a.sections[1].signature;
  EXPECT_EQ(verse.lineUp, 0b011u);
  EXPECT_EQ(chorus.lineUp, 0b111u);
  EXPECT_DOUBLE_EQ(verse.density, 6.0 / 32);
  EXPECT_DOUBLE_EQ(chorus.density, 20.0 / 32);
  EXPECT_DOUBLE_EQ(chorus.pitch - verse.pitch, 7) << "the drums have no register";
  const SectionFigures s = CompareSections(a.sections);
  EXPECT_EQ(s.chorusOverVerse, std::vector<std::string>({"density", "register"})) << "one channel more is one part";
  EXPECT_EQ(s.returns, 1);
  EXPECT_EQ(s.returnsAlike, 1);
  EXPECT_DOUBLE_EQ(s.leastDensity, 6.0 / 32);
  EXPECT_DOUBLE_EQ(s.mostDensity, 20.0 / 32);
}

TEST(Analysis, SectionSignaturesDifferBeyondTheirMargins) {
  SectionSignature base;
  base.lineUp = 0b0111;
  base.density = 0.3;
  base.pitch = 60;
  base.level = -20;
  base.brightness = 1000;
  const struct {
    const char* what;
    void (*change)(SectionSignature*);
    std::vector<std::string> differ;
  } cases[] = {
      {"the same", [](SectionSignature*) {}, {}},
      {"one part more", [](SectionSignature* s) { s->lineUp = 0b1111; }, {}},
      {"two parts swapped", [](SectionSignature* s) { s->lineUp = 0b1011; }, {"line-up"}},
      {"a quarter more notes", [](SectionSignature* s) { s->density = 0.375; }, {}},
      {"half as many notes", [](SectionSignature* s) { s->density = 0.15; }, {"density"}},
      {"silent", [](SectionSignature* s) { s->density = 0; }, {"density"}},
      {"two semitones up", [](SectionSignature* s) { s->pitch = 62; }, {}},
      {"a fourth up, louder", [](SectionSignature* s) { s->pitch = 65, s->level = -18; }, {"register", "level"}},
      {"no pitched notes", [](SectionSignature* s) { s->pitch = kNoFigure; }, {}},
      {"a tenth brighter", [](SectionSignature* s) { s->brightness = 1100; }, {}},
      {"a quarter darker", [](SectionSignature* s) { s->brightness = 750; }, {"brightness"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SectionSignature other = base;
    c.change(&other);
    EXPECT_EQ(SignatureDifferences(other, base), c.differ);
    EXPECT_EQ(SignatureDifferences(base, other), c.differ) << "either way round";
  }
}

TEST(Analysis, SongsShareTempoKitLeadFormAndVerseDrums) {
  const SongAnalysis a = DrumSong(125, false, {4, 12});
  EXPECT_EQ(a.traits.kick, 1);
  EXPECT_EQ(a.traits.snare, 2);
  EXPECT_EQ(a.traits.lead, 0);
  EXPECT_DOUBLE_EQ(a.traits.bpm, 125);
  EXPECT_EQ(a.traits.verseDrums, "kick 0 8, snare 4 12");
  const std::vector<std::string> all = {"tempo", "drum kit", "lead", "form", "verse drums"};
  EXPECT_EQ(SharedTraits(a, DrumSong(130, false, {4, 12})), all) << "5 bpm apart is the same tempo";
  EXPECT_EQ(SharedTraits(a, DrumSong(132, true, {4, 10, 12})), std::vector<std::string>({"drum kit", "form"}));
}

TEST(Analysis, SamplesAreAlikeByTheShapeOfTheirSpectra) {
  ModuleInstrument square, quieter, saw, longer;
  for (int i = 0; i < 64; ++i) {
    square.pcm.push_back(static_cast<int16_t>(i % 32 < 16 ? 100 : -100));
    saw.pcm.push_back(static_cast<int16_t>(6 * (i % 32) - 96));
  }
  for (ModuleInstrument* in : {&square, &saw}) {
    in->loop = true;
    in->loopEnd = 64;
  }
  quieter = square;
  for (int16_t& x : quieter.pcm) x = static_cast<int16_t>(x / 4);
  longer = square;
  longer.pcm.insert(longer.pcm.end(), square.pcm.begin(), square.pcm.end());
  longer.loopEnd = 128;
  const std::vector<double> s = SampleSpectrum(square);
  EXPECT_TRUE(SamplesAlike(s, SampleSpectrum(quieter)));
  EXPECT_TRUE(SamplesAlike(s, SampleSpectrum(longer)));
  EXPECT_FALSE(SamplesAlike(s, SampleSpectrum(saw)));
  EXPECT_FALSE(SamplesAlike(s, SampleSpectrum(ModuleInstrument())));
}

// Each habit from the effect column or the volume column, named with the
// channels' roles; an arpeggio of 000 is no arpeggio.
TEST(Analysis, EffectHabitsAreReadWithTheirChannels) {
  Fixture f({Role::Lead, Role::Drums, Role::Pad}, 1, 32);
  f.song.orders = {0};
  const struct {
    int row, channel;
    uint8_t volume, effect, param;
  } cells[] = {
      {0, 0, 0, 0x4, 0x34},   // vibrato
      {4, 0, 0, 0x3, 0x10},   // portamento into the note
      {8, 0, 0, 0x0, 0x00},   // an empty arpeggio: nothing
      {12, 0, 0, 0x2, 0x08},  // pitch slide down
      {0, 1, 0, 0xE, 0x93},   // retrigger every 3 ticks
      {4, 1, 0, 0x9, 0x02},   // sample offset
      {8, 1, 0, 0x19, 0x40},  // pan slide
      {0, 2, 0x65, 0, 0},     // a volume-column slide down
      {4, 2, 0, 0x0, 0x37},   // arpeggio
  };
  for (const auto& c : cells) {
    f.note(0, c.row, c.channel, 60);
    f.at(0, c.row, c.channel).volume = c.volume;
    f.at(0, c.row, c.channel).effect = c.effect;
    f.at(0, c.row, c.channel).param = c.param;
  }
  EXPECT_EQ(HabitsText(f.Read().habits),
            "vibrato (lead), portamento (lead), pitch slide (lead), arpeggio (pad), volume slide (pad), "
            "retrigger (drums), pan slide (drums), sample offset (drums)");
}

// The report over the modules the build made prints a line for every song.
// Its figures are judged by the album test.
TEST(Analysis, TheReportRunsOverTheDisk) {
  const ToolRun run = RunTool(VARTOK_SONGREPORT, {VARTOK_CONTENT});
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  int lines = 0;
  for (int row = 0; row < 31; ++row) {
    char start[8];
    std::snprintf(start, sizeof start, "\n%3d ", row);
    lines += out.find(start) != std::string::npos;
  }
  EXPECT_EQ(lines, 31) << out;
  EXPECT_NE(out.find("Forms:"), std::string::npos);
  EXPECT_NE(out.find("Instruments alike by sound"), std::string::npos);
  EXPECT_NE(out.find("rep%"), std::string::npos);
  EXPECT_NE(out.find("nearest other song by timbre"), std::string::npos);
  EXPECT_NE(out.find("Effect habits"), std::string::npos);
  EXPECT_NE(out.find("Moves between sections"), std::string::npos);
  EXPECT_NE(out.find("Break line-ups"), std::string::npos);
  EXPECT_NE(out.find("different kicks"), std::string::npos);
}

// Modules named one by one, with no labels, are measured alike: the figures
// that need no labels, each song's nearest other song, and nothing that
// needs the sections.
TEST(Analysis, TheReportMeasuresModulesWithoutLabels) {
  const std::string content = VARTOK_CONTENT;
  const ToolRun run = RunTool(VARTOK_SONGREPORT, {content + "/fl_1.xm", content + "/nx_0.it"});
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  const size_t first = out.find("\n  0 fl_1.xm"), second = out.find("\n  1 nx_0.it");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.substr(first, second - first).find("nx_0.it"), std::string::npos) << "the nearest song is named";
  EXPECT_EQ(out.find("Forms:"), std::string::npos);
}

}  // namespace
