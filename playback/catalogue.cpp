#include "playback/catalogue.h"

#include <cstdlib>
#include <cstring>

TrackRow Catalogue[kTrackCount];

namespace {

struct RowText {
  const char* entry;
  const char* author;
  const char* title;
};

// The disk's running order; the last row is the hidden track. The build
// makes the rows from the disk's folder (mkdisk): for our disk, from the
// song descriptions and their running order in assets/songs/, each row the
// entry, author and title of one description, which the composer turns into
// the module of that entry.
const RowText kRows[kTrackCount] = {
#include "catalogue_rows.inc"
};

}  // namespace

void FillCatalogueTexts() {
  for (int i = 0; i < kTrackCount; ++i) {
    TrackRow& row = Catalogue[i];
    std::strncpy(row.EntryName, kRows[i].entry, sizeof row.EntryName - 1);
    std::strncpy(row.AuthorLine, kRows[i].author, sizeof row.AuthorLine - 1);
    std::strncpy(row.TitleLine, kRows[i].title, sizeof row.TitleLine - 1);
  }
}

void ReleaseModules() {
  for (TrackRow& row : Catalogue) {
    std::free(row.ModuleData);
    row.ModuleData = nullptr;
    row.ModuleSize = 0;
  }
}
