#include "tools/music/score/translation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kXmMiddleC = 49;  // C-4
constexpr int kItMiddleC = 60;  // C-5
constexpr int kBaseRate = 8363;
// Impulse Tracker's mix volume: with it the two formats come out about
// equally loud in the sound library.
constexpr uint8_t kItMixVolume = 48;
constexpr int kItGlobalVolume = 128;
constexpr int kItMaxVolume = 128;   // of the header's global and mix volumes
constexpr int kMaxNoteVolume = 64;  // both formats' volume column
constexpr int kXmSampleScale = 256;  // an 8-bit value in 16 bits

// The score's loudest sample value, in 8-bit units.
int PeakValue(const Score& score) {
  int peak = 1;
  for (const ChipInstrument& in : score.instruments)
    for (int16_t v : in.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// How the Extended Module carries a gain: the samples take all they can
// without clipping and the note volumes the rest.
struct XmGain {
  double sample = 1, volume = 1;
};

XmGain SplitXmGain(const Score& score) {
  XmGain g;
  const double room = 32767.0 / (kXmSampleScale * PeakValue(score));
  g.sample = std::min(score.gain, room);
  g.volume = score.gain / g.sample;
  return g;
}

int ScaledVolume(int volume, double scale) {
  return std::min(kMaxNoteVolume, static_cast<int>(std::lround(volume * scale)));
}

// The header's global and mix volumes whose product is nearest the gain
// times the unmastered pair's.
void ItVolumes(double gain, uint8_t* global, uint8_t* mix) {
  const double want = gain * kItGlobalVolume * kItMixVolume;
  double best = 1e18;
  for (int m = 1; m <= kItMaxVolume; ++m) {
    const int g = std::clamp(static_cast<int>(std::lround(want / m)), 1, kItMaxVolume);
    const double miss = std::fabs(g * m - want);
    if (miss < best) {
      best = miss;
      *global = static_cast<uint8_t>(g);
      *mix = static_cast<uint8_t>(m);
    }
  }
}

// Folds a pitch by octaves into [low, high].
int Fold(int pitch, int low, int high) {
  while (pitch < low) pitch += 12;
  while (pitch > high) pitch -= 12;
  return pitch;
}

void XmEffect(const ScoreCell& c, XmCell* x) {
  switch (c.fx) {
    case Fx::None: return;
    case Fx::Arpeggio: x->effect = 0x0; break;
    case Fx::PortaUp: x->effect = 0x1; break;
    case Fx::PortaDown: x->effect = 0x2; break;
    case Fx::TonePorta: x->effect = 0x3; break;
    case Fx::Vibrato: x->effect = 0x4; break;
    case Fx::VolumeSlide: x->effect = 0xA; break;
    case Fx::NoteCut:
    case Fx::NoteDelay:
      x->effect = 0xE;
      x->param = static_cast<uint8_t>((c.fx == Fx::NoteCut ? 0xC0 : 0xD0) | (c.param & 0x0F));
      return;
    case Fx::Retrigger:
      x->effect = 0xE;
      x->param = static_cast<uint8_t>(0x90 | (c.param & 0x0F));
      return;
    case Fx::PanSlide: x->effect = 'P' - 'A' + 10; break;
    case Fx::SampleOffset: x->effect = 0x9; break;
  }
  x->param = c.param;
}

// Impulse Tracker counts effects from A = 1; its vibrato is twice as fine, so
// the depth doubles; a slide's nibble of 15 would make it a fine slide.
void ItEffect(const ScoreCell& c, ItCell* x) {
  uint8_t p = c.param;
  switch (c.fx) {
    case Fx::None: return;
    case Fx::Arpeggio: x->effect = 'J' - '@'; break;
    case Fx::PortaUp: x->effect = 'F' - '@'; break;
    case Fx::PortaDown: x->effect = 'E' - '@'; break;
    case Fx::TonePorta: x->effect = 'G' - '@'; break;
    case Fx::Vibrato:
      x->effect = 'H' - '@';
      p = static_cast<uint8_t>((p & 0xF0) | std::min(15, 2 * (p & 0x0F)));
      break;
    case Fx::VolumeSlide:
      x->effect = 'D' - '@';
      p = static_cast<uint8_t>(std::min(14, p >> 4) << 4 | std::min(14, p & 0x0F));
      break;
    case Fx::NoteCut:
    case Fx::NoteDelay:
      x->effect = 'S' - '@';
      p = static_cast<uint8_t>((c.fx == Fx::NoteCut ? 0xC0 : 0xD0) | (p & 0x0F));
      break;
    case Fx::Retrigger:
      x->effect = 'Q' - '@';
      p &= 0x0F;
      break;
    case Fx::PanSlide:
      // Its nibbles the other way round: P0x slides right, Px0 left; a
      // nibble of 15 would make it a fine slide.
      x->effect = 'P' - '@';
      p = static_cast<uint8_t>(std::min(14, p & 0x0F) << 4 | std::min(14, p >> 4));
      break;
    case Fx::SampleOffset: x->effect = 'O' - '@'; break;
  }
  x->param = p;
}

XmInstrument XmFrom(const ChipInstrument& in, const XmGain& gain) {
  XmInstrument x;
  x.name = in.name;
  XmSample s;
  s.name = in.name;
  s.sixteenBit = true;
  for (int16_t v : in.pcm)
    s.pcm.push_back(
        static_cast<int16_t>(std::clamp<long>(std::lround(v * kXmSampleScale * gain.sample), -32768, 32767)));
  s.loopType = in.loop ? 1 : 0;
  s.loopStart = 0;
  s.loopLength = in.loop ? static_cast<uint32_t>(in.pcm.size()) : 0;
  s.volume = static_cast<uint8_t>(ScaledVolume(in.volume, gain.volume));
  s.panning = static_cast<uint8_t>(in.pan);
  s.relativeNote = static_cast<int8_t>(12 * in.octave);
  x.samples.push_back(s);
  for (const EnvelopePoint& p : in.envelope) x.volumeEnvelope.points.push_back({p.tick, p.value});
  if (!in.envelope.empty()) {
    x.volumeEnvelope.flags = 1;
    if (in.sustain >= 0) {
      x.volumeEnvelope.flags |= 2;
      x.volumeEnvelope.sustain = static_cast<uint8_t>(in.sustain);
    }
  }
  x.fadeout = static_cast<uint16_t>(in.fadeout);
  x.vibratoDepth = static_cast<uint8_t>(in.vibratoDepth);
  x.vibratoRate = static_cast<uint8_t>(in.vibratoSpeed);
  x.vibratoSweep = static_cast<uint8_t>(in.vibratoSweep);
  return x;
}

// The sweep counts ticks until the full depth; Impulse Tracker's rate is how
// much of it each tick adds.
uint8_t ItVibratoRate(int sweep) {
  return static_cast<uint8_t>(sweep <= 0 ? 64 : std::clamp(256 / sweep, 1, 64));
}

// Impulse Tracker has no restart position: the last row of the last order
// jumps back, in a pattern of its own so that no other order jumps.
void JumpBack(const Score& score, ItSong* song) {
  if (score.restart <= 0 || song->orders.empty()) return;
  const uint8_t last = song->orders.back();
  if (std::count(song->orders.begin(), song->orders.end(), last) > 1) {
    song->patterns.push_back(song->patterns[last]);
    song->orders.back() = static_cast<uint8_t>(song->patterns.size() - 1);
  }
  ItPattern& p = song->patterns[song->orders.back()];
  const size_t row = static_cast<size_t>(p.rows - 1) * song->channels;
  int channel = song->channels - 1;  // every channel busy: the last gives up its effect
  for (int ch = song->channels - 1; ch >= 0; --ch)
    if (p.cells[row + ch].effect == 0) channel = ch;
  p.cells[row + channel].effect = 'B' - '@';
  p.cells[row + channel].param = static_cast<uint8_t>(score.restart);
}

}  // namespace

double ExactGainLimit(const Score& score, bool it) {
  if (it) return static_cast<double>(kItMaxVolume * kItMaxVolume) / (kItGlobalVolume * kItMixVolume);
  // A note without a volume of its own plays at its instrument's.
  int loudest = 1;
  for (const ScorePattern& p : score.patterns)
    for (const ScoreCell& c : p.cells) {
      loudest = std::max(loudest, c.volume);
      if (c.instrument > 0 && c.volume == kNoVolume &&
          static_cast<size_t>(c.instrument) <= score.instruments.size())
        loudest = std::max(loudest, score.instruments[c.instrument - 1].volume);
    }
  return 32767.0 / (kXmSampleScale * PeakValue(score)) * kMaxNoteVolume / loudest;
}

double AppliedGain(const Score& score, bool it) {
  if (!it) return score.gain;
  uint8_t global = 0, mix = 0;
  ItVolumes(score.gain, &global, &mix);
  return static_cast<double>(global * mix) / (kItGlobalVolume * kItMixVolume);
}

XmSong MakeXmSong(const Score& score) {
  const XmGain gain = SplitXmGain(score);
  XmSong song;
  song.name = score.name;
  song.restart = score.restart;
  song.channels = score.channels;
  song.speed = score.speed;
  song.bpm = score.bpm;
  for (int o : score.orders) song.orders.push_back(static_cast<uint8_t>(o));
  for (const ScorePattern& p : score.patterns) {
    XmPattern x;
    x.rows = p.rows;
    for (const ScoreCell& c : p.cells) {
      XmCell cell;
      if (c.note == kKeyOff)
        cell.note = kXmNoteOff;
      else if (c.note >= 0)
        cell.note = static_cast<uint8_t>(Fold(c.note - 60 + kXmMiddleC, 1, 96));
      cell.instrument = static_cast<uint8_t>(c.instrument);
      if (c.volume >= 0) cell.volume = static_cast<uint8_t>(0x10 + ScaledVolume(c.volume, gain.volume));
      XmEffect(c, &cell);
      x.cells.push_back(cell);
    }
    song.patterns.push_back(x);
  }
  for (const ChipInstrument& in : score.instruments) song.instruments.push_back(XmFrom(in, gain));
  return song;
}

ItSong MakeItSong(const Score& score) {
  ItSong song;
  song.name = score.name;
  song.channels = score.channels;
  song.speed = score.speed;
  song.tempo = score.bpm;
  song.rowsPerBeat = score.rowsPerBeat;
  song.rowsPerMeasure = score.rowsPerBar;
  ItVolumes(score.gain, &song.globalVolume, &song.mixVolume);
  for (int pan : score.pan) song.channelPan.push_back(static_cast<uint8_t>(std::min(64, (pan + 2) / 4)));
  for (int o : score.orders) song.orders.push_back(static_cast<uint8_t>(o));
  for (const ScorePattern& p : score.patterns) {
    ItPattern x;
    x.rows = p.rows;
    for (const ScoreCell& c : p.cells) {
      ItCell cell;
      if (c.note == kKeyOff)
        cell.note = kItNoteOff;
      else if (c.note >= 0)
        cell.note = static_cast<uint8_t>(Fold(c.note - 60 + kItMiddleC, 0, 119) + 1);
      cell.instrument = static_cast<uint8_t>(c.instrument);
      if (c.volume >= 0) cell.volume = static_cast<uint8_t>(std::min(c.volume, 64));
      ItEffect(c, &cell);
      x.cells.push_back(cell);
    }
    song.patterns.push_back(x);
  }
  JumpBack(score, &song);
  // One sample per instrument, played by every note.
  for (size_t i = 0; i < score.instruments.size(); ++i) {
    const ChipInstrument& in = score.instruments[i];
    ItInstrument x;
    x.name = in.name;
    x.fadeout = static_cast<uint16_t>(std::min(256, in.fadeout / 32));
    for (uint8_t& k : x.keyboard) k = static_cast<uint8_t>(i + 1);
    for (const EnvelopePoint& p : in.envelope)
      x.volumeEnvelope.nodes.push_back({static_cast<int8_t>(p.value), p.tick});
    if (!in.envelope.empty()) {
      x.volumeEnvelope.flags = 1;
      if (in.sustain >= 0) {
        x.volumeEnvelope.flags |= 4;
        x.volumeEnvelope.sustainStart = x.volumeEnvelope.sustainEnd = static_cast<uint8_t>(in.sustain);
      }
    }
    song.instruments.push_back(x);

    ItSample s;
    s.name = in.name;
    s.pcm = in.pcm;
    s.loop = in.loop;
    s.loopStart = 0;
    s.loopEnd = in.loop ? static_cast<uint32_t>(in.pcm.size()) : 0;
    s.c5Speed = static_cast<uint32_t>(kBaseRate) << in.octave;
    s.volume = static_cast<uint8_t>(in.volume);
    s.pan = std::min(64, (in.pan + 2) / 4);  // as the Extended Module's sample pans it
    s.vibratoSpeed = static_cast<uint8_t>(std::min(64, in.vibratoSpeed));
    s.vibratoDepth = static_cast<uint8_t>(std::min(64, 2 * in.vibratoDepth));
    s.vibratoRate = in.vibratoDepth ? ItVibratoRate(in.vibratoSweep) : 0;
    song.samples.push_back(s);
  }
  return song;
}

std::vector<uint8_t> ScoreToXm(const Score& score) { return WriteXm(MakeXmSong(score)); }
std::vector<uint8_t> ScoreToIt(const Score& score) { return WriteIt(MakeItSong(score)); }
