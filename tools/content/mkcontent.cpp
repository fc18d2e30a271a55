// mkcontent DIR SONGS: writes the disk's content into DIR (made if need be)
// and the list entries.txt that the pack tool builds data.dat from: the 31
// modules composed from the song descriptions in SONGS, in catalogue order,
// then font2.raw, mask.raw and logo.tga; beside them LISTING.md, the table
// of the songs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "playback/catalogue.h"
#include "tools/art/art.h"
#include "tools/music/songs.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kModuleLimit = 200000;  // the player's staging buffer

// Writes the whole file beside its place and renames it there, so that an
// interrupted run leaves no half-written entry under the real name.
bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path.string() + ".tmp";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "mkcontent: cannot create %s: %s\n", temporary.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "mkcontent: cannot write %s\n", temporary.c_str());
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) {
    std::fprintf(stderr, "mkcontent: cannot rename %s to %s: %s\n", temporary.c_str(),
                 path.string().c_str(), ec.message().c_str());
    std::remove(temporary.c_str());
    return false;
  }
  return true;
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkcontent DIR SONGS\n");
    return 2;
  }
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
  std::string list;
  for (int row = 0; row < kTrackCount; ++row) {
    const std::vector<uint8_t>& module = songs[row].module;
    if (module.empty() || module.size() > kModuleLimit) {
      std::fprintf(stderr, "mkcontent: no module for row %d (%s): %zu bytes\n", row,
                   Catalogue[row].EntryName, module.size());
      return 1;
    }
    if (!WriteEntry(dir, Catalogue[row].EntryName, module, list)) return 1;
  }
  const std::string listing = MakeListing(songs);
  if (!WriteWhole(dir / kListingName, std::vector<uint8_t>(listing.begin(), listing.end()))) return 1;
  std::vector<uint8_t> font;
  if (!FontStripFromSheetFile(VARTOK_FONT_SHEET, &font, &error)) {
    std::fprintf(stderr, "mkcontent: %s\n", error.c_str());
    return 1;
  }
  if (!WriteEntry(dir, "font2.raw", font, list)) return 1;
  if (!WriteEntry(dir, "mask.raw", MakeWindowMask(), list)) return 1;
  if (!WriteEntry(dir, "logo.tga", MakeLogoTga(font), list)) return 1;

  // The list goes last: its presence says every entry is in place.
  if (!WriteWhole(dir / "entries.txt", std::vector<uint8_t>(list.begin(), list.end()))) return 1;
  return 0;
}
