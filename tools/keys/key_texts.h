// The key table (app/actions.h) as people read it: one row an action, in the
// table's order, its keys' names joined and the action's phrase, written as
// the manual page's Keys section or as the README's table.
#pragma once

#include <string>
#include <vector>

struct KeyRow {
  std::string keys;  // "Space, media play/pause"
  std::string does;  // "pause while playing, play after a pause"
};

std::vector<KeyRow> KeyRows();

// The rows as roff (.TP, the keys in bold, the phrase as a sentence).
std::string KeysManual();

// The rows as a Markdown table with a "key | what it does" header.
std::string KeysMarkdown();
