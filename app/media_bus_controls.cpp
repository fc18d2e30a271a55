#include "app/media_bus_controls.h"

#include "app/Unit1.h"
#include "app/media_controls.h"
#include "framework/forms.h"
#include "platform/mpris/media_bus.h"

namespace {

struct Controls {
  MediaBus* bus = nullptr;
  TrackLengthCache lengths;
};
Controls g_controls;

void Publish() {
  if (LiveForm() && MediaBusConnected(g_controls.bus))
    PublishMediaState(g_controls.bus, DiskMediaState(*Form1, g_controls.lengths));
}

}  // namespace

void OpenMediaControls(THost& host) {
  if (!LiveForm() || g_controls.bus) return;
  g_controls.lengths = {};
  const MediaBusSetup setup{"vartok", kDiskName, VARTOK_DESKTOP_ENTRY, DiskMediaActions()};
  g_controls.bus = OpenMediaBus(setup, DiskMediaState(*Form1, g_controls.lengths), host);
  if (!g_controls.bus) return;
  SetMediaPublisher(Publish);
  Application->OnIdle = [](TObject* /*Sender*/) { Publish(); };
}

void CloseMediaControls() {
  if (Application) Application->OnIdle = nullptr;
  SetMediaPublisher(nullptr);
  CloseMediaBus(g_controls.bus);
  g_controls.bus = nullptr;
}
