// Keys and chords as a description writes them, and the tones a melody may
// use over a chord.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/music/song/music_theory.h"

namespace {

// Parses keys and chords from text and compares them as numbers, then feeds the results to the
// functions that pick notes. Pitch classes count semitones up from c, 0 to 11, and a chord's upper
// tones are distances from its root. ParseKey has to come first, since ParseChord and
// MelodyClasses both take the key.
TEST(MusicTheory, KeysAndChordsReadAsWritten) {
  Key k;
  ASSERT_TRUE(ParseKey("f# minor", &k));
  EXPECT_EQ(k.tonic, 6);
  EXPECT_TRUE(k.minor);
  EXPECT_EQ(KeyName(k), "f# minor");
  ASSERT_TRUE(ParseKey("bb major", &k));
  EXPECT_EQ(k.tonic, 10);
  EXPECT_FALSE(k.minor);
  // The whole text must be a lower-case tonic and major or minor: a capital, a missing or extra
  // word or another mode is refused. So is "cb", although "bb" reads.
  for (const char* bad : {"h minor", "a", "a dorian", "A minor", "a# minor x", "cb", ""})
    EXPECT_FALSE(ParseKey(bad, &k)) << bad;

  Key aMinor, cMajor;
  ASSERT_TRUE(ParseKey("a minor", &aMinor));
  ASSERT_TRUE(ParseKey("c major", &cMajor));
  const struct {
    const Key* key;
    const char* text;
    // The root is a pitch class and the next three are semitones above it, with 0 for no seventh.
    // V7 in a minor has its root on e, 4, and adds 4, 7 and 10, which gives e, g#, b and d.
    int root, third, fifth, seventh;
    // A pitch class too, not a distance from the root: IV/I in c major has root 5 and bass 0. Rows
    // without a slash keep the -1.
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
  // After the slash stands one bare degree or note: no quality, no second slash, and not the root
  // again, as in IV/IV. Numerals of mixed case are refused on either side.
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
  // Both ends count: 72 is the upper limit itself and is still in the result.
  EXPECT_EQ(PitchesIn({0, 7}, 59, 72), (std::vector<int>{60, 67, 72}));
  // From 67 the nearest a is 69, two up, while the nearest d is 62, five down, because 74 is seven
  // up. The search must look both ways.
  EXPECT_EQ(NearestWithClass(9, 67), 69);
  EXPECT_EQ(NearestWithClass(2, 67), 62);
  EXPECT_EQ(PitchName(60), "c4");
}

}  // namespace
