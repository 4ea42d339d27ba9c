// The landmark records exchanged with Java: the bytes of both records as
// Java's little-endian reader takes them apart, a record read back into an
// engine landmark, and records that end early or claim more than they hold.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "DataSerializer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "drained_log.h"
#include "support/fixed_landmark_texts.h"

namespace {

// Keeps the log records of each test for it to read.
class LandmarkRecord : public ::testing::Test {
 protected:
  void SetUp() override { android_log_capture_start(); }
  void TearDown() override { android_log_capture_stop(); }
};

// An independent writer of the expected bytes.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& I(int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(u >> s));
    return *this;
  }
  Bytes& BigI(int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(u >> s));
    return *this;
  }
  Bytes& D(double v) {
    uint64_t u;
    memcpy(&u, &v, 8);
    for (int s = 0; s < 64; s += 8) b.push_back(uint8_t(u >> s));
    return *this;
  }
  Bytes& S(const std::u16string& t) {
    I(int32_t(t.size() * 2));
    for (char16_t c : t) {
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
    }
    return *this;
  }
};

std::u16string Units(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::u16string(s.GetBuffer(), size_t(s.GetLength())) : std::u16string();
}

using FixedTexts = wayline_test::FixedLandmarkTexts;

struct Sample {
  CJSRLandmark landmark;
  Sample() {
    landmark.SetId(7);
    landmark.SetStoreId(0x01020304);
    tq7ApiImpl::TQualifiedCoordinates c(42.5063, 1.5218, 1023.5);
    landmark.SetQualifiedCoordinates(c);
    landmark.SetName(tq7Api::TString(u"Casa"));
    for (uint32_t f = 0; f < 19; ++f) {
      std::u16string t = u"f" + std::u16string(1, char16_t(u'a' + f));
      landmark.GetAddressInfo().SetField(f, tq7Api::TString(t.c_str()));
    }
    landmark.GetContactInfo().AddField(tq7Api::TString(u"tel"), tq7Api::TString(u"+376 800"), 0);
    landmark.GetContactInfo().AddField(tq7Api::TString(u"web"), tq7Api::TString(u"x.ad"), 2);
    landmark.SetDescription(tq7Api::TString(u"\u00E9t\u00E9"));
    tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> categories;
    categories.Add(tq7ApiImpl::TStringImpl("Food"));
    categories.Add(tq7ApiImpl::TStringImpl("Home"));
    landmark.SetExtraTexts(categories);
    landmark.SetIconId(6001);
  }
  // The bytes up to and including field 12.
  static Bytes Head(int32_t iconId) {
    Bytes e;
    e.I(7).I(0x01020304).BigI(0x01020304).D(42.5063).D(1.5218).D(1023.5).S(u"Casa");
    for (uint32_t f = 0; f < 19; ++f) {
      if (f != 12) e.S(u"f" + std::u16string(1, char16_t(u'a' + f)));
    }
    e.I(2).I(0).S(u"tel").S(u"+376 800").I(2).S(u"web").S(u"x.ad");
    e.S(u"\u00E9t\u00E9").I(2).S(u"Food").S(u"Home").I(iconId);
    return e;
  }
};

std::vector<uint8_t> Written(const TQ7::ByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

TEST_F(LandmarkRecord, FullRecordBytesInBothForms) {
  Sample sample;
  FixedTexts texts;
  const tq7Api::TString a(u"A"), b(u"BB");
  for (int32_t flags : {0, 2}) {
    TQ7::ByteBuffer buffer;
    TQ7::DataSerializer::serialize(buffer, sample.landmark, flags, flags ? &a : nullptr, flags ? &b : nullptr, texts);
    Bytes e = Sample::Head(6001);
    if (flags == 0) e.I(6001).S(u"").S(u"");  // the second icon id, no texts
    else e.S(u"A").S(u"BB");
    e.S(u"Casa").S(u"Casa, Av. Meritxell 5").I(2).S(u"d1").S(u"d2").S(u"Av. Meritxell 5");
    EXPECT_EQ(Written(buffer), e.b) << "flags " << flags;
    // id B big-endian in the third field.
    ASSERT_GE(buffer.Size(), 12);
    EXPECT_EQ(std::vector<uint8_t>(buffer.Data() + 8, buffer.Data() + 12), (std::vector<uint8_t>{1, 2, 3, 4}));
  }
}

TEST_F(LandmarkRecord, NoIconIsMinusOne) {
  CJSRLandmark empty;
  FixedTexts texts;
  TQ7::ByteBuffer buffer;
  TQ7::DataSerializer::serialize(buffer, empty, 2, nullptr, nullptr, texts);
  // Field 12 follows: ids, coordinates, name, 18 empty fields, 0 extras,
  // empty description, 0 categories.
  const int32_t at = 12 + 24 + (4 + 8) + 18 * 4 + 4 + 4 + 4;
  ASSERT_GE(buffer.Size(), at + 4);
  int32_t icon;
  memcpy(&icon, buffer.Data() + at, 4);
  EXPECT_EQ(icon, -1);
}

TEST_F(LandmarkRecord, LocationRecordBytes) {
  Sample sample;
  FixedTexts texts;
  TQ7::ByteBuffer buffer;
  TQ7::DataSerializer::serializeLocation(buffer, sample.landmark, texts);
  Bytes e;
  e.D(42.5063).D(1.5218).S(u"Casa!");
  for (char16_t f : std::u16string(u"fghijkno")) e.S(u"f" + std::u16string(1, f));
  e.S(u"one line").I(2).I(0).S(u"+376 800").I(2).S(u"x.ad");
  EXPECT_EQ(Written(buffer), e.b);
}

TEST_F(LandmarkRecord, ReadsBackWhatJavaWrites) {
  // Java writes the short form (bit 1 set): no second icon id.
  Bytes java = Sample::Head(-1);
  java.S(u"A").S(u"B").S(u"ignored").I(99);
  DrainedLog();
  CJSRLandmark out;
  int32_t idA = 0, idB = 0;
  TQ7::ByteBufferInput in(java.b.data(), int32_t(java.b.size()));
  ASSERT_TRUE(TQ7::DataSerializer::deserialize(in, out, idA, idB));
  EXPECT_EQ(idA, 7);
  EXPECT_EQ(idB, 0x01020304);
  const tq7Api::ICoordinates& c = out.GetQualifiedCoordinates().GetCoordinates();
  EXPECT_DOUBLE_EQ(c.GetLatitude(), 42.5063);
  EXPECT_DOUBLE_EQ(c.GetLongitude(), 1.5218);
  EXPECT_DOUBLE_EQ(c.GetAltitude(), 1023.5);
  EXPECT_EQ(Units(out.GetName()), u"Casa");
  EXPECT_EQ(Units(out.GetAddressInfo().GetField(11)), u"fl");
  EXPECT_EQ(Units(out.GetAddressInfo().GetField(12)), u"");
  EXPECT_EQ(Units(out.GetAddressInfo().GetField(13)), u"fn");
  EXPECT_EQ(Units(out.GetAddressInfo().GetField(18)), u"fs");
  ASSERT_EQ(out.GetContactInfo().Count(), 2);
  EXPECT_EQ(Units(out.GetContactInfo().GetLabel(1)), u"web");
  EXPECT_EQ(Units(out.GetContactInfo().GetValue(1)), u"x.ad");
  EXPECT_EQ(out.GetContactInfo().GetType(1), 2);
  EXPECT_EQ(Units(out.GetDescription()), u"\u00E9t\u00E9");
  tq7ApiImpl::CListImpl<tq7Api::IString, tq7ApiImpl::TStringImpl> categories;
  out.GetExtraTexts(categories);
  ASSERT_EQ(categories.Count(), 2);
  EXPECT_EQ(Units(*categories.GetAt(1)), u"Home");
  // The two texts after the icon are read; the trailing fields are not.
  const int32_t consumed = int32_t(Sample::Head(-1).b.size()) + 6 + 6;
  EXPECT_EQ(in.Consumed(), consumed);
  const std::string log = DrainedLog();
  EXPECT_NE(log.find("DataSerializer::deserialize(ByteBufferInput&, ILandmark&) - Start (Buffer size = " +
                     std::to_string(java.b.size()) + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("- Stop (Buffer offset = " + std::to_string(consumed) + ")"), std::string::npos) << log;
}

TEST_F(LandmarkRecord, AnUnknownIconIsLoggedAndLeftOut) {
  Bytes java = Sample::Head(6001);
  java.S(u"").S(u"");
  DrainedLog();
  CJSRLandmark out;
  int32_t idA = 0, idB = 0;
  TQ7::ByteBufferInput in(java.b.data(), int32_t(java.b.size()));
  EXPECT_TRUE(TQ7::DataSerializer::deserialize(in, out, idA, idB, nullptr));
  EXPECT_EQ(out.GetIcon().GetId(), 0xFFFFFFFFu);
  EXPECT_NE(DrainedLog().find("DataSerializer::deserialize; unable to get icon with ID: 6001"), std::string::npos);
}

TEST_F(LandmarkRecord, ShortOrOverclaimingRecordsStopAtOnce) {
  const std::vector<uint8_t> whole = Sample::Head(-1).S(u"").S(u"").b;
  // The offset of the extra-field count: ids, coordinates, name, address.
  const size_t extrasAt = 12 + 24 + 12 + 18 * 8;
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    bool nameRead;
    int contacts;
  };
  std::vector<Row> rows;
  rows.push_back({"empty", {}, false, 0});
  rows.push_back({"cut in the coordinates", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), false, 0});
  rows.push_back({"cut in the address", std::vector<uint8_t>(whole.begin(), whole.begin() + 80), true, 0});
  rows.push_back({"cut before the last text", std::vector<uint8_t>(whole.begin(), whole.end() - 4), true, 2});
  for (int32_t claim : {-1, 0x7FFFFFFF, 1000}) {
    std::vector<uint8_t> b(whole);
    memcpy(&b[extrasAt], &claim, 4);
    rows.push_back({"a count the bytes cannot hold", b, true, 0});
  }
  for (const Row& row : rows) {
    DrainedLog();
    CJSRLandmark out;
    int32_t idA = -5, idB = -5;
    TQ7::ByteBufferInput in(row.bytes.data(), int32_t(row.bytes.size()));
    EXPECT_FALSE(TQ7::DataSerializer::deserialize(in, out, idA, idB)) << row.what;
    EXPECT_EQ(Units(out.GetName()) == u"Casa", row.nameRead) << row.what;
    EXPECT_EQ(out.GetContactInfo().Count(), row.contacts) << row.what;
    EXPECT_LE(in.Consumed(), int32_t(row.bytes.size())) << row.what;
    // One overflow record at most: reading stops at the first failure.
    const std::string log = DrainedLog();
    size_t records = 0;
    for (size_t at = log.find("overflow"); at != std::string::npos; at = log.find("overflow", at + 1)) ++records;
    EXPECT_LE(records, 1u) << row.what << "\n" << log;
  }
}

TEST_F(LandmarkRecord, EngineWrittenRecordReadsBack) {
  Sample sample;
  FixedTexts texts;
  TQ7::ByteBuffer buffer;
  TQ7::DataSerializer::serialize(buffer, sample.landmark, 2, nullptr, nullptr, texts);
  CJSRLandmark out;
  int32_t idA = 0, idB = 0;
  TQ7::ByteBufferInput in(buffer.Data(), buffer.Size());
  ASSERT_TRUE(TQ7::DataSerializer::deserialize(in, out, idA, idB));
  EXPECT_EQ(idB, sample.landmark.GetStoreId());
  EXPECT_EQ(Units(out.GetAddressInfo().GetField(5)), u"ff");
  EXPECT_EQ(Units(out.GetContactInfo().GetValue(0)), u"+376 800");
}

TEST_F(LandmarkRecord, CommonUiTextsOfALandmark) {
  CJSRLandmark l;
  l.SetName(tq7Api::TString(u"  Casa "));
  l.GetAddressInfo().SetField(5, tq7Api::TString(u"Av. Meritxell"));
  l.GetAddressInfo().SetField(6, tq7Api::TString(u"5"));
  l.GetAddressInfo().SetField(9, tq7Api::TString(u"Andorra la Vella"));
  l.SetDescription(tq7Api::TString(u" note "));
  l.GetContactInfo().AddField(tq7Api::TString(u""), tq7Api::TString(u"1"), 0);
  l.GetContactInfo().AddField(tq7Api::TString(u""), tq7Api::TString(u"2"), 0);
  TQ7::CommonUiLandmarkTexts texts;
  tq7Api::TString primary, secondary, title;
  texts.Label(l, primary, secondary);
  EXPECT_EQ(Units(primary), u"Casa");
  EXPECT_EQ(Units(secondary), u"Av. Meritxell, 5, Andorra la Vella");
  std::vector<tq7Api::TString> lines{tq7Api::TString(u"kept")};
  texts.Details(l, title, lines);
  EXPECT_TRUE(lines.empty()) << "no detail lines without the controller";
  tq7ApiImpl::TQualifiedCoordinates c(42.5063, -1.5218, 0);
  l.SetQualifiedCoordinates(c);
  texts.MessageLines(l, lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Units(lines[0]), u"Casa");
  EXPECT_EQ(Units(lines[2]).substr(0, 10), u"42.506300 ");
  EXPECT_NE(Units(lines[2]).find(u", -1.521800 "), std::u16string::npos);
  EXPECT_EQ(Units(lines[3]), u"2");  // the last phone
}

}  // namespace
