// Pack building and the read-back checks of the packing tool.
#include "pack/pack_writer.h"

#include <cstring>

#include <zlib.h>

#include "pack/bytes.h"
#include "pack/qp.h"

std::vector<uint8_t> BuildInnerPack(const std::vector<PackEntry>& entries, int countOverride) {
  ByteWriter out;
  out.append(kPackSignature, kPackSignatureBytes);
  out.u16le(0);  // the two bytes the reader skips
  out.u16le(unsigned(countOverride >= 0 ? countOverride : int(entries.size())));
  // An entry named "a" with 3 data bytes takes 1 + 1 + 4 + 3 = 9 bytes.
  for (const PackEntry& e : entries) {
    out.append(e.name.data(), e.name.size());
    out.u8('\n');
    out.u32le(uint32_t(e.data.size()));
    out.append(e.data.data(), e.data.size());
  }
  return out.bytes;
}

std::vector<uint8_t> CompressPack(const std::vector<uint8_t>& inner) {
  // compressBound gives the worst case; compress2 then lowers streamBytes to the length really
  // used, and only that much is stored.
  uLongf streamBytes = compressBound(uLong(inner.size()));
  std::vector<uint8_t> stream(streamBytes);
  if (compress2(stream.data(), &streamBytes, inner.data(), uLong(inner.size()), 9) != Z_OK)
    return {};
  ByteWriter out;
  out.u32le(uint32_t(streamBytes));
  out.u32le(uint32_t(inner.size()));
  out.append(stream.data(), streamBytes);
  return out.bytes;
}

bool ExpandPack(const std::vector<uint8_t>& stored, std::vector<uint8_t>* inner) {
  ByteReader r(stored);
  uint32_t streamBytes = r.u32le();
  uint32_t expanded = r.u32le();
  // Both lengths are checked before anything is allocated. left() no longer counts the 8 header
  // bytes, so a 20-byte pack may declare a stream of at most 12.
  if (r.error || streamBytes > r.left() || expanded > kPackMaxExpanded) return false;
  // One spare byte so that a zero expanded length still has a buffer.
  std::vector<uint8_t> out(size_t(expanded) + 1);
  // The spare byte is not offered to zlib: a stream that yields more than the declared length
  // fails.
  uLongf produced = expanded;
  if (uncompress(out.data(), &produced, stored.data() + r.pos, streamBytes) != Z_OK) return false;
  out.resize(produced);
  *inner = std::move(out);
  return true;
}

bool ValidEntryName(const std::string& name) {
  if (name.empty() || name.size() > kPackMaxName) return false;
  // The unsigned type matters: as a signed char, 0xFF would be -1 and pass the test. Each byte
  // refused here would end the name early in ReadName.
  for (unsigned char c : name)
    if (c == '\n' || c == 0 || c == 0xFF) return false;
  return true;
}

bool ListInnerPack(const std::vector<uint8_t>& inner, std::vector<PackEntry>* out) {
  ByteReader r(inner);
  char signature[kPackSignatureBytes];
  if (!r.bytes(signature, sizeof signature) || memcmp(signature, kPackSignature, sizeof signature))
    return false;
  r.skip(2);
  uint16_t count = r.u16le();
  // The error flag stays set, so this one test covers the skip as well as the count.
  if (r.error) return false;

  std::vector<PackEntry> entries;
  for (uint32_t i = 0; i < count; i++) {
    PackEntry e;
    // At the end of the data u8 answers 0, so only the error flag tells a cut-off name from a NUL,
    // which ValidEntryName refuses.
    for (uint8_t c = r.u8(); !r.error && c != '\n'; c = r.u8()) e.name.push_back(char(c));
    if (r.error || !ValidEntryName(e.name)) return false;
    uint32_t size = r.u32le();
    // This must come before the copy, whose iterators would otherwise pass the end of inner; data
    // that ends exactly there is accepted.
    if (r.error || size > r.left()) return false;
    e.data.assign(inner.begin() + long(r.pos), inner.begin() + long(r.pos + size));
    r.skip(size);
    entries.push_back(std::move(e));
  }
  *out = std::move(entries);
  return true;
}

// The later name is the wanted one, the earlier the stored one. With "ab_1.xm.old" before
// "ab_1.xm" the answer is 1 and *shadowing 0; in the other order it is -1 and *shadowing stays
// untouched.
int ShadowedEntry(const std::vector<PackEntry>& entries, int* shadowing) {
  for (size_t k = 0; k < entries.size(); k++)
    for (size_t j = 0; j < k; j++)
      if (NameAnswers(entries[k].name.c_str(), entries[j].name.c_str())) {
        if (shadowing) *shadowing = int(j);
        return int(k);
      }
  return -1;
}
