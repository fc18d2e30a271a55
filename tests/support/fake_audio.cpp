#include "support/fake_audio.h"

namespace {

FakeAudio g_fake;

void Record(const char* op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
            const void* data = nullptr) {
  // CloseLibrary logs itself before it sets closed, so the first close is not counted here, but a
  // second one is.
  if (g_fake.closed) ++g_fake.callsAfterClose;
  g_fake.calls.push_back({op, data, a, b, c});
}

uint32_t QueryVersion() {
  Record("QueryVersion");
  return g_fake.version;
}
int OpenDevice(int device, uint32_t frequency, uint32_t flags, void* window) {
  Record("OpenDevice", static_cast<uint32_t>(device), frequency, flags, window);
  return g_fake.openResult;
}
uint32_t LoadModule(int mem, const void* file, uint32_t offset, uint32_t length,
                    uint32_t flags) {
  Record("LoadModule", static_cast<uint32_t>(mem), length, flags, file);
  (void)offset;
  // The count goes up on failures too, and a failed load uses no handle: with failLoadAt 1, three
  // loads after a reset answer 100, 0 and 101.
  if (g_fake.loads++ == g_fake.failLoadAt) return 0;
  return g_fake.nextHandle++;
}
int PlayModule(uint32_t handle) {
  Record("PlayModule", handle);
  return 1;
}
int StartOutput() {
  Record("StartOutput");
  return 1;
}
int StopOutput() {
  Record("StopOutput");
  return 1;
}
int PauseOutput() {
  Record("PauseOutput");
  return 1;
}
uint32_t ReadLevel(uint32_t handle) {
  Record("ReadLevel", handle);
  return g_fake.level;
}
int QueryPosition(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs) {
  Record("QueryPosition", handle);
  if (positionUs) *positionUs = g_fake.positionUs;
  if (lengthUs) *lengthUs = g_fake.lengthUs;
  return g_fake.positionResult;
}
void CloseLibrary() {
  Record("CloseLibrary");
  g_fake.closed = true;
}

const AudioLibrary kTable = {QueryVersion, OpenDevice,  LoadModule,   PlayModule,   StartOutput,
                             StopOutput,   PauseOutput, ReadLevel,    CloseLibrary, QueryPosition};

}  // namespace

FakeAudio& Fake() { return g_fake; }
const AudioLibrary& FakeAudioLibrary() { return kTable; }

std::vector<std::string> FakeAudio::Ops() const {
  std::vector<std::string> ops;
  for (const FakeAudioCall& call : calls) ops.push_back(call.op);
  return ops;
}

int FakeAudio::Count(const std::string& op) const {
  int n = 0;
  for (const FakeAudioCall& call : calls) n += call.op == op;
  return n;
}
