// The enhanced lists of the guided search over landmark lists and the real
// word-prefix text filter: attaching a source, narrowing in place (only the
// shown entries tested again), widening (all tested), the level filters'
// texts and the read-only list operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7EnhancedList.h"
#include "Platform/Periphery/ApiList.h"
#include "support/counting_landmark_lookups.h"

namespace enhanced_list_test {
namespace {

using tq7CommonUi::CLandmarkFilter;
typedef tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> Source;

std::string Utf8(const tq7Api::IString& s) { return std::string(tq7PAString(s.GetBuffer(), s.GetLength()).GetString()); }

using CountingFilter = wayline_test::CountingStreetFilter;


// Streets counts its tests through the static CountingFilter::tests, while Levels runs the real
// CLandmarkFilter. The names expected below stand in source order.
typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CountingFilter, tq7Api::TLandmarkNoSortMethod> Streets;
typedef tq7Api::TEnhancedList<tq7Api::ILandmark, CLandmarkFilter, tq7Api::TLandmarkNoSortMethod> Levels;

// The caller must hand the new source on. Once SetSource returns 0 the list holds it and Reset
// lets it go; a refused source stays with the caller, who has to release it or attach it later.
Source* MakeSource(const std::vector<const char*>& names) {
  Source* s = new Source();
  for (const char* n : names) {
    CJSRLandmark l;
    l.SetName(tq7ApiImpl::TStringImpl(n));
    s->Add(l);
  }
  return s;
}

CountingFilter Typed(const char* text) {
  CountingFilter f;
  f.SetFilterText(tq7ApiImpl::TStringImpl(text));
  return f;
}

// Reads through Count and GetAt, so it gives the filtered view in its own order and not the whole
// source behind it.
std::vector<std::string> Shown(tq7Api::IList<tq7Api::ILandmark>& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Utf8(list.GetAt(i)->GetName()));
  return out;
}

TEST(EnhancedList, ASourceIsAttachedOnceAndAnOverlongOneIsRefused) {
  Streets list;
  Source* first = MakeSource({"Avinguda Meritxell", "Carrer Major"});
  // Null gets -15, the same code as the overlong source below, and the list can still take a
  // source afterwards.
  EXPECT_EQ(-15, list.SetSource(nullptr));
  EXPECT_EQ(0, list.SetSource(first));
  Source* second = MakeSource({"Other"});
  // The refusal changes nothing: the count stays 2 and first stays attached. The test still owns
  // second, which is why it can be attached after Reset.
  EXPECT_EQ(-10, list.SetSource(second));
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(first, list.GetSource());
  list.Reset();  // releases the first source
  EXPECT_EQ(0, list.Count());
  EXPECT_EQ(0, list.SetSource(second));
  list.Reset();
  // 16,385 entries do not fit the 14-bit indexes.
  Source* tooLong = new Source();
  CJSRLandmark l;
  // The inclusive bound makes 16,385 adds, one more than the 2^14 = 16,384 values a 14-bit index
  // can tell apart.
  for (int i = 0; i <= 16384; ++i) tooLong->Add(l);
  EXPECT_EQ(-15, list.SetSource(tooLong));
  // The list did not take this source, so the test has to release it itself.
  tooLong->Release();
}

TEST(EnhancedList, NarrowingTestsOnlyTheShownEntriesAndWideningTestsAll) {
  Streets list;
  ASSERT_EQ(0, list.SetSource(MakeSource({"Avinguda Meritxell", "Carrer Major", "Avinguda Carlemany",
                                          "Placa Meritxell", "Carrer de la Vall"})));
  // The counter is static and outlives a single filter, so it is zeroed before a call whose tests
  // are to be counted.
  CountingFilter::tests = 0;
  EXPECT_TRUE(list.SetFilter(Typed("av")));
  EXPECT_EQ(5, CountingFilter::tests) << "the first text tests every entry";
  EXPECT_EQ((std::vector<std::string>{"Avinguda Meritxell", "Avinguda Carlemany"}), Shown(list));
  CountingFilter::tests = 0;
  EXPECT_FALSE(list.SetFilter(Typed("av"))) << "the same text changes nothing";
  EXPECT_EQ(0, CountingFilter::tests);
  // Both words must match: "Avinguda Carlemany" has no word starting with "m" and drops out.
  // "Placa Meritxell" was already hidden by "av", so it is not tested.
  EXPECT_TRUE(list.SetFilter(Typed("av m")));
  EXPECT_EQ(2, CountingFilter::tests) << "a narrower text tests only the two shown";
  EXPECT_EQ((std::vector<std::string>{"Avinguda Meritxell"}), Shown(list));
  CountingFilter::tests = 0;
  // Testing only the one shown entry would lose "Avinguda Carlemany", which has to come back, so
  // all five are tested.
  EXPECT_TRUE(list.SetFilter(Typed("av")));
  EXPECT_EQ(5, CountingFilter::tests) << "a wider text tests them all again";
  EXPECT_EQ(2, list.Count());
  EXPECT_TRUE(list.SetFilter(Typed("")));
  EXPECT_EQ(5, list.Count());
}

TEST(EnhancedList, WordsMatchInAnyOrderAndAPrefixWordFiltersAsTheLongerOne) {
  Streets list;
  ASSERT_EQ(0, list.SetSource(MakeSource({"Avinguda Meritxell", "Carrer Major", "Meritxell Placa"})));
  list.SetFilter(Typed("meritxell avinguda"));
  EXPECT_EQ((std::vector<std::string>{"Avinguda Meritxell"}), Shown(list));
  // One name word may satisfy both typed words: "Meritxell" answers "mer" and "meritxell". This
  // text is no narrowing of the previous one, as "Meritxell Placa" was hidden and must reappear.
  list.SetFilter(Typed("mer meritxell"));
  EXPECT_EQ((std::vector<std::string>{"Avinguda Meritxell", "Meritxell Placa"}), Shown(list));
}

TEST(EnhancedList, LevelFiltersMatchTheirAddressFields) {
  Source* cities = new Source();
  CJSRLandmark town;
  town.SetName(u"Santa Coloma");
  town.GetAddressInfo().SetField(10, tq7ApiImpl::TStringImpl("Andorra la Vella"));
  town.GetAddressInfo().SetField(6, tq7ApiImpl::TStringImpl("12"));
  cities->Add(town);
  Levels byCity(CLandmarkFilter(nullptr, 9));
  ASSERT_EQ(0, byCity.SetSource(cities));
  struct Row {
    int32 field;
    const char* text;
    int count;
  };
  // Level 9 finds the landmark by its name ("santa") and by address field 10 ("vella"). Level 6
  // finds "12" in field 6 but ignores the name, and level 5 finds nothing, since field 5 was not
  // filled.
  for (const Row& r : {Row{9, "vella", 1}, Row{9, "santa", 1}, Row{9, "ordino", 0}, Row{5, "vella", 0},
                       Row{6, "12", 1}, Row{6, "santa", 0}}) {
    CLandmarkFilter f(nullptr, r.field);
    f.SetFilterText(tq7ApiImpl::TStringImpl(r.text));
    // A filter of the row's level without text goes in first, so the row does not start from the
    // entries left by the previous row's text.
    byCity.SetFilter(CLandmarkFilter(nullptr, r.field));
    byCity.SetFilter(f);
    EXPECT_EQ(r.count, byCity.Count()) << r.field << " " << r.text;
  }
}

TEST(EnhancedList, TheListIsReadOnly) {
  Streets list;
  ASSERT_EQ(0, list.SetSource(MakeSource({"Avinguda Meritxell", "Carrer Major"})));
  CJSRLandmark l;
  EXPECT_EQ(-4, list.Add(l));
  EXPECT_EQ(-4, list.Insert(l, 0));
  EXPECT_EQ(-4, list.Remove(0));
  EXPECT_EQ(-4, list.Assign(list));
  EXPECT_EQ(nullptr, list.AddNew());
  // Clear is called for no result here, so the unchanged count below is the proof that it had no
  // effect.
  list.Clear();
  EXPECT_EQ(2, list.Count());
  EXPECT_EQ(0, list.CopyAt(l, 1));
  EXPECT_EQ("Carrer Major", Utf8(l.GetName()));
  // With two entries the last valid index is 1. CopyAt reports index 2 with a code, whereas GetAt
  // answers a bad index with null.
  EXPECT_EQ(-11, list.CopyAt(l, 2));
  EXPECT_EQ(nullptr, list.GetAt(-1));
  EXPECT_EQ(0, list.Marked().Count()) << "nothing marks entries";
  EXPECT_EQ(-4, list.Marked().Add(l));
}

}  // namespace
}  // namespace enhanced_list_test
