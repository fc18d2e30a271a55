// The modules stage: module structures in (this writer's and the Impulse
// Tracker one's, it_writer.h), file bytes out.
//
// Extended Module (.xm, version 0x0104) writer. The structures mirror what
// the file holds, so a composer fills them and WriteXm lays out the bytes;
// WriteSimpleXm builds a small looping tune from a handful of options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kXmNoteOff = 97;  // the key-off "note"; 1..96 are C-0..B-7

// One pattern cell. A zero field is empty, which is also how the file reads
// a zero, so empty fields are simply left out of the packed data.
struct XmCell {
  uint8_t note = 0;        // 1..96, or kXmNoteOff
  uint8_t instrument = 0;  // 1..number of instruments
  uint8_t volume = 0;      // volume column: 0x10..0x50 sets volume 0..64
  uint8_t effect = 0;      // effect type, 0..35
  uint8_t param = 0;       // effect parameter
};

struct XmPattern {
  int rows = 64;               // 1..256
  std::vector<XmCell> cells;   // rows x channels, row by row
};

struct XmEnvelope {
  struct Point {
    uint16_t tick;   // ticks from the note's start, rising from point to point
    uint16_t value;  // 0..64
  };
  std::vector<Point> points;  // at most 12
  uint8_t sustain = 0, loopStart = 0, loopEnd = 0;  // point indices
  uint8_t flags = 0;          // bit 0 on, bit 1 sustain, bit 2 loop
};

struct XmSample {
  std::string name;            // up to 22 characters kept
  std::vector<int16_t> pcm;    // frames; -128..127 unless sixteenBit
  bool sixteenBit = false;
  uint8_t loopType = 0;        // 0 none, 1 forward, 2 ping-pong
  uint32_t loopStart = 0;      // in frames
  uint32_t loopLength = 0;     // in frames
  uint8_t volume = 64;         // 0..64
  int8_t finetune = 0;         // 1/128 of a semitone
  uint8_t panning = 128;       // 0..255
  int8_t relativeNote = 0;     // semitones; 0 plays C-4 at 8363 Hz
};

struct XmInstrument {
  std::string name;               // up to 22 characters kept
  std::vector<XmSample> samples;  // 0..16
  uint8_t noteSample[96] = {};    // sample index (0-based) for each note
  XmEnvelope volumeEnvelope, panningEnvelope;
  uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
  uint16_t fadeout = 0;
};

struct XmSong {
  std::string name;                 // up to 20 characters kept
  std::string tracker = "vartok";   // up to 20 characters kept
  int channels = 4;                 // 1..32
  int restart = 0;                  // order the song loops back to
  bool linearFrequencies = true;
  int speed = 6;                    // ticks per row, 1..31
  int bpm = 125;                    // 32..255
  std::vector<uint8_t> orders;      // 1..256 pattern numbers
  std::vector<XmPattern> patterns;  // 1..256
  std::vector<XmInstrument> instruments;  // 0..128
};

// The complete file, or an empty vector when the song does not fit the
// format (a count out of range, a cell or an order naming what is not
// there, a sample value or loop out of range).
std::vector<uint8_t> WriteXm(const XmSong& song);

struct SimpleXmOptions {
  int channels = 4;        // 2..32, even
  int rows = 64;           // rows of each pattern
  int patterns = 1;        // distinct patterns
  int orders = 1;          // order list length (patterns cycled)
  int speed = 6, bpm = 125;
  int baseNote = 49;       // XM note number, 1..96 (49 = C-4)
  int waveform = 0;        // 0 square, 1 saw, 2 triangle, 3 noise
  int volume = 48;         // sample volume 0..64
  uint32_t seed = 1;       // varies the notes
  std::string name = "test";
};

// A small tune: a bass line on the first channel and a few notes on each of
// the others, two looping 8-bit instruments. Same options, same bytes.
// Empty when an option is out of its range.
std::vector<uint8_t> WriteSimpleXm(const SimpleXmOptions& o);

// The song WriteSimpleXm writes, for callers that want to change it first.
// Its channels is 0 when an option is out of range.
XmSong MakeSimpleSong(const SimpleXmOptions& o);
