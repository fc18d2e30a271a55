// weblinejs: the web line's constants (platform/webline/web_line.h) and the
// design's size (render/design.h) written out for the page's scripts, as
// web_line.js, a --js-library defining $VartokLine, and as web_line.mjs, an
// ES module exporting the same objects.
#include <string>

#include "platform/webline/web_line.h"
#include "render/design.h"
#include "tools/common/files.h"
#include "tools/common/usage.h"

namespace {

constexpr char kUsage[] = "usage: weblinejs LIBRARY.js MODULE.mjs\n";

// Holds a pointer and a length so that tables of different sizes can sit in one array. It owns
// nothing, so the table must outlive it.
struct Group {
  const char* name;
  const WebName* names;
  size_t count;
};

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// entries are added.
template <size_t N>
constexpr Group GroupOf(const char* name, const WebName (&names)[N]) {
  return {name, names, N};
}

const WebName kDesign[] = {{"width", kDesignWidth}, {"height", kDesignHeight}};

// Both writers loop over this list, so a group added here reaches both outputs. Its name becomes a
// property key and an exported const, so it must be a valid JavaScript identifier other than
// eventFields, which the writers add themselves.
const Group kGroups[] = {
    GroupOf("event", kWebEventTypes),    GroupOf("modifier", kWebModifiers),
    GroupOf("key", kWebKeys),            GroupOf("mediaCall", kMediaSessionCalls),
    GroupOf("sound", kSoundCommands),    GroupOf("workletStage", kWorkletStages),
    GroupOf("design", kDesign),
};

// {name: value, ...}
std::string ObjectOf(const Group& g) {
  std::string text = "{";
  for (size_t i = 0; i < g.count; ++i)
    text += (i ? ", " : "") + std::string(g.names[i].name) + ": " + std::to_string(g.names[i].value);
  return text + "}";
}

// The event record's fields in their order: ['type', 'x', ...].
std::string FieldList() {
  std::string text = "[";
  for (const WebName& f : kWebEventFields) {
    // The pointer difference is the entry's index, so the entry at index 2 must have value 2. An
    // empty string can only mean a mismatch, since even an empty table would give "[]".
    if (f.value != static_cast<int>(&f - kWebEventFields)) return "";  // a field named out of its place
    text += (&f == kWebEventFields ? "'" : ", '") + std::string(f.name) + "'";
  }
  return text + "]";
}

constexpr char kMade[] =
    "// Made by the build (tools/web/weblinejs) from platform/webline/web_line.h\n"
    "// and render/design.h: change those, not this.\n";

// Emscripten drops the leading $ from the name, so scripts refer to VartokLine.
std::string Library(const std::string& fields) {
  std::string text = std::string(kMade) + "mergeInto(LibraryManager.library, {\n  $VartokLine: {\n";
  for (const Group& g : kGroups) text += "    " + std::string(g.name) + ": " + ObjectOf(g) + ",\n";
  return text + "    eventFields: " + fields + ",\n  },\n});\n";
}

// Object.freeze is shallow, which is enough here because the members are only numbers and strings.
std::string Module(const std::string& fields) {
  std::string text = kMade;
  for (const Group& g : kGroups)
    text += "export const " + std::string(g.name) + " = Object.freeze(" + ObjectOf(g) + ");\n";
  return text + "export const eventFields = Object.freeze(" + fields + ");\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  // Checked before either file is written, so a misordered table leaves both outputs untouched.
  const std::string fields = FieldList();
  if (fields.empty()) {
    std::fputs("weblinejs: the event's fields are not named in their order\n", stderr);
    return kExitFailure;
  }
  std::string error;
  // The || stops at the first failure: if the library fails the module is not tried, but if the
  // module fails the library is already written.
  if (!WriteWholeFile(argv[1], Library(fields), &error) || !WriteWholeFile(argv[2], Module(fields), &error)) {
    std::fprintf(stderr, "weblinejs: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}
