#include "platform/mpris/media_bus.h"

#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/host.h"

struct MediaBus {
  MediaBusSetup setup;
  MediaState state;  // as sent last: the properties answer from it
  THost* host = nullptr;
  sd_bus* bus = nullptr;  // null once dropped
  sd_bus_slot* root = nullptr;
  sd_bus_slot* player = nullptr;
  int watch = 0;
  std::string name;
  // Within sd_bus_process (a call's handler publishing) the connection cannot
  // be closed: a failure is kept here and the bus dropped afterwards.
  bool serving = false;
  std::string lost;
};

bool operator==(const MediaState& a, const MediaState& b) {
  return a.playing == b.playing && a.trackId == b.trackId && a.title == b.title && a.artist == b.artist &&
         a.album == b.album && a.lengthUs == b.lengthUs && a.canGoNext == b.canGoNext &&
         a.canGoPrevious == b.canGoPrevious && a.canPlay == b.canPlay && a.canPause == b.canPause;
}

namespace {

constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// A flood of calls is served this many messages a turn, so that the window
// still gets its turn.
constexpr int kMessagesPerTurn = 64;

void Off(const std::string& why) { std::fprintf(stderr, "vartok: media controls are off: %s\n", why.c_str()); }

std::string ErrorText(int negativeErrno) { return std::strerror(-negativeErrno); }

// Closes the connection without waiting for anything more to be written: the
// other end is gone.
void Drop(MediaBus* m, const std::string& why) {
  if (!m->bus) return;
  Off("the session bus went away (" + why + ")");
  m->host->RemoveWatch(m->watch);
  m->root = sd_bus_slot_unref(m->root);
  m->player = sd_bus_slot_unref(m->player);
  m->bus = sd_bus_close_unref(m->bus);
  m->name.clear();
}

// Runs what has arrived (calls, replies, the bus's own messages) until
// nothing is left or the turn's share is used. False when the bus went away
// meanwhile (it is dropped then). *worked: something was run.
bool Serve(MediaBus* m, bool* worked) {
  for (int i = 0; i < kMessagesPerTurn; ++i) {
    m->serving = true;
    const int r = sd_bus_process(m->bus, nullptr);
    m->serving = false;
    if (!m->lost.empty()) {
      Drop(m, m->lost);
      return false;
    }
    if (r < 0) {
      Drop(m, ErrorText(r));
      return false;
    }
    if (r == 0) break;
    *worked = true;
  }
  // A lost connection shows as a last, local message, not as an error.
  if (sd_bus_is_open(m->bus) <= 0) {
    Drop(m, "disconnected");
    return false;
  }
  return true;
}

// Before the loop's wait: serve what sd-bus has already read (poll would not
// see it), then say what to wait for. Something served shortens the wait to
// nothing, so that its effects are drawn and published this turn.
void Prepare(MediaBus* m, int& fd, short& events, uint64_t& timeoutMs) {
  if (!m->bus) return;
  bool worked = false;
  if (!Serve(m, &worked)) return;
  const int f = sd_bus_get_fd(m->bus);
  const int e = sd_bus_get_events(m->bus);
  if (f < 0 || e < 0) {
    Drop(m, ErrorText(f < 0 ? f : e));
    return;
  }
  fd = f;
  events = static_cast<short>(e);
  uint64_t due = UINT64_MAX;  // CLOCK_MONOTONIC, microseconds
  if (sd_bus_get_timeout(m->bus, &due) >= 0 && due != UINT64_MAX) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    timeoutMs = std::min(timeoutMs, due > nowUs ? (due - nowUs + 999) / 1000 : 0);
  }
  if (worked) timeoutMs = 0;
}

void Dispatch(MediaBus* m) {
  bool worked = false;
  if (m->bus) Serve(m, &worked);
}

// ---- the two interfaces ----

MediaBus* Of(void* userdata) { return static_cast<MediaBus*>(userdata); }

template <void (*MediaActions::*Action)()>
int Call(sd_bus_message* message, void* userdata, sd_bus_error* /*error*/) {
  if (void (*action)() = Of(userdata)->setup.actions.*Action) action();
  return sd_bus_reply_method_return(message, "");
}

// Seek, SetPosition and OpenUri: a player that cannot seek or open addresses
// answers them and does nothing.
int Ignore(sd_bus_message* message, void* /*userdata*/, sd_bus_error* /*error*/) {
  return sd_bus_reply_method_return(message, "");
}

// Rate and Volume can be written; the disk plays at one speed and volume.
int IgnoreSet(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* /*property*/,
              sd_bus_message* value, void* /*userdata*/, sd_bus_error* /*error*/) {
  double ignored = 0;
  const int r = sd_bus_message_read(value, "d", &ignored);
  return r < 0 ? r : 0;
}

int AppendEntry(sd_bus_message* reply, const char* key, const char* type, const char* text) {
  return sd_bus_message_append(reply, "{sv}", key, type, text);
}

int AppendMetadata(sd_bus_message* reply, const MediaState& s) {
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  if (r >= 0 && !s.trackId.empty()) r = AppendEntry(reply, "mpris:trackid", "o", s.trackId.c_str());
  if (r >= 0) r = AppendEntry(reply, "xesam:title", "s", s.title.c_str());
  if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "xesam:artist", "as", 1, s.artist.c_str());
  if (r >= 0) r = AppendEntry(reply, "xesam:album", "s", s.album.c_str());
  if (r >= 0 && s.lengthUs > 0)
    r = sd_bus_message_append(reply, "{sv}", "mpris:length", "x", static_cast<int64_t>(s.lengthUs));
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

// Every property of both interfaces, by name; the tables give the types.
int Get(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* property,
        sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  const MediaBus* m = Of(userdata);
  const MediaState& s = m->state;
  const std::string p = property;
  auto flag = [reply](bool b) { return sd_bus_message_append(reply, "b", static_cast<int>(b)); };
  if (p == "CanQuit" || p == "CanRaise" || p == "CanControl") return flag(true);
  if (p == "HasTrackList" || p == "CanSeek") return flag(false);
  if (p == "CanGoNext") return flag(s.canGoNext);
  if (p == "CanGoPrevious") return flag(s.canGoPrevious);
  if (p == "CanPlay") return flag(s.canPlay);
  if (p == "CanPause") return flag(s.canPause);
  if (p == "Identity") return sd_bus_message_append(reply, "s", m->setup.identity.c_str());
  if (p == "DesktopEntry") return sd_bus_message_append(reply, "s", m->setup.desktopEntry.c_str());
  if (p == "SupportedUriSchemes" || p == "SupportedMimeTypes") return sd_bus_message_append(reply, "as", 0);
  if (p == "PlaybackStatus") return sd_bus_message_append(reply, "s", s.playing ? "Playing" : "Paused");
  if (p == "Rate" || p == "MinimumRate" || p == "MaximumRate" || p == "Volume")
    return sd_bus_message_append(reply, "d", 1.0);
  if (p == "Metadata") return AppendMetadata(reply, s);
  if (p == "Position") {
    const uint64_t position = m->setup.actions.Position ? m->setup.actions.Position() : 0;
    return sd_bus_message_append(reply, "x", static_cast<int64_t>(position));
  }
  return -ENOENT;
}

constexpr uint64_t kMethod = SD_BUS_VTABLE_UNPRIVILEGED;
constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;
constexpr uint64_t kChanges = SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;
constexpr uint64_t kWritable = SD_BUS_VTABLE_UNPRIVILEGED | SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE;

const sd_bus_vtable kRootTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Raise", "", "", Call<&MediaActions::Raise>, kMethod),
    SD_BUS_METHOD("Quit", "", "", Call<&MediaActions::Quit>, kMethod),
    SD_BUS_PROPERTY("CanQuit", "b", Get, 0, kConst),
    SD_BUS_PROPERTY("CanRaise", "b", Get, 0, kConst),
    SD_BUS_PROPERTY("HasTrackList", "b", Get, 0, kConst),
    SD_BUS_PROPERTY("Identity", "s", Get, 0, kConst),
    SD_BUS_PROPERTY("DesktopEntry", "s", Get, 0, kConst),
    SD_BUS_PROPERTY("SupportedUriSchemes", "as", Get, 0, kConst),
    SD_BUS_PROPERTY("SupportedMimeTypes", "as", Get, 0, kConst),
    SD_BUS_VTABLE_END,
};

// Position changes all the time and is never announced (flags 0: the
// introspection says it emits no change).
const sd_bus_vtable kPlayerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Next", "", "", Call<&MediaActions::Next>, kMethod),
    SD_BUS_METHOD("Previous", "", "", Call<&MediaActions::Previous>, kMethod),
    SD_BUS_METHOD("Pause", "", "", Call<&MediaActions::Pause>, kMethod),
    SD_BUS_METHOD("PlayPause", "", "", Call<&MediaActions::PlayPause>, kMethod),
    SD_BUS_METHOD("Stop", "", "", Call<&MediaActions::Stop>, kMethod),
    SD_BUS_METHOD("Play", "", "", Call<&MediaActions::Play>, kMethod),
    SD_BUS_METHOD_WITH_ARGS("Seek", SD_BUS_ARGS("x", Offset), SD_BUS_NO_RESULT, Ignore, kMethod),
    SD_BUS_METHOD_WITH_ARGS("SetPosition", SD_BUS_ARGS("o", TrackId, "x", Position), SD_BUS_NO_RESULT, Ignore,
                            kMethod),
    SD_BUS_METHOD_WITH_ARGS("OpenUri", SD_BUS_ARGS("s", Uri), SD_BUS_NO_RESULT, Ignore, kMethod),
    SD_BUS_SIGNAL_WITH_ARGS("Seeked", SD_BUS_ARGS("x", Position), 0),
    SD_BUS_PROPERTY("PlaybackStatus", "s", Get, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Rate", "d", Get, IgnoreSet, 0, kWritable),
    SD_BUS_PROPERTY("Metadata", "a{sv}", Get, 0, kChanges),
    SD_BUS_WRITABLE_PROPERTY("Volume", "d", Get, IgnoreSet, 0, kWritable),
    SD_BUS_PROPERTY("Position", "x", Get, 0, 0),
    SD_BUS_PROPERTY("MinimumRate", "d", Get, 0, kConst),
    SD_BUS_PROPERTY("MaximumRate", "d", Get, 0, kConst),
    SD_BUS_PROPERTY("CanGoNext", "b", Get, 0, kChanges),
    SD_BUS_PROPERTY("CanGoPrevious", "b", Get, 0, kChanges),
    SD_BUS_PROPERTY("CanPlay", "b", Get, 0, kChanges),
    SD_BUS_PROPERTY("CanPause", "b", Get, 0, kChanges),
    SD_BUS_PROPERTY("CanSeek", "b", Get, 0, kConst),
    SD_BUS_PROPERTY("CanControl", "b", Get, 0, kConst),
    SD_BUS_VTABLE_END,
};

bool SameTrack(const MediaState& a, const MediaState& b) {
  return a.trackId == b.trackId && a.title == b.title && a.artist == b.artist && a.album == b.album &&
         a.lengthUs == b.lengthUs;
}

}  // namespace

MediaBus* OpenMediaBus(const MediaBusSetup& setup, const MediaState& state, THost& host) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) {
    Off("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    return nullptr;
  }
  sd_bus* bus = nullptr;
  int r = sd_bus_open_user(&bus);
  if (r < 0) {
    Off("cannot connect to the session bus at " + std::string(address) + " (" + ErrorText(r) + ")");
    return nullptr;
  }
  auto* m = new MediaBus;
  m->setup = setup;
  m->state = state;
  m->host = &host;
  m->bus = bus;
  r = sd_bus_add_object_vtable(bus, &m->root, kPath, kRootInterface, kRootTable, m);
  if (r >= 0) r = sd_bus_add_object_vtable(bus, &m->player, kPath, kPlayerInterface, kPlayerTable, m);
  std::string name = "org.mpris.MediaPlayer2." + setup.player;
  // Without queueing: a name another instance holds is refused at once.
  if (r >= 0) r = sd_bus_request_name(bus, name.c_str(), 0);
  if (r == -EEXIST) {
    name += ".instance" + std::to_string(getpid());
    r = sd_bus_request_name(bus, name.c_str(), 0);
  }
  if (r < 0) {
    Off("cannot take the name " + name + " on the session bus (" + ErrorText(r) + ")");
    sd_bus_slot_unref(m->root);
    sd_bus_slot_unref(m->player);
    sd_bus_close_unref(bus);
    delete m;
    return nullptr;
  }
  m->name = name;
  m->watch = host.AddWatch({[m](int& fd, short& events, uint64_t& timeoutMs) { Prepare(m, fd, events, timeoutMs); },
                            [m](short /*revents*/) { Dispatch(m); }});
  return m;
}

void PublishMediaState(MediaBus* m, const MediaState& state) {
  if (!m || !m->bus || !m->lost.empty() || state == m->state) return;
  std::vector<const char*> names;
  if (!SameTrack(state, m->state)) names.push_back("Metadata");
  if (state.playing != m->state.playing) names.push_back("PlaybackStatus");
  if (state.canGoNext != m->state.canGoNext) names.push_back("CanGoNext");
  if (state.canGoPrevious != m->state.canGoPrevious) names.push_back("CanGoPrevious");
  if (state.canPlay != m->state.canPlay) names.push_back("CanPlay");
  if (state.canPause != m->state.canPause) names.push_back("CanPause");
  names.push_back(nullptr);
  m->state = state;
  const int r = sd_bus_emit_properties_changed_strv(m->bus, kPath, kPlayerInterface, const_cast<char**>(names.data()));
  if (r < 0 && m->serving)
    m->lost = ErrorText(r);
  else if (r < 0)
    Drop(m, ErrorText(r));
}

bool MediaBusConnected(const MediaBus* m) { return m && m->bus; }

std::string MediaBusName(const MediaBus* m) { return m ? m->name : std::string(); }

void CloseMediaBus(MediaBus* m) {
  if (!m) return;
  if (m->bus) {
    m->host->RemoveWatch(m->watch);
    sd_bus_slot_unref(m->root);
    sd_bus_slot_unref(m->player);
    sd_bus_flush_close_unref(m->bus);
  }
  delete m;
}
