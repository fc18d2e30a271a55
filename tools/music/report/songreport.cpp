// songreport [-o DIR] CONTENT | MODULE...: the listening report of the
// modules a build made, or of any modules. CONTENT is the build's content
// folder (build/content): the modules its entry list names that have their
// labels beside them (<entry>.labels), in the list's order. Modules named one
// by one have no labels: the figures that need the channels' roles or the
// sections are left out ("-") and the rest is measured alike, so the disk can
// be set beside other music. Every figure is read off the modules (analysis.h) on
// the build machine's cores; it prints one line a song, the disk's medians
// and ranges, and what the songs share: forms, section progressions and
// instruments. With -o it draws each song's spectrogram into
// DIR/<entry>.png, the sections marked and named on top.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/common/workers.h"
#include "tools/music/report/analysis.h"

namespace {

// Indexed by the integer value of SectionKind, so the order must follow that enum. The closing
// lines of main name these colours in words, and a change here needs one there.
constexpr unsigned kSectionColour[kSectionKinds] = {0x40E0E0, 0x60E060, 0xFF60C0, 0xFFE040, 0x80A0FF};

// NaN, infinity and anything at or below -1e8 count as missing, while real negative figures such
// as -90 dB pass. Scaling a missing figure by 100 keeps it missing, since it only moves further
// down.
bool Known(double v) { return std::isfinite(v) && v > -1e8; }

// The format must take exactly one double. A missing value becomes "-", so the callers can pass
// figures on without testing them first.
std::string Figure(double v, const char* format) {
  if (!Known(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// One column of the song table. The value function returns the raw figure, and PrintSongs
// multiplies it by the scale after testing the raw figure with Known; a share of 0.75 with scale
// 100 prints as 75.
struct Column {
  const char* title;
  const char* format;
  double (*value)(const SongAnalysis&);
  double scale;  // 100 for shares
};

// The kind's integer value is the index into the level array, as it is for the section colours.
double Level(const SongAnalysis& a, SectionKind k) { return a.loudness.level[static_cast<int>(k)]; }
// The moves' figures are known only for a song with labels.
double Count(const SongAnalysis& a, int n) { return a.sections.empty() ? kNoFigure : n; }
// A whole of zero gives no figure instead of a division by zero, so a song without choruses shows
// "-" and stays out of the medians. The cast comes before the division: 3 of 4 gives 0.75, where
// integers would give 0.
double Share(const SongAnalysis& a, int part, int whole) {
  return a.sections.empty() || whole == 0 ? kNoFigure : static_cast<double>(part) / whole;
}
// Counts the choruses whose own lifts() test holds. The table divides this by the number of
// choruses, not by the number of chorus entries that the crash share uses.
int Lifting(const SongAnalysis& a) {
  return static_cast<int>(std::count_if(a.moves.choruses.begin(), a.moves.choruses.end(),
                                        [](const ChorusLift& c) { return c.lifts(); }));
}

// The header, the song rows and the three summary rows all walk this array, so one new entry adds
// a column everywhere in the table. The lambdas capture nothing, which lets them convert to the
// plain function pointer. The legend text is separate and has to be extended by hand.
const Column kColumns[] = {
    {"LUFS", "%.1f", [](const SongAnalysis& a) { return a.loudness.pass.integrated; }, 1},
    {"LRA", "%.1f", [](const SongAnalysis& a) { return a.loudness.pass.range; }, 1},
    {"dBTP", "%.1f", [](const SongAnalysis& a) { return a.loudness.pass.truePeak; }, 1},
    {"corr", "%.2f", [](const SongAnalysis& a) { return a.loudness.correlation; }, 1},
    {"mono", "%.1f", [](const SongAnalysis& a) { return a.loudness.monoDifference; }, 1},
    {"verse", "%.1f", [](const SongAnalysis& a) { return Level(a, SectionKind::Verse); }, 1},
    {"chorus", "%.1f", [](const SongAnalysis& a) { return Level(a, SectionKind::Chorus); }, 1},
    {"c-v dB", "%.1f", [](const SongAnalysis& a) { return a.loudness.chorusMinusVerseDb; }, 1},
    {"c-v Hz", "%.0f", [](const SongAnalysis& a) { return a.loudness.chorusMinusVerseHz; }, 1},
    {"loop", "%.1f", [](const SongAnalysis& a) { return a.loudness.loopChange; }, 1},
    {"notes", "%.0f", [](const SongAnalysis& a) { return static_cast<double>(a.melody.onsets); }, 1},
    {"chord%", "%.0f", [](const SongAnalysis& a) { return a.melody.chordToneShare; }, 100},
    {"bars%", "%.0f", [](const SongAnalysis& a) { return a.melody.distinctBarShare; }, 100},
    {"step%", "%.0f", [](const SongAnalysis& a) { return a.melody.resolvedByStep; }, 100},
    {"first", "%.1f", [](const SongAnalysis& a) { return a.melody.firstNoteSeconds; }, 1},
    {"busy%", "%.0f", [](const SongAnalysis& a) { return a.structure.busyBlocks; }, 100},
    {"reuse%", "%.0f", [](const SongAnalysis& a) { return a.structure.patternReuse; }, 100},
    {"rep%", "%.0f", [](const SongAnalysis& a) { return a.repetition; }, 100},
    {"in", "%.2f", [](const SongAnalysis& a) { return a.loudness.leadIn; }, 1},
    {"Hz", "%.0f", [](const SongAnalysis& a) { return a.loudness.frameCentroid; }, 1},
    {"c/vRMS", "%.1f", [](const SongAnalysis& a) { return a.loudness.chorusOverVerseRmsDb; }, 1},
    {"n/s", "%.1f", [](const SongAnalysis& a) { return a.moves.notesPerSecond; }, 1},
    {"ways", "%.0f", [](const SongAnalysis& a) { return Count(a, a.moves.chorusWays); }, 1},
    {"crash%", "%.0f", [](const SongAnalysis& a) { return Share(a, a.moves.chorusCrashes, a.moves.chorusEntries); }, 100},
    {"lift%", "%.0f", [](const SongAnalysis& a) { return Share(a, Lifting(a), static_cast<int>(a.moves.choruses.size())); }, 100},
};

// The text is itself the printf format, so a percent sign has to be doubled here. The titles in
// kColumns keep a single one because they are printed through %s.
void PrintLegend() {
  std::printf(
      "Per song, one pass: LUFS integrated loudness, LRA loudness range (LU), dBTP true peak, corr left/right\n"
      "correlation, mono the mono downmix's loudness minus the stereo's (LU), verse and chorus the level of\n"
      "their frames (LUFS), c-v the chorus minus the verse in level (dB) and brightness (spectral centroid,\n"
      "Hz), loop the level change where the song loops (dB), notes the lead's onsets, chord%% those on a tone\n"
      "of the chord sounding, bars%% the lead bars unlike every earlier one, step%% the strong-beat\n"
      "non-chord tones resolved by step, first the first lead note (s), busy%% the 16-row blocks in which\n"
      "every channel the song uses starts a note, reuse%% the order entries playing a pattern played before,\n"
      "rep%% the frames whose 4-s window repeats an earlier one within 2 dB, in the lead-in (s to the first\n"
      "10 ms above -40 dBFS), Hz the spectral centroid frame by frame (mean of the frames within 40 dB of the\n"
      "loudest), c/vRMS the chorus over the verse in plain RMS (dB), n/s notes struck a second on every\n"
      "channel, ways the different ways into the chorus (fill or last half bar's roles), crash%% the chorus\n"
      "entries with a crash on their first row, lift%% the choruses that add a role to the verse before them\n"
      "(the echo aside) or lift its lead 5 semitones, near the timbre distance to the nearest other song (dB)\n"
      "and that song, shared its sections whose chords (as degrees of the key) another song plays too.\n\n");
}

// A summary row over the songs' known values of a figure.
std::string Summary(std::vector<double> v, bool mean, const char* format) {
  // Must come before the rest: an empty list would divide by zero for the mean and read past the
  // end for the median.
  if (v.empty()) return "-";
  // The median needs sorted values. The list is passed by value, so the caller's own order is left
  // alone.
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  // With an even count the median is the upper of the two middle values, not their average: 1, 2,
  // 3, 4 has size 4 and gives v[2], which is 3.
  return Figure(mean ? sum / static_cast<double>(v.size()) : v[v.size() / 2], format);
}

// The per-song vectors in reuse run parallel to figures: element i of each describes figures[i],
// and nearest holds an index into figures. Both must therefore come from the same, unreordered
// list.
void PrintSongs(const std::vector<SongAnalysis>& figures, const DiskReuse& reuse) {
  // The name column is as wide as the longest entry name, but at least 8. The nearest song's
  // column uses the same width, since it holds entry names too.
  int width = 8;
  for (const SongAnalysis& a : figures) width = std::max(width, static_cast<int>(a.entry.size()));
  std::printf("%3s %-*s %6s", "row", width, "entry", "secs");
  for (const Column& c : kColumns) std::printf(" %6s", c.title);
  std::printf(" %6s %-*s %6s  form\n", "near", width, "", "shared");
  for (size_t i = 0; i < figures.size(); ++i) {
    const SongAnalysis& a = figures[i];
    std::printf("%3zu %-*s %6.1f", i, width, a.entry.c_str(), a.seconds);
    // The table's scale is applied here and not in the value function, so the summary rows below
    // have to apply it again to match.
    for (const Column& c : kColumns) std::printf(" %6s", Figure(c.value(a) * c.scale, c.format).c_str());
    // A negative index means that no nearest song was found, and it must be tested before it is
    // used to look up the name.
    std::printf(" %6s %-*s %6d  %s\n", Figure(reuse.nearestDistance[i], "%.2f").c_str(), width,
                reuse.nearest[i] >= 0 ? figures[reuse.nearest[i]].entry.c_str() : "-", reuse.sharedSections[i],
                a.form.c_str());
  }
  // Gathered once for both summary rows. Missing distances are dropped here because Summary
  // expects known values and would otherwise let them into the mean.
  std::vector<double> near;
  for (double d : reuse.nearestDistance)
    if (Known(d)) near.push_back(d);
  // Both rows share the loop and differ in the flag handed to Summary. The name is turned into a
  // std::string so that the text is compared and not the pointer.
  for (const char* row : {"median", "mean"}) {
    const bool mean = std::string(row) == "mean";
    // The label spans the three-digit row number, its space and the name column, hence width + 4.
    // The blank six characters stand under "secs", which gets no summary.
    std::printf("%-*s %6s", width + 4, row, "");
    for (const Column& c : kColumns) {
      std::vector<double> v;
      for (const SongAnalysis& a : figures)
        if (Known(c.value(a))) v.push_back(c.value(a) * c.scale);
      std::printf(" %6s", Summary(v, mean, c.format).c_str());
    }
    std::printf(" %6s\n", Summary(near, mean, "%.2f").c_str());
  }
  std::printf("%-*s %6s", width + 4, "range", "");
  for (const Column& c : kColumns) {
    // Starting from an impossible pair, low above high, marks a column for which no song has a
    // known figure. The test below turns that into "-"; one known value is enough to set both
    // ends.
    double low = 1e300, high = -1e300;
    for (const SongAnalysis& a : figures)
      if (Known(c.value(a))) {
        low = std::min(low, c.value(a) * c.scale);
        high = std::max(high, c.value(a) * c.scale);
      }
    std::printf(" %6s", low > high ? "-" : (Figure(low, c.format) + ".." + Figure(high, c.format)).c_str());
  }
  std::printf("\n\n");
}

// The numbers in a group's song list are indices into songs, so this has to be the same list that
// the groups were built from.
void PrintShared(const char* title, const std::vector<Shared>& groups, const std::vector<SongAnalysis>& songs) {
  size_t alone = 0;
  // The comparison adds 1 for each group that holds a single song. Groups of 1, 3 and 1 songs
  // print as 3 different, 2 in one song only.
  for (const Shared& g : groups) alone += g.songs.size() == 1;
  std::printf("%s: %zu different, %zu in one song only; shared by more than one:\n", title, groups.size(), alone);
  for (const Shared& g : groups) {
    // Single-song groups are counted in the heading above but not listed.
    if (g.songs.size() < 2) continue;
    std::printf("  %2zu songs  %s:", g.songs.size(), g.what.c_str());
    for (int s : g.songs) std::printf(" %s", songs[s].entry.c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

// The separator is put before a word once the text has begun, so there is none at either end. An
// empty list reads "nothing", which completes the sentence in PrintNeighbours.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text.empty() ? "nothing" : text;
}

void PrintNeighbours(const std::vector<SongAnalysis>& figures, const DiskReuse& reuse) {
  std::printf("Each song's nearest other song by timbre, and what they share of: tempo within %.0f bpm, drum kit\n"
              "(kick and snare samples alike), lead (samples alike), form, verse drums (kick and snare rows of the\n"
              "first verse's first bar); samples are alike when their spectra correlate at %.2f or more:\n",
              kSameTempoBpm, kAlikeCorrelation);
  for (size_t i = 0; i < figures.size(); ++i) {
    // Without a nearest song there is no name to look up, so the song is left out of the list
    // instead of being shown with a dash.
    if (reuse.nearest[i] < 0) continue;
    std::printf("  %-10s %-10s %5.2f dB  %s\n", figures[i].entry.c_str(), figures[reuse.nearest[i]].entry.c_str(),
                reuse.nearestDistance[i], Joined(reuse.nearestShares[i]).c_str());
  }
  std::printf("Songs sharing %d or more of those: %zu\n", kTooAlike, reuse.tooAlike.size());
  for (const DiskReuse::Pair& p : reuse.tooAlike)
    std::printf("  %-10s %-10s %s\n", figures[p.a].entry.c_str(), figures[p.b].entry.c_str(), Joined(p.what).c_str());
  std::printf("\n");
}

void PrintHabits(const std::vector<SongAnalysis>& figures) {
  std::printf("Effect habits (effect or volume column, over one pass, with the channels that use them):\n");
  for (const SongAnalysis& a : figures) std::printf("  %-10s %s\n", a.entry.c_str(), HabitsText(a.habits).c_str());
  std::printf("\n");
}

void PrintSections(const std::vector<SongAnalysis>& figures) {
  std::printf(
      "Sections (line-up, notes a row, register, level, brightness): what sets the first chorus apart from\n"
      "the first verse, how many of the sections played again are alike their kind's first pass (one\n"
      "difference at most), and the least and most notes a row of a section:\n");
  for (const SongAnalysis& a : figures) {
    const SectionFigures& f = a.sectionFigures;
    std::string apart;
    // Joined by hand and not with Joined, because an empty list has to stay empty here: it is
    // printed as "as its verse" and not as "nothing".
    for (const std::string& w : f.chorusOverVerse) apart += (apart.empty() ? "" : ", ") + w;
    std::printf("  %-10s chorus: %-40s alike %2d of %2d  notes a row %.2f..%.2f\n", a.entry.c_str(),
                apart.empty() ? "as its verse" : apart.c_str(), f.returnsAlike, f.returns, f.leastDensity,
                f.mostDensity);
  }
  std::printf("\n");
}

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. The final "?" serves values outside the enum.
const char* EntryKind(SectionKind k) {
  switch (k) {
    case SectionKind::Intro: return "I";
    case SectionKind::Verse: return "V";
    case SectionKind::Chorus: return "C";
    case SectionKind::Break: return "B";
    case SectionKind::Outro: return "O";
  }
  return "?";
}

// Each song's way into every section (its fill, numbered across the disk, or
// "-" for the song's common bar, and "*" for a crash), what each chorus adds
// to its verse, and its break's line-up; then what the songs share.
void PrintMoves(const std::vector<SongAnalysis>& figures, const DiskMoves& d) {
  std::printf("Moves between sections: each entry as its kind (I V C B O), the fill before it (numbered\n"
              "across the disk; - the song's common bar) and * for a crash on its first row; each chorus's\n"
              "additions to the verse before it (+role, ^ its lead's rise in semitones); the break's line-up;\n"
              "sections of bars no multiple of four:\n");
  // Fills are numbered from 1 in the order of d.fills: the size is read before the insertion, so
  // the first gets 0 + 1. The same numbers serve the song lines and the list of shared fills
  // below.
  std::map<std::string, size_t> number;
  for (const Shared& f : d.fills) number.emplace(f.what, number.size() + 1);
  for (const SongAnalysis& a : figures) {
    // Without sections there are no entries or choruses to print, so the song gets no line.
    if (a.sections.empty()) continue;
    std::string entries, lifts;
    // Builds one word per entry: a chorus after fill 3 with a crash reads "C3*", and a verse after
    // the common bar reads "V-". The map lookup would yield 0 for a fill that d.fills does not
    // hold.
    for (const SectionEntry& e : a.moves.entries)
      entries += std::string(entries.empty() ? "" : " ") + EntryKind(e.kind) +
                 (e.fill.empty() ? "-" : std::to_string(number[e.fill])) + (e.crash ? "*" : "");
    // A chorus that adds two roles, bass and pad, and raises its lead by 5 semitones reads
    // "+bass+pad^5". With no known rise it ends in "^-".
    for (const ChorusLift& c : a.moves.choruses) {
      std::string one;
      for (const std::string& r : c.adds) one += "+" + r;
      one += "^" + Figure(c.leadRise, "%.0f");
      lifts += (lifts.empty() ? "" : " ") + one;
    }
    std::printf("  %-10s %s\n  %10s choruses %s; break %s; odd %d\n", a.entry.c_str(), entries.c_str(), "",
                lifts.c_str(), a.moves.breakLineUp.empty() ? "-" : a.moves.breakLineUp.c_str(), a.moves.oddSections);
  }
  std::printf("\n");
  // The first fill is taken as the most shared, so this relies on CompareMoves putting it at the
  // front. The empty list is tested first because front() on it is undefined.
  std::printf("Fills: %zu different; the most shared in %zu songs\n", d.fills.size(),
              d.fills.empty() ? size_t{0} : d.fills.front().songs.size());
  for (const Shared& f : d.fills)
    if (f.songs.size() > 1) {
      std::printf("  fill %zu in %zu songs (%s):", number[f.what], f.songs.size(), f.what.c_str());
      for (int s : f.songs) std::printf(" %s", figures[s].entry.c_str());
      std::printf("\n");
    }
  std::printf("Chorus entries: %d, %d with a crash on their first row\n", d.chorusEntries, d.chorusCrashes);
  std::printf("Songs with an echo of the lead: %d\n\n", d.echoSongs);
  PrintShared("Break line-ups", d.breakLineUps, figures);
}

// The drum samples across the disk, alike ones counted once.
void PrintDrums(const std::vector<SongAnalysis>& figures, const DiskMoves& d) {
  std::printf("Drum samples (named by their instruments; alike when their spectra correlate at %.2f or more):\n"
              "%d different kicks, %d different snares\n",
              kAlikeCorrelation, d.kicks, d.snares);
  PrintShared("Kits (kick, snare and closed hat, by their groups)", d.kits, figures);
}

// Needs a.spectrogram still filled, so it has to run before main clears it. Section starts are
// frame numbers and are divided by the render rate to give seconds. A song without sections gets a
// picture without marks. The folder must already exist.
bool DrawSpectrogram(const SongAnalysis& a, const std::string& dir, std::string* error) {
  std::vector<PictureMark> marks;
  for (const SectionPlay& s : a.sections)
    marks.push_back(PictureMark{static_cast<double>(s.from) / kRenderRate, SectionName(s.kind),
                                kSectionColour[static_cast<int>(s.kind)]});
  return WriteSpectrogramPng(a.spectrogram, marks, PictureOptions(), dir + "/" + a.entry + ".png", error);
}

// A built song: its module and its labels.
struct Built {
  // The module file's bytes as read from disk; AnalyseSong gets them together with the labels.
  std::vector<uint8_t> module;
  SongLabels labels;
};

// Every module the content list names that has its labels beside it, in the
// list's order.
bool ReadBuiltSongs(const std::string& content, std::vector<Built>* songs, std::string* error) {
  // entries.txt holds one module path a line. The paths are used as written and are not joined to
  // the content folder, so relative ones are resolved from the working directory.
  std::string list;
  if (!ReadWholeFile(content + "/entries.txt", &list, error)) return false;
  std::istringstream in(list);
  for (std::string path; std::getline(in, path);) {
    const std::string labelsPath = path + kLabelsExtension;
    std::string text;
    // A module whose labels file cannot be read is passed over without an error. Labels that can
    // be read but not parsed, or a labelled module that cannot be read, end the whole read
    // instead.
    if (path.empty() || !ReadWholeFile(labelsPath, &text)) continue;
    Built song;
    if (!ParseLabels(text, labelsPath, &song.labels, error) || !ReadWholeFile(path, &song.module, error))
      return false;
    songs->push_back(std::move(song));
  }
  // An empty result counts as a failure, so main does not go on to print tables over no songs.
  if (songs->empty()) {
    *error = content + ": no module with its labels";
    return false;
  }
  return true;
}

// Modules named one by one, without labels: each is known by its file name.
bool ReadModules(const std::vector<std::string>& paths, std::vector<Built>* songs, std::string* error) {
  // The first module that cannot be read ends the run, and its error is the one reported. Apart
  // from the entry name the labels keep their defaults.
  for (const std::string& path : paths) {
    Built song;
    if (!ReadWholeFile(path, &song.module, error)) return false;
    // For a/b/tune.it the last slash is at 3 and the name starts at 4. With no slash the search
    // returns npos, and adding 1 wraps it to 0, which keeps the whole path.
    song.labels.entry = path.substr(path.find_last_of('/') + 1);
    songs->push_back(std::move(song));
  }
  return true;
}

// A path that does not exist also gives false. A mistyped content folder is therefore taken for a
// module, and the error comes from trying to read it.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Reads the songs, analyses them in parallel, then compares them and prints the report from this
// one thread. Songs that fail are reported and make the exit status 1, but do not stop the report.
int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: songreport [-o DIR] CONTENT | MODULE...\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::string outDir;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A trailing -o has no folder after it, fails this test and is left to the option check below.
    if (arg == "-o" && i + 1 < argc)
      outDir = argv[++i];
    else if (IsOption(arg.c_str()))
      return UsageError(kUsage);
    else
      inputs.push_back(arg);
  }
  // A content folder has to stand alone; modules may be any number. From here on inputs[0] exists,
  // and testing it is enough to tell the two modes apart.
  if (inputs.empty() || (inputs.size() > 1 && std::any_of(inputs.begin(), inputs.end(), IsFolder)))
    return UsageError(kUsage);
  std::vector<Built> songs;
  std::string error;
  if (!(IsFolder(inputs[0]) ? ReadBuiltSongs(inputs[0], &songs, &error) : ReadModules(inputs, &songs, &error))) {
    std::fprintf(stderr, "songreport: %s\n", error.c_str());
    return 1;
  }

  // The workers take the songs in turn; each keeps its own results.
  std::vector<SongAnalysis> figures(songs.size());
  // Both vectors have their full size before the workers start. A worker writes only to element i,
  // so nothing is reallocated under another thread and no lock is needed.
  std::vector<std::string> errors(songs.size());
  AnalysisOptions options;
  options.keepSpectrogram = !outDir.empty();
  // Decides which parts of the report appear below: the comparisons built on roles, sections or
  // instruments are printed just for a content folder.
  const bool labelled = IsFolder(inputs[0]);
  options.instrumentsRequired = labelled;
  options.listenToInstruments = labelled;
  ForEachInWorkers(songs.size(), [&](size_t i) {
    // A failed song keeps its place in figures, so the indices still match those of songs and
    // errors.
    if (!AnalyseSong(songs[i].module, songs[i].labels, options, &figures[i], &errors[i])) return;
    if (!outDir.empty() && !DrawSpectrogram(figures[i], outDir, &errors[i])) return;
    // Released as soon as the picture is written, or at once when none is wanted, so the power
    // arrays of finished songs do not pile up in memory.
    figures[i].spectrogram = Spectrogram();
  });
  // Errors are printed after the workers are done, so they come out in song order and unmixed.
  // They go to stderr, apart from the report on stdout.
  int failures = 0;
  for (size_t i = 0; i < songs.size(); ++i)
    if (!errors[i].empty()) {
      std::fprintf(stderr, "songreport: %s: %s\n", songs[i].labels.entry.c_str(), errors[i].c_str());
      ++failures;
    }

  // Compares every song with the others, so it has to wait until the workers have finished. The
  // result holds indices into figures, which must not be reordered or resized afterwards.
  const DiskReuse reuse = CompareSongs(figures);
  PrintLegend();
  PrintSongs(figures, reuse);
  if (labelled) PrintNeighbours(figures, reuse);
  PrintSections(figures);
  PrintHabits(figures);
  const DiskMoves moves = CompareMoves(figures);
  if (labelled) PrintMoves(figures, moves);
  PrintDrums(figures, moves);
  if (labelled) {
    PrintShared("Forms", reuse.forms, figures);
    PrintShared("Section progressions (degrees of the key)", reuse.progressions, figures);
  }
  // A negative pairA means that no pair was found; the names are looked up only after this test.
  if (labelled && reuse.pairA >= 0)
    std::printf("Most sections shared by two songs: %d (%s and %s)\n\n", reuse.pairSections,
                figures[reuse.pairA].entry.c_str(), figures[reuse.pairB].entry.c_str());
  if (labelled) {
    PrintShared("Instruments, unchanged (same sample data and envelope)", reuse.unchanged, figures);
    PrintShared("Instruments alike by sound (prints within 6 dB of the instrument named)", reuse.alike, figures);
  }
  // The scale described here repeats the defaults of PictureOptions, which DrawSpectrogram uses
  // unchanged. The two have to be altered together.
  if (!outDir.empty()) {
    std::printf("Spectrograms in %s/<entry>.png: 30 Hz..16 kHz on a log axis, 8 pixels a second, black -90 dB\n"
                "to white 0 dB; section starts marked: intro cyan, verse green, chorus pink, break yellow,\n"
                "outro blue.\n",
                outDir.c_str());
  }
  return failures ? 1 : 0;
}
