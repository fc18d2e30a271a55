// Impulse Tracker (.it, format 2.14) writer. Like the Extended Module writer,
// the structures mirror what the file holds and WriteIt lays out the bytes:
// the "IMPM" header with its order list and offset tables, "IMPI"
// instruments (the 554-byte layout with three envelope blocks), "IMPS"
// sample headers with uncompressed signed data, and packed patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Cell notes are one above the file's (1 is C-0, 120 is B-9), so that 0 can
// mean "no note" as in XmCell; the file's own C-0 is 0.
constexpr uint8_t kItNoNote = 0;
constexpr uint8_t kItLastNote = 120;
constexpr uint8_t kItNoteCut = 254;  // written as they stand
constexpr uint8_t kItNoteOff = 255;
// The volume column's 0 is a volume, so an empty column is a value the file
// never uses (it stops at 212).
constexpr uint8_t kItNoVolume = 255;
constexpr int kItMaxChannels = 64;

struct ItCell {
  uint8_t note = kItNoNote;      // kItNoNote, 1..kItLastNote, kItNoteCut, kItNoteOff
  uint8_t instrument = 0;        // 0 none, 1..99
  uint8_t volume = kItNoVolume;  // 0..64 volume, 128..192 panning, other column commands
  uint8_t effect = 0;            // 0 none, 1..26 for A..Z
  uint8_t param = 0;
};

struct ItPattern {
  int rows = 64;              // 32..200
  std::vector<ItCell> cells;  // rows x the song's channels, row by row
};

struct ItEnvelope {
  struct Node {
    int8_t value;   // 0..64 for volume, -32..32 for panning and pitch
    uint16_t tick;  // 0..9999, rising from node to node
  };
  std::vector<Node> nodes;  // at most 25
  uint8_t flags = 0;        // bit 0 on, bit 1 loop, bit 2 sustain loop
  uint8_t loopStart = 0, loopEnd = 0, sustainStart = 0, sustainEnd = 0;  // node indices
};

struct ItSample {
  std::string name;          // up to 25 characters kept
  std::vector<int16_t> pcm;  // frames; -128..127 unless sixteenBit
  bool sixteenBit = false;
  bool loop = false;
  bool pingPong = false;
  uint32_t loopStart = 0, loopEnd = 0;  // frames; the end is the frame after the loop
  uint32_t c5Speed = 8363;              // frames a second at C-5
  uint8_t globalVolume = 64;            // 0..64
  uint8_t volume = 64;                  // 0..64
  int pan = -1;                         // 0..64 every note of it takes, -1 the channel's
  uint8_t vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoType = 0;
};

struct ItInstrument {
  std::string name;            // up to 25 characters kept
  uint8_t newNoteAction = 0;   // 0 cut, 1 continue, 2 off, 3 fade
  uint16_t fadeout = 0;        // 0..256
  uint8_t globalVolume = 128;  // 0..128
  // Sample (1-based, 0 none) each of the 120 notes plays; the note itself is
  // played as it stands.
  uint8_t keyboard[120] = {};
  ItEnvelope volumeEnvelope, panningEnvelope, pitchEnvelope;
};

struct ItSong {
  std::string name;                          // up to 25 characters kept
  int channels = 4;                          // 1..64; channels beyond are switched off
  int rowsPerBeat = 4, rowsPerMeasure = 16;  // the editor's highlight
  int speed = 6;                             // ticks per row, 1..255
  int tempo = 125;                           // 32..255
  uint8_t globalVolume = 128;                // 0..128
  uint8_t mixVolume = 48;                    // 0..128
  uint8_t separation = 128;                  // 0..128
  bool linearSlides = true;
  std::vector<uint8_t> channelPan;        // 0..64 per channel (32 if missing)
  std::vector<uint8_t> channelVolume;     // 0..64 per channel (64 if missing)
  std::vector<uint8_t> orders;            // pattern numbers; the end mark 255 is added
  std::vector<ItPattern> patterns;        // 1..200
  std::vector<ItInstrument> instruments;  // 1..99
  std::vector<ItSample> samples;          // 1..99
};

// Cwt/v and Cmwt: the file claims the layout of Impulse Tracker 2.14.
constexpr uint16_t kItTrackerVersion = 0x0214;
constexpr uint16_t kItFormatVersion = 0x0214;
// Header flags: stereo, instruments, linear slides.
constexpr uint16_t kItStereo = 1, kItUseInstruments = 4, kItLinearSlides = 8;
constexpr size_t kItHeaderSize = 192;
constexpr size_t kItInstrumentSize = 554;
constexpr size_t kItSampleHeaderSize = 80;

// The complete file, or an empty vector when the song does not fit the
// format (a count or a value out of range, a cell, order or keyboard entry
// naming what is not there, a loop outside its sample).
std::vector<uint8_t> WriteIt(const ItSong& song);
