/*
 * Loads the songs in the order that order.txt lists them, then checks the list against the folder.
 * Each row's name leads to a description file that ParseSongText reads, and the names read so far
 * serve both to find repeats and, at the end, to find descriptions without a row. The first fault
 * ends the reading, and the songs read until then stay in the caller's vector.
 */
#include "tools/music/song/running_order.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "tools/common/files.h"

namespace fs = std::filesystem;

bool ReadRunningOrder(const std::string& dir, std::vector<SongText>* songs, std::string* error) {
  songs->clear();
  const std::string orderPath = (fs::path(dir) / kOrderName).string();
  std::string order;
  if (!ReadWholeFile(orderPath, &order, error)) return false;

  std::vector<std::string> names;
  std::istringstream in(order);
  int line = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++line;
    std::istringstream words(raw);
    std::string name, more;
    if (!(words >> name) || name[0] == '#') continue;
    const std::string where = orderPath + ":" + std::to_string(line) + ": ";
    // A second word is accepted when it starts a comment; here '#' may touch the text after it.
    if (words >> more && more[0] != '#') {
      *error = where + "one song a line, please";
      return false;
    }
    const auto before = std::find(names.begin(), names.end(), name);
    // Rows count from 0, without blank and comment lines, so this is the song's place in the list
    // and not its line number.
    if (before != names.end()) {
      *error = where + name + " is already row " + std::to_string(before - names.begin());
      return false;
    }
    const std::string file = (fs::path(dir) / (name + kSongExtension)).string();
    std::string text;
    if (!ReadWholeFile(file, &text)) {
      *error = where + "no description " + file;
      return false;
    }
    SongText song;
    if (!ParseSongText(text, file, &song, error)) return false;
    // Two descriptions with different names can still give the same entry, which the check on
    // names cannot see.
    for (const SongText& other : *songs)
      if (other.entry == song.entry) {
        *error = file + ": " + other.file + " already gives the entry " + song.entry;
        return false;
      }
    names.push_back(name);
    songs->push_back(std::move(song));
  }

  // Every description in the folder has its row.
  std::error_code ec;
  std::vector<std::string> left;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == kSongExtension &&
        std::find(names.begin(), names.end(), it->path().stem().string()) == names.end())
      left.push_back(it->path().string());
  // A failed open or step ends the loop through ec, so it must be looked at before the list of
  // leftovers is believed.
  if (ec) {
    *error = dir + ": " + ec.message();
    return false;
  }
  if (!left.empty()) {
    // Directory iteration has no set order; sorting makes the message name the same file on each
    // run.
    std::sort(left.begin(), left.end());
    *error = left.front() + ": not in the running order " + orderPath;
    return false;
  }
  return true;
}
