// The public search object over the started engine: the detail levels of
// found results, the country result, the guided preferences, and the
// searches' argument checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "support/service_host.h"

namespace search_api_test {
namespace {

using wayline_test::ServiceHost;

// Starts the engine for each test and borrows the search object from the client's geocoding
// service; no test deletes it. The ASSERTs in SetUp are fatal, so gtest skips a test's body when
// the engine, the service or the search object is not there, and the bodies use api without a
// check.
class SearchApiTest : public ServiceHost {
 protected:
  void SetUp() override {
    ServiceHost::SetUp();
    ASSERT_TRUE(MakeEngine());
    CGeocodingService* geocoding = client().GetGeocodingService();
    ASSERT_NE(nullptr, geocoding);
    api = geocoding->GetSearchApi();
    ASSERT_NE(nullptr, api);
  }
  CAPISearchImpl* api = nullptr;
};

// The masked index picks an entry of the table 1, 2, 5, 7, 8, 12, 13. Index 17 is 0x11, its low
// four bits are 1, so the level is 2; 0x25 leaves 5 and gives 12. Masked values past the table,
// such as 7 and 15, give 0.
TEST_F(SearchApiTest, AResultsMatchLevelIsTheLowFourBitsOfItsLevelIndex) {
  const struct {
    uint32 index;
    int level;
  } cases[] = {{0, 1}, {1, 2}, {2, 5}, {3, 7}, {4, 8}, {5, 12}, {6, 13}, {7, 0}, {15, 0}, {17, 2}, {0x25, 12}};
  for (const auto& c : cases) {
    CJSRLandmark landmark;
    landmark.SetTaggedValue(u"TQ7_ESD", u"_ML", c.index);
    EXPECT_EQ(c.level, int(api->GetMatchLevel(&landmark))) << "_ML " << c.index;
  }
  // No landmark answers 0, the same as an index past the table.
  EXPECT_EQ(0, int(api->GetMatchLevel(nullptr)));
}

// Bits 0 to 5 of the flags stand for the levels 1, 2, 5, 8, 12 and 13 in that order; level 7 has
// no bit. 0x21 has bits 0 and 5 and gives 1 and 13; 0x0C has bits 2 and 3 and gives 5 and 8. Bits
// 6 and 7 add nothing, so 0xC0 gives an empty list.
TEST_F(SearchApiTest, AvailableLevelsFollowTheResultFlags) {
  const struct {
    uint8 flags;
    std::vector<int> levels;
  } cases[] = {{0x00, {}}, {0x21, {1, 13}}, {0x3F, {1, 2, 5, 8, 12, 13}}, {0x0C, {5, 8}}, {0xC0, {}}};
  for (const auto& c : cases) {
    CJSRLandmark landmark;
    landmark.resultFlags = c.flags;
    tq7Api::IList<int>* list = api->GetAvailableLevels(&landmark);
    ASSERT_NE(nullptr, list);
    std::vector<int> got;
    for (int i = 0; i < list->Count(); ++i) got.push_back(*list->GetAt(i));
    EXPECT_EQ(c.levels, got) << "flags " << int(c.flags);
    // The caller deletes the list, and gets one even when no flag is set, so an empty answer is an
    // empty list and not null.
    delete list;
  }
}

// Level index 0 is what makes the match level 1. With the result flags at 0 a country offers no
// further levels, and its code is kept in address field 14.
TEST_F(SearchApiTest, ACountryResultCarriesItsCodeAndTheBroadestLevel) {
  tq7ApiImpl::TStringImpl code("DEU");
  tq7Api::ILandmark* made = api->CreateCountryLandmark(&code);
  ASSERT_NE(nullptr, made);
  CJSRLandmark* country = dynamic_cast<CJSRLandmark*>(made);
  ASSERT_NE(nullptr, country);
  EXPECT_EQ(1, int(api->GetMatchLevel(country)));
  EXPECT_EQ(-1, country->GetTaggedValue(u"TQ7_ESD", u"_MC"));
  EXPECT_EQ(0, country->GetTaggedValue(u"TQ7_ESD", u"_ML"));
  EXPECT_EQ(0, country->resultFlags);
  EXPECT_EQ(0, country->GetAddressInfo().GetField(14).Compare("DEU"));
  delete made;
}

TEST_F(SearchApiTest, GuidedPreferencesStartWithFortyOnlineResults) {
  tq7Api::IGuidedAddressSearch& guided = *api;
  tq7Api::IGuidedAddressSearch::IPreferences& p = guided.GetPreferences();
  EXPECT_EQ(40, p.GetMaxResults());
  EXPECT_FALSE(p.IsOfflineSearch());
  EXPECT_TRUE(p.GetAuxiliaryFlag());
  p.SetMaxResults(7);
  p.SetOfflineSearch(true);
  p.SetAuxiliaryFlag(false);
  // Read through a second GetPreferences call: the values set through p have to show here, so the
  // call must hand out the object's own preferences and not a fresh set.
  EXPECT_EQ(7, guided.GetPreferences().GetMaxResults());
  EXPECT_TRUE(guided.GetPreferences().IsOfflineSearch());
  EXPECT_FALSE(guided.GetPreferences().GetAuxiliaryFlag());
  // The interfaces' transfer counters are the geocoding service's.
  EXPECT_EQ(static_cast<tq7Api::ITransferStatistics*>(client().GetGeocodingService()), guided.GetTransferStatistics());
  EXPECT_EQ(0, guided.CancelGuidedSearch());
}

TEST_F(SearchApiTest, AnAddressStepRefusesAFilledResultPointer) {
  // Made-up addresses that must not be followed: the step may look at the pointer's value only,
  // and the log prints it in hex without a prefix.
  tq7Api::IAdminAreaList* countries = reinterpret_cast<tq7Api::IAdminAreaList*>(uintptr_t(0x1234));
  const size_t before = log().lines.size();
  EXPECT_EQ(-15, api->SearchCountry(&countries, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, LogSince(before,
                        "CAPISearchImpl::SearchCountry - the provided list for search result has to be NULL! "
                        "(instead of:1234)"));
  tq7Api::ILandmarkList* list = reinterpret_cast<tq7Api::ILandmarkList*>(uintptr_t(0xabc0));
  EXPECT_EQ(-15, api->SearchStreet(&list, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, LogSince(before, "CAPISearchImpl::SearchStreet - the provided list for search result has to be NULL! "
                                "(instead of:abc0)"));
  // Without search preferences the step cannot be set up.
  tq7Api::ILandmarkList* empty = nullptr;
  // The null result pointer passes the first check, and the absent preferences then give the same
  // -15; the log line tells which check refused.
  EXPECT_EQ(-15, api->SearchCity(&empty, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(1, LogSince(before, "CAPISearchImpl::SearchCity - initializing generic guided search variables failed!"));
}

// A country, by name or code, is needed in both forms. With a list made by the search a street or
// a city is enough beside it; with the caller's own list both are needed, so country and street
// pass in the first form and fail in the second.
TEST_F(SearchApiTest, AnAddressMustNameACountryAndEnoughOfThePlace) {
  enum { kStreet = 5, kCity = 9, kCountryName = 13, kCountryCode = 14 };
  const struct {
    std::vector<int> fields;
    bool callersList;
    bool accepted;
  } cases[] = {
      {{kCountryName, kStreet}, false, true},         {{kCountryName, kStreet}, true, false},
      {{kCountryCode, kCity}, false, true},           {{kCountryCode, kCity, kStreet}, true, true},
      {{kCity, kStreet}, false, false},               {{kCountryCode}, false, false},
      {{kCountryName, kCity, kStreet}, true, true},
  };
  for (const auto& c : cases) {
    CJSRLandmark holder;
    tq7Api::IAddressInfo& address = holder.GetAddressInfo();
    for (int f : c.fields) address.SetField(uint32(f), tq7ApiImpl::TStringImpl("x"));
    tq7Api::ILandmarkList* created = nullptr;
    // The cast picks the overload that takes the caller's list. The list itself is null, yet the
    // accepted rows still reach -14, so the address is judged without it.
    const int32 result = c.callersList ? api->SearchAddress(static_cast<tq7Api::ILandmarkList*>(nullptr), nullptr,
                                                            &address, nullptr, nullptr, 1)
                                       : api->SearchAddress(&created, nullptr, &address, nullptr, nullptr, 1);
    // An accepted address goes on to the preferences, which need the
    // services manager's factory: -14.
    EXPECT_EQ(c.accepted ? -14 : -15, result) << c.fields.size() << " fields, caller's list " << c.callersList;
  }
  EXPECT_EQ(-15, api->SearchAddress(static_cast<tq7Api::ILandmarkList**>(nullptr), nullptr, nullptr, nullptr, nullptr,
                                    1));
  EXPECT_EQ(-15, api->SearchInArea(static_cast<tq7Api::ILandmarkList*>(nullptr), nullptr, nullptr, nullptr, nullptr,
                                   1));
  // The route search answers its null arguments with -1, where the address and area searches above
  // answer -15.
  EXPECT_EQ(-1, api->SearchAlongRoute(static_cast<tq7Api::ILandmarkList*>(nullptr), nullptr, nullptr, nullptr,
                                      nullptr, 1));
}

}  // namespace
}  // namespace search_api_test
