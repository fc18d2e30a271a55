/*
 * Holds one media bus at a time, its pointer doubling as the open mark, and passes it the sink's
 * states while it is connected.
 */
#include "app/media_bus_controls.h"

#include "app/media_controls.h"
#include "platform/mpris/media_bus.h"

namespace {

MediaBus* g_bus = nullptr;

void Show(const MediaState& state) {
  if (MediaBusConnected(g_bus)) PublishMediaState(g_bus, state);
}

}  // namespace

void OpenMediaControls(THost& host) {
  if (!LiveForm() || g_bus) return;
  const MediaBusSetup setup{kDiskShortName, kDiskName, VARTOK_DESKTOP_ENTRY, DiskMediaActions()};
  g_bus = OpenMediaBus(setup, CurrentMediaState(), host);
  if (g_bus) AttachMediaSink(Show);
}

void CloseMediaControls() {
  // Detached first, so that no state goes to a closed bus.
  DetachMediaSink();
  CloseMediaBus(g_bus);
  g_bus = nullptr;
}
