// The module writer's bytes, read back field by field where the file's
// layout puts them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pack/bytes.h"
#include "support/file_fields.h"
#include "tools/music/modules/xm_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Where the parts of a file start, found by walking it with the sizes it
// states; `end` is where the last instrument's sample data stops.
struct Layout {
  // Both lists hold byte offsets into the file. They grow only as far as the walk gets, so a file
  // whose stated sizes overshoot its end yields fewer entries than its header counts, which the
  // size checks in the tests catch.
  std::vector<size_t> patterns, instruments;
  size_t end = 0;
};

Layout Walk(const Bytes& b) {
  Layout l;
  // The header size counts from its own field at offset 60, not from the start of the file: a
  // stated 276 puts the first pattern at 336.
  size_t pos = 60 + Le(b, 60, 4);
  const unsigned patterns = Le(b, 70, 2), instruments = Le(b, 72, 2);
  for (unsigned i = 0; i < patterns && pos < b.size(); ++i) {
    l.patterns.push_back(pos);
    // The first field is the pattern header's own length, the second the packed data's. A 9-byte
    // header with 12 packed bytes moves the walk on by 21.
    pos += Le(b, pos, 4) + Le(b, pos + 7, 2);
  }
  for (unsigned i = 0; i < instruments && pos < b.size(); ++i) {
    l.instruments.push_back(pos);
    const unsigned samples = Le(b, pos + 27, 2);
    // The sample header size is read only when there are samples. An instrument without any ends
    // at byte 29, so that offset would already belong to whatever follows it.
    const size_t headerSize = samples ? Le(b, pos + 29, 4) : 0;
    pos += Le(b, pos, 4);
    size_t data = 0;
    // The sample headers come first, one after another, and the data of all of them follows in one
    // block. The lengths are therefore summed while stepping over the headers and added
    // afterwards.
    for (unsigned s = 0; s < samples; ++s, pos += headerSize) data += Le(b, pos, 4);
    pos += data;
  }
  l.end = pos;
  return l;
}

// Unpacks `count` cells from the packed data at `at`.
std::vector<XmCell> Unpack(const Bytes& b, size_t at, size_t count) {
  std::vector<XmCell> cells;
  // Stops at the end of the bytes too, so the result can be shorter than `count`; callers must
  // compare sizes before indexing.
  while (cells.size() < count && at < b.size()) {
    uint8_t field[5] = {};
    unsigned mask = 0x1F;
    // A set high bit marks a flag byte, whose low five bits say which fields follow. Without it
    // the byte is the note itself and all five fields follow, so it must not be consumed here.
    if (b[at] & 0x80) mask = b[at++] & 0x1F;
    for (int i = 0; i < 5; ++i)
      if (mask & (1u << i)) field[i] = at < b.size() ? b[at++] : 0;
    cells.push_back({field[0], field[1], field[2], field[3], field[4]});
  }
  return cells;
}

bool SameCell(const XmCell& a, const XmCell& b) {
  return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume &&
         a.effect == b.effect && a.param == b.param;
}

// A two-channel song of one small pattern and one instrument of one sample.
XmSong SmallSong() {
  XmSong song;
  song.name = "small";
  song.channels = 2;
  song.orders = {0};
  XmPattern p;
  p.rows = 2;
  // Two rows of two channels. A writable song needs exactly rows x channels cells, so a test that
  // changes either number has to resize this as well.
  p.cells.resize(4);
  song.patterns.push_back(p);
  XmInstrument in;
  in.name = "one";
  XmSample s;
  s.pcm = {0, 1, 2, 3};
  in.samples.push_back(s);
  song.instruments.push_back(in);
  return song;
}

TEST(XmWriter, HeaderFieldsSitWhereTheFormatPutsThem) {
  SimpleXmOptions o;
  o.channels = 6;
  o.rows = 48;
  o.patterns = 3;
  o.orders = 5;
  o.speed = 5;
  o.bpm = 140;
  o.name = "header check";
  const Bytes b = WriteSimpleXm(o);
  // The reads below use fixed offsets, so the test stops here if the file does not even reach its
  // first pattern at 336.
  ASSERT_GT(b.size(), 336u);

  EXPECT_EQ(Text(b, 0, 17), "Extended Module: ");
  // The name field is a fixed 20 bytes: 12 characters here, then 8 zeros.
  EXPECT_EQ(Text(b, 17, 20), std::string("header check") + std::string(8, '\0'));
  EXPECT_EQ(b[37], 0x1A);
  EXPECT_EQ(Text(b, 38, 6), "vartok");
  EXPECT_EQ(Le(b, 58, 2), 0x0104u);
  EXPECT_EQ(Le(b, 60, 4), 276u);
  EXPECT_EQ(Le(b, 64, 2), 5u);    // song length
  EXPECT_EQ(Le(b, 66, 2), 0u);    // restart
  EXPECT_EQ(Le(b, 68, 2), 6u);    // channels
  EXPECT_EQ(Le(b, 70, 2), 3u);    // patterns
  EXPECT_EQ(Le(b, 72, 2), 2u);    // instruments
  EXPECT_EQ(Le(b, 74, 2), 1u);    // linear frequency table
  EXPECT_EQ(Le(b, 76, 2), 5u);    // speed
  EXPECT_EQ(Le(b, 78, 2), 140u);  // BPM
  // Five orders over three patterns run through the patterns in turn and start again: 0 1 2 0 1.
  const uint8_t orders[5] = {0, 1, 2, 0, 1};
  EXPECT_EQ(std::memcmp(b.data() + 80, orders, 5), 0);
  // The table keeps room for 256 orders whatever the song length, from 80 up to 336, and the slots
  // past the fifth must be zero.
  for (size_t i = 85; i < 336; ++i) ASSERT_EQ(b[i], 0) << "order slot " << i - 80;

  // The first pattern follows the 276-byte header.
  EXPECT_EQ(Le(b, 336, 4), 9u);
  EXPECT_EQ(b[340], 0);  // packing type
  EXPECT_EQ(Le(b, 341, 2), 48u);
}

TEST(XmWriter, WalkingTheStatedSizesEndsAtTheLastByte) {
  // The cases reach for the edges: one row and 256, which no longer fits one byte, 2 channels and
  // 32, one order and the full 256, and each waveform from 0 to 3.
  const struct {
    int channels, rows, patterns, orders, waveform;
  } cases[] = {{2, 1, 1, 1, 0}, {4, 64, 2, 3, 1}, {8, 256, 4, 9, 3}, {32, 16, 1, 256, 2}};
  for (const auto& c : cases) {
    SimpleXmOptions o;
    o.channels = c.channels;
    o.rows = c.rows;
    o.patterns = c.patterns;
    o.orders = c.orders;
    o.waveform = c.waveform;
    const Bytes b = WriteSimpleXm(o);
    ASSERT_FALSE(b.empty());
    const Layout l = Walk(b);
    EXPECT_EQ(l.patterns.size(), static_cast<size_t>(c.patterns));
    // Fatal, because the name checks at the end of the loop index both instruments.
    ASSERT_EQ(l.instruments.size(), 2u);
    EXPECT_EQ(l.end, b.size()) << c.channels << " channels, " << c.rows << " rows";
    for (size_t at : l.patterns) EXPECT_EQ(Le(b, at + 5, 2), static_cast<uint32_t>(c.rows));
    for (size_t at : l.instruments) {
      // 263 bytes is the header of an instrument that has samples: 33 bytes up to the note map, 96
      // for the map, two envelopes of 48, 16 of settings and 22 reserved.
      EXPECT_EQ(Le(b, at, 4), 263u);
      EXPECT_EQ(b[at + 26], 0);          // type
      EXPECT_EQ(Le(b, at + 27, 2), 1u);  // one sample
      EXPECT_EQ(Le(b, at + 29, 4), 40u);
    }
    // The explicit length keeps the terminating zero in the comparison, so a longer name that
    // merely begins with "lead" would fail.
    EXPECT_EQ(Text(b, l.instruments[0] + 4, 5), std::string("lead\0", 5));
    EXPECT_EQ(Text(b, l.instruments[1] + 4, 5), std::string("bass\0", 5));
  }
}

TEST(XmWriter, PatternsUnpackToTheSongsCells) {
  SimpleXmOptions o;
  o.channels = 8;
  o.patterns = 3;
  o.orders = 3;
  o.seed = 77;
  const XmSong song = MakeSimpleSong(o);
  const Bytes b = WriteXm(song);
  const Layout l = Walk(b);
  ASSERT_EQ(l.patterns.size(), song.patterns.size());
  for (size_t p = 0; p < song.patterns.size(); ++p) {
    const std::vector<XmCell>& want = song.patterns[p].cells;
    const size_t data = l.patterns[p] + 9;
    const std::vector<XmCell> got = Unpack(b, data, want.size());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_TRUE(SameCell(got[i], want[i])) << "cell " << i;
    // Walk steps by the stated header length plus the packed size, so this equality also pins the
    // header length to the 9 bytes `data` assumes. The last pattern is measured against the first
    // instrument.
    EXPECT_EQ(Le(b, l.patterns[p] + 7, 2), l.patterns.size() > p + 1 ? l.patterns[p + 1] - data
                                                                     : l.instruments[0] - data);
  }
}

TEST(XmWriter, CellsPackIntoFlagByteAndFieldsOrFiveRawBytes) {
  XmSong song = SmallSong();
  std::vector<XmCell>& cells = song.patterns[0].cells;
  // Raw storage needs no flag byte because a note is at most 97, below 0x80, and so cannot be
  // taken for one.
  cells[0] = {49, 1, 0x40, 0x0C, 0x20};  // all five fields: stored as they stand
  cells[1] = {kXmNoteOff, 0, 0, 0, 0};   // note alone
  cells[2] = {0, 0, 0, 0, 0};            // empty
  cells[3] = {0, 1, 0x30, 0, 0x11};      // instrument, volume, parameter
  const Bytes b = WriteXm(song);
  // The flag bits run from note (1) to parameter (16). The last cell sets instrument, volume and
  // parameter, 2 + 4 + 16 = 0x16, which with the high bit gives 0x96. The four cells take 5 + 2 +
  // 1 + 4 = 12 bytes.
  const Bytes want = {49, 1, 0x40, 0x0C, 0x20, 0x81, 97, 0x80, 0x96, 1, 0x30, 0x11};
  ASSERT_GE(b.size(), 345 + want.size());
  EXPECT_EQ(Le(b, 343, 2), want.size());
  EXPECT_EQ(Bytes(b.begin() + 345, b.begin() + 345 + want.size()), want);
}

TEST(XmWriter, SampleHeadersThenDeltaCodedData) {
  XmSong song = SmallSong();
  XmInstrument& in = song.instruments[0];
  in.samples[0].name = "eight";
  in.samples[0].pcm = {0, 10, -10, 127, -128};
  in.samples[0].loopType = 1;
  in.samples[0].loopStart = 1;
  in.samples[0].loopLength = 3;
  in.samples[0].volume = 33;
  in.samples[0].finetune = -5;
  in.samples[0].panning = 200;
  in.samples[0].relativeNote = -12;
  XmSample wide;
  wide.pcm = {1000, -1000};
  wide.sixteenBit = true;
  wide.loopType = 2;
  wide.loopLength = 2;
  in.samples.push_back(wide);
  // Maps the highest of the 96 notes to the second sample. That sample must already exist, since a
  // note mapped to a missing one makes the writer refuse the song.
  in.noteSample[95] = 1;
  const Bytes b = WriteXm(song);
  ASSERT_FALSE(b.empty());
  const Layout l = Walk(b);
  ASSERT_EQ(l.instruments.size(), 1u);
  ASSERT_EQ(l.end, b.size());
  const size_t ins = l.instruments[0];
  EXPECT_EQ(b[ins + 33], 0);
  EXPECT_EQ(b[ins + 33 + 95], 1);

  // Both sample headers stand together, 40 bytes each, straight after the 263-byte instrument
  // header.
  const size_t s0 = ins + 263, s1 = s0 + 40;
  EXPECT_EQ(Le(b, s0, 4), 5u);
  EXPECT_EQ(Le(b, s0 + 4, 4), 1u);
  EXPECT_EQ(Le(b, s0 + 8, 4), 3u);
  EXPECT_EQ(b[s0 + 12], 33);
  EXPECT_EQ(static_cast<int8_t>(b[s0 + 13]), -5);
  EXPECT_EQ(b[s0 + 14], 1);  // forward loop, 8 bits
  EXPECT_EQ(b[s0 + 15], 200);
  EXPECT_EQ(static_cast<int8_t>(b[s0 + 16]), -12);
  EXPECT_EQ(b[s0 + 17], 0);
  EXPECT_EQ(Text(b, s0 + 18, 6), std::string("eight\0", 6));
  // A 16-bit sample's length and loop are byte counts.
  EXPECT_EQ(Le(b, s1, 4), 4u);
  EXPECT_EQ(Le(b, s1 + 4, 4), 0u);
  EXPECT_EQ(Le(b, s1 + 8, 4), 4u);
  EXPECT_EQ(b[s1 + 14], 0x12);  // ping-pong loop, 16 bits

  // Each frame is stored as its difference from the one before.
  const Bytes data(b.begin() + s1 + 40, b.end());
  // Differences wrap to the sample's width: -10 - 10 = -20 is 0xEC, 127 + 10 = 137 is 0x89, and
  // -128 - 127 = -255 is 0x01. The second sample starts afresh from zero, in little-endian words:
  // 1000 is E8 03, and -1000 - 1000 = -2000 is 30 F8.
  const Bytes want = {0, 10, 0xEC, 0x89, 0x01, 0xE8, 0x03, 0x30, 0xF8};
  EXPECT_EQ(data, want);
}

TEST(XmWriter, EnvelopesAndVibratoFillTheirFields) {
  XmSong song = SmallSong();
  XmInstrument& in = song.instruments[0];
  // Tick 300 does not fit in one byte, so it shows that ticks are stored as two.
  in.volumeEnvelope.points = {{0, 64}, {10, 32}, {300, 0}};
  in.volumeEnvelope.sustain = 1;
  in.volumeEnvelope.loopStart = 0;
  in.volumeEnvelope.loopEnd = 2;
  in.volumeEnvelope.flags = 7;
  in.panningEnvelope.points = {{0, 32}, {5, 0}};
  in.panningEnvelope.flags = 1;
  in.vibratoType = 1;
  in.vibratoSweep = 2;
  in.vibratoDepth = 3;
  in.vibratoRate = 4;
  in.fadeout = 0x1234;
  const Bytes b = WriteXm(song);
  // `at` throws if the walk found no instrument, where plain indexing would read out of bounds.
  const size_t ins = Walk(b).instruments.at(0);
  EXPECT_EQ(Le(b, ins + 129, 2), 0u);
  EXPECT_EQ(Le(b, ins + 131, 2), 64u);
  EXPECT_EQ(Le(b, ins + 137, 2), 300u);
  EXPECT_EQ(Le(b, ins + 139, 2), 0u);
  // Each envelope has 48 bytes for 12 points of 4. Three points use the first 12, which leaves 36
  // to be zero.
  for (size_t at = ins + 141; at < ins + 177; ++at) ASSERT_EQ(b[at], 0) << "unused point byte";
  EXPECT_EQ(Le(b, ins + 177, 2), 0u);
  EXPECT_EQ(Le(b, ins + 179, 2), 32u);
  EXPECT_EQ(Le(b, ins + 181, 2), 5u);
  // In order: the point counts of volume and panning, then sustain, loop start and loop end for
  // volume (1, 0, 2) and for panning (all 0), both flag bytes, vibrato type, sweep, depth and
  // rate, and the fadeout with its low byte first.
  const uint8_t tail[] = {3, 2, 1, 0, 2, 0, 0, 0, 7, 1, 1, 2, 3, 4, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(b.data() + ins + 225, tail, sizeof tail), 0);
  for (size_t at = ins + 241; at < ins + 263; ++at) ASSERT_EQ(b[at], 0) << "reserved byte";
}

TEST(XmWriter, InstrumentWithoutSamplesIsTheShortHeaderAlone) {
  XmSong song = SmallSong();
  XmInstrument empty;
  empty.name = "silent";
  // Placed first, so that the next instrument's offset shows where the short header ends. The
  // pattern's cells name no instrument, so shifting the numbers does not disturb them.
  song.instruments.insert(song.instruments.begin(), empty);
  const Bytes b = WriteXm(song);
  const Layout l = Walk(b);
  ASSERT_EQ(l.instruments.size(), 2u);
  EXPECT_EQ(Le(b, l.instruments[0], 4), 29u);
  EXPECT_EQ(Le(b, l.instruments[0] + 27, 2), 0u);
  EXPECT_EQ(l.instruments[1], l.instruments[0] + 29);
  EXPECT_EQ(l.end, b.size());
}

TEST(XmWriter, RefusesSongsTheFormatCannotHold) {
  // The unspoilt song must be writable, or the empty results below would prove nothing about the
  // single change each case makes.
  ASSERT_FALSE(WriteXm(SmallSong()).empty());
  // Each case should break one rule and leave the rest intact. The one with 257 rows therefore
  // also resizes the cells to 257 x 2 = 514, so that the row count alone is at fault.
  const struct {
    const char* what;
    void (*spoil)(XmSong&);
  } cases[] = {
      {"no channels", [](XmSong& s) { s.channels = 0; }},
      {"33 channels", [](XmSong& s) { s.channels = 33; }},
      {"no orders", [](XmSong& s) { s.orders.clear(); }},
      {"257 orders", [](XmSong& s) { s.orders.assign(257, 0); }},
      {"order past the patterns", [](XmSong& s) { s.orders = {1}; }},
      {"restart past the orders", [](XmSong& s) { s.restart = 1; }},
      {"speed 0", [](XmSong& s) { s.speed = 0; }},
      {"BPM 31", [](XmSong& s) { s.bpm = 31; }},
      {"cells short of rows x channels", [](XmSong& s) { s.patterns[0].cells.pop_back(); }},
      {"257 rows", [](XmSong& s) { s.patterns[0].rows = 257; s.patterns[0].cells.resize(514); }},
      {"note 98", [](XmSong& s) { s.patterns[0].cells[1].note = 98; }},
      {"instrument 2 of 1", [](XmSong& s) { s.patterns[0].cells[0].instrument = 2; }},
      {"effect 36", [](XmSong& s) { s.patterns[0].cells[3].effect = 36; }},
      {"8-bit value 128", [](XmSong& s) { s.instruments[0].samples[0].pcm[2] = 128; }},
      {"loop past the end", [](XmSong& s) {
         // The sample has 4 frames, and a loop of 3 from frame 2 would end at 5. A loop type is
         // set so that the bounds matter.
         s.instruments[0].samples[0].loopType = 1;
         s.instruments[0].samples[0].loopStart = 2;
         s.instruments[0].samples[0].loopLength = 3;
       }},
      {"loop type 3", [](XmSong& s) { s.instruments[0].samples[0].loopType = 3; }},
      {"sample volume 65", [](XmSong& s) { s.instruments[0].samples[0].volume = 65; }},
      {"note mapped to a missing sample", [](XmSong& s) { s.instruments[0].noteSample[3] = 1; }},
      {"13 envelope points", [](XmSong& s) {
         s.instruments[0].volumeEnvelope.points.assign(13, {0, 0});
       }},
      {"envelope value 65", [](XmSong& s) {
         s.instruments[0].panningEnvelope.points = {{0, 65}};
       }},
      {"17 samples", [](XmSong& s) {
         // Copies of the valid sample, so only their number is out of range.
         s.instruments[0].samples.resize(17, s.instruments[0].samples[0]);
       }},
  };
  for (const auto& c : cases) {
    // A fresh song for each case, so that no damage carries over from the one before.
    XmSong song = SmallSong();
    c.spoil(song);
    EXPECT_TRUE(WriteXm(song).empty()) << c.what;
  }
}

TEST(XmWriter, SimpleOptionsOutOfRangeWriteNothing) {
  const struct {
    const char* what;
    void (*spoil)(SimpleXmOptions&);
  } cases[] = {
      {"odd channels", [](SimpleXmOptions& o) { o.channels = 3; }},
      {"no channels", [](SimpleXmOptions& o) { o.channels = 0; }},
      {"34 channels", [](SimpleXmOptions& o) { o.channels = 34; }},
      {"no rows", [](SimpleXmOptions& o) { o.rows = 0; }},
      {"257 rows", [](SimpleXmOptions& o) { o.rows = 257; }},
      {"no patterns", [](SimpleXmOptions& o) { o.patterns = 0; }},
      {"257 orders", [](SimpleXmOptions& o) { o.orders = 257; }},
      {"note 0", [](SimpleXmOptions& o) { o.baseNote = 0; }},
      {"note 97", [](SimpleXmOptions& o) { o.baseNote = 97; }},
      {"waveform 4", [](SimpleXmOptions& o) { o.waveform = 4; }},
      {"volume 65", [](SimpleXmOptions& o) { o.volume = 65; }},
      {"speed 32", [](SimpleXmOptions& o) { o.speed = 32; }},
      {"BPM 256", [](SimpleXmOptions& o) { o.bpm = 256; }},
  };
  // The default options have to be accepted, since every case starts from them and changes one
  // value.
  ASSERT_FALSE(WriteSimpleXm(SimpleXmOptions()).empty());
  for (const auto& c : cases) {
    SimpleXmOptions o;
    c.spoil(o);
    EXPECT_TRUE(WriteSimpleXm(o).empty()) << c.what;
    // A song with no channels is how MakeSimpleSong reports options it refuses; WriteXm turns such
    // a song into an empty file.
    EXPECT_EQ(MakeSimpleSong(o).channels, 0) << c.what;
  }
}

TEST(XmWriter, SameOptionsSameBytesAndTheSeedChangesTheNotes) {
  SimpleXmOptions a;
  a.seed = 5;
  SimpleXmOptions b = a;
  b.seed = 6;
  EXPECT_EQ(WriteSimpleXm(a), WriteSimpleXm(a));
  const XmSong sa = MakeSimpleSong(a), sb = MakeSimpleSong(b);
  size_t differing = 0;
  // Both songs differ in seed alone, so their patterns have the same number of cells and one index
  // serves for both.
  for (size_t i = 0; i < sa.patterns[0].cells.size(); ++i)
    differing += !SameCell(sa.patterns[0].cells[i], sb.patterns[0].cells[i]);
  EXPECT_GT(differing, 10u);
}

TEST(XmWriter, BassOnTheFirstChannelNotesOnEveryOther) {
  SimpleXmOptions o;
  o.channels = 8;
  o.baseNote = 2;  // low enough that the bass folds up by octaves
  const XmSong song = MakeSimpleSong(o);
  const XmPattern& p = song.patterns[0];
  for (int ch = 0; ch < o.channels; ++ch) {
    int notes = 0;
    for (int row = 0; row < p.rows; ++row) {
      // Cells lie row by row, so a channel's cells are `channels` apart: row 2 of channel 3 among
      // 8 is cell 19.
      const XmCell& c = p.cells[static_cast<size_t>(row) * o.channels + ch];
      if (c.note == 0) continue;
      ++notes;
      EXPECT_GE(c.note, 1);
      // The upper bound also rules out a key-off, which is 97: every cell that is not empty must
      // strike a real pitch.
      EXPECT_LE(c.note, 96);
      EXPECT_EQ(c.instrument, ch == 0 ? 2 : 1) << "channel " << ch;
    }
    EXPECT_GE(notes, ch == 0 ? 8 : 1) << "channel " << ch;
  }
  // Both instruments loop their one sample, peaks well below full scale.
  for (const XmInstrument& in : song.instruments) {
    ASSERT_EQ(in.samples.size(), 1u);
    const XmSample& s = in.samples[0];
    EXPECT_EQ(s.loopType, 1);
    // The loop must run exactly to the last frame, leaving no tail after it that would never be
    // heard.
    EXPECT_EQ(s.loopStart + s.loopLength, s.pcm.size());
    for (int16_t v : s.pcm) ASSERT_LE(v < 0 ? -v : v, 64);
  }
}

}  // namespace
