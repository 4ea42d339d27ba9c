/*
 * Runs the regular expression wrapper through compiling, matching into arguments, consuming a
 * text, replacing and its refusals. The fixture gives each test a fresh object, and Prepare
 * compiles a pattern before it sets the text. Targets are registered by address, so a match writes
 * straight into the test's own variables.
 */
#include <gtest/gtest.h>

#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Text/RegExp.h"

namespace {

class RegExpTest : public ::testing::Test {
 protected:
  // The platform comes up first, then the library, then the object; TearDown undoes them in
  // reverse.
  void SetUp() override {
    ASSERT_EQ(1, tq7Platform::Init(0));
    ASSERT_TRUE(tq7PRegExp::InitLibrary());
    re = tq7PRegExp::Create();
    ASSERT_NE(nullptr, re);
  }
  void TearDown() override {
    tq7PRegExp::Destroy(re);
    tq7PRegExp::ShutdownLibrary();
    tq7Platform::Shutdown(0);
  }
  // A failed ASSERT_EQ leaves only Prepare: the text stays unset, the failure is recorded and the
  // calling test runs on.
  void Prepare(const char* pattern, const char* text) {
    re->SetPattern(pattern);
    ASSERT_EQ(1, re->Compile()) << re->GetError();
    re->SetText(tq7PAString(text));
  }
  tq7PRegExp* re = nullptr;
};

TEST_F(RegExpTest, PartialMatchFillsDoubleArguments) {
  Prepare("(\\d+)-(\\d+)", "x 12-34 y");
  double a = 0, b = 0;
  ASSERT_EQ(1, re->AddDoubleArg(&a));
  ASSERT_EQ(1, re->AddDoubleArg(&b));
  EXPECT_EQ(1, re->PartialMatch());
  EXPECT_EQ(12.0, a);
  EXPECT_EQ(34.0, b);
}

TEST_F(RegExpTest, ArgumentsFailTheMatch) {
  struct Case {
    const char* pattern;
    const char* text;
    int args;
    int expected;
  } cases[] = {
      {"(\\d+)", "abc", 1, 0},         // no match
      {"\\d+", "12", 1, 0},            // fewer groups than arguments
      {"([a-z]+)", "abc", 1, 0},       // strtod does not take the whole text
      {"(\\d+)(x)?", "12", 1, 1},      // group 1 parses
      {"(\\d+)(x)?", "12", 2, 0},      // group 2 did not take part
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // One object serves all rows, so this drops the pointers into the previous row's v, which has
    // gone out of scope.
    re->ClearArgs();
    Prepare(c.pattern, c.text);
    double v[2] = {0, 0};
    for (int i = 0; i < c.args; ++i) re->AddDoubleArg(&v[i]);
    EXPECT_EQ(c.expected, re->PartialMatch());
  }
}

// Sixteen targets fit, and the same string may fill several places; ClearArgs frees them again.
TEST_F(RegExpTest, SeventeenthArgumentIsRefused) {
  tq7PAString s;
  for (int i = 0; i < 16; ++i) ASSERT_EQ(1, re->AddStringArg(&s));
  EXPECT_EQ(0, re->AddStringArg(&s));
  re->ClearArgs();
  EXPECT_EQ(1, re->AddStringArg(&s));
}

// Each hit moves the start past itself: after "1" the search goes on in "b22c333", and after "333"
// nothing is left to find.
TEST_F(RegExpTest, FindAndConsumeWalksTheText) {
  Prepare("(\\d+)", "a1b22c333");
  tq7PAString got;
  ASSERT_EQ(1, re->AddStringArg(&got));
  const char* expected[] = {"1", "22", "333"};
  for (const char* e : expected) {
    ASSERT_EQ(1, re->FindAndConsume());
    EXPECT_STREQ(e, got.GetString());
  }
  EXPECT_EQ(0, re->FindAndConsume());
}

TEST_F(RegExpTest, FindAndConsumeOfEmptyMatchesEnds) {
  Prepare("x*", "ab");
  // The bound of 10 turns a match that never advances into a wrong count instead of an endless
  // loop.
  int calls = 0;
  while (re->FindAndConsume() && calls < 10) ++calls;
  EXPECT_EQ(3, calls);  // before a, before b, at the end
}

// A reference to a missing group or an unknown escape cuts the rewrite short there, but the text
// after the match is still copied: "[\\q]" on "abc" gives "a", "[" and "c".
TEST_F(RegExpTest, ReplaceTable) {
  struct Case {
    const char* pattern;
    const char* rewrite;
    const char* text;
    int result;
    const char* output;
  } cases[] = {
      {"a", "b", "aaa", 1, "bbb"},
      {"(a)", "x\\2y", "aa", 1, "xx"},
      {"", "-", "ab", 1, "-a-b-"},
      {"(\\d)", "<\\1\\\\>", "a1b2", 1, "a<1\\>b<2\\>"},
      {"(b)", "[\\q]", "abc", 1, "a[c"},
      {"z", "y", "abc", 0, ""},
      {"(x)?b", "[\\1]", "ab", 1, "a["},  // an unset trailing group ends it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    Prepare(c.pattern, c.text);
    re->SetRewrite(tq7PAString(c.rewrite));
    // The old content shows that Replace empties the output even when nothing matches, as the "z"
    // row expects.
    tq7PAString out("stale");
    re->SetOutput(&out);
    EXPECT_EQ(c.result, re->Replace());
    EXPECT_STREQ(c.output, out.GetString());
  }
}

TEST_F(RegExpTest, ReplaceStepsOverWholeUtf8Characters) {
  re->SetUTF8(true);
  // These two bytes are one character, so the empty pattern matches before and after it, never
  // between them.
  Prepare("", "\xC3\xA9");
  re->SetRewrite(tq7PAString("-"));
  tq7PAString out;
  re->SetOutput(&out);
  EXPECT_EQ(1, re->Replace());
  EXPECT_STREQ("-\xC3\xA9-", out.GetString());
}

TEST_F(RegExpTest, BadPatternFailsEveryMatch) {
  re->SetPattern("(unclosed");
  EXPECT_EQ(0, re->Compile());
  EXPECT_STRNE("", re->GetError());
  re->SetText(tq7PAString("unclosed"));
  EXPECT_EQ(0, re->PartialMatch());
  EXPECT_EQ(0, re->FindAndConsume());
  tq7PAString out;
  re->SetOutput(&out);
  EXPECT_EQ(0, re->Replace());
}

TEST_F(RegExpTest, MatchLimitStopsBacktracking) {
  re->SetMatchLimit(10);
  Prepare("(a+)+b", "aaaaaaaaaaaaaaaaaaaaaaaa");
  EXPECT_EQ(0, re->PartialMatch());
}

TEST_F(RegExpTest, PcreMemoryComesFromTheEngine) {
  // Read after SetUp, so creating the object does not count as growth.
  uint32 before = tq7PMemMgr::Get()->GetUsage();
  Prepare("(\\w+)@(\\w+)\\.com", "me@host.com");
  EXPECT_GT(tq7PMemMgr::Get()->GetUsage(), before);
  re->Reset();
  EXPECT_EQ(0, re->PartialMatch());
}

}  // namespace
