/*
 * Judges instruments by ear, in two ways. ListenTo builds a one-note module with OneNoteModule,
 * renders it and pools its spectrogram into a coarse print, which SoundDistance compares.
 * SampleSpectrum works on the sample data alone and gives a normalised band spectrum, which
 * SamplesAlike correlates. HearInstruments fills the same ModuleInstrument records from
 * libopenmpt's output, so its results can go down either path.
 */
#include "tools/music/report/instrument_sound.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <cmath>

#include "tools/music/audio/rendering.h"
#include "tools/music/modules/xm_writer.h"
#include "tools/music/report/spectrogram.h"

namespace {

// Speed 6 at 125 BPM: a row lasts 0.12 s. Five rows held, five released.
constexpr int kHeldRows = 5, kRows = 10;
// Pattern cells count notes from 1, so this is one more than the index of the same note in a
// sample map.
constexpr int kMiddleC = 49;  // the Extended Module's C-4
constexpr double kLowestBandHz = 50;
// The end of each stretch in seconds; the last one is also how much ListenTo renders. They must
// stay in ascending order for the binary search there.
constexpr double kStretchEnds[kPrintStretches] = {0.15, 0.6, 0.9, 1.2};
constexpr int kWindow = 2048, kHop = 512;

// Keeps at most 12 points, the format's limit, and caps values at 64. Flag 1 switches the envelope
// on and flag 2 the sustain, which is set only when its node is among the points kept.
XmEnvelope EnvelopeOf(const ModuleInstrument& in) {
  XmEnvelope e;
  if (!in.envelopeOn) return e;
  for (size_t i = 0; i < in.envelope.size() && i < 12; ++i)
    e.points.push_back({in.envelope[i].tick, std::min<uint16_t>(in.envelope[i].value, 64)});
  e.flags = 1;
  if (in.sustain >= 0 && in.sustain < static_cast<int>(e.points.size())) {
    e.flags |= 2;
    e.sustain = static_cast<uint8_t>(in.sustain);
  }
  return e;
}

}  // namespace

std::vector<uint8_t> OneNoteModule(const ModuleInstrument& in) {
  if (in.pcm.empty()) return {};
  XmSample sample;
  sample.pcm = in.pcm;
  sample.sixteenBit = in.sixteenBit;
  // A loop that is empty or reaches past the data is left out, and the sample then plays once.
  if (in.loop && in.loopEnd > in.loopStart && in.loopEnd <= in.pcm.size()) {
    sample.loopType = 1;
    sample.loopStart = in.loopStart;
    sample.loopLength = in.loopEnd - in.loopStart;
  }
  sample.volume = static_cast<uint8_t>(std::clamp(in.volume, 0, 64));
  // The rate at middle C as a transposition of 8363 Hz: whole semitones and
  // 128ths of one.
  const double semitones = 12 * std::log2(std::max(in.middleCRate, 1.0) / 8363);
  // Rounding to the nearest semitone keeps the remainder within half of one: 44100 Hz is 28.78
  // semitones above 8363 Hz, which gives relative note 29 and finetune -28. The floor of 1 Hz
  // above keeps the logarithm finite for a rate of 0.
  const long whole = std::lround(semitones);
  sample.relativeNote = static_cast<int8_t>(std::clamp(whole, -96L, 95L));
  sample.finetune = static_cast<int8_t>(std::clamp(std::lround((semitones - whole) * 128), -128L, 127L));
  XmInstrument instrument;
  instrument.samples = {sample};
  instrument.volumeEnvelope = EnvelopeOf(in);
  instrument.fadeout = static_cast<uint16_t>(std::clamp(in.fadeout, 0, 4095));

  XmPattern pattern;
  pattern.rows = kRows;
  pattern.cells.resize(kRows);
  pattern.cells[0].note = kMiddleC;
  pattern.cells[0].instrument = 1;
  pattern.cells[kHeldRows].note = kXmNoteOff;
  XmSong song;
  song.channels = 1;
  song.orders = {0};
  song.patterns = {pattern};
  song.instruments = {instrument};
  return WriteXm(song);
}

bool HearInstruments(const std::vector<uint8_t>& module, std::vector<ModuleInstrument>* out, std::string* error) {
  out->clear();
  auto load = [&]() {
    return openmpt_module_ext_create_from_memory(module.data(), module.size(), openmpt_log_func_silent, nullptr,
                                                 openmpt_error_func_ignore, nullptr,
                                                 nullptr, nullptr, nullptr);
  };
  openmpt_module_ext* probe = load();
  if (!probe) {
    *error = "libopenmpt cannot load the module";
    return false;
  }
  openmpt_module* mod = openmpt_module_ext_get_module(probe);
  const bool instruments = openmpt_module_get_num_instruments(mod) > 0;
  // A module without instruments plays its samples directly, so those are counted, named and
  // struck instead.
  const int count = instruments ? openmpt_module_get_num_instruments(mod) : openmpt_module_get_num_samples(mod);
  openmpt_module_ext_destroy(probe);
  for (int i = 0; i < count; ++i) {
    // A module of its own for each note, so that none rings into the next.
    openmpt_module_ext* ext = load();
    // If loading fails here, the list ends early but the call still returns true.
    if (!ext) break;
    openmpt_module* m = openmpt_module_ext_get_module(ext);
    openmpt_module_ext_interface_interactive interactive{};
    ModuleInstrument heard;
    const char* name =
        instruments ? openmpt_module_get_instrument_name(m, i) : openmpt_module_get_sample_name(m, i);
    heard.name = name ? name : "";
    openmpt_free_string(name);
    // The pcm is the rendered output, so played back at the render rate it sounds at the pitch
    // heard.
    heard.middleCRate = kRenderRate;
    heard.sixteenBit = true;
    if (openmpt_module_ext_get_interface(ext, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                         sizeof interactive)) {
      for (int ch = 0; ch < openmpt_module_get_num_channels(m); ++ch) interactive.set_channel_mute_status(ext, ch, 1);
      // Starts as silence, so a note that cannot be played, or output that ends early, leaves
      // zeros.
      std::vector<float> mono(kSampleFrames, 0.0f);
      if (interactive.play_note(ext, i, 60, 1.0, 0.0) >= 0)
        openmpt_module_read_float_mono(m, kRenderRate, mono.size(), mono.data());
      bool sounds = false;
      for (float v : mono) {
        heard.pcm.push_back(static_cast<int16_t>(std::clamp(std::lround(v * 32767.0f), -32768L, 32767L)));
        sounds = sounds || heard.pcm.back() != 0;
      }
      // All-zero output becomes an empty pcm, which the rest of the code takes as no sound.
      if (!sounds) heard.pcm.clear();
    }
    openmpt_module_ext_destroy(ext);
    out->push_back(heard);
  }
  return true;
}

SoundPrint ListenTo(const ModuleInstrument& instrument) {
  SoundPrint print;
  const std::vector<uint8_t> module = OneNoteModule(instrument);
  Rendering r;
  std::string error;
  if (module.empty() || !RenderModule(module, 0, kStretchEnds[kPrintStretches - 1], &r, &error)) return print;
  const Spectrogram s = ComputeSpectrogram(Downmix(r), r.rate, kWindow, kHop);

  std::vector<double> power(kPrintStretches * kPrintBands, 0.0);
  std::vector<int> columns(kPrintStretches, 0);
  for (size_t c = 0; c < s.columns(); ++c) {
    // A column is placed by the centre of its window. At 48000 Hz, column 12 lies at 0.149 s in
    // the first stretch and column 13 at 0.16 s in the second; a time equal to an end belongs to
    // the next stretch.
    const double middle = (static_cast<double>(c) * kHop + kWindow / 2.0) / s.rate;
    const int stretch = static_cast<int>(std::upper_bound(kStretchEnds, kStretchEnds + kPrintStretches, middle) - kStretchEnds);
    if (stretch >= kPrintStretches) continue;
    ++columns[stretch];
    const float* column = s.column(c);
    // Bin 0 is left out because its frequency of 0 has no logarithm.
    for (int b = 1; b < s.bins; ++b) {
      const double band = 3 * std::log2(b * s.binHz() / kLowestBandHz);
      // Tested before the cast, which rounds toward zero and would put values just below 0 into
      // band 0. As an example of the scale, 400 Hz is three octaves above 50 Hz and falls in band
      // 9.
      if (band < 0 || band >= kPrintBands) continue;
      power[stretch * kPrintBands + static_cast<int>(band)] += column[b];
    }
  }
  double loudest = 0;
  for (int i = 0; i < kPrintStretches * kPrintBands; ++i) {
    // Averaging by column count makes stretches of different lengths comparable; the minimum of 1
    // covers a stretch that got no column.
    power[i] /= std::max(1, columns[i / kPrintBands]);
    loudest = std::max(loudest, power[i]);
  }
  if (loudest <= 0) return print;
  // Levels are relative to the loudest cell, so overall loudness drops out: that cell is 0 dB, and
  // one with a hundredth of its power is -20 dB.
  for (double p : power)
    print.db.push_back(static_cast<float>(std::max(-kPrintFloorDb, p > 0 ? 10 * std::log10(p / loudest) : -kPrintFloorDb)));
  return print;
}

double SoundDistance(const SoundPrint& a, const SoundPrint& b) {
  if (a.db.empty() || b.db.empty()) return a.db.empty() && b.db.empty() ? 0 : kPrintFloorDb;
  // Cells where both lie on the floor say nothing about either sound.
  double sum = 0;
  int cells = 0;
  for (size_t i = 0; i < a.db.size() && i < b.db.size(); ++i) {
    if (a.db[i] <= -kPrintFloorDb && b.db[i] <= -kPrintFloorDb) continue;
    sum += (a.db[i] - b.db[i]) * (a.db[i] - b.db[i]);
    ++cells;
  }
  return cells ? std::sqrt(sum / cells) : 0;
}

std::vector<double> SampleSpectrum(const ModuleInstrument& in) {
  std::vector<float> frames;
  frames.reserve(kSampleFrames);
  const size_t loopStart = std::min<size_t>(in.loopStart, in.pcm.size());
  const size_t loopEnd = std::min<size_t>(in.loopEnd, in.pcm.size());
  const float full = in.sixteenBit ? 32768.0f : 128.0f;
  for (size_t i = 0; frames.size() < static_cast<size_t>(kSampleFrames); ++i) {
    size_t at = i;
    // With a loop from 100 to 300, position 350 reads frame 150. Frames behind the loop's end are
    // never reached.
    if (in.loop && loopEnd > loopStart && at >= loopEnd) at = loopStart + (at - loopEnd) % (loopEnd - loopStart);
    frames.push_back(at < in.pcm.size() ? in.pcm[at] / full : 0.0f);
  }
  std::vector<double> bands;
  ForEachSpectrum(frames, kSampleFrames, kSampleFrames, [&](size_t, const float* power) {
    // Bin spacing follows the rate at middle C, not a fixed one: 8363 Hz gives about 1.02 Hz per
    // bin, and nothing above 4181.5 Hz.
    const double binHz = in.middleCRate / kSampleFrames;
    constexpr double kLowHz = 30, kHighHz = 16000;
    // Comes to 55 bands, the last one only partly filled; 440 Hz falls in band 23.
    const int count = static_cast<int>(std::ceil(6 * std::log2(kHighHz / kLowHz)));
    bands.assign(static_cast<size_t>(count), 0.0);
    for (int k = 1; k <= kSampleFrames / 2; ++k) {
      const double hz = k * binHz;
      if (hz < kLowHz || hz >= kHighHz) continue;
      bands[static_cast<size_t>(std::min(count - 1, static_cast<int>(6 * std::log2(hz / kLowHz))))] +=
          std::sqrt(power[k]);
    }
  });
  double total = 0;
  for (double b : bands) total += b;
  if (total <= 0) return {};
  for (double& b : bands) b /= total;
  return bands;
}

bool SamplesAlike(const std::vector<double>& a, const std::vector<double>& b) {
  // Silent samples have empty spectra and match nothing, not even each other.
  if (a.empty() || a.size() != b.size()) return false;
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ma += a[i] / n;
    mb += b[i] / n;
  }
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  // A perfectly flat spectrum has no variance, so it is never alike and the division by zero is
  // avoided.
  return aa > 0 && bb > 0 && ab / std::sqrt(aa * bb) >= kAlikeCorrelation;
}
