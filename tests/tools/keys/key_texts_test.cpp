// The key table as people read it: one row an action with every key's name,
// the README's table exactly as the table prints it, the manual page's rows
// in roff, and every bound key translated by the web host's table too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/actions.h"
#include "tools/keys/key_texts.h"

namespace {

std::string SourceFile(const std::string& path) {
  const char* root = std::getenv("VARTOK_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KeyTexts, OneRowAnActionWithEveryKeysName) {
  const std::vector<KeyRow> rows = KeyRows();
  std::set<DiskAction> actions;
  for (const KeyBinding& b : kKeyBindings) {
    actions.insert(b.action);
    bool named = false;
    for (const KeyRow& r : rows)
      named = named || (r.does == kActionPhrases[static_cast<size_t>(b.action)] && r.keys.find(b.name) != std::string::npos);
    EXPECT_TRUE(named) << b.name;
  }
  EXPECT_EQ(rows.size(), actions.size());
  EXPECT_EQ(rows.front().keys, "Space, media play/pause");
  EXPECT_EQ(rows.front().does, "pause while playing, play after a pause");
}

TEST(KeyTexts, TheReadmeShowsTheTableAsItPrints) {
  const std::string readme = SourceFile("README.md");
  ASSERT_FALSE(readme.empty());
  EXPECT_NE(readme.find(KeysMarkdown()), std::string::npos) << "the README's key table differs from\n" << KeysMarkdown();
}

TEST(KeyTexts, TheManualWritesEachRowAsATaggedParagraph) {
  const std::string man = KeysManual();
  EXPECT_EQ(man.rfind(".TP\n.B \"Space, media play/pause\"\npause while playing, play after a pause.\n", 0), 0u);
  EXPECT_NE(man.find(".B \"Ctrl and \\-, Ctrl and the keypad's \\-\"\n"), std::string::npos) << "minus signs escaped";
}

// The web host's table: rows of [event.key, event.code, the form's key].
TEST(KeyTexts, EveryBoundKeyHasAWebKey) {
  const std::string js = SourceFile("platform/web/web_host.js");
  const size_t from = js.find("keys: [");
  ASSERT_NE(from, std::string::npos);
  const size_t to = js.find("\n    ],", from);  // the table's closing line
  ASSERT_NE(to, std::string::npos);
  const std::string table = js.substr(from, to - from);
  std::set<unsigned long> keys;
  const std::regex row(R"(\[\s*'[^']*'\s*,\s*'[^']*'\s*,\s*(0x[0-9A-Fa-f]+|\d+)\s*\])");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
    keys.insert(std::stoul((*it)[1].str(), nullptr, 0));
  ASSERT_FALSE(keys.empty());
  for (const KeyBinding& b : kKeyBindings) EXPECT_EQ(keys.count(b.key), 1u) << b.name << " has no web key";
}

}  // namespace
