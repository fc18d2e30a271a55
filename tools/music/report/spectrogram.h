// What a rendering holds frequency by frequency: a short-time power spectrum
// (FFTW, Hann window) of the mono downmix, the spectral centroid the listening
// report calls brightness, and a picture of it with a log-frequency axis,
// time left to right and a dB colour scale, written as PNG (libpng).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/music/audio/rendering.h"

struct Spectrogram {
  int rate = kRenderRate;
  int window = 0, hop = 0;  // frames; column c covers [c * hop, c * hop + window)
  int bins = 0;             // window / 2 + 1, from 0 Hz up to half the rate
  // Power by column and bin, scaled so that a full-scale sine peaks at 1.
  std::vector<float> power;
  size_t columns() const { return bins ? power.size() / static_cast<size_t>(bins) : 0; }
  double binHz() const { return window ? static_cast<double>(rate) / window : 0; }
  const float* column(size_t c) const { return power.data() + c * static_cast<size_t>(bins); }
};

// (L + R) / 2 of frames [from, to) (to past the end stops at the end).
std::vector<float> Downmix(const Rendering& r, size_t from = 0, size_t to = SIZE_MAX);

// Hands the power spectrum of every window of `window` frames (a power of
// two), `hop` frames apart, to `take` in turn (window / 2 + 1 bins from 0 Hz
// up, a full-scale sine peaking at 1); a last window that would pass the end
// is left out. False when not one window fits.
bool ForEachSpectrum(const std::vector<float>& mono, int window, int hop,
                     const std::function<void(size_t column, const float* power)>& take);

// The spectrum of every window of `window` frames (a power of two), `hop`
// frames apart; a last window that would pass the end is left out.
Spectrogram ComputeSpectrogram(const std::vector<float>& mono, int rate, int window, int hop);

// The power-weighted mean frequency, in Hz, of the columns whose middle lies
// in one of the frame ranges [from, to); 0 when they hold no power.
double SpectralCentroid(const Spectrogram& s, const std::vector<std::pair<size_t, size_t>>& ranges);

// A mark on the picture's time axis: a line from top to bottom in its colour
// (0xRRGGBB) and its label above it.
struct PictureMark {
  double seconds = 0;
  std::string label;
  unsigned colour = 0xFFFFFF;
};

struct PictureOptions {
  int pixelsPerSecond = 8;
  int height = 256;           // rows of the spectrum itself
  double lowHz = 30, highHz = 16000;
  double floorDb = -90;       // black; 0 dB (a full-scale sine) is white
};

// Writes the spectrogram as an RGB PNG: a strip of labels on top, the
// spectrum below with a log-frequency axis (grid lines at 100 Hz, 1 kHz and
// 10 kHz), the marks, and a colour bar with its dB values on the right.
// False, with a reason, when the file cannot be written.
bool WriteSpectrogramPng(const Spectrogram& s, const std::vector<PictureMark>& marks, const PictureOptions& o,
                         const std::string& path, std::string* error);
