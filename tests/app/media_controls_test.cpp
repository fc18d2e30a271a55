// The disk as the desktop's media controls see it, on the recording host with
// the fake audio library: titles and authors as read on screen, the status,
// the abilities (none in the hidden part), the length asked once a module,
// and the controls' calls acting as the buttons do, only while enabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/media_controls.h"
#include "playback/catalogue.h"
#include "support/form_fixture.h"

namespace {

class MediaControlsTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    WritePack(DiskEntries());
    form_ = Start();
    ASSERT_TRUE(host_.boxes.empty());
    Fake().calls.clear();
  }
  MediaState State() { return DiskMediaState(*form_, lengths_); }
  void Arm() {
    form_->Image5->OnClick(form_->Image5);
    form_->Image6->OnClick(form_->Image6);
    ASSERT_EQ(TriggerCount, 2);
  }

  TForm1* form_ = nullptr;
  TrackLengthCache lengths_;
  const MediaActions& actions_ = DiskMediaActions();
};

TEST(ScreenText, DropsTheClosingStarAndShowsTheSlashAsAnApostrophe) {
  const struct {
    const char* line;
    const char* read;
  } cases[] = {
      {"first light on tin*", "first light on tin"},
      {"grandma/s radio*", "grandma's radio"},
      {"the nix/s lullaby*", "the nix's lullaby"},
      {"hop the turnstile!*", "hop the turnstile!"},
      {"quillon*", "quillon"},
      {"*", ""},
      {"after*the star*", "after"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScreenText(c.line), c.read) << c.line;
}

// Rows reached with Next: the state names the row's track, title and author
// as the panels show them.
TEST_F(MediaControlsTest, TheStateShowsTheTrackAsThePanelsDo) {
  const struct {
    int row;
    const char* title;
    const char* artist;
  } rows[] = {
      {0, "first light on tin", "quillon"},
      {1, "copper lanterns", "murmelo"},
      {10, "grandma's radio", "murmelo"},
      {13, "hop the turnstile!", "kettlejar"},
      {29, "over and out", "halyardine"},
  };
  for (const auto& r : rows) {
    while (CurrentTrack != r.row) actions_.Next();
    const MediaState s = State();
    EXPECT_EQ(s.trackId, "/org/vartok/track/" + std::to_string(r.row));
    EXPECT_EQ(s.title, r.title);
    EXPECT_EQ(s.artist, r.artist);
    EXPECT_EQ(s.album, "Vartok #1");
    EXPECT_TRUE(s.playing);
    EXPECT_TRUE(s.canGoNext && s.canGoPrevious && s.canPlay && s.canPause);
  }
}

TEST_F(MediaControlsTest, PlayPausePausesWhilePlayingAndPlaysAfterAPause) {
  actions_.PlayPause();
  EXPECT_EQ(PauseFlag, 1);
  EXPECT_FALSE(State().playing);
  actions_.PlayPause();
  EXPECT_EQ(PauseFlag, 0);
  EXPECT_TRUE(State().playing);
  actions_.Stop();
  EXPECT_FALSE(State().playing);
  actions_.Play();
  EXPECT_TRUE(State().playing);
  actions_.Pause();
  EXPECT_FALSE(State().playing);
  EXPECT_EQ(Fake().Count("PauseOutput"), 3);
  EXPECT_EQ(Fake().Count("StartOutput"), 2);
  EXPECT_EQ(Fake().Count("LoadModule"), 0) << "a resume does not reload";
}

// In the hidden part every button is off: so is every ability, and no call
// but Quit does anything. The hidden song is a track of its own.
TEST_F(MediaControlsTest, TheHiddenPartHasNoAbilitiesAndIgnoresTheCalls) {
  Arm();
  actions_.Play();  // the play button, armed, enters the hidden part
  ASSERT_EQ(CurrentTrack, kHiddenRow);
  const MediaState s = State();
  EXPECT_EQ(s.trackId, "/org/vartok/track/30");
  EXPECT_EQ(s.title, "the nix's lullaby");
  EXPECT_EQ(s.artist, "quillon");
  EXPECT_TRUE(s.playing);
  EXPECT_FALSE(s.canGoNext || s.canGoPrevious || s.canPlay || s.canPause);

  Fake().calls.clear();
  for (void (*call)() : {actions_.PlayPause, actions_.Play, actions_.Pause, actions_.Stop, actions_.Next,
                         actions_.Previous})
    call();
  EXPECT_EQ(Fake().Ops(), std::vector<std::string>{}) << "nothing reaches the audio library";
  EXPECT_EQ(CurrentTrack, kHiddenRow);

  form_->Image7->OnClick(form_->Image7);  // leaving gives the buttons back
  const MediaState back = State();
  EXPECT_TRUE(back.canGoNext && back.canGoPrevious && back.canPlay && back.canPause);
}

// The length is one pass of the module playing, asked once per module.
TEST_F(MediaControlsTest, TheLengthIsAskedOnceAModule) {
  Fake().lengthUs = 127432000;
  Fake().positionUs = 5000;
  EXPECT_EQ(State().lengthUs, 127432000u);
  EXPECT_EQ(State().lengthUs, 127432000u);
  EXPECT_EQ(Fake().Count("QueryPosition"), 1);
  EXPECT_EQ(actions_.Position(), 5000u);

  Fake().lengthUs = 95984000;
  actions_.Next();
  EXPECT_EQ(State().lengthUs, 95984000u);
  Fake().positionResult = 0;
  EXPECT_EQ(actions_.Position(), 0u) << "a failed query";
}

TEST_F(MediaControlsTest, RaiseAsksTheHostAndQuitIsACloseRequest) {
  actions_.Raise();
  EXPECT_EQ(host_.raises, 1);
  EXPECT_FALSE(app_->Terminated());

  actions_.Quit();
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(form_->TeardownCount(), 1);
  // Calls that come after it in the same batch find the library closed.
  actions_.Next();
  actions_.PlayPause();
  actions_.Quit();
  EXPECT_EQ(actions_.Position(), 0u);
  EXPECT_EQ(Fake().callsAfterClose, 0);
  EXPECT_EQ(form_->TeardownCount(), 1);
}

}  // namespace
