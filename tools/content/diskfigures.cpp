// diskfigures SONGS: composes the disk from the descriptions in SONGS and
// prints what the listener hears of each song as the player renders it:
// integrated loudness and true peak, how much quieter its mono downmix is,
// the left/right correlation over one pass, and the level change where it
// loops; then the disk's spread and medians.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/music/rendering.h"
#include "tools/music/songs.h"

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: diskfigures SONGS\n");
    return 2;
  }
  std::vector<ComposedSong> songs;
  std::string error;
  if (!LoadDiskSongs(argv[1], &songs, &error)) {
    std::fprintf(stderr, "diskfigures: %s\n", error.c_str());
    return 1;
  }
  std::printf("%-4s %-8s %8s %7s %6s %6s %6s\n", "row", "entry", "LUFS", "dBTP", "mono", "corr", "loop");
  std::vector<double> lufs, corr, mono, loop;
  for (size_t row = 0; row < songs.size(); ++row) {
    const ComposedSong& s = songs[row];
    Rendering r;
    double change = 0;
    if (!RenderModule(s.module, 0, 1e9, &r, &error) || !LoopLevelChange(s.module, &change, &error)) {
      std::fprintf(stderr, "diskfigures: %s: %s\n", s.text.entry.c_str(), error.c_str());
      return 1;
    }
    const Loudness stereo = MeasureLoudness(r);
    const Loudness down = MeasureLoudness(r, 0, SIZE_MAX, true);
    const double c = Correlation(r);
    std::printf("%-4zu %-8s %8.2f %7.2f %6.2f %6.3f %+6.2f\n", row, s.text.entry.c_str(), stereo.integrated,
                stereo.truePeak, stereo.integrated - down.integrated, c, change);
    lufs.push_back(stereo.integrated);
    corr.push_back(c);
    mono.push_back(stereo.integrated - down.integrated);
    loop.push_back(change);
  }
  std::printf("loudness %.2f .. %.2f LUFS; correlation median %.3f; mono loss at most %.2f dB; "
              "loop change %+.2f .. %+.2f dB (median %+.2f)\n",
              *std::min_element(lufs.begin(), lufs.end()), *std::max_element(lufs.begin(), lufs.end()),
              Median(corr), *std::max_element(mono.begin(), mono.end()),
              *std::min_element(loop.begin(), loop.end()), *std::max_element(loop.begin(), loop.end()),
              Median(loop));
  return 0;
}
