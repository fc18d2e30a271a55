// The pack reader. Every lookup walks the inner pack from its first entry and
// passes over the others by seeking past their data; the compressed form is
// expanded once, in memory, into an anonymous temporary file that goes away
// when the reader closes it.
#include "pack/qp.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

int32_t LastSize = 0;
FILE* PackLog = stdout;
void (*PackExit)(int status) = exit;
FILE* (*PackTemporaryFile)() = tmpfile;

namespace {

// Ends the process the reader's way. PackExit does not come back; should a
// replacement do so anyway, abort rather than go on with a closed pack.
[[noreturn]] void EndProcess() {
  fflush(PackLog);
  PackExit(-1);
  abort();
}

// Little-endian 32-bit value of four bytes.
uint32_t Le32(const uint8_t* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Reads a 4-byte little-endian value; false when the file ends first.
bool ReadU32(FILE* f, uint32_t* value) {
  uint8_t b[4];
  if (fread(b, 1, 4, f) != 4) return false;
  *value = Le32(b);
  return true;
}

// Seeks size bytes on, in two steps so that each fits a 32-bit long.
void SkipForward(FILE* f, uint32_t size) {
  fseek(f, long(size / 2), SEEK_CUR);
  fseek(f, long(size - size / 2), SEEK_CUR);
}

// Bytes from the current position to the end of f, or -1 when f cannot seek.
long RemainingBytes(FILE* f) {
  long here = ftell(f);
  if (here < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
  long end = ftell(f);
  if (fseek(f, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

}  // namespace

qp::qp(const char* path, int mode) {
  if (mode == 2) {
    File = PackTemporaryFile();
    if (!File) {
      // A read-only or full /tmp: say so, or the process would end silently.
      fprintf(PackLog, "cannot create a temporary file for the expanded pack: %s\n", strerror(errno));
      EndProcess();
    }
    Expand(path, File);
  } else if (mode == 1) {
    File = fopen(path, "rb");
    if (!File) EndProcess();
  } else {
    EndProcess();
  }

  // fgets stops after the line feed or after 40 characters; a line with a NUL
  // inside reads shorter and so differs as well.
  char line[41] = {};
  if (!fgets(line, sizeof line, File) || strcmp(line, kPackSignature) != 0) {
    fputs("Pelto dansar visst i tanga!\n", PackLog);
    fclose(File);
    File = nullptr;
    EndProcess();
  }
  fgetc(File);
  fgetc(File);
  // A count cut off by the end of the file keeps the byte that was there;
  // every lookup then runs into the end at once.
  int low = fgetc(File);
  int high = fgetc(File);
  Count = uint16_t((low == EOF ? 0 : low) | (high == EOF ? 0 : high) << 8);
  fputs("qp::qp klar\n", PackLog);
}

qp::~qp() {
  if (File) fclose(File);
}

// Expands the stored form at path into temporary. Lengths that cannot be real
// (a stream longer than the file, an expanded length over kPackMaxExpanded)
// and a stream that does not expand whole leave the temporary file empty, so
// the signature check that follows refuses the pack; nothing of a bogus size
// is allocated and no byte that the stream did not yield is written.
void qp::Expand(const char* path, FILE* temporary) {
  fputs("de komprimerar\n", PackLog);
  fseek(temporary, 0, SEEK_SET);
  FILE* pack = fopen(path, "rb");
  if (!pack) {
    fclose(temporary);
    File = nullptr;
    EndProcess();
  }

  uint8_t header[8];
  uint32_t stored = 0, expanded = 0;
  bool believable = fread(header, 1, 8, pack) == 8;
  if (believable) {
    stored = Le32(header);
    expanded = Le32(header + 4);
    long remaining = RemainingBytes(pack);
    believable = remaining >= 0 && uint64_t(stored) <= uint64_t(remaining) &&
                 expanded <= kPackMaxExpanded;
  }

  // malloc(0) may answer null; one spare byte keeps a zero length ordinary.
  uint8_t* output = nullptr;
  uint8_t* input = nullptr;
  uLongf produced = 0;
  if (believable) {
    output = static_cast<uint8_t*>(malloc(size_t(expanded) + 1));
    input = static_cast<uint8_t*>(malloc(size_t(stored) + 1));
    if (output && input && fread(input, 1, stored, pack) == stored) {
      uLongf capacity = expanded;
      if (uncompress(output, &capacity, input, stored) == Z_OK) produced = capacity;
    }
  }

  fputs("skriver datan till tmpfile()\n", PackLog);
  if (produced > 0) fwrite(output, 1, produced, temporary);
  fputs("gjort\n", PackLog);
  fclose(pack);
  fseek(temporary, 0, SEEK_SET);
  fputs("klart\n", PackLog);
  free(input);
  free(output);
}

// Leaves File at the first entry, offset 43 of the inner pack.
void qp::Rewind() {
  fseek(File, 0, SEEK_SET);
  char line[41];
  if (!fgets(line, sizeof line, File)) return;
  fgetc(File);  // the two skipped bytes
  fgetc(File);
  fgetc(File);  // the count, known already
  fgetc(File);
}

int ReadName(char* buffer, FILE* stream) {
  // The end of the file and a 0xFF byte are one and the same to the reader.
  uint32_t stored = 0;
  int c = fgetc(stream);
  while (c != '\n' && c != 0 && c != EOF && c != 0xFF && stored < kPackMaxName) {
    buffer[stored++] = char(c);
    c = fgetc(stream);
  }
  // After 255 bytes the byte read behind them is gone too, whatever it is: a
  // 255-byte name with its line feed reads right, a longer one does not.
  buffer[stored] = 0;
  return (c == EOF || c == 0xFF) ? 3 : 1;
}

bool NameAnswers(const char* wanted, const char* stored) {
  size_t length = strlen(wanted);
  if (strlen(stored) < length) return false;
  for (size_t i = 0; i < length; i++) {
    // Signed 8-bit codes: 0x81 against 'A' is -192 apart, not 64.
    int difference = int(int8_t(stored[i])) - int(int8_t(wanted[i]));
    if (difference != 0 && difference != 32 && difference != -32 && difference != 64 &&
        difference != -64)
      return false;
  }
  return true;
}

int CompareNames(const char* string1, const char* string2) {
  fprintf(PackLog, "string1 = %s string2 =%s\n", string1, string2);
  return NameAnswers(string1, string2) ? 1 : -1;
}

int qp::ReadEntry(const char* string1, void* buffer, uint32_t capacity) {
  Rewind();
  // The wanted name is first compared with the empty name, then twice with
  // every name read; each comparison prints its line.
  char name[kPackMaxName + 1] = {};
  uint32_t i = 0;
  while (CompareNames(string1, name) != 1) {
    if (ReadName(name, File) == 3) return 0;
    i++;
    if (i > Count) return 0;
    if (CompareNames(string1, name) != 1) {
      // A size field cut off leaves the file at its end, where the next name
      // read stops the walk.
      uint32_t size = 0;
      if (ReadU32(File, &size)) SkipForward(File, size);
    }
  }

  uint32_t size = 0;
  if (!ReadU32(File, &size)) return 0;
  long remaining = RemainingBytes(File);
  if (size > capacity || size > uint32_t(INT32_MAX) || remaining < 0 ||
      uint64_t(size) > uint64_t(remaining))
    return 0;
  if (size > 0 && fread(buffer, 1, size, File) != size) return 0;
  LastSize = int32_t(size);
  return 1;
}
