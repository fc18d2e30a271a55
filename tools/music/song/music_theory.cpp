/*
 * Reads keys and chords from text and answers which pitch classes and pitches belong to them.
 * ParseKey comes first: its tonic, mode and letter are what ParseChord needs to turn a numeral or
 * a chord name into a root, a scale degree and intervals above the root. The later functions build
 * on these and reduce their sums through Wrap to 0..11. Degrees count from 0 in Key and Chord
 * work, while RomanDegree counts from 1 so that 0 can mean no numeral.
 */
#include "tools/music/song/music_theory.h"

#include <algorithm>
#include <sstream>

namespace {

constexpr int kMajorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinorSteps[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr const char* kClassNames[12] = {"c", "c#", "d", "eb", "e", "f", "f#", "g", "ab", "a", "bb", "b"};

// C++ keeps the sign of a remainder, so -1 % 12 is -1; adding 12 and reducing again gives 11. A
// flat below c and other negative sums rely on this.
int Wrap(int pc) { return ((pc % 12) + 12) % 12; }

// 'c'..'b' (either case) to its letter number, c 0 .. b 6, or -1.
int LetterIndex(char c) {
  const char* const letters = "cdefgab";
  for (int i = 0; i < 7; ++i)
    if ((c | 0x20) == letters[i]) return i;
  return -1;
}

// 'c'..'b' (either case) to its pitch class, or -1.
int LetterClass(char c) {
  switch (c) {
    case 'c':
    case 'C': return 0;
    case 'd':
    case 'D': return 2;
    case 'e':
    case 'E': return 4;
    case 'f':
    case 'F': return 5;
    case 'g':
    case 'G': return 7;
    case 'a':
    case 'A': return 9;
    case 'b':
    case 'B': return 11;
    default: return -1;
  }
}

// The roman numeral at the start of s (either case, longest first), 1..7, or
// 0; *length is how many characters it took.
int RomanDegree(const std::string& s, size_t* length, bool* upper) {
  // Longer numerals stand before those they begin with: were "v" tried before "vii", the seventh
  // degree would read as the fifth with "ii" left over.
  static const char* const kNumerals[7] = {"vii", "iii", "vi", "iv", "ii", "v", "i"};
  static const int kDegrees[7] = {7, 3, 6, 4, 2, 5, 1};
  for (int i = 0; i < 7; ++i) {
    const std::string n = kNumerals[i];
    if (s.size() < n.size()) continue;
    bool allUpper = true, allLower = true, same = true;
    for (size_t k = 0; k < n.size(); ++k) {
      const char c = s[k];
      if (c >= 'A' && c <= 'Z')
        allLower = false;
      else
        allUpper = false;
      if (static_cast<char>(c | 0x20) != n[k]) same = false;
    }
    // A numeral of mixed case does not match as a whole. "Iv" fails as "iv" but then matches "i"
    // with length 1, and the callers refuse the "v" that remains.
    if (same && (allUpper || allLower)) {
      *length = n.size();
      *upper = allUpper;
      return kDegrees[i];
    }
  }
  return 0;
}

}  // namespace

bool ParseKey(const std::string& text, Key* key) {
  std::istringstream in(text);
  std::string tonic, mode, extra;
  // Exactly two words are wanted; a third one makes the key unreadable.
  if (!(in >> tonic >> mode) || (in >> extra)) return false;
  if (tonic.empty() || tonic.size() > 2) return false;
  int pc = LetterClass(tonic[0]);
  // LetterClass takes either case, but a key's tonic must be lower case; capitals sort before 'a'
  // and are refused here.
  if (pc < 0 || tonic[0] < 'a') return false;
  if (tonic.size() == 2) {
    if (tonic[1] == '#')
      ++pc;
    else if (tonic[1] == 'b')
      --pc;
    else
      return false;
  }
  if (mode != "major" && mode != "minor") return false;
  // "cb major" gives 0 - 1 = -1, wrapped to 11, while its letter stays c (0). Pitch class and
  // letter are kept apart so that chord names can find their degree by spelling.
  key->tonic = Wrap(pc);
  key->letter = LetterIndex(tonic[0]);
  key->minor = mode == "minor";
  key->name = tonic + " " + mode;
  return true;
}

std::string KeyName(const Key& key) {
  if (!key.name.empty()) return key.name;
  return std::string(kClassNames[Wrap(key.tonic)]) + (key.minor ? " minor" : " major");
}

std::vector<int> ScaleClasses(const Key& key) {
  const int* steps = key.minor ? kMinorSteps : kMajorSteps;
  std::vector<int> classes;
  for (int i = 0; i < 7; ++i) classes.push_back(Wrap(key.tonic + steps[i]));
  return classes;
}

namespace {

// A bass note under a slash: a roman numeral of the key with an optional
// accidental before it, or a letter with one after it.
bool ParseBass(const std::string& text, const Key& key, int* pc) {
  if (text.empty()) return false;
  // Case decides the reading: "B" is the note, while a lower-case "b" is the flat before a
  // numeral, as in "bVII".
  if (text[0] >= 'A' && text[0] <= 'G') {
    if (text.size() > 2 || (text.size() == 2 && text[1] != '#' && text[1] != 'b')) return false;
    *pc = Wrap(LetterClass(text[0]) + (text.size() == 2 ? (text[1] == '#' ? 1 : -1) : 0));
    return true;
  }
  const int shift = text[0] == '#' ? 1 : text[0] == 'b' ? -1 : 0;
  const std::string numeral = text.substr(shift ? 1 : 0);
  size_t length = 0;
  bool upper = false;
  const int degree = RomanDegree(numeral, &length, &upper);
  // The numeral must fill the rest of the text, since a bass has no quality. For "bVII" in a major
  // the result is 9 + 11 - 1 = 19, wrapped to 7, which is g.
  if (degree == 0 || length != numeral.size()) return false;
  *pc = Wrap(key.tonic + (key.minor ? kMinorSteps : kMajorSteps)[degree - 1] + shift);
  return true;
}

}  // namespace

bool ParseChord(const std::string& text, const Key& key, Chord* chord) {
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    int bass = 0;
    // The part before the first slash is read as a chord of its own. A second slash lands in the
    // bass text, where ParseBass refuses it. A bass equal to the root is refused as well, and by
    // then *chord may already be filled, so it counts only when the answer is true.
    if (!ParseChord(text.substr(0, slash), key, chord) || !ParseBass(text.substr(slash + 1), key, &bass) ||
        bass == chord->root)
      return false;
    chord->bass = bass;
    chord->text = text;
    return true;
  }
  if (text.empty()) return false;
  Chord c;
  c.text = text;
  size_t at = 0;
  std::string suffix;
  if (LetterClass(text[0]) >= 0 && text[0] >= 'A' && text[0] <= 'G') {
    // A chord name: the letter, an accidental, then the quality.
    int pc = LetterClass(text[0]);
    at = 1;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) pc += text[at++] == '#' ? 1 : -1;
    c.root = Wrap(pc);
    // The degree comes from the letters, not the semitones: F (3) in g minor (4) gives (3 - 4 + 7)
    // % 7 = 6, and an accidental does not move it.
    c.degree = (LetterIndex(text[0]) - key.letter + 7) % 7;
    suffix = text.substr(at);
    if (suffix == "" || suffix == "7" || suffix == "maj7") {
      c.third = 4;
    } else if (suffix == "m" || suffix == "m7") {
      c.third = 3;
    } else if (suffix == "dim") {
      c.third = 3;
      c.fifth = 6;
    } else if (suffix == "aug") {
      // The third keeps its default of 4, so only the fifth is set.
      c.fifth = 8;
    } else if (suffix == "sus") {
      c.third = 5;
    } else {
      return false;
    }
    if (suffix == "7" || suffix == "m7") c.seventh = 10;
    if (suffix == "maj7") c.seventh = 11;
  } else {
    // A roman numeral: an accidental, the numeral, then the quality.
    int shift = 0;
    if (text[0] == 'b' || text[0] == '#') {
      shift = text[0] == '#' ? 1 : -1;
      at = 1;
    }
    size_t length = 0;
    bool upper = false;
    const int degree = RomanDegree(text.substr(at), &length, &upper);
    if (degree == 0) return false;
    const int* steps = key.minor ? kMinorSteps : kMajorSteps;
    // In a minor, "V" gives 9 + 7 = 16, wrapped to 4 (e). An accidental moves this root by a
    // semitone but leaves the degree as it is.
    c.root = Wrap(key.tonic + steps[degree - 1] + shift);
    c.degree = degree - 1;
    // Upper case makes the third major and lower case minor; "o", "+" and "sus" below override it.
    c.third = upper ? 4 : 3;
    suffix = text.substr(at + length);
    if (suffix == "7") {
      c.seventh = 10;
    } else if (suffix == "maj7") {
      c.seventh = 11;
    } else if (suffix == "o") {
      c.third = 3;
      c.fifth = 6;
    } else if (suffix == "+") {
      c.third = 4;
      c.fifth = 8;
    } else if (suffix == "sus") {
      c.third = 5;
    } else if (!suffix.empty()) {
      return false;
    }
  }
  *chord = c;
  return true;
}

std::vector<int> ChordClasses(const Chord& chord) {
  std::vector<int> classes = {chord.root, Wrap(chord.root + chord.third), Wrap(chord.root + chord.fifth)};
  if (chord.seventh) classes.push_back(Wrap(chord.root + chord.seventh));
  return classes;
}

std::vector<int> MelodyClasses(const Key& key, const Chord& chord) {
  std::vector<int> scale = ScaleClasses(key);
  // In a minor, V (e, degree 4) puts its third, 8, on degree (4 + 2) % 7 = 6 in place of 7, so g#
  // replaces g. This needs ScaleClasses in tonic order, which is why sorting waits until the end.
  scale[chord.degree % 7] = chord.root;
  scale[(chord.degree + (chord.third == 5 ? 3 : 2)) % 7] = Wrap(chord.root + chord.third);
  scale[(chord.degree + 4) % 7] = Wrap(chord.root + chord.fifth);
  if (chord.seventh) scale[(chord.degree + 6) % 7] = Wrap(chord.root + chord.seventh);
  std::sort(scale.begin(), scale.end());
  // A chord tone may equal a neighbouring scale tone: III+ in c major puts 4 + 8 = 12, wrapped to
  // 0, where b stood, next to the c already there, and six classes remain. std::unique drops
  // neighbours alone, hence the sort before it.
  scale.erase(std::unique(scale.begin(), scale.end()), scale.end());
  return scale;
}

bool IsChordTone(const Chord& chord, int pitch) {
  const std::vector<int> classes = ChordClasses(chord);
  return std::find(classes.begin(), classes.end(), Wrap(pitch)) != classes.end();
}

int ScaleDegree(const Key& key, int pitch) {
  // ScaleClasses starts at the tonic, so the position found is the degree.
  const std::vector<int> scale = ScaleClasses(key);
  const auto at = std::find(scale.begin(), scale.end(), Wrap(pitch));
  return at == scale.end() ? -1 : static_cast<int>(at - scale.begin());
}

std::vector<int> PitchesIn(const std::vector<int>& classes, int low, int high) {
  std::vector<int> pitches;
  for (int p = low; p <= high; ++p)
    if (std::find(classes.begin(), classes.end(), Wrap(p)) != classes.end()) pitches.push_back(p);
  return pitches;
}

int NearestWithClass(int pc, int near) {
  // Wrap gives the distance down to the closest pitch of the class at or below near. For pc 0 and
  // near 66 that is 6, so below is 60 and above 72: a tie, and 60 is taken. From 67 the distances
  // are 7 and 5, and 72 is taken.
  const int below = near - Wrap(near - pc);
  const int above = below + 12;
  return near - below <= above - near ? below : above;
}

std::string PitchName(int pitch) {
  // Middle C, 60, gives 60 / 12 - 1 = 4. The division truncates, so the count suits pitches from 0
  // up.
  return std::string(kClassNames[Wrap(pitch)]) + std::to_string(pitch / 12 - 1);
}
