// libFuzzer target for the pack reader. The first input byte picks the mode
// (odd: the rest is a stored, compressed pack, opened in mode 2; even: the
// rest is a plain inner pack, opened in mode 1); the rest is written to a file
// and opened. Then the disk's names and a few others are looked up into heap
// buffers of exactly their capacity, so that AddressSanitizer sees any byte
// written past one.
//
// A pack the reader refuses makes it end the process; here PackExit jumps
// back into the harness instead. The reader calls it with nothing of its own
// left open and no object with a destructor alive, so the jump loses nothing.
#include <setjmp.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "pack/qp.h"

namespace {

jmp_buf g_back;
char g_path[64];

void JumpBack(int) { longjmp(g_back, 1); }

void RemoveInput() { unlink(g_path); }

struct Wanted {
  const char* name;
  uint32_t capacity;
};

const Wanted kWanted[] = {
    {"font2.raw", 64}, {"mask.raw", 4428}, {"logo.tga", 16}, {"ab_1.xm", 200}, {"a", 1},
};

void LookUp(qp& reader) {
  for (const Wanted& w : kWanted) {
    std::vector<uint8_t> buffer(w.capacity);
    LastSize = -12345;
    int result = reader.ReadEntry(w.name, buffer.data(), w.capacity);
    // A refused lookup leaves LastSize; a granted one fits the buffer.
    if (result == 0 && LastSize != -12345) abort();
    if (result == 1 && (LastSize < 0 || uint32_t(LastSize) > w.capacity)) abort();
    if (result != 0 && result != 1) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PackLog = fopen("/dev/null", "w");
  if (!PackLog) PackLog = tmpfile();
  PackExit = JumpBack;
  snprintf(g_path, sizeof g_path, "/tmp/vartok-fuzz-pack-%d.dat", int(getpid()));
  atexit(RemoveInput);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fopen(g_path, "wb");
  if (!f) abort();
  if (size > 1) fwrite(data + 1, 1, size - 1, f);
  fclose(f);
  const int mode = (data[0] & 1) ? 2 : 1;

  // The reader lives in static storage: a jump out of its constructor leaves
  // nothing on the heap behind.
  alignas(qp) static unsigned char storage[sizeof(qp)];
  if (setjmp(g_back) != 0) return 0;
  qp* reader = new (storage) qp(g_path, mode);
  LookUp(*reader);
  reader->~qp();
  return 0;
}
