// The composer from description to score: keys and chords, the reading of a
// description and its messages, and what every composed pattern must hold
// (the bass on the roots, the lead in the key and chord, the echo behind
// it, sections that repeat).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tools/music/composer.h"
#include "tools/music/music_theory.h"
#include "tools/music/song_text.h"

namespace {

const std::string kValid =
    "# a test song\n"
    "format   xm\n"
    "entry    te_1.xm\n"
    "title    test song\n"
    "author   tester\n"
    "key      a minor\n"
    "tempo    120\n"
    "speed    6\n"
    "seed     99\n"
    "channels lead echo bass arp pad harmony drums hats\n"
    "sound    lead pulse25 pluck   # the melody\n"
    "sound    pad triangle swell\n"
    "section  intro  i VI III VII\n"
    "section  verse  i VI III VII i VI iv V\n"
    "section  chorus VI VII i i VI VII V V\n"
    "section  break  iv iv i i\n"
    "section  outro  i VI VII i\n"
    "play     intro verse chorus verse chorus break chorus outro\n";

// The text with the line that starts with `from` replaced by `to`, or `to`
// added as a last line when `from` is empty.
std::string Edit(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s + to + "\n";
  const size_t at = s.find(from);
  if (at == std::string::npos) return "<" + from + " not in the text>";
  const size_t end = s.find('\n', at);
  return s.replace(at, end - at, to);
}

std::string With(const std::string& from, const std::string& to) { return Edit(kValid, from, to); }

TEST(MusicTheory, KeysAndChordsReadAsWritten) {
  Key k;
  ASSERT_TRUE(ParseKey("f# minor", &k));
  EXPECT_EQ(k.tonic, 6);
  EXPECT_TRUE(k.minor);
  EXPECT_EQ(KeyName(k), "f# minor");
  ASSERT_TRUE(ParseKey("bb major", &k));
  EXPECT_EQ(k.tonic, 10);
  EXPECT_FALSE(k.minor);
  for (const char* bad : {"h minor", "a", "a dorian", "A minor", "a# minor x", "cb", ""})
    EXPECT_FALSE(ParseKey(bad, &k)) << bad;

  Key aMinor, cMajor;
  ASSERT_TRUE(ParseKey("a minor", &aMinor));
  ASSERT_TRUE(ParseKey("c major", &cMajor));
  const struct {
    const Key* key;
    const char* text;
    int root, third, fifth, seventh;
    int bass = -1;  // after a slash
  } chords[] = {
      {&aMinor, "i", 9, 3, 7, 0},     {&aMinor, "III", 0, 4, 7, 0},     {&aMinor, "V", 4, 4, 7, 0},
      {&aMinor, "v", 4, 3, 7, 0},     {&aMinor, "VII", 7, 4, 7, 0},     {&aMinor, "iio", 11, 3, 6, 0},
      {&aMinor, "V7", 4, 4, 7, 10},   {&cMajor, "IVmaj7", 5, 4, 7, 11}, {&cMajor, "bVII", 10, 4, 7, 0},
      {&cMajor, "#iv", 6, 3, 7, 0},   {&cMajor, "Vsus", 7, 5, 7, 0},    {&cMajor, "III+", 4, 4, 8, 0},
      {&cMajor, "F#m7", 6, 3, 7, 10}, {&cMajor, "Bb", 10, 4, 7, 0},     {&cMajor, "Bdim", 11, 3, 6, 0},
      {&cMajor, "Caug", 0, 4, 8, 0},  {&cMajor, "Dsus", 2, 5, 7, 0},    {&cMajor, "vi7", 9, 3, 7, 10},
      {&cMajor, "IV/I", 5, 4, 7, 0, 0},     {&cMajor, "V7/I", 7, 4, 7, 10, 0}, {&cMajor, "ii/V", 2, 3, 7, 0, 7},
      {&cMajor, "I/bVII", 0, 4, 7, 0, 10},  {&aMinor, "iv/i", 2, 3, 7, 0, 9},  {&aMinor, "VII/v", 7, 4, 7, 0, 4},
      {&cMajor, "F/C", 5, 4, 7, 0, 0},      {&cMajor, "Dm/G", 2, 3, 7, 0, 7},  {&cMajor, "Bb/F#", 10, 4, 7, 0, 6},
  };
  for (const auto& c : chords) {
    Chord chord;
    ASSERT_TRUE(ParseChord(c.text, *c.key, &chord)) << c.text;
    EXPECT_EQ(chord.root, c.root) << c.text;
    EXPECT_EQ(chord.third, c.third) << c.text;
    EXPECT_EQ(chord.fifth, c.fifth) << c.text;
    EXPECT_EQ(chord.seventh, c.seventh) << c.text;
    EXPECT_EQ(chord.bass, c.bass) << c.text;
    EXPECT_EQ(chord.text, c.text);
  }
  Chord chord;
  for (const char* bad : {"", "VIII", "Vi", "iv9", "H", "Cm9", "b", "#", "x", "IV/", "/I", "IV/I/V", "IV/IV",
                          "IV/H", "IV/Ix", "IV/I7", "F/Cm", "F/f", "IV/iV"})
    EXPECT_FALSE(ParseChord(bad, cMajor, &chord)) << bad;
}

TEST(MusicTheory, MelodyOverAChordFromOutsideTheKeyTakesItsTones) {
  Key aMinor;
  ASSERT_TRUE(ParseKey("a minor", &aMinor));
  Chord five, one;
  ASSERT_TRUE(ParseChord("V", aMinor, &five));
  ASSERT_TRUE(ParseChord("i", aMinor, &one));
  // Over E major the G of A minor gives way to G#: the harmonic minor.
  EXPECT_EQ(MelodyClasses(aMinor, five), (std::vector<int>{0, 2, 4, 5, 8, 9, 11}));
  EXPECT_EQ(MelodyClasses(aMinor, one), (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
  EXPECT_EQ(ChordClasses(five), (std::vector<int>{4, 8, 11}));
  EXPECT_EQ(PitchesIn({0, 7}, 59, 72), (std::vector<int>{60, 67, 72}));
  EXPECT_EQ(NearestWithClass(9, 67), 69);
  EXPECT_EQ(NearestWithClass(2, 67), 62);
  EXPECT_EQ(PitchName(60), "c4");
}

TEST(SongText, ReadsEveryField) {
  SongText t;
  std::string error;
  ASSERT_TRUE(ParseSongText(kValid, "valid.song", &t, &error)) << error;
  EXPECT_FALSE(t.it);
  EXPECT_EQ(t.entry, "te_1.xm");
  EXPECT_EQ(t.title, "test song");
  EXPECT_EQ(t.author, "tester");
  EXPECT_EQ(t.key.tonic, 9);
  EXPECT_EQ(t.tempo, 120);
  EXPECT_EQ(t.speed, 6);
  EXPECT_EQ(t.meter, 4);
  EXPECT_EQ(t.seed, 99u);
  EXPECT_EQ(t.echoDelay, 3);
  EXPECT_EQ(t.channels.size(), 8u);
  EXPECT_EQ(t.channels[1], Role::Echo);
  EXPECT_EQ(t.sounds[static_cast<int>(Role::Pad)].wave, Wave::Triangle);
  EXPECT_EQ(t.sounds[static_cast<int>(Role::Pad)].shape, Shape::Swell);
  ASSERT_EQ(t.sections.size(), 5u);
  EXPECT_EQ(t.sections[1].chords.size(), 8u);
  EXPECT_EQ(t.sections[1].line, 14);
  EXPECT_EQ(t.play, (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 4}));
  EXPECT_EQ(ModuleTempo(t), 120);

  // '#' inside a word is a sharp, not a comment; tabs and CR line ends read.
  ASSERT_TRUE(ParseSongText(With("key      a minor", "key\tf# minor\r"), "sharp.song", &t, &error)) << error;
  EXPECT_EQ(t.key.tonic, 6);
}

TEST(SongText, ReadsSoundSettingsAndKits) {
  SongText t;
  std::string error;
  const std::string text = With("sound    pad", "sound pad pwm hold duty 12 sweep 16") +
                           "sound bass double snap detune 9 bright 40\n"
                           "sound harmony pulse50 hold delay 20\n"
                           "sound arp pulse short\n"
                           "kit boom toms 120 hat 30\n";
  ASSERT_TRUE(ParseSongText(text, "palette.song", &t, &error)) << error;
  const struct {
    Role role;
    Wave wave;
    Shape shape;
    bool vibrato;
    std::vector<int> settings;  // duty, sweep, detune, delay, bright; kUnset: any the seed settles
  } expected[] = {
      {Role::Pad, Wave::Pwm, Shape::Hold, false, {12, 16, 0, 0, kUnset}},  // 0: does not apply
      {Role::Bass, Wave::Double, Shape::Snap, false, {kUnset, 0, 9, 0, 40}},
      {Role::Harmony, Wave::Pulse50, Shape::Hold, true, {0, 0, 0, 20, 100}},  // a delay asks for the vibrato
      {Role::Lead, Wave::Pulse25, Shape::Pluck, false, {0, 0, 0, 0, 100}},  // an old line, as it always read
  };
  for (const auto& e : expected) {
    const Sound& s = t.sounds[static_cast<int>(e.role)];
    SCOPED_TRACE(RoleName(e.role));
    EXPECT_EQ(s.wave, e.wave);
    EXPECT_EQ(s.shape, e.shape);
    EXPECT_EQ(s.vibrato, e.vibrato);
    const std::vector<int> settings = {s.duty, s.sweep, s.detune, s.delay, s.bright};
    for (size_t i = 0; i < settings.size(); ++i) {
      if (e.settings[i] == kUnset) {
        EXPECT_GT(settings[i], 0) << "setting " << i;
      } else {
        EXPECT_EQ(settings[i], e.settings[i]) << "setting " << i;
      }
    }
  }
  ASSERT_TRUE(ParseSongText(With("sound    lead", "sound lead triangle hold vibrato"), "v.song", &t, &error));
  EXPECT_EQ(t.sounds[static_cast<int>(Role::Lead)].delay, kDefaultVibratoDelay);

  ASSERT_TRUE(ParseSongText(text, "palette.song", &t, &error)) << error;
  Kit boom;
  for (const auto& k : NamedKits())
    if (k.first == "boom") boom = k.second;
  EXPECT_EQ(t.kit.kick, boom.kick);
  EXPECT_EQ(t.kit.snare, boom.snare);
  EXPECT_EQ(t.kit.openHat, boom.openHat);
  EXPECT_EQ(t.kit.toms, 120);
  EXPECT_EQ(t.kit.hat, 30);
  ASSERT_TRUE(ParseSongText(kValid + "kit snarebody 0 toms 0\n", "k.song", &t, &error)) << error;
  EXPECT_EQ(t.kit.snareBody, 0);
  EXPECT_EQ(t.kit.toms, 0);
  EXPECT_NE(t.kit.kick, kUnset);
}

std::vector<int> KitValues(const Kit& k) {
  return {k.kick, k.kickLow, k.kickLength, k.snare, k.snareBody, k.snareLength, k.hat, k.openHat, k.toms};
}

// What a description leaves open comes from its seed: the same seed settles
// it the same way, no two of a run of seeds alike, and nothing stays open.
// "ii-V" splits a bar at its third beat; the lift moves the final chorus
// run to a raised copy of the chorus.
TEST(SongText, ReadsTwoChordBarsAndTheLift) {
  SongText t;
  std::string error;
  ASSERT_TRUE(ParseSongText(Edit(With("section  verse", "section verse i iv-V VI/i VII iv/i VI-VII iio-V V"), "",
                                 "lift 2"),
                            "lift.song", &t, &error))
      << error;
  const Section& verse = t.sections[1];
  ASSERT_EQ(verse.chords.size(), 8u);
  ASSERT_EQ(verse.late.size(), 8u);
  const char* early[] = {"i", "iv", "VI/i", "VII", "iv/i", "VI", "iio", "V"};
  const char* late[] = {"i", "V", "VI/i", "VII", "iv/i", "VII", "V", "V"};
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(verse.chords[bar].text, early[bar]);
    EXPECT_EQ(verse.late[bar].text, late[bar]);
  }
  EXPECT_EQ(verse.chords[2].bass, 9);
  // play intro verse chorus verse chorus break chorus outro: the last chorus rises.
  EXPECT_EQ(t.lift, 2);
  ASSERT_EQ(t.sections.size(), 6u);
  EXPECT_EQ(t.sections[5].kind, SectionKind::Chorus);
  EXPECT_EQ(t.sections[5].lift, 2);
  EXPECT_EQ(t.sections[2].lift, 0);
  EXPECT_EQ(t.play, (std::vector<int>{0, 1, 2, 1, 2, 3, 5, 4}));
  ASSERT_TRUE(ParseSongText(Edit(With("play", "play intro chorus verse chorus break chorus chorus outro"), "",
                                 "lift 1"),
                            "lift.song", &t, &error))
      << error;
  EXPECT_EQ(t.play, (std::vector<int>{0, 2, 1, 2, 3, 5, 5, 4}));
}

TEST(SongText, SettingsLeftOutComeFromTheSeed) {
  std::set<std::vector<int>> kits, arps;
  for (int seed = 1; seed <= 31; ++seed) {
    SongText t, again;
    std::string error;
    const std::string text = With("seed     99", "seed " + std::to_string(seed)) + "sound arp pulse short\n";
    ASSERT_TRUE(ParseSongText(text, "s.song", &t, &error)) << error;
    ASSERT_TRUE(ParseSongText(text, "s.song", &again, &error)) << error;
    const std::vector<int> kit = KitValues(t.kit);
    EXPECT_EQ(kit, KitValues(again.kit));
    EXPECT_LT(t.kit.kickLow, t.kit.kick) << seed;
    kits.insert(kit);
    const Sound& arp = t.sounds[static_cast<int>(Role::Arp)];
    arps.insert({arp.duty, arp.bright});
    for (const Sound& s : t.sounds)
      for (int v : {s.duty, s.sweep, s.detune, s.delay, s.bright}) EXPECT_NE(v, kUnset) << seed;
    for (int v : kit) EXPECT_NE(v, kUnset) << seed;
  }
  EXPECT_EQ(kits.size(), 31u);
  EXPECT_GE(arps.size(), 28u);
}

TEST(SongText, FaultsAreNamedWithFileAndLine) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "bad.song: the description is empty"},
      {"# only a comment\n", "bad.song: no \"format\" line"},
      {With("tempo    120", "# no tempo"), "bad.song: no \"tempo\" line"},
      {With("tempo    120", "tempo 300"), "bad.song:7: tempo must be 60..200"},
      {With("tempo    120", "tempo fast"), "bad.song:7: tempo must be"},
      {With("", "tempo 100"), "bad.song:19: tempo given twice (first on line 7)"},
      {With("", "colour red"), "bad.song:19: unknown keyword \"colour\""},
      {With("format   xm", "format mod"), "bad.song:2: format must be xm or it"},
      {With("entry    te_1.xm", "entry te_1.it"),
       "bad.song:3: entry must be two letters, '_', a digit and .xm"},
      {With("entry    te_1.xm", "entry tex1.xm"), "bad.song:3: entry must be"},
      {With("title    test song", "title Test Song"), "bad.song:4: a title has at most 39"},
      {With("author   tester", "author a very long handle indeed"), "bad.song:5: an author has at most 19"},
      {With("key      a minor", "key h minor"), "bad.song:6: key wants a tonic"},
      {With("speed    6", "speed 1"), "bad.song:8: speed must be 2..12"},
      {Edit(With("speed    6", "speed 12"), "tempo", "tempo 200"), "bad.song:8: tempo x speed / 6 is 400"},
      {With("seed     99", "seed -1"), "bad.song:9: seed must be"},
      {With("", "echo 9"), "bad.song:19: echo must be 1..8 rows"},
      {With("", "meter 5"), "bad.song:19: meter must be 3 or 4"},
      {With("", "groove swing"), "bad.song:19: groove must be straight, drive or halftime"},
      {With("channels lead", "channels lead bass drums"), "bad.song:10: channels names 4 to 8 roles"},
      {With("channels lead", "channels lead bass arp arp drums"), "bad.song:10: role arp named twice"},
      {With("channels lead", "channels lead echo arp pad drums"), "bad.song:10: channels lack the bass"},
      {With("channels lead", "channels lead bass arp drums tuba"), "bad.song:10: unknown role \"tuba\""},
      {With("sound    pad", "sound pad noise"), "bad.song:12: only drums and hats are noise"},
      {With("sound    pad", "sound hats saw"), "bad.song:12: drums and hats are noise"},
      {With("sound    pad", "sound pad triangle wobbly"), "bad.song:12: unknown sound option \"wobbly\""},
      {With("sound    pad", "sound echo saw"), "bad.song:12: the echo sounds like the lead"},
      {With("section  break", "section break iv iv i"), "bad.song:16: section break has 3 chords"},
      {With("section  break", "section break iv iv i X7"), "bad.song:16: cannot read the chord \"X7\""},
      {With("section  break", "section bridge iv iv i i"), "bad.song:16: sections are intro"},
      {With("section  break", "section verse iv iv i i"), "bad.song:16: section verse given twice"},
      {With("play", "play intro verse solo"), "bad.song:18: play names \"solo\""},
      {"section verse i iv v i\n", "bad.song:1: give the key before the sections"},
      {With("sound    pad", "sound pad pulse duty 60"), "bad.song:12: duty must be 5..50 percent"},
      {With("sound    pad", "sound pad pulse hold duty"), "bad.song:12: duty must be 5..50 percent"},
      {With("sound    pad", "sound pad pwm sweep 2"), "bad.song:12: sweep must be 4..256 cycles"},
      {With("sound    pad", "sound pad double detune 0"), "bad.song:12: detune must be 5..50 cents"},
      {With("sound    pad", "sound pad fat detune 1x"), "bad.song:12: detune must be 5..50 cents"},
      {With("sound    pad", "sound pad triangle delay 0"), "bad.song:12: delay must be 1..255 ticks"},
      {With("sound    pad", "sound pad saw bright 101"), "bad.song:12: bright must be 0..100"},
      {With("sound    pad", "sound pad triangle duty 20"), "bad.song:12: duty does not shape the triangle"},
      {With("sound    pad", "sound pad pulse sweep 8"), "bad.song:12: sweep does not shape the pulse"},
      {With("sound    pad", "sound pad pwm detune 8"), "bad.song:12: detune does not shape the pwm"},
      {With("sound    pad", "sound pad pulse duty 20 duty 30"), "bad.song:12: duty given twice"},
      {With("sound    pad", "sound drums noise bright 50"),
       "bad.song:12: drums and hats take their settings"},
      {With("", "sound pad saw swell"), "bad.song:19: the pad's sound given twice"},
      {With("", "kit"), "bad.song:19: kit wants a kit's name or settings"},
      {With("", "kit drumz"), "bad.song:19: unknown kit \"drumz\"; kits are tin, boom"},
      {With("", "kit boom toms 30"), "bad.song:19: toms must be 0 or 60..400 Hz"},
      {With("", "kit kick 500"), "bad.song:19: kick must be 60..400 Hz"},
      {With("", "kit tin snarebody 50"), "bad.song:19: snarebody must be 0 or 80..400 Hz"},
      {With("", "kit hat 10 openhat 200"), "bad.song:19: hat must be 15..200 ms"},
      {With("", "kit snap tin"), "bad.song:19: unknown kit \"tin\""},
      {With("", "kit tin kicklow 150 kick 140"),
       "bad.song:19: the kick falls: kicklow 150 must be below kick 140"},
      {With("", "kit tin\nkit boom"), "bad.song:20: kit given twice (first on line 19)"},
      {With("title    test song", "title caf\xc3\xa9"), "bad.song:4: only printable ASCII"},
      {With("section  break", "section break iv iv-iv i i"), "bad.song:16: a bar holds one chord or two different"},
      {With("section  break", "section break iv iv-i-V i i"), "bad.song:16: cannot read the chord \"iv-i-V\""},
      {With("section  break", "section break iv iv- i i"), "bad.song:16: cannot read the chord \"iv-\""},
      {With("section  break", "section break iv -iv i i"), "bad.song:16: cannot read the chord \"-iv\""},
      {With("section  break", "section break iv IV/IV i i"), "bad.song:16: cannot read the chord \"IV/IV\""},
      {With("", "lift 0"), "bad.song:19: lift must be 1..5 semitones"},
      {With("", "swing 4"), "bad.song:19: swing must be 1..3 ticks"},
      {Edit(With("", "swing 3"), "speed    6", "speed    5"),
       "bad.song:19: swing must be less than half the speed (5 ticks a row)"},
      {With("", "lift 6"), "bad.song:19: lift must be 1..5 semitones"},
      {With("", "lift 2\nlift 3"), "bad.song:20: lift given twice (first on line 19)"},
      {Edit(With("play", "play intro verse chorus verse chorus break chorus"), "", "lift 2"),
       "bad.song:19: lift wants a section after the last chorus"},
      {Edit(With("play", "play intro verse break chorus chorus outro"), "", "lift 2"),
       "bad.song:19: lift wants the chorus played in the home key"},
  };
  for (const auto& c : cases) {
    SongText t;
    std::string error;
    EXPECT_FALSE(ParseSongText(c.text, "bad.song", &t, &error)) << c.message;
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
  }
}

TEST(Composer, RefusesSongsOfTheWrongLength) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {With("play", "play intro verse chorus break outro"),
       "bad.song:18: the song lasts 56.0 s; it must last 90 to 240 s"},
      {With("play",
            "play intro verse chorus verse chorus verse chorus verse chorus verse chorus verse chorus "
            "verse chorus break outro"),
       "bad.song:18: the song lasts 248.0 s"},
      {With("play", "play intro verse chorus verse chorus chorus outro"),
       "bad.song:16: section break is never played"},
  };
  for (const auto& c : cases) {
    ComposedSong song;
    std::string error;
    EXPECT_FALSE(ComposeSongText(c.text, "bad.song", &song, &error)) << c.message;
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
  }
}

// Truncated and scrambled descriptions are refused or composed, never more
// (composed unmastered: rendering each of them would only take time).
TEST(Composer, SurvivesDamagedDescriptions) {
  ComposedSong song;
  std::string error;
  int composed = 0;
  for (size_t end = 0; end + 1 < kValid.size(); end += 7) {
    composed += ComposeSongText(kValid.substr(0, end), "cut.song", &song, &error);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(composed, 0) << "every cut loses some of the play line";
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  const std::string alphabet = "aiVvIo#b74 \n\t-.0123456789xzq_";
  for (int round = 0; round < 400; ++round) {
    std::string s = kValid;
    s[next() % s.size()] = alphabet[next() % alphabet.size()];
    error.clear();
    if (ComposeSongText(s, "scrambled.song", &song, &error, false)) {
      ++composed;
      EXPECT_FALSE(song.module.empty());
    } else {
      EXPECT_EQ(error.rfind("scrambled.song", 0), 0u) << error;
    }
  }
  EXPECT_GT(composed, 0) << "some scrambles leave a song";
}

int ChannelOf(const SongText& t, Role r) {
  for (size_t i = 0; i < t.channels.size(); ++i)
    if (t.channels[i] == r) return static_cast<int>(i);
  return -1;
}

// The lines of every pattern against the chords of its bars.
void CheckPatterns(const ComposedSong& song) {
  const SongText& t = song.text;
  const Score& s = song.score;
  const int bass = ChannelOf(t, Role::Bass), lead = ChannelOf(t, Role::Lead), echo = ChannelOf(t, Role::Echo);
  for (size_t pi = 0; pi < s.patterns.size(); ++pi) {
    const ScorePattern& p = s.patterns[pi];
    const std::string name = t.entry + " " + song.patternNames[pi];
    ASSERT_EQ(p.rows, kBarsPerPattern * s.rowsPerBar) << name;
    const Section* section = nullptr;
    for (const Section& sec : t.sections)
      if (!section && song.patternNames[pi].rfind(SectionName(sec.kind), 0) == 0) section = &sec;
    ASSERT_NE(section, nullptr) << name;
    const int part = song.patternNames[pi][std::string(SectionName(section->kind)).size() + 1] - '1';
    for (int bar = 0; bar < kBarsPerPattern; ++bar) {
      const Chord& chord = section->chords[part * kBarsPerPattern + bar];
      const Chord& late = section->late[part * kBarsPerPattern + bar];
      const int bassClass = chord.bass >= 0 ? chord.bass : chord.root;
      ASSERT_EQ(song.patternRoots[pi][bar], chord.root) << name;
      const ScoreCell& b = p.at(bar * s.rowsPerBar, bass);
      if (section->kind == SectionKind::Break) {
        // The break is stripped down: no bass.
        for (int row = bar * s.rowsPerBar; row < (bar + 1) * s.rowsPerBar; ++row)
          EXPECT_LT(p.at(row, bass).note, 0) << name << " row " << row << ": a bass note in the break";
      } else {
        EXPECT_TRUE(b.note >= 0 && b.note % 12 == bassClass)
            << name << " bar " << bar << ": the bass starts off the root";
      }
      for (int row = bar * s.rowsPerBar; row < (bar + 1) * s.rowsPerBar; ++row) {
        const int n = p.at(row, lead).note;
        const std::vector<int> classes =
            MelodyClasses(t.key, row - bar * s.rowsPerBar < kChangeRow ? chord : late);
        if (n >= 0) {
          EXPECT_NE(std::find(classes.begin(), classes.end(), n % 12), classes.end())
              << name << " row " << row << ": lead note " << n << " is outside the key and chord";
        }
      }
    }
    if (echo >= 0)
      for (int row = t.echoDelay; row < p.rows; ++row) {
        const ScoreCell& l = p.at(row - t.echoDelay, lead);
        const ScoreCell& e = p.at(row, echo);
        EXPECT_EQ(e.note, l.note) << name << " row " << row << ": the echo does not follow";
        if (l.volume > 0) {
          EXPECT_LT(e.volume, l.volume) << name << " row " << row << ": the echo is not quieter";
        }
      }
  }
}

TEST(Composer, PatternsFollowTheChordsInEveryGrooveAndMeter) {
  const std::string variants[] = {
      kValid,
      With("", "groove drive"),
      With("", "groove halftime"),
      Edit(With("", "meter 3"), "tempo", "tempo 90"),
      Edit(With("format   xm", "format it"), "entry", "entry te_1.it"),
      With("channels lead", "channels lead bass drums drops"),
      With("section  chorus", "section chorus IIImaj7 VII7 i7 #viio Caug Dsus Fm7 E"),
  };
  for (const std::string& text : variants) {
    ComposedSong song;
    std::string error;
    ASSERT_TRUE(ComposeSongText(text, "v.song", &song, &error)) << error;
    SCOPED_TRACE(text);
    CheckPatterns(song);
    EXPECT_NEAR(song.seconds, ScoreSeconds(song.score), 1e-9);
    EXPECT_GE(song.seconds, kMinSongSeconds);
    EXPECT_LE(song.seconds, kMaxSongSeconds);
    EXPECT_EQ(song.module.empty(), false);
  }
}

// Over many seeds, grooves and both meters: under "IV/I" every bass note
// holds the pedal; a bar of "ii-V" changes chord at its third beat in the
// bass and the arpeggio (and the lead keeps to the chord of its half).
TEST(Composer, BassesHoldPedalsAndBarsChangeChordAtTheThirdBeat) {
  const std::string verse = "section verse i iv/i VII/i i VI-VII iv iio-V V7/i";
  const std::string grooves[] = {"groove straight", "groove drive", "groove halftime", "meter 3"};
  int held = 0, changes = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const std::string& groove = grooves[seed % 4];
    std::string text = Edit(With("section  verse", verse), "seed", "seed " + std::to_string(seed));
    text = Edit(Edit(text, "", groove), "section  intro", "section intro i-iv VI/i III VII-V");
    if (groove == "meter 3") text = Edit(text, "tempo", "tempo 90");
    ComposedSong song;
    std::string error;
    ASSERT_TRUE(ComposeSongText(text, "pedal.song", &song, &error, false)) << error;
    SCOPED_TRACE(text);
    CheckPatterns(song);
    const SongText& t = song.text;
    const int bass = ChannelOf(t, Role::Bass), arp = ChannelOf(t, Role::Arp);
    const int bar = song.score.rowsPerBar;
    for (size_t pi = 0; pi < song.score.patterns.size(); ++pi) {
      const std::string& name = song.patternNames[pi];
      const Section* section = name.rfind("verse", 0) == 0 ? &t.sections[1] : name.rfind("intro", 0) == 0 ? &t.sections[0] : nullptr;
      if (!section) continue;
      const int part = name[6] - '1';
      const ScorePattern& p = song.score.patterns[pi];
      for (int b = 0; b < kBarsPerPattern; ++b) {
        const Chord& early = section->chords[part * kBarsPerPattern + b];
        const Chord& late = section->late[part * kBarsPerPattern + b];
        if (early.bass >= 0)
          for (int row = b * bar; row < (b + 1) * bar; ++row)
            if (p.at(row, bass).note >= 0) {
              EXPECT_EQ(p.at(row, bass).note % 12, early.bass) << name << " row " << row;
              ++held;
            }
        if (early.text == late.text) continue;
        ++changes;
        const int at = b * bar + kChangeRow;
        ASSERT_GE(p.at(at, bass).note, 0) << name << " bar " << b << ": the bass does not change";
        EXPECT_EQ(p.at(at, bass).note % 12, late.root) << name << " bar " << b;
        EXPECT_EQ(p.at(b * bar, bass).note % 12, early.root) << name << " bar " << b;
        ASSERT_GE(p.at(at, arp).note, 0) << name << " bar " << b << ": the arpeggio does not change";
        EXPECT_EQ(p.at(at, arp).note % 12, late.root) << name << " bar " << b;
        EXPECT_EQ(p.at(at, arp).param, late.third << 4 | (late.seventh ? late.seventh : late.fifth));
        EXPECT_EQ(p.at(at - 1, arp).param, early.third << 4 | (early.seventh ? early.seventh : early.fifth));
      }
    }
  }
  EXPECT_GT(held, 100);
  EXPECT_GT(changes, 40);
}

// The lifted final chorus is the same song's final chorus moved up (drums
// aside), and the outro after it is back in the song's key.
TEST(Composer, TheLiftRaisesTheFinalChorusAndTheOutroComesHome) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::string plain = Edit(kValid, "seed", "seed " + std::to_string(seed));
    ComposedSong home;
    std::string error;
    ASSERT_TRUE(ComposeSongText(plain, "home.song", &home, &error, false)) << error;
    for (int lift = 1; lift <= 5; lift += 2) {
      ComposedSong song;
      ASSERT_TRUE(ComposeSongText(Edit(plain, "", "lift " + std::to_string(lift)), "lift.song", &song, &error, false))
          << error;
      const SongText& t = song.text;
      const std::vector<int>& o = song.score.orders;
      // intro, verse (2), chorus (2), verse b (2), chorus b (2), break, lifted chorus (2), outro.
      ASSERT_EQ(o.size(), 13u);
      ASSERT_EQ(home.score.orders.size(), 13u);
      for (int k = 0; k < 2; ++k) {
        const ScorePattern& low = home.score.patterns[home.score.orders[10 + k]];
        const ScorePattern& high = song.score.patterns[o[10 + k]];
        ASSERT_NE(o[3 + k], o[10 + k]);
        for (int row = 0; row < low.rows; ++row)
          for (int ch = 0; ch < low.channels; ++ch) {
            const ScoreCell& a = low.at(row, ch);
            const ScoreCell& b = high.at(row, ch);
            const bool drums = t.channels[ch] == Role::Drums || t.channels[ch] == Role::Hats;
            EXPECT_EQ(b.note, a.note >= 0 && !drums ? a.note + lift : a.note) << "row " << row << " channel " << ch;
            EXPECT_EQ(b.volume, a.volume);
            EXPECT_EQ(b.param, a.param);
          }
      }
      const ScorePattern& outro = song.score.patterns[o[12]];
      const int bass = ChannelOf(t, Role::Bass);
      for (int b = 0; b < kBarsPerPattern; ++b)
        EXPECT_EQ(outro.at(b * song.score.rowsPerBar, bass).note % 12, t.sections[4].chords[b].root);
    }
  }
}

TEST(Composer, RepeatsSectionsAndVariesThemTheSecondTime) {
  ComposedSong song;
  std::string error;
  ASSERT_TRUE(ComposeSongText(kValid, "v.song", &song, &error)) << error;
  const std::vector<int>& o = song.score.orders;
  // intro, verse (2), chorus (2), verse b (2), chorus b (2), break, chorus c (2), outro.
  ASSERT_EQ(o.size(), 13u);
  EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), song.score.patterns.size())
      << "every pattern is played";
  std::vector<std::string> names;
  for (int p : o) names.push_back(song.patternNames[p]);
  EXPECT_EQ(names, (std::vector<std::string>{"intro 1a", "verse 1a", "verse 2a", "chorus 1a", "chorus 2a",
                                             "verse 1b", "verse 2b", "chorus 1b", "chorus 2b", "break 1a",
                                             "chorus 1c", "chorus 2c", "outro 1a"}));
  const int lead = ChannelOf(song.text, Role::Lead);
  auto leadLine = [&](int p) {
    std::vector<int> line;
    for (int row = 0; row < song.score.patterns[p].rows; ++row)
      line.push_back(song.score.patterns[p].at(row, lead).note);
    return line;
  };
  EXPECT_NE(leadLine(o[1]), leadLine(o[5])) << "the second verse varies the first";
  EXPECT_EQ(leadLine(o[1]).front(), leadLine(o[5]).front()) << "but starts the same way";
  for (int before : {o[3], o[7]}) EXPECT_NE(leadLine(o[10]), leadLine(before)) << "the third chorus varies both";

  // Same description, same bytes; another seed, another tune.
  ComposedSong again, other;
  ASSERT_TRUE(ComposeSongText(kValid, "v.song", &again, &error));
  EXPECT_EQ(again.module, song.module);
  ASSERT_TRUE(ComposeSongText(With("seed     99", "seed 100"), "v.song", &other, &error));
  EXPECT_NE(other.module, song.module);
}

}  // namespace
