// Addresses (fields, their stored form, the old 18-text form and the
// display lines of the country templates) and times (calendar setters with
// their clamping, milliseconds since 1970 and the stored form).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/ApiImpl/AddressFormatter.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "support/fields_only_time.h"

namespace {

using tq7ApiImpl::TAddressFormatter;
using tq7ApiImpl::TAddressInfoImpl;
using tq7ApiImpl::TAddressInfoImpl200;
using tq7ApiImpl::TStringImpl;
using tq7ApiImpl::TTimeImpl;

// Empties the formatter's country cache before each test, so that a row cached by one test can't
// answer a lookup in the next.
class AddressTimeTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    testing_platform::PlatformTest::SetUp();
    TAddressFormatter::ResetCountryCache();
  }
};

// Cuts each character to a single char without any encoding, so it suits only ASCII texts such as
// those used here.
std::string Utf8(const tq7Api::IString& s) {
  std::string out;
  for (int i = 0; i < s.GetLength(); ++i) out += char(s.GetBuffer()[i]);
  return out;
}
// Reads up to the terminating zero, and a null buffer gives an empty string.
std::string Utf8(const tq7PWString& s) {
  std::string out;
  for (const wchar* p = s.GetString(); p && *p; ++p) out += char(*p);
  return out;
}
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Copies the bytes out because the stream's memory ends with this function. Serialize answers 1 on
// success.
std::vector<uint8> Written(const ISockSerializable& value) {
  tq7PBinMem mem;
  EXPECT_TRUE(mem.Create(64, true));
  EXPECT_EQ(1, value.Serialize(mem));
  const uint8* d = static_cast<const uint8*>(mem.GetData());
  return std::vector<uint8>(d, d + mem.GetSize());
}
// Takes the bytes by value so that the stream gets a writable buffer of its own. The result is 1
// when the value was read and 0 when it wasn't; bytes left over at the end are not noticed here.
int ReadFrom(std::vector<uint8> bytes, ISockSerializable& value) {
  tq7PBinMem mem(bytes.data(), uint32(bytes.size()));
  return value.Deserialize(mem);
}

TEST_F(AddressTimeTest, AddressFieldsBadIndexesAndAssignment) {
  TAddressInfoImpl a;
  // Every field gets a different text, f0 to f18, so a swapped or shifted field shows up in the
  // comparisons below.
  for (uint32 f = 0; f < 19; ++f) a.SetField(f, TStringImpl(U16("f" + std::to_string(f))));
  EXPECT_EQ(-12, a.SetField(19, TStringImpl("x")));
  // An index past the end still yields a string that can be written to, but what is written must
  // not come back from GetField(19), which is checked below.
  a.Field(19).Assign(u"scratch");
  a.SetFieldValue(TStringImpl("y"), -1);
  a.SetFieldValue(TStringImpl("y"), 19);
  for (uint32 bad : {19u, uint32(-1)}) EXPECT_EQ("", Utf8(a.GetField(bad))) << bad;
  // The two getters treat a bad index differently: GetField answers with an empty text,
  // GetFieldValue with null.
  EXPECT_EQ(nullptr, a.GetFieldValue(19));
  EXPECT_EQ(nullptr, a.GetFieldValue(-1));
  ASSERT_NE(nullptr, a.GetFieldValue(18));

  TAddressInfoImpl b;
  b.Assign(a);
  // Also proves that the writes to indexes 19 and -1 above left all 19 real fields alone.
  for (uint32 f = 0; f < 19; ++f) EXPECT_EQ("f" + std::to_string(f), Utf8(b.GetField(f))) << f;

  b.SetField(5, TStringImpl("  High Street \t"));
  b.Trim();
  // Spaces and the tab go from both ends, while the space inside the text stays.
  EXPECT_EQ("High Street", Utf8(b.GetField(5)));
  b.Clear();
  for (uint32 f = 0; f < 19; ++f) EXPECT_EQ("", Utf8(b.GetField(f))) << f;
}

TEST_F(AddressTimeTest, AddressStoredFormAndTheOldEighteenTextForm) {
  TAddressInfoImpl a;
  for (uint32 f = 0; f < 19; ++f) a.SetField(f, TStringImpl(U16("f" + std::to_string(f))));
  std::vector<uint8> bytes = Written(a);
  TAddressInfoImpl back;
  ASSERT_EQ(1, ReadFrom(bytes, back));
  for (uint32 f = 0; f < 19; ++f) EXPECT_EQ(Utf8(a.GetField(f)), Utf8(back.GetField(f))) << f;

  // 18 texts, field 12 left out.
  tq7PBinMem texts;
  ASSERT_TRUE(texts.Create(64, true));
  for (uint32 f = 0; f < 19; ++f) {
    // The old form has no place for field 12, so the texts are written in index order with that
    // one skipped.
    if (f != 12) {
      ASSERT_EQ(1, tq7ApiImpl::WriteLandmarkString(texts, TStringImpl(U16("f" + std::to_string(f)))));
    }
  }
  const uint8* d = static_cast<const uint8*>(texts.GetData());
  const std::vector<uint8> old(d, d + texts.GetSize());
  TAddressInfoImpl200 v20;
  ASSERT_EQ(1, ReadFrom(old, v20));
  EXPECT_EQ("", Utf8(v20.GetField(12)));
  // The thirteenth text read must land in field 13, not 12. Without the skip, every later field
  // would be off by one and the last would stay empty.
  EXPECT_EQ("f13", Utf8(v20.GetField(13)));
  EXPECT_EQ("f18", Utf8(v20.GetField(18)));
  EXPECT_EQ("f11", Utf8(v20.GetField(11)));
  tq7PBinMem sink;
  ASSERT_TRUE(sink.Create(64, true));
  // The old form can only be read; writing it is refused with 0.
  EXPECT_EQ(0, v20.Serialize(sink));
  TAddressInfoImpl current;
  // The same bytes fail in the current form, which expects 19 texts and runs out after 18.
  EXPECT_EQ(0, ReadFrom(old, current)) << "one text short in the current form";
}

// One formatter case: the country code, the address fields as pairs of index and text, which
// fields to ask for, and the lines expected, empty ones included.
struct TFormatCase {
  const char* name;
  const char* code;
  std::vector<std::pair<uint32, const char*>> fields;
  int32 mode;  // -1: every field
  std::vector<std::string> lines;
};

TEST_F(AddressTimeTest, FormatterLinesOfTheCountryTemplates) {
  // The indexes follow the address layout: 5 street, 6 number, 7 postcode, 9 city, 13 country.
  // Further cases add 8 settlement, 10 county and 11 state.
  const std::vector<std::pair<uint32, const char*>> leeds = {
      {6, "10"}, {5, "High Street"}, {9, "Leeds"}, {7, "LS1"}, {13, "United Kingdom"}};
  // A field that isn't selected leaves its line empty instead of removing it. Mode 0 doesn't
  // select field 7, so the postcode line is "" and the country stays fourth; mode 1 also leaves
  // out 13, so the last two are empty. Separators appear only between texts that are present: with
  // no settlement, "Leeds" stands without a comma. The unknown code gives the same lines as GBR
  // because both use row 226.
  const std::vector<TFormatCase> cases = {
      {"default, every field", "GBR", leeds, -1, {"10 High Street", "Leeds", "LS1", "United Kingdom"}},
      {"default, mode 0", "GBR", leeds, 0, {"10 High Street", "Leeds", "", "United Kingdom"}},
      {"default, mode 1", "GBR", leeds, 1, {"10 High Street", "Leeds", "", ""}},
      {"default, mode 2", "GBR", leeds, 2, {"10 High Street", "Leeds", "", ""}},
      {"unknown code", "XYZ", leeds, -1, {"10 High Street", "Leeds", "LS1", "United Kingdom"}},
      {"lower-case code",
       "usa",
       {{6, "1600"}, {5, "Pennsylvania Ave"}, {9, "Washington"}, {11, "DC"}, {7, "20500"}, {13, "United States"}},
       -1,
       {"1600 Pennsylvania Ave", "Washington", "DC 20500", "United States"}},
      {"settlement and city", "DEU", {{5, "Hauptstr."}, {6, "3"}, {7, "10115"}, {8, "Mitte"}, {9, "Berlin"}}, -1,
       {"Hauptstr. 3", "10115 Mitte, Berlin", ""}},
      {"county instead of settlement and city", "ROU", {{7, "077190"}, {10, "Ilfov"}, {13, "Romania"}}, -1,
       {"", "077190, Ilfov", "Romania"}},
      {"county after a city", "ROU", {{7, "010011"}, {9, "Bucuresti"}, {10, "Ilfov"}}, -1,
       {"", "010011, Bucuresti", ""}},
      {"county after a settlement", "ROU", {{7, "010011"}, {8, "Sector 1"}, {10, "Ilfov"}}, -1,
       {"", "010011 Sector 1", ""}},
      {"state straight after the city", "TUR", {{7, "06100"}, {9, "Ankara"}, {11, "Cankaya"}}, -1,
       {"", "06100, AnkaraCankaya", ""}},
      {"country straight after the city", "MAC", {{5, "Rua"}, {6, "5"}, {9, "Macau"}, {13, "China"}}, -1,
       {"Rua 5", "MacauChina"}},
      {"no fields", "FRA", {}, -1, {"", "", ""}},
  };
  for (const TFormatCase& c : cases) {
    CJSRLandmark l;
    // Field 14 carries the country code that selects the template, so it is set apart from the
    // fields to be printed.
    l.Address().Field(14).Assign(c.code);
    for (const auto& f : c.fields) l.Address().Field(f.first).Assign(f.second);
    TAddressFormatter fmt(l);
    TAddressFormatter::TFieldList fields;
    if (c.mode < 0) {
      // Runs one step past the valid range 0 to 18 at both ends, so Format also has to cope with
      // -1 and 19 without changing the lines.
      for (int32 f = -1; f <= 19; ++f) fields.push_back(f);
    } else {
      TAddressFormatter::SelectFields(c.mode, fields);
    }
    fmt.Format(fields);
    std::vector<std::string> got;
    for (int32 i = 0; i < fmt.GetLineCount(); ++i) got.push_back(Utf8(fmt.GetLine(i)));
    // Comparing whole vectors makes a missing or extra empty line fail as well.
    EXPECT_EQ(c.lines, got) << c.name;
  }
}

TEST_F(AddressTimeTest, FormatterTemplateChoiceAndCache) {
  const std::string usa = "<Number>?<STREET>!<SETTLEMENT>~<CITY>!<STATE (abbreviation)>?<Zip Code>!<COUNTRY>";
  const std::string fallback = "<Number>?<Street>!<SETTLEMENT>~<CITY>!<Zip Code>!<COUNTRY>";
  // Lookup answers -1 when no row has the code. It ignores case but compares the full length, so
  // "USAX" doesn't match USA.
  EXPECT_EQ(-1, TAddressFormatter::CountryRowOfCode(u"XYZ"));
  EXPECT_EQ(-1, TAddressFormatter::CountryRowOfCode(u"USAX")) << "the whole code";
  // The same row 226 supplies the fallback template checked below.
  EXPECT_EQ(226, TAddressFormatter::CountryRowOfCode(u"gbr"));
  const int32 usaRow = TAddressFormatter::CountryRowOfCode(u"USA");
  ASSERT_GE(usaRow, 0);
  EXPECT_EQ(usaRow, TAddressFormatter::CountryRowOfCode(u"uSa")) << "from the cache";

  CJSRLandmark byCode;
  byCode.Address().Field(14).Assign(u"usa");
  EXPECT_EQ(usa, Utf8(TAddressFormatter(byCode).GetTemplate()));

  // No code: the country at the position, none here (no world map), so
  // row 226; the cached code plays no part.
  CJSRLandmark nowhere;
  nowhere.SetPosition(0.0, -30.0);
  EXPECT_EQ(fallback, Utf8(TAddressFormatter(nowhere).GetTemplate()));
  // A landmark given neither a code nor a position ends at the same fallback row.
  CJSRLandmark invalid;
  EXPECT_EQ(fallback, Utf8(TAddressFormatter(invalid).GetTemplate()));

  TAddressFormatter::TFieldList fields;
  TAddressFormatter::SelectFields(1, fields);
  // The order matters as well as the content, and each call replaces the list: the same vector is
  // reused and still holds only the fields of the latest mode.
  EXPECT_EQ((TAddressFormatter::TFieldList{6, 5, 9}), fields);
  TAddressFormatter::SelectFields(0, fields);
  EXPECT_EQ((TAddressFormatter::TFieldList{6, 5, 9, 8, 15, 10, 13}), fields);
  TAddressFormatter::SelectFields(7, fields);
  // Mode 7 gives the list of mode 0 without the country, field 13.
  EXPECT_EQ((TAddressFormatter::TFieldList{6, 5, 9, 8, 15, 10}), fields);

  // Rows without a template give no lines.
  CJSRLandmark world;
  world.Address().Field(14).Assign(u"WWW");
  TAddressFormatter none(world);
  // The list still holds the six fields from mode 7, so the absence of lines comes from the
  // country row and not from an empty selection.
  none.Format(fields);
  EXPECT_EQ(0, none.GetLineCount());
  EXPECT_EQ("", Utf8(none.GetLine(0)));
}

// 2013-03-31 12:34:56.789 UTC plus 123 microseconds.
const int64 kMarch31 = (int64(1364733296) * 1000 + 789) * 1000 + 123;

// Puts all seven calendar fields into one text, so a single comparison covers them and a failure
// shows the whole time.
std::string Fields(const TTimeImpl& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.GetYear(), t.GetMonth(), t.GetDay(),
                t.GetHour(), t.GetMinute(), t.GetSecond(), t.GetMillisecond());
  return text;
}

// Each case starts from a known time, applies one change and compares every field, so a setter
// that disturbs a neighbouring field fails too.
TEST_F(AddressTimeTest, TimeSettersClampAndDropSubMilliseconds) {
  struct TCase {
    const char* name;
    int64 start;
    void (*change)(TTimeImpl&);
    const char* want;
  };
  // Time values count microseconds since 1970, hence the seconds multiplied by 1000000.
  const int64 march15 = int64(1363305600) * 1000000;  // 2013-03-15 00:00 UTC
  const int64 april10 = int64(1365552000) * 1000000;  // 2013-04-10 00:00 UTC
  // Too large a value stops at the maximum: month 13 becomes 12, hour 24 becomes 23, and month 2
  // on the 31st cuts the day to 28. Some low values step back instead: SetDay(0) on 15 March gives
  // 28 February, and SetHour(-1) gives 23:00 the day before. Set with all seven fields differs, as
  // day 0 there becomes day 1. In the leap case the year must be set first; otherwise the day
  // would already be cut to 28.
  const TCase cases[] = {
      {"month 2 on 31 March", kMarch31, [](TTimeImpl& t) { t.SetMonth(2); }, "2013-02-28 12:34:56.789"},
      {"month 13", kMarch31, [](TTimeImpl& t) { t.SetMonth(13); }, "2013-12-31 12:34:56.789"},
      {"month 0", kMarch31, [](TTimeImpl& t) { t.SetMonth(0); }, "2013-01-31 12:34:56.789"},
      {"day 31 in April", april10, [](TTimeImpl& t) { t.SetDay(31); }, "2013-04-30 00:00:00.000"},
      {"day 0 on 15 March", march15, [](TTimeImpl& t) { t.SetDay(0); }, "2013-02-28 00:00:00.000"},
      {"year 1500", kMarch31, [](TTimeImpl& t) { t.SetYear(1500); }, "1601-03-31 12:34:56.789"},
      {"leap February", kMarch31, [](TTimeImpl& t) { t.SetYear(2012), t.SetMonth(2); }, "2012-02-29 12:34:56.789"},
      {"hour -1", march15, [](TTimeImpl& t) { t.SetHour(-1); }, "2013-03-14 23:00:00.000"},
      {"hour 24", kMarch31, [](TTimeImpl& t) { t.SetHour(24); }, "2013-03-31 23:34:56.789"},
      {"minute 60, second 75", kMarch31, [](TTimeImpl& t) { t.SetMinute(60), t.SetSecond(75); },
       "2013-03-31 12:59:59.789"},
      {"millisecond 1000", kMarch31, [](TTimeImpl& t) { t.SetMillisecond(1000); }, "2013-03-31 12:34:56.999"},
      {"the same hour", kMarch31, [](TTimeImpl& t) { t.SetHour(12); }, "2013-03-31 12:34:56.789"},
      {"seven fields", 0, [](TTimeImpl& t) { t.Set(2013, 4, 31, 25, 0, 0, -1); }, "2013-04-30 23:00:00.999"},
      {"seven fields, day 0", 0, [](TTimeImpl& t) { t.Set(2013, 4, 0, 0, 0, 0, 0); }, "2013-04-01 00:00:00.000"},
  };
  for (const TCase& c : cases) {
    TTimeImpl t;
    t.SetTime(tq7PTime(c.start));
    c.change(t);
    EXPECT_EQ(c.want, Fields(t)) << c.name;
    // The March start carries 123 extra microseconds, so this shows that they go even when a
    // setter is given the value already there, as in "the same hour".
    EXPECT_EQ(0, t.GetValue() % 1000) << c.name << ": parts below a millisecond dropped";
  }

  TTimeImpl t;
  t.SetTime(tq7PTime(kMarch31));
  TTimeImpl copy;
  copy.Assign(t);
  EXPECT_EQ(kMarch31 - 123, copy.GetValue());
  // The cast picks the constructor taking the ITime interface, which keeps only milliseconds.
  // Without it the copy constructor would run, and that one keeps the 123 microseconds, as the
  // last check shows.
  TTimeImpl built(static_cast<const tq7Api::ITime&>(t));
  EXPECT_EQ(kMarch31 - 123, built.GetValue());
  TTimeImpl same(t);
  EXPECT_EQ(kMarch31, same.GetValue()) << "a copy keeps every microsecond";
}

using wayline_test::FieldsOnlyTime;

// Assigning one time of this class to another gives what the seven fields
// give: the value to the millisecond, clamped to 1601 and cut to 16-bit
// years like the fields.
TEST_F(AddressTimeTest, AssignedTimesMatchTheirSevenFields) {
  // A year of 365 days without leap days, in microseconds, so multiples fall short of calendar
  // years: 64000 of them end near the year 65927, still past 65535.
  const int64 kYear = int64(365) * 86400 * 1000000;
  // The values sit on both sides of each limit, often one microsecond apart, because rounding and
  // clamping go wrong there first.
  const int64 values[] = {0,
                          kMarch31,
                          kMarch31 + 999,
                          -1,
                          -1001,
                          int64(-11644473600) * 1000000,      // 1601-01-01
                          int64(-11644473600) * 1000000 - 1,  // just before 1601
                          int64(-20000000000) * 1000000,      // 1336
                          int64(253402300799) * 1000000 + 999999,  // 9999-12-31 23:59:59.999999
                          int64(2005949145600) * 1000000 - 1,  // the end of year 65535
                          int64(2005949145600) * 1000000,      // 65536-01-01
                          63000 * kYear,                       // beyond year 65535
                          64000 * kYear};
  for (int64 v : values) {
    TTimeImpl source;
    source.SetTime(tq7PTime(v));
    TTimeImpl direct, throughFields;
    direct.Assign(source);
    throughFields.Assign(FieldsOnlyTime(v));
    // The expected value is whatever the path through FieldsOnlyTime yields, so the two ways of
    // assigning are held to each other and not to constants.
    EXPECT_EQ(throughFields.GetValue(), direct.GetValue()) << v;
  }
}

TEST_F(AddressTimeTest, TimeValidityAndMillisecondsSince1970) {
  TTimeImpl t;
  EXPECT_FALSE(t.IsValid());
  t.SetNowUTC();
  EXPECT_TRUE(t.IsValid());
  t.Reset();
  EXPECT_FALSE(t.IsValid());
  // Set again because Reset already made the time invalid, and Invalidate would otherwise have
  // nothing to change.
  t.SetNowUTC();
  t.Invalidate();
  EXPECT_FALSE(t.IsValid());

  t.SetMillisecondsSince1970(0);
  EXPECT_EQ("1970-01-01 00:00:00.000", Fields(t));
  EXPECT_EQ(0, t.GetMillisecondsSince1970());
  t.SetTime(tq7PTime(-1));
  EXPECT_EQ(0, t.GetMillisecondsSince1970()) << "towards zero";
  t.SetTime(tq7PTime(-1500));
  // The count and the fields round differently before 1970. At -1500 microseconds the count is cut
  // towards zero to -1 millisecond, while the fields round down to -2 milliseconds and show .998.
  EXPECT_EQ(-1, t.GetMillisecondsSince1970());
  EXPECT_EQ("1969-12-31 23:59:59.998", Fields(t)) << "times before 1970 split downwards";
  t.SetMillisecondsSince1970(1364733296789);
  EXPECT_EQ("2013-03-31 12:34:56.789", Fields(t));
  EXPECT_EQ(1364733296789, t.GetMillisecondsSince1970());
  // 1601 is the lowest year accepted, so it is taken as given and the other fields stay.
  t.SetYear(1601);
  EXPECT_EQ("1601-03-31 12:34:56.789", Fields(t));
}

TEST_F(AddressTimeTest, TimeStoredForm) {
  TTimeImpl t;
  t.SetTime(tq7PTime(kMarch31));
  const std::vector<uint8> want = {0xBB, 0x0F, 0x06, 0x3E, 0x18, 0x44, 0x70, 0x2B, 0x06};
  // Compares the exact bytes, so a change to the format fails even if writing and reading still
  // agree with each other.
  EXPECT_EQ(want, Written(t));
  TTimeImpl back;
  ASSERT_EQ(1, ReadFrom(want, back));
  // The stored form holds whole milliseconds, so the 123 microseconds are lost on the way.
  EXPECT_EQ(kMarch31 - 123, back.GetValue());

  // A short stream leaves the value as it was.
  TTimeImpl kept;
  // A known value goes in first, so a failed read that had changed some fields would be seen.
  kept.SetMillisecondsSince1970(5000);
  EXPECT_EQ(0, ReadFrom(std::vector<uint8>(want.begin(), want.end() - 1), kept));
  EXPECT_EQ(5000, kept.GetMillisecondsSince1970());

  // Not set: seven zeros, both ways.
  TTimeImpl unset;
  EXPECT_EQ(std::vector<uint8>(7, 0), Written(unset));
  // The target still holds 5000 milliseconds, so this proves that reading zeros turns a valid time
  // into an unset one.
  ASSERT_EQ(1, ReadFrom(std::vector<uint8>(7, 0), kept));
  EXPECT_FALSE(kept.IsValid());

  // Stored fields beyond their range are clamped.
  const std::vector<uint8> wild = {0xBB, 0x0F, 0x1C, 0x40, 0x32, 0x7E, 0x7E, 0xFF, 0x1F};  // month 14, day 32 ...
  ASSERT_EQ(1, ReadFrom(wild, back));
  // Each field stops at its own maximum, and the day is limited by the clamped month, December,
  // which allows 31.
  EXPECT_EQ("2013-12-31 23:59:59.999", Fields(back));

  // Day 0 of January 1601 stays on its first day, and what is read is
  // written back the same.
  const std::vector<uint8> first = {0x83, 0x0C, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  ASSERT_EQ(1, ReadFrom(first, back));
  EXPECT_EQ("1601-01-01 00:00:00.000", Fields(back));
  const std::vector<uint8> again = Written(back);
  TTimeImpl reread;
  ASSERT_EQ(1, ReadFrom(again, reread));
  // The bytes are compared with those of the second writing, not with the input, since day 0 has
  // become day 1 and the first writing may differ from what was read.
  EXPECT_EQ(again, Written(reread));
  EXPECT_EQ("1601-01-01 00:00:00.000", Fields(reread));
}

}  // namespace

namespace {

// The first identifier decides and the second breaks ties, so (4,9) comes before (5,0). Both
// compare as unsigned: -2 counts as 4294967294, so (0,7) is less than (0,-2), and -1 is greater
// than 1. Equal areas are not less than each other, as a strict ordering requires.
TEST_F(AddressTimeTest, AdminAreasOrderByTheirTwoIdentifiers) {
  auto area = [](int32 first, int32 second) {
    tq7ApiImpl::TAdminAreaImpl a;
    a.SetIdentifier(first);
    a.SetLocationId(second);
    return a;
  };
  const struct {
    int32 a1, a2, b1, b2;
    bool less;
  } cases[] = {{5, 1, 5, 2, true}, {5, 2, 5, 1, false}, {4, 9, 5, 0, true},
               {5, 0, 4, 9, false}, {5, 1, 5, 1, false}, {0, 7, 0, -2, true}, {-1, 0, 1, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.less, area(c.a1, c.a2).IsLess(area(c.b1, c.b2))) << c.a1 << "," << c.a2 << " " << c.b1 << "," << c.b2;

  tq7ApiImpl::CISOCodeImpl code;
  // The letters are packed with the first in the lowest byte: A, N, D are 0x41, 0x4E, 0x44 and
  // give 0x444E41.
  code.SetCode(uint32('A') | uint32('N') << 8 | uint32('D') << 16);
  const tq7ApiImpl::TAdminAreaImpl country(code);
  EXPECT_EQ(0, country.GetIdentifier());
  // An area made from a country code gets identifier 0 and location id -2. Compared unsigned, that
  // puts it after ordinary areas with identifier 0, such as (0,3) below.
  EXPECT_EQ(4294967294u, uint32(country.GetLocationId()));
  EXPECT_EQ(int32(code.GetCode()), country.GetCountryValue());
  EXPECT_EQ(code.GetCode(), country.GetCountryCode().GetCode());
  EXPECT_TRUE(area(0, 3).IsLess(country));
  EXPECT_FALSE(country.IsLess(area(0, 3)));
}

TEST_F(AddressTimeTest, AdminAreaParentTextsAndFlags) {
  // Joins the five parent texts with bars, so one string shows which slots are filled, empty or
  // left from before.
  auto texts = [](const tq7ApiImpl::TAdminAreaImpl& a) {
    std::string all;
    for (int32 i = 0; i < 5; ++i) all += (i ? "|" : "") + Utf8(*a.GetParentText(i));
    return all;
  };
  // The \a character separates the parents. With six parts the sixth is dropped, and a leading
  // separator leaves the first slot empty. A text that isn't empty also clears the slots it
  // doesn't fill, so "One" removes Old4, whereas an empty text changes nothing.
  const struct {
    std::u16string text;
    std::string parents;
  } cases[] = {{u"Ordino\aAndorra", "Ordino|Andorra|||"},
               {u"a\ab\ac\ad\ae\af", "a|b|c|d|e"},
               {u"\aSecond", "|Second|||"},
               {u"One", "One||||"},
               {u"", "Old|||Old4|"}};
  for (const auto& c : cases) {
    tq7ApiImpl::TAdminAreaImpl a;
    // Old texts in slots 0 and 3 make the difference between clearing a slot and leaving it
    // visible.
    a.SetText(0, tq7ApiImpl::TStringImpl(u"Old"));
    a.SetText(3, tq7ApiImpl::TStringImpl(u"Old4"));
    a.SetParentTexts(tq7ApiImpl::TStringImpl(c.text));
    EXPECT_EQ(c.parents, texts(a)) << Utf8(tq7ApiImpl::TStringImpl(c.text));
  }

  // An area filled from a search result, then copied: its name, texts,
  // values and flags come along; no result names the areas above, so the
  // parent names are empty. Indexes outside 0..4 give an empty text, never
  // null.
  tq7ApiImpl::TAdminAreaResult item;
  // Coordinates are degrees times 100000, so y = 4250630 is the latitude 42.5063 checked below.
  item.x = 152180, item.y = 4250630;
  item.values[0] = 7, item.values[1] = 9;
  // The bracketed code is dropped, the part up to the first \a becomes the name, and the rest
  // become parent texts. The \a at the end adds no further text.
  item.name = u"[AND]Andorra la Vella\aCanillo\aOrdino\a";
  item.level = 2, item.area = 5, item.country = 20, item.flags = 3;
  tq7ApiImpl::TAdminAreaImpl a, b;
  tq7ApiImpl::FillAdminArea(item, a);
  a.SetSecondFlag(true);
  // Old texts in the target show that Assign replaces them instead of adding to them.
  b.SetParentTexts(tq7ApiImpl::TStringImpl(u"stale\astale"));
  b.Assign(a);
  EXPECT_EQ("Andorra la Vella", Utf8(b.GetName()));
  EXPECT_EQ("Canillo|Ordino|||", texts(b));
  EXPECT_EQ(7, b.GetIdentifier());
  EXPECT_EQ(9, b.GetLocationId());
  EXPECT_EQ(2, b.GetLevel());
  EXPECT_EQ(5, b.GetAreaValue());
  EXPECT_EQ(3, b.GetFlags());
  EXPECT_NEAR(42.5063, b.GetCentre().GetLatitude(), 1e-9);
  // The flags value 3 from the result is kept apart from the two boolean flags: the first stays
  // false, and the second is true only because it was set by hand above.
  EXPECT_FALSE(b.GetFirstFlag());
  EXPECT_TRUE(b.GetSecondFlag());
  for (int32 i = 0; i < 5; ++i) EXPECT_EQ(0, b.GetParentName(i)->GetLength()) << i;
  for (int32 bad : {-1, 5, 100}) {
    ASSERT_NE(nullptr, b.GetParentName(bad));
    ASSERT_NE(nullptr, b.GetParentText(bad));
    EXPECT_EQ(0, b.GetParentName(bad)->GetLength());
    EXPECT_EQ(0, b.GetParentText(bad)->GetLength());
  }
}

}  // namespace
