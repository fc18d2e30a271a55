// songreport [-o DIR] [-m MODULES] SONGS_DIR: the listening report.
// Composes the disk's songs (or, with -m, reads the modules a build already
// made from MODULES/<entry>, composing only for the labels), reads every
// figure off the built modules (analysis.h) on two threads, and prints one line a song, the disk's medians and ranges, and
// what the songs share: forms, section progressions and instruments. With
// -o it draws each song's spectrogram into DIR/<entry>.png, the sections
// marked and named on top.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/music/analysis.h"
#include "tools/music/songs.h"

namespace {

// Indexed by the number of the SectionKind, so the order must follow that enum. The closing text
// of main names these colours in words and has to change with them.
constexpr unsigned kSectionColour[kSectionKinds] = {0x40E0E0, 0x60E060, 0xFF60C0, 0xFFE040, 0x80A0FF};

// Rejects NaN, infinities and anything at or below -1e8, so such a figure prints as "-" and stays
// out of the median and the range.
bool Known(double v) { return std::isfinite(v) && v > -1e8; }

std::string Figure(double v, const char* format) {
  if (!Known(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// One column of the table. The header, song, median and range lines all loop over kColumns, so a
// new entry there reaches all four; only the legend has to be extended by hand.
struct Column {
  const char* title;
  const char* format;
  // A plain function pointer, so the lambdas in kColumns must not capture anything.
  double (*value)(const SongAnalysis&);
  double scale;  // 100 for shares
};

double Level(const SongAnalysis& a, SectionKind k) { return a.loudness.level[static_cast<int>(k)]; }

// Entries print from left to right in this order. A title longer than six characters would push
// the columns out of line. The titles are printed as arguments, so "chord%" takes a single percent
// sign, while the legend is itself a format string and doubles it.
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
};

void PrintLegend() {
  std::printf(
      "Per song, one pass: LUFS integrated loudness, LRA loudness range (LU), dBTP true peak, corr left/right\n"
      "correlation, mono the mono downmix's loudness minus the stereo's (LU), verse and chorus the level of\n"
      "their frames (LUFS), c-v the chorus minus the verse in level (dB) and brightness (spectral centroid,\n"
      "Hz), loop the level change where the song loops (dB), notes the lead's onsets, chord%% those on a tone\n"
      "of the chord sounding, bars%% the lead bars unlike every earlier one, step%% the strong-beat\n"
      "non-chord tones resolved by step, first the first lead note (s), shared its sections whose chords\n"
      "(as degrees of the key) another song plays too.\n\n");
}

// songs, figures and reuse.sharedSections are read with the same index i, so all three must be in
// the same row order.
void PrintSongs(const std::vector<ComposedSong>& songs, const std::vector<SongAnalysis>& figures,
                const DiskReuse& reuse) {
  std::printf("%3s %-8s %6s", "row", "entry", "secs");
  for (const Column& c : kColumns) std::printf(" %6s", c.title);
  std::printf(" %6s  form\n", "shared");
  for (size_t i = 0; i < figures.size(); ++i) {
    const SongAnalysis& a = figures[i];
    std::printf("%3zu %-8s %6.1f", i, songs[i].text.entry.c_str(), a.seconds);
    // The scale is applied before formatting: a chordToneShare of 0.42 times 100 prints as "42".
    for (const Column& c : kColumns) std::printf(" %6s", Figure(c.value(a) * c.scale, c.format).c_str());
    std::printf(" %6d  %s\n", reuse.sharedSections[i], a.form.c_str());
  }
  // Twelve characters cover the row number, the space and the entry above (3 + 1 + 8), so the
  // medians fall under their columns.
  std::printf("%-12s %6s", "median", "");
  for (const Column& c : kColumns) {
    // Unknown figures are left out per column, so two medians may rest on different numbers of
    // songs.
    std::vector<double> v;
    for (const SongAnalysis& a : figures)
      if (Known(c.value(a))) v.push_back(c.value(a) * c.scale);
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper of the two middle values instead of their mean: of
    // 1, 2, 3, 4 it prints 3.
    std::printf(" %6s", v.empty() ? "-" : Figure(v[v.size() / 2], c.format).c_str());
  }
  std::printf("\n%-12s %6s", "range", "");
  for (const Column& c : kColumns) {
    // The limits start crossed, so low stays above high exactly when no song has a known figure,
    // and the column prints "-".
    double low = 1e300, high = -1e300;
    for (const SongAnalysis& a : figures)
      if (Known(c.value(a))) {
        low = std::min(low, c.value(a) * c.scale);
        high = std::max(high, c.value(a) * c.scale);
      }
    // The width of 6 is only a minimum: "-14.0..-9.5" takes eleven characters, so this line may
    // run wider than the columns above it.
    std::printf(" %6s", low > high ? "-" : (Figure(low, c.format) + ".." + Figure(high, c.format)).c_str());
  }
  std::printf("\n\n");
}

// Each group holds indices into songs, which must therefore be the list the figures were made
// from. The heading counts every group, but only those with two songs or more are listed.
void PrintShared(const char* title, const std::vector<Shared>& groups, const std::vector<ComposedSong>& songs) {
  size_t alone = 0;
  for (const Shared& g : groups) alone += g.songs.size() == 1;
  std::printf("%s: %zu different, %zu in one song only; shared by more than one:\n", title, groups.size(), alone);
  for (const Shared& g : groups) {
    if (g.songs.size() < 2) continue;
    std::printf("  %2zu songs  %s:", g.songs.size(), g.what.c_str());
    for (int s : g.songs) std::printf(" %s", songs[s].text.entry.c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

// Needs the spectrogram still in a, so it has to run before the worker drops it. Section starts
// are frames at kRenderRate and become seconds here: a start at frame 2 * kRenderRate is marked at
// 2.0 s.
bool DrawSpectrogram(const SongAnalysis& a, const std::string& dir, std::string* error) {
  std::vector<PictureMark> marks;
  for (const SectionPlay& s : a.sections)
    marks.push_back(PictureMark{static_cast<double>(s.from) / kRenderRate, SectionName(s.kind),
                                kSectionColour[static_cast<int>(s.kind)]});
  return WriteSpectrogramPng(a.spectrogram, marks, PictureOptions(), dir + "/" + a.entry + ".png", error);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: songreport [-o DIR] [-m MODULES] SONGS_DIR\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::string outDir, modulesDir, songsDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option needs a value after it: a final "-o" fails the i + 1 test and falls through to the
    // later branches. An empty value counts as the option not being given, since only empty() is
    // asked later.
    if (arg == "-o" && i + 1 < argc)
      outDir = argv[++i];
    else if (arg == "-m" && i + 1 < argc)
      modulesDir = argv[++i];
    else if (IsOption(arg.c_str()) || !songsDir.empty())
      return UsageError(kUsage);
    else
      songsDir = arg;
  }
  if (songsDir.empty()) return UsageError(kUsage);
  std::vector<ComposedSong> songs;
  std::string error;
  // Mastering changes levels only, so the unmastered score labels a built
  // module's channels and patterns as well.
  if (!LoadDiskSongs(songsDir, &songs, &error, modulesDir.empty())) {
    std::fprintf(stderr, "songreport: %s\n", error.c_str());
    return 1;
  }
  // Only the module bytes are replaced; the labels still come from the song composed above. A
  // module that cannot be read ends the run, unlike a failed analysis, which costs only its own
  // song.
  for (ComposedSong& song : songs)
    if (!modulesDir.empty() && !ReadWholeFile(modulesDir + "/" + song.text.entry, &song.module, &error)) {
      std::fprintf(stderr, "songreport: %s\n", error.c_str());
      return 1;
    }

  // Two threads take the songs in turn; each keeps its own results.
  std::vector<SongAnalysis> figures(songs.size());
  // Both vectors get their full size before the threads start and are not resized, so each thread
  // can write to its own elements without a lock.
  std::vector<std::string> errors(songs.size());
  std::atomic<size_t> next{0};
  AnalysisOptions options;
  options.keepSpectrogram = !outDir.empty();
  auto work = [&]() {
    // next++ hands out the old value atomically, so no index goes to both threads. With ten songs
    // they take 0 to 9 between them, then each draws a number past the end and stops.
    for (size_t i; (i = next++) < songs.size();) {
      // A failure is recognised after the join only by a non-empty errors[i]; the worker itself
      // just goes on to the next song.
      if (!AnalyseSong(songs[i].module, LabelsOf(songs[i]), options, &figures[i], &errors[i])) continue;
      if (!outDir.empty() && !DrawSpectrogram(figures[i], outDir, &errors[i])) continue;
      // Dropped once drawn, so that the pictures of all the songs do not pile up in memory.
      figures[i].spectrogram = Spectrogram();
    }
  };
  // The main thread is the second worker. Nothing may read figures or errors until join returns,
  // which also makes the helper's writes visible here.
  std::thread helper(work);
  work();
  helper.join();
  int failures = 0;
  // Reported after the join and in row order, so the messages do not depend on which thread
  // finished first.
  for (size_t i = 0; i < songs.size(); ++i)
    if (!errors[i].empty()) {
      std::fprintf(stderr, "songreport: %s: %s\n", songs[i].text.entry.c_str(), errors[i].c_str());
      ++failures;
    }

  const DiskReuse reuse = CompareSongs(figures);
  PrintLegend();
  PrintSongs(songs, figures, reuse);
  PrintShared("Forms", reuse.forms, songs);
  PrintShared("Section progressions (degrees of the key)", reuse.progressions, songs);
  // A negative pairA means there is no pair to name, and indexing songs with it would be out of
  // range.
  if (reuse.pairA >= 0)
    std::printf("Most sections shared by two songs: %d (%s and %s)\n\n", reuse.pairSections,
                songs[reuse.pairA].text.entry.c_str(), songs[reuse.pairB].text.entry.c_str());
  PrintShared("Instruments, unchanged (same sample data and envelope)", reuse.unchanged, songs);
  PrintShared("Instruments alike by sound (prints within 6 dB of the instrument named)", reuse.alike, songs);
  if (!outDir.empty()) {
    std::printf("Spectrograms in %s/<entry>.png: 30 Hz..16 kHz on a log axis, 8 pixels a second, black -90 dB\n"
                "to white 0 dB; section starts marked: intro cyan, verse green, chorus pink, break yellow,\n"
                "outro blue.\n",
                outDir.c_str());
  }
  // The report is printed even when some songs failed; the exit status still tells the caller.
  return failures ? 1 : 0;
}
