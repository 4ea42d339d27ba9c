// The traffic of a stored tile record on the roads of the written Andorra
// map: the tile reader rebuilds each event's and flow's line from the links
// of the map tile (flows underneath, events on top), puts the event's icon
// at its first point beside the road, and a broken or roadless tile stays
// unloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapOverlay/Traffic/TrafficTile.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Streams/MemStream.h"
#include "traffic_service_host.h"
#include "support/traffic_writer.h"

namespace jsr_test {
namespace {

class TrafficTilesTest : public TrafficServiceHost<AndorraHost> {
 protected:
  void SetUp() override {
    TrafficServiceHost<AndorraHost>::SetUp();
    if (HasFatalFailure()) return;
    ScriptEnglishTexts({{401, "Closed"}});
    scene().GetMultiMapMgr().SetTraffic(true);
    traffic = map->GetTrafficManager();
    ASSERT_NE(nullptr, traffic);
    // The detailed tile of Andorra la Vella with its roads read.
    const TQuadtreeDefinition& d = *traffic->GetDefinition();
    const int32 x = (152180 - d.m_OriginX) / d.m_TileWidth, y = (4250630 - d.m_OriginY) / d.m_TileHeight;
    key = d.GetTileId(x, y, d.m_MaxLevel);
    tilePtr = traffic->GetTile(traffic->GetDefinition(), x, y, d.m_MaxLevel);
    ASSERT_TRUE(tilePtr);
    tile = AsTrafficTile(tilePtr.get());
    node = map->GetNode(key, true, false);
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(node->LoadResources_Offbrd(map));
    ASSERT_NE(nullptr, node->GetRoads());
    // Two links of one road class, the second starting where the first ends.
    CRoaTileData* roads = node->GetRoads();
    for (uint32 c = 0; c < 8 && !first; ++c) {
      CLink* links = roads->GetLinks(c);
      for (uint32 i = 0; links && i < roads->GetLinkCount(c) && !first; ++i)
        for (uint32 j = 0; j < roads->GetLinkCount(c); ++j) {
          if (i == j || links[i].GetNumPoints() < 2 || links[j].GetNumPoints() < 2) continue;
          const vec2i& end = links[i].GetPoints()[links[i].GetNumPoints() - 1];
          if (end.x == links[j].GetPoints()[0].x && end.y == links[j].GetPoints()[0].y &&
              links[i].m_recordPosition < links[j].m_recordPosition) {
            first = &links[i], second = &links[j], roadClass = uint8(c);
            break;
          }
        }
    }
    ASSERT_NE(nullptr, first);
  }
  // The record stored with both sections, expiring in 5 minutes.
  void Store(const std::string& events, const std::string& flows) {
    tq7PTime expiry;
    expiry.SetNowLocal();
    expiry.SetValue(expiry.GetValue() + 300 * 1000000ll);
    const std::string data = events + flows;
    ASSERT_TRUE(traffic->GetTileStore().ReceiveTileData(key, reinterpret_cast<const uint8*>(data.data()),
                                                        uint32(data.size()), true, true, !events.empty(),
                                                        !flows.empty(), uint32(events.size()), &expiry, nullptr));
  }
  // Link ids of the sections: the records' positions less the writer's bases.
  traffic_test::TileLink Link(const CLink* l, uint32 base, bool against = false) {
    return traffic_test::TileLink{uint32(l->m_recordPosition) - base, against, roadClass};
  }
  static std::vector<vec2i> Shape(const CLink* l, bool reverse = false) {
    std::vector<vec2i> out(l->GetPoints(), l->GetPoints() + l->GetNumPoints());
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
  }
  static std::vector<vec2i> Points(const IOverlayItemPtr& item) {
    const CTrafficItem* t = static_cast<const CTrafficItem*>(item.get());
    return std::vector<vec2i>(t->m_Points.data(), t->m_Points.data() + t->m_Points.size());
  }

  CTrafficManager* traffic = nullptr;
  uint32 key = 0;
  COverlayQuadtreeTilePtr tilePtr;
  COverlayTrafficTile* tile = nullptr;
  CQTreeNode* node = nullptr;
  CLink* first = nullptr;
  CLink* second = nullptr;
  uint8 roadClass = 0;
};

TEST_F(TrafficTilesTest, EventsAndFlowsFollowTheRoadsOfTheMapTile) {
  // A closure with its icon over both links, a slow flow on the second
  // (against its digitisation).
  Store(traffic_test::EventsSection({{600, 0x30, 5, 401, 50, 0, {Link(first, 1000), Link(second, 1000)}}}),
        traffic_test::FlowsSection({{700, 100, 40, {Link(second, 2000, true)}}}));
  TOverlayItemList items;
  TOverlayIconList icons;
  ASSERT_TRUE(traffic->LoadTileData(items, icons, tile));
  EXPECT_EQ(0x51u, tile->m_EventsValue);
  EXPECT_EQ(0x52u, tile->m_FlowsValue);
  ASSERT_EQ(2u, items.size());
  // The flow lies underneath (in front of the list).
  const CTrafficItem* flow = static_cast<const CTrafficItem*>(items[0].get());
  const CTrafficItem* event = static_cast<const CTrafficItem*>(items[1].get());
  EXPECT_EQ(0, flow->GetType());
  EXPECT_EQ(1, event->GetType());
  EXPECT_TRUE(flow->IsDetailed() && event->IsDetailed());
  EXPECT_EQ(Shape(second, true), Points(items[0]));
  // The shared end point is not repeated.
  std::vector<vec2i> both = Shape(first);
  const std::vector<vec2i> tail = Shape(second);
  both.insert(both.end(), tail.begin() + 1, tail.end());
  EXPECT_EQ(both, Points(items[1]));
  EXPECT_EQ(roadClass, event->m_RoadClass);
  // Colours of the speed classes: a closure (0 %) and 40 % blended.
  EXPECT_EQ(map->GetRouteLineColor(0, 0), event->m_Color);
  EXPECT_EQ(map->GetRouteLineColor(1, 40), flow->m_Color);
  // The items cover the map's links, keyed id << 1 | against.
  const CTrafficItem_DetLevel* det = static_cast<const CTrafficItem_DetLevel*>(event);
  ASSERT_EQ(2u, det->m_LinkKeys.size());
  EXPECT_EQ(2u, det->m_LinkKeysCount);
  EXPECT_EQ(event->m_Points.size(), event->m_PointsCount);
  EXPECT_EQ(event->m_PointsCount, event->m_SideOffsetsCount) << "a detailed item lies beside its road";
  EXPECT_EQ(uint32(first->m_recordPosition - 1000) << 1, det->m_LinkKeys[0]);
  const CTrafficItem_DetLevel* fdet = static_cast<const CTrafficItem_DetLevel*>(flow);
  EXPECT_EQ((uint32(second->m_recordPosition - 2000) << 1) | 1, fdet->m_LinkKeys[0]);
  ASSERT_EQ(event->m_Points.size(), event->m_SideOffsets.size());

  // The icon at the event's first point, shifted to the driving side.
  ASSERT_EQ(1u, icons.size());
  const CTrafficIcon* icon = static_cast<const CTrafficIcon*>(icons[0].get());
  EXPECT_EQ(first->GetPoints()[0].x, icon->m_X);
  EXPECT_EQ(first->GetPoints()[0].y, icon->m_Y);
  EXPECT_EQ(5, icon->m_EventType);
  EXPECT_EQ(401, icon->m_EventCode);
  EXPECT_EQ(600u, icon->m_EventId);
  EXPECT_EQ(0, icon->m_SpeedClass);
  EXPECT_EQ(roadClass, icon->m_RoadClass);
  EXPECT_EQ(CTrafficIcon::PackSideShift(event->m_SideOffsets[0].x, event->m_SideOffsets[0].y), icon->m_SideShift);
  EXPECT_NE(0u, icon->m_SideShift);
  EXPECT_EQ(0xA1000000u | 14013u, icon->GetIconId());
}

TEST_F(TrafficTilesTest, BrokenAndEmptyRecordsLeaveTheTileUnloaded) {
  TOverlayItemList items;
  TOverlayIconList icons;
  struct Case {
    const char* name;
    std::string events, flows;
    bool loaded;
    size_t items;
  } cases[] = {
      {"a link the road table does not have", traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0,
                                                                             {{0x7FFFF, false, roadClass}}}}),
       "", false, 0},
      {"events without records", traffic_test::U32(0x51) + traffic_test::U16(0) + traffic_test::U32(0), "", false, 0},
      {"a flow whose links the table has", "", traffic_test::FlowsSection({{700, 100, 90, {Link(first, 2000)}}}),
       true, 1},
      {"a linear event without links", traffic_test::EventsSection({{600, 0x30, 5, 401, 50, 0, {}}}), "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.events, c.flows);
    items.clear();
    icons.clear();
    EXPECT_EQ(c.loaded, traffic->LoadTileData(items, icons, tile));
    EXPECT_EQ(c.items, size_t(items.size()));
    if (!c.loaded) {
      EXPECT_EQ(0u, icons.size());
    }
  }
  // A payload of no sections is a loaded tile without traffic.
  Store("", "");
  EXPECT_TRUE(traffic->LoadTileData(items, icons, tile));
}

// Each section is read from just after its count: flows go in front of the
// items already made, events behind; a detailed section of a map tile whose
// roads are not loaded reads nothing and waits for them.
TEST_F(TrafficTilesTest, SectionsAreReadFromAfterTheirCount) {
  const std::string flows = traffic_test::FlowsSection({{700, 100, 40, {Link(second, 2000, true)}}});
  const std::string events = traffic_test::EventsSection({{600, 0x00, 5, 401, 50, 0, {Link(first, 1000)}}});
  TOverlayItemList items;
  TOverlayIconList icons;
  tq7PBinMem ev(const_cast<char*>(events.data()), uint32(events.size()));
  ev.Seek(6, 0);
  ASSERT_TRUE(traffic->ParseDetailedEvents(ev, 1, items, icons, key));
  EXPECT_EQ(events.size(), size_t(ev.GetPosition()));
  tq7PBinMem fl(const_cast<char*>(flows.data()), uint32(flows.size()));
  fl.Seek(6, 0);
  ASSERT_TRUE(traffic->ParseDetailedFlows(fl, 1, items, key));
  EXPECT_EQ(flows.size(), size_t(fl.GetPosition()));
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(0, static_cast<const CTrafficItem*>(items[0].get())->GetType());
  EXPECT_EQ(1, static_cast<const CTrafficItem*>(items[1].get())->GetType());
  EXPECT_EQ(Shape(second, true), Points(items[0]));
  EXPECT_EQ(Shape(first), Points(items[1]));
  EXPECT_EQ(0u, icons.size());
  // A record cut short fails.
  tq7PBinMem cut(const_cast<char*>(flows.data()), uint32(flows.size() - 1));
  cut.Seek(6, 0);
  EXPECT_FALSE(traffic->ParseDetailedFlows(cut, 1, items, key));

  // The tile beside the town's, whose roads nobody loaded.
  const TQuadtreeDefinition& d = *traffic->GetDefinition();
  int32 x = 0, y = 0;
  uint32 level = 0;
  d.DecodeTileId(key, x, y, level);
  const uint32 other = d.GetTileId(x + 3, y + 3, level);
  ASSERT_EQ(nullptr, map->FindCachedNode(other, false));
  TOverlayItemList none;
  tq7PBinMem again(const_cast<char*>(events.data()), uint32(events.size()));
  again.Seek(6, 0);
  EXPECT_TRUE(traffic->ParseDetailedEvents(again, 1, none, icons, other));
  EXPECT_EQ(6u, again.GetPosition());
  EXPECT_EQ(0u, none.size());
}

}  // namespace
}  // namespace jsr_test
