/*
 * Turns a module's labels into "keyword values" lines and reads them back. ParseLabels picks a
 * branch by each line's first word, fills the caller's struct as it goes and stops at the first
 * fault, so after a false return the struct may be partly filled. Keys, roles and section kinds
 * pass through the same name functions the song descriptions use, which keeps the spelling alike
 * in both directions.
 */
#include "tools/music/song/labels.h"

#include <sstream>

std::string LabelsText(const SongLabels& labels) {
  std::ostringstream out;
  out << "entry     " << labels.entry << "\n";
  out << "key       " << KeyName(labels.key) << "\n";
  out << "bar       " << labels.rowsPerBar << "\n";
  out << "channels ";
  for (Role r : labels.channels) out << " " << RoleName(r);
  out << "\n";
  for (const SectionOrders& s : labels.sections)
    out << "section   " << SectionName(s.kind) << " " << s.firstOrder << " " << s.endOrder << "\n";
  return out.str();
}

bool ParseLabels(const std::string& text, const std::string& file, SongLabels* labels, std::string* error) {
  *labels = SongLabels();
  std::istringstream in(text);
  int line = 0;
  // Tells at the end which required lines were read; a "channels" line counts even when it names
  // no role.
  bool entry = false, key = false, bar = false, channels = false;
  auto fail = [&](const std::string& what) {
    *error = file + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  for (std::string raw; std::getline(in, raw);) {
    // Blank lines are counted before they are skipped, so the number in a message is the line's
    // place in the text.
    ++line;
    std::istringstream words(raw);
    std::string keyword;
    if (!(words >> keyword)) continue;
    if (keyword == "entry") {
      entry = static_cast<bool>(words >> labels->entry);
      if (!entry) return fail("the entry has no name");
    } else if (keyword == "key") {
      std::string rest;
      // ParseKey wants tonic and mode together, so the rest of the line is taken whole, without
      // its leading spaces.
      std::getline(words >> std::ws, rest);
      key = ParseKey(rest, &labels->key);
      if (!key) return fail("no key \"" + rest + "\"");
    } else if (keyword == "bar") {
      bar = static_cast<bool>(words >> labels->rowsPerBar) && labels->rowsPerBar > 0;
      if (!bar) return fail("a bar needs a number of rows");
    } else if (keyword == "channels") {
      channels = true;
      for (std::string word; words >> word;) {
        Role role;
        if (!RoleNamed(word, &role)) return fail("unknown role \"" + word + "\"");
        labels->channels.push_back(role);
      }
    } else if (keyword == "section") {
      std::string kind;
      SectionOrders s;
      if (!(words >> kind >> s.firstOrder >> s.endOrder) || !SectionNamed(kind, &s.kind))
        return fail("a section is its kind, its first order and the order after its last");
      // Orders are half-open: after "intro 0 2" a section may start at 2, but not at 1. A gap
      // between sections is accepted.
      if (s.firstOrder < 0 || s.endOrder <= s.firstOrder ||
          (!labels->sections.empty() && s.firstOrder < labels->sections.back().endOrder))
        return fail("the sections' orders must rise and not overlap");
      labels->sections.push_back(s);
    } else {
      return fail("unknown keyword \"" + keyword + "\"");
    }
  }
  // Names the first line that is lacking, in the order LabelsText writes them. Sections are not
  // required.
  const char* missing = !entry ? "entry" : !key ? "key" : !bar ? "bar" : !channels ? "channels" : nullptr;
  if (missing) {
    *error = file + ": no \"" + missing + "\" line";
    return false;
  }
  return true;
}
