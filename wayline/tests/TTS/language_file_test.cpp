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
#include "TTS/LanguageFile.h"
#include "support/capture_log.h"

namespace {

using TQ7::TTS::kEngineStringCheck;
using TQ7::TTS::kEngineStringCount;

// Writes the value low byte first, so 0x01020304 goes out as 04 03 02 01 whatever the byte order
// of the machine running the test.
void Put32(std::vector<uint8>& out, uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8(v >> (8 * i)));
}
void Put16(std::vector<uint8>& out, uint16 v) {
  out.push_back(uint8(v));
  out.push_back(uint8(v >> 8));
}
// The first letter lands in the lowest byte: "eng" becomes 0x676E65, and Put32 then writes the
// letters in reading order followed by a 0. The cast to uint8 comes before the shift so that a
// negative char cannot spread its sign bits over the other letters.
uint32 Pack(const char* letters) {
  uint32 v = 0;
  for (int i = 0; letters[i]; ++i) v |= uint32(uint8(letters[i])) << (8 * i);
  return v;
}

// A language file of `strings` (entry i holds strings[i]); every field can
// be overridden to make a broken file.
struct LangWriter {
  std::string signature = "TQ7-LANG";
  uint8 major = 1, minor = 4;
  int32 engineCount = kEngineStringCount;
  uint32 engineCheck = kEngineStringCheck;
  int32 uiCount = 0;
  uint32 uiCheck = 77;
  const char* language = "eng";
  std::u16string name = u"English";
  // Stands for "not changed". It lies outside the int16 range the tests use for lengths, so 0 and
  // negative lengths can still be written as deliberate errors.
  static constexpr int32 kNameSize = 1 << 20;
  int32 nameLength = kNameSize;  // the name size + 1 unless changed
  std::vector<std::u16string> strings;
  // Changes applied to the unpacked table / its counts.
  bool dropLastTerminator = false;
  uint32 extraEntries = 0;
  // A negative value means no override. The fields are 64 bits wide so that every uint32,
  // 0xFFFFFFFF included, can be forced without being taken for -1.
  int64 entryCountOverride = -1, charCountAOverride = -1;
  // Pairs of entry index and replacement offset. The index has to be that of an existing entry,
  // because Build assigns through it without growing the list.
  std::vector<std::pair<uint32, uint32>> offsetOverrides;
  bool corruptStream = false;

  // Lays the file out in reading order: signature, version, counts and checks, language code,
  // name, three table counts, then the zlib stream. With the default fields the name length sits
  // at byte 42, the name ends at byte 60 and the stream starts at byte 72. The header and counts
  // stay uncompressed, so overriding one of them leaves the stream itself valid.
  std::vector<uint8> Build() const {
    std::vector<uint8> out(signature.begin(), signature.end());
    out.push_back(major);
    out.push_back(minor);
    Put32(out, uint32(engineCount));
    Put32(out, engineCheck);
    Put32(out, uint32(uiCount));
    Put32(out, uiCheck);
    Put32(out, Pack(language));
    for (int i = 0; i < 3; ++i) Put32(out, 0);
    // The stored length counts the terminator, so "English" gives 8. An override changes this
    // number alone; the name and its 0 are still written in full, which makes the length disagree
    // with the text.
    Put16(out, uint16(nameLength != kNameSize ? nameLength : int32(name.size() + 1)));
    for (wchar c : name) Put16(out, c);
    Put16(out, 0);
    std::vector<uint32> offsets;
    std::u16string chars;
    for (const auto& s : strings) {
      // Taken before the string is appended, and counted in 16-bit characters rather than bytes:
      // "sa" and "sb" start at 0 and 3, since each terminator takes one place.
      offsets.push_back(uint32(chars.size()));
      chars += s;
      chars.push_back(0);
    }
    for (uint32 i = 0; i < extraEntries; ++i) offsets.push_back(0);
    for (auto& o : offsetOverrides) offsets[o.first] = o.second;
    // Replaces the last 0 instead of removing it, so all sizes still agree and the missing
    // terminator is the only thing left to refuse.
    if (dropLastTerminator) chars.back() = u'x';
    std::vector<uint8> table;
    for (uint32 o : offsets) Put32(table, o);
    for (wchar c : chars) Put16(table, c);
    // The character total is stored as two counts that add up to it; an odd total gives the extra
    // one to the second, so 7 characters are written as 3 and 4.
    const uint32 a = uint32(chars.size()) / 2;
    const uint32 b = uint32(chars.size()) - a;
    // Overrides touch only the stored counts. The table was already built with its true size, so
    // the two disagree once the stream is unpacked.
    Put32(out, entryCountOverride >= 0 ? uint32(entryCountOverride) : uint32(offsets.size()));
    Put32(out, charCountAOverride >= 0 ? uint32(charCountAOverride) : a);
    Put32(out, b);
    // compressBound gives the worst-case size for the buffer; compress then replaces packedSize
    // with the real length, and the buffer must be shrunk to it or stray bytes would follow the
    // stream.
    uLongf packedSize = compressBound(uLong(table.size()));
    std::vector<uint8> packed(packedSize);
    EXPECT_EQ(Z_OK, compress(packed.data(), &packedSize, table.data(), uLong(table.size())));
    packed.resize(packedSize);
    if (corruptStream) packed[packed.size() / 2] ^= 0x55;
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
  }
};

// Keeps the low byte of each character, so it suits only the plain ASCII texts compared here. The
// input must end in 0.
std::string Narrow(const wchar* s) {
  std::string out;
  for (; *s; ++s) out.push_back(char(*s));
  return out;
}

// Builds a valid file of 1228 entries: 1208 engine strings followed by 20 UI strings. Entries
// cycle through "sa" to "sz", except for two distinctive ones, engine entry 7 and UI entry 5 at
// table index 1213, so a lookup that is off by one shows up.
LangWriter Standard() {
  LangWriter w;
  for (int i = 0; i < kEngineStringCount + 20; ++i) w.strings.push_back(u"s" + std::u16string(1, wchar(u'a' + i % 26)));
  w.strings[7] = u"engine seven";
  w.strings[kEngineStringCount + 5] = u"ui five";
  w.uiCount = 20;
  return w;
}

// Pairs platform Init with Shutdown around each test and sends log output to a member of the
// fixture. The logger holds a pointer to that member, so the hook has to be cleared in TearDown,
// before the fixture is destroyed.
class LanguageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::Get()->GetLogger()->SetHook(&log);
  }
  void TearDown() override {
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::Shutdown(0);
  }
  // One damaged file and the message it must cause. The change is a plain function pointer, so the
  // lambdas cannot capture anything. An expected UI count or check of 0 switches that comparison
  // off, which is why most cases pass 0, 0 although the file holds 20 and 77.
  struct Broken {
    const char* what;
    void (*change)(LangWriter&);
    int32 expectedUiCount;
    uint32 expectedUiCheck;
    const char* message;
  };
  // The broken file is refused with its message and leaves no table.
  void ExpectRefused(const Broken& c) {
    // Several cases share one message within a single test, so lines left from the previous case
    // would push the count above 1.
    log.lines.clear();
    LangWriter w = Standard();
    c.change(w);
    const auto bytes = w.Build();
    CLanguageFile file;
    EXPECT_FALSE(file.Load(bytes.data(), bytes.size(), c.expectedUiCount, c.expectedUiCheck)) << c.what;
    EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, c.message)) << c.what;
    EXPECT_FALSE(file.HasTable()) << c.what;
    // "ERROR" is also the answer of an object that has never loaded a file, so a refused load
    // leaves lookups as they were at the start.
    EXPECT_EQ("ERROR", Narrow(file.GetString(7))) << c.what;
  }
  wayline_test::CaptureLog log;
};

// GetString takes a table index, while GetLocalizedString takes an id: ids from 1000000 up name
// engine strings, and lower ones are UI strings placed after the engine block. So 1000007 reads
// index 7, and 5 reads 1208 + 5 = 1213.
TEST_F(LanguageFileTest, LoadsAFileWrittenToDiskAndTranslatesIds) {
  const auto bytes = Standard().Build();
  const std::string path = ::testing::TempDir() + "lang_test_eng.langz";
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before LoadFile opens the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  CLanguageFile file;
  EXPECT_EQ("ERROR", Narrow(file.GetString(0)));
  EXPECT_EQ("ERROR", Narrow(file.GetLocalizedString(5)));
  ASSERT_TRUE(file.LoadFile(path.c_str()));
  std::remove(path.c_str());
  EXPECT_EQ("ui five", Narrow(file.GetLocalizedString(5)));
  EXPECT_EQ("engine seven", Narrow(file.GetLocalizedString(1000007)));
  EXPECT_EQ("engine seven", Narrow(file.GetString(7)));
  EXPECT_EQ(Pack("eng"), file.GetHeader().code[0]);
  EXPECT_TRUE(file.GetHeader().name == u"English");
  EXPECT_EQ(20, file.GetHeader().uiCount);
  // Beyond the table: empty, never read past it.
  EXPECT_EQ("", Narrow(file.GetString(file.GetEntryCount())));
  // As a UI id this maps to index 999999 + 1208, far beyond the 1228 entries. With a table loaded
  // the answer is empty text, not the "ERROR" given before loading.
  EXPECT_EQ("", Narrow(file.GetLocalizedString(999999)));
  EXPECT_EQ("", Narrow(file.GetString(0xFFFFFFFFu)));
}

TEST_F(LanguageFileTest, HeaderRefusalsLogTheirMessages) {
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
  w.uiCount = 499;
  const auto bytes = w.Build();
  int32 count = 0;
  uint32 check = 0;
  // The result is 0 on refusal, yet count and check are filled in, so a caller can learn what the
  // file contains from a failed call.
  EXPECT_EQ(0, CLanguageFile::VerifyHeader(bytes.data(), bytes.size(), 500, 0, &count, &check));
  EXPECT_EQ(499, count);
  EXPECT_EQ(77u, check);
  // Success returns the version with the major number in the high byte: 1.4 gives 0x104.
  EXPECT_EQ(0x104, CLanguageFile::VerifyHeader(bytes.data(), bytes.size(), 499, 77, &count, &check));
}

// The wrapping cases are chosen so that 32-bit arithmetic would hide the error. An entry count of
// 0x40000000 + 1228 times 4 bytes wraps to 4912, exactly the size of the real offset list, and a
// first character count of 0xFFFFFFFF plus the second wraps to one less than the second. Size sums
// therefore need a wider type.
TEST_F(LanguageFileTest, TablesWhoseSizesDoNotMatchAreRefused) {
  const char* kUnpack = "while uncompressing data";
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
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    // The copy holds exactly the bytes before the cut, so a read past the end would leave the
    // allocation instead of landing on the rest of the file. A cut of 0 covers empty input.
    std::vector<uint8> part(bytes.begin(), bytes.begin() + long(cut));
    CLanguageFile file;
    EXPECT_FALSE(file.Load(part.data(), part.size())) << cut;
  }
}

TEST_F(LanguageFileTest, OffsetsOutsideTheCharactersGiveEmptyText) {
  LangWriter w = Standard();
  // Bad offsets do not refuse the file; each one only empties its own entry, and entry 7 still
  // reads correctly. The first value would be -16 as a signed number, so a signed comparison with
  // the character count would let it through.
  w.offsetOverrides = {{3, 0xFFFFFFF0u}, {4, 0x7FFFFFFFu}};
  const auto bytes = w.Build();
  CLanguageFile file;
  ASSERT_TRUE(file.Load(bytes.data(), bytes.size()));
  EXPECT_EQ("", Narrow(file.GetString(3)));
  EXPECT_EQ("", Narrow(file.GetString(4)));
  EXPECT_EQ("engine seven", Narrow(file.GetString(7)));
}

TEST_F(LanguageFileTest, NameLengthsAreChecked) {
  const struct {
    int16 length;
    bool ok;
  } cases[] = {{8, true}, {0, false}, {-3, false}, {256, false}, {7, false /* no terminator */}, {255, false /* past file */}};
  for (const auto& c : cases) {
    LangWriter w = Standard();
    w.nameLength = c.length;
    const auto bytes = w.Build();
    CLanguageFile::THeader header;
    // Only the first 80 bytes are offered. A length of 8 ends on the terminator and 7 ends on the
    // letter h. A length of 255 needs 510 bytes from byte 44, past the end of the input.
    EXPECT_EQ(c.ok, CLanguageFile::ReadHeader(bytes.data(), 80, header) != 0) << c.length;
  }
}

// A name is the first non-blank field after a bar, trimmed, on a line that has a semicolon before
// it. Thus "fra;||  French.langz" skips the empty field, the last line gives "a" rather than the
// field after it, and lines without a semicolon or without a name give nothing. CR LF, a lone LF,
// a lone CR and the end of the data each end a line.
TEST_F(LanguageFileTest, ExcludedNamesFromLanguagesIni) {
  const std::u16string text =
      u"\xFEFF; header comment line\r\n"
      u"  deu; | German.langz |x\r\n"
      u"no semicolon | Skipped.langz\n"
      u"fra;||  French.langz  \r"
      u"ita;|\n"
      u";|a|Last.langz";
  std::vector<uint8> bytes;
  for (wchar c : text) Put16(bytes, c);
  const auto names = CLanguageFile::ReadExcludedNames(bytes.data(), bytes.size());
  ASSERT_EQ(3u, names.size());
  EXPECT_TRUE(names[0] == u"German.langz");
  EXPECT_TRUE(names[1] == u"French.langz");
  EXPECT_TRUE(names[2] == u"a");
}

}  // namespace
