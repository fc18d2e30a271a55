// mkcontent DIR SONGS: writes our disk's content into DIR (made if need be)
// and the list entries.txt that the pack tool builds data.dat from: the
// catalogue's modules composed from the song descriptions in SONGS, in the
// running order, then the pack's own entries (font2.raw, mask.raw and
// logo.tga). Beside them, outside the list (so never in the pack): each
// module's labels (<entry>.labels), which the listening report reads, and
// LISTING.md, the table of the songs.
//
// mkcontent DIR --modules DISK: the same for a disk made from a folder: the
// module files its disk.txt names (songs, then the hidden one), each as it
// is, then the pack's own entries. mkdisk has checked the folder first.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "pack/disk_entries.h"
#include "playback/catalogue.h"
#include "tools/art/art.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/disk/disk_check.h"
#include "tools/disk/disk_text.h"
#include "tools/music/compose/disk_songs.h"
#include "tools/music/song/labels.h"

namespace fs = std::filesystem;

namespace {

// Every file is written beside its place and renamed there, so that an
// interrupted run leaves no half-written entry under the real name.
bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (WriteWholeFile(path.string(), bytes, &error)) return true;
  std::fprintf(stderr, "mkcontent: %s\n", error.c_str());
  return false;
}

bool WriteEntry(const fs::path& dir, const char* name, const std::vector<uint8_t>& bytes,
                std::string& list) {
  if (name[0] == '\0') {
    std::fprintf(stderr, "mkcontent: an entry has no name\n");
    return false;
  }
  const fs::path path = dir / name;
  if (!WriteWhole(path, bytes)) return false;
  list += path.string();
  list += '\n';
  return true;
}

// Our disk's modules, composed from the song descriptions in SONGS, in row
// order, each with its labels beside it, and the listing of the songs.
bool WriteComposed(const fs::path& dir, const char* songsDir, std::string& list) {
  std::vector<ComposedSong> songs;
  std::string error;
  if (!LoadDiskSongs(songsDir, &songs, &error)) {
    std::fprintf(stderr, "mkcontent: %s\n", error.c_str());
    return false;
  }
  FillCatalogueTexts();
  if (songs.size() != kTrackCount) {
    std::fprintf(stderr, "mkcontent: %s gives %zu songs; the catalogue has %d rows\n", songsDir, songs.size(),
                 kTrackCount);
    return false;
  }
  for (int row = 0; row < kTrackCount; ++row) {
    const std::vector<uint8_t>& module = songs[row].module;
    if (module.empty() || module.size() > kComposedLargestModule || songs[row].text.entry != Catalogue[row].EntryName) {
      std::fprintf(stderr, "mkcontent: no module for row %d (%s): %zu bytes of %s\n", row,
                   Catalogue[row].EntryName, module.size(), songs[row].text.entry.c_str());
      return false;
    }
    if (!WriteEntry(dir, Catalogue[row].EntryName, module, list)) return false;
    const std::string labels = LabelsText(LabelsOf(songs[row]));
    const std::string labelsName = Catalogue[row].EntryName + std::string(kLabelsExtension);
    if (!WriteWhole(dir / labelsName, std::vector<uint8_t>(labels.begin(), labels.end()))) return false;
  }
  const std::string listing = MakeListing(songs);
  return WriteWhole(dir / kListingName, std::vector<uint8_t>(listing.begin(), listing.end()));
}

// A made disk's modules: the files its disk.txt names, songs then the
// hidden one, as they are.
bool WriteModules(const fs::path& dir, const std::string& diskDir, std::string& list) {
  const std::string diskFile = (fs::path(diskDir) / "disk.txt").string();
  std::string text, error;
  DiskText disk;
  std::vector<std::string> problems;
  if (ReadWholeFile(diskFile, &text, &error))
    ReadDiskFields(text, diskFile, &disk, &problems);
  else
    problems.push_back(error);
  std::vector<DiskSong> modules = disk.songs;
  if (disk.hasHidden) modules.push_back(disk.hidden);
  if (problems.empty() && modules.empty()) problems.push_back(diskFile + ": no songs");
  for (const std::string& p : problems) std::fprintf(stderr, "mkcontent: %s\n", p.c_str());
  if (!problems.empty()) return false;
  for (const DiskSong& song : modules) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile((fs::path(diskDir) / song.file).string(), &bytes, &error)) {
      std::fprintf(stderr, "mkcontent: %s: %s\n", song.where.c_str(), error.c_str());
      return false;
    }
    if (bytes.empty() || bytes.size() > kLargestDiskModule) {
      std::fprintf(stderr, "mkcontent: %s: %s has %zu bytes\n", song.where.c_str(), song.file.c_str(), bytes.size());
      return false;
    }
    if (!WriteEntry(dir, song.file.c_str(), bytes, list)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: mkcontent DIR SONGS | mkcontent DIR --modules DISK\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  const bool made = argc == 4 && std::string(argv[2]) == "--modules";
  if ((argc != 3 && !made) || IsOption(argv[1]) || IsOption(argv[argc - 1])) return UsageError(kUsage);
  std::error_code ec;
  fs::create_directories(argv[1], ec);
  const fs::path dir = ec ? fs::path() : fs::absolute(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "mkcontent: cannot make %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }

  std::string list;
  if (made ? !WriteModules(dir, argv[3], list) : !WriteComposed(dir, argv[2], list)) return 1;
  std::vector<uint8_t> font;
  std::string error;
  if (!FontStripFromSheetFile(VARTOK_FONT_SHEET, &font, &error)) {
    std::fprintf(stderr, "mkcontent: %s\n", error.c_str());
    return 1;
  }
  if (!WriteEntry(dir, kFontEntry, font, list)) return 1;
  if (!WriteEntry(dir, kMaskEntry, MakeWindowMask(), list)) return 1;
  if (!WriteEntry(dir, kLogoEntry, MakeLogoTga(font), list)) return 1;

  // The list goes last: its presence says every entry is in place.
  if (!WriteWhole(dir / "entries.txt", std::vector<uint8_t>(list.begin(), list.end()))) return 1;
  return 0;
}
