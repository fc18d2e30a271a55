#include "tools/music/modules/it_writer.h"

#include <algorithm>
#include <cstddef>

#include "pack/bytes.h"

namespace {

constexpr int kMaxPatterns = 200;  // order entries run 0..199
constexpr int kMaxInstruments = 99;
constexpr int kMaxSamples = 99;
constexpr int kEnvelopeNodes = 25;
constexpr size_t kEnvelopeSize = 82;  // flags, count, four node indices, 25 nodes of 3, one spare
constexpr uint8_t kOrderEnd = 255;
constexpr uint8_t kPanUnused = 0x80;   // bit 7: the instrument's or sample's pan is not used
constexpr uint8_t kChannelOff = 0x80;  // bit 7 of a channel's pan: switched off
constexpr size_t kPatternHeaderSize = 8;

// Text in a fixed field: at most width - 1 characters, then NUL bytes.
void Text(ByteWriter& out, const std::string& s, size_t width) { out.text(s.substr(0, width - 1), width); }

bool EnvelopeFits(const ItEnvelope& e, int low, int high) {
  if (e.nodes.size() > kEnvelopeNodes) return false;
  for (size_t i = 0; i < e.nodes.size(); ++i) {
    if (e.nodes[i].value < low || e.nodes[i].value > high || e.nodes[i].tick > 9999) return false;
    if (i > 0 && e.nodes[i].tick < e.nodes[i - 1].tick) return false;
  }
  const size_t n = std::max<size_t>(e.nodes.size(), 1);
  return e.loopStart <= e.loopEnd && e.loopEnd < n && e.sustainStart <= e.sustainEnd && e.sustainEnd < n &&
         e.flags <= 7;
}

bool SampleFits(const ItSample& s) {
  if (s.volume > 64 || s.globalVolume > 64 || s.pan > 64) return false;
  if (s.vibratoSpeed > 64 || s.vibratoDepth > 64 || s.vibratoRate > 64 || s.vibratoType > 3) return false;
  if (s.pcm.size() > 0x7FFFFFFFu / 2 || s.c5Speed > 9999999) return false;
  if (s.loop && (s.loopStart >= s.loopEnd || s.loopEnd > s.pcm.size())) return false;
  if (!s.sixteenBit)
    for (int16_t v : s.pcm)
      if (v < -128 || v > 127) return false;
  return true;
}

bool CellFits(const ItCell& c, size_t instruments) {
  const bool note = c.note <= kItLastNote || c.note == kItNoteCut || c.note == kItNoteOff;
  const bool volume = c.volume <= 212 || c.volume == kItNoVolume;
  return note && volume && c.instrument <= instruments && c.effect <= 26;
}

bool SongFits(const ItSong& song) {
  if (song.channels < 1 || song.channels > kItMaxChannels) return false;
  if (song.speed < 1 || song.speed > 255 || song.tempo < 32 || song.tempo > 255) return false;
  if (song.globalVolume > 128 || song.mixVolume > 128 || song.separation > 128) return false;
  if (song.rowsPerBeat < 0 || song.rowsPerBeat > 255 || song.rowsPerMeasure < 0 || song.rowsPerMeasure > 255)
    return false;
  if (song.channelPan.size() > kItMaxChannels || song.channelVolume.size() > kItMaxChannels) return false;
  for (uint8_t p : song.channelPan)
    if (p > 64 && p != 100) return false;  // 100 is surround
  for (uint8_t v : song.channelVolume)
    if (v > 64) return false;
  if (song.orders.empty() || song.orders.size() > 255) return false;
  if (song.patterns.empty() || song.patterns.size() > kMaxPatterns) return false;
  if (song.instruments.empty() || song.instruments.size() > kMaxInstruments) return false;
  if (song.samples.size() > kMaxSamples) return false;
  for (uint8_t o : song.orders)
    if (o >= song.patterns.size()) return false;
  for (const ItPattern& p : song.patterns) {
    if (p.rows < 32 || p.rows > 200) return false;
    if (p.cells.size() != static_cast<size_t>(p.rows) * song.channels) return false;
    for (const ItCell& c : p.cells)
      if (!CellFits(c, song.instruments.size())) return false;
  }
  for (const ItInstrument& in : song.instruments) {
    if (in.newNoteAction > 3 || in.fadeout > 256 || in.globalVolume > 128) return false;
    for (uint8_t s : in.keyboard)
      if (s > song.samples.size()) return false;
    if (!EnvelopeFits(in.volumeEnvelope, 0, 64) || !EnvelopeFits(in.panningEnvelope, -32, 32) ||
        !EnvelopeFits(in.pitchEnvelope, -32, 32))
      return false;
  }
  for (const ItSample& s : song.samples)
    if (!SampleFits(s)) return false;
  return true;
}

void WriteEnvelope(ByteWriter& out, const ItEnvelope& e) {
  const size_t start = out.size();
  out.u8(e.flags);
  out.u8(static_cast<unsigned>(e.nodes.size()));
  out.u8(e.loopStart);
  out.u8(e.loopEnd);
  out.u8(e.sustainStart);
  out.u8(e.sustainEnd);
  for (const ItEnvelope::Node& n : e.nodes) {
    out.u8(static_cast<uint8_t>(n.value));  // the value first, then its tick
    out.u16le(n.tick);
  }
  out.zeros(kEnvelopeSize - (out.size() - start));  // the unused nodes and the spare byte
}

// How many different samples the keyboard plays; the header keeps the count.
unsigned SamplesPlayed(const ItInstrument& in) {
  bool seen[256] = {};
  unsigned n = 0;
  for (uint8_t s : in.keyboard)
    if (s != 0 && !seen[s]) {
      seen[s] = true;
      ++n;
    }
  return n;
}

void WriteInstrument(ByteWriter& out, const ItInstrument& in) {
  const size_t start = out.size();
  out.append("IMPI", 4);
  out.zeros(12);  // DOS file name
  out.u8(0);
  out.u8(in.newNoteAction);
  out.u8(0);  // duplicate check type: off
  out.u8(0);  // duplicate check action
  out.u16le(in.fadeout);
  out.u8(0);   // pitch-pan separation
  out.u8(60);  // pitch-pan centre: C-5
  out.u8(in.globalVolume);
  out.u8(kPanUnused | 32);
  out.u8(0);  // random volume variation
  out.u8(0);  // random pan variation
  out.u16le(kItTrackerVersion);
  out.u8(SamplesPlayed(in));
  out.u8(0);
  Text(out, in.name, 26);
  out.u8(0);        // filter cutoff: bit 7 clear, not used
  out.u8(0);        // filter resonance
  out.u8(0);        // MIDI channel: none
  out.u8(0xFF);     // MIDI program: none
  out.u16le(0xFFFF);  // MIDI bank: none
  for (int note = 0; note < 120; ++note) {
    out.u8(static_cast<unsigned>(note));
    out.u8(in.keyboard[note]);
  }
  WriteEnvelope(out, in.volumeEnvelope);
  WriteEnvelope(out, in.panningEnvelope);
  WriteEnvelope(out, in.pitchEnvelope);
  // The instrument itself ends 7 bytes early; the format pads every one to
  // the old layout's 554 bytes.
  out.zeros(kItInstrumentSize - (out.size() - start));
}

// Writes the header and answers where its sample pointer sits.
size_t WriteSampleHeader(ByteWriter& out, const ItSample& s) {
  out.append("IMPS", 4);
  out.zeros(12);  // DOS file name
  out.u8(0);
  out.u8(s.globalVolume);
  unsigned flags = s.pcm.empty() ? 0 : 1;
  if (s.sixteenBit) flags |= 2;
  if (s.loop) flags |= 0x10;
  if (s.loop && s.pingPong) flags |= 0x40;
  out.u8(flags);
  out.u8(s.volume);
  Text(out, s.name, 26);
  out.u8(1);   // convert: bit 0, the data is signed
  // The default pan; bit 7 set: every note takes it.
  out.u8(s.pan >= 0 ? static_cast<uint8_t>(0x80 | s.pan) : 32);
  out.u32le(static_cast<uint32_t>(s.pcm.size()));
  out.u32le(s.loop ? s.loopStart : 0);
  out.u32le(s.loop ? s.loopEnd : 0);
  out.u32le(s.c5Speed);
  out.u32le(0);  // sustain loop begin
  out.u32le(0);  // sustain loop end
  const size_t pointerAt = out.size();
  out.u32le(0);  // filled in when the data is placed
  out.u8(s.vibratoSpeed);
  out.u8(s.vibratoDepth);
  out.u8(s.vibratoRate);
  out.u8(s.vibratoType);
  return pointerAt;
}

// The packing keeps, per channel, the last mask and the last value of each
// field. A field equal to its channel's last value is only flagged (mask bits
// 4..7) instead of stored (bits 0..3); a mask equal to the channel's last one
// is left out, which the channel byte says by a clear top bit. An empty cell
// is not written at all and a 0 ends each row.
struct ChannelMemory {
  bool hasMask = false, hasNote = false, hasInstrument = false, hasVolume = false, hasEffect = false;
  uint8_t mask = 0, note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

bool WritePattern(ByteWriter& out, const ItPattern& p, int channels) {
  const size_t start = out.size();
  out.u16le(0);  // packed length, filled in below
  out.u16le(static_cast<unsigned>(p.rows));
  out.zeros(4);
  ChannelMemory memory[kItMaxChannels];
  for (int row = 0; row < p.rows; ++row) {
    for (int ch = 0; ch < channels; ++ch) {
      const ItCell& c = p.cells[static_cast<size_t>(row) * channels + ch];
      ChannelMemory& m = memory[ch];
      const uint8_t note = c.note == kItNoteCut || c.note == kItNoteOff ? c.note : uint8_t(c.note - 1);
      unsigned mask = 0;
      if (c.note != kItNoNote) {
        mask |= m.hasNote && m.note == note ? 0x10 : 0x01;
        m.hasNote = true;
        m.note = note;
      }
      if (c.instrument != 0) {
        mask |= m.hasInstrument && m.instrument == c.instrument ? 0x20 : 0x02;
        m.hasInstrument = true;
        m.instrument = c.instrument;
      }
      if (c.volume != kItNoVolume) {
        mask |= m.hasVolume && m.volume == c.volume ? 0x40 : 0x04;
        m.hasVolume = true;
        m.volume = c.volume;
      }
      if (c.effect != 0) {
        mask |= m.hasEffect && m.effect == c.effect && m.param == c.param ? 0x80 : 0x08;
        m.hasEffect = true;
        m.effect = c.effect;
        m.param = c.param;
      }
      if (mask == 0) continue;
      if (m.hasMask && m.mask == mask) {
        out.u8(static_cast<unsigned>(ch + 1));
      } else {
        out.u8(static_cast<unsigned>(ch + 1) | 0x80);
        out.u8(mask);
        m.hasMask = true;
        m.mask = static_cast<uint8_t>(mask);
      }
      if (mask & 0x01) out.u8(note);
      if (mask & 0x02) out.u8(c.instrument);
      if (mask & 0x04) out.u8(c.volume);
      if (mask & 0x08) {
        out.u8(c.effect);
        out.u8(c.param);
      }
    }
    out.u8(0);
  }
  const size_t length = out.size() - start - kPatternHeaderSize;
  if (length + kPatternHeaderSize >= 0x10000) return false;
  out.patch16At(start, static_cast<unsigned>(length));
  return true;
}

}  // namespace

std::vector<uint8_t> WriteIt(const ItSong& song) {
  if (!SongFits(song)) return {};
  ByteWriter out;
  out.append("IMPM", 4);
  Text(out, song.name, 26);
  out.u8(static_cast<unsigned>(song.rowsPerBeat));
  out.u8(static_cast<unsigned>(song.rowsPerMeasure));
  out.u16le(static_cast<unsigned>(song.orders.size() + 1));  // with the end mark
  out.u16le(static_cast<unsigned>(song.instruments.size()));
  out.u16le(static_cast<unsigned>(song.samples.size()));
  out.u16le(static_cast<unsigned>(song.patterns.size()));
  out.u16le(kItTrackerVersion);
  out.u16le(kItFormatVersion);
  out.u16le(kItStereo | kItUseInstruments | (song.linearSlides ? kItLinearSlides : 0));
  out.u16le(0);  // special: no message, no MIDI configuration
  out.u8(song.globalVolume);
  out.u8(song.mixVolume);
  out.u8(static_cast<unsigned>(song.speed));
  out.u8(static_cast<unsigned>(song.tempo));
  out.u8(song.separation);
  out.u8(0);   // pitch wheel depth
  out.u16le(0);  // message length
  out.u32le(0);  // message offset
  out.u32le(0);  // reserved
  for (int ch = 0; ch < kItMaxChannels; ++ch) {
    if (ch >= song.channels)
      out.u8(kChannelOff | 32);
    else
      out.u8(static_cast<size_t>(ch) < song.channelPan.size() ? song.channelPan[ch] : 32);
  }
  for (int ch = 0; ch < kItMaxChannels; ++ch)
    out.u8(static_cast<size_t>(ch) < song.channelVolume.size() ? song.channelVolume[ch] : 64);

  for (uint8_t o : song.orders) out.u8(o);
  out.u8(kOrderEnd);
  const size_t instrumentTable = out.size();
  const size_t sampleTable = instrumentTable + 4 * song.instruments.size();
  const size_t patternTable = sampleTable + 4 * song.samples.size();
  out.zeros(4 * (song.instruments.size() + song.samples.size() + song.patterns.size()));

  for (size_t i = 0; i < song.instruments.size(); ++i) {
    out.patch32At(instrumentTable + 4 * i, static_cast<uint32_t>(out.size()));
    WriteInstrument(out, song.instruments[i]);
  }
  std::vector<size_t> samplePointers;
  for (size_t i = 0; i < song.samples.size(); ++i) {
    out.patch32At(sampleTable + 4 * i, static_cast<uint32_t>(out.size()));
    samplePointers.push_back(WriteSampleHeader(out, song.samples[i]));
  }
  for (size_t i = 0; i < song.patterns.size(); ++i) {
    out.patch32At(patternTable + 4 * i, static_cast<uint32_t>(out.size()));
    if (!WritePattern(out, song.patterns[i], song.channels)) return {};
  }
  for (size_t i = 0; i < song.samples.size(); ++i) {
    const ItSample& s = song.samples[i];
    out.patch32At(samplePointers[i], static_cast<uint32_t>(out.size()));
    for (int16_t v : s.pcm) {
      if (s.sixteenBit)
        out.u16le(static_cast<uint16_t>(v));
      else
        out.u8(static_cast<uint8_t>(v));
    }
  }
  return out.bytes;
}
