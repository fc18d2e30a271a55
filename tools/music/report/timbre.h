// What a song sounds like as a whole, and how much of it a listener has
// heard before: its rendering's mono downmix in mel bands, the song's timbre
// (the shape of its spectrum and how each band moves), the distance between
// two songs' timbres, and the share of the song that literally repeats an
// earlier stretch of it.
//
// The bands: 64 on the mel scale from 40 Hz to 16 kHz (triangular, each
// reaching its neighbours' centres), over 4096-frame Hann windows every 1024
// frames, each band's power in dB of a full-scale sine, floored at 50 dB
// below the loudest band the song reaches (and at -120 dB).
#pragma once

#include <cstddef>
#include <vector>

constexpr int kMelBands = 64;
constexpr int kMelWindow = 4096, kMelHop = 1024;

struct MelFrames {
  int rate = 0;
  std::vector<float> db;  // kMelBands a frame
  size_t frames() const { return db.size() / kMelBands; }
  const float* frame(size_t f) const { return db.data() + f * kMelBands; }
};

MelFrames MelBands(const std::vector<float>& mono, int rate);

// A song's timbre over its frames within 40 dB of its loudest (a frame's
// level being its bands' power summed): the profile is each band's mean
// level minus the mean over the bands, so that the song's loudness leaves it
// alone; the spread each band's standard deviation over those frames.
struct Timbre {
  std::vector<double> profile, spread;  // by band; empty for silence
};

Timbre TimbreOf(const MelFrames& m);

// The mean absolute difference of two timbres' profiles plus that of their
// spreads, in dB: 0 for the same timbre.
double TimbreDistance(const Timbre& a, const Timbre& b);

// The share of the song's frames that repeat what was heard before: a frame
// repeats when the 4-s window centred on it (moved inside the song near its
// ends) differs by less than 2 dB, in mean absolute band level, from some
// window that began at least 4 s before it began. 0 for a song shorter than
// two windows.
double LiteralRepetition(const MelFrames& m);
