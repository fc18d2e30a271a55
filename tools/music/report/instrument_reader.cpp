/*
 * Turns the raw bytes of a module into a list of ModuleInstrument records. ReadInstruments picks
 * the parser by the file's signature: ReadXm walks the patterns and instruments one after another,
 * since each block's place follows from the sizes before it, while ReadIt follows offset tables
 * and hands each instrument's middle C sample to ReadItSample. Reads go through a ByteReader whose
 * error flag is checked after a group of reads. Sample values are stored unscaled, so 8-bit data
 * stays within -128..127 and sixteenBit tells which full scale applies.
 */
#include "tools/music/report/instrument_reader.h"

#include <cmath>
#include <cstring>

#include "pack/bytes.h"

namespace {

// Where the fields sit. Extended Module: the header's size is counted from
// its own field at 60. Impulse Tracker: counts in the header, the tables
// after the order list; an instrument's keyboard and volume envelope.
enum Offset : size_t {
  kXmHeaderSizeAt = 60, kXmPatternCountAt = 70,
  kItCountsAt = 0x20, kItOrdersAt = 0xC0, kItKeyboardAt = 0x40, kItEnvelopeAt = 0x130,
};
constexpr int kXmEnvelopePoints = 12;
constexpr int kItMiddleC = 60;  // C-5, the note whose rate the sample states
constexpr int kXmMiddleC = 48;  // C-4, counted from 0 in the sample map

// Consumes the full width even when the text is shorter, so the reader lands on the next field; a
// field with no NUL keeps all its characters.
std::string FixedText(ByteReader& in, size_t width) {
  std::string s(width, '\0');
  in.bytes(&s[0], width);
  return s.substr(0, s.find('\0'));
}

bool Fail(const std::string& what, std::string* error) {
  *error = what;
  return false;
}

bool ReadXm(const std::vector<uint8_t>& bytes, std::vector<ModuleInstrument>* out, std::string* error) {
  ByteReader in(bytes);
  in.pos = kXmHeaderSizeAt;
  const uint32_t headerSize = in.u32le();
  in.pos = kXmPatternCountAt;
  const unsigned patterns = in.u16le(), instruments = in.u16le();
  if (in.error) return Fail("the Extended Module header is cut short", error);
  in.pos = kXmHeaderSizeAt + headerSize;
  // Patterns are only stepped over: the header length counts from the pattern's start, and the
  // packed data follows it, so a length of 9 and 100 packed bytes move on by 109.
  for (unsigned p = 0; p < patterns && !in.error; ++p) {
    const size_t start = in.pos;
    const uint32_t length = in.u32le();
    in.skip(3);
    const unsigned packed = in.u16le();
    in.pos = start;
    in.skip(static_cast<size_t>(length) + packed);
  }
  for (unsigned i = 0; i < instruments && !in.error; ++i) {
    ModuleInstrument mi;
    const size_t start = in.pos;
    const uint32_t size = in.u32le();
    mi.name = FixedText(in, 22);
    in.skip(1);
    const unsigned samples = in.u16le();
    if (samples == 0) {
      // The declared size counts from the instrument's start, and an instrument without samples
      // ends there. It is still listed, so that positions in the list match the module's
      // numbering.
      in.pos = start;
      in.skip(size);
      out->push_back(mi);
      continue;
    }
    const uint32_t sampleHeaderSize = in.u32le();
    uint8_t map[96] = {};
    in.bytes(map, sizeof map);
    EnvelopeNode points[kXmEnvelopePoints];
    // All 12 slots are stored whatever the count says, so all are read to keep the position right;
    // the count only limits how many are kept.
    for (EnvelopeNode& p : points) {
      p.tick = in.u16le();
      p.value = static_cast<uint8_t>(in.u16le());
    }
    in.skip(4 * kXmEnvelopePoints);  // the panning envelope
    const unsigned count = in.u8();
    in.skip(1);
    const unsigned sustain = in.u8();
    in.skip(5);
    const unsigned flags = in.u8();
    in.skip(5);
    mi.fadeout = in.u16le();
    mi.envelopeOn = (flags & 1) && count > 0;
    if (mi.envelopeOn) mi.envelope.assign(points, points + std::min<unsigned>(count, kXmEnvelopePoints));
    if (mi.envelopeOn && (flags & 2)) mi.sustain = static_cast<int>(sustain);

    // Going by the declared size rather than by the bytes read so far skips whatever else the
    // header holds.
    in.pos = start;
    in.skip(size);
    struct Header {
      uint32_t length, loopStart, loopLength;
      int volume, finetune, type, relative;
    };
    // The headers of all samples come before the first sample's data, so they are collected before
    // any data is read.
    std::vector<Header> headers;
    for (unsigned s = 0; s < samples; ++s) {
      const size_t at = in.pos;
      Header h{};
      h.length = in.u32le();
      h.loopStart = in.u32le();
      h.loopLength = in.u32le();
      h.volume = in.u8();
      h.finetune = static_cast<int8_t>(in.u8());
      h.type = in.u8();
      in.skip(1);
      h.relative = static_cast<int8_t>(in.u8());
      headers.push_back(h);
      in.pos = at;
      in.skip(sampleHeaderSize);
    }
    // A map entry that names no sample of this instrument falls back to the first one.
    const unsigned chosen = map[kXmMiddleC] < samples ? map[kXmMiddleC] : 0;
    for (unsigned s = 0; s < samples && !in.error; ++s) {
      const Header& h = headers[s];
      const bool wide = h.type & 0x10;
      if (s != chosen) {
        // Skipped samples still have to be stepped over, because the next sample and the next
        // instrument start right behind them.
        in.skip(h.length);
        continue;
      }
      const uint32_t width = wide ? 2 : 1;
      mi.sixteenBit = wide;
      int previous = 0;
      for (uint32_t f = 0; f < h.length / width && !in.error; ++f) {
        // Each stored value is the difference from the frame before, and the cast makes the sum
        // wrap at the sample's width: in 8 bits, 100 followed by a difference of 100 gives -56.
        previous = wide ? static_cast<int16_t>(previous + in.u16le()) : static_cast<int8_t>(previous + in.u8());
        mi.pcm.push_back(static_cast<int16_t>(previous));
      }
      mi.loop = (h.type & 3) != 0 && h.loopLength > 0;
      // The file counts in bytes, the record in frames: a 16-bit loop from 2000 with length 4000
      // becomes 1000 to 3000.
      mi.loopStart = mi.loop ? h.loopStart / width : 0;
      mi.loopEnd = mi.loop ? (h.loopStart + h.loopLength) / width : 0;
      mi.volume = h.volume;
      // Relative note is in semitones and finetune in 128ths of one, so a relative note of 12 with
      // finetune 0 doubles 8363 to 16726.
      mi.middleCRate = 8363 * std::pow(2.0, (h.relative + h.finetune / 128.0) / 12);
    }
    out->push_back(mi);
  }
  if (in.error) return Fail("an Extended Module instrument runs past the end of the file", error);
  return true;
}

bool ReadItSample(const std::vector<uint8_t>& bytes, uint32_t at, ModuleInstrument* mi, std::string* error) {
  ByteReader in(bytes);
  in.pos = at;
  // The length check must come first, since the comparison reads the bytes directly and not
  // through the reader.
  if (!in.has(0x50) || std::memcmp(bytes.data() + at, "IMPS", 4) != 0)
    return Fail("an Impulse Tracker sample header is missing", error);
  in.skip(0x12);
  const unsigned flags = in.u8();
  mi->volume = in.u8();
  in.skip(26);
  const unsigned convert = in.u8();
  in.skip(1);
  const uint32_t length = in.u32le(), loopStart = in.u32le(), loopEnd = in.u32le(), rate = in.u32le();
  in.skip(8);
  const uint32_t pointer = in.u32le();
  if (flags & 8) return Fail("compressed Impulse Tracker samples are not read", error);
  mi->sixteenBit = flags & 2;
  mi->loop = (flags & 0x10) && loopEnd > loopStart;
  mi->loopStart = mi->loop ? loopStart : 0;
  mi->loopEnd = mi->loop ? loopEnd : 0;
  mi->middleCRate = rate;
  if (!(flags & 1)) return true;  // no data
  ByteReader data(bytes);
  data.pos = pointer;
  // For unsigned 8-bit data, 128 becomes 0, 0 becomes -128 and 255 becomes 127.
  const int offset = (convert & 1) ? 0 : (mi->sixteenBit ? 32768 : 128);  // unsigned data is centred
  for (uint32_t f = 0; f < length && !data.error; ++f) {
    const int v = mi->sixteenBit ? static_cast<int16_t>(data.u16le() - offset) : static_cast<int8_t>(data.u8() - offset);
    mi->pcm.push_back(static_cast<int16_t>(v));
  }
  if (data.error) return Fail("an Impulse Tracker sample runs past the end of the file", error);
  return true;
}

bool ReadIt(const std::vector<uint8_t>& bytes, std::vector<ModuleInstrument>* out, std::string* error) {
  ByteReader in(bytes);
  in.pos = kItCountsAt;
  const unsigned orders = in.u16le(), instruments = in.u16le(), samples = in.u16le();
  // Orders take one byte each; behind them lie the instrument offsets and then the sample offsets,
  // four bytes each, counted from the start of the file.
  in.pos = kItOrdersAt + orders;
  std::vector<uint32_t> instrumentAt, sampleAt;
  for (unsigned i = 0; i < instruments; ++i) instrumentAt.push_back(in.u32le());
  for (unsigned i = 0; i < samples; ++i) sampleAt.push_back(in.u32le());
  if (in.error) return Fail("the Impulse Tracker header is cut short", error);
  for (uint32_t at : instrumentAt) {
    ByteReader ins(bytes);
    ins.pos = at;
    // The 82 bytes cover the envelope's 6 leading bytes and 25 nodes of 3 bytes. This check also
    // covers the direct read of the keyboard table below.
    if (!ins.has(kItEnvelopeAt + 82) || std::memcmp(bytes.data() + at, "IMPI", 4) != 0)
      return Fail("an Impulse Tracker instrument is missing", error);
    ModuleInstrument mi;
    ins.pos = at + 0x14;
    // Scaled to the Extended Module's units, so 16 becomes 512.
    mi.fadeout = ins.u16le() * 32;
    ins.pos = at + 0x20;
    mi.name = FixedText(ins, 26);
    // The keyboard table holds a pair of bytes per note, the note and then the sample, hence the 1
    // added to twice the note number.
    const unsigned sample = bytes[at + kItKeyboardAt + 2 * kItMiddleC + 1];
    ins.pos = at + kItEnvelopeAt;
    const unsigned flags = ins.u8(), count = ins.u8();
    ins.skip(2);
    const unsigned sustain = ins.u8();
    ins.skip(1);
    mi.envelopeOn = (flags & 1) && count > 0;
    for (unsigned n = 0; n < count && n < 25; ++n) {
      EnvelopeNode node;
      node.value = ins.u8();
      node.tick = ins.u16le();
      if (mi.envelopeOn) mi.envelope.push_back(node);
    }
    if (mi.envelopeOn && (flags & 4)) mi.sustain = static_cast<int>(sustain);
    // Sample numbers count from 1. With 0 or a number past the table, the instrument is kept with
    // an empty pcm.
    if (sample >= 1 && sample <= sampleAt.size() && !ReadItSample(bytes, sampleAt[sample - 1], &mi, error))
      return false;
    out->push_back(mi);
  }
  return true;
}

}  // namespace

// After a failure, out may still hold the instruments read before it, so callers must go by the
// return value.
bool ReadInstruments(const std::vector<uint8_t>& module, std::vector<ModuleInstrument>* out, std::string* error) {
  out->clear();
  if (module.size() >= 17 && std::memcmp(module.data(), "Extended Module: ", 17) == 0)
    return ReadXm(module, out, error);
  if (module.size() >= kItOrdersAt && std::memcmp(module.data(), "IMPM", 4) == 0) return ReadIt(module, out, error);
  return Fail("neither an Extended Module nor an Impulse Tracker file", error);
}

bool SameSampleAndEnvelope(const ModuleInstrument& a, const ModuleInstrument& b) {
  return a.pcm == b.pcm && a.loop == b.loop && a.loopStart == b.loopStart && a.loopEnd == b.loopEnd &&
         a.envelopeOn == b.envelopeOn && a.envelope == b.envelope && a.sustain == b.sustain;
}
