// What an instrument sounds like, heard rather than compared byte by byte:
// one note of it in a module of its own, rendered as the player plays it,
// and its coarse spectrogram. Two instruments that differ by a nudged
// parameter (a louder sample, an envelope point a tick later) still sound
// alike; a different waveform or envelope shape does not.
//
// The print: middle C held for 0.6 s, then key-off and 0.6 s more. Its power
// in third-octave bands from 50 Hz to 16 kHz (26 bands), averaged over four
// stretches of time (the attack 0..0.15 s, the held note 0.15..0.6 s, the
// release 0.6..0.9 s and 0.9..1.2 s), in dB below the print's loudest cell
// and floored at 50 dB below it. The distance between two prints is the RMS
// of their cells' differences in dB, over the cells where either rises above
// the floor; two instruments are alike when it is under kAlikeDb.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/music/report/instrument_reader.h"

struct SoundPrint {
  std::vector<float> db;  // stretch by stretch, band by band; empty: silent or not rendered
};

constexpr int kPrintBands = 26, kPrintStretches = 4;
constexpr double kPrintFloorDb = 50, kAlikeDb = 6;

// The one-note Extended Module that plays the instrument; empty when it does
// not fit the format.
std::vector<uint8_t> OneNoteModule(const ModuleInstrument& instrument);

// Every instrument of a module the reader cannot read (compressed samples,
// other formats), heard instead: middle C struck on it alone (the song's own
// channels muted), kSampleFrames frames of the sound library's mono output
// at kRenderRate as its pcm, middleCRate the render rate, named by the
// instrument (a module without instruments: by the sample). SampleSpectrum
// then hears the note as played, envelope and all. False, with a reason,
// when the sound library does not load the module.
bool HearInstruments(const std::vector<uint8_t>& module, std::vector<ModuleInstrument>* out, std::string* error);

// The instrument's print; empty when it makes no sound.
SoundPrint ListenTo(const ModuleInstrument& instrument);

// The RMS difference in dB; the floor's full depth when only one is silent,
// 0 when both are.
double SoundDistance(const SoundPrint& a, const SoundPrint& b);

// The sample's own spectrum: its first kSampleFrames frames as middle C
// plays them (a looped sample repeats its loop to fill them, a short one is
// followed by silence), Hann-windowed, the FFT's magnitudes summed into
// sixth-octave bands from 30 Hz to 16 kHz at the frequencies middle C sounds
// them, and normalised to sum 1. Empty for a silent sample.
constexpr int kSampleFrames = 8192;
std::vector<double> SampleSpectrum(const ModuleInstrument& instrument);

// Two samples are alike when their spectra correlate (Pearson) at kAlikeCorrelation or more.
constexpr double kAlikeCorrelation = 0.97;
bool SamplesAlike(const std::vector<double>& a, const std::vector<double>& b);
