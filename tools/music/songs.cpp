/*
 * Turns a folder of song descriptions into one composed song per catalogue row, and such a list
 * into a Markdown table. Loading collects and sorts the paths, composes the files in workers, then
 * checks the results one at a time in path order, moving each song into its row. The first problem
 * found there ends the load with a message, so the same folder gives the same error whichever
 * worker finished first. The table is built only from the rows passed in.
 */
#include "tools/music/songs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "playback/catalogue.h"
#include "tools/common/files.h"
#include "tools/music/workers.h"

namespace fs = std::filesystem;

namespace {

// A catalogue line without its '*'.
std::string Line(const char* text) {
  // Without a '*', find gives npos and substr keeps the whole text.
  const std::string s = text;
  return s.substr(0, s.find('*'));
}

}  // namespace

bool LoadDiskSongs(const std::string& dir, std::vector<ComposedSong>* rows, std::string* error, bool master) {
  std::error_code ec;
  std::vector<fs::path> files;
  // The error_code forms report through ec instead of throwing. A failure halfway ends the loop
  // and is caught by the test after it, so a partial list is not used.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == kSongExtension) files.push_back(it->path());
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  std::sort(files.begin(), files.end());

  // Composing (and mastering) a song takes the most time: two workers share
  // the files, each song's result kept in its file's place, so that the
  // outcome and its order are those of composing them one by one.
  struct Result {
    ComposedSong song;
    // Kept apart because a failed read leaves error empty and gets its message later, while a
    // failed composition brings its own.
    bool read = false, composed = false;
    std::string error;
  };
  std::vector<Result> results(files.size());
  ForEachInWorkers(files.size(), [&](size_t i) {
    Result& r = results[i];
    std::string text;
    r.read = ReadWholeFile(files[i].string(), &text);
    if (r.read) r.composed = ComposeSongText(text, files[i].string(), &r.song, &r.error, master);
  });

  FillCatalogueTexts();
  rows->assign(kTrackCount, ComposedSong());
  // The path that filled each row; an empty string marks a row still free. It serves both the
  // duplicate check and the final search for gaps.
  std::vector<std::string> from(kTrackCount);
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path& path = files[i];
    if (!results[i].read) {
      *error = path.string() + ": cannot be read";
      return false;
    }
    if (!results[i].composed) {
      *error = results[i].error;
      return false;
    }
    ComposedSong& song = results[i].song;
    int row = -1;
    // There is no break, so if two rows had the same EntryName the later one would be taken.
    for (int r = 0; r < kTrackCount; ++r)
      if (song.text.entry == Catalogue[r].EntryName) row = r;
    if (row < 0) {
      *error = path.string() + ": no catalogue row plays " + song.text.entry;
      return false;
    }
    if (!from[row].empty()) {
      *error = path.string() + ": row " + std::to_string(row) + " already plays " + from[row];
      return false;
    }
    if (song.text.title != Line(Catalogue[row].TitleLine) ||
        song.text.author != Line(Catalogue[row].AuthorLine)) {
      *error = path.string() + ": the title or author differs from catalogue row " + std::to_string(row);
      return false;
    }
    from[row] = path.string();
    (*rows)[row] = std::move(song);
  }
  // The loop above proves that each file has a row of its own, but not that each row has a file;
  // fewer files than rows show up only here.
  for (int r = 0; r < kTrackCount; ++r) {
    if (from[r].empty()) {
      *error = dir + ": no description gives row " + std::to_string(r) + " (" + Catalogue[r].EntryName + ")";
      return false;
    }
  }
  return true;
}

std::string MakeListing(const std::vector<ComposedSong>& rows) {
  std::string out =
      "# The disk's songs\n\n"
      "Written by mkcontent from the descriptions in assets/songs/; a test keeps this copy\n"
      "equal to what mkcontent writes. Row 30 is the hidden song.\n\n"
      "Every song is mastered to the disk's loudness as the player renders it: its integrated\n"
      "loudness (EBU R128, LUFS) and the most its true peak can be (dBTP).\n\n"
      "| row | entry | author | title | format | channels | key | tempo | length (s) | LUFS | peak |\n"
      "|---:|---|---|---|---|---:|---|---:|---:|---:|---:|\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    const SongText& t = rows[r].text;
    char line[256];
    // These are the figures after mastering, so the table is meant for songs loaded with master
    // left on.
    const Loudness& l = rows[r].mastering.after;
    std::snprintf(line, sizeof line, "| %zu | %s | %s | %s | %s | %zu | %s | %d | %.1f | %.1f | %.1f |\n", r,
                  t.entry.c_str(), t.author.c_str(), t.title.c_str(), t.it ? "it" : "xm", t.channels.size(),
                  KeyName(t.key).c_str(), t.tempo, rows[r].seconds, l.integrated, l.truePeak);
    out += line;
  }
  return out;
}
