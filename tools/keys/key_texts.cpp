/*
 * Groups the key bindings by action and writes the groups as roff or Markdown. Both writers start
 * from KeyRows, so the two texts agree in rows, order and wording.
 */
#include "tools/keys/key_texts.h"

#include "app/actions.h"

namespace {

// Text as roff prints it: a minus sign and a backslash escaped.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '-') out += "\\-";
    else if (c == '\\') out += "\\e";
    else out += c;
  }
  return out;
}

}  // namespace

std::vector<KeyRow> KeyRows() {
  std::vector<KeyRow> rows;
  // order[i] is the action of rows[i], so the two must grow together; a later key finds its row by
  // that index.
  std::vector<DiskAction> order;
  for (const KeyBinding& b : kKeyBindings) {
    size_t i = 0;
    while (i < order.size() && order[i] != b.action) ++i;
    if (i == order.size()) {
      order.push_back(b.action);
      // The action's value is the index of its phrase.
      rows.push_back({b.name, kActionPhrases[static_cast<size_t>(b.action)]});
    } else {
      rows[i].keys += std::string(", ") + b.name;
    }
  }
  return rows;
}

std::string KeysManual() {
  std::string out;
  for (const KeyRow& r : KeyRows()) out += ".TP\n.B \"" + Roff(r.keys) + "\"\n" + Roff(r.does) + ".\n";
  return out;
}

std::string KeysMarkdown() {
  std::string out = "| key | what it does |\n|---|---|\n";
  for (const KeyRow& r : KeyRows()) out += "| " + r.keys + " | " + r.does + " |\n";
  return out;
}
