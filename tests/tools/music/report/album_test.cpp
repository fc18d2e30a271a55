// The disk's music as a listener meets it, read off the modules the build
// made (their rendering and their pattern data, never the composer's score):
// choruses that lift above their verses, loudness that moves between
// sections, a lead that starts early and sings more than it spells chords,
// parts that rest and sections that come back as themselves, and songs that
// do not share their forms, progressions or instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "tools/common/workers.h"
#include "tools/music/report/analysis.h"
#include "tools/music/song/labels.h"
#include "tools/music/song/running_order.h"

namespace {

struct Album {
  std::vector<SongText> rows;  // the descriptions, for their tempo
  std::vector<SongAnalysis> songs;
  std::string error;
};

std::string Built(const std::string& name) {
  std::ifstream in(std::string(VARTOK_CONTENT) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every song the build made, with the labels the composer wrote beside it,
// analysed by the workers.
Album TheAlbum() {
  Album a;
  if (!ReadRunningOrder(VARTOK_SONGS, &a.rows, &a.error)) return a;
  a.songs.resize(a.rows.size());
  std::vector<std::string> errors(a.rows.size());
  AnalysisOptions options;
  options.listenToInstruments = false;
  ForEachInWorkers(a.rows.size(), [&](size_t i) {
    const std::string entry = a.rows[i].entry, module = Built(entry);
    SongLabels labels;
    if (ParseLabels(Built(entry + kLabelsExtension), entry + kLabelsExtension, &labels, &errors[i]))
      AnalyseSong(std::vector<uint8_t>(module.begin(), module.end()), labels, options, &a.songs[i], &errors[i]);
  });
  for (size_t i = 0; i < errors.size(); ++i)
    if (!errors[i].empty()) a.error += a.rows[i].entry + ": " + errors[i] + "\n";
  return a;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void ExpectChorusesLiftAndTheDiskHasRange(const Album& a) {
  std::vector<double> ranges;
  for (const SongAnalysis& s : a.songs) {
    SCOPED_TRACE(s.entry);
    const LoudnessFigures& l = s.loudness;
    EXPECT_FALSE(std::isnan(l.chorusMinusVerseDb)) << "a song without a verse or a chorus";
    EXPECT_GE(l.chorusMinusVerseDb, 1.5) << "the chorus hardly lifts";
    EXPECT_GT(l.chorusMinusVerseHz, 0.0) << "the chorus is no brighter than its verse";
    ranges.push_back(l.pass.range);
  }
  EXPECT_GE(Median(ranges), 3.5) << "the songs barely move in level";
}

void ExpectTheLeadStartsEarlyAndSingsBetweenChordTones(const Album& a) {
  int onChord = 0, overChord = 0, nonChord = 0, resolved = 0;
  for (size_t i = 0; i < a.songs.size(); ++i) {
    const MelodyFigures& m = a.songs[i].melody;
    const SongText& t = a.rows[i];
    SCOPED_TRACE(t.entry);
    EXPECT_GT(m.onsetsOverChord, 0);
    const double fourBars = 4.0 * t.meter * 60.0 / t.tempo;
    EXPECT_LE(m.firstNoteSeconds, fourBars) << "the melody waits past the fourth bar";
    onChord += static_cast<int>(std::lround(m.chordToneShare * m.onsetsOverChord));
    overChord += m.onsetsOverChord;
    nonChord += m.strongNonChordTones;
    if (m.strongNonChordTones > 0)
      resolved += static_cast<int>(std::lround(m.resolvedByStep * m.strongNonChordTones));
  }
  ASSERT_GT(overChord, 0);
  const double chordTones = static_cast<double>(onChord) / overChord;
  EXPECT_LE(chordTones, 0.65) << "the lead mostly spells the chords the accompaniment plays";
  EXPECT_GE(chordTones, 0.40) << "the lead wanders off its harmony";
  ASSERT_GT(nonChord, 0);
  EXPECT_GE(static_cast<double>(resolved) / nonChord, 0.85) << "strong-beat dissonances left hanging";
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// Songs breathe and come back: parts rest in most 16-row blocks (never all
// playing in more than 60 % of a song's blocks, 40 % on average), returning
// sections replay their patterns (15 % of the order entries on average) and
// are heard again as themselves (a quarter of the median song repeats an
// earlier stretch), and the chorus lifts by 3 dB over its verse in the
// median song.
void ExpectSectionsBreatheAndReturn(const Album& a) {
  std::vector<double> busy, reuse, repetition, lift;
  for (const SongAnalysis& s : a.songs) {
    SCOPED_TRACE(s.entry);
    ASSERT_FALSE(std::isnan(s.structure.busyBlocks));
    ASSERT_FALSE(std::isnan(s.structure.patternReuse));
    ASSERT_FALSE(std::isnan(s.repetition));
    EXPECT_LE(s.structure.busyBlocks, 0.60) << "every part plays almost all the time";
    busy.push_back(s.structure.busyBlocks);
    reuse.push_back(s.structure.patternReuse);
    repetition.push_back(s.repetition);
    lift.push_back(s.loudness.chorusMinusVerseDb);
  }
  EXPECT_LE(Mean(busy), 0.40) << "the songs' parts rarely rest";
  EXPECT_GE(Mean(reuse), 0.15) << "sections that come back are written anew";
  EXPECT_GE(Median(repetition), 0.25) << "the songs are seldom heard again as themselves";
  EXPECT_GE(Median(lift), 3.0) << "the median chorus lifts less than 3 dB";
}

// Each section kind keeps its own signature: a chorus stands apart from its
// verse in two aspects or more, nearly every section played again is alike
// its kind's first pass, and a song's sections are not all of one density.
void ExpectSectionKindsKeepTheirSignatures(const Album& a) {
  int returns = 0, alike = 0;
  for (const SongAnalysis& s : a.songs) {
    SCOPED_TRACE(s.entry);
    const SectionFigures& f = s.sectionFigures;
    EXPECT_GE(f.chorusOverVerse.size(), 2u) << "the chorus is its verse again";
    EXPECT_GE(f.mostDensity, 1.5 * f.leastDensity) << "every section as dense as the others";
    returns += f.returns;
    alike += f.returnsAlike;
  }
  EXPECT_GE(alike, 0.8 * returns) << "sections that come back are not themselves";
}

void ExpectSongsShareFewFormsProgressionsAndInstruments(const Album& a, const DiskReuse& reuse) {
  EXPECT_GE(reuse.forms.size(), 5u);
  ASSERT_FALSE(reuse.forms.empty());
  EXPECT_LE(reuse.forms.front().songs.size(), 8u) << "the form most songs share: " << reuse.forms.front().what;
  EXPECT_LE(reuse.pairSections, 2) << a.songs[std::max(reuse.pairA, 0)].entry << " and "
                                   << a.songs[std::max(reuse.pairB, 0)].entry << " share their chords";
  ASSERT_FALSE(reuse.unchanged.empty());
  EXPECT_LE(reuse.unchanged.front().songs.size(), static_cast<size_t>(kTrackCount / 3))
      << "one instrument plays in too many songs: " << reuse.unchanged.front().what;
}

// Each song sounds like itself: the median song stands 3.3 dB of timbre
// from its nearest neighbour and no song under 3 dB, and no two songs share
// three or more of tempo, drum kit, lead, form and verse drums.
void ExpectSongsSoundTheirOwn(const Album& a, const DiskReuse& reuse) {
  ASSERT_EQ(reuse.nearestDistance.size(), a.songs.size());
  EXPECT_GE(Median(reuse.nearestDistance), 3.3) << "the songs sound alike";
  for (size_t i = 0; i < a.songs.size(); ++i)
    EXPECT_GE(reuse.nearestDistance[i], 3.0) << a.songs[i].entry << " sounds like another song";
  for (const DiskReuse::Pair& p : reuse.tooAlike) {
    std::string what;
    for (const std::string& w : p.what) what += " " + w;
    ADD_FAILURE() << a.songs[static_cast<size_t>(p.a)].entry << " and " << a.songs[static_cast<size_t>(p.b)].entry
                  << " share" << what;
  }
}

// Every song is heard from its first row, and the figures of how it sounds
// and moves are read off every song: its brightness, its chorus over its
// verse, its note rate and its ways into the chorus.
void ExpectEverySongIsMeasuredAsItMoves(const Album& a, const DiskMoves& moves) {
  for (const SongAnalysis& s : a.songs) {
    SCOPED_TRACE(s.entry);
    // Heard at once: a note on the first row, above -40 dBFS within 0.1 s.
    EXPECT_TRUE(s.structure.opensOnNote) << "the first row strikes no note";
    EXPECT_LE(s.loudness.leadIn, 0.1) << "a lead-in of silence";
    EXPECT_GT(s.loudness.frameCentroid, 0.0);
    EXPECT_FALSE(std::isnan(s.loudness.chorusOverVerseRmsDb));
    EXPECT_GT(s.moves.notesPerSecond, 0.0);
    EXPECT_GT(s.moves.chorusEntries, 0);
    EXPECT_FALSE(s.moves.choruses.empty());
  }
  EXPECT_GT(moves.kicks, 0);
  EXPECT_GT(moves.snares, 0);
}

// Each song moves between its sections in its own way: no fill ends a
// section in more than 3 songs, a song enters its chorus in two ways or
// more, and at most half the chorus entries crash.
void ExpectSongsMoveInTheirOwnWays(const Album& a, const DiskMoves& moves) {
  ASSERT_FALSE(moves.fills.empty());
  std::string where;
  for (int s : moves.fills.front().songs) where += " " + a.songs[static_cast<size_t>(s)].entry;
  EXPECT_LE(moves.fills.front().songs.size(), 3u) << "one fill in" << where << ": " << moves.fills.front().what;
  for (const SongAnalysis& s : a.songs) {
    if (s.moves.chorusEntries >= 2) {
      EXPECT_GE(s.moves.chorusWays, 2) << s.entry << " enters every chorus alike";
    }
  }
  EXPECT_LE(2 * moves.chorusCrashes, moves.chorusEntries) << "a crash on most choruses";
}

// Every chorus lifts above the verse before it: it brings a part of its own
// (the lead's echo aside) or sings its lead 5 semitones higher, and it is at
// least 2 dB louder in plain RMS (3.5 dB in the median song).
void ExpectEveryChorusLifts(const Album& a) {
  std::vector<double> rms;
  for (const SongAnalysis& s : a.songs) {
    SCOPED_TRACE(s.entry);
    for (const ChorusLift& c : s.moves.choruses) EXPECT_TRUE(c.lifts()) << "the chorus at order " << c.order;
    EXPECT_GE(s.loudness.chorusOverVerseRmsDb, 2.0) << "the chorus hardly lifts";
    rms.push_back(s.loudness.chorusOverVerseRmsDb);
  }
  EXPECT_GE(Median(rms), 3.5) << "the median chorus lifts less than 3.5 dB";
}

// The songs do not share one recipe: breaks strip the band in 6 ways or
// more, none in more than 8 songs; at most 16 songs echo their lead; kits
// of their own; 5 songs or more with a section of a bar count off four; no
// song plays more than 18 notes a second; and the two songs heard as twins stand
// 6 bpm apart with every drum of their own; and no song glares.
void ExpectSongsKeepRecipesOfTheirOwn(const Album& a, const DiskMoves& moves) {
  EXPECT_GE(moves.breakLineUps.size(), 6u);
  ASSERT_FALSE(moves.breakLineUps.empty());
  EXPECT_LE(moves.breakLineUps.front().songs.size(), 8u) << "one break in many songs: " << moves.breakLineUps.front().what;
  EXPECT_LE(moves.echoSongs, 16);
  // Kits of their own: 16 kicks and 16 snares or more, and no kit's kick,
  // snare and hats all in more than 2 songs.
  EXPECT_GE(moves.kicks, 16);
  EXPECT_GE(moves.snares, 16);
  ASSERT_FALSE(moves.kits.empty());
  EXPECT_LE(moves.kits.front().songs.size(), 2u) << "one kit in many songs: " << moves.kits.front().what;
  const SongAnalysis *cl = nullptr, *cr = nullptr;
  int offFour = 0;  // songs with a section whose bars are no multiple of four
  for (const SongAnalysis& s : a.songs) {
    offFour += s.moves.oddSections > 0;
    EXPECT_LE(s.moves.notesPerSecond, 18.0) << s.entry << ": a wall of notes";
    if (s.entry == "cl_2.it") cl = &s;
    if (s.entry == "cr_8.it") cr = &s;
  }
  ASSERT_TRUE(cl && cr);
  EXPECT_GE(offFour, 5) << "every section a multiple of four bars";
  // Bright as the human-made modules at most: every song's centroid frame
  // by frame at most 1200 Hz, the median song's at most 650 Hz.
  std::vector<double> centroids;
  for (const SongAnalysis& s : a.songs) {
    EXPECT_LE(s.loudness.frameCentroid, 1200.0) << s.entry << " glares";
    centroids.push_back(s.loudness.frameCentroid);
  }
  EXPECT_LE(Median(centroids), 650.0) << "the disk glares";
  EXPECT_GE(std::fabs(cl->traits.bpm - cr->traits.bpm), 6.0);
  for (const ModuleInstrument& x : cl->instruments)
    for (const ModuleInstrument& y : cr->instruments) {
      const std::string drum = DrumNamed(x.name);
      if (drum.empty() || drum != DrumNamed(y.name)) continue;
      EXPECT_FALSE(SamplesAlike(SampleSpectrum(x), SampleSpectrum(y))) << "the two songs share their " << drum;
    }
}

// One test, so that the disk is rendered and read once.
TEST(Album, TheDiskHoldsItsMusicalFigures) {
  const Album a = TheAlbum();
  ASSERT_TRUE(a.error.empty()) << a.error;
  ASSERT_EQ(a.songs.size(), static_cast<size_t>(kTrackCount));
  ExpectChorusesLiftAndTheDiskHasRange(a);
  ExpectTheLeadStartsEarlyAndSingsBetweenChordTones(a);
  ExpectSectionsBreatheAndReturn(a);
  ExpectSectionKindsKeepTheirSignatures(a);
  const DiskReuse reuse = CompareSongs(a.songs);
  ExpectSongsShareFewFormsProgressionsAndInstruments(a, reuse);
  ExpectSongsSoundTheirOwn(a, reuse);
  const DiskMoves moves = CompareMoves(a.songs);
  ExpectEverySongIsMeasuredAsItMoves(a, moves);
  ExpectSongsMoveInTheirOwnWays(a, moves);
  ExpectEveryChorusLifts(a);
  ExpectSongsKeepRecipesOfTheirOwn(a, moves);
}

}  // namespace
