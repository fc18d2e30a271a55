// The composer's score: patterns of cells, instruments of one synthesised
// sample each, an order list. It speaks neither format; ScoreToXm and
// ScoreToIt translate it into the two writers' structures, so one composed
// song can be written either way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/it_writer.h"
#include "tools/music/xm_writer.h"

constexpr int kNoNote = -1;
constexpr int kKeyOff = -2;
constexpr int kNoVolume = -1;

// Effects with the Extended Module's units: arpeggio xy semitones; the
// portamentos in sixteenths of a semitone a tick; vibrato x speed, y depth;
// volume slide x up or y down a tick; note cut after x ticks.
enum class Fx : uint8_t { None, Arpeggio, PortaUp, PortaDown, TonePorta, Vibrato, VolumeSlide, NoteCut, NoteDelay };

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

struct EnvelopePoint {
  uint16_t tick;
  uint8_t value;  // 0..64
};

struct ChipInstrument {
  std::string name;
  std::vector<int16_t> pcm;  // 8-bit values, -128..127
  bool loop = false;         // forward, over the whole sample
  // The sample's rate at middle C is 8363 << octave frames a second: a
  // 32-frame cycle plays middle C at octave 0, a 64-frame one at octave 1.
  int octave = 0;
  int volume = 64;                      // 0..64
  int pan = 128;                        // 0..255
  std::vector<EnvelopePoint> envelope;  // empty: none
  int sustain = -1;                     // envelope point held while the key is down
  int fadeout = 0;                      // after key-off, in the Extended Module's units (0..4095)
  int vibratoDepth = 0, vibratoSpeed = 0, vibratoSweep = 0;  // automatic vibrato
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

// The largest gain the format's translation applies exactly: Impulse
// Tracker's header volumes at their top, or the Extended Module's samples at
// full scale with its loudest note volume at 64. Beyond it the loudest notes
// stop growing (the volume column ends at 64) while the rest still do.
double ExactGainLimit(const Score& score, bool it);
// The gain the format's translation applies for score.gain: Impulse
// Tracker's in whole steps of its header volumes.
double AppliedGain(const Score& score, bool it);

// Seconds from the first order to the end of the last, before the song loops.
double ScoreSeconds(const Score& score);

XmSong MakeXmSong(const Score& score);
ItSong MakeItSong(const Score& score);
// The file bytes, empty when the score does not fit the format.
std::vector<uint8_t> ScoreToXm(const Score& score);
std::vector<uint8_t> ScoreToIt(const Score& score);
