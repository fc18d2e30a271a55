#include "tools/music/chip_sounds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPulseCeiling = 120;  // a narrow pulse's tall side stops here
constexpr int kFadeout = 0x200;     // after key-off, about 128 ticks to silence

int16_t Clip8(double v) {
  return static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(v)), -127, 127));
}

// xorshift32 with a fixed start: the drums are the same on every build.
struct Noise {
  uint32_t state = 0x2545F491u;
  // -1..1
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 8) / 8388608.0 - 1.0;
  }
};

// A zero-mean pulse: the high part lasts duty of the cycle. Narrow pulses
// put most of their swing on the short side, which is capped.
std::vector<int16_t> Pulse(double duty) {
  const int high = static_cast<int>(kCycleFrames * duty);
  const double d = static_cast<double>(high) / kCycleFrames;
  double up = 2.0 * kToneAmplitude * (1 - d), down = -2.0 * kToneAmplitude * d;
  if (up > kPulseCeiling) {
    down *= kPulseCeiling / up;
    up = kPulseCeiling;
  }
  std::vector<int16_t> pcm;
  for (int i = 0; i < kCycleFrames; ++i) pcm.push_back(Clip8(i < high ? up : down));
  return pcm;
}

std::vector<int16_t> Triangle() {
  std::vector<int16_t> pcm;
  for (int i = 0; i < kLongCycleFrames; ++i) {
    const double phase = (i + 0.5) / kLongCycleFrames;  // half a frame in, so the cycle is symmetric
    pcm.push_back(Clip8(kToneAmplitude * (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase)));
  }
  return pcm;
}

std::vector<int16_t> Saw() {
  std::vector<int16_t> pcm;
  for (int i = 0; i < kLongCycleFrames; ++i)
    pcm.push_back(Clip8(kToneAmplitude * (2.0 * (i + 0.5) / kLongCycleFrames - 1)));
  return pcm;
}

// Kick: a sine whose pitch falls from about 155 Hz to 45 Hz, with a click of
// noise on top of its first milliseconds.
std::vector<int16_t> Kick() {
  Noise noise;
  std::vector<int16_t> pcm;
  double phase = 0;
  const int frames = kDrumRate * 16 / 100;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    phase += 2 * kPi * (45 + 110 * std::exp(-t / 0.025)) / kDrumRate;
    const double body = std::sin(phase) * std::exp(-t / 0.07);
    const double click = noise.next() * std::exp(-t / 0.002) * 0.3;
    pcm.push_back(Clip8(120 * (body + click)));
  }
  return pcm;
}

// Snare: noise over a short 185 Hz body.
std::vector<int16_t> Snare() {
  Noise noise;
  std::vector<int16_t> pcm;
  const int frames = kDrumRate * 20 / 100;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double body = std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.03) * 0.45;
    const double hiss = noise.next() * std::exp(-t / 0.05) * 0.6;
    pcm.push_back(Clip8(112 * (body + hiss)));
  }
  return pcm;
}

// Hats: noise through a one-step difference, which leaves the highs.
std::vector<int16_t> Hat(double seconds, double decay) {
  Noise noise;
  std::vector<int16_t> pcm;
  double last = 0;
  const int frames = static_cast<int>(kDrumRate * seconds);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double n = noise.next();
    pcm.push_back(Clip8(72 * (n - last) * std::exp(-t / decay)));
    last = n;
  }
  return pcm;
}

}  // namespace

std::vector<EnvelopePoint> ShapePoints(Shape shape, int* sustain) {
  switch (shape) {
    case Shape::Pluck: *sustain = 4; return {{0, 64}, {2, 52}, {8, 36}, {24, 26}, {40, 22}, {46, 0}};
    case Shape::Short: *sustain = -1; return {{0, 64}, {2, 40}, {6, 16}, {12, 4}, {16, 0}};
    case Shape::Hold: *sustain = 2; return {{0, 64}, {3, 58}, {12, 50}, {20, 0}};
    case Shape::Swell: *sustain = 3; return {{0, 8}, {8, 36}, {20, 56}, {32, 52}, {44, 0}};
    case Shape::Organ: *sustain = 1; return {{0, 60}, {1, 56}, {4, 0}};
  }
  *sustain = -1;
  return {};
}

ChipInstrument MakeTone(const std::string& name, const Sound& sound, int pan) {
  ChipInstrument in;
  in.name = name;
  switch (sound.wave) {
    case Wave::Pulse12: in.pcm = Pulse(0.125); break;
    case Wave::Pulse25: in.pcm = Pulse(0.25); break;
    case Wave::Pulse50: in.pcm = Pulse(0.5); break;
    case Wave::Triangle:
      in.pcm = Triangle();
      in.octave = 1;
      break;
    case Wave::Saw:
      in.pcm = Saw();
      in.octave = 1;
      break;
    case Wave::Noise:
      in.pcm = Hat(0.05, 0.012);
      in.octave = 1;
      break;
  }
  in.loop = sound.wave != Wave::Noise;
  in.pan = pan;
  in.envelope = ShapePoints(sound.shape, &in.sustain);
  in.fadeout = kFadeout;
  if (sound.vibrato) {
    in.vibratoDepth = 6;
    in.vibratoSpeed = 10;
    in.vibratoSweep = 40;
  }
  return in;
}

ChipInstrument MakeDrum(Drum drum, int pan) {
  ChipInstrument in;
  in.octave = 1;  // made at kDrumRate, played at middle C
  in.pan = pan;
  switch (drum) {
    case Drum::Kick:
      in.name = "kick";
      in.pcm = Kick();
      break;
    case Drum::Snare:
      in.name = "snare";
      in.pcm = Snare();
      break;
    case Drum::ClosedHat:
      in.name = "closed hat";
      in.pcm = Hat(0.05, 0.012);
      break;
    case Drum::OpenHat:
      in.name = "open hat";
      in.pcm = Hat(0.25, 0.08);
      break;
  }
  return in;
}
