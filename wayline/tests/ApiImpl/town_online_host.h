// The test town served online through the product start: a world map whose
// one land round the town is the town's country, the loopback map service
// with the town in its map list, its map file and its tiles (each tile
// request answered with the records of the tiles it asks for), and the
// helpers of the map area downloads.
#pragma once
#include <MapDownloaderApi.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/ApiImpl/MapDownloaderService.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "MapWriter.h"
#include "product_root.h"
#include "support/area_list.h"
#include "support/online_server.h"
#include "support/services_list_reply.h"
#include "support/wire_fields.h"
#include "support/wwm_writer.h"

namespace apiimpl_test {

using tq7ApiImpl::CMapDownloaderServiceImpl;
using tq7ApiImpl::TRectangleGeographicArea;
using wayline_test::OnlineServer;
using wayline_test::ProgressRecorder;
using wayline_test::ServerRequest;


// The town's country, as the world map and the map list give it.
inline uint8_t TownCountry() { return uint8_t(CountryIndexFromIso3("DEU")); }

// A world map whose one land, of the town's country, lies round the town
// (the same at the three levels).
inline std::vector<uint8_t> TownWorld() {
  wwm_test::Writer w;
  const int64_t sides[3] = {4500000, 18000000, 36000000};
  const uint32_t columns[3] = {8, 2, 1};
  const int32_t ring[4][2] = {{990000, 4890000}, {1120000, 4890000}, {1120000, 5020000}, {990000, 5020000}};
  for (int level = 0; level < 3; ++level) {
    const int64_t side = sides[level];
    const uint32_t square =
        uint32_t((int64_t(ring[0][1]) + 9000000) / side) * columns[level] + uint32_t((ring[0][0] + 18000000) / side);
    const int64_t x0 = -18000000 + int64_t(square % columns[level]) * side;
    const int64_t y0 = -9000000 + int64_t(square / columns[level]) * side;
    wwm_test::Area a;
    a.cls = TownCountry();
    for (const auto& p : ring) a.stored.push_back({int32_t(p[0] - x0), int32_t(p[1] - y0)});
    a.count = uint32_t(a.stored.size() + 1);
    w.blocks[wwm_test::Writer::kLands][level][square] = wwm_test::AreaRecord(a);
  }
  return w.Build();
}

inline std::string Utf8(const tq7Api::IString& s) { return tq7PAString(s.GetBuffer()).GetString(); }

// The areas of a download, held by the caller.
using wayline_test::AreaList;

// The tile ids a tile request asked for (field 3, packed).
inline std::vector<uint32> Asked(const ServerRequest& r) {
  std::vector<uint32> out;
  for (const wayline_test::Field& f : wayline_test::Fields(r.body)) {
    if (f.tag != 0x1A) continue;
    size_t i = 0;
    uint64 v;
    while (i < f.bytes.size() && wayline_test::ReadVarint(f.bytes, i, v)) out.push_back(uint32(v));
  }
  return out;
}

class TownOnlineHost : public wayline_test::ProductHost {
 protected:
  // The area of the download: round the town's streets, away from tile
  // edges (map units).
  static constexpr int32 kWest = 1066000, kEast = 1071300, kSouth = 4927900, kNorth = 4931700;

  // Over a started ProductHost: the product over the town's world, the
  // loopback server, a downloader and a file-names list.
  void StartTown() {
    for (const std::string& base : {phone, card}) {
      ASSERT_TRUE(FillProductRoot(base));
      // The world of the town: its country as the one land.
      wayline_test::WriteFile(base + "Data/Res/WWM.mmd", TownWorld());
      BeforeProduct(base);
    }
    ASSERT_EQ(0, StartProduct());
    m = Manager();
    ASSERT_NE(nullptr, m);
    engine = m->GetEngine();
    ASSERT_NE(nullptr, engine);
    server.reset(new OnlineServer());
    ASSERT_NE(0, server->Port());
    ASSERT_EQ(0, m->Produce(downloader));
    ASSERT_NE(nullptr, downloader);
    ASSERT_EQ(0, m->Produce(files));
  }
  // A map view made by the engine's client and attached to the context, the
  // resource files its frames read there (those a fixture did not write);
  // null, with a failure added, when it cannot be had.
  CMapService* AttachedView(tq7Api::IOpenGLContext* context, tq7Api::IMapServiceListener* listener = nullptr) {
    for (const std::string& base : {phone, card})
      for (const char* f : {"atm_128.stx", "Fonts.chf", "Font.sys"})
        if (access((base + "Data/Res/" + f).c_str(), F_OK) != 0) wayline_test::MakeFile(base + "Data/Res/" + f);
    CJSRServer* host = engine->GetJSRServer();
    CMapService* view = host && host->GetClient() ? host->GetClient()->CreateMapService(listener) : nullptr;
    if (!view || view->AttachRenderingArea(context, 0) != 0) {
      ADD_FAILURE() << "no map view";
      if (view) view->Release();
      return nullptr;
    }
    return view;
  }
  // What a fixture adds to a root (phone or card) before the product starts.
  virtual void BeforeProduct(const std::string& base) { (void)base; }
  void StopTown() {
    if (m) {
      m->Release(downloader);
      m->Release(files);
      if (engine) engine->GetCommonSettings().SetAllowConnection(false);
    }
    Release();
    server.reset();
  }
  CSceneMgr& scene() { return *engine->GetSceneMgr(); }
  CMapDownloaderServiceImpl& impl() { return *static_cast<CMapDownloaderServiceImpl*>(downloader); }

  // The town's tile records by id (empty tiles are left for the service to
  // leave out).
  std::map<uint32, std::string> Records() const {
    std::map<uint32, std::string> out;
    for (const mapwriter::TownTile& t : town.tiles) {
      if (t.empty) continue;
      const mapwriter::Bytes& z = town.zoneFiles.at(t.zone);
      out[t.id] = std::string(z.begin() + t.fileOffset, z.begin() + t.fileOffset + t.size);
    }
    return out;
  }
  // The tile service's reply: the records of the asked tiles.
  std::string TilesReply(const std::string& more = "") const {
    std::string tiles;
    for (const auto& r : Records()) {
      if (!tiles.empty()) tiles += ", ";
      tiles += "\"" + std::to_string(r.first) + "\": \"" + wayline_test::Hex(r.second) + "\"";
    }
    return "{\"status\": 200, \"tiles\": {" + tiles + "}" + (more.empty() ? "" : ", " + more) + "}";
  }
  // The engine online against the loopback server, which serves the town
  // (map list, map file, tiles); the server then forgets the requests.
  void GoOnline(const std::string& tileReplies = "") {
    const std::string list = wayline_test::Record(1, server->Base());
    ASSERT_TRUE(server->Script("/services_list", "[" + OnlineServer::Reply(200, list) + "]"));
    const std::string maps = server->MapsList("[{\"id\": " + std::to_string(town.options.mapId) +
                                              ", \"version\": " + std::to_string(town.options.version) +
                                              ", \"kind\": 4, \"name\": \"Town\", \"countries\": [[" +
                                              std::to_string(unsigned(TownCountry())) + ", 0]]}]");
    ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, maps) + "]"));
    const std::string mapFile(town.mapFile.begin(), town.mapFile.end());
    ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, mapFile, "\"split\": 4096") + "]"));
    ASSERT_TRUE(server->Script("/tilemap_terra6", "[" + (tileReplies.empty() ? TilesReply() : tileReplies) + "]"));
    engine->GetCommonSettings().SetServicesDirectory(server->Base().c_str());
    engine->GetCommonSettings().SetAllowConnection(true);
    ASSERT_TRUE(TickUntil([&] { return engine->IsOffboardConnected(); }));
    ASSERT_EQ(1u, scene().GetOnlineDataMode());
    CInstalledMapsList* installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    ASSERT_NE(-1, installed->FindMapIndex(town.options.mapId));
    ASSERT_EQ(-1, installed->GetMaxFileNumber(town.options.mapId, true)) << "no map file on the device yet";
    server->Clear();
  }
  void AddTownArea(AreaList& areas) const {
    areas.Push(kNorth / 100000.0, kWest / 100000.0, kSouth / 100000.0, kEast / 100000.0);
  }
  // Every tile of the town's map meeting the area, at every level: tile
  // sides halve from the map's square at level 0.
  std::set<uint32> AreaTiles() const {
    std::set<uint32> out;
    for (uint32 level = 0; level <= town.base.levels; ++level) {
      const int32 side = mapwriter::Town::kSide >> level;
      for (uint32 c = 0; c < (1u << level); ++c)
        for (uint32 r = 0; r < (1u << level); ++r) {
          const int32 x0 = town.west + int32(c) * side, y0 = mapwriter::Town::kSouth + int32(r) * side;
          if (x0 < kEast && x0 + side > kWest && y0 < kNorth && y0 + side > kSouth) out.insert(TQ7MakeTileId(c, r, level));
        }
    }
    return out;
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> out;
    for (int i = 0; i < files->Count(); ++i) out.push_back(Utf8(*files->GetAt(i)));
    return out;
  }
  std::string OnlineFolder() { return tq7PAString(scene().GetMapScene().GetOnlineDataFolder()).GetString(); }
  bool Done() {
    return TickUntil([&] { return listener.Count("NotifyComplete") == 1; });
  }

  mapwriter::Town town;
  tq7Api::CServicesManager* m = nullptr;
  CEngine* engine = nullptr;
  std::unique_ptr<OnlineServer> server;
  tq7Api::IMapDownloaderService* downloader = nullptr;
  tq7Api::IList<tq7Api::IString>* files = nullptr;
  ProgressRecorder listener;
};

// The town host started before each test and stopped after it.
class StartedTownHost : public TownOnlineHost {
 protected:
  void SetUp() override {
    ProductHost::SetUp();
    StartTown();
  }
  void TearDown() override {
    StopTown();
    ProductHost::TearDown();
  }
};

}  // namespace apiimpl_test
