// The score stage: a song description (tools/music/song/song_text.h) in, its
// score out: the instruments (tools/music/sounds/chip_sounds.h), the patterns
// the band plays and arranged (parts.h, arrangement.h), the order list, and
// what each pattern and order holds, for listings and the labels.
//
// Every section is cut into patterns of four bars, a chord a bar or two (the
// second from the third beat); a section of 4k + 2 bars ends on a pattern
// of two, made as the second half of a whole one. In each bar the bass starts on the chord's
// root (or the note it holds under it) and strikes with the kick, the
// arpeggio plays the chord, the pad holds a chord tone near the one before,
// and the drums keep the song's own groove (kick and snare on the beats, a
// ghost snare, hats in the song's own rows, fills that vary at phrase ends). A
// section leads into the next with one of the song's moves (parts.h): a roll,
// toms, flams, a stop, a swell, a pickup, a drop, a rise or nothing at all;
// the song's entries into its chorus take its two ways in turn, and a crash
// opens the last chorus (every chorus in a few songs) and the outro. The lead sings four-bar phrases (melody.h): the chorus states the
// song's hook and develops it, the verse a calmer cell grown from it, an
// answer climbs to the phrase's top and a cadence closes it, half or full. A
// verse or chorus that comes back replays its patterns, so the hook returns
// as itself; the last chorus keeps the lead's rows (lifted where the song
// says so) under the whole band and a countermelody (counterline.h), and the
// arrangement (arrangement.h) brings parts in and out by phrase. The echo
// channel repeats the lead a few rows later and quieter; the harmony doubles
// it a third below in the chorus.
#pragma once

#include <string>
#include <vector>

#include "tools/music/score/bars.h"
#include "tools/music/score/score.h"
#include "tools/music/song/labels.h"
#include "tools/music/song/song_text.h"

constexpr double kMinSongSeconds = 90.0;
constexpr double kMaxSongSeconds = 240.0;

struct ComposedScore {
  SongText text;
  Score score;
  double seconds = 0;  // before the song loops
  // What each pattern holds, for listings and checks: "verse 1b" (the
  // section, its pattern and variant) and the chord root of every bar.
  std::vector<std::string> patternNames;
  std::vector<std::vector<int>> patternRoots;
  // Each section as the play line plays it: its kind and its orders.
  std::vector<SectionOrders> sections;
};

// Composes the described song's score. Fails, with "file: ..." in *error,
// when a section is never played or the song would last less than 90 or
// more than 240 seconds.
bool ComposeScore(const SongText& text, ComposedScore* out, std::string* error);

// Reads the description and composes its score.
bool ComposeScoreText(const std::string& description, const std::string& file, ComposedScore* out,
                      std::string* error);
