// The built program, headless, on a session bus of each test's own
// (dbus-daemon on a socket in the test's folder, so parallel runs never share
// a name), driven through the bus with sd-bus as the client: what it shows,
// what its calls do, the signals it sends, a second instance, and the runs
// without a bus and with a bus that goes away; and the media bus alone, in
// the test, for the states the program cannot be brought to from outside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/mpris/media_bus.h"
#include "support/recording_host.h"

namespace {

constexpr const char* kName = "org.mpris.MediaPlayer2.vartok";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
// Start-up under the sanitizers on a busy machine can take a while; the
// deadlines only keep a broken program from hanging the test.
constexpr auto kPatience = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> MediaLines(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(text))
    if (line.find("media controls") != std::string::npos) found.push_back(line);
  return found;
}

bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The exit status of a process that ends within the patience, -1 otherwise
// (it is killed then) or when it did not exit by itself.
int AwaitExit(pid_t pid) {
  const auto deadline = Clock::now() + kPatience;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A client of the private bus.
class Client {
 public:
  ~Client() { sd_bus_flush_close_unref(bus_); }
  bool Connect(const std::string& address) {
    return sd_bus_new(&bus_) >= 0 && sd_bus_set_address(bus_, address.c_str()) >= 0 &&
           sd_bus_set_bus_client(bus_, 1) >= 0 && sd_bus_start(bus_) >= 0 &&
           sd_bus_match_signal(bus_, nullptr, nullptr, kPath, "org.freedesktop.DBus.Properties",
                               "PropertiesChanged", OnChanged, this) >= 0;
  }

  bool HasOwner(const std::string& name) {
    sd_bus_message* reply = nullptr;
    int owned = 0;
    if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", name.c_str()) >= 0)
      sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    return owned;
  }
  // Waits for the name while the process runs.
  bool AwaitName(const std::string& name, pid_t pid) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && Alive(pid)) {
      if (HasOwner(name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool Call(const char* interface, const char* method, const std::string& dest = kName) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int r = sd_bus_call_method(bus_, dest.c_str(), kPath, interface, method, &error, nullptr, "");
    sd_bus_error_free(&error);
    return r >= 0;
  }
  std::string String(const char* interface, const char* property, const std::string& dest = kName) {
    char* value = nullptr;
    if (sd_bus_get_property_string(bus_, dest.c_str(), kPath, interface, property, nullptr, &value) < 0)
      return "<failed>";
    std::string text = value;
    std::free(value);
    return text;
  }
  // 1 or 0; -1 when the property cannot be read.
  int Bool(const char* interface, const char* property) {
    int value = 0;
    return sd_bus_get_property_trivial(bus_, kName, kPath, interface, property, nullptr, 'b', &value) < 0 ? -1
                                                                                                          : value;
  }
  double Double(const char* property) {
    double value = -1;
    sd_bus_get_property_trivial(bus_, kName, kPath, kPlayer, property, nullptr, 'd', &value);
    return value;
  }
  int64_t Position() {
    int64_t value = -1;
    sd_bus_get_property_trivial(bus_, kName, kPath, kPlayer, "Position", nullptr, 'x', &value);
    return value;
  }
  std::vector<std::string> Strings(const char* property) {
    std::vector<std::string> list;
    char** values = nullptr;
    if (sd_bus_get_property_strv(bus_, kName, kPath, kRoot, property, nullptr, &values) < 0) return {"<failed>"};
    for (char** v = values; v && *v; ++v) {
      list.push_back(*v);
      std::free(*v);
    }
    std::free(values);
    return list;
  }

  // Every entry of Metadata as "<type> <value>" (a string array joined with
  // commas).
  std::map<std::string, std::string> Metadata() {
    std::map<std::string, std::string> entries;
    sd_bus_message* reply = nullptr;
    if (sd_bus_get_property(bus_, kName, kPath, kPlayer, "Metadata", nullptr, &reply, "a{sv}") < 0) return entries;
    sd_bus_message_enter_container(reply, 'a', "{sv}");
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
      const char* key = nullptr;
      const char* type = nullptr;
      char kind = 0;
      sd_bus_message_read(reply, "s", &key);
      sd_bus_message_peek_type(reply, &kind, &type);
      const std::string t = type ? type : "";
      sd_bus_message_enter_container(reply, 'v', type);
      std::string value;
      if (t == "s" || t == "o") {
        const char* text = nullptr;
        sd_bus_message_read_basic(reply, t[0], &text);
        value = text ? text : "";
      } else if (t == "x") {
        int64_t n = 0;
        sd_bus_message_read_basic(reply, 'x', &n);
        value = std::to_string(n);
      } else if (t == "as") {
        char** list = nullptr;
        sd_bus_message_read_strv(reply, &list);
        for (char** v = list; v && *v; ++v) {
          value += (v == list ? "" : ",") + std::string(*v);
          std::free(*v);
        }
        std::free(list);
      } else {
        sd_bus_message_skip(reply, type);
      }
      sd_bus_message_exit_container(reply);
      sd_bus_message_exit_container(reply);
      entries[key ? key : ""] = t + " " + value;
    }
    sd_bus_message_unref(reply);
    return entries;
  }

  // The properties named by the PropertiesChanged signals received so far.
  std::vector<std::string> changed;
  // Reads the signals that came until one names the property.
  bool AwaitChange(const std::string& property) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      while (sd_bus_process(bus_, nullptr) > 0) {
      }
      for (const std::string& p : changed)
        if (p == property) return true;
      sd_bus_wait(bus_, 100000);
    }
    return false;
  }

  sd_bus* Bus() { return bus_; }

 private:
  static int OnChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<Client*>(userdata);
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) < 0 || std::string(interface) != kPlayer) return 0;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* name = nullptr;
      sd_bus_message_read(m, "s", &name);
      self->changed.push_back(name);
      sd_bus_message_skip(m, "v");
      sd_bus_message_exit_container(m);
    }
    return 0;
  }
  sd_bus* bus_ = nullptr;
};

class MediaBusTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vartok-bus-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    const char* out = std::getenv("VARTOK_OUT");
    ASSERT_NE(out, nullptr);
    program_ = std::string(out) + "/vartok";
    ASSERT_TRUE(StartBus()) << "dbus-daemon did not start";
    ASSERT_TRUE(client_.Connect(address_));
  }
  void TearDown() override {
    for (pid_t pid : programs_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    KillBus();
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  // dbus-daemon with its socket in the test's folder; it prints its address
  // once it listens.
  bool StartBus() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    busPid_ = fork();
    if (busPid_ == 0) {
      dup2(fds[1], 3);
      if (!freopen("/dev/null", "w", stderr)) _exit(91);
      const std::string address = "--address=unix:path=" + folder_ + "/bus";
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", address.c_str(), "--print-address=3",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(fds[0]);
    return !address_.empty();
  }
  void KillBus() {
    if (busPid_ <= 0) return;
    kill(busPid_, SIGKILL);
    waitpid(busPid_, nullptr, 0);
    busPid_ = -1;
  }

  // The program, headless, its output in <tag>.out and <tag>.err; on the
  // private bus unless withBus is false (then no bus address at all).
  pid_t Launch(const std::string& tag, bool withBus = true) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(90);
      if (!freopen((folder_ + "/" + tag + ".out").c_str(), "w", stdout)) _exit(91);
      if (!freopen((folder_ + "/" + tag + ".err").c_str(), "w", stderr)) _exit(91);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (withBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
      else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
      execl(program_.c_str(), program_.c_str(), static_cast<char*>(nullptr));
      _exit(92);
    }
    programs_.push_back(pid);
    return pid;
  }
  // Ends the program with SIGTERM (a close request) and answers its status.
  int Stop(pid_t pid) {
    kill(pid, SIGTERM);
    return Reap(pid);
  }
  int Reap(pid_t pid) {
    const int status = AwaitExit(pid);
    programs_.erase(std::remove(programs_.begin(), programs_.end(), pid), programs_.end());
    return status;
  }
  std::string Err(const std::string& tag) { return ReadFile(folder_ + "/" + tag + ".err"); }
  // Waits until the program's standard error holds a line about the media
  // controls, while it runs.
  bool AwaitMediaLine(const std::string& tag, pid_t pid) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && Alive(pid)) {
      if (!MediaLines(Err(tag)).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::string Title() { return client_.Metadata()["xesam:title"]; }

  std::string folder_, program_, address_;
  pid_t busPid_ = -1;
  std::vector<pid_t> programs_;
  Client client_;
};

TEST_F(MediaBusTest, ThePlayerShowsTheDiskAndItsFirstTrack) {
  const pid_t pid = Launch("disk");
  ASSERT_TRUE(client_.AwaitName(kName, pid)) << Err("disk");

  const struct {
    const char* interface;
    const char* property;
    std::string value;
  } strings[] = {
      {kRoot, "Identity", "Vartok #1"},
      {kRoot, "DesktopEntry", VARTOK_DESKTOP_ID},
      {kPlayer, "PlaybackStatus", "Playing"},
  };
  for (const auto& s : strings) EXPECT_EQ(client_.String(s.interface, s.property), s.value) << s.property;
  const struct {
    const char* interface;
    const char* property;
    int value;
  } flags[] = {
      {kRoot, "CanQuit", 1},          {kRoot, "CanRaise", 1},         {kRoot, "HasTrackList", 0},
      {kPlayer, "CanGoNext", 1},      {kPlayer, "CanGoPrevious", 1},  {kPlayer, "CanPlay", 1},
      {kPlayer, "CanPause", 1},       {kPlayer, "CanSeek", 0},        {kPlayer, "CanControl", 1},
  };
  for (const auto& f : flags) EXPECT_EQ(client_.Bool(f.interface, f.property), f.value) << f.property;
  for (const char* rate : {"Rate", "MinimumRate", "MaximumRate", "Volume"}) EXPECT_EQ(client_.Double(rate), 1.0) << rate;
  EXPECT_EQ(client_.Strings("SupportedUriSchemes"), std::vector<std::string>{});
  EXPECT_EQ(client_.Strings("SupportedMimeTypes"), std::vector<std::string>{});

  std::map<std::string, std::string> metadata = client_.Metadata();
  EXPECT_EQ(metadata["mpris:trackid"], "o /org/vartok/track/0");
  EXPECT_EQ(metadata["xesam:title"], "s first light on tin");
  EXPECT_EQ(metadata["xesam:artist"], "as quillon");
  EXPECT_EQ(metadata["xesam:album"], "s Vartok #1");
  const std::string length = metadata["mpris:length"];
  ASSERT_EQ(length.rfind("x ", 0), 0u) << length;
  const int64_t lengthUs = std::stoll(length.substr(2));
  EXPECT_GT(lengthUs, 10000000) << "a song of more than ten seconds";
  const int64_t position = client_.Position();
  EXPECT_GE(position, 0);
  EXPECT_LE(position, lengthUs);

  // What the disk cannot do is answered and changes nothing; Raise shows the
  // window (there is none to see here).
  EXPECT_GE(sd_bus_set_property(client_.Bus(), kName, kPath, kPlayer, "Volume", nullptr, "d", 0.25), 0);
  EXPECT_EQ(client_.Double("Volume"), 1.0);
  EXPECT_GE(sd_bus_call_method(client_.Bus(), kName, kPath, kPlayer, "Seek", nullptr, nullptr, "x",
                               int64_t{5000000}),
            0);
  EXPECT_GE(sd_bus_call_method(client_.Bus(), kName, kPath, kPlayer, "SetPosition", nullptr, nullptr, "ox",
                               "/org/vartok/track/0", int64_t{0}),
            0);
  EXPECT_GE(sd_bus_call_method(client_.Bus(), kName, kPath, kPlayer, "OpenUri", nullptr, nullptr, "s",
                               "file:///tmp/x.xm"),
            0);
  EXPECT_TRUE(client_.Call(kRoot, "Raise"));
  EXPECT_EQ(Title(), "s first light on tin");
  EXPECT_EQ(client_.String(kPlayer, "PlaybackStatus"), "Playing");
  EXPECT_TRUE(Alive(pid));
  EXPECT_EQ(Stop(pid), 0);
  EXPECT_EQ(MediaLines(Err("disk")), std::vector<std::string>{});
}

// Next and Previous step as the buttons do (after the first comes the last),
// and every change of track is announced.
TEST_F(MediaBusTest, NextAndPreviousChangeTheTrackAndSaySo) {
  const pid_t pid = Launch("disk");
  ASSERT_TRUE(client_.AwaitName(kName, pid)) << Err("disk");
  ASSERT_TRUE(client_.Call(kPlayer, "Next"));
  EXPECT_EQ(Title(), "s copper lanterns");
  EXPECT_EQ(client_.Metadata()["mpris:trackid"], "o /org/vartok/track/1");
  EXPECT_TRUE(client_.AwaitChange("Metadata"));

  client_.changed.clear();
  ASSERT_TRUE(client_.Call(kPlayer, "Previous"));
  ASSERT_TRUE(client_.Call(kPlayer, "Previous"));
  EXPECT_EQ(Title(), "s over and out");
  EXPECT_EQ(client_.Metadata()["xesam:artist"], "as halyardine");
  EXPECT_TRUE(client_.AwaitChange("Metadata"));
  EXPECT_EQ(Stop(pid), 0);
}

// PlayPause pauses while playing (the position stands still) and plays after
// a pause; each change of status is announced.
TEST_F(MediaBusTest, PlayPausePausesAndPlaysAgain) {
  const pid_t pid = Launch("disk");
  ASSERT_TRUE(client_.AwaitName(kName, pid)) << Err("disk");
  ASSERT_TRUE(client_.Call(kPlayer, "PlayPause"));
  EXPECT_EQ(client_.String(kPlayer, "PlaybackStatus"), "Paused");
  EXPECT_TRUE(client_.AwaitChange("PlaybackStatus"));
  const int64_t paused = client_.Position();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several audio callbacks' worth
  EXPECT_EQ(client_.Position(), paused);

  client_.changed.clear();
  ASSERT_TRUE(client_.Call(kPlayer, "PlayPause"));
  EXPECT_EQ(client_.String(kPlayer, "PlaybackStatus"), "Playing");
  EXPECT_TRUE(client_.AwaitChange("PlaybackStatus"));
  EXPECT_EQ(Stop(pid), 0);
}

// What the buttons allow is announced when it changes, one property a change
// (entering the hidden part disables every button), as the track and the
// status are.
TEST_F(MediaBusTest, AChangeOfWhatTheButtonsAllowIsAnnounced) {
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  RecordingHost host;
  MediaState state;
  state.playing = true;
  state.trackId = "/org/vartok/track/0";
  state.title = "a title";
  state.canGoNext = state.canGoPrevious = state.canPlay = state.canPause = true;
  MediaBus* bus = OpenMediaBus({"vartoktest", "a test", "a-test", MediaActions{}}, state, host);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(MediaBusConnected(bus));
  const struct {
    bool MediaState::*flag;
    const char* property;
  } cases[] = {{&MediaState::canPlay, "CanPlay"},
               {&MediaState::canPause, "CanPause"},
               {&MediaState::canGoNext, "CanGoNext"},
               {&MediaState::canGoPrevious, "CanGoPrevious"},
               {&MediaState::canPlay, "CanPlay"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property);
    client_.changed.clear();
    state.*c.flag = !(state.*c.flag);
    PublishMediaState(bus, state);
    EXPECT_TRUE(client_.AwaitChange(c.property));
    EXPECT_EQ(client_.changed, std::vector<std::string>{c.property});
  }
  CloseMediaBus(bus);
}

TEST_F(MediaBusTest, QuitEndsTheProgramWithStatusZero) {
  const pid_t pid = Launch("disk");
  ASSERT_TRUE(client_.AwaitName(kName, pid)) << Err("disk");
  EXPECT_TRUE(client_.Call(kRoot, "Quit"));
  EXPECT_EQ(Reap(pid), 0) << Err("disk");
}

// The first instance keeps the name; the second takes one with its process
// id, and answers there.
TEST_F(MediaBusTest, ASecondInstanceTakesANameOfItsOwn) {
  const pid_t first = Launch("first");
  ASSERT_TRUE(client_.AwaitName(kName, first)) << Err("first");
  const pid_t second = Launch("second");
  const std::string instance = std::string(kName) + ".instance" + std::to_string(second);
  ASSERT_TRUE(client_.AwaitName(instance, second)) << Err("second");
  EXPECT_EQ(client_.String(kRoot, "Identity", instance), "Vartok #1");
  EXPECT_TRUE(client_.Call(kRoot, "Quit", instance));
  EXPECT_EQ(Reap(second), 0);
  EXPECT_TRUE(client_.HasOwner(kName));
  EXPECT_TRUE(Alive(first));
  EXPECT_EQ(Stop(first), 0);
}

// Without a bus: one line says so, and the disk plays on as before.
TEST_F(MediaBusTest, WithoutABusOneLineSaysSoAndTheDiskPlaysOn) {
  const pid_t pid = Launch("alone", false);
  ASSERT_TRUE(AwaitMediaLine("alone", pid)) << Err("alone");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(Alive(pid));
  EXPECT_EQ(Stop(pid), 0);
  const std::vector<std::string> lines = Lines(Err("alone"));
  ASSERT_EQ(lines.size(), 1u) << Err("alone");
  EXPECT_NE(lines[0].find("media controls are off: no session bus"), std::string::npos) << lines[0];
}

// The bus goes away under a playing disk: one line, and the disk plays on.
TEST_F(MediaBusTest, ABusThatGoesAwayIsDroppedAndTheDiskPlaysOn) {
  const pid_t pid = Launch("disk");
  ASSERT_TRUE(client_.AwaitName(kName, pid)) << Err("disk");
  EXPECT_GE(client_.Position(), 0);
  KillBus();
  ASSERT_TRUE(AwaitMediaLine("disk", pid)) << Err("disk");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(Alive(pid));
  EXPECT_EQ(Stop(pid), 0);
  const std::vector<std::string> lines = MediaLines(Err("disk"));
  ASSERT_EQ(lines.size(), 1u) << Err("disk");
  EXPECT_NE(lines[0].find("the session bus went away"), std::string::npos) << lines[0];
}

}  // namespace
