// The sounds stage: a description's sounds and kit in (song_text.h), the
// song's instruments out, each one synthesised sample with its envelope.
//
// The disk's instruments, synthesised from the settings a song description
// gives (tools/music/song/song_text.h): looped chip waveforms with a volume
// envelope for the tones, short unlooped noise and sweeps for the drums.
// Values stay well inside 8 bits so that a full band still mixes below full
// scale.
//
// The tones: one cycle of a fixed waveform (pulse12, pulse25, pulse50,
// triangle, saw) as in the disk's first songs; a pulse of any width; a pulse
// whose width sweeps out and back over many cycles (pwm); two pulses or two
// saws a few cents apart, mixed into one loop over which they beat once
// (double, fat); a sine, a two-sine fm tone, a hard-synced saw and a pulse
// over its sub-octave square (sine, fm, sync, sub). Any of them but fm may be
// softened by a one-pole low-pass; fm's brightness is how hard its
// modulator shakes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/song/song_text.h"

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

constexpr int kCycleFrames = 32;      // tones: middle C at 8363 Hz is 261 Hz
constexpr int kLongCycleFrames = 64;  // smoother low tones, one octave up in rate
constexpr int kToneAmplitude = 100;   // of 127
constexpr int kDrumRate = 16726;      // drum samples are made for this rate at middle C

// A tone of the sound's waveform, settings and envelope, panned at pan
// (0..255). The sound's settings must be settled (as a description that
// reads has them). Its vibrato delay gives the instrument its own vibrato,
// which grows over that many ticks.
ChipInstrument MakeTone(const std::string& name, const Sound& sound, int pan);

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Tom, Crash, KickCrash };
// A drum of the kit (every setting settled). The tom is made at the kit's
// tom pitch for middle C and is played at other notes for higher and lower
// toms. The crash is a long bright wash of noise and clanging partials that
// differs with the kit (its length follows the open hat's, its colour the
// snare's, its partials the kick's pitch); the kick-and-crash is the two
// struck together, for a kit whose one channel plays the kick as well.
ChipInstrument MakeDrum(Drum drum, const Kit& kit, int pan);

// The points of an envelope shape and the point held while the key is down
// (-1: none; the note dies by itself).
std::vector<EnvelopePoint> ShapePoints(Shape shape, int* sustain);
