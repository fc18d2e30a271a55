// The pack reader: opens a pack (plain, or stored compressed behind an 8-byte
// length header), checks its signature line and copies named entries into
// buffers that the caller provides. Diagnostic lines go to PackLog.
#pragma once

#include <cstdint>
#include <cstdio>

// The inner pack's first line: 38 characters and a line feed.
constexpr char kPackSignature[] = "pelto / rux dances in tanga at nights!\n";
constexpr uint32_t kPackSignatureBytes = 39;
// Signature line, two skipped bytes, the 16-bit entry count.
constexpr uint32_t kPackHeaderBytes = 43;
// Longest entry name the reader stores.
constexpr uint32_t kPackMaxName = 255;
// Largest expanded length the reader believes; the disk's pack is a few MB.
constexpr uint32_t kPackMaxExpanded = 64u << 20;

// Byte count of the entry read last; left alone by a failed read.
extern int32_t LastSize;

// Where the reader's diagnostic lines go (standard output in the program).
extern FILE* PackLog;

// How the reader ends the process (exit in the program) after a wrong
// signature or a pack it cannot open; it is called with -1, after PackLog
// has been flushed and the reader's own files closed. A replacement must not
// return: the fuzz harness puts one here that longjmps back into itself, so
// no object with a destructor is alive in the reader when it is called.
extern void (*PackExit)(int status);

// Makes the anonymous temporary file that holds the expanded pack (tmpfile in
// the program); answers null with errno set when it cannot.
extern FILE* (*PackTemporaryFile)();

class qp {
 public:
  // mode 1: the file is the inner pack; mode 2: expanded first into an
  // anonymous temporary file. Returns only with the pack open and its
  // signature right; otherwise the process ends with status -1. Other modes
  // end it too, without a line; a temporary file that cannot be made ends it
  // with one line that gives the system's reason.
  qp(const char* path, int mode);
  ~qp();
  qp(const qp&) = delete;
  qp& operator=(const qp&) = delete;

  // string1 has at least one character (the empty name answers at once).
  // Copies the first entry whose stored name answers string1 into buffer and
  // answers 1 (LastSize then holds its size); answers 0 when there is none, or
  // when the entry is larger than capacity or cut off by the end of the pack.
  // A refused entry leaves buffer and LastSize alone.
  int ReadEntry(const char* string1, void* buffer, uint32_t capacity);

  uint16_t Count = 0;
  FILE* File = nullptr;

 private:
  void Expand(const char* path, FILE* temporary);
  void Rewind();
};

// Reads a name up to a line feed or NUL (answers 1) or to the end of the file
// or a 0xFF byte (answers 3); stores at most 255 bytes and a NUL.
int ReadName(char* buffer, FILE* stream);
// 1 when string2 begins with string1 under the loose rule (codes equal or 32
// or 64 apart), -1 otherwise. Prints one diagnostic line.
int CompareNames(const char* string1, const char* string2);
// The rule of CompareNames without its line: true when a lookup of wanted is
// answered by an entry stored as stored.
bool NameAnswers(const char* wanted, const char* stored);
