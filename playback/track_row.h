// A row of the track catalogue, the fields a disk's songs fill: the
// module's entry in the pack, the author and title as the panels show them.
// The disk's tools read the fields' sizes here.
#pragma once

#include <cstdint>

// The largest module our own composed disk holds, in bytes: the content tool
// writes none larger. A disk made from a folder takes the size of its
// largest module instead; either is the disk's kLargestModuleBytes
// (disk_facts.h), the buffer start-up reads each module through.
constexpr uint32_t kComposedLargestModule = 200000;

struct TrackRow {
  char EntryName[256];   // NUL-terminated name of the module's pack entry
  char AuthorLine[20];   // ends with '*'
  char TitleLine[40];    // ends with '*'
  uint8_t* ModuleData;   // the module's bytes, owned by the row once read
  uint32_t ModuleSize;   // their count, handed to LoadModule with the address
};
