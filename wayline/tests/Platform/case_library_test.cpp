#include <gtest/gtest.h>

#include "Platform/DString.h"
#include "Platform/TQ7Platform.h"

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
  tq7Platform::SetCaseLibraryName("/nonexistent/libicuuc.so");
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_FALSE(tq7Platform::HasCaseLibrary());
  EXPECT_EQ(u"QQ", Upper(u"qq"));
  tq7Platform::Shutdown(0);
}

TEST(CaseLibrary, BothVersionedNamesAreBound) {
  tq7Platform::SetCaseLibraryName(CASE52_PATH);
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_TRUE(tq7Platform::HasCaseLibrary());
  EXPECT_EQ(u"RA", Upper(u"qa"));  // the library's own mapping of 'q'
  EXPECT_EQ(u"ra", Lower(u"QA"));
  tq7Platform::Shutdown(0);
  EXPECT_EQ(u"QA", Upper(u"qa"));  // unbound again
  tq7Platform::SetCaseLibraryName(nullptr);
}

TEST(CaseLibrary, OnlyTheUpperCaseNameIsBoundWhenTheOtherIsMissing) {
  tq7Platform::SetCaseLibraryName(CASE48_PATH);
  ASSERT_EQ(1, tq7Platform::Init(0));
  EXPECT_EQ(u"R", Upper(u"q"));
  EXPECT_EQ(u"q", Lower(u"Q"));  // the C library
  tq7Platform::Shutdown(0);
  tq7Platform::SetCaseLibraryName(nullptr);
}
