// Map information: the map information block and the versioned record of
// region files (both versions, whole and header only), with the country
// outlines they carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/MapPolygons.h"
#include "MapWriter.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"

using namespace mapwriter;

namespace {
// Builds map information with the writer's structs, serializes it and lets CTQ7MapInfo parse the
// bytes from a memory stream, then compares its getters with the fields that were set. FillBlock
// feeds the block format, LoadRecord the versioned record, whole or header only. Some tests damage
// the serialized bytes at computed offsets, so they depend on the record's exact field order.
// Several fill the same info object repeatedly, after a success or a refusal.
std::u16string Text(const wchar* t) { return t ? std::u16string(t) : std::u16string(); }

class MapInfoTest : public testing_platform::PlatformTest {
 protected:
  // The stream takes a writable pointer, hence the copy of the const bytes. Both are gone on
  // return, so later getter calls must be answered from data that info holds itself.
  bool FillBlock(const Bytes& b, CTQ7MapInfo& info) {
    Bytes copy = b;
    tq7PBinMem m(copy.data(), uint32(copy.size()));
    return info.FillOffboardInfo(m);
  }
  bool LoadRecord(const Bytes& b, CTQ7MapInfo& info, bool whole) {
    Bytes copy = b;
    tq7PBinMem m(copy.data(), uint32(copy.size()));
    return info.LoadFromStream(m, whole);
  }
  // A record with every field set to something of its own.
  static MapInfoRecord Full(uint32_t version) {
    MapInfoRecord r;
    r.version = version;
    r.name = "Region";
    for (int k = 1; k <= 8; ++k) r.texts[k] = "text" + std::to_string(k);
    r.numberA = 42;
    r.valueB = 11;
    r.kind = 9;
    r.valueC = 13;
    r.valueD = 0x01020304;
    r.valueE = 5;
    r.countries = {3, 14, 200};
    r.list2 = {1, 2};
    r.list3 = {7};
    r.list4 = {8, 9, 10};
    r.notice = "notice";
    // Left 10 is greater than right -5, so a reader that kept the box as stored would miss the
    // expected left -5 and right 10.
    r.box[0] = 10, r.box[1] = 20, r.box[2] = -5, r.box[3] = 30;
    r.blob1 = {0xAA, 0xBB};
    r.blob2 = {0xCC};
    r.squaresFlag = true;
    // 70000 does not fit 16 bits and comes back as 70000 - 65536 = 4464. The second level has no
    // squares but must still be counted.
    r.squares = {{1, 2, 70000}, {}};
    r.trailing[0] = 77, r.trailing[1] = 88;
    CountryOutline o;
    o.country = 14;
    o.rings[0] = {{{100, 200}, {110, 200}, {110, 195}}};
    o.flags[1] = true;
    o.rings[1] = {{{-1000000, 4900000}, {-999000, 4900500}}, {{5, 5}, {6, 6}, {7, 5}, {5, 4}}};
    r.outlines = {o};
    return r;
  }
};
}  // namespace

TEST_F(MapInfoTest, BlockSortsCountriesAndNormalisesTheBox) {
  MapInfo m;
  m.countries = {7, 3, 5};
  m.box[0] = 10, m.box[1] = 20, m.box[2] = 5, m.box[3] = 30;
  m.squares = {{4, 5}};
  CTQ7MapInfo info;
  ASSERT_TRUE(FillBlock(m.Serialize(), info));
  ASSERT_EQ(3u, info.GetCountryCount());
  EXPECT_EQ(3, info.GetCountry(0));
  EXPECT_EQ(5, info.GetCountry(1));
  EXPECT_EQ(7, info.GetCountry(2));
  EXPECT_EQ(0, info.GetCountry(3));
  EXPECT_EQ(5, info.GetBox().left);
  EXPECT_EQ(20, info.GetBox().top);
  EXPECT_EQ(10, info.GetBox().right);
  EXPECT_EQ(30, info.GetBox().bottom);
  EXPECT_EQ(u"Town", Text(info.GetName()));
  EXPECT_EQ(u"t1", Text(info.GetText(1)));
  ASSERT_EQ(2u, info.GetSquareCount(0));
  EXPECT_EQ(5, info.GetSquares(0)[1]);
  EXPECT_EQ(0u, info.GetOutlineCountryCount());  // the block has no outlines
}

TEST_F(MapInfoTest, HasCountryTakes188For189) {
  MapInfo m;
  m.countries = {188, 20};
  CTQ7MapInfo info;
  ASSERT_TRUE(FillBlock(m.Serialize(), info));
  // The list holds 188, and a question for 189 is answered from it. The second fill, without 188,
  // shows that the old list was replaced.
  EXPECT_TRUE(info.HasCountry(189));
  EXPECT_TRUE(info.HasCountry(20));
  EXPECT_FALSE(info.HasCountry(21));
  m.countries = {20};
  ASSERT_TRUE(FillBlock(m.Serialize(), info));
  EXPECT_FALSE(info.HasCountry(189));
}

TEST_F(MapInfoTest, BlockTooLargeOrShortIsRefused) {
  MapInfo m;
  CTQ7MapInfo info;
  Bytes good = m.Serialize();
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    Bytes shorter(good.begin(), good.begin() + cut);
    EXPECT_FALSE(FillBlock(shorter, info)) << cut;
  }
  // 40000 characters of each of two texts need 160008 bytes of the 153600
  m.text1 = std::u16string(40000, u'a');
  m.name = std::u16string(40000, u'b');
  EXPECT_FALSE(FillBlock(m.Serialize(), info));
  // One long text, about 80000 bytes, fits, and the same info object accepts it right after the
  // refusals.
  m.name = u"b";
  EXPECT_TRUE(FillBlock(m.Serialize(), info));
}

TEST_F(MapInfoTest, WholeRecordOfBothVersions) {
  for (uint32_t version : {2040009u, 2040008u}) {
    SCOPED_TRACE(version);
    MapInfoRecord r = Full(version);
    CTQ7MapInfo info;
    ASSERT_TRUE(LoadRecord(r.Serialize(), info, true));
    EXPECT_EQ(version, info.GetVersion());
    EXPECT_EQ(u"Region", Text(info.GetName()));
    for (uint32 k = 1; k <= 8; ++k) EXPECT_EQ(u"text" + std::u16string(1, char16_t('0' + k)), Text(info.GetText(k)));
    EXPECT_EQ(u"notice", Text(info.GetNotice()));
    EXPECT_EQ(42u, info.GetNumberA());
    EXPECT_EQ(11, info.GetValueB());
    EXPECT_EQ(9, info.GetKind());
    EXPECT_EQ(13, info.GetValueC());
    EXPECT_TRUE(info.HasCountry(14));
    EXPECT_EQ(2u, info.GetList(2).size());
    EXPECT_EQ(3u, info.GetList(4).size());
    EXPECT_EQ(10, info.GetList(4)[2]);
    ASSERT_EQ(2u, info.GetBlob(1).size());
    EXPECT_EQ(0xCC, info.GetBlob(2)[0]);
    EXPECT_EQ(-5, info.GetBox().left);
    EXPECT_EQ(10, info.GetBox().right);
    ASSERT_EQ(2u, info.GetSquareLevelCount());
    ASSERT_EQ(3u, info.GetSquareCount(0));
    EXPECT_EQ(uint16(70000), info.GetSquares(0)[2]);
    EXPECT_EQ(0u, info.GetSquareCount(1));
    // The one check here that depends on the version: 2040009 yields the trailing 88, while
    // 2040008 yields 0.
    EXPECT_EQ(version == 2040009u ? 88u : 0u, info.GetTrailing(1));
    // the outlines
    ASSERT_EQ(1u, info.GetOutlineCountryCount());
    EXPECT_EQ(14, info.GetPolygons()->GetCountry(0));
    EXPECT_EQ(1, info.GetPolygons()->GetFlag(0));  // the flag of level 1
    ASSERT_EQ(1u, info.GetRingCount(0, 0));
    ASSERT_EQ(3u, info.GetRingPointCount(0, 0, 0));
    // GetRingPoints is not told the buffer's size, so the caller must provide room for the largest
    // ring, here four points.
    vec2i pts[4];
    ASSERT_EQ(3u, info.GetRingPoints(0, 0, 0, pts));
    EXPECT_EQ(vec2i(100, 200), pts[0]);
    EXPECT_EQ(vec2i(110, 200), pts[1]);
    EXPECT_EQ(vec2i(110, 195), pts[2]);
    EXPECT_EQ(2u, info.GetTotalRings(1));
    ASSERT_EQ(2u, info.GetRingPoints(0, 1, 0, pts));
    EXPECT_EQ(vec2i(-999000, 4900500), pts[1]);
    ASSERT_EQ(4u, info.GetRingPoints(0, 1, 1, pts));
    EXPECT_EQ(vec2i(5, 4), pts[3]);
  }
}

TEST_F(MapInfoTest, HeaderOnlyKeepsNameCountriesAndOutlines) {
  for (uint32_t version : {2040009u, 2040008u}) {
    SCOPED_TRACE(version);
    CTQ7MapInfo info;
    ASSERT_TRUE(LoadRecord(Full(version).Serialize(), info, false));
    EXPECT_EQ(u"Region", Text(info.GetName()));
    EXPECT_EQ(3u, info.GetCountryCount());
    // List 2 and the outlines come directly after the countries in the record, ahead of what a
    // header-only load leaves out.
    EXPECT_EQ(2u, info.GetList(2).size());
    EXPECT_EQ(1u, info.GetRingCount(0, 0));
    for (uint32 k = 1; k <= 8; ++k) EXPECT_EQ(u"", Text(info.GetText(k))) << k;
    EXPECT_EQ(u"", Text(info.GetNotice()));
    EXPECT_TRUE(info.GetList(3).empty());
    EXPECT_TRUE(info.GetBlob(1).empty());
    EXPECT_EQ(0u, info.GetSquareLevelCount());
  }
}

TEST_F(MapInfoTest, RecordFailures) {
  CTQ7MapInfo info;
  MapInfoRecord r = Full(2040010);
  EXPECT_FALSE(LoadRecord(r.Serialize(), info, true));
  EXPECT_EQ(1, log->Count("MET version 2040010 not supported"));
  // Parses again what the refused load left in the object's buffer. This call returns the exact
  // reason, where LoadFromStream gives just false.
  EXPECT_EQ(kMapInfoVersionNotSupported, info.LoadFromBuffer(true));
  EXPECT_EQ(u"", Text(info.GetName()));

  // a ring whose point count is more than the bytes left: outlines fail,
  // the fields before them stay
  r = Full(2040009);
  Bytes b = r.Serialize();
  Bytes outlines = r.Outlines();
  // With the six-letter name this is 4 + 4 + 6 + 1 + 2 + 3 + 2 + 2 = 24; both lists have a
  // two-byte count. The two asserts below stop the test if the layout shifts, before other bytes
  // are patched.
  size_t at = 4 + 4 + r.name.size() + 1 + 2 + 3 + 2 + 2;  // length, version, name, countries, list 2
  ASSERT_EQ(outlines[0], b[at]);
  ASSERT_EQ(3 << 2, b[at + 3]);  // the ring's point count
  // The low two bits give the number's width: 3 << 2 = 12 ends in 00 and takes one byte, 800 | 1 =
  // 801 ends in 01 and takes two, and 801 >> 2 = 200. The second byte overwrites the start of the
  // first coordinate.
  b[at + 3] = uint8(800 | 1);    // two bytes: 200 points, more than the bytes left
  b[at + 4] = uint8(800 >> 8);
  EXPECT_FALSE(LoadRecord(b, info, true));
  EXPECT_EQ(1, log->Count("Map polygons loading failed"));
  EXPECT_EQ(u"Region", Text(info.GetName()));
  EXPECT_TRUE(info.HasCountry(200));

  // cut anywhere: refused, nothing read past the record
  b = Full(2040009).Serialize();
  for (size_t cut = 4; cut < b.size(); cut += 3) {
    Bytes shorter(b.begin(), b.begin() + cut);
    EXPECT_FALSE(LoadRecord(shorter, info, true)) << cut;
    // The first try fails on a length that promises more than is there. With the length patched to
    // the bytes that follow it, the refusal has to come from parsing the fields.
    PatchU32(shorter, 0, uint32_t(cut - 4));
    EXPECT_FALSE(LoadRecord(shorter, info, true)) << cut;
  }
  // a length beyond the work area
  b = Full(2040009).Serialize();
  PatchU32(b, 0, CTQ7MapInfo::kWorkAreaSize + 1);
  // The buffer has room for the 4 length bytes and the announced kWorkAreaSize + 1, so the refusal
  // cannot come from a short stream.
  b.resize(CTQ7MapInfo::kWorkAreaSize + 8);
  EXPECT_FALSE(LoadRecord(b, info, true));
}

TEST_F(MapInfoTest, ApprovalNoticeForItsMapNumber) {
  MapInfoRecord r = Full(2040009);
  // For this map number the stored notice gives way to another text, which mentions an ISBN.
  r.numberA = CTQ7MapInfo::kApprovedMapNumber;
  CTQ7MapInfo info;
  ASSERT_TRUE(LoadRecord(r.Serialize(), info, true));
  EXPECT_NE(u"notice", Text(info.GetNotice()));
  EXPECT_NE(std::u16string::npos, Text(info.GetNotice()).find(u"ISBN"));
}

TEST_F(MapInfoTest, PolygonQueriesOutOfRange) {
  MapInfoRecord r = Full(2040009);
  CountryOutline empty;
  empty.country = 3;
  empty.flags[0] = true;  // V = 1: the flag, no rings
  r.outlines.push_back(empty);
  CTQ7MapInfo info;
  ASSERT_TRUE(LoadRecord(r.Serialize(), info, true));
  ASSERT_EQ(2u, info.GetOutlineCountryCount());
  EXPECT_EQ(0u, info.GetRingCount(1, 0));
  // The argument is the country's index, not the level. This country has its level 0 flag set,
  // which must not show up here.
  EXPECT_EQ(0u, info.GetPolygons()->GetFlag(1));  // level 1's flag is kept
  vec2i pts[4];
  // These queries go one past an end: level 2 of two, country 2 of two, ring 1 of one. They give
  // 0, and at least two log an assertion.
  EXPECT_EQ(0u, info.GetRingCount(0, 2));
  EXPECT_EQ(0u, info.GetRingCount(2, 0));
  EXPECT_EQ(0u, info.GetRingPointCount(0, 0, 1));
  EXPECT_EQ(0u, info.GetRingPoints(0, 0, 1, pts));
  EXPECT_EQ(0u, info.GetTotalRings(2));
  EXPECT_GE(log->Count("Assert - "), 2);
}

TEST_F(MapInfoTest, OutlineDeltasPastTheRangeWrap) {
  // damaged outlines whose running sums leave the 32-bit range still load:
  // one country, level 0 with one ring of six points, each x step 5e8
  MapInfoRecord r = Full(2040009);
  r.outlines.clear();
  Bytes b = r.Serialize();
  size_t at = 4 + 4 + r.name.size() + 1 + 2 + 3 + 2 + 2;
  ASSERT_EQ(0, b[at]);  // no outlined country
  Bytes outlines;
  PutCompactU(outlines, 1);
  PutU8(outlines, 14);
  // The ring count stands above the flag bit: 1 << 1 is one ring with the flag clear.
  PutCompactU(outlines, 1 << 1);  // level 0: one ring
  PutCompactU(outlines, 6);
  for (int i = 0; i < 6; ++i) {
    PutCompactSM(outlines, 500000000);
    PutCompactSM(outlines, 0);
  }
  PutCompactU(outlines, 0);  // level 1: no ring
  // The single zero count byte gives way to the hand-made outlines; the record's length must then
  // be patched to match the longer body.
  b.erase(b.begin() + long(at));
  b.insert(b.begin() + long(at), outlines.begin(), outlines.end());
  PatchU32(b, 0, uint32_t(b.size() - 4));
  CTQ7MapInfo info;
  ASSERT_TRUE(LoadRecord(b, info, true));
  vec2i pts[6];
  ASSERT_EQ(6u, info.GetRingPoints(0, 0, 0, pts));
  // The fourth sum, 4 * 500000000, still fits. The fifth is 2500000000, above 2147483647, and
  // wraps to 2500000000 - 4294967296 = -1794967296.
  EXPECT_EQ(2000000000, pts[3].x);
  EXPECT_EQ(int32(uint32(2500000000u)), pts[4].x);
}
