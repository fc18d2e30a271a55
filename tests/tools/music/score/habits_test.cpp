// A song's effect habits: chosen from its seed, so that songs differ, and
// laid over a pattern where they belong: the lead's phrasing effects a song
// leaves out are gone, and its arpeggios, drifts, fades, retriggers and
// sample offsets land on the notes they are for.
#include "tools/music/score/habits.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

// lead echo pad drums hats, speed 6, four-four.
struct Fixture {
  SongText t;
  Section section;
  std::vector<ChipInstrument> instruments;
  // Sixty-four rows make four bars of sixteen, and the five columns must follow the order of
  // t.channels: 0 lead, 1 echo, 2 pad, 3 drums, 4 hats. The tests address cells by these numbers.
  ScorePattern p{64, 5};
  Fixture(SectionKind kind) {
    t.channels = {Role::Lead, Role::Echo, Role::Pad, Role::Drums, Role::Hats};
    t.speed = 6;
    t.meter = 4;
    section.kind = kind;
    // Cells number instruments from one, so this order fixes what strike is given: 1 is the lead,
    // 3 the pad, 4 the kick, 5 the snare, 6 the closed hat.
    for (const char* name : {"lead", "echo", "pad", "kick", "snare", "closed hat"}) {
      ChipInstrument in;
      in.name = name;
      // Only the pad sits off 128, which gives its drift a side to start from.
      in.pan = in.name == "pad" ? 48 : 128;
      instruments.push_back(in);
    }
    strike(0, 0, 1, Fx::Vibrato, 0x52);      // a long note that shakes
    strike(8, 0, 1, Fx::TonePorta, 0x10);    // a scoop
    strike(16, 0, 1);                        // a long note, held eight rows
    p.at(23, 0).fx = Fx::PortaDown;          // falling off it
    p.at(23, 0).param = 0x08;
    // Row 1 stays without an effect, and these rows carry a zero parameter, unlike the strike on
    // row 0.
    for (int row = 2; row < 8; ++row) p.at(row, 0).fx = Fx::Vibrato;
    // The key-off bounds the note struck on row 16 to rows 16 to 23, so the fall on row 23 is its
    // last row.
    p.at(24, 0).note = kKeyOff;
    strike(0, 2, 3);                         // the pad holds 32 rows
    p.at(32, 2).note = kKeyOff;
    strike(0, 3, 4);                         // kick, snare, a kick on an eighth, a ghost kick,
    strike(4, 3, 5);                         // the last beat's snare
    strike(6, 3, 4);
    strike(7, 3, 4);
    strike(60, 3, 5);
    for (int row : {50, 54, 58, 62}) strike(row, 4, 6);
  }
  // Every strike has the same pitch, since the habits are checked by effect and parameter. It
  // overwrites a cell's earlier effect, so effects set by hand must come after the strike on that
  // row.
  void strike(int row, int ch, int instrument, Fx fx = Fx::None, uint8_t param = 0) {
    ScoreCell& c = p.at(row, ch);
    c.note = 60;
    c.instrument = instrument;
    c.fx = fx;
    c.param = param;
  }
  // The pattern is changed in place, so each test builds its own fixture and applies one set of
  // habits to it.
  void apply(const Habits& h, bool intoChorus) {
    PatternPlan plan{&section, 0, false, false};
    plan.intoChorus = intoChorus;
    ApplyHabits(t, h, plan, instruments, &p);
  }
  // The range leaves out row to, and index i stands for row from + i.
  std::vector<Fx> effects(int ch, int from, int to) const {
    std::vector<Fx> fx;
    for (int row = from; row < to; ++row) fx.push_back(p.at(row, ch).fx);
    return fx;
  }
};

TEST(Habits, APhrasingHabitLeftOutIsGoneAndTheOthersLandWhereTheyBelong) {
  Fixture f(SectionKind::Chorus);
  Habits h;
  h.vibrato = h.portamento = h.pitchSlides = false;
  h.leadArpeggio = 0xC0;
  h.volumeSlides = h.panSlides = h.sampleOffsets = true;
  h.retrigger = Retrigger::SnareRoll;
  f.apply(h, true);
  // Rows 0 to 23 hold every effect the fixture gives the lead.
  for (int row = 0; row < 24; ++row)
    for (Fx gone : {Fx::Vibrato, Fx::TonePorta, Fx::PortaDown})
      EXPECT_NE(f.p.at(row, 0).fx, gone) << "lead row " << row;
  EXPECT_EQ(f.p.at(8, 0).note, 60) << "the scoop's note is struck plainly";
  EXPECT_EQ(f.p.at(8, 0).fx, Fx::None);
  // The note keeps its first two rows plain and flicks on the other six; on row 23 the arpeggio
  // stands where the fall was.
  EXPECT_EQ(f.effects(0, 16, 24), std::vector<Fx>({Fx::None, Fx::None, Fx::Arpeggio, Fx::Arpeggio, Fx::Arpeggio,
                                                   Fx::Arpeggio, Fx::Arpeggio, Fx::Arpeggio}));
  EXPECT_EQ(f.p.at(20, 0).param, 0xC0);
  EXPECT_EQ(f.p.at(4, 0).fx, Fx::Arpeggio) << "the long note that shook flicks instead";
  // Rows 1 to 31 are 31 cells: the strike on row 0 and the key-off on row 32 are outside the
  // drift.
  EXPECT_EQ(f.effects(2, 1, 32), std::vector<Fx>(31, Fx::PanSlide)) << "the pad drifts over its held note";
  EXPECT_EQ(f.p.at(1, 2).param, 0x10) << "from its place on the left towards the right";
  // Eighths fall on even rows here, so row 7 lies between two of them while the kick on row 6 is
  // on one.
  EXPECT_EQ(f.p.at(7, 3).fx, Fx::SampleOffset) << "the ghost kick, between the eighths";
  EXPECT_EQ(f.p.at(0, 3).fx, Fx::None) << "the downbeat's kick";
  EXPECT_EQ(f.p.at(6, 3).fx, Fx::None) << "the eighth's kick";
  EXPECT_EQ(f.p.at(60, 3).fx, Fx::Retrigger) << "the snare rolls into the chorus";
  EXPECT_EQ(f.p.at(60, 3).param, 3);
  EXPECT_EQ(f.p.at(62, 4).fx, Fx::None) << "no hat trill beside the roll";
}

TEST(Habits, KeptPhrasingStaysAndTheHatsTrillAtThePhrasesEnd) {
  Fixture f(SectionKind::Verse);
  // Only the arpeggio and the retrigger are set, so the phrasing expected to stay below rests on
  // the defaults of Habits.
  Habits h;
  h.leadArpeggio = 0xC0;  // only in a chorus
  h.retrigger = Retrigger::HatTrill;
  f.apply(h, false);
  EXPECT_EQ(f.p.at(3, 0).fx, Fx::Vibrato);
  EXPECT_EQ(f.p.at(8, 0).fx, Fx::TonePorta);
  EXPECT_EQ(f.p.at(23, 0).fx, Fx::PortaDown);
  EXPECT_EQ(f.p.at(20, 0).fx, Fx::None);
  // Counted from row 50, index 12 is row 62.
  EXPECT_EQ(f.effects(4, 50, 64)[12], Fx::Retrigger) << "the last hat";
  EXPECT_EQ(f.p.at(58, 4).fx, Fx::None);
  EXPECT_EQ(f.p.at(60, 3).fx, Fx::None) << "no roll outside a build-up";
}

TEST(Habits, SongsChooseDifferentHabits) {
  SongText t;
  t.channels = {Role::Lead, Role::Echo, Role::Bass, Role::Arp, Role::Pad, Role::Drums, Role::Hats};
  // The arpeggio and retrigger go in by value, so two songs that differ only in which one they use
  // count as different.
  std::set<std::tuple<bool, bool, bool, bool, int, int, bool, bool>> seen;
  int without[8] = {};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    t.seed = seed;
    const Habits h = ChooseHabits(t);
    EXPECT_FALSE(h.vibrato && h.leadArpeggio) << "a long note shakes or flicks, not both";
    seen.insert({h.vibrato, h.portamento, h.pitchSlides, h.volumeSlides, h.leadArpeggio,
                 static_cast<int>(h.retrigger), h.panSlides, h.sampleOffsets});
    // Here each habit is reduced to on or off, in the order the failure messages number them.
    const bool has[8] = {h.vibrato, h.portamento, h.pitchSlides, h.volumeSlides, h.leadArpeggio != 0,
                         h.retrigger != Retrigger::None, h.panSlides, h.sampleOffsets};
    for (int i = 0; i < 8; ++i) without[i] += !has[i];
  }
  EXPECT_GE(seen.size(), 30u);
  // Of sixty songs, each habit must be missing from 6 to 54, so it also appears in at least six.
  for (int i = 0; i < 8; ++i) {
    EXPECT_GT(without[i], 5) << "habit " << i << " in nearly every song";
    EXPECT_LT(without[i], 55) << "habit " << i << " in nearly no song";
  }
}

}  // namespace
