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

// ---- the properties that follow the state ----

// One entry of Metadata: its key, how it is appended from the state (or left
// out), and whether two states give it the same value.
struct MetadataEntry {
  const char* key;
  int (*append)(sd_bus_message* reply, const char* key, const MediaState& s);
  bool (*same)(const MediaState& a, const MediaState& b);
};

template <class T, T MediaState::*Field>
bool Same(const MediaState& a, const MediaState& b) {
  return a.*Field == b.*Field;
}

// A text of type "s", or of type "o" left out while empty (an object path
// cannot be empty), or a list of one text ("as").
template <std::string MediaState::*Field>
int Text(sd_bus_message* reply, const char* key, const MediaState& s) {
  return sd_bus_message_append(reply, "{sv}", key, "s", (s.*Field).c_str());
}
template <std::string MediaState::*Field>
int ObjectPath(sd_bus_message* reply, const char* key, const MediaState& s) {
  return (s.*Field).empty() ? 0 : sd_bus_message_append(reply, "{sv}", key, "o", (s.*Field).c_str());
}
template <std::string MediaState::*Field>
int TextList(sd_bus_message* reply, const char* key, const MediaState& s) {
  return sd_bus_message_append(reply, "{sv}", key, "as", 1, (s.*Field).c_str());
}
// Microseconds ("x"), left out while 0 (unknown).
template <uint64_t MediaState::*Field>
int Micros(sd_bus_message* reply, const char* key, const MediaState& s) {
  return s.*Field == 0 ? 0 : sd_bus_message_append(reply, "{sv}", key, "x", static_cast<int64_t>(s.*Field));
}

template <std::string MediaState::*Field>
constexpr MetadataEntry TextEntry(const char* key) {
  return {key, Text<Field>, Same<std::string, Field>};
}

const MetadataEntry kMetadata[] = {
    {"mpris:trackid", ObjectPath<&MediaState::trackId>, Same<std::string, &MediaState::trackId>},
    TextEntry<&MediaState::title>("xesam:title"),
    {"xesam:artist", TextList<&MediaState::artist>, Same<std::string, &MediaState::artist>},
    TextEntry<&MediaState::album>("xesam:album"),
    {"mpris:length", Micros<&MediaState::lengthUs>, Same<uint64_t, &MediaState::lengthUs>},
};

int AppendMetadata(sd_bus_message* reply, const MediaState& s) {
  int r = sd_bus_message_open_container(reply, 'a', "{sv}");
  for (const MetadataEntry& entry : kMetadata)
    if (r >= 0) r = entry.append(reply, entry.key, s);
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

bool SameMetadata(const MediaState& a, const MediaState& b) {
  for (const MetadataEntry& entry : kMetadata)
    if (!entry.same(a, b)) return false;
  return true;
}

int AppendStatus(sd_bus_message* reply, const MediaState& s) {
  return sd_bus_message_append(reply, "s", s.playing ? "Playing" : "Paused");
}

template <bool MediaState::*Flag>
int AppendFlag(sd_bus_message* reply, const MediaState& s) {
  return sd_bus_message_append(reply, "b", static_cast<int>(s.*Flag));
}

// A property of the player interface that follows the state: its name, its
// type, how it is appended from the state, and whether two states give it the
// same value. Each is announced in PropertiesChanged when its value differs
// from the state sent last, in this order.
struct StateProperty {
  const char* name;
  const char* type;
  int (*append)(sd_bus_message* reply, const MediaState& s);
  bool (*same)(const MediaState& a, const MediaState& b);
};

template <bool MediaState::*Flag>
constexpr StateProperty FlagProperty(const char* name) {
  return {name, "b", AppendFlag<Flag>, Same<bool, Flag>};
}

const StateProperty kStateProperties[] = {
    {"Metadata", "a{sv}", AppendMetadata, SameMetadata},
    {"PlaybackStatus", "s", AppendStatus, Same<bool, &MediaState::playing>},
    FlagProperty<&MediaState::canGoNext>("CanGoNext"),
    FlagProperty<&MediaState::canGoPrevious>("CanGoPrevious"),
    FlagProperty<&MediaState::canPlay>("CanPlay"),
    FlagProperty<&MediaState::canPause>("CanPause"),
};

// Every property of both interfaces, by name; the tables give the types.
int Get(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* property,
        sd_bus_message* reply, void* userdata, sd_bus_error* /*error*/) {
  const MediaBus* m = Of(userdata);
  const MediaState& s = m->state;
  const std::string p = property;
  auto flag = [reply](bool b) { return sd_bus_message_append(reply, "b", static_cast<int>(b)); };
  if (p == "CanQuit" || p == "CanRaise" || p == "CanControl") return flag(true);
  if (p == "HasTrackList" || p == "CanSeek") return flag(false);
  for (const StateProperty& row : kStateProperties)
    if (p == row.name) return row.append(reply, s);
  if (p == "Identity") return sd_bus_message_append(reply, "s", m->setup.identity.c_str());
  if (p == "DesktopEntry") return sd_bus_message_append(reply, "s", m->setup.desktopEntry.c_str());
  if (p == "SupportedUriSchemes" || p == "SupportedMimeTypes") return sd_bus_message_append(reply, "as", 0);
  if (p == "Rate" || p == "MinimumRate" || p == "MaximumRate" || p == "Volume")
    return sd_bus_message_append(reply, "d", 1.0);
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

// The player interface: its methods and fixed properties, then a row for
// every property that follows the state. Position changes all the time and is
// never announced (flags 0: the introspection says it emits no change).
const sd_bus_vtable* PlayerTable() {
  static const std::vector<sd_bus_vtable> table = [] {
    std::vector<sd_bus_vtable> t = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Next", "", "", Call<&MediaActions::Next>, kMethod),
        SD_BUS_METHOD("Previous", "", "", Call<&MediaActions::Previous>, kMethod),
        SD_BUS_METHOD("Pause", "", "", Call<&MediaActions::Pause>, kMethod),
        SD_BUS_METHOD("PlayPause", "", "", Call<&MediaActions::PlayPause>, kMethod),
        SD_BUS_METHOD("Stop", "", "", Call<&MediaActions::Stop>, kMethod),
        SD_BUS_METHOD("Play", "", "", Call<&MediaActions::Play>, kMethod),
        SD_BUS_METHOD_WITH_ARGS("Seek", SD_BUS_ARGS("x", Offset), SD_BUS_NO_RESULT, Ignore, kMethod),
        SD_BUS_METHOD_WITH_ARGS("SetPosition", SD_BUS_ARGS("o", TrackId, "x", Position), SD_BUS_NO_RESULT,
                                Ignore, kMethod),
        SD_BUS_METHOD_WITH_ARGS("OpenUri", SD_BUS_ARGS("s", Uri), SD_BUS_NO_RESULT, Ignore, kMethod),
        SD_BUS_SIGNAL_WITH_ARGS("Seeked", SD_BUS_ARGS("x", Position), 0),
        SD_BUS_WRITABLE_PROPERTY("Rate", "d", Get, IgnoreSet, 0, kWritable),
        SD_BUS_WRITABLE_PROPERTY("Volume", "d", Get, IgnoreSet, 0, kWritable),
        SD_BUS_PROPERTY("Position", "x", Get, 0, 0),
        SD_BUS_PROPERTY("MinimumRate", "d", Get, 0, kConst),
        SD_BUS_PROPERTY("MaximumRate", "d", Get, 0, kConst),
        SD_BUS_PROPERTY("CanSeek", "b", Get, 0, kConst),
        SD_BUS_PROPERTY("CanControl", "b", Get, 0, kConst),
    };
    for (const StateProperty& row : kStateProperties) {
      const sd_bus_vtable property = SD_BUS_PROPERTY(row.name, row.type, Get, 0, kChanges);
      t.push_back(property);
    }
    const sd_bus_vtable end = SD_BUS_VTABLE_END;
    t.push_back(end);
    return t;
  }();
  return table.data();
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
  if (r >= 0) r = sd_bus_add_object_vtable(bus, &m->player, kPath, kPlayerInterface, PlayerTable(), m);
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
  if (!m || !m->bus || !m->lost.empty()) return;
  std::vector<const char*> names;
  for (const StateProperty& row : kStateProperties)
    if (!row.same(state, m->state)) names.push_back(row.name);
  if (names.empty()) return;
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
