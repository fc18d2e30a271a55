// A disk's folder as its texts describe it: disk.txt (the disk's name, ids
// and texts and its songs in running order), credits.txt (the scroller's
// lines) and hidden.txt (the hidden part's lines). Reading gathers every
// problem of every file at once, each as "FILE:LINE: what", rather than
// stopping at the first.
//
// disk.txt is "key value" lines, one field a line, the value running to the
// line's end; a line whose first word starts with '#' is a comment (a value
// may hold '#': "name  Vartok #1"):
//
//   name         Vartok #1
//   short-name   vartok
//   song         first.xm | first light on tin | quillon
//   hidden       secret.it | the hidden one | someone
//
// A song line is the module's file in the folder, then optionally its title
// and its author after '|'. Every key but song appears at most once.
//
// credits.txt is the scroller's lines, one a line, a blank line a blank one,
// each as written (blanks at a line's end count where it is centred).
// hidden.txt is the hidden part's lines, each 10 pixels below the one before
// from 12 down, a blank line a blank one; a line starting "@N " stands at N
// pixels from the top instead, and those after it follow on from there.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DiskSong {
  std::string file, title, author;  // title and author "" when left out
  std::string where;                // "disk.txt:LINE", for messages
  uint32_t bytes = 0;               // the module's size, once checked
};

struct HiddenLine {
  int y;
  std::string text;
  std::string where;  // "hidden.txt:LINE", for messages
};

struct DiskText {
  // Each field by its key; "" when the file leaves it out.
  std::string name, shortName, id, version, date, summary, description, maker, licence, icon;
  std::map<std::string, int> lines;  // disk.txt's line of each field given, by key
  std::vector<DiskSong> songs;  // in running order
  bool hasHidden = false;
  DiskSong hidden;
  std::vector<std::string> credits;  // credits[i] is credits.txt's line i + 1
  bool creditsRead = false;          // credits.txt was there to read
  std::vector<HiddenLine> hiddenLines;
};

// Reads disk.txt's text (as the file called name) into *disk, adding a
// problem for each line it cannot take: an unknown key, a key given twice,
// a key without a value, a song line without a file.
void ReadDiskFields(const std::string& text, const std::string& name, DiskText* disk,
                    std::vector<std::string>* problems);
// The scroller's lines and the hidden part's lines out of their texts.
std::vector<std::string> ReadCreditLines(const std::string& text);
void ReadHiddenLines(const std::string& text, const std::string& name, DiskText* disk,
                     std::vector<std::string>* problems);

// Reads the folder's disk.txt, credits.txt and hidden.txt (the last one if
// it is there). False, with the problems, when any file is missing or
// unreadable, has a line it cannot take, or disk.txt leaves out a field
// (every one but version, which a build may give, and the songs).
bool ReadDiskFolder(const std::string& folder, DiskText* disk, std::vector<std::string>* problems);
