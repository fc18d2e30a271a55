// The track catalogue: 31 rows, 0..29 the playlist, 30 the hidden track.
#pragma once

#include <cstdint>

constexpr int kTrackCount = 31;
constexpr int kPlaylistLast = 29;
constexpr int kHiddenRow = 30;

// The largest module a row takes, in bytes: start-up reads each module
// through a buffer of this size, and the content tool writes none larger.
constexpr uint32_t kLargestModuleBytes = 200000;

struct TrackRow {
  char EntryName[256];   // NUL-terminated name of the module's pack entry
  char AuthorLine[20];   // ends with '*'
  char TitleLine[40];    // ends with '*'
  uint8_t* ModuleData;   // the module's bytes, owned by the row once read
  uint32_t ModuleSize;   // their count, handed to LoadModule with the address
};

extern TrackRow Catalogue[kTrackCount];

// Fills the entry names, author lines and title lines of every row.
void FillCatalogueTexts();
// Releases every row's module buffer.
void ReleaseModules();
