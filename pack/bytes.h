// Little-endian bytes in memory: one bounds-checked reader with an error flag,
// and append helpers for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

inline void put_u8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }

inline void put_u16le(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

inline void put_u32le(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

inline void put_bytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), b, b + n);
}
