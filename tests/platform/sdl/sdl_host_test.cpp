// The SDL host on the dummy video driver: the window follows the form, the
// loop runs, a quit request (as SIGINT and SIGTERM raise it) runs the form's
// OnClose and ends the loop, SDL's keys reach the form as the framework's,
// and the window is drawn and the pointer read through the scale.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "framework/forms.h"
#include "platform/sdl/sdl_host.h"

namespace {

class SdlHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

struct SmokeForm : TForm {
  SmokeForm() {
    SetCaption("Vartok #1");
    SetClientWidth(30);
    SetClientHeight(20);
    SetPosition(474, 164);
    TBitmap icon(4, 4, pf24bit);
    icon.SetPixel(1, 1, 0xFFFFFF);
    SetIcon(icon);
    box = new TPaintBox(this);
    box->SetBounds(2, 3, 5, 5);
    box->OnPaint = [this](TObject*) {
      const TPixel dot = 0x336699;
      box->Canvas().CopyPixels(0, 0, &dot, 1, 1);
      ++paints;
    };
    timer = new TTimer(this);
    timer->SetInterval(1);
    timer->OnTimer = [this](TObject*) {
      // A few turns of the loop, then the request to end from outside.
      if (++ticks == 3) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    };
    OnClose = [this](TObject*, TCloseAction&) { ++closes; };
  }
  TPaintBox* box;
  TTimer* timer;
  int paints = 0, ticks = 0, closes = 0;
};

TEST_F(SdlHostTest, RunsTheLoopOnTheDummyDriverUntilAQuitRequest) {
  SdlHost host;
  ASSERT_TRUE(host.HasVideo()) << SDL_GetError();
  TApplication app(&host);
  app.Title = "Vartok #1";
  SmokeForm* form = app.CreateForm<SmokeForm>();
  app.Run();

  EXPECT_EQ(form->ticks, 3);
  EXPECT_EQ(form->closes, 1);
  EXPECT_TRUE(app.Terminated());
  EXPECT_GE(form->paints, 1);
  EXPECT_EQ(FrameToBitmap(form->Frame()).GetPixel(2, 3), 0x336699u);
  EXPECT_EQ(host.Window(), nullptr);  // gone with the end of the loop
}

TEST_F(SdlHostTest, TheWindowFollowsTheForm) {
  SdlHost host;
  ASSERT_TRUE(host.HasVideo()) << SDL_GetError();
  TApplication app(&host);
  SmokeForm* form = app.CreateForm<SmokeForm>();
  EXPECT_EQ(host.Window(), nullptr);  // not before Run
  int checks = 0;
  form->timer->OnTimer = [&](TObject*) {
    SDL_Window* window = host.Window();
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0, x = 0, y = 0;
    if (checks++ == 0) {
      EXPECT_STREQ(SDL_GetWindowTitle(window), "Vartok #1");
      EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
      EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
      SDL_GetWindowPosition(window, &x, &y);
      EXPECT_EQ(x, 474);
      EXPECT_EQ(y, 164);
      form->SetClientHeight(12);
      form->SetPosition(10, 20);
      return;
    }
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    app.Terminate();
  };
  app.Run();
  EXPECT_EQ(checks, 2);
}

TEST_F(SdlHostTest, MessageBoxesWithoutAScreenGoToStandardError) {
  SdlHost host;
  testing::internal::CaptureStderr();
  ShowMessageBox("Error loading module!", "Error");
  host.ErrorBox("Access violation.", "Vartok #1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: Error loading module!\nVartok #1: Access violation.\n");
}

TEST_F(SdlHostTest, AQuitRequestWithoutAFormEndsTheLoop) {
  SdlHost host;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(host.PumpEvents(nullptr, 0));
}

// Headless, the wait is a poll on the watched descriptors: a byte waiting in
// a pipe reaches its watch within the turn, a watch without a descriptor
// hears nothing, and events SDL holds are still handed to the form.
TEST_F(SdlHostTest, TheHeadlessWaitHandsWatchesWhatTheirDescriptorsHave) {
  SdlHost host;
  ASSERT_TRUE(host.HasVideo()) << SDL_GetError();
  TForm form;
  int keys = 0;
  form.OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { ++keys; };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  std::vector<short> piped, idle;
  host.AddWatch({[&](int& fd, short& events, uint64_t&) {
                   fd = fds[0];
                   events = POLLIN;
                 },
                 [&](short revents) { piped.push_back(revents); }});
  host.AddWatch({nullptr, [&](short revents) { idle.push_back(revents); }});
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&e);

  EXPECT_TRUE(host.PumpEvents(&form, 60000));
  EXPECT_EQ(piped, std::vector<short>{POLLIN});
  EXPECT_EQ(idle, std::vector<short>{0});
  EXPECT_EQ(keys, 1);
  close(fds[0]);
  close(fds[1]);
}

// Keys reach the form as its own key numbers with their modifiers, once per
// press: a repeat of a held key and keys the program does not answer stay
// out. Plus and equals are one key to the form; the keypad's plus, minus and
// 0 stay keys of their own, with Ctrl as without.
TEST_F(SdlHostTest, KeysReachTheFormOncePerPress) {
  SdlHost host;
  ASSERT_TRUE(host.HasVideo()) << SDL_GetError();
  TForm form;
  std::vector<std::pair<uint16_t, TShiftState>> got;
  form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) { got.emplace_back(key, shift); };
  const struct {
    SDL_Keycode sym;
    uint16_t mod;
    uint8_t repeat;
  } presses[] = {{SDLK_SPACE, 0, 0},       {SDLK_SPACE, 0, 1},          {SDLK_LEFT, KMOD_LSHIFT, 0},
                 {SDLK_RIGHT, 0, 0},       {SDLK_a, 0, 0},              {SDLK_q, KMOD_RCTRL, 0},
                 {SDLK_AUDIOPLAY, 0, 0},   {SDLK_AUDIONEXT, 0, 0},      {SDLK_AUDIOPREV, KMOD_LALT, 0},
                 {SDLK_AUDIOSTOP, 0, 0},   {SDLK_EQUALS, 0, 0},         {SDLK_PLUS, KMOD_LSHIFT, 0},
                 {SDLK_KP_PLUS, 0, 0},     {SDLK_MINUS, 0, 0},          {SDLK_KP_MINUS, 0, 0},
                 {SDLK_0, 0, 0},           {SDLK_KP_0, 0, 0},           {SDLK_KP_PLUS, KMOD_LCTRL, 0},
                 {SDLK_EQUALS, KMOD_RCTRL, 0}, {SDLK_KP_MINUS, KMOD_LCTRL, 0}, {SDLK_KP_0, KMOD_LCTRL, 0}};
  for (const auto& p : presses) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = p.sym;
    e.key.keysym.mod = p.mod;
    e.key.repeat = p.repeat;
    SDL_PushEvent(&e);
  }
  EXPECT_TRUE(host.PumpEvents(&form, 0));
  const std::vector<std::pair<uint16_t, TShiftState>> expected = {
      {vkSpace, 0},          {vkLeft, ssShift},           {vkRight, 0},
      {vkQ, ssCtrl},         {vkMediaPlayPause, 0},       {vkMediaNextTrack, 0},
      {vkMediaPrevTrack, ssAlt}, {vkMediaStop, 0},            {vkOemPlus, 0},
      {vkOemPlus, ssShift},  {vkAdd, 0},                  {vkOemMinus, 0},
      {vkSubtract, 0},       {vk0, 0},                    {vkNumpad0, 0},
      {vkAdd, ssCtrl},       {vkOemPlus, ssCtrl},         {vkSubtract, ssCtrl},
      {vkNumpad0, ssCtrl}};
  EXPECT_EQ(got, expected);
}

// At 2x the window is twice the size, each framebuffer pixel a 2 x 2 square,
// and the pointer reaches the control under it in client pixels.
TEST_F(SdlHostTest, TheHostDrawsAndReadsThePointerThroughTheScale) {
  setenv("GDK_SCALE", "2", 1);
  SdlHost host;
  ASSERT_TRUE(host.HasVideo()) << SDL_GetError();
  TApplication app(&host);
  TForm* form = app.CreateForm<TForm>();
  form->SetClientWidth(30);
  form->SetClientHeight(20);
  form->SetPosition(10, 10);
  TPaintBox* box = new TPaintBox(form);
  box->SetBounds(5, 4, 3, 2);
  box->SetCursor(crHandPoint);
  const TPixel dots[6] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x123456};
  box->OnPaint = [&](TObject*) { box->Canvas().CopyPixels(0, 0, dots, 3, 2); };
  std::vector<std::pair<int, int>> moves;
  box->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves.emplace_back(x, y); };
  int turns = 0;
  TTimer* timer = new TTimer(form);
  timer->SetInterval(20);
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  timer->OnTimer = [&](TObject*) {
    if (++turns == 1) {
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(host.Window());
      e.motion.x = 15;  // window pixels: client (7, 5), the box's (2, 1)
      e.motion.y = 11;
      SDL_PushEvent(&e);
      e.motion.x = 9;  // client (4, 4): left of the box
      e.motion.y = 8;
      SDL_PushEvent(&e);
      return;
    }
    SDL_GetWindowSize(host.Window(), &w, &h);
    SDL_Surface* surface = SDL_GetWindowSurface(host.Window());
    ASSERT_NE(surface, nullptr);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB888, 0);
    ASSERT_NE(rgb, nullptr);
    for (int y = 8; y < 12; ++y)
      for (int x = 10; x < 16; ++x)
        shown.push_back(static_cast<const uint32_t*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF);
    SDL_FreeSurface(rgb);
    app.Terminate();
  };
  app.Run();
  unsetenv("GDK_SCALE");

  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 40);
  const std::vector<uint32_t> expected = {
      0x102030, 0x102030, 0x405060, 0x405060, 0x708090, 0x708090,
      0x102030, 0x102030, 0x405060, 0x405060, 0x708090, 0x708090,
      0xA0B0C0, 0xA0B0C0, 0xD0E0F0, 0xD0E0F0, 0x123456, 0x123456,
      0xA0B0C0, 0xA0B0C0, 0xD0E0F0, 0xD0E0F0, 0x123456, 0x123456};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 1}}));
}

}  // namespace
