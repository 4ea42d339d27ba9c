// Store and category selections over the running engine's store manager:
// the category window growing both ways, the map-POI range, whole stores
// with their categories (opened and given back), stores that cannot be
// opened, the order of stores, what the observer hears and the manager's
// store removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "landmark_fixture.h"
#include "support/category_list_recorder.h"
#include "support/service_host.h"

namespace landmarks_test {
namespace {

using tq7ApiImpl::TStringImpl;

using Heard = wayline_test::CategoryListRecorder;

// Drives one selection object against the manager of a live engine and checks return codes, listed
// ids and the lines a recorder hears. SetUp builds the engine first, because the selection is
// constructed on its manager, then attaches the recorder, so changes made in a test body are
// recorded. Tests clear the recorder or note its length just before the step they judge, so
// earlier additions don't count. In the codes checked here, -11 answers for something not
// selected, -12 for an index or id out of range and -5 for a category already present.
class StoreSelectionTest : public wayline_test::ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
    selection.reset(new TLandmarkStoresSelection(&mgr()));
    selection->SetObserver(&heard);
  }
  void TearDown() override {
    // The selection is registered with the manager as a listener, so it has to go while the engine
    // still exists.
    selection.reset();
    ServiceHost::TearDown();
  }
  CLandmarkStoreMgr& mgr() { return client().GetLandmarkStoreMgr(); }
  // A store that is not selected has the count -11, so the loop never runs and the result is
  // empty, just as for a selected store without categories.
  std::vector<int> Categories(int store) {
    std::vector<int> out;
    for (int i = 0; i < selection->GetCategoryCount(store); ++i) out.push_back(selection->GetCategoryId(store, i));
    return out;
  }

  // Declared before the selection, so it is destroyed after it and the observer pointer does not
  // dangle even if TearDown is skipped.
  Heard heard;
  std::unique_ptr<TLandmarkStoresSelection> selection;
};

TEST_F(StoreSelectionTest, CategoriesGrowTheWindowBothWaysAndAreListedAscending) {
  const int s = 0x1000005;
  EXPECT_EQ(0, selection->GetStoreCount());
  EXPECT_EQ(-12, selection->GetStoreId(0));
  EXPECT_EQ(-11, selection->GetCategoryCount(s));
  EXPECT_EQ(-11, selection->GetCategoryId(s, 0));
  EXPECT_EQ(0, selection->IsStoreSelected(s));

  EXPECT_EQ(0, selection->AddCategory(s, 40));
  int32 first = -1, last = -1;
  ASSERT_TRUE(selection->GetWindow(s, first, last));
  // The window moves in whole words of 32 ids: 40 / 32 = 1, and word 1 covers 32 to 63.
  EXPECT_EQ(32, first);
  EXPECT_EQ(63, last);
  EXPECT_EQ(0, selection->AddCategory(s, 3));
  ASSERT_TRUE(selection->GetWindow(s, first, last));
  EXPECT_EQ(0, first);
  EXPECT_EQ(63, last);
  EXPECT_EQ((std::vector<int>{3, 40}), Categories(s));
  // upwards past several words, and down again: nothing selected is lost
  EXPECT_EQ(0, selection->AddCategory(s, 200));
  // 200 has already raised the end to 223 (word 6, 192 to 223), so 130 falls inside the window and
  // leaves both ends alone.
  EXPECT_EQ(0, selection->AddCategory(s, 130));
  ASSERT_TRUE(selection->GetWindow(s, first, last));
  EXPECT_EQ(223, last);
  EXPECT_EQ((std::vector<int>{3, 40, 130, 200}), Categories(s));
  const int t = 0x1000001;
  // The window starts high here, at word 31 (992 to 1023). 999 and 1023 fall in that same word,
  // while 33 pulls the start down to word 1.
  EXPECT_EQ(0, selection->AddCategory(t, 1000));
  EXPECT_EQ(0, selection->AddCategory(t, 999));
  EXPECT_EQ(0, selection->AddCategory(t, 33));
  EXPECT_EQ(0, selection->AddCategory(t, 1023));
  EXPECT_EQ((std::vector<int>{33, 999, 1000, 1023}), Categories(t));
  EXPECT_EQ(-12, selection->GetCategoryId(t, 4));
  EXPECT_EQ(-12, selection->GetCategoryId(t, -1));

  const size_t mark = heard.Lines().size();
  EXPECT_EQ(-5, selection->AddCategory(s, 40));
  EXPECT_EQ(mark, heard.Lines().size()) << "an id already selected tells nobody";
  // ids no store holds would grow the window without bound
  for (int bad : {-1, 65536, 0x7FFFFFE0, 0x7FFFFFFF})
    EXPECT_EQ(-12, selection->AddCategory(s, bad)) << bad;
  EXPECT_EQ(mark, heard.Lines().size());

  // store ids ascend whatever the order they came in
  EXPECT_EQ(0, selection->AddCategory(0x0A000000, 0));
  EXPECT_EQ(0, selection->AddCategory(0x01000000, 0));
  ASSERT_EQ(4, selection->GetStoreCount());
  // They were added in the order s, t, 0x0A000000, 0x01000000.
  EXPECT_EQ((std::vector<int>{0x01000000, t, s, 0x0A000000}),
            (std::vector<int>{selection->GetStoreId(0), selection->GetStoreId(1), selection->GetStoreId(2),
                              selection->GetStoreId(3)}));
  EXPECT_EQ(-12, selection->GetStoreId(4));

  // removing the only category keeps the store
  EXPECT_EQ(0, selection->RemoveCategory(0x01000000, 0));
  EXPECT_EQ(1, selection->IsStoreSelected(0x01000000));
  // Count 0 means selected but empty; a store that is not selected would give -11.
  EXPECT_EQ(0, selection->GetCategoryCount(0x01000000));
  EXPECT_EQ(-11, selection->RemoveCategory(0x01000000, 0));
  EXPECT_EQ(-11, selection->RemoveCategory(s, 5000)) << "outside the window";
  EXPECT_EQ(-11, selection->RemoveCategory(0x3000000, 0)) << "store not selected";
  EXPECT_EQ(0, selection->IsCategorySelected(s, 5000));
  EXPECT_EQ(0, selection->RemoveStore(0x01000000));
  EXPECT_EQ(-11, selection->RemoveStore(0x01000000));
  EXPECT_EQ(3, selection->GetStoreCount());
}

TEST_F(StoreSelectionTest, TheMapPoiStoreTakesOnlyThePointOfInterestCategories) {
  const int poi = mgr().GetMapPoiStoreId();
  // 255 and 344 lie just outside the accepted range, 256 to 343, which holds 343 - 256 + 1 = 88
  // ids.
  EXPECT_EQ(-12, selection->AddCategory(poi, 255));
  EXPECT_EQ(-12, selection->AddCategory(poi, 344));
  EXPECT_EQ(-12, selection->AddCategory(poi, 0));
  EXPECT_EQ(0, selection->IsStoreSelected(poi)) << "a refused id selects no store";
  EXPECT_EQ(0, selection->AddCategory(poi, 256));
  EXPECT_EQ(0, selection->AddCategory(poi, 343));
  EXPECT_EQ((std::vector<int>{256, 343}), Categories(poi));
  // the whole store: its 88 categories, each told, and once more at the end
  heard.Clear();
  EXPECT_EQ(0, selection->AddStore(poi));
  EXPECT_EQ(88, selection->GetCategoryCount(poi));
  // 256 and 343 were selected above, so 86 categories are new, and the closing notification makes
  // 87.
  ASSERT_EQ(87u, heard.Lines().size());
  EXPECT_EQ("added 0", heard.Lines().front());
}

TEST_F(StoreSelectionTest, AWholeStoreBringsItsCategoriesAndIsGivenBack) {
  const int32 id = mgr().CreateLandmarkStore(TStringImpl(u"Favourites"), tq7Api::ILandmarkStoreManager::EPublic, -1,
                                             nullptr);
  ASSERT_GT(id, 0);
  tq7Api::ILandmarkStore* store = mgr().OpenLandmarkStore(id);
  ASSERT_NE(nullptr, store);
  CJSRLandmarkCategoryRecord walks;
  walks.SetName(u"Walks");
  ASSERT_EQ(0, store->AddCategory(walks));
  tq7ApiImpl::CCategoryListImpl all;
  ASSERT_EQ(0, store->GetCategories(all));
  // Read while the test's own opening is still in force, so the baseline includes it and an
  // opening left behind by AddStore would show as a higher count.
  const int32 uses = mgr().FindInfo(id)->useCount;

  heard.Clear();
  EXPECT_EQ(0, selection->AddStore(id));
  EXPECT_EQ(uses, mgr().FindInfo(id)->useCount) << "the store was given back";
  std::vector<int> expected;
  for (uint32 i = 0; i < all.GetCount(); ++i) expected.push_back(int(all.GetAt(i)->GetId()));
  // The selection lists its ids ascending, so the store's own order must not matter to the
  // comparison.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, Categories(id));
  // One line for each category, none of them selected before, plus the closing one.
  EXPECT_EQ(all.GetCount() + 1, heard.Lines().size());
  // again: every category present, only the closing notification
  heard.Clear();
  EXPECT_EQ(0, selection->AddStore(id));
  EXPECT_EQ((std::vector<std::string>{"added 0"}), heard.Lines());
  mgr().ReleaseLandmarkStore(store);

  // a store the manager cannot open is still selected, with category 0
  heard.Clear();
  EXPECT_EQ(0, selection->AddStore(0x1000077));
  EXPECT_EQ((std::vector<int>{0}), Categories(0x1000077));
  // The first line is for category 0, the second closes the whole-store addition.
  EXPECT_EQ((std::vector<std::string>{"added 0", "added 0"}), heard.Lines());
}

TEST_F(StoreSelectionTest, ItFollowsTheManagerForItsWholeLife) {
  EXPECT_TRUE(mgr().HasListener(selection.get()));
  const int32 id = mgr().CreateLandmarkStore(TStringImpl(u"Gone"), tq7Api::ILandmarkStoreManager::EPublic, -1, nullptr);
  ASSERT_EQ(0, selection->AddStore(id));
  // Drops the lines from AddStore, so what remains comes from the deletion alone.
  heard.Clear();
  ASSERT_EQ(0, mgr().DeleteLandmarkStore(id));
  // told, and the owner reads the selection again: the id stays
  EXPECT_EQ((std::vector<std::string>{"removed 0"}), heard.Lines());
  EXPECT_EQ(1, selection->IsStoreSelected(id));
  // The address is kept because get() returns null after the reset, and the manager is asked about
  // this very listener.
  TLandmarkStoresSelection* raw = selection.get();
  selection.reset();
  EXPECT_FALSE(mgr().HasListener(raw));
}

}  // namespace
}  // namespace landmarks_test
