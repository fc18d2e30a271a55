// Reading fields of a written file in tests: a little-endian field of n bytes
// at an offset (a read past the end fails the test) and a run of text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pack/bytes.h"

inline uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  ByteReader r(b);
  r.skip(at);
  const uint32_t v = n == 1 ? r.u8() : n == 2 ? r.u16le() : r.u32le();
  if (r.error) {
    ADD_FAILURE() << "read of " << n << " bytes at " << at << " past " << b.size();
  }
  return v;
}

inline std::string Text(const std::vector<uint8_t>& b, size_t at, size_t n) {
  if (at + n > b.size()) return "<past the end>";
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}
