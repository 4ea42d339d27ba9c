// The map manager's frame over the town: the visible tiles of a fixed view,
// their contents prepared by one job per tile on the platform's pool,
// released when they leave the view, the nearest road under a point and the
// route line colours.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/Startup/StaticData.h"
#include "qtmap_fixture.h"
#include "support/vbo_fakes.h"
#include "support/label_sink_recorder.h"
#include "support/set_label_styles.h"
#include "support/view_render_style.h"

using namespace mapwriter;

class MapFrameTest : public OpenTownTest {
 protected:
  void Settle(const CMapController& view) { TownTest::Settle(map, view); }
  // The flat view over the whole town, 2 map units a pixel, settled.
  void SettleOverTown(CMapController& view) {
    view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
    view.unitsPerPixel = 2.0;
    Settle(view);
  }
  std::set<uint32> StreetTiles() const {
    std::set<uint32> s;
    for (auto& st : town->streets) s.insert(st.tile);
    return s;
  }
};

TEST_F(MapFrameTest, VisibleTilesComeWithTheirRoads) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  const auto& visible = map->GetVisibleTiles();
  ASSERT_FALSE(visible.empty());
  for (uint32 i = 1; i < visible.size(); ++i) EXPECT_LT(visible[i - 1]->GetTileId(), visible[i]->GetTileId());
  size_t links = 0, expected = 0;
  for (CQTreeNode* n : visible) {
    if (n->GetLevel() != 6) continue;
    ASSERT_NE(nullptr, n->GetRoads()) << n->GetTileId();
    std::vector<const TownStreet*> want[11];
    for (auto& s : town->streets)
      if (s.tile == n->GetTileId()) want[s.roadClass].push_back(&s);
    for (uint32 cls = 0; cls < 11; ++cls) {
      ASSERT_EQ(want[cls].size(), n->GetRoads()->GetLinkCount(cls));
      for (uint32 k = 0; k < want[cls].size(); ++k) {
        const CLink& l = n->GetRoads()->GetLinks(cls)[k];
        ASSERT_EQ(want[cls][k]->points.size(), l.GetNumPoints());
        for (uint32 p = 0; p < l.GetNumPoints(); ++p) {
          EXPECT_EQ(want[cls][k]->points[p].first, l.GetPoint(int32(p)).x);
          EXPECT_EQ(want[cls][k]->points[p].second, l.GetPoint(int32(p)).y);
        }
        // culled by the job for the view
        recti box = l.GetBoundingBox();
        bool inView = box.right >= 1068000 && box.left <= 1068900 && box.bottom >= 4929600 && box.top <= 4931300;
        EXPECT_EQ(inView, (l.m_flags & kLF_Visible) != 0);
      }
      links += want[cls].size();
    }
    expected += std::count_if(town->streets.begin(), town->streets.end(),
                              [&](const TownStreet& s) { return s.tile == n->GetTileId(); });
  }
  EXPECT_GT(links, 0u);
  EXPECT_EQ(expected, links);
  EXPECT_TRUE(map->AreVisibleTilesComplete());
}

TEST_F(MapFrameTest, OnlyChangedViewsRedoTheirPreparation) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  bool allLoaded = false;
  ASSERT_TRUE(map->Culling(allLoaded, view));
  EXPECT_EQ(0u, map->GetPreparedCount());
  view.unitsPerPixel = 3.0;  // the camera's scale changed
  ASSERT_TRUE(map->Culling(allLoaded, view));
  EXPECT_EQ(map->GetVisibleTiles().size(), map->GetPreparedCount());
  map->RequestRefresh();
  ASSERT_TRUE(map->Culling(allLoaded, view));
  EXPECT_EQ(map->GetVisibleTiles().size(), map->GetPreparedCount());
  ASSERT_TRUE(map->Culling(allLoaded, view));
  EXPECT_EQ(0u, map->GetPreparedCount());
  // suspended: nothing changes
  std::vector<CQTreeNode*> before(map->GetVisibleTiles().begin(), map->GetVisibleTiles().end());
  map->SuspendCulling(true);
  view.SetView(recti(0, 0, 10, 10), 6);
  ASSERT_TRUE(map->Culling(allLoaded, view));
  EXPECT_EQ(before, std::vector<CQTreeNode*>(map->GetVisibleTiles().begin(), map->GetVisibleTiles().end()));
}

// A scene without routes holds no tile: every tile leaving the view gives
// its contents back (the routes' hold is shown with the navigation service).
TEST_F(MapFrameTest, TilesLeavingTheViewAreReleased) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  Settle(view);
  std::vector<CQTreeNode*> detailed;
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (n->GetLevel() == 6 && n->HasResources()) detailed.push_back(n);
  ASSERT_GE(detailed.size(), 2u);
  // a view far away in the map's south-west corner
  view.SetView(recti(1000100, 4900100, 1000200, 4900200), 6);
  Settle(view);
  for (CQTreeNode* n : detailed) {
    bool stillVisible = std::find(map->GetVisibleTiles().begin(), map->GetVisibleTiles().end(), n) !=
                        map->GetVisibleTiles().end();
    ASSERT_FALSE(stillVisible);
    EXPECT_FALSE(n->HasResources()) << n->GetTileId();
  }
  map->ReleaseVisibleTiles(7);
  EXPECT_TRUE(map->GetVisibleTiles().empty());
  EXPECT_TRUE(map->AreVisibleTilesComplete());
}

TEST_F(MapFrameTest, NearestRoadUnderAPoint) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  Settle(view);
  // a point 3 units north of a street's middle, in camera units
  const TownStreet* s = nullptr;
  for (auto& x : town->streets)
    if (x.master && x.points.size() == 2 && x.points[0].second == x.points[1].second && x.roadClass == 5) s = &x;
  ASSERT_NE(nullptr, s);
  vec2i p((s->points[0].first + s->points[1].first) / 2 * 32, (s->points[0].second + 3) * 32);
  CLink* link = nullptr;
  int32 d = 0;
  uint8 cls = 0xFF;
  vec2i foot;
  uint16 segment = 9;
  CQTreeNode* node = nullptr;
  map->FindNearestLink(p, 10 * 32, &link, &d, &cls, &foot, &segment, &node);
  ASSERT_NE(nullptr, link);
  EXPECT_EQ(3 * 32, d);
  EXPECT_EQ(5, cls);
  EXPECT_EQ(0, segment);
  EXPECT_EQ(s->points[0].second * 32, foot.y);
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(s->points[0].second, link->GetPoint(0).y);
  // nothing within reach
  map->FindNearestLink(p, 2 * 32, &link, &d, &cls, &foot, &segment, &node);
  EXPECT_EQ(nullptr, link);
  EXPECT_EQ(nullptr, node);
}

TEST_F(MapFrameTest, RouteLineColours) {
  scene->SetLayerColor(1, 4, 3, 0xFF204060u);
  scene->SetLayerColor(1, 4, 1, 0x10A080E1u);
  scene->SetLayerColor(1, 4, 2, 0x00000022u);
  // per channel halfway from property 3 to property 1, the top byte of property 3
  EXPECT_EQ(0xFF6060A0u, map->GetRouteLineColor(0, 50));
  EXPECT_EQ(0xFF204060u, map->GetRouteLineColor(0, 0));
  EXPECT_EQ(0x22u, map->GetRouteLineColor(1, 50));
  EXPECT_EQ(0x10A080E1u, map->GetRouteLineColor(3, 50));
  scene->SetLayerColor(1, 4, 0, 0x01020304u);
  EXPECT_EQ(0x01020304u, map->GetRouteLineColor(4, 0));
  // road class 7 ends at zoom level 5 of the render style, class 6 has no end
  ViewRenderStyle style(6);
  scene->SetLabelStyles(&style);
  EXPECT_FALSE(map->IsRoadLayerVisible(7));
  EXPECT_TRUE(map->IsRoadLayerVisible(6));
  style.SetZoomLevel(5);
  EXPECT_TRUE(map->IsRoadLayerVisible(7));
  scene->SetLabelStyles(nullptr);
}

TEST_F(MapFrameTest, LabelsOfTheVisibleTilesOncePerRecord) {
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  map->CollectLabels();
  // the items by class: 0 house number, 1 road number, 2 node, 3 area
  auto kindOf = [](TLabelItemBase* l) {
    return dynamic_cast<THouseNumberLabel*>(l) ? 0 : dynamic_cast<TLabelLink*>(l) ? 1
         : dynamic_cast<TLabelNode*>(l)        ? 2 : dynamic_cast<TLabelArea*>(l) ? 3 : -1;
  };
  std::map<int, int> kinds;
  std::set<std::u16string> texts;
  std::vector<THouseNumberLabel*> houses;
  for (uint32 i = 0; i < scene->GetLabelCount(); ++i) {
    TLabelItemBase* l = scene->GetLabel(i);
    ++kinds[kindOf(l)];
    // points of interest carry their icon and no name
    const bool poi = l->m_nLayer == kLayerLOGO || l->m_nLayer == kLayerIMLO;
    EXPECT_EQ(poi, l->m_pText == nullptr) << l->m_nLayer;
    if (!poi) texts.insert(l->m_pText);
    if (kindOf(l) == 0) houses.push_back(static_cast<THouseNumberLabel*>(l));
    EXPECT_NE(nullptr, l->GetTile());
    EXPECT_NE(nullptr, l->GetMapObject());
    EXPECT_EQ(7, l->m_nMapId);
  }
  // house numbers 1..39 and 2..40: labels near both ends on both sides, each
  // on its segment's side of the road
  ASSERT_EQ(4u, houses.size());
  std::multiset<std::u16string> numbers;
  for (auto* h : houses) {
    numbers.insert(h->m_pText);
    EXPECT_EQ(int32(kLayerHNRS), h->m_nLayer);
    EXPECT_NE(*h->GetSegmentStart(), *h->GetSegmentEnd());
  }
  EXPECT_EQ((std::multiset<std::u16string>{u"1", u"2", u"39", u"40"}), numbers);
  // the ring road's number; areas park and lake (named), never the railway
  EXPECT_TRUE(texts.count(u"B42"));
  // area names as stored (the type digit is a link-name convention)
  EXPECT_TRUE(texts.count(u"0City Park"));
  EXPECT_TRUE(texts.count(u"0Blue Lake"));
  EXPECT_EQ(2, kinds[3]);
  // one label per stored node of the detailed tiles: every place but type 8
  // (shown without the name list's plain-name mark)
  for (int type : {1, 2, 3, 4, 5, 6, 7, 9, 10}) {
    EXPECT_TRUE(texts.count(u"Place " + std::u16string(1, u'0' + type % 10).insert(0, type >= 10 ? u"1" : u""))) << type;
  }
  EXPECT_EQ(12, kinds[2]);
  // the ring road's record pieces in the view, each once
  EXPECT_GE(kinds[1], 1);
  // a second collection adds nothing
  uint32 before = scene->GetLabelCount();
  map->CollectLabels();
  EXPECT_EQ(before, scene->GetLabelCount());
  // the labels keep the tile data alive after the tiles are released
  map->ReleaseVisibleTiles(0);
  TLabelItemBase* h = scene->GetLabel(0);
  EXPECT_GE(h->GetTile()->refs.load(), 1u);
  scene->ClearLabels();
}

// The ring road's number stays through every zoom level of the render style
// (its road class and the road-number layers have no zoom limit there), each
// record piece once, and a second collection adds nothing.
TEST_F(MapFrameTest, RoadNumbersStayThroughTheZoomLevels) {
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  auto numbers = [&]() {
    std::multiset<std::u16string> out;
    for (uint32 i = 0; i < scene->GetLabelCount(); ++i)
      if (auto* l = dynamic_cast<TLabelLink*>(scene->GetLabel(i))) out.insert(l->m_pText);
    return out;
  };
  map->CollectLabels();
  const std::multiset<std::u16string> all = numbers();
  ASSERT_TRUE(all.count(u"B42"));
  ViewRenderStyle style;
  scene->SetLabelStyles(&style);
  for (int32 level : {0, 10, 22}) {
    SCOPED_TRACE(level);
    scene->ClearLabels();
    map->ResetTileStates(true);
    Settle(view);
    style.SetZoomLevel(level);
    map->CollectLabels();
    EXPECT_EQ(all, numbers());
    map->CollectLabels();
    EXPECT_EQ(all, numbers());
  }
  scene->ClearLabels();
  scene->SetLabelStyles(nullptr);
}

// A house number stands off its road along the normal of the road as the
// view measures it (x taken at the longitude scale), at the fraction of the
// road's length measured the same way.
TEST(HouseNumberPlacementTest, TheOffsetIsNormalToTheRoadAtTheViewsLongitudeScale) {
  CLink link;
  link.SetMidVerticesBuffer(3);
  link.GetPoints()[0] = vec2i(1000, 2000);
  link.GetPoints()[1] = vec2i(1100, 2100);
  link.GetPoints()[2] = vec2i(1100, 2400);
  link.Create(0, 3);
  struct Case {
    float xScale, fraction, offset;
  } cases[] = {{1.f, 0.1f, 3.f}, {0.5f, 0.1f, 3.f}, {0.74f, 0.9f, -4.f}, {0.5f, 0.5f, 2.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xScale);
    vec2i at, a, b;
    CQTreeNode::PlaceHouseNumber(link, at, a, b, c.fraction, c.offset, c.xScale);
    // the metric lengths of the two segments (points x 32)
    const double l0 = std::hypot(c.xScale * 3200.0, 3200.0), l1 = 9600.0, want = c.fraction * (l0 + l1);
    const bool first = want <= l0;
    EXPECT_EQ(first ? vec2i(32000, 64000) : vec2i(35200, 67200), a);
    const double t = first ? want / l0 : (want - l0) / l1;
    const double fx = a.x + t * (b.x - a.x), fy = a.y + t * (b.y - a.y);
    // the offset, measured at the scale: normal to the segment, offset x 32 long
    const double ox = c.xScale * (at.x - fx), oy = at.y - fy;
    const double sx = c.xScale * (b.x - a.x), sy = b.y - a.y;
    EXPECT_NEAR(0.0, (ox * sx + oy * sy) / std::hypot(sx, sy), 1.0) << "normal to the road";
    EXPECT_NEAR(std::fabs(c.offset) * 32.0, std::hypot(ox, oy), 1.0);
    EXPECT_GT((sx * oy - sy * ox) * c.offset, 0.0) << "a positive offset to the left";
  }
}

TEST_F(MapFrameTest, LabelsThatCannotBeMadeAreSkippedAndCollectedLater) {
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  // every item allocation fails: nothing is handed on, nothing is marked
  testing_platform::FailingHeap::Install(1 << 20);
  map->CollectLabels();
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(0u, scene->GetLabelCount());
  EXPECT_EQ(0u, LabelledNodes(map));
  // the next pass makes them all
  map->CollectLabels();
  uint32 nodeLabels = 0;
  for (uint32 i = 0; i < scene->GetLabelCount(); ++i) nodeLabels += dynamic_cast<TLabelNode*>(scene->GetLabel(i)) != nullptr;
  EXPECT_EQ(12u, nodeLabels);
  scene->ClearLabels();
}

TEST_F(MapFrameTest, RenderDrawsTheVisibleTilesAreasThenRoadsFromTheirBuffers) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  vbo_test::FakeVBORenderer renderer;
  ASSERT_TRUE(renderer.Start());
  vbo_test::FakeVBOScene scene(&renderer);
  scene.tables.SetLongitudeScale(1.f);
  // satellite imagery shown: no areas; a map service asking for it below
  // 6.25 units: no roads
  struct Case {
    bool satellite, lowRoadsOff;
    float altitude;
    bool areas, roads;
  } cases[] = {{false, false, 1.f, true, true},
               {true, false, 1000.f, false, true},
               {false, true, 6.25f, true, false},
               {false, true, 6.5f, true, true}};
  for (const Case& c : cases) {
    scene.satellite = c.satellite;
    renderer.draws.clear();
    ASSERT_TRUE(map->Render(&scene, c.altitude, c.lowRoadsOff));
    size_t areas = 0, roads = 0, firstRoad = SIZE_MAX, lastArea = 0;
    for (size_t k = 0; k < renderer.draws.size(); ++k) {
      if (renderer.draws[k].what == "indexed" && renderer.draws[k].stride == 12) ++areas, lastArea = k;
      if (renderer.draws[k].what == "strip") ++roads, firstRoad = std::min(firstRoad, k);
    }
    EXPECT_EQ(c.areas, areas > 0) << c.satellite << c.lowRoadsOff << c.altitude;
    EXPECT_EQ(c.roads, roads > 0) << c.satellite << c.lowRoadsOff << c.altitude;
    if (areas && roads) {
      EXPECT_LT(lastArea, firstRoad) << "areas under the roads";
    }
  }
  // the city models come after the roads; their failure is logged and the
  // frame goes on
  EXPECT_EQ(int(std::size(cases)), scene.cityModelFrames);
  scene.cityModelsFail = true;
  EXPECT_TRUE(map->Render(&scene, 1.f, false));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "3D city models rendering failed!"));
  // every visible detailed tile with roads has its road buffers now; the
  // builders go before their renderer
  for (CQTreeNode* n : map->GetVisibleTiles()) {
    if (n->GetLevel() == 6 && n->GetRoads()) {
      EXPECT_NE(nullptr, n->GetVBO(kVBO_Roads)) << n->GetTileId();
    }
  }
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

// The waiting pattern of a tile: a checkerboard of n x n cells (n from the
// tile width over 10 pixels, 6 in view mode 1, made even, at least 2), the
// cells out of view left out unless the camera looks straight down in view
// mode 1, one half-transparent light grey batch; none when suppressed.
TEST_F(MapFrameTest, APendingTileDrawsItsCheckerboardOfVisibleCells) {
  const recti r(1060000, 4920000, 1061600, 4921600);
  struct Case {
    double unitsPerPixel;
    int32 mode;
    bool leftColumnHidden, pitchZero, suppressed;
    size_t cells;
    int32 side;  // of a cell, map units
  } cases[] = {{20, 0, false, false, false, 32, 200},   // 1600 / 200 = 8
               {20, 1, false, false, false, 98, 114},   // 1600 / 120 = 13 -> 14
               {10000, 0, false, false, false, 2, 800},  // less than one cell: 2 x 2
               {20, 0, true, false, false, 28, 200},    // column 0: 4 cells out of view
               {20, 1, true, true, false, 98, 114},     // straight down in mode 1: no cell test
               {20, 0, false, false, true, 0, 0}};
  for (const Case& c : cases) {
    vbo_test::FakeVBORenderer renderer;
    vbo_test::FakeVBOScene scene(&renderer);
    scene.unitsPerPixel = c.unitsPerPixel;
    scene.viewMode = c.mode;
    scene.pitchZero = c.pitchZero;
    scene.suppressed = c.suppressed;
    if (c.leftColumnHidden) scene.invisible.insert(r.left);
    vbo_test::TestNode node(r, 1, kTS_HeaderUnread);
    node.DrawPlaceholder(&scene, nullptr);
    SCOPED_TRACE(testing::Message() << c.unitsPerPixel << " mode " << c.mode);
    if (!c.cells) {
      EXPECT_TRUE(renderer.triangles.empty());
      continue;
    }
    ASSERT_EQ(1u, renderer.triangles.size());
    EXPECT_EQ(0x80D8D8D8u, renderer.triangleColours[0]);
    const std::vector<vec2i>& t = renderer.triangles[0];
    ASSERT_EQ(c.cells * 6, t.size());
    // the first cell drawn: (0, 0), or (2, 0) with column 0 out of view
    const int32 x = r.left + (c.leftColumnHidden && !c.pitchZero ? 2 * c.side : 0);
    EXPECT_NEAR(x * 32, t[0].x, 32);
    EXPECT_EQ(r.top * 32, t[0].y);
    EXPECT_NEAR(c.side * 32, t[1].x - t[0].x, 32);
    EXPECT_NEAR(c.side * 32, t[2].y - t[1].y, 32);
  }
}

// The render step draws the placeholders of the visible tiles still waiting
// for their headers while the online map service is connected, not offline.
TEST_F(MapFrameTest, RenderDrawsPlaceholdersOfWaitingTilesOnlyOnline) {
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 20.0;
  bool allLoaded = true;
  ASSERT_TRUE(map->Culling(allLoaded, view));  // one pass: headers not read yet
  size_t waiting = 0;
  for (CQTreeNode* n : map->GetVisibleTiles()) waiting += !n->IsHeaderRead();
  ASSERT_GT(waiting, 0u);
  vbo_test::FakeVBORenderer renderer;
  ASSERT_TRUE(renderer.Start());
  vbo_test::FakeVBOScene scene(&renderer);
  scene.unitsPerPixel = 20.0;
  ASSERT_TRUE(map->Render(&scene, 1000.f, false));
  EXPECT_TRUE(renderer.triangles.empty());
  scene.online = true;
  ASSERT_TRUE(map->Render(&scene, 1000.f, false));
  EXPECT_GE(renderer.triangles.size(), 1u);
  EXPECT_LE(renderer.triangles.size(), waiting);
  vbo_test::DropBuilders(map->GetVisibleTiles());
}

// Only the topmost waiting tile draws: a tile whose parent or grandparent is
// a visible tile still waiting for its header leaves the pattern to it.
TEST_F(MapFrameTest, AWaitingParentOrGrandparentDrawsInsteadOfTheTile) {
  const uint32 tile = TQ7MakeTileId(42, 18, 6);
  for (uint32 up : {1u, 2u, 3u}) {
    SCOPED_TRACE(up);
    CQTreeNode* node = map->GetNode(tile, false, false);
    ASSERT_NE(nullptr, node);
    CQTreeNode* ancestor = map->GetNode(TQ7MakeTileId(42 >> up, 18 >> up, 6 - up), false, false);
    ASSERT_NE(nullptr, ancestor);
    const uint16 was = ancestor->GetStatus();
    ancestor->SetStatus(kTS_Visible | kTS_HeaderUnread);
    vbo_test::FakeVBORenderer renderer;
    vbo_test::FakeVBOScene scene(&renderer);
    scene.unitsPerPixel = 20.0;
    node->DrawPlaceholder(&scene, map);
    // the great-grandparent is not asked
    EXPECT_EQ(up == 3 ? 1u : 0u, renderer.triangles.size());
    ancestor->ClearStatus(kTS_Visible | kTS_HeaderUnread);
    ancestor->SetStatus(was);
  }
}

using vbo_test::ArrowRecorder;

TEST_F(MapFrameTest, StreetDirectionsOfTheOneWayRoadsInOneBatchClassByClass) {
  CMapController view;
  view.SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  scene->SetLayerColor(5, 2, 1, 0xFF3366CCu);
  // the one-way links of the visible tiles' roads, class by class, the tiles
  // in visible order
  auto expected = [&](uint32 first, uint32 last) {
    std::vector<const CLink*> want;
    for (uint32 cls = first; cls <= last && cls < 11; ++cls)
      for (CQTreeNode* n : map->GetVisibleTiles()) {
        if (!n->GetRoads()) continue;
        for (uint32 i = 0; i < n->GetRoads()->GetLinkCount(cls); ++i) {
          const CLink& l = n->GetRoads()->GetLinks(cls)[i];
          if (l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) want.push_back(&l);
        }
      }
    return want;
  };
  size_t oneWayInTown = 0;
  for (auto& s : town->streets) oneWayInTown += (s.attributes & 3) == 1 || (s.attributes & 3) == 2;
  ASSERT_GT(oneWayInTown, 0u);
  struct Case {
    uint32 first, last;
  } cases[] = {{0, 10}, {3, 5}, {6, 2}, {0, 40}};
  for (const Case& c : cases) {
    ArrowRecorder rec;
    map->RenderStreetDirections(&rec, c.first, c.last);
    const std::vector<const CLink*> want = expected(c.first, c.last);
    EXPECT_EQ(want, rec.links) << c.first << ".." << c.last;
    ASSERT_GE(rec.calls.size(), 3u);
    EXPECT_EQ("colour", rec.calls.front());
    EXPECT_EQ("begin 16", rec.calls[1]);
    EXPECT_EQ("flush", rec.calls.back()) << "flushed even when nothing was drawn";
    EXPECT_EQ(0xFF3366CCu, rec.colour);
    if (c.first == 0 && c.last == 10) {
      EXPECT_FALSE(want.empty());
    }
  }
  // beyond the arrow layer's zoom limit (level 3): no colour, no batch
  ViewRenderStyle style(4);
  scene->SetLabelStyles(&style);
  ArrowRecorder hidden;
  map->RenderStreetDirections(&hidden, 0, 10);
  EXPECT_TRUE(hidden.calls.empty());
  style.SetZoomLevel(3);
  ArrowRecorder within;
  map->RenderStreetDirections(&within, 0, 10);
  EXPECT_FALSE(within.links.empty());
  scene->SetLabelStyles(nullptr);
}

// Capitals among the places (category 1 below type 8) and category 10 are
// labelled in capitals (the name list's plain-name mark left out); the
// node's own name stays as stored.
TEST_F(MapFrameTest, CapitalsAndCategoryTenAreLabelledInCapitals) {
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  Settle(view);
  struct Case {
    uint32 type;
    uint8 category;
    std::u16string text;
    bool capital;
  } cases[] = {{1, 1, u"PLACE 1", true},
               {9, 1, u"Place 9", false},
               {2, 10, u"PLACE 2", false},
               {3, 2, u"Place 3", false}};
  std::map<const CNodData*, const Case*> marked;
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (CNodTileData* nodes = n->GetNodes())
      for (const Case& c : cases)
        for (uint32 i = 0; i < nodes->GetNodeCount(c.type); ++i) {
          nodes->GetNodes(c.type)[i].category = c.category;
          marked[&nodes->GetNodes(c.type)[i]] = &c;
        }
  ASSERT_EQ(std::size(cases), marked.size());
  map->CollectLabels();
  size_t seen = 0;
  for (uint32 i = 0; i < scene->GetLabelCount(); ++i) {
    auto* l = dynamic_cast<TLabelNode*>(scene->GetLabel(i));
    if (!l) continue;
    auto it = marked.find(l->m_pNode);
    if (it == marked.end()) {
      EXPECT_EQ(0, l->m_bCapital);
      continue;
    }
    ++seen;
    EXPECT_EQ(it->second->text, std::u16string(l->m_pText)) << it->second->type;
    EXPECT_EQ(it->second->capital, l->m_bCapital != 0) << it->second->type;
  }
  EXPECT_EQ(std::size(cases), seen);
  scene->ClearLabels();
}

// Node labels take the label style of their node type's layer: settlements
// without icon and with their major category, points of interest with the
// icon of their category; the label manager orders the settlements after
// each one.
TEST_F(MapFrameTest, NodeLabelsTakeTheStyleOfTheirLayer) {
  // called from the tile jobs, as the label manager is: under its own lock
  wayline_test::LabelSinkRecorder sink;
  scene->SetLabelSink(&sink);
  CMapController view;
  SettleOverTown(view);
  // a major category on a place, another one on a point of interest
  const std::map<uint32, uint8> categories = {{1, 6}, {2, 3}, {3, 10}, {12, 41}};
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (CNodTileData* nodes = n->GetNodes())
      for (auto& c : categories)
        for (uint32 i = 0; i < nodes->GetNodeCount(c.first); ++i) nodes->GetNodes(c.first)[i].category = c.second;
  map->CollectLabels();
  const std::map<int32, int32> styles = {{0, 65}, {1, 66}, {2, 66}, {3, 67},  {4, 67},  {5, 69}, {6, 71},
                                         {7, 71}, {9, 97}, {10, 56}, {11, 98}, {12, 92}, {13, 92}};
  std::set<int32> types;
  for (size_t k = 0; k < sink.events.size(); ++k) {
    auto* l = dynamic_cast<TLabelNode*>(sink.events[k].first);
    if (!l || sink.events[k].second) continue;
    const int32 type = l->m_nSubType;
    types.insert(type);
    ASSERT_EQ(1u, styles.count(type)) << type;
    EXPECT_EQ(styles.at(type), l->m_nLayer) << type;
    const bool city = l->m_nLayer >= 65 && l->m_nLayer <= 71;
    const uint8 category = l->m_pNode->category;
    if (city) {
      EXPECT_EQ(65535, l->m_nIconId) << type;
      const bool major = (category >= 5 && category <= 8) || category == 10;
      EXPECT_EQ(major ? category : 0, l->m_nCityKind) << type;
    } else {
      EXPECT_EQ(CStaticData::GetPoiCategoryResId(category), int32(l->m_nIconId)) << type;
    }
    // settlements are ordered once after they came in, nothing else is
    size_t orderings = 0;
    for (size_t j = k + 1; j < sink.events.size(); ++j) orderings += sink.events[j].second && sink.events[j].first == l;
    EXPECT_EQ(city ? 1u : 0u, orderings) << type;
  }
  EXPECT_EQ((std::set<int32>{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13}), types);
  scene->SetLabelSink(nullptr);
  for (auto& e : sink.events)
    if (!e.second) delete e.first;
}

// The label manager's switches: without all classes the places (types 0 to
// 7) get no labels, without minor settlements no node of category 10 does.
TEST_F(MapFrameTest, NodeLabelsFollowTheLabelManagersSwitches) {
  wayline_test::LabelSinkRecorder sink;
  scene->SetLabelSink(&sink);
  CMapController view;
  SettleOverTown(view);
  // category 10 on a place type and on a point-of-interest type
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (CNodTileData* nodes = n->GetNodes())
      for (uint32 type : {3u, 12u})
        for (uint32 i = 0; i < nodes->GetNodeCount(type); ++i) nodes->GetNodes(type)[i].category = 10;
  struct Case {
    bool allClasses, minor;
    std::set<int32> types;
  } cases[] = {{false, true, {9, 10, 11, 12, 13}},
               {false, false, {9, 10, 11, 13}},
               {true, false, {1, 2, 4, 5, 6, 7, 9, 10, 11, 13}},
               {true, true, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allClasses << c.minor);
    sink.allClasses = c.allClasses;
    sink.minor = c.minor;
    // labelled anew each time
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (CNodTileData* nodes = n->GetNodes())
        for (uint32 type = 0; type < CNodTileData::kTypes; ++type)
          for (uint32 i = 0; i < nodes->GetNodeCount(type); ++i) nodes->GetNodes(type)[i].flags &= uint16(~kNF_Labelled);
    map->CollectLabels();
    std::set<int32> types;
    for (TLabelItemBase* l : sink.labels)
      if (auto* node = dynamic_cast<TLabelNode*>(l)) types.insert(node->m_nSubType);
    EXPECT_EQ(c.types, types);
    for (TLabelItemBase* l : sink.labels) delete l;
    sink.labels.clear();
  }
  scene->SetLabelSink(nullptr);
}

// House numbers stand off their road by one and a half of the road class's
// line width.
TEST_F(MapFrameTest, HouseNumbersStandOffTheRoadByItsWidth) {
  wayline_test::SetLabelStyles styles;
  scene->SetLabelStyles(&styles);
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  for (float width : {1.0f, 4.0f}) {
    styles.width = width;
    map->ReleaseVisibleTiles(0);
    Settle(view);
    map->CollectLabels();
    size_t houses = 0;
    for (uint32 i = 0; i < scene->GetLabelCount(); ++i) {
      auto* h = dynamic_cast<THouseNumberLabel*>(scene->GetLabel(i));
      if (!h) continue;
      ++houses;
      // the distance of the label from its segment's line, camera units
      const vec2i a = *h->GetSegmentStart(), b = *h->GetSegmentEnd(), p = h->m_WorldPos;
      const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
      const double d = std::abs(dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x)) / std::sqrt(dx * dx + dy * dy);
      EXPECT_NEAR(1.5 * width * 32, d, 1.0) << width;
    }
    EXPECT_EQ(4u, houses) << width;
    scene->ClearLabels();
  }
  // the road class's width of both lines, fill and outline, is the one read
  ASSERT_FALSE(styles.widthsAsked.empty());
  for (const auto& asked : styles.widthsAsked) {
    EXPECT_EQ(0u, asked.first);
    EXPECT_EQ(2, asked.second);
  }
  scene->SetLabelStyles(nullptr);
}

// The render style decides on house numbers and on the names of each area
// type.
TEST_F(MapFrameTest, TheRenderStyleDecidesOnHouseNumbersAndAreaNames) {
  wayline_test::SetLabelStyles styles;
  scene->SetLabelStyles(&styles);
  CMapController view;
  view.SetView(recti(1066000, 4928000, 1071000, 4933000), 6);
  view.unitsPerPixel = 2.0;
  struct Case {
    bool houseNumbers;
    int32 refusedArea;
    size_t houses;
    bool park, lake;
  } cases[] = {{true, -1, 4, true, true}, {false, 6, 0, false, true}, {true, 9, 4, true, false}};
  for (const Case& c : cases) {
    styles.houseNumbers = c.houseNumbers;
    styles.refusedArea = c.refusedArea;
    map->ReleaseVisibleTiles(0);
    Settle(view);
    map->CollectLabels();
    size_t houses = 0;
    std::set<std::u16string> areas;
    for (uint32 i = 0; i < scene->GetLabelCount(); ++i) {
      TLabelItemBase* l = scene->GetLabel(i);
      houses += dynamic_cast<THouseNumberLabel*>(l) != nullptr;
      if (dynamic_cast<TLabelArea*>(l)) areas.insert(l->m_pText);
    }
    EXPECT_EQ(c.houses, houses) << c.houseNumbers << c.refusedArea;
    EXPECT_EQ(c.park, areas.count(u"0City Park") == 1) << c.refusedArea;
    EXPECT_EQ(c.lake, areas.count(u"0Blue Lake") == 1) << c.refusedArea;
    scene->ClearLabels();
  }
  scene->SetLabelStyles(nullptr);
}
