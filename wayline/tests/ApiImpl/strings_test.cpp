// The interface's strings and the word-prefix text filter of list screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/TextFilter.h"
#include "platform_fixture.h"
#include "support/text_filter_item.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7ApiImpl::TTextFilterImpl;

// Checks the interface's string, the word filter fed by it, the growing buffer and the table of
// character classes. A filter text goes in as a string, SetText cuts it into words, and Matches
// asks whether the words of an item's texts begin with them. Relation compares two filter texts
// directly, and the refinement and sameness checks must agree with it. Table rows stream their
// texts into a failure, so the failing row can be told.
class StringsTest : public testing_platform::PlatformTest {};

using Item = wayline_test::TextFilterItem;

// Joins the kept words with a bar, so one comparison checks their number, order and spelling.
std::u16string Words(const TTextFilterImpl& f) {
  std::u16string out;
  for (uint32 i = 0; i < f.WordCount(); ++i) {
    if (i) out += u'|';
    out.append(f.Word(i).Ptr(), f.Word(i).Length());
  }
  return out;
}

TEST_F(StringsTest, AssignmentsLengthsAndComparisons) {
  TStringImpl s;
  const char16_t withZero[3] = {u'a', 0, u'b'};
  EXPECT_EQ(0, s.Assign(withZero, 3));
  EXPECT_EQ(1, s.GetLength()) << "the length counts up to the terminator";
  EXPECT_EQ(0, s.Assign(static_cast<const char16_t*>(nullptr), 4));
  EXPECT_EQ(0, s.GetLength());
  EXPECT_NE(nullptr, s.GetBuffer());
  // The count is in bytes, not characters: 1 + 1 + 2 + 2 for the four letters.
  EXPECT_EQ(0, s.AssignUtf8("grüß dich", 6));  // the first 6 bytes: "grüß"
  EXPECT_EQ(std::u16string(u"grüß"), s.Text());
  const char32_t wide[2] = {U'x', U'\U0001F600'};
  EXPECT_EQ(0, s.Assign(wide, 2));
  EXPECT_EQ(3, s.GetLength()) << "a code point above the BMP is two units";
  EXPECT_EQ(0, s.AssignUtf8(nullptr, 3));
  EXPECT_TRUE(s.IsEmpty());

  TStringImpl a("main"), b("main street"), c("MAIN");
  EXPECT_EQ(-1, a.Compare(b)) << "whole texts are compared";
  EXPECT_EQ(1, b.Compare(a));
  EXPECT_EQ(0, a.Compare("main"));
  EXPECT_EQ(1, a.Compare("MAIN")) << "the narrow compare is case-sensitive";
  EXPECT_EQ(0, a.CompareNoCase(c));
  TStringImpl copy;
  EXPECT_EQ(0, copy.Assign(b));
  EXPECT_EQ(0, copy.Compare(b));
  // The icon service's string keeps its compare over the other's length.
  tq7Api::Icon::String icon(u"main street");
  // Just the four units of "main" are compared, giving 0, where b.Compare(a) above gives 1 for the
  // same texts.
  EXPECT_EQ(0, icon.Compare(a));
}

TEST_F(StringsTest, FilterWordsAndMatches) {
  struct Case {
    const char* filter;
    std::vector<const char*> texts;
    bool matches;
  };
  // Filter words may match in any order and across several texts, and a null text is skipped. The
  // literal with the no-break space is split because "ab" would otherwise be read as more hex
  // digits.
  const Case cases[] = {
      {"mai st", {"main street"}, true},
      {"st mai", {"main street"}, true},
      {"mains", {"main street"}, false},
      {"mai st", {nullptr, "main", "street"}, true},
      {"st", {"main-street"}, true},
      {"ma ma", {"main"}, true},
      {"str", {"main", nullptr}, false},
      {" ,.;!? ", {}, true},
      {"", {"anything"}, true},
      {"ab", {"x`ab"}, false},  // the grave accent does not separate
      {"ab", {"x\xC2\xA0" "ab"}, false},
      {"mai x", {"main"}, false},
  };
  for (const Case& c : cases) {
    TTextFilterImpl f;
    f.SetText(TStringImpl(c.filter));
    EXPECT_EQ(c.matches, f.Matches(Item(c.texts))) << c.filter;
  }
  TTextFilterImpl f;
  f.SetText(TStringImpl("ab abc"));
  // A word that begins another filter word is dropped, whichever comes first.
  EXPECT_EQ(u"abc", Words(f));
  f.SetText(TStringImpl("abc ab"));
  EXPECT_EQ(u"abc", Words(f));
  f.SetText(TStringImpl("a1 b2 c3 d4 e5 f6 g7 h8 i9 j10 k11"));
  EXPECT_EQ(10u, f.WordCount()) << "an eleventh word is ignored";
  EXPECT_FALSE(f.Matches(Item({"k11"})));
  // This item has no k11 and still matches, which shows that the eleventh word was dropped.
  EXPECT_TRUE(f.Matches(Item({"a1 b2 c3 d4 e5", "f6 g7 h8 i9 j10"})));
  const char16_t above[] = {u'a', 0x2010, u'b', 0x0100, u'c', 0};
  f.SetText(TStringImpl(above));
  EXPECT_EQ(1u, f.WordCount()) << "units of 256 and above never separate";
  // One text word satisfies one filter word only.
  f.SetText(TStringImpl("ma mai"));
  EXPECT_EQ(u"mai", Words(f));
}

TEST_F(StringsTest, RelationsOfFilterTexts) {
  struct Case {
    const char* from;
    const char* to;
    // 1 means the new text narrows the old one, 2 that they are equal, 0 anything else, even "b a"
    // to "a b".
    int relation;
  };
  const Case cases[] = {
      {"ma", "mai", 1}, {"mai", "ma", 0}, {"ma x", "ma", 0}, {"ma", "ma", 2},   {"ma", "ma x", 1},
      {"", "", 2},      {"", "a", 0},     {"ab", "ac", 0},   {"x y", "x yz", 1}, {"b a", "a b", 0},
  };
  for (const Case& c : cases) {
    // The new text goes first and the old one second, the reverse of the table's columns.
    EXPECT_EQ(c.relation, TTextFilterImpl::Relation(TStringImpl(c.to), TStringImpl(c.from)))
        << c.from << " -> " << c.to;
    TTextFilterImpl narrow, wide;
    wide.SetText(TStringImpl(c.from));
    narrow.SetText(TStringImpl(c.to));
    EXPECT_EQ(c.relation == 1, narrow.IsRefinementOf(wide)) << c.from << " -> " << c.to;
    EXPECT_EQ(c.relation == 2, narrow.IsSameAs(wide)) << c.from << " -> " << c.to;
  }
  TTextFilterImpl a, b;
  a.SetText(TStringImpl("st mai"));
  b.Assign(a);
  EXPECT_EQ(0, TStringImpl("st mai").Compare(b.GetText()));
  EXPECT_TRUE(b.IsSameAs(a));
}

// A text too long for a buffer leaves the buffer empty and writes nothing.
TEST_F(StringsTest, BufferOfAnImpossibleSizeStaysEmpty) {
  rdesc<char16_t> d;
  EXPECT_TRUE(d.Assign(u"abc", 3));
  EXPECT_EQ(3u, d.Capacity());
  EXPECT_TRUE(d.Assign(u"z", 1));
  EXPECT_EQ(3u, d.Capacity()) << "a shorter text reuses the buffer";
  // 0x80000000 units of two bytes are 2^32 bytes, which wraps to 0 in 32 bits. The failed call
  // also gives up the earlier text.
  EXPECT_FALSE(d.Assign(u"x", 0x80000000u));
  EXPECT_EQ(0u, d.Length());
  EXPECT_EQ(nullptr, d.Ptr());
}

TEST(TextCharClass, TableOfClasses) {
  // Running past 255 checks that wider units get class 0.
  for (int c = 0; c < 300; ++c) {
    int expected = 0;
    if (c == 9 || c == 10 || c == 13 || c == 32) expected = 1;
    // The gap at 96 is the grave accent, which the filter cases also treat as part of a word.
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 95) || (c >= 123 && c <= 126)) expected = 2;
    EXPECT_EQ(expected, tq7ApiImpl::TextCharClass(char16_t(c))) << c;
  }
}

}  // namespace
