// Address parts of link records: house numbers, schemes and number texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/MapRes/LinkRecord.h"
#include "Platform/platform_fixture.h"
#include "SearchSys/inc/Common/AddressRecord.h"
#include "support/address_format_texts.h"

namespace {

using testing_platform::PlatformTest;

using wayline_test::AddressFormatTexts;

// The decoding tests feed literal bytes to TQ7DecodeAddressRecord and compare both sides of the
// record with values written out by hand. Number texts are looked up by index in formats, so a
// test fills that table before it decodes.
class AddressRecordTest : public PlatformTest {
 protected:
  // Decodes bytes (plus one trailing byte) and checks that stepping over
  // them ends at the same byte.
  TLocAddressRecord Decode(const std::vector<uint8>& bytes) {
    // With the extra 0xEE, a decoder that reads one byte too many still succeeds but ends one byte
    // late, which the position check catches.
    std::vector<uint8> b(bytes);
    b.push_back(0xEE);
    TLocAddressRecord r;
    TQ7MapBytes in(b.data(), uint32(b.size()));
    EXPECT_TRUE(TQ7DecodeAddressRecord(in, &r, &formats));
    EXPECT_EQ(b.data() + bytes.size(), in.pos);
    TQ7MapBytes skip(b.data(), uint32(b.size()));
    EXPECT_TRUE(TQ7DecodeAddressRecord(skip, nullptr, &formats));
    EXPECT_EQ(in.pos, skip.pos) << "stepping over reads as far";
    return r;
  }
  AddressFormatTexts formats;
};

std::string Narrow(const wchar* w) { return std::string(w, w + std::char_traits<char16_t>::length(w)); }

struct Side {
  uint32 first, last;
  const char *firstText, *lastText, *scheme, *kind, *format;
};

void ExpectSide(const TLocAddressRecord::TSide& s, const Side& e, const char* what) {
  EXPECT_EQ(e.first, s.nFirst) << what;
  EXPECT_EQ(e.last, s.nLast) << what;
  EXPECT_EQ(e.firstText, Narrow(s.wszFirst)) << what;
  EXPECT_EQ(e.lastText, Narrow(s.wszLast)) << what;
  EXPECT_EQ(e.scheme, Narrow(s.wszScheme)) << what;
  EXPECT_EQ(e.kind, Narrow(s.wszKind)) << what;
  EXPECT_EQ(e.format, Narrow(s.wszFormat)) << what;
}

// A side absent from the part has an empty format too; a side that is present but names no format
// gets "%d" and kind N.
const Side kReset = {0, 0, "", "", "", "", ""};

TEST_F(AddressRecordTest, FormsOfTheAddressPart) {
  formats.texts[3] = u"%dA";
  formats.texts[5] = u"No %d";
  // A tagged start holds its value above two low bits: 0x08 is 2, which an odd side reads as 2 * 2
  // + 1 = 5, and 0x0C is 3 steps of two, giving 11. With both sides the two starts precede the two
  // steps, so 0x04, 0x08, 0x0C, 0x10 give 3 to 9 and 4 to 12. A downward side is stored from its
  // lower end: 10 and 4 give 21 and 29, then the ends swap.
  struct Case {
    const char* what;
    std::vector<uint8> bytes;
    Side side1, side2;
  } cases[] = {
      {"one side, tagged start and step", {0x04, 0x08, 0x0C}, {5, 11, "5", "11", "O", "N", "%d"}, kReset},
      {"one side, nibbles, all numbers", {0x4C, 0x52}, {5, 7, "5", "7", "M", "N", "%d"}, kReset},
      {"second side, even", {0x08, 0x04, 0x08}, kReset, {2, 6, "2", "6", "E", "N", "%d"}},
      {"one side, two bytes, downwards, format", {0x04 | 0x10 | 0x20 | 0x80, 3 << 2, 10, 4},
       {29, 21, "29A", "21A", "O", "%", "%dA"}, kReset},
      {"both sides, odd first", {0x01, 0x04, 0x08, 0x0C, 0x10}, {3, 9, "3", "9", "O", "N", "%d"},
       {4, 12, "4", "12", "E", "N", "%d"}},
      {"both sides, even first, nibbles, formats", {0x01 | 0x04 | 0x08 | 0x40 | 0x80, 3 << 2, 5 << 2, 0x12, 0x34},
       {2, 8, "2A", "8A", "E", "%", "%dA"}, {5, 13, "No 5", "No 13", "O", "%", "No %d"}},
      {"full form, 16-bit starts", {0x03 | (1 << 2) | (3 << 4), (1 << 2) | (2 << 4), 0x10, 0x00, 0x20, 0x00, 1, 2},
       {33, 35, "33", "35", "O", "N", "%d"}, {32, 34, "32", "34", "M", "N", "%d"}},
      // The second side's direction is layout bit 1 (bit 5 belongs to the steps' layout).
      {"full form, both downwards", {0x03 | (2 << 2) | (2 << 4), 0x01 | 0x02 | (2 << 2) | (1 << 4), 7, 8, 1, 0, 1, 0},
       {16, 14, "16", "14", "E", "N", "%d"}, {18, 16, "18", "16", "E", "N", "%d"}},
  };
  for (const Case& c : cases) {
    TLocAddressRecord r = Decode(c.bytes);
    EXPECT_EQ(-1, r.nRecord) << c.what;
    ExpectSide(r.side[0], c.side1, c.what);
    ExpectSide(r.side[1], c.side2, c.what);
  }
  EXPECT_EQ(0, log->Count("false"));
}

TEST_F(AddressRecordTest, SchemeZeroIsReportedAndLeavesTheNumbers) {
  // Scheme 0 counts in ones: 7 plus 1 step is 8. Only the scheme text stays empty.
  TLocAddressRecord r = Decode({0x03 | (0 << 2) | (3 << 4), (2 << 2) | (2 << 4), 7, 8, 1, 1});
  EXPECT_EQ(1, log->Count("false"));
  ExpectSide(r.side[0], {7, 8, "7", "8", "", "N", "%d"}, "scheme 0");
}

TEST_F(AddressRecordTest, MapFormatsChooseNoConversionButTheirNumber) {
  // Anything but the first number conversion is copied as text: "%s%n%x" comes out unchanged, and
  // "%03d-%d" fills only its first field. A width of 99 is not accepted as a conversion either.
  struct Case {
    const char16_t* format;
    uint32 number;
    const char* text;
  } cases[] = {
      {u"%d", 42, "42"},       {u"%s%n%x", 42, "%s%n%x"}, {u"%03d-%d", 7, "007-%d"},
      {u"%-4u|", 7, "7   |"}, {u"100%% %i", 5, "100% 5"}, {u"no number", 5, "no number"},
      {u"%99d", 5, "%99d"},   {u"%d123456789012", 12, "12123456789012"},  // cut to the field
  };
  for (const Case& c : cases) {
    wchar out[TLocAddressRecord::kNumberChars];
    TQ7FormatHouseNumber(c.format, c.number, out, TLocAddressRecord::kNumberChars);
    EXPECT_EQ(std::string(c.text).substr(0, TLocAddressRecord::kNumberChars - 1), Narrow(out))
        << Narrow(c.format);
  }
}

TEST_F(AddressRecordTest, WithoutStringsOrBytesThePartIsSteppedOverOrFails) {
  const std::vector<uint8> b = {0x01 | 0x08, 3 << 2, 5 << 2, 0x04, 0x08, 0x0C, 0x10};
  TLocAddressRecord r;
  // 99 is a value these bytes do not produce, so it shows whether the call without format strings
  // wrote to the record.
  r.side[0].nFirst = 99;
  TQ7MapBytes in(b.data(), uint32(b.size()));
  EXPECT_TRUE(TQ7DecodeAddressRecord(in, &r, nullptr));
  EXPECT_EQ(99u, r.side[0].nFirst) << "the record is left unchanged";
  EXPECT_EQ(b.data() + b.size(), in.pos);
  // Each proper prefix, the empty one included, has to fail rather than pass for a shorter part.
  for (size_t cut = 0; cut < b.size(); ++cut) {
    TQ7MapBytes part(b.data(), uint32(cut));
    EXPECT_FALSE(TQ7DecodeAddressRecord(part, &r, &formats)) << cut;
  }
}

}  // namespace
