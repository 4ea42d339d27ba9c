// The screens' distance, duration and speed texts over the engine started
// through the common UI (the unit system of the engine's common settings,
// the separators the host gave the initializer, the units' strings of the
// written language file), the arrival time on a fixed clock and time zone,
// and the wrapping and cutting of texts: in the engine renderer's current
// font (10 px a character here), in DejaVu Sans, and the direction mark
// after a cut checked against ICU's direction classes.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <stdlib.h>
#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/StringRes/LanguageFile.h"
#include "Platform/LanguageCode.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiTexts.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "Platform/Text/BidiParser.h"
#include "Platform/Text/FontRenderer.h"
#include "support/common_ui_host.h"
#include "support/english_strings.h"
#include "support/fake_host.h"
#include "support/font_files.h"
#include "support/recording_renderer.h"
#include "support/clock_calls.h"
#include "support/text_widths.h"

namespace {

using tq7ApiImpl::TStringImpl;

// Turns the engine's wide strings into narrow ones, so that they can be compared with literals and
// printed in failure messages.
std::string Narrow(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }
std::string Narrow(const std::u16string& w) { return Narrow(tq7PWString(w.c_str())); }

// Starts the engine with known unit words, country names and separators. The helpers below call
// the formatters with the value and the unit as separate outputs and join them with a space, so
// one literal checks both.
class ScreenTextsTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so it has to be asked
    // for here before going on.
    if (HasFatalFailure()) return;
    std::map<int32, std::u16string> words = wayline_test::EnglishUnitWords();
    // Stored in lower case, which shows that the "0 NOW" expected for a duration of zero is put
    // into capitals even when upper is false.
    words[290] = u"now";
    // The country table's string ids of Albania and Austria, behind the
    // engine's own strings.
    words[TQ7::TTS::kEngineStringCount + 309] = u"Albanien";
    // Present but empty, so that the fall back to the English country name can be tested.
    words[TQ7::TTS::kEngineStringCount + 321] = u"";
    // The strings have to be on disk before the start, since the tests expect the started engine
    // to give them back.
    WriteUiStrings(words);
    // The host's separators: "." decimal, "," grouping.
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, Manager()->GetCommonSettings());
  }

  // As the cases below show, 0 is metric, 1 is miles with yards and 2 is miles with feet. The
  // setting stays until the next call.
  void Units(int32 system) { Manager()->GetCommonSettings()->SetUnitSystem(system); }
  void Separators(const char* decimal, const char* grouping) {
    CTQ7CommonUiUtil::Get()->SetDecimalSeparator(TStringImpl(decimal));
    CTQ7CommonUiUtil::Get()->SetGroupingSeparator(TStringImpl(grouping));
  }
  // With longRange a decimal is kept at distances that otherwise lose it: 20000 m gives "20 km"
  // without it and "20.0 km" with it. Upper puts the unit in capitals.
  static std::string Distance(uint32 metres, bool longRange = false, bool upper = false) {
    tq7PWString v, u;
    FormatDistance(v, u, metres, longRange, upper);
    return Narrow(v) + " " + Narrow(u);
  }
  // The hours flag asks for the h:mm form even for short times, and minutesOnly drops the seconds,
  // so 601 s reads "10 min" instead of "10:00 min".
  static std::string Duration(uint32 s, bool hours = false, bool minutesOnly = false, bool upper = false) {
    tq7PWString v, u;
    FormatDuration(v, u, s, hours, minutesOnly, upper);
    return Narrow(v) + " " + Narrow(u);
  }
};

TEST_F(ScreenTextsTest, DistancesFollowTheEnginesUnitSystemAndTheHostsSeparators) {
  // The values are cut down to a step and never rounded up: 999 m gives 950, 487 m gives 475, 99 m
  // gives 95 and 1999 m gives 1.9 km. The pair 19999 and 20000 m marks where the decimal goes
  // without longRange, and at 100000 m it is gone even with it. In miles, 40000 m is 24.85 mi,
  // which gives 24 or, with longRange, 24.8.
  struct {
    int32 units;
    uint32 metres;
    bool longRange, upper;
    const char* text;
  } cases[] = {
      {0, 999, false, false, "950 m"},         {0, 487, false, false, "475 m"},
      {0, 123, false, false, "120 m"},         {0, 99, false, false, "95 m"},
      {0, 1000, false, false, "1.0 km"},       {0, 1999, false, false, "1.9 km"},
      {0, 19999, false, false, "19.9 km"},     {0, 20000, false, false, "20 km"},
      {0, 20000, true, false, "20.0 km"},      {0, 100000, true, false, "100 km"},
      {0, 123456789, true, false, "123,456 km"}, {0, 999, false, true, "950 M"},
      // Miles with yards: 100 m is 109.4 yd, 400 m 437.5 yd, 402 m still
      // below a quarter mile, 500 m 0.3107 mi.
      {1, 100, false, false, "100 yd"},        {1, 400, false, false, "425 yd"},
      {1, 402, false, false, "425 yd"},        {1, 500, false, false, "0.30 mi"},
      {1, 2000, false, false, "1.2 mi"},       {1, 40000, false, false, "24 mi"},
      {1, 40000, true, true, "24.8 MI"},
      // Miles with feet below a tenth of a mile.
      {2, 100, false, false, "325 ft"},        {2, 200, false, false, "0.10 mi"},
  };
  for (auto& k : cases) {
    // Set for every row, as the unit system lives in the engine's settings and not in the call.
    Units(k.units);
    EXPECT_EQ(k.text, Distance(k.metres, k.longRange, k.upper)) << k.units << " " << k.metres;
  }
  // A host writing "," for decimals and "." between thousands.
  Units(0);
  // The two separators trade places, so a formatter with either of them built in would fail one of
  // the next three checks.
  Separators(",", ".");
  EXPECT_EQ("1,9 km", Distance(1999));
  EXPECT_EQ("123.456 km", Distance(123456789, true));
  EXPECT_EQ("12.345 km", Distance(12345678, true));
  // An empty grouping separator simply joins the digits. The distance has no decimals, so the
  // empty decimal separator does not show.
  Separators("", "");
  EXPECT_EQ("123456 km", Distance(123456789, true));
}

TEST_F(ScreenTextsTest, DurationsAreRoundedAndTakeTheirFormatFromTheirLength) {
  // Times are rounded down: 59 s gives 55 s, 61 s gives 01:00 and 601 s gives 10:00. By 660 s the
  // form has changed to hours and minutes, where 3725 s, which is 1 h 2 min 5 s, reads 1:02. Zero
  // has a word of its own instead of a unit.
  struct {
    uint32 s;
    bool hours, minutesOnly, upper;
    const char* text;
  } cases[] = {
      {0, false, false, false, "0 NOW"},       {59, false, false, false, "55 s"},
      {55, false, false, false, "55 s"},       {61, false, false, false, "01:00 min"},
      {601, false, false, false, "10:00 min"}, {601, false, true, false, "10 min"},
      {660, false, false, false, "0:11 h"},    {3725, false, false, false, "1:02 h"},
      {45, true, false, false, "0:00 h"},      {61, false, false, true, "01:00 MIN"},
  };
  for (auto& k : cases) EXPECT_EQ(k.text, Duration(k.s, k.hours, k.minutesOnly, k.upper)) << k.s;
}

TEST(ScreenTexts, WithoutARunningSceneTheTextsStayEmpty) {
  // The utility object exists here but no engine is started, so a missing scene is the one thing
  // that can keep the texts empty.
  CTQ7CommonUiUtil util;
  // The scene manager is only asked for when the static data exists. The check guards the premise
  // of the test, which would mean nothing with a scene left over from elsewhere.
  ASSERT_EQ(nullptr, CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr);
  // Filled beforehand, so that empty results prove the formatter cleared both texts and did not
  // just leave them alone.
  tq7PWString v = u"x", u = u"y";
  FormatDistance(v, u, 1500, false, false);
  EXPECT_TRUE(v.IsEmpty() && u.IsEmpty());
  v = u"x";
  FormatDuration(v, u, 90, false, false, false);
  EXPECT_TRUE(v.IsEmpty() && u.IsEmpty());
}

TEST_F(ScreenTextsTest, TheUiStringsComeFromTheScenesLanguageFile) {
  EXPECT_EQ("km/h", Narrow(tq7PWString(GetUiString(244))));
  // Both ways of reading a string have to agree on the same id.
  EXPECT_EQ("km/h", Narrow(tq7PWString(PeekUiString(244))));
  EXPECT_EQ("text 5", Narrow(tq7PWString(GetUiString(5))));
  // An id below the table reads as an empty text.
  EXPECT_EQ("", Narrow(tq7PWString(GetUiString(-1))));
}

TEST_F(ScreenTextsTest, CountryNamesComeFromTheScenesLanguageFileElseEnglish) {
  tq7PWString name;
  // The name is reached in two steps, from the ISO code to a table index and from the index to the
  // string, so this covers both.
  CountryLocalizedNameFromIndex(CountryIndexFromIso3("ALB"), name);
  EXPECT_EQ("Albanien", Narrow(name));
  // Austria's string is empty: the English name.
  CountryLocalizedNameFromIndex(CountryIndexFromIso3("AUT"), name);
  EXPECT_EQ("Austria", Narrow(name));
  // The rows without a string id and the index of no country.
  CountryLocalizedNameFromIndex(0, name);
  EXPECT_EQ("None", Narrow(name));
  CountryLocalizedNameFromIndex(255, name);
  EXPECT_EQ("None", Narrow(name));
}

// The clock counts microseconds, hence the factor of a million. The cast comes first so that the
// product is computed in 64 bits; it would not fit into 32.
int64 FixedNow() {
  // 2026-06-15 21:30:00 UTC.
  return int64(1781559000) * 1000000;
}

TEST_F(ScreenTextsTest, SpeedRemainingTimeAndArrivalComeFromTheLiveInstruction) {
  CNavigationInfo info;
  tq7ApiImpl::TPositionImpl at;
  // In metres per second: 13.9 times 3.6 is 50.04 km/h, and times 2.237 it is 31.09 mph, which
  // read 50 and 31.
  at.SetSpeed(13.9);
  info.SetPosition(at);
  tq7PWString v = u"x", u = u"y";
  FormatSpeed(v, u, nullptr);
  EXPECT_EQ("x y", Narrow(v) + " " + Narrow(u)) << "no instruction, texts untouched";
  Units(0);
  FormatSpeed(v, u, &info);
  EXPECT_EQ("50 KM/H", Narrow(v) + " " + Narrow(u));
  Units(1);
  FormatSpeed(v, u, &info);
  EXPECT_EQ("31 MPH", Narrow(v) + " " + Narrow(u));

  EXPECT_EQ(0, GetRemainingTravelTime(nullptr));
  // An instruction whose time was never set counts as no time left, the same as no instruction at
  // all.
  EXPECT_EQ(0, GetRemainingTravelTime(&info));
  info.SetTimeToDestination(3600);
  EXPECT_EQ(3600, GetRemainingTravelTime(&info));

  // Central European summer time: 23:30 local, an hour later past midnight.
  const char* old = getenv("TZ");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = old ? old : "";
  // The rule is spelled out in POSIX form, so no time zone database is needed: two hours ahead of
  // UTC from the last Sunday in March to the last in October, which covers the fixed date in June.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  // Makes the C library take over the changed TZ before local times are worked out.
  tzset();
  wayline_test::SetNowFunction(&FixedNow);
  tq7PTime arrival;
  tq7PWString text = u"old";
  // 21:30 UTC is 23:30 local, and the 3600 s still to go lead to 0:30. The hour has no leading
  // zero.
  EXPECT_TRUE(FormatArrivalTime(&info, text, arrival));
  EXPECT_EQ("0:30", Narrow(text));
  TQ7SystemTime st;
  arrival.ToSystemTime(st);
  // The arrival falls on the day after the fixed 15 June, so the date has to move along with the
  // hour.
  EXPECT_EQ(16, st.day);
  // With nothing left to travel the arrival is the present moment, and the call still succeeds.
  info.SetTimeToDestination(0);
  EXPECT_TRUE(FormatArrivalTime(&info, text, arrival));
  EXPECT_EQ("23:30", Narrow(text));
  // Clock and time zone belong to the whole process, so both are put back for the tests that
  // follow. The checks since the change are all EXPECTs, so a failed one does not skip this.
  wayline_test::SetNowFunction(nullptr);
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

using wayline_test::WideDots;

using wayline_test::FontWidths;

// The characters at which a line may end. A comma stays at the end of its line, while the space at
// a break is dropped.
const wchar kSeparators[] = u" ,;\r\n";

std::vector<std::string> Lines(const std::vector<tq7PWString>& lines) {
  std::vector<std::string> out;
  for (const tq7PWString& l : lines) out.push_back(Narrow(l));
  return out;
}

TEST_F(ScreenTextsTest, TextsAreWrappedAndCutInTheEngineRenderersFont) {
  auto* renderer = dynamic_cast<CRecordingRenderer*>(CStaticData::GetRenderer());
  // The next line writes through this pointer, and the cast gives null for a renderer of another
  // type.
  ASSERT_NE(nullptr, renderer);
  // With 10 px a character, a width divided by ten is the number of characters that fit.
  renderer->charWidth = 10;
  const wchar* street = u"Avinguda Meritxell, Andorra la Vella";  // 36 characters
  // At 200 px a line holds 20 characters: "Avinguda Meritxell," has 19 and the rest 16. At 120 px
  // and two lines the last one has to be cut, and "Meritxell..." fills its 12 exactly. With a
  // single line, 17 characters and the dots make 20. A blank text gives no line at all, whereas a
  // width too small for the dots gives one empty line.
  struct {
    const wchar* text;
    int32 width, lines;
    std::vector<std::string> expected;
  } cases[] = {
      {street, 200, 3, {"Avinguda Meritxell,", "Andorra la Vella"}},
      {street, 120, 2, {"Avinguda", "Meritxell..."}},
      {street, 200, 1, {"Avinguda Meritxel..."}},
      {u"  Canillo \r\n", 200, 3, {"Canillo"}},
      {u"   ", 200, 3, {}},
      {street, 20, 3, {""}},  // not even "..." fits
  };
  std::vector<tq7PWString> lines;
  for (auto& k : cases) {
    // An old entry shows that the list is replaced and not appended to.
    lines = {tq7PWString(u"stale")};
    EXPECT_TRUE(WrapTextToLines(&lines, k.text, kSeparators, recti(0, 0, k.width, 40), k.lines)) << k.width;
    EXPECT_EQ(k.expected, Lines(lines)) << Narrow(tq7PWString(k.text)) << " in " << k.width << ", " << k.lines;
  }
  EXPECT_FALSE(WrapTextToLines(&lines, street, kSeparators, recti(10, 0, 10, 40), 3)) << "no width";
  EXPECT_FALSE(WrapTextToLines(&lines, street, kSeparators, recti(0, 5, 200, 5), 3)) << "no height";
  EXPECT_FALSE(WrapTextToLines(nullptr, street, kSeparators, recti(0, 0, 200, 40), 3));
  // A rectangle given right to left measures the same.
  EXPECT_TRUE(WrapTextToLines(&lines, street, kSeparators, recti(200, 0, 0, 40), 3));
  EXPECT_EQ(2u, lines.size());

  // Seven characters in 70 px fit exactly and stay whole, so the limit itself still counts as
  // fitting. At 100 px seven characters and three dots remain.
  struct {
    const wchar* text;
    int32 width;
    bool cut;
    const char* result;
  } fits[] = {
      {u"Canillo", 70, false, "Canillo"},
      {u"", 10, false, ""},
      {u"Andorra la Vella", 100, true, "Andorra..."},
      {u"Encamp", 35, true, "..."},  // three characters fit
  };
  for (auto& k : fits) {
    tq7PWString t(k.text);
    // The return value says whether the text was cut, not whether the call worked: false goes with
    // an unchanged text.
    EXPECT_EQ(k.cut, FitTextWithEllipsis(CStaticData::GetRenderer(), t, recti(0, 0, k.width, 20))) << k.width;
    EXPECT_EQ(k.result, Narrow(t)) << k.width;
  }
}

TEST(TextFitting, AnEllipsisWiderThanTheFittingPartStaysAlone) {
  // Four letters fit into 45 px, "..." alone (60 px) does not: the cut
  // stops when no character is left before it.
  WideDots widths;
  tq7PWString t(u"abcdefgh");
  EXPECT_TRUE(FitTextWithEllipsis(widths, t, recti(0, 0, 45, 20)));
  EXPECT_EQ("...", Narrow(t));
  t = tq7PWString(u"abcdefghij");
  EXPECT_TRUE(FitTextWithEllipsis(widths, t, recti(0, 0, 90, 20)));
  EXPECT_EQ("abc...", Narrow(t)) << "30 + 60 px";
}

// Gives the expected direction independently of the engine's own tables. Digits, spaces and Latin
// letters all count as not right-to-left.
bool IcuRightToLeft(char16_t c) {
  const UCharDirection d = u_charDirection(UChar32(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

TEST(TextFitting, ACutTextEndsWithTheMarkOfItsLastCharactersDirection) {
  WideDots widths;  // letters of every script 10 px
  // The dots take 60 px, so the width decides which character ends up last. Of the Hebrew and
  // Latin text, 110 px keep five characters, ending in the space, and 120 px keep a sixth, the
  // "a". The last case keeps only the "a" of "abc", so the Hebrew that was cut away must not lead
  // to a mark.
  struct {
    std::u16string text;
    int32 width;
  } cases[] = {
      {u"Andorra la Vella", 100},
      {u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", 80},           // Hebrew
      {u"\u0628\u064A\u062A \u0627\u0644\u0643\u062A\u0628 abc", 110},       // Arabic
      {u"\u05E9\u05DC\u05D5\u05DD abcdefgh", 110},  // a space after Hebrew before the cut
      {u"\u05E9\u05DC\u05D5\u05DD abcdefgh", 120},  // a Latin letter before the cut
      {u"abc \u05E9\u05DC\u05D5\u05DD", 70},
  };
  for (auto& k : cases) {
    tq7PWString t(k.text.c_str());
    ASSERT_TRUE(FitTextWithEllipsis(widths, t, recti(0, 0, k.width, 20))) << Narrow(k.text);
    std::u16string cut(t.GetString(), t.GetLength());
    // The right-to-left mark stands behind the dots as the very last character. It is taken off so
    // that the rest can be checked alike with or without it.
    const bool marked = !cut.empty() && cut.back() == 0x200F;
    if (marked) cut.pop_back();
    // One kept character and three dots at least, without which the index of the last kept
    // character would wrap around.
    ASSERT_GE(cut.size(), 4u);
    ASSERT_EQ(u"...", cut.substr(cut.size() - 3)) << Narrow(k.text);
    const char16_t last = cut[cut.size() - 4];
    // A space has no direction of its own and takes that of the character before it. The size is
    // checked first because that character need not exist.
    const bool wanted = IcuRightToLeft(last) || (last == u' ' && cut.size() >= 5 && IcuRightToLeft(cut[cut.size() - 5]));
    EXPECT_EQ(wanted, marked) << Narrow(k.text) << " cut to " << Narrow(cut);
  }
}

TEST_F(ScreenTextsTest, InARightToLeftInterfaceACutAfterAnotherDirectionIsMarkedLeftToRight) {
  // Kept to be put back at the end, since the host replacing it is a local of this test.
  tq7PExternalFunctions* engineHost = tq7Platform::GetExternalFunctions();
  ASSERT_NE(nullptr, engineHost);
  wayline_test::FakeHost host;
  host.hasLanguage = true;
  host.language = TLanguageCode("heb-Hebr");
  tq7Platform::SetExternalFunctions(&host);
  // The expected marks are those of a right-to-left interface, so the Hebrew language must have
  // taken effect before anything is cut.
  ASSERT_TRUE(tq7PBidiParser::IsRightToLeftUI());
  WideDots widths;
  // Cut at 80 px: two characters before the "...".
  const std::u16string texts[] = {u"Andorra la Vella", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
                                  u"\u0628\u064A\u062A \u0627\u0644\u0643\u062A\u0628", u"1234567890",
                                  u"\u05E9a bcdefgh"};
  for (const std::u16string& text : texts) {
    tq7PWString t(text.c_str());
    ASSERT_TRUE(FitTextWithEllipsis(widths, t, recti(0, 0, 80, 20))) << Narrow(text);
    std::u16string cut(t.GetString(), t.GetLength());
    // The mark looked for is the left-to-right one, the opposite of the test before.
    const bool marked = !cut.empty() && cut.back() == 0x200E;
    if (marked) cut.pop_back();
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(!IcuRightToLeft(cut[cut.size() - 4]), marked) << Narrow(text) << " cut to " << Narrow(cut);
    // With the expected mark removed, no right-to-left mark may be left underneath.
    EXPECT_NE(0x200F, cut.back());
  }
  tq7Platform::SetExternalFunctions(engineHost);
}

TEST_F(ScreenTextsTest, DejaVuSansWidthsBoundEveryLineAndEveryCut) {
  if (!wayline_test::HaveDejaVuSans()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  char pattern[] = "/tmp/screen_texts_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = std::string(pattern) + "/";
  tq7PFontRenderer fonts;
  ASSERT_TRUE(wayline_test::LoadTestFont(dir, fonts));
  tq7PFontRenderer::TFontMetrics* m = nullptr;
  fonts.SelectFont(m, 16, tq7PFontRenderer::fsRegular);
  FontWidths widths(fonts);
  const std::u16string first = u"Avinguda Meritxell,";
  // Measured and not written as a number, as it depends on the font. Wrapping to exactly this
  // width shows that a line as wide as the rectangle still fits.
  const int32 w = widths.GetTextWidth(first.c_str(), int32(first.size()));
  ASSERT_GT(w, 0);
  std::vector<tq7PWString> lines;
  ASSERT_TRUE(WrapTextToLines(widths, &lines, u"Avinguda Meritxell, Andorra la Vella", kSeparators, recti(0, 0, w, 20), 3));
  EXPECT_EQ((std::vector<std::string>{"Avinguda Meritxell,", "Andorra la Vella"}), Lines(lines));

  // The longest prefix that leaves room for "...".
  const std::u16string name = u"Carretera General de Canillo a Soldeu";
  for (int32 width : {30, 60, 100, 150}) {  // the whole name is wider
    tq7PWString t(name.c_str());
    ASSERT_TRUE(FitTextWithEllipsis(widths, t, recti(0, 0, width, 20))) << width;
    const std::u16string cut(t.GetString(), t.GetLength());
    // Only the dots are sure to be there; at a small width the kept part may be empty.
    ASSERT_GE(cut.size(), 3u);
    EXPECT_LE(widths.GetTextWidth(cut.c_str(), int32(cut.size())), width) << Narrow(cut);
    const std::u16string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(name.substr(0, kept.size()), kept);
    // Checks that no more was cut than needed: with the next character of the name added before
    // the dots, the text must be too wide. This is asked only where four or more characters were
    // kept.
    if (kept.size() >= 4) {
      const std::u16string longer = name.substr(0, kept.size() + 1) + u"...";
      EXPECT_GT(widths.GetTextWidth(longer.c_str(), int32(longer.size())), width) << Narrow(cut);
    }
  }
  // The directory from mkdtemp now holds files, so it is removed with its contents.
  std::string cmd = "rm -rf '" + std::string(pattern) + "'";
  EXPECT_EQ(0, system(cmd.c_str()));
}

}  // namespace
