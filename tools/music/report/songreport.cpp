// songreport [-o DIR] CONTENT: the listening report of the modules a build
// made. CONTENT is the build's content folder (build/content): the modules
// its entry list names that have their labels beside them (<entry>.labels),
// in the list's order. Every figure is read off the modules (analysis.h) on
// the build machine's cores; it prints one line a song, the disk's medians
// and ranges, and what the songs share: forms, section progressions and
// instruments. With -o it draws each song's spectrogram into
// DIR/<entry>.png, the sections marked and named on top.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/common/workers.h"
#include "tools/music/report/analysis.h"

namespace {

constexpr unsigned kSectionColour[kSectionKinds] = {0x40E0E0, 0x60E060, 0xFF60C0, 0xFFE040, 0x80A0FF};

bool Known(double v) { return std::isfinite(v) && v > -1e8; }

std::string Figure(double v, const char* format) {
  if (!Known(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

struct Column {
  const char* title;
  const char* format;
  double (*value)(const SongAnalysis&);
  double scale;  // 100 for shares
};

double Level(const SongAnalysis& a, SectionKind k) { return a.loudness.level[static_cast<int>(k)]; }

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

void PrintSongs(const std::vector<SongAnalysis>& figures, const DiskReuse& reuse) {
  std::printf("%3s %-8s %6s", "row", "entry", "secs");
  for (const Column& c : kColumns) std::printf(" %6s", c.title);
  std::printf(" %6s  form\n", "shared");
  for (size_t i = 0; i < figures.size(); ++i) {
    const SongAnalysis& a = figures[i];
    std::printf("%3zu %-8s %6.1f", i, a.entry.c_str(), a.seconds);
    for (const Column& c : kColumns) std::printf(" %6s", Figure(c.value(a) * c.scale, c.format).c_str());
    std::printf(" %6d  %s\n", reuse.sharedSections[i], a.form.c_str());
  }
  std::printf("%-12s %6s", "median", "");
  for (const Column& c : kColumns) {
    std::vector<double> v;
    for (const SongAnalysis& a : figures)
      if (Known(c.value(a))) v.push_back(c.value(a) * c.scale);
    std::sort(v.begin(), v.end());
    std::printf(" %6s", v.empty() ? "-" : Figure(v[v.size() / 2], c.format).c_str());
  }
  std::printf("\n%-12s %6s", "range", "");
  for (const Column& c : kColumns) {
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

void PrintShared(const char* title, const std::vector<Shared>& groups, const std::vector<SongAnalysis>& songs) {
  size_t alone = 0;
  for (const Shared& g : groups) alone += g.songs.size() == 1;
  std::printf("%s: %zu different, %zu in one song only; shared by more than one:\n", title, groups.size(), alone);
  for (const Shared& g : groups) {
    if (g.songs.size() < 2) continue;
    std::printf("  %2zu songs  %s:", g.songs.size(), g.what.c_str());
    for (int s : g.songs) std::printf(" %s", songs[s].entry.c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

bool DrawSpectrogram(const SongAnalysis& a, const std::string& dir, std::string* error) {
  std::vector<PictureMark> marks;
  for (const SectionPlay& s : a.sections)
    marks.push_back(PictureMark{static_cast<double>(s.from) / kRenderRate, SectionName(s.kind),
                                kSectionColour[static_cast<int>(s.kind)]});
  return WriteSpectrogramPng(a.spectrogram, marks, PictureOptions(), dir + "/" + a.entry + ".png", error);
}

// A built song: its module and its labels.
struct Built {
  std::vector<uint8_t> module;
  SongLabels labels;
};

// Every module the content list names that has its labels beside it, in the
// list's order.
bool ReadBuiltSongs(const std::string& content, std::vector<Built>* songs, std::string* error) {
  std::string list;
  if (!ReadWholeFile(content + "/entries.txt", &list, error)) return false;
  std::istringstream in(list);
  for (std::string path; std::getline(in, path);) {
    const std::string labelsPath = path + kLabelsExtension;
    std::string text;
    if (path.empty() || !ReadWholeFile(labelsPath, &text)) continue;
    Built song;
    if (!ParseLabels(text, labelsPath, &song.labels, error) || !ReadWholeFile(path, &song.module, error))
      return false;
    songs->push_back(std::move(song));
  }
  if (songs->empty()) {
    *error = content + ": no module with its labels";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: songreport [-o DIR] CONTENT\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::string outDir, content;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc)
      outDir = argv[++i];
    else if (IsOption(arg.c_str()) || !content.empty())
      return UsageError(kUsage);
    else
      content = arg;
  }
  if (content.empty()) return UsageError(kUsage);
  std::vector<Built> songs;
  std::string error;
  if (!ReadBuiltSongs(content, &songs, &error)) {
    std::fprintf(stderr, "songreport: %s\n", error.c_str());
    return 1;
  }

  // The workers take the songs in turn; each keeps its own results.
  std::vector<SongAnalysis> figures(songs.size());
  std::vector<std::string> errors(songs.size());
  AnalysisOptions options;
  options.keepSpectrogram = !outDir.empty();
  ForEachInWorkers(songs.size(), [&](size_t i) {
    if (!AnalyseSong(songs[i].module, songs[i].labels, options, &figures[i], &errors[i])) return;
    if (!outDir.empty() && !DrawSpectrogram(figures[i], outDir, &errors[i])) return;
    figures[i].spectrogram = Spectrogram();
  });
  int failures = 0;
  for (size_t i = 0; i < songs.size(); ++i)
    if (!errors[i].empty()) {
      std::fprintf(stderr, "songreport: %s: %s\n", songs[i].labels.entry.c_str(), errors[i].c_str());
      ++failures;
    }

  const DiskReuse reuse = CompareSongs(figures);
  PrintLegend();
  PrintSongs(figures, reuse);
  PrintShared("Forms", reuse.forms, figures);
  PrintShared("Section progressions (degrees of the key)", reuse.progressions, figures);
  if (reuse.pairA >= 0)
    std::printf("Most sections shared by two songs: %d (%s and %s)\n\n", reuse.pairSections,
                figures[reuse.pairA].entry.c_str(), figures[reuse.pairB].entry.c_str());
  PrintShared("Instruments, unchanged (same sample data and envelope)", reuse.unchanged, figures);
  PrintShared("Instruments alike by sound (prints within 6 dB of the instrument named)", reuse.alike, figures);
  if (!outDir.empty()) {
    std::printf("Spectrograms in %s/<entry>.png: 30 Hz..16 kHz on a log axis, 8 pixels a second, black -90 dB\n"
                "to white 0 dB; section starts marked: intro cyan, verse green, chorus pink, break yellow,\n"
                "outro blue.\n",
                outDir.c_str());
  }
  return failures ? 1 : 0;
}
