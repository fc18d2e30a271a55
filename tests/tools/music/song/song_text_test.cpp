// A song description read: every field, the sounds and kits, two-chord bars
// and the lift, the settings its seed decides, and the faults it names with
// file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/valid_song.h"
#include "tools/music/song/song_text.h"

namespace {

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
  // The numbers index the sections in the order they are written: 0 intro, 1 verse, 2 chorus, 3
  // break, 4 outro. A section played again repeats its number and is not copied.
  EXPECT_EQ(t.play, (std::vector<int>{0, 1, 2, 1, 2, 3, 2, 4}));
  EXPECT_EQ(ModuleTempo(t), 120);

  // '#' inside a word is a sharp, not a comment; tabs and CR line ends read.
  ASSERT_TRUE(ParseSongText(With("key      a minor", "key\tf# minor\r"), "sharp.song", &t, &error)) << error;
  // The same t is filled a second time, so the 6 also shows that the new key replaced the 9 of the
  // first read.
  EXPECT_EQ(t.key.tonic, 6);
}

TEST(SongText, ReadsSoundSettingsAndKits) {
  SongText t;
  std::string error;
  // The pad's line is replaced because a second sound line for one role is a fault; the other
  // lines are appended for roles that have none yet.
  const std::string text = With("sound    pad", "sound pad pwm hold duty 12 sweep 16") +
                           "sound bass double snap detune 9 bright 40\n"
                           "sound harmony pulse50 hold delay 20\n"
                           "sound arp pulse short\n"
                           "sound drops fm bell ratio 3 bright 20\n"
                           "kit boom toms 120 hat 30 metal 40\n";
  ASSERT_TRUE(ParseSongText(text, "palette.song", &t, &error)) << error;
  const struct {
    Role role;
    Wave wave;
    Shape shape;
    bool vibrato;
    // The bass, for one, writes its detune and brightness but no duty, so its duty is marked
    // kUnset here and its sweep is 0, since a double has none.
    std::vector<int> settings;  // duty, sweep, detune, delay, bright, ratio; kUnset: any the seed settles
  } expected[] = {
      {Role::Pad, Wave::Pwm, Shape::Hold, false, {12, 16, 0, 0, kUnset, 0}},  // 0: does not apply
      {Role::Bass, Wave::Double, Shape::Snap, false, {kUnset, 0, 9, 0, 40, 0}},
      {Role::Harmony, Wave::Pulse50, Shape::Hold, true, {0, 0, 0, 20, 100, 0}},  // a delay asks for the vibrato
      {Role::Lead, Wave::Pulse25, Shape::Pluck, false, {0, 0, 0, 0, 100, 0}},  // an old line, as it always read
      {Role::Drops, Wave::Fm, Shape::Bell, false, {0, 0, 0, 0, 20, 3}},
  };
  for (const auto& e : expected) {
    const Sound& s = t.sounds[static_cast<int>(e.role)];
    SCOPED_TRACE(RoleName(e.role));
    EXPECT_EQ(s.wave, e.wave);
    EXPECT_EQ(s.shape, e.shape);
    EXPECT_EQ(s.vibrato, e.vibrato);
    const std::vector<int> settings = {s.duty, s.sweep, s.detune, s.delay, s.bright, s.ratio};
    for (size_t i = 0; i < settings.size(); ++i) {
      // The mark stands in the table, not in the parsed sound: by then the seed has chosen a
      // number, and the test asks only that it is above zero.
      if (e.settings[i] == kUnset) {
        EXPECT_GT(settings[i], 0) << "setting " << i;
      } else {
        EXPECT_EQ(settings[i], e.settings[i]) << "setting " << i;
      }
    }
  }
  // The reverse of the harmony's line: there a delay turned the vibrato on, here the vibrato is
  // written alone and gets the default delay.
  ASSERT_TRUE(ParseSongText(With("sound    lead", "sound lead triangle hold vibrato"), "v.song", &t, &error));
  EXPECT_EQ(t.sounds[static_cast<int>(Role::Lead)].delay, kDefaultVibratoDelay);

  // The vibrato check has overwritten t, so the palette is parsed again before its kit is
  // examined.
  ASSERT_TRUE(ParseSongText(text, "palette.song", &t, &error)) << error;
  Kit boom;
  for (const auto& k : NamedKits())
    if (k.first == "boom") boom = k.second;
  // A named kit supplies what the line does not mention, so kick, snare and open hat are boom's
  // own, while toms, hat and metal take the written numbers.
  EXPECT_EQ(t.kit.kick, boom.kick);
  EXPECT_EQ(t.kit.snare, boom.snare);
  EXPECT_EQ(t.kit.openHat, boom.openHat);
  EXPECT_EQ(t.kit.toms, 120);
  EXPECT_EQ(t.kit.hat, 30);
  EXPECT_EQ(t.kit.metal, 40);
  // Zero is a written value here and must not be mistaken for a setting left out. The line names
  // no kit, so the kick it does not mention still has to be settled.
  ASSERT_TRUE(ParseSongText(kValid + "kit snarebody 0 toms 0 snareband 1200 hatband 0\n", "k.song", &t, &error)) << error;
  EXPECT_EQ(t.kit.snareBody, 0);
  EXPECT_EQ(t.kit.toms, 0);
  EXPECT_EQ(t.kit.snareBand, 1200);
  EXPECT_EQ(t.kit.hatBand, 0);
  EXPECT_NE(t.kit.kick, kUnset);
}

// Lays a kit out as a list of numbers so that kits can be compared and kept in a set. A setting
// missing from this list would escape the seed test, both for being settled and for telling two
// kits apart.
std::vector<int> KitValues(const Kit& k) {
  return {k.kick, k.kickLow, k.kickLength, k.snare, k.snareBody, k.snareLength, k.hat, k.openHat, k.toms, k.metal, k.snareBand, k.hatBand};
}

// What a description leaves open comes from its seed: the same seed settles
// it the same way, no two of a run of seeds alike, and nothing stays open.
// "ii-V" splits a bar at its third beat; the lift moves the final chorus
// run to a raised copy of the chorus.
TEST(SongText, ReadsTwoChordBarsAndTheLift) {
  // The verse is swapped first and the lift line appended to the result, so both features are read
  // from one description.
  SongText t;
  std::string error;
  ASSERT_TRUE(ParseSongText(Edit(With("section  verse", "section verse i iv-V VI/i VII iv/i VI-VII iio-V V"), "",
                                 "lift 2"),
                            "lift.song", &t, &error))
      << error;
  const Section& verse = t.sections[1];
  ASSERT_EQ(verse.chords.size(), 8u);
  // Both lists have one place for each bar, also where the bar does not change chord.
  ASSERT_EQ(verse.late.size(), 8u);
  const char* early[] = {"i", "iv", "VI/i", "VII", "iv/i", "VI", "iio", "V"};
  // A bar with one chord repeats it here, so a reader of the second half needs no special case.
  // "iv-V" puts iv in the early list and V in this one, while "VI/i" is one chord over a bass and
  // stays whole in both.
  const char* late[] = {"i", "V", "VI/i", "VII", "iv/i", "VII", "V", "V"};
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(verse.chords[bar].text, early[bar]);
    EXPECT_EQ(verse.late[bar].text, late[bar]);
  }
  // The bass is the pitch class of i in a minor, a, which is 9.
  EXPECT_EQ(verse.chords[2].bass, 9);
  // play intro verse chorus verse chorus break chorus outro: the last chorus rises.
  EXPECT_EQ(t.lift, 2);
  // The raised chorus is added after the five written sections, so their numbers in the play list
  // still hold. The written chorus keeps a lift of 0 for the earlier times it is played.
  ASSERT_EQ(t.sections.size(), 6u);
  EXPECT_EQ(t.sections[5].kind, SectionKind::Chorus);
  EXPECT_EQ(t.sections[5].lift, 2);
  EXPECT_EQ(t.sections[2].lift, 0);
  EXPECT_EQ(t.play, (std::vector<int>{0, 1, 2, 1, 2, 3, 5, 4}));
  ASSERT_TRUE(ParseSongText(Edit(With("play", "play intro chorus verse chorus break chorus chorus outro"), "",
                                 "lift 1"),
                            "lift.song", &t, &error))
      << error;
  // The two choruses at the end form one run, so both become the raised copy, 5. The choruses
  // before them, parted from the run by the break, stay 2.
  EXPECT_EQ(t.play, (std::vector<int>{0, 2, 1, 2, 3, 5, 5, 4}));
}

TEST(SongText, SettingsLeftOutComeFromTheSeed) {
  // Sets drop repeats, so their sizes at the end tell how many different outcomes the seeds gave.
  std::set<std::vector<int>> kits, arps;
  for (int seed = 1; seed <= 31; ++seed) {
    SongText t, again;
    std::string error;
    // There is no kit line, and the arp's pulse names neither duty nor brightness, so these are
    // left for the seed to settle.
    const std::string text = With("seed     99", "seed " + std::to_string(seed)) + "sound arp pulse short\n";
    ASSERT_TRUE(ParseSongText(text, "s.song", &t, &error)) << error;
    // The same text is parsed twice into separate songs, so a choice that depended on anything
    // carried over from one parse to the next would show as a difference.
    ASSERT_TRUE(ParseSongText(text, "s.song", &again, &error)) << error;
    const std::vector<int> kit = KitValues(t.kit);
    EXPECT_EQ(kit, KitValues(again.kit));
    // A written kit is refused when its kick does not fall, and the numbers the seed picks must
    // keep the same rule.
    EXPECT_LT(t.kit.kickLow, t.kit.kick) << seed;
    kits.insert(kit);
    const Sound& arp = t.sounds[static_cast<int>(Role::Arp)];
    arps.insert({arp.duty, arp.bright});
    // Goes over the sounds of the roles the description does not mention as well, so no role may
    // be left with an open setting.
    for (const Sound& s : t.sounds)
      for (int v : {s.duty, s.sweep, s.detune, s.delay, s.bright}) EXPECT_NE(v, kUnset) << seed;
    for (int v : kit) EXPECT_NE(v, kUnset) << seed;
  }
  // The 31 kits must all differ. The arp has just two numbers to vary, so up to three of its 31
  // pairs may repeat earlier ones.
  EXPECT_EQ(kits.size(), 31u);
  EXPECT_GE(arps.size(), 28u);
}

TEST(SongText, FaultsAreNamedWithFileAndLine) {
  const struct {
    std::string text;
    // How the error must begin. Long messages are cut short in the table, but file, line and the
    // start of the reason are always there.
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
      {With("section  break", "section break iv iv i i iv iv i i iv iv i i iv iv i i i i"),
       "bad.song:16: section break has 18 chords"},
      {Edit(Edit(With("format   xm", "format it"), "entry    te_1.xm", "entry te_1.it"), "section  break",
            "section break iv iv i i iv V") + "meter 3\n",
       "bad.song:16: section break has a bar count off four, which an it song in 3/4 cannot play"},
      {With("section  break", "section break iv iv i X7"), "bad.song:16: cannot read the chord \"X7\""},
      {With("section  break", "section bridge iv iv i i"), "bad.song:16: sections are intro"},
      {With("section  break", "section verse iv iv i i"), "bad.song:16: section verse given twice"},
      {With("play", "play intro verse solo"), "bad.song:18: play names \"solo\""},
      {"section verse i iv v i\n", "bad.song:1: give the key before the sections"},
      {With("sound    pad", "sound pad pulse duty 60"), "bad.song:12: duty must be 5..50 percent"},
      {With("sound    pad", "sound pad pulse hold duty"), "bad.song:12: duty must be 5..50 percent"},
      {With("sound    pad", "sound pad pwm sweep 2"), "bad.song:12: sweep must be 4..256 cycles"},
      {With("sound    pad", "sound pad double detune 0"), "bad.song:12: detune must be 5..50 cents"},
      {With("sound    pad", "sound pad fm ratio 9"), "bad.song:12: ratio must be 1..7"},
      {With("sound    pad", "sound pad pulse ratio 2"), "bad.song:12: ratio does not shape the pulse waveform"},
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
      {With("", "kit tin snareband 200"), "bad.song:19: snareband must be 0 or 300..4000 Hz"},
      {With("", "kit tin hatband 8000"), "bad.song:19: hatband must be 0 or 2000..7000 Hz"},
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
  // Song and error are new for each case, so nothing from an earlier description can cause or hide
  // a fault.
  for (const auto& c : cases) {
    SongText t;
    std::string error;
    EXPECT_FALSE(ParseSongText(c.text, "bad.song", &t, &error)) << c.message;
    // Only as much of the error as the table gives is compared. An error shorter than that comes
    // back whole from substr and fails the comparison, with both texts printed.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
  }
}

}  // namespace
