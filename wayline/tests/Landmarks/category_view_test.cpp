// The sorted category view and the mapping machine over a small provider:
// names compared without case, equal names kept in order, targets the
// provider cannot deliver left out, and a failed creation tried again.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/JSR293/Landmarks/CategoryMappings.h"
#include "landmark_fixture.h"
#include "support/small_category_provider.h"

namespace landmarks_test {
namespace {

tq7ApiImpl::CCategoryListImpl* Named(std::initializer_list<const char16_t*> names) {
  auto* list = new tq7ApiImpl::CCategoryListImpl();
  uint32 id = 0;
  for (const char16_t* n : names) {
    CJSRLandmarkCategoryRecord c;
    c.SetId(id++);
    c.SetName(n);
    list->Append(c);
  }
  return list;
}

std::vector<uint32> Ids(const tq7Api::IList<tq7Api::ILandmarkCategory>& l) {
  std::vector<uint32> out;
  for (uint32 i = 0; i < l.GetCount(); ++i) out.push_back(l.GetAt(i)->GetId());
  return out;
}

TEST(CategoryView, SortsByNameWithoutCaseAndKeepsEqualNamesInOrder) {
  TCategoryView view;
  EXPECT_EQ(-15, view.Attach(nullptr));
  ASSERT_EQ(0, view.Attach(Named({u"parking", u"Airport", u"hotel", u"Bank", u"airport", u"ZOO"})));
  std::unique_ptr<tq7ApiImpl::CCategoryListImpl> refused(Named({u"x"}));
  EXPECT_EQ(-10, view.Attach(refused.get())) << "one list at a time; the caller keeps the refused one";
  EXPECT_EQ((std::vector<uint32>{0, 1, 2, 3, 4, 5}), Ids(view)) << "unsorted until asked";
  view.SortList(true);
  EXPECT_EQ((std::vector<uint32>{1, 4, 3, 2, 0, 5}), Ids(view));
  view.SortList(false);
  EXPECT_EQ((std::vector<uint32>{5, 0, 2, 3, 1, 4}), Ids(view));
  EXPECT_EQ(nullptr, view.GetAt(6));
  // nothing is marked without a marking filter; the marked list is read-only
  tq7Api::IList<tq7Api::ILandmarkCategory>& marked = view.GetMarkedList();
  EXPECT_EQ(0u, marked.GetCount());
  EXPECT_EQ(nullptr, marked.GetAt(0));
  CJSRLandmarkCategoryRecord c;
  EXPECT_EQ(-4, marked.Add(c));
  EXPECT_EQ(-12, marked.CopyAt(c, 0));
  marked.Release();
  EXPECT_EQ(6u, view.GetCount()) << "releasing the marked list leaves the view";
  view.Detach();
  EXPECT_EQ(0u, view.GetCount());
  ASSERT_EQ(0, view.Attach(Named({})));
  EXPECT_EQ(0u, view.GetCount());
}

using wayline_test::SmallProvider;

TEST(CategoryMappingMachine, ListsWhatTheTableAndTheProviderGive) {
  SmallProvider provider;
  provider.firstSource = 3;  // beyond the last
  CCustomCategoryMapping bad(&provider, true);
  EXPECT_EQ(-15, bad.Create());
  provider.firstSource = 0;
  CCustomCategoryMapping m(&provider, true);
  ASSERT_EQ(0, m.Create());
  EXPECT_EQ(0, m.GetSourceOf(12));
  EXPECT_EQ(-1, m.GetSourceOf(15));
  EXPECT_EQ(-1, m.GetSourceOf(9));
  tq7Api::IList<tq7Api::ILandmarkCategory>* zero = m.GetTargetList(0);
  ASSERT_NE(nullptr, zero);
  // 12 cannot be had and is left out; the rest by name
  EXPECT_EQ((std::vector<uint32>{14, 11, 10}), Ids(*zero));
  ASSERT_NE(nullptr, m.GetTargetList(2));
  EXPECT_EQ(0u, m.GetTargetList(2)->GetCount());
  EXPECT_EQ(nullptr, m.GetTargetList(3));
  // source 2 owns nothing: not listed and no record
  tq7Api::IList<tq7Api::ILandmarkCategory>* sources = m.GetSources();
  ASSERT_NE(nullptr, sources);
  EXPECT_EQ((std::vector<uint32>{1, 0}), Ids(*sources));
  EXPECT_EQ(nullptr, m.GetSource(2));
  ASSERT_NE(nullptr, m.GetSource(1));
  EXPECT_EQ("Alpha", Utf8(m.GetSource(1)->GetName()));
  // a list is read from the provider once, and again after the caches go
  const int32 reads = provider.targetReads;
  EXPECT_EQ(zero, m.GetTargetList(0));
  EXPECT_EQ(reads, provider.targetReads) << "cached";
  m.ReleaseCaches();
  ASSERT_NE(nullptr, m.GetTargetList(0));
  EXPECT_EQ(reads + 4, provider.targetReads) << "source 0's four targets read again";
  EXPECT_EQ((std::vector<uint32>{14, 11, 10}), Ids(*m.GetTargetList(0)));
}

}  // namespace
}  // namespace landmarks_test
