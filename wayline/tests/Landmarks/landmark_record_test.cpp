// The landmark record: its stored byte form (golden bytes worked out by
// hand from the field table of the form: compact lengths, degrees x 10^7
// clamped to int32, icon 6005 without a database icon), the older 2.0
// layout, the short read, copies, the integer position and tagged values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Files/CompactInt.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"

namespace {

using tq7ApiImpl::TStringImpl;

// Checks the stored form of a landmark by writing it with Bytes, reading it with ReadBack, and
// comparing both the bytes and the fields. Expected records are put together byte by byte with
// Put32 and PutDouble, so a change of field order, width or prefix shows up as a difference. The
// static data is created before a test and destroyed after it, and the short read is switched on
// through a flag held there. The remaining tests cover damaged records, the limits of the count
// prefixes, copying and tagged values.
class LandmarkRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(1, CStaticData::Create(nullptr)); }
  void TearDown() override { CStaticData::Destroy(); }
};

// EXPECT is used because ASSERT needs a function that returns void. The buffer starts at 64 bytes
// and has to grow, as even a fresh landmark takes 88.
std::vector<uint8> Bytes(const CJSRLandmark& l, int version = CJSRLandmark::kFormatCurrent) {
  tq7PBinMem mem;
  EXPECT_TRUE(mem.Create(64, true));
  EXPECT_EQ(1, l.Serialize(mem, version));
  const uint8* d = static_cast<const uint8*>(mem.GetData());
  return std::vector<uint8>(d, d + mem.GetSize());
}

bool ReadBack(const std::vector<uint8>& bytes, CJSRLandmark& out, int version = CJSRLandmark::kFormatCurrent) {
  // The stream works directly on this copy, which is declared first and therefore outlives it.
  std::vector<uint8> copy(bytes);
  tq7PBinMem mem(copy.data(), uint32(copy.size()));
  return out.Deserialize(mem, version) == 1;
}

// Lowest byte first, whatever the host's order: 6005 is 0x1775 and becomes 75 17 00 00.
void Put32(std::vector<uint8>& b, uint32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8(v >> (8 * i)));
}
// The bit pattern goes out lowest byte first: -1.0 becomes six zero bytes, then F0 BF.
void PutDouble(std::vector<uint8>& b, double d) {
  uint64 u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) b.push_back(uint8(u >> (8 * i)));
}

TEST_F(LandmarkRecordTest, AFreshLandmarkHasItsGoldenBytesAndReadsBackWithClampedCoordinates) {
  CJSRLandmark fresh;
  std::vector<uint8> want = {0x00, 0x00};  // name, description
  Put32(want, 2147483647);                 // latitude: invalid, clamped
  Put32(want, 2147483647);                 // longitude
  Put32(want, 0);                          // altitude
  PutDouble(want, -1.0);
  PutDouble(want, -1.0);
  // The area's two corners, each as latitude, longitude and altitude.
  for (int corner = 0; corner < 2; ++corner) {
    Put32(want, 2147483647);
    Put32(want, 2147483647);
    Put32(want, 0);
  }
  want.insert(want.end(), {0x75, 0x17, 0x00, 0x00});  // icon 6005
  // Nineteen address texts, each empty and so only a zero length byte.
  want.insert(want.end(), 19, 0x00);                  // address
  want.push_back(0x00);                               // additional text
  want.insert(want.end(), 7, 0x00);                   // time value 0
  want.insert(want.end(), {0x00, 0x00, 0x00});        // contacts, entrances, extra texts
  EXPECT_EQ(want, Bytes(fresh));

  CJSRLandmark back;
  ASSERT_TRUE(ReadBack(want, back));
  // The clamp loses the invalid value: 2147483647 / 10^7 is 214.7483647, and that is what a reader
  // gets.
  EXPECT_DOUBLE_EQ(214.7483647, back.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
  EXPECT_DOUBLE_EQ(214.7483647, back.GetQualifiedCoordinates().GetCoordinates().GetLongitude());
  tq7ApiImpl::TCoordinates corner;
  back.GetArea().GetTopLeft(corner);
  EXPECT_DOUBLE_EQ(214.7483647, corner.GetLatitude());
  back.GetArea().GetBottomRight(corner);
  EXPECT_DOUBLE_EQ(214.7483647, corner.GetLongitude());
  EXPECT_EQ(-1.0, back.GetQualifiedCoordinates().GetHorizontalAccuracy());
  EXPECT_EQ(CJSRLandmark::kNoIconId, back.GetIcon().GetId());
  // Writing the clamped values again gives the same bytes, so repeated saves do not drift.
  EXPECT_EQ(want, Bytes(back));
}

TEST_F(LandmarkRecordTest, LengthAndCountPrefixesAndTheAltitudeLimit) {
  CJSRLandmark l;
  l.SetName(std::u16string(70, u'a').c_str());
  std::vector<uint8> b = Bytes(l);
  // A text length is shifted left by two, and the low two bits tell the prefix size. 70 * 4 + 1 =
  // 281 = 0x119, stored as 19 01; lengths below 64 fit one byte.
  EXPECT_EQ(0x19, b[0]);
  EXPECT_EQ(0x01, b[1]);

  CJSRLandmark many;
  for (int i = 0; i < 200; ++i) many.GetExtraTextList().Add(TStringImpl(u""));
  b = Bytes(many);
  ASSERT_GE(b.size(), 202u);
  // A count gives up only one bit: 200 * 2 + 1 = 401 = 0x191, stored as 91 01. The extra texts end
  // the record, so the prefix lies 202 bytes from the end, before 200 empty texts of one byte
  // each.
  EXPECT_EQ(0x91, b[b.size() - 202]);
  EXPECT_EQ(0x01, b[b.size() - 201]);
  CJSRLandmark back;
  ASSERT_TRUE(ReadBack(b, back));
  EXPECT_EQ(200u, back.GetExtraTextList().GetCount());

  CJSRLandmark high;
  high.SetPosition(42.5, 1.5);
  high.GetQualifiedCoordinates().GetCoordinates().SetAltitude(300);
  b = Bytes(high);
  // The altitude starts at byte 10, after two empty texts of one byte and two coordinates of four.
  // 300 * 10^7 exceeds the int32 range and is clamped.
  uint32 alt = uint32(b[10]) | uint32(b[11]) << 8 | uint32(b[12]) << 16 | uint32(b[13]) << 24;
  EXPECT_EQ(2147483647u, alt);
  ASSERT_TRUE(ReadBack(b, back));
  EXPECT_DOUBLE_EQ(214.7483647, back.GetQualifiedCoordinates().GetCoordinates().GetAltitude());
  EXPECT_DOUBLE_EQ(42.5, back.GetQualifiedCoordinates().GetCoordinates().GetLatitude());
}

TEST_F(LandmarkRecordTest, AFullLandmarkRoundTripsAndWritingTheOldLayoutIsRefused) {
  CJSRLandmark l;
  l.SetName(u"H\u00f4tel Arinsal");
  l.SetDescription(u"desc");
  l.SetPosition(42.5721, 1.4843);
  l.Address().Field(9).Set(u"Arinsal");
  l.Address().Field(12).Set(u"twelve");
  l.SetAdditionalText(TStringImpl(u"more"));
  l.Time().Set(2024, 5, 17, 13, 45, 10, 250);
  l.GetContactInfo().AddField(TStringImpl(u"tel"), TStringImpl(u"+376 1"), 0);
  l.GetEntranceLocations()->Add(3, tq7ApiImpl::TCoordinates(42.57, 1.48, 0));
  tq7Api::IconImpl icon(24070);
  l.SetIcon(icon);
  l.SetTaggedValue(u"TQ7_ESD", u"_ML", 5);
  std::vector<uint8> b = Bytes(l);
  CJSRLandmark back;
  ASSERT_TRUE(ReadBack(b, back));
  // Comparing the rewritten bytes also covers the fields that have no check of their own below.
  EXPECT_EQ(b, Bytes(back));
  EXPECT_EQ(std::u16string(u"H\u00f4tel Arinsal"), back.GetName().GetBuffer());
  EXPECT_EQ(24070u, back.GetIcon().GetId());
  EXPECT_EQ(2024, back.GetTimeStamp().GetYear());
  EXPECT_EQ(250, back.GetTimeStamp().GetMillisecond());
  EXPECT_EQ(1, back.GetContactInfo().Count());
  ASSERT_NE(nullptr, back.FindEntranceLocations());
  EXPECT_EQ(3u, back.FindEntranceLocations()->GetKind(0));
  EXPECT_EQ(5, back.GetTaggedValue(u"TQ7_ESD", u"_ML"));

  tq7PBinMem mem;
  ASSERT_TRUE(mem.Create(64, true));
  // The 2.0 layout can be read but not written: the call answers 0 and leaves the stream empty.
  EXPECT_EQ(0, l.Serialize(mem, CJSRLandmark::kFormat20));
  EXPECT_EQ(0u, mem.GetSize());
}

TEST_F(LandmarkRecordTest, OldRecordsAndTheShortRead) {
  // A 2.0 record: 18 address texts (no field 12), no entrance block.
  std::vector<uint8> b = {0x0C, 'n', 'a', 'm', 0x00};
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  PutDouble(b, 0);
  PutDouble(b, 0);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  Put32(b, 1234);  // ignored
  // The texts are f0 to f17. As the layout skips field 12, f11 lands in field 11, f12 moves on to
  // field 13, and field 12 stays empty.
  for (int i = 0; i < 18; ++i) {
    std::string t = "f" + std::to_string(i);
    b.push_back(uint8(t.size() << 2));
    b.insert(b.end(), t.begin(), t.end());
  }
  b.push_back(0x00);                   // additional
  b.insert(b.end(), 7, 0x00);          // time
  b.push_back(0x00);                   // contacts
  // The count 1 is stored as 02 and the length 1 as 04. This follows the contacts directly, with
  // no entrance count in between.
  b.insert(b.end(), {0x02, 0x04, 'x'});  // one extra text
  CJSRLandmark old;
  ASSERT_TRUE(ReadBack(b, old, CJSRLandmark::kFormat20));
  EXPECT_EQ(CJSRLandmark::kNoIconId, old.GetIcon().GetId());
  EXPECT_EQ(std::u16string(u"f11"), old.GetAddressInfo().GetField(11).GetBuffer());
  EXPECT_TRUE(old.GetAddressInfo().GetField(12).IsEmpty());
  EXPECT_EQ(std::u16string(u"f12"), old.GetAddressInfo().GetField(13).GetBuffer());
  EXPECT_EQ(nullptr, old.FindEntranceLocations());
  EXPECT_EQ(1u, old.GetExtraTextList().GetCount());

  CJSRLandmark full;
  full.SetName(u"n");
  full.Address().Field(5).Set(u"street");
  full.SetTaggedValue(u"K", u"_T", 1);
  // With the flag set, Deserialize still succeeds and fills the name, but leaves the address and
  // the extra texts empty.
  CStaticData::SetLandmarkFlag(1);
  CJSRLandmark drawn;
  ASSERT_TRUE(ReadBack(Bytes(full), drawn));
  CStaticData::SetLandmarkFlag(0);
  EXPECT_EQ(std::u16string(u"n"), drawn.GetName().GetBuffer());
  EXPECT_TRUE(drawn.GetAddressInfo().GetField(5).IsEmpty());
  EXPECT_EQ(0u, drawn.GetExtraTextList().GetCount());
}

TEST_F(LandmarkRecordTest, DamagedBytesFailWithoutLargeAllocations) {
  CJSRLandmark l;
  l.SetName(u"name");
  std::vector<uint8> good = Bytes(l);
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
  } cases[] = {
      {"name length 2^30 - 1 (4-byte prefix) beyond the record", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}},
      {"cut inside the coordinates", std::vector<uint8>(good.begin(), good.begin() + 12)},
      {"cut inside the address", std::vector<uint8>(good.begin(), good.begin() + 80)},
      {"cut before the extra-text count", std::vector<uint8>(good.begin(), good.end() - 1)},
  };
  for (const Case& c : cases) {
    CJSRLandmark out;
    EXPECT_FALSE(ReadBack(c.bytes, out)) << c.what;
  }
}

TEST_F(LandmarkRecordTest, EntranceAndExtraTextLimitsRefuseWhatTheFormCannotHold) {
  CJSRLandmark l;
  tq7ApiImpl::TCoordinates p(1, 2, 0);
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(l.GetEntranceLocations()->Add(1, p));
  // The stored count is one byte: a 256th entrance would corrupt the record.
  EXPECT_FALSE(l.GetEntranceLocations()->Add(1, p));
  EXPECT_EQ(255, l.FindEntranceLocations()->Count());
  CJSRLandmark back;
  ASSERT_TRUE(ReadBack(Bytes(l), back));
  EXPECT_EQ(255, back.FindEntranceLocations()->Count());
  // An index out of range gets an answer, 0 for the kind and null for the coordinates; with 255
  // entrances the last valid index is 254.
  EXPECT_EQ(0u, l.FindEntranceLocations()->GetKind(-1));
  EXPECT_EQ(nullptr, l.FindEntranceLocations()->GetCoordinates(255));

  CJSRLandmark texts;
  // The two-byte count prefix has 15 bits for the value, so 32767 is its largest. Unlike a surplus
  // entrance, which Add refuses, the surplus text is refused only when the record is written.
  for (int i = 0; i < 32768; ++i) texts.GetExtraTextList().Add(TStringImpl(u""));
  tq7PBinMem mem;
  ASSERT_TRUE(mem.Create(64, true));
  EXPECT_EQ(0, texts.Serialize(mem));
}

TEST_F(LandmarkRecordTest, CopiesIntegerPositionAndTaggedValues) {
  CJSRLandmark src;
  src.SetId(8);
  src.SetStoreId(0x1000000);
  src.SetSecondaryId(77);
  src.SetName(u"src");
  CJSRLandmark a;
  a.SetId(4);
  a.SetStoreId(3);
  a.SetSecondaryId(5);
  // Copying the content keeps the target's own id 4 but clears its store and secondary ids to -1;
  // CopyFrom below takes over all three.
  a.CopyContentFrom(src);
  EXPECT_EQ(4, a.GetId());
  EXPECT_EQ(-1, a.GetStoreId());
  EXPECT_EQ(-1, a.GetSecondaryId());
  EXPECT_EQ(std::u16string(u"src"), a.GetName().GetBuffer());
  a.CopyFrom(src);
  EXPECT_EQ(8, a.GetId());
  EXPECT_EQ(0x1000000, a.GetStoreId());
  EXPECT_EQ(77, a.GetSecondaryId());

  CJSRLandmark p;
  p.SetPosition(0.000025, -0.000025);
  // x is the longitude and y the latitude, in units of 10^-5 degree. Halves round away from zero:
  // -2.5 becomes -3 and 2.5 becomes 3.
  EXPECT_EQ(-3, p.GetIntCoordinates().x);
  EXPECT_EQ(3, p.GetIntCoordinates().y);

  CJSRLandmark t;
  EXPECT_EQ(-1, t.GetTaggedValue(u"TQ7_ESD", u"_ML"));
  // Zero is a real value and gets stored, so it stays distinct from -1, the answer for a missing
  // tag.
  t.SetTaggedValue(u"TQ7_ESD", u"_ML", 0);
  ASSERT_EQ(1u, t.GetExtraTextList().GetCount());
  EXPECT_EQ(std::u16string(u"TQ7_ESD_ML0"), t.GetExtraTextList().GetAt(0)->GetBuffer());
  // The value is replaced within the same text, in lower-case hexadecimal: 26 is 1a.
  t.SetTaggedValue(u"TQ7_ESD", u"_ML", 26);
  EXPECT_EQ(std::u16string(u"TQ7_ESD_ML1a"), t.GetExtraTextList().GetAt(0)->GetBuffer());
  t.SetTaggedValue(u"TQ7_ESD", u"_MC", 0xABC);
  EXPECT_EQ(0xABC, t.GetTaggedValue(u"TQ7_ESD", u"_MC"));
  // 0xFFFFFFFF removes a tag. With both gone, the text itself remains, holding only the key.
  t.SetTaggedValue(u"TQ7_ESD", u"_MC", 0xFFFFFFFFu);
  t.SetTaggedValue(u"TQ7_ESD", u"_ML", 0xFFFFFFFFu);
  EXPECT_EQ(std::u16string(u"TQ7_ESD"), t.GetExtraTextList().GetAt(0)->GetBuffer());
  // Reading also accepts upper-case digits, although writing produces lower-case ones.
  t.GetExtraTextList().GetAt(0)->Set(u"TQ7_ESD_ML1A");
  EXPECT_EQ(26, t.GetTaggedValue(u"TQ7_ESD", u"_ML"));
  EXPECT_EQ(-1, t.GetHashTagNumber());
  // The number after ## is read as decimal, not as hexadecimal like the tagged values.
  t.GetExtraTextList().Add(TStringImpl(u"##42"));
  EXPECT_EQ(42, t.GetHashTagNumber());
}

}  // namespace
