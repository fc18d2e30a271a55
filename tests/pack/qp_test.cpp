// The pack reader qp: opening, the expansion and its diagnostic lines, the
// loose name rule, lookups, and the packs it refuses.
#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pack/pack_writer.h"
#include "pack/qp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Entry data and signature lines are given as text; this makes them bytes without a terminator.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Mode 2 prints these lines before the signature is checked, so they also come ahead of the
// complaint when the expansion fails.
const char kExpansionLines[] = "de komprimerar\nskriver datan till tmpfile()\ngjort\nklart\n";
const char kWrongSignature[] = "Pelto dansar visst i tanga!\n";

// Flushes first so that lines still in the stream's buffer are seen. Reading on to the end of the
// file leaves the position there, so the log can go on being written after a look at it.
std::string ReadText(FILE* f) {
  fflush(f);
  rewind(f);
  std::string text;
  int c;
  while ((c = fgetc(f)) != EOF) text.push_back(char(c));
  return text;
}

// A missing file gives a marker text and not an empty string, so a log that was never created
// cannot pass for one without lines.
std::string ReadText(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "<no file>";
  std::string text = ReadText(f);
  fclose(f);
  return text;
}

// Sends the reader's lines into a temporary file for the life of the object.
class CapturedLog {
 public:
  // Remembers the previous PackLog, so captures can nest: the inner one, destroyed first, hands
  // the stream back to the outer one. PackLog is restored before the file is closed, so it is not
  // left pointing at a closed stream.
  CapturedLog() : file_(tmpfile()), saved_(PackLog) { PackLog = file_; }
  ~CapturedLog() {
    PackLog = saved_;
    fclose(file_);
  }
  std::string Text() { return ReadText(file_); }
  // Counts from the start of the log, not since the last call. Tests that want the lines of one
  // lookup make a new CapturedLog for it.
  int Comparisons() {
    std::string text = Text();
    int n = 0;
    for (size_t at = text.find("string1 = "); at != std::string::npos; at = text.find("string1 = ", at + 1)) n++;
    return n;
  }

 private:
  FILE* file_;
  FILE* saved_;
};

// Files made by a test, removed with it.
class PackTest : public ::testing::Test {
 protected:
  ~PackTest() override {
    for (const std::string& p : paths_) unlink(p.c_str());
  }
  // mkstemp creates the file as well as choosing the name, so the path exists from here on. The
  // descriptor is closed at once because callers reopen by name, and the path is noted for removal
  // by the destructor.
  std::string NewPath() {
    char name[] = "/tmp/vartok-pack-test-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    paths_.push_back(name);
    return name;
  }
  std::string Write(const Bytes& bytes) {
    std::string path = NewPath();
    FILE* f = fopen(path.c_str(), "wb");
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
  // Runs the reader's constructor in a child that must end with status -1;
  // answers the lines it printed.
  std::string OpenExpectingExit(const std::string& pack, int mode) {
    // The child's memory is lost when it ends, so its lines travel through a named file that the
    // parent reads afterwards. PackLog is changed in the child alone. Exit status -1 reaches the
    // parent as its low eight bits, 255.
    std::string log = NewPath();
    EXPECT_EXIT(
        {
          PackLog = fopen(log.c_str(), "w");
          qp reader(pack.c_str(), mode);
        },
        ::testing::ExitedWithCode(255), "");
    return ReadText(log);
  }

 private:
  std::vector<std::string> paths_;
};

// Lookup result and bytes, LastSize checked against them.
struct Lookup {
  int result;
  Bytes data;
};

// Fills the buffer with 0xEE and sets LastSize to -7, a value no entry size can have, so a failed
// lookup that touches either one is noticed. The extra byte extends that check past the capacity
// and keeps the buffer non-empty when the capacity is 0.
Lookup Find(qp& reader, const std::string& name, uint32_t capacity = 1024) {
  Bytes buffer(capacity + 1, 0xEE);
  LastSize = -7;
  Lookup out{reader.ReadEntry(name.c_str(), buffer.data(), capacity), {}};
  if (out.result == 1) {
    // LastSize tells how many bytes the lookup delivered. The rest of the buffer is filler and is
    // left out of the result.
    out.data.assign(buffer.begin(), buffer.begin() + LastSize);
  } else {
    EXPECT_EQ(LastSize, -7) << "a failed lookup changed LastSize";
    EXPECT_EQ(buffer, Bytes(capacity + 1, 0xEE)) << "a failed lookup wrote into the buffer";
  }
  return out;
}

// The count includes ".", ".." and the descriptor opendir itself holds. Those are the same on each
// call, so only differences between two counts mean anything.
int OpenFds() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) n++;
  closedir(d);
  return n;
}

// The shared pack has data of different lengths, and its last entry is empty. No name answers for
// another under the loose rule, so each lookup reaches its own entry.
const std::vector<PackEntry> kFour = {
    {"one", B("first")}, {"two", B("2")}, {"three", B("third entry")}, {"four", B("")}};

// --- names ---------------------------------------------------------------

TEST(PackNames, LooseRuleOnSignedCodes) {
  struct Case {
    const char* wanted;
    const char* stored;
    int expected;
  };
  // Two characters match when their codes are equal or 32 or 64 apart, taken as signed values. 'A'
  // is 65 and 0x81 is -127, which makes 192 and no match; 0xC1 is -63, which is 64 from 1 and
  // matches.
  const Case cases[] = {
      {"font2.raw", "font2.raw", 1},
      {"font2.raw", "FONT2.RAW", 1},        // letters in either case
      {"font2.raw", "font2Nraw", 1},        // '.' 0x2E and 'N' 0x4E are 32 apart
      {"font2.raw", "font2.raw\r", 1},      // a CR before the LF stays in the name
      {"font2.raw", "font2.raw.old", 1},    // the stored name only has to begin with it
      {"font2.raw", "font2.ra", -1},        // shorter never answers
      {"font2.raw", "", -1},
      {"a", "!", 1},                        // 64 apart
      {"1", "q", 1},                        // 64 apart the other way
      {"ab_1.xm", "ab\x7f" "1.xm", 1},      // '_' 0x5F and DEL 0x7F, 32 apart
      {"a", "b", -1},
      {"a", "\x01", -1},                    // 96 apart
      {"A", "\x81", -1},                    // 64 apart unsigned, -192 signed
      {"\x81", "A", -1},
      {"\xC1", "\x01", 1},                  // -63 and 1: 64 apart signed
      {"\x01", "\xC1", 1},
  };
  for (const Case& c : cases) {
    CapturedLog log;
    EXPECT_EQ(CompareNames(c.wanted, c.stored), c.expected) << c.wanted << " / " << c.stored;
    EXPECT_EQ(NameAnswers(c.wanted, c.stored), c.expected == 1);
    // Each comparison logs one line whatever its outcome. The space before the second equals sign
    // and none after it are part of the expected text.
    EXPECT_EQ(log.Text(), std::string("string1 = ") + c.wanted + " string2 =" + c.stored + "\n");
  }
}

TEST(PackNames, ReadNameEndsAndTheByteBehind) {
  const std::string n255(255, 'n');
  struct Case {
    std::string input;
    int result;
    std::string name;
    int next;  // the byte the stream reads after the name
  };
  // Result 1 means the name ended at a line feed, a NUL or the 256th byte; 3 means a 0xFF byte or
  // the end of the file. The byte that ends the name is consumed in each case, which the next byte
  // read confirms.
  const Case cases[] = {
      {"abc\nZ", 1, "abc", 'Z'},
      {std::string("abc\0Z", 5), 1, "abc", 'Z'},
      {"abc\xffZ", 3, "abc", 'Z'},
      {"abc", 3, "abc", EOF},
      {"", 3, "", EOF},
      {"\nZ", 1, "", 'Z'},
      {"ab\rc\nZ", 1, "ab\rc", 'Z'},
      {n255 + "\nZ", 1, n255, 'Z'},
      {n255 + "m\nZ", 1, n255, '\n'},  // the 256th byte is read and lost
      {n255 + "\xff" "Z", 3, n255, 'Z'},
      {n255, 3, n255, EOF},
  };
  for (const Case& c : cases) {
    FILE* f = tmpfile();
    fwrite(c.input.data(), 1, c.input.size(), f);
    rewind(f);
    char name[256];
    // Without a terminator written by ReadName, the string built from this array would run on into
    // the x bytes and differ from the expected name.
    memset(name, 'x', sizeof name);
    EXPECT_EQ(ReadName(name, f), c.result) << c.input.size();
    EXPECT_EQ(std::string(name), c.name);
    EXPECT_EQ(fgetc(f), c.next);
    fclose(f);
  }
}

// --- lookups -------------------------------------------------------------

TEST_F(PackTest, LookupsFollowTheNameRuleInFileOrder) {
  struct Case {
    std::vector<PackEntry> entries;
    const char* wanted;
    Lookup expected;
  };
  // The first entry that answers wins, even when a later one is an exact match: "font2.rawx" hides
  // the "font2.raw" behind it. A shorter name such as "font2.ra" is passed over.
  const Case cases[] = {
      {{{"FONT2.RAW", B("caps")}}, "font2.raw", {1, B("caps")}},
      {{{"font2Nraw", B("n")}}, "font2.raw", {1, B("n")}},
      {{{"font2.ra", B("short")}, {"font2.raw\r", B("cr")}}, "font2.raw", {1, B("cr")}},
      {{{"font2.rawx", B("longer")}, {"font2.raw", B("proper")}}, "font2.raw", {1, B("longer")}},
      {{{"font2.ra", B("short")}}, "font2.raw", {0, {}}},
      {{{"ab\xff", B("x")}, {"c", B("y")}}, "c", {0, {}}},  // 0xFF ends the walk
      {{}, "a", {0, {}}},
  };
  for (const Case& c : cases) {
    qp reader(Write(BuildInnerPack(c.entries)).c_str(), 1);
    Lookup got = Find(reader, c.wanted);
    EXPECT_EQ(got.result, c.expected.result) << c.wanted;
    EXPECT_EQ(got.data, c.expected.data);
  }
}

// A lookup compares once against an empty name before it reads any entry, then twice for each
// entry it walks. Finding "two" as the second entry therefore takes 1 + 2 * 2 = 5 lines, and a
// miss over all four takes 9.
TEST_F(PackTest, ComparisonLinePrintedTwicePerEntryWalkedAndOnce) {
  qp reader(Write(BuildInnerPack(kFour)).c_str(), 1);
  for (int k = 1; k <= 4; k++) {
    CapturedLog log;
    EXPECT_EQ(Find(reader, kFour[k - 1].name).result, 1);
    EXPECT_EQ(log.Comparisons(), 2 * k + 1) << "entry " << k;
  }
  CapturedLog log;
  EXPECT_EQ(Find(reader, "five").result, 0);
  EXPECT_EQ(log.Comparisons(), 2 * 4 + 1);

  CapturedLog transcript;
  Find(reader, "TWO");
  EXPECT_EQ(transcript.Text(),
            "string1 = TWO string2 =\n"
            "string1 = TWO string2 =one\n"
            "string1 = TWO string2 =one\n"
            "string1 = TWO string2 =two\n"
            "string1 = TWO string2 =two\n");
}

TEST_F(PackTest, CountHidesTheEntriesBehindIt) {
  struct Case {
    int count;
    const char* wanted;
    int result;
    int comparisons;
  };
  // With a count of 2, "three" is not found although its bytes are in the file, and the walk stops
  // after 1 + 2 * 2 = 5 lines. A count of 0 leaves just the opening comparison.
  const Case cases[] = {
      {3, "three", 1, 7}, {2, "two", 1, 5}, {2, "three", 0, 5}, {0, "one", 0, 1}, {0, "x", 0, 1},
  };
  for (const Case& c : cases) {
    qp reader(Write(BuildInnerPack(kFour, c.count)).c_str(), 1);
    EXPECT_EQ(reader.Count, c.count);
    CapturedLog log;
    EXPECT_EQ(Find(reader, c.wanted).result, c.result) << c.count << " " << c.wanted;
    EXPECT_EQ(log.Comparisons(), c.comparisons);
  }
}

TEST_F(PackTest, EmptyEntryAndRepeatedLookups) {
  CapturedLog quiet;
  qp reader(Write(BuildInnerPack(kFour)).c_str(), 1);
  Lookup empty = Find(reader, "four");
  EXPECT_EQ(empty.result, 1);
  // An empty entry is still a hit: the result is 1 and LastSize becomes 0, which keeps it apart
  // from a missing entry.
  EXPECT_EQ(LastSize, 0);

  Lookup first = Find(reader, "three");
  // "one" lies before "three", and the miss after it walks the whole pack. Each lookup must
  // therefore start again at the first entry, wherever the last one left the file position.
  Find(reader, "one");
  EXPECT_EQ(Find(reader, "missing").result, 0);
  Lookup again = Find(reader, "three");
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(again.data, first.data);
  EXPECT_EQ(again.data, B("third entry"));
}

TEST_F(PackTest, CapacityRefusesLargerEntries) {
  CapturedLog quiet;
  const Bytes module(200000, 0x5A);
  qp reader(Write(BuildInnerPack({{"ten", B("0123456789")}, {"ab_1.xm", module}})).c_str(), 1);
  const struct {
    const char* name;
    uint32_t capacity;
    int result;
  } cases[] = {{"ten", 0, 0}, {"ten", 9, 0}, {"ten", 10, 1}, {"ab_1.xm", 199999, 0}, {"ab_1.xm", 200000, 1}};
  for (const auto& c : cases) {
    Lookup got = Find(reader, c.name, c.capacity);
    EXPECT_EQ(got.result, c.result) << c.name << " in " << c.capacity;
    if (c.result) {
      EXPECT_EQ(LastSize, int32_t(c.capacity));
    }
  }
}

TEST_F(PackTest, NamesOf255And256Bytes) {
  CapturedLog quiet;
  const std::string n255(255, 'n');
  const std::string n256 = n255 + "m";

  qp exact(Write(BuildInnerPack({{n255, B("whole")}, {"b", B("bee")}})).c_str(), 1);
  EXPECT_EQ(Find(exact, n255).data, B("whole"));
  EXPECT_EQ(Find(exact, "b").data, B("bee"));

  // The 256th byte is dropped with the name, so the line feed becomes the
  // size's low byte: 0A 00 00 00 reads as 10, and the ten bytes behind it
  // come back.
  Bytes inner = BuildInnerPack({{n256, B("")}, {"next", B("0123456789ABCDEF")}});
  qp longer(Write(inner).c_str(), 1);
  Lookup got = Find(longer, n255);
  EXPECT_EQ(got.result, 1);
  EXPECT_EQ(LastSize, 10);
  // The misread size field starts at the line feed behind the 256-byte name, and the data follows
  // four bytes later. The ten bytes are the last byte of the real size, then "next" with its line
  // feed, then the four size bytes of that entry: 1 + 5 + 4.
  size_t misread = kPackHeaderBytes + 256 + 4;
  EXPECT_EQ(got.data, Bytes(inner.begin() + misread, inner.begin() + misread + 10));
  // At most 255 bytes of a stored name are kept, so a wanted name of 256 is longer than the stored
  // one and gets no answer.
  EXPECT_EQ(Find(longer, n256).result, 0);
}

TEST_F(PackTest, TruncatedPacksAnswerOnlyWholeEntries) {
  CapturedLog quiet;
  const Bytes inner = BuildInnerPack(kFour);
  // Where each entry's data ends in the inner pack.
  std::vector<size_t> ends;
  size_t at = kPackHeaderBytes;
  // Name, line feed, four size bytes and data add up to each end. With entries starting at 43 the
  // ends are 56, 65, 86 and 95.
  for (const PackEntry& e : kFour) ends.push_back(at += e.name.size() + 1 + 4 + e.data.size());
  ASSERT_EQ(ends.back(), inner.size());

  // Every cut from the end of the signature line on: in the skipped bytes, in
  // the count, in each name, size field and data.
  for (size_t cut = kPackSignatureBytes; cut <= inner.size(); cut++) {
    qp reader(Write(Bytes(inner.begin(), inner.begin() + cut)).c_str(), 1);
    for (size_t k = 0; k < kFour.size(); k++) {
      Lookup got = Find(reader, kFour[k].name);
      // An entry answers once its last byte is inside the cut. At 86 the first three do; the empty
      // "four" needs its whole size field and so waits for 95.
      EXPECT_EQ(got.result, ends[k] <= cut ? 1 : 0) << "cut at " << cut << ", entry " << k;
      if (got.result) {
        EXPECT_EQ(got.data, kFour[k].data);
      }
    }
  }
}

// --- opening -------------------------------------------------------------

TEST_F(PackTest, CompressedOpenPrintsItsLinesAndLeavesNoFile) {
  const std::string path = Write(CompressPack(BuildInnerPack(kFour)));
  // Counted before the log and the reader exist and again after both are gone, so a descriptor
  // either one keeps open shows up as a difference.
  const int before = OpenFds();
  {
    CapturedLog log;
    qp reader(path.c_str(), 2);
    EXPECT_EQ(log.Text(), std::string(kExpansionLines) + "qp::qp klar\n");
    EXPECT_EQ(reader.Count, 4);
    EXPECT_EQ(Find(reader, "three").data, B("third entry"));
    // Two more descriptors, the captured log and the temporary file (the
    // pack file itself is closed again); the temporary file has no name.
    EXPECT_EQ(OpenFds(), before + 2);
    // readlink adds no terminator. The zero-filled array, with one byte held back from the call,
    // makes the target a proper string.
    char link[64], target[512] = {};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(reader.File));
    ASSERT_GT(readlink(link, target, sizeof target - 1), 0);
    // Linux appends this mark to the link of an open file whose name has been removed.
    EXPECT_NE(strstr(target, "(deleted)"), nullptr) << target;
  }
  EXPECT_EQ(OpenFds(), before);
}

TEST_F(PackTest, PlainOpenPrintsOneLine) {
  CapturedLog log;
  qp reader(Write(BuildInnerPack(kFour)).c_str(), 1);
  EXPECT_EQ(log.Text(), "qp::qp klar\n");
  EXPECT_EQ(reader.Count, 4);
}

// The two skipped bytes and the count are absent here. The pack still opens, with a Count of 0, so
// a lookup finds nothing.
TEST_F(PackTest, SignatureLineAloneOpensWithNoEntries) {
  CapturedLog quiet;
  qp reader(Write(B(kPackSignature)).c_str(), 1);
  EXPECT_EQ(reader.Count, 0);
  EXPECT_EQ(Find(reader, "one").result, 0);
}

TEST_F(PackTest, ExpandedLengthLargerThanNeededWorks) {
  CapturedLog quiet;
  const Bytes inner = BuildInnerPack(kFour);
  // The stated length may exceed what the stream yields. The inner pack has 95 bytes, so the
  // values tried are 96, 5095 and the limit itself, which is still accepted; one more is refused
  // in StoredFormsThatDoNotExpand.
  for (uint32_t expanded : {uint32_t(inner.size()) + 1, uint32_t(inner.size()) + 5000, kPackMaxExpanded}) {
    Bytes stored = CompressPack(inner);
    stored[4] = uint8_t(expanded), stored[5] = uint8_t(expanded >> 8);
    stored[6] = uint8_t(expanded >> 16), stored[7] = uint8_t(expanded >> 24);
    qp reader(Write(stored).c_str(), 2);
    EXPECT_EQ(Find(reader, "two").data, B("2")) << expanded;
  }
}

// --- packs that end the process -------------------------------------------

using PackDeathTest = PackTest;

TEST_F(PackDeathTest, MissingPackEndsWithoutALine) {
  // NewPath creates its file, so the suffix is needed to get a path that does not exist.
  const std::string missing = NewPath() + "-missing";
  EXPECT_EQ(OpenExpectingExit(missing, 1), "");
  // Mode 2 prints its first line before it finds the pack missing. In the case after it the pack
  // is good and the mode, 3, is what ends the process.
  EXPECT_EQ(OpenExpectingExit(missing, 2), "de komprimerar\n");
  EXPECT_EQ(OpenExpectingExit(Write(BuildInnerPack(kFour)), 3), "");
}

// A read-only /tmp (or a full one): the reader cannot expand the pack and
// says why before the process ends.
TEST_F(PackDeathTest, NoTemporaryFileEndsWithTheSystemsReason) {
  const std::string pack = Write(CompressPack(BuildInnerPack(kFour)));
  std::string log = NewPath();
  // Both PackLog and PackTemporaryFile are replaced inside the child, so the tests that follow in
  // the parent keep the real ones.
  EXPECT_EXIT(
      {
        PackLog = fopen(log.c_str(), "w");
        PackTemporaryFile = []() -> FILE* {
          errno = EROFS;
          return nullptr;
        };
        qp reader(pack.c_str(), 2);
      },
      ::testing::ExitedWithCode(255), "");
  // The usual first line of an expansion is absent, so the temporary file must be asked for before
  // that line is printed.
  EXPECT_EQ(ReadText(log),
            std::string("cannot create a temporary file for the expanded pack: ") + strerror(EROFS) + "\n");
}

TEST_F(PackDeathTest, WrongSignatureLine) {
  const std::string good = kPackSignature;
  // The signature must match byte for byte, unlike entry names: a capital P is 32 from the small
  // one and is still refused. The other lines are cut short, too long, or changed at one place,
  // among them a NUL in place of the space behind "pelto".
  std::vector<std::string> lines = {
      "", "pelto", good.substr(0, 38), "P" + good.substr(1), good.substr(0, 37) + "?\n",
      good.substr(0, 38) + "\r\n", good.substr(0, 38) + "!!\n", std::string("pelto\0", 6) + good.substr(6),
      "\xff" + good.substr(1)};
  for (size_t k = 0; k < lines.size(); k++) {
    Bytes inner = B(lines[k]);
    Bytes rest = BuildInnerPack(kFour);
    // Appends everything behind the real signature line, so the skipped bytes, count and entries
    // are intact and the line alone can cause the refusal.
    inner.insert(inner.end(), rest.begin() + kPackSignatureBytes, rest.end());
    SCOPED_TRACE(k);
    EXPECT_EQ(OpenExpectingExit(Write(inner), 1), kWrongSignature);
    EXPECT_EQ(OpenExpectingExit(Write(CompressPack(inner)), 2), std::string(kExpansionLines) + kWrongSignature);
  }
}

TEST_F(PackDeathTest, StoredFormsThatDoNotExpand) {
  const Bytes inner = BuildInnerPack(kFour);
  const Bytes stored = CompressPack(inner);
  ASSERT_GE(stored.size(), 8u);
  auto withLengths = [&](uint32_t c, uint32_t e) {
    Bytes s = stored;
    if (s.size() < 8) return s;  // never: asserted above, but the optimiser cannot see it
    for (int i = 0; i < 4; i++) s[size_t(i)] = uint8_t(c >> (8 * i)), s[size_t(4 + i)] = uint8_t(e >> (8 * i));
    return s;
  };
  // Changes four bits of one byte. At offset 8 the zlib header's 0x78 becomes 0x2D, whose low half
  // no longer names deflate, so inflating fails at the first byte.
  auto flipped = [&](size_t at) {
    Bytes s = stored;
    s[at] ^= 0x55;
    return s;
  };
  auto cut = [&](size_t n) { return Bytes(stored.begin(), stored.begin() + long(n)); };
  const uint32_t c = uint32_t(stored.size() - 8), e = uint32_t(inner.size());
  Bytes cutWithLength = cut(stored.size() - 6);
  // Lowers the stated length to match the shortened file, so the length check passes and the
  // incomplete stream itself must be noticed. The low byte is enough because this small pack
  // compresses to fewer than 256 bytes.
  cutWithLength[0] = uint8_t(c - 6);

  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty file", {}},
      {"header cut", cut(3)},
      {"lengths only", cut(8)},
      {"stream cut", cut(stored.size() / 2)},
      {"trailer cut", cut(stored.size() - 1)},
      {"stream cut, length told", cutWithLength},
      {"stream longer than the file", withLengths(c + 1, e)},
      {"stream length 4 GiB", withLengths(0xFFFFFFFF, e)},
      {"stream length 0", withLengths(0, e)},
      {"expanded length one short", withLengths(c, e - 1)},
      {"expanded length 0", withLengths(c, 0)},
      {"expanded length over 64 MiB", withLengths(c, kPackMaxExpanded + 1)},
      {"expanded length 4 GiB", withLengths(c, 0xFFFFFFFF)},
      {"damaged zlib header", flipped(8)},
      {"damaged deflate data", flipped(8 + c / 2)},
      {"damaged checksum", flipped(stored.size() - 1)},
  };
  // Each case expects all the expansion lines and then the signature complaint. A failed expansion
  // gets no message of its own and is reported in the same words as a wrong first line.
  for (const auto& [what, bytes] : cases)
    EXPECT_EQ(OpenExpectingExit(Write(bytes), 2), std::string(kExpansionLines) + kWrongSignature) << what;
}

TEST_F(PackDeathTest, PlainPackCutInsideTheSignature) {
  const Bytes inner = BuildInnerPack(kFour);
  // A cut of 38 keeps the whole text and drops just the line feed, which is still refused. One
  // byte more is the shortest pack that opens.
  for (size_t cut : {size_t(0), size_t(1), size_t(20), size_t(38)})
    EXPECT_EQ(OpenExpectingExit(Write(Bytes(inner.begin(), inner.begin() + long(cut))), 1), kWrongSignature)
        << cut;
}

}  // namespace
