/*
 * Turns the three text files of a disk's folder into one DiskText, adding to the caller's list of
 * problems and carrying on after each. ReadDiskFolder reads each file whole and hands it to its
 * own parser, then judges success by whether the list grew. The parsers share one line splitter,
 * whose indexes give the line numbers in messages. Values in disk.txt lose their outer blanks,
 * while credit and hidden lines keep their trailing ones.
 */
#include "tools/disk/disk_text.h"

#include <filesystem>
#include <sstream>

#include "tools/common/files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFirstHiddenY = 12;
constexpr int kHiddenLinePitch = 10;

// The text with the blanks at both ends taken off.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  // A text of blanks only must leave here: substr throws when it starts at npos.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Blank lines are kept, so index i is the file's line i + 1. A final newline adds no extra line:
  // "a\n\nb\n" gives three.
  for (std::string line; std::getline(in, line);) {
    // Files with CRLF line ends read the same as those with LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "file | title | author": the parts, trimmed; a song without a file is
// left with file "".
DiskSong SongOf(const std::string& value, const std::string& where) {
  DiskSong song;
  song.where = where;
  std::string* parts[] = {&song.file, &song.title, &song.author};
  size_t from = 0;
  // "a.xm | | quillon" gives file a.xm, an empty title and author quillon. When no bar is left,
  // the loop stops and the remaining parts stay empty.
  for (std::string* part : parts) {
    const size_t bar = value.find('|', from);
    *part = Trimmed(value.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return song;
}

}  // namespace

void ReadDiskFields(const std::string& text, const std::string& name, DiskText* disk,
                    std::vector<std::string>* problems) {
  struct Field {
    const char* key;
    std::string DiskText::*value;
    // The line where the key was first taken, empty until then; it serves as the mark for a
    // repeated key.
    std::string seenAt;
  } fields[] = {
      {"name", &DiskText::name, ""},       {"short-name", &DiskText::shortName, ""},
      {"id", &DiskText::id, ""},           {"version", &DiskText::version, ""},
      {"date", &DiskText::date, ""},       {"summary", &DiskText::summary, ""},
      {"description", &DiskText::description, ""}, {"maker", &DiskText::maker, ""},
      {"licence", &DiskText::licence, ""}, {"icon", &DiskText::icon, ""},
  };
  std::string hiddenAt;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trimmed(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = name + ":" + std::to_string(i + 1);
    const size_t gap = line.find_first_of(" \t");
    const std::string key = line.substr(0, gap);
    const std::string value = gap == std::string::npos ? "" : Trimmed(line.substr(gap));
    // The line is already trimmed, so a blank inside it always has a value after it; only a line
    // of a single word comes here.
    if (value.empty()) {
      problems->push_back(where + ": " + key + " has no value");
      continue;
    }
    // Handled before the field table because a song line may repeat and its value has parts.
    if (key == "song" || key == "hidden") {
      const DiskSong song = SongOf(value, where);
      if (song.file.empty()) {
        problems->push_back(where + ": a " + key + " line names its module's file first");
      } else if (key == "song") {
        disk->songs.push_back(song);
      } else if (!hiddenAt.empty()) {
        problems->push_back(where + ": a second hidden song (the first is on line " + hiddenAt + ")");
      } else {
        // Set only for a hidden line that names a file, so a faulty one does not make a later good
        // one count as the second.
        hiddenAt = std::to_string(i + 1);
        disk->hasHidden = true;
        disk->hidden = song;
      }
      continue;
    }
    Field* field = nullptr;
    for (Field& f : fields)
      if (key == f.key) field = &f;
    if (field == nullptr) {
      problems->push_back(where + ": no key " + key + " in a disk's description");
    } else if (!field->seenAt.empty()) {
      // The first value stays; the repeated one is not stored.
      problems->push_back(where + ": " + key + " again (it is on line " + field->seenAt + ")");
    } else {
      field->seenAt = std::to_string(i + 1);
      // Kept so that CheckDisk can cite the line when the value's form is wrong.
      disk->lines[key] = static_cast<int>(i + 1);
      disk->*field->value = value;
    }
  }
}

std::vector<std::string> ReadCreditLines(const std::string& text) {
  std::vector<std::string> credits;
  // As written: the blanks a line ends with are part of it.
  for (const std::string& line : Lines(text)) credits.push_back(line);
  return credits;
}

void ReadHiddenLines(const std::string& text, const std::string& name, DiskText* disk,
                     std::vector<std::string>* problems) {
  int y = kFirstHiddenY;
  const std::vector<std::string> lines = Lines(text);
  // The pitch is added in the loop's header so that it also applies after a continue: a blank line
  // stores nothing but takes its space. "one", a blank line and "two" put the words at 12 and 32.
  for (size_t i = 0; i < lines.size(); ++i, y += kHiddenLinePitch) {
    std::string line = lines[i];
    if (line.empty() || line[0] != '@') {
      if (!line.empty()) disk->hiddenLines.push_back({y, line, name + ":" + std::to_string(i + 1)});
      continue;
    }
    const size_t gap = line.find_first_of(" \t");
    // For "@40 words" the gap is at 3, so the two characters after the '@' are taken.
    const std::string at = line.substr(1, gap == std::string::npos ? std::string::npos : gap - 1);
    // At most three digits and nothing else keeps the place within 0 to 999, and means stoi below
    // cannot throw.
    if (at.empty() || at.size() > 3 || at.find_first_not_of("0123456789") != std::string::npos) {
      problems->push_back(name + ":" + std::to_string(i + 1) + ": \"@" + at +
                          "\" is no place: @ and the pixels from the top, then the line");
      continue;
    }
    // Later lines count from here: after "@40 a" the next line stands at 50.
    y = std::stoi(at);
    // A bare "@40" has no words and stores nothing, yet it still moves the lines after it.
    const size_t words = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
    line = words == std::string::npos ? "" : line.substr(words);
    if (!line.empty()) disk->hiddenLines.push_back({y, line, name + ":" + std::to_string(i + 1)});
  }
}

bool ReadDiskFolder(const std::string& folder, DiskText* disk, std::vector<std::string>* problems) {
  // The caller's list may already hold problems; only those added here make the result false.
  const size_t before = problems->size();
  std::string text, error;
  const std::string diskFile = (fs::path(folder) / "disk.txt").string();
  if (ReadWholeFile(diskFile, &text, &error)) {
    ReadDiskFields(text, diskFile, disk, problems);
    const struct {
      const char* key;
      const std::string& value;
    } required[] = {{"name", disk->name},       {"short-name", disk->shortName}, {"id", disk->id},
                    {"date", disk->date},       {"summary", disk->summary},      {"description", disk->description},
                    {"maker", disk->maker},     {"licence", disk->licence},      {"icon", disk->icon}};
    // Runs only when the file was read, so a missing disk.txt gives one problem and not one for
    // each field.
    for (const auto& r : required)
      if (r.value.empty()) problems->push_back(diskFile + ": no " + r.key + " line");
  } else {
    problems->push_back(error);
  }
  const std::string creditsFile = (fs::path(folder) / "credits.txt").string();
  if (ReadWholeFile(creditsFile, &text, &error)) {
    disk->credits = ReadCreditLines(text);
    // Tells an empty credits.txt from a missing one, so that mkdisk does not complain of the line
    // count as well when the file could not be read.
    disk->creditsRead = true;
  } else {
    problems->push_back(error);
  }
  const std::string hiddenFile = (fs::path(folder) / "hidden.txt").string();
  // Absence is no problem for this file, but one that exists and cannot be read is.
  if (fs::exists(hiddenFile)) {
    if (ReadWholeFile(hiddenFile, &text, &error))
      ReadHiddenLines(text, hiddenFile, disk, problems);
    else
      problems->push_back(error);
  }
  return problems->size() == before;
}
