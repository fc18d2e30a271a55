// Making and taking apart packs in memory: the inner pack (signature line,
// two skipped bytes, 16-bit count, entries), its stored form (two 32-bit
// lengths and one zlib stream), and the checks a packing tool makes so that
// the reader finds every entry it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackEntry {
  std::string name;
  std::vector<uint8_t> data;
};

// Lays out the inner pack. The count field is the number of entries, or
// countOverride when that is 0 or more (the reader never looks past the
// count). Names are written as they are, so tests can make odd ones.
std::vector<uint8_t> BuildInnerPack(const std::vector<PackEntry>& entries, int countOverride = -1);

// The stored form: compressed length, expanded length, then the inner pack
// as one zlib stream at level 9. Empty when zlib fails.
std::vector<uint8_t> CompressPack(const std::vector<uint8_t>& inner);

// Expands a stored form by the reader's rules: the stream must lie within the
// bytes, the expanded length must be at most kPackMaxExpanded and the stream
// must expand whole; a larger expanded length than needed is fine.
bool ExpandPack(const std::vector<uint8_t>& stored, std::vector<uint8_t>* inner);

// Reads back the counted entries of an inner pack. False when the signature
// differs, a name is empty, longer than 255 bytes or holds a NUL or 0xFF, or
// a field or an entry's data is cut off. Bytes behind the counted entries are
// not looked at, as the reader does not.
bool ListInnerPack(const std::vector<uint8_t>& inner, std::vector<PackEntry>* out);

// True for a name the reader reads back as written: 1 to 255 bytes with no
// line feed, NUL or 0xFF.
bool ValidEntryName(const std::string& name);

// The first entry that its own lookup would not reach because an earlier
// entry answers its name (a capitalised twin, or a longer name in front),
// or -1 when every entry is reachable. *shadowing gets that earlier entry.
int ShadowedEntry(const std::vector<PackEntry>& entries, int* shadowing = nullptr);
