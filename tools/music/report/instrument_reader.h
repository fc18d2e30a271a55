// The instruments of an Extended Module or Impulse Tracker file, read from
// its bytes (the sound library does not hand out sample data): each
// instrument's sample as it plays middle C, its loop and its volume envelope,
// in one form for both formats, so that the listening report can tell
// whether two songs play the same instrument and build a one-note module of
// it to hear what it sounds like.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EnvelopeNode {
  uint16_t tick = 0;
  uint8_t value = 0;  // 0..64
  bool operator==(const EnvelopeNode& o) const { return tick == o.tick && value == o.value; }
};

struct ModuleInstrument {
  std::string name;
  // The sample middle C plays (an Impulse Tracker instrument's keyboard
  // entry for C-5, an Extended Module instrument's for C-4).
  std::vector<int16_t> pcm;
  bool sixteenBit = false;
  bool loop = false;
  uint32_t loopStart = 0, loopEnd = 0;  // frames; the end is the frame after the loop
  double middleCRate = 8363;            // frames a second at middle C
  int volume = 64;                      // the sample's, 0..64
  bool envelopeOn = false;
  std::vector<EnvelopeNode> envelope;   // the volume envelope
  int sustain = -1;                     // the node held while the key is down, -1 none
  int fadeout = 0;                      // after key-off, in the Extended Module's units
};

// Every instrument of the module in its order; an instrument without a
// sample has an empty pcm. False, with a reason, for a file neither format
// reads (or one whose samples are compressed).
bool ReadInstruments(const std::vector<uint8_t>& module, std::vector<ModuleInstrument>* out, std::string* error);

// The same sound by construction: the same sample data, loop and volume
// envelope (names, volumes, fade-outs and tunings may differ).
bool SameSampleAndEnvelope(const ModuleInstrument& a, const ModuleInstrument& b);
