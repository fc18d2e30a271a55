// mkcatalogue SONGS OUT: writes the rows of the catalogue the program
// compiles in, made from the running order and the descriptions in SONGS
// (tools/music/song/running_order.h): one line a row, in the running order,
// each the module's entry, the author and the title with the '*' that ends
// them on screen. It fails, writing nothing, when the order does not read,
// when it does not give exactly the catalogue's rows, or when an entry,
// author or title does not fit its field.
#include <cstdio>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/music/song/running_order.h"

namespace {

// A text as a C string literal.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Whether the text and its NUL fit a field of `size` chars.
bool Fits(const std::string& text, size_t size) { return text.size() < size; }

}  // namespace

int main(int argc, char** argv) {
  constexpr char kUsage[] = "usage: mkcatalogue SONGS OUT\n";
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  std::vector<SongText> songs;
  std::string error;
  if (!ReadRunningOrder(argv[1], &songs, &error)) {
    std::fprintf(stderr, "mkcatalogue: %s\n", error.c_str());
    return kExitFailure;
  }
  if (songs.size() != static_cast<size_t>(kTrackCount)) {
    std::fprintf(stderr, "mkcatalogue: the running order in %s names %zu songs; the catalogue has %d rows\n",
                 argv[1], songs.size(), kTrackCount);
    return kExitFailure;
  }
  const TrackRow row{};
  std::string rows =
      "// Made by mkcatalogue from the running order and the song descriptions:\n"
      "// entry, author and title of each row, in the order the disk plays them.\n";
  for (const SongText& song : songs) {
    const std::string author = song.author + "*", title = song.title + "*";
    // A field holds its text and the NUL; author and title end with '*'.
    const struct {
      const char* name;
      const std::string& text;
      size_t size, marker;
    } fields[] = {{"entry", song.entry, sizeof row.EntryName, 0},
                  {"author", author, sizeof row.AuthorLine, 1},
                  {"title", title, sizeof row.TitleLine, 1}};
    for (const auto& f : fields)
      if (!Fits(f.text, f.size)) {
        std::fprintf(stderr, "mkcatalogue: %s: the %s is too long for the catalogue (%zu characters at most)\n",
                     song.file.c_str(), f.name, f.size - 1 - f.marker);
        return kExitFailure;
      }
    rows += "{" + Literal(song.entry) + ", " + Literal(author) + ", " + Literal(title) + "},\n";
  }
  if (!WriteWholeFile(argv[2], rows, &error)) {
    std::fprintf(stderr, "mkcatalogue: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}
