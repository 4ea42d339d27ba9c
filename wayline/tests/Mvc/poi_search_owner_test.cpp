// The guided POI search helper on the engine started through the common UI
// (Andorra map): the product has no POI search service, so its search hands
// out no helper; a helper made over the controller's search and a scripted
// service shows what the search prepares for each request (preferences, the
// centre, the map POI store's categories) and the country names of areas.
#include <LandmarkSelectionApi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSearch.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "support/poi_search_service.h"
#include "support/recording_progress.h"
#include "support/common_ui_host.h"

namespace {

using wayline_test::RecordingProgress;
using wayline_test::ScriptedService;
using wayline_test::Utf8;
using tq7CommonUi::CPOISearch;
using tq7CommonUi::CTQ7CommonUiSearch;
using tq7ApiImpl::TStringImpl;

class POISearchOwnerTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
    tq7CommonUi::CTQ7CommonUiOwnedServices* owned =
        tq7CommonUi::CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer::GetInstance());
    ASSERT_NE(nullptr, owned);
    search = owned->GetSearch();
    ASSERT_NE(nullptr, search);
  }
  void TearDown() override {
    delete helper;
    helper = nullptr;
    if (preferences) Manager()->Release(preferences);
    preferences = nullptr;
    CommonUiHost::TearDown();
  }
  // A helper over the controller's search and the scripted service, its
  // first level answered with one area (Andorra la Vella, "AND") selected.
  void MakeHelper() {
    ASSERT_EQ(0, Manager()->Produce(preferences));
    helper = new CPOISearch(search, &service, preferences);
    ASSERT_TRUE(helper->IsReady());
    helper->GetLevel(0)->areas = new tq7ApiImpl::TAdminAreaList();
    tq7Api::IAdminArea* a = helper->GetLevel(0)->areas->AddNew();
    a->SetName(TStringImpl("Andorra la Vella"));
    tq7ApiImpl::CISOCodeImpl iso;
    ASSERT_EQ(0, iso.Set("AND", 3));
    a->SetCountryCode(iso);
    helper->SelectArea(0);
  }
  bool WaitForRequests(size_t n) {
    return TickFor([&] { return service.requests.size() >= n; });
  }

  CTQ7CommonUiSearch* search = nullptr;
  ScriptedService service;
  tq7Api::ISearchPreferences* preferences = nullptr;
  CPOISearch* helper = nullptr;
  RecordingProgress caller;
};

TEST_F(POISearchOwnerTest, WithoutAPoiServiceTheSearchHandsOutNoHelper) {
  EXPECT_EQ(nullptr, Manager()->GetFeature(CTQ7CommonUiSearch::kPOISearchServiceId));
  EXPECT_EQ(nullptr, search->GetPOISearchHelper());
  EXPECT_EQ(nullptr, search->GetPOISearchHelper()) << "asked again: still none";
}

TEST_F(POISearchOwnerTest, TheSearchPreparesEachRequestAndItsCategories) {
  MakeHelper();
  if (HasFatalFailure()) return;
  const int32 store = CTQ7CommonUiSearch::kMapPoiStoreId;
  tq7Api::ILandmarkStoresSelection& selection = preferences->GetStoresSelection();

  // Level 2 (every category): the whole map POI store, POIs only, at most
  // 40, around the search's centre.
  ASSERT_EQ(0, helper->StartSubAreaSearch(TStringImpl("la"), &caller, 0));
  ASSERT_TRUE(WaitForRequests(1));
  EXPECT_EQ(int32(CPOISearch::kSubAreaScenario), service.requests[0].scenario);
  EXPECT_EQ(1, selection.IsStoreSelected(store));
  EXPECT_EQ(40, preferences->GetMaxResults());
  EXPECT_TRUE(preferences->GetOption5());
  EXPECT_FALSE(preferences->GetOption2());
  EXPECT_FALSE(preferences->GetOption6()) << "offline search";
  tq7ApiImpl::TCoordinates centre;
  search->GetSearchCentre(centre);
  EXPECT_NEAR(centre.GetLatitude(), preferences->GetReferencePosition().GetLatitude(), 1e-9);
  EXPECT_NEAR(centre.GetLongitude(), preferences->GetReferencePosition().GetLongitude(), 1e-9);
  service.Answer(0, {{"Andorra la Vella", "Andorra la Vella"}, {"Santa Coloma", "Andorra la Vella"}}, 0);
  EXPECT_EQ(std::vector<int>{0}, caller.codes);
  ASSERT_EQ(2, helper->GetSubAreaCount());

  // Level 3: one category above the groups, then a UI group through the
  // common UI's category helper.
  CTQ7LandmarkCategoryHelper* categories =
      static_cast<CTQ7LandmarkCategoryHelper*>(CTQ7CommonUiUtil::Get()->GetLandmarkCategoryHelper());
  const tq7Api::IList<tq7Api::ILandmarkCategory>* group = nullptr;
  int32 groupId = -1;
  for (int32 g = 0; g <= 14 && !group; ++g) {
    const tq7Api::IList<tq7Api::ILandmarkCategory>* l = categories->GetPoiCategories(g);
    if (l && l->Count() > 1) group = l, groupId = g;
  }
  ASSERT_NE(nullptr, group) << "a UI group with several categories";
  struct {
    int32 category;
    std::vector<int32> selected;
  } rows[] = {{300, {300}}, {groupId, {}}};
  for (int32 i = 0; i < group->Count(); ++i) rows[1].selected.push_back(int32(group->GetAt(i)->GetId()));
  helper->SelectSubArea(1);
  size_t sent = 1;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.category);
    ASSERT_EQ(0, helper->StartPOISearch(TStringImpl(""), r.category, &caller, 0));
    ASSERT_TRUE(WaitForRequests(++sent));
    EXPECT_EQ(int32(CPOISearch::kPoiScenario), service.requests.back().scenario);
    EXPECT_EQ(1, service.requests.back().parents) << "the chosen sub-area";
    std::vector<int32> ids;
    for (int32 k = 0; k < selection.GetCategoryCount(store); ++k) ids.push_back(selection.GetCategoryId(store, k));
    std::vector<int32> expected = r.selected;
    std::sort(expected.begin(), expected.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(expected, ids);
    service.Answer(sent - 1, {}, -16);
    EXPECT_EQ(0, caller.codes.back()) << "-16 reaches the caller as 0";
  }
}

TEST_F(POISearchOwnerTest, AnAreasCountryIsNamedByTheMapDetails) {
  MakeHelper();
  if (HasFatalFailure()) return;
  TStringImpl name, country, expected;
  ASSERT_NE(nullptr, Manager()->GetMapDetails());
  const int32 direct = Manager()->GetMapDetails()->GetCountryName(expected, TStringImpl("AND"));
  EXPECT_EQ(direct, helper->GetAreaInfo(name, country, 0));
  EXPECT_EQ("Andorra la Vella", Utf8(name));
  EXPECT_EQ(Utf8(expected), Utf8(country));
  EXPECT_FALSE(Utf8(country).empty());
  EXPECT_EQ(-15, helper->GetAreaInfo(name, country, 3));
}

}  // namespace
