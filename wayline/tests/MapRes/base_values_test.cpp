// Map base values: field order, extension records, defaults and the check byte.
#include <gtest/gtest.h>

#include "Engine/MapRes/MapBaseValues.h"
#include "MapWriter.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"

using namespace mapwriter;

namespace {
// Sections made by the map writer are read back through CMapBaseValues, and the parsed fields are
// compared with what went in. A test sets up a BaseValues or Town, serializes it and passes the
// bytes to ReadBytes, which wraps them in a memory stream and returns the reader's own verdict.
// Damaged, shortened and too deep sections must make that verdict false. The fixture's log shows
// which reason was reported.
class BaseValuesTest : public testing_platform::PlatformTest {
 protected:
  bool ReadBytes(Bytes b, CMapBaseValues& mbv) {
    tq7PBinMem m(b.data(), uint32(b.size()));
    return mbv.Read(m);
  }
};
}  // namespace

TEST_F(BaseValuesTest, TownValues) {
  Town town;
  CMapBaseValues mbv;
  ASSERT_TRUE(ReadBytes(town.blocks.baseValues, mbv));
  EXPECT_EQ(6, mbv.QTREE_LEVELS);
  EXPECT_DOUBLE_EQ(10.0, mbv.REF_LONGITUDE);
  EXPECT_DOUBLE_EQ(50.024, mbv.REF_LATITUDE);
  EXPECT_EQ(Town::kWest, mbv.MAP_RECT[0]);
  EXPECT_EQ(Town::kSouth + Town::kSide, mbv.MAP_RECT[3]);
  EXPECT_EQ(1, mbv.LOCAL_LINK_LEVEL_OFFSET);
  EXPECT_EQ(5u, mbv.LocalLinkLevel());
  EXPECT_EQ(2, mbv.MAP_STRING_LEVEL);
  EXPECT_EQ(400, mbv.GetFormatVersion());
  EXPECT_EQ(105, mbv.MAP_BUILDER_VERSION);
  EXPECT_EQ(town.blocks.tileCountries.size(), mbv.TILE_COUNTRIES_SIZE);
  EXPECT_EQ(256u, mbv.LINK_MAX_SHAPE_POINTS);
  EXPECT_EQ(256u * 10 + 20, mbv.MaxLinkRecordSize());
  EXPECT_EQ(0xFFFFFFFFu, mbv.GetTileBlockSizeBound1());
  EXPECT_EQ(14, mbv.CON_SCHEME_VALUES[4][1]);
  EXPECT_EQ(10u, mbv.WGS84_PARAM_X);
}

TEST_F(BaseValuesTest, ExtensionRecords) {
  BaseValues bv;
  // The value splits three ways: 0x12345 >> 8 is 0x123, and the low byte 0x45 is 17 x 4 + 1,
  // giving offset 17 and kind 1.
  bv.SetExt(3, 0, 0x00012345);
  bv.SetExt(2, 3, (7u << 16) | 5);
  // An index the reader does not keep. Its mask 0x03 announces two values, which must still be
  // stepped over, or the record after it would be read from the wrong place.
  ExtRecord ignored;
  ignored.index = 30;
  ignored.mask = 0x03;
  ignored.values = {0xAAAAAAAA, 0xBBBBBBBB};
  bv.ext.push_back(ignored);
  ExtRecord highBits;
  highBits.index = 1;
  highBits.mask = 0xE0;  // bits 5..7 announce no values
  highBits.first = 42;
  bv.ext.push_back(highBits);
  // Loses to the extension record (2, 3) above: the limits come out as 5 and 7, not 9.
  bv.defaultClassLimit = 9;
  CMapBaseValues mbv;
  ASSERT_TRUE(ReadBytes(bv.Serialize(), mbv));
  EXPECT_EQ(17, mbv.LOCAL_LINK_LEVEL_OFFSET);
  EXPECT_EQ(1, mbv.LOCAL_LINK_KIND);
  EXPECT_EQ(0x123u, mbv.EXT_3_HIGH);
  EXPECT_EQ(5, mbv.CLASS_LIMIT_LOW);
  EXPECT_EQ(7, mbv.CLASS_LIMIT_HIGH);
  EXPECT_EQ(42u, mbv.PAIRS[1].first);
  EXPECT_EQ(0xFFFFFFFFu, mbv.EXT_1_0);
  EXPECT_EQ(11, mbv.EXT_BYTE_1);
}

TEST_F(BaseValuesTest, DefaultsWithoutExtensions) {
  BaseValues bv;
  bv.defaultClassLimit = 9;
  bv.refLatitude = 89.12345678901;  // a latitude: origins off the earth refuse the map
  CMapBaseValues mbv;
  ASSERT_TRUE(ReadBytes(bv.Serialize(), mbv));
  // The AND of both halves is all ones only if each half is, so one comparison checks the pair.
  for (auto& p : mbv.PAIRS) EXPECT_EQ(~0ull, p.first & p.second);
  EXPECT_EQ(9, mbv.CLASS_LIMIT_LOW);
  EXPECT_EQ(9, mbv.CLASS_LIMIT_HIGH);
  EXPECT_EQ(15, mbv.EXT_BYTE_3);
  EXPECT_EQ(0, mbv.MAP_STRING_LEVEL);
  EXPECT_EQ(0u, mbv.RECORDS9.size());
  EXPECT_DOUBLE_EQ(89.12345678901, mbv.REF_LATITUDE);
}

TEST_F(BaseValuesTest, LaneRecordsAndWordReplacement) {
  BaseValues bv;
  bv.laneCountA = 2;
  // 300 records do not fit a one-byte count. The fill value wraps, so record 299 holds 299 - 256 =
  // 43.
  for (int i = 0; i < 300; ++i) bv.records9.push_back(std::vector<uint8_t>(9, uint8_t(i)));
  bv.word3 = 129;
  CMapBaseValues mbv;
  ASSERT_TRUE(ReadBytes(bv.Serialize(), mbv));
  ASSERT_EQ(300u, mbv.RECORDS9.size());
  EXPECT_EQ(uint8_t(299), mbv.RECORDS9[299].bytes[8]);
  // The stored 129 does not come back as it is: the reader puts 1465 in its place.
  EXPECT_EQ(1465, mbv.BASE_WORD_3);
}

TEST_F(BaseValuesTest, UpperLevels) {
  BaseValues bv;
  bv.levels = 6;
  bv.SetUpperLevels(1, 2, 300, 40);
  CMapBaseValues mbv;
  ASSERT_TRUE(ReadBytes(bv.Serialize(), mbv));
  EXPECT_EQ(1, mbv.GetUpperLevelDepth());
  EXPECT_EQ(2, mbv.GetUpperLevelCount());
  EXPECT_EQ(300, mbv.GetMaxUpperLevelRecordSize());
  EXPECT_EQ(40u, mbv.GetMaxUpperLevelComponents());
  // The writer itself throws here, before there are any bytes to read.
  EXPECT_THROW(bv.SetUpperLevels(0, 1, 300, 40), std::runtime_error) << "upper tiles above the detailed ones";
  EXPECT_THROW(bv.SetUpperLevels(1, 4, 300, 40), std::runtime_error);
}

TEST_F(BaseValuesTest, CheckByteCoversAllButTheStamp) {
  Bytes good = Town().blocks.baseValues;
  // Flips one bit per round in a fresh copy. Bytes 0 to 7 lie outside the check, so a flip there
  // still reads; from byte 8 on it must fail.
  for (size_t i = 0; i < good.size(); ++i) {
    Bytes b = good;
    b[i] ^= 0x10;
    CMapBaseValues mbv;
    EXPECT_EQ(i < 8, ReadBytes(b, mbv)) << "flip at " << i;
  }
  Bytes b = good;
  b[100] ^= 1;
  CMapBaseValues mbv;
  // The loop above has already logged this message many times, so only the increase by one counts.
  int before = log->Count("CRC check failed! Map base values section is corupted!");
  EXPECT_FALSE(ReadBytes(b, mbv));
  EXPECT_EQ(before + 1, log->Count("CRC check failed! Map base values section is corupted!"));
}

TEST_F(BaseValuesTest, ShortSectionsAndDeepMaps) {
  Bytes good = BaseValues().Serialize();
  // Lengths on both sides of the 8-byte stamp, one in the middle, and one byte short of complete.
  for (size_t n : {size_t(0), size_t(7), size_t(8), size_t(200), good.size() - 1}) {
    CMapBaseValues mbv;
    EXPECT_FALSE(ReadBytes(Bytes(good.begin(), good.begin() + n), mbv)) << n;
  }
  // A short section is refused without being reported as a check byte failure.
  EXPECT_EQ(0, log->Count("CRC check failed"));
  BaseValues deep;
  deep.levels = 13;
  CMapBaseValues mbv;
  EXPECT_FALSE(ReadBytes(deep.Serialize(), mbv));
  // Twelve levels is the deepest map accepted. It is read into the object that has just refused
  // thirteen, so a failed read must not spoil the next one.
  BaseValues twelve;
  twelve.levels = 12;
  EXPECT_TRUE(ReadBytes(twelve.Serialize(), mbv));
  EXPECT_EQ(112u, mbv.LEVEL_VALUES[12]);
}

TEST_F(BaseValuesTest, BuilderVersions) {
  // The values sit on both sides of the two limits: up to 100 gives -1, 101 to 107 gives 0, and
  // 108 onwards gives 1.
  struct {
    uint16 v;
    int32 want;
  } cases[] = {{0, -1}, {100, -1}, {101, 0}, {105, 0}, {107, 0}, {108, 1}, {400, 1}};
  for (auto& c : cases) EXPECT_EQ(c.want, CMapBaseValues::CheckBuilderVersion(c.v)) << c.v;
}
