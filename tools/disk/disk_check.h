// Every check of a disk's folder before anything of it is built, after it
// has been read (disk_text.h): the fields' forms, the songs' count, each
// module (whether libopenmpt loads it, its size, whether the pack's lookup
// would take it for another) and every text the window shows (its width in
// the bitmap font against its panel's room, and its characters). Texts fold
// to lower case on the way, and a song's title or author left out is taken
// from its module's metadata, else its file's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/disk/disk_text.h"

constexpr size_t kFewestSongs = 2, kMostSongs = 99;  // the hidden song aside
// The largest module a made disk takes; our own disk keeps its own limit.
constexpr uint32_t kLargestDiskModule = 4 * 1024 * 1024;

struct DiskFinding {
  bool error;        // false: a warning, which stops nothing
  std::string text;  // "FILE:LINE: what"
};

// Checks the disk read from folder and completes it (the texts folded, the
// titles and authors filled in). modules: the songs are module files in the
// folder, to be loaded and measured (a build that makes its modules itself
// gives false).
std::vector<DiskFinding> CheckDisk(const std::string& folder, DiskText* disk, bool modules);
