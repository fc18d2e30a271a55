// The disk's instruments, synthesised: one looped cycle of a chip waveform
// with a volume envelope for the tones, and short unlooped noise for the
// drums. Values stay well inside 8 bits so that a full band still mixes
// below full scale.
#pragma once

#include <string>

#include "tools/music/score.h"
#include "tools/music/song_text.h"

constexpr int kCycleFrames = 32;      // tones: middle C at 8363 Hz is 261 Hz
constexpr int kLongCycleFrames = 64;  // smoother low tones, one octave up in rate
constexpr int kToneAmplitude = 100;   // of 127
constexpr int kDrumRate = 16726;      // drum samples are made for this rate at middle C

// A tone of the given waveform and envelope, panned at pan (0..255). The
// vibrato option adds the instrument's own slow vibrato.
ChipInstrument MakeTone(const std::string& name, const Sound& sound, int pan);

enum class Drum { Kick, Snare, ClosedHat, OpenHat };
ChipInstrument MakeDrum(Drum drum, int pan);

// The points of an envelope shape and the point held while the key is down
// (-1: none; the note dies by itself).
std::vector<EnvelopePoint> ShapePoints(Shape shape, int* sustain);
