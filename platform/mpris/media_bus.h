// The desktop's media controls: a player on the session bus under the
// org.mpris.MediaPlayer2 interfaces (version 2.2), over sd-bus. It
// knows the bus and the interfaces, not the program: the program hands it a
// plain state and a table of actions, and publishes a fresh state whenever it
// likes (after every turn of the loop); what differs from the last one sent
// goes out as PropertiesChanged.
//
// The connection's descriptor is served by the loop through a host watch: no
// thread of its own. A bus that goes away is closed and dropped with one line
// on standard error; the program goes on as before.
#pragma once

#include <cstdint>
#include <string>

class THost;

// The player as the desktop sees it.
struct MediaState {
  bool playing = false;      // PlaybackStatus "Playing", else "Paused"
  std::string trackId;       // an object path, one per track
  std::string title;
  std::string artist;
  std::string album;
  uint64_t lengthUs = 0;     // one pass of the track; 0: unknown, left out
  bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false;
};

bool operator==(const MediaState& a, const MediaState& b);
inline bool operator!=(const MediaState& a, const MediaState& b) { return !(a == b); }

// What the desktop's calls do; every entry may be null (then the call does
// nothing).
struct MediaActions {
  void (*PlayPause)();
  void (*Play)();
  void (*Pause)();
  void (*Stop)();
  void (*Next)();
  void (*Previous)();
  void (*Quit)();
  void (*Raise)();
  // Where the track stands in its current pass, microseconds.
  uint64_t (*Position)();
};

struct MediaBusSetup {
  std::string player;        // the bus name's last part: org.mpris.MediaPlayer2.<player>
  std::string identity;      // the player's name for people
  std::string desktopEntry;  // the desktop file's name without ".desktop"
  MediaActions actions;
};

struct MediaBus;

// Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS, puts the
// player on it under org.mpris.MediaPlayer2.<player> (or, when another
// instance holds that, ...<player>.instance<pid>) and has the host watch
// the connection. Without a bus it writes one line to standard error and
// answers null; the program then runs without media controls.
MediaBus* OpenMediaBus(const MediaBusSetup& setup, const MediaState& state, THost& host);
// Sends PropertiesChanged for what differs from the state sent last. May be
// called from an action, while a call is being answered.
void PublishMediaState(MediaBus* bus, const MediaState& state);
// False once the bus went away (the connection is closed and dropped then).
bool MediaBusConnected(const MediaBus* bus);
// The name the player holds on the bus ("" once dropped).
std::string MediaBusName(const MediaBus* bus);
// Flushes what is still to be sent, leaves the bus and stops the watch.
void CloseMediaBus(MediaBus* bus);
