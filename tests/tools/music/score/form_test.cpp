// The song's form as the score stage writes it: each section of the play line
// gets its orders, one after the other, and those are what the patterns
// played there hold; a section of 4k + 2 bars ends on half a pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/valid_song.h"
#include "tools/music/score/form.h"

namespace {

TEST(Form, EverySectionOfThePlayLineHasItsOrders) {
  // intro verse chorus verse chorus break chorus outro, and the same with a
  // lifted last chorus.
  const std::string texts[] = {kValid, Edit(kValid, "", "lift 2"), With("section  break", "section break iv iv i i VI V")};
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
      EXPECT_EQ(s.endOrder - s.firstOrder,
                static_cast<int>(played.chords.size() + kBarsPerPattern - 1) / kBarsPerPattern)
          << i;
      for (int o = s.firstOrder; o < s.endOrder; ++o)
        EXPECT_EQ(song.patternNames[song.score.orders[o]].rfind(SectionName(s.kind), 0), 0u)
            << "order " << o << " plays " << song.patternNames[song.score.orders[o]];
      next = s.endOrder;
    }
    EXPECT_EQ(next, static_cast<int>(song.score.orders.size())) << "every order is in a section";
  }
}

// A section of six bars ends on a half pattern: the second half of the
// pattern the same song makes whole (its last two bars played twice), with
// every pitched part still sounding across the cut struck again on the
// half's first row.
TEST(Form, ASectionOfSixBarsEndsOnTheSecondHalfOfAWholePattern) {
  const auto lastOfBreak = [](const ComposedScore& song) {
    for (const SectionOrders& s : song.sections)
      if (s.kind == SectionKind::Break) return song.score.orders[static_cast<size_t>(s.endOrder - 1)];
    return -1;
  };
  // Over a few seeds, so that some part holds a note across the cut.
  int restruck = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    const std::string text = With("seed     99", "seed " + std::to_string(seed));
    ComposedScore six, eight;
    std::string error;
    ASSERT_TRUE(ComposeScoreText(Edit(text, "section  break", "section break iv iv i i V V"), "six.song", &six,
                                 &error))
        << error;
    ASSERT_TRUE(ComposeScoreText(Edit(text, "section  break", "section break iv iv i i V V V V"), "eight.song",
                                 &eight, &error))
        << error;
    const int h = lastOfBreak(six), w = lastOfBreak(eight);
    ASSERT_GE(h, 0);
    ASSERT_GE(w, 0);
    const ScorePattern &half = six.score.patterns[static_cast<size_t>(h)],
                       &whole = eight.score.patterns[static_cast<size_t>(w)];
    const int bar = six.score.rowsPerBar;
    ASSERT_EQ(half.rows, 2 * bar);
    ASSERT_EQ(whole.rows, 4 * bar);
    EXPECT_EQ(six.patternNames[static_cast<size_t>(h)], "break 2a");
    EXPECT_EQ(six.patternRoots[static_cast<size_t>(h)], (std::vector<int>{4, 4}));  // V V in a minor
    for (int ch = 0; ch < half.channels; ++ch) {
      const Role role = six.text.channels[static_cast<size_t>(ch)];
      for (int row = 1; row < half.rows; ++row) {
        const ScoreCell &a = half.at(row, ch), &b = whole.at(2 * bar + row, ch);
        EXPECT_TRUE(a.note == b.note && a.instrument == b.instrument && a.volume == b.volume && a.fx == b.fx &&
                    a.param == b.param)
            << RoleName(role) << " row " << row;
      }
      // What sounds as the half begins: the whole's last note before the cut.
      int sounding = kNoNote;
      for (int row = 2 * bar - 1; row >= 0 && sounding == kNoNote; --row) sounding = whole.at(row, ch).note;
      const ScoreCell &first = half.at(0, ch), &was = whole.at(2 * bar, ch);
      if (was.note != kNoNote || role == Role::Drums || role == Role::Hats || sounding < 0) {
        EXPECT_EQ(first.note, was.note) << RoleName(role);
      } else {
        EXPECT_EQ(first.note, sounding) << RoleName(role) << " falls silent where the half begins";
        ++restruck;
      }
    }
  }
  EXPECT_GT(restruck, 0) << "no fixture holds a part across the cut";
}

}  // namespace
