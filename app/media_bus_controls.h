// The disk on the desktop's media controls: its state and actions
// (app/media_controls.h) on the session bus (platform/mpris/media_bus.h).
#pragma once

class THost;

// After start-up: puts the disk on the session bus and publishes its state
// after every turn of the loop and every call. Nothing when start-up failed;
// one line on standard error when there is no bus.
void OpenMediaControls(THost& host);
// At the end, after the loop.
void CloseMediaControls();
