// The desktop's media controls: a player on the session bus under the
// org.mpris.MediaPlayer2 interfaces (version 2.2), over sd-bus. It
// knows the bus and the interfaces, not the program: the program hands it a
// plain state and a table of actions (framework/media_state.h), and publishes
// a fresh state whenever it likes (after every turn of the loop); the
// properties whose values differ from the state sent last go out as
// PropertiesChanged.
//
// The connection's descriptor is served by the loop through a host watch: no
// thread of its own. A bus that goes away is closed and dropped with one line
// on standard error; the program goes on as before.
#pragma once

#include <cstdint>
#include <string>

#include "framework/media_state.h"

class THost;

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
