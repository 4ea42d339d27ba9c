#include <string>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "platform_fixture.h"

using testing_platform::PlatformTest;

namespace {

std::u16string Fmt(const wchar* format, ...) {
  wchar buf[256];
  va_list args;
  va_start(args, format);
  int32 n = TQ7VSNPrintfW(buf, 255, format, args);
  va_end(args);
  return std::u16string(buf, size_t(n));
}

std::u16string W(const tq7PWStringBase& s) { return std::u16string(s.GetString()); }

using FormatTest = PlatformTest;

}  // namespace

TEST(WideFormatter, IntegersAndPadding) {
  EXPECT_EQ(u"  -42", Fmt(u"%5d", -42));
  EXPECT_EQ(u"-0042", Fmt(u"%05d", -42));
  EXPECT_EQ(u"+7", Fmt(u"%+d", 7));
  EXPECT_EQ(u" 7", Fmt(u"% d", 7));
  EXPECT_EQ(u"00ff", Fmt(u"%04x", 255));
  EXPECT_EQ(u"   0", Fmt(u"%4X", 0));
  EXPECT_EQ(u"1A", Fmt(u"%p", reinterpret_cast<void*>(0x1A)));
  EXPECT_EQ(u"0", Fmt(u"%p", nullptr));
  EXPECT_EQ(u"FFFFFFFFFFFFFFFF", Fmt(u"%p", reinterpret_cast<void*>(~uintptr_t(0))));
  EXPECT_EQ(u"4294967295", Fmt(u"%u", 0xFFFFFFFFu));
  EXPECT_EQ(u"-1 255 65535", Fmt(u"%hhd %hhu %hu", 255, 255, 65535));
  EXPECT_EQ(u"-9000000000 12345678901", Fmt(u"%lld %I64u", -9000000000ll, 12345678901ull));
  EXPECT_EQ(u"-5000000000", Fmt(u"%ld", -5000000000l));  // 'l' reads a long
  EXPECT_EQ(u"   42", Fmt(u"%*d", 5, 42));
  EXPECT_EQ(u"12", Fmt(u"%.5d", 12));  // precision is ignored by integers
  EXPECT_EQ(u"100%", Fmt(u"%d%%", 100));
  EXPECT_EQ(u"A", Fmt(u"%c", 0x10041));
}

TEST(WideFormatter, FixedPointStringsAndOthers) {
  EXPECT_EQ(u"1.50", Fmt(u"%f", 1.5));
  EXPECT_EQ(u"2.001", Fmt(u"%.3f", 2.0005));
  EXPECT_EQ(u"0", Fmt(u"%f", 0.0));
  EXPECT_EQ(u"0", Fmt(u"%f", -0.0));
  EXPECT_EQ(u"0.00", Fmt(u"%.2f", 0.0));
  EXPECT_EQ(u"-0.13", Fmt(u"%f", -0.125));
  EXPECT_EQ(u"10.00", Fmt(u"%f", 9.999));  // rounding carries into the integer part
  EXPECT_EQ(u"(null)", Fmt(u"%s", static_cast<const wchar*>(nullptr)));
  EXPECT_EQ(u"[]", Fmt(u"[%s]", u""));
  EXPECT_EQ(u"ab\u00E9", Fmt(u"%s%S", u"ab", "\xC3\xA9"));
  // e and g consume their argument; the following conversions read their own.
  std::u16string e = Fmt(u"%e|%d", 1.0, 7);
  EXPECT_EQ(u"|7", e.substr(e.size() - 2));
  int stored = 0;
  EXPECT_EQ(u"x5", Fmt(u"x%n%d", &stored, 5));
  EXPECT_EQ(0, stored);
  EXPECT_EQ(u"ab", Fmt(u"a%qb"));  // unknown conversion: nothing, no argument
  EXPECT_EQ(u"end", Fmt(u"end%"));
}

TEST(WideFormatter, StopsAtTheSizeWithoutTerminator) {
  wchar buf[8];
  for (wchar& c : buf) c = u'#';
  EXPECT_EQ(3, TQ7SNPrintfW(buf, 3, u"abcdef"));
  EXPECT_EQ(u'c', buf[2]);
  EXPECT_EQ(u'#', buf[3]);
  EXPECT_EQ(3, TQ7SNPrintfW(buf, 3, u"%d", 123456));
  EXPECT_EQ(2, TQ7SNPrintfW(buf, 8, u"ab"));
  EXPECT_EQ(0, TQ7SNPrintfW(buf, 0, u"ab"));
}

TEST_F(FormatTest, StringFormatsGrowOnceAndFixedOnesAreBounded) {
  tq7PWString s;
  ASSERT_EQ(1, s.Format(u"%s=%d (%.1f)", u"speed", 88, 12.25));
  EXPECT_EQ(u"speed=88 (12.3)", W(s));
  std::u16string longText(1000, u'x');
  ASSERT_EQ(1, s.Format(u"<%s>", longText.c_str()));
  EXPECT_EQ(1002u, s.GetLength());
  EXPECT_EQ(0, s.Format(u""));
  EXPECT_EQ(u"", W(s));
  ASSERT_EQ(1, s.Format(u"a"));
  ASSERT_EQ(1, s.AppendFormat(u"-%d", 5));
  EXPECT_EQ(u"a-5", W(s));

  tq7PInlineWString<6> fixed;
  EXPECT_EQ(1, fixed.Format(u"%d", 1234567));
  EXPECT_EQ(u"12345", W(fixed));

  tq7PAString n;
  ASSERT_EQ(1, n.Format("%s:%05.1f", "t", 3.14159));
  EXPECT_STREQ("t:003.1", n.GetString());
  tq7PInlineAString<4> small;
  EXPECT_EQ(1, small.Format("%d", 123456));
  EXPECT_STREQ("123", small.GetString());
}

TEST_F(FormatTest, DecimalSeparatorOfTheLanguage) {
  TLanguageCode deu("deu"), eng("eng"), fra("fra-FRA");
  tq7PWString s;
  ASSERT_EQ(1, s.FormatForLanguage(deu, u"%.1f km", 2.5));
  EXPECT_EQ(u"2,5 km", W(s));
  ASSERT_EQ(1, s.FormatForLanguage(eng, u"%.1f km", 2.5));
  EXPECT_EQ(u"2.5 km", W(s));
  ASSERT_EQ(1, s.FormatForLanguage(fra, u"%f / %.3f", 1.25, 7.0));
  EXPECT_EQ(u"1,25 / 7,000", W(s));
  // A zero printed without a point leaves the literal text alone.
  ASSERT_EQ(1, s.FormatForLanguage(deu, u"%f km, v1.2 %.1f", 0.0, 3.5));
  EXPECT_EQ(u"0 km, v1.2 3,5", W(s));

  tq7PAString n;
  ASSERT_EQ(1, n.FormatForLanguage(deu, "%.2f%%", 12.5));
  EXPECT_STREQ("12,50%", n.GetString());
}

TEST_F(FormatTest, ByteSizes) {
  struct Case {
    uint64 bytes;
    int32 style;
    const char16_t* text;
  };
  const Case cases[] = {
      {500, 0, u"500B"},        {1536, 0, u"1.50KB"},           {1536, 1, u"1.50KiB"},
      {1075, 0, u"1.04KB"},     {52428800, 0, u"50.0MB"},       {1024, 0, u"1.00KB"},
      {150ull << 30, 0, u"150GB"}, {3ull << 60, 1, u"3.00EiB"},
  };
  for (const Case& c : cases) {
    tq7PWString s;
    EXPECT_EQ(1, s.FormatByteSize(c.bytes, c.style));
    EXPECT_EQ(std::u16string(c.text), W(s)) << c.bytes;
  }
}

TEST(LanguageCodeText, ParsesFoldsAndPrints) {
  char text[24];
  TLanguageCode d("deu-DEU");
  EXPECT_EQ(TLanguageCode::Letters("deu"), d.language);
  EXPECT_EQ(TLanguageCode::Letters("DEU"), d.region);
  TLanguageCode e("ENG");
  e.ToString(text);
  EXPECT_STREQ("eng", text);
  TLanguageCode s("srp-Latn-2");
  EXPECT_EQ(512u, s.variant);
  s.ToString(text);
  EXPECT_STREQ("srp-Latn-2", text);
  EXPECT_EQ(0, TLanguageCode::Parse("e1g", nullptr));
  EXPECT_EQ(0u, TLanguageCode("x").language);
}
