#include <gtest/gtest.h>

#include "Platform/DString.h"
#include "Platform/TQ7Platform.h"

// Each test runs in a process of its own whose loader search path leads
// "libicuuc.so" to the library the test names: none loadable, a stand-in
// with the version 52 names, or one with the upper-case name of 48 only.

namespace {
std::u16string Upper(const char16_t* text) {
  tq7PWString s(text);
  s.MakeUpper();
  return std::u16string(s.GetString());
}
std::u16string Lower(const char16_t* text) {
  tq7PWString s(text);
  s.MakeLower();
  return std::u16string(s.GetString());
}
}  // namespace

TEST(CaseLibrary, MissingLibraryLeavesTheCLibrary) {
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(u"QQ", Upper(u"qq"));  // the C library, not a bound mapping
  EXPECT_EQ(u"qq", Lower(u"QQ"));
  tq7Platform::Shutdown(0);
}

TEST(CaseLibrary, BothVersionedNamesAreBound) {
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(u"RA", Upper(u"qa"));  // the library's own mapping of 'q'
  EXPECT_EQ(u"ra", Lower(u"QA"));
  tq7Platform::Shutdown(0);
  EXPECT_EQ(u"QA", Upper(u"qa"));  // unbound again
}

TEST(CaseLibrary, OnlyTheUpperCaseNameIsBoundWhenTheOtherIsMissing) {
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(u"R", Upper(u"q"));
  EXPECT_EQ(u"q", Lower(u"Q"));  // the C library
  tq7Platform::Shutdown(0);
}
