// A map view over the town while the engine is online and the town's tiles
// are only on the loopback map service: the view's frames ask the service
// for the tiles they see, each once, and draw them once they are stored.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "support/sized_gl_context.h"
#include "town_online_host.h"

namespace apiimpl_test {
namespace {

class OnlineMapViewTest : public StartedTownHost {
 protected:
  // Every tile id asked of the tile service, with the number of times.
  std::map<uint32, int> AskedTiles() {
    std::map<uint32, int> out;
    for (const ServerRequest& r : server->Requests())
      if (r.path == "/tilemap_terra6")
        for (uint32 id : Asked(r)) ++out[id];
    return out;
  }
};

TEST_F(OnlineMapViewTest, TheViewAsksForTheTilesItSeesAndDrawsThemWhenTheyArrive) {
  GoOnline();
  wayline_test::SizedGLContext context;
  CMapService* view = AttachedView(&context);
  ASSERT_NE(nullptr, view);
  const uint32 id = town.options.mapId;
  ASSERT_EQ(1, view->SetMap(id));
  ASSERT_TRUE(TickUntil([&] { return view->GetMapId() == id; })) << "the map file fetched";
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(id, map->GetMapId());
  server->Clear();

  const double lat = (kNorth + kSouth) / 2 / 100000.0, lon = (kWest + kEast) / 2 / 100000.0;
  view->SetCenterEx(tq7ApiImpl::TCoordinates(lat, lon, 2500), nullptr, nullptr, -1, vec2i(240, 400), 0, nullptr);
  view->ForceRedraw();
  ASSERT_FALSE(map->GetVisibleTiles().empty());
  std::set<uint32> unread;
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (!n->IsHeaderRead()) unread.insert(n->GetTileId());
  ASSERT_FALSE(unread.empty()) << "the view sees tiles the device does not have";
  ASSERT_EQ(1, server->WaitRequests(1)) << "the frame asked for them";

  // Frames go on until every tile the view sees is read (the tiles below
  // the first ones come into view once those are there).
  ASSERT_TRUE(TickUntil([&] {
    view->ForceRedraw();
    return map->AreVisibleTilesComplete();
  }));
  const std::map<uint32, int> asked = AskedTiles();
  for (uint32 tile : unread) EXPECT_EQ(1u, asked.count(tile)) << "first frame's tile " << tile;
  for (const auto& a : asked) EXPECT_EQ(1, a.second) << "tile " << a.first << " asked once";
  const std::map<uint32, std::string> records = Records();
  size_t drawn = 0;
  for (CQTreeNode* n : map->GetVisibleTiles()) {
    SCOPED_TRACE(n->GetTileId());
    EXPECT_TRUE(n->IsHeaderRead());
    EXPECT_FALSE(n->GetStatus() & kTS_Pending);
    EXPECT_TRUE(map->IsTileDataAvailable(n->GetTileId())) << "stored in the tile cache";
    if (records.count(n->GetTileId()) && n->HasResources()) ++drawn;
  }
  EXPECT_GT(drawn, 0u) << "the town's own tiles are made ready for drawing";
  view->Release();
}

}  // namespace
}  // namespace apiimpl_test
