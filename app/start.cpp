#include "app/start.h"

#include <exception>

#include "app/Unit1.h"
#include "disk_facts.h"
#include "effects/textures.h"
#include "framework/host.h"

void RunDisk(const DiskStart& start) {
  // The shared generator is stepped once while the program initialises,
  // before the main window exists; the textures depend on where it stands.
  StepSharedRandomAtStartup();
  SetCurrentHost(start.host);
  Audio = start.audio;
  PackFolder = start.packFolder;

  TApplication application(start.host);
  try {
    Application->Initialize();
    Application->Title = kDiskName;
    Form1 = Application->CreateForm<TForm1>();
    if (start.openMediaControls) start.openMediaControls(*start.host);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e.what());
  }
  if (start.closeMediaControls) start.closeMediaControls();
}
