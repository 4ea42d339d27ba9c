// Traffic served by the loopback online server to the engine started through
// the common UI: the services directory names the server for the traffic
// services, the device is on Wi-Fi and connected, the map's traffic is on
// over the whole map, and a closure over consecutive links of a route is
// served as the traffic tiles reply and taken in by the traffic manager.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiOwnedServices.h"
#include "Platform/Internet/DownloadManager.h"
#include "Platform/Startup/StaticData.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/traffic_writer.h"

namespace wayline_test {

class LoopbackTraffic {
 public:
  typedef std::function<bool(const std::function<bool()>&)> TTicker;

  // The server named for the traffic services; the engine connected through
  // the controller's network provider; ticks until the directory arrived.
  void Connect(CEngine* engine, const TTicker& tickFor) {
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
    const std::string base = server->Base() + "/tr";
    const std::string list = Record(5, base) + Record(1, base) + Record(7, base);
    ASSERT_TRUE(server->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    CCommonSettingsImpl& settings = engine->GetCommonSettings();
    settings.SetServicesDirectory(server->Base().c_str());
    ASSERT_NO_FATAL_FAILURE(DeviceOnWifi());
    settings.SetAllowOffboardServices(false);
    settings.SetAllowConnection(true);
    ASSERT_TRUE(tickFor([&] { return settings.GetServicesList().IsLoaded(); }));
    server->Clear();
  }
  // The device on Wi-Fi, as the controller's network provider hears it;
  // the engine goes online only when a test lets it connect.
  static void DeviceOnWifi() {
    tq7Platform::GetDownloadManager()->SetNetworkMode(tq7PDownloadManager::kModeUnrestricted);
    tq7CommonUi::CTQ7CommonUiOwnedServices* owned =
        tq7CommonUi::CTQ7CommonUiOwnedServices::Of(CNavInstructionsRenderer::GetInstance());
    ASSERT_NE(nullptr, owned);
    ASSERT_TRUE(owned->GetNetworkProvider()->Initialize());
    owned->GetNetworkProvider()->OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eWifi,
                                                           tq7Api::INetworkListener::eNoProxy, nullptr, 0);
  }
  // Traffic off and the engine offline again.
  static void Disconnect(CEngine* engine) {
    if (CStaticData::GetSceneMgr()) CStaticData::GetSceneMgr()->GetMultiMapMgr().SetTraffic(false);
    if (engine) engine->GetCommonSettings().SetAllowConnection(false);
  }
  // Traffic on over the whole map (its texts are not asked for: the
  // engine stays off its online services).
  static CTrafficManager* On(CQTMapMgr* map) {
    CStaticData::GetSceneMgr()->GetMultiMapMgr().SetTraffic(true);
    CTrafficManager* traffic = map->GetTrafficManager();
    EXPECT_NE(nullptr, traffic);
    if (!traffic) return nullptr;
    const recti all(0, 0, 1 << 20, 1 << 20);
    traffic->SetRoutingAreaRanges(true, all, all, all);
    traffic->SetRoutingAreaRanges(false, all, all, all);
    return traffic;
  }
  // A closure (kind 1) over count consecutive links of the route's middle
  // on its detailed tiles, served as the traffic tiles reply and taken in;
  // the closed links' indices in *closed.
  void ServeClosure(CQTMapMgr* map, CTrafficManager* traffic, const CPathLinkArray& links, uint32 count,
                    const TTicker& tickFor, std::vector<uint32>* closed = nullptr) {
    std::vector<uint32> stretch;
    for (uint32 i = links.size() / 2; i > 0 && stretch.size() < count; --i) {
      if (TQ7TileLevel(uint32(links[i].m_nTileID)) == map->GetDepth() && links[i].m_nLinkOffset >= 0)
        stretch.push_back(i);
      else
        stretch.clear();
    }
    ASSERT_EQ(count, stretch.size());
    if (closed) *closed = stretch;
    std::map<uint32, std::vector<traffic_test::TileLink>> byTile;
    for (uint32 i : stretch)
      byTile[uint32(links[i].m_nTileID)].push_back(
          {uint32(links[i].m_nLinkOffset), (links[i].m_nLinkFlags & ePathLinkAgainst) != 0});
    std::vector<traffic_test::TileRecord> records;
    CTrafficDownloader::TReqTilesLits tiles;
    uint32 id = 500;
    for (const auto& t : byTile) {
      records.push_back({t.first, uint8(0x01 | 0x04),
                         traffic_test::EventsSection({{id++, 0x00, 1, 401, 50, 0, t.second}})});
      tiles.push_back({t.first, 0, 0});
    }
    ASSERT_TRUE(server->Script(
        "/tr/rawtraffic",
        "[" + OnlineServer::Reply(200, traffic_test::TilesReply(300, records), "\"split\": 3") + "]"));
    size_t session = 0;
    ASSERT_TRUE(traffic->GetDownloader().RequestTiles(map->GetMapId(), traffic->GetMapFileNumber(), tiles, nullptr,
                                                      nullptr, false, nullptr, 0, traffic->GetListener(), &session));
    ASSERT_TRUE(tickFor([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }));
    ASSERT_EQ(1, server->WaitRequests(1));
    traffic->ClearRoutingData();
  }

  std::unique_ptr<OnlineServer> server;
};

}  // namespace wayline_test
