/*
 * Turns a song description's text into a SongText, stopping at the first fault with a message for
 * the user. ParseSongText sets the defaults, cleans each line and splits it into keyword and
 * words; Parser::Line checks and stores the simple values and hands roles, sounds, sections and
 * the play line to methods of their own. Parser::Finish then checks what can be judged only once
 * the whole text is read. Lines may come in any order but for two rules: the key stands before the
 * sections, and a section before the play line that names it. The name tables serve both ways,
 * from word to enum and back.
 */
#include "tools/music/song_text.h"

#include <cstdlib>
#include <sstream>

namespace {

// Each table follows the order of its enum, since an index found here is cast straight to the enum
// and the name functions index by its value. A reordering on one side alone would silently swap
// meanings.
constexpr const char* kRoleNames[kRoleCount] = {"lead",    "echo",  "bass",  "arp", "pad",
                                                "harmony", "drops", "drums", "hats"};
constexpr const char* kWaveNames[] = {"pulse12", "pulse25", "pulse50", "triangle", "saw", "noise"};
constexpr const char* kShapeNames[] = {"pluck", "short", "hold", "swell", "organ"};
constexpr const char* kGrooveNames[] = {"straight", "drive", "halftime"};
constexpr const char* kSectionNames[] = {"intro", "verse", "chorus", "break", "outro"};
constexpr int kMinChannels = 4, kMaxChannels = 8;
// The messages in Parser::Line and Parser::Channels spell these limits out as text, so change both
// together.
constexpr size_t kMaxTitle = 39, kMaxAuthor = 19;

// N comes from the table itself, so a longer table needs no change here. Callers must test for -1
// before they cast.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& word) {
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

// Joins the names for a message: the last gets " or " before it and the others a comma, as in
// "straight, drive or halftime".
template <size_t N>
std::string Choices(const char* const (&names)[N]) {
  std::string all;
  for (size_t i = 0; i < N; ++i) all += (i ? (i + 1 == N ? " or " : ", ") : "") + std::string(names[i]);
  return all;
}

// A comment is a '#' standing as a word of its own, so that "f#" and "#iv"
// stay what they are.
size_t CommentAt(const std::string& s) {
  // Only a blank counts as a neighbour, so tabs must be blanks by now. In "key f# minor # dark"
  // the first '#' follows an 'f' and stays; the second is where the comment starts.
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '#' && (i == 0 || s[i - 1] == ' ') && (i + 1 == s.size() || s[i + 1] == ' ')) return i;
  // With no comment this is the full length, so the caller's substr keeps the whole line.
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
  // Ten digits hold the largest bound in use, the seed's 4294967295. Leading zeros count towards
  // the ten.
  if (word.empty() || word.size() > 10) return false;
  // strtol alone would take a sign or stop quietly at a stray letter; with digits only, "12x" and
  // "-5" are refused.
  for (char c : word)
    if (c < '0' || c > '9') return false;
  const long v = std::strtol(word.c_str(), nullptr, 10);
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// Lower-case letters pass whatever `allowed` holds. An empty string passes too, so callers test
// for that themselves.
bool OnlyOf(const std::string& s, const std::string& allowed) {
  for (char c : s)
    if (!(c >= 'a' && c <= 'z') && allowed.find(c) == std::string::npos) return false;
  return true;
}

// Two letters, '_', a digit and the extension.
bool EntryFits(const std::string& entry, bool it) {
  const std::string ext = it ? ".it" : ".xm";
  // The length is checked first so that the four characters indexed below exist: "ab_1.xm" is 4 +
  // 3.
  if (entry.size() != 4 + ext.size() || entry.compare(4, ext.size(), ext) != 0) return false;
  return entry[0] >= 'a' && entry[0] <= 'z' && entry[1] >= 'a' && entry[1] <= 'z' && entry[2] == '_' &&
         entry[3] >= '0' && entry[3] <= '9';
}

// What must be remembered from one line to the next. The song and the error string belong to the
// caller.
struct Parser {
  SongText* song;
  std::string* error;
  int line = 0;
  // Indexed by the Single values, which must stay below 16. Lines count from 1, so 0 is free to
  // mean unseen.
  int seen[16] = {};  // line of each single-valued keyword, 0 while unseen

  // Answers false every time, so that a check can report and leave in one statement.
  bool Fail(const std::string& what) {
    *error = song->file + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Keywords that may stand once.
  bool Once(int which, const std::string& keyword) {
    if (seen[which])
      return Fail(keyword + " given twice (first on line " + std::to_string(seen[which]) + ")");
    // Noted before the value is checked; that does no harm, as a bad value ends the reading
    // anyway.
    seen[which] = line;
    return true;
  }

  bool Line(const std::string& keyword, const std::string& rest, const std::vector<std::string>& w);
  bool Channels(const std::vector<std::string>& w);
  bool SoundLine(const std::vector<std::string>& w);
  bool SectionLine(const std::vector<std::string>& w);
  bool PlayLine(const std::vector<std::string>& w);
  bool Finish();
};

// Indices into Parser::seen. Meter, groove and echo are not asked for in Finish, because SongText
// has defaults for them.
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
  kPlay
};

// `rest` is the text after the keyword and `w` the same text in words. Title, author and key use
// `rest`, which keeps the blanks between words.
bool Parser::Line(const std::string& keyword, const std::string& rest, const std::vector<std::string>& w) {
  long v = 0;
  if (keyword == "format") {
    if (!Once(kFormat, keyword)) return false;
    if (w.size() != 1 || (w[0] != "xm" && w[0] != "it")) return Fail("format must be xm or it");
    song->it = w[0] == "it";
  } else if (keyword == "entry") {
    if (!Once(kEntry, keyword)) return false;
    if (w.size() != 1) return Fail("entry takes one name");
    // Its form depends on the format, which may come on a later line, so Finish checks it.
    song->entry = w[0];
  } else if (keyword == "title" || keyword == "author") {
    const bool title = keyword == "title";
    if (!Once(title ? kTitle : kAuthor, keyword)) return false;
    // Drops the blanks a removed comment leaves behind. For an empty rest the search gives npos,
    // and npos + 1 wraps to 0, so the text comes out empty and is refused next.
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
    // Tempo and speed also have a joint limit, left to Finish since either may come first.
    song->speed = static_cast<int>(v);
  } else if (keyword == "meter") {
    if (!Once(kMeter, keyword)) return false;
    if (w.size() != 1 || !ReadNumber(w[0], 3, 4, &v)) return Fail("meter must be 3 or 4 beats a bar");
    song->meter = static_cast<int>(v);
  } else if (keyword == "groove") {
    if (!Once(kGroove, keyword)) return false;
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
  } else if (keyword == "channels") {
    // Once runs first, so a second line is refused before Channels can append to the roles already
    // stored.
    return Once(kChannels, keyword) && Channels(w);
  } else if (keyword == "sound") {
    return SoundLine(w);
  } else if (keyword == "section") {
    return SectionLine(w);
  } else if (keyword == "play") {
    return Once(kPlay, keyword) && PlayLine(w);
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
    // Roles are stored as they are read, so this sees the earlier words of the same line.
    if (HasRole(*song, static_cast<Role>(r))) return Fail("role " + word + " named twice");
    song->channels.push_back(static_cast<Role>(r));
  }
  for (Role needed : {Role::Lead, Role::Bass, Role::Drums})
    if (!HasRole(*song, needed)) return Fail(std::string("channels lack the ") + RoleName(needed));
  return true;
}

// Replaces the role's whole Sound, defaults included: "sound bass saw" gives a plucked saw, not
// one with the bass's usual hold envelope.
bool Parser::SoundLine(const std::vector<std::string>& w) {
  if (w.size() < 2) return Fail("sound wants a role and a waveform");
  const int r = IndexOf(kRoleNames, w[0]);
  if (r < 0) return Fail("unknown role \"" + w[0] + "\"");
  const int wave = IndexOf(kWaveNames, w[1]);
  if (wave < 0) return Fail("waveform must be " + Choices(kWaveNames));
  const Role role = static_cast<Role>(r);
  const bool kit = role == Role::Drums || role == Role::Hats;
  // Works both ways: drums and hats must be noise, and no other role may be.
  if (kit != (wave == static_cast<int>(Wave::Noise)))
    return Fail(kit ? "drums and hats are noise" : "only drums and hats are noise");
  if (role == Role::Echo) return Fail("the echo sounds like the lead; give the lead's sound");
  Sound s;
  s.wave = static_cast<Wave>(wave);
  // Options come in any order; of several envelopes the last one counts.
  for (size_t i = 2; i < w.size(); ++i) {
    const int shape = IndexOf(kShapeNames, w[i]);
    if (shape >= 0)
      s.shape = static_cast<Shape>(shape);
    else if (w[i] == "vibrato")
      s.vibrato = true;
    else
      return Fail("unknown sound option \"" + w[i] + "\"; envelopes are " + Choices(kShapeNames));
  }
  song->sounds[r] = s;
  return true;
}

bool Parser::SectionLine(const std::vector<std::string>& w) {
  if (w.empty()) return Fail("section wants a name and its chords");
  const int kind = IndexOf(kSectionNames, w[0]);
  if (kind < 0) return Fail("sections are " + Choices(kSectionNames));
  // One section a kind, so that a name on the play line can mean only one.
  if (FindSection(*song, static_cast<SectionKind>(kind))) return Fail("section " + w[0] + " given twice");
  // The first word is the name: "verse i VI III VII" is five words and four bars.
  const size_t bars = w.size() - 1;
  if (bars == 0 || bars % 4 != 0 || bars > 16)
    return Fail("section " + w[0] + " has " + std::to_string(bars) +
                " chords; give 4, 8, 12 or 16, one a bar");
  Section s;
  s.kind = static_cast<SectionKind>(kind);
  s.line = line;
  for (size_t i = 1; i < w.size(); ++i) {
    Chord c;
    // Chords are read relative to the key. A line noted here also means the key was read well,
    // since a bad one would have ended the reading.
    if (!seen[kKey]) return Fail("give the key before the sections");
    if (!ParseChord(w[i], song->key, &c)) return Fail("cannot read the chord \"" + w[i] + "\"");
    s.chords.push_back(c);
  }
  song->sections.push_back(s);
  return true;
}

bool Parser::PlayLine(const std::vector<std::string>& w) {
  if (w.empty()) return Fail("play names the sections in order");
  song->playLine = line;
  for (const std::string& word : w) {
    int found = -1;
    // Indices stay right when a later section line makes the vector grow, where pointers would
    // not. With intro, verse and chorus given in that order, "intro verse chorus verse" becomes 0,
    // 1, 2, 1.
    for (size_t i = 0; i < song->sections.size(); ++i)
      if (word == kSectionNames[static_cast<int>(song->sections[i].kind)]) found = static_cast<int>(i);
    if (found < 0) return Fail("play names \"" + word + "\", which no section line above gives");
    song->play.push_back(found);
  }
  return true;
}

bool Parser::Finish() {
  struct Needed {
    int which;
    const char* keyword;
  } const needed[] = {{kFormat, "format"},     {kEntry, "entry"}, {kTitle, "title"}, {kAuthor, "author"},
                      {kKey, "key"},           {kTempo, "tempo"}, {kSpeed, "speed"}, {kSeed, "seed"},
                      {kChannels, "channels"}, {kPlay, "play"}};
  // A missing keyword has no line to blame, so the message names the file alone. Sections need no
  // entry, as a play line cannot be read without one.
  for (const Needed& n : needed) {
    if (!seen[n.which]) {
      *error = song->file + ": no \"" + n.keyword + "\" line";
      return false;
    }
  }
  // Comes after the check above, so tempo and speed are both set. Each can be in range and the
  // pair still fail: 200 at speed 12 gives 400, and 60 at speed 2 gives 20.
  const int moduleTempo = ModuleTempo(*song);
  if (moduleTempo < 32 || moduleTempo > 255) {
    // Points Fail at the line to blame, as the count now stands at the end of the text.
    line = seen[kSpeed];
    return Fail("tempo x speed / 6 is " + std::to_string(moduleTempo) + "; keep it within 32..255");
  }
  if (!EntryFits(song->entry, song->it)) {
    line = seen[kEntry];
    return Fail("entry must be two letters, '_', a digit and " + std::string(song->it ? ".it" : ".xm"));
  }
  return true;
}

}  // namespace

const char* RoleName(Role role) { return kRoleNames[static_cast<int>(role)]; }
const char* WaveName(Wave wave) { return kWaveNames[static_cast<int>(wave)]; }
const char* SectionName(SectionKind kind) { return kSectionNames[static_cast<int>(kind)]; }

// A beat lasts 60 / tempo seconds and also 4 x speed ticks of 2.5 / T seconds, which gives T =
// tempo x speed / 6. Adding 3 rounds to the nearest: 100 at speed 7 is 703 / 6 = 117, for 116.67.
int ModuleTempo(const SongText& song) { return (song.tempo * song.speed + 3) / 6; }

// The pointer goes into song.sections and is good only until that vector changes or the song is
// gone.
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
  // Fail takes the file name from the song, so it must be set before any line is read.
  song->file = file;
  // Roles without a sound line get these.
  song->sounds[static_cast<int>(Role::Bass)] = {Wave::Triangle, Shape::Hold, false};
  // Set before reading, so that a sound line can replace them. Lead and harmony keep Sound's own
  // default, a plucked pulse25.
  song->sounds[static_cast<int>(Role::Arp)] = {Wave::Pulse12, Shape::Short, false};
  song->sounds[static_cast<int>(Role::Pad)] = {Wave::Pulse50, Shape::Swell, false};
  song->sounds[static_cast<int>(Role::Drops)] = {Wave::Triangle, Shape::Short, false};
  song->sounds[static_cast<int>(Role::Drums)] = {Wave::Noise, Shape::Short, false};
  song->sounds[static_cast<int>(Role::Hats)] = {Wave::Noise, Shape::Short, false};
  Parser p{song, error};
  std::istringstream in(text);
  for (std::string raw; std::getline(in, raw);) {
    // Counts blank and comment lines too, so messages match what an editor shows.
    ++p.line;
    std::string s = raw;
    // getline takes off only the '\n', so a text with Windows line ends still has its '\r'.
    if (!s.empty() && s.back() == '\r') s.pop_back();
    for (char& c : s)
      if (c == '\t') c = ' ';
    // Cut before the ASCII check below, so a comment may hold any characters.
    s = s.substr(0, CommentAt(s));
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const size_t end = s.find(' ', start);
    const std::string keyword = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A keyword with nothing but blanks after it gives npos here, which the next line turns into
    // an empty rest.
    const size_t restAt = end == std::string::npos ? s.size() : s.find_first_not_of(' ', end);
    const std::string rest = restAt == std::string::npos ? std::string() : s.substr(restAt);
    // The cast matters where char is signed: bytes above 127 would otherwise be negative.
    for (char c : s)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        return p.Fail("only printable ASCII, please");
    if (!p.Line(keyword, rest, Words(rest))) return false;
  }
  // Only a text of no characters gets here with no line counted; one of comments alone goes on to
  // Finish, which misses the format line.
  if (p.line == 0) {
    *error = file + ": the description is empty";
    return false;
  }
  return p.Finish();
}
