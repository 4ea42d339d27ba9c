// What content files tell about themselves: files written by a small test
// writer (the platform's content header, a body, an info block encoded by
// protoc, the "INFO" trailer), whole, short, without magic or trailer, and
// with trailer offsets outside the file; the typing of property texts and
// the validity of prices.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "Engine/Extras/ContentFile.h"
#include "Platform/Streams/MemStream.h"
#include "platform_fixture.h"
#include "shop_fixtures.h"

namespace {

// Runs ReadContentFile and ReadContentInfo on bytes that the tests build for themselves. The
// fixture encodes one info block and makes a temporary directory; Read then writes the bytes under
// one fixed name there and passes that path to the reader. The trailer cases skip the disk and
// read from memory. The last test needs neither protoc nor a file and checks two value helpers
// against tables.
const char* const kInfo = shop_test::MonacoInfoText();
using shop_test::kOwnOffset;

class ContentFileTest : public testing_platform::PlatformTest {
 protected:
  // A skip or a failed assertion returns from here early, with dir still empty. TearDown runs even
  // then, which is why it tests dir before removing anything.
  void SetUp() override {
    PlatformTest::SetUp();
    if (!shop_test::HaveProtoc()) GTEST_SKIP() << "protoc is not installed";
    info = shop_test::Record(kInfo, "InfoData");
    ASSERT_GT(info.size(), 10u);
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char d[] = "/tmp/contentfileXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    dir = std::string(d) + "/";
  }
  void TearDown() override {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    PlatformTest::TearDown();
  }
  int32 Read(const std::string& bytes, Products::TContentHeader& h, TContentInfo& i, const char* language = "fra") {
    std::string path = dir + "Monaco_12.cmap";
    // The unnamed stream is destroyed at the end of this statement. That flushes and closes the
    // file before the reader opens it; a named stream could still hold bytes back.
    std::ofstream(path, std::ios::binary) << bytes;
    return ReadContentFile(tq7PWString(path.c_str()).GetString(), TLanguageCode(language), h, i);
  }
  std::string info, dir;
};

TEST_F(ContentFileTest, CompleteFileWithItsInfoBlock) {
  Products::TContentHeader h;
  TContentInfo i;
  ASSERT_EQ(0, Read(shop_test::ContentFileBytes(3, std::string(5000, 'b'), info), h, i));
  EXPECT_EQ(3u, h.contentType);
  EXPECT_EQ(12u, h.contentId);
  EXPECT_EQ(2, h.majorVersion);
  EXPECT_EQ(1, h.minorVersion);
  EXPECT_TRUE(h.flags & Products::TContentHeader::kFlagSizeMatches);
  ASSERT_TRUE(i.complete);
  EXPECT_STREQ("fra", i.language.GetString());
  ASSERT_EQ(2u, i.countries.size());
  EXPECT_STREQ("MCO", i.countries[0].GetString());
  EXPECT_STREQ("FRA", i.countries[1].GetString());
  // The best match of French; the second French name scores the same and
  // leaves the first.
  EXPECT_STREQ("Monaco (fr)", tq7PAString(i.name).GetString());
  // A German description does not match French at all: none is taken.
  EXPECT_TRUE(i.description.IsEmpty());
  EXPECT_EQ(1, i.imageFormat);
  // The image is bytes with a length, not a terminated text. The hex escape ends before the P,
  // which is no hex digit, so four bytes are compared.
  EXPECT_EQ(std::string("\x89PNG", 4), std::string(i.image.GetString(), i.imageLength));
  ASSERT_EQ(2u, i.properties.size());
  EXPECT_STREQ("roads", i.properties[0].key.GetString());
  EXPECT_EQ(12345678901ull, i.properties[0].value);
  EXPECT_EQ(1, i.properties[1].kind);
  EXPECT_STREQ(" Yes ", i.properties[1].text.GetString());

  // An English reader gets the English name.
  TContentInfo english;
  // The file offers the same names as before; only the reader's language changes which one is
  // taken.
  ASSERT_EQ(0, Read(shop_test::ContentFileBytes(3, "b", info), h, english, "eng"));
  EXPECT_STREQ("Monaco", tq7PAString(english.name).GetString());
}

TEST_F(ContentFileTest, FilesThatAreNotContentOrNotWhole) {
  Products::TContentHeader h;
  TContentInfo i;
  std::string good = shop_test::ContentFileBytes(3, "body", info);
  std::string noMagic = good;
  noMagic[0] = 'X';
  EXPECT_EQ(-1, Read(noMagic, h, i));
  EXPECT_EQ(-1, Read(shop_test::ContentFileBytes(0, "body", info), h, i));
  // One byte less than the 64-byte header, so there is no complete header to read. A missing file,
  // checked next, has a code of its own, -11 instead of -1.
  EXPECT_EQ(-1, Read(good.substr(0, 63), h, i));
  EXPECT_EQ(-11, ReadContentFile(tq7PWString((dir + "missing.cmap").c_str()).GetString(), TLanguageCode("fra"), h, i));
  // A file shorter than its header says is incomplete: no info is read.
  TContentInfo shortInfo;
  // The result is still 0 because the header itself is readable. Callers learn of the wrong length
  // from the cleared flag and from complete, not from the return value.
  ASSERT_EQ(0, Read(shop_test::ContentFileBytes(3, "body", info, kOwnOffset, true, 1000), h, shortInfo));
  EXPECT_FALSE(h.flags & Products::TContentHeader::kFlagSizeMatches);
  EXPECT_FALSE(shortInfo.complete);
  EXPECT_TRUE(shortInfo.name.IsEmpty());
}

// Trailer offsets are checked before they are used.
TEST_F(ContentFileTest, TrailersThatPointElsewhere) {
  std::string file = shop_test::ContentFileBytes(3, std::string(200, 'b'), info);
  const int64 size = int64(file.size());
  // The offsets fail in different ways. size - 11 still lies within the file, so a comparison with
  // the file size alone would accept it. -5000000000 does not fit 32 bits, and the low 32 bits of
  // 1 << 62 are all zero, so a narrowed offset would hide both.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"no trailer", shop_test::ContentFileBytes(3, std::string(200, 'b'), info, kOwnOffset, false)},
      {"offset inside the header", shop_test::ContentFileBytes(3, std::string(200, 'b'), info, 10)},
      {"negative offset", shop_test::ContentFileBytes(3, std::string(200, 'b'), info, -5000000000ll)},
      {"offset past the trailer", shop_test::ContentFileBytes(3, std::string(200, 'b'), info, size - 11)},
      {"offset far past the end", shop_test::ContentFileBytes(3, std::string(200, 'b'), info, int64(1) << 62)},
  };
  for (const Case& c : cases) {
    tq7PBinMem stream(reinterpret_cast<void*>(const_cast<char*>(c.bytes.data())), uint32(c.bytes.size()));
    TContentInfo i;
    EXPECT_FALSE(ReadContentInfo(stream, TLanguageCode("fra"), i)) << c.what;
    EXPECT_TRUE(i.name.IsEmpty()) << c.what;
  }
  // The counterpart with its own offset and the same body and info must be read, which shows that
  // the cases above fail because of their trailers.
  tq7PBinMem stream(reinterpret_cast<void*>(file.data()), uint32(file.size()));
  TContentInfo i;
  EXPECT_TRUE(ReadContentInfo(stream, TLanguageCode("fra"), i));
}

TEST(ContentValuesTest, TypingAndValidity) {
  // The text is rewritten in place: " Yes " becomes "1". "1.5" and "042" stay texts although they
  // look like numbers, while "1.500000" is a double.
  struct Case {
    const char16_t* text;
    int32 type;
    const char* stored;
  } cases[] = {
      {u" Yes ", kValueBool, "1"},   {u"NO", kValueBool, "0"},        {u"t", kValueBool, "1"},
      {u"42", kValueInt32, "42"},    {u"-7", kValueInt32, "-7"},      {u"12345678901", kValueInt64, "12345678901"},
      {u"1.500000", kValueDouble, "1.500000"}, {u"1.5", kValueText, "1.5"}, {u"yesno", kValueText, "yesno"},
      {u"042", kValueText, "042"},
  };
  for (const Case& c : cases) {
    tq7PWString text(c.text);
    EXPECT_EQ(c.type, TypeValueFromText(text)) << c.stored;
    EXPECT_STREQ(c.stored, tq7PAString(text).GetString());
  }
  // 2592000 / 86400 is 30 days, unit 1; 31536000 is 365 days and becomes 1 of unit 3. 90000 is one
  // day and 3600 seconds, and the rest is dropped.
  struct Period {
    uint32 seconds;
    int32 count, unit;
  } periods[] = {{0, 0, 0}, {2592000, 30, 1}, {31536000, 1, 3}, {63072000, 2, 3}, {90000, 1, 1}};
  for (const Period& p : periods) {
    // Starting at -1 makes an output that was never written fail, even for the period 0, where
    // both results are 0.
    int32 count = -1, unit = -1;
    ValidityOfPeriod(p.seconds, count, unit);
    EXPECT_EQ(p.count, count) << p.seconds;
    EXPECT_EQ(p.unit, unit) << p.seconds;
  }
}

}  // namespace
