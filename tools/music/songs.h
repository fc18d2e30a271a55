// The disk's songs: every description in the songs folder, composed and put
// in the catalogue's row order. mkcontent writes their modules into the pack
// and a listing of them beside the pack's entry list.
#pragma once

#include <string>
#include <vector>

#include "tools/music/composer.h"

// The descriptions are the folder's "*.song" files.
constexpr const char* kSongExtension = ".song";
constexpr const char* kListingName = "LISTING.md";

// Reads and composes every description in dir and orders the songs by the
// catalogue: row r gets the song whose entry is the row's EntryName, and
// its title and author must be the row's lines. Fails with a message naming
// the file (or the row) when a description does not compose, when a row has
// no song or two, or when a song has no row. The songs are mastered unless
// told not to (composer.h).
bool LoadDiskSongs(const std::string& dir, std::vector<ComposedSong>* rows, std::string* error,
                   bool master = true);

// The Markdown table of the songs in row order: row, entry, author, title,
// format, channels, key, tempo, length, and the loudness and true peak the
// mastering left it at.
std::string MakeListing(const std::vector<ComposedSong>& rows);
