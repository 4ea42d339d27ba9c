// The online connection's host: the services list (each lookup of a service
// takes the next address a test gives; the last one stays; an empty one is
// none), the settings, the installed-maps list, the engine's maps and
// storage and the navigation service as the connection sees them. It
// records what the connection reports (online states, map lists, route
// replies, sent and failed routes) and accepts route blocks as a test sets.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/SatelliteSquareCache.h"

namespace wayline_test {

// The services list, settings, installed-maps list, engine and navigation
// service as the connection sees them.
class OffboardConnectionHost : public HTTPOffboard::THost {
 public:
  // Each lookup of a service takes the next address; the last one stays. An
  // empty address is none.
  bool GetServiceAddress(uint32 service, int64 mapId, tq7PAString& out) override {
    std::lock_guard<std::mutex> g(m);
    lookups.push_back({service, mapId});
    if (onLookup) onLookup(service);
    std::deque<std::string>& list = addresses[service];
    if (list.empty()) return false;
    std::string a = list.front();
    if (list.size() > 1) list.pop_front();
    if (a.empty()) return false;
    out = a.c_str();
    return true;
  }
  uint32 GetServiceAddressCount(uint32 service) override {
    std::lock_guard<std::mutex> g(m);
    return addressCount.count(service) ? addressCount[service] : 1;
  }
  uint32 GetAppVariant() override { return variant; }
  bool AllowsOnlineServices() override { return allowed; }
  void SetOnlineState(bool online) override { onlineStates.push_back(online); }
  bool ReloadMapList(tq7PStream* reply) override {
    std::string bytes(size_t(reply->GetSize()), '\0');
    if (!bytes.empty()) reply->Read(&bytes[0], uint32(bytes.size()));
    mapLists.push_back(bytes);
    reply->SeekToBegin();
    if (list) return list->Reload(false, reply);
    return reloadResult;
  }
  void ReloadClientMaps() override { ++clientReloads; }
  void OnMapInitialised(uint32 mapId) override { initialised.push_back(mapId); }
  COnlineDataStorage* GetStorage() override { return storage; }
  CQTMapLoader* GetMap(uint32 mapId) override { return mapId == openMapId ? openMap : nullptr; }
  int64 GetOnlineMapVersion(uint32) override { return onlineVersion; }
  ISatelliteSquareCache* GetSquareCache() override { return squares; }
  TOffboardDataTransferStatistics* GetStatistics() override { return &statistics; }
  bool CanOpenMap(uint32 mapId) override { return openable.count(mapId) != 0; }
  bool OnlineRouteResponseUpdated(uint32 routeId, const uint8* data, uint32 size) override {
    std::lock_guard<std::mutex> g(m);
    if (!data && size == 0) {
      routeEnds.push_back(routeId);
      return acceptEnd;
    }
    routeReply.append(reinterpret_cast<const char*>(data), size);
    ++routeBlocks;
    return acceptBlocks;
  }
  void OnOnlineRouteRequestSent(uint32 routeId, uint32 mapId) override {
    std::lock_guard<std::mutex> g(m);
    routesSent.push_back({routeId, mapId});
  }
  void OnOnlineRouteFailed(uint32 routeId, int32 code) override {
    std::lock_guard<std::mutex> g(m);
    routeFailures.push_back({routeId, code});
  }

  std::mutex m;
  std::map<uint32, std::deque<std::string>> addresses;
  std::map<uint32, uint32> addressCount;
  std::vector<std::pair<uint32, int64>> lookups;
  std::function<void(uint32)> onLookup;
  uint32 variant = 48;
  bool allowed = true;
  bool reloadResult = true;
  std::vector<bool> onlineStates;
  std::vector<std::string> mapLists;
  CInstalledMapsList* list = nullptr;  // a real list reloads from the reply
  int clientReloads = 0;
  std::vector<uint32> initialised;
  COnlineDataStorage* storage = nullptr;
  CQTMapLoader* openMap = nullptr;
  uint32 openMapId = 0;
  int64 onlineVersion = -1;
  ISatelliteSquareCache* squares = nullptr;
  TOffboardDataTransferStatistics statistics;
  std::map<uint32, bool> openable;
  bool acceptBlocks = true;
  bool acceptEnd = true;
  std::string routeReply;
  int routeBlocks = 0;
  std::vector<uint32> routeEnds;
  std::vector<std::pair<uint32, uint32>> routesSent;
  std::vector<std::pair<uint32, int32>> routeFailures;
};

}  // namespace wayline_test
