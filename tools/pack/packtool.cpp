// packtool: builds, lists and extracts packs.
//
//   packtool build OUT.dat FILE...          entries named by the files' base names
//   packtool build OUT.dat --from LIST.txt  one file path per line, in pack order;
//                                           relative paths start at LIST's folder
//   packtool list PACK.dat                  "name<TAB>size" per entry, then a check
//                                           that the reader returns every entry
//   packtool extract PACK.dat DIR           writes every entry into DIR
//
// A build refuses names the reader cannot read back as written (empty, over
// 255 bytes, holding a line feed, NUL or 0xFF) and entries that an earlier
// entry would answer under the reader's loose name rule. It writes the pack
// to a temporary file beside OUT, reads it back, and only then renames it to
// OUT, so a failed build leaves no half pack. Errors go to stderr and the exit
// status is 1 (2 for a wrong command line; --help prints the usage).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack_writer.h"
#include "pack/qp.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"

namespace {

// The temporary pack of a build in progress, removed when the build fails.
std::string g_partial;

void RemovePartial() {
  if (!g_partial.empty()) unlink(g_partial.c_str());
  g_partial.clear();
}

[[noreturn]] void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fputs("packtool: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  RemovePartial();
  exit(1);
}

// The reader ends the process by itself on a pack it cannot open; take the
// partial pack along, and end as any other failure does.
void ReaderExit(int) {
  RemovePartial();
  exit(kExitFailure);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Names shown in messages: bytes outside printable ASCII as \xNN.
std::string Shown(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out.push_back(char(c));
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::vector<std::string> ReadList(const std::string& listPath) {
  std::vector<uint8_t> text;
  if (!ReadWholeFile(listPath, &text)) Fail("cannot read the list %s: %s", listPath.c_str(), strerror(errno));
  std::vector<std::string> paths;
  std::string line;
  auto finish = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line[0] == '/' ? line : Folder(listPath) + line);
    line.clear();
  };
  for (uint8_t c : text) {
    if (c == '\n')
      finish();
    else
      line.push_back(char(c));
  }
  finish();
  return paths;
}

// Reads every entry back through the reader itself, as the program will.
// Answers the first entry that does not come back byte for byte, or -1.
int CheckWithReader(const std::string& packPath, const std::vector<PackEntry>& entries) {
  FILE* quiet = fopen("/dev/null", "w");
  FILE* log = PackLog;
  if (quiet) PackLog = quiet;
  PackExit = ReaderExit;
  int bad = -1;
  {
    qp reader(packPath.c_str(), 2);
    for (size_t k = 0; k < entries.size() && bad < 0; k++) {
      const PackEntry& e = entries[k];
      std::vector<uint8_t> buffer(e.data.size() + 1);
      if (reader.ReadEntry(e.name.c_str(), buffer.data(), uint32_t(e.data.size())) != 1 ||
          LastSize != int32_t(e.data.size()) ||
          (!e.data.empty() && memcmp(buffer.data(), e.data.data(), e.data.size()) != 0))
        bad = int(k);
    }
  }
  PackLog = log;
  if (quiet) fclose(quiet);
  return bad;
}

// Expands and lists a stored pack, or fails with a message.
std::vector<PackEntry> LoadPack(const std::string& path) {
  std::vector<uint8_t> stored, inner;
  std::vector<PackEntry> entries;
  if (!ReadWholeFile(path, &stored)) Fail("cannot read %s: %s", path.c_str(), strerror(errno));
  if (!ExpandPack(stored, &inner)) Fail("%s: not a compressed pack (lengths or stream wrong)", path.c_str());
  if (!ListInnerPack(inner, &entries)) Fail("%s: the expanded pack is damaged", path.c_str());
  return entries;
}

int Build(const std::string& out, const std::vector<std::string>& paths) {
  std::vector<PackEntry> entries;
  for (const std::string& path : paths) {
    PackEntry e;
    e.name = BaseName(path);
    if (!ValidEntryName(e.name))
      Fail("%s: entry name \"%s\" is not 1 to 255 bytes without line feed, NUL or 0xFF",
           path.c_str(), Shown(e.name).c_str());
    if (!ReadWholeFile(path, &e.data)) Fail("cannot read %s: %s", path.c_str(), strerror(errno));
    entries.push_back(std::move(e));
  }
  if (entries.size() > 65535) Fail("%zu entries; a pack holds at most 65535", entries.size());
  int earlier = -1;
  int shadowed = ShadowedEntry(entries, &earlier);
  if (shadowed >= 0)
    Fail("entry \"%s\" would never be found: the earlier entry \"%s\" answers its name",
         Shown(entries[size_t(shadowed)].name).c_str(), Shown(entries[size_t(earlier)].name).c_str());

  std::vector<uint8_t> inner = BuildInnerPack(entries);
  if (inner.size() > kPackMaxExpanded)
    Fail("the pack would expand to %zu bytes; the reader takes at most %u", inner.size(),
         unsigned(kPackMaxExpanded));
  std::vector<uint8_t> stored = CompressPack(inner);
  std::vector<uint8_t> expanded;
  std::vector<PackEntry> listed;
  if (stored.empty() || !ExpandPack(stored, &expanded) || expanded != inner ||
      !ListInnerPack(expanded, &listed) || listed.size() != entries.size())
    Fail("the pack does not read back; nothing written");
  for (size_t k = 0; k < listed.size(); k++)
    if (listed[k].name != entries[k].name || listed[k].data != entries[k].data)
      Fail("entry \"%s\" does not read back; nothing written", Shown(entries[k].name).c_str());

  std::string error;
  const std::string partial = WriteFileBeside(out, stored, &error);
  if (partial.empty()) Fail("%s", error.c_str());
  g_partial = partial;
  int bad = CheckWithReader(partial, entries);
  if (bad >= 0)
    Fail("the reader does not return entry \"%s\"; nothing written", Shown(entries[size_t(bad)].name).c_str());
  if (rename(partial.c_str(), out.c_str()) != 0) Fail("cannot rename to %s: %s", out.c_str(), strerror(errno));
  g_partial.clear();
  printf("%s: %zu entries, %zu bytes expanded, %zu stored\n", out.c_str(), entries.size(), inner.size(),
         stored.size());
  return 0;
}

int List(const std::string& path) {
  std::vector<PackEntry> entries = LoadPack(path);
  for (const PackEntry& e : entries) printf("%s\t%zu\n", Shown(e.name).c_str(), e.data.size());
  int bad = CheckWithReader(path, entries);
  if (bad >= 0) Fail("the reader does not return entry \"%s\"", Shown(entries[size_t(bad)].name).c_str());
  printf("%zu entries, every one read back\n", entries.size());
  return 0;
}

int Extract(const std::string& path, const std::string& dir) {
  std::vector<PackEntry> entries = LoadPack(path);
  for (const PackEntry& e : entries)
    if (e.name.find('/') != std::string::npos || e.name == "." || e.name == "..")
      Fail("entry \"%s\" is no plain file name; nothing extracted", Shown(e.name).c_str());
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot make %s: %s", dir.c_str(), strerror(errno));
  for (size_t k = 0; k < entries.size(); k++) {
    const PackEntry& e = entries[k];
    bool repeated = false;
    for (size_t j = 0; j < k; j++) repeated = repeated || entries[j].name == e.name;
    if (repeated) {
      // The reader only ever returns the first of two equal names.
      fprintf(stderr, "packtool: skipping the second entry \"%s\"\n", Shown(e.name).c_str());
      continue;
    }
    std::string target = dir + "/" + e.name;
    if (!WriteWholeFile(target, e.data)) Fail("cannot write %s: %s", target.c_str(), strerror(errno));
  }
  printf("%zu entries into %s\n", entries.size(), dir.c_str());
  return 0;
}

constexpr char kUsage[] =
    "usage: packtool build OUT.dat FILE...\n"
    "       packtool build OUT.dat --from LIST.txt\n"
    "       packtool list PACK.dat\n"
    "       packtool extract PACK.dat DIR\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "build") {
    if (args[2] == "--from") {
      if (args.size() != 4) return UsageError(kUsage);
      return Build(args[1], ReadList(args[3]));
    }
    return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "extract") return Extract(args[1], args[2]);
  return UsageError(kUsage);
}
