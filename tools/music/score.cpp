/*
 * Translates one Score into the structures of two module formats. MakeXmSong and MakeItSong each
 * copy the song settings and orders, convert the patterns cell by cell, then convert the
 * instruments; pitches are folded into the format's range and effects recoded on the way.
 * ScoreToXm and ScoreToIt pass the result to the format's writer. Many values are narrowed to
 * bytes, so the score has to keep to its documented ranges.
 */
#include "tools/music/score.h"

#include <algorithm>

namespace {

constexpr int kXmMiddleC = 49;  // C-4
constexpr int kItMiddleC = 60;  // C-5
constexpr int kBaseRate = 8363;
// Impulse Tracker's mix volume: with it the two formats come out about
// equally loud in the sound library.
constexpr uint8_t kItMixVolume = 48;

// Folds a pitch by octaves into [low, high].
int Fold(int pitch, int low, int high) {
  while (pitch < low) pitch += 12;
  while (pitch > high) pitch -= 12;
  // Whole octaves keep the note's name: 100 folded into 1..96 becomes 88. The range must span at
  // least 12 pitches for the result to be sure to lie inside it.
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
      x->effect = 0xE;
      // The high nibble C selects the cut within effect E and the low one holds the tick, so tick
      // 3 gives 0xC3. Returning here keeps the plain copy below from overwriting it.
      x->param = static_cast<uint8_t>(0xC0 | (c.param & 0x0F));
      return;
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
      // The cap keeps the doubled depth out of the speed nibble: 0x46 becomes 0x4C, and 0x49
      // becomes 0x4F rather than carrying over.
      p = static_cast<uint8_t>((p & 0xF0) | std::min(15, 2 * (p & 0x0F)));
      break;
    case Fx::VolumeSlide:
      x->effect = 'D' - '@';
      p = static_cast<uint8_t>(std::min(14, p >> 4) << 4 | std::min(14, p & 0x0F));
      break;
    case Fx::NoteCut:
      x->effect = 'S' - '@';
      p = static_cast<uint8_t>(0xC0 | (p & 0x0F));
      break;
  }
  x->param = p;
}

XmInstrument XmFrom(const ChipInstrument& in) {
  XmInstrument x;
  x.name = in.name;
  XmSample s;
  s.name = in.name;
  s.pcm = in.pcm;
  s.loopType = in.loop ? 1 : 0;
  s.loopStart = 0;
  s.loopLength = in.loop ? static_cast<uint32_t>(in.pcm.size()) : 0;
  s.volume = static_cast<uint8_t>(in.volume);
  s.panning = static_cast<uint8_t>(in.pan);
  // An octave of 1 plays the sample 12 semitones higher, the same doubling that c5Speed gets by a
  // shift in MakeItSong.
  s.relativeNote = static_cast<int8_t>(12 * in.octave);
  x.samples.push_back(s);
  for (const EnvelopePoint& p : in.envelope) x.volumeEnvelope.points.push_back({p.tick, p.value});
  if (!in.envelope.empty()) {
    // Bit 1 turns the envelope on and bit 2 its sustain point; a negative sustain leaves the
    // second unset.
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
  // A sweep of 16 gives 16 and one of 300 divides to 0, which is raised to 1. Zero is caught
  // first, before it could divide.
  return static_cast<uint8_t>(sweep <= 0 ? 64 : std::clamp(256 / sweep, 1, 64));
}

}  // namespace

// A tick lasts 2.5 / bpm seconds and a row takes speed ticks, so 64 rows at speed 6 and 125 bpm
// last 7.68 s. A pattern counts once for each time it is ordered.
double ScoreSeconds(const Score& score) {
  long rows = 0;
  for (int o : score.orders) rows += score.patterns[o].rows;
  return rows * score.speed * 2.5 / score.bpm;
}

XmSong MakeXmSong(const Score& score) {
  XmSong song;
  song.name = score.name;
  song.channels = score.channels;
  song.speed = score.speed;
  song.bpm = score.bpm;
  for (int o : score.orders) song.orders.push_back(static_cast<uint8_t>(o));
  for (const ScorePattern& p : score.patterns) {
    XmPattern x;
    x.rows = p.rows;
    for (const ScoreCell& c : p.cells) {
      // Middle C, 60, becomes 49. kNoNote matches neither branch, so the cell keeps its default
      // note.
      XmCell cell;
      if (c.note == kKeyOff)
        cell.note = kXmNoteOff;
      else if (c.note >= 0)
        cell.note = static_cast<uint8_t>(Fold(c.note - 60 + kXmMiddleC, 1, 96));
      cell.instrument = static_cast<uint8_t>(c.instrument);
      // The volume column stores 0..64 as 0x10..0x50, so an explicit volume of 0 is still written
      // as a set volume.
      if (c.volume >= 0) cell.volume = static_cast<uint8_t>(0x10 + std::min(c.volume, 64));
      XmEffect(c, &cell);
      x.cells.push_back(cell);
    }
    song.patterns.push_back(x);
  }
  for (const ChipInstrument& in : score.instruments) song.instruments.push_back(XmFrom(in));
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
  song.mixVolume = kItMixVolume;
  // Scales 0..255 to 0..64 with rounding: 128 gives 32, and 255 gives 64.
  for (int pan : score.pan) song.channelPan.push_back(static_cast<uint8_t>(std::min(64, (pan + 2) / 4)));
  for (int o : score.orders) song.orders.push_back(static_cast<uint8_t>(o));
  for (const ScorePattern& p : score.patterns) {
    ItPattern x;
    x.rows = p.rows;
    for (const ScoreCell& c : p.cells) {
      // Pitches are folded into 0..119 first and stored one higher, so middle C is 61 here.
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
  // One sample per instrument, played by every note.
  for (size_t i = 0; i < score.instruments.size(); ++i) {
    const ChipInstrument& in = score.instruments[i];
    ItInstrument x;
    x.name = in.name;
    x.fadeout = static_cast<uint16_t>(std::min(256, in.fadeout / 32));
    // Every key points at sample i + 1, counted from 1. This holds only while each pass adds
    // exactly one instrument and one sample.
    for (uint8_t& k : x.keyboard) k = static_cast<uint8_t>(i + 1);
    for (const EnvelopePoint& p : in.envelope)
      x.volumeEnvelope.nodes.push_back({static_cast<int8_t>(p.value), p.tick});
    if (!in.envelope.empty()) {
      x.volumeEnvelope.flags = 1;
      if (in.sustain >= 0) {
        x.volumeEnvelope.flags |= 4;
        // The sustain is a loop here; starting and ending it on the same node holds that single
        // point.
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
    // Each octave doubles the rate: octave 1 gives 16726. The octave must not be negative, as the
    // shift would be undefined.
    s.c5Speed = static_cast<uint32_t>(kBaseRate) << in.octave;
    s.volume = static_cast<uint8_t>(in.volume);
    s.pan = std::min(64, (in.pan + 2) / 4);  // as the Extended Module's sample pans it
    s.vibratoSpeed = static_cast<uint8_t>(std::min(64, in.vibratoSpeed));
    s.vibratoDepth = static_cast<uint8_t>(std::min(64, 2 * in.vibratoDepth));
    // Without depth there is no vibrato, so the rate stays 0 instead of the 64 that a zero sweep
    // would give.
    s.vibratoRate = in.vibratoDepth ? ItVibratoRate(in.vibratoSweep) : 0;
    song.samples.push_back(s);
  }
  return song;
}

std::vector<uint8_t> ScoreToXm(const Score& score) { return WriteXm(MakeXmSong(score)); }
std::vector<uint8_t> ScoreToIt(const Score& score) { return WriteIt(MakeItSong(score)); }
