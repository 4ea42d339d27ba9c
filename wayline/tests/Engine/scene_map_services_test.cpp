// What an opened map culls and labels with: the view's render style (house
// numbers, line widths, POI icon sizes) and the navigation's shown route.
#include <algorithm>
#include <vector>

#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/SceneLabelStyles.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "engine_fixture.h"
#include "town_route.h"
#include "support/vbo_fakes.h"

namespace engine_test {
namespace {

class SceneMapServicesTest : public TownRouteHost<EngineTest> {
 protected:
  // Map 4 over the town's centre, its visible tiles read (null on failure).
  // The view brings its render style (the plain view from 1000 m above).
  CQTMapMgr* ViewTown(vbo_test::FakeVBORenderer& vboRenderer) {
    TestView& v = AttachView(4);
    styles.Update();
    v.record.renderStyleMgr = &styles;
    MakeCurrent(v, 4);
    if (!vboRenderer.Start()) return nullptr;
    scene().SetMapVBORenderer(&vboRenderer);
    Ticks(4);
    controller().SetView(recti(1068000, 4929600, 1068900, 4931300), 6);
    controller().unitsPerPixel = 2.0;
    CQTMapMgr* map = scene().GetCurrentMap();
    bool allLoaded = false;
    for (int pass = 0; map && pass < 10 && !allLoaded; ++pass) {
      if (!map->Culling(allLoaded, controller())) return nullptr;
      for (CQTreeNode* n : map->GetVisibleTiles())
        if (!n->IsHeaderRead()) map->GetNode(n->GetTileId(), true, false);
    }
    return map;
  }
  void Release(CQTMapMgr* map) {
    labels().ClearLabels(true);
    scene().SetMapVBORenderer(nullptr);
    if (map) vbo_test::DropBuilders(map->GetVisibleTiles());
  }
  TLayerHost layerHost;
  CRenderStyleMgr styles{&layerHost};
  size_t HouseNumbers() {
    size_t n = 0;
    for (TLabelItemBase* l : labels().GetLabels()) n += l->m_nLayer == kLayerHNRS;
    return n;
  }
};

// The town's house numbers come only while the view's render style shows
// them; the styles' widths and icon sizes are the render style's own.
TEST_F(SceneMapServicesTest, AnOpenedMapLabelsWithTheViewsRenderStyle) {
  ASSERT_TRUE(MakeEngine());
  vbo_test::FakeVBORenderer vboRenderer;
  CQTMapMgr* map = ViewTown(vboRenderer);
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(&styles, scene().GetRenderStyleMgr());
  ASSERT_FALSE(styles.AreHouseNumbersShown()) << "the flat view from above shows none";
  CMapScene& maps = scene().GetMapScene();
  map->CollectLabels();
  EXPECT_EQ(0u, HouseNumbers());
  EXPECT_FALSE(labels().GetLabels().empty());
  // without the render style every link's numbers are wanted
  maps.SetLabelStyles(nullptr);
  map->CollectLabels();
  EXPECT_GT(HouseNumbers(), 0u);
  // the kept house numbers go when the render style's zoom level changes,
  // and only then; the other labels stay
  const size_t numbers = HouseNumbers(), all = labels().GetLabels().size();
  styles.Update();
  EXPECT_EQ(numbers, HouseNumbers());
  layerHost.zoomLevel += 1;
  styles.Update();
  EXPECT_EQ(0u, HouseNumbers());
  EXPECT_EQ(all - numbers, labels().GetLabels().size());
  map->CollectLabels();
  EXPECT_EQ(numbers, HouseNumbers()) << "collected anew";
  layerHost.zoomLevel -= 1;
  styles.Update();
  map->CollectLabels();
  scene().InstallMapServices();

  bool someWidth = false;
  for (int32 cls = 0; cls <= 10; ++cls) {
    const float w = styles.GetLineWidth(0, cls, CRenderStyleMgr::eFillAndOutline);
    EXPECT_FLOAT_EQ(w, maps.GetLineWidth(0, cls, 2)) << cls;
    someWidth |= w != 1.0f;
  }
  EXPECT_TRUE(someWidth) << "the widths are the style's, not the plain 1.0";
  EXPECT_FLOAT_EQ(1.0f, maps.GetLineWidth(0, 0, 7)) << "no such selection";
  // parkings (type 12) are POI layer 2, tested with the lower limit once placed
  uint32 group = 0, layer = 0;
  ASSERT_EQ(1, TQ7MapNodeLayer(12, group, layer, 0));
  for (float row = 0; row <= 1000; row += 10)
    for (bool placed : {false, true})
      EXPECT_EQ(styles.IsPoiIconLargeEnough(row, int32(layer), placed), maps.IsPoiIconShownAtRow(row, 12, placed));
  EXPECT_TRUE(maps.IsPoiIconShownAtRow(0, 8, false)) << "a type without layer is not held back";

  // fuel stations and parkings go as a whole when their icons are too small
  // at the camera's altitude
  // (the town's fuel stations lie in view)
  auto shown = [&](uint32 type) {
    size_t visible = 0, all = 0;
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (CNodTileData* nodes = n->GetNodes()) {
        EXPECT_TRUE(nodes->Culling(&maps, controller(), 1));
        for (uint32 i = 0; i < nodes->GetNodeCount(type); ++i, ++all)
          visible += (nodes->GetNodes(type)[i].flags & kNF_Visible) != 0;
      }
    EXPECT_GT(all, 0u) << type;
    return visible;
  };
  ASSERT_TRUE(maps.IsPoiLayerShown(11));
  ASSERT_TRUE(maps.IsPoiLayerShown(12));
  EXPECT_GT(shown(11), 0u);
  layerHost.perspectiveTop = layerHost.perspectiveBottom = 0.01f;
  EXPECT_FALSE(maps.IsPoiLayerShown(11));
  EXPECT_FALSE(maps.IsPoiLayerShown(12));
  EXPECT_EQ(0u, shown(11));
  layerHost.perspectiveTop = layerHost.perspectiveBottom = 1.0f;
  Release(map);
}

// Node culling asks the navigation for the shown route: none while guidance
// does not run, even with a drawn route bound; the route's drawn links
// decide what lies near it (a route along street 5 of the town, on the
// world map's land of the town).
TEST_F(SceneMapServicesTest, ParkingsAreKeptToTheDrawnRoute) {
  WriteTownWorld();
  ASSERT_TRUE(MakeEngine());
  TestView& v = AttachView(1, true, 480, 640, true);
  INodeServices* services = scene().GetMapScene().GetNodeServices();
  ASSERT_NE(nullptr, services);
  // The culling filters POI names by the current view's filter.
  EXPECT_EQ(nullptr, services->GetPoiNameFilter());
  tq7Api::IMapServicePreferences* preferences = v.service.GetPreferences();
  preferences->GetPoiNameFilter()->SetUTF8("caf");
  ASSERT_NE(nullptr, services->GetPoiNameFilter());
  EXPECT_EQ(std::u16string(u"caf"), std::u16string(services->GetPoiNameFilter()));
  preferences->GetPoiNameFilter()->SetUTF8("");
  EXPECT_EQ(nullptr, services->GetPoiNameFilter());
  uint32 id = 0;
  ASSERT_NO_FATAL_FAILURE(CalculateTownRoute(1, {OnStreet(5, 100), OnStreet(5, 700)}, id));
  ASSERT_NO_FATAL_FAILURE(ShowTownRoute(v.service, id));
  controller().SetView(recti(kTownX0, kTownY0, kTownX0 + 900, kTownY0 + 900), 6);
  CNavigationService* nav = scene().GetNavigationService();
  CRouteDrawingData* data = nav->GetRoute(id);
  nav->UpdateRouteDrawing();
  ASSERT_NE(nullptr, data->GetCurrentState());
  ASSERT_FALSE(data->GetCurrentState()->routeLinks.empty());
  scene().GetNavigationSys().SetRoutingObj(nullptr, id, server->GetClient(), 0xFFFFFFFFu);
  ASSERT_EQ(data, scene().GetNavigationSys().GetRouteDrawingData());
  EXPECT_FALSE(services->IsRouteShown());
  preferences->SetShowPoisAlongRouteOnly(true);
  EXPECT_FALSE(services->IsRouteShown()) << "guidance does not run";
  EXPECT_FALSE(services->IsNearRoute(OnStreet(5, 300), 100));
  // The drawn route's ends on the street.
  std::vector<vec2i> drawn;
  ASSERT_TRUE(data->GetRoutePoints(drawn, int32(nav->GetRouteInstanceData(id)->GetPathLinkSize()) - 1, 0));
  int32 west = drawn.front().x, east = west;
  for (const vec2i& p : drawn) {
    ASSERT_EQ(OnStreet(5, 0).y, p.y) << "along the street";
    west = std::min(west, p.x);
    east = std::max(east, p.x);
  }
  ASSERT_GE(east - west, 300);
  const int32 y = OnStreet(5, 0).y;
  struct Case {
    vec2i p;
    bool near;
  } cases[] = {{{west + 150, y}, true},      {{west + 150, y + 100}, true}, {{west + 150, y + 101}, false},
               {{west + 250, y - 100}, true}, {{east + 100, y}, true},       {{east + 101, y}, false},
               {{west - 100, y}, true},      {{west - 101, y}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.near, CSceneNodeServices::IsNearLinks(*data->GetCurrentState(), c.p, 100)) << c.p.x << " " << c.p.y;
  scene().GetNavigationSys().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace engine_test
