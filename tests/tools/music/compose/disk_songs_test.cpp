// The disk's 31 songs as composed from assets/songs/: the set's variety, the
// catalogue's rows against their descriptions and panels, the committed
// listing, every module as the build made it in two independent players
// (the sound library and libxmp), rendered whole, and the disk's mastering:
// one loudness under one peak ceiling, a stereo mix that holds up in mono,
// and loops that return to the section after the intro at its level; over the
// disk no instrument serves more than a third of the songs, the hidden
// song's serve no other, and every module stays small.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "playback/catalogue.h"
#include "tools/common/workers.h"
#include "tools/music/audio/rendering.h"
#include "tools/music/compose/disk_songs.h"

namespace {

// The descriptions composed without mastering (which renders every song):
// what the tests of text and score read. The modules the disk ships are the
// ones the build made and mastered, in VARTOK_CONTENT.
struct Disk {
  std::vector<ComposedSong> rows;
  std::string error;
};

const Disk& TheDisk() {
  static const Disk disk = [] {
    Disk d;
    LoadDiskSongs(VARTOK_SONGS, &d.rows, &d.error, false);
    return d;
  }();
  return disk;
}

std::string ReadBuilt(const std::string& name) {
  std::ifstream in(std::string(VARTOK_CONTENT) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> BuiltModule(int row) {
  FillCatalogueTexts();
  const std::string bytes = ReadBuilt(Catalogue[row].EntryName);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string Progression(const SongText& t) {
  std::string all;
  for (const Section& s : t.sections) {
    all += SectionName(s.kind);
    for (const Chord& c : s.chords) all += " " + c.text;
    all += ";";
  }
  return all;
}

TEST(Disk, EveryRowHasItsDescription) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  ASSERT_EQ(d.rows.size(), static_cast<size_t>(kTrackCount));
  FillCatalogueTexts();
  for (int r = 0; r < kTrackCount; ++r) {
    const SongText& t = d.rows[r].text;
    EXPECT_EQ(t.entry, Catalogue[r].EntryName) << "row " << r;
    EXPECT_EQ(t.author + "*", Catalogue[r].AuthorLine) << "row " << r;
    EXPECT_EQ(t.title + "*", Catalogue[r].TitleLine) << "row " << r;
  }
}

TEST(Disk, SongsDifferInKeyTempoAndHarmony) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  std::set<std::string> triples;
  int it = 0, xm = 0, minor = 0, major = 0, slowest = 999, fastest = 0;
  for (const ComposedSong& s : d.rows) {
    const SongText& t = s.text;
    EXPECT_TRUE(triples.insert(KeyName(t.key) + "/" + std::to_string(t.tempo) + "/" + Progression(t)).second)
        << t.entry << " repeats another song's key, tempo and chords";
    (t.it ? it : xm) += 1;
    (t.key.minor ? minor : major) += 1;
    slowest = std::min(slowest, t.tempo);
    fastest = std::max(fastest, t.tempo);
    EXPECT_GE(t.channels.size(), 4u) << t.entry;
    EXPECT_LE(t.channels.size(), 8u) << t.entry;
  }
  EXPECT_GE(it, 8);
  EXPECT_GE(xm, 8);
  EXPECT_GT(minor, 0);
  EXPECT_GT(major, 0);
  EXPECT_LE(slowest, 90);
  EXPECT_GE(fastest, 160);
}

// A stored name answers a wanted one when it starts with it and their
// letters differ by 0, 32 or 64 each: no entry may answer for another.
TEST(Disk, EntryNamesCannotBeTakenForEachOther) {
  FillCatalogueTexts();
  for (int a = 0; a < kTrackCount; ++a)
    for (int b = 0; b < kTrackCount; ++b) {
      if (a == b) continue;
      const char* stored = Catalogue[a].EntryName;
      const char* wanted = Catalogue[b].EntryName;
      bool answers = std::strlen(stored) >= std::strlen(wanted);
      for (size_t i = 0; answers && wanted[i]; ++i) {
        const int diff = std::abs(stored[i] - wanted[i]);
        answers = diff == 0 || diff == 32 || diff == 64;
      }
      EXPECT_FALSE(answers) << stored << " would answer for " << wanted;
    }
}

TEST(Disk, TheHiddenSongIsAWaltzOfItsOwn) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  const SongText& hidden = d.rows[kHiddenRow].text;
  EXPECT_EQ(hidden.meter, 3);
  EXPECT_TRUE(hidden.sounds[static_cast<int>(Role::Lead)].vibrato);
  EXPECT_TRUE(HasRole(hidden, Role::Echo));
  for (int r = 0; r < kHiddenRow; ++r)
    EXPECT_FALSE(HasRole(d.rows[r].text, Role::Drops)) << "only the hidden song has the drops, not row " << r;
  EXPECT_TRUE(HasRole(hidden, Role::Drops));
}

// Pixel advances of the two panels' routines: the author drawn right-aligned
// at x 87 (a glyph lands at 87 - (7 + the advances right of it) + its
// offset), the title from x 0 (a glyph's 10-column cell starts at the pen).
struct Advance {
  char c;
  int advance, offset;
};
const Advance kAuthorAdvances[] = {{'i', 3, 4},   {'l', 5, 2}, {'m', 12, -4},
                                   {'w', 11, -4}, {'.', 3, 4}, {' ', 3, 0}};
const Advance kTitleAdvances[] = {{'i', 3, 0}, {'l', 5, 0}, {'m', 11, 0}, {'w', 11, 0}, {'1', 3, 0},
                                  {'/', 3, 0}, {'-', 5, 0}, {'!', 3, 0},  {' ', 5, 0}};

Advance Look(const Advance* table, size_t n, char c) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].c == c) return table[i];
  return {c, 7, 0};
}

TEST(Disk, CatalogueTextsFitTheirPanels) {
  FillCatalogueTexts();
  std::set<std::string> authors;
  for (int r = 0; r < kTrackCount; ++r) {
    const std::string author = Catalogue[r].AuthorLine, title = Catalogue[r].TitleLine;
    ASSERT_EQ(author.find('*'), author.size() - 1) << "row " << r;
    ASSERT_EQ(title.find('*'), title.size() - 1) << "row " << r;
    const std::string a = author.substr(0, author.size() - 1), t = title.substr(0, title.size() - 1);
    EXPECT_FALSE(a.empty() || t.empty()) << "row " << r;
    EXPECT_LE(a.size(), 15u) << a << ": a handle of the credits is at most 15 characters";
    EXPECT_LE(t.size(), 39u) << t;
    EXPECT_EQ(a.find_first_not_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos) << a;
    EXPECT_EQ(t.find_first_not_of("abcdefghijklmnopqrstuvwxyz 012346!-?/"), std::string::npos) << t;
    authors.insert(a);

    int pen = 7, leftmost = 87;
    for (size_t i = a.size(); i-- > 0;) {
      const Advance adv = Look(kAuthorAdvances, std::size(kAuthorAdvances), a[i]);
      if (a[i] != ' ') leftmost = std::min(leftmost, 87 - pen + adv.offset);
      pen += adv.advance;
    }
    EXPECT_GE(leftmost, 0) << a << " runs off the author panel's left edge";

    int x = 0, right = 0;
    for (char c : t) {
      if (c != ' ') right = x + 10;
      x += Look(kTitleAdvances, std::size(kTitleAdvances), c).advance;
    }
    EXPECT_LE(right, 158) << t << " runs off the title panel";
  }
  EXPECT_LE(authors.size(), 16u) << "nine musicians and seven guests at most";
}

TEST(Disk, CommittedListingIsWhatMkcontentWrites) {
  std::ifstream in(std::string(VARTOK_SONGS) + "/" + kListingName, std::ios::binary);
  const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string built = ReadBuilt(kListingName);
  ASSERT_FALSE(built.empty()) << "the build writes " << VARTOK_CONTENT << "/" << kListingName;
  EXPECT_EQ(committed, built) << "run mkcontent and copy its LISTING.md into assets/songs/";
}

TEST(Disk, UsesEveryEffectItsChipMusicNeeds) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  std::map<Fx, int> seen;
  for (const ComposedSong& s : d.rows)
    for (const ScorePattern& p : s.score.patterns)
      for (const ScoreCell& c : p.cells) ++seen[c.fx];
  for (Fx fx :
       {Fx::Arpeggio, Fx::PortaUp, Fx::PortaDown, Fx::TonePorta, Fx::Vibrato, Fx::VolumeSlide, Fx::NoteCut,
        Fx::NoteDelay})
    EXPECT_GT(seen[fx], 0) << "effect " << static_cast<int>(fx) << " is never used";
}

struct Library {
  openmpt_module* module = nullptr;
  std::vector<std::string> log;
  int error = 0;

  explicit Library(const std::vector<uint8_t>& bytes) {
    module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), &Log, this, &Store, nullptr,
                                                &error, nullptr, nullptr);
  }
  ~Library() {
    if (module) openmpt_module_destroy(module);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  static void Log(const char* message, void* user) {
    static_cast<Library*>(user)->log.push_back(message ? message : "");
  }
  static int Store(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_STORE; }
};

class DiskModule : public testing::TestWithParam<int> {};

TEST_P(DiskModule, PlaysInBothPlayersForItsLengthBelowFullScale) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  const ComposedSong& song = d.rows[GetParam()];
  const std::vector<uint8_t> bytes = BuiltModule(GetParam());
  SCOPED_TRACE(song.text.entry);
  ASSERT_GE(bytes.size(), 1u);
  ASSERT_LE(bytes.size(), 200000u);
  const int channels = static_cast<int>(song.text.channels.size());
  const int orders = static_cast<int>(song.score.orders.size());

  xmp_context x = xmp_create_context();
  ASSERT_EQ(xmp_load_module_from_memory(x, bytes.data(), static_cast<long>(bytes.size())), 0)
      << "libxmp refuses it";
  xmp_module_info info;
  xmp_get_module_info(x, &info);
  EXPECT_EQ(info.mod->chn, channels);
  int xmpOrders = 0;  // an Impulse Tracker list keeps its end mark
  while (xmpOrders < info.mod->len && info.mod->xxo[xmpOrders] != 0xFF) ++xmpOrders;
  EXPECT_EQ(xmpOrders, orders);
  xmp_release_module(x);
  xmp_free_context(x);

  Library m(bytes);
  ASSERT_NE(m.module, nullptr) << "error " << m.error;
  for (const std::string& line : m.log) ADD_FAILURE() << "the sound library says: " << line;
  EXPECT_EQ(openmpt_module_get_num_channels(m.module), channels);
  EXPECT_EQ(openmpt_module_get_num_orders(m.module), orders);
  const double seconds = openmpt_module_get_duration_seconds(m.module);
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 240.0);
  EXPECT_NEAR(seconds, song.seconds, 0.5) << "the listing's length";

  std::vector<float> buffer(2 * 4096);
  float peak = 0;
  size_t frames = 0;
  for (size_t got;
       (got = openmpt_module_read_interleaved_float_stereo(m.module, 44100, 4096, buffer.data())) > 0;) {
    for (size_t i = 0; i < 2 * got; ++i) peak = std::max(peak, std::fabs(buffer[i]));
    frames += got;
  }
  EXPECT_NEAR(static_cast<double>(frames) / 44100, seconds, 0.5) << "rendered to the end";
  EXPECT_LT(peak, 0.98f) << "clips";
  EXPECT_GT(peak, 0.05f) << "silent";
  EXPECT_TRUE(m.log.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryRow, DiskModule, testing::Range(0, kTrackCount));

// What each built song sounds like over one pass, rendered once per song by
// two workers (tools/common/workers.h): loudness, true peak, the mono downmix and the correlation.
struct Heard {
  Loudness stereo, mono;
  double correlation = 1;
  std::string error;
};

std::vector<Heard> HearEverySong() {
  std::vector<Heard> heard(kTrackCount);
  ForEachInWorkers(kTrackCount, [&](size_t row) {
    Rendering r;
    if (!RenderModule(BuiltModule(static_cast<int>(row)), 0, 1e9, &r, &heard[row].error)) return;
    heard[row].stereo = MeasureLoudness(r);
    heard[row].mono = MeasureLoudness(r, 0, SIZE_MAX, true);
    heard[row].correlation = Correlation(r);
  });
  return heard;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

TEST(DiskMastering, EverySongAtOneLoudnessUnderTheCeilingWideAndSafeInMono) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  const std::vector<Heard> heard = HearEverySong();
  std::vector<double> correlations;
  for (int row = 0; row < kTrackCount; ++row) {
    const Heard& h = heard[row];
    SCOPED_TRACE(d.rows[row].text.entry);
    ASSERT_TRUE(h.error.empty()) << h.error;
    EXPECT_NEAR(h.stereo.integrated, kDiskLoudness, kDiskLoudnessSlack);
    EXPECT_LE(h.stereo.truePeak, kDiskPeakCeiling);
    // Panned, never phased: the mono downmix loses only what the wide
    // voices gain from standing apart.
    EXPECT_LE(h.stereo.integrated - h.mono.integrated, 1.0) << "the mono downmix is much quieter";
    EXPECT_GT(h.correlation, 0.3) << "the channels hardly agree";
    EXPECT_LE(h.correlation, 0.9) << "the song is heard nearly in mono";
    correlations.push_back(h.correlation);
  }
  EXPECT_LE(Median(correlations), 0.85) << "the disk sounds nearly mono";
}

// The order where libopenmpt's second pass begins, and the one libxmp
// loops to; -1 when a player does not load the module or never loops.
int OpenmptLoopsTo(const std::vector<uint8_t>& bytes) {
  openmpt_module* m = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!m) return -1;
  openmpt_module_set_repeat_count(m, 1);
  // A second into the second pass (every pattern lasts longer).
  const double until = openmpt_module_get_duration_seconds(m) + 1.0;
  std::vector<float> buffer(2 * 4410);
  int order = -1;
  for (double at = 0; at < until; at += 0.1)
    if (openmpt_module_read_interleaved_float_stereo(m, 44100, 4410, buffer.data()) == 0) break;
  if (openmpt_module_get_num_orders(m) > 0) order = openmpt_module_get_current_order(m);
  openmpt_module_destroy(m);
  return order;
}

int XmpLoopsTo(const std::vector<uint8_t>& bytes) {
  xmp_context x = xmp_create_context();
  int order = -1;
  if (xmp_load_module_from_memory(x, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    if (xmp_start_player(x, 44100, 0) == 0) {
      xmp_frame_info info;
      for (int frames = 0; frames < 300 * 60; ++frames) {
        if (xmp_play_frame(x) != 0) break;
        xmp_get_frame_info(x, &info);
        if (info.loop_count > 0) {
          order = info.pos;
          break;
        }
      }
      xmp_end_player(x);
    }
    xmp_release_module(x);
  }
  xmp_free_context(x);
  return order;
}

// Where each built song loops in both players and how its level changes
// there, found by two workers.
struct Loop {
  int openmpt = -1, xmp = -1;
  double change = 0;
  std::string error;
};

TEST(DiskMastering, EverySongLoopsPastItsIntroAtTheLevelItLeaves) {
  const Disk& d = TheDisk();
  ASSERT_TRUE(d.error.empty()) << d.error;
  std::vector<Loop> loops(kTrackCount);
  ForEachInWorkers(kTrackCount, [&](size_t row) {
    const std::vector<uint8_t> bytes = BuiltModule(static_cast<int>(row));
    loops[row].openmpt = OpenmptLoopsTo(bytes);
    loops[row].xmp = XmpLoopsTo(bytes);
    LoopLevelChange(bytes, &loops[row].change, &loops[row].error);
  });
  for (int row = 0; row < kTrackCount; ++row) {
    const ComposedSong& song = d.rows[row];
    SCOPED_TRACE(song.text.entry);
    const int restart = song.score.restart;
    ASSERT_GT(restart, 0);
    ASSERT_LT(restart, static_cast<int>(song.score.orders.size()));
    for (int o = 0; o < restart; ++o)
      EXPECT_EQ(song.patternNames[song.score.orders[o]].rfind("intro", 0), 0u) << "order " << o;
    EXPECT_NE(song.patternNames[song.score.orders[restart]].rfind("intro", 0), 0u)
        << "the restart is the intro's";
    EXPECT_EQ(loops[row].openmpt, restart) << "the sound library";
    EXPECT_EQ(loops[row].xmp, restart) << "libxmp";
    ASSERT_TRUE(loops[row].error.empty()) << loops[row].error;
    EXPECT_LE(std::fabs(loops[row].change), 1.5) << "the loop jumps by " << loops[row].change << " dB";
  }
}

// What makes an instrument sound as it does: its sample and its envelope.
std::string Identity(const ChipInstrument& in) {
  std::string id(in.pcm.begin(), in.pcm.end());
  for (const EnvelopePoint& p : in.envelope)
    id += "/" + std::to_string(p.tick) + ":" + std::to_string(p.value);
  return id + "/" + std::to_string(in.sustain);
}

TEST(DiskSounds, NoInstrumentServesMoreThanAThirdOfTheSongs) {
  std::vector<ComposedSong> rows;
  std::string error;
  // Unmastered: the mastering scales an XM song's samples by its own gain,
  // which would make the same instrument look new in every song.
  ASSERT_TRUE(LoadDiskSongs(VARTOK_SONGS, &rows, &error, false)) << error;
  ASSERT_EQ(rows.size(), static_cast<size_t>(kTrackCount));
  std::map<std::string, std::set<size_t>> songsOf;
  std::map<std::string, std::string> nameOf;
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_LT(rows[r].module.size(), 200000u) << rows[r].text.entry;
    for (const ChipInstrument& in : rows[r].score.instruments) {
      songsOf[Identity(in)].insert(r);
      nameOf[Identity(in)] = in.name;
    }
  }
  const size_t hidden = kHiddenRow;
  for (const auto& [id, songs] : songsOf) {
    EXPECT_LE(songs.size(), rows.size() / 3) << "a " << nameOf[id] << " serves " << songs.size() << " songs";
    if (songs.count(hidden)) {
      EXPECT_EQ(songs.size(), 1u) << "the hidden song's " << nameOf[id] << " is heard elsewhere too";
    }
  }
}

}  // namespace
