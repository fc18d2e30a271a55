// The composer: from a song description (tools/music/song_text.h) to a score and
// the module file.
//
// Every section is cut into patterns of four bars, a chord a bar or two (the
// second from the third beat). In each bar the bass starts on the chord's
// root (or the note it holds under it) and strikes with the kick, the
// arpeggio plays the chord, the pad holds a chord tone near the one before,
// and the drums keep the groove (kick and snare on the beats, hats between, a
// crash on a section's start, fills that vary at phrase ends, a roll into the
// chorus). The lead sings four-bar phrases (tools/music/melody.h): the chorus
// states the song's hook and develops it, the verse a calmer cell grown from
// it, an answer climbs to the phrase's top and a cadence closes it, half or
// full. A verse or chorus played again gets a varied set of patterns for each
// time round, up to three; a lifted final chorus counts as the next time
// round. The echo channel repeats the lead a few rows later and quieter; the
// harmony doubles it a third below in the chorus, and the last chorus adds a
// countermelody (tools/music/counterline.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/mastering.h"
#include "tools/music/score.h"
#include "tools/music/song_text.h"

constexpr double kMinSongSeconds = 90.0;
constexpr double kMaxSongSeconds = 240.0;
constexpr int kBarsPerPattern = 4;
constexpr int kRowsPerBeat = 4;

struct ComposedSong {
  SongText text;
  Score score;
  std::vector<uint8_t> module;  // the file, mastered (tools/music/mastering.h)
  Mastering mastering;
  double seconds = 0;           // before the song loops
  // What each pattern holds, for listings and checks: "verse 1b" (the
  // section, its pattern and variant) and the chord root of every bar.
  std::vector<std::string> patternNames;
  std::vector<std::vector<int>> patternRoots;
};

// Composes the described song and, unless told not to, masters it to the
// disk's loudness. Fails, with "file: ..." in *error, when the song would
// last less than 90 or more than 240 seconds, does not fit its format or
// does not render.
bool ComposeSong(const SongText& text, ComposedSong* song, std::string* error, bool master = true);

// Reads the description and composes it.
bool ComposeSongText(const std::string& description, const std::string& file, ComposedSong* song,
                     std::string* error, bool master = true);
