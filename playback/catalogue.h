// The track catalogue: a row for each of the disk's songs in running order,
// the playlist (0 .. kPlaylistLast), then the hidden song (kHiddenRow). The
// disk's facts (how many rows, its name) are made from its folder at build
// time (disk_facts.h, tools/disk/mkdisk).
#pragma once

#include "disk_facts.h"
#include "playback/track_row.h"

extern TrackRow Catalogue[kTrackCount];

// Fills the entry names, author lines and title lines of every row.
void FillCatalogueTexts();
// Releases every row's module buffer.
void ReleaseModules();
