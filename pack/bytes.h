// Little-endian bytes in memory: one bounds-checked reader with an error flag,
// and one writer that appends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Reads little-endian values from a byte range. A read that would pass the
// end reads nothing, answers 0 (or false), leaves pos where it was and sets
// error, which stays set; so a caller may read a whole record and look at
// error once.
struct ByteReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool error = false;

  ByteReader() = default;
  ByteReader(const uint8_t* d, size_t n) : data(d), size(n) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : data(v.data()), size(v.size()) {}

  // Bytes left behind pos.
  size_t left() const { return size - pos; }

  bool has(size_t n) {
    if (n <= left()) return true;
    error = true;
    return false;
  }

  uint8_t u8() { return has(1) ? data[pos++] : 0; }

  uint16_t u16le() {
    if (!has(2)) return 0;
    uint16_t v = uint16_t(data[pos] | data[pos + 1] << 8);
    pos += 2;
    return v;
  }

  uint32_t u32le() {
    if (!has(4)) return 0;
    uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                 uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return v;
  }

  // Copies n bytes to out.
  bool bytes(void* out, size_t n) {
    if (!has(n)) return false;
    if (n) memcpy(out, data + pos, n);
    pos += n;
    return true;
  }

  bool skip(size_t n) {
    if (!has(n)) return false;
    pos += n;
    return true;
  }
};

// Appends little-endian values to a growing byte vector. Each value is cut to
// its width: u8 keeps the low 8 bits of what it is given, u16le the low 16.
struct ByteWriter {
  std::vector<uint8_t> bytes;

  // Bytes written so far: the offset the next value lands at.
  size_t size() const { return bytes.size(); }

  void u8(unsigned v) { bytes.push_back(uint8_t(v)); }

  void u16le(unsigned v) {
    u8(v);
    u8(v >> 8);
  }

  void u32le(uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(v >> shift);
  }

  // Appends n bytes as they stand.
  void append(const void* data, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + n);
  }

  void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }

  // Text in a fixed field of width bytes: cut to width, padded with NUL bytes.
  void text(const std::string& s, size_t width) {
    const size_t n = s.size() < width ? s.size() : width;
    append(s.data(), n);
    zeros(width - n);
  }

  // Overwrites the 2 or 4 bytes at offset at, already written, with v.
  void patch16At(size_t at, unsigned v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
  }

  void patch32At(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
};
