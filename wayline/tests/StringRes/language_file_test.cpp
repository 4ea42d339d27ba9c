// Language files: written here by a small writer, read back, and broken one
// field at a time to check each refusal.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/TQ7Platform.h"
#include "Engine/StringRes/LanguageFile.h"
#include "support/capture_log.h"
#include "support/langz_writer.h"

namespace {

using TQ7::TTS::kEngineStringCheck;
using TQ7::TTS::kEngineStringCount;

using wayline_test::LangWriter;
using wayline_test::Put16;
using wayline_test::Pack;

// Keeps the low byte of each unit, which is enough for the ASCII texts compared here. The pointer
// must not be null, and reading stops at the first zero unit.
std::string Narrow(const wchar* s) {
  std::string out;
  for (; *s; ++s) out.push_back(char(*s));
  return out;
}

// Builds a valid file of 1208 + 20 = 1228 strings. Two of them get texts of their own, one on each
// side of the border: entry 7 belongs to the engine, and entry 1208 + 5 = 1213 is interface string
// 5. The rest repeat "sa" to "sz".
LangWriter Standard() {
  LangWriter w;
  for (int i = 0; i < kEngineStringCount + 20; ++i) w.strings.push_back(u"s" + std::u16string(1, wchar(u'a' + i % 26)));
  w.strings[7] = u"engine seven";
  w.strings[kEngineStringCount + 5] = u"ui five";
  w.uiCount = 20;
  return w;
}

class LanguageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  // The hook points at a member of this fixture, so it is detached before the platform goes down
  // and the member dies.
  void TearDown() override {
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }
  struct Broken {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the tables capture nothing.
    void (*change)(LangWriter&);
    // 0 makes no demand: the damaged-table cases pass 0 for a file with 20 interface strings and
    // still get as far as unpacking.
    int32 expectedUiCount;
    // Checked independently of the count; the "ui check" case leaves the count at 0 and is still
    // refused for its check value.
    uint32 expectedUiCheck;
    const char* message;
  };
  // The broken file is refused with its message and leaves no table.
  void ExpectRefused(const Broken& c) {
    // Lines of the previous case must go, or the count of exactly one message below would include
    // them.
    log.lines.clear();
    LangWriter w = Standard();
    c.change(w);
    const auto bytes = w.Build();
    CLanguageFile file;
    EXPECT_FALSE(file.Load(bytes.data(), bytes.size(), c.expectedUiCount, c.expectedUiCheck)) << c.what;
    EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, c.message)) << c.what;
    EXPECT_FALSE(file.HasTable()) << c.what;
    // "ERROR" is the answer of an object without a table. An index outside a loaded table gives an
    // empty string instead, so the two states can be told apart.
    EXPECT_EQ("ERROR", Narrow(file.GetString(7))) << c.what;
  }
  wayline_test::CaptureLog log;
};

TEST_F(LanguageFileTest, LoadsAFileWrittenToDiskAndTranslatesIds) {
  const auto bytes = Standard().Build();
  const std::string path = ::testing::TempDir() + "lang_test_eng.langz";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  CLanguageFile file;
  EXPECT_EQ("ERROR", Narrow(file.GetString(0)));
  EXPECT_EQ("ERROR", Narrow(file.GetLocalizedString(5)));
  ASSERT_TRUE(file.LoadFile(path.c_str()));
  // The file can go at once, since the lookups below are answered from memory.
  std::remove(path.c_str());
  // Localized ids count interface strings from 0, so 5 is entry 1208 + 5 = 1213. Ids from 1000000
  // up address engine entries: 1000007 is entry 7, the same text that GetString(7) returns.
  EXPECT_EQ("ui five", Narrow(file.GetLocalizedString(5)));
  EXPECT_EQ("engine seven", Narrow(file.GetLocalizedString(1000007)));
  EXPECT_EQ("engine seven", Narrow(file.GetString(7)));
  EXPECT_EQ(Pack("eng"), file.GetHeader().code[0]);
  EXPECT_TRUE(file.GetHeader().name == u"English");
  EXPECT_EQ(20, file.GetHeader().uiCount);
  // Beyond the table: empty, never read past it.
  EXPECT_EQ("", Narrow(file.GetString(file.GetEntryCount())));
  // 999999 still counts as an interface id, but 1208 + 999999 lies far behind the 1228 entries.
  EXPECT_EQ("", Narrow(file.GetLocalizedString(999999)));
  // The largest index catches a bounds check that adds 1 first, as the sum would wrap to 0.
  EXPECT_EQ("", Narrow(file.GetString(0xFFFFFFFFu)));
}

TEST_F(LanguageFileTest, HeaderRefusalsLogTheirMessages) {
  // Every case spoils one value of an otherwise valid file, or demands one it does not have, so
  // the logged message shows which check refused it.
  const Broken cases[] = {
      {"signature", [](LangWriter& w) { w.signature = "TQ7-LANX"; }, 0, 0, "TQ7-LANG signature not found"},
      {"version 1.3", [](LangWriter& w) { w.minor = 3; }, 0, 0, "Version 1.3 not supported. Must be 1.4"},
      {"version 2.4", [](LangWriter& w) { w.major = 2; }, 0, 0, "Version 2.4 not supported. Must be 1.4"},
      {"engine count", [](LangWriter& w) { w.engineCount = 1207; }, 0, 0, "Expected 1208 strings for engine, found 1207"},
      {"engine check", [](LangWriter& w) { w.engineCheck = 5; }, 0, 0, "for engine, found 5"},
      {"ui count", [](LangWriter& w) { w.uiCount = 499; }, 500, 0, "Expected 500 strings for UI, found 499"},
      {"ui check", [](LangWriter&) {}, 0, 78, "Expected CRC=78 for UI, found 77"},
  };
  for (const auto& c : cases) ExpectRefused(c);
  // Found UI values come back even when the check fails.
  LangWriter w = Standard();
  // Just the header field changes; the file still holds 1228 strings. The successful call below
  // therefore also shows that VerifyHeader does not compare the count with the table.
  w.uiCount = 499;
  const auto bytes = w.Build();
  int32 count = 0;
  uint32 check = 0;
  EXPECT_EQ(0, CLanguageFile::VerifyHeader(bytes.data(), bytes.size(), 500, 0, &count, &check));
  EXPECT_EQ(499, count);
  EXPECT_EQ(77u, check);
  EXPECT_EQ(0x104, CLanguageFile::VerifyHeader(bytes.data(), bytes.size(), 499, 77, &count, &check));
}

TEST_F(LanguageFileTest, TablesWhoseSizesDoNotMatchAreRefused) {
  const char* kUnpack = "while uncompressing data";
  // An entry takes a 4-byte offset. With 0x40000000 added to the count, the offset size computed
  // in 32 bits wraps back to 4 * 1228 = 4912, the size of the real table, so a narrow
  // multiplication would accept the file. Likewise 0xFFFFFFFF characters of two bytes wrap to
  // 0xFFFFFFFE.
  const Broken cases[] = {
      {"entry count larger than the table", [](LangWriter& w) { w.entryCountOverride = kEngineStringCount + 21; }, 0, 0, kUnpack},
      {"entry count wrapping 32 bits", [](LangWriter& w) { w.entryCountOverride = 0x40000000u + 1228; }, 0, 0, kUnpack},
      {"character count wrapping 32 bits", [](LangWriter& w) { w.charCountAOverride = 0xFFFFFFFFu; }, 0, 0, kUnpack},
      {"damaged stream", [](LangWriter& w) { w.corruptStream = true; }, 0, 0, kUnpack},
      {"table not ending in 0", [](LangWriter& w) { w.dropLastTerminator = true; }, 0, 0, kUnpack},
  };
  for (const auto& c : cases) ExpectRefused(c);
  // A file cut anywhere is refused without reading past it.
  const auto bytes = Standard().Build();
  // Steps of 7 bytes keep the run short and still cut into header, name and stream. Cut 0 is the
  // empty file, and the full size is never reached, so a refusal is right each time.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    // The copy is exactly as long as the cut, so that a read past the end leaves the allocation
    // and a memory checker can notice it.
    std::vector<uint8> part(bytes.begin(), bytes.begin() + long(cut));
    CLanguageFile file;
    EXPECT_FALSE(file.Load(part.data(), part.size())) << cut;
  }
}

TEST_F(LanguageFileTest, OffsetsOutsideTheCharactersGiveEmptyText) {
  LangWriter w = Standard();
  // Both offsets strain the arithmetic: 0xFFFFFFF0 is -16 as a signed value, and 0x7FFFFFFF is the
  // largest positive one. Such an offset spoils just its own entry: the file loads and entry 7
  // stays readable.
  w.offsetOverrides = {{3, 0xFFFFFFF0u}, {4, 0x7FFFFFFFu}};
  const auto bytes = w.Build();
  CLanguageFile file;
  ASSERT_TRUE(file.Load(bytes.data(), bytes.size()));
  EXPECT_EQ("", Narrow(file.GetString(3)));
  EXPECT_EQ("", Narrow(file.GetString(4)));
  EXPECT_EQ("engine seven", Narrow(file.GetString(7)));
}

TEST_F(LanguageFileTest, NameLengthsAreChecked) {
  // The length counts units with the terminator: "English" needs 7 + 1 = 8. With 7 the last unit
  // read is "h" and not zero, and 255 units would take 510 bytes.
  const struct {
    int16 length;
    bool ok;
  } cases[] = {{8, true}, {0, false}, {-3, false}, {256, false}, {7, false /* no terminator */}, {255, false /* past file */}};
  for (const auto& c : cases) {
    LangWriter w = Standard();
    w.nameLength = c.length;
    const auto bytes = w.Build();
    CLanguageFile::THeader header;
    // 80 is passed as the size in place of the real one, which puts the end of the data close
    // behind the short name.
    EXPECT_EQ(c.ok, CLanguageFile::ReadHeader(bytes.data(), 80, header) != 0) << c.length;
  }
}

TEST_F(LanguageFileTest, ExcludedNamesFromLanguagesIni) {
  const std::u16string text =
      u"\xFEFF; header comment line\r\n"
      u"  deu; | German.langz |x\r\n"
      u"no semicolon | Skipped.langz\n"
      u"fra;||  French.langz  \r"
      u"ita;|\n"
      u";|a|Last.langz";
  std::vector<uint8> bytes;
  // One unit makes two bytes, and the reader is given the byte count.
  for (wchar c : text) Put16(bytes, c);
  // The name is the first field after the semicolon that is not blank, trimmed: "fra;||
  // French.langz  " skips an empty field, and ";|a|Last.langz" stops at "a". A line without a
  // semicolon or without a filled field adds nothing. "\r\n", "\n" and a lone "\r" all end a line,
  // and the last line needs no ending.
  const auto names = CLanguageFile::ReadExcludedNames(bytes.data(), bytes.size());
  ASSERT_EQ(3u, names.size());
  EXPECT_TRUE(names[0] == u"German.langz");
  EXPECT_TRUE(names[1] == u"French.langz");
  EXPECT_TRUE(names[2] == u"a");
}

}  // namespace
