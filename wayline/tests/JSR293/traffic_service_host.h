// A host of the real engine that goes online through the services directory
// on the scripted loopback server: the list names "<base>/tr" for the
// traffic, map and route services, and the traffic service's texts and
// tiles replies are scripted there.
#pragma once
#include <curl/curl.h>
#include <map>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/ApiImpl/Traffic.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/MapFormat.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "andorra_host.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/traffic_writer.h"

namespace jsr_test {

// A texts table: uint32 count, then per text its uint16 code, length byte
// and characters.
inline std::string TrafficTexts(const std::vector<std::pair<uint16, std::string>>& texts) {
  std::string out = traffic_test::U32(uint32(texts.size()));
  for (const auto& t : texts) out += traffic_test::U16(t.first) + char(t.second.size()) + t.second;
  return out;
}

// The fixed part of a tiles request: flags, map, ranges and the entries'
// count and first key.
struct TilesRequest {
  uint16 flags = 0;
  uint32 mapId = 0, fileNumber = 0;
  recti range;
  uint32 count = 0;
  uint32 firstKey = 0;
  std::string rest;  // the bytes after the count (entries, countries, grid rectangle)
};

inline uint32 Le32(const std::string& s, size_t at) {
  return uint32(uint8(s[at])) | uint32(uint8(s[at + 1])) << 8 | uint32(uint8(s[at + 2])) << 16 |
         uint32(uint8(s[at + 3])) << 24;
}

inline bool ParseTilesRequest(const std::string& body, TilesRequest& out) {
  if (body.size() < 20) return false;
  out.flags = uint16(uint8(body[6]) | uint8(body[7]) << 8);
  out.mapId = Le32(body, 8);
  out.fileNumber = Le32(body, 12);
  size_t at = 16;
  if (out.flags & 0x08) {
    if (body.size() < at + 20) return false;
    out.range = recti(int32(Le32(body, at)), int32(Le32(body, at + 4)), int32(Le32(body, at + 8)),
                      int32(Le32(body, at + 12)));
    at += 16;
  }
  out.count = Le32(body, at);
  at += 4;
  if (out.count && body.size() >= at + 4) out.firstKey = Le32(body, at);
  out.rest = body.substr(at);
  return true;
}

template <class Host>
class TrafficServiceHost : public Host {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
  void SetUp() override {
    Host::SetUp();
    if (this->HasFatalFailure()) return;
    online.reset(new wayline_test::OnlineServer());
    ASSERT_NE(0, online->Port());
    base = online->Base() + "/tr";
    const std::string list =
        wayline_test::Record(5, base) + wayline_test::Record(1, base) + wayline_test::Record(7, base);
    ASSERT_TRUE(online->Script("/services_list", "[" + wayline_test::OnlineServer::Reply(200, list) + "]"));
    CCommonSettingsImpl& settings = this->engine->GetCommonSettings();
    settings.SetServicesDirectory(online->Base().c_str());
    // The list is loaded with the online services held back: the engine
    // goes online only when a test connects.
    settings.SetAllowOffboardServices(false);
    settings.SetAllowConnection(true);
    ASSERT_TRUE(this->TickUntil([&] { return settings.GetServicesList().IsLoaded(); }, 5000));
    online->Clear();
  }
  void TearDown() override {
    ownPreferences.reset();
    if (this->engine) this->scene().GetMultiMapMgr().SetTraffic(false);
    if (this->engine) this->engine->GetCommonSettings().SetAllowConnection(false);
    Host::TearDown();
    online.reset();
  }
  // The traffic preferences the traffic managers read: the scene's traffic
  // feature, made for the scene when the engine has none yet.
  CTraffic& Preferences() {
    if (CTraffic* held = this->scene().GetTraffic()) return *held;
    ownPreferences.reset(new CTraffic(&this->scene()));
    return *ownPreferences;
  }
  // The engine connected to the server (whose maps list names the written
  // map and a map elsewhere) and the Andorra map open.
  void Connect() {
    const std::string maps = online->MapsList("[" + this->WrittenMapListEntry() +
                                              ", {\"id\": 99, \"version\": 1, \"name\": \"Elsewhere\"}]");
    ASSERT_TRUE(online->Script("/tr/listmap_terra6", "[" + wayline_test::OnlineServer::Reply(200, maps) + "]"));
    this->engine->GetCommonSettings().SetAllowOffboardServices(true);
    ASSERT_TRUE(this->TickUntil([&] { return this->engine->IsOffboardConnected(); }, 5000));
    online->Clear();
    // the connection may have reopened the map
    this->map = this->scene().GetMultiMapMgr().GetMap(this->kMapId);
    if (!this->map) this->map = this->scene().GetMultiMapMgr().CreateMap(this->kMapId);
    ASSERT_NE(nullptr, this->map);
  }
  // The requests the server had for traffic tiles and routing data.
  std::vector<wayline_test::ServerRequest> TrafficRequests() {
    std::vector<wayline_test::ServerRequest> out;
    for (const wayline_test::ServerRequest& r : online->Requests())
      if (r.path.find("/rawtraffic") != std::string::npos) out.push_back(r);
    return out;
  }
  // The English texts reply scripted for the manager's first request.
  void ScriptEnglishTexts(const std::vector<std::pair<uint16, std::string>>& texts) {
    TLanguageCode english;
    english.language = TLanguageCode::Letters("eng");
    const uint32 code[4] = {english.language, 0, 0, 0};
    ASSERT_TRUE(online->Script(
        "/tr/rawtraffic",
        "[" + wayline_test::OnlineServer::Reply(200, traffic_test::TranslationReply(code, TrafficTexts(texts))) +
            "]"));
  }
  // The manager's downloader asks the server for tiles; true once the
  // reply (scripted before) has been taken in.
  bool DownloadTiles(CTrafficManager* traffic, const std::vector<uint32>& keys) {
    CTrafficDownloader::TReqTilesLits tiles;
    for (uint32 k : keys) tiles.push_back({k, 0, 0});
    size_t session = 0;
    if (!traffic->GetDownloader().RequestTiles(this->kMapId, traffic->GetMapFileNumber(), tiles, nullptr, nullptr, false,
                                               nullptr, 0, traffic->GetListener(), &session))
      return false;
    return this->TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000);
  }

  // count consecutive path links from the middle of the route on detailed
  // map tiles: their indexes, travel order.
  std::vector<uint32> Stretch(const CPathLinkArray& links, uint32 count) {
    std::vector<uint32> out;
    for (uint32 i = links.size() / 2; i > 0 && out.size() < count; --i) {
      if (TQ7TileLevel(uint32(links[i].m_nTileID)) == this->map->GetDepth() && links[i].m_nLinkOffset >= 0)
        out.push_back(i);
      else
        out.clear();
    }
    return out;
  }

  // The stretch's links served by the traffic service as one event (closure)
  // or one slow flow per tile, the reply written in pieces of split bytes.
  void Serve(CTrafficManager* traffic, const CPathLinkArray& links, const std::vector<uint32>& stretch, bool flow,
             uint8 current, int split) {
    std::map<uint32, std::vector<traffic_test::TileLink>> byTile;
    for (uint32 i : stretch)
      byTile[uint32(links[i].m_nTileID)].push_back(
          {uint32(links[i].m_nLinkOffset), (links[i].m_nLinkFlags & ePathLinkAgainst) != 0});
    std::vector<traffic_test::TileRecord> records;
    std::vector<uint32> keys;
    uint32 id = 500;
    for (const auto& t : byTile) {
      const std::string payload =
          flow ? traffic_test::FlowsSection({{id++, 50, current, t.second}})
               : traffic_test::EventsSection({{id++, 0x00, 5, 401, 50, current, t.second}});
      // events (or flows) with their changed flag
      records.push_back({t.first, uint8(flow ? 0x02 | 0x08 : 0x01 | 0x04), payload});
      keys.push_back(t.first);
    }
    ASSERT_TRUE(online->Script("/tr/rawtraffic",
                               "[" +
                                   wayline_test::OnlineServer::Reply(200, traffic_test::TilesReply(300, records),
                                                                     "\"split\": " + std::to_string(split)) +
                                   "]"));
    ASSERT_TRUE(DownloadTiles(traffic, keys));
    ASSERT_EQ(1, online->WaitRequests(1));
    traffic->ClearRoutingData();
  }

  std::unique_ptr<wayline_test::OnlineServer> online;
  std::unique_ptr<CTraffic> ownPreferences;
  std::string base;
};

}  // namespace jsr_test
