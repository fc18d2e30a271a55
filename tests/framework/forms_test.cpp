// The form's logic on a recording host: timers on the host's clock, the
// pointer-entered and pointer-left notifications, click routing and capture,
// painting into the framebuffer, and the application's life.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <set>
#include <vector>

#include "framework/forms.h"
#include "tests/support/recording_host.h"

void PrintTo(const TRect& r, std::ostream* out) {
  *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// A control that writes its notifications into a shared log.
class LoggingControl : public TControl {
 public:
  LoggingControl(TForm* owner, std::string name, std::vector<std::string>& log,
                 int left, int top, int width, int height)
      : TControl(owner), log_(log) {
    SetName(name);
    SetBounds(left, top, width, height);
    OnClick = [this](TObject*) { log_.push_back("click " + Name()); };
  }
  void MouseEnter() override { log_.push_back("enter " + Name()); }
  void MouseLeave() override { log_.push_back("leave " + Name()); }

 private:
  std::vector<std::string>& log_;
};

// A form of 40 x 30 on a recording host, with an application around it.
class FormTest : public testing::Test {
 protected:
  FormTest() : app(&host) {
    form = app.CreateForm<TForm>();
    form->SetClientWidth(40);
    form->SetClientHeight(30);
  }
  // Runs the loop for `ms` milliseconds of the host's clock, one turn per ms.
  void RunFor(int ms) {
    for (int i = 0; i < ms; ++i) {
      host.Advance(1);
      app.ProcessMessages();
    }
  }
  // Runs the application on a sleeping clock with a 1 ms timer (16 ms in
  // effect) that draws dot(tick) into a paint box on each tick, then calls
  // afterTick(ticks so far); the tick numbered `ticks` ends the application.
  // Returns how many ticks there were.
  int RunDrawingTimer(int ticks, const std::function<TPixel(int)>& dot,
                      const std::function<void(int)>& afterTick = nullptr) {
    host.sleepAdvancesClock = true;
    TPaintBox box(form);
    box.SetBounds(0, 0, 4, 4);
    TTimer timer(form);
    timer.SetInterval(1);
    int ran = 0;
    timer.OnTimer = [&](TObject*) {
      const TPixel pixel = dot(ran);
      box.Canvas().CopyPixels(0, 0, &pixel, 1, 1);
      ++ran;
      if (afterTick) afterTick(ran);
      if (ran == ticks) app.Terminate();
    };
    app.Run();
    return ran;
  }
  TBitmap Solid(int w, int h, TPixel colour) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour);
    return b;
  }

  RecordingHost host;
  TApplication app;
  TForm* form;
  std::vector<std::string> log;
};

// ---- timers ----

struct TimerCase {
  unsigned interval;
  int runMs;
  int ticks;
};

class TimerTicks : public FormTest, public testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTicks, TickOnTheHostClockWithA16MsFloor) {
  const TimerCase c = GetParam();
  TTimer* timer = new TTimer(form);  // the form frees it
  timer->SetInterval(c.interval);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  RunFor(c.runMs);
  EXPECT_EQ(ticks, c.ticks);
}

// 1000 / 16 = 62.5: a 1 ms timer ticks 62 times a second, as fast as a 16 ms one.
INSTANTIATE_TEST_SUITE_P(Intervals, TimerTicks,
                         testing::Values(TimerCase{1, 1000, 62}, TimerCase{15, 1000, 62},
                                         TimerCase{16, 1000, 62}, TimerCase{17, 1000, 58},
                                         TimerCase{40, 1000, 25}, TimerCase{2000, 1999, 0},
                                         TimerCase{2000, 4000, 2}, TimerCase{0, 1000, 0}));

TEST_F(FormTest, ALateTimerTicksOnceAndKeepsItsPhase) {
  TTimer timer(form);
  timer.SetInterval(40);
  std::vector<uint64_t> at;
  timer.OnTimer = [&](TObject*) { at.push_back(host.now); };
  host.now = 200;  // five periods late
  app.ProcessMessages();
  host.now = 239;
  app.ProcessMessages();
  host.now = 240;
  app.ProcessMessages();
  EXPECT_EQ(at, (std::vector<uint64_t>{200, 240}));
}

// While the window is unseen a timer that only draws is neither run nor
// waited for, while another timer goes on; back on the screen it hears at
// once how many ticks it missed (one without OnCatchUp runs OnTimer once),
// and keeps its phase.
TEST_F(FormTest, ATimerThatOnlyDrawsSleepsWhileUnseenAndCatchesUpOnReturn) {
  struct Counts {
    int ticks = 0;
    std::vector<unsigned> caught;
  } effect, meter, plain;
  auto make = [&](unsigned interval, bool drawsOnly, Counts& counts, bool catchUp) {
    TTimer* t = new TTimer(form);
    t->SetInterval(interval);
    t->SetDrawsOnly(drawsOnly);
    t->OnTimer = [&counts](TObject*) { ++counts.ticks; };
    if (catchUp) t->OnCatchUp = [&counts](TObject*, unsigned missed) { counts.caught.push_back(missed); };
  };
  make(40, true, effect, true);
  make(100, true, meter, false);
  make(1000, false, plain, false);
  form->SetOnScreen(false);
  EXPECT_EQ(form->NextTimerDue(), 1000u);  // the plain timer alone
  host.now = 1010;
  form->RunDueTimers(host.now);
  EXPECT_EQ(effect.ticks + meter.ticks, 0);
  EXPECT_EQ(plain.ticks, 1);

  host.now = 1015;
  form->SetOnScreen(true);
  // Due at 40, 80, ..., 1000: 25 ticks missed; the meter's at 100 ... 1000.
  EXPECT_EQ(effect.caught, std::vector<unsigned>{25});
  EXPECT_EQ(effect.ticks, 0);
  EXPECT_EQ(meter.ticks, 1);
  EXPECT_EQ(form->NextTimerDue(), 1040u);  // in phase: 40 + 25 * 40
  form->RunDueTimers(1040);
  EXPECT_EQ(effect.ticks, 1);
  EXPECT_EQ(meter.ticks, 1);  // next at 1100
}

TEST_F(FormTest, DisabledTimersDoNotTickAndEnablingRestartsThePeriod) {
  TTimer timer(form);
  timer.SetInterval(100);
  std::vector<uint64_t> at;
  timer.OnTimer = [&](TObject*) { at.push_back(host.now); };
  RunFor(90);
  timer.SetEnabled(false);
  RunFor(60);  // to 150: the old period would have ended at 100
  EXPECT_TRUE(at.empty());
  timer.SetEnabled(true);  // at 150: next tick at 250
  RunFor(99);
  EXPECT_TRUE(at.empty());
  RunFor(1);
  EXPECT_EQ(at, (std::vector<uint64_t>{250}));
  timer.SetInterval(30);  // a new interval starts afresh too: 280
  RunFor(30);
  EXPECT_EQ(at, (std::vector<uint64_t>{250, 280}));
  timer.SetEnabled(true);  // already enabled: the period runs on
  RunFor(30);
  EXPECT_EQ(at, (std::vector<uint64_t>{250, 280, 310}));
}

TEST_F(FormTest, ATimerThatEndsTheApplicationStopsTheOthersOfItsTurn) {
  TTimer first(form), second(form);
  first.SetInterval(50);
  second.SetInterval(50);
  int secondTicks = 0;
  first.OnTimer = [&](TObject*) { app.Terminate(); };
  second.OnTimer = [&](TObject*) { ++secondTicks; };
  RunFor(50);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(secondTicks, 0);
}

// ---- the loop ----

TEST_F(FormTest, RunSleepsUntilTheNextTimerOrPresentAndPresentsOncePerRefresh) {
  EXPECT_EQ(RunDrawingTimer(10, [](int tick) -> TPixel { return 0x123456 + tick; }), 10);
  EXPECT_EQ(host.now, 160u);
  // The first frame at 0, then one after each of the first nine ticks.
  EXPECT_EQ(host.presents, 10);
  EXPECT_EQ(host.lastPresented[0], 0x123456u + 8);
  int zeroWaits = 0;
  for (uint64_t w : host.waits) zeroWaits += w == 0;
  EXPECT_EQ(zeroWaits, 1);  // only for the very first frame
  EXPECT_EQ(host.created, 1);
  EXPECT_EQ(host.shown, 1);
  EXPECT_EQ(host.destroyed, 1);
}

// A frame drawn on a timer goes out on the timer's own wake-up. One late
// wake-up once left every later present a millisecond short of a refresh, and
// from then on each frame cost a second wake-up of its own.
// A wake-up a millisecond late still presents on the timer's own wake-up. One
// later than a quarter refresh costs a single extra wake-up for its frame;
// after that, frames ride the timer again instead of each waiting the whole
// refresh after the late one.
struct LateCase {
  uint64_t late;
  size_t waits;
};
class LateWakeUp : public FormTest, public testing::WithParamInterface<LateCase> {};

TEST_P(LateWakeUp, DoesNotSplitPresentsFromTheTimer) {
  RunDrawingTimer(20, [](int tick) { return static_cast<TPixel>(tick); },
                  [&](int ticks) { if (ticks == 2) host.oversleepOnce = GetParam().late; });
  // One wait for the first frame and one for each tick (and the late frame's
  // own); the first frame and every tick but the last, which ends the loop,
  // are presented.
  EXPECT_EQ(host.waits.size(), GetParam().waits);
  EXPECT_EQ(host.presents, 20);
  EXPECT_EQ(host.lastPresented[0], 18u);
}

INSTANTIATE_TEST_SUITE_P(ByLateness, LateWakeUp, testing::Values(LateCase{1, 21}, LateCase{6, 22}));

// Timers falling due a few milliseconds apart share one wake-up: the earlier
// waits for the later, never runs before its time, and keeps its phase.
TEST_F(FormTest, TimersDueTogetherShareOneWakeUp) {
  TTimer meter(form), effect(form);
  meter.SetInterval(40);
  effect.SetInterval(41);
  std::vector<uint64_t> meterAt, effectAt;
  meter.OnTimer = [&](TObject*) { meterAt.push_back(host.now); };
  effect.OnTimer = [&](TObject*) { effectAt.push_back(host.now); };
  host.sleepAdvancesClock = true;
  for (int turn = 0; turn < 100 && host.now < 400; ++turn) app.ProcessMessages(UINT64_MAX);
  ASSERT_EQ(meterAt.size(), 10u);
  ASSERT_EQ(effectAt.size(), 9u);
  for (size_t k = 0; k < meterAt.size(); ++k) {
    EXPECT_GE(meterAt[k], 40 * (k + 1));
    EXPECT_LE(meterAt[k], 40 * (k + 1) + 4);
  }
  for (size_t k = 0; k < effectAt.size(); ++k) {
    EXPECT_GE(effectAt[k], 41 * (k + 1));
    EXPECT_LE(effectAt[k], 41 * (k + 1) + 4);
  }
  EXPECT_EQ(meterAt[0], 41u);
  EXPECT_EQ(effectAt[0], 41u);
  std::set<uint64_t> wakeUps(meterAt.begin(), meterAt.end());
  wakeUps.insert(effectAt.begin(), effectAt.end());
  EXPECT_EQ(host.waits.size(), wakeUps.size()) << "a wake-up served no timer";
  EXPECT_LT(wakeUps.size(), meterAt.size() + effectAt.size() - 3);
}

TEST_F(FormTest, NothingToDoMeansWaitingForEvents) {
  host.sleepAdvancesClock = false;
  app.ProcessMessages(5000);
  ASSERT_FALSE(host.waits.empty());
  EXPECT_EQ(host.waits.back(), 5000u);
  TTimer timer(form);
  timer.SetInterval(40);
  timer.OnTimer = [](TObject*) {};
  app.ProcessMessages(5000);
  EXPECT_EQ(host.waits.back(), 40u);
}

TEST(Application, TerminateDuringOnCreateEndsRunWithoutAWindow) {
  RecordingHost host;
  TApplication app(&host);
  struct Failing : TForm {
    Failing() {
      OnCreate = [](TObject*) {
        ShowMessageBox("Failed to initialize BASS", "Error!");
        Application->Terminate();
      };
    }
  };
  app.CreateForm<Failing>();
  app.Run();
  EXPECT_EQ(host.created, 0);
  EXPECT_EQ(host.shown, 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Failed to initialize BASS");
  EXPECT_EQ(host.boxes[0].caption, "Error!");
  EXPECT_FALSE(host.boxes[0].error);
}

// A form whose design sets OnCreate, as the main window's does.
struct Designed : TForm {
  Designed() {
    OnCreate = [this](TObject* sender) {
      EXPECT_EQ(sender, this);
      ++creates;
      windowsAtCreate = static_cast<RecordingHost*>(CurrentHost())->created;
    };
  }
  int creates = 0, windowsAtCreate = -1;
};

TEST(Application, OnCreateRunsBeforeTheWindowExistsAndTheFirstFormIsTheMainOne) {
  RecordingHost host;
  TApplication app(&host);
  Designed* main = app.CreateForm<Designed>();
  EXPECT_EQ(main->creates, 1);
  EXPECT_EQ(main->windowsAtCreate, 0);
  Designed* second = app.CreateForm<Designed>();
  EXPECT_EQ(second->creates, 1);
  EXPECT_EQ(app.MainForm(), main);
  host.Queue([](TForm* f) { f->Close(); });
  app.Run();
  EXPECT_EQ(host.created, 1);
  EXPECT_EQ(host.shown, 1);
}

TEST_F(FormTest, ACloseRequestRunsOnCloseAndEndsTheLoop) {
  int closes = 0;
  form->OnClose = [&](TObject* sender, TCloseAction& action) {
    EXPECT_EQ(sender, form);
    EXPECT_EQ(action, caHide);
    ++closes;
  };
  host.Queue([](TForm* f) { f->Close(); });
  app.Run();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(host.destroyed, 1);
}

TEST_F(FormTest, CloseActionsNoneAndMinimizeKeepTheProgramRunning) {
  for (TCloseAction chosen : {caNone, caMinimize}) {
    form->OnClose = [&](TObject*, TCloseAction& action) { action = chosen; };
    form->Close();
    EXPECT_FALSE(app.Terminated());
  }
  EXPECT_EQ(host.minimizes, 1);
}

// OnIdle follows every turn of Run's loop, and none once the application
// has ended.
TEST_F(FormTest, OnIdleRunsAfterEveryTurnOfTheLoopWhileItGoesOn) {
  host.sleepAdvancesClock = true;
  TTimer timer(form);
  timer.SetInterval(16);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    if (++ticks == 3) app.Terminate();
  };
  std::vector<size_t> turnsSeen;
  app.OnIdle = [&](TObject* sender) {
    EXPECT_EQ(sender, &app);
    turnsSeen.push_back(host.waits.size());
  };
  app.Run();
  ASSERT_FALSE(turnsSeen.empty());
  // One after each turn but the last, which ended the application.
  EXPECT_EQ(turnsSeen.size(), host.waits.size() - 1);
  for (size_t i = 0; i < turnsSeen.size(); ++i) EXPECT_EQ(turnsSeen[i], i + 1);
}

// A pipe as the watched descriptor: its watch shortens the wait to what it
// asks for and hears POLLIN once a byte waits in the pipe; a watch that
// removes itself while it runs is not called again, and the others still
// are.
TEST_F(FormTest, WatchesArePreparedAndHearWhatCameEveryTurn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::vector<short> heard;
  host.AddWatch({[&](int& fd, short& events, uint64_t& timeoutMs) {
                   fd = fds[0];
                   events = POLLIN;
                   timeoutMs = std::min<uint64_t>(timeoutMs, 7);
                 },
                 [&](short revents) { heard.push_back(revents); }});
  int selfRemoving = 0, id = 0;
  id = host.AddWatch({nullptr, [&](short) {
                        ++selfRemoving;
                        host.RemoveWatch(id);
                      }});
  EXPECT_EQ(host.WatchCount(), 2u);

  app.ProcessMessages(1000);
  EXPECT_EQ(host.waits.back(), 7u);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  app.ProcessMessages(1000);
  app.ProcessMessages(1000);
  EXPECT_EQ(heard, (std::vector<short>{0, POLLIN, POLLIN}));
  EXPECT_EQ(selfRemoving, 1);
  EXPECT_EQ(host.WatchCount(), 1u);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(FormTest, ExceptionsAndMessageBoxesGoToTheHost) {
  app.Title = "Vartok #1";
  app.ShowException("Access violation");
  app.ShowException("Out of memory.");
  ShowMessageBox("Error loading module", "Error!");
  ASSERT_EQ(host.boxes.size(), 3u);
  EXPECT_EQ(host.boxes[0].text, "Access violation.");
  EXPECT_EQ(host.boxes[0].caption, "Vartok #1");
  EXPECT_TRUE(host.boxes[0].error);
  EXPECT_EQ(host.boxes[1].text, "Out of memory.");
  EXPECT_EQ(host.boxes[2].caption, "Error!");
  EXPECT_FALSE(host.boxes[2].error);
  app.Minimize();
  EXPECT_EQ(host.minimizes, 1);
}

// ---- pointer entered and left ----

TEST_F(FormTest, PointerLeftComesBeforePointerEnteredAndReachesDisabledControls) {
  LoggingControl a(form, "a", log, 0, 0, 10, 10);
  LoggingControl b(form, "b", log, 5, 5, 10, 10);  // over a's lower right
  LoggingControl c(form, "c", log, 20, 0, 10, 10);
  c.SetEnabled(false);
  form->MouseMove(2, 2, 0);
  form->MouseMove(3, 3, 0);  // still a: nothing
  form->MouseMove(7, 7, 0);  // b lies over a here
  form->MouseMove(25, 5, 0);
  form->MouseMove(35, 5, 0);  // no control
  form->MouseMove(25, 5, 0);
  form->MouseLeaveWindow();
  EXPECT_EQ(log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b", "enter c",
                                           "leave c", "enter c", "leave c"}));
}

TEST_F(FormTest, AControlThatVanishesFromUnderAStillPointerIsLeft) {
  // The collapse button hides itself and the expand button at its place shows.
  LoggingControl collapse(form, "collapse", log, 10, 10, 5, 5);
  LoggingControl expand(form, "expand", log, 10, 10, 5, 5);
  expand.SetVisible(false);
  collapse.OnClick = [&](TObject*) {
    collapse.SetVisible(false);
    expand.SetVisible(true);
  };
  host.Queue([](TForm* f) {
    f->MouseMove(12, 12, 0);
    f->MouseDown(12, 12, mbLeft, ssLeft);
    f->MouseUp(12, 12, mbLeft, 0);
  });
  app.ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"enter collapse", "leave collapse", "enter expand"}));

  // A timer that hides the hovered control: re-evaluated after the handler.
  log.clear();
  TTimer timer(form);
  timer.SetInterval(20);
  timer.OnTimer = [&](TObject*) { expand.SetVisible(false); };
  RunFor(20);
  EXPECT_EQ(log, (std::vector<std::string>{"leave expand"}));
  EXPECT_EQ(form->HoverControl(), nullptr);
}

TEST_F(FormTest, TheCursorFollowsTheHoveredControl) {
  LoggingControl hand(form, "hand", log, 0, 0, 10, 10);
  hand.SetCursor(crHandPoint);
  form->MouseMove(5, 5, 0);
  ASSERT_FALSE(host.cursors.empty());
  EXPECT_EQ(host.cursors.back(), crHandPoint);
  form->MouseMove(20, 20, 0);
  EXPECT_EQ(host.cursors.back(), crDefault);
  const size_t calls = host.cursors.size();
  form->MouseMove(21, 20, 0);
  EXPECT_EQ(host.cursors.size(), calls);  // unchanged cursor: no call
}

// ---- clicks, moves and capture ----

struct ClickCase {
  const char* what;
  int downX, downY, upX, upY;
  TMouseButton button;
  bool bDisabled, bHidden;
  const char* clicked;  // "" for none
};

class ClickRouting : public FormTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRouting, GoesToTheTopmostShownEnabledControlUnderDownAndUp) {
  const ClickCase c = GetParam();
  LoggingControl a(form, "a", log, 0, 0, 10, 10);
  LoggingControl b(form, "b", log, 5, 5, 10, 10);
  b.SetEnabled(!c.bDisabled);
  b.SetVisible(!c.bHidden);
  form->MouseMove(c.downX, c.downY, 0);
  form->MouseDown(c.downX, c.downY, c.button, 0);
  form->MouseMove(c.upX, c.upY, 0);
  form->MouseUp(c.upX, c.upY, c.button, 0);
  std::vector<std::string> clicks;
  for (const std::string& line : log)
    if (line.rfind("click", 0) == 0) clicks.push_back(line);
  if (*c.clicked)
    EXPECT_EQ(clicks, std::vector<std::string>{std::string("click ") + c.clicked}) << c.what;
  else
    EXPECT_TRUE(clicks.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRouting,
    testing::Values(ClickCase{"on the overlap", 7, 7, 7, 7, mbLeft, false, false, "b"},
                    ClickCase{"on a alone", 2, 2, 3, 3, mbLeft, false, false, "a"},
                    ClickCase{"top one disabled", 7, 7, 7, 7, mbLeft, true, false, "a"},
                    ClickCase{"top one hidden", 7, 7, 7, 7, mbLeft, false, true, "a"},
                    ClickCase{"down on a, up on b", 2, 2, 12, 12, mbLeft, false, false, ""},
                    ClickCase{"down on b, up on a", 12, 12, 2, 2, mbLeft, false, false, ""},
                    ClickCase{"on no control", 30, 20, 30, 20, mbLeft, false, false, ""},
                    // b spans columns and rows 5 to 14: left + width is outside.
                    ClickCase{"b's last column", 14, 7, 14, 7, mbLeft, false, false, "b"},
                    ClickCase{"one column right of b", 15, 7, 15, 7, mbLeft, false, false, ""},
                    ClickCase{"b's last row", 12, 14, 12, 14, mbLeft, false, false, "b"},
                    ClickCase{"one row below b", 12, 15, 12, 15, mbLeft, false, false, ""},
                    ClickCase{"right button", 7, 7, 7, 7, mbRight, false, false, ""}));

TEST_F(FormTest, MovesGoToTheControlThatHoldsTheButton) {
  LoggingControl a(form, "a", log, 10, 10, 5, 5);
  LoggingControl b(form, "b", log, 20, 10, 5, 5);
  std::vector<std::string> moves;
  auto record = [&](TObject* sender, TShiftState shift, int x, int y) {
    moves.push_back(static_cast<TControl*>(sender)->Name() + " " + std::to_string(x) + "," +
                    std::to_string(y) + ((shift & ssLeft) ? " left" : ""));
  };
  a.OnMouseMove = record;
  b.OnMouseMove = record;
  form->MouseMove(11, 12, 0);
  form->MouseDown(11, 12, mbLeft, ssLeft);
  form->MouseMove(22, 13, ssLeft);  // over b, but a holds the button
  form->MouseUp(22, 13, mbLeft, 0);
  form->MouseMove(23, 13, 0);
  EXPECT_EQ(moves, (std::vector<std::string>{"a 1,2", "a 12,3 left", "b 3,3"}));
}

TEST_F(FormTest, ADragTakesTheMouseUntilTheLeftButtonComesUp) {
  LoggingControl bar(form, "bar", log, 0, 0, 40, 10);
  int moves = 0;
  bar.OnMouseMove = [&](TObject*, TShiftState shift, int, int) {
    ++moves;
    if (shift & ssLeft) form->BeginCaptionDrag();
  };
  form->MouseDown(5, 5, mbLeft, ssLeft);
  form->MouseMove(6, 5, ssLeft);
  EXPECT_EQ(host.drags, 1);
  EXPECT_TRUE(form->Dragging());
  form->MouseMove(7, 5, ssLeft);
  form->MouseUp(7, 5, mbLeft, 0);  // ends the drag; no click
  EXPECT_FALSE(form->Dragging());
  form->MouseMove(8, 5, 0);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(log, std::vector<std::string>{"enter bar"});
}

// ---- painting ----

TEST_F(FormTest, ControlsPaintInCreationOrderAndNothingPaintsWhenHidden) {
  TImage under(form), over(form), hidden(form);
  under.SetBounds(0, 0, 10, 10);
  under.Picture.Assign(Solid(10, 10, 0x0000FF));
  over.SetBounds(5, 5, 10, 10);
  over.Picture.Assign(Solid(10, 10, 0x00FF00));
  hidden.SetBounds(0, 0, 40, 30);
  hidden.Picture.Assign(Solid(40, 30, 0xFF0000));
  hidden.SetVisible(false);
  form->PaintAll();
  EXPECT_EQ(FramePixel(form->Frame(), 2, 2), 0x0000FFu);
  EXPECT_EQ(FramePixel(form->Frame(), 7, 7), 0x00FF00u);
  EXPECT_EQ(FramePixel(form->Frame(), 14, 14), 0x00FF00u);
  EXPECT_EQ(FramePixel(form->Frame(), 20, 20), kFormColour);
}

TEST_F(FormTest, APaintBoxCanvasStartsAtItsCornerAndIsClippedToIt) {
  TPaintBox box(form);
  box.SetBounds(10, 5, 4, 3);
  // A 6 x 5 block at (-1, -1) of the canvas: only the box's 4 x 3 takes it.
  std::vector<TPixel> block(30);
  for (int i = 0; i < 30; ++i) block[i] = 0x100 + i;
  int paints = 0;
  box.OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, &box);
    ++paints;
    box.Canvas().CopyPixels(-1, -1, block.data(), 6, 5);
  };
  form->PaintAll();
  EXPECT_EQ(paints, 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 14 && y >= 5 && y < 8;
      const TPixel expected = inside ? 0x100 + (y - 4) * 6 + (x - 9) : kFormColour;
      ASSERT_EQ(FramePixel(form->Frame(), x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(FrameToBitmap(form->Frame()).GetPixel(10, 5), 0x100u + 7);
}

TEST_F(FormTest, DirectDrawingLandsAtOnceAndIsPresentedWithTheNextFrame) {
  TPaintBox box(form), hiddenBox(form);
  box.SetBounds(0, 0, 2, 2);
  hiddenBox.SetBounds(2, 0, 2, 2);
  hiddenBox.SetVisible(false);
  form->PaintAll();
  form->ClearNeedsPresent();
  const TPixel two[] = {0xAAAAAA, 0xBBBBBB};
  box.Canvas().CopyPixels(0, 1, two, 2, 1);
  hiddenBox.Canvas().CopyPixels(0, 0, two, 2, 1);
  EXPECT_EQ(FramePixel(form->Frame(), 0, 1), 0xAAAAAAu);
  EXPECT_EQ(FramePixel(form->Frame(), 1, 1), 0xBBBBBBu);
  EXPECT_EQ(FramePixel(form->Frame(), 2, 0), kFormColour);  // a hidden box draws nothing
  EXPECT_TRUE(form->NeedsPresent());
  EXPECT_FALSE(form->NeedsRepaint());
}

TEST_F(FormTest, AutoSizeTakesThePictureSizeAndANarrowControlShowsTheLeftPart) {
  TBitmap picture(5, 2, pf24bit);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 2; ++y) picture.SetPixel(x, y, 0x010000u * (x + 1) + y);

  TImage sized(form);
  sized.SetBounds(1, 1, 30, 30);
  sized.SetAutoSize(true);
  sized.Picture.Assign(picture);
  EXPECT_EQ(sized.Width(), 5);
  EXPECT_EQ(sized.Height(), 2);
  TPicture nothing;
  sized.Picture.Assign(nothing);  // an empty picture keeps the size
  EXPECT_EQ(sized.Width(), 5);

  TImage narrow(form);
  narrow.SetBounds(10, 10, 3, 2);
  narrow.Picture.Assign(picture);
  EXPECT_EQ(narrow.Width(), 3);
  form->PaintAll();
  for (int x = 0; x < 5; ++x)
    EXPECT_EQ(FramePixel(form->Frame(), 10 + x, 11), x < 3 ? picture.GetPixel(x, 1) : kFormColour) << x;
  EXPECT_EQ(FramePixel(form->Frame(), 1, 1), kFormColour);  // the emptied picture draws nothing
}

TEST_F(FormTest, TheFramebufferFollowsTheClientHeight) {
  const int syncs = host.syncs;
  form->SetClientHeight(12);
  EXPECT_EQ(form->Frame().pixels.size(), 40u * 12);
  EXPECT_GT(host.syncs, syncs);
  EXPECT_TRUE(form->NeedsRepaint());
  const TBitmap frame = FrameToBitmap(form->Frame());
  EXPECT_EQ(frame.Width(), 40);
  EXPECT_EQ(frame.Height(), 12);
  // A control below the client area is neither painted nor hit.
  LoggingControl below(form, "below", log, 0, 20, 10, 10);
  form->MouseMove(5, 25, 0);
  EXPECT_EQ(form->HoverControl(), nullptr);
}

TEST_F(FormTest, TheFormFreesWhatIsStillOnItAndForgetsWhatWasFreed) {
  {
    TImage early(form);
    EXPECT_EQ(form->Controls().size(), 1u);
    form->MouseMove(0, 0, 0);
  }
  EXPECT_TRUE(form->Controls().empty());
  new TImage(form);  // freed by the form: the leak checker would say otherwise
  new TTimer(form);
  EXPECT_EQ(form->Controls().size(), 1u);
  EXPECT_EQ(form->Timers().size(), 1u);
}

// ---- the dirty region ----

// Paints its area with a pattern of form coordinates and its own colour, so
// that a clip in the wrong place shows.
class PatternBox : public TPaintBox {
 public:
  PatternBox(TForm* owner, TPixel colour) : TPaintBox(owner), colour_(colour) {
    OnPaint = [this](TObject*) {
      std::vector<TPixel> block(static_cast<size_t>(Width()) * Height());
      for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x)
          block[static_cast<size_t>(y) * Width() + x] = colour_ + (Left() + x) * 64 + (Top() + y);
      Canvas().CopyPixels(0, 0, block.data(), Width(), Height());
    };
  }

 private:
  TPixel colour_;
};

TBitmap Gradient(int w, int h, TPixel base) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, base + x * 256 + y);
  return b;
}

// Random changes of visibility, place, size and picture on overlapping
// controls, some partly off the form: after each few, painting the dirty
// region gives what painting everything gives, and the presented rectangles
// bring the window up to the framebuffer.
TEST_F(FormTest, PaintingTheDirtyRegionEqualsPaintingEverything) {
  std::mt19937 random(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<TControl*> controls;
  std::vector<TImage*> images;
  for (int i = 0; i < 6; ++i) {
    TImage* image = new TImage(form);
    image->SetAutoSize(i % 2 == 0);
    image->Picture.Assign(Gradient(pick(1, 20), pick(1, 20), 0x100000u * (i + 1)));
    image->SetBounds(pick(-5, 35), pick(-5, 25), pick(1, 20), pick(1, 20));
    images.push_back(image);
    controls.push_back(image);
    PatternBox* box = new PatternBox(form, 0x800000u + 0x10000u * i);
    box->SetBounds(pick(-5, 35), pick(-5, 25), pick(1, 20), pick(1, 20));
    controls.push_back(box);
  }
  std::vector<TPixel> window(form->Frame().pixels.size(), 0);
  for (int round = 0; round < 300; ++round) {
    for (int change = pick(1, 4); change > 0; --change) {
      TControl* c = controls[pick(0, static_cast<int>(controls.size()) - 1)];
      switch (pick(0, 3)) {
        case 0: c->SetVisible(!c->Visible()); break;
        case 1: c->SetBounds(pick(-5, 35), pick(-5, 25), c->Width(), c->Height()); break;
        case 2: c->SetBounds(c->Left(), c->Top(), pick(0, 20), pick(0, 20)); break;
        case 3: {
          TImage* image = images[pick(0, static_cast<int>(images.size()) - 1)];
          image->Picture.Assign(Gradient(pick(1, 20), pick(1, 20), 0x10000u * pick(1, 200)));
          break;
        }
      }
    }
    form->PaintAll();
    const std::vector<TPixel> partial = form->Frame().pixels;
    for (const TRect& r : form->Frame().present.Rects())
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) window[y * 40 + x] = partial[y * 40 + x];
    form->ClearNeedsPresent();
    form->Invalidate();
    form->PaintAll();
    form->ClearNeedsPresent();
    ASSERT_EQ(partial, form->Frame().pixels) << "round " << round;
    ASSERT_EQ(window, form->Frame().pixels) << "round " << round;
  }
}

// What one present carries, on a running loop with a 40 ms timer.
struct PresentCase {
  const char* name;
  std::function<void(TImage& segment, TPaintBox& box)> tick;
  std::vector<TRect> presented;  // the rectangles of the tick's present; none: no present
};

void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.name; }

class TickPresents : public FormTest, public testing::WithParamInterface<PresentCase> {};

TEST_P(TickPresents, OnlyWhatChanged) {
  TImage segment(form);
  segment.SetBounds(20, 21, 6, 8);
  segment.Picture.Assign(Solid(6, 8, 0x30C030));
  TPaintBox box(form);
  box.SetBounds(2, 2, 10, 10);
  const TPixel dots[] = {0xAA0000, 0xBB0000};
  box.OnPaint = [&](TObject*) { box.Canvas().CopyPixels(3, 4, dots, 2, 1); };
  TTimer timer(form);
  timer.SetInterval(40);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    if (++ticks == 2) app.Terminate();
    else GetParam().tick(segment, box);
  };
  host.sleepAdvancesClock = true;
  app.Run();
  ASSERT_EQ(ticks, 2);
  ASSERT_GE(host.presentedRects.size(), 1u);
  EXPECT_EQ(host.presentedRects[0], std::vector<TRect>{form->ClientRect()});  // the first frame: all
  const std::vector<std::vector<TRect>> after(host.presentedRects.begin() + 1, host.presentedRects.end());
  if (GetParam().presented.empty())
    EXPECT_TRUE(after.empty());
  else
    EXPECT_EQ(after, std::vector<std::vector<TRect>>{GetParam().presented});
  EXPECT_EQ(host.screen, form->Frame().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TickPresents,
    testing::Values(
        PresentCase{"ASegmentGoesOut", [](TImage& s, TPaintBox&) { s.SetVisible(false); }, {{20, 21, 26, 29}}},
        PresentCase{"ASegmentMoves", [](TImage& s, TPaintBox&) { s.SetLeft(26); }, {{20, 21, 32, 29}}},
        PresentCase{"TheSameDotsAgain", [](TImage&, TPaintBox& b) { b.Repaint(); }, {}},
        PresentCase{"OneNewDot",
                    [](TImage&, TPaintBox& b) {
                      const TPixel dots[] = {0xAA0000, 0xCC0000};
                      b.Canvas().CopyPixels(3, 4, dots, 2, 1);
                    },
                    {{6, 6, 7, 7}}},
        PresentCase{"AHiddenSegmentsPicture",
                    [](TImage& s, TPaintBox&) {
                      s.SetVisible(false);
                      s.Picture.Assign(TBitmap());
                      s.SetVisible(true);
                    },
                    {{20, 21, 26, 29}}},
        PresentCase{"NothingAtAll", [](TImage&, TPaintBox&) {}, {}}),
    [](const testing::TestParamInfo<PresentCase>& info) { return std::string(info.param.name); });

// While the window is minimised the timers tick and draw into the
// framebuffer, but nothing is presented and no present wakes the loop; when
// it comes back the whole window is presented at once.
TEST_F(FormTest, AMinimisedWindowPresentsNothingUntilItComesBack) {
  host.sleepAdvancesClock = true;
  TPaintBox box(form);
  box.SetBounds(0, 0, 4, 4);
  TTimer timer(form);
  timer.SetInterval(16);
  int ticks = 0;
  int presentsWhenHidden = 0;
  size_t waitsWhenHidden = 0;
  timer.OnTimer = [&](TObject*) {
    if (++ticks == 57) {
      app.Terminate();
      return;
    }
    const TPixel dot = 0x010101u * ticks;
    box.Canvas().CopyPixels(0, 0, &dot, 1, 1);
    if (ticks == 3) {
      host.Queue([](TForm* f) { f->SetOnScreen(false); });
    } else if (ticks == 5) {
      presentsWhenHidden = host.presents;
      waitsWhenHidden = host.waits.size();
    } else if (ticks == 55) {
      EXPECT_EQ(host.presents, presentsWhenHidden);
      EXPECT_EQ(host.waits.size() - waitsWhenHidden, 50u);  // one wake-up a tick
      EXPECT_EQ(FramePixel(form->Frame(), 0, 0), 0x010101u * 55);  // drawn all the same
      host.Queue([](TForm* f) { f->SetOnScreen(true); });
    }
  };
  app.Run();
  EXPECT_EQ(ticks, 57);
  // Back on screen: the next present is the whole window, then the tick's dot.
  ASSERT_EQ(host.presents, presentsWhenHidden + 2);
  EXPECT_EQ(host.presentedRects[presentsWhenHidden], std::vector<TRect>{form->ClientRect()});
  EXPECT_EQ(host.presentedRects[presentsWhenHidden + 1], (std::vector<TRect>{{0, 0, 1, 1}}));
  EXPECT_EQ(host.screen, form->Frame().pixels);
}

TEST_F(FormTest, HidingAndMovingControlsRepaintsOnlyTheirOldAndNewPlaces) {
  TImage under(form), over(form);
  under.SetBounds(0, 0, 40, 30);
  under.Picture.Assign(Solid(40, 30, 0x0000FF));
  over.SetBounds(5, 5, 4, 4);
  over.Picture.Assign(Solid(4, 4, 0x00FF00));
  form->PaintAll();
  form->ClearNeedsPresent();
  int paints = 0;
  TPaintBox counter(form);  // far from both changes
  counter.SetBounds(30, 20, 5, 5);
  counter.OnPaint = [&](TObject*) { ++paints; };
  form->PaintAll();
  form->ClearNeedsPresent();
  ASSERT_EQ(paints, 1);
  over.SetLeft(10);
  EXPECT_TRUE(form->NeedsRepaint());
  form->PaintAll();
  EXPECT_EQ(form->Frame().present.Rects(), (std::vector<TRect>{{5, 5, 9, 9}, {10, 5, 14, 9}}));
  EXPECT_EQ(FramePixel(form->Frame(), 6, 6), 0x0000FFu);
  EXPECT_EQ(FramePixel(form->Frame(), 11, 6), 0x00FF00u);
  EXPECT_EQ(paints, 1);  // not touched
  form->ClearNeedsPresent();
  over.SetVisible(false);
  over.Picture.Assign(Solid(4, 4, 0xFF0000));  // hidden: nothing to repaint for it
  form->PaintAll();
  EXPECT_EQ(form->Frame().present.Rects(), (std::vector<TRect>{{10, 5, 14, 9}}));
  EXPECT_EQ(FramePixel(form->Frame(), 11, 6), 0x0000FFu);
}

}  // namespace
