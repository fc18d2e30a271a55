// The audio stage: module bytes in, the sound the player makes of them and
// its loudness out.
//
// A module as the disk plays it, rendered and measured: libopenmpt at the
// device's rate and settings, stereo, and loudness by libebur128 (EBU R128:
// integrated loudness, loudness range, true peak). The composer masters each
// song with it and the listening report reads every figure off it, so both
// hear exactly what the player plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kRenderRate = 44100;

struct Rendering {
  int rate = kRenderRate;
  std::vector<float> left, right;  // full scale is 1.0
  // The frame at which each order position is first heard in the pass; -1
  // for one never reached.
  std::vector<long> orderStarts;
  // Where one pass of the song ends and it would loop, as libopenmpt
  // reckons the song's length.
  long passFrames = 0;
  size_t frames() const { return left.size(); }
  double seconds() const { return static_cast<double>(left.size()) / rate; }
};

// Renders the module from its start: one pass and `repeats` more (0: the
// song once, up to where it would loop), never longer than maxSeconds.
// Volume ramping as the player sets it. False, with a reason, when
// libopenmpt refuses the module.
bool RenderModule(const std::vector<uint8_t>& module, int repeats, double maxSeconds, Rendering* out,
                  std::string* error);

struct Loudness {
  double integrated = -1e9;  // LUFS; -1e9 for silence
  double range = 0;          // LU
  double truePeak = -1e9;    // dBTP, the louder channel
};

// The EBU R128 figures of frames [from, to) of the rendering (to past the
// end stops at the end). With mono set, both channels hear (L + R) / 2: the
// loudness of the mono downmix.
Loudness MeasureLoudness(const Rendering& r, size_t from = 0, size_t to = SIZE_MAX, bool mono = false);

// Pearson correlation of left and right over frames [from, to): 1 for mono,
// 0 for unrelated channels; 1 for silence.
double Correlation(const Rendering& r, size_t from = 0, size_t to = SIZE_MAX);

// The RMS level of both channels over frames [from, to), in dB of full
// scale; -1e9 for silence.
double RmsDb(const Rendering& r, size_t from, size_t to);

// How much louder (positive) or quieter the 2 s after the loop point are
// than the 2 s before it, in dB: the song is rendered into its second pass.
// False, with a reason, when the module does not load or is too short.
bool LoopLevelChange(const std::vector<uint8_t>& module, double* db, std::string* error);
