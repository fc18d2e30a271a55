// mkcontent DIR SONGS: writes the disk's content into DIR (made if need be)
// and the list entries.txt that the pack tool builds data.dat from: the 31
// modules composed from the song descriptions in SONGS, in the running
// order, then font2.raw, mask.raw and logo.tga. Beside them, outside the
// list (so never in the pack): each module's labels (<entry>.labels), which
// the listening report reads, and LISTING.md, the table of the songs.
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

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: mkcontent DIR SONGS\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  std::error_code ec;
  fs::create_directories(argv[1], ec);
  const fs::path dir = ec ? fs::path() : fs::absolute(argv[1], ec);
  if (ec) {
    std::fprintf(stderr, "mkcontent: cannot make %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }

  // The modules, composed from the song descriptions in SONGS, in row order.
  std::vector<ComposedSong> songs;
  std::string error;
  if (!LoadDiskSongs(argv[2], &songs, &error)) {
    std::fprintf(stderr, "mkcontent: %s\n", error.c_str());
    return 1;
  }
  FillCatalogueTexts();
  if (songs.size() != kTrackCount) {
    std::fprintf(stderr, "mkcontent: %s gives %zu songs; the catalogue has %d rows\n", argv[2], songs.size(),
                 kTrackCount);
    return 1;
  }
  std::string list;
  for (int row = 0; row < kTrackCount; ++row) {
    const std::vector<uint8_t>& module = songs[row].module;
    if (module.empty() || module.size() > kLargestModuleBytes || songs[row].text.entry != Catalogue[row].EntryName) {
      std::fprintf(stderr, "mkcontent: no module for row %d (%s): %zu bytes of %s\n", row,
                   Catalogue[row].EntryName, module.size(), songs[row].text.entry.c_str());
      return 1;
    }
    if (!WriteEntry(dir, Catalogue[row].EntryName, module, list)) return 1;
    const std::string labels = LabelsText(LabelsOf(songs[row]));
    const std::string labelsName = Catalogue[row].EntryName + std::string(kLabelsExtension);
    if (!WriteWhole(dir / labelsName, std::vector<uint8_t>(labels.begin(), labels.end()))) return 1;
  }
  const std::string listing = MakeListing(songs);
  if (!WriteWhole(dir / kListingName, std::vector<uint8_t>(listing.begin(), listing.end()))) return 1;
  std::vector<uint8_t> font;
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
