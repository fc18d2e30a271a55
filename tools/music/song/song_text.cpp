/*
 * Reads a song description into a SongText and settles what it leaves open. ParseSongText cleans
 * each line and hands its keyword and words to Parser::Line, which checks and stores them;
 * Parser::Finish then makes the checks that need several lines and draws open sound and kit values
 * from the seed. The key must stand above the sections and the sections above the play line, while
 * the seed may stand anywhere because nothing is drawn before Finish. Fields equal to kUnset are
 * those no line has given, so the same marker serves to find repeats and to fill gaps. The first
 * fault ends the reading with a message.
 */
#include "tools/music/song/song_text.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// In this table and those below, a name's position is its enum value: IndexOf's result is cast
// straight to the enum and the name functions index by it. A new name must take the place its
// enumerator has.
constexpr const char* kRoleNames[kRoleCount] = {"lead",    "echo",  "bass",  "arp", "pad",
                                                "harmony", "drops", "drums", "hats"};
constexpr const char* kWaveNames[] = {"pulse12", "pulse25", "pulse50", "triangle", "saw",  "noise", "pulse",
                                      "pwm",     "double",  "fat",     "sine",     "fm",   "sync",  "sub"};
constexpr const char* kShapeNames[] = {"pluck", "short", "hold", "swell", "organ", "snap", "bell"};
constexpr const char* kGrooveNames[] = {"straight", "drive", "halftime"};
constexpr const char* kSectionNames[] = {"intro", "verse", "chorus", "break", "outro"};
// The messages for channels, titles and authors spell these limits out as text, so a change here
// needs a change there.
constexpr int kMinChannels = 4, kMaxChannels = 8;
constexpr size_t kMaxTitle = 39, kMaxAuthor = 19;

template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& word) {
  // The array's size comes from its type, so a longer table needs no change here. The answer is -1
  // when the word is not in it.
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

template <size_t N>
std::string Choices(const char* const (&names)[N]) {
  std::string all;
  // Joins with commas and a last "or": the grooves give "straight, drive or halftime".
  for (size_t i = 0; i < N; ++i) all += (i ? (i + 1 == N ? " or " : ", ") : "") + std::string(names[i]);
  return all;
}

// A comment is a '#' standing as a word of its own, so that "f#" and "#iv"
// stay what they are.
size_t CommentAt(const std::string& s) {
  // Testing for spaces is enough because ParseSongText has turned tabs into spaces by then. A '#'
  // with text right after it is an ordinary word, even at the start of a line.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ') && (i + 1 == s.size() || s[i + 1] == ' ')) return i;
  return s.size();
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A whole decimal number within [low, high].
bool ReadNumber(const std::string& word, long low, long high, long* value) {
  // Ten digits hold the largest number asked for, the seed's 4294967295. Signs and decimal points
  // fail the digit test below, while leading zeros pass.
  if (word.empty() || word.size() > 10) return false;
  for (char c : word)
    if (c < '0' || c > '9') return false;
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

bool OnlyOf(const std::string& s, const std::string& allowed) {
  // An empty string passes, so the title and author branch tests for empty text first.
  for (char c : s)
    if (!(c >= 'a' && c <= 'z') && allowed.find(c) == std::string::npos) return false;
  return true;
}

// Two letters, '_', a digit and the extension.
bool EntryFits(const std::string& entry, bool it) {
  const std::string ext = it ? ".it" : ".xm";
  // The length is checked first, which makes the fixed positions below valid: "fl_1.xm" is 4 + 3
  // characters.
  if (entry.size() != 4 + ext.size() || entry.compare(4, ext.size(), ext) != 0) return false;
  return entry[0] >= 'a' && entry[0] <= 'z' && entry[1] >= 'a' && entry[1] <= 'z' && entry[2] == '_' &&
         entry[3] >= '0' && entry[3] <= '9';
}

// A setting of a sound or kit line: its word, its range (zero allowed too
// when `orZero`), its field and its unit for messages.
template <typename T>
struct Setting {
  const char* word;
  int low, high;
  bool orZero;
  // A pointer to member lets one table row serve to look a setting up, read it, find it given
  // twice and fill it in later.
  int T::*field;
  const char* unit;

  // Gives "snarebody must be 0 or 80..400 Hz"; a setting without a unit gets no trailing space.
  std::string Range() const {
    return std::string(word) + " must be " + (orZero ? "0 or " : "") + std::to_string(low) + ".." +
           std::to_string(high) + (*unit ? " " : "") + unit;
  }
};

// These ranges bind what a description may write. The picks in SettleSound lie within them, apart
// from the 0 that marks a setting as not applying.
const Setting<Sound> kSoundSettings[] = {
    {"duty", 5, 50, false, &Sound::duty, "percent"},   {"sweep", 4, 256, false, &Sound::sweep, "cycles"},
    {"detune", 5, 50, false, &Sound::detune, "cents"}, {"delay", 1, 255, false, &Sound::delay, "ticks"},
    {"bright", 0, 100, false, &Sound::bright, ""},     {"ratio", 1, 7, false, &Sound::ratio, ""},
};

// KitLine and SettleKit both walk this table to fill open fields, so a field of Kit without a row
// here could neither be written in a description nor be filled from the seed.
const Setting<Kit> kKitSettings[] = {
    {"kick", 60, 400, false, &Kit::kick, "Hz"},
    {"kicklow", 25, 150, false, &Kit::kickLow, "Hz"},
    {"kicklength", 60, 400, false, &Kit::kickLength, "ms"},
    {"snare", 0, 100, false, &Kit::snare, ""},
    {"snarebody", 80, 400, true, &Kit::snareBody, "Hz"},
    {"snarelength", 60, 400, false, &Kit::snareLength, "ms"},
    {"hat", 15, 200, false, &Kit::hat, "ms"},
    {"openhat", 60, 600, false, &Kit::openHat, "ms"},
    {"toms", 60, 400, true, &Kit::toms, "Hz"},
    {"metal", 0, 100, false, &Kit::metal, ""},
    {"snareband", 300, 4000, true, &Kit::snareBand, "Hz"},
    {"hatband", 2000, 7000, true, &Kit::hatBand, "Hz"},
};

template <typename T, size_t N>
const Setting<T>* FindSetting(const Setting<T> (&settings)[N], const std::string& word) {
  for (const Setting<T>& s : settings)
    if (word == s.word) return &s;
  return nullptr;
}

// Which waveforms a sound setting shapes (the vibrato delay and the
// brightness shape every tone).
bool SettingFits(const Setting<Sound>& s, Wave wave) {
  // These pairings must agree with SettleSound, which gives 0 to a duty, ratio, sweep or detune
  // that does not fit the waveform.
  if (s.field == &Sound::duty)
    return wave == Wave::Pulse || wave == Wave::Pwm || wave == Wave::Double || wave == Wave::Sub;
  if (s.field == &Sound::ratio) return wave == Wave::Fm || wave == Wave::Sync;
  if (s.field == &Sound::sweep) return wave == Wave::Pwm;
  if (s.field == &Sound::detune) return wave == Wave::Double || wave == Wave::Fat;
  return true;
}

// A number in [low, high] that the seed and the salt decide: the same song
// always gets the same one, another song most likely another.
int Pick(uint32_t seed, uint32_t salt, int low, int high) {
  // Unsigned arithmetic wraps by definition, so the result is the same on each platform. Changing
  // a constant, a salt or a range changes how songs that leave values open will sound.
  uint32_t h = seed * 0x9E3779B1u ^ (salt + 1) * 0x85EBCA77u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // The remainder is taken over the count of values: for 10..45 that is 36, giving 10 + 0 to 10 +
  // 35. It needs high to be no less than low.
  return low + static_cast<int>(h % static_cast<uint32_t>(high - low + 1));
}

// What a role sounds like when the description gives it no sound line.
Sound DefaultSound(Role role, uint32_t seed) {
  // Salts from 100 up lie above those of the kit (1..16) and of the sound settings (11..95), so
  // the choice of waveform draws a number of its own.
  const uint32_t salt = 100 + static_cast<uint32_t>(role);
  Sound s;
  switch (role) {
    case Role::Bass: {
      const Sound basses[] = {{Wave::Triangle, Shape::Hold},
                              {Wave::Pulse, Shape::Hold},
                              {Wave::Fat, Shape::Hold},
                              {Wave::Pulse, Shape::Snap},
                              {Wave::Triangle, Shape::Snap}};
      // The last index in the call must follow the array: five sounds, 0..4.
      s = basses[Pick(seed, salt, 0, 4)];
      break;
    }
    case Role::Arp: s = {Wave::Pulse, Shape::Short}; break;
    case Role::Pad: {
      const Sound pads[] = {
          {Wave::Pwm, Shape::Swell}, {Wave::Triangle, Shape::Swell}, {Wave::Pulse, Shape::Swell}};
      s = pads[Pick(seed, salt, 0, 2)];
      break;
    }
    case Role::Drops:
      s = {Wave::Triangle, Shape::Short};
      // Set here because SettleSound would give a triangle the fixed brightness of 100.
      s.bright = Pick(seed, salt, 40, 100);
      break;
    case Role::Drums:
    case Role::Hats: s = {Wave::Noise, Shape::Short}; break;
    // The lead, the echo and the harmony come here. Settings not named stay open for SettleSound.
    default: s = {Wave::Pulse, Shape::Pluck}; break;
  }
  return s;
}

// Settles every setting the description left open: from the seed for the
// waveforms that have settings of their own, as before for the fixed ones,
// 0 where a setting does not apply.
void SettleSound(Sound* s, uint32_t seed, Role role) {
  // Each role has a block of ten salts and each setting a fixed place in it: the lead's duty uses
  // 11, the echo's 21. So two roles with the same waveform still draw separately.
  const uint32_t salt = 10 * (static_cast<uint32_t>(role) + 1);
  const bool own = s->wave == Wave::Pulse || s->wave == Wave::Pwm || s->wave == Wave::Double ||
                   s->wave == Wave::Fat || s->wave == Wave::Fm || s->wave == Wave::Sync || s->wave == Wave::Sub;
  // Each waveform has its own span of duties, and one without a duty gets 0. A value the
  // description gave is not kUnset and stays as it is.
  if (s->duty == kUnset)
    s->duty = s->wave == Wave::Pulse    ? Pick(seed, salt + 1, 10, 45)
              : s->wave == Wave::Pwm    ? Pick(seed, salt + 1, 6, 25)
              : s->wave == Wave::Double ? Pick(seed, salt + 1, 12, 50)
              : s->wave == Wave::Sub    ? Pick(seed, salt + 1, 12, 50)
                                        : 0;
  if (s->ratio == kUnset)
    s->ratio = s->wave == Wave::Fm || s->wave == Wave::Sync ? Pick(seed, salt + 5, 1, 7) : 0;
  if (s->sweep == kUnset) s->sweep = s->wave == Wave::Pwm ? Pick(seed, salt + 2, 12, 96) : 0;
  if (s->detune == kUnset)
    s->detune = s->wave == Wave::Double || s->wave == Wave::Fat ? Pick(seed, salt + 3, 6, 20) : 0;
  // Without vibrato the delay is 0. SoundLine turns vibrato on when a delay is given, so a written
  // delay does not end up without it.
  if (s->delay == kUnset) s->delay = s->vibrato ? kDefaultVibratoDelay : 0;
  // The fixed waveforms stay at full brightness; the others draw theirs.
  if (s->bright == kUnset) s->bright = own ? Pick(seed, salt + 4, 55, 100) : 100;
}

void SettleKit(Kit* kit, uint32_t seed) {
  // The values follow the order of Kit's fields. Where two picks stand together, the first decides
  // between 0 and a value, and the second decides how large that value is.
  const Kit from = {Pick(seed, 1, 100, 240),
                    Pick(seed, 2, 32, 70),
                    Pick(seed, 3, 100, 320),
                    Pick(seed, 4, 5, 95),
                    Pick(seed, 5, 0, 1) ? Pick(seed, 6, 130, 260) : 0,
                    Pick(seed, 7, 120, 280),
                    Pick(seed, 8, 25, 90),
                    Pick(seed, 9, 150, 450),
                    Pick(seed, 10, 0, 1) ? Pick(seed, 11, 90, 180) : 0,
                    Pick(seed, 12, 0, 100),
                    Pick(seed, 13, 0, 1) ? Pick(seed, 14, 300, 4000) : 0,
                    Pick(seed, 15, 0, 1) ? Pick(seed, 16, 2000, 7000) : 0};
  // Touches open fields alone, so what the kit line or its named kit gave takes precedence over
  // the seed.
  for (const Setting<Kit>& s : kKitSettings)
    if (kit->*s.field == kUnset) kit->*s.field = from.*s.field;
}

// Holds the state that the lines of one description share. It borrows song and error from
// ParseSongText's caller. line is the line being read, and the closing checks set it back to an
// earlier line so that Fail points at the one to change.
struct Parser {
  SongText* song;
  std::string* error;
  int line = 0;
  // Indexed by Single, whose sixteen enumerators fill it; a further one needs a longer array.
  int seen[16] = {};  // line of each single-valued keyword, 0 while unseen
  // Indexed by role, because a sound line may stand once for each role and so does not fit in
  // seen.
  bool soundGiven[kRoleCount] = {};

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(const std::string& what) {
    *error = song->file + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Keywords that may stand once.
  bool Once(int which, const std::string& keyword) {
    // Lines count from 1, which leaves 0 free to mean unseen.
    if (seen[which])
      return Fail(keyword + " given twice (first on line " + std::to_string(seen[which]) + ")");
    seen[which] = line;
    return true;
  }

  bool Line(const std::string& keyword, const std::string& rest, const std::vector<std::string>& w);
  bool Channels(const std::vector<std::string>& w);
  bool SoundLine(const std::vector<std::string>& w);
  bool KitLine(const std::vector<std::string>& w);
  template <typename T, size_t N>
  bool ReadSetting(const Setting<T> (&settings)[N], const std::vector<std::string>& w, size_t* i, T* into,
                   bool* read);
  bool SectionLine(const std::vector<std::string>& w);
  bool PlayLine(const std::vector<std::string>& w);
  bool LiftFinalChoruses();
  bool Finish();
};

// Indices into Parser::seen for the keywords that may stand once. Sound and section lines may
// repeat and guard against duplicates in their own functions.
enum Single {
  kFormat,
  kEntry,
  kTitle,
  kAuthor,
  kKey,
  kTempo,
  kSpeed,
  kMeter,
  kGroove,
  kSeed,
  kEcho,
  kChannels,
  kPlay,
  kKit,
  kLift,
  kSwing
};

// Takes the line's values in two forms: rest keeps the spacing for a title, an author or a key,
// and w holds the same text split into words.
bool Parser::Line(const std::string& keyword, const std::string& rest, const std::vector<std::string>& w) {
  long v = 0;
  if (keyword == "format") {
    if (!Once(kFormat, keyword)) return false;
    if (w.size() != 1 || (w[0] != "xm" && w[0] != "it")) return Fail("format must be xm or it");
    song->it = w[0] == "it";
  } else if (keyword == "entry") {
    if (!Once(kEntry, keyword)) return false;
    if (w.size() != 1) return Fail("entry takes one name");
    song->entry = w[0];
  } else if (keyword == "title" || keyword == "author") {
    const bool title = keyword == "title";
    if (!Once(title ? kTitle : kAuthor, keyword)) return false;
    // When rest is empty, find_last_not_of gives npos, and npos + 1 wraps to 0, so the text comes
    // out empty and is refused below.
    const std::string text = rest.substr(0, rest.find_last_not_of(' ') + 1);
    if (text.empty()) return Fail(keyword + " is empty");
    if (title && (!OnlyOf(text, " 012346!-?/") || text.size() > kMaxTitle))
      return Fail("a title has at most 39 of a-z, space, 0-4, 6, ! - ? /");
    if (!title && (!OnlyOf(text, " .") || text.size() > kMaxAuthor))
      return Fail("an author has at most 19 of a-z, '.' and space");
    (title ? song->title : song->author) = text;
  } else if (keyword == "key") {
    if (!Once(kKey, keyword)) return false;
    if (!ParseKey(rest, &song->key)) return Fail("key wants a tonic and major or minor, as in \"f# minor\"");
  } else if (keyword == "tempo") {
    if (!Once(kTempo, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 60, 200, &v)) return Fail("tempo must be 60..200 beats a minute");
    song->tempo = static_cast<int>(v);
  } else if (keyword == "speed") {
    if (!Once(kSpeed, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 2, 12, &v)) return Fail("speed must be 2..12 ticks a row");
    song->speed = static_cast<int>(v);
  } else if (keyword == "meter") {
    if (!Once(kMeter, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 3, 4, &v)) return Fail("meter must be 3 or 4 beats a bar");
    song->meter = static_cast<int>(v);
  } else if (keyword == "groove") {
    if (!Once(kGroove, keyword)) return false;
    // No word or more than one counts as an unknown groove.
    const int g = w.size() == 1 ? IndexOf(kGrooveNames, w[0]) : -1;
    if (g < 0) return Fail("groove must be " + Choices(kGrooveNames));
    song->groove = static_cast<Groove>(g);
  } else if (keyword == "seed") {
    if (!Once(kSeed, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 0, 4294967295L, &v))
      return Fail("seed must be a number 0..4294967295");
    song->seed = static_cast<uint32_t>(v);
  } else if (keyword == "echo") {
    if (!Once(kEcho, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 1, 8, &v)) return Fail("echo must be 1..8 rows");
    song->echoDelay = static_cast<int>(v);
  } else if (keyword == "swing") {
    if (!Once(kSwing, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 1, 3, &v)) return Fail("swing must be 1..3 ticks");
    song->swing = static_cast<int>(v);
  } else if (keyword == "channels") {
    // Once must come first: it records the line number and stops a second list before Channels
    // could add to the first. The kit and play lines work the same way.
    return Once(kChannels, keyword) && Channels(w);
  } else if (keyword == "sound") {
    return SoundLine(w);
  } else if (keyword == "kit") {
    return Once(kKit, keyword) && KitLine(w);
  } else if (keyword == "section") {
    return SectionLine(w);
  } else if (keyword == "play") {
    return Once(kPlay, keyword) && PlayLine(w);
  } else if (keyword == "lift") {
    if (!Once(kLift, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 1, 5, &v)) return Fail("lift must be 1..5 semitones");
    song->lift = static_cast<int>(v);
  } else {
    return Fail("unknown keyword \"" + keyword + "\"");
  }
  return true;
}

bool Parser::Channels(const std::vector<std::string>& w) {
  if (w.size() < kMinChannels || w.size() > kMaxChannels) return Fail("channels names 4 to 8 roles");
  for (const std::string& word : w) {
    const int r = IndexOf(kRoleNames, word);
    if (r < 0) return Fail("unknown role \"" + word + "\"; roles are " + Choices(kRoleNames));
    // HasRole looks at the channels added so far, so the test must come before the push.
    if (HasRole(*song, static_cast<Role>(r))) return Fail("role " + word + " named twice");
    song->channels.push_back(static_cast<Role>(r));
  }
  // These three roles must be among the channels; the others are optional.
  for (Role needed : {Role::Lead, Role::Bass, Role::Drums})
    if (!HasRole(*song, needed)) return Fail(std::string("channels lack the ") + RoleName(needed));
  return true;
}

// w[*i] names a setting of the table (else *read is false): reads its
// number into *into and steps past it.
template <typename T, size_t N>
bool Parser::ReadSetting(const Setting<T> (&settings)[N], const std::vector<std::string>& w, size_t* i,
                         T* into, bool* read) {
  // A word that is not in the table is no fault here: the answer is true with *read false, and the
  // caller decides what to say about it.
  const Setting<T>* s = FindSetting(settings, w[*i]);
  *read = s != nullptr;
  if (!s) return true;
  long v = 0;
  // With orZero the reading starts at 0, and the last test then refuses what lies between 0 and
  // the low end: for snarebody 0 passes, 40 fails and 80 passes.
  if (*i + 1 >= w.size() || !ReadNumber(w[*i + 1], s->orZero ? 0 : s->low, s->high, &v) ||
      (v != 0 && v < s->low))
    return Fail(s->Range());
  // A field that is no longer kUnset was set earlier on the same line.
  if (into->*s->field != kUnset) return Fail(std::string(s->word) + " given twice");
  into->*s->field = static_cast<int>(v);
  // Stops on the number; the caller's loop then steps to the next word.
  ++*i;
  return true;
}

bool Parser::SoundLine(const std::vector<std::string>& w) {
  if (w.size() < 2) return Fail("sound wants a role and a waveform");
  const int r = IndexOf(kRoleNames, w[0]);
  if (r < 0) return Fail("unknown role \"" + w[0] + "\"");
  const int wave = IndexOf(kWaveNames, w[1]);
  if (wave < 0) return Fail("waveform must be " + Choices(kWaveNames));
  const Role role = static_cast<Role>(r);
  const bool kit = role == Role::Drums || role == Role::Hats;
  // Noise and the two percussion roles go together both ways: either one without the other is
  // refused.
  if (kit != (wave == static_cast<int>(Wave::Noise)))
    return Fail(kit ? "drums and hats are noise" : "only drums and hats are noise");
  // The echo's own slot is still filled in Finish, from DefaultSound, since no line may set it.
  if (role == Role::Echo) return Fail("the echo sounds like the lead; give the lead's sound");
  if (soundGiven[r]) return Fail(std::string("the ") + w[0] + "'s sound given twice");
  Sound s;
  s.wave = static_cast<Wave>(wave);
  // Envelope, vibrato and settings may come in any order; the last envelope named is the one kept.
  for (size_t i = 2; i < w.size(); ++i) {
    const int shape = IndexOf(kShapeNames, w[i]);
    if (shape >= 0) {
      s.shape = static_cast<Shape>(shape);
      continue;
    }
    if (w[i] == "vibrato") {
      s.vibrato = true;
      continue;
    }
    const Setting<Sound>* setting = FindSetting(kSoundSettings, w[i]);
    // This check and the next come before the number is read, so a setting that cannot apply is
    // reported as such and not as out of range.
    if (setting && kit) return Fail("drums and hats take their settings from the kit line");
    if (setting && !SettingFits(*setting, s.wave))
      return Fail(w[i] + " does not shape the " + w[1] + " waveform");
    bool read = false;
    if (!ReadSetting(kSoundSettings, w, &i, &s, &read)) return false;
    if (!read)
      return Fail("unknown sound option \"" + w[i] + "\"; envelopes are " + Choices(kShapeNames) +
                  ", settings duty, sweep, detune, delay and bright");
  }
  // A delay implies vibrato, even when the word itself is not written.
  if (s.delay != kUnset) s.vibrato = true;
  // Stored once the whole line has been read, with unnamed settings still open for SettleSound.
  song->sounds[r] = s;
  soundGiven[r] = true;
  return true;
}

bool Parser::KitLine(const std::vector<std::string>& w) {
  if (w.empty()) return Fail("kit wants a kit's name or settings");
  size_t i = 0;
  // Stays a default Kit when the line starts with a setting, and the fill at the end then leaves
  // the open fields to SettleKit.
  Kit named;
  for (const auto& k : NamedKits())
    if (w[0] == k.first) {
      named = k.second;
      i = 1;
    }
  // Written settings are read before the named kit is applied, so they win: "boom kick 150" keeps
  // 150 and takes kicklow 36 from boom.
  for (; i < w.size(); ++i) {
    bool read = false;
    if (!ReadSetting(kKitSettings, w, &i, &song->kit, &read)) return false;
    if (!read) {
      std::string names;
      for (const auto& k : NamedKits()) names += (names.empty() ? "" : ", ") + k.first;
      return Fail("unknown kit \"" + w[i] + "\"; kits are " + names +
                  "; settings kick, kicklow, kicklength, snare, snarebody, snarelength, hat, openhat, toms, metal, "
                  "snareband, hatband");
    }
  }
  // What the line leaves open comes from the named kit, if any.
  for (const Setting<Kit>& s : kKitSettings)
    if (song->kit.*s.field == kUnset) song->kit.*s.field = named.*s.field;
  return true;
}

bool Parser::SectionLine(const std::vector<std::string>& w) {
  if (w.empty()) return Fail("section wants a name and its chords");
  const int kind = IndexOf(kSectionNames, w[0]);
  if (kind < 0) return Fail("sections are " + Choices(kSectionNames));
  if (FindSection(*song, static_cast<SectionKind>(kind))) return Fail("section " + w[0] + " given twice");
  // The first word is the section's name, so the rest are bars, one word each even when it holds
  // two chords.
  const size_t bars = w.size() - 1;
  if (bars == 0 || bars % 2 != 0 || bars > 16)
    return Fail("section " + w[0] + " has " + std::to_string(bars) +
                " chords; give 2, 4, 6 and so on to 16, one a bar");
  Section s;
  s.kind = static_cast<SectionKind>(kind);
  // Kept so that Finish can point at this line when the bar count does not suit the format and
  // meter.
  s.line = line;
  for (size_t i = 1; i < w.size(); ++i) {
    // Chords become pitch classes as they are read, which needs the tonic and the mode.
    if (!seen[kKey]) return Fail("give the key before the sections");
    // "ii-V": two chords, the second from the bar's third beat.
    const size_t dash = w[i].find('-');
    // Without a dash, substr takes the whole word and the second half repeats the first.
    const std::string early = w[i].substr(0, dash);
    const std::string late = dash == std::string::npos ? early : w[i].substr(dash + 1);
    Chord a, b;
    if (!ParseChord(early, song->key, &a) || !ParseChord(late, song->key, &b))
      return Fail("cannot read the chord \"" + w[i] + "\"");
    if (dash != std::string::npos && (late.find('-') != std::string::npos || early == late))
      return Fail("a bar holds one chord or two different ones, as in \"ii-V\", not \"" + w[i] + "\"");
    // chords and late grow together, so the same index in both is the same bar; a bar of one chord
    // holds it twice.
    s.chords.push_back(a);
    s.late.push_back(b);
  }
  song->sections.push_back(s);
  return true;
}

bool Parser::PlayLine(const std::vector<std::string>& w) {
  if (w.empty()) return Fail("play names the sections in order");
  // Kept in the song after the parser is gone.
  song->playLine = line;
  for (const std::string& word : w) {
    // play holds indices into song->sections, so its sections must already have been read. Indices
    // also stay valid when LiftFinalChoruses adds a section.
    int found = -1;
    for (size_t i = 0; i < song->sections.size(); ++i)
      if (word == kSectionNames[static_cast<int>(song->sections[i].kind)]) found = static_cast<int>(i);
    if (found < 0) return Fail("play names \"" + word + "\", which no section line above gives");
    song->play.push_back(found);
  }
  return true;
}

// The run of chorus passes that ends with the play line's last chorus moves
// to a copy of the chorus that sounds `lift` semitones higher.
bool Parser::LiftFinalChoruses() {
  // Reading is over by now, so the messages are pointed back at the lift line.
  line = seen[kLift];
  const Section* chorus = FindSection(*song, SectionKind::Chorus);
  if (!chorus) return Fail("lift raises the final choruses, and the song has none");
  // The section's place in the vector, which is the form the play list uses.
  const int index = static_cast<int>(chorus - song->sections.data());
  std::vector<int>& play = song->play;
  // Take verse 0, chorus 1, outro 2 and play 0 1 0 1 1 2. end goes from 6 back to 5, just past the
  // last chorus, and begin from 5 to 3, where its run starts. If play has no chorus, both reach 0
  // and the count below refuses it.
  size_t end = play.size();
  while (end > 0 && play[end - 1] != index) --end;
  size_t begin = end;
  while (begin > 0 && play[begin - 1] == index) --begin;
  // end not having moved means that the song finishes on a chorus.
  if (end == play.size()) return Fail("lift wants a section after the last chorus to lead home before the loop");
  if (std::count(play.begin(), play.begin() + static_cast<long>(begin), index) == 0)
    return Fail("lift wants the chorus played in the home key before its final passes");
  // Copied before the push, which may move the vector's storage and leave chorus pointing at
  // nothing.
  Section lifted = *chorus;
  lifted.lift = song->lift;
  song->sections.push_back(lifted);
  // Runs after the push, so size - 1 is the copy's index. In the example above play becomes 0 1 0
  // 3 3 2, and the earlier chorus stays in the home key.
  for (size_t i = begin; i < end; ++i) play[i] = static_cast<int>(song->sections.size()) - 1;
  return true;
}

// The order matters: required lines are checked first because later steps use their values, sounds
// are settled from the seed, and the kit is settled before its two kick values are compared.
bool Parser::Finish() {
  // Meter, groove, echo, kit, lift, swing and the sound lines may be left out. A missing line has
  // no number, so its message names the file alone.
  struct Needed {
    int which;
    const char* keyword;
  } const needed[] = {{kFormat, "format"},     {kEntry, "entry"}, {kTitle, "title"}, {kAuthor, "author"},
                      {kKey, "key"},           {kTempo, "tempo"}, {kSpeed, "speed"}, {kSeed, "seed"},
                      {kChannels, "channels"}, {kPlay, "play"}};
  for (const Needed& n : needed) {
    if (!seen[n.which]) {
      *error = song->file + ": no \"" + n.keyword + "\" line";
      return false;
    }
  }
  // Tempo and speed can each be in range and still not fit together: 200 at speed 12 gives 400,
  // above 255.
  const int moduleTempo = ModuleTempo(*song);
  if (moduleTempo < 32 || moduleTempo > 255) {
    line = seen[kSpeed];
    return Fail("tempo x speed / 6 is " + std::to_string(moduleTempo) + "; keep it within 32..255");
  }
  // A swing of 3 needs a speed of at least 7, since 3 * 2 is not less than 6.
  if (song->swing && song->swing * 2 >= song->speed) {
    line = seen[kSwing];
    return Fail("swing must be less than half the speed (" + std::to_string(song->speed) + " ticks a row)");
  }
  // Checked here and not on the entry line, because the extension depends on the format, which may
  // be given further down.
  if (!EntryFits(song->entry, song->it)) {
    line = seen[kEntry];
    return Fail("entry must be two letters, '_', a digit and " + std::string(song->it ? ".it" : ".xm"));
  }
  // Covers each role, whether or not the song has a channel for it, so no slot in sounds is left
  // open.
  for (int r = 0; r < kRoleCount; ++r) {
    const Role role = static_cast<Role>(r);
    if (!soundGiven[r]) song->sounds[r] = DefaultSound(role, song->seed);
    SettleSound(&song->sounds[r], song->seed, role);
  }
  // Two bars of 3/4 are 24 rows, and an Impulse Tracker pattern holds 32
  // at least.
  for (const Section& s : song->sections)
    if (song->it && song->meter == 3 && s.chords.size() % 4 != 0) {
      // Two bars or six leave a remainder of 2 and are refused, while four or eight pass.
      line = s.line;
      return Fail(std::string("section ") + SectionName(s.kind) +
                  " has a bar count off four, which an it song in 3/4 cannot play");
    }
  // Comes after the loop over sections; the copy has the same bar count as its chorus, so it needs
  // no check of its own.
  if (song->lift && !LiftFinalChoruses()) return false;
  SettleKit(&song->kit, song->seed);
  // Either value may come from the line, a named kit or the seed, so they can be compared only
  // now. Two drawn values cannot clash, as kicklow is at most 70 and kick at least 100, but "kick
  // 60" can meet a drawn kicklow of 65.
  if (song->kit.kickLow >= song->kit.kick) {
    line = seen[kKit];
    return Fail("the kick falls: kicklow " + std::to_string(song->kit.kickLow) + " must be below kick " +
                std::to_string(song->kit.kick));
  }
  return true;
}

}  // namespace

const char* RoleName(Role role) { return kRoleNames[static_cast<int>(role)]; }
const char* WaveName(Wave wave) { return kWaveNames[static_cast<int>(wave)]; }
const char* SectionName(SectionKind kind) { return kSectionNames[static_cast<int>(kind)]; }

// Leaves *role as it was when the word is unknown.
bool RoleNamed(const std::string& word, Role* role) {
  const int r = IndexOf(kRoleNames, word);
  if (r >= 0) *role = static_cast<Role>(r);
  return r >= 0;
}

// Like RoleNamed, writes *kind only when the name is found.
bool SectionNamed(const std::string& word, SectionKind* kind) {
  const int k = IndexOf(kSectionNames, word);
  if (k >= 0) *kind = static_cast<SectionKind>(k);
  return k >= 0;
}

// Built on the first call and kept, so the reference stays valid. KitLine tries these names before
// the settings, so a kit must not share its name with a setting's word.
const std::vector<std::pair<std::string, Kit>>& NamedKits() {
  // kick, kicklow, kicklength, snare, snarebody, snarelength, hat, openhat, toms, metal, snareband, hatband
  static const std::vector<std::pair<std::string, Kit>> kits = {
      {"tin", {155, 45, 160, 50, 185, 200, 50, 250, 0, 0, 0, 0}},       // the first kit: short and plain
      {"boom", {120, 36, 320, 22, 150, 260, 70, 420, 110, 0, 0, 0}},    // long low kick, dark snare, low toms
      {"snap", {230, 62, 110, 92, 0, 140, 24, 150, 0, 0, 0, 0}},        // tight click, bright snare, short hats
      {"hush", {96, 40, 200, 8, 0, 180, 34, 220, 140, 0, 0, 0}},        // soft and muffled, brushed toms
      {"rattle", {185, 52, 140, 78, 240, 220, 42, 320, 170, 0, 0, 0}},  // bright with a ringing body, high toms
      {"tape", {140, 34, 260, 36, 205, 240, 62, 480, 92, 0, 0, 0}},     // warm and loose, long open hats
      {"steel", {175, 48, 180, 64, 320, 160, 38, 300, 0, 85, 0, 0}},    // punchy, a ringing snare, clanging hats
      {"dust", {82, 28, 360, 14, 110, 320, 90, 520, 75, 35, 0, 0}},     // deep and slow, a dull thud, lazy hats
      {"click", {320, 110, 70, 98, 0, 80, 16, 110, 240, 60, 0, 0}},     // a high blip, a spit of a snare, ticks
  };
  return kits;
}

// Adding 3, half of 6, rounds to the nearest whole number: 110 at speed 5 is 550 / 6, or 91.67,
// and gives 92. At speed 6 the tempo comes out unchanged.
int ModuleTempo(const SongText& song) { return (song.tempo * song.speed + 3) / 6; }

// Gives the first match, so after a lift it still finds the home-key chorus, because the raised
// copy is added at the end. The pointer is into song.sections and does not outlast a change to
// that vector.
const Section* FindSection(const SongText& song, SectionKind kind) {
  for (const Section& s : song.sections)
    if (s.kind == kind) return &s;
  return nullptr;
}

bool HasRole(const SongText& song, Role role) {
  for (Role r : song.channels)
    if (r == role) return true;
  return false;
}

bool ParseSongText(const std::string& text, const std::string& file, SongText* song, std::string* error) {
  *song = SongText();
  // Set after the reset and before the first line, because Fail reads the name from the song.
  song->file = file;
  Parser p{song, error};
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    ++p.line;
    std::string s = raw;
    // getline leaves the carriage return of a Windows line ending, which the ASCII check below
    // would refuse.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    // Comes before the comment cut and the splitting, which look for spaces alone.
    for (char& c : s)
      if (c == '\t') c = ' ';
    // The comment is cut before the character check, so a comment may hold any characters.
    s = s.substr(0, CommentAt(s));
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const size_t end = s.find(' ', start);
    const std::string keyword = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // For "key  f# minor" end is 3 and restAt 5, which leaves "f# minor". When just spaces follow
    // the keyword, restAt is npos and rest is empty.
    const size_t restAt = end == std::string::npos ? s.size() : s.find_first_not_of(' ', end);
    const std::string rest = restAt == std::string::npos ? std::string() : s.substr(restAt);
    for (char c : s)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        return p.Fail("only printable ASCII, please");
    if (!p.Line(keyword, rest, Words(rest))) return false;
  }
  // Holds for a text without a single line. One made of comments and blank lines goes on to
  // Finish, which reports the missing format.
  if (p.line == 0) {
    *error = file + ": the description is empty";
    return false;
  }
  return p.Finish();
}
