// Route calculation with the map's traffic manager bound through the
// public routing interface: the Andorra map installed with its country,
// traffic on, a route computed; then the user's roadblock on a stretch of it
// through the real navigation service, or a closure or slow flow on it
// stored from the loopback traffic service's tiles reply, and the next route
// of the same request keeping off those links; the route delay of the first
// route.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <tuple>

#include "Engine/MapOverlay/Traffic/RouteTraffic.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"
#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "support/recording_progress.h"
#include "support/route_listener_recorder.h"
#include "support/sized_gl_context.h"
#include "routing_service_host.h"
#include "traffic_service_host.h"

namespace jsr_test {
namespace {

using tq7ApiImpl::CRouteListImpl;
using wayline_test::ProgressRecorder;

typedef std::set<std::tuple<int32, int32, bool>> TLinkSet;

class TrafficRouteTest : public TrafficServiceHost<RoutingServiceHost> {
 protected:
  // The main route of a request between the two landmarks (back from the
  // second when reversed): its path links as {tile, link offset, against};
  // its instance id in *id.
  TLinkSet Route(CPathLinkArray* copy = nullptr, uint32* id = nullptr, bool reversed = false) {
    CNavigationService& nav = navigation();
    ProgressRecorder progress;
    CLandmarkListImpl landmarks;
    landmarks.Append(reversed ? At(1.5805, 42.5343) : At(1.5218, 42.5063));
    landmarks.Append(reversed ? At(1.5218, 42.5063) : At(1.5805, 42.5343));
    // the list holds the route instances: kept for the delays asked later
    lists.emplace_back(new CRouteListImpl());
    CRouteListImpl* routes = lists.back().get();
    std::set<std::tuple<int32, int32, bool>> out;
    EXPECT_EQ(0, nav.CalculateRoute(*routes, landmarks, preferences, &progress, 1));
    const uint32 mainId = nav.GetRouteInstances()->GetNewestId() - 2;
    if (id) *id = mainId;
    Complete(progress);
    CRoutingEngine* e = nav.GetRouteInstanceData(mainId);
    EXPECT_NE(nullptr, e);
    if (!e || !e->IsRouteAvailable(false)) return out;
    const CPathLinkArray& links = e->GetPathLinkArray();
    if (copy) *copy = links;
    for (uint32 i = 0; i < links.size(); ++i)
      out.insert(std::make_tuple(links[i].m_nTileID, links[i].m_nLinkOffset,
                                 (links[i].m_nLinkFlags & ePathLinkAgainst) != 0));
    return out;
  }

  // A route calculated and shown (its drawing made): its drawing, null
  // without one.
  CRouteDrawingData* ShownRoute(CPathLinkArray& links, uint32& id, bool reversed = false) {
    Route(&links, &id, reversed);
    EXPECT_GT(links.size(), 12u);
    uint32 ids[1] = {id};
    EXPECT_TRUE(navigation().SyncRouteDrawings(ids, 1, false));
    return links.size() > 12u ? navigation().GetRoute(id) : nullptr;
  }

  // Traffic on, with its texts arrived from the service (its address is the
  // engine's online service address; no connection is opened, so routes stay
  // on the installed map), and both routing area groups over the whole map;
  // route calculation asked to use traffic.
  CTrafficManager* TrafficOn() {
    ScriptEnglishTexts({{401, "Closed"}});
    scene().GetMultiMapMgr().SetTraffic(true);
    CTrafficManager* traffic = map->GetTrafficManager();
    EXPECT_NE(nullptr, traffic);
    if (!traffic) return nullptr;
    EXPECT_TRUE(traffic->IsActive());
    EXPECT_TRUE(TickUntil([&] { return traffic->GetTranslations()->GetPendingLanguage().language == 0; }, 5000));
    online->Clear();
    const recti all(0, 0, 1 << 20, 1 << 20);
    traffic->SetRoutingAreaRanges(true, all, all, all);
    traffic->SetRoutingAreaRanges(false, all, all, all);
    preferences.SetUseTraffic(1);
    return traffic;
  }

  // Traffic on and a route shown: its routing engine, its links, instance id
  // and drawing; null when one of them is missing.
  CRoutingEngine* TrafficOnAShownRoute(CTrafficManager*& traffic, CPathLinkArray& links, uint32& id,
                                       CRouteDrawingData*& drawing) {
    traffic = TrafficOn();
    if (!traffic) return nullptr;
    drawing = ShownRoute(links, id);
    CRoutingEngine* e = navigation().GetRouteInstanceData(id);
    return drawing ? e : nullptr;
  }

  // The delay of route instance id over the whole map.
  int32 Delay(CTrafficManager* traffic, uint32 id) {
    CRoutingEngine* e = navigation().GetRouteInstanceData(id);
    EXPECT_NE(nullptr, e);
    const int32 d = CTrafficRoutingData::GetRouteDelay(e, traffic, traffic, map, recti(0, 0, 1 << 20, 1 << 20),
                                                       0xFFFFFFFFu);
    traffic->ClearRoutingData();
    return d;
  }
  void TearDown() override {
    lists.clear();
    TrafficServiceHost<RoutingServiceHost>::TearDown();
  }

  std::vector<std::unique_ptr<CRouteListImpl>> lists;
};

TEST_F(TrafficRouteTest, AStoredClosureOnTheRouteMakesTheNextRouteTakeAnotherWay) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 first = 0;
  const TLinkSet before = Route(&links, &first);
  ASSERT_GT(links.size(), 12u);
  EXPECT_EQ(0, Delay(traffic, first)) << "no traffic stored yet";

  const std::vector<uint32> stretch = Stretch(links, 2);
  ASSERT_EQ(2u, stretch.size());
  Serve(traffic, links, stretch, false, 0, 1);
  // What route calculation asks: closed in the travel direction, with the
  // closure's id and info; the other direction has no traffic.
  for (uint32 i : stretch) {
    const TLinkPathData& l = links[i];
    const bool along = (l.m_nLinkFlags & ePathLinkAgainst) == 0;
    uint32 event = 0, info = 0;
    EXPECT_EQ(0, traffic->GetLinkTraffic(uint32(l.m_nLinkOffset), uint32(l.m_nTileID), along, event, 0xFFFFFFFFu,
                                         true, &info))
        << i;
    EXPECT_LE(500u, event);
    EXPECT_EQ(401u, TrafficEventCode(info));
    EXPECT_EQ(8u, TrafficEventClass(info));
    EXPECT_EQ(-1, traffic->GetTrafficSpeed(uint32(l.m_nLinkOffset), uint32(l.m_nTileID), !along, 0xFFFFFFFFu, true));
  }
  traffic->ClearRoutingData();
  EXPECT_EQ(-1, Delay(traffic, first)) << "a closed route";

  const TLinkSet after = Route();
  ASSERT_FALSE(after.empty());
  EXPECT_NE(before, after);
  for (uint32 i : stretch) {
    const TLinkPathData& l = links[i];
    EXPECT_EQ(0u, after.count(std::make_tuple(l.m_nTileID, l.m_nLinkOffset, (l.m_nLinkFlags & ePathLinkAgainst) != 0)))
        << i;
  }
  // Outside the routing area a link has no traffic, whatever is stored.
  traffic->SetRoutingAreaRanges(true, recti(), recti(), recti());
  const TLinkPathData& l = links[stretch[0]];
  EXPECT_EQ(-1, traffic->GetTrafficSpeed(uint32(l.m_nLinkOffset), uint32(l.m_nTileID),
                                         (l.m_nLinkFlags & ePathLinkAgainst) == 0, 0xFFFFFFFFu, true));
}

TEST_F(TrafficRouteTest, AStoredSlowFlowDelaysTheRouteAndTheNextRouteAvoidsIt) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 first = 0;
  const TLinkSet before = Route(&links, &first);
  ASSERT_GT(links.size(), 12u);
  const std::vector<uint32> stretch = Stretch(links, 4);
  ASSERT_EQ(4u, stretch.size());
  Serve(traffic, links, stretch, true, 3, 3);

  // The delay: per slowed link ((own - v) * length * 32) * 3.6 / (own * v)
  // in 1/32 s, rounded, the sum in seconds.
  int64 sum = 0;
  for (uint32 i : stretch) {
    const int32 own = links[i].m_nLinkSpeed;
    if (own <= 3) continue;
    sum += std::lround(float(int32((own - 3) * links[i].m_nLinkLength * 32)) * 3.6f / float(own * 3));
  }
  ASSERT_GT(sum, 32);
  EXPECT_EQ(int32(sum >> 5), Delay(traffic, first));

  const TLinkSet after = Route();
  ASSERT_FALSE(after.empty());
  EXPECT_NE(before, after);
  uint32 kept = 0;
  for (uint32 i : stretch) {
    const TLinkPathData& l = links[i];
    kept += uint32(after.count(std::make_tuple(l.m_nTileID, l.m_nLinkOffset, (l.m_nLinkFlags & ePathLinkAgainst) != 0)));
  }
  EXPECT_LT(kept, 4u) << "the detour is cheaper than 3 km/h";
}

TEST_F(TrafficRouteTest, AUserRoadblockOnTheRouteMakesTheNextRouteKeepOffIt) {
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  // The installed map's country reaches the manager's store.
  EXPECT_FALSE(traffic->GetCountries().empty());

  CPathLinkArray links;
  const TLinkSet before = Route(&links);
  ASSERT_GT(links.size(), 12u);
  // Block two links in the middle of the route, in its travel direction.
  COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
  ASSERT_NE(nullptr, client);
  const uint32 lo = links.size() / 2, hi = lo + 2;
  ASSERT_TRUE(navigation().GetUserRoadblocks().AddRoadblockRange(&links, client, lo, hi));
  client->Release();
  std::set<std::tuple<int32, int32, bool>> blocked;
  for (uint32 i = lo + 1; i <= hi; ++i) {
    const TLinkPathData& l = links[i];
    const bool against = (l.m_nLinkFlags & ePathLinkAgainst) != 0;
    blocked.insert(std::make_tuple(l.m_nTileID, l.m_nLinkOffset, against));
    // What route calculation asks: blocked in the travel direction only.
    EXPECT_EQ(1, traffic->IsBlocked(uint32(l.m_nLinkOffset), uint32(l.m_nTileID), !against)) << i;
  }
  ASSERT_FALSE(blocked.empty());
  traffic->ClearRoutingData();

  const auto after = Route();
  ASSERT_FALSE(after.empty());
  EXPECT_NE(before, after);
  for (const auto& b : blocked) EXPECT_EQ(0u, after.count(b)) << std::get<0>(b) << "/" << std::get<1>(b);
  navigation().GetUserRoadblocks().Clear();
}


// The roadblock is drawn in each traffic tile it crosses: one line per
// blocked link along the map's road, in the route-line colour, and one
// roadblock icon in the tile of its first link only; before the tile's
// roads are read the tile says its roadblocks are incomplete.
TEST_F(TrafficRouteTest, AUserRoadblockIsDrawnAlongItsLinksWithOneIcon) {
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  Route(&links);
  ASSERT_GT(links.size(), 12u);
  // Four links ahead in the middle of the route, over at least two tiles
  // when the route allows it.
  uint32 lo = links.size() / 2;
  for (uint32 i = 4; i + 4 < links.size(); ++i)
    if (links[i].m_nTileID != links[i + 1].m_nTileID && links[i].m_nLinkOffset >= 0) {
      lo = i - 2;
      break;
    }
  const uint32 hi = lo + 4;
  COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
  ASSERT_NE(nullptr, client);
  CUserRoadblocks& roadblocks = navigation().GetUserRoadblocks();
  ASSERT_TRUE(roadblocks.AddRoadblockRange(&links, client, lo, hi));
  client->Release();
  std::set<uint32> tiles;
  for (uint32 i = lo + 1; i <= hi; ++i) tiles.insert(uint32(links[i].m_nTileID));
  const TQuadtreeDefinition& d = *traffic->GetDefinition();
  size_t icons = 0, items = 0;
  for (uint32 tileId : tiles) {
    SCOPED_TRACE(tileId);
    int32 x, y;
    uint32 level;
    d.DecodeTileId(tileId, x, y, level);
    COverlayQuadtreeTilePtr tile = traffic->GetTile(traffic->GetDefinition(), x, y, level);
    ASSERT_TRUE(tile);
    COverlayTrafficTile* t = AsTrafficTile(tile.get());
    TOverlayItemList itemList;
    TOverlayIconList iconList;
    bool incomplete = false;
    CQTreeNode* node = map->FindCachedNode(tileId, false);
    if (!node || !node->GetRoads()) {
      EXPECT_TRUE(t->LoadUserRoadblockItems(traffic, itemList, iconList, tileId, incomplete));
      EXPECT_TRUE(incomplete);
      node = map->GetNode(tileId, true, false);
      ASSERT_NE(nullptr, node);
      ASSERT_TRUE(node->LoadResources_Offbrd(map));
    }
    ASSERT_TRUE(t->LoadUserRoadblockItems(traffic, itemList, iconList, tileId, incomplete));
    EXPECT_FALSE(incomplete);
    // one item per blocked link of the tile, each along its road's shape
    size_t inTile = 0;
    for (uint32 i = lo + 1; i <= hi; ++i) inTile += uint32(links[i].m_nTileID) == tileId;
    ASSERT_EQ(inTile, size_t(itemList.size()));
    for (uint32 k = 0; k < itemList.size(); ++k) {
      const CTrafficItem* item = static_cast<const CTrafficItem*>(itemList[k].get());
      EXPECT_EQ(2, item->GetType());
      EXPECT_EQ(map->GetRouteLineColor(0, 0), item->m_Color);
      EXPECT_GE(item->m_Points.size(), 2u);
      EXPECT_EQ(item->m_Points.size(), item->m_SideOffsets.size());
    }
    items += itemList.size();
    for (uint32 k = 0; k < iconList.size(); ++k) {
      const CTrafficIcon* icon = static_cast<const CTrafficIcon*>(iconList[k].get());
      EXPECT_EQ(100, icon->m_EventType);
      EXPECT_EQ(401, icon->m_EventCode);
      EXPECT_EQ(0xFFFF, icon->m_ValueB);
      EXPECT_EQ(0xFFFFFF9Bu, icon->GetPriority());
      EXPECT_EQ(roadblocks.GetRoadblockValue(icon->m_EventId), icon->m_ValueA);
      // at the first point of the roadblock's first link in the tile
      const CTrafficItem* last = static_cast<const CTrafficItem*>(itemList[itemList.size() - 1].get());
      EXPECT_EQ(last->m_Points[0].x, icon->m_X);
      EXPECT_EQ(last->m_Points[0].y, icon->m_Y);
    }
    icons += iconList.size();
  }
  EXPECT_EQ(4u, items);
  EXPECT_EQ(1u, icons);
  roadblocks.Clear();
}


// The user's roadblock on four links of a route: while a map service shows
// the route, a detailed traffic tile under it gives none of the roadblock's
// items sharing a link with the route (the route is drawn there); once the
// route is no longer shown the same tile gives them all.
TEST_F(TrafficRouteTest, TrafficOnAShownRoutesLinksIsHiddenUnderTheRoute) {
  scene().GetMultiMapMgr().SetTraffic(true);
  CTrafficManager* traffic = map->GetTrafficManager();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  Route(&links, &id);
  ASSERT_GT(links.size(), 12u);
  const uint32 lo = links.size() / 2, hi = lo + 4;
  COpenLR_ClientTraffic* client = COpenLR_ClientTraffic::Create(map, nullptr);
  ASSERT_NE(nullptr, client);
  CUserRoadblocks& roadblocks = navigation().GetUserRoadblocks();
  ASSERT_TRUE(roadblocks.AddRoadblockRange(&links, client, lo, hi));
  client->Release();
  const tq7ApiImpl::CRouteImpl* route = nullptr;
  for (const auto& list : lists)
    for (uint32 i = 0; i < list->GetCount(); ++i)
      if (list->GetRoute(i)->GetRouteId() == id) route = list->GetRoute(i);
  ASSERT_NE(nullptr, route);

  MakeResourceFiles();
  wayline_test::SizedGLContext context(480, 800);
  CMapService* service = this->client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(&context, 0));
  server->SetCurrentMapService(service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  // the roadblock in view, from above
  const vec2i middle = links[lo + 2].m_ptLinkFirstPoint;
  service->SetCenterEx(tq7ApiImpl::TCoordinates(middle.y / 100000.0, middle.x / 100000.0, 4000), nullptr, nullptr, -1,
                       vec2i(240, 400), 0, nullptr);
  ASSERT_NE(nullptr, engine->GetMapController());
  engine->GetMapController()->UpdateView(false);
  const CVisibilityUtil view(0, 0, engine->GetMapController());

  // the roadblock's items of each of its tiles after a culling pass
  const TQuadtreeDefinition& d = *traffic->GetDefinition();
  auto culled = [&](uint32 tileId, TOverlayItemList& out) -> size_t {
    int32 x, y;
    uint32 level;
    d.DecodeTileId(tileId, x, y, level);
    COverlayQuadtreeTilePtr tile = traffic->GetTile(traffic->GetDefinition(), x, y, level);
    EXPECT_TRUE(tile);
    if (!tile) return 0;
    EXPECT_EQ(d.m_MaxLevel, uint32(tile->m_Level)) << "a detailed tile";
    CQTreeNode* node = map->GetNode(tileId, true, false);
    EXPECT_TRUE(node && node->LoadResources_Offbrd(map));
    EXPECT_TRUE(tile->CullingItems(traffic->GetQuadtree()->GetCustomization(), &view, out));
    return tile->m_Items.size();
  };
  std::set<uint32> tiles;
  for (uint32 i = lo + 1; i <= hi; ++i) tiles.insert(uint32(links[i].m_nTileID));
  for (bool showing : {true, false}) {
    SCOPED_TRACE(showing ? "shown" : "not shown");
    if (showing) {
      ASSERT_EQ(0, shown.AddRoute(*route, 0xFF2020E0u, 0xFF101060u, 0xFF2020E0u, 0, -1, nullptr, 0, 0, 0));
    } else {
      ASSERT_EQ(0, shown.RemoveRoute(*route));
    }
    navigation().UpdateRouteDrawingsState();
    size_t kept = 0, madeAll = 0;
    for (uint32 tileId : tiles) {
      SCOPED_TRACE(tileId);
      EXPECT_EQ(showing, navigation().HasRouteLinksInTile(tileId));
      TOverlayItemList out;
      madeAll += culled(tileId, out);
      for (uint32 k = 0; k < out.size(); ++k) {
        const CTrafficItem_DetLevel* item = static_cast<const CTrafficItem_DetLevel*>(out[k].get());
        ++kept;
        bool sharesRoute = false;
        for (uint32 n = 0; n < item->m_LinkKeysCount; ++n)
          for (const TLinkPathData& l : links)
            sharesRoute = sharesRoute || (uint32(l.m_nTileID) == tileId && l.m_nLinkOffset >= 0 &&
                                          uint32(l.m_nLinkOffset) == item->m_LinkKeys[n] >> 1);
        EXPECT_FALSE(showing && sharesRoute);
      }
    }
    EXPECT_EQ(4u, madeAll) << "one item a blocked link";
    EXPECT_EQ(showing ? 0u : 4u, kept);
  }
  server->SetCurrentMapService(nullptr);
  service->Release();
  roadblocks.Clear();
}

// The route's traffic events walked from the stored records: a closure over
// two links of the route is one blocked event (its two records touch) with
// the translated text, the details address and both links in the delay
// list; a slow flow is one event whose delay is the route delay, dropped
// with its entries below the look-ahead.
class RouteTrafficWalkTest : public TrafficRouteTest,
                             public testing::WithParamInterface<std::tuple<bool, int, int>> {};

TEST_P(RouteTrafficWalkTest, GivesTheStoredEventsWithTheirDelays) {
  struct Case {
    bool flow;
    uint8 current;
    uint32 count;
  };
  const Case c{std::get<0>(GetParam()), uint8(std::get<1>(GetParam())), uint32(std::get<2>(GetParam()))};
  CTrafficManager* traffic = nullptr;
  CPathLinkArray links;
  uint32 id = 0;
  CRouteDrawingData* drawing = nullptr;
  CRoutingEngine* e = TrafficOnAShownRoute(traffic, links, id, drawing);
  ASSERT_NE(nullptr, e);
  {
    SCOPED_TRACE(c.flow ? "flow" : "closure");
    const std::vector<uint32> stretch = Stretch(links, c.count);
    ASSERT_EQ(c.count, stretch.size());
    Serve(traffic, links, stretch, c.flow, c.current, 1);
    const int32 expected = Delay(traffic, id);
    TRouteTrafficEvents events;
    TRouteDelays delays;
    tq7std::set<uint32> tiles;
    int32 total = 0;
    ASSERT_EQ(0, CollectRouteTrafficEvents(&events, e, traffic, drawing, total, 30, &tiles, &delays, -1));
    traffic->ClearRoutingData();
    EXPECT_EQ(expected, total);
    ASSERT_EQ(1u, events.size());
    const TRouteTrafficEvent& ev = events[0];
    EXPECT_EQ(int32(stretch.front()), ev.firstIndex);
    EXPECT_EQ(links[stretch.back()].m_nLinkOffset, ev.lastLinkId);
    EXPECT_EQ(links[stretch.front()].m_ptLinkFirstPoint, ev.start);
    int32 length = 0;
    for (uint32 i : stretch) length += links[i].m_nLinkLength;
    EXPECT_EQ(length, ev.length);
    EXPECT_GE(ev.distanceToEnd, uint32(length));
    EXPECT_TRUE(ev.area.left <= ev.start.x && ev.start.x <= ev.area.right);
    EXPECT_EQ(e->GetPathLinkArray()[stretch.front()].m_nLinkFlags & kPathLinkTrafficMask,
              uint16((3 - ev.level) << kPathLinkTrafficShift));
    EXPECT_EQ(0, e->GetPathLinkArray()[stretch.front() + 1].m_nLinkFlags & kPathLinkTrafficMask);
    EXPECT_TRUE(tiles.find(uint32(links[stretch.front()].m_nTileID)) != tiles.end());
    if (!c.flow) {
      EXPECT_EQ(-1, ev.delay);
      EXPECT_EQ(0, ev.speedClass);
      EXPECT_EQ(401u, ev.code);
      // the manager's text for the event's code (the texts are fetched only
      // once the engine is online, which this host does not go)
      EXPECT_STREQ(static_cast<const char*>(traffic->GetTranslation(401)), static_cast<const char*>(tq7PAString(ev.text)));
      EXPECT_NE(0u, ev.detailsUrl.GetLength()) << "class 8 has details";
      ASSERT_EQ(2u, delays.size());
      EXPECT_EQ(kBlockedDelay, delays[0].delay);
      EXPECT_EQ(kBlockedDelay, delays[1].delay);
    } else {
      ASSERT_GT(expected, 0);
      EXPECT_EQ(expected, ev.delay);
      ASSERT_FALSE(delays.empty());
      // below the look-ahead: nothing reported, no entries left
      TRouteTrafficEvents none;
      TRouteDelays noDelays;
      int32 t = 0;
      ASSERT_EQ(0, CollectRouteTrafficEvents(&none, e, traffic, drawing, t, expected + 1, nullptr, &noDelays, -1));
      traffic->ClearRoutingData();
      EXPECT_TRUE(none.empty());
      EXPECT_EQ(0u, noDelays.size());
      EXPECT_EQ(0, t);
    }
  }
  int32 unused = 0;
  EXPECT_EQ(-1, CollectRouteTrafficEvents(nullptr, e, nullptr, drawing, unused, 30, nullptr, nullptr, -1));
}

// A closure over two links of the route (the two records touch: one event),
// and a slow flow over four.
INSTANTIATE_TEST_SUITE_P(Stored, RouteTrafficWalkTest,
                         testing::Values(std::make_tuple(false, 0, 2), std::make_tuple(true, 3, 4)));

// A closure over the route's last links ends where the route ends: at its
// destination as the drawing places it, not at the first point of the
// route's last link.
TEST_F(TrafficRouteTest, AClosureUpToTheDestinationEndsAtTheDestination) {
  CTrafficManager* traffic = nullptr;
  CPathLinkArray links;
  uint32 id = 0;
  CRouteDrawingData* drawing = nullptr;
  CRoutingEngine* e = TrafficOnAShownRoute(traffic, links, id, drawing);
  ASSERT_NE(nullptr, e);
  // the last links of the route on detailed tiles, travel order
  std::vector<uint32> stretch;
  for (uint32 i = 0; i < links.size() && stretch.size() < 2; ++i) {
    if (TQ7TileLevel(uint32(links[i].m_nTileID)) != map->GetDepth() || links[i].m_nLinkOffset < 0) break;
    stretch.insert(stretch.begin(), i);
  }
  ASSERT_EQ(2u, stretch.size());
  ASSERT_EQ(0u, stretch.back());
  ASSERT_GT(drawing->GetWaypointCount(), 0u);
  vec2i destination;
  ASSERT_TRUE(drawing->GetWaypointPos(drawing->GetWaypointCount() - 1, destination));
  ASSERT_NE(links[0].m_ptLinkFirstPoint, destination) << "the case tells the two ends apart";
  Serve(traffic, links, stretch, false, 0, 1);
  TRouteTrafficEvents events;
  int32 total = 0;
  ASSERT_EQ(0, CollectRouteTrafficEvents(&events, e, traffic, drawing, total, 30, nullptr, nullptr, -1));
  traffic->ClearRoutingData();
  ASSERT_EQ(1u, events.size());
  const TRouteTrafficEvent& ev = events[0];
  EXPECT_EQ(-1, total);
  EXPECT_EQ(links[stretch.front()].m_ptLinkFirstPoint, ev.start);
  EXPECT_EQ(destination, ev.end);
  EXPECT_TRUE(ev.area.left <= destination.x && destination.x <= ev.area.right);
  EXPECT_TRUE(ev.area.top <= destination.y && destination.y <= ev.area.bottom);
}

// Delay comparison of two routes and the point ahead at standstill.
TEST(RouteTrafficTest, DelayComparisonAndPointAhead) {
  TRouteDelays a, b;
  a.push_back({5, 64});
  b.push_back({5, 32 * 11});
  b.push_back({9, 32 * 100});  // beyond the index
  EXPECT_EQ(9, CompareRouteDelays(a, b, 5));
  EXPECT_EQ(-9, CompareRouteDelays(b, a, 5));
  a.push_back({1, kBlockedDelay});
  EXPECT_EQ(INT_MIN, CompareRouteDelays(a, b, 5));
  EXPECT_EQ(INT_MAX, CompareRouteDelays(b, a, 5));
  EXPECT_EQ(0, CompareRouteDelays(a, a, 5));
  CPathLinkArray path;
  for (int32 i = 0; i < 5; ++i) {
    TLinkPathData l;
    l.m_nLinkDist = 60;
    l.m_ptLinkFirstPoint = vec2i(1000 * i, 0);
    path.push_back(l);
  }
  int32 index = 4;
  EXPECT_EQ(vec2i(2000, 0), GetPointAheadOnRoute(path, nullptr, vec2i(7, 7), 0.f, 10, index));
  EXPECT_EQ(2, index) << "100 m at standstill";
  index = 0;
  EXPECT_EQ(vec2i(7, 7), GetPointAheadOnRoute(path, nullptr, vec2i(7, 7), 50.f, 10, index));
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// The product's traffic pass: a closure arriving from the traffic service
// reaches the displayed route through the manager's timer and the
// navigation service: its events, total delay, tiles, colouring bits and
// the drawing's coloured-link index; guided, the route answers guidance's
// question for the event ahead of each of its links.
TEST_F(TrafficRouteTest, AClosureArrivingOnTheRouteBecomesItsEvent) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  CRouteDrawingData* drawing = ShownRoute(links, id);
  CNavigationService& service = navigation();
  ASSERT_NE(nullptr, drawing);
  EXPECT_TRUE(drawing->GetLinkIdIndex().empty()) << "no traffic yet";
  // The manager asks the navigation service about the routes.
  ASSERT_EQ(service.GetRouteTraffic(), traffic->GetRouteTraffic());
  EXPECT_TRUE(traffic->GetRouteTraffic()->HasReadyRoute(true));

  const std::vector<uint32> stretch = Stretch(links, 2);
  ASSERT_EQ(2u, stretch.size());
  Serve(traffic, links, stretch, false, 0, 3);
  tq7std::vector<TRouteTrafficEvent> events;
  ASSERT_TRUE(TickUntil(
      [&] { return service.GetRouteTrafficEvents(id, events) && !events.empty(); }, 5000));
  ASSERT_EQ(1u, events.size());
  const TRouteTrafficEvent& ev = events[0];
  EXPECT_EQ(401u, ev.code);
  EXPECT_EQ(-1, ev.delay);
  EXPECT_EQ(int32(stretch.front()), ev.firstIndex);
  EXPECT_STREQ(static_cast<const char*>(traffic->GetTranslation(401)), static_cast<const char*>(tq7PAString(ev.text)));
  // Its start is told by the street of its first link, at its start point.
  {
    std::unique_ptr<CJSRLandmark> where;
    ASSERT_EQ(0, CTrafficDetailsDownloader::GetEventLocation(ev, false, where));
    ASSERT_NE(nullptr, where);
    CJSRLandmark first;
    bool needsDownload = true;
    ASSERT_TRUE(CTrafficDetailsDownloader::GetLocationDetails(kMapId, uint32(links[stretch.front()].m_nLinkOffset),
                                                              uint32(links[stretch.front()].m_nTileID), first,
                                                              needsDownload));
    EXPECT_GT(where->GetName().GetLength(), 0);
    EXPECT_EQ(wayline_test::Text(tq7PWString(first.GetName().GetBuffer())),
              wayline_test::Text(tq7PWString(where->GetName().GetBuffer())));
    EXPECT_EQ(ev.start.x, where->MapPosition().x);
    EXPECT_EQ(ev.start.y, where->MapPosition().y);
    // Its address is the area records' of its street: the parish (the
    // extract's area of admin_level 7) holding its start as its city, and
    // the country.
    auto field = [&](const CJSRLandmark& l, uint32 i) {
      return wayline_test::Text(tq7PWString(l.Address().GetField(i).GetBuffer()));
    };
    std::vector<std::string> parishes;
    for (const osmroads::AdminArea& a : Network().admins)
      if (a.adminLevel == 7 && std::any_of(a.rings.begin(), a.rings.end(), [&](const auto& ring) {
            return osmmap::Inside(ring, {ev.start.x, ev.start.y});
          }))
        parishes.push_back(a.name);
    ASSERT_EQ(1u, parishes.size());
    EXPECT_EQ(parishes[0], field(*where, 9));
    EXPECT_EQ("AND", field(*where, 14));
    EXPECT_EQ(field(first, 9), field(*where, 9));
    std::unique_ptr<CJSRLandmark> end;
    EXPECT_EQ(0, CTrafficDetailsDownloader::GetEventLocation(ev, true, end));
    ASSERT_NE(nullptr, end);
    if (std::getenv("SERVICE_HOST_DEMO"))
      std::printf("route traffic event location: from %s to %s\n",
                  wayline_test::Text(tq7PWString(where->GetName().GetBuffer())).c_str(),
                  wayline_test::Text(tq7PWString(end->GetName().GetBuffer())).c_str());
    TRouteTrafficEvent nowhere;
    EXPECT_EQ(-15, CTrafficDetailsDownloader::GetEventLocation(nowhere, false, where));
    EXPECT_EQ(nullptr, where);
  }
  const TRouteInstance* r = service.GetRouteInstances()->Find(id);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(uint32(-1), r->totalDelay) << "a closed route";
  EXPECT_TRUE(r->trafficItems.find(uint32(links[stretch.front()].m_nTileID)) != r->trafficItems.end());
  EXPECT_EQ(0u, r->delayTable.size()) << "the delays are kept for a route listener, which this route has not";
  EXPECT_FALSE(r->trafficRefresh);
  const CPathLinkArray& path = service.GetRouteInstanceData(id)->GetPathLinkArray();
  for (uint32 i : stretch) EXPECT_NE(0, path[i].m_nLinkFlags & kPathLinkTrafficMask) << i;
  EXPECT_EQ(2u, drawing->GetLinkIdIndex().size()) << "the drawing follows the colouring";
  // The tiles the route crosses, for the routing downloads along it.
  tq7std::vector<uint32> keys;
  ASSERT_TRUE(traffic->GetRouteTraffic()->CollectRouteTrafficTiles(traffic, keys));
  EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), uint32(links[stretch.front()].m_nTileID)));

  // Guidance's question on the guided route, link by link from the start:
  // the closure is the event ahead, its distance falling, with its text;
  // once past its first link there is none.
  CRouteListImpl* routes = lists.front().get();
  const tq7ApiImpl::CRouteImpl* route = nullptr;
  for (uint32 i = 0; i < routes->GetCount(); ++i)
    if (routes->GetRoute(i)->GetRouteId() == id) route = routes->GetRoute(i);
  ASSERT_NE(nullptr, route);
  ASSERT_EQ(0, service.StartNavigation(*route, nullptr, nullptr, nullptr, false));
  CNavigationSys& nav = scene().GetNavigationSys();
  ASSERT_EQ(id, nav.GetRouteIndex());
  CRoutingEngine* e = service.GetRouteInstanceData(id);
  int32 previous = INT_MAX;
  const bool demo = std::getenv("SERVICE_HOST_DEMO") != nullptr;
  if (demo)
    for (const TRouteTrafficEvent& x : events)
      std::printf("route traffic event: %s, code %u, %d m long, delay %d, %u m before the destination\n",
                  wayline_test::Text(x.text).c_str(), x.code, x.length, x.delay, x.distanceToEnd);
  for (int32 k = int32(links.size()) - 1; k >= 0; --k) {
    SCOPED_TRACE(k);
    float distance = -1.0f;
    TRouteEventReply reply;
    const bool ahead = nav.QueryRouteInstance(uint32(k), &distance, &reply);
    const int32 remaining = int32(GetRouteDistanceToEnd(e, drawing, k));
    if (k > ev.firstIndex) {
      ASSERT_TRUE(ahead);
      EXPECT_EQ(float(ev.distanceToEnd), distance);
      EXPECT_EQ(401, reply.event.nKind);
      EXPECT_EQ(ev.length, reply.event.arrValues[0]);
      EXPECT_EQ(int32(ev.eventId), reply.event.nValue);
      EXPECT_EQ(0, reply.event.nClass) << "a closure";
      EXPECT_EQ(wayline_test::Text(ev.text), wayline_test::Text(reply.text));
      const int32 toEvent = remaining - int32(ev.distanceToEnd);
      EXPECT_GT(toEvent, 0);
      EXPECT_LE(toEvent, previous);
      previous = toEvent;
      if (demo && k % 4 == 0)
        std::printf("route traffic guidance: at link %d the event ahead is %s in %d m\n", k,
                    wayline_test::Text(reply.text).c_str(), toEvent);
    } else if (k < ev.firstIndex) {
      EXPECT_FALSE(ahead) << "behind";
    }
  }
  EXPECT_FALSE(nav.QueryRouteInstance(uint32(links.size()), nullptr, nullptr)) << "off the route";
  // Nothing ahead within a metre of the destination: true, with the
  // defaults; no distance left: false, the record left as it was.
  TRouteTrafficEvent next;
  next.code = 7;
  bool found = true;
  EXPECT_TRUE(service.GetNextRouteTrafficEvent(1, next, found));
  EXPECT_FALSE(found);
  EXPECT_EQ(0x7FFFFFFFu, next.distanceToEnd);
  EXPECT_EQ(0x7FFFFFFF, next.position.x);
  EXPECT_EQ(0x7FFFFFFF, next.end.y);
  EXPECT_EQ(4, next.level);
  EXPECT_EQ(0u, next.code);
  next.code = 7;
  EXPECT_FALSE(service.GetNextRouteTrafficEvent(0, next, found));
  EXPECT_EQ(7u, next.code);
  EXPECT_TRUE(service.GetNextRouteTrafficEvent(ev.distanceToEnd, next, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(ev.eventId, next.eventId);
  service.StopNavigation();

}

// The map shown on a route's traffic event: the public event list of the
// route hands out the closure, and a map service moves its camera so that
// the event's middle along the route lies under the centre of the screen
// area given, at the altitude of the level, through the navigation system
// (which keeps the route, the path index and the place it was asked for).
TEST_F(TrafficRouteTest, AMapServiceShowsARoutesTrafficEventUnderTheScreenAreasCentre) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  const std::vector<uint32> stretch = Stretch(links, 2);
  ASSERT_EQ(2u, stretch.size());
  Serve(traffic, links, stretch, false, 0, 3);
  CNavigationService& service = navigation();
  tq7std::vector<TRouteTrafficEvent> walked;
  ASSERT_TRUE(TickUntil([&] { return service.GetRouteTrafficEvents(id, walked) && !walked.empty(); }, 5000));
  tq7Api::IList<tq7Api::IRouteTrafficEvent>* events = nullptr;
  ASSERT_EQ(0, service.GetRouteTrafficEvents(id, events));
  std::unique_ptr<tq7Api::IList<tq7Api::IRouteTrafficEvent>> owned(events);
  ASSERT_EQ(1, events->Count());
  const auto* event = dynamic_cast<const tq7ApiImpl::CTrafficEventImpl*>(events->GetAt(0));
  ASSERT_NE(nullptr, event);
  EXPECT_EQ(int32(id), event->GetRouteValues()[0]);
  EXPECT_EQ(walked[0].positionIndex, event->GetRouteValues()[1]);
  ASSERT_GE(event->GetRouteValues()[1], 0);

  MakeResourceFiles();
  wayline_test::SizedGLContext context(480, 800);
  CMapService* map = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, map);
  const tq7Api::TScreenRect area{40, 100, 400, 300};  // centre (240, 250)
  CNavigationSys& nav = scene().GetNavigationSys();
  map->ShowRouteTrafficEvent(*event, 60, area, 0, nullptr);
  EXPECT_EQ(-1, nav.GetLastTrafficRequest().routeInstanceId) << "no area: nothing";
  ASSERT_EQ(0, map->AttachRenderingArea(&context, 0));
  // Somewhere else first: the east of the principality.
  map->SetCenterEx(tq7ApiImpl::TCoordinates(42.55, 1.60, 3000), nullptr, nullptr, -1, vec2i(240, 400), 0, nullptr);
  map->ShowRouteTrafficEvent(*event, 60, area, 0, nullptr);
  const CNavigationSys::TTrafficEventCenteringInfo& asked = nav.GetLastTrafficRequest();
  EXPECT_EQ(int32(id), asked.routeInstanceId);
  EXPECT_EQ(event->GetRouteValues()[1], asked.pathIndex);
  EXPECT_EQ(walked[0].position.x, asked.mapPoint.x);
  EXPECT_EQ(walked[0].position.y, asked.mapPoint.y);
  EXPECT_EQ(240, asked.screenPoint.x);
  EXPECT_EQ(250, asked.screenPoint.y);
  CMapController* controller = engine->GetMapController();
  ASSERT_NE(nullptr, controller);
  EXPECT_FLOAT_EQ(controller->GetLevelValue(60 + CMapService::kLevelOffset), asked.cameraAltitude);
  controller->UpdateView(false);
  vec2i on(-1, -1);
  ASSERT_EQ(0, map->WorldToScreen(on, tq7ApiImpl::TCoordinates(walked[0].position.y / 100000.0,
                                                                walked[0].position.x / 100000.0)));
  EXPECT_NEAR(240, on.x, 3);
  EXPECT_NEAR(250, on.y, 3);
  // An event of no route (a picked one, or one the caller made): the map
  // stays.
  tq7ApiImpl::CTrafficEventImpl other;
  other.Assign(static_cast<const tq7Api::ITrafficEvent&>(*event));
  map->ShowRouteTrafficEvent(other, 60, area, 0, nullptr);
  EXPECT_EQ(int32(id), nav.GetLastTrafficRequest().routeInstanceId);
  map->Release();
}

// What an application hears of a load of an event's map data.
using LoadListener = wayline_test::RecordingProgress;

std::string Utf8(const tq7Api::IString& s) { return wayline_test::Text(tq7PWString(s.GetBuffer())); }

// A closure served for two links of a shown route, read as an application
// reads it: the route's public event list holds one event whose values,
// ends and area are the closure's on the map, whose start landmark names
// the street of its first link, whose copy equals it, and whose ends' map
// data loads (or is cancelled) with one completion each.
TEST_F(TrafficRouteTest, ARoutesClosureIsReadThroughThePublicTrafficEvent) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  const std::vector<uint32> stretch = Stretch(links, 2);
  ASSERT_EQ(2u, stretch.size());
  Serve(traffic, links, stretch, false, 0, 3);
  CNavigationService& service = navigation();
  tq7std::vector<TRouteTrafficEvent> walked;
  ASSERT_TRUE(TickUntil([&] { return service.GetRouteTrafficEvents(id, walked) && !walked.empty(); }, 5000));
  tq7Api::IList<tq7Api::IRouteTrafficEvent>* events = nullptr;
  ASSERT_EQ(0, service.GetRouteTrafficEvents(id, events));
  std::unique_ptr<tq7Api::IList<tq7Api::IRouteTrafficEvent>> owned(events);
  ASSERT_EQ(1, events->Count());
  const tq7Api::IRouteTrafficEvent& event = *events->GetAt(0);

  // The closure's values.
  EXPECT_TRUE(event.IsDelayUnknown()) << "a closed road";
  EXPECT_EQ(-1, event.GetDelay());
  int32 length = 0;
  for (uint32 i : stretch) length += links[i].m_nLinkLength;
  EXPECT_EQ(length, event.GetLength());
  EXPECT_EQ(int32(walked[0].distanceToEnd), event.GetDistanceToDestination());
  EXPECT_GE(event.GetDistanceToDestination(), event.GetLength());
  EXPECT_EQ(std::string(static_cast<const char*>(traffic->GetTranslation(401))), Utf8(event.GetDescription()));
  EXPECT_EQ(int32(walked[0].type), event.GetCategory());
  EXPECT_EQ(uint32(walked[0].iconId), event.GetIcon().GetId());
  EXPECT_NE(uint32(tq7ApiImpl::CTrafficEventImpl::kDefaultIcon), event.GetIcon().GetId());
  EXPECT_EQ(walked[0].level, event.GetLevel());
  // Its stretch on the map: from its first link's first point; the area
  // that shows it holds both ends and the shown point.
  const vec2i start = links[stretch.front()].m_ptLinkFirstPoint;
  ASSERT_TRUE(event.GetStartPosition().IsValid());
  ASSERT_TRUE(event.GetEndPosition().IsValid());
  EXPECT_NEAR(start.x / 100000.0, event.GetStartPosition().GetLongitude(), 1e-9);
  EXPECT_NEAR(start.y / 100000.0, event.GetStartPosition().GetLatitude(), 1e-9);
  const double* extent = event.GetExtent();
  for (const tq7Api::ICoordinates* c : {&event.GetStartPosition(), &event.GetEndPosition(), &event.GetPosition()}) {
    ASSERT_TRUE(c->IsValid());
    EXPECT_LE(extent[0], c->GetLongitude());
    EXPECT_GE(extent[1], c->GetLongitude());
    EXPECT_GE(extent[2], c->GetLatitude());
    EXPECT_LE(extent[3], c->GetLatitude());
  }
  EXPECT_LT(extent[0], extent[1]);
  EXPECT_GT(extent[2], extent[3]);

  // Its start landmark: the map's name of the first link's street, at the
  // start, described as the event.
  tq7Api::ILandmark* landmark = nullptr;
  ASSERT_EQ(0, event.GetStartLandmark(landmark));
  ASSERT_NE(nullptr, landmark);
  CJSRLandmark first;
  bool needsDownload = true;
  ASSERT_TRUE(CTrafficDetailsDownloader::GetLocationDetails(kMapId, uint32(links[stretch.front()].m_nLinkOffset),
                                                            uint32(links[stretch.front()].m_nTileID), first,
                                                            needsDownload));
  EXPECT_FALSE(Utf8(first.GetName()).empty());
  EXPECT_EQ(Utf8(first.GetName()), Utf8(landmark->GetName()));
  EXPECT_EQ(Utf8(event.GetDescription()), Utf8(landmark->GetDescription()));
  const tq7Api::ICoordinates& at = landmark->GetQualifiedCoordinates().GetCoordinates();
  EXPECT_NEAR(event.GetStartPosition().GetLatitude(), at.GetLatitude(), 1e-9);
  EXPECT_NEAR(event.GetStartPosition().GetLongitude(), at.GetLongitude(), 1e-9);
  landmark->Release();
  landmark = nullptr;
  ASSERT_EQ(0, event.GetEndLandmark(landmark));
  ASSERT_NE(nullptr, landmark);
  EXPECT_FALSE(Utf8(landmark->GetName()).empty());
  landmark->Release();

  // A copy equals it, and a copy of the common values only has no map
  // data to read.
  tq7Api::IRouteTrafficEvent* copy = event.Clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(event.GetLength(), copy->GetLength());
  EXPECT_EQ(event.GetDistanceToDestination(), copy->GetDistanceToDestination());
  EXPECT_EQ(Utf8(event.GetDescription()), Utf8(copy->GetDescription()));
  EXPECT_TRUE(event.GetStartPosition().IsEqual(copy->GetStartPosition()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(extent[i], copy->GetExtent()[i]);
  tq7ApiImpl::CTrafficEventImpl common;
  common.Assign(static_cast<const tq7Api::ITrafficEvent&>(event));
  EXPECT_EQ(event.GetLength(), common.GetLength());
  landmark = nullptr;
  EXPECT_EQ(-15, common.GetStartLandmark(landmark));
  EXPECT_EQ(nullptr, landmark);

  // Its ends' map data is on the device: the load starts and completes
  // with 0; while it runs, the event and its copy refuse another.
  LoadListener loading, refused;
  ASSERT_EQ(0, events->GetAt(0)->LoadLocationData(&loading));
  EXPECT_EQ(-10, copy->LoadLocationData(&refused)) << "a copy shares the running load";
  ASSERT_TRUE(TickUntil([&] { return loading.calls.size() == 2; }, 5000));
  EXPECT_EQ((std::vector<std::string>{"start", "complete 0"}), loading.calls);
  EXPECT_EQ(std::vector<bool>{false}, loading.startValues);
  EXPECT_TRUE(refused.calls.empty());
  // A cancelled load completes with -3 once and reports nothing after.
  LoadListener cancelled;
  ASSERT_EQ(0, copy->LoadLocationData(&cancelled));
  copy->CancelLoadLocationData();
  copy->CancelLoadLocationData();
  for (int i = 0; i < 300; ++i) Tick();  // past two checks
  EXPECT_EQ((std::vector<std::string>{"start", "complete -3"}), cancelled.calls);
  EXPECT_EQ(std::vector<bool>{false}, cancelled.startValues);
  copy->Release();
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

using DelayListener = wayline_test::RouteListenerRecorder;

// Slow traffic arriving on a shown route that has a listener: the traffic
// pass tells the listener the delay change ahead (in seconds, against the
// delays it last took, none yet) and keeps the new delays only when the
// listener takes them; refused, the route keeps its old ones.
class RouteListenerTrafficTest : public TrafficRouteTest, public testing::WithParamInterface<bool> {
 protected:
  // Outlives the engine's last pass.
  DelayListener listener{GetParam()};
};

TEST_P(RouteListenerTrafficTest, TheRoutesListenerHearsTheDelayChangeAndDecidesOnTheNewDelays) {
  const bool take = listener.take;
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  CNavigationService& service = navigation();
  ASSERT_TRUE(service.SetRouteListener(id, &listener));
  const std::vector<uint32> stretch = Stretch(links, 4);
  ASSERT_EQ(4u, stretch.size());
  const size_t mark = log().lines.size();
  Serve(traffic, links, stretch, true, 3, 3);
  tq7std::vector<TRouteTrafficEvent> events;
  ASSERT_TRUE(TickUntil([&] { return service.GetRouteTrafficEvents(id, events) && !events.empty(); }, 5000));
  // Per slowed link ((own - v) * length * 32) * 3.6 / (own * v) in 1/32 s.
  int64 sum = 0;
  for (uint32 i : stretch) {
    const int32 own = links[i].m_nLinkSpeed;
    if (own > 3) sum += std::lround(float(int32((own - 3) * links[i].m_nLinkLength * 32)) * 3.6f / float(own * 3));
  }
  ASSERT_GT(sum, 32);
  ASSERT_EQ(1u, listener.changes.size());
  EXPECT_EQ(int32(sum / 32), listener.changes[0]);
  EXPECT_GT(listener.lookAheads, 0) << "the events are looked for with its look-ahead";
  EXPECT_EQ(1, LogSince(mark, "### RouteTrafficEventsUpdated : " + std::to_string(sum / 32)));
  const TRouteInstance* r = service.GetRouteInstances()->Find(id);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(take ? stretch.size() : 0u, r->delayTable.size());
  EXPECT_FALSE(r->trafficEvents.GetCount() == 0) << "the events are the route's either way";

  // The same traffic again: nothing changed, nobody told, the total kept.
  const uint32 total = r->totalDelay;
  const size_t again = log().lines.size();
  traffic->ClearRoutingData();
  service.CheckTrafficOnAllRoutes(traffic, true);
  traffic->ClearRoutingData();
  EXPECT_EQ(1u, listener.changes.size());
  EXPECT_EQ(0, LogSince(again, "### RouteTrafficEventsUpdated"));
  EXPECT_EQ(total, r->totalDelay);

  // Slower still: the change is measured against the delays the listener
  // last took (none when it refused them).
  int64 slower = 0;
  for (uint32 i : stretch) {
    const int32 own = links[i].m_nLinkSpeed;
    if (own > 1) slower += std::lround(float(int32((own - 1) * links[i].m_nLinkLength * 32)) * 3.6f / float(own * 1));
  }
  online->Clear();
  Serve(traffic, links, stretch, true, 1, 1);
  ASSERT_TRUE(TickUntil([&] { return listener.changes.size() == 2; }, 5000));
  EXPECT_EQ(int32((slower - (take ? sum : 0)) / 32), listener.changes[1]);
}

INSTANTIATE_TEST_SUITE_P(Answers, RouteListenerTrafficTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Taken" : "Refused"; });

TLinkPathData PathLink(int32 tile, int32 offset, bool against) {
  TLinkPathData l;
  l.m_nTileID = tile;
  l.m_nLinkOffset = offset;
  l.m_nLinkFlags = against ? ePathLinkAgainst : 0;
  return l;
}

// Links of two routes matched by tile, link and direction: the link of A
// found in B; else B's start found ahead on A; the guided link's index.
TEST(RouteTrafficTest, RouteLinksAreMatchedByTileLinkAndDirection) {
  // travel runs from the last index to 0
  CPathLinkArray a, b;
  for (int32 i = 0; i < 6; ++i) a.push_back(PathLink(7, 100 + i, false));
  b.push_back(PathLink(7, 100, false));
  b.push_back(PathLink(7, 101, false));
  b.push_back(PathLink(8, 55, false));  // B's start, off A
  int32 fa = 0, fb = 0;
  EXPECT_TRUE(MatchRouteLink(a, b, 1, fa, fb));
  EXPECT_EQ(1, fa);
  EXPECT_EQ(1, fb);
  EXPECT_FALSE(MatchRouteLink(a, b, 4, fa, fb)) << "B starts off A";
  b.push_back(PathLink(7, 103, false));  // B now starts on A, ahead of index 4
  EXPECT_TRUE(MatchRouteLink(a, b, 4, fa, fb));
  EXPECT_EQ(3, fa);
  EXPECT_EQ(3, fb);
  b[3] = PathLink(7, 103, true);  // the other direction is another link
  EXPECT_FALSE(MatchRouteLink(a, b, 4, fa, fb));
  EXPECT_FALSE(MatchRouteLink(a, b, 6, fa, fb)) << "beyond A";

  EXPECT_EQ(0, FindCurrentRouteIndex(a, &b, 0));
  EXPECT_EQ(5, FindCurrentRouteIndex(a, &b, 2)) << "a link A does not take: its start";
  EXPECT_EQ(1, FindCurrentRouteIndex(a, &b, 1));
  EXPECT_EQ(5, FindCurrentRouteIndex(a, nullptr, 1));
  EXPECT_EQ(5, FindCurrentRouteIndex(a, &b, 9));
  EXPECT_EQ(5, FindCurrentRouteIndex(a)) << "nothing guided";
}

// Two routes of one request part where their links first differ: the
// distances and times there are those to each route's end.
TEST_F(TrafficRouteTest, TwoRoutesOfARequestPartWhereTheirLinksFirstDiffer) {
  CPathLinkArray links;
  uint32 id = 0;
  Route(&links, &id);
  CNavigationService& service = navigation();
  CRoutingEngine* a = service.GetRouteInstanceData(id);
  CRoutingEngine* b = service.GetRouteInstanceData(id + 1);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  const CPathLinkArray& pa = a->GetPathLinkArray();
  const CPathLinkArray& pb = b->GetPathLinkArray();
  ASSERT_GT(pb.size(), 0u);
  TRouteDivergence d;
  ASSERT_TRUE(FindRouteDivergence(a, b, nullptr, nullptr, int32(pa.size()) - 1, int32(pb.size()) - 1, d));
  ASSERT_GE(d.indexA, 0);
  ASSERT_GE(d.indexB, 0);
  const TLinkPathData& la = pa[uint32(d.indexA)];
  const TLinkPathData& lb = pb[uint32(d.indexB)];
  EXPECT_FALSE(la.m_nTileID == lb.m_nTileID && la.m_nLinkOffset == lb.m_nLinkOffset &&
               (la.m_nLinkFlags & ePathLinkAgainst) == (lb.m_nLinkFlags & ePathLinkAgainst));
  // the same number of links taken in common before
  EXPECT_EQ(int32(pa.size()) - d.indexA, int32(pb.size()) - d.indexB);
  EXPECT_EQ(GetRouteDistanceToEnd(a, nullptr, d.indexA), d.distanceA);
  EXPECT_EQ(GetRouteTimeToEnd(b, d.indexB), d.timeB);
  EXPECT_GT(d.distanceA, 0u);
  EXPECT_FALSE(FindRouteDivergence(a, a, nullptr, nullptr, int32(pa.size()) - 1, int32(pa.size()) - 1, d))
      << "a route never parts from itself";
}


// The ends of a traffic event on the route are told by street name: the
// names of the route's links read from the map as the road tiles hold
// them, a link without a name given the interface's text for an unnamed
// road.
TEST_F(TrafficRouteTest, TheEndsOfAnEventAreNamedAsTheMapNamesTheirStreets) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  Route(&links);
  ASSERT_GT(links.size(), 12u);
  std::set<std::string> names;
  for (uint32 i = 0; i < links.size(); ++i) {
    CJSRLandmark where;
    bool needsDownload = true;
    ASSERT_TRUE(CTrafficDetailsDownloader::GetLocationDetails(kMapId, uint32(links[i].m_nLinkOffset),
                                                              uint32(links[i].m_nTileID), where, needsDownload))
        << i;
    EXPECT_FALSE(needsDownload);
    std::string name;
    for (const wchar* c = where.GetName().GetBuffer(); c && *c; ++c) name += char(*c);
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_EQ(std::string::npos, name.find_first_of("\r\n")) << name;
    names.insert(name);
  }
  // streets of the route as the extract names them, and its unnamed links
  std::string unnamed;
  for (const wchar* c = scene().GetUIStrings().GetString(71); c && *c; ++c) unnamed += char(*c);
  ASSERT_FALSE(unnamed.empty());
  for (const std::string& street : {std::string("CG-2"), std::string("Avinguda Carlemany"), unnamed})
    EXPECT_EQ(1u, names.count(street)) << street;
  // a link of a tile the map does not have asks for a download
  CJSRLandmark where;
  bool needsDownload = false;
  EXPECT_FALSE(CTrafficDetailsDownloader::GetLocationDetails(kMapId + 1, uint32(links[0].m_nLinkOffset),
                                                             uint32(links[0].m_nTileID), where, needsDownload));
}

}  // namespace
}  // namespace jsr_test

#include "Navigation/andorra_drive.h"
#include "Platform/TQ7Time.h"
#include "support/fake_position_source.h"
#include "support/nmea_reader.h"
#include "support/nmea_writer.h"
#include "support/clock_calls.h"

namespace jsr_test {
namespace {

int64& TrafficReplayNow() {
  static int64 now = 0;
  return now;
}
int64 ReadTrafficReplayNow() { return TrafficReplayNow(); }

// The guidance listener of an application: it keeps the better route it
// hears of (so the candidate lives on) and asks for a gain of gain seconds.
using BetterRouteListener = wayline_test::NavigationRecorder;

// A guided drive on the route, its fixes replayed as NMEA sentences one a
// second, with traffic arriving from the loopback traffic service.
class GuidedTrafficTest : public TrafficRouteTest {
 protected:
  void SetUp() override {
    TrafficRouteTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    TrafficReplayNow() = int64(1554642000) * 1000000;
    wayline_test::SetNowFunction(&ReadTrafficReplayNow);
    engine->GetSensorSys().SetPositionSource(&positions);
    listener.gain = 1;
    listener.keepBetterRoute = true;
  }
  void TearDown() override {
    listener.kept.reset();
    if (engine) engine->GetSensorSys().SetPositionSource(nullptr);
    wayline_test::SetNowFunction(nullptr);
    TrafficRouteTest::TearDown();
  }
  void Drive(const andorra_drive::Fix& f) {
    wayline_test::NmeaReader reader;
    reader.FeedText(wayline_test::NmeaOf(f.y / 100000.0, f.x / 100000.0, 10.0, f.heading, second++));
    ASSERT_FALSE(reader.fixes.empty());
    const wayline_test::NmeaFix& n = reader.fixes.back();
    TrafficReplayNow() += 1000000;
    wayline_test::GpsFix l;
    l.latitude = n.lat;
    l.longitude = n.lon;
    l.hasSpeed = n.hasSpeed;
    l.speed = float(n.speedMs);
    l.hasHeading = n.hasTrack;
    l.heading = float(n.track);
    l.fixTime = l.deviceTime = TrafficReplayNow();
    l.timeValid = l.hasPositionStatus = l.hasAccuracy = l.validFix = true;
    l.satellites = n.satellites;
    l.accuracy = 5.0f;
    positions.Deliver(l);
    engine->GetSensorSys().SensorDataUpdate();
    Ticks(4, 250);
  }
  // The route guided and driven for count fixes from its start; the fixes
  // every 10 m along the whole route in track.
  void GuideAndDrive(uint32 id, size_t count) {
    CNavigationService& service = navigation();
    std::vector<vec2i> line;
    CRoutingEngine* e = service.GetRouteInstanceData(id);
    ASSERT_NE(nullptr, e);
    ASSERT_TRUE(service.GetRoute(id)->GetRoutePoints(line, e->GetPathLinkSize() - 1, 0));
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const vec2i& p : line) points.push_back({p.x, p.y});
    track = andorra_drive::Resample(points, 10.0);
    ASSERT_GT(track.size(), count + 100);
    const tq7ApiImpl::CRouteImpl* route = nullptr;
    for (const auto& list : lists)
      for (uint32 i = 0; i < list->GetCount(); ++i)
        if (list->GetRoute(i)->GetRouteId() == id) route = list->GetRoute(i);
    ASSERT_NE(nullptr, route);
    ASSERT_EQ(0, service.StartNavigation(*route, nullptr, &listener, nullptr, false));
    for (driven = 0; driven < count; ++driven) Drive(track[driven]);
    const int32 at = scene().GetNavigationSys().GetNearestPathLinkIndex();
    ASSERT_GE(at, 0);
    ASSERT_LT(at, int32(e->GetPathLinkSize()));
  }
  // A few fixes standing in Andorra la Vella: the navigation system has a
  // recent fix on the map there; here is its position.
  void StandInTown(vec2i& here) {
    andorra_drive::Fix at;
    at.x = 152180;
    at.y = 4250630;
    at.heading = 90;
    for (int k = 0; k < 3; ++k) Drive(at);
    ASSERT_TRUE(scene().GetNavigationSys().HasGpsFix(true));
    scene().GetNavigationSys().GetCurrentPosition(&here);
    ASSERT_NEAR(at.x, here.x, 20);
    ASSERT_NEAR(at.y, here.y, 20);
  }
  // Online with traffic on, standing in town (null on a failure).
  CTrafficManager* TrafficInTown(vec2i& here) {
    Connect();
    if (HasFatalFailure()) return nullptr;
    CTrafficManager* traffic = TrafficOn();
    if (traffic) StandInTown(here);
    return HasFatalFailure() ? nullptr : traffic;
  }
  // The traffic pass after a routing reply that arrived whole.
  void FreshPass(CTrafficManager* traffic) {
    traffic->ClearRoutingData();
    navigation().CheckTrafficOnAllRoutes(traffic, true);
    traffic->ClearRoutingData();
  }

  BetterRouteListener listener;
  wayline_test::FakePositionSource positions;
  std::vector<andorra_drive::Fix> track;
  size_t driven = 0;
  int second = 10 * 3600;
};

// A closure ahead on the guided route arrives outside a routing request
// (a stale pass): the delay grows and the better-route search is armed;
// the next fresh pass starts it from the point 30 s ahead to the
// destination, computed like any route. The candidate keeps off the
// closure and is proposed with an unknown gain (-1); driven past its start
// it can no longer be reached and is withdrawn once.
TEST_F(GuidedTrafficTest, AGrowingDelayArmsTheBetterRouteSearchAndTheNextFreshPassStartsIt) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  CNavigationService& service = navigation();
  GuideAndDrive(id, 15);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationSys& nav = scene().GetNavigationSys();
  const int32 position = nav.GetNearestPathLinkIndex();
  ASSERT_GT(nav.GetNavigationInfo()->GetTimeToDestination(), 60u);
  const std::vector<uint32> stretch = Stretch(links, 2);
  ASSERT_EQ(2u, stretch.size());
  ASSERT_LT(int32(stretch.front()), position - 5) << "the closure lies well ahead";
  TRouteInstance* r = service.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  EXPECT_FALSE(r->notificationDue);

  const size_t mark = log().lines.size();
  Serve(traffic, links, stretch, false, 0, 1);
  ASSERT_TRUE(TickUntil([&] { return r->trafficEvents.GetCount() > 0; }, 5000));
  EXPECT_EQ(0xFFFFFFFFu, r->totalDelay) << "closed ahead";
  EXPECT_TRUE(r->notificationDue) << "armed";
  EXPECT_TRUE(r->trafficRefresh);
  EXPECT_EQ(0, LogSince(mark, "### Start search for better route"));

  const uint32 before = service.GetRouteInstances()->GetNewestId();
  FreshPass(traffic);
  EXPECT_EQ(1, LogSince(mark, "### Start search for better route"));
  EXPECT_FALSE(r->notificationDue) << "taken by the search";
  const uint32 candidate = service.GetRouteInstances()->GetNewestId();
  ASSERT_GT(candidate, before);
  const TRouteInstance* c = service.GetRouteInstances()->Find(candidate);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(int32(id), c->betterRouteParent);
  EXPECT_EQ(1, c->status) << "queued like any route";
  // It starts 30 s ahead (at least 100 m): a link nearer the destination.
  EXPECT_LT(r->candidateStart, position);
  EXPECT_GT(r->candidateStart, int32(stretch.front()));
  CSSWaypoints* w = c->routingEngine->GetWaypoints();
  ASSERT_EQ(2, w->GetCount()) << "the start ahead and the destination";
  CSSWaypoints* own = service.GetRouteInstanceData(id)->GetWaypoints();
  const vec2i destination = own->GetWaypoint(own->GetCount() - 1)->GetPosition();
  EXPECT_NEAR(destination.x, w->GetWaypoint(1)->GetPosition().x, 1);
  EXPECT_NEAR(destination.y, w->GetWaypoint(1)->GetPosition().y, 1);
  // A second fresh pass without a new arming starts nothing.
  FreshPass(traffic);
  EXPECT_EQ(1, LogSince(mark, "### Start search for better route"));

  ASSERT_TRUE(TickUntil([&] { return listener.Count("BetterRouteFound") + LogSince(mark, "not validated") > 0; }));
  ASSERT_EQ(1u, listener.Count("BetterRouteFound"));
  EXPECT_EQ(-1, listener.Calls().back().a) << "the guided route's delay is unknown";
  ASSERT_NE(nullptr, listener.kept);
  EXPECT_EQ(int32(candidate), r->candidate);
  c = service.GetRouteInstances()->Find(candidate);
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(-1, c->betterRouteParent);
  const CPathLinkArray& other = c->routingEngine->GetPathLinkArray();
  for (uint32 k = 0; k < other.size(); ++k)
    for (uint32 i : stretch)
      EXPECT_FALSE(other[k].m_nTileID == links[i].m_nTileID && other[k].m_nLinkOffset == links[i].m_nLinkOffset)
          << "the candidate keeps off the closure";
  // Its remaining distance: the live one moved by what both have left
  // where they part.
  const int64 live = int64(nav.GetNavigationInfo()->GetDistanceToDestination());
  EXPECT_EQ(uint32(live + c->candidateValues[2] - c->candidateValues[0]), service.GetRemainingDistance(candidate));

  // Driven on past the candidate's start, it is withdrawn once.
  while (driven < track.size() && nav.GetNearestPathLinkIndex() >= r->candidateStart - 1) Drive(track[driven++]);
  for (int k = 0; k < 5 && driven < track.size(); ++k) Drive(track[driven++]);
  EXPECT_EQ(1u, listener.Count("BetterRouteWithdrawn"));
  EXPECT_EQ(-1, r->candidate);
  EXPECT_EQ(1, LogSince(mark, "### Previous better route not reachable, invalidate it"));
  service.StopNavigation();
}

// Guidance to landmarks asks for the traffic around the vehicle before the
// navigation system computes the route from there; only for the car types
// that take traffic.
TEST_F(GuidedTrafficTest, GuidanceToLandmarksAsksForTheTrafficAroundTheVehicleFirst) {
  vec2i here(0, 0);
  CTrafficManager* traffic = TrafficInTown(here);
  ASSERT_NE(nullptr, traffic);
  const std::string around =
      "### Download traffic for routing arround (" + std::to_string(here.x) + ", " + std::to_string(here.y) + ")";
  const std::string empty = wayline_test::OnlineServer::Reply(200, traffic_test::TilesReply(300, {}));
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + empty + ", " + empty + "]"));
  CLandmarkListImpl to;
  to.Append(At(1.5805, 42.5343));
  CNavigationService& service = navigation();
  const struct {
    int32 car;
    bool asks;
  } rows[] = {{2, false}, {0, true}, {1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.car);
    preferences.SetCarType(row.car);
    const size_t mark = log().lines.size();
    ASSERT_EQ(0, service.StartNavigation(to, preferences, nullptr, &listener, nullptr));
    EXPECT_EQ(row.asks ? 1 : 0, LogSince(mark, around.c_str()));
    // An asked download may already have been answered by the local server.
    if (!row.asks) {
      EXPECT_EQ(0u, traffic->GetPendingRoutingRequest());
    }
    service.StopNavigation();
    ASSERT_TRUE(TickUntil([&] { return traffic->GetPendingRoutingRequest() == 0; }, 20000));
  }
}

// Where the timer's routing refresh asks around: nowhere without a
// calculated route (the check then waits its interval); around the start of
// the navigation service's newest route; and while guidance runs with a
// recent fix, around the vehicle.
TEST_F(GuidedTrafficTest, TheRoutingRefreshAsksAroundTheRoutesStartOrTheVehicle) {
  vec2i here(0, 0);
  CTrafficManager* traffic = TrafficInTown(here);
  ASSERT_NE(nullptr, traffic);
  CNavigationService& service = navigation();
  CNavigationSys& nav = scene().GetNavigationSys();
  const std::string empty = wayline_test::OnlineServer::Reply(200, traffic_test::TilesReply(300, {}));
  ASSERT_TRUE(online->Script("/tr/rawtraffic", "[" + empty + ", " + empty + ", " + empty + "]"));
  auto around = [](const vec2i& p) {
    return "### Download traffic for routing arround (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
  };
  auto refresh = [&](const vec2i& expected, bool asks) {
    const size_t mark = log().lines.size();
    CTrafficManager::RequestRoutingDataNow(kMapId);
    Ticks(8, 50);
    EXPECT_EQ(asks ? 1 : 0, LogSince(mark, around(expected).c_str()));
    EXPECT_EQ(asks ? 1 : 0, LogSince(mark, "### Download traffic for routing arround (")) << "asked once";
    if (!asks) {
      EXPECT_NE(0, traffic->GetLastRoutingCheck().GetValue()) << "the check waits its interval";
    }
    ASSERT_TRUE(TickUntil([&] { return traffic->GetPendingRoutingRequest() == 0; }, 5000));
  };
  {
    SCOPED_TRACE("no route");
    refresh(here, false);
  }
  // A route from the other end of the valley, far from the vehicle.
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id, true));
  const CSSWaypoints* w = service.GetRouteInstanceData(service.GetRouteInstances()->GetNewestId())->GetWaypoints();
  ASSERT_NE(nullptr, w);
  const vec2i start = w->GetWaypoint(0)->GetPosition();
  ASSERT_GT(std::abs(start.x - here.x) + std::abs(start.y - here.y), 2000);
  {
    SCOPED_TRACE("a route");
    refresh(start, true);
  }
  {
    SCOPED_TRACE("guidance running");
    nav.GetGpsAndNav()->GetEngine()->SetNavigationActive(true);
    ASSERT_EQ(1, nav.IsNavPaused());
    refresh(here, true);
    nav.GetGpsAndNav()->GetEngine()->SetNavigationActive(false);
  }
}

// The refresh downloads routing data in full around the route's start once
// the last full download is old; while it is recent, only the tiles the
// navigation service's route crosses that have no fresh record are asked
// for. A detailed tile whose record changed is marked on the route that
// crosses it.
TEST_F(GuidedTrafficTest, TheRoutingRefreshDownloadsInFullThenAlongTheRoute) {
  vec2i here(0, 0);
  CTrafficManager* traffic = TrafficInTown(here);
  ASSERT_NE(nullptr, traffic);
  CNavigationService& service = navigation();
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  // The route's detailed tiles; the first one from its start gets a record.
  std::set<uint32> crossed;
  uint32 key = 0;
  for (uint32 k = links.size(); k-- > 0;) {
    const uint32 tile = uint32(links[k].m_nTileID);
    if (TQ7TileLevel(tile) != map->GetDepth()) continue;
    if (crossed.empty()) key = tile;
    crossed.insert(tile);
  }
  ASSERT_GT(crossed.size(), 2u);
  TRouteInstance* r = service.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  const std::string payload = traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0, {{40, false}}}});
  online->Clear();
  ASSERT_TRUE(online->Script(
      "/tr/rawtraffic",
      "[" + wayline_test::OnlineServer::Reply(200, traffic_test::TilesReply(300, {{key, 0x05, payload}})) + "]"));
  CTrafficManager::RequestRoutingDataNow(kMapId);
  ASSERT_TRUE(TickUntil([&] { return !TrafficRequests().empty(); }, 5000));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  TilesRequest full;
  ASSERT_TRUE(ParseTilesRequest(TrafficRequests()[0].body, full));
  EXPECT_EQ(0x01 | 0x08 | 0x10 | 0x20 | 0x40, full.flags);
  EXPECT_NE(0, traffic->GetLastFullRoutingDownload().GetValue());
  Ticks(30);
  EXPECT_TRUE(traffic->GetMissingTiles().empty());
  // The pass after the reply took the route's traffic in: its tiles are
  // kept, and the route is passed over again only when one of them changes.
  EXPECT_FALSE(r->trafficRefresh);
  const uint32 events = r->trafficEvents.GetCount();
  int32 on = -1;
  for (uint32 k = 0; k < links.size() && on < 0; ++k) {
    const uint32 tile = uint32(links[k].m_nTileID);
    if (tile != key && links[k].m_nLinkOffset >= 0 && crossed.count(tile) &&
        r->trafficItems.find(tile) != r->trafficItems.end())
      on = int32(k);
  }
  ASSERT_LE(0, on) << "a link of the route on another of its kept tiles";
  const TLinkPathData& link = links[uint32(on)];
  const uint32 next = uint32(link.m_nTileID);

  // Asked again at once: along the route, all its tiles but the stored one;
  // the reply closes the route's link on another tile it crosses.
  const std::string closure = traffic_test::EventsSection(
      {{700, 0x00, 5, 401, 50, 0, {{uint32(link.m_nLinkOffset), (link.m_nLinkFlags & ePathLinkAgainst) != 0}}}});
  online->Clear();
  ASSERT_TRUE(online->Script(
      "/tr/rawtraffic",
      "[" + wayline_test::OnlineServer::Reply(200, traffic_test::TilesReply(300, {{next, 0x01 | 0x04, closure}})) +
          "]"));
  const vec2i start = service.GetRouteInstanceData(id)->GetWaypoints()->GetWaypoint(0)->GetPosition();
  const size_t mark = log().lines.size();
  ASSERT_TRUE(traffic->DownloadRoutingData(start, false));
  ASSERT_TRUE(TickUntil([&] { return !TrafficRequests().empty(); }, 5000));
  ASSERT_TRUE(TickUntil([&] { return traffic->GetDownloader().GetBusySessionCount() == 0; }, 5000));
  TilesRequest along;
  ASSERT_TRUE(ParseTilesRequest(TrafficRequests()[0].body, along));
  crossed.erase(key);
  EXPECT_EQ(0x11, along.flags);
  EXPECT_EQ(crossed.size(), along.count);
  EXPECT_EQ(*crossed.begin(), along.firstKey);
  // The changed tile marked the route, whose traffic was taken again at the
  // reply (no routing refresh was due meanwhile): the closure is one of its
  // events.
  Ticks(30);
  EXPECT_EQ(0, LogSince(mark, "### Download traffic for routing arround ("));
  EXPECT_GT(r->trafficEvents.GetCount(), events);
  EXPECT_EQ(0xFFFFFFFFu, r->totalDelay) << "closed";
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// An armed search and the fresh pass that would start it, under one
// condition each: the remaining time (the search wants more than a
// minute), or a route whose links, waypoint segments or waypoint links
// do not hold together (logged, nothing started).
struct SearchCase {
  const char* name;
  uint32 remaining;  // 0: as guidance has it
  int broken;        // 0 none, 1 link segment, 2 next waypoint segment, 3 waypoint link
  const char* log;
  int starts;
};

class BetterRouteStartTest : public GuidedTrafficTest, public testing::WithParamInterface<SearchCase> {};

TEST_P(BetterRouteStartTest, StartsWithMoreThanAMinuteLeftOnAConsistentRoute) {
  const SearchCase& c = GetParam();
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  GuideAndDrive(id, 15);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService& service = navigation();
  TRouteInstance* r = service.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  Serve(traffic, links, Stretch(links, 2), false, 0, 1);
  ASSERT_TRUE(TickUntil([&] { return r->trafficEvents.GetCount() > 0; }, 5000));
  ASSERT_TRUE(r->notificationDue);

  CNavigationInfo* info = scene().GetNavigationSys().GetNavigationInfo();
  if (c.remaining) info->SetTimeToDestination(c.remaining);
  CRoutingEngine* e = service.GetRouteInstanceData(id);
  const CPathLinkArray path = e->GetPathLinkArray();
  const CPathSegmentArray segments = e->GetPathSegmentArray();
  for (uint32 k = 0; k < path.size(); ++k)
    if (c.broken == 1) e->GetPathLinkArray()[k].m_nPathTurnID = int32(segments.size());
  for (uint32 s = 0; s < segments.size(); ++s) {
    if (c.broken == 2) e->GetPathSegmentArray()[s].m_nNextWpSeg = -1;
    if (c.broken == 3) e->GetPathSegmentArray()[s].m_nLinkArrayID = int32(path.size());
  }
  const size_t mark = log().lines.size();
  const uint32 before = service.GetRouteInstances()->GetLastId();
  FreshPass(traffic);
  e->GetPathLinkArray() = path;
  e->GetPathSegmentArray() = segments;
  EXPECT_EQ(c.starts, LogSince(mark, "### Start search for better route"));
  EXPECT_EQ(before + uint32(c.starts), service.GetRouteInstances()->GetLastId());
  if (c.log) {
    EXPECT_EQ(1, LogSince(mark, c.log));
  }
  // Below a minute the flag stays for a later pass; a refused start took it.
  EXPECT_EQ(c.remaining == 60, r->notificationDue);
  service.StopNavigation();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BetterRouteStartTest,
    testing::Values(SearchCase{"SixtySecondsLeft", 60, 0, nullptr, 0}, SearchCase{"SixtyOneSecondsLeft", 61, 0, nullptr, 1},
                    SearchCase{"LinkOnAWrongSegment", 0, 1,
                               "Could not start better route calculation because GPS route link has wrong segment", 0},
                    SearchCase{"WrongNextWaypointSegment", 0, 2,
                               "Could not start better route calculation because next waypoint segment -1 out of", 0},
                    SearchCase{"NextWaypointWithAWrongLink", 0, 3, "has wrong link id", 0}),
    [](const testing::TestParamInfo<SearchCase>& i) { return std::string(i.param.name); });

// A stale pass arms the search when the guided route's delay grew by at
// least the listener's minimum gain: exactly the gain arms, one second
// more does not.
class BetterRouteArmingTest : public GuidedTrafficTest, public testing::WithParamInterface<int> {};

TEST_P(BetterRouteArmingTest, AGrowthOfTheMinimumGainArms) {
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  listener.gain = 1000000;
  GuideAndDrive(id, 15);
  ASSERT_FALSE(HasFatalFailure());
  CNavigationService& service = navigation();
  TRouteInstance* r = service.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  Serve(traffic, links, Stretch(links, 4), true, 3, 1);
  ASSERT_TRUE(TickUntil([&] { return r->trafficEvents.GetCount() > 0; }, 5000));
  EXPECT_FALSE(r->notificationDue) << "a growth below the gain";
  const uint32 total = r->totalDelay;
  ASSERT_GT(total, 0u);
  ASSERT_LT(total, 1000u);
  // The same traffic seen again by a stale pass, against a smaller delay.
  r->totalDelay = 0;
  r->trafficRefresh = true;
  listener.gain = int32(total) + GetParam();
  const tq7PTime stamped = traffic->GetLastRoutingCheck();
  TrafficReplayNow() += 5000000;
  traffic->ClearRoutingData();
  service.CheckTrafficOnAllRoutes(traffic, false);
  traffic->ClearRoutingData();
  EXPECT_EQ(total, r->totalDelay);
  EXPECT_EQ(GetParam() == 0, r->notificationDue);
  EXPECT_EQ(GetParam() == 0, traffic->GetLastRoutingCheck().GetValue() != stamped.GetValue())
      << "the routing times are stamped";
  service.StopNavigation();
}

INSTANTIATE_TEST_SUITE_P(Gains, BetterRouteArmingTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& i) { return i.param ? "OneMore" : "Equal"; });

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// Routes the traffic pass leaves alone: a route of a vehicle that takes no
// traffic (car types 2 and 3), one of another map, one queued or being
// computed. The queued and computing ones get their events on a later pass
// once they are idle.
struct SkipCase {
  const char* name;
  int32 carType;  // -1: as calculated
  int32 status;
  bool otherMap;
  bool laterPass;
};

class TrafficPassSkipTest : public TrafficRouteTest, public testing::WithParamInterface<SkipCase> {};

TEST_P(TrafficPassSkipTest, LeavesTheRouteWithoutEventsUntilItQualifies) {
  const SkipCase& c = GetParam();
  CTrafficManager* traffic = TrafficOn();
  ASSERT_NE(nullptr, traffic);
  CPathLinkArray links;
  uint32 id = 0;
  ASSERT_NE(nullptr, ShownRoute(links, id));
  CNavigationService& service = navigation();
  TRouteInstance* r = service.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  if (c.carType >= 0) r->routePreferences->SetCarType(c.carType);
  const int32 mapId = r->mapId;
  if (c.otherMap) r->mapId = mapId + 1;
  r->status = c.status;
  // An alternative of the same request, shown and taking traffic: the pass
  // gives it its traffic area.
  uint32 shown[2] = {id, id + 1};
  ASSERT_TRUE(service.SyncRouteDrawings(shown, 2, false));
  TRouteInstance* other = service.GetRouteInstances()->Get(id + 1);
  ASSERT_NE(nullptr, other);
  r->area = other->area = recti();
  Serve(traffic, links, Stretch(links, 2), false, 0, 1);
  // The manager's pass after the reply.
  ASSERT_TRUE(TickUntil([&] { return !other->area.IsEmpty(); }, 5000));
  EXPECT_TRUE(r->area.IsEmpty()) << "skipped before its area is taken";
  EXPECT_EQ(0, r->trafficEvents.GetCount());
  EXPECT_EQ(0u, r->totalDelay);
  r->mapId = mapId;
  if (!c.laterPass) {
    r->status = 0;
    return;
  }
  r->status = 0;
  traffic->ClearRoutingData();
  service.CheckTrafficOnAllRoutes(traffic, false);
  traffic->ClearRoutingData();
  EXPECT_EQ(1, r->trafficEvents.GetCount()) << "refreshed once idle";
  EXPECT_EQ(0xFFFFFFFFu, r->totalDelay);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrafficPassSkipTest,
                         testing::Values(SkipCase{"CarType2", 2, 0, false, false}, SkipCase{"CarType3", 3, 0, false, false},
                                         SkipCase{"OtherMap", -1, 0, true, false}, SkipCase{"Queued", -1, 1, false, true},
                                         SkipCase{"Computing", -1, 2, false, true}),
                         [](const testing::TestParamInfo<SkipCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace jsr_test
