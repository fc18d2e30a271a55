// diskfigures SONGS: composes the disk from the descriptions in SONGS and
// prints what the listener hears of each song as the player renders it:
// integrated loudness and true peak, how much quieter its mono downmix is,
// the left/right correlation over one pass, and the level change where it
// loops; then the disk's spread and medians.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/usage.h"
#include "tools/common/workers.h"
#include "tools/music/audio/rendering.h"
#include "tools/music/compose/disk_songs.h"

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: diskfigures SONGS\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 2 || IsOption(argv[1])) return UsageError(kUsage);
  std::vector<ComposedSong> songs;
  std::string error;
  if (!LoadDiskSongs(argv[1], &songs, &error)) {
    std::fprintf(stderr, "diskfigures: %s\n", error.c_str());
    return 1;
  }
  // Each song's figures, measured by two workers.
  struct Figures {
    Loudness stereo, mono;
    double correlation = 1, loop = 0;
    std::string error;
  };
  std::vector<Figures> figures(songs.size());
  ForEachInWorkers(songs.size(), [&](size_t i) {
    Figures& f = figures[i];
    Rendering r;
    if (!RenderModule(songs[i].module, 0, 1e9, &r, &f.error) ||
        !LoopLevelChange(songs[i].module, &f.loop, &f.error))
      return;
    f.stereo = MeasureLoudness(r);
    f.mono = MeasureLoudness(r, 0, SIZE_MAX, true);
    f.correlation = Correlation(r);
  });

  std::printf("%-4s %-8s %8s %7s %6s %6s %6s\n", "row", "entry", "LUFS", "dBTP", "mono", "corr", "loop");
  std::vector<double> lufs, corr, mono, loop;
  for (size_t row = 0; row < songs.size(); ++row) {
    const Figures& f = figures[row];
    if (!f.error.empty()) {
      std::fprintf(stderr, "diskfigures: %s: %s\n", songs[row].text.entry.c_str(), f.error.c_str());
      return 1;
    }
    const double loss = f.stereo.integrated - f.mono.integrated;
    std::printf("%-4zu %-8s %8.2f %7.2f %6.2f %6.3f %+6.2f\n", row, songs[row].text.entry.c_str(),
                f.stereo.integrated, f.stereo.truePeak, loss, f.correlation, f.loop);
    lufs.push_back(f.stereo.integrated);
    corr.push_back(f.correlation);
    mono.push_back(loss);
    loop.push_back(f.loop);
  }
  std::printf("loudness %.2f .. %.2f LUFS; correlation median %.3f; mono loss at most %.2f dB; "
              "loop change %+.2f .. %+.2f dB (median %+.2f)\n",
              *std::min_element(lufs.begin(), lufs.end()), *std::max_element(lufs.begin(), lufs.end()),
              Median(corr), *std::max_element(mono.begin(), mono.end()),
              *std::min_element(loop.begin(), loop.end()), *std::max_element(loop.begin(), loop.end()),
              Median(loop));
  return 0;
}
