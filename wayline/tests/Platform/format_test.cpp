/*
 * Checks text formatting from the bare wide formatter up to the string classes, then the language
 * codes and country table that steer localised output. The formatter tests go through a small
 * variadic helper, while the string tests call Format and its relatives and compare the stored
 * text. Language codes are parsed, normalised, printed back and scored against one another. Tests
 * that need the running platform or its captured log use the fixture; the others are plain tests.
 */
#include <string>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"
#include "platform_fixture.h"

using testing_platform::PlatformTest;

namespace {

// Builds the result from the returned length, because the formatter writes no terminator. The size
// of 255 bounds what a test can expect back.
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
  // Zeros go between the sign and the digits, and the sign counts towards the width of 5.
  EXPECT_EQ(u"-0042", Fmt(u"%05d", -42));
  EXPECT_EQ(u"+7", Fmt(u"%+d", 7));
  EXPECT_EQ(u" 7", Fmt(u"% d", 7));
  EXPECT_EQ(u"00ff", Fmt(u"%04x", 255));
  EXPECT_EQ(u"   0", Fmt(u"%4X", 0));
  // Pointers print as upper-case hex without prefix or padding, so null is a single 0.
  EXPECT_EQ(u"1A", Fmt(u"%p", reinterpret_cast<void*>(0x1A)));
  EXPECT_EQ(u"0", Fmt(u"%p", nullptr));
  EXPECT_EQ(u"FFFFFFFFFFFFFFFF", Fmt(u"%p", reinterpret_cast<void*>(~uintptr_t(0))));
  EXPECT_EQ(u"4294967295", Fmt(u"%u", 0xFFFFFFFFu));
  // The h prefixes narrow the promoted int first: 255 read as a signed char is -1.
  EXPECT_EQ(u"-1 255 65535", Fmt(u"%hhd %hhu %hu", 255, 255, 65535));
  EXPECT_EQ(u"-9000000000 12345678901", Fmt(u"%lld %I64u", -9000000000ll, 12345678901ull));
  EXPECT_EQ(u"-5000000000", Fmt(u"%ld", -5000000000l));  // 'l' reads a long
  // The star takes the width from the arguments, ahead of the value.
  EXPECT_EQ(u"   42", Fmt(u"%*d", 5, 42));
  EXPECT_EQ(u"12", Fmt(u"%.5d", 12));  // precision is ignored by integers
  EXPECT_EQ(u"100%", Fmt(u"%d%%", 100));
  // The character is cut to 16 bits: 0x10041 becomes 0x41, the letter A.
  EXPECT_EQ(u"A", Fmt(u"%c", 0x10041));
}

TEST(WideFormatter, FixedPointStringsAndOthers) {
  // Without a precision, two decimals are printed, not the six of the standard printf.
  EXPECT_EQ(u"1.50", Fmt(u"%f", 1.5));
  EXPECT_EQ(u"2.001", Fmt(u"%.3f", 2.0005));
  // Zero without a precision prints as a bare 0 and loses its minus sign; a given precision, as in
  // the %.2f case, keeps the decimals.
  EXPECT_EQ(u"0", Fmt(u"%f", 0.0));
  EXPECT_EQ(u"0", Fmt(u"%f", -0.0));
  EXPECT_EQ(u"0.00", Fmt(u"%.2f", 0.0));
  // 0.125 is exact in binary, so this is a true tie, and it rounds away from zero to 0.13.
  EXPECT_EQ(u"-0.13", Fmt(u"%f", -0.125));
  EXPECT_EQ(u"10.00", Fmt(u"%f", 9.999));  // rounding carries into the integer part
  EXPECT_EQ(u"(null)", Fmt(u"%s", static_cast<const wchar*>(nullptr)));
  EXPECT_EQ(u"[]", Fmt(u"[%s]", u""));
  // %S takes a narrow string and decodes it as UTF-8: the bytes C3 A9 become the single unit 00E9.
  EXPECT_EQ(u"ab\u00E9", Fmt(u"%s%S", u"ab", "\xC3\xA9"));
  // e and g consume their argument; the following conversions read their own.
  std::u16string e = Fmt(u"%e|%d", 1.0, 7);
  // Just the tail is compared: it proves that %d read 7 and not part of the double, whatever %e
  // printed.
  EXPECT_EQ(u"|7", e.substr(e.size() - 2));
  int stored = 0;
  // %n uses up its pointer argument but writes nothing through it, so stored stays 0 and %d still
  // reads 5.
  EXPECT_EQ(u"x5", Fmt(u"x%n%d", &stored, 5));
  EXPECT_EQ(0, stored);
  EXPECT_EQ(u"ab", Fmt(u"a%qb"));  // unknown conversion: nothing, no argument
  EXPECT_EQ(u"end", Fmt(u"end%"));
}

TEST(WideFormatter, StopsAtTheSizeWithoutTerminator) {
  wchar buf[8];
  for (wchar& c : buf) c = u'#';
  // The result counts the units written, not the length the whole text would need. The untouched
  // '#' in buf[3] shows that no terminator follows.
  EXPECT_EQ(3, TQ7SNPrintfW(buf, 3, u"abcdef"));
  EXPECT_EQ(u'c', buf[2]);
  EXPECT_EQ(u'#', buf[3]);
  // Digits are cut like plain text, so a number may be left incomplete.
  EXPECT_EQ(3, TQ7SNPrintfW(buf, 3, u"%d", 123456));
  EXPECT_EQ(2, TQ7SNPrintfW(buf, 8, u"ab"));
  EXPECT_EQ(0, TQ7SNPrintfW(buf, 0, u"ab"));
}

TEST_F(FormatTest, StringFormatsGrowOnceAndFixedOnesAreBounded) {
  tq7PWString s;
  // 12.25 is another exact tie and gives 12.3.
  ASSERT_EQ(1, s.Format(u"%s=%d (%.1f)", u"speed", 88, 12.25));
  EXPECT_EQ(u"speed=88 (12.3)", W(s));
  std::u16string longText(1000, u'x');
  ASSERT_EQ(1, s.Format(u"<%s>", longText.c_str()));
  // 1000 letters plus the two brackets.
  EXPECT_EQ(1002u, s.GetLength());
  // An empty result returns 0 instead of 1, yet the old text is still replaced.
  EXPECT_EQ(0, s.Format(u""));
  EXPECT_EQ(u"", W(s));
  ASSERT_EQ(1, s.Format(u"a"));
  ASSERT_EQ(1, s.AppendFormat(u"-%d", 5));
  EXPECT_EQ(u"a-5", W(s));

  // Six units hold five characters and the terminator. Text that is cut to fit still returns 1, so
  // the result does not reveal the loss.
  tq7PInlineWString<6> fixed;
  EXPECT_EQ(1, fixed.Format(u"%d", 1234567));
  EXPECT_EQ(u"12345", W(fixed));

  tq7PAString n;
  // The width of 5 includes the point: 3.1 is padded to 003.1.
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
  // The separator is replaced in each formatted number, not just in the first.
  ASSERT_EQ(1, s.FormatForLanguage(fra, u"%f / %.3f", 1.25, 7.0));
  EXPECT_EQ(u"1,25 / 7,000", W(s));
  // A zero printed without a point leaves the literal text alone.
  ASSERT_EQ(1, s.FormatForLanguage(deu, u"%f km, v1.2 %.1f", 0.0, 3.5));
  // The point of "v1.2" comes from the format text. Swapping points by searching the finished
  // string would have hit it instead of the one in 3.5.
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
  // Three significant digits are shown, so the decimals shrink as the number grows: 1.50, 50.0,
  // 150. Extra digits are cut, not rounded: 1075 / 1024 = 1.0498 gives 1.04. Both styles divide by
  // 1024 and differ in the unit's name.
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
  TLanguageCode d;
  ASSERT_EQ(1, TLanguageCode::Parse("deu-DEU", &d));
  EXPECT_EQ(TLanguageCode::Letters("deu"), d.language);
  EXPECT_EQ(TLanguageCode::Letters("DEU"), d.region);
  d.Normalize(TLanguageCode::enDefaults);
  d.ToString(text);
  EXPECT_STREQ("deu-DEU-Latn-0", text);
  TLanguageCode e;
  // Upper-case input is folded, and parts that were not given are left out when printing.
  TLanguageCode::Parse("ENG", &e);
  e.ToString(text);
  EXPECT_STREQ("eng", text);
  TLanguageCode us;
  EXPECT_EQ(1, TLanguageCode::Parse("en-US", &us));
  EXPECT_EQ(0u, us.language);  // the 2-letter parts are skipped
  TLanguageCode s;
  TLanguageCode::Parse("srp-Latn-2", &s);
  // The digit is stored shifted up by eight bits, 2 * 256 = 512, and printed back as 2.
  EXPECT_EQ(512u, s.variant);
  EXPECT_EQ(TLanguageCode::Letters("Latn"), s.script);
  s.ToString(text);
  EXPECT_STREQ("srp-Latn-2", text);
  // A digit among the letters or too short a text is refused. The output pointer may be null when
  // just the verdict is wanted.
  EXPECT_EQ(0, TLanguageCode::Parse("e1g", nullptr));
  EXPECT_EQ(0, TLanguageCode::Parse("x", nullptr));
}

using LanguageCodeTest = PlatformTest;

TEST_F(LanguageCodeTest, BrokenTextsAreLoggedAndZero) {
  // The constructor has no result to return, so a bad text shows as an all-zero code and one error
  // line in the log.
  TLanguageCode broken("d3u");
  EXPECT_EQ(TLanguageCode(), broken);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Broken iso"));
}

TEST(LanguageCodes, Normalisation) {
  struct Case {
    const char* in;
    TLanguageCode::ENormalizeVariant v;
    const char* out;
  };
  // The mode decides the outcome as much as the text does: "eng" gets USA with enDefaults but GBR
  // with enLegacy. A final -0 shows that the variant was filled in, since an unset one is not
  // printed. The unknown "qaa" comes back unchanged, and enAliasesNoScript adds neither script nor
  // variant.
  const Case cases[] = {
      {"deu-DEU", TLanguageCode::enDefaults, "deu-DEU-Latn-0"},
      {"eng", TLanguageCode::enDefaults, "eng-USA-Latn-0"},
      {"eng", TLanguageCode::enLegacy, "eng-GBR-Latn-0"},
      {"rux", TLanguageCode::enLegacy, "rus-ZZZ-Latn-2"},
      {"rus", TLanguageCode::enDefaults, "rus-ZZZ-Cyrl-0"},
      {"cze-CZE", TLanguageCode::enLegacy, "ces-CZE-Latn-0"},
      {"mol", TLanguageCode::enLegacy, "ron-MDA-Latn-0"},
      {"zho", TLanguageCode::enDefaults, "cmn-CHN-Hans-0"},
      {"zho-HKG", TLanguageCode::enDefaults, "yue-HKG-Hant-0"},
      {"zho-AAB", TLanguageCode::enDefaults, "cmn-TWN-Hant-0"},
      {"yue", TLanguageCode::enAliases, "cmn-TWN-Hant-0"},
      {"msa", TLanguageCode::enAliases, "zsm-MYS-Latn-0"},
      {"ara-EGY", TLanguageCode::enDefaults, "ara-EGY-Arab-0"},
      {"qaa", TLanguageCode::enLegacy, "qaa"},
      {"eng-GBR", TLanguageCode::enAliasesNoScript, "eng-GBR"},
  };
  char text[24];
  for (const Case& c : cases) {
    TLanguageCode code(c.in, c.v);
    code.ToString(text);
    EXPECT_STREQ(c.out, text) << c.in;
  }
  EXPECT_TRUE(TLanguageCode("heb").IsRightToLeft());
  EXPECT_FALSE(TLanguageCode("deu").IsRightToLeft());
  // A script stored negated is taken as given, the lowest value included.
  const uint32 negated[] = {0u - TLanguageCode::Letters("Cyrl"), 0x80000000u};
  // Negating in unsigned arithmetic is defined for both values; 0x80000000 negates to itself,
  // where a signed negation would overflow.
  for (uint32 s : negated) {
    TLanguageCode code;
    code.language = TLanguageCode::Letters("deu");
    code.script = s;
    code.Normalize(TLanguageCode::enDefaults);
    EXPECT_EQ(0u - s, code.script);
  }
}

TEST(LanguageCodes, MatchScores) {
  TLanguageCode deDe("deu-DEU"), deAt("deu-AUT"), fr("fra-FRA");
  // 12 is the score of a code against itself. A different region costs two points, and an
  // unrelated language brings the score to 0.
  EXPECT_EQ(12, TLanguageCode::MatchScore(deDe, deDe));
  EXPECT_EQ(10, TLanguageCode::MatchScore(deDe, deAt));
  EXPECT_EQ(0, TLanguageCode::MatchScore(deDe, fr));
  EXPECT_EQ(12, TLanguageCode::MatchScore(TLanguageCode("qaa"), TLanguageCode("qaa")));
  // Related languages of one macrolanguage.
  EXPECT_TRUE(TLanguageCode::IsRelatedLanguage(TLanguageCode::Letters("nob"), TLanguageCode::Letters("nno")));
  EXPECT_TRUE(TLanguageCode::IsRelatedLanguage(TLanguageCode::Letters("hbs"), TLanguageCode::Letters("hrv")));
  EXPECT_FALSE(TLanguageCode::IsRelatedLanguage(TLanguageCode::Letters("deu"), TLanguageCode::Letters("nld")));
  TLanguageCode nb("nob-NOR"), nn("nno-NOR");
  // Related languages with the same region reach the same 12 as identical codes.
  EXPECT_EQ(7 + 2 + 2 + 1, TLanguageCode::MatchScore(nb, nn));
  // Region groups: Spanish of Mexico against the Spanish-speaking Americas.
  TLanguageCode esMx("spa-MEX"), esAmericas("spa-XAA");
  // A region matched through its group scores 1 instead of 2, giving 11, between the 12 of equal
  // regions and the 10 of differing ones.
  EXPECT_EQ(7 + 1 + 2 + 1, TLanguageCode::MatchScore(esMx, esAmericas));
  EXPECT_TRUE(TLanguageCode::AreScriptsCompatible(TLanguageCode::Letters("Jpan"), TLanguageCode::Letters("Kana")));
  EXPECT_FALSE(TLanguageCode::AreScriptsCompatible(TLanguageCode::Letters("Latn"), TLanguageCode::Letters("Cyrl")));
  // English fall-backs.
  EXPECT_EQ(5, TLanguageCode::GetMatchScore(fr, TLanguageCode("eng-USA")));
  EXPECT_EQ(0, TLanguageCode::GetMatchScore(TLanguageCode("qaa"), fr));
}

TEST(IsoCodes, ConvertersAndCountryTable) {
  auto L = [](const char* s) { return TLanguageCode::Letters(s); };
  EXPECT_EQ(L("deu"), TQ7IsoLanguage2To3(L("de")));
  EXPECT_EQ(L("hbs"), TQ7IsoLanguage2To3(L("sh")));
  // Zero means that no such code is known.
  EXPECT_EQ(0u, TQ7IsoLanguage2To3(L("xx")));
  EXPECT_EQ(L("fr"), TQ7IsoLanguage3To2(L("fra")));
  EXPECT_EQ(L("ZWE"), TQ7IsoCountry2To3(L("ZW")));
  EXPECT_EQ(L("ANT"), TQ7IsoCountry2To3(L("AN")));
  EXPECT_EQ(L("AT"), TQ7IsoCountry3To2(L("AUT")));
  EXPECT_EQ(0u, TQ7IsoCountry2To3(L("QQ")));

  // The lookup ignores case. Index 0 is the "None" row, so a real country must come out above it,
  // and a failed search gives -1.
  int32 austria = CountryIndexFromIso3("aut");
  ASSERT_GT(austria, 0);
  EXPECT_STREQ("Austria", CountryNameFromIndex(austria));
  EXPECT_STREQ("AUT", CountryIso3FromIndex(austria));
  EXPECT_EQ(-1, CountryIndexFromIso3("QQQ"));
  // Index 255 has no country: the code falls back to an empty text and the name to "None", so
  // callers get a usable string.
  EXPECT_STREQ("", CountryIso3FromIndex(255));
  EXPECT_STREQ("None", CountryNameFromIndex(255));
  EXPECT_STREQ("None", CountryNameFromIndex(0));
  const TCountryTableEntry* albania = CountryRow(2);
  ASSERT_NE(nullptr, albania);
  EXPECT_STREQ("ALB", albania->iso3);
  EXPECT_STREQ("355", albania->dialling);
  EXPECT_EQ(309u, albania->nameStringId);
  EXPECT_EQ(2007019, albania->centre[0]);
  EXPECT_STREQ("<Street>?<Number>!<Zip Code>?<SETTLEMENT>~<CITY>!<Country>", CountryRow(5)->addressFormat);
  EXPECT_STREQ("WWW", CountryRow(254)->iso3);
  EXPECT_STREQ("Worldwide", CountryRow(254)->name);
  EXPECT_EQ(0u, CountryRow(249)->nameStringId);
  EXPECT_STREQ("SPI", CountryRow(249)->iso3);
}

TEST_F(LanguageCodeTest, WithoutStringResourcesCountryNamesAreEnglish) {
  tq7PWString out;
  CountryLocalizedNameFromIndex(2, out);
  EXPECT_EQ(u"Albania", std::u16string(out.GetString()));
  // The same string is reused, so the fallback name must replace "Albania" and not follow it.
  CountryLocalizedNameFromIndex(255, out);
  EXPECT_EQ(u"None", std::u16string(out.GetString()));
}
