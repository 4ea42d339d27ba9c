/*
 * Checks the engine's scanf-like scanner on narrow and wide text, the Scan method of the string
 * classes, and wide log records. Scans return the number of fields stored, and a format or number
 * beyond the scanner's limits shows up as an assert line in the fixture's captured log.
 */
#include <string>

#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "platform_fixture.h"

using testing_platform::PlatformTest;

using ScanTest = PlatformTest;

TEST_F(ScanTest, NarrowFieldsInOrder) {
  int n = 0;
  char word[8] = {};
  float f = 0;
  EXPECT_EQ(3, TQ7SScanfA("12 ab 3.5", "%d %7s %f", &n, word, &f));
  EXPECT_EQ(12, n);
  EXPECT_STREQ("ab", word);
  EXPECT_FLOAT_EQ(3.5f, f);
  EXPECT_EQ(0, TQ7SScanfA("x", "%d", &n));

  int hex = 0, skipped = 0, last = 0;
  char c = 0;
  // %*d consumes 99 without storing or counting it, so four conversions give 3. The trailing x is
  // simply left unread.
  EXPECT_EQ(3, TQ7SScanfA("$GP,1F,*99,-7x", "$GP,%x,%c%*d,%d", &hex, &c, &last));
  EXPECT_EQ(0x1F, hex);
  EXPECT_EQ('*', c);
  EXPECT_EQ(-7, last);
  (void)skipped;
  EXPECT_EQ(2, TQ7SScanfA("12345", "%2d%3d", &n, &last));  // widths split the digits
  EXPECT_EQ(12, n);
  EXPECT_EQ(345, last);
  EXPECT_EQ(1, TQ7SScanfA("50% off", "%d%%", &n));
  // Unlike the standard scanf, %p here stores a pointer to the unread input and counts as a field.
  const char* rest = nullptr;
  EXPECT_EQ(2, TQ7SScanfA("42 tail", "%d %p", &n, &rest));
  EXPECT_STREQ("tail", rest);
}

TEST_F(ScanTest, TextFieldsNeedAWidthAndStayInsideIt) {
  // Three characters plus the terminator fill the array exactly; the # marks show whether the
  // terminator was written.
  char word[4] = {'#', '#', '#', '#'};
  int n = 0;
  EXPECT_EQ(2, TQ7SScanfA("abcdef 9", "%3s%*s %d", word, &n));  // the rest of the word skipped
  EXPECT_STREQ("abc", word);
  EXPECT_EQ(9, n);
  char unbounded[64];
  EXPECT_EQ(1, TQ7SScanfA("7 overlong", "%d %s", &n, unbounded));  // refused: no width
  EXPECT_EQ(1, log->Count("Assert - \"nWidth != 0\""));
}

TEST_F(ScanTest, WideScannerAndStringScan) {
  int a = 0;
  wchar word[8];
  float f = 0;
  EXPECT_EQ(3, TQ7SScanfW(u"12 \u00E9t\u00E9 -0.25", u"%d %7s %f", &a, word, &f));
  EXPECT_EQ(u"\u00E9t\u00E9", std::u16string(word));
  EXPECT_FLOAT_EQ(-0.25f, f);
  tq7PWString s(u"7;8");
  int b = 0;
  EXPECT_EQ(2, s.Scan(u"%d;%d", &a, &b));
  EXPECT_EQ(8, b);
  tq7PAString n("3.75");
  EXPECT_EQ(1, n.Scan("%f", &f));
  EXPECT_FLOAT_EQ(3.75f, f);
  // Numbers with too many digits and overlong widths are reported by an assert, yet the field
  // still counts as read.
  std::string digits(150, '1');
  EXPECT_EQ(1, TQ7SScanfA(digits.c_str(), "%f", &f));
  EXPECT_EQ(1, log->Count("Assert - \"nDigitsNo < KMAX_DIGIT_NO\""));
  EXPECT_EQ(1, TQ7SScanfA("123456", "%12345d", &a));
  EXPECT_EQ(1, log->Count("Assert - \"nCount < KWIDTH_DIGIT\""));
  EXPECT_EQ(123456, a);
}

TEST_F(ScanTest, WideLogRecordsAreFormattedOnlyWhenLogged) {
  // Drops earlier lines so that the size checks below count only this test's records.
  log->lines.clear();
  tq7PLogRecord::Begin(TQ7_LOG_WARNING, "f", nullptr, 0, "E").WriteW(u"%s has %d units", u"Stra\u00DFe", 6);
  ASSERT_EQ(1u, log->lines.size());
  EXPECT_NE(std::string::npos, log->lines[0].second.find("Stra\xC3\x9F" "e has 6 units"));
  log->minLevel = 5;
  EXPECT_EQ(0, tq7PLogRecord::Begin(TQ7_LOG_WARNING, "f", nullptr, 0, "E").WriteW(u"%d", 1));
  EXPECT_EQ(1u, log->lines.size());
  log->minLevel = 0;
  // A record this long must arrive whole, closing bracket included.
  std::u16string big(3000, u'w');
  tq7PLogRecord::Begin(TQ7_LOG_WARNING, "f", nullptr, 0, "E").WriteW(u"<%s>", big.c_str());
  ASSERT_EQ(2u, log->lines.size());
  EXPECT_NE(std::string::npos, log->lines[1].second.find("<" + std::string(3000, 'w') + ">"));
}
