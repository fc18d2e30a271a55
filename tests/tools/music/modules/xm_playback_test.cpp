// The written modules as the sound library sees them: a table of option
// variants loads without a word in the library's log, keeps its shape, and
// sounds without clipping. (The disk's own songs:
// tests/tools/music/compose/disk_songs_test.cpp.)
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/music/modules/xm_writer.h"

namespace {

// Owns one module for the length of a test and gathers what the library says about it. The
// constructor hands its own address to the library as the callbacks' user pointer; if loading
// fails, module stays null and error holds the code.
struct Loaded {
  openmpt_module* module = nullptr;
  std::vector<std::string> log;
  int error = 0;

  explicit Loaded(const std::vector<uint8_t>& bytes) {
    module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &Log, this, &Error,
                                                this, &error, nullptr, nullptr);
  }
  ~Loaded() {
    if (module) openmpt_module_destroy(module);
  }
  // A copy would destroy the same module a second time.
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;

  static void Log(const char* message, void* user) {
    // A null message still adds a line, so it cannot slip past the check for an empty log.
    static_cast<Loaded*>(user)->log.push_back(message ? message : "");
  }
  // This answer makes the library store the code in error without also logging it.
  static int Error(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_STORE; }

  std::string LogText() const {
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    return all;
  }
};

// Largest absolute sample value of `seconds` of 48 kHz stereo.
int RenderPeak(openmpt_module* module, double seconds) {
  constexpr int32_t kRate = 48000;
  std::vector<int16_t> buffer(2 * 1024);
  int peak = 0;
  // Half a second is 24000 frames: 23 blocks of 1024 and a last one of 448.
  for (int64_t left = static_cast<int64_t>(seconds * kRate); left > 0;) {
    const size_t want = left < 1024 ? static_cast<size_t>(left) : 1024;
    const size_t got = openmpt_module_read_interleaved_stereo(module, kRate, want, buffer.data());
    // Zero frames means the song has ended. The one-row case lasts about 10 ms and leaves here
    // long before its half second is up.
    if (got == 0) break;
    for (size_t i = 0; i < 2 * got; ++i) peak = std::max(peak, std::abs(static_cast<int>(buffer[i])));
    left -= static_cast<int64_t>(got);
  }
  return peak;
}

// Rows x speed ticks of 2.5/BPM seconds, over the whole order list.
double ExpectedSeconds(const SimpleXmOptions& o) {
  // For example, one order of 64 rows at speed 6 and 125 BPM: 384 ticks * 2.5 / 125 = 7.68 s. The
  // 2.5 also keeps the division from being a whole-number one.
  return o.orders * o.rows * o.speed * 2.5 / o.bpm;
}

// A clipped sample stands at this value, or at 32768 on the negative side, so a peak must stay
// below it.
constexpr int kFullScale = 32767;

TEST(SimpleXmVariants, LoadCleanlyWithTheirCountsAndLength) {
  const struct {
    int channels, rows, patterns, orders, waveform, speed, bpm, baseNote;
  } cases[] = {
      {2, 64, 1, 1, 0, 6, 125, 49},   {4, 64, 1, 1, 1, 6, 125, 49},
      {8, 32, 2, 4, 2, 3, 160, 25},   {8, 64, 3, 7, 3, 6, 125, 61},
      {2, 1, 1, 1, 0, 1, 255, 1},     {32, 256, 1, 1, 1, 31, 32, 96},
      {16, 16, 4, 256, 2, 2, 200, 40}, {6, 48, 2, 2, 3, 5, 90, 13},
  };
  for (const auto& c : cases) {
    SimpleXmOptions o;
    o.channels = c.channels;
    o.rows = c.rows;
    o.patterns = c.patterns;
    o.orders = c.orders;
    o.waveform = c.waveform;
    o.speed = c.speed;
    o.bpm = c.bpm;
    o.baseNote = c.baseNote;
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rows << " rows, "
                                    << c.patterns << "/" << c.orders << " patterns/orders, wave "
                                    << c.waveform);
    Loaded m(WriteSimpleXm(o));
    // The calls below all need the module, so a failed load ends the test here with the library's
    // own words.
    ASSERT_NE(m.module, nullptr) << "error " << m.error << "\n" << m.LogText();
    EXPECT_TRUE(m.log.empty()) << m.LogText();
    EXPECT_EQ(openmpt_module_get_num_channels(m.module), c.channels);
    EXPECT_EQ(openmpt_module_get_num_patterns(m.module), c.patterns);
    EXPECT_EQ(openmpt_module_get_num_orders(m.module), c.orders);
    EXPECT_EQ(openmpt_module_get_num_instruments(m.module), 2);
    EXPECT_EQ(openmpt_module_get_num_samples(m.module), 2);
    // One percent alone would leave the shortest song, about 9.8 ms, only 0.1 ms of room; the
    // added millisecond covers it.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(m.module), ExpectedSeconds(o),
                0.01 * ExpectedSeconds(o) + 0.001);
    const int peak = RenderPeak(m.module, 0.5);
    // Silence would pass the clipping check, so some sound is required first.
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kFullScale);
  }
}

// Takes over a string the library allocated: the text is copied before the library's own function
// frees it.
std::string Name(const char* owned) {
  std::string s = owned ? owned : "";
  openmpt_free_string(owned);
  return s;
}

// The library's own reading of every cell agrees with the song that was
// written: notes, instruments and volumes. The library counts notes an
// octave higher than the file (its scale starts an octave lower) and keeps
// key-off as 255.
TEST(SimpleXmVariants, CellsAndNamesReadBackThroughTheLibrary) {
  SimpleXmOptions o;
  o.channels = 6;
  o.patterns = 2;
  o.orders = 2;
  o.seed = 4242;
  XmSong song = MakeSimpleSong(o);
  // Cell 5 is row 0 of the last of six channels. The song is changed before it is written, so the
  // comparison below covers a key-off as well.
  song.patterns[1].cells[5].note = kXmNoteOff;
  Loaded m(WriteXm(song));
  ASSERT_NE(m.module, nullptr);
  EXPECT_EQ(Name(openmpt_module_get_instrument_name(m.module, 0)), "lead");
  EXPECT_EQ(Name(openmpt_module_get_instrument_name(m.module, 1)), "bass");
  EXPECT_EQ(Name(openmpt_module_get_sample_name(m.module, 0)), "square");
  EXPECT_EQ(Name(openmpt_module_get_sample_name(m.module, 1)), "triangle");
  int notes = 0;
  for (int p = 0; p < 2; ++p) {
    const XmPattern& pattern = song.patterns[p];
    ASSERT_EQ(openmpt_module_get_pattern_num_rows(m.module, p), pattern.rows);
    for (int row = 0; row < pattern.rows; ++row) {
      for (int ch = 0; ch < o.channels; ++ch) {
        const XmCell& c = pattern.cells[static_cast<size_t>(row) * o.channels + ch];
        auto read = [&](int what) {
          return openmpt_module_get_pattern_row_channel_command(m.module, p, row, ch, what);
        };
        // Note 49 is read back as 61. An empty cell stays 0 and must not be shifted to 12.
        const int note = c.note == kXmNoteOff ? 255 : c.note ? c.note + 12 : 0;
        ASSERT_EQ(read(OPENMPT_MODULE_COMMAND_NOTE), note) << p << ":" << row << ":" << ch;
        ASSERT_EQ(read(OPENMPT_MODULE_COMMAND_INSTRUMENT), c.instrument);
        // The volume column holds a volume as 0x10 plus its value, so 0x50 reads back as 64. A 0
        // means the column is empty, and nothing is compared.
        if (c.volume) {
          ASSERT_EQ(read(OPENMPT_MODULE_COMMAND_VOLUME), c.volume - 0x10);
        }
        notes += c.note != 0;
      }
    }
  }
  // An almost empty song would agree with the library too easily, so the cells compared must
  // include more than 20 with a note or key-off.
  EXPECT_GT(notes, 20);
}

}  // namespace
