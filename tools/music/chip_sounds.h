// The disk's instruments, synthesised from the settings a song description
// gives (tools/music/song_text.h): looped chip waveforms with a volume
// envelope for the tones, short unlooped noise and sweeps for the drums.
// Values stay well inside 8 bits so that a full band still mixes below full
// scale.
//
// The tones: one cycle of a fixed waveform (pulse12, pulse25, pulse50,
// triangle, saw) as in the disk's first songs; a pulse of any width; a pulse
// whose width sweeps out and back over many cycles (pwm); two pulses or two
// saws a few cents apart, mixed into one loop over which they beat once
// (double, fat). Any of them may be softened by a one-pole low-pass.
#pragma once

#include <string>
#include <vector>

#include "tools/music/score.h"
#include "tools/music/song_text.h"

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
