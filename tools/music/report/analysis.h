// The report stage: a built module and its labels (tools/music/song/labels.h)
// in, the listening report's figures out, every one read off the module: its
// rendering as the player plays it (tools/music/audio/rendering.h) and its
// pattern data as the sound library reads it. The labels only name what is
// heard: which role each channel plays, which section each order belongs to,
// the key and the bar.
//
// Loudness: the pass's EBU R128 figures, left/right correlation, what the
// mono downmix loses, the level (integrated loudness) and brightness
// (spectral centroid) of each section kind's frames, chorus minus verse, and
// the level change at the loop.
//
// Melody: the lead channel's onsets over one pass; the chord at each onset is
// the set of pitch classes the bass, arpeggio (with its 0xy adding x and y
// semitones on the rows that carry it), pad and harmony channels sound at
// that row: the latest note struck in each, until a key-off or a note cut.
// Figures: the share of onsets (over a chord) whose pitch class is a chord
// tone; the share of lead bars (that strike a note) whose notes and rhythm
// differ from every earlier bar; of the non-chord tones on strong beats (a
// bar's first beat, and its third in four-four), the share the next lead
// note resolves by step (one or two semitones); the time of the first note.
//
// Arrangement: the played order (the patterns' rows in the order list's
// order, one pass) in blocks of kBlockRows rows; a channel is busy in a block
// when it starts a note there (a glide into a note starts none), and the
// channels the song uses are those busy in at least a quarter of its blocks.
// Figures: the share of blocks in which every channel the song uses is busy;
// the share of order entries playing a pattern played earlier in the list.
//
// Sound over the whole song (timbre.h): its timbre, set against the other
// songs' (the nearest other song, CompareSongs), and the share of it that
// literally repeats an earlier stretch.
//
// Reuse: the form (the section kinds in playing order), each section's
// chords as degrees of the key with their quality ("i bVI bIII bVII"; the
// chord of a bar is named from what the accompaniment sounds over it, its
// root the bass note on the bar's first row; a bar whose bass strikes another
// class on its third beat under a whole chord on that row, the harmony's
// line aside, reads as two chords, "ii-V"), and the instruments (read from
// the file's bytes, instrument_reader.h; heard, instrument_sound.h).
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/music/audio/rendering.h"
#include "tools/music/report/instrument_reader.h"
#include "tools/music/report/instrument_sound.h"
#include "tools/music/report/spectrogram.h"
#include "tools/music/report/timbre.h"
#include "tools/music/song/labels.h"

constexpr int kSectionKinds = 5;
constexpr int kBlockRows = 16;
constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

// What a section sounds like at a glance, read back from the module: its
// line-up (the channels that start a note in at least a quarter of its
// 16-row blocks, or in any row of a shorter section), its density (notes
// started a row over every channel), its register (the mean pitch, in
// semitones, of the notes started on channels other than the drums and
// hats), its level (integrated loudness, LUFS) and its brightness
// (spectral centroid, Hz).
struct SectionSignature {
  uint32_t lineUp = 0;  // a bit a channel
  double density = kNoFigure;
  double pitch = kNoFigure;
  double leadPitch = kNoFigure;  // the mean pitch of the lead channel's notes
  double level = kNoFigure;
  double brightness = kNoFigure;
};

// The aspects in which two sections' signatures differ, of "line-up" (more
// than one channel plays in one and not the other), "density" (the denser
// has a third more notes a row), "register" (over 2 semitones apart),
// "level" (over 1.5 dB apart) and "brightness" (the brighter's centroid a
// fifth higher). An aspect either lacks is no difference.
std::vector<std::string> SignatureDifferences(const SectionSignature& a, const SectionSignature& b);

// One section as played: its orders [firstOrder, endOrder), frames and
// signature.
struct SectionPlay {
  SectionKind kind = SectionKind::Verse;
  int firstOrder = 0, endOrder = 0;
  long from = 0, to = 0;
  SectionSignature signature;
};

// A song's sections set against each other: the aspects in which its first
// chorus differs from its first verse; of the sections played again, how
// many are alike their kind's first pass (differing in one aspect at most:
// a last chorus with parts of its own, or lifted in key); and the least
// and most dense sections.
struct SectionFigures {
  std::vector<std::string> chorusOverVerse;
  int returns = 0, returnsAlike = 0;
  double leastDensity = kNoFigure, mostDensity = kNoFigure;
};
SectionFigures CompareSections(const std::vector<SectionPlay>& sections);

struct LoudnessFigures {
  Loudness pass;                 // one pass, no repeat
  double correlation = 1;        // left/right, Pearson, the whole pass
  double monoDifference = 0;     // the mono downmix's integrated loudness minus the stereo's, LU
  double level[kSectionKinds];   // LUFS of each kind's frames; kNoFigure when not played
  double centroid[kSectionKinds];  // Hz; kNoFigure when not played
  double chorusMinusVerseDb = kNoFigure, chorusMinusVerseHz = kNoFigure;
  double loopChange = kNoFigure;  // dB, LoopLevelChange
  // The chorus over the verse in plain RMS (both channels over every frame
  // of the kind's sections), dB.
  double chorusOverVerseRmsDb = kNoFigure;
  // Seconds from the start to the first 10 ms window (of consecutive ones)
  // whose RMS is above kLeadInDb; kNoFigure when none is.
  double leadIn = kNoFigure;
  // The spectral centroid frame by frame (FrameCentroid), Hz.
  double frameCentroid = kNoFigure;
  LoudnessFigures() {
    for (int k = 0; k < kSectionKinds; ++k) level[k] = centroid[k] = kNoFigure;
  }
};

constexpr double kLeadInDb = -40;
constexpr double kLeadInWindow = 0.01;  // seconds

// The mean over frames of each frame's spectral centroid (the power-weighted
// mean frequency of its bins): the mono samples in kMelWindow-frame Hann
// windows every kMelHop frames, the frames whose power lies within 40 dB of
// the loudest frame's. 0 for silence.
double FrameCentroid(const std::vector<float>& mono, int rate);

struct MelodyFigures {
  int onsets = 0;           // lead notes struck in one pass
  int onsetsOverChord = 0;  // of them, those with a chord sounding
  double chordToneShare = kNoFigure;
  int bars = 0;             // lead bars that strike a note
  double distinctBarShare = kNoFigure;
  int strongNonChordTones = 0;
  double resolvedByStep = kNoFigure;
  double firstNoteSeconds = kNoFigure;
};

struct StructureFigures {
  int blocks = 0;        // whole blocks in the played order
  int usedChannels = 0;  // busy in at least a quarter of them
  double busyBlocks = kNoFigure;  // share of blocks in which every used channel starts a note
  bool opensOnNote = false;         // a note struck on the pass's first row
  int orders = 0;                   // order entries up to the song's end
  double patternReuse = kNoFigure;  // share of them playing a pattern played before
};

// How a song moves from one section into the next, read off its pattern
// data at each section boundary (the first order of every section played
// but the first): the last bar before it (the labels' bar, counted back from
// the boundary) on the drums and hats channels, as the set of (row in the
// bar, drum) its notes strike, each drum named by its instrument's name
// (DrumNamed); the roles striking a note in the last half of that bar; and
// whether the drums or hats strike a crash on the section's first row. A
// last bar equal to the song's most common drum bar is no fill. Two ways
// into a chorus differ in their fill or in their last half's roles.
struct SectionEntry {
  SectionKind kind = SectionKind::Verse;  // the section entered
  int order = 0;                          // its first order
  std::string fill;                       // "0 kick, 4 snare, 14 tom"; empty: no fill
  std::string lastHalf;                   // "lead bass drums", in channel order
  bool crash = false;
};

// A chorus set against the nearest verse played before it (the first verse,
// for a chorus before every verse): the roles in its line-up that the
// verse's lacks, the echo aside, and how far its lead's mean pitch lies
// above the verse's, in semitones. It lifts when it adds a role or its lead
// rises kLeadRise or more.
constexpr double kLeadRise = 5;
struct ChorusLift {
  int order = 0;  // the chorus's first order
  std::vector<std::string> adds;
  double leadRise = kNoFigure;
  bool lifts() const { return !adds.empty() || leadRise >= kLeadRise; }
};

struct MoveFigures {
  std::vector<SectionEntry> entries;  // in playing order
  int chorusEntries = 0;
  int chorusWays = 0;     // ways into the chorus that differ
  int chorusCrashes = 0;  // chorus entries with a crash on their first row
  std::vector<ChorusLift> choruses;  // every chorus played, against its verse
  std::string breakLineUp;  // the first break's line-up as roles, "lead echo pad"; empty: no break
  bool echo = false;        // a channel echoes the lead
  int oddSections = 0;      // sections played whose bars are no multiple of four
  double notesPerSecond = kNoFigure;  // notes struck on every channel over one pass, a second
};

// The drum an instrument's name names: "kick", "snare", "tom", "closed
// hat", "open hat" or "crash" (a "kick and crash" is a crash), from the
// names trackers give them ("bd", "sd", "hihat", ...); empty for none.
std::string DrumNamed(const std::string& instrumentName);

// What makes two songs sound alike at once, beyond their timbre: the tempo,
// the drum kit (the drums channel's kick, the instrument struck most on the
// bar's first row, and its snare, struck most on its other beats), the lead
// (the instrument the lead channel strikes most), the form and the verse's
// drum pattern (the kick's and the snare's rows in the first verse's first
// bar). Instruments by index, 0-based; -1 where the labels name no such
// channel.
struct SongTraits {
  double bpm = kNoFigure;  // beats a minute, a beat being kRowsPerBeat rows
  int kick = -1, snare = -1, lead = -1;
  std::string verseDrums;  // "kick 0 6 8, snare 4 12"; empty without drums or a verse
};

// The tracker effects a song uses out of habit, as a listener hears them:
// vibrato, portamento into notes, pitch slides, the arpeggio command, volume
// slides, retriggers, pan slides and sample offsets, each from the effect
// column or the volume column, with the cells that use it over one pass and
// where (the channels' roles, or "channel N" without labels).
enum class Habit { Vibrato, Portamento, PitchSlide, Arpeggio, VolumeSlide, Retrigger, PanSlide, SampleOffset };
constexpr int kHabits = 8;
const char* HabitName(Habit habit);

struct HabitUse {
  int cells = 0;
  std::vector<std::string> where;  // in channel order
};

// "vibrato (lead, echo), retrigger (drums)": the habits used, in their order.
std::string HabitsText(const std::vector<HabitUse>& habits);

// A section kind's chords, bar by bar, where it is first played.
struct SectionProgression {
  SectionKind kind = SectionKind::Verse;
  std::vector<std::string> chords;  // "i", "bVI", "V7", "iio", "IV5" (no third heard)
  std::string text() const;
};

struct SongAnalysis {
  std::string entry;
  double seconds = 0;  // one pass, as libopenmpt reckons it
  LoudnessFigures loudness;
  MelodyFigures melody;
  StructureFigures structure;
  MoveFigures moves;  // the section records' figures: none without labels
  SongTraits traits;
  std::vector<HabitUse> habits = std::vector<HabitUse>(kHabits);  // by Habit
  Timbre timbre;                   // of the pass
  double repetition = kNoFigure;  // share of the pass repeating an earlier stretch, LiteralRepetition
  std::vector<SectionPlay> sections;  // in playing order
  SectionFigures sectionFigures;
  std::string form;                   // "intro verse chorus ..."
  std::vector<SectionProgression> progressions;
  std::vector<ModuleInstrument> instruments;
  std::vector<SoundPrint> sounds;  // by instrument
  Spectrogram spectrogram;         // of the pass, when asked for
};

struct AnalysisOptions {
  bool keepSpectrogram = false;
  bool readInstruments = true;  // XM and IT with plain samples only
  bool instrumentsRequired = true;  // else a module whose instruments cannot be read is analysed without them
  bool listenToInstruments = true;
};

// Every figure of the module. False, with a reason, when the sound library
// does not load it or its instruments cannot be read.
bool AnalyseSong(const std::vector<uint8_t>& module, const SongLabels& labels, const AnalysisOptions& options,
                 SongAnalysis* out, std::string* error);

// The pattern-data part of AnalyseSong: the melody and structure figures,
// the sections' orders and the progressions (sections' frames are left 0). False when the
// sound library does not load the module.
bool ReadPatterns(const std::vector<uint8_t>& module, const SongLabels& labels, SongAnalysis* out,
                  std::string* error);

// The chord a set of pitch-class weights sounds, as a degree of the key:
// the root is `bass` when it is 0..11, else the class that explains most of
// the weight. A bass without its third under another chord's whole triad
// (in `above`, what sounds over the bass, when given) is read as held under
// that chord: "IV/I". Empty when nothing sounds.
std::string ChordDegree(const double weights[12], int bass, const Key& key, const double above[12] = nullptr);

// What the songs of a disk have in common: each form, section progression
// and instrument, with the songs that have it (by their index), most shared
// first.
struct Shared {
  std::string what;
  std::vector<int> songs;
};

// Groups keyed by what they share, most songs first.
std::vector<Shared> Ranked(const std::map<std::string, std::set<int>>& groups);

struct DiskReuse {
  std::vector<Shared> forms;
  std::vector<Shared> progressions;  // a progression with the kinds and songs that play it
  std::vector<Shared> unchanged;     // an instrument's sample and envelope, unchanged
  std::vector<Shared> alike;         // instruments within kAlikeDb of their group's leader
  std::vector<int> sharedSections;   // by song: its sections whose progression another song plays
  int pairA = -1, pairB = -1, pairSections = 0;  // the two songs sharing the most sections
  // By song: the other song nearest it in timbre, and their distance (dB);
  // -1 and kNoFigure when no other song has a timbre.
  std::vector<int> nearest;
  std::vector<double> nearestDistance;
  std::vector<std::vector<std::string>> nearestShares;  // by song: what it shares with its nearest
  // Every two songs that share kTooAlike or more traits, with what they share.
  struct Pair {
    int a = -1, b = -1;
    std::vector<std::string> what;
  };
  std::vector<Pair> tooAlike;
};

// The traits two songs share, of "tempo" (within kSameTempoBpm), "drum kit"
// (kick and snare samples alike, SamplesAlike), "lead" (the lead's samples
// alike), "form" and "verse drums".
constexpr double kSameTempoBpm = 6;
constexpr int kTooAlike = 3;
std::vector<std::string> SharedTraits(const SongAnalysis& a, const SongAnalysis& b);

DiskReuse CompareSongs(const std::vector<SongAnalysis>& songs);

// How the songs of a disk move between sections and what drums they play,
// set side by side: each fill and each break line-up with the songs that
// play it, most shared first; and the drum samples (the instruments
// DrumNamed names, read off the files) in groups of alike ones
// (SamplesAlike with the group's first; no chains).
struct DiskMoves {
  std::vector<Shared> fills;
  std::vector<Shared> breakLineUps;
  int echoSongs = 0;
  int chorusEntries = 0, chorusCrashes = 0;
  int kicks = 0, snares = 0;  // distinct samples
  // By song: the group of its first kick, snare and closed hat; -1 none.
  std::vector<int> kick, snare, hat;
  // The kits whose kick, snare and closed hat are all alike, with their songs.
  std::vector<Shared> kits;
};
DiskMoves CompareMoves(const std::vector<SongAnalysis>& songs);
