// The live traffic preferences over the started product with the Andorra
// map open: registered with the scene, defaults and clamps, the switch that
// makes or drops the open map's traffic (touching the maps only on a
// change), and the shared counters of the traffic downloads with their
// totals logged at the end.
#include <gtest/gtest.h>

#include <memory>

#include "Engine/ApiImpl/Traffic.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "product_root.h"

namespace apiimpl_test {
namespace {

class TrafficPreferencesTest : public wayline_test::ProductHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    for (const std::string& base : {phone, card}) ASSERT_TRUE(FillProductRoot(base));
    ASSERT_EQ(0, StartProduct());
    scene = Manager()->GetEngine()->GetSceneMgr();
    ASSERT_NE(nullptr, scene);
    map = WriteAndorraMap(*Manager());
    ASSERT_NE(nullptr, map);
  }
  CSceneMgr* scene = nullptr;
  CQTMapMgr* map = nullptr;
};

TEST_F(TrafficPreferencesTest, DefaultsClampsAndTheSceneSwitch) {
  ASSERT_EQ(nullptr, scene->GetTraffic());
  std::unique_ptr<CTraffic> traffic(new CTraffic());
  EXPECT_EQ(traffic.get(), scene->GetTraffic());
  tq7Api::ITrafficPreferences* prefs = traffic->GetPreferences();
  EXPECT_EQ(240, prefs->GetUpdateInterval());
  EXPECT_EQ(240, prefs->GetDataValidity());
  EXPECT_EQ(40000, prefs->GetDownloadRadius());
  EXPECT_FALSE(prefs->IsEnabled());
  EXPECT_EQ(nullptr, traffic->GetTransferStatistics());
  EXPECT_EQ(300000, traffic->GetMaxDownloadRadius());
  EXPECT_EQ(120, traffic->GetPositionRefreshInterval());

  struct Case {
    int (tq7Api::ITrafficPreferences::*set)(int);
    int (tq7Api::ITrafficPreferences::*get)();
    int value, stored;
  } cases[] = {
      {&tq7Api::ITrafficPreferences::SetUpdateInterval, &tq7Api::ITrafficPreferences::GetUpdateInterval, 100, 240},
      {&tq7Api::ITrafficPreferences::SetUpdateInterval, &tq7Api::ITrafficPreferences::GetUpdateInterval, 86401, 86400},
      {&tq7Api::ITrafficPreferences::SetUpdateInterval, &tq7Api::ITrafficPreferences::GetUpdateInterval, 600, 600},
      {&tq7Api::ITrafficPreferences::SetDataValidity, &tq7Api::ITrafficPreferences::GetDataValidity, 119, 120},
      {&tq7Api::ITrafficPreferences::SetDataValidity, &tq7Api::ITrafficPreferences::GetDataValidity, 1000, 240},
      {&tq7Api::ITrafficPreferences::SetDataValidity, &tq7Api::ITrafficPreferences::GetDataValidity, 180, 180},
      {&tq7Api::ITrafficPreferences::SetDownloadRadius, &tq7Api::ITrafficPreferences::GetDownloadRadius, 4999, 5000},
      {&tq7Api::ITrafficPreferences::SetDownloadRadius, &tq7Api::ITrafficPreferences::GetDownloadRadius, 1000000,
       300000},
      {&tq7Api::ITrafficPreferences::SetDownloadRadius, &tq7Api::ITrafficPreferences::GetDownloadRadius, -5, 5000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, (prefs->*c.set)(c.value)) << c.value;
    EXPECT_EQ(c.stored, (prefs->*c.get)()) << c.value;
  }
  // The traffic view reads the same fields.
  EXPECT_EQ(600, traffic->GetUpdateInterval());
  EXPECT_EQ(120, traffic->GetPositionRefreshInterval());

  // On: the open map gets its traffic; on again touches no map.
  ASSERT_EQ(nullptr, map->GetTrafficManager());
  EXPECT_EQ(0, traffic->SetEnabled(true));
  EXPECT_TRUE(traffic->IsEnabled());
  EXPECT_TRUE(scene->GetMultiMapMgr().IsTrafficOn());
  ASSERT_NE(nullptr, map->GetTrafficManager());
  map->DestroyTraffic();
  EXPECT_EQ(0, traffic->SetEnabled(true));
  EXPECT_EQ(nullptr, map->GetTrafficManager());
  ASSERT_TRUE(map->CreateTraffic());
  EXPECT_EQ(0, traffic->SetEnabled(false));
  EXPECT_FALSE(scene->GetMultiMapMgr().IsTrafficOn());
  EXPECT_EQ(nullptr, map->GetTrafficManager());

  traffic.reset();
  EXPECT_EQ(nullptr, scene->GetTraffic());
}

// A map opened while traffic is on gets its traffic with it; one opened
// after the switch went off gets none.
TEST_F(TrafficPreferencesTest, AMapOpenedWhileTrafficIsOnGetsItsTraffic) {
  std::unique_ptr<CTraffic> traffic(new CTraffic());
  const uint32 id = map->GetMapId();
  CQTMultiMapMgr& maps = scene->GetMultiMapMgr();
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    ASSERT_EQ(0, traffic->SetEnabled(on));
    maps.RemoveMap(id);
    map = maps.CreateMap(id);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(on, map->GetTrafficManager() != nullptr);
  }
}

TEST_F(TrafficPreferencesTest, TheDownloadCountersAreSharedAndTheirTotalsLogged) {
  std::shared_ptr<TOffboardDataTransferStatistics> held;
  {
    CTraffic traffic;
    held = traffic.GetSharedTransferStatistics();
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(held.get(), traffic.GetTransferStatistics());
    EXPECT_EQ(held, traffic.GetSharedTransferStatistics());
    held->AddSentBytes(uint32(3 * 1024 + 5));
    held->AddReceivedBytes(uint32(20 * 1024));
    EXPECT_EQ(3u, traffic.GetTransferStatistics()->GetSentKilobytes());
    EXPECT_EQ(0, log().Count("#### Traffic total"));
  }
  EXPECT_EQ(1, log().Count("#### Traffic total uploaded: 3 KB"));
  EXPECT_EQ(1, log().Count("#### Traffic total downloaded: 20 KB"));
  // The downloader's reference outlives the traffic object.
  EXPECT_EQ(20u, held->GetReceivedKilobytes());
  {
    CTraffic unasked;
  }
  EXPECT_EQ(1, log().Count("#### Traffic total uploaded"));
}

}  // namespace
}  // namespace apiimpl_test
