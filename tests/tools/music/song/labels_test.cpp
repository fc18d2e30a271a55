// A module's labels: written and read back whole, and the faults a reader
// names with file and line.
#include <gtest/gtest.h>

#include <string>

#include "tools/music/song/labels.h"

namespace {

// Builds a SongLabels by hand, turns it into text with LabelsText, parses that text with
// ParseLabels and compares the two field by field. Printing the parsed copy again must then give
// the same text. The second test goes only through the parser: it hands over broken texts and
// checks how the error begins.
TEST(Labels, ReadBackAsWritten) {
  SongLabels labels;
  labels.entry = "ab_1.it";
  ASSERT_TRUE(ParseKey("f# minor", &labels.key));
  labels.rowsPerBar = 12;
  labels.channels = {Role::Lead, Role::Echo, Role::Bass, Role::Drums};
  // An end order is the first order past the section, so the intro 0 to 1 touches the chorus from
  // 1. The list also holds two choruses in a row, which must not merge, and leaves order 5 in no
  // section, a gap that must survive.
  labels.sections = {{SectionKind::Intro, 0, 1}, {SectionKind::Chorus, 1, 3}, {SectionKind::Chorus, 3, 5},
                     {SectionKind::Outro, 6, 7}};
  const std::string text = LabelsText(labels);
  SongLabels back;
  std::string error;
  ASSERT_TRUE(ParseLabels(text, "ab_1.it.labels", &back, &error)) << error;
  EXPECT_EQ(back.entry, "ab_1.it");
  EXPECT_EQ(back.key.tonic, labels.key.tonic);
  EXPECT_EQ(back.key.letter, labels.key.letter);
  EXPECT_TRUE(back.key.minor);
  EXPECT_EQ(back.rowsPerBar, 12);
  EXPECT_EQ(back.channels, labels.channels);
  ASSERT_EQ(back.sections.size(), labels.sections.size());
  for (size_t i = 0; i < back.sections.size(); ++i) {
    EXPECT_EQ(back.sections[i].kind, labels.sections[i].kind) << i;
    EXPECT_EQ(back.sections[i].firstOrder, labels.sections[i].firstOrder) << i;
    EXPECT_EQ(back.sections[i].endOrder, labels.sections[i].endOrder) << i;
  }
  EXPECT_EQ(LabelsText(back), text);
}

TEST(Labels, FaultsAreNamedWithFileAndLine) {
  const std::string head = "entry ab_1.xm\nkey a minor\nbar 16\nchannels lead bass\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"entry ab_1.xm\nkey a minor\nbar 16\n", "x.labels: no \"channels\" line"},
      {"key a minor\nbar 16\nchannels lead\n", "x.labels: no \"entry\" line"},
      {head + "section verse 0 2\nsection chorus 1 3\n", "x.labels:6: the sections' orders must rise"},
      {head + "section verse 2 2\n", "x.labels:5: the sections' orders must rise"},
      {head + "section bridge 0 2\n", "x.labels:5: a section is its kind"},
      {head + "section verse 0\n", "x.labels:5: a section is its kind"},
      {"entry ab_1.xm\nkey h minor\n", "x.labels:2: no key \"h minor\""},
      {"entry ab_1.xm\nbar none\n", "x.labels:2: a bar needs a number of rows"},
      {"channels lead kazoo\n", "x.labels:1: unknown role \"kazoo\""},
      {head + "tempo 120\n", "x.labels:5: unknown keyword \"tempo\""},
  };
  for (const auto& c : cases) {
    SongLabels labels;
    std::string error;
    EXPECT_FALSE(ParseLabels(c.text, "x.labels", &labels, &error)) << c.text;
    // Finding the message at position 0 makes it a prefix test, so the table may leave off the end
    // of a long message.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error << "\nwanted: " << c.message;
  }
}

}  // namespace
