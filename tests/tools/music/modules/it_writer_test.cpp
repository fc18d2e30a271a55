// The Impulse Tracker writer's bytes, read back where the format's layout
// puts each field, and its packed patterns unpacked the way a player reads
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pack/bytes.h"
#include "support/file_fields.h"
#include "tools/music/modules/it_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Effect and param default to 0, so a three-argument cell carries no effect. An empty volume has
// to be passed as kItNoVolume, because 0 is a real volume here.
ItCell Cell(uint8_t note, uint8_t instrument, uint8_t volume, uint8_t effect = 0, uint8_t param = 0) {
  ItCell c;
  c.note = note;
  c.instrument = instrument;
  c.volume = volume;
  c.effect = effect;
  c.param = param;
  return c;
}

// Two channels, two patterns of 32 rows, one instrument with one looped
// 8-bit sample.
ItSong SmallSong() {
  ItSong s;
  s.name = "small";
  s.channels = 2;
  s.speed = 5;
  s.tempo = 140;
  s.globalVolume = 120;
  s.mixVolume = 40;
  s.separation = 100;
  s.rowsPerBeat = 4;
  s.rowsPerMeasure = 12;
  s.channelPan = {16, 48};
  s.channelVolume = {64, 50};
  s.orders = {0, 1, 0};
  // Cells run row by row, so 32 rows of 2 channels need 64 of them, and cells[3] is row 1, channel
  // 1. Effects count from 'A' as 1, which makes 'J' - '@' 10.
  for (int p = 0; p < 2; ++p) {
    ItPattern pattern;
    pattern.rows = 32;
    pattern.cells.resize(64);
    pattern.cells[0] = Cell(61, 1, 40);
    pattern.cells[3] = Cell(kItNoteOff, 0, kItNoVolume, 'J' - '@', 0x37);
    s.patterns.push_back(pattern);
  }
  ItInstrument in;
  in.name = "lead";
  in.fadeout = 16;
  in.globalVolume = 100;
  // Keys name samples counting from 1, so the one sample of this song is 1 and a 2 is already out
  // of range.
  for (uint8_t& k : in.keyboard) k = 1;
  in.volumeEnvelope.nodes = {{64, 0}, {40, 6}, {32, 20}, {0, 30}};
  in.volumeEnvelope.flags = 1 | 4;
  // A sustain loop that starts and ends on node 2 holds the envelope at that node's value, 32,
  // while the key is down.
  in.volumeEnvelope.sustainStart = in.volumeEnvelope.sustainEnd = 2;
  s.instruments.push_back(in);
  ItSample smp;
  smp.name = "square";
  for (int i = 0; i < 32; ++i) smp.pcm.push_back(static_cast<int16_t>(i < 16 ? 100 : -100));
  smp.loop = true;
  smp.loopStart = 0;
  // The end is exclusive: 32 equals the number of frames and is still accepted, 33 is not.
  smp.loopEnd = 32;
  smp.c5Speed = 8363;
  smp.volume = 60;
  smp.globalVolume = 50;
  smp.pan = 20;
  smp.vibratoSpeed = 10;
  smp.vibratoDepth = 4;
  smp.vibratoRate = 20;
  s.samples.push_back(smp);
  return s;
}

TEST(ItWriter, HeaderFieldsStandAtTheirOffsets) {
  const Bytes b = WriteIt(SmallSong());
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(Text(b, 0, 4), "IMPM");
  // The explicit length keeps the closing zero in the expected string. Without it the literal
  // would stop after five characters and the terminator would go unchecked.
  EXPECT_EQ(Text(b, 4, 6), std::string("small\0", 6));
  EXPECT_EQ(Le(b, 0x1E, 1), 4u);   // highlight: rows a beat
  EXPECT_EQ(Le(b, 0x1F, 1), 12u);  // and a measure
  EXPECT_EQ(Le(b, 0x20, 2), 4u);   // OrdNum: three orders and the end mark
  EXPECT_EQ(Le(b, 0x22, 2), 1u);   // InsNum
  EXPECT_EQ(Le(b, 0x24, 2), 1u);   // SmpNum
  EXPECT_EQ(Le(b, 0x26, 2), 2u);   // PatNum
  EXPECT_EQ(Le(b, 0x28, 2), 0x0214u);
  // The compatible version decides how a reader takes the instruments: from 0x200 on they have the
  // new layout that the next test reads.
  EXPECT_EQ(Le(b, 0x2A, 2), 0x0214u);
  EXPECT_EQ(Le(b, 0x2C, 2), 1u | 4u | 8u);  // stereo, instruments, linear slides
  EXPECT_EQ(Le(b, 0x2E, 2), 0u);            // special: nothing attached
  EXPECT_EQ(Le(b, 0x30, 1), 120u);
  EXPECT_EQ(Le(b, 0x31, 1), 40u);
  EXPECT_EQ(Le(b, 0x32, 1), 5u);
  EXPECT_EQ(Le(b, 0x33, 1), 140u);
  EXPECT_EQ(Le(b, 0x34, 1), 100u);
  EXPECT_EQ(Le(b, 0x36, 2), 0u);  // no message
  EXPECT_EQ(Le(b, 0x40, 1), 16u);
  EXPECT_EQ(Le(b, 0x41, 1), 48u);
  // The song has two channels, but the header has room for 64. The unused ones carry the off bit
  // and the middle pan, 0x80 | 32 = 160.
  for (int ch = 2; ch < 64; ++ch)
    EXPECT_EQ(Le(b, 0x40 + ch, 1), 0x80u | 32u) << "channel " << ch << " is off";
  EXPECT_EQ(Le(b, 0x80, 1), 64u);
  EXPECT_EQ(Le(b, 0x81, 1), 50u);
  // The length of 4 is needed here too, since the first order is a zero byte and would otherwise
  // end the string at once.
  EXPECT_EQ(Text(b, 0xC0, 4), std::string("\x00\x01\x00\xFF", 4));

  // The offset tables follow the orders and point at what they name.
  const size_t table = 0xC0 + 4;
  EXPECT_EQ(Text(b, Le(b, table, 4), 4), "IMPI");
  EXPECT_EQ(Text(b, Le(b, table + 4, 4), 4), "IMPS");
  for (int p = 0; p < 2; ++p) {
    const size_t at = Le(b, table + 8 + 4 * p, 4);
    EXPECT_EQ(Le(b, at + 2, 2), 32u) << "rows of pattern " << p;
    EXPECT_EQ(Le(b, at + 4, 4), 0u);
    // The stored length counts the packed data alone, so the 8-byte pattern header is added to
    // find the end.
    EXPECT_LE(at + 8 + Le(b, at, 2), b.size());
  }
}

TEST(ItWriter, InstrumentIsTheNewLayoutWithItsEnvelopes) {
  const Bytes b = WriteIt(SmallSong());
  const size_t in = Le(b, 0xC4, 4);
  EXPECT_EQ(Le(b, 0xC8, 4), in + kItInstrumentSize) << "the sample header follows the 554-byte instrument";
  EXPECT_EQ(Le(b, in + 0x11, 1), 0u);    // new note action: cut
  EXPECT_EQ(Le(b, in + 0x14, 2), 16u);   // fadeout
  EXPECT_EQ(Le(b, in + 0x18, 1), 100u);  // global volume
  // Only the top bit is compared, as the pan value below it has no effect while the bit is set.
  EXPECT_EQ(Le(b, in + 0x19, 1) & 0x80u, 0x80u) << "default pan not used";
  EXPECT_EQ(Le(b, in + 0x1E, 1), 1u);  // samples played
  EXPECT_EQ(Text(b, in + 0x20, 5), std::string("lead\0", 5));
  EXPECT_EQ(Le(b, in + 0x3A, 1) & 0x80u, 0u) << "no filter";
  // Steps of 17 reach both ends of the keyboard, 0 and 7 * 17 = 119. Each key takes two bytes, the
  // note to play and then the sample.
  for (int note = 0; note < 120; note += 17) {
    EXPECT_EQ(Le(b, in + 0x40 + 2 * note, 1), static_cast<uint32_t>(note));
    EXPECT_EQ(Le(b, in + 0x41 + 2 * note, 1), 1u);
  }
  // The keyboard's 120 pairs end here: 0x40 + 240 = 0x130. Each envelope takes 82 bytes, which
  // puts the next two at 0x182 and 0x1D4.
  const size_t env = in + 0x130;
  EXPECT_EQ(Le(b, env, 1), 5u);      // on, sustain loop
  EXPECT_EQ(Le(b, env + 1, 1), 4u);  // nodes
  EXPECT_EQ(Le(b, env + 4, 1), 2u);  // sustain loop start
  EXPECT_EQ(Le(b, env + 5, 1), 2u);  // and end
  const uint32_t nodes[4][2] = {{64, 0}, {40, 6}, {32, 20}, {0, 30}};
  // A node is three bytes, a value and a two-byte tick, so node 2 has its value at env + 12 and
  // its tick at env + 13.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Le(b, env + 6 + 3 * i, 1), nodes[i][0]) << "value of node " << i;
    EXPECT_EQ(Le(b, env + 7 + 3 * i, 2), nodes[i][1]) << "tick of node " << i;
  }
  EXPECT_EQ(Le(b, in + 0x182, 1), 0u) << "panning envelope off";
  EXPECT_EQ(Le(b, in + 0x1D4, 1), 0u) << "pitch envelope off";
}

TEST(ItWriter, SampleHeaderPointsAtSignedData) {
  for (const bool sixteen : {false, true}) {
    ItSong song = SmallSong();
    song.samples[0].sixteenBit = sixteen;
    // -30000 does not fit in one byte, so it reads back intact only if both bytes of the frame are
    // written.
    if (sixteen) song.samples[0].pcm[5] = -30000;
    const Bytes b = WriteIt(song);
    ASSERT_FALSE(b.empty());
    const size_t s = Le(b, 0xC8, 4);
    EXPECT_EQ(Le(b, s + 0x11, 1), 50u);  // global volume
    // Sample present and looped, plus the 16-bit flag: 0x11 or 0x13.
    EXPECT_EQ(Le(b, s + 0x12, 1), 1u | 0x10u | (sixteen ? 2u : 0u));
    EXPECT_EQ(Le(b, s + 0x13, 1), 60u);
    EXPECT_EQ(Text(b, s + 0x14, 7), std::string("square\0", 7));
    EXPECT_EQ(Le(b, s + 0x2E, 1), 1u) << "signed";
    EXPECT_EQ(Le(b, s + 0x2F, 1), 0x80u | 20u) << "default pan, used";
    EXPECT_EQ(Le(b, s + 0x30, 4), 32u) << "length in frames";
    EXPECT_EQ(Le(b, s + 0x34, 4), 0u);
    EXPECT_EQ(Le(b, s + 0x38, 4), 32u);
    EXPECT_EQ(Le(b, s + 0x3C, 4), 8363u);
    EXPECT_EQ(Le(b, s + 0x4C, 1), 10u);  // vibrato speed, depth, rate, type
    EXPECT_EQ(Le(b, s + 0x4D, 1), 4u);
    EXPECT_EQ(Le(b, s + 0x4E, 1), 20u);
    EXPECT_EQ(Le(b, s + 0x4F, 1), 0u);
    const size_t data = Le(b, s + 0x48, 4);
    const size_t width = sixteen ? 2 : 1;
    // The frames below are read from this range, so a wrong offset or size has to stop the test
    // first. In bytes the data is 32 or 64 long, while the header's length stays 32 frames.
    ASSERT_EQ(data + 32 * width, b.size()) << "the data ends the file";
    for (size_t i = 0; i < 32; ++i) {
      const int16_t v = song.samples[0].pcm[i];
      // Le gives an unsigned number, and the cast to the sample's own width brings the sign back:
      // byte 156 becomes -100.
      const int read =
          sixteen ? static_cast<int16_t>(Le(b, data + 2 * i, 2)) : static_cast<int8_t>(Le(b, data + i, 1));
      EXPECT_EQ(read, v) << "frame " << i;
    }
  }
}

// A player's unpacking, as the format describes it: a channel byte (0 ends
// the row), a mask read only when the channel byte's top bit is set, else
// the channel's last mask; bits 0..3 read a field, bits 4..7 repeat the
// channel's last one.
std::vector<ItCell> Unpack(const Bytes& b, size_t at, int channels, int* freshMasks, int* repeats) {
  const size_t length = Le(b, at, 2);
  const int rows = static_cast<int>(Le(b, at + 2, 2));
  std::vector<ItCell> cells(static_cast<size_t>(rows) * channels);
  // What a channel remembers lasts across rows, so this stands outside the loop. There are 64
  // entries because the channel number is cut to 0..63 before use, which keeps a wrong one inside
  // the arrays.
  uint8_t lastMask[64] = {}, lastNote[64] = {}, lastIns[64] = {}, lastVol[64] = {}, lastFx[64] = {},
          lastParam[64] = {};
  // The reader sees only the stated length, so packed data without enough row ends sets the error
  // and stops the loop.
  ByteReader r(b.data() + at + 8, length);
  for (int row = 0; row < rows && !r.error;) {
    const uint8_t channel = r.u8();
    if (channel == 0) {
      ++row;
      continue;
    }
    // Channels count from 1, since 0 ends the row. Masking also drops the top bit: 0x83 gives (131
    // - 1) & 63 = 2.
    const int ch = (channel - 1) & 63;
    if (channel & 0x80) {
      lastMask[ch] = r.u8();
      ++*freshMasks;
    }
    const uint8_t mask = lastMask[ch];
    // This counts entries that repeat something, not the fields they repeat.
    if (mask & 0xF0) ++*repeats;
    if (mask & 1) lastNote[ch] = r.u8();
    if (mask & 2) lastIns[ch] = r.u8();
    if (mask & 4) lastVol[ch] = r.u8();
    if (mask & 8) {
      lastFx[ch] = r.u8();
      lastParam[ch] = r.u8();
    }
    // The check comes after the fields are read, so skipping a wrong channel leaves the reader at
    // the next entry.
    if (ch >= channels) {
      ADD_FAILURE() << "channel " << ch;
      continue;
    }
    ItCell& c = cells[static_cast<size_t>(row) * channels + ch];
    // Both the read bit and the repeat bit fill the field; with neither, the cell keeps its empty
    // default. The file counts notes from 0 and cells from 1, so a stored 0 is cell note 1, while
    // 254 and 255 are special and stay unshifted.
    if (mask & 0x11) c.note = lastNote[ch] >= 254 ? lastNote[ch] : static_cast<uint8_t>(lastNote[ch] + 1);
    if (mask & 0x22) c.instrument = lastIns[ch];
    if (mask & 0x44) c.volume = lastVol[ch];
    if (mask & 0x88) {
      c.effect = lastFx[ch];
      c.param = lastParam[ch];
    }
  }
  EXPECT_FALSE(r.error) << "packed data runs past its length";
  EXPECT_EQ(r.left(), 0u) << "bytes after the last row";
  return cells;
}

TEST(ItWriter, PatternsUnpackToTheirCellsWithRepeatsPackedShort) {
  ItSong song = SmallSong();
  song.channels = 3;
  ItPattern& p = song.patterns[0];
  p.rows = 64;
  p.cells.assign(64 * 3, ItCell());
  // A bass line that repeats its note, instrument and volume, an arpeggio
  // that keeps its effect, a lead with changing everything and the two
  // special notes; C-0 (cell note 1) is a note like any other.
  for (int row = 0; row < 64; ++row) {
    // Every fourth row has note 37, except that rows 0, 16, 32 and 48 have note 1. Instrument and
    // volume never change, so they can be repeated throughout.
    if (row % 4 == 0) p.cells[row * 3] = Cell(row % 16 ? 37 : 1, 1, 48);
    // The parameter changes once, at row 32. Effect and parameter share one mask bit, so both must
    // be written again there.
    p.cells[row * 3 + 1] = Cell(kItNoNote, 0, kItNoVolume, 'J' - '@', row < 32 ? 0x37 : 0x47);
    if (row % 5 == 0)
      p.cells[row * 3 + 2] = Cell(static_cast<uint8_t>(50 + row), 1, static_cast<uint8_t>(row));
  }
  // Rows 7 and 9 are not multiples of 5, so these replace no lead note. One leaves the volume
  // empty and the other sets it to 0, which must stay distinct.
  p.cells[7 * 3 + 2] = Cell(kItNoteCut, 0, kItNoVolume);
  p.cells[9 * 3 + 2] = Cell(kItNoteOff, 0, 0);
  // The copy also gives pattern 1 the cell count three channels need. Row 5 of the bass is empty,
  // so the highest note, 120, lands on a free cell.
  song.patterns[1] = p;
  song.patterns[1].cells[5 * 3] = Cell(120, 1, 64, 'S' - '@', 0xC2);
  song.channelPan = {0, 32, 64};
  const Bytes b = WriteIt(song);
  ASSERT_FALSE(b.empty());
  for (int i = 0; i < 2; ++i) {
    int fresh = 0, repeats = 0;
    const std::vector<ItCell> cells = Unpack(b, Le(b, 0xC0 + 4 + 8 + 4 * i, 4), 3, &fresh, &repeats);
    const ItPattern& want = song.patterns[i];
    ASSERT_EQ(cells.size(), want.cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
      const ItCell& a = cells[k];
      const ItCell& e = want.cells[k];
      // A parameter without an effect is not compared, since the packed form carries the two only
      // together.
      ASSERT_TRUE(a.note == e.note && a.instrument == e.instrument && a.volume == e.volume &&
                  a.effect == e.effect && (e.effect == 0 || a.param == e.param))
          << "pattern " << i << " row " << k / 3 << " channel " << k % 3;
    }
    // Pattern 0 has 16 bass, 64 arpeggio and 13 lead cells and 2 special notes, 95 in all. The
    // limits below then allow at most 31 fresh masks and ask for at least 48 entries with a
    // repeat.
    const long filled = std::count_if(want.cells.begin(), want.cells.end(), [](const ItCell& c) {
      return c.note != kItNoNote || c.instrument || c.volume != kItNoVolume || c.effect;
    });
    EXPECT_LT(3 * fresh, filled) << "masks are repeated by leaving them out";
    EXPECT_GT(2 * repeats, filled) << "repeated fields are only flagged";
  }
}

TEST(ItWriter, RefusesWhatTheFormatCannotHold) {
  // The unspoiled song must be accepted, or the refusals below would prove nothing.
  ASSERT_FALSE(WriteIt(SmallSong()).empty());
  const struct {
    const char* what;
    std::function<void(ItSong&)> spoil;
  } cases[] = {
      {"no channels", [](ItSong& s) { s.channels = 0; }},
      {"65 channels", [](ItSong& s) { s.channels = 65; }},
      {"speed 0", [](ItSong& s) { s.speed = 0; }},
      {"tempo 31", [](ItSong& s) { s.tempo = 31; }},
      {"mix volume 129", [](ItSong& s) { s.mixVolume = 129; }},
      {"no orders", [](ItSong& s) { s.orders.clear(); }},
      {"an order past the patterns", [](ItSong& s) { s.orders.push_back(2); }},
      {"256 orders", [](ItSong& s) { s.orders.assign(256, 0); }},
      {"31 rows", [](ItSong& s) { s.patterns[0].rows = 31; }},
      {"201 rows",
       [](ItSong& s) {
         // The cells grow with the rows, 201 * 2 = 402, so only the row count is wrong.
         s.patterns[0].rows = 201;
         s.patterns[0].cells.resize(402);
       }},
      {"cells for another size", [](ItSong& s) { s.patterns[1].cells.pop_back(); }},
      {"note 121", [](ItSong& s) { s.patterns[0].cells[0].note = 121; }},
      {"instrument 2 of 1", [](ItSong& s) { s.patterns[0].cells[0].instrument = 2; }},
      {"volume column 213", [](ItSong& s) { s.patterns[0].cells[0].volume = 213; }},
      {"effect 27", [](ItSong& s) { s.patterns[0].cells[0].effect = 27; }},
      {"no instruments", [](ItSong& s) { s.instruments.clear(); }},
      {"keyboard names sample 2", [](ItSong& s) { s.instruments[0].keyboard[60] = 2; }},
      {"26 envelope nodes",
       [](ItSong& s) {
         // The added nodes stand at tick 40, after the last real one at 30, so no tick goes back
         // and the count is what gets refused.
         s.instruments[0].volumeEnvelope.nodes.resize(26, {0, 40});
       }},
      {"volume node 65", [](ItSong& s) { s.instruments[0].volumeEnvelope.nodes[1].value = 65; }},
      {"ticks going back", [](ItSong& s) { s.instruments[0].volumeEnvelope.nodes[2].tick = 1; }},
      {"sustain past the nodes", [](ItSong& s) { s.instruments[0].volumeEnvelope.sustainEnd = 4; }},
      {"pan node -33",
       [](ItSong& s) {
         s.instruments[0].panningEnvelope.nodes = {{-33, 0}};
       }},
      {"loop past the end", [](ItSong& s) { s.samples[0].loopEnd = 33; }},
      {"empty loop", [](ItSong& s) { s.samples[0].loopStart = 32; }},
      {"8-bit value 128", [](ItSong& s) { s.samples[0].pcm[3] = 128; }},
      {"sample volume 65", [](ItSong& s) { s.samples[0].volume = 65; }},
      {"sample pan 65", [](ItSong& s) { s.samples[0].pan = 65; }},
      {"channel pan 65", [](ItSong& s) { s.channelPan[0] = 65; }},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh song, so no fault carries over into the next.
    ItSong s = SmallSong();
    c.spoil(s);
    EXPECT_TRUE(WriteIt(s).empty()) << c.what;
  }
}

}  // namespace
