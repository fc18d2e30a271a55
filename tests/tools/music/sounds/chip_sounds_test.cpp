// The synthesised instruments: the pwm sample's width moves, the detuned
// voices beat once a loop, the brightness softens, and the kits differ in
// kick, snare, hats, crash and toms, and ring their noise where they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/music/sounds/chip_sounds.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Sound Tone(Wave wave, int duty, int sweep, int detune, int bright = 100) {
  Sound s;
  s.wave = wave;
  s.shape = Shape::Hold;
  s.duty = duty;
  s.sweep = sweep;
  s.detune = detune;
  s.delay = 0;
  s.bright = bright;
  return s;
}

// The share of a cycle's frames above zero.
double HighShare(const std::vector<int16_t>& pcm, size_t cycle) {
  int high = 0;
  for (size_t i = cycle * kCycleFrames; i < (cycle + 1) * kCycleFrames; ++i) high += pcm[i] > 0;
  return static_cast<double>(high) / kCycleFrames;
}

TEST(MusicSounds, PwmWidthGoesOutToASquareAndBackOverTheLoop) {
  const struct { int duty, sweep; } cases[] = {{8, 8}, {12, 16}, {20, 32}, {5, 64}, {10, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE("duty " + std::to_string(c.duty) + " sweep " + std::to_string(c.sweep));
    const ChipInstrument in = MakeTone("lead", Tone(Wave::Pwm, c.duty, c.sweep, 0), 128);
    ASSERT_EQ(in.pcm.size(), static_cast<size_t>(kCycleFrames * c.sweep));
    EXPECT_TRUE(in.loop);
    const size_t half = static_cast<size_t>(c.sweep) / 2;
    const double tolerance = 1.5 / kCycleFrames;  // an edge frame may fall either way
    EXPECT_NEAR(HighShare(in.pcm, 0), c.duty / 100.0, tolerance);
    EXPECT_NEAR(HighShare(in.pcm, half), 0.5, tolerance + 0.5 / c.sweep);
    for (size_t cycle = 1; cycle <= half; ++cycle)
      EXPECT_GE(HighShare(in.pcm, cycle) + tolerance, HighShare(in.pcm, cycle - 1)) << "cycle " << cycle;
    EXPECT_NEAR(HighShare(in.pcm, static_cast<size_t>(c.sweep) - 1), HighShare(in.pcm, 1), tolerance)
        << "the width comes back the way it went";
  }
}

// The envelope of |x| over a loop: the root mean square of every cycle.
std::vector<double> CycleLevels(const std::vector<int16_t>& pcm, int cycle) {
  std::vector<double> levels;
  for (size_t at = 0; at + cycle <= pcm.size(); at += cycle) {
    double sum = 0;
    for (size_t i = at; i < at + cycle; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    levels.push_back(std::sqrt(sum / cycle));
  }
  return levels;
}

TEST(MusicSounds, DetunedVoicesBeatOnceOverTheirLoop) {
  const struct {
    Wave wave;
    int duty, detune;
    int cycle;          // frames of one cycle
    double deepestDip;  // the quietest cycle against the loudest, at most
  } cases[] = {
      {Wave::Double, 50, 6, kCycleFrames, 0.15},  {Wave::Double, 50, 12, kCycleFrames, 0.15},
      {Wave::Double, 40, 25, kCycleFrames, 0.6},  {Wave::Fat, 0, 8, kLongCycleFrames, 0.75},
      {Wave::Fat, 0, 20, kLongCycleFrames, 0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(WaveName(c.wave)) + " detune " + std::to_string(c.detune));
    const ChipInstrument in = MakeTone("lead", Tone(c.wave, c.duty, 0, c.detune), 128);
    // One voice gains a whole cycle on the other over the loop: n cycles
    // where (n + 1) / n is the detune's ratio.
    const double n = 1 / (std::pow(2.0, c.detune / 1200.0) - 1);
    EXPECT_NEAR(static_cast<double>(in.pcm.size()) / c.cycle, n + 0.5, 1.0);
    const std::vector<double> levels = CycleLevels(in.pcm, c.cycle);
    ASSERT_GT(levels.size(), 20u);
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LT(*low, c.deepestDip * *high) << "the voices cancel halfway round";
    const double where = static_cast<double>(low - levels.begin()) / levels.size();
    EXPECT_NEAR(where, 0.5, 0.1) << "one slow beat: loud at both ends of the loop, quiet in the middle";
    EXPECT_GT(levels.front(), 0.9 * *high);
    EXPECT_GT(levels.back(), 0.9 * *high);
    // Slow: from the start to the dip the level only falls (give or take
    // the rounding of edges to frames), so no quicker beat rides on it.
    const size_t dip = static_cast<size_t>(low - levels.begin());
    for (size_t i = 1; i <= dip; ++i) EXPECT_LE(levels[i], levels[i - 1] + 0.03 * *high) << "cycle " << i;
  }
}

// The power of the steps from frame to frame round the loop against the
// power of the frames: the share of the highs, the edge left.
double Roughness(const std::vector<int16_t>& pcm) {
  double steps = 0, power = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    const double d = pcm[i] - pcm[(i + 1) % pcm.size()];
    steps += d * d;
    power += static_cast<double>(pcm[i]) * pcm[i];
  }
  return steps / power;
}

TEST(MusicSounds, BrightnessSoftensEveryWaveformAndKeepsItsPeak) {
  const struct {
    Wave wave;
    int duty, sweep, detune;
  } cases[] = {{Wave::Pulse25, 0, 0, 0}, {Wave::Triangle, 0, 0, 0}, {Wave::Saw, 0, 0, 0},
               {Wave::Pulse, 30, 0, 0},  {Wave::Pwm, 10, 8, 0},     {Wave::Double, 40, 0, 15},
               {Wave::Fat, 0, 0, 15},    {Wave::Sync, 0, 0, 0},     {Wave::Sub, 30, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(WaveName(c.wave));
    double before = 0, asMade = 0, peakAsMade = 0;
    for (int bright : {100, 70, 40, 10}) {
      Sound sound = Tone(c.wave, c.duty, c.sweep, c.detune, bright);
      sound.ratio = 5;
      const ChipInstrument in = MakeTone("t", sound, 128);
      int peak = 0;
      for (int16_t v : in.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
      if (bright == 100) peakAsMade = peak;
      EXPECT_NEAR(peak, peakAsMade, 1.0) << "bright " << bright;
      const double rough = Roughness(in.pcm);
      if (bright < 100) {
        EXPECT_LT(rough, before) << "bright " << bright;
      } else {
        asMade = rough;
      }
      before = rough;
    }
    EXPECT_LT(before, 0.9 * asMade) << "the dullest keeps well under the highs of the waveform as made";
  }
}

TEST(MusicSounds, FixedWaveformsAndTheVibratoDelayKeepTheirMeaning) {
  // pulse25 is still a quarter cycle at the capped top and the rest below.
  const ChipInstrument pulse = MakeTone("lead", Tone(Wave::Pulse25, 0, 0, 0), 128);
  std::vector<int16_t> quarter(kCycleFrames, -40);
  std::fill(quarter.begin(), quarter.begin() + kCycleFrames / 4, 120);
  EXPECT_EQ(pulse.pcm, quarter);
  // A free pulse of 25 percent is the same cycle.
  EXPECT_EQ(MakeTone("lead", Tone(Wave::Pulse, 25, 0, 0), 128).pcm, quarter);
  EXPECT_EQ(pulse.vibratoDepth, 0);

  Sound shaking = Tone(Wave::Pulse50, 0, 0, 0);
  shaking.vibrato = true;
  shaking.delay = 72;
  const ChipInstrument late = MakeTone("lead", shaking, 128);
  EXPECT_GT(late.vibratoDepth, 0);
  EXPECT_EQ(late.vibratoSweep, 72);
}

// The power of each harmonic (1..16) of a one-cycle loop, as shares of the whole.
std::vector<double> Harmonics(const std::vector<int16_t>& cycle) {
  std::vector<double> power(17, 0.0);
  double total = 0;
  for (size_t k = 1; k <= 16; ++k) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < cycle.size(); ++i)
      sum += static_cast<double>(cycle[i]) * std::polar(1.0, -2 * kPi * k * i / cycle.size());
    power[k] = std::norm(sum);
    total += power[k];
  }
  for (double& p : power) p /= total;
  return power;
}

Sound Shaped(Wave wave, int bright, int ratio, int duty = 0) {
  Sound s = Tone(wave, duty, 0, 0, bright);
  s.ratio = ratio;
  return s;
}

TEST(MusicSounds, SineFmSyncAndSubHaveTheirOwnPartials) {
  const std::vector<int16_t> sine = MakeTone("t", Shaped(Wave::Sine, 100, 0), 128).pcm;
  ASSERT_EQ(sine.size(), static_cast<size_t>(kLongCycleFrames));
  EXPECT_GT(Harmonics(sine)[1], 0.999);

  // fm: nothing but the sine when the modulator rests, partials spreading
  // as it shakes harder; a modulator two partials up leaves the even ones out.
  EXPECT_GT(Harmonics(MakeTone("t", Shaped(Wave::Fm, 0, 3), 128).pcm)[1], 0.999);
  const std::vector<double> soft = Harmonics(MakeTone("t", Shaped(Wave::Fm, 30, 2), 128).pcm);
  const std::vector<double> hard = Harmonics(MakeTone("t", Shaped(Wave::Fm, 80, 2), 128).pcm);
  EXPECT_LT(hard[1], soft[1]);
  EXPECT_LT(soft[1], 0.95);
  for (const std::vector<double>* h : {&soft, &hard})
    for (int k : {2, 4, 6}) EXPECT_LT((*h)[k], 1e-3) << "harmonic " << k;
  EXPECT_GT(Harmonics(MakeTone("t", Shaped(Wave::Fm, 80, 1), 128).pcm)[2], 0.01);

  // sync: the further the synced saw climbs, the more of it lies high.
  auto highShare = [](const std::vector<double>& h) {
    double high = 0;
    for (size_t k = 4; k < h.size(); ++k) high += h[k];
    return high;
  };
  EXPECT_LT(highShare(Harmonics(MakeTone("t", Shaped(Wave::Sync, 100, 1), 128).pcm)),
            highShare(Harmonics(MakeTone("t", Shaped(Wave::Sync, 100, 6), 128).pcm)));

  // sub: the square an octave down carries the fundamental, the pulse the
  // octave above it.
  const std::vector<double> sub = Harmonics(MakeTone("t", Shaped(Wave::Sub, 100, 0, 25), 128).pcm);
  EXPECT_GT(sub[1], sub[2]);
  EXPECT_GT(sub[2], sub[4]);
  EXPECT_GT(sub[2], 0.1);
}

TEST(MusicSounds, TheBellEnvelopeFallsWithoutHolding) {
  int sustain = 0;
  const std::vector<EnvelopePoint> bell = ShapePoints(Shape::Bell, &sustain);
  EXPECT_EQ(sustain, -1);
  ASSERT_GE(bell.size(), 3u);
  EXPECT_EQ(bell.front().value, 64);
  EXPECT_EQ(bell.back().value, 0);
  EXPECT_GT(bell.back().tick, 100) << "a long ring";
  for (size_t i = 1; i < bell.size(); ++i) {
    EXPECT_GT(bell[i].tick, bell[i - 1].tick);
    EXPECT_LT(bell[i].value, bell[i - 1].value);
  }
}

// The frequency of a drum from the first half cycle that starts after
// `from` seconds: the time between two zero crossings.
double HalfCycleHz(const std::vector<int16_t>& pcm, double from) {
  double crossings[2] = {};
  int found = 0;
  for (size_t i = static_cast<size_t>(from * kDrumRate) + 1; i < pcm.size() && found < 2; ++i)
    if ((pcm[i - 1] < 0) != (pcm[i] < 0)) {
      const double a = pcm[i - 1], b = pcm[i];
      crossings[found++] = i - 1 + a / (a - b);
    }
  return found < 2 ? 0 : kDrumRate / (2 * (crossings[1] - crossings[0]));
}

// The frequency of a drum over [from, to) seconds, from its zero crossings.
double CrossingHz(const std::vector<int16_t>& pcm, double from, double to) {
  const size_t a = static_cast<size_t>(from * kDrumRate), b = std::min(pcm.size(), size_t(to * kDrumRate));
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  return crossings / 2.0 / (static_cast<double>(b - a) / kDrumRate);
}

// The spectrum's centre of mass in Hz over the first 2048 frames.
double Centroid(const std::vector<int16_t>& pcm) {
  const size_t n = std::min<size_t>(2048, pcm.size());
  double weighted = 0, total = 0;
  for (size_t k = 1; k < n / 2; ++k) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(pcm[i]) * std::polar(1.0, -2 * kPi * k * i / n);
    weighted += std::abs(sum) * k * kDrumRate / n;
    total += std::abs(sum);
  }
  return weighted / total;
}

// The power of the first 2048 frames' bins from bin `from` to the half
// band, each smoothed with its neighbours (bin k of the result is bin
// from + 1 + k), with the bin's width in Hz.
std::vector<double> SmoothBins(const std::vector<int16_t>& pcm, size_t from, double* binHz) {
  const size_t n = std::min<size_t>(2048, pcm.size());
  *binHz = static_cast<double>(kDrumRate) / n;
  std::vector<double> bins;
  for (size_t k = from; k < n / 2; ++k) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(pcm[i]) * std::polar(1.0, -2 * kPi * k * i / n);
    bins.push_back(std::norm(sum));
  }
  std::vector<double> smooth;
  for (size_t k = 1; k + 1 < bins.size(); ++k) smooth.push_back((bins[k - 1] + bins[k] + bins[k + 1]) / 3);
  return smooth;
}

// The loudest 20-Hz stretch of the spectrum (first 2048 frames, 1 to 8 kHz)
// over the mean stretch.
double Peakiness(const std::vector<int16_t>& pcm) {
  double binHz = 0;
  const std::vector<double> smooth = SmoothBins(pcm, std::min<size_t>(2048, pcm.size()) / 16, &binHz);
  double mean = 0;
  for (double b : smooth) mean += b / smooth.size();
  return *std::max_element(smooth.begin(), smooth.end()) / mean;
}

// Where the spectrum is loudest, in Hz (first 2048 frames, above 100 Hz).
double LoudestHz(const std::vector<int16_t>& pcm) {
  double binHz = 0;
  const size_t from = static_cast<size_t>(100 / (static_cast<double>(kDrumRate) / std::min<size_t>(2048, pcm.size())));
  const std::vector<double> smooth = SmoothBins(pcm, from, &binHz);
  return (from + 1 + (std::max_element(smooth.begin(), smooth.end()) - smooth.begin())) * binHz;
}

double Rms(const std::vector<int16_t>& pcm) {
  double sum = 0;
  for (int16_t v : pcm) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / pcm.size());
}

// Where in time the sample's energy sits, in seconds.
double EnergyCentre(const std::vector<int16_t>& pcm) {
  double weighted = 0, total = 0;
  for (size_t i = 0; i < pcm.size(); ++i) {
    weighted += static_cast<double>(pcm[i]) * pcm[i] * i;
    total += static_cast<double>(pcm[i]) * pcm[i];
  }
  return weighted / total / kDrumRate;
}

const Kit& Named(const std::string& name) {
  for (const auto& k : NamedKits())
    if (k.first == name) return k.second;
  static const Kit none;
  return none;
}

TEST(MusicSounds, KitsDifferInKickSnareAndHats) {
  const std::vector<std::pair<std::string, Kit>>& kits = NamedKits();
  ASSERT_GE(kits.size(), 5u);
  std::set<std::vector<int16_t>> kicks, snares, hats, crashes;
  for (const auto& [name, kit] : kits) {
    SCOPED_TRACE(name);
    const std::vector<int16_t> kick = MakeDrum(Drum::Kick, kit, 128).pcm;
    EXPECT_EQ(kick.size(), static_cast<size_t>(kDrumRate * kit.kickLength / 1000));
    // The kick starts near its pitch (once its click has died) and falls to
    // kicklow, sooner for a shorter kick.
    const double early = HalfCycleHz(kick, 0.004), late = HalfCycleHz(kick, kit.kickLength * 0.4e-3);
    EXPECT_GT(early, 0.6 * kit.kick);
    EXPECT_LT(early, kit.kick);
    EXPECT_LT(late, 0.8 * early);
    EXPECT_NEAR(late, 1.1 * kit.kickLow, 0.25 * kit.kickLow);
    const std::vector<int16_t> closed = MakeDrum(Drum::ClosedHat, kit, 128).pcm;
    const std::vector<int16_t> open = MakeDrum(Drum::OpenHat, kit, 128).pcm;
    EXPECT_EQ(closed.size(), static_cast<size_t>(kDrumRate * kit.hat / 1000.0));
    EXPECT_LT(EnergyCentre(closed), EnergyCentre(open));
    kicks.insert(kick);
    snares.insert(MakeDrum(Drum::Snare, kit, 128).pcm);
    hats.insert(closed);
    // The crash rings on long after the open hat, bright; struck with the
    // kick, it takes the kick's body under it.
    const std::vector<int16_t> crash = MakeDrum(Drum::Crash, kit, 128).pcm;
    EXPECT_GT(crash.size(), 3 * open.size() / 2);
    EXPECT_GT(crash.size(), static_cast<size_t>(kDrumRate / 2));
    EXPECT_GT(Centroid(crash), 3500);
    EXPECT_GT(EnergyCentre(crash), EnergyCentre(open));
    const std::vector<int16_t> both = MakeDrum(Drum::KickCrash, kit, 128).pcm;
    EXPECT_EQ(both.size(), crash.size());
    EXPECT_LT(Centroid(both), Centroid(crash));
    crashes.insert(crash);
  }
  EXPECT_EQ(crashes.size(), kits.size());
  EXPECT_EQ(kicks.size(), kits.size());
  EXPECT_EQ(snares.size(), kits.size());
  EXPECT_EQ(hats.size(), kits.size());
  // The dark and the bright kit's snares, and hats that ring longer.
  EXPECT_LT(Centroid(MakeDrum(Drum::Snare, Named("hush"), 128).pcm),
            0.6 * Centroid(MakeDrum(Drum::Snare, Named("snap"), 128).pcm));
  EXPECT_LT(Centroid(MakeDrum(Drum::Crash, Named("hush"), 128).pcm),
            Centroid(MakeDrum(Drum::Crash, Named("snap"), 128).pcm));
  EXPECT_LT(EnergyCentre(MakeDrum(Drum::OpenHat, Named("snap"), 128).pcm),
            EnergyCentre(MakeDrum(Drum::OpenHat, Named("tape"), 128).pcm));
  // Metal clangs at a few partials where plain hats hiss evenly: the
  // spectrum's loudest stretch stands far above its mean.
  EXPECT_GT(Peakiness(MakeDrum(Drum::OpenHat, Named("steel"), 128).pcm),
            2 * Peakiness(MakeDrum(Drum::OpenHat, Named("tape"), 128).pcm));
}

TEST(MusicSounds, SnareColourAndBodyMoveItsSpectrum) {
  Kit kit = Named("tin");
  kit.snareBody = 0;
  double before = 0;
  for (int colour : {0, 25, 50, 75, 100}) {
    kit.snare = colour;
    const double centroid = Centroid(MakeDrum(Drum::Snare, kit, 128).pcm);
    EXPECT_GT(centroid, before + 200) << "colour " << colour;
    before = centroid;
  }
  kit.snare = 50;
  const double noiseOnly = Centroid(MakeDrum(Drum::Snare, kit, 128).pcm);
  kit.snareBody = 160;
  EXPECT_LT(Centroid(MakeDrum(Drum::Snare, kit, 128).pcm), noiseOnly) << "a tonal body pulls it down";
}

// A kit's bands ring the snare's noise and the hats' where it sets them
// (within half the band's width: one stretch of noise peaks anywhere in
// it), a snare's band from 1 kHz up keeps it about as loud as its plain
// noise, and the crash's colour follows the hats'.
TEST(MusicSounds, BandsRingTheNoiseWhereTheKitSetsThem) {
  Kit kit = Named("tin");
  kit.snareBody = 0;
  const double plain = Rms(MakeDrum(Drum::Snare, kit, 128).pcm);
  for (int hz : {300, 1000, 2500, 4000}) {
    SCOPED_TRACE(hz);
    kit.snareBand = hz;
    const std::vector<int16_t> snare = MakeDrum(Drum::Snare, kit, 128).pcm;
    EXPECT_NEAR(LoudestHz(snare), hz, 0.2 * hz);
    if (hz >= 1000) {
      EXPECT_NEAR(Rms(snare), plain, 0.5 * plain);
    }
  }
  double crashBefore = 0;
  for (int hz : {2000, 4500, 7000}) {
    SCOPED_TRACE(hz);
    kit.hatBand = hz;
    EXPECT_NEAR(LoudestHz(MakeDrum(Drum::ClosedHat, kit, 128).pcm), hz, 0.2 * hz);
    EXPECT_NEAR(LoudestHz(MakeDrum(Drum::OpenHat, kit, 128).pcm), hz, 0.2 * hz);
    const double crash = Centroid(MakeDrum(Drum::Crash, kit, 128).pcm);
    EXPECT_GT(crash, crashBefore + 300);
    crashBefore = crash;
  }
}

TEST(MusicSounds, TomsSettleOnTheKitsPitch) {
  for (int hz : {75, 110, 170, 300}) {
    Kit kit = Named("boom");
    kit.toms = hz;
    const std::vector<int16_t> tom = MakeDrum(Drum::Tom, kit, 128).pcm;
    EXPECT_NEAR(CrossingHz(tom, 0.15, 0.3), hz, 0.06 * hz) << hz;
    EXPECT_GT(CrossingHz(tom, 0, 0.02), 1.15 * hz) << hz << ": the stick starts it higher";
  }
}

}  // namespace
