// The shop's item records: replies written by protoc from an independent
// description of the records, decoded whole, cut at every offset, back to
// back and damaged; and the key/value text of links.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Extras/ContentStoreReplies.h"
#include "shop_fixtures.h"

namespace {

// What one completed record carried, copied out in the completion step.
struct Seen {
  // Filled by Collector::Take, so two decodings can be compared after the decoder has reused or
  // cleared its record.
  uint32 type = 0, id = 0;
  std::string name, description, fileName, language, imageFormat, image, catalogueId;
  uint16 major = 0, minor = 0;
  uint64 size = 0;
  bool hasPrice[2] = {false, false};
  uint32 period = 0;
  double amount = 0;
  std::string priceText;
  std::vector<std::string> countries;
  std::map<std::string, std::string> params;
  std::vector<uint32> numbers;
  uint32 sortNumber = 0, parentNumber = 0;
  int format = 0;
  bool folder = false;
  bool operator==(const Seen& o) const {
    return type == o.type && id == o.id && name == o.name && description == o.description &&
           fileName == o.fileName && language == o.language && image == o.image && catalogueId == o.catalogueId &&
           major == o.major && minor == o.minor && size == o.size && hasPrice[0] == o.hasPrice[0] &&
           hasPrice[1] == o.hasPrice[1] && period == o.period && amount == o.amount && priceText == o.priceText &&
           countries == o.countries && params == o.params && numbers == o.numbers && sortNumber == o.sortNumber &&
           parentNumber == o.parentNumber && format == o.format;
  }
};

// Copies by length and not up to a terminator, so a value with a zero byte inside, such as the
// image bytes 89 50 4E 47 00 01, arrives with all six bytes.
std::string S(const LengthDelimitedString& s) { return std::string(s.GetString(), s.GetDataLength()); }

// Owns a decoder and gathers one Seen for each record it completes. The callback is bound to this
// object's address, so a Collector has to stay where it was constructed.
class Collector {
 public:
  Collector() { decoder.GetRecord().onComplete = tq7std::function<void, ItemStruct&>(this, &Collector::Take); }
  // Runs inside Feed, at the moment a record completes. Everything must be copied here: once Feed
  // returns, the price members are cleared, and the next record overwrites or extends the rest.
  void Take(ItemStruct& r) {
    Seen s;
    s.type = r.type;
    s.id = r.id;
    s.name = S(r.name);
    s.description = S(r.description);
    s.fileName = S(r.fileName);
    s.language = S(r.language);
    s.imageFormat = S(r.imageFormat);
    s.image = S(r.image);
    s.catalogueId = S(r.catalogueId);
    s.major = r.versionMajor;
    s.minor = r.versionMinor;
    s.size = r.size;
    s.hasPrice[0] = r.hasPrice[0];
    s.hasPrice[1] = r.hasPrice[1];
    // Only the first price's members are copied; of the second one just the presence flag is kept.
    s.period = r.prices[0].period;
    s.amount = r.prices[0].amount;
    s.priceText = S(r.prices[0].text);
    for (uint32 i = 0; i < r.countries.size(); ++i) s.countries.push_back(r.countries[i].GetString());
    for (auto it = r.parameters.begin(); it != r.parameters.end(); ++it)
      s.params[it->first.GetString()] = it->second.GetString();
    for (uint32 i = 0; i < r.numbers.size(); ++i) s.numbers.push_back(r.numbers[i]);
    s.sortNumber = r.sortNumber;
    s.parentNumber = r.parentNumber;
    s.format = r.GetImageFormat();
    s.folder = r.IsFolder();
    seen.push_back(s);
  }
  // Returns the number of records completed by this block alone, which is 0 for a block that ends
  // before a record's closing 04.
  int32 Feed(const std::string& bytes) { return decoder.Feed(bytes.data(), uint32(bytes.size())); }
  ItemReplyDecoder decoder;
  std::vector<Seen> seen;
};

class ShopRepliesTest : public testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the tests of this fixture need no
  // check of their own.
  void SetUp() override {
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  }
};

TEST_F(ShopRepliesTest, FolderAndItemBackToBackInOneBlock) {
  std::string reply = shop_test::Record(shop_test::MapsFolderText()) + shop_test::Record(shop_test::MonacoText());
  Collector c;
  EXPECT_EQ(2, c.Feed(reply));
  ASSERT_EQ(2u, c.seen.size());
  const Seen& folder = c.seen[0];
  EXPECT_TRUE(folder.folder);
  EXPECT_EQ("Maps", folder.name);
  EXPECT_EQ("Maps", folder.catalogueId);
  // The folder comes first in the block and has no price, so the price flag seen on the second
  // record was set by that record itself.
  EXPECT_FALSE(folder.hasPrice[0]);
  const Seen& m = c.seen[1];
  EXPECT_FALSE(m.folder);
  EXPECT_EQ(3u, m.type);
  EXPECT_EQ(12u, m.id);
  EXPECT_EQ("Monaco", m.name);
  EXPECT_EQ("Monaco city map", m.description);
  EXPECT_EQ(2, m.major);
  EXPECT_EQ(1, m.minor);
  EXPECT_EQ("Monaco.cmap", m.fileName);
  EXPECT_EQ(5000u, m.size);
  EXPECT_TRUE(m.hasPrice[0]);
  EXPECT_FALSE(m.hasPrice[1]);
  EXPECT_EQ(2592000u, m.period);
  EXPECT_DOUBLE_EQ(4.99, m.amount);
  EXPECT_EQ("EUR", m.priceText);
  EXPECT_EQ(std::vector<std::string>{"MCO"}, m.countries);
  EXPECT_EQ("fra", m.language);
  EXPECT_EQ((std::map<std::string, std::string>{{"gender", "f"}}), m.params);
  EXPECT_EQ((std::vector<uint32>{7, 300}), m.numbers);
  EXPECT_EQ(5u, m.sortNumber);
  EXPECT_EQ(1u, m.parentNumber);
  // The key holds the type in the upper 32 bits and the id in the lower: 3 and 12 give 3 *
  // 4294967296 + 12 = 12884901900.
  EXPECT_EQ(ItemStruct::MakeKey(3, 12), (uint64(m.type) << 32) | m.id);
  // The completion cleared the prices and the working records, not the
  // record's own members.
  ItemStruct& r = c.decoder.GetRecord();
  // Read from the decoder's live record after Feed, while c.seen[1] still holds 2592000 from the
  // completion step.
  EXPECT_EQ(0u, r.prices[0].period);
  EXPECT_EQ(0u, r.prices[0].text.GetDataLength());
  EXPECT_EQ(0u, r.country.code.GetDataLength());
  EXPECT_EQ(0u, r.param.key.GetDataLength());
  EXPECT_EQ(ItemStruct::MakeKey(3, 12), r.GetKey());
}

// Every reply cut at every offset (and fed a byte at a time) gives the same
// records as the whole reply: cuts inside varints, texts, doubles, embedded
// and packed fields complete with the next block.
TEST_F(ShopRepliesTest, EveryCutGivesTheSameRecords) {
  // The third record adds what the other two lack: a name with a two-byte character, an image
  // containing a zero byte, an id of 70000 that takes three varint bytes, and a size beyond 32
  // bits.
  std::string reply = shop_test::Record(shop_test::MapsFolderText()) + shop_test::Record(shop_test::MonacoText()) +
                      shop_test::Record("type: 5 id: 70000 name: \"Zo\xC3\xABl\" image_format: \"PNG\" image: "
                                        "\"\\211PNG\\000\\001\" size: 12345678901");
  Collector whole;
  ASSERT_EQ(3, whole.Feed(reply));
  // Both ends are included, so the first block is empty at cut 0 and the second is empty at the
  // last cut; an empty block must neither complete a record nor disturb the state.
  for (size_t cut = 0; cut <= reply.size(); ++cut) {
    Collector c;
    int32 a = c.Feed(reply.substr(0, cut));
    int32 b = c.Feed(reply.substr(cut));
    // How the three records divide between the two calls depends on the cut, so only the sum is
    // fixed.
    ASSERT_EQ(3, a + b) << "cut at " << cut;
    ASSERT_EQ(whole.seen, c.seen) << "cut at " << cut;
  }
  // One byte per call breaks a single field in several places, which one cut cannot do.
  Collector bytes;
  int32 total = 0;
  for (char ch : reply) total += bytes.Feed(std::string(1, ch));
  EXPECT_EQ(3, total);
  EXPECT_EQ(whole.seen, bytes.seen);
  // The length 6 is given because a string built from the bare literal would end at the zero byte
  // after PNG.
  EXPECT_EQ(std::string("\x89PNG\0\x01", 6), whole.seen[2].image);
  EXPECT_EQ(ItemStruct::kImagePng, whole.seen[2].format);
  EXPECT_EQ(12345678901ull, whole.seen[2].size);
}

TEST_F(ShopRepliesTest, ResetValuesNarrowMembersAndRepeatedFields) {
  Collector c;
  // No type, a major version too wide for 16 bits, a key twice, a text twice.
  std::string fields = shop_test::Encode("Item", "id: 4 version_major: 65537 param { key: \"k\" value: \"one\" } "
                                                 "param { key: \"k\" value: \"two\" } country { code: \"AND\" } "
                                                 "country { code: \"FRA\" } image_format: \"Gif\"");
  // Encoded separately and joined, since protoc's text input refuses a singular field given twice.
  // On the wire the name then occurs twice, and the decoder appends the second text to the first
  // instead of replacing it.
  fields += shop_test::Encode("Item", "name: \"ab\"") + shop_test::Encode("Item", "name: \"cd\"");
  ASSERT_EQ(1, c.Feed(shop_test::Frame(fields)));
  const Seen& s = c.seen[0];
  // A record that carries no type keeps the reset value, all bits set, and that value does not
  // count as a folder.
  EXPECT_EQ(0xFFFFFFFFu, s.type);
  EXPECT_FALSE(s.folder);
  // 65537 is 0x10001; the 16-bit member keeps the low half, which is 1.
  EXPECT_EQ(1, s.major);
  EXPECT_EQ("two", s.params.at("k"));
  EXPECT_EQ((std::vector<std::string>{"AND", "FRA"}), s.countries);
  EXPECT_EQ("abcd", s.name);
  EXPECT_EQ(ItemStruct::kImageGif, s.format);
}

TEST_F(ShopRepliesTest, RecordWithoutStartKeepsThePreviousMembers) {
  Collector c;
  std::string first = shop_test::Record(shop_test::MonacoText());
  // No 03: the members the second record does not set stay.
  std::string second = shop_test::Encode("Item", "id: 13 name: \"Nice\"") + "\x04";
  ASSERT_EQ(2, c.Feed(first + second));
  EXPECT_EQ(13u, c.seen[1].id);
  // Texts append to what the member already holds, so without the clearing 03 "Nice" lands behind
  // "Monaco", while a number such as the id is simply replaced.
  EXPECT_EQ("MonacoNice", c.seen[1].name);
  EXPECT_EQ(3u, c.seen[1].type);
  EXPECT_EQ("Monaco.cmap", c.seen[1].fileName);
  EXPECT_EQ(std::vector<std::string>{"MCO"}, c.seen[1].countries);
  // The first completion cleared the price's members; only a 03 clears its
  // presence flag.
  EXPECT_TRUE(c.seen[1].hasPrice[0]);
  EXPECT_EQ(0u, c.seen[1].period);
  EXPECT_EQ("", c.seen[1].priceText);
  // A 03 clears everything again.
  ASSERT_EQ(1, c.Feed(shop_test::Record("id: 14")));
  EXPECT_EQ(0xFFFFFFFFu, c.seen[2].type);
  EXPECT_EQ("", c.seen[2].name);
  EXPECT_TRUE(c.seen[2].countries.empty());
  EXPECT_FALSE(c.seen[2].hasPrice[0]);
}

TEST_F(ShopRepliesTest, MalformedRepliesStopAndKeepTheRecordsBefore) {
  std::string good = shop_test::Record(shop_test::MapsFolderText());
  // A key byte is the field number times 8 plus the wire type: 3C, 3E and 3F are field 7 with
  // types 4, 6 and 7. By the same rule 03 and 04 are the group start and end of field 0, which no
  // real field uses. In the last case 62 02 opens field 12 with two bytes, and these, 0A 05,
  // announce a text of five bytes that the parent has no room for.
  struct Case {
    const char* what;
    std::string tail;
  } cases[] = {
      {"end-group key of field 7", std::string("\x03\x08\x03\x3C\x04", 5)},
      {"wire type 6", std::string("\x03\x08\x03\x3E\x01\x04", 6)},
      {"wire type 7", std::string("\x03\x3F\x04", 3)},
      {"embedded record longer than its parent", std::string("\x03\x62\x02\x0A\x05" "AB\x04", 8)},
  };
  for (const Case& k : cases) {
    Collector c;
    // The count is 1 although a good record stands on both sides of the damage: decoding stops at
    // the bad key and doesn't search for the next 03.
    EXPECT_EQ(1, c.Feed(good + k.tail + good)) << k.what;
    EXPECT_EQ(1u, c.seen.size()) << k.what;
    EXPECT_TRUE(c.decoder.HasError()) << k.what;
    // The error outlasts the block, so even an intact reply yields nothing until Reset.
    EXPECT_EQ(0, c.Feed(good)) << k.what;
    EXPECT_EQ(1u, c.seen.size()) << k.what;
    // The next transfer starts over.
    c.decoder.Reset();
    EXPECT_EQ(1, c.Feed(good)) << k.what;
  }
  // An unknown group of another field is skipped whole; a reply that ends
  // inside a record leaves it unused.
  Collector c;
  // AB 01 is the varint 171, the group start of field 21, and AC 01 is 172, its end. The 08 01
  // between them belongs to the group; decoding resumes at 10 07, which sets the id to 7.
  EXPECT_EQ(1, c.Feed(std::string("\x03\xAB\x01\x08\x01\xAC\x01\x10\x07\x04", 10)));
  EXPECT_EQ(7u, c.seen[0].id);
  // Only the closing 04 is cut off. All the fields have arrived, yet the completion step doesn't
  // run without it.
  EXPECT_EQ(0, c.Feed(good.substr(0, good.size() - 1)));
  EXPECT_EQ(1u, c.seen.size());
  Collector empty;
  EXPECT_EQ(0, empty.Feed(""));
  EXPECT_TRUE(empty.seen.empty());
}

// Copies the parsed map into standard strings so that a whole case can be compared at once. pair
// separates the entries, key separates a name from its value.
std::map<std::string, std::string> Props(const char* text, char pair, char key) {
  TPropertyMap m;
  ParsePropertyString(m, text, pair, key);
  std::map<std::string, std::string> out;
  for (auto it = m.begin(); it != m.end(); ++it) out[it->first.GetString()] = it->second.GetString();
  return out;
}

TEST(ParsePropertyStringTest, Cases) {
  typedef std::map<std::string, std::string> M;
  // Names are lower-cased, so "a=1&A=2" leaves one entry with the later value. Unquoted values are
  // trimmed and lower-cased; quoted ones are trimmed too but keep their case and any separator
  // inside, as in "A&B". A piece without the key separator is dropped, and a quote left open runs
  // to the end of the text.
  struct Case {
    const char* text;
    char pair, key;
    M expected;
  } cases[] = {
      {"x&Commands=Open&Id=\"A&B\"", '&', '=', M{{"commands", "open"}, {"id", "A&B"}}},
      {"no separator at all", '&', '=', M{}},
      {" Key = Some Value & k2=\" Kept Case \"", '&', '=', M{{"key", "some value"}, {"k2", "Kept Case"}}},
      {"a=1&A=2", '&', '=', M{{"a", "2"}}},
      {"version=3 size=10 Name=\"My Map\"", ' ', '=', M{{"version", "3"}, {"size", "10"}, {"name", "My Map"}}},
      {"a=\"open quote", '&', '=', M{{"a", "open quote"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Props(c.text, c.pair, c.key)) << c.text;
}

}  // namespace

namespace {

// Request bodies read back by protoc: texts left out when empty, integers
// as varints, nested records, framed by 03 ... 04; the body starts in 1,024
// bytes and grows only for a larger request.
TEST(ShopRequestTest, FieldsFramingAndGrowth) {
  ShopRequest r;
  r.AddText(1, "S1");
  r.AddText(2, "eng-GBR-Latn-0");
  r.AddText(3, "Maps");
  r.AddText(4, "");
  r.AddUInt(5, 300);
  {
    // The nested record is closed before field 7 is begun, and its two numbers come out inside
    // field 6.
    StructureEncoder key(&r.Encoder(), 6);
    ShopPutUInt(key, 1, 3);
    ShopPutUInt(key, 2, 12);
    key.Close();
  }
  {
    // Unlike the empty text of field 4, an empty nested record is written. A raw decoding has no
    // field types to go by, so its zero length prints as an empty string.
    StructureEncoder empty(&r.Encoder(), 7);
    empty.Close();
  }
  std::shared_ptr<tq7PBinMemOutputStream> body = r.Finish();
  ASSERT_TRUE(body);
  std::string bytes(size_t(body->GetSize()), '\0');
  // Rewound so that the read covers the body from its opening 03.
  body->SeekToBegin();
  ASSERT_EQ(bytes.size(), body->Read(&bytes[0], uint32(bytes.size())));
  EXPECT_EQ('\x03', bytes.front());
  EXPECT_EQ('\x04', bytes.back());
  // Placed after the size and framing checks, which need no protoc; the skip leaves the function,
  // so nothing below runs without it.
  if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
  EXPECT_EQ("1: \"S1\"\n2: \"eng-GBR-Latn-0\"\n3: \"Maps\"\n5: 300\n6 {\n  1: 3\n  2: 12\n}\n7: \"\"\n",
            shop_test::DecodeRaw(bytes));

  ShopRequest large;
  std::string text(3000, 'x');
  large.AddText(1, text.c_str());
  std::shared_ptr<tq7PBinMemOutputStream> grown = large.Finish();
  ASSERT_TRUE(grown);
  // The five extra bytes are the 03, one key byte, two length bytes (3000 is above 127, so its
  // varint is B8 17) and the 04.
  EXPECT_EQ(3000u + 5u, grown->GetSize());
}

}  // namespace
