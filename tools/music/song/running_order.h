// The disk's songs in the order it plays them: the descriptions in the songs
// folder ("*.song") and the running order beside them (order.txt), one song a
// line by its description's name without ".song"; the last line is the
// hidden song. '#' starts a comment, as in a description:
//
//   fl_1        # the first song the disk plays
//   cl_2
//   ...
//   nx_0        # the hidden song
//
// The catalogue the program compiles in is made from this list, and the
// composer makes the disk's modules in its order.
#pragma once

#include <string>
#include <vector>

#include "tools/music/song/song_text.h"

constexpr const char* kSongExtension = ".song";
constexpr const char* kOrderName = "order.txt";

// Reads the running order in dir and every description it names, in its
// order. Fails with a message naming the file (and line) when the order
// cannot be read, names a song twice or one without a description, when a
// description does not read, when one in the folder is not in the order,
// or when two give the same entry.
bool ReadRunningOrder(const std::string& dir, std::vector<SongText>* songs, std::string* error);
