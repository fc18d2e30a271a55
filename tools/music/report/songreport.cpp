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
    {"busy%", "%.0f", [](const SongAnalysis& a) { return a.structure.busyBlocks; }, 100},
    {"reuse%", "%.0f", [](const SongAnalysis& a) { return a.structure.patternReuse; }, 100},
    {"rep%", "%.0f", [](const SongAnalysis& a) { return a.repetition; }, 100},
};

void PrintLegend() {
  std::printf(
      "Per song, one pass: LUFS integrated loudness, LRA loudness range (LU), dBTP true peak, corr left/right\n"
      "correlation, mono the mono downmix's loudness minus the stereo's (LU), verse and chorus the level of\n"
      "their frames (LUFS), c-v the chorus minus the verse in level (dB) and brightness (spectral centroid,\n"
      "Hz), loop the level change where the song loops (dB), notes the lead's onsets, chord%% those on a tone\n"
      "of the chord sounding, bars%% the lead bars unlike every earlier one, step%% the strong-beat\n"
      "non-chord tones resolved by step, first the first lead note (s), busy%% the 16-row blocks in which\n"
      "every channel the song uses starts a note, reuse%% the order entries playing a pattern played before,\n"
      "rep%% the frames whose 4-s window repeats an earlier one within 2 dB, near the timbre distance to the\n"
      "nearest other song (dB) and that song, shared its sections whose chords (as degrees of the key)\n"
      "another song plays too.\n\n");
}

// A summary row over the songs' known values of a figure.
std::string Summary(std::vector<double> v, bool mean, const char* format) {
  if (v.empty()) return "-";
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return Figure(mean ? sum / static_cast<double>(v.size()) : v[v.size() / 2], format);
}

void PrintSongs(const std::vector<SongAnalysis>& figures, const DiskReuse& reuse) {
  int width = 8;
  for (const SongAnalysis& a : figures) width = std::max(width, static_cast<int>(a.entry.size()));
  std::printf("%3s %-*s %6s", "row", width, "entry", "secs");
  for (const Column& c : kColumns) std::printf(" %6s", c.title);
  std::printf(" %6s %-*s %6s  form\n", "near", width, "", "shared");
  for (size_t i = 0; i < figures.size(); ++i) {
    const SongAnalysis& a = figures[i];
    std::printf("%3zu %-*s %6.1f", i, width, a.entry.c_str(), a.seconds);
    for (const Column& c : kColumns) std::printf(" %6s", Figure(c.value(a) * c.scale, c.format).c_str());
    std::printf(" %6s %-*s %6d  %s\n", Figure(reuse.nearestDistance[i], "%.2f").c_str(), width,
                reuse.nearest[i] >= 0 ? figures[reuse.nearest[i]].entry.c_str() : "-", reuse.sharedSections[i],
                a.form.c_str());
  }
  std::vector<double> near;
  for (double d : reuse.nearestDistance)
    if (Known(d)) near.push_back(d);
  for (const char* row : {"median", "mean"}) {
    const bool mean = std::string(row) == "mean";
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
    for (const std::string& w : f.chorusOverVerse) apart += (apart.empty() ? "" : ", ") + w;
    std::printf("  %-10s chorus: %-40s alike %2d of %2d  notes a row %.2f..%.2f\n", a.entry.c_str(),
                apart.empty() ? "as its verse" : apart.c_str(), f.returnsAlike, f.returns, f.leastDensity,
                f.mostDensity);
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

// Modules named one by one, without labels: each is known by its file name.
bool ReadModules(const std::vector<std::string>& paths, std::vector<Built>* songs, std::string* error) {
  for (const std::string& path : paths) {
    Built song;
    if (!ReadWholeFile(path, &song.module, error)) return false;
    song.labels.entry = path.substr(path.find_last_of('/') + 1);
    songs->push_back(std::move(song));
  }
  return true;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: songreport [-o DIR] CONTENT | MODULE...\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::string outDir;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc)
      outDir = argv[++i];
    else if (IsOption(arg.c_str()))
      return UsageError(kUsage);
    else
      inputs.push_back(arg);
  }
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
  std::vector<std::string> errors(songs.size());
  AnalysisOptions options;
  options.keepSpectrogram = !outDir.empty();
  const bool labelled = IsFolder(inputs[0]);
  options.readInstruments = labelled;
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
  if (labelled) PrintNeighbours(figures, reuse);
  PrintSections(figures);
  PrintHabits(figures);
  if (labelled) {
    PrintShared("Forms", reuse.forms, figures);
    PrintShared("Section progressions (degrees of the key)", reuse.progressions, figures);
  }
  if (labelled && reuse.pairA >= 0)
    std::printf("Most sections shared by two songs: %d (%s and %s)\n\n", reuse.pairSections,
                figures[reuse.pairA].entry.c_str(), figures[reuse.pairB].entry.c_str());
  if (labelled) {
    PrintShared("Instruments, unchanged (same sample data and envelope)", reuse.unchanged, figures);
    PrintShared("Instruments alike by sound (prints within 6 dB of the instrument named)", reuse.alike, figures);
  }
  if (!outDir.empty()) {
    std::printf("Spectrograms in %s/<entry>.png: 30 Hz..16 kHz on a log axis, 8 pixels a second, black -90 dB\n"
                "to white 0 dB; section starts marked: intro cyan, verse green, chorus pink, break yellow,\n"
                "outro blue.\n",
                outDir.c_str());
  }
  return failures ? 1 : 0;
}
