/*
 * Exercises the platform's narrow and wide strings: searching, trimming, replacing, case mapping,
 * cutting, tokenizing, number parsing and encoding. Tests copy a result out through W or A and
 * compare it with a literal, next to the returned position, count or status. Where a bad argument
 * is reported, the fixture's log is searched for the assertion text. The case mapping hook is not
 * tied to one string, so the test that installs it also removes it.
 */
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>

#include "Platform/DString.h"
#include "platform_fixture.h"

using testing_platform::PlatformTest;

using StringOpsTest = PlatformTest;

namespace {
std::u16string W(const tq7PWStringBase& s) { return std::u16string(s.GetString()); }
std::string A(const tq7PAStringBase& s) { return std::string(s.GetString()); }
// Gives 'c' for 'b' where real upper-casing gives 'B', so the result shows whether the hook ran.
int32 UpperPlusOne(int32 c) { return c + 1; }
}  // namespace

TEST_F(StringOpsTest, Searches) {
  tq7PWString w(u"abcabcABC");
  EXPECT_EQ(1, w.Find(u'b'));
  EXPECT_EQ(4, w.Find(u'b', 2));
  EXPECT_EQ(-1, w.Find(u'z'));
  EXPECT_EQ(4, w.ReverseFind(u'b'));
  // The second argument is a lower bound, not the place to start backwards from: the last 'a' is
  // at 3, below 4, so nothing is found.
  EXPECT_EQ(-1, w.ReverseFind(u'a', 4));
  EXPECT_EQ(3, w.FindString(u"abc", 1));
  EXPECT_EQ(3, w.ReverseFindString(u"abc"));
  EXPECT_EQ(-1, w.ReverseFindString(u"abc", 4));
  EXPECT_EQ(3, w.FindStringNoCase(u"ABC", 1));
  EXPECT_EQ(6, w.ReverseFindStringNoCase(u"abc", 0));
  EXPECT_EQ(-1, w.FindStringNoCase(u"abcabcabcd", 0));  // longer than the rest
  EXPECT_EQ(2, w.FindOneOf(u"xc"));
  tq7PWString a(u"a");
  EXPECT_EQ(0, a.ReverseFindNoCase(u'A', 0));
  EXPECT_EQ(-1, w.FindString(nullptr));
  EXPECT_EQ(1, log->Count("Assert - \"pszStr != NULL\""));

  tq7PAString n("key=value&key");
  EXPECT_EQ(3, n.Find('='));
  EXPECT_EQ(10, n.FindString("key", 1));
  EXPECT_EQ(10, n.ReverseFindString("key"));
  EXPECT_EQ(0, n.FindStringNoCase("KEY"));
  EXPECT_EQ(3, n.FindOneOf("=&"));
}

TEST_F(StringOpsTest, TrimmingAndCutting) {
  struct Case {
    std::u16string in;
    int op;
    std::u16string out;
  };
  // Trim also takes off the direction marks U+200E and U+200F. Without a separator in the text,
  // KeepAfterLastOf keeps it whole; "a/b/c" is cut at its last slash.
  const Case cases[] = {
      {u"   ", 0, u""},        {u"a ", 0, u"a"},           {u" \t\na", 1, u"a"},
      {u"\u200Ex\u200F", 2, u"x"}, {u"/abc", 3, u"abc"},   {u"abc", 3, u"abc"},
      {u"a/b/c", 3, u"c"},     {u"name.ext", 4, u"name"},  {u"xxaxx", 5, u"xxa"},
      {u"--a--", 6, u"a--"},   {u"abc", 7, u"cba"},        {u"", 0, u""},
  };
  for (const Case& c : cases) {
    tq7PWString s(c.in.c_str());
    switch (c.op) {
      case 0: s.TrimRight(); break;
      case 1: s.TrimLeft(); break;
      case 2: s.Trim(); break;
      case 3: s.KeepAfterLastOf(u"/"); break;
      case 4: s.TruncateAtOneOf(u"."); break;
      case 5: s.TrimRightChar(u'x'); break;
      case 6: s.TrimLeft(u"-"); break;
      case 7: s.Reverse(); break;
    }
    EXPECT_EQ(c.out, W(s)) << c.op;
  }
  tq7PAString n("  text \r\n");
  n.Trim();
  EXPECT_EQ("text", A(n));
}

TEST_F(StringOpsTest, ReplaceGrowsAndCounts) {
  tq7PWString s(u"a-b-c");
  // Replace changes the first match and returns its position, while ReplaceAll returns the number
  // of matches. The text now holds three dashes, so the next call counts 3.
  EXPECT_EQ(1, s.Replace(u"-", u"--"));
  EXPECT_EQ(u"a--b-c", W(s));
  EXPECT_EQ(3, s.ReplaceAll(u"-", u"+"));
  EXPECT_EQ(u"a++b+c", W(s));
  tq7PWString t(u"aaa");
  EXPECT_EQ(3, t.ReplaceAll(u"a", u"aa"));  // continues behind the inserted text
  EXPECT_EQ(u"aaaaaa", W(t));
  EXPECT_EQ(-1, t.Replace(u"", u"x"));
  EXPECT_EQ(0, t.ReplaceAll(u"", u"x"));
  EXPECT_EQ(-1, t.Replace(u"zz", u"x"));
  t.ReplaceChars(u"a", u'b');
  EXPECT_EQ(u"bbbbbb", W(t));
  // An empty string asked to replace with another empty string's text (the
  // text both share): nothing found, no endless copying.
  tq7PWString empty, other;
  EXPECT_EQ(-1, empty.Replace(u"%%X%%", other.GetString()));
  EXPECT_EQ(0, empty.ReplaceAll(u"%%X%%", other.GetString()));
  tq7PWString named(u"a%%X%%b");
  EXPECT_EQ(1, named.Replace(u"%%X%%", other.GetString()));
  EXPECT_EQ(u"ab", W(named));

  // "axyzcd" needs 6 units and a terminator, more than this inline string can hold. Replace
  // reports it, returns -1 and leaves the old text as it was.
  tq7PInlineWString<5> fixed(u"abcd");
  EXPECT_EQ(-1, fixed.Replace(u"b", u"xyz"));
  EXPECT_EQ(u"abcd", W(fixed));
  EXPECT_EQ(1, log->Count("Assert - \"false\""));
  EXPECT_EQ(-1, fixed.Replace(nullptr, u"x"));
  EXPECT_EQ(1, log->Count("pszOld != NULL && pszNew != NULL"));

  tq7PAString n("x=1;y=2");
  EXPECT_EQ(1, n.ReplaceAll(";", "; "));
  EXPECT_EQ("x=1; y=2", A(n));
}

TEST_F(StringOpsTest, CaseMapping) {
  tq7PAString n("abc\xC3\xA9xyz");
  // A count of 0 means up to the end; the MakeLower call below changes two characters from index
  // 1.
  n.MakeUpper(0, 0);
  EXPECT_EQ("ABC\xC3\xA9XYZ", A(n));  // bytes from 0x80 stay
  n.MakeLower(1, 2);
  EXPECT_EQ("Abc\xC3\xA9XYZ", A(n));

  tq7PWString w(u"abc");
  w.MakeUpper();
  EXPECT_EQ(u"ABC", W(w));
  TQ7SetCaseMapping(&UpperPlusOne, nullptr);
  tq7PWString hooked(u"abc");
  // One character from index 1: 'b' goes through the hook and becomes 'c', which gives "acc".
  hooked.MakeUpper(1, 1);
  EXPECT_EQ(u"acc", W(hooked));  // the hook is used
  hooked.MakeLower();
  EXPECT_EQ(u"acc", W(hooked));  // no lower hook: the C library
  TQ7SetCaseMapping(nullptr, nullptr);
}

TEST_F(StringOpsTest, SubStrings) {
  tq7PAString n("abc");
  // A negative count gives an empty text here, while the wide Mid further down reports it and
  // returns the rest from the start index.
  EXPECT_EQ("", A(n.Mid(1, -1)));
  EXPECT_EQ("bc", A(n.Mid(1)));
  EXPECT_EQ("b", A(n.Mid(1, 1)));
  EXPECT_EQ("", A(n.Mid(3)));
  EXPECT_EQ("ab", A(n.Left(2)));
  EXPECT_EQ("abc", A(n.Left(9)));
  EXPECT_EQ("bc", A(n.Right(2)));
  EXPECT_EQ("abc", A(n.Right(9)));
  tq7PWString w(u"abc");
  EXPECT_EQ(u"bc", W(w.Mid(1, -1)));
  EXPECT_EQ(1, log->Count("Assert - \"(int32)nChars >= 0\""));
  EXPECT_EQ(u"bc", W(w.Mid(1, 10)));
  EXPECT_EQ(u"c", W(w.Right(1)));
}

TEST_F(StringOpsTest, TokenizeDropsEmptyTokens) {
  tq7std::deque<tq7PAString> list;
  tq7PAString text(",a,,b ,c,");
  // The leading, doubled and trailing commas yield no tokens, so five commas leave three. The
  // space in "b " stays, as it is not a separator here.
  EXPECT_EQ(1, text.Tokenize(&list, ",", false));
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ("a", A(list[0]));
  EXPECT_EQ("b ", A(list[1]));
  EXPECT_EQ("c", A(list[2]));
  EXPECT_EQ(0, text.Tokenize(nullptr, ",", false));
  EXPECT_EQ(0, text.Tokenize(&list, nullptr, false));
  tq7std::deque<tq7PWString> wide;
  tq7PWString w(u"one  two\tthree");
  EXPECT_EQ(1, w.Tokenize(&wide, u" \t", true));
  ASSERT_EQ(3u, wide.size());
  EXPECT_EQ(u"three", W(wide[2]));
  EXPECT_EQ(u"one  two\tthree", W(w));  // the source is untouched
}

TEST_F(StringOpsTest, Numbers) {
  tq7PAString n("12x3");
  // ToUInt and ToInt read the leading digits and stop at 'x', but ToInt64 gives 0 for a text that
  // is not a number as a whole. It also refuses the leading plus of "+42" below.
  EXPECT_EQ(12u, n.ToUInt(0, 0));
  EXPECT_EQ(0, n.ToInt64());
  EXPECT_EQ(12, n.ToInt());
  EXPECT_EQ(3u, n.ToUInt(3, 0));
  EXPECT_EQ(0u, n.ToUInt(9, 0));
  EXPECT_EQ(-42, tq7PAString("-42").ToInt64());
  EXPECT_EQ(0, tq7PAString("+42").ToInt64());
  EXPECT_EQ(9000000000ll, tq7PWString(u"9000000000").ToInt64());
  EXPECT_EQ(255u, tq7PAString("Ff").HexToInt());
  // Parsing stops at the 'x' behind the 0, so the next line skips the prefix with a start index of
  // 2.
  EXPECT_EQ(0u, tq7PAString("0x1F").HexToInt());
  EXPECT_EQ(0x1Fu, tq7PWString(u"0x1F").HexToInt(2, 0));
  EXPECT_EQ(34, tq7PWString(u"1234").ToInt(2, 2));
  EXPECT_EQ(12, tq7PWString(u"1234").ToInt(0, 2));  // the count bounds the digits
  EXPECT_DOUBLE_EQ(-0.05, tq7PAString("-0.05").ToDouble());
  EXPECT_DOUBLE_EQ(2.5, tq7PWString(u"2.5").ToDouble());
  EXPECT_TRUE(tq7PWString(u"+").IsInteger());
  EXPECT_TRUE(tq7PWString(u"-12").IsInteger());
  EXPECT_FALSE(tq7PWString(u"").IsInteger());
  EXPECT_FALSE(tq7PWString(u"1a").IsInteger());
  // The hash multiplies by 31 and adds the next unit: 97 * 31 + 98 = 3105, the same for narrow and
  // wide ASCII text.
  EXPECT_EQ(3105u, tq7PAString("ab").Hash());
  EXPECT_EQ(3105u, tq7PWString(u"ab").Hash());
  // 0xC3 is -61 and 0xA9 is -87, so the sum is -1978, which wraps to 4294965318 as uint32.
  EXPECT_EQ(uint32(-61 * 31 - 87), tq7PAString("\xC3\xA9").Hash());  // bytes are signed
}

// A wide text's number is the number of its UTF-8 form, whether the text is
// short ASCII, long, or holds other characters, over any part of it.
TEST_F(StringOpsTest, AWideNumberIsTheNumberOfItsUtf8Form) {
  const std::u16string longDigits = u"1." + std::u16string(70, u'5');
  const struct {
    std::u16string text;
    uint32 start, count;
    double want;
  } cases[] = {
      {u"42.4312345", 0, 0, 42.4312345},
      {u"  -1e-3x", 0, 0, -1e-3},
      {u"lat=1.5;", 4, 3, 1.5},
      {u"1.25\u00e9", 0, 0, 1.25},           // a character beyond ASCII after the digits
      {u"\u00e91.25", 0, 0, 0.0},            // and before them
      {u"7\u00e9", 1, 0, 0.0},
      {u"12\u20ac", 0, 2, 12.0},             // the count stops before the euro sign
      {u"1\u0135", 0, 0, 1.0},               // a unit whose low byte is a digit
      {u"1234", 0, 2, 12.0},
      {u"1.5e3", 0, 3, 1.5},
      {longDigits, 0, 0, 1.5555555555555556},  // longer than the short form
      {longDigits.substr(0, 63), 0, 0, 1.5555555555555556},
      {u"", 0, 0, 0.0},
      {u"3.5", 9, 0, 0.0},  // a start past the end
  };
  // U+0135 in the table ends in 0x35, the code of '5': cutting units down to bytes would read 15
  // instead of 1.
  for (const auto& c : cases) {
    const tq7PWString w(c.text.c_str());
    // substr throws for a start past the end, so 9 in "3.5" is clamped to 3 and leaves an empty
    // part. A count of 0 stands for the rest of the text.
    const std::u16string part = c.text.substr(std::min<size_t>(c.start, c.text.size()), c.count == 0 ? std::u16string::npos : c.count);
    const tq7PAString utf8(part.c_str(), uint32(part.size()));
    SCOPED_TRACE(utf8.GetString());
    EXPECT_EQ(c.want, w.ToDouble(c.start, c.count));
    // strtod takes its decimal separator from LC_NUMERIC, so this comparison needs a locale that
    // uses a point.
    EXPECT_EQ(std::strtod(utf8.GetString(), nullptr), w.ToDouble(c.start, c.count));
  }
}

TEST_F(StringOpsTest, Encodings) {
  tq7PAString bytes("\x01\xAB");
  EXPECT_EQ("0x01ab", A(bytes.HexEncode()));
  EXPECT_EQ("\x01\xAB", A(tq7PAString("0x01ab").HexDecode()));
  // Without the 0x prefix the text comes back unchanged. The encoder writes that prefix even for
  // an empty text.
  EXPECT_EQ("plain", A(tq7PAString("plain").HexDecode()));
  EXPECT_EQ("0x", A(tq7PAString("").HexEncode()));

  struct Case {
    const char* in;
    const char* out;
  };
  // A space becomes %20 and a plus becomes %2B, so the two stay distinct. A UTF-8 character is
  // escaped byte by byte.
  const Case cases[] = {
      {"a b+c", "a%20b%2Bc"},
      {"x&y=z?#/", "x%26y%3Dz%3F%23%2F"},  // query syntax never passes through
      {"A-z_0.9~", "A-z_0.9~"},
      {"\xC3\xA9%", "%C3%A9%25"},
      {"", ""},
  };
  for (const Case& c : cases) {
    tq7PAString out;
    EXPECT_EQ(1, tq7PAString(c.in).UrlEncode(out));
    EXPECT_EQ(c.out, A(out));
  }
}
