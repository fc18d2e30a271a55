// mkdisk [--songs SONGS] DISK OUT: what the program compiles in of a disk,
// made from the disk's folder (tools/disk/disk_text.h) once it passes every
// check (disk_check.h): into OUT,
//
//   disk_facts.h        the disk's name, short name and icon letters, how
//                       many rows its catalogue has and which is the hidden
//                       one, and how many lines its scroller has
//   catalogue_rows.inc  each row's entry, author and title, in running order
//   credit_lines.inc    the scroller's lines
//   hidden_lines.inc    the hidden part's lines and where each stands
//
// With --songs, the songs are the running order's in SONGS (order.txt and
// the song descriptions the build composes: our own disk's), and disk.txt
// names none; otherwise they are the module files disk.txt names.
// With --check (and no OUT) it checks the folder and writes nothing. Every problem of
// the folder is said at once, each with its file and line, and nothing is
// written then (exit status 1); warnings are said and stop nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "playback/track_row.h"
#include "render/credit_slots.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/disk/disk_check.h"
#include "tools/disk/disk_text.h"
#include "tools/music/song/running_order.h"

namespace {

constexpr char kUsage[] = "usage: mkdisk [--songs SONGS] DISK OUT | mkdisk --check [--songs SONGS] DISK\n";
constexpr char kMade[] = "// Made by mkdisk from the disk's folder: change that, not this.\n";

// A text as a C string literal.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The songs out of the running order, the last one the hidden song.
bool SongsFromOrder(const std::string& dir, DiskText* disk, std::vector<std::string>* problems) {
  if (!disk->songs.empty() || disk->hasHidden) {
    problems->push_back((disk->songs.empty() ? disk->hidden.where : disk->songs[0].where) +
                        ": the songs are the running order's in " + dir + ", not disk.txt's");
    return false;
  }
  std::vector<SongText> order;
  std::string error;
  if (!ReadRunningOrder(dir, &order, &error)) {
    problems->push_back(error);
    return false;
  }
  for (const SongText& s : order) disk->songs.push_back({s.entry, s.title, s.author, s.file});
  if (!disk->songs.empty()) {
    disk->hasHidden = true;
    disk->hidden = disk->songs.back();
    disk->songs.pop_back();
  }
  return true;
}

// Each row's fields as the catalogue holds them; a problem for each text
// too long for its field.
std::string CatalogueRows(const std::vector<DiskSong>& rows, std::vector<std::string>* problems) {
  const TrackRow row{};
  std::string text = kMade;
  for (const DiskSong& song : rows) {
    if (song.title.empty() || song.author.empty())
      problems->push_back(song.where + ": give the song's title and author (file | title | author)");
    const std::string author = song.author + "*", title = song.title + "*";
    // A field holds its text and the NUL; author and title end with '*'.
    const struct {
      const char* name;
      const std::string& text;
      size_t size, marker;
    } fields[] = {{"entry", song.file, sizeof row.EntryName, 0},
                  {"author", author, sizeof row.AuthorLine, 1},
                  {"title", title, sizeof row.TitleLine, 1}};
    for (const auto& f : fields)
      if (f.text.size() >= f.size)
        problems->push_back(song.where + ": the " + f.name + " is too long for the catalogue (" +
                            std::to_string(f.size - 1 - f.marker) + " characters at most)");
    text += "{" + Literal(song.file) + ", " + Literal(author) + ", " + Literal(title) + "},\n";
  }
  return text;
}

// Our composed disk keeps its own limit; a folder's disk, its largest
// module's size.
uint32_t Largest(const std::vector<DiskSong>& rows, bool composed) {
  if (composed) return kComposedLargestModule;
  uint32_t largest = 0;
  for (const DiskSong& song : rows) largest = song.bytes > largest ? song.bytes : largest;
  return largest;
}

std::string Facts(const DiskText& disk, int rows, int credits, uint32_t largest) {
  return std::string(kMade) + "#pragma once\n\n#include <cstdint>\n\n" +
         "constexpr const char* kDiskName = " + Literal(disk.name) + ";\n" +
         "constexpr const char* kDiskShortName = " + Literal(disk.shortName) + ";\n" +
         "constexpr const char* kDiskIconLetters = " + Literal(disk.icon) + ";\n" +
         "// The catalogue's rows: the playlist's, then the hidden song's.\n" +
         "constexpr int kTrackCount = " + std::to_string(rows) + ";\n" +
         "constexpr int kPlaylistLast = " + std::to_string(rows - 2) + ";\n" +
         "constexpr int kHiddenRow = " + std::to_string(rows - 1) + ";\n" +
         "// The largest module, in bytes: start-up reads each through a buffer this size.\n" +
         "constexpr uint32_t kLargestModuleBytes = " + std::to_string(largest) + ";\n" +
         "// The scroller's lines.\n" +
         "constexpr int kCreditCount = " + std::to_string(credits) + ";\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::string songs;
  bool check = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check" && !check) {
      check = true;
    } else if (arg == "--songs" && songs.empty() && i + 1 < argc && !IsOption(argv[i + 1])) {
      songs = argv[++i];
    } else if (IsOption(argv[i])) {
      return UsageError(kUsage);
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != (check ? 1u : 2u)) return UsageError(kUsage);
  const std::string folder = operands[0], out = check ? "" : operands[1];

  DiskText disk;
  std::vector<std::string> problems;
  ReadDiskFolder(folder, &disk, &problems);
  if (!songs.empty()) SongsFromOrder(songs, &disk, &problems);
  if (!disk.hasHidden) problems.push_back(folder + "/disk.txt: no hidden song (a hidden line)");
  for (const DiskFinding& f : CheckDisk(folder, &disk, songs.empty())) {
    if (f.error)
      problems.push_back(f.text);
    else
      std::fprintf(stderr, "mkdisk: warning: %s\n", f.text.c_str());
  }
  if (disk.creditsRead && (disk.credits.empty() || disk.credits.size() > static_cast<size_t>(kCreditSlots)))
    problems.push_back(folder + "/credits.txt: from 1 to " + std::to_string(kCreditSlots) + " lines, not " +
                       std::to_string(disk.credits.size()));

  std::vector<DiskSong> rows = disk.songs;
  if (disk.hasHidden) rows.push_back(disk.hidden);
  const std::string catalogue = CatalogueRows(rows, &problems);
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "mkdisk: %s\n", p.c_str());
    return kExitFailure;
  }
  if (check) {
    std::printf("%s: %zu songs and a hidden one, fit to make a disk\n", folder.c_str(), disk.songs.size());
    return kExitSuccess;
  }
  std::string credits = kMade;
  for (const std::string& line : disk.credits) credits += Literal(line + "*") + ",\n";
  std::string hidden = kMade;
  for (const HiddenLine& line : disk.hiddenLines)
    hidden += "{" + std::to_string(line.y) + ", " + Literal(line.text + "*") + "},\n";

  const struct {
    const char* name;
    std::string text;
  } files[] = {{"disk_facts.h", Facts(disk, static_cast<int>(rows.size()), static_cast<int>(disk.credits.size()),
                                      Largest(rows, !songs.empty()))},
               {"catalogue_rows.inc", catalogue},
               {"credit_lines.inc", credits},
               {"hidden_lines.inc", hidden}};
  for (const auto& f : files) {
    std::string error;
    if (!WriteWholeFile(out + "/" + f.name, f.text, &error)) {
      std::fprintf(stderr, "mkdisk: %s\n", error.c_str());
      return kExitFailure;
    }
  }
  return kExitSuccess;
}
