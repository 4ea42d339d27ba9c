/*
 * Checks the free text functions: conversion between UTF-8, UTF-16 and UTF-32, comparison, search,
 * copying, splitting, folding for search, character classes and decimal parsing. Many tests run a
 * table of inputs and expected results, with a scoped trace to name the row that failed. Functions
 * that rewrite text in place get a string's own buffer; its size() does not follow, so a shortened
 * result is read up to its new terminator. The tests that expect an assertion use the platform
 * fixture for its log.
 */
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/StrOps.h"
#include "platform_fixture.h"

namespace {

std::u16string U(const wchar* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

// dstSize leaves out the terminator, hence the extra byte in the buffer. The filler is not zero,
// so a byte that is counted but not written shows up as 0x7f.
std::vector<unsigned char> ToUtf8(const std::u16string& s, int32 dstSize) {
  std::vector<char> buf(size_t(dstSize) + 1, '\x7f');
  int32 n = TQ7WideToUTF8(s.c_str(), int32(s.size()), buf.data(), dstSize);
  return std::vector<unsigned char>(buf.begin(), buf.begin() + n);
}

std::u16string FromUtf8(const std::vector<unsigned char>& bytes, int32 dstSize = 64) {
  // The filler 0x7777 lets the check below tell a written terminator from memory that was zero
  // before.
  std::vector<wchar> buf(size_t(dstSize) + 1, 0x7777);
  int32 n = TQ7UTF8ToWide(reinterpret_cast<const char*>(bytes.data()), int32(bytes.size()), buf.data(), dstSize);
  EXPECT_EQ(0, buf[size_t(n)]) << "terminated";
  return std::u16string(buf.data(), size_t(n));
}

}  // namespace

TEST(WideToUTF8, EncodesAndMeasures) {
  struct Case {
    std::u16string in;
    std::vector<unsigned char> out;
  };
  // A pair is joined first: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which then takes four bytes.
  // U+07FF and U+0800 lie on either side of the step from two to three bytes.
  const Case cases[] = {
      {u"a\u00E9\u20AC", {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80}},          // a pair is one 4-byte character
      {std::u16string(1, wchar(0xD800)), {0xED, 0xA0, 0x80}},  // a lone surrogate: 3 bytes
      {u"\u07FF\u0800", {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.out));
    // With a null destination the call just measures; the size leaves out the terminator.
    EXPECT_EQ(int32(c.out.size()), TQ7WideToUTF8(c.in.c_str(), int32(c.in.size()), nullptr, 0));
    EXPECT_EQ(c.out, ToUtf8(c.in, 64));
  }
  // Too small: empty output and 0; exactly enough works.
  char small[8] = "xxxxxxx";
  // The text needs 1 + 2 + 3 = 6 bytes. With room for 5 no partial text is kept; with room for 6
  // the terminator goes to small[6], beyond the stated room.
  EXPECT_EQ(0, TQ7WideToUTF8(u"a\u00E9\u20AC", 3, small, 5));
  EXPECT_EQ(0, small[0]);
  EXPECT_EQ(6, TQ7WideToUTF8(u"a\u00E9\u20AC", 3, small, 6));
  EXPECT_EQ(0, small[6]);
  // A 0 unit ends the input; n below 1 gives an empty text.
  EXPECT_EQ(1, TQ7WideToUTF8(u"a\0b", 3, small, 7));
  EXPECT_EQ(0, TQ7WideToUTF8(u"abc", 0, small, 7));
  EXPECT_EQ(0, small[0]);
}

TEST(UTF8ToWide, DecodesLikeTheDeviceButKeepsSupplementaryCharacters) {
  struct Case {
    std::vector<unsigned char> in;
    std::u16string out;
  };
  // Malformed bytes are dropped without a replacement character. E0 81 81 would decode to 0x41,
  // which fits in one byte, and F4 90 80 80 to 0x110000, one above the last code point.
  const Case cases[] = {
      {{0x61, 0xC3, 0x62}, u"ab"},               // broken sequence overwritten by ASCII
      {{0xC3, 0x61, 0xA9}, u"a"},                // the late continuation is not expected
      {{0x80, 0x61}, u"a"},                      // stray continuation skipped
      {{0xC3, 0xA9, 0xE2, 0x82, 0xAC}, u"\u00E9\u20AC"},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\xD83D\xDE00"},  // U+1F600 as a surrogate pair
      {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, u"\xD83D\xDE00"},  // stored 3-byte halves still read
      {{0xC0, 0x80, 0x61}, u"a"},                // overlong NUL dropped
      {{0xE0, 0x81, 0x81, 0x62}, u"b"},          // overlong 'A' dropped
      {{0xF4, 0x90, 0x80, 0x80}, u""},           // beyond U+10FFFF
      {{0x61, 0xE2, 0x82}, u"a"},                // cut at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(c.out, FromUtf8(c.in));
    EXPECT_EQ(int32(c.out.size()),
              TQ7UTF8ToWide(reinterpret_cast<const char*>(c.in.data()), int32(c.in.size()), nullptr, 0));
  }
  // Overflow: empty and 0. A pair needs two units of room.
  wchar buf[4] = {1, 1, 1, 1};
  EXPECT_EQ(0, TQ7UTF8ToWide("abc", 3, buf, 2));
  EXPECT_EQ(0, buf[0]);
  // 'a' and a surrogate pair make three units. With room for two, even the 'a' that would fit is
  // given up.
  EXPECT_EQ(0, TQ7UTF8ToWide("a\xF0\x9F\x98\x80", 5, buf, 2));
  EXPECT_EQ(3, TQ7UTF8ToWide("a\xF0\x9F\x98\x80", 5, buf, 3));
}

TEST(UTF8ToWide, RoundTripsEveryCodePointClass) {
  std::u16string text;
  // The values lie at the steps from one to two, three and four UTF-8 bytes, up to the highest
  // code point.
  for (uint32 cp : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
    uint32 one[1] = {cp};
    wchar w[3];
    int32 n = TQ7UTF32ToUTF16(one, 1, w, 3);
    text.append(w, size_t(n));
  }
  std::vector<unsigned char> bytes = ToUtf8(text, 256);
  EXPECT_EQ(text, FromUtf8(bytes, 256));
}

TEST(UTF16AndUTF32, PairsAndUnpairedSurrogates) {
  uint32 out[4] = {};
  EXPECT_EQ(1, TQ7UTF16ToUTF32(u"\xD83D\xDE00", 2, out, 4));
  EXPECT_EQ(0x1F600u, out[0]);
  // The literal is split because 'A' is a hex digit and would be read as part of the escape. The
  // unpaired half passes through as its own value.
  EXPECT_EQ(2, TQ7UTF16ToUTF32(u"\xDE00" u"A", 2, out, 4));
  EXPECT_EQ(0xDE00u, out[0]);
  EXPECT_EQ(0x41u, out[1]);
  EXPECT_EQ(1, TQ7UTF16ToUTF32(u"\xD83D", 1, out, 4));
  EXPECT_EQ(0xD83Du, out[0]);
  EXPECT_EQ(-1, TQ7UTF16ToUTF32(u"a", -1, out, 4));
  EXPECT_EQ(0, TQ7UTF16ToUTF32(u"a", 1, out, 0));

  const uint32 cps[] = {0x41, 0x1F600, 0x42};
  wchar w[5];
  EXPECT_EQ(4, TQ7UTF32ToUTF16(cps, 3, w, 5));
  EXPECT_EQ(u"A\xD83D\xDE00" u"B", std::u16string(w));
  // Unlike the UTF-8 conversions, this one keeps what fits: 'A' and a terminator, but no half of
  // the pair.
  wchar tight[2];
  EXPECT_EQ(1, TQ7UTF32ToUTF16(cps, 3, tight, 2));  // the pair does not fit
  EXPECT_EQ(0x41, tight[0]);
  EXPECT_EQ(0, tight[1]);
}

TEST(WideCompare, ThreeWayResults) {
  struct Case {
    int32 (*fn)(const wchar*, const wchar*);
    const wchar* a;
    const wchar* b;
    int32 expected;
  };
  // TQ7StrCmpNoAccent folds case as well as accents, as "Café" against "cafe" shows. Folding comes
  // before ordering: U+00E0 is above 'b' as a number, yet it compares as 'a' and gives -1.
  const Case cases[] = {
      {TQ7StrCmp, u"abc", u"abd", -1},      {TQ7StrCmp, u"ab", u"abc", -1},
      {TQ7StrCmp, u"\xFFFF", u"a", 1},      {TQ7StrCmp, u"", u"", 0},
      {TQ7StrICmp, u"HeLLo", u"hello", 0},  {TQ7StrICmp, u"a", u"B", -1},
      {TQ7StrCmpNoAccent, u"Caf\u00E9", u"cafe", 0},
      {TQ7StrCmpNoAccent, u"\u00C9", u"e", 0},
      {TQ7StrICmpNoAccent, u"\u0130stanbul", u"istanbul", 0},
      {TQ7StrCmpNoAccent, u"M\u00FCller", u"muller", 0},
      {TQ7StrCmpNoAccent, u"\u00E0", u"b", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(U(c.a)) + " vs " + testing::PrintToString(U(c.b)));
    EXPECT_EQ(c.expected, c.fn(c.a, c.b));
  }
  EXPECT_EQ(0, TQ7StrNCmp(u"abc", u"abd", 2));
  EXPECT_EQ(-1, TQ7StrNCmp(u"abc", u"abd", 3));
  EXPECT_EQ(0, TQ7StrNCmp(u"x", u"y", 0));
  EXPECT_EQ(0, TQ7StrNICmp(u"ABx", u"aby", 2));
  EXPECT_EQ(0, TQ7StrNCmpNoAccent(u"\u00E9t\u00E9", u"ete!", 3));
  EXPECT_EQ(0, TQ7StrNICmpNoAccent(u"x", u"y", 0));
}

TEST(NarrowCompare, HighBytesSortBeforeAscii) {
  // Bytes compare as signed values: 0xC3 is -61, below 'a' at 97.
  EXPECT_EQ(-1, TQ7StrICmpA("\xC3\xA9", "a"));
  EXPECT_EQ(1, TQ7StrICmpA("a", "\xC3\xA9"));
  EXPECT_EQ(0, TQ7StrICmpA("ABC", "abc"));
  // As a number, -61 is below the terminator's 0 and would make the longer text the smaller one,
  // so the end of a text has to be decided apart from the byte values.
  EXPECT_EQ(-1, TQ7StrICmpA("a", "a\xC3"));  // the shorter is smaller
  EXPECT_EQ(0, TQ7StrNICmpA("abX", "ABy", 2));
  EXPECT_EQ(0, TQ7StrNICmpA("x", "y", 0));
}

TEST(WideSearch, FindsAndCopies) {
  const wchar* ab = u"ab";
  // An empty pattern matches at the start of a text, but in an empty text the result is null.
  EXPECT_EQ(nullptr, TQ7StrStr(u"", u""));
  EXPECT_EQ(ab, TQ7StrStr(ab, u""));
  const wchar* hay = u"banana";
  EXPECT_EQ(hay + 2, TQ7StrStr(hay, u"nan"));
  EXPECT_EQ(nullptr, TQ7StrStr(hay, u"nab"));
  EXPECT_EQ(hay + 1, TQ7StrChr(hay, u'a'));
  EXPECT_EQ(hay + 6, TQ7StrChr(hay, 0));
  EXPECT_EQ(hay + 5, TQ7StrRChr(hay, u'a'));
  EXPECT_EQ(nullptr, TQ7StrChr(hay, u'z'));
  EXPECT_EQ(hay + 2, TQ7StrPBrk(hay, u"xn"));

  wchar buf[8];
  for (wchar& c : buf) c = u'#';
  // The buffer needs n + 1 units when the source is longer than n. When the source has n units, as
  // in the second copy, index 3 keeps its '#' and the caller has to terminate the text.
  TQ7StrNCpy(buf, u"abcdef", 3);  // longer source: terminator at index n
  EXPECT_EQ(u"abc", std::u16string(buf));
  for (wchar& c : buf) c = u'#';
  TQ7StrNCpy(buf, u"abc", 3);  // same length: no terminator written
  EXPECT_EQ(u'#', buf[3]);
  TQ7StrCpy(buf, u"ab");
  TQ7StrCat(buf, u"cd");
  EXPECT_EQ(u"abcd", std::u16string(buf));
  EXPECT_EQ(4u, TQ7StrLen(buf));
}

TEST(WideTokens, SplitsInPlace) {
  wchar text[] = u",,one,two;;three,";
  wchar* ctx = nullptr;
  std::vector<std::u16string> tokens;
  // The first call passes the text and later calls pass null, with the position kept in ctx. The
  // text is cut in place, so it has to be a writable array. Runs of separators give no empty
  // tokens.
  for (wchar* t = TQ7StrTok(text, u",;", &ctx); t; t = TQ7StrTok(nullptr, u",;", &ctx)) tokens.push_back(t);
  EXPECT_EQ((std::vector<std::u16string>{u"one", u"two", u"three"}), tokens);
  EXPECT_EQ(0, *ctx);
  wchar whole[] = u"a b";
  EXPECT_EQ(u"a b", std::u16string(TQ7StrTok(whole, u"", &ctx)));
}

TEST(SearchFolding, NamedEntriesAndNormalisation) {
  struct Fold {
    wchar in, out;
  };
  // An entry is a single unit, so U+00C6 becomes 'a' alone and U+00DF one 's'. A space marks a
  // unit without a letter to fold to, and U+0152 is among these.
  const Fold folds[] = {
      {u'A', u'a'},     {u'7', u'7'},     {0x00C0, u'a'},   {0x00C7, u'c'},   {0x00FF, u'y'},
      {0x0131, u'i'},   {0x017F, u's'},   {0x00C6, u'a'},   {0x00F8, u'o'},   {0x00DE, u't'},
      {0x00DF, u's'},   {0x0110, u'd'},   {0x00F0, u'd'},   {0x0141, u'l'},   {0x0127, u'h'},
      {0x1EA0, u'a'},   {0x0386, 0x03B1}, {0x03C2, 0x03C3}, {0x0401, 0x0435}, {0x0451, 0x0435},
      {0x0419, 0x0438}, {0x0407, 0x0456}, {0x0403, 0x0433}, {0x040C, 0x043A}, {0x040E, 0x0443},
      {0x0622, 0x0627}, {0x0623, 0x0627}, {0x0625, 0x0627}, {0x0624, 0x0648}, {0x0626, 0x064A},
      {0x0958, 0x0915}, {0x0000, u' '},   {u'-', u' '},     {0x0301, u' '},   {0x064B, u' '},
      {0x0152, u' '},   {0x0132, u' '},   {0x014A, u' '},   {0x2000, 0x2000}, {0x4E2D, 0x4E2D},
  };
  for (const Fold& f : folds) {
    SCOPED_TRACE(int(f.in));
    EXPECT_EQ(f.out, TQ7SearchFoldEntry(f.in));
  }
  EXPECT_EQ(u'-', TQ7FoldSearchChar(u'-'));  // a space entry keeps the unit
  EXPECT_EQ(u'a', TQ7FoldSearchChar(0x00C4));

  struct Norm {
    std::u16string in, out;
  };
  // With false, "ae", "oe" and "ue" lose their e and "ss" becomes one s, so "Baecker" and "Bäcker"
  // both end as "backer". Three s leave two: a pair shrinks to one and the third stays.
  const Norm norms[] = {
      {u"Stra\u00DFe-Nr.", u"strase nr "}, {u"Groess", u"gros"},   {u"Baecker", u"backer"},
      {u"B\u00E4cker", u"backer"},          {u"Mueller", u"muller"}, {u"sss", u"ss"},
      {u"e", u"e"},
  };
  for (const Norm& n : norms) {
    std::u16string s = n.in;
    TQ7StrNormalizeForSearch(s.data(), false);
    EXPECT_EQ(n.out, std::u16string(s.c_str()));
  }
  std::u16string kept = u"Baecker";
  TQ7StrNormalizeForSearch(kept.data(), true);
  EXPECT_EQ(u"baecker", kept);
}

TEST(MarkedStrings, DropOrKeepTheMarkedPart) {
  // The mark is unit 8. Dropping removes both marks and the text between them; keeping leaves just
  // that text. The literal is split since "A12" would extend the hex escape.
  std::u16string a = u"\x0008" u"A12\x0008" u"Main St";
  TQ7StrDropMarkedPrefix(a.data());
  EXPECT_EQ(u"Main St", std::u16string(a.c_str()));
  std::u16string b = u"\x0008" u"A12\x0008" u"Main St";
  TQ7StrKeepMarkedPrefix(b.data());
  EXPECT_EQ(u"A12", std::u16string(b.c_str()));
  std::u16string plain = u"plain";
  TQ7StrDropMarkedPrefix(plain.data());
  EXPECT_EQ(u"plain", plain);
}

using StrOpsReportTest = testing_platform::PlatformTest;

TEST_F(StrOpsReportTest, UnclosedMarkIsReportedAndLeftAlone) {
  std::u16string open = u"\x0008" u"never closed";
  // Without a second mark there is no end to cut at, so the text stays and one assertion is
  // logged.
  TQ7StrDropMarkedPrefix(open.data());
  EXPECT_EQ(u"\x0008" u"never closed", open);
  EXPECT_EQ(1, log->Count("Assert - \"false\""));
  EXPECT_FALSE(TQ7StrNeedsComplexLayout(nullptr));
  EXPECT_EQ(1, log->Count("Assert - \"pwszString != NULL\""));
}

TEST(Classification, Ranges) {
  // This is not a test for right-to-left letters: it holds for U+0E31, a Thai vowel sign, and not
  // for the Hebrew letter U+05D0, which TQ7IsRightToLeftChar accepts.
  EXPECT_FALSE(TQ7IsRightToLeftRange(0x0590));
  EXPECT_TRUE(TQ7IsRightToLeftRange(0x05B0));
  EXPECT_TRUE(TQ7IsRightToLeftRange(0x0E31));
  EXPECT_FALSE(TQ7IsRightToLeftRange(0x05D0));
  EXPECT_TRUE(TQ7IsRightToLeftChar(0x05D0));
  EXPECT_TRUE(TQ7IsRightToLeftChar(0xFEFF));
  EXPECT_FALSE(TQ7IsRightToLeftChar(0x0041));
  EXPECT_TRUE(TQ7StrHasRightToLeft(u"abc\u05D0"));
  EXPECT_FALSE(TQ7StrHasRightToLeft(u"abc"));
  EXPECT_TRUE(TQ7StrNeedsComplexLayout(u"x\u0915"));
  EXPECT_TRUE(TQ7StrNeedsComplexLayout(u"\u200F"));
  EXPECT_FALSE(TQ7StrNeedsComplexLayout(u"plain"));
  EXPECT_TRUE(TQ7IsCJKChar(0x4E2D));
  EXPECT_TRUE(TQ7IsCJKChar(0xAC00));
  EXPECT_FALSE(TQ7IsCJKChar(0x2FFF));
  EXPECT_TRUE(TQ7IsHangulSyllable(0xD7A3));
  EXPECT_FALSE(TQ7IsHangulSyllable(0xD7A4));
}

TEST(Decimal, ParsesWithoutTheLocaleSeparator) {
  struct Case {
    const char* in;
    double out;
  };
  const Case cases[] = {{"-0.05", -0.05},   {"12", 12.0},       {"3.", 3.0},         {"0.5", 0.5},
                       {"-12.25", -12.25}, {"", 0.0},
                       // What follows the fraction's digits does not scale it.
                       {"12.5 km", 12.5},  {"2.5e", 2.5},      {"41.3851\"", 41.3851},
                       // An exponent behind the fraction applies to the number.
                       {"1.5e-05", 1.5e-05}, {"-2.25E+2", -225.0}, {"3.e2", 300.0}};
  // A locale whose decimal separator is a comma must not change the result.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the returned text.
  std::string saved = old ? old : "C";
  // Null means the locale is not available; the active one then stays in force and the rows run
  // under it.
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(c.out, TQ7StrToDouble(c.in));
  }
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
  (void)comma;
  EXPECT_DOUBLE_EQ(0.0, TQ7StrToDouble(nullptr));
  EXPECT_DOUBLE_EQ(-1.5, TQ7WStrToDouble(u"-1.5"));
}
