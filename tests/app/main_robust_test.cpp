// The real program, started headless beside a damaged copy of its pack, and
// without a sound device. Every run ends in one of three ways: the reader's
// line and status -1 (a pack it refuses), status -1 and no line (no pack), or
// a start-up failure box and a clean end. It never crashes, the sanitizers
// report nothing, and it leaves no temporary file behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pack/pack_writer.h"
#include "pack/qp.h"
#include "playback/catalogue.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

// Names in /tmp that tmpfile() could have left there (glibc names its files
// tmpXXXXXX when it cannot open one without a name).
std::set<std::string> TmpNames() {
  std::set<std::string> names;
  if (DIR* dir = opendir("/tmp")) {
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name).rfind("tmp", 0) == 0) names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

struct Outcome {
  int status = 0;  // as waitpid gives it
  bool timedOut = false;
  std::string out, err;
  std::vector<std::string> leftInTmpdir;  // files in the run's private TMPDIR
  std::vector<std::string> newInTmp;      // tmp* names that appeared in /tmp
};

// The built pack, taken apart once: its stored form, inner form and entries.
struct RealPack {
  Bytes stored, inner;
  std::vector<PackEntry> entries;
};

const RealPack& Real() {
  static const RealPack pack = [] {
    RealPack p;
    const char* out = std::getenv("VARTOK_OUT");
    if (!out) return p;
    p.stored = ReadBytes(std::string(out) + "/data.dat");
    if (!ExpandPack(p.stored, &p.inner) || !ListInnerPack(p.inner, &p.entries)) p.entries.clear();
    return p;
  }();
  return pack;
}

// A folder holding a copy of the program (a copy, not a link: the program
// looks for its pack beside its own real path), where each run puts its pack.
class ProgramFolder {
 public:
  ProgramFolder() {
    char pattern[] = "/tmp/vartok-robust-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    const char* out = std::getenv("VARTOK_OUT");
    if (!out) return;
    std::error_code ec;
    fs::copy_file(std::string(out) + "/vartok", folder_ + "/vartok", ec);
    ready_ = !ec;
  }
  ~ProgramFolder() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  bool Ready() const { return ready_; }

  // Runs the program with this pack beside it (none when pack is empty),
  // audioDriver as SDL's audio driver, a private TMPDIR and stdout and stderr
  // captured; a run that does not end within a minute is killed. With
  // readOnlyTmp the program runs in a mount namespace of its own in which /tmp
  // is mounted read-only (its output files are open already).
  Outcome Start(const std::optional<Bytes>& pack, const char* audioDriver = "dummy", bool readOnlyTmp = false) {
    Outcome run;
    const std::string packPath = folder_ + "/data.dat";
    std::remove(packPath.c_str());
    if (pack) WriteBytes(packPath, *pack);
    const std::string tmpdir = folder_ + "/tmpdir";
    fs::create_directory(tmpdir);
    const std::set<std::string> tmpBefore = TmpNames();

    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(tmpdir.c_str()) != 0) _exit(90);
      if (!freopen((folder_ + "/stdout").c_str(), "w", stdout)) _exit(91);
      if (!freopen((folder_ + "/stderr").c_str(), "w", stderr)) _exit(91);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", audioDriver, 1);
      setenv("TMPDIR", tmpdir.c_str(), 1);
      const std::string program = folder_ + "/vartok";
      if (readOnlyTmp)
        execlp("unshare", "unshare", "-m", "sh", "-c",
               "mount --bind /tmp /tmp && mount -o remount,ro,bind /tmp && exec \"$0\"", program.c_str(),
               static_cast<char*>(nullptr));
      else
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(92);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(pid, &run.status, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &run.status, 0);
        run.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.out = ReadText(folder_ + "/stdout");
    run.err = ReadText(folder_ + "/stderr");
    for (const auto& e : fs::directory_iterator(tmpdir)) run.leftInTmpdir.push_back(e.path());
    for (const std::string& name : TmpNames())
      if (!tmpBefore.count(name)) run.newInTmp.push_back(name);
    return run;
  }

 private:
  std::string folder_;
  bool ready_ = false;
};

ProgramFolder& Folder() {
  static ProgramFolder folder;
  return folder;
}

// What every run must satisfy, whatever its outcome.
void ExpectNoCrashAndNoLeftovers(const Outcome& run) {
  EXPECT_FALSE(run.timedOut) << "still running after a minute\n" << run.err;
  EXPECT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
    EXPECT_EQ(run.err.find(report), std::string::npos) << run.err;
  EXPECT_TRUE(run.leftInTmpdir.empty()) << run.leftInTmpdir.front();
  // tmpfile() ignores TMPDIR; its file has no name (or loses it at once), so
  // no tmp* name may remain in /tmp. Another process of the machine creating
  // one at the same moment would show up here too.
  EXPECT_TRUE(run.newInTmp.empty()) << "/tmp/" << run.newInTmp.front();
}

// ---- Damaged packs --------------------------------------------------------

enum class Ending {
  Refused,  // the reader's line last on stdout, status -1
  NoPack,   // status -1 and no line: the pack cannot be opened
  Box,      // a start-up failure box on stderr, then a clean end
};

struct DamageCase {
  std::string name;
  std::function<std::optional<Bytes>(const RealPack&)> make;
  Ending ending;
  std::string box;  // "caption: text" as the headless host writes it
};

void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint32_t Le32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

std::string Row0() {
  FillCatalogueTexts();
  return Catalogue[0].EntryName;
}

std::vector<PackEntry> Without(std::vector<PackEntry> entries, const std::string& name) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) entries.erase(entries.begin() + long(i));
  return entries;
}

// The entries with name's data replaced.
std::vector<PackEntry> Replaced(std::vector<PackEntry> entries, const std::string& name, Bytes data) {
  for (PackEntry& e : entries)
    if (e.name == name) e.data = data;
  return entries;
}

Bytes Stored(const std::vector<PackEntry>& entries, int count = -1) {
  return CompressPack(BuildInnerPack(entries, count));
}

// The stored form with its 32-bit field at `at` set to value.
std::function<std::optional<Bytes>(const RealPack&)> WithField(size_t at,
                                                               std::function<uint32_t(const RealPack&)> value) {
  return [at, value](const RealPack& p) -> std::optional<Bytes> {
    Bytes b = p.stored;
    PutLe32(b, at, value(p));
    return b;
  };
}

// A first entry whose name is `length` bytes of '~' (a code that answers no
// name the program asks for), in front of a pack whose row 0 module is empty,
// so a walk that stays in step ends at row 0's load in the audio library.
std::optional<Bytes> LongNameFirst(const RealPack& p, size_t length) {
  std::vector<PackEntry> entries = Replaced(p.entries, Row0(), {});
  entries.insert(entries.begin(), PackEntry{std::string(length, '~'), {1, 2, 3, 4}});
  return Stored(entries);
}

const char kModuleBox[] = "Error: Error loading module!";
const char kFontBox[] = "Error: Error loading font!";
const char kLoadBox[] = "Error!: Error loading module";

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  // Cut inside the 8-byte header, 0 (an empty file) to 8 bytes.
  for (size_t n = 0; n <= 8; ++n)
    cases.push_back({"CutAt" + std::to_string(n),
                     [n](const RealPack& p) { return Bytes(p.stored.begin(), p.stored.begin() + long(n)); },
                     Ending::Refused, ""});
  cases.push_back({"CutInsideStream",
                   [](const RealPack& p) {
                     return Bytes(p.stored.begin(), p.stored.begin() + long(8 + Le32At(p.stored, 0) / 2));
                   },
                   Ending::Refused, ""});
  cases.push_back({"CutOneByteShort",
                   [](const RealPack& p) { return Bytes(p.stored.begin(), p.stored.end() - 1); },
                   Ending::Refused, ""});
  cases.push_back({"WrongSignatureByte",
                   [](const RealPack& p) {
                     Bytes inner = p.inner;
                     inner[5] ^= 0x01;
                     return CompressPack(inner);
                   },
                   Ending::Refused, ""});
  cases.push_back({"SignatureWithCarriageReturn",
                   [](const RealPack& p) {
                     Bytes inner = p.inner;
                     inner.insert(inner.begin() + 38, '\r');
                     return CompressPack(inner);
                   },
                   Ending::Refused, ""});
  cases.push_back({"DamagedStreamMiddle",
                   [](const RealPack& p) {
                     Bytes b = p.stored;
                     const size_t middle = 8 + Le32At(b, 0) / 2;
                     for (size_t i = 0; i < 16; ++i) b[middle + i] ^= 0x5A;
                     return b;
                   },
                   Ending::Refused, ""});
  cases.push_back({"DamagedChecksum",
                   [](const RealPack& p) {
                     Bytes b = p.stored;
                     b[8 + Le32At(b, 0) - 1] ^= 0x01;
                     return b;
                   },
                   Ending::Refused, ""});
  cases.push_back({"StoredLengthBeyondFile",
                   WithField(0, [](const RealPack& p) { return uint32_t(p.stored.size() - 8 + 1); }),
                   Ending::Refused, ""});
  cases.push_back({"StoredLengthHuge", WithField(0, [](const RealPack&) { return 0xFFFFFFFFu; }),
                   Ending::Refused, ""});
  cases.push_back({"StoredLengthZero", WithField(0, [](const RealPack&) { return 0u; }), Ending::Refused, ""});
  cases.push_back({"ExpandedLengthOverLimit",
                   WithField(4, [](const RealPack&) { return kPackMaxExpanded + 1; }), Ending::Refused, ""});
  cases.push_back({"ExpandedLengthHuge", WithField(4, [](const RealPack&) { return 0xFFFFFFFFu; }),
                   Ending::Refused, ""});
  cases.push_back({"ExpandedLengthOneShort",
                   WithField(4, [](const RealPack& p) { return uint32_t(p.inner.size() - 1); }),
                   Ending::Refused, ""});
  cases.push_back({"ExpandedLengthZero", WithField(4, [](const RealPack&) { return 0u; }), Ending::Refused, ""});
  // The walk runs into the end of the pack before the count is used up.
  cases.push_back({"CountBeyondEntries",
                   [](const RealPack& p) {
                     const auto entries = Without(p.entries, "logo.tga");
                     return Stored(entries, int(entries.size()) + 10);
                   },
                   Ending::Box, kFontBox});
  cases.push_back({"CountHidesLastEntry",
                   [](const RealPack& p) {
                     // The logo moved to the end, one place behind the count.
                     auto entries = Without(p.entries, "logo.tga");
                     for (const PackEntry& e : p.entries)
                       if (e.name == "logo.tga") entries.push_back(e);
                     return Stored(entries, int(entries.size()) - 1);
                   },
                   Ending::Box, kFontBox});
  cases.push_back({"CountZero", [](const RealPack& p) { return Stored(p.entries, 0); }, Ending::Box, kModuleBox});
  // 255 name bytes and the line feed read in step; a 256th byte is taken for
  // the line feed, and the walk reads its size from the wrong place.
  cases.push_back({"Name255Bytes", [](const RealPack& p) { return LongNameFirst(p, 255); }, Ending::Box, kLoadBox});
  cases.push_back({"Name256Bytes", [](const RealPack& p) { return LongNameFirst(p, 256); }, Ending::Box, kModuleBox});
  cases.push_back({"ModuleOverStagingBuffer",
                   [](const RealPack& p) { return Stored(Replaced(p.entries, Row0(), Bytes(200001, 0x11))); },
                   Ending::Box, kModuleBox});
  cases.push_back({"FontOverItsBuffer",
                   [](const RealPack& p) { return Stored(Replaced(p.entries, "font2.raw", Bytes(4429, 0x11))); },
                   Ending::Box, kFontBox});
  cases.push_back({"MissingFirstModule", [](const RealPack& p) { return Stored(Without(p.entries, Row0())); },
                   Ending::Box, kModuleBox});
  cases.push_back({"MissingHiddenModule",
                   [](const RealPack& p) {
                     FillCatalogueTexts();
                     return Stored(Without(p.entries, Catalogue[kTrackCount - 1].EntryName));
                   },
                   Ending::Box, kModuleBox});
  for (const char* asset : {"font2.raw", "mask.raw", "logo.tga"})
    cases.push_back({std::string("Missing_") + std::string(asset).substr(0, std::string(asset).find('.')),
                     [asset](const RealPack& p) { return Stored(Without(p.entries, asset)); }, Ending::Box,
                     kFontBox});
  cases.push_back({"EmptyFirstModule", [](const RealPack& p) { return Stored(Replaced(p.entries, Row0(), {})); },
                   Ending::Box, kLoadBox});
  cases.push_back({"MissingPackFile", [](const RealPack&) { return std::optional<Bytes>(); }, Ending::NoPack, ""});
  return cases;
}

// Test names carry the case; its bytes would say nothing.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPackTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPackTest, EndsAsTheReaderOrStartUpSays) {
  const DamageCase& c = GetParam();
  ASSERT_GT(Real().entries.size(), size_t(kTrackCount)) << "the built pack could not be read";
  ASSERT_TRUE(Folder().Ready());
  const std::optional<Bytes> pack = c.make(Real());
  if (pack && c.ending != Ending::Refused) {
    // The damage lies inside the inner pack: the stored form itself is sound.
    Bytes inner;
    ASSERT_TRUE(ExpandPack(*pack, &inner));
  }
  const Outcome run = Folder().Start(pack);
  ExpectNoCrashAndNoLeftovers(run);
  const std::vector<std::string> lines = Lines(run.out);
  switch (c.ending) {
    case Ending::Refused:
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "Pelto dansar visst i tanga!");
      EXPECT_EQ(WEXITSTATUS(run.status), 255);
      break;
    case Ending::NoPack:
      EXPECT_EQ(run.out, "de komprimerar\n");
      EXPECT_EQ(WEXITSTATUS(run.status), 255);
      break;
    case Ending::Box:
      EXPECT_FALSE(HasLine(run.out, "Pelto dansar visst i tanga!"));
      EXPECT_TRUE(HasLine(run.out, "qp::qp klar"));
      EXPECT_TRUE(HasLine(run.err, c.box)) << run.err;
      EXPECT_EQ(WEXITSTATUS(run.status), 0);
      break;
  }
  if (c.ending != Ending::Box) {
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DamagedPackTest, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// ---- No sound device ------------------------------------------------------

// SDL refuses to start its audio with a driver it does not have: the device
// cannot be opened, start-up shows its box before it ever opens the pack.
TEST(NoSoundDeviceTest, ShowsTheBoxAndEndsCleanlyWithoutOpeningThePack) {
  ASSERT_TRUE(Folder().Ready());
  ASSERT_FALSE(Real().stored.empty());
  const Outcome run = Folder().Start(Real().stored, "nosuchdriver");
  ExpectNoCrashAndNoLeftovers(run);
  EXPECT_TRUE(HasLine(run.err, "Error!: Failed to initialize BASS")) << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out, "");
}

// ---- No temporary file ----------------------------------------------------

// A read-only /tmp: the pack cannot be expanded, and the program says why
// before it ends the reader's way.
TEST(NoTemporaryFileTest, SaysWhyAndEndsWithTheReadersStatus) {
  ASSERT_TRUE(Folder().Ready());
  ASSERT_FALSE(Real().stored.empty());
  if (std::system("unshare -m sh -c 'mount --bind /tmp /tmp' 2>/dev/null") != 0)
    GTEST_SKIP() << "no mount namespace here (needs root)";
  const Outcome run = Folder().Start(Real().stored, "dummy", true);
  ExpectNoCrashAndNoLeftovers(run);
  EXPECT_EQ(run.out, "cannot create a temporary file for the expanded pack: Read-only file system\n") << run.err;
  EXPECT_EQ(WEXITSTATUS(run.status), 255);
}

}  // namespace
