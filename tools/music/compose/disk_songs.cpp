/*
 * Composes the songs of a running order in parallel and derives two things from them, the Markdown
 * listing and each song's labels. LoadDiskSongs gathers the results in running order, so a song's
 * index in rows is the row number MakeListing prints, counted from 0.
 */
#include "tools/music/compose/disk_songs.h"

#include <cstdio>

#include "tools/common/workers.h"
#include "tools/music/song/running_order.h"

bool LoadDiskSongs(const std::string& dir, std::vector<ComposedSong>* rows, std::string* error, bool master) {
  std::vector<SongText> texts;
  if (!ReadRunningOrder(dir, &texts, error)) return false;

  // Composing (and mastering) a song takes the most time: the workers share
  // the songs, each result kept in its row, so that the outcome is that of
  // composing them one by one.
  struct Result {
    ComposedSong song;
    bool composed = false;
    std::string error;
  };
  // Sized in full before the workers start: each one writes only its own element, and the vector
  // never reallocates under them.
  std::vector<Result> results(texts.size());
  ForEachInWorkers(texts.size(), [&](size_t i) {
    results[i].composed = ComposeSong(texts[i], &results[i].song, &results[i].error, master);
  });
  rows->clear();
  for (Result& r : results) {
    // Checked in running order, so with several failures the message is that of the earliest song,
    // whichever worker ended first. The rows then hold just the songs before it.
    if (!r.composed) {
      *error = r.error;
      return false;
    }
    rows->push_back(std::move(r.song));
  }
  return true;
}

std::string MakeListing(const std::vector<ComposedSong>& rows) {
  std::string out =
      "# The disk's songs\n\n"
      "Written by mkcontent from the descriptions in assets/songs/; a test keeps this copy\n"
      "equal to what mkcontent writes. Row 30 is the hidden song.\n\n"
      "Every song is mastered to the disk's loudness as the player renders it: its integrated\n"
      "loudness (EBU R128, LUFS) and the most its true peak can be (dBTP).\n\n"
      "| row | entry | author | title | format | channels | key | tempo | length (s) | LUFS | peak |\n"
      "|---:|---|---|---|---|---:|---|---:|---:|---:|---:|\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    const SongText& t = rows[r].text;
    char line[256];
    const Loudness& l = rows[r].mastering.after;
    std::snprintf(line, sizeof line, "| %zu | %s | %s | %s | %s | %zu | %s | %d | %.1f | %.1f | %.1f |\n", r,
                  t.entry.c_str(), t.author.c_str(), t.title.c_str(), t.it ? "it" : "xm", t.channels.size(),
                  KeyName(t.key).c_str(), t.tempo, rows[r].seconds, l.integrated, l.truePeak);
    out += line;
  }
  return out;
}

SongLabels LabelsOf(const ComposedSong& song) {
  SongLabels labels;
  labels.entry = song.text.entry;
  labels.key = song.text.key;
  // At 4 rows a beat, a meter of 3 gives bars of 12 rows.
  labels.rowsPerBar = kRowsPerBeat * song.text.meter;
  labels.channels = song.text.channels;
  // Taken from the composed song and not from its text, whose sections are the ones Describe in
  // songinfo prints as written.
  labels.sections = song.sections;
  return labels;
}
