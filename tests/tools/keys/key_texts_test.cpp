// The key table as people read it: one row an action with every key's name,
// the README's table exactly as the table prints it, the manual page's rows
// in roff, and every bound key translated by the web host's table too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/actions.h"
#include "platform/webline/web_line.h"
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

// The web host's table: rows of [event.key, event.code, the form's key by
// its name on the web line]. Every name is one the line defines.
TEST(KeyTexts, EveryBoundKeyHasAWebKey) {
  const std::string js = SourceFile("platform/web/web_host.js");
  const size_t from = js.find("keys: [");
  ASSERT_NE(from, std::string::npos);
  const size_t to = js.find("\n    ],", from);  // the table's closing line
  ASSERT_NE(to, std::string::npos);
  const std::string table = js.substr(from, to - from);
  std::set<int> keys;
  const std::regex row(R"(\[\s*'[^']*'\s*,\s*'[^']*'\s*,\s*'(\w+)'\s*\])");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1].str();
    const auto named = std::find_if(std::begin(kWebKeys), std::end(kWebKeys),
                                    [&](const WebName& k) { return name == k.name; });
    ASSERT_NE(named, std::end(kWebKeys)) << name << " is no key of the web line";
    keys.insert(named->value);
  }
  ASSERT_FALSE(keys.empty());
  for (const KeyBinding& b : kKeyBindings) EXPECT_EQ(keys.count(b.key), 1u) << b.name << " has no web key";
}

}  // namespace
