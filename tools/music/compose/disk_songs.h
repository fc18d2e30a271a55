// The disk's songs: every description of the running order
// (tools/music/song/running_order.h) composed and mastered, in its order.
// mkcontent writes their modules into the pack, each module's labels beside
// it, and a listing of them beside the pack's entry list.
#pragma once

#include <string>
#include <vector>

#include "tools/music/compose/composer.h"
#include "tools/music/song/labels.h"

constexpr const char* kListingName = "LISTING.md";

// Reads the running order in dir and composes every song it names, in its
// order, on the build machine's cores. Fails with a message naming the file
// (or the order's line) when the order does not read (running_order.h) or a
// song does not compose. The songs are mastered unless told not to
// (composer.h).
bool LoadDiskSongs(const std::string& dir, std::vector<ComposedSong>* rows, std::string* error,
                   bool master = true);

// The Markdown table of the songs in row order: row, entry, author, title,
// format, channels, key, tempo, length, and the loudness and true peak the
// mastering left it at.
std::string MakeListing(const std::vector<ComposedSong>& rows);

// The composed song's labels: its channels' roles and sections as played.
SongLabels LabelsOf(const ComposedSong& song);
