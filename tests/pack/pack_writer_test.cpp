// The byte reader, pack building, expansion and the checks of the packing
// tool.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "pack/bytes.h"
#include "pack/pack_writer.h"
#include "pack/qp.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Turns text into bytes without a terminator, so expected packs can be written as string literals.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Three reads take 1 + 2 + 4 = 7 of the nine bytes, which leaves two. Those two are too few for
// the next u32le but enough for a two-byte read.
TEST(ByteReader, ReadsLittleEndianAndStopsAtTheEnd) {
  const Bytes data = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  ByteReader r(data);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.u16le(), 0x1234);
  EXPECT_EQ(r.u32le(), 0x12345678u);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.left(), 2u);

  // A read past the end reads nothing and leaves pos; the flag stays set.
  EXPECT_EQ(r.u32le(), 0u);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.pos, 7u);
  uint8_t two[2];
  // An earlier failure does not block a read that fits. A caller may therefore run several reads
  // and check error once at the end, since a later success does not clear it.
  EXPECT_TRUE(r.bytes(two, 2));
  EXPECT_EQ(two[0], 0xAA);
  EXPECT_EQ(two[1], 0xBB);
  EXPECT_TRUE(r.error);

  const struct {
    size_t size;
    bool skipOk, u16Ok;
  } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}};
  // Skipping to exactly the end succeeds, even by 0 in an empty buffer, while one byte more fails.
  // A u16 needs both of its bytes: size 1 sets the flag, size 2 does not.
  for (const auto& c : cases) {
    ByteReader s(data.data(), c.size);
    EXPECT_EQ(s.skip(c.size), c.skipOk);
    EXPECT_FALSE(s.skip(1));
    ByteReader t(data.data(), c.size);
    t.u16le();
    EXPECT_EQ(!t.error, c.u16Ok) << c.size;
  }
}

TEST(ByteWriter, PutsLittleEndian) {
  ByteWriter out;
  out.u8(0x7F);
  out.u16le(0xBEEF);
  out.u32le(0x01020304);
  out.append("ok", 2);
  EXPECT_EQ(out.bytes, (Bytes{0x7F, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 'o', 'k'}));

  // Values wider than their field keep their low bytes.
  ByteWriter cut;
  cut.u8(0x1234);
  cut.u16le(0xABCDEF);
  EXPECT_EQ(cut.bytes, (Bytes{0x34, 0xEF, 0xCD}));
}

// The fixed fields take 5 + 2 + 2 = 9 bytes, so offset 7 is the pair of zeros and offset 9 the u32
// placeholder. Patching overwrites in place, low byte first, and the result stays at 13 bytes.
TEST(ByteWriter, FixedFieldsAndPatches) {
  ByteWriter out;
  out.text("abc", 5);     // padded
  out.text("abcdef", 2);  // cut
  out.zeros(2);
  EXPECT_EQ(out.size(), 9u);
  out.u32le(0);
  out.patch16At(7, 0x1234);
  out.patch32At(9, 0xA1B2C3D4);
  EXPECT_EQ(out.bytes, (Bytes{'a', 'b', 'c', 0, 0, 'a', 'b', 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1}));
}

// Spells out the inner pack by hand: a 39-byte signature line, two skipped bytes, a 16-bit count,
// then for each entry its name, a line feed, a 32-bit size and the data. A CR at the end of a name
// is stored as part of it.
TEST(PackBuild, InnerPackLayout) {
  Bytes expected = B("pelto / rux dances in tanga at nights!\n");
  expected.insert(expected.end(), {0, 0, 2, 0});
  for (uint8_t b : B("a\n")) expected.push_back(b);
  expected.insert(expected.end(), {3, 0, 0, 0, 'x', 'y', 'z'});
  for (uint8_t b : B("Bc\r\n")) expected.push_back(b);
  expected.insert(expected.end(), {0, 0, 0, 0});
  EXPECT_EQ(BuildInnerPack({{"a", B("xyz")}, {"Bc\r", {}}}), expected);

  // A given count replaces the real number of entries. It sits at offsets 41 and 42, behind the 39
  // signature bytes and the two skipped ones.
  Bytes overridden = BuildInnerPack({{"a", B("xyz")}}, 0x1234);
  EXPECT_EQ(overridden[41], 0x34);
  EXPECT_EQ(overridden[42], 0x12);
}

// The stored form is two 32-bit lengths, compressed then expanded, followed by a zlib stream. The
// first length leaves out the eight header bytes.
TEST(PackBuild, StoredFormRoundTrip) {
  const Bytes inner = BuildInnerPack({{"font2.raw", Bytes(4428, 7)}, {"ab_1.xm", B("module")}});
  const Bytes stored = CompressPack(inner);
  ByteReader r(stored);
  const uint32_t c = r.u32le();
  EXPECT_EQ(c, stored.size() - 8);
  EXPECT_EQ(r.u32le(), inner.size());
  EXPECT_EQ(stored[8], 0x78);  // zlib header: deflate, 32 KiB window

  Bytes plain(inner.size());
  // uncompress reads this as the room available and overwrites it with the size produced. Calling
  // zlib directly checks the stream without relying on ExpandPack.
  uLongf produced = uLongf(plain.size());
  ASSERT_EQ(uncompress(plain.data(), &produced, stored.data() + 8, c), Z_OK);
  EXPECT_EQ(plain, inner);

  Bytes expanded;
  ASSERT_TRUE(ExpandPack(stored, &expanded));
  EXPECT_EQ(expanded, inner);
}

TEST(PackBuild, ExpandRefusesWhatTheReaderRefuses) {
  const Bytes inner = BuildInnerPack({{"a", B("some bytes to squeeze")}});
  const Bytes stored = CompressPack(inner);
  // Copies the stored pack and rewrites both lengths low byte first, leaving the stream alone.
  // With c = 0x1234 bytes 0 to 3 become 34 12 00 00.
  auto withLengths = [&](uint32_t c, uint32_t e) {
    Bytes s = stored;
    for (int i = 0; i < 4; i++) s[size_t(i)] = uint8_t(c >> (8 * i)), s[size_t(4 + i)] = uint8_t(e >> (8 * i));
    return s;
  };
  const uint32_t c = uint32_t(stored.size() - 8), e = uint32_t(inner.size());
  Bytes damaged = stored;
  // The last byte belongs to the Adler-32 checksum that ends a zlib stream, so the data still
  // inflates and the check alone fails.
  damaged.back() ^= 1;
  const struct {
    const char* what;
    Bytes bytes;
    bool ok;
  } cases[] = {
      {"as built", stored, true},
      {"expanded length larger", withLengths(c, e + 100), true},
      {"expanded length smaller", withLengths(c, e - 1), false},
      {"expanded length over 64 MiB", withLengths(c, kPackMaxExpanded + 1), false},
      {"stream beyond the bytes", withLengths(c + 1, e), false},
      {"header cut", Bytes(stored.begin(), stored.begin() + 7), false},
      {"checksum damaged", damaged, false},
  };
  for (const auto& k : cases) {
    // The three marker bytes show that a refused pack leaves the output as it was, while a good
    // one replaces it instead of appending.
    Bytes out = {1, 2, 3};
    EXPECT_EQ(ExpandPack(k.bytes, &out), k.ok) << k.what;
    EXPECT_EQ(out, k.ok ? inner : Bytes({1, 2, 3})) << k.what;
  }
}

// Covers the edges a listing has to keep: empty data, a name of the full 255 bytes, and a name
// ending in CR.
TEST(PackBuild, ListReadsBackWhatWasBuilt) {
  const std::vector<PackEntry> entries = {
      {"font2.raw", Bytes(4428, 1)}, {"EMPTY", {}}, {std::string(255, 'n'), B("long")}, {"cr\r", B("r")}};
  std::vector<PackEntry> listed;
  ASSERT_TRUE(ListInnerPack(BuildInnerPack(entries), &listed));
  ASSERT_EQ(listed.size(), entries.size());
  for (size_t k = 0; k < entries.size(); k++) {
    EXPECT_EQ(listed[k].name, entries[k].name);
    EXPECT_EQ(listed[k].data, entries[k].data);
  }

  // The count decides, and bytes behind the counted entries are not looked at.
  Bytes hidden = BuildInnerPack(entries, 1);
  hidden.push_back(0xFF);
  ASSERT_TRUE(ListInnerPack(hidden, &listed));
  // The vector still held four entries from the listing above, so a size of 1 also shows that old
  // contents are dropped.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "font2.raw");
}

TEST(PackBuild, ListRefusesMalformedPacks) {
  // The last entry has no data, so the longest cut removes the final byte of its size field.
  const Bytes good = BuildInnerPack({{"ab", B("xyz")}, {"c", B("")}});
  std::vector<PackEntry> listed;
  // Cut anywhere before the last byte: signature, skipped bytes, count,
  // name, size field, data.
  for (size_t cut = 0; cut < good.size(); cut++)
    EXPECT_FALSE(ListInnerPack(Bytes(good.begin(), good.begin() + long(cut)), &listed)) << cut;

  // Puts a CR where the exclamation mark was and keeps the line feed, so the signature line has
  // its usual length but the wrong text.
  Bytes cr = good;
  cr[37] = '\r';
  cr[38] = '\n';
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"signature with CR", cr},
      {"empty name", BuildInnerPack({{"", B("x")}})},
      {"256-byte name", BuildInnerPack({{std::string(256, 'n'), B("x")}})},
      {"NUL in a name", BuildInnerPack({{std::string("a\0b", 3), B("x")}})},
      {"0xFF in a name", BuildInnerPack({{"a\xff", B("x")}})},
      {"count beyond the entries", BuildInnerPack({{"a", B("x")}}, 2)},
  };
  for (const auto& c : cases) EXPECT_FALSE(ListInnerPack(c.bytes, &listed)) << c.what;
}

TEST(PackBuild, EntryNamesAndShadowing) {
  const struct {
    std::string name;
    bool valid;
  } names[] = {{"a", true},
               {"font2.raw", true},
               {std::string(255, 'x'), true},
               {"", false},
               {std::string(256, 'x'), false},
               {"a\nb", false},
               {std::string("a\0b", 3), false},
               {"a\xff", false}};
  for (const auto& n : names) EXPECT_EQ(ValidEntryName(n.name), n.valid) << n.name.size();

  // The first number is the entry that cannot be reached by its own name, the second the earlier
  // entry that answers for it. In the last pack "font2Nraw" at 0 answers a lookup of "font2.raw"
  // at 2, because '.' and 'N' are 32 apart.
  const struct {
    std::vector<std::string> names;
    int shadowed, shadowing;
  } packs[] = {
      {{"font2.raw", "mask.raw", "logo.tga", "ab_1.xm"}, -1, -1},
      {{"font2.raw", "font2.raw.bak"}, -1, -1},  // the longer one behind is found
      {{"font2.raw.bak", "font2.raw"}, 1, 0},
      {{"a", "LOGO.TGA", "logo.tga"}, 2, 1},
      {{"font2Nraw", "x", "font2.raw"}, 2, 0},
  };
  for (const auto& p : packs) {
    std::vector<PackEntry> entries;
    for (const std::string& n : p.names) entries.push_back({n, {}});
    // Starts at -1 because the packs without shadowing expect -1 here too.
    int shadowing = -1;
    EXPECT_EQ(ShadowedEntry(entries, &shadowing), p.shadowed) << p.names[0];
    EXPECT_EQ(shadowing, p.shadowing);
  }
}

}  // namespace
