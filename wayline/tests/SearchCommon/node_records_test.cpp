// Node records of a tile's node block, written with the test map writer's
// number encoders.
#include <gtest/gtest.h>

#include "SearchSys/inc/Common/NodeRecords.h"
#include "support/mapwriter/MapWriter.h"

namespace {

using mapwriter::Bytes;

// The two origins differ, so a decoder that swaps column and row shows up in the positions.
const int32 kTileX = 1000, kTileY = 2000;

// The class goes in before the call because it decides how the record is read. The name and flags
// start out dirty so that a test can see decoding clear them. On success position moves to the end
// of the record.
TNodeAllData Decode(const Bytes& b, uint8 cls, uint32& position, TReadMapResult& result) {
  TNodeAllData n;
  n.nClass = cls;
  n.wszName[0] = u'x';
  n.nFlags = 9;
  result = TQ7DecodeNodeRecord(b.data(), uint32(b.size()), position, &n, kTileX, kTileY);
  return n;
}

TEST(NodeRecordsTest, PlaceRecordWithoutFirstValue) {
  Bytes b;
  // Bit 0 of each coordinate announces a value byte: 4 is x 2 with no first value, 5 is y 2 with
  // the second value, 200, following.
  mapwriter::PutShort(b, 4);
  mapwriter::PutShort(b, 5);
  mapwriter::PutU8(b, 200);
  mapwriter::PutCompactU(b, 7 << 2);
  mapwriter::PutShort(b, 9 << 1);
  mapwriter::PutU8(b, 0xAA);  // the next record
  uint32 pos = 0;
  TReadMapResult r;
  TNodeAllData n = Decode(b, 11, pos, r);
  ASSERT_EQ(kRME_OK, r);
  EXPECT_EQ(vec2i(kTileX + 2, kTileY + 2), n.ptPosition);
  EXPECT_EQ(n.ptPosition, n.ptLabel);
  // Without a first value, class 11 takes nValue1 from the second byte: 200 gives 6, which equals
  // 200 >> 5, and nValue2 stays 0.
  EXPECT_EQ(6, n.nValue1);
  EXPECT_EQ(0, n.nValue2);
  EXPECT_EQ(7u, n.dwMainRef);
  EXPECT_EQ(9u, n.dwAdminRef);
  EXPECT_EQ(0xFFFFFFFFu, n.arrExtraRefs[0]);
  EXPECT_EQ(0xFFFFFFFFu, n.dwNodeRef);
  EXPECT_EQ(0, n.wszName[0]);
  EXPECT_EQ(0, n.nFlags);
  EXPECT_EQ(b.size() - 1, pos);
  // The same bytes for an ordinary class keep both values and the whole admin field.
  pos = 0;
  n = Decode(b, 3, pos, r);
  EXPECT_EQ(0, n.nValue1);
  EXPECT_EQ(200, n.nValue2);
  EXPECT_EQ(18u, n.dwAdminRef);
}

TEST(NodeRecordsTest, ReferencesAndLabelOffsets) {
  struct Case {
    const char* what;
    uint8 cls;
    uint32 r;
    std::vector<uint32> extras;
    uint32 admin;
    // Bit 0 is the sign, with opposite senses on the two axes: (10 << 1) | 1 is +10 in x, but (4
    // << 1) | 1 is -4 in y. A dx of -1 writes neither code.
    int32 dx, dy;  // label offset codes (classes 11 and 12 with admin bit 0)
    uint32 main, extra0, extra1, adminRef;
    vec2i label;
  } cases[] = {
      {"two extras", 3, (40000 << 2) | 2, {5, 70000}, 12, -1, -1, 40000, 5, 70000, 12, {0, 0}},
      {"three extras: the admin field wins", 3, (8 << 2) | 3, {1, 2, 3}, 44, -1, -1, 8, 1, 2, 44, {0, 0}},
      {"class 14 reads no extras", 14, (8 << 2) | 2, {}, 6, -1, -1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 6, {0, 0}},
      {"label east and north", 12, 1 << 2, {}, (300 << 1) | 1, (10 << 1) | 1, (4 << 1) | 1, 1, 0xFFFFFFFFu,
       0xFFFFFFFFu, 300, {10, -4}},
      {"label west and south", 11, 1 << 2, {}, (300 << 1) | 1, 200 << 1, 3 << 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 300,
       {-200, 3}},
  };
  for (const Case& c : cases) {
    Bytes b;
    mapwriter::PutShort(b, (100 << 1) | 1);  // x 100, first value follows
    mapwriter::PutShort(b, 300 << 1);       // y 300, two bytes
    mapwriter::PutU8(b, 77);
    mapwriter::PutCompactU(b, c.r);
    // The low two bits of r give the number of extras. A third one must still be consumed to reach
    // the admin field, though only two are kept; class 14 announces two, yet none may be read.
    for (uint32 e : c.extras) mapwriter::PutCompactU(b, e);
    mapwriter::PutShort(b, uint16(c.admin));
    if (c.dx >= 0) {
      mapwriter::PutShort(b, uint16(c.dx));
      mapwriter::PutShort(b, uint16(c.dy));
    }
    uint32 pos = 0;
    TReadMapResult r;
    TNodeAllData n = Decode(b, c.cls, pos, r);
    ASSERT_EQ(kRME_OK, r) << c.what;
    EXPECT_EQ(b.size(), pos) << c.what;
    EXPECT_EQ(vec2i(kTileX + 100, kTileY + 300), n.ptPosition) << c.what;
    EXPECT_EQ(77, n.nValue1) << c.what;
    EXPECT_EQ(c.main, n.dwMainRef) << c.what;
    EXPECT_EQ(c.extra0, n.arrExtraRefs[0]) << c.what;
    EXPECT_EQ(c.extra1, n.arrExtraRefs[1]) << c.what;
    EXPECT_EQ(c.adminRef, n.dwAdminRef) << c.what;
    EXPECT_EQ(n.ptPosition + c.label, n.ptLabel) << c.what;
    // Every shorter block fails without moving the position.
    for (size_t cut = 0; cut < b.size(); ++cut) {
      // The whole record used up all its bytes, so each proper prefix, even the empty one, lacks
      // something.
      Bytes part(b.begin(), b.begin() + long(cut));
      uint32 p = 0;
      TNodeAllData m;
      m.nClass = c.cls;
      ASSERT_EQ(kRME_FAILED, TQ7DecodeNodeRecord(part.data(), uint32(part.size()), p, &m, 0, 0)) << c.what << cut;
      EXPECT_EQ(0u, p);
    }
  }
}

TEST(NodeRecordsTest, NoRecordOrPositionPastTheBlock) {
  Bytes b(4, 0);
  // One past the four-byte block: an unsigned size minus position would wrap to a huge remainder
  // here.
  uint32 pos = 5;
  TNodeAllData n;
  EXPECT_EQ(kRME_FAILED, TQ7DecodeNodeRecord(b.data(), 4, pos, &n, 0, 0));
  pos = 0;
  EXPECT_EQ(kRME_FAILED, TQ7DecodeNodeRecord(b.data(), 4, pos, nullptr, 0, 0));
}

}  // namespace
