// The compose stage: a song description in, its module out, mastered to the
// disk's loudness: the score (tools/music/score/form.h) written in its
// format (tools/music/score/translation.h) and mastered
// (tools/music/master/mastering.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/master/mastering.h"
#include "tools/music/score/form.h"
#include "tools/music/song/song_text.h"

struct ComposedSong : ComposedScore {
  std::vector<uint8_t> module;  // the file, mastered (tools/music/master/mastering.h)
  Mastering mastering;
};

// Composes the described song and, unless told not to, masters it to the
// disk's loudness. Fails, with "file: ..." in *error, when the song would
// last less than 90 or more than 240 seconds, does not fit its format or
// does not render.
bool ComposeSong(const SongText& text, ComposedSong* song, std::string* error, bool master = true);

// Reads the description and composes it.
bool ComposeSongText(const std::string& description, const std::string& file, ComposedSong* song,
                     std::string* error, bool master = true);
