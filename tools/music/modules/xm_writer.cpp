#include "tools/music/modules/xm_writer.h"

#include <cstddef>
#include <utility>

#include "pack/bytes.h"

namespace {

// Sizes the file's layout fixes.
constexpr uint32_t kHeaderSize = 276;          // counted from its own field at 60
constexpr uint32_t kPatternHeaderSize = 9;
constexpr uint32_t kInstrumentHeaderSize = 263;  // with the sample-map part
constexpr uint32_t kBareInstrumentSize = 29;     // an instrument without samples
constexpr uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;

bool EnvelopeFits(const XmEnvelope& e) {
  if (e.points.size() > kEnvelopePoints) return false;
  for (const XmEnvelope::Point& p : e.points)
    if (p.value > 64) return false;
  return e.sustain < kEnvelopePoints && e.loopStart < kEnvelopePoints &&
         e.loopEnd < kEnvelopePoints;
}

bool SampleFits(const XmSample& s) {
  if (s.loopType > 2 || s.volume > 64) return false;
  if (s.pcm.size() > 0x7FFFFFFFu / 2) return false;
  if (s.loopType != 0 && (s.loopStart > s.pcm.size() ||
                          s.loopLength > s.pcm.size() - s.loopStart))
    return false;
  if (!s.sixteenBit)
    for (int16_t v : s.pcm)
      if (v < -128 || v > 127) return false;
  return true;
}

bool InstrumentFits(const XmInstrument& in) {
  if (in.samples.size() > 16) return false;
  for (uint8_t n : in.noteSample)
    if (!in.samples.empty() && n >= in.samples.size()) return false;
  if (!EnvelopeFits(in.volumeEnvelope) || !EnvelopeFits(in.panningEnvelope)) return false;
  for (const XmSample& s : in.samples)
    if (!SampleFits(s)) return false;
  return true;
}

bool SongFits(const XmSong& song) {
  if (song.channels < 1 || song.channels > 32) return false;
  if (song.speed < 1 || song.speed > 31 || song.bpm < 32 || song.bpm > 255) return false;
  if (song.orders.empty() || song.orders.size() > 256) return false;
  if (song.patterns.empty() || song.patterns.size() > 256) return false;
  if (song.instruments.size() > 128) return false;
  if (song.restart < 0 || static_cast<size_t>(song.restart) >= song.orders.size()) return false;
  for (uint8_t o : song.orders)
    if (o >= song.patterns.size()) return false;
  for (const XmPattern& p : song.patterns) {
    if (p.rows < 1 || p.rows > 256) return false;
    if (p.cells.size() != static_cast<size_t>(p.rows) * song.channels) return false;
    for (const XmCell& c : p.cells)
      if (c.note > kXmNoteOff || c.instrument > song.instruments.size() || c.effect > 35)
        return false;
  }
  for (const XmInstrument& in : song.instruments)
    if (!InstrumentFits(in)) return false;
  return true;
}

// A cell with all five fields is stored as they stand (the note's top bit is
// clear); any other starts with a flag byte, top bit set, naming the fields
// that follow. An empty cell is the flag byte alone.
void PackCell(ByteWriter& out, const XmCell& c) {
  const uint8_t field[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
  unsigned mask = 0;
  for (int i = 0; i < 5; ++i)
    if (field[i] != 0) mask |= 1u << i;
  if (mask != 0x1F) out.u8(0x80 | mask);
  for (int i = 0; i < 5; ++i)
    if (mask & (1u << i)) out.u8(field[i]);
}

// A cell packs into at most 5 bytes, so even 32 channels of 256 rows
// (40,960 bytes) fit the 16-bit packed size.
void WritePattern(ByteWriter& out, const XmPattern& p) {
  out.u32le(kPatternHeaderSize);
  out.u8(0);  // packing type
  out.u16le(static_cast<unsigned>(p.rows));
  const size_t sizeAt = out.size();
  out.u16le(0);  // packed size, filled in below
  const size_t start = out.size();
  for (const XmCell& c : p.cells) PackCell(out, c);
  out.patch16At(sizeAt, static_cast<unsigned>(out.size() - start));
}

void WriteEnvelopePoints(ByteWriter& out, const XmEnvelope& e) {
  for (const XmEnvelope::Point& p : e.points) {
    out.u16le(p.tick);
    out.u16le(p.value);
  }
  out.zeros(4 * (kEnvelopePoints - e.points.size()));
}

// Sample data is stored as differences from the frame before, the first
// frame from 0, wrapping at the sample's width.
void WriteSampleData(ByteWriter& out, const XmSample& s) {
  int previous = 0;
  for (int16_t v : s.pcm) {
    const unsigned delta = static_cast<unsigned>(v - previous);
    if (s.sixteenBit) out.u16le(delta & 0xFFFF);
    else out.u8(delta & 0xFF);
    previous = v;
  }
}

void WriteInstrument(ByteWriter& out, const XmInstrument& in) {
  const bool bare = in.samples.empty();
  out.u32le(bare ? kBareInstrumentSize : kInstrumentHeaderSize);
  out.text(in.name, 22);
  out.u8(0);  // type
  out.u16le(static_cast<unsigned>(in.samples.size()));
  if (bare) return;

  out.u32le(kSampleHeaderSize);
  for (uint8_t n : in.noteSample) out.u8(n);
  WriteEnvelopePoints(out, in.volumeEnvelope);
  WriteEnvelopePoints(out, in.panningEnvelope);
  out.u8(static_cast<unsigned>(in.volumeEnvelope.points.size()));
  out.u8(static_cast<unsigned>(in.panningEnvelope.points.size()));
  out.u8(in.volumeEnvelope.sustain);
  out.u8(in.volumeEnvelope.loopStart);
  out.u8(in.volumeEnvelope.loopEnd);
  out.u8(in.panningEnvelope.sustain);
  out.u8(in.panningEnvelope.loopStart);
  out.u8(in.panningEnvelope.loopEnd);
  out.u8(in.volumeEnvelope.flags);
  out.u8(in.panningEnvelope.flags);
  out.u8(in.vibratoType);
  out.u8(in.vibratoSweep);
  out.u8(in.vibratoDepth);
  out.u8(in.vibratoRate);
  out.u16le(in.fadeout);
  out.zeros(kInstrumentHeaderSize - 241);  // reserved to the header's end

  // All sample headers first, then all sample data. Lengths and loop
  // points are byte counts, so a 16-bit sample's are doubled.
  for (const XmSample& s : in.samples) {
    const uint32_t width = s.sixteenBit ? 2 : 1;
    const bool loops = s.loopType != 0;
    out.u32le(static_cast<uint32_t>(s.pcm.size()) * width);
    out.u32le(loops ? s.loopStart * width : 0);
    out.u32le(loops ? s.loopLength * width : 0);
    out.u8(s.volume);
    out.u8(static_cast<uint8_t>(s.finetune));
    out.u8(s.loopType | (s.sixteenBit ? 0x10 : 0));
    out.u8(s.panning);
    out.u8(static_cast<uint8_t>(s.relativeNote));
    out.u8(0);  // 0: delta-coded data
    out.text(s.name, 22);
  }
  for (const XmSample& s : in.samples) WriteSampleData(out, s);
}

}  // namespace

std::vector<uint8_t> WriteXm(const XmSong& song) {
  if (!SongFits(song)) return {};
  ByteWriter out;
  out.text("Extended Module: ", 17);
  out.text(song.name, 20);
  out.u8(0x1A);
  out.text(song.tracker, 20);
  out.u16le(0x0104);
  out.u32le(kHeaderSize);
  out.u16le(static_cast<unsigned>(song.orders.size()));
  out.u16le(static_cast<unsigned>(song.restart));
  out.u16le(static_cast<unsigned>(song.channels));
  out.u16le(static_cast<unsigned>(song.patterns.size()));
  out.u16le(static_cast<unsigned>(song.instruments.size()));
  out.u16le(song.linearFrequencies ? 1 : 0);
  out.u16le(static_cast<unsigned>(song.speed));
  out.u16le(static_cast<unsigned>(song.bpm));
  for (uint8_t o : song.orders) out.u8(o);
  out.zeros(256 - song.orders.size());

  for (const XmPattern& p : song.patterns) WritePattern(out, p);
  for (const XmInstrument& in : song.instruments) WriteInstrument(out, in);
  return out.bytes;
}

// ---------------------------------------------------------------------------
// The simple tune.

namespace {

constexpr int kCycle = 32;       // frames per cycle: C-4 plays 8363/32 = 261 Hz
constexpr int kNoiseFrames = 1024;
constexpr int kPeak = 64;        // of 127: eight channels still mix well below full scale

// xorshift32; a zero state would stay zero, so it is nudged off it.
struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// One cycle of the waveform (or a stretch of noise), looped whole.
XmSample MakeWave(int waveform, int volume, uint32_t seed) {
  XmSample s;
  s.loopType = 1;
  s.volume = static_cast<uint8_t>(volume);
  if (waveform == 3) {
    Random r(seed);
    for (int i = 0; i < kNoiseFrames; ++i)
      s.pcm.push_back(static_cast<int16_t>(r.below(2 * kPeak + 1) - kPeak));
  } else {
    for (int i = 0; i < kCycle; ++i) {
      int v = 0;
      if (waveform == 0) v = i < kCycle / 2 ? kPeak : -kPeak;
      else if (waveform == 1) v = -kPeak + 2 * kPeak * i / kCycle;
      else v = i < kCycle / 2 ? -kPeak + 4 * kPeak * i / kCycle
                              : 3 * kPeak - 4 * kPeak * i / kCycle;
      s.pcm.push_back(static_cast<int16_t>(v));
    }
  }
  s.loopLength = static_cast<uint32_t>(s.pcm.size());
  s.name = waveform == 3 ? "noise" : waveform == 2 ? "triangle" : waveform == 1 ? "saw" : "square";
  return s;
}

XmInstrument MakeInstrument(const std::string& name, XmSample sample,
                            std::vector<XmEnvelope::Point> envelope) {
  XmInstrument in;
  in.name = name;
  in.samples.push_back(std::move(sample));
  in.volumeEnvelope.points = std::move(envelope);
  in.volumeEnvelope.flags = 1;
  in.fadeout = 0x400;
  return in;
}

// Folds a note into 1..96 by octaves.
uint8_t FoldNote(int note) {
  while (note < 1) note += 12;
  while (note > 96) note -= 12;
  return static_cast<uint8_t>(note);
}

constexpr int kScale[] = {0, 3, 5, 7, 10, 12, 15};  // minor pentatonic, a little over an octave
constexpr int kBassSteps[] = {0, 0, 5, 7, 3, -2};
constexpr int kLeadStep[] = {2, 4, 4, 8};
constexpr uint8_t kLead = 1, kBass = 2;  // instrument numbers

bool OptionsFit(const SimpleXmOptions& o) {
  return o.channels >= 2 && o.channels <= 32 && o.channels % 2 == 0 && o.rows >= 1 &&
         o.rows <= 256 && o.patterns >= 1 && o.patterns <= 256 && o.orders >= 1 &&
         o.orders <= 256 && o.speed >= 1 && o.speed <= 31 && o.bpm >= 32 && o.bpm <= 255 &&
         o.baseNote >= 1 && o.baseNote <= 96 && o.waveform >= 0 && o.waveform <= 3 &&
         o.volume >= 0 && o.volume <= 64;
}

XmPattern MakePattern(const SimpleXmOptions& o, int index) {
  XmPattern p;
  p.rows = o.rows;
  p.cells.resize(static_cast<size_t>(o.rows) * o.channels);
  Random r(o.seed * 2654435761u + static_cast<uint32_t>(index) * 40503u + 1);
  auto at = [&](int row, int channel) -> XmCell& {
    return p.cells[static_cast<size_t>(row) * o.channels + channel];
  };

  // The bass: every eighth row on the first channel, two octaves down.
  for (int row = 0; row < o.rows; row += 8) {
    XmCell& c = at(row, 0);
    c.note = FoldNote(o.baseNote - 24 + kBassSteps[r.below(6)]);
    c.instrument = kBass;
  }
  // The others: notes of the scale on a step of their own, some left out,
  // the channels spread over three octaves around the base note.
  for (int ch = 1; ch < o.channels; ++ch) {
    const int step = kLeadStep[r.below(4)];
    const int octave = ((ch - 1) % 3 - 1) * 12;
    for (int row = (ch * 2) % step; row < o.rows; row += step) {
      if (r.below(5) < 2) continue;
      XmCell& c = at(row, ch);
      c.note = FoldNote(o.baseNote + octave + kScale[r.below(7)]);
      c.instrument = kLead;
      c.volume = static_cast<uint8_t>(0x10 + 28 + r.below(24));
    }
  }
  // The tune sounds from its first row: a lead note there too, and the
  // channels spread left and right (effect 8 sets panning).
  if (index == 0) {
    XmCell& c = at(0, 1);
    c.note = FoldNote(o.baseNote);
    c.instrument = kLead;
    for (int ch = 0; ch < o.channels; ++ch) {
      at(0, ch).effect = 8;
      at(0, ch).param = ch % 2 ? 0xA0 : 0x60;
    }
  }
  return p;
}

}  // namespace

XmSong MakeSimpleSong(const SimpleXmOptions& o) {
  XmSong song;
  if (!OptionsFit(o)) {
    song.channels = 0;
    return song;
  }
  song.name = o.name;
  song.channels = o.channels;
  song.speed = o.speed;
  song.bpm = o.bpm;
  for (int i = 0; i < o.patterns; ++i) song.patterns.push_back(MakePattern(o, i));
  for (int i = 0; i < o.orders; ++i) song.orders.push_back(static_cast<uint8_t>(i % o.patterns));

  // Noise rings out briefly like a hat; the tones decay to a held level.
  const std::vector<XmEnvelope::Point> percussive = {{0, 64}, {3, 20}, {10, 0}};
  const std::vector<XmEnvelope::Point> tone = {{0, 64}, {6, 44}, {40, 24}};
  song.instruments.push_back(MakeInstrument("lead", MakeWave(o.waveform, o.volume, o.seed),
                                            o.waveform == 3 ? percussive : tone));
  song.instruments.push_back(MakeInstrument("bass", MakeWave(2, o.volume, o.seed),
                                            {{0, 64}, {20, 48}}));
  return song;
}

std::vector<uint8_t> WriteSimpleXm(const SimpleXmOptions& o) {
  return WriteXm(MakeSimpleSong(o));
}
