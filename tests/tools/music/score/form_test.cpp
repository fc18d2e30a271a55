// The song's form as the score stage writes it: each section of the play line
// gets its orders, one after the other, and those are what the patterns
// played there hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/valid_song.h"
#include "tools/music/score/form.h"

namespace {

TEST(Form, EverySectionOfThePlayLineHasItsOrders) {
  // intro verse chorus verse chorus break chorus outro, and the same with a
  // lifted last chorus.
  const std::string texts[] = {kValid, Edit(kValid, "", "lift 2")};
  for (const std::string& text : texts) {
    ComposedScore song;
    std::string error;
    ASSERT_TRUE(ComposeScoreText(text, "form.song", &song, &error)) << error;
    const SongText& t = song.text;
    ASSERT_EQ(song.sections.size(), t.play.size());
    int next = 0;
    for (size_t i = 0; i < song.sections.size(); ++i) {
      const SectionOrders& s = song.sections[i];
      const Section& played = t.sections[t.play[i]];
      EXPECT_EQ(s.kind, played.kind) << i;
      EXPECT_EQ(s.firstOrder, next) << i;
      EXPECT_EQ(s.endOrder - s.firstOrder, static_cast<int>(played.chords.size()) / kBarsPerPattern) << i;
      for (int o = s.firstOrder; o < s.endOrder; ++o)
        EXPECT_EQ(song.patternNames[song.score.orders[o]].rfind(SectionName(s.kind), 0), 0u)
            << "order " << o << " plays " << song.patternNames[song.score.orders[o]];
      next = s.endOrder;
    }
    EXPECT_EQ(next, static_cast<int>(song.score.orders.size())) << "every order is in a section";
  }
}

}  // namespace
