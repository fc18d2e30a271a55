// songinfo [-p] FILE.song|DIR... [-o OUTDIR]: composes each description and prints
// what came out, for a person to read since nobody can listen in a build:
// key, tempo, sections and their chords, the order list, the length (from the
// score and from the sound library), the peak of a full rendering, whether the
// bass starts every bar on the chord's root, and the lead's range. With -o it
// also writes each module there under its entry name; with -p it prints every
// pattern as a tracker would show it.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/music/compose/composer.h"
#include "tools/music/song/running_order.h"

namespace fs = std::filesystem;

namespace {

// What libopenmpt makes of a module. When it refuses the bytes, loaded stays false and the figures
// stay 0, and Describe adds NOT LOADED to its line.
struct Rendered {
  double seconds = 0;
  double peak = 0;
  bool loaded = false;
};

// Plays the module once through, since no repeat count is set, and keeps the largest absolute
// sample of either channel.
Rendered Render(const std::vector<uint8_t>& module) {
  Rendered r;
  openmpt_module* m = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!m) return r;
  r.loaded = true;
  r.seconds = openmpt_module_get_duration_seconds(m);
  std::vector<float> buffer(2 * 4096);
  // The read returns frames, and 0 at the end of the song. The buffer is interleaved, so got
  // frames are 2 * got samples; after a short last read the rest of the buffer is left over from
  // the read before and must not be scanned.
  for (size_t got; (got = openmpt_module_read_interleaved_float_stereo(m, 44100, 4096, buffer.data())) > 0;)
    for (size_t i = 0; i < 2 * got; ++i) r.peak = std::max(r.peak, static_cast<double>(std::fabs(buffer[i])));
  openmpt_module_destroy(m);
  return r;
}

// "C#5 03 40 J37": note, instrument, volume, effect (the Impulse Tracker
// letter) and parameter; dots where a field is empty.
std::string CellText(const ScoreCell& c) {
  // Two characters each, so that with a one-digit octave every note is three wide and the columns
  // line up. Note 73 is name 73 % 12 = 1 and octave 73 / 12 - 1 = 5: "C#5".
  static const char* const kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  // Indexed by the numeric value of Fx, so the letters must stay in the order of that enum; a new
  // effect needs its letter at the matching place.
  static const char kFx[] = ".JFEGHDS";
  static const char kHex[] = "0123456789ABCDEF";
  auto two = [](int v) {
    return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
  };
  // Key-off is tested first, so that its own value is not taken for a pitch or for an empty cell.
  std::string text = c.note == kKeyOff ? "==="
                     : c.note >= 0     ? kNames[c.note % 12] + std::to_string(c.note / 12 - 1)
                                       : "...";
  text += c.instrument ? " " + two(c.instrument) : " ..";
  text += c.volume >= 0 ? " " + two(c.volume) : " ..";
  if (c.fx == Fx::None) return text + " ...";
  // The parameter is shown as two hex digits, high half first: 0x37 prints as 37.
  return text + " " + kFx[static_cast<int>(c.fx)] + kHex[c.param >> 4] + kHex[c.param & 15];
}

void PrintPatterns(const ComposedSong& song) {
  for (size_t pi = 0; pi < song.score.patterns.size(); ++pi) {
    const ScorePattern& p = song.score.patterns[pi];
    std::printf("  pattern %zu: %s\n", pi, song.patternNames[pi].c_str());
    for (int row = 0; row < p.rows; ++row) {
      std::printf("  %3d", row);
      for (int ch = 0; ch < p.channels; ++ch) std::printf(" | %s", CellText(p.at(row, ch)).c_str());
      std::printf("\n");
    }
  }
  std::printf("\n");
}

// The first channel with the role, or -1 when the song has none.
int ChannelOf(const SongText& t, Role role) {
  for (size_t i = 0; i < t.channels.size(); ++i)
    if (t.channels[i] == role) return static_cast<int>(i);
  return -1;
}

void Describe(const ComposedSong& song) {
  const SongText& t = song.text;
  const Score& s = song.score;
  std::printf("%s  %s  \"%s\" by %s\n", t.entry.c_str(), t.it ? "it" : "xm", t.title.c_str(),
              t.author.c_str());
  std::printf("  key %s, tempo %d (speed %d, module tempo %d), %d/4, %zu channels:", KeyName(t.key).c_str(),
              t.tempo, t.speed, s.bpm, t.meter, t.channels.size());
  for (Role r : t.channels) std::printf(" %s", RoleName(r));
  std::printf("\n");
  for (const Section& sec : t.sections) {
    std::printf("  %-7s", SectionName(sec.kind));
    for (size_t bar = 0; bar < sec.chords.size(); ++bar) {
      const std::string& early = sec.chords[bar].text;
      const std::string late = bar < sec.late.size() ? sec.late[bar].text : "";
      // The chord of the bar's second half is added only when there is one and it differs: C then
      // G prints "C-G", while C then C, or C alone, prints "C".
      std::printf(" %s%s%s", early.c_str(), late.empty() || late == early ? "" : "-", late == early ? "" : late.c_str());
    }
    if (sec.lift) std::printf("  (lifted %d)", sec.lift);
    std::printf("\n");
  }
  std::printf("  order:");
  // An order entry is an index into the patterns, so a pattern played twice is named twice.
  for (int o : s.orders) std::printf(" %s", song.patternNames[o].c_str());
  std::printf("\n");

  // Bars whose first bass note is not the chord's root, and the lead's range.
  const int bass = ChannelOf(t, Role::Bass), lead = ChannelOf(t, Role::Lead);
  // The range starts inside out, so that the first lead note replaces both ends; a lead without
  // notes prints as 999..-1.
  int bars = 0, offRoot = 0, low = 999, high = -1, leadNotes = 0;
  for (size_t pi = 0; pi < s.patterns.size(); ++pi) {
    const ScorePattern& p = s.patterns[pi];
    // Goes through the patterns and not the order list, so a bar counts once however often its
    // pattern is played.
    for (int bar = 0; bar < p.rows / s.rowsPerBar; ++bar) {
      const ScoreCell& c = p.at(bar * s.rowsPerBar, bass);
      ++bars;
      // Compares pitch classes, so the octave does not matter: note 43 is 43 % 12 = 7 and matches
      // root 7. Only the bar's first row is looked at, and a negative note there, such as an empty
      // cell under a held bass note, counts as off the root.
      if (c.note < 0 || c.note % 12 != song.patternRoots[pi][bar]) ++offRoot;
    }
    for (int row = 0; row < p.rows; ++row) {
      const int n = p.at(row, lead).note;
      if (n < 0) continue;
      ++leadNotes;
      low = std::min(low, n);
      high = std::max(high, n);
    }
  }
  // The module is played back to set the library's own length beside the score's; a difference
  // between the two points to the written module.
  const Rendered r = Render(song.module);
  std::printf(
      "  %zu patterns, %zu orders, %zu bytes; bass on the root in %d of %d bars; lead %d notes, %d..%d\n",
      s.patterns.size(), s.orders.size(), song.module.size(), bars - offRoot, bars, leadNotes, low, high);
  std::printf("  length %.1f s (library %.1f s), peak %.3f%s\n\n", song.seconds, r.seconds, r.peak,
              r.loaded ? "" : "  NOT LOADED");
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: songinfo [-p] FILE.song|DIR... [-o OUTDIR]\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::vector<fs::path> files;
  std::string outDir;
  bool patterns = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-p") {
      patterns = true;
    } else if (arg == "-o" && i + 1 < argc) {
      // The bound in the condition above keeps this step inside argv; an -o that comes last falls
      // through to the option test instead.
      outDir = argv[++i];
    } else if (IsOption(arg.c_str())) {
      return UsageError(kUsage);
    } else if (fs::is_directory(arg)) {
      // Looks at the directory itself, not below it, and takes only files with the song extension;
      // a file named on the command line is taken whatever its extension.
      for (const fs::directory_entry& e : fs::directory_iterator(arg))
        if (e.path().extension() == kSongExtension) files.push_back(e.path());
    } else {
      files.push_back(arg);
    }
  }
  // Also reached when the directories given hold no songs.
  if (files.empty()) return UsageError(kUsage);
  // Directory iteration has no set order; sorting makes the report come out the same each time,
  // and puts files named by hand in path order too.
  std::sort(files.begin(), files.end());
  // A song that fails is counted and passed over, so one bad description does not hide the report
  // on the others; any failure still makes the exit status 1.
  int failures = 0;
  for (const fs::path& path : files) {
    std::string text, error;
    ComposedSong song;
    if (!ReadWholeFile(path.string(), &text)) {
      std::fprintf(stderr, "songinfo: cannot read %s\n", path.string().c_str());
      ++failures;
      continue;
    }
    // The master argument is left at its default, so the size and peak printed, and the file
    // written with -o, are those of the mastered module.
    if (!ComposeSongText(text, path.string(), &song, &error)) {
      std::fprintf(stderr, "songinfo: %s\n", error.c_str());
      ++failures;
      continue;
    }
    Describe(song);
    if (patterns) PrintPatterns(song);
    if (!outDir.empty()) {
      // The file is named by the entry in the description, not by the description's own file name.
      const std::string modulePath = (fs::path(outDir) / song.text.entry).string();
      if (!WriteWholeFile(modulePath, song.module)) {
        std::fprintf(stderr, "songinfo: cannot write %s\n", modulePath.c_str());
        ++failures;
      }
    }
  }
  return failures ? 1 : 0;
}
