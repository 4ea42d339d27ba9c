// The search interfaces as the started product hands them out over the
// written Andorra map: one search object behind the three of them, bound to
// the client's search service and landmark store manager.
#include <gtest/gtest.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/Geocoding/APISearchImpl.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Periphery/ApiString.h"
#include "ApiImpl/product_root.h"

namespace search_product_test {
namespace {

class SearchProductTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    ASSERT_TRUE(apiimpl_test::FillProductRoot(phone));
    ASSERT_TRUE(apiimpl_test::FillProductRoot(card));
  }
};

TEST_F(SearchProductTest, TheThreeSearchInterfacesAreTheClientsSearchObject) {
  ASSERT_EQ(0, StartProduct());
  tq7Api::CServicesManager* m = Manager();
  ASSERT_NE(nullptr, m);
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*m));
  tq7Api::ISearchService* search = nullptr;
  tq7Api::IAddressSearchService* address = nullptr;
  tq7Api::IGuidedAddressSearch* guided = nullptr;
  ASSERT_EQ(0, m->Produce(search));
  ASSERT_EQ(0, m->Produce(address));
  ASSERT_EQ(0, m->Produce(guided));
  CJSRClient* client = m->GetJSRServer()->GetClient();
  CGeocodingService* service = client->GetGeocodingService();
  ASSERT_NE(nullptr, service);
  CAPISearchImpl* api = service->GetSearchApi();
  EXPECT_EQ(static_cast<tq7Api::ISearchService*>(api), search);
  EXPECT_EQ(static_cast<tq7Api::IAddressSearchService*>(api), address);
  EXPECT_EQ(static_cast<tq7Api::IGuidedAddressSearch*>(api), guided);
  EXPECT_EQ(&client->GetLandmarkStoreMgr(), service->GetLandmarkStoreMgr());
  EXPECT_EQ(static_cast<tq7Api::ITransferStatistics*>(service), search->GetTransferStatistics());

  // A country result made through the public interface refines from the
  // broadest level.
  tq7ApiImpl::TStringImpl code("AND");
  tq7Api::ILandmark* andorra = guided->CreateCountryLandmark(&code);
  ASSERT_NE(nullptr, andorra);
  EXPECT_EQ(tq7Api::IGuidedAddressSearch::eLevel1, guided->GetMatchLevel(andorra));
  EXPECT_EQ(0, andorra->GetAddressInfo().GetField(14).Compare("AND"));
  delete andorra;

  tq7Api::ILandmarkList* notNull = reinterpret_cast<tq7Api::ILandmarkList*>(uintptr_t(0x40));
  EXPECT_EQ(-15, address->SearchCity(&notNull, nullptr, nullptr, nullptr, nullptr));
  search->CancelSearches();
  EXPECT_EQ(0, guided->CancelGuidedSearch());
}

}  // namespace
}  // namespace search_product_test
