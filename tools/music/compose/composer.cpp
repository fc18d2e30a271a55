/*
 * Takes a song description through to module bytes: parse, compose the score, write it in the
 * format the description picks, then master it unless told not to. Each stage runs only when the
 * one before succeeded, and the first failure ends the run.
 */
#include "tools/music/compose/composer.h"

#include "tools/music/score/translation.h"

bool ComposeSong(const SongText& t, ComposedSong* out, std::string* error, bool master) {
  *out = ComposedSong();
  if (!ComposeScore(t, out, error)) return false;
  out->module = t.it ? ScoreToIt(out->score) : ScoreToXm(out->score);
  if (out->module.empty()) {
    *error = t.file + ": the song does not fit the module format";
    return false;
  }
  std::string why;
  // Mastering gets the score as well as the bytes because it sets the score's gain and writes the
  // module anew.
  if (master && !MasterScore(&out->score, t.it, &out->module, &out->mastering, &why)) {
    *error = t.file + ": " + why;
    return false;
  }
  return true;
}

bool ComposeSongText(const std::string& description, const std::string& file, ComposedSong* song,
                     std::string* error, bool master) {
  SongText text;
  if (!ParseSongText(description, file, &text, error)) return false;
  return ComposeSong(text, song, error, master);
}
