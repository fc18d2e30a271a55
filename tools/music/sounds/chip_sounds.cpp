#include "tools/music/sounds/chip_sounds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPulseCeiling = 120;   // a narrow pulse's tall side stops here
constexpr int kFadeout = 0x200;      // after key-off, about 128 ticks to silence
constexpr int kOversample = 16;      // points a frame averages, so that edges may fall between frames
constexpr int kMaxBeatCycles = 400;  // the longest loop double and fat make, in cycles

int16_t Clip8(double v) {
  return static_cast<int16_t>(std::clamp(static_cast<int>(std::lround(v)), -127, 127));
}

std::vector<int16_t> Clip8(const std::vector<double>& v) {
  std::vector<int16_t> pcm;
  for (double x : v) pcm.push_back(Clip8(x));
  return pcm;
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

// The two levels of a zero-mean pulse whose high part lasts duty of the
// cycle. Narrow pulses put most of their swing on the short side, which is
// capped.
struct Levels {
  double up, down;
};

Levels PulseLevels(double duty) {
  Levels l{2.0 * kToneAmplitude * (1 - duty), -2.0 * kToneAmplitude * duty};
  if (l.up > kPulseCeiling) {
    l.down *= kPulseCeiling / l.up;
    l.up = kPulseCeiling;
  }
  return l;
}

double PulseAt(double phase, double duty) {
  const Levels l = PulseLevels(duty);
  return phase - std::floor(phase) < duty ? l.up : l.down;
}

double SawAt(double phase) { return kToneAmplitude * (2 * (phase - std::floor(phase)) - 1); }

// frames of wave(position in frames), each frame the mean over its width.
template <typename Wave>
std::vector<double> Sampled(int frames, Wave wave) {
  std::vector<double> v(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    double sum = 0;
    for (int k = 0; k < kOversample; ++k) sum += wave(i + (k + 0.5) / kOversample);
    v[static_cast<size_t>(i)] = sum / kOversample;
  }
  return v;
}

// A pulse cycle whose high part takes a whole number of frames.
std::vector<int16_t> Pulse(double duty) {
  const int high = static_cast<int>(kCycleFrames * duty);
  const Levels l = PulseLevels(static_cast<double>(high) / kCycleFrames);
  std::vector<int16_t> pcm;
  for (int i = 0; i < kCycleFrames; ++i) pcm.push_back(Clip8(i < high ? l.up : l.down));
  return pcm;
}

std::vector<double> Triangle() {
  std::vector<double> v;
  for (int i = 0; i < kLongCycleFrames; ++i) {
    const double phase = (i + 0.5) / kLongCycleFrames;  // half a frame in, so the cycle is symmetric
    v.push_back(kToneAmplitude * (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase));
  }
  return v;
}

std::vector<double> Saw() {
  std::vector<double> v;
  for (int i = 0; i < kLongCycleFrames; ++i)
    v.push_back(kToneAmplitude * (2.0 * (i + 0.5) / kLongCycleFrames - 1));
  return v;
}

// Tones on the long cycle, each frame the mean over its width.
template <typename Wave>
std::vector<double> LongCycle(Wave wave) {
  return Sampled(kLongCycleFrames, [wave](double x) { return wave(x / kLongCycleFrames); });
}

std::vector<double> Sine() {
  return LongCycle([](double phase) { return kToneAmplitude * std::sin(2 * kPi * phase); });
}

// The carrier's phase shaken by a modulator `ratio` partials up, as hard as
// bright says (an index of 0 to 5): one partial at 0, a bell's spread of them
// higher up. The loop closes, the ratio being whole.
std::vector<double> Fm(int ratio, int bright) {
  const double index = 5.0 * bright / 100;
  return LongCycle([=](double phase) {
    return kToneAmplitude * std::sin(2 * kPi * phase + index * std::sin(2 * kPi * ratio * phase));
  });
}

// A saw that climbs (1 + ratio / 2) times as fast as the cycle and starts
// again with it: hard sync.
std::vector<double> Sync(int ratio) {
  const double climb = 1 + ratio / 2.0;
  return LongCycle([=](double phase) { return SawAt((phase - std::floor(phase)) * climb); });
}

// A pulse at the tone's octave over a square an octave below it, which
// carries the fundamental.
std::vector<double> Sub(double duty) {
  return LongCycle([=](double phase) {
    const double square = phase - std::floor(phase) < 0.5 ? kToneAmplitude : -kToneAmplitude;
    return 0.45 * square + 0.55 * PulseAt(2 * phase, duty);
  });
}

// A pulse of any width, its edge placed between frames.
std::vector<double> FreePulse(double duty) {
  return Sampled(kCycleFrames, [duty](double x) { return PulseAt(x / kCycleFrames, duty); });
}

// `cycles` pulse cycles whose width goes from `narrowest` out to a square
// and back, so that the loop joins where it started.
std::vector<double> WidthSweep(double narrowest, int cycles) {
  const double frames = static_cast<double>(kCycleFrames) * cycles;
  return Sampled(kCycleFrames * cycles, [=](double x) {
    const double towardsSquare = 1 - std::fabs(2 * x / frames - 1);
    return PulseAt(x / kCycleFrames, narrowest + (0.5 - narrowest) * towardsSquare);
  });
}

// Cycles in the loop of two voices `cents` apart: one voice plays n cycles
// while the other plays n + 1, so they beat once a loop.
int BeatCycles(int cents) {
  const double n = 1 / (std::pow(2.0, cents / 1200.0) - 1);
  return std::clamp(static_cast<int>(std::lround(n)), 2, kMaxBeatCycles);
}

// Two voices of one waveform, n and n + 1 cycles over a loop half a cycle
// longer than n cycles of `cycle` frames, so that their mean pitch is the
// cycle's. They start together, cancel most halfway round and meet again.
template <typename Voice>
std::vector<double> Beating(int cycle, int cents, double gain, Voice voice) {
  const int n = BeatCycles(cents);
  const int frames = cycle * n + cycle / 2;
  const double slow = static_cast<double>(frames) / n, fast = static_cast<double>(frames) / (n + 1);
  return Sampled(frames, [=](double x) { return gain * (voice(x / slow) + voice(x / fast)); });
}

// A one-pole low-pass run round the loop until it settles, so the loop
// still joins; the result keeps the peak of what went in. bright 100 leaves
// the wave as it is, 0 leaves little more than its fundamental.
std::vector<double> Soften(std::vector<double> v, int bright) {
  if (bright >= 100 || v.empty()) return v;
  const double b = bright / 100.0;
  const double a = 0.04 + 0.96 * b * b;
  double peakIn = 0;
  for (double x : v) peakIn = std::max(peakIn, std::fabs(x));
  const size_t n = v.size();
  const size_t settle = n * (1 + 2000 / n);
  double y = 0;
  for (size_t i = 0; i < settle; ++i) y += a * (v[i % n] - y);
  std::vector<double> out(n);
  double peakOut = 0;
  for (size_t i = 0; i < n; ++i) {
    y += a * (v[i] - y);
    out[i] = y;
    peakOut = std::max(peakOut, std::fabs(y));
  }
  if (peakOut > 0)
    for (double& x : out) x *= peakIn / peakOut;
  return out;
}

// Kick: a sine whose pitch falls from the kit's kick to its kicklow, faster
// and shorter for a short kick, with a click of noise on its first
// milliseconds.
std::vector<int16_t> Kick(const Kit& kit) {
  Noise noise;
  std::vector<int16_t> pcm;
  double phase = 0;
  const int frames = kDrumRate * kit.kickLength / 1000;
  const double body = kit.kickLength * 0.4375e-3, fall = kit.kickLength * 0.15625e-3;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    phase += 2 * kPi * (kit.kickLow + (kit.kick - kit.kickLow) * std::exp(-t / fall)) / kDrumRate;
    const double tone = std::sin(phase) * std::exp(-t / body);
    const double click = noise.next() * std::exp(-t / 0.002) * 0.3;
    pcm.push_back(Clip8(120 * (tone + click)));
  }
  return pcm;
}

// Noise coloured from dark (a low-pass, 0) through white (50) to bright (50
// to 100: more and more of the step from one value to the next, which
// leaves the highs), at about the loudness of white noise.
struct ColouredNoise {
  Noise noise;
  double a = 1, step = 0, gain = 1, low = 0, last = 0;
  explicit ColouredNoise(int colour) {
    if (colour <= 50) {
      const double c = colour / 50.0;
      a = 0.06 + 0.94 * c * c;
      gain = std::sqrt((2 - a) / a);
    } else {
      step = (colour - 50) / 50.0;
      gain = 1 / std::sqrt(1 + step * step);
    }
  }
  double next() {
    const double n = noise.next();
    low += a * (n - low);
    const double out = (low - step * last) * gain;
    last = n;
    return out;
  }
};

// A resonant band-pass (a biquad whose peak passes at full level) that
// rings noise at hz, with the gain that brings white noise through it back
// to about its own loudness, held within kMaxBandGain so that a low band
// keeps its peaks inside 8 bits. hz 0 passes everything as it is.
struct RingingBand {
  static constexpr double kQ = 2.5, kMaxBandGain = 4;
  double b0 = 1, b2 = 0, a1 = 0, a2 = 0, gain = 1;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  explicit RingingBand(int hz) {
    if (hz <= 0) return;
    const double w = 2 * kPi * hz / kDrumRate, alpha = std::sin(w) / (2 * kQ), a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
    // White noise keeps the share of its power the band's noise bandwidth
    // (pi / 2 of its width) holds of the whole half band.
    gain = std::min(kMaxBandGain, std::sqrt(kDrumRate * kQ / (kPi * hz)));
  }
  double next(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y * gain;
  }
};

// Snare: the kit's coloured noise, rung through its band when it has one,
// over a short tonal body (when the kit gives it one).
std::vector<int16_t> Snare(const Kit& kit) {
  ColouredNoise noise(kit.snare);
  RingingBand band(kit.snareBand);
  std::vector<int16_t> pcm;
  const int frames = kDrumRate * kit.snareLength / 1000;
  const double hissFall = kit.snareLength * 0.25e-3, bodyFall = kit.snareLength * 0.15e-3;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double body =
        kit.snareBody ? std::sin(2 * kPi * kit.snareBody * t) * std::exp(-t / bodyFall) * 0.45 : 0;
    const double hiss = band.next(noise.next()) * std::exp(-t / hissFall) * 0.6;
    pcm.push_back(Clip8(112 * (body + hiss)));
  }
  return pcm;
}

// Hats: noise through a one-step difference, which leaves the highs, or
// rung through the kit's hat band when it has one; with metal, six square
// partials at inharmonic ratios clang through it (the noise and the
// partials' one-step difference, so the metal stays high).
std::vector<int16_t> Hat(double seconds, double decay, int metal, int hatBand) {
  Noise noise;
  RingingBand band(hatBand);
  std::vector<int16_t> pcm;
  double last = 0, lastMetal = 0;
  const double m = metal / 100.0;
  constexpr double kPartialsHz[] = {1710, 2533, 2801, 3336, 4346, 4742};
  double phases[6] = {};
  const int frames = static_cast<int>(kDrumRate * seconds);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double n = noise.next();
    double clang = 0;
    for (int k = 0; k < 6 && m > 0; ++k) {
      phases[k] += kPartialsHz[k] / kDrumRate;
      clang += (phases[k] - std::floor(phases[k]) < 0.5 ? 1.0 : -1.0) / 6;
    }
    const double hiss = hatBand > 0 ? band.next(n) : n - last, ring = clang - lastMetal;
    pcm.push_back(Clip8(72 * ((1 - m) * hiss + m * (0.8 * ring + 0.35 * hiss)) * std::exp(-t / decay)));
    last = n;
    lastMetal = clang;
  }
  return pcm;
}

// Tom: a sine that starts half as high again as the kit's tom pitch and
// settles on it, with a soft stick click.
std::vector<int16_t> Tom(const Kit& kit) {
  Noise noise;
  std::vector<int16_t> pcm;
  double phase = 0;
  const int frames = kDrumRate * 38 / 100;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    phase += 2 * kPi * kit.toms * (1 + 0.5 * std::exp(-t / 0.04)) / kDrumRate;
    const double tone = std::sin(phase) * std::exp(-t / 0.13);
    const double click = noise.next() * std::exp(-t / 0.003) * 0.2;
    pcm.push_back(Clip8(116 * (tone + click)));
  }
  return pcm;
}

// Crash: bright noise (the step from one value to the next, as much of it
// as the kit's snare is bright, or rung through the kit's hat band when it
// has one, so that its cymbals share a colour) ring-modulated by a few
// square partials at clanging ratios, with a soft attack and a long fall. A
// kit with a longer open hat rings longer; its kick's pitch sets where the
// partials lie.
double CrashSeconds(const Kit& kit) { return 0.6 + 0.75e-3 * kit.openHat; }

std::vector<int16_t> Crash(const Kit& kit) {
  Noise noise;
  RingingBand band(kit.hatBand);
  std::vector<int16_t> pcm;
  const double seconds = CrashSeconds(kit);
  const int frames = static_cast<int>(kDrumRate * seconds);
  const double step = 0.55 + 0.45 * kit.snare / 100.0;
  const double base = 380 + 2.2 * kit.kick;
  const double ratios[] = {1.0, 1.48, 1.93, 2.61, 3.37};
  double phases[5] = {};
  double last = 0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double n = noise.next();
    double metal = 0;
    for (int k = 0; k < 5; ++k) {
      phases[k] += base * ratios[k] / kDrumRate;
      metal += phases[k] - std::floor(phases[k]) < 0.5 ? 1 : -1;
    }
    const double hiss = kit.hatBand > 0 ? band.next(n) : n - step * last;
    last = n;
    const double swell = 1 - std::exp(-t / 0.004);
    const double fall = std::exp(-t / (0.33 * seconds));
    pcm.push_back(Clip8(70 * swell * fall * (0.7 * hiss + 0.06 * metal * n + 0.05 * metal)));
  }
  return pcm;
}

// Two drums struck together, mixed at the level of the louder.
std::vector<int16_t> Together(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  std::vector<int16_t> pcm(std::max(a.size(), b.size()));
  for (size_t i = 0; i < pcm.size(); ++i) {
    const int x = (i < a.size() ? a[i] : 0) * 3 / 4 + (i < b.size() ? b[i] : 0) * 3 / 4;
    pcm[i] = static_cast<int16_t>(std::clamp(x, -127, 127));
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
    case Shape::Snap: *sustain = 4; return {{0, 64}, {1, 50}, {4, 30}, {10, 20}, {24, 14}, {30, 0}};
    case Shape::Bell: *sustain = -1; return {{0, 64}, {2, 48}, {8, 32}, {24, 18}, {56, 8}, {110, 2}, {160, 0}};
  }
  *sustain = -1;
  return {};
}

ChipInstrument MakeTone(const std::string& name, const Sound& sound, int pan) {
  ChipInstrument in;
  in.name = name;
  std::vector<double> wave;
  switch (sound.wave) {
    case Wave::Pulse12: in.pcm = Pulse(0.125); break;
    case Wave::Pulse25: in.pcm = Pulse(0.25); break;
    case Wave::Pulse50: in.pcm = Pulse(0.5); break;
    case Wave::Triangle:
      wave = Triangle();
      in.octave = 1;
      break;
    case Wave::Saw:
      wave = Saw();
      in.octave = 1;
      break;
    case Wave::Noise:
      in.pcm = Hat(0.05, 0.012, 0, 0);
      in.octave = 1;
      break;
    case Wave::Pulse: wave = FreePulse(sound.duty / 100.0); break;
    case Wave::Pwm: wave = WidthSweep(sound.duty / 100.0, sound.sweep); break;
    case Wave::Double: {
      const double duty = sound.duty / 100.0;
      wave = Beating(kCycleFrames, sound.detune, 0.5, [duty](double phase) { return PulseAt(phase, duty); });
      break;
    }
    case Wave::Fat:
      wave = Beating(kLongCycleFrames, sound.detune, 0.6, SawAt);
      in.octave = 1;
      break;
    case Wave::Sine:
      wave = Sine();
      in.octave = 1;
      break;
    case Wave::Fm:
      wave = Fm(sound.ratio, sound.bright);
      in.octave = 1;
      break;
    case Wave::Sync:
      wave = Sync(sound.ratio);
      in.octave = 1;
      break;
    case Wave::Sub:
      wave = Sub(sound.duty / 100.0);
      in.octave = 1;
      break;
  }
  // The fixed pulses are made as whole frames; soften them like the rest.
  if (!in.pcm.empty() && sound.wave != Wave::Noise && sound.bright < 100)
    wave.assign(in.pcm.begin(), in.pcm.end());
  // The fm tone's brightness is its index, already in the wave.
  if (!wave.empty()) in.pcm = Clip8(sound.wave == Wave::Fm ? wave : Soften(wave, sound.bright));
  in.loop = sound.wave != Wave::Noise;
  in.pan = pan;
  in.envelope = ShapePoints(sound.shape, &in.sustain);
  in.fadeout = kFadeout;
  if (sound.vibrato) {
    in.vibratoDepth = 6;
    in.vibratoSpeed = 10;
    in.vibratoSweep = sound.delay > 0 ? sound.delay : kDefaultVibratoDelay;
  }
  return in;
}

namespace {

constexpr const char* kDrumNames[] = {"kick", "snare", "closed hat", "open hat", "tom", "crash", "kick and crash"};

std::vector<int16_t> DrumSample(Drum drum, const Kit& kit) {
  switch (drum) {
    case Drum::Kick: return Kick(kit);
    case Drum::Snare: return Snare(kit);
    case Drum::ClosedHat: return Hat(kit.hat / 1000.0, kit.hat * 0.24e-3, kit.metal, kit.hatBand);
    case Drum::OpenHat: return Hat(kit.openHat / 1000.0, kit.openHat * 0.32e-3, kit.metal, kit.hatBand);
    case Drum::Tom: return Tom(kit);
    case Drum::Crash: return Crash(kit);
    case Drum::KickCrash: return Together(Kick(kit), Crash(kit));
  }
  return {};
}

}  // namespace

ChipInstrument MakeDrum(Drum drum, const Kit& kit, int pan) {
  ChipInstrument in;
  in.octave = 1;  // made at kDrumRate, played at middle C
  in.pan = pan;
  in.name = kDrumNames[static_cast<int>(drum)];
  in.pcm = DrumSample(drum, kit);
  return in;
}
