/*
 * Takes a disk's parsed texts through a chain of checks and returns everything found in one list,
 * so that one run shows it all. CheckDisk drives the rest: the fields and the song count first,
 * then each song's module and texts, then clashes of names in the pack, and last the credits and
 * the hidden part. A song's module comes before its texts, because a title or author taken from
 * the metadata must be folded and measured like a written one. The disk is changed in place, and
 * its caller goes on with the changed texts.
 */
#include "tools/disk/disk_check.h"

#include <libopenmpt/libopenmpt.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "pack/disk_entries.h"
#include "pack/qp.h"
#include "render/design.h"
#include "render/glyphs.h"
#include "tools/common/files.h"

namespace fs = std::filesystem;

namespace {

using Findings = std::vector<DiskFinding>;

void Error(Findings* f, const std::string& text) { f->push_back({true, text}); }
void Warning(Findings* f, const std::string& text) { f->push_back({false, text}); }

std::string Quoted(char c) { return std::string("'") + c + "'"; }

// Where a text is shown: its routine, the room there, and the panel's name.
struct Place {
  // Picks which drawing routine's widths and blanks apply, so it must be the routine that really
  // draws the panel.
  TextRoutine routine;
  int room;
  // Worded to fit both messages of CheckText: "shows as a blank in the title panel" and "the title
  // panel has room for".
  const char* panel;
};
const Place kTitlePlace{TextRoutine::kLeft, kTitlePanel.width, "the title panel"};
const Place kAuthorPlace{TextRoutine::kRight, kAuthorPanel.width, "the author panel"};
const Place kScrollerPlace{TextRoutine::kCentred, kScrollerTextWidth, "a scroller line"};
const Place kHiddenPlace{TextRoutine::kCentred, kHiddenPanel.width, "the hidden part"};

// Folds the text to lower case and checks its characters and its width.
void CheckText(std::string* text, const Place& place, const std::string& where, const char* what, Findings* f) {
  // The cast to unsigned char is needed: tolower is undefined for a negative char, which a byte
  // from 0x80 up may be.
  for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Goes false once a character cannot be shown; the width is then not measured, as it would say
  // nothing useful about such a text.
  bool shown = true;
  std::string blanks;  // each said once
  for (char c : *text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Works byte by byte, so a two-byte UTF-8 letter gives two findings. The code buffer needs
    // five bytes for "0xC3" and its NUL.
    if (u >= 0x80 || u < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", u);
      Error(f, where + ": the " + what + " has a character outside ASCII (" + code +
                   "); the font draws a-z, digits and a few signs");
      shown = false;
    } else if (c == '*') {
      Error(f, where + ": the " + what + " has a '*', which ends a text on screen");
      shown = false;
    } else if (DrawnBlank(place.routine, c) && blanks.find(c) == std::string::npos) {
      blanks += c;
      // Only a warning, and shown stays true: the text still takes up its width and is measured
      // below.
      Warning(f, where + ": " + Quoted(c) + " shows as a blank in " + place.panel);
    }
  }
  if (!shown) return;
  const int width = TextWidth(place.routine, text->data(), static_cast<int>(text->size()));
  // A text exactly as wide as the room passes.
  if (width > place.room)
    Error(f, where + ": the " + what + " is " + std::to_string(width) + " pixels wide; " + place.panel +
                 " has room for " + std::to_string(place.room));
}

// regex_match takes the whole text or nothing, so the patterns need no anchors.
bool Matches(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }

bool IsDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // The pattern comes first because %d alone would also take signs and any number of digits.
  // Leading zeros are harmless: %d reads "08" as 8.
  if (!Matches(text, "[0-9]{4}-[0-9]{2}-[0-9]{2}") || std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3)
    return false;
  // 2000 is a leap year (divisible by 400) and 1900 is not, so 1900-02-29 is refused.
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes days; with the order turned round, month 0 or 13 would
  // read outside the table.
  return m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1];
}

void CheckFields(const std::string& diskFile, const DiskText& disk, Findings* f) {
  // Each form is tested as the table is built, empty values too; the loop below decides which
  // results count. The values are references into disk, not copies.
  const struct {
    const char* key;
    const std::string& value;
    bool good;
    const char* form;
  } fields[] = {
      {"short-name", disk.shortName, Matches(disk.shortName, "[a-z0-9][a-z0-9-]+"),
       "two or more lower-case letters, digits and '-', not starting with '-'"},
      {"id", disk.id, Matches(disk.id, "[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+"),
       "a reverse domain name such as org.example.MyDisk"},
      {"version", disk.version, Matches(disk.version, "[0-9][0-9A-Za-z.+~]*"),
       "a version such as 1.0.0: a digit first, then digits, letters, '.', '+' and '~'"},
      {"date", disk.date, IsDate(disk.date), "a date such as 2026-12-16"},
      {"licence", disk.licence,
       Matches(disk.licence, "[A-Za-z0-9.+-]+( (AND|OR|WITH) [A-Za-z0-9.+-]+)*"),
       "an SPDX licence name such as CC-BY-4.0"},
      {"icon", disk.icon, Matches(disk.icon, "[A-Z0-9]{1,2}"), "one or two capitals or digits, such as V1"},
  };
  for (const auto& field : fields)
    if (!field.value.empty() && !field.good)
      Error(f, diskFile + ":" + std::to_string(disk.lines.count(field.key) ? disk.lines.at(field.key) : 0) + ": " +
                   field.key + " \"" + field.value + "\" is not " + field.form);
}

// libopenmpt's words for a module it would not load, gathered from its log.
void Gather(const char* message, void* user) {
  // user is the string CheckModule hands over along with this callback; several messages are
  // joined as "first; second".
  std::string& words = *static_cast<std::string*>(user);
  if (!words.empty()) words += "; ";
  words += message;
}

// Loads the song's module from the folder: its size, whether it loads, and
// its metadata for a title or author left out.
void CheckModule(const std::string& folder, DiskSong* song, Findings* f) {
  const std::string& name = song->file;
  // Keeps the name to the folder itself: first.xm passes, while sub/first.xm, ../first.xm and
  // .first.xm do not. On this and the next two returns an omitted title or author stays empty, and
  // CheckDisk then skips its text check.
  if (name.find('/') != std::string::npos || name[0] == '.') {
    Error(f, song->where + ": " + name + " is not a file's name in the disk's folder");
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile((fs::path(folder) / name).string(), &bytes, &error)) {
    Error(f, song->where + ": " + error);
    return;
  }
  // The limit is inclusive: 4194304 bytes pass. It also makes the narrowing to uint32_t below
  // lossless.
  if (bytes.size() > kLargestDiskModule) {
    Error(f, song->where + ": " + name + " is " + std::to_string(bytes.size()) + " bytes; a module may have " +
             std::to_string(kLargestDiskModule) + " at most");
    return;
  }
  song->bytes = static_cast<uint32_t>(bytes.size());
  // Declared before the module and still alive when it is destroyed, because the module's log
  // writes into it.
  std::string words;
  openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), Gather, &words, nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
  // "first.xm" gives "first".
  const std::string stem = fs::path(name).stem().string();
  if (mod == nullptr) {
    Error(f, song->where + ": libopenmpt cannot load " + name + (words.empty() ? "" : ": " + words));
    // The file's name stands in, so that nothing more is said of the song.
    if (song->title.empty()) song->title = stem;
    if (song->author.empty()) song->author = stem;
    return;
  }
  const struct {
    std::string* field;
    const char* key;
  } meta[] = {{&song->title, "title"}, {&song->author, "artist"}};
  for (const auto& m : meta) {
    // What disk.txt gives wins over the module's metadata.
    if (!m.field->empty()) continue;
    const char* value = openmpt_module_get_metadata(mod, m.key);
    *m.field = value != nullptr ? value : "";
    // The library allocated the string, so the library frees it, and only after the copy above is
    // made.
    openmpt_free_string(value);
    // Metadata may be padded with spaces: "  ab " has its first letter at 2 and its last at 3, so
    // two characters are kept. All spaces count as nothing given.
    const size_t first = m.field->find_first_not_of(' ');
    *m.field = first == std::string::npos ? "" : m.field->substr(first, m.field->find_last_not_of(' ') - first + 1);
    if (m.field->empty()) {
      *m.field = stem;
      // The key is compared as a std::string because == on two char pointers would compare
      // addresses, not letters.
      Warning(f, song->where + ": no " + (m.key == std::string("artist") ? "author" : "title") + " given and none in " +
                     name + ": its file's name stands in");
    }
  }
  // Nothing returns between the successful load and here, so each loaded module is released once.
  openmpt_module_destroy(mod);
}

}  // namespace

std::vector<DiskFinding> CheckDisk(const std::string& folder, DiskText* disk, bool modules) {
  Findings f;
  const std::string diskFile = (fs::path(folder) / "disk.txt").string();
  CheckFields(diskFile, *disk, &f);
  if (disk->songs.size() < kFewestSongs || disk->songs.size() > kMostSongs)
    Error(&f, diskFile + ": " + std::to_string(disk->songs.size()) + (disk->songs.size() == 1 ? " song" : " songs") +
                  "; a disk has from " +
                  std::to_string(kFewestSongs) + " to " + std::to_string(kMostSongs) + ", and a hidden one");

  // Pointers into disk->songs, so that vector must not grow or shrink while they are in use. The
  // hidden song goes last and gets the same checks as the others.
  std::vector<DiskSong*> songs;
  for (DiskSong& s : disk->songs) songs.push_back(&s);
  if (disk->hasHidden) songs.push_back(&disk->hidden);
  for (DiskSong* s : songs) {
    // Without modules the sizes stay 0 and omitted titles and authors stay empty.
    if (modules) CheckModule(folder, s, &f);
    if (!s->title.empty()) CheckText(&s->title, kTitlePlace, s->where, "title", &f);
    if (!s->author.empty()) CheckText(&s->author, kAuthorPlace, s->where, "author", &f);
  }
  // The pack answers a lookup with its first entry whose name begins with
  // the one looked up, letters of either case alike; the modules come first,
  // before the pack's own entries.
  for (DiskSong* s : songs)
    for (const char* own : kOwnEntries)
      if (NameAnswers(own, s->file.c_str()) || NameAnswers(s->file.c_str(), own))
        Error(&f, s->where + ": the pack would take " + s->file + " and its own " + own +
                      " for one another; give the module another name");
  // Each pair is tried both ways, as one name may answer for another but not the reverse. With
  // songs 0 and 1 clashing both ways, (0,1) is reported and (1,0) is dropped by the last
  // condition; a clash only from 1 to 0 is still reported at (1,0).
  for (size_t a = 0; a < songs.size(); ++a)
    for (size_t b = 0; b < songs.size(); ++b)
      if (a != b && NameAnswers(songs[a]->file.c_str(), songs[b]->file.c_str()) &&
          (a < b || !NameAnswers(songs[b]->file.c_str(), songs[a]->file.c_str())))
        Error(&f, songs[a]->where + ": the pack would take " + songs[b]->file + " (" + songs[b]->where + ") for " +
                      songs[a]->file + "; give the modules names apart");

  const std::string creditsFile = (fs::path(folder) / "credits.txt").string();
  // The index gives the line number because blank credit lines are kept in the list.
  for (size_t i = 0; i < disk->credits.size(); ++i)
    CheckText(&disk->credits[i], kScrollerPlace, creditsFile + ":" + std::to_string(i + 1), "line", &f);
  // These carry their own place: blank lines are not stored, so an index would not give the line.
  for (HiddenLine& line : disk->hiddenLines) CheckText(&line.text, kHiddenPlace, line.where, "line", &f);
  return f;
}
