// embed LIST OUT: writes the C++ source OUT that defines the embedded
// pictures (assets/skin/embedded.h). LIST names one picture a line; each is read
// from NAME.bmp in LIST's folder. Exit status 1 on any failure, 2 on a wrong
// command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"

namespace {

// Names become identifiers and string literals as they stand, so only
// letters, digits and '_' are allowed.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  // A leading digit passes, because the identifier always gets the prefix k_: the name 8bit
  // becomes k_8bit.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

constexpr char kUsage[] = "usage: embed LIST OUT\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  const std::string listPath = argv[1];
  // A bare "list.txt" gives ".", and "a/b/list.txt" gives "a/b". A list at the root gives an empty
  // folder, which still works because the "/" added later makes "/NAME.bmp".
  const std::string dir = listPath.find('/') == std::string::npos ? "." : listPath.substr(0, listPath.rfind('/'));
  std::vector<uint8_t> list;
  if (!ReadWholeFile(listPath, &list)) {
    std::fprintf(stderr, "embed: cannot read %s\n", listPath.c_str());
    return 1;
  }
  std::vector<std::string> names;
  std::string line;
  for (uint8_t c : list) {
    // Blank lines are skipped and carriage returns dropped, so a list with CRLF line ends gives
    // the same names.
    if (c == '\n') {
      if (!line.empty()) names.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += static_cast<char>(c);
    }
  }
  // The last name may lack its line feed.
  if (!line.empty()) names.push_back(line);
  // With no names, kPictures would be an array without elements, which C++ does not allow.
  if (names.empty()) {
    std::fprintf(stderr, "embed: %s names no picture\n", listPath.c_str());
    return 1;
  }

  std::string out =
      "// Made by tools/embed from the pictures tools/mkskin drew; not to be edited.\n"
      "#include \"assets/skin/embedded.h\"\n\n#include <cstring>\n\nnamespace {\n\n";
  // The whole source is gathered in memory first, so a bad picture ends the run before OUT is
  // touched.
  for (const std::string& name : names) {
    std::vector<uint8_t> bytes;
    // The name is checked before it goes into a path. An empty picture is refused because its
    // array would have size 0.
    if (!PlainName(name) || !ReadWholeFile(dir + "/" + name + ".bmp", &bytes) || bytes.empty()) {
      std::fprintf(stderr, "embed: cannot embed picture '%s'\n", name.c_str());
      return 1;
    }
    out += "const uint8_t k_" + name + "[" + std::to_string(bytes.size()) + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
      // Rows hold 24 bytes; i = 0 also breaks, putting the first row below the brace.
      if (i % 24 == 0) out += "\n ";
      out += " " + std::to_string(bytes[i]) + ",";
    }
    out += "\n};\n\n";
  }
  out += "const EmbeddedPicture kPictures[] = {\n";
  // The table keeps the list's order, and sizeof gives each picture's byte count.
  for (const std::string& name : names) out += "    {\"" + name + "\", k_" + name + ", sizeof k_" + name + "},\n";
  out += "};\n\n}  // namespace\n\n"
         "const EmbeddedPicture* FindEmbeddedPicture(const char* name) {\n"
         "  if (!name) return nullptr;\n"
         "  for (const EmbeddedPicture& p : kPictures)\n"
         "    if (std::strcmp(p.name, name) == 0) return &p;\n"
         "  return nullptr;\n"
         "}\n\n"
         "const EmbeddedPicture* EmbeddedPictures(size_t* count) {\n"
         "  *count = sizeof kPictures / sizeof kPictures[0];\n"
         "  return kPictures;\n"
         "}\n";

  if (!WriteWholeFile(argv[2], out)) {
    std::fprintf(stderr, "embed: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
