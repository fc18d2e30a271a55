// One pass of a module's order list as libopenmpt reads its pattern data,
// row by row, for the report's pattern figures: the cells in libopenmpt's
// own numbers, the same for both formats, with the instrument names.
#pragma once

#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <string>
#include <vector>

// libopenmpt's own numbers for notes and effects.
constexpr int kFirstNote = 1, kLastNote = 120;  // 61 is middle C
constexpr int kNoteFade = 253, kNoteCut = 254, kNoteOff = 255;
constexpr int kEffectArpeggio = 1;
constexpr int kEffectTonePortamento = 4, kEffectTonePortamentoVolume = 6;  // a glide, not a new note
// The order list's end of the song ("---"); its other out-of-range entries
// ("+++") are skipped.
constexpr int kEndOfSong = 0xFFFF;
constexpr int kEffectExtended = 19, kEffectExtendedIt = 20;  // E.. and S..: 0xCx cuts after x ticks

struct Cell {
  int note = 0, instrument = 0, volumeEffect = 0, effect = 0, param = 0;
};

struct Pass {
  int channels = 0;
  std::vector<int> order, row;  // of each step
  std::vector<int> patternRows;  // the rows of the pattern each step belongs to
  std::vector<Cell> cells;       // steps x channels
  std::vector<std::string> instrumentNames;  // by instrument, 0-based
  const Cell& at(size_t step, int channel) const { return cells[step * channels + channel]; }
  size_t steps() const { return order.size(); }
};

// The order list from its first entry to the song's end mark ("---"),
// skipping the entries that name no pattern ("+++").
Pass ReadPass(openmpt_module* mod);

bool IsNote(int note);
bool Stops(int note);
bool CutsAfter(const Cell& c);
// A note struck anew: a glide into a note (tone portamento) strikes none.
bool Strikes(const Cell& c);

// The instrument (0-based, -1 none) each step's note strikes on the channel:
// a note without an instrument number plays the channel's last one.
std::vector<int> StruckInstruments(const Pass& pass, int channel);

struct SongAnalysis;
struct SongLabels;

// The moves' figures (MoveFigures in analysis.h) of the pass, over the
// sections ReadPatterns has found and signed; the note rate over
// out->seconds.
void ReadMoves(const Pass& pass, const SongLabels& labels, SongAnalysis* out);
