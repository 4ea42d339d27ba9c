// The guided points-of-interest search helper over a scripted POI search
// service on the fake clock: the three levels with their scenario codes,
// the deferral (500 ms while typing, else 1 ms), replaced and cancelled
// requests, the mapped completion codes, category selections and the
// sub-area texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/JSR293/Geocoding/AdminArea.h"
#include "Engine/JSR293/Geocoding/GeocodingPreferences.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPOISearch.h"
#include "support/poi_search_service.h"
#include "support/recording_progress.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "platform_fixture.h"
#include "support/fake_clock.h"

namespace {

using wayline_test::RecordingProgress;
using wayline_test::ScriptedService;
using wayline_test::Utf8;
using tq7CommonUi::CPOISearch;
using tq7ApiImpl::TStringImpl;

class POISearchTest : public wayline_test::FakeClockTest<testing_platform::PlatformTest> {
 protected:
  void SetUp() override {
    FakeClockTest::SetUp();
    preferences = new tq7ApiImpl::TGeocodingPreferencesImpl(nullptr);
    helper = new CPOISearch(&owner, &service, preferences);
  }
  void TearDown() override {
    delete helper;
    delete preferences;
    FakeClockTest::TearDown();
  }
  // Level 1 answered with three areas, the second selected; level 2 asked
  // and answered with these sub-areas.
  void ToSubAreas(const std::vector<std::pair<const char*, const char*>>& subAreas, int reason = 0) {
    ASSERT_EQ(0, helper->StartAreaSearch(&caller, 0));
    TickAfter(1);
    // Level 1 is not sent anywhere: the service fills it for the test.
    helper->GetLevel(0)->areas = new tq7ApiImpl::TAdminAreaList();
    for (const char* n : {"Andorra", "Catalunya", "Occitanie"}) helper->GetLevel(0)->areas->AddNew()->SetName(TStringImpl(n));
    helper->SelectArea(1);
    ASSERT_EQ(0, helper->StartSubAreaSearch(TStringImpl("la"), &caller, 0));
    TickAfter(1);
    ASSERT_EQ(1u, service.requests.size());
    service.Answer(0, subAreas, reason);
  }

  wayline_test::ScriptedPoiSearchOwner owner;
  ScriptedService service;
  tq7ApiImpl::TGeocodingPreferencesImpl* preferences = nullptr;
  CPOISearch* helper = nullptr;
  RecordingProgress caller;
};

TEST_F(POISearchTest, WithoutThePoiServiceTheHelperIsNotReady) {
  CPOISearch lonely(&owner, nullptr, preferences);
  EXPECT_FALSE(lonely.IsReady());
  EXPECT_EQ(-21, lonely.StartAreaSearch(&caller, 0));
  EXPECT_TRUE(helper->IsReady());
}

TEST_F(POISearchTest, LevelsAreSentWithTheirScenarioAfterTheDelay) {
  ToSubAreas({{"Andorra la Vella", "Andorra la Vella"}, {"Escaldes", "Engordany"}, {"Encamp", ""}}, -16);
  EXPECT_EQ(CPOISearch::kSubAreaScenario, service.requests[0].scenario);
  EXPECT_EQ("la", service.requests[0].filter);
  EXPECT_EQ(1, service.requests[0].parents);
  EXPECT_EQ(std::vector<int>{0}, caller.codes) << "-16 reaches the caller as 0";
  EXPECT_FALSE(helper->HasRunningRequest());
  ASSERT_EQ(3, helper->GetSubAreaCount());
  TStringImpl text;
  const char* names[] = {"Andorra la Vella", "Escaldes, Engordany", "Encamp"};
  for (int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(0, helper->GetSubAreaName(text, i));
    EXPECT_EQ(names[i], Utf8(text));
  }
  EXPECT_EQ(0, helper->GetSubAreaName(text, 7));
  EXPECT_EQ("", Utf8(text));

  // The places of categories: the whole store, one category, a UI group.
  struct {
    int32 category;
    const char* selection;
  } rows[] = {{-1, "whole"}, {15, "15"}, {3, "301 302"}, {-7, "-7"}};
  helper->SelectSubArea(1);
  for (const auto& r : rows) {
    ASSERT_EQ(0, helper->StartPOISearch(TStringImpl(""), r.category, &caller, 0));
    TickAfter(1);
    EXPECT_EQ(r.selection, owner.selections.back()) << r.category;
    EXPECT_EQ(CPOISearch::kPoiScenario, service.requests.back().scenario);
    EXPECT_EQ(1, service.requests.back().parents);
  }
  // Each new level-3 request cancelled the one still running.
  EXPECT_EQ(3u, service.cancels.size());
}

TEST_F(POISearchTest, TypingRestartsTheDelayAndOnlyTheLastRequestIsSent) {
  ToSubAreas({{"Ordino", ""}});
  helper->SelectSubArea(0);
  const uint64 start = wayline_test::FakeClock::Read();
  ASSERT_EQ(0, helper->StartPOISearch(TStringImpl("b"), -1, &caller, 1));
  TickAfter(100);
  ASSERT_EQ(0, helper->StartPOISearch(TStringImpl("ba"), -1, &caller, 1));
  EXPECT_EQ((std::vector<int>{0, -3}), caller.codes) << "the replaced request ends with -3";
  for (int i = 0; i < 499; ++i) TickAfter(1);
  EXPECT_EQ(1u, service.requests.size());
  TickAfter(1);
  ASSERT_EQ(2u, service.requests.size());
  EXPECT_EQ("ba", service.requests[1].filter);
  EXPECT_EQ(start + 600 * 1000, service.requests[1].at) << "500 ms after the second call (clock in microseconds)";

  // A rejected request reaches the caller with the service's code.
  service.answer = -10;
  ASSERT_EQ(0, helper->StartPOISearch(TStringImpl("bar"), -1, &caller, 0));
  TickAfter(1);
  EXPECT_EQ(-10, caller.codes.back());
}

TEST_F(POISearchTest, CancellingAndMissingSelections) {
  // A selection outside the results: nothing is scheduled.
  ASSERT_EQ(0, helper->StartAreaSearch(&caller, 0));
  TickAfter(1);
  helper->GetLevel(0)->areas = new tq7ApiImpl::TAdminAreaList();
  for (int i = 0; i < 3; ++i) helper->GetLevel(0)->areas->AddNew();
  helper->SelectArea(5);
  EXPECT_EQ(-21, helper->StartSubAreaSearch(TStringImpl(""), &caller, 0));
  EXPECT_FALSE(helper->HasPendingRequest());
  EXPECT_EQ(-21, helper->StartPOISearch(TStringImpl(""), -1, &caller, 0));

  // Only a pending request: the caller hears -3, nothing is sent.
  helper->SelectArea(0);
  ASSERT_EQ(0, helper->StartSubAreaSearch(TStringImpl("x"), &caller, 1));
  caller.codes.clear();
  EXPECT_EQ(0, helper->CancelSearch());
  EXPECT_EQ(std::vector<int>{-3}, caller.codes);
  for (int i = 0; i < 600; ++i) TickAfter(1);
  EXPECT_TRUE(service.requests.empty());

  // A running level-2 request is cancelled through the service and still
  // completes; -24 becomes 0 only with online search.
  ASSERT_EQ(0, helper->StartSubAreaSearch(TStringImpl("x"), &caller, 0));
  TickAfter(1);
  ASSERT_EQ(1u, service.requests.size());
  EXPECT_EQ(0, helper->CancelSearch());
  ASSERT_EQ(1u, service.cancels.size());
  EXPECT_TRUE(helper->HasRunningRequest());
  service.Answer(0, {}, -24);
  EXPECT_EQ(-24, caller.codes.back());
  owner.online = true;
  ASSERT_EQ(0, helper->StartSubAreaSearch(TStringImpl("y"), &caller, 0));
  TickAfter(1);
  service.Answer(1, {}, -24);
  EXPECT_EQ(0, caller.codes.back());
}

TEST_F(POISearchTest, AreaInfoNamesTheAreaAndItsCountry) {
  tq7ApiImpl::TStringImpl name, country;
  EXPECT_EQ(-21, helper->GetAreaInfo(name, country, 0)) << "no area results";
  helper->GetLevel(0)->areas = new tq7ApiImpl::TAdminAreaList();
  tq7Api::IAdminArea* a = helper->GetLevel(0)->areas->AddNew();
  a->SetName(TStringImpl("Andorra la Vella"));
  tq7ApiImpl::CISOCodeImpl iso;
  ASSERT_EQ(0, iso.Set("AND", 3));
  a->SetCountryCode(iso);
  for (int32 bad : {-1, 1}) EXPECT_EQ(-15, helper->GetAreaInfo(name, country, bad)) << bad;
  EXPECT_TRUE(owner.isoAsked.empty());
  EXPECT_EQ(0, helper->GetAreaInfo(name, country, 0));
  EXPECT_EQ("Andorra la Vella", Utf8(name));
  EXPECT_EQ("Andorra", Utf8(country));
  EXPECT_EQ(std::vector<std::string>{"AND"}, owner.isoAsked);
  // The map details' answer is the result.
  owner.countryAnswer = -15;
  EXPECT_EQ(-15, helper->GetAreaInfo(name, country, 0));
}

}  // namespace
