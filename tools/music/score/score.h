// The composer's score: patterns of cells, instruments of one synthesised
// sample each (tools/music/sounds/chip_sounds.h), an order list. It speaks
// neither format; the module stage translates it into the two writers'
// structures (tools/music/score/translation.h), so one composed song can be
// written either way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/sounds/chip_sounds.h"

constexpr int kNoNote = -1;
constexpr int kKeyOff = -2;
constexpr int kNoVolume = -1;

// Effects with the Extended Module's units: arpeggio xy semitones; the
// portamentos in sixteenths of a semitone a tick; vibrato x speed, y depth;
// volume slide x up or y down a tick; note cut after x ticks; note delay by
// x ticks; retrigger every x ticks; pan slide x to the right or y to the
// left a tick; sample offset, the note starting x * 256 frames in.
enum class Fx : uint8_t {
  None,
  Arpeggio,
  PortaUp,
  PortaDown,
  TonePorta,
  Vibrato,
  VolumeSlide,
  NoteCut,
  NoteDelay,
  Retrigger,
  PanSlide,
  SampleOffset
};

struct ScoreCell {
  int note = kNoNote;      // pitch (middle C 60), kNoNote or kKeyOff
  int instrument = 0;      // 1-based, 0 none
  int volume = kNoVolume;  // 0..64
  Fx fx = Fx::None;
  uint8_t param = 0;
};

struct ScorePattern {
  int rows = 0;
  int channels = 0;
  std::vector<ScoreCell> cells;  // row by row

  ScorePattern(int r, int c) : rows(r), channels(c), cells(static_cast<size_t>(r) * c) {}
  ScoreCell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
  const ScoreCell& at(int row, int channel) const {
    return cells[static_cast<size_t>(row) * channels + channel];
  }
};

struct Score {
  std::string name;
  int channels = 4;
  int speed = 6, bpm = 125;
  int rowsPerBeat = 4, rowsPerBar = 16;
  std::vector<int> pan;  // 0..255 by channel
  std::vector<int> orders;
  int restart = 0;  // the order the song loops back to
  std::vector<ScorePattern> patterns;
  std::vector<ChipInstrument> instruments;
  // The mastering's gain, linear, applied where each format can scale the
  // whole song: Impulse Tracker's header volumes; the Extended Module's
  // samples (written 16-bit), and its note volumes for what they cannot add.
  double gain = 1.0;
};

// Seconds from the first order to the end of the last, before the song loops.
double ScoreSeconds(const Score& score);
