// Number and record codecs of the tile sections against the writer's own
// encoders, link names, house numbers and node texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/LinkRecord.h"
#include "Engine/MapRes/NodTileData.h"
#include "MapWriter.h"
#include "Platform/BlockAlloc.h"
#include "platform_fixture.h"

using namespace mapwriter;

// The arena is made after the platform has been set up and released before it is torn down, so it
// lives only while the platform does. Each test starts with a new one, and LinkNames passes it to
// the parser for the name list.
class LinkCodecTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    arena.reset(new tq7PBlockAlloc(uint8(0)));
  }
  void TearDown() override {
    arena.reset();
    PlatformTest::TearDown();
  }
  std::unique_ptr<tq7PBlockAlloc> arena;
};

// The unsigned values stand on both sides of 2^6, 2^14 and 2^22 and end at 2^30 - 1; the signed
// ones do the same around 2^5, 2^13 and 2^21 in both directions. A mistake in choosing the width
// of a compact number shows up at these steps.
TEST_F(LinkCodecTest, NumbersReadBackWhatTheWriterWrote) {
  const uint32_t unsignedValues[] = {0, 1, 63, 64, 16383, 16384, (1u << 22) - 1, 1u << 22, (1u << 30) - 1};
  const int32_t signedValues[] = {0, -1, 31, -32, 32, -33, 8191, -8192, 8192, (1 << 21) - 1, -(1 << 21), 1 << 21,
                                  (1 << 29) - 1, -(1 << 29)};
  Bytes b;
  for (uint32_t v : unsignedValues) {
    PutCompactU(b, v);
    PutVarint(b, v);
  }
  for (int32_t v : signedValues) PutCompactS(b, v);
  for (uint16_t v : {0, 1, 127, 128, 32767}) PutShort(b, v);
  TQ7MapBytes in(b.data(), uint32(b.size()));
  // The buffer has no marks between numbers, so they must be read in the order and with the codecs
  // they were written with. One wrong length would shift all that follow, and Left() would not end
  // at 0.
  for (uint32_t v : unsignedValues) {
    EXPECT_EQ(v, in.Compact());
    EXPECT_EQ(v, in.Varint());
  }
  for (int32_t v : signedValues) EXPECT_EQ(v, in.CompactS());
  for (uint32_t v : {0u, 1u, 127u, 128u, 32767u}) EXPECT_EQ(v, in.Short());
  EXPECT_TRUE(in.ok);
  EXPECT_EQ(0u, in.Left());
  // signed short numbers: one byte -64..63, two bytes beyond
  const uint8 s[] = {0x7E, 0x80, 0x01, 0x80};
  TQ7MapBytes ss(s, sizeof s);
  // Bit 0 tells one byte from two, and the rest is a signed number shifted down by one. 0x7E gives
  // 63, 0x80 gives -64, and 0x01 0x80 is 0x8001 read low byte first, which gives -16384.
  EXPECT_EQ(63, ss.SignedShort());
  EXPECT_EQ(-64, ss.SignedShort());
  EXPECT_EQ(-16384, ss.SignedShort());
  // nothing is read past the end: a 4-byte compact number cut to 3 bytes
  const uint8 cut[] = {0x03, 0x00, 0x00};
  TQ7MapBytes c(cut, sizeof cut);
  EXPECT_EQ(0u, c.Compact());
  // A failed read returns 0, which is also a valid number, so only ok tells the two apart.
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(0u, c.U8());
  // a varint of six groups is refused
  const uint8 v6[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  TQ7MapBytes v(v6, sizeof v6);
  // Five groups of seven bits already cover 32 bits, so a sixth can't belong to a valid number.
  v.Varint();
  EXPECT_FALSE(v.ok);
}

TEST_F(LinkCodecTest, RecordHeads) {
  struct Case {
    Bytes bytes;
    uint8 scheme;
    uint16 endA, endB;
    uint8 selector;
    bool master;
  } cases[] = {
      // short head: scheme 3 (1 + 1), master, explicit attributes
      {{0x86, 0x30, 0x01, 0x04}, 3, 1, 1, 0, true},
      // scheme 1: one link at end A, two at end B
      {{0x02, 0x00, 0x00, 0x00}, 1, 1, 2, 0, false},
      // long head: end B 15 + 5 (extension first), end A 3
      {[] {
         Bytes b = LinkHeaderLong(15 + 5, 3, 0);
         b.push_back(0x00);
         b.push_back(0x00);
         b.push_back(0x00);
         return b;
       }(),
       8, 3, 20, 0, false},
  };
  for (auto& c : cases) {
    TQ7MapBytes in(c.bytes.data(), uint32(c.bytes.size()));
    TQ7LinkCodec::TLinkRecordHead h;
    ASSERT_TRUE(TQ7LinkCodec::ReadHead(in, nullptr, h));
    EXPECT_EQ(c.scheme, h.scheme);
    EXPECT_EQ(c.endA, h.endA);
    EXPECT_EQ(c.endB, h.endB);
    EXPECT_EQ(c.master, h.master);
    EXPECT_EQ(0u, in.Left());
  }
  // Read low byte first, C7 03 is 0x03C7. Bits 1 to 4 hold 3 for end A, and bits 6 to 9 hold 15,
  // the most they can; the third byte adds 5 to make 20 for end B.
  EXPECT_EQ((Bytes{0xC7, 0x03, 0x05}), LinkHeaderLong(15 + 5, 3, 0));
  // the turn nibbles count both ends of two or more links, by direction
  TQ7LinkCodec::TLinkRecordHead h;
  // With ends of 2 and 3 links, attributes 0 counts both ends, 1 leaves only end A's 2 and 2
  // leaves only end B's 3.
  h.endA = 2;
  h.endB = 3;
  h.attributes = 0;
  EXPECT_EQ(5u, TQ7LinkCodec::TransitionCount(h));
  h.attributes = 1;
  EXPECT_EQ(2u, TQ7LinkCodec::TransitionCount(h));
  h.attributes = 2;
  EXPECT_EQ(3u, TQ7LinkCodec::TransitionCount(h));
}

TEST_F(LinkCodecTest, AddressRecordsOfEveryForm) {
  // A side is given as base, span, scheme, descending and format. Scheme 1 turns n into 2n + 1,
  // scheme 2 into 2n, and scheme 3 keeps it: odd runs from 2 * 0 + 1 = 1 to 2 * 19 + 1 = 39, even
  // from 2 to 40. A descending side swaps its ends, so down reads 7 to 2. In the expected values
  // -1 stands for a side or format that is absent.
  AddressSide odd{0, 19, 1, false, -1}, even{1, 19, 2, false, -1}, down{2, 5, 3, true, 7};
  struct Case {
    Bytes bytes;
    int32 first[2], last[2], format[2];
  } cases[] = {
      {AddressFormB(odd, even, false, false, false), {1, 2}, {39, 40}, {-1, -1}},
      {AddressFormB(AddressSide{2, 3, 1, true, -1}, AddressSide{1, 4, 2, false, 9}, false, true, true),
       {11, 2},
       {5, 10},
       {0, 9}},
      {AddressFormA(down, true, kAddrTagged), {7, -1}, {2, -1}, {7, -1}},
      {AddressFormA(AddressSide{3, 2, 2, false, -1}, false, kAddrNibble), {-1, 6}, {-1, 10}, {-1, -1}},
      {AddressFormA(AddressSide{3, 200, 1, false, -1}, true, kAddrBytes), {-1, -1}, {-1, -1}, {-1, -1}},
      // long form: bases as u16, spans as nibbles, side 2 descending, all numbers
      {{0x03 | 0x04 | 0x30, 0x02 | 0x04 | 0x30, 0x0A, 0x00, 0x14, 0x00, 0x23}, {21, 23}, {25, 20}, {-1, -1}},
  };
  // the one-side byte layout: side 1 odd, 3 .. 203
  cases[4].first[0] = 7;
  cases[4].last[0] = 407;
  for (auto& c : cases) {
    // In the hand-written long form the bases are 10 and 20 and the span byte 0x23 gives side 1
    // the high nibble, 2, and side 2 the low one, 3. Side 1 is odd: 2 * 10 + 1 = 21 to 2 * 12 + 1
    // = 25. Side 2 descends through all numbers from 23 to 20.
    TQ7MapBytes in(c.bytes.data(), uint32(c.bytes.size()));
    TQ7LinkCodec::TLinkAddress a;
    ASSERT_TRUE(TQ7LinkCodec::ReadAddress(in, &a));
    EXPECT_EQ(0u, in.Left());
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(c.first[s], a.first[s]) << s;
      EXPECT_EQ(c.last[s], a.last[s]) << s;
      EXPECT_EQ(c.format[s], a.format[s]) << s;
    }
  }
  // the writer's own view of a side agrees
  auto numbers = AddressNumbers(odd);
  EXPECT_EQ(1u, numbers.first);
  EXPECT_EQ(39u, numbers.second);
  // cut records fail
  Bytes b = AddressFormB(odd, even, false, false, false);
  b.pop_back();
  TQ7MapBytes in(b.data(), uint32(b.size()));
  // The null output shows that a record can be read just to step over it; the missing byte is
  // still noticed.
  EXPECT_FALSE(TQ7LinkCodec::ReadAddress(in, nullptr));
}

TEST_F(LinkCodecTest, LongSymbolsAndNameNumbers) {
  // symbols 0x0002 (1 << 1), 0x0001 | ..., the high part
  std::map<uint16_t, uint32_t> w{{2, 1}, {0x7FFF, 1}, {0x7FF, 1}, {0x800, 1}, {0, 1}, {1, 1}};
  // The table must contain each symbol the cases encode. The weights are all equal, as only the
  // symbol values matter here.
  HuffTable table(w);
  Bytes t = table.Serialize();
  CHuffman h;
  const uint8* p = t.data();
  ASSERT_TRUE(h.Load(p, t.data() + t.size()));
  struct Case {
    std::vector<uint16_t> symbols;
    bool named, ok, tooLarge;
    int64 name;
    uint32 admin;
    int32 tree;
  } cases[] = {
      // a long symbol with bit 0 clear is one symbol: name 1, admin 0
      {{2, 0}, true, true, false, 1, 0, -1},
      // 0x1FFFFFF = (0x3FFF << 1 | 1), 0x7FF
      {{0x7FFF, 0x7FF, 0}, true, true, false, 0x1FFFFFF, 0, -1},
      // 0x2000000 = (0 << 1 | 1), 0x800
      {{1, 0x800, 0}, true, false, true, 0x2000000, 0, -1},
      // an odd admin number (1) carries one more symbol (2)
      {{2, 2}, false, true, false, -1, 1, 2},
  };
  for (auto& c : cases) {
    BitWriter bw;
    for (uint16_t s : c.symbols) table.Encode(bw, s);
    TQ7SymbolStream s(&h, bw.Data().data(), uint32(bw.Data().size()));
    TQ7LinkCodec::TLinkNames n;
    // Bit 0 of a symbol says that another follows with the high part, from bit 14 up. 0x7FFF and
    // 0x7FF give 0x3FFF + (0x7FF << 14) = 0x1FFFFFF, the largest name accepted here; 1 and 0x800
    // give 0x2000000, which fails but is still reported. An unnamed link has no name symbol, so
    // its first symbol is already the admin number.
    EXPECT_EQ(c.ok, TQ7LinkCodec::ReadNames(s, c.named, n));
    EXPECT_EQ(c.tooLarge, n.nameTooLarge);
    EXPECT_EQ(c.name, n.nameNumber);
    if (c.ok) {
      // Comparing bits rather than bytes catches a reader that takes too many or too few within
      // the last, partly filled byte.
      EXPECT_EQ(bw.BitCount(), s.bits.pos);
      EXPECT_EQ(c.admin, n.adminNumber);
      EXPECT_EQ(c.tree, n.treeValue);
    }
  }
}

// The digit before a name is its type, with 0 read as -1, and commas or tabs separate names.
// Cutting keeps what follows the first hyphen up to the next hyphen or space, so A-7-X becomes 7,
// while M5 has no hyphen and stays whole. Empty pieces between tabs make no entry.
TEST_F(LinkCodecTest, LinkNames) {
  struct Case {
    std::u16string text;
    bool cut;
    std::vector<std::pair<int32, std::u16string>> names;
  } cases[] = {
      {u"", false, {}},
      {u"0Main Street", false, {{-1, u"Main Street"}}},
      {u"0Ring Road,2B42", false, {{-1, u"Ring Road"}, {2, u"B42"}}},
      {u"1A-7-X\t2B-40 North", true, {{1, u"7"}, {2, u"40"}}},
      {u"1A-7-X", false, {{1, u"A-7-X"}}},
      {u"3M5", true, {{3, u"M5"}}},
      {u"\t\t#Hash\t", false, {{-1, u"Hash"}}},
      {u"\x07" u"0XHigh Street", false, {{-1, u"High Street"}}},
  };
  for (auto& c : cases) {
    TLinkNameList list;
    ASSERT_TRUE(CLink::ParseNames(c.text.c_str(), c.cut, arena.get(), list));
    ASSERT_EQ(c.names.size(), list.count) << std::string(c.text.begin(), c.text.end());
    for (uint32 i = 0; i < list.count; ++i) {
      EXPECT_EQ(c.names[i].first, list.items[i].type);
      EXPECT_EQ(c.names[i].second, std::u16string(list.items[i].text));
    }
  }
  EXPECT_EQ(0, log->Count("Assert - "));
}

TEST_F(LinkCodecTest, HouseNumberRanges) {
  TQ7LinkCodec::TLinkAddress all;
  all.first[0] = 1;
  all.last[0] = 4;
  all.scheme[0] = 3;
  TQ7LinkCodec::TLinkAddress down = all;
  down.first[0] = 4;
  down.last[0] = 1;
  TQ7LinkCodec::TLinkAddress odd;
  odd.first[0] = 1;
  odd.last[0] = 9;
  odd.scheme[0] = 1;
  struct Case {
    const TQ7LinkCodec::TLinkAddress* a;
    int32 side, p, number;
  } cases[] = {
      {&all, 1, 70, 3}, {&down, 1, 70, 1}, {&all, 1, 25, 1},  {&all, 1, 100, 4}, {&all, 1, 0, 1},
      {&odd, 1, 16, 1}, {&odd, 1, 33, 3},  {&odd, 1, 49, 5},  {&odd, 1, 66, 7},  {&odd, 1, 83, 9},
      {&odd, 1, 100, 9}, {&odd, 2, 50, -1}, {&odd, 0, 50, -1},
  };
  // For the sides with all numbers, p is the percentage of the way from first to last, rounded
  // down: 70 gives 1 + 2.1 = 3.1, so 3, and on the descending side 4 - 2.1 = 1.9, so 1. Results on
  // the odd side stay odd. A side without numbers, or side 0, gives -1.
  for (auto& c : cases) EXPECT_EQ(c.number, CLink::PickHouseNumber(*c.a, c.side, c.p)) << c.p;
}

TEST_F(LinkCodecTest, LinkPointsAndExtremes) {
  CLink l;
  ASSERT_TRUE(l.SetMidVerticesBuffer(4));
  EXPECT_TRUE(l.m_flags & kLF_OwnsPoints);
  vec2i pts[4] = {vec2i(5, 5), vec2i(1, 9), vec2i(7, 2), vec2i(1, 2)};
  for (int i = 0; i < 4; ++i) l.GetPoints()[i] = pts[i];
  // Create works out the extremes from the points, so they must be in the buffer before it is
  // called.
  ASSERT_TRUE(l.Create(77, 4));
  EXPECT_EQ(77, l.m_recordPosition);
  // smallest x: point 1 (first wins), smallest y: point 2, largest x: point 2, largest y: point 1
  EXPECT_EQ(2, l.m_extremes[0]);
  // The extremes index the coordinates laid out as x, y, x, y: twice the point number, plus 1 for
  // y. Point 2 has the smallest y, so 2 * 2 + 1 = 5; point 3 has the same y but comes later.
  EXPECT_EQ(5, l.m_extremes[1]);
  EXPECT_EQ(4, l.m_extremes[2]);
  EXPECT_EQ(3, l.m_extremes[3]);
  recti box = l.GetBoundingBox();
  EXPECT_EQ(recti(1, 2, 7, 9), box);
  // Five points don't fit the buffer of four. The refusal leaves the link usable, and the checks
  // below still see its four points.
  EXPECT_FALSE(l.Create(1, 5));
  EXPECT_EQ(1, log->Count("CLink::Create(): Invalid points buffer!"));
  EXPECT_EQ(0, l.GetForwardPos(-1));
  EXPECT_FALSE(l.CanGetForwardPos(3));
  EXPECT_TRUE(l.CanGetForwardPos(2));
  EXPECT_EQ(vec2i(-6, 0), l.GetForwardVector(2));
  // equal points keep 0, 1, 0, 1
  CLink same;
  same.SetMidVerticesBuffer(3);
  same.Create(1, 3);
  EXPECT_EQ(0, same.m_extremes[0]);
  EXPECT_EQ(1, same.m_extremes[1]);
  EXPECT_EQ(0, same.m_extremes[2]);
  EXPECT_EQ(1, same.m_extremes[3]);
  CLink one;
  one.SetMidVerticesBuffer(1);
  one.Create(1, 1);
  EXPECT_FALSE(one.CanGetForwardPos(0));
  vec2i foot;
  int32 seg = -1;
  // One point makes no segment, so the largest int32 comes back in place of a distance.
  EXPECT_EQ(0x7fffffff, one.NearestPoint(vec2i(0, 0), false, foot, seg));
  // nearest point in camera units
  int32 d = l.NearestPoint(vec2i(7 * 32, 4 * 32), true, foot, seg);
  // The query is map point (7, 4) times 32. Segment 1, from (1, 9) to (7, 2), passes about 1.3 map
  // units away, nearer than segment 2 at 2 units.
  EXPECT_EQ(1, seg);
  EXPECT_LT(d, 3 * 32);
}

TEST_F(LinkCodecTest, NodeNamesForLabels) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"Main Street (north)", u"Main Street"},
      {u"Baker Street, London", u"Baker Street"},
      {u"Plain", u"Plain"},
      {u"\u4E2D\u6587 \u540D", u"\u4E2D\u6587"},
      {u"\u05D0\u05D1 ( \u05D2\u05D3", u"\u05D2\u05D3"},
  };
  for (auto& c : cases) {
    std::u16string t = c.in;
    CNodData::ShortenName(&t[0]);
    // ShortenName works in the caller's buffer, and the string object keeps its old length. Going
    // through c_str() compares only the text up to the new terminator.
    EXPECT_EQ(c.out, std::u16string(t.c_str()));
  }
}

// Carriage returns separate the lines. The part in angle brackets goes to field 6 wherever it
// stands in the address, the rest to field 5 without its comma, and a line in parentheses to field
// 7.
TEST_F(LinkCodecTest, NodeDetailLines) {
  TNodeDetails d;
  d.Parse(u"\r<12>Baker Street, London\r(Old Town)\rTel: +44 20 1234\rEmail:a@b.c\rWeb:x.org");
  EXPECT_EQ(u"12", std::u16string(d.fields[6]));
  EXPECT_EQ(u"Baker Street London", std::u16string(d.fields[5]));
  EXPECT_EQ(u"Old Town", std::u16string(d.fields[7]));
  ASSERT_EQ(3u, d.contactCount);
  EXPECT_EQ(0, d.contacts[0].kind);
  // The value starts right after the colon, so the space before the number is kept.
  EXPECT_EQ(u" +44 20 1234", std::u16string(d.contacts[0].value));
  EXPECT_EQ(1, d.contacts[1].kind);
  EXPECT_EQ(2, d.contacts[2].kind);
  TNodeDetails e;
  e.Parse(u"Station Road 5<7a>");
  EXPECT_EQ(u"7a", std::u16string(e.fields[6]));
  EXPECT_EQ(u"Station Road 5", std::u16string(e.fields[5]));
}
