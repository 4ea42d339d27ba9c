// Online marker overlays over the real engine start: the overlay client
// answers its list from the cache file in the online data folder, the
// collections make one online manager per listed overlay, the manager loads
// the overlay's init file and takes the entries of a newer list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ApiImpl/product_root.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Platform/Startup/StaticData.h"
#include "support/overlay_list_body.h"

namespace {

using wayline_test::OverlayListEntry;

std::string Narrow(const tq7PWString& w) {
  tq7PAString a(w);
  return a.GetString() ? a.GetString() : "";
}

class OnlineOverlayTest : public apiimpl_test::StartedProduct {
 protected:
  void SetUp() override {
    StartedProduct::SetUp();
    ASSERT_NE(nullptr, CStaticData::GetEngine());
    client = CStaticData::GetEngine()->GetOverlaysOffboard();
    ASSERT_NE(nullptr, client);
    folder = Narrow(CStaticData::GetSceneMgr()->GetOnlineDataStorage().GetPath());
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
  }
  TSharedPath Path(const std::string& name) { return TSharedPath(new tq7PWString((folder + name).c_str())); }
  void WriteList(const std::string& name, const std::string& body) {
    ASSERT_TRUE(wayline_test::WriteOverlayListFile(Path(name), body));
  }
  void WriteInit(uint16 id, uint32 version) {
    OverlayInitFileWriter w(id, Path("overlay." + std::to_string(id) + ".info"));
    ASSERT_TRUE(w.Begin());
    ASSERT_TRUE(w.AddDescriptionText(1, tq7PAString("eng"), tq7PAString("Fuel station")));
    w.SetVersion(version);
    ASSERT_TRUE(w.Finish());
  }
  CMarkerOverlayRegistry* Registry() { return CMarkerOverlayRegistry::Get(); }

  OverlaysOffboard* client = nullptr;
  std::string folder;
};

TEST_F(OnlineOverlayTest, ListedOverlaysGetOneOnlineManagerAcrossCollections) {
  // Without a list nothing is found: the overlay cannot be added and leaves
  // no trace.
  OverlaysOffboard::OverlayInfo bare;
  bare.id = 7;
  CMarkerOverlayInfo unlisted(bare);
  CMarkerOverlayCollectionBase a, b;
  EXPECT_EQ(-14, a.AddOnlineOverlay(&unlisted));
  EXPECT_EQ(0, a.GetOverlayCount());
  EXPECT_EQ(0u, Registry()->GetCount());
  EXPECT_FALSE(client->GetOverlaysList()) << "no cache file yet";

  WriteList("overlay.list", OverlayListEntry(7, "Fuel", 2) + OverlayListEntry(9, "Parking", 1));
  EXPECT_EQ(0, client->FindOverlayInfo(7, &bare)) << "the cache file is only read for the list";
  OverlaysOffboard::TSharedOverlaysList list = client->GetOverlaysList();
  ASSERT_TRUE(list);
  ASSERT_EQ(2u, list->size());
  EXPECT_EQ(list, client->GetOverlaysList()) << "kept, not read again";
  EXPECT_EQ(1, client->FindOverlayInfo(9, &bare));
  EXPECT_EQ(9, bare.id);
  EXPECT_EQ(1u, bare.initVersion);
  EXPECT_EQ(0, client->FindOverlayInfo(8, &bare));

  // Through the public collection.
  tq7Api::IMarkerOverlayCollection& shown = a;
  ASSERT_EQ(0, shown.AddOnlineOverlay(&(*list)[0]));
  EXPECT_EQ(-5, shown.AddOnlineOverlay(&(*list)[0])) << "an overlay of that id is shown already";
  EXPECT_EQ(1, shown.GetOverlayCount());
  EXPECT_EQ(-11, shown.RequestTilesForInstalledCountries(7, nullptr)) << "no installed map, no country";
  EXPECT_EQ(-11, shown.RequestTilesForCountries(8, nullptr, nullptr));
  ASSERT_EQ(0, b.AddOnlineOverlay(&unlisted)) << "any information of a listed id";
  ASSERT_EQ(1u, Registry()->GetCount());
  EXPECT_EQ(2u, Registry()->GetEntry(0)->m_References);
  EXPECT_EQ(7u, Registry()->GetEntry(0)->m_Key);
  CMarkerOverlayManagerPtr manager = a.GetManagerAt(0);
  ASSERT_EQ(manager, b.GetManagerAt(0));
  auto* online = dynamic_cast<COnlineMarkerOverlayManager*>(manager.get());
  ASSERT_NE(nullptr, online);
  EXPECT_EQ(static_cast<tq7Api::IMarkerOverlay*>(online), manager->GetOverlay()) << "its own public overlay";
  EXPECT_EQ(&online->GetInfoObject(), a.GetOverlayInfoById(7));
  EXPECT_EQ(2u, online->GetInfoObject().GetOverlayInfo().initVersion);
  EXPECT_EQ(30000u, manager->GetTimerInterval());
  // The quadtree follows the listed levels.
  ASSERT_TRUE(manager->EnsureQuadtree());
  EXPECT_EQ(3u, manager->GetDefinition()->m_MinLevel);
  EXPECT_EQ(6u, manager->GetDefinition()->m_MaxLevel);
  // Markers are never asked through the public query of an online overlay.
  TOverlayItemList items;
  TOverlayIconList icons;
  COverlayQuadtreeTilePtr tile = manager->GetTileById(manager->GetDefinition()->GetTileId(0, 0, 3));
  ASSERT_TRUE(tile);
  EXPECT_FALSE(manager->LoadTileData(items, icons, tile.get()));
  ASSERT_EQ(1u, manager->GetRequests().size());
  manager->RequestMissingData();
  EXPECT_FALSE(manager->GetRequests().begin()->second->m_Started) << "no init data: not possible now, asked again";

  // One collection lets go, the manager runs on; the other shuts it down.
  EXPECT_EQ(0, a.RemoveOverlayById(7));
  EXPECT_FALSE(manager->IsStopping());
  EXPECT_EQ(0, b.RemoveOverlay(0));
  EXPECT_TRUE(manager->IsStopping());
  EXPECT_EQ(0u, Registry()->GetCount());
}

TEST_F(OnlineOverlayTest, TheInitFileIsLoadedAndANewerListEntryIsTaken) {
  WriteList("overlay.list", OverlayListEntry(7, "Fuel", 2));
  OverlaysOffboard::TSharedOverlaysList list = client->GetOverlaysList();
  ASSERT_TRUE(list && list->size() == 1u);
  CMarkerOverlayCollectionBase collection;
  ASSERT_EQ(0, collection.AddOnlineOverlay(&(*list)[0]));
  auto* online = dynamic_cast<COnlineMarkerOverlayManager*>(collection.GetManagerAt(0).get());
  ASSERT_NE(nullptr, online);

  // The cache files of the overlay.
  EXPECT_EQ(folder + "overlay.7.info", Narrow(*COnlineMarkerOverlayManager::GetInfoPath(7)));
  EXPECT_EQ(folder + "overlay.7.info.part", Narrow(*COnlineMarkerOverlayManager::GetInfoPartPath(7)));
  EXPECT_EQ(folder + "overlay.7.12.tile", Narrow(*COnlineMarkerOverlayManager::GetTilePath(7, 12)));
  EXPECT_EQ(folder + "overlay.7.12.tile.part", Narrow(*COnlineMarkerOverlayManager::GetTilePartPath(7, 12)));
  EXPECT_EQ(folder + "overlay.7.request.3.tile.part",
            Narrow(*COnlineMarkerOverlayManager::GetRequestTilePartPath(7, 3)));

  // No init file, offline: not loaded, and no download could start.
  EXPECT_FALSE(online->EnsureOverlayInit());
  EXPECT_FALSE(online->IsInitLoaded());
  EXPECT_FALSE(online->IsInitRequestPending());
  // A finished download: the part file becomes the init file and loads.
  WriteInit(7, 2);
  std::filesystem::rename(folder + "overlay.7.info", folder + "overlay.7.info.part");
  online->NotifyComplete(0, nullptr);
  EXPECT_TRUE(online->IsInitLoaded());
  EXPECT_TRUE(std::filesystem::exists(folder + "overlay.7.info"));
  EXPECT_FALSE(std::filesystem::exists(folder + "overlay.7.info.part"));
  ASSERT_TRUE(online->GetOverlayInit());
  EXPECT_EQ(7, online->GetOverlayInit()->GetOverlayId());
  EXPECT_EQ(2u, online->GetOverlayInit()->GetVersion());
  ASSERT_TRUE(online->GetOverlayInit()->GetDescription(1));
  EXPECT_EQ("Fuel station", Narrow(*online->GetOverlayInit()->GetDescription(1)));
  // A failed download leaves what is loaded.
  online->NotifyComplete(-15, nullptr);
  EXPECT_TRUE(online->IsInitLoaded());
  EXPECT_TRUE(online->EnsureOverlayInit());

  // A completed list request: the part file replaces the cache file and the
  // running overlay takes its newer entry; an older one changes nothing.
  WriteList("overlay.list.part", OverlayListEntry(7, "Fuel 2", 5) + OverlayListEntry(9, "Parking", 1));
  OverlaysOffboard::TSharedOverlaysList newer(new OverlaysOffboard::TOverlaysList());
  {
    OverlaysListLoaderImpl loader(Path("overlay.list.part"), TLanguageCode("eng"));
    ASSERT_TRUE(loader.Load(newer));
  }
  client->OnOverlaysListReceived(newer, 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "overlay.list.part"));
  EXPECT_EQ(newer, client->GetOverlaysList());
  EXPECT_EQ(5u, online->GetInfoObject().GetOverlayInfo().initVersion);
  EXPECT_EQ("Fuel 2", std::string(online->GetInfoObject().GetOverlayInfo().name.GetString(),
                                   online->GetInfoObject().GetOverlayInfo().name.GetDataLength()));
  OverlaysOffboard::TSharedOverlaysList older(new OverlaysOffboard::TOverlaysList());
  OverlaysOffboard::OverlayInfo old;
  old.id = 7;
  old.initVersion = 4;
  older->push_back(CMarkerOverlayInfo(old));
  Registry()->UpdateOverlayInfos(*older);
  EXPECT_EQ(5u, online->GetInfoObject().GetOverlayInfo().initVersion);
  // A failed request keeps the list.
  client->OnOverlaysListReceived(older, -15);
  EXPECT_EQ(newer, client->GetOverlaysList());
}

// On the current map service the online overlay's quadtree joins the scene
// when it is added and leaves it when it is removed.
TEST_F(OnlineOverlayTest, TheCurrentServiceAttachesItsOnlineOverlay) {
  WriteList("overlay.list", OverlayListEntry(7, "Fuel", 2));
  OverlaysOffboard::TSharedOverlaysList list = client->GetOverlaysList();
  ASSERT_TRUE(list && list->size() == 1u);
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  COverlayQuadtreesManager* overlays = scene->GetMapOverlays();
  ASSERT_NE(nullptr, overlays);
  const size_t before = overlays->GetQuadtrees().size();
  CMapServiceMarkerOverlayCollection offScreen(nullptr);
  ASSERT_EQ(0, offScreen.AddOnlineOverlay(&(*list)[0]));
  EXPECT_EQ(before, overlays->GetQuadtrees().size()) << "not the current service";
  EXPECT_FALSE(offScreen.GetManagerAt(0)->GetQuadtree());
  offScreen.AttachOverlays();
  ASSERT_EQ(before + 1, overlays->GetQuadtrees().size());
  EXPECT_EQ(offScreen.GetManagerAt(0)->GetQuadtree(), overlays->GetQuadtrees().back());
  bool flag = false;
  overlays->Culling(flag, CStaticData::GetEngine()->GetMapController());
  EXPECT_EQ(30000u, overlays->GetTimerPeriod()) << "online overlays refresh on the 30 s timer";
  offScreen.DetachOverlays();
  EXPECT_EQ(before, overlays->GetQuadtrees().size());
}

}  // namespace
