// Logical-to-visual ordering in the UI's direction, and direction marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/BidiParser.h"
#include "support/capture_log.h"
#include "support/fake_host.h"

namespace {

// The fake host supplies the UI language, from which the parser takes the paragraph direction.
// Tests switch it with SetUi and read results through Visual.
class BidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    tq7Platform::SetExternalFunctions(&host);
    tq7Platform::Get()->GetLogger()->SetHook(&log);
    SetUi(false);
  }
  void TearDown() override {
    tq7Platform::Get()->GetLogger()->SetHook(nullptr);
    tq7Platform::SetExternalFunctions(nullptr);
    tq7Platform::Shutdown(0);
  }
  // The assertion checks that the chosen code really counts as right-to-left or not, since each
  // expectation rests on that. Being fatal, it leaves this helper but not the test that called it.
  void SetUi(bool rtl) {
    host.hasLanguage = true;
    host.language = TLanguageCode(rtl ? "heb-ISR-Hebr" : "eng-USA-Latn");
    ASSERT_EQ(rtl, host.language.IsRightToLeft());
  }
  // The buffer has one unit more than the room that is reported, so a terminator after a full
  // result stays inside it. A result of 0 becomes an empty string.
  std::u16string Visual(const std::u16string& s, int32 room = 256) {
    std::vector<wchar> out(size_t(room) + 1, 0);
    int32 n = tq7PBidiParser::Logical2Visual(s.c_str(), int32(s.size()), out.data(), room);
    return std::u16string(out.data(), size_t(n));
  }
  wayline_test::FakeHost host;
  wayline_test::CaptureLog log;
};

const std::u16string kShalom = u"\u05E9\u05DC\u05D5\u05DD";    // a Hebrew word
const std::u16string kMolahs = u"\u05DD\u05D5\u05DC\u05E9";    // the same, reversed

TEST_F(BidiTest, RunsComeBackInVisualOrder) {
  struct Case {
    bool rtlUi;
    std::u16string in, out;
  };
  // In a right-to-left UI the word followed by " 12" shows the number on the left: the word is
  // reversed, while the digits keep their own left-to-right order. In the case with the point,
  // reversing 05D1 05BC 05D0 gives 05D0 05BC 05D1, which leaves the point before its letter 05D1.
  const Case cases[] = {
      {false, kShalom, kMolahs},
      {false, u"go " + kShalom + u" now", u"go " + kMolahs + u" now"},
      {true, u"road", u"road"},
      {true, kShalom + u" 12", u"12 " + kMolahs},
      // A combining point stays in front of its letter.
      {false, u"\u05D1\u05BC\u05D0", u"\u05D0\u05BC\u05D1"},
      // Brackets are mirrored inside a right-to-left run.
      {true, u"(" + kShalom + u")", u"(" + kMolahs + u")"},
      // Characters beyond the 16-bit range keep their surrogate pairs.
      {false, u"a\U0001F600" + kShalom, u"a\U0001F600" + kMolahs},
  };
  for (const Case& c : cases) {
    SetUi(c.rtlUi);
    EXPECT_EQ(c.out, Visual(c.in)) << int(c.rtlUi) << " " << c.in.size();
  }
}

TEST_F(BidiTest, ExplicitMarksAreRemoved) {
  // U+200F has a direction but no shape. Five units go in and four come out, with both Latin
  // halves in their old order.
  std::u16string in = u"ab\u200Fcd";
  std::u16string out = Visual(in);
  EXPECT_EQ(in.size() - 1, out.size());
  EXPECT_EQ(u"abcd", out);
}

TEST_F(BidiTest, FailuresGiveZero) {
  EXPECT_EQ(u"", Visual(u""));
  wchar buf[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, tq7PBidiParser::Logical2Visual(u"abc", -1, buf, 4));
  // Six units do not fit into three. The count of one below also shows that the empty text and the
  // negative length did not log this message.
  EXPECT_EQ(0, tq7PBidiParser::Logical2Visual(u"abcdef", 6, buf, 3));
  EXPECT_EQ(1, log.Count("Logical2Visual not enough output space"));
  // A pair needs two units of room.
  EXPECT_EQ(0, tq7PBidiParser::Logical2Visual(u"ab\U0001F600", 4, buf, 3));
  // This overload takes no room argument and leaves the output's length to the string itself.
  tq7PWString text(u"\u05D0bc"), visual;
  EXPECT_EQ(3, tq7PBidiParser::Logical2Visual(text, visual));
  EXPECT_EQ(3u, visual.GetLength());
}

TEST_F(BidiTest, LongTextUsesMoreThanTheScratchHalf) {
  std::u16string in;
  // Alternating Hebrew and Latin letters make every character a run of its own, so the 6,000 units
  // come with as many direction changes. The test compares lengths, not the order.
  for (int i = 0; i < 6000; ++i) in += i % 2 ? u'a' : u'\u05D0';
  std::u16string out = Visual(in, 7000);
  ASSERT_EQ(in.size(), out.size());
}

TEST_F(BidiTest, DirectionMarks) {
  struct Case {
    bool rtlUi;
    std::u16string text;
    int32 index;
    std::u16string appended;
  };
  const Case cases[] = {
      {false, u"abc", 1, u""},
      {false, u"\u05D0", 0, u"\u200F"},
      {false, u"\u05D0 ", 1, u"\u200F"},
      {false, u"a ", 1, u""},
      {false, u" ", 0, u""},
      {true, u"abc", 0, u"\u200E"},
      {true, u"\u05D0", 0, u""},
      {true, u"a ", 1, u"\u200E"},
      {true, u"\u05D0 ", 1, u"\u200E"},  // a space is never right-to-left itself
      {true, u"a", 5, u""},
  };
  for (const Case& c : cases) {
    SetUi(c.rtlUi);
    tq7PWString s(c.text.c_str());
    tq7PBidiParser::AppendDirectionMark(s, c.index);
    EXPECT_EQ(c.text + c.appended, std::u16string(s.GetString())) << c.index;
  }
}

// The conformance file's lines that this ordering covers: a paragraph
// direction from the UI (never detected), no explicit embeddings,
// isolates, marks, non-spacing marks, Arabic letters or paragraph breaks,
// and no characters removed from the visual order.
TEST_F(BidiTest, AgreesWithTheConformanceLines) {
  std::ifstream classes("/usr/share/unicode/UnicodeData.txt");
  std::ifstream mirrors("/usr/share/unicode/BidiMirroring.txt");
  std::ifstream ages("/usr/share/unicode/DerivedAge.txt");
  std::ifstream tests("/usr/share/unicode/BidiCharacterTest.txt");
  // The data comes from a system package, so a machine without it skips the test instead of
  // failing.
  if (!classes || !mirrors || !tests || !ages) GTEST_SKIP() << "unicode-data is not installed";
  std::map<uint32, std::string> cls;
  std::string line;
  while (std::getline(classes, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ';')) f.push_back(x);
    // Field 0 is the code point in hexadecimal and field 4 its bidirectional class.
    if (f.size() > 4) cls[uint32(std::stoul(f[0], nullptr, 16))] = f[4];
  }
  std::map<uint32, uint32> mirror;
  while (std::getline(mirrors, line)) {
    unsigned a, b;
    // On an empty line, line[0] is the terminator and sscanf matches nothing, so no separate check
    // is needed.
    if (line[0] != '#' && std::sscanf(line.c_str(), "%x; %x", &a, &b) == 2) mirror[a] = b;
  }
  // FriBidi 1.0.8 carries the Unicode 12 tables: skip newer characters.
  std::map<uint32, bool> newer;
  while (std::getline(ages, line)) {
    unsigned a, b = 0;
    double age;
    if (line.empty() || line[0] == '#') continue;
    // Lines hold either a range such as "0041..005A ; 1.1" or a single code point. The second form
    // resets b, since the first attempt may have stored something there; a zero b then means a
    // range of one.
    if (std::sscanf(line.c_str(), "%x..%x ; %lf", &a, &b, &age) == 3 ||
        (b = 0, std::sscanf(line.c_str(), "%x ; %lf", &a, &age) == 2)) {
      if (!b) b = a;
      // Version 12.1 itself still counts as known; 13.0 is the first that does not.
      if (age > 12.1)
        for (unsigned c = a; c <= b; ++c) newer[c] = true;
    }
  }
  int checked = 0, skippedNewer = 0;
  while (std::getline(tests, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, ';')) f.push_back(x);
    // Field 1 is the paragraph direction: 0 is left to right and 1 right to left. The value 2 asks
    // for detection, which the UI direction rules out.
    if (f.size() < 5 || (f[1] != "0" && f[1] != "1")) continue;
    std::vector<uint32> cps;
    std::stringstream cs(f[0]);
    std::string h;
    bool usable = true, isNew = false;
    while (cs >> h) {
      uint32 c = uint32(std::stoul(h, nullptr, 16));
      const std::string& k = cls[c];
      // U+200E and U+200F have the ordinary classes L and R, so they must be excluded by value.
      if (k == "LRE" || k == "RLE" || k == "LRO" || k == "RLO" || k == "PDF" || k == "LRI" ||
          k == "RLI" || k == "FSI" || k == "PDI" || k == "NSM" || k == "AL" || k == "B" ||
          k == "BN" || c == 0x200E || c == 0x200F || c == 0x061C) {
        usable = false;
      }
      isNew |= newer.count(c) != 0;
      cps.push_back(c);
    }
    // An "x" in the levels stands for a character that the algorithm removes. This check comes
    // before the one for newer characters, so skippedNewer counts just the lines that would
    // otherwise have been compared.
    if (!usable || f[3].find('x') != std::string::npos) continue;
    if (isNew) {
      ++skippedNewer;
      continue;
    }
    std::vector<int> levels, order;
    std::stringstream ls(f[3]), os(f[4]);
    int v;
    while (ls >> v) levels.push_back(v);
    while (os >> v) order.push_back(v);
    std::u16string in, expect;
    // The high surrogate's base is 0xD800 less 0x40, which takes off the 0x10000 offset in one
    // step. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
    for (uint32 c : cps) {
      if (c >= 0x10000) {
        in += char16_t(0xD7C0 + (c >> 10));
        in += char16_t(0xDC00 | (c & 0x3FF));
      } else {
        in += char16_t(c);
      }
    }
    // The order lists logical indices from left to right. A character with an odd level is shown
    // right to left, so its mirrored partner is expected if it has one.
    for (int i : order) {
      uint32 c = cps[size_t(i)];
      if (levels[size_t(i)] % 2 && mirror.count(c)) c = mirror[c];
      if (c >= 0x10000) {
        expect += char16_t(0xD7C0 + (c >> 10));
        expect += char16_t(0xDC00 | (c & 0x3FF));
      } else {
        expect += char16_t(c);
      }
    }
    SetUi(f[1] == "1");
    ASSERT_EQ(expect, Visual(in, int32(in.size()) + 2)) << line;
    ++checked;
  }
  // Guards against filters or a file format that let almost nothing through, which would make the
  // loop pass without testing.
  EXPECT_GT(checked, 1000);
  std::printf("conformance lines checked: %d, skipped as newer than the library: %d\n", checked,
              skippedNewer);
}

}  // namespace
