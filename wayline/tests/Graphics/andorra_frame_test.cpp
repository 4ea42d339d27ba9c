// A frame of the Andorra map: the map written from the extract is opened,
// the tiles of a view culled and loaded by the map manager, and its render
// step draws them from their vertex buffers (built on the renderer's builder
// thread) through the scene's side of the builders: layer visibility from
// the layer manager, widths from the render style, colours from a colour
// table. The read-back pixels show roads where the map has roads and none
// away from them; the 64 x 48 false-colour plot (not a map frame: the
// engine's own frame is the engine frame test's) is written as
// andorra_vbo_roads_plot_64x48.png. The test town
// is drawn the same way at two zoom levels.
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/MapVBOCanvasGL.h"
#include "Engine/Graphics/StreetDirections.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMapResExt.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Engine/MapResExt/Buildings.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "OsmMap.h"
#include "QTMap/qtmap_fixture.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/resext_scene.h"
#include "support/vbo_fakes.h"
#include "support/view_render_style.h"

using testing_graphics::GraphicsTest;

namespace {
// Map units per pixel of the frame.
const int32 kScale = 2;
const uint32 kBackground = 0xFF000000u;

const osmroads::Network& Andorra() {
  static osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  return net;
}

double SegmentDistance(double px, double py, const std::pair<int32_t, int32_t>& a,
                       const std::pair<int32_t, int32_t>& b) {
  const double dx = b.first - a.first, dy = b.second - a.second, l = dx * dx + dy * dy;
  double t = l > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / l : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double ex = a.first + t * dx - px, ey = a.second + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

bool Inside(double x, double y, const std::vector<std::pair<int32_t, int32_t>>& ring) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i].first, yi = ring[i].second, xj = ring[j].first, yj = ring[j].second;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

bool Convex(const std::vector<std::pair<int32_t, int32_t>>& ring) {
  int sign = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    const auto& c = ring[(i + 2) % ring.size()];
    const int64_t cross = int64_t(b.first - a.first) * (c.second - b.second) -
                          int64_t(b.second - a.second) * (c.first - b.first);
    if (!cross) continue;
    if (sign && (cross > 0) != (sign > 0)) return false;
    sign = cross > 0 ? 1 : -1;
  }
  return true;
}

// The culling passes until the view's tiles are loaded, as the town tests run them.
struct MapSettling : TownTest {
  using TownTest::Settle;
};

class AndorraFrameTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    char d[] = "/tmp/wl_andorra_frameXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(d));
    root = d;
    host.resourceBase = std::u16string(root.begin(), root.end()) + u"/res/";
    host.resourceBaseWrite = host.resourceBase;
    TLayerHost::Current() = &host;
    ASSERT_TRUE(InitLayersDefaultData());
    layers.reset(new CLayerMgr(&host));
    ASSERT_TRUE(layers->Init(true));
    host.zoomLevel = 100;
    styles.reset(new CRenderStyleMgr(&host));
    styles->Update();
    // casings 0xFF0000cc, fills 0xFF00cc00 (cc = 0x40 + class), tunnels grey
    for (uint32 c = 0; c < 11; ++c) {
      colours[CSceneVBOScene::kRoadSecondSet + c] = 0xFF000040u + c;
      colours[CSceneVBOScene::kRoadFirstSet + c] = 0xFF004000u + (c << 8);
    }
    colours[CSceneVBOScene::kTunnelColour] = colours[CSceneVBOScene::kMarkedCasingColour] = 0xFF808080u;
    for (uint32 p = 0; p < 16; ++p) colours[CSceneVBOScene::kAreaColours + p] = 0xFF400000u + (p << 16);
  }
  void TearDown() override {
    if (mapScene) {
      // the builders give their GL buffers back before the renderer goes
      mapScene->GetMultiMapMgr().Release();
      mapScene.reset();
    }
    canvas.reset();
    styles.reset();
    layers.reset();
    ReleaseLayersDefaultData();
    TLayerHost::Current() = nullptr;
    GraphicsTest::TearDown();
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  bool IsRoadColour(uint32 c) const {
    for (uint32 k = 0; k < 11; ++k)
      if (c == colours[CSceneVBOScene::kRoadSecondSet + k] || c == colours[CSceneVBOScene::kRoadFirstSet + k])
        return true;
    return c == colours[CSceneVBOScene::kTunnelColour];
  }

  // The town written into the root and opened as the scene's map.
  CQTMapMgr* OpenTown(const mapwriter::Town& town) {
    town.WriteTo(root);
    mapScene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
    return mapScene->GetMultiMapMgr().CreateMap(town.options.mapId);
  }
  // The parts of the scene side for the map and its view.
  void SetParts(CSceneVBOScene& vbo, CQTMapMgr* qtMap, const CMapController& controller) {
    CSceneVBOScene::TParts parts;
    parts.renderer = canvas.get();
    parts.layers = layers.get();
    parts.styles = styles.get();
    parts.colours = colours;
    parts.controller = &controller;
    parts.levels = int32(qtMap->GetMapBaseVal()->QTREE_LEVELS);
    vbo.SetParts(parts);
  }
  // The map's render step on a frame whose bottom-left corner is (x0, y0),
  // scale map units a pixel: the first frame hands the tiles to the builder
  // thread, the next ones upload and draw them.
  void Frames(CQTMapMgr* qtMap, CSceneVBOScene& vbo, int32 x0, int32 y0, int32 scale) {
    for (int k = 0; k < 3; ++k) {
      renderer->BeginFrame();
      camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
      testing_graphics::MapIsScreen(*renderer, W * scale, H * scale);
      renderer->ApplyMatrices();
      EXPECT_TRUE(qtMap->Render(&vbo, 1000.f, false));
      Read();
    }
  }
  // Pixels of the last frame on the centre lines of the records (points
  // and road class of each) near the view, and pixels farther than the
  // style's widths + 2 pixels from all of them: how many of each are road
  // colours.
  struct Coverage {
    int onRoad = 0, roadPixels = 0, far = 0, farRoad = 0;
  };
  template <class Records>
  Coverage RoadCoverage(const Records& records, CSceneVBOScene& vbo, int32 x0, int32 y0, int32 scale) const {
    const recti view(x0, y0, x0 + W * scale, y0 + H * scale);
    std::vector<std::pair<const std::vector<std::pair<int32_t, int32_t>>*, int32>> near;
    for (const auto& r : records) {
      int32 l = INT32_MAX, b = INT32_MAX, rt = INT32_MIN, t = INT32_MIN;
      for (const auto& p : r.points) {
        l = std::min(l, p.first), rt = std::max(rt, p.first);
        b = std::min(b, p.second), t = std::max(t, p.second);
      }
      if (rt > view.left - 50 && l < view.right + 50 && t > view.top - 50 && b < view.bottom + 50)
        near.push_back({&r.points, int32(r.roadClass)});
    }
    double reach[11];
    for (int32 c = 0; c < 11; ++c) reach[c] = vbo.GetLineWidth(0, c, 0) + vbo.GetLineWidth(0, c, 1);
    Coverage out;
    for (int py = 1; py < H - 1; ++py)
      for (int px = 1; px < W - 1; ++px) {
        const double mx = x0 + (px + 0.5) * scale, my = y0 + (H - 1 - py + 0.5) * scale;
        // distance to the nearest centre line, and to the nearest road's edge
        // (the outline reaches the style's widths to either side)
        double centre = 1e9, edge = 1e9;
        for (const auto& r : near)
          for (size_t k = 0; k + 1 < r.first->size(); ++k) {
            const double d = SegmentDistance(mx, my, (*r.first)[k], (*r.first)[k + 1]);
            centre = std::min(centre, d);
            edge = std::min(edge, d - reach[r.second]);
          }
        const uint32 c = At(px, py);
        if (centre < 0.5 * scale) {
          ++out.onRoad;
          out.roadPixels += IsRoadColour(c);
        } else if (edge > 2 * scale) {
          ++out.far;
          out.farRoad += IsRoadColour(c);
        }
      }
    return out;
  }

  std::string root;
  TLayerHost host;
  std::unique_ptr<CLayerMgr> layers;
  std::unique_ptr<CRenderStyleMgr> styles;
  std::unique_ptr<CMapVBOCanvasGL> canvas;
  std::unique_ptr<CMapScene> mapScene;
  // (declared after the scene's members: they outlive its maps)
  wayline_test::PlainResExtScene layersShown;
  std::unique_ptr<CSceneBuildingsLoader> buildingsLoader;
  std::unique_ptr<vbo_test::FakeVBOScene> vscene;  // of the buildings' builder
  uint32 colours[CSceneVBOScene::kColourCount] = {};
};
}  // namespace

TEST_F(AndorraFrameTest, RoadsAreDrawnWhereTheMapHasRoads) {
  const osmmap::OsmMap map(Andorra());
  map.WriteTo(root);
  mapScene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
  CQTMapMgr* qtMap = mapScene->GetMultiMapMgr().CreateMap(map.options.mapId);
  ASSERT_NE(nullptr, qtMap);
  // the view: W x H pixels around the middle point of the longest record of a
  // residential or larger street
  const osmmap::Record* longest = nullptr;
  for (const osmmap::Record& r : map.records)
    if (r.roadClass <= 6 && (!longest || r.points.size() > longest->points.size())) longest = &r;
  ASSERT_NE(nullptr, longest);
  const auto& mid = longest->points[longest->points.size() / 2];
  const int32 x0 = mid.first - W * kScale / 2, y0 = mid.second - H * kScale / 2;
  const recti view(x0, y0, x0 + W * kScale, y0 + H * kScale);
  CMapController controller;
  controller.SetView(view, 6);
  controller.unitsPerPixel = kScale;
  MapSettling::Settle(qtMap, controller);
  ASSERT_FALSE(HasFatalFailure());

  MakeRenderer();
  canvas.reset(new CMapVBOCanvasGL(renderer.get()));
  ASSERT_TRUE(layers->UpdateVisibility(host.GetLevelValue(100), true));
  CSceneVBOScene vbo;
  SetParts(vbo, qtMap, controller);
  ASSERT_GT(vbo.GetLineWidth(0, longest->roadClass, 0), 0.f) << "the render style gives the street a fill";
  ASSERT_TRUE(vbo.IsLayerVisible(0, longest->roadClass));
  Frames(qtMap, vbo, x0, y0, kScale);
  // pixels on the centre lines of the view's records are road colours (at
  // most a few are covered by something else), those far from every record
  // are not
  const Coverage c = RoadCoverage(map.records, vbo, x0, y0, kScale);
  ASSERT_GT(c.onRoad, 20);
  ASSERT_GT(c.far, 100);
  EXPECT_GE(c.roadPixels * 10, c.onRoad * 9) << c.roadPixels << " of " << c.onRoad;
  EXPECT_EQ(0, c.farRoad) << "of " << c.far;
  // the longest street's own fill or casing is there
  int own = 0;
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px) {
      const uint32 c = At(px, py);
      own += c == colours[CSceneVBOScene::kRoadFirstSet + longest->roadClass] ||
             c == colours[CSceneVBOScene::kRoadSecondSet + longest->roadClass];
    }
  EXPECT_GT(own, 10);
  EXPECT_GT(CountColor(kBackground), 0);
  testing_graphics::DumpFramebuffer(*gl, "andorra_vbo_roads_plot_64x48.png");
}

// The test town drawn the same way at two zoom levels, the whole street grid
// and a few blocks of its middle: road colours on its streets' centre lines,
// none away from them; town_roads_12.png and town_roads_3.png.
TEST_F(AndorraFrameTest, TownRoadsAtTwoZoomLevels) {
  const mapwriter::Town town;
  CQTMapMgr* qtMap = OpenTown(town);
  ASSERT_NE(nullptr, qtMap);
  int32 l = INT32_MAX, b = INT32_MAX, r = INT32_MIN, t = INT32_MIN;
  for (const mapwriter::TownLink& link : town.links)
    for (const auto& p : link.points) {
      l = std::min(l, p.first), r = std::max(r, p.first);
      b = std::min(b, p.second), t = std::max(t, p.second);
    }
  MakeRenderer();
  canvas.reset(new CMapVBOCanvasGL(renderer.get()));
  ASSERT_TRUE(layers->UpdateVisibility(host.GetLevelValue(100), true));
  // the render style's zoom level keeps the streets' widths below the
  // 90-unit blocks at both scales
  struct Case {
    int32 scale, zoom;
  } cases[] = {{12, 10}, {3, 5}};
  for (const Case& k : cases) {
    const int32 scale = k.scale;
    SCOPED_TRACE(scale);
    host.zoomLevel = k.zoom;
    styles->Update();
    const int32 x0 = (l + r) / 2 - W * scale / 2, y0 = (b + t) / 2 - H * scale / 2;
    CMapController controller;
    controller.SetView(recti(x0, y0, x0 + W * scale, y0 + H * scale), 6);
    controller.unitsPerPixel = scale;
    MapSettling::Settle(qtMap, controller);
    ASSERT_FALSE(HasFatalFailure());
    CSceneVBOScene vbo;
    SetParts(vbo, qtMap, controller);
    Frames(qtMap, vbo, x0, y0, scale);
    const Coverage c = RoadCoverage(town.links, vbo, x0, y0, scale);
    ASSERT_GT(c.onRoad, 20);
    EXPECT_GT(c.far, 20);
    EXPECT_GE(c.roadPixels * 10, c.onRoad * 9) << c.roadPixels << " of " << c.onRoad;
    EXPECT_EQ(0, c.farRoad) << "of " << c.far;
    testing_graphics::DumpFramebuffer(*gl, "town_roads_" + std::to_string(scale) + ".png");
  }
}

// The map's one-way arrows of road classes 0 to 10, as the scene's frame
// asks for them, drawn on the renderer's arrow canvas over the town's centre:
// arrow pixels lie along its one-way streets and nowhere else;
// town_arrows.png.
TEST_F(AndorraFrameTest, TheTownsOneWayStreetsShowTheirArrows) {
  const mapwriter::Town town;
  CQTMapMgr* qtMap = OpenTown(town);
  ASSERT_NE(nullptr, qtMap);
  const uint32 kArrow = 0xFFFF00FFu;
  mapScene->SetLayerColor(5, 2, 1, kArrow);
  std::vector<const std::vector<std::pair<int32_t, int32_t>>*> oneWay;
  for (const mapwriter::TownStreet& st : town.streets)
    if ((st.attributes & 3) == 1 || (st.attributes & 3) == 2) oneWay.push_back(&st.points);
  ASSERT_FALSE(oneWay.empty());
  MakeRenderer();
  const int32 scale = 3;
  // centred on the middle of the first one-way street
  const auto& first = *oneWay.front();
  const int32 cx = (first.front().first + first.back().first) / 2, cy = (first.front().second + first.back().second) / 2;
  const int32 x0 = cx - W * scale / 2, y0 = cy - H * scale / 2;
  CMapController controller;
  controller.SetView(recti(x0, y0, x0 + W * scale, y0 + H * scale), 6);
  controller.unitsPerPixel = scale;
  MapSettling::Settle(qtMap, controller);
  ASSERT_FALSE(HasFatalFailure());
  TStreetArrowView view;
  view.layerWidth = 5.0f * scale;
  view.lonScale = 1.f;
  CStreetArrowCanvasGL arrows(renderer.get(), view);
  renderer->BeginFrame();
  camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
  testing_graphics::MapIsScreen(*renderer, W * scale, H * scale);
  renderer->ApplyMatrices();
  qtMap->RenderStreetDirections(&arrows, 0, 10);
  Read();
  testing_graphics::DumpFramebuffer(*gl, "town_arrows.png");
  EXPECT_GT(arrows.GetArrowCount(), 0);
  int nearPixels = 0, farPixels = 0;
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px) {
      if (At(px, py) != kArrow) continue;
      const double mx = x0 + (px + 0.5) * scale, my = y0 + (H - 1 - py + 0.5) * scale;
      double d = 1e9;
      for (const auto* pts : oneWay)
        for (size_t k = 0; k + 1 < pts->size(); ++k) d = std::min(d, SegmentDistance(mx, my, (*pts)[k], (*pts)[k + 1]));
      (d <= 4.0 * view.layerWidth ? nearPixels : farPixels)++;
    }
  EXPECT_GT(nearPixels, 0);
  EXPECT_EQ(0, farPixels) << "arrows only on one-way streets";
  // beyond the arrow layer's zoom limit of the render style: nothing is drawn
  ViewRenderStyle style(4);
  mapScene->SetLabelStyles(&style);
  CStreetArrowCanvasGL none(renderer.get(), view);
  qtMap->RenderStreetDirections(&none, 0, 10);
  EXPECT_EQ(0, none.GetArrowCount());
  mapScene->SetLabelStyles(nullptr);
}

// The extract's building=* ways written as outline buildings of the Andorra
// map: the detailed tile with the most of them reads its buildings block from
// the map file through the scene's buildings loader, builds them into its
// building vertex buffers and draws them. From above every larger convex
// house is white at its middle and the ground far from all houses stays
// black; andorra_vbo_buildings_plot_64x48.png shows them tilted by 50
// degrees (a false-colour plot, not a map frame).
TEST_F(AndorraFrameTest, BuildingsOfTheExtractStandOnTheirTiles) {
  osmroads::Network net = Andorra();
  net.buildings = osmroads::ReadBuildings(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
  ASSERT_GT(net.buildings.size(), 200u);
  osmmap::Options o;
  o.buildings = true;
  const osmmap::OsmMap map(net, o);
  size_t written = 0;
  uint32 tile = 0;
  for (const auto& t : map.buildings) {
    written += t.second.size();
    if (!tile || t.second.size() > map.buildings.at(tile).size()) tile = t.first;
  }
  ASSERT_GT(written, net.buildings.size() / 2) << "most buildings stand in tiles with streets";
  const std::vector<osmmap::BuildingPiece>& houses = map.buildings.at(tile);
  ASSERT_GT(houses.size(), 10u) << houses.size();
  map.WriteTo(root);
  buildingsLoader.reset(new CSceneBuildingsLoader(&layersShown, nullptr));
  mapScene.reset(new CMapScene(std::u16string(root.begin(), root.end()).c_str()));
  mapScene->SetBuildingsLoader(buildingsLoader.get());
  CQTMapMgr* qtMap = mapScene->GetMultiMapMgr().CreateMap(map.options.mapId);
  ASSERT_NE(nullptr, qtMap);
  CQTreeNode* node = qtMap->GetNode(tile, true, false);
  ASSERT_TRUE(node && node->IsHeaderRead());
  node->SetStatus(kTS_LoadBuildings);
  ASSERT_TRUE(node->LoadResources_Offbrd(qtMap));
  const auto* data = static_cast<const TBuildingNodeData*>(node->GetBuildingData());
  ASSERT_NE(nullptr, data);
  ASSERT_EQ(houses.size(), data->count);
  for (uint32 i = 0; i < data->count; ++i) {
    ASSERT_EQ(CBuildingItem::kOutline, data->items[i]->GetType());
    const auto* item = static_cast<const CBuildingOutlineItem*>(data->items[i]);
    ASSERT_EQ(1, item->GetPolygonCount());
    EXPECT_EQ(houses[i].polygon.points.size(), item->GetPolygons()[0].pointCount) << i;
  }

  // the view: the 256 x 192 units around the tile's largest convex house
  const int32 scale = 4;
  const osmmap::BuildingPiece* largest = nullptr;
  auto extent = [](const osmmap::BuildingPiece& h) {
    int32 l = INT32_MAX, b = INT32_MAX, r = INT32_MIN, t = INT32_MIN;
    for (const auto& p : h.polygon.points) {
      l = std::min(l, p.first), r = std::max(r, p.first);
      b = std::min(b, p.second), t = std::max(t, p.second);
    }
    return recti(l, b, r, t);
  };
  for (const auto& h : houses)
    if (Convex(h.polygon.points) && (!largest || extent(h).Width() * extent(h).Height() >
                                                     extent(*largest).Width() * extent(*largest).Height()))
      largest = &h;
  ASSERT_NE(nullptr, largest);
  const recti big = extent(*largest);
  const int32 x0 = (big.left + big.right) / 2 - W * scale / 2, y0 = (big.top + big.bottom) / 2 - H * scale / 2;
  MakeRenderer();
  canvas.reset(new CMapVBOCanvasGL(renderer.get()));
  vscene.reset(new vbo_test::FakeVBOScene(canvas.get()));
  node->SetVBO(kVBO_Buildings, new CBuildingsVBO(vscene.get(), node));
  CQTreeNode* list[1] = {node};
  auto frame = [&](bool tilted) {
    for (int k = 0; k < 2; ++k) {  // hand-over and build, then the uploaded buffers
      renderer->BeginFrame();
      camera.m_gridOffset = vec2i(x0 * 32, y0 * 32);
      if (tilted) testing_graphics::TiltedMapIsScreen(*renderer, W * scale, H * scale, 50.f);
      else testing_graphics::MapIsScreen(*renderer, W * scale, H * scale);
      renderer->ApplyMatrices();
      ASSERT_TRUE(CBuildingsVBO::RenderBuildings(vscene.get(), list, 1));
      Read();
    }
  };
  ASSERT_NO_FATAL_FAILURE(frame(false));
  int middles = 0, whiteMiddles = 0, far = 0, farWhite = 0;
  for (const auto& h : houses) {
    const recti e = extent(h);
    if (!Convex(h.polygon.points) || e.Width() < 3 * scale || e.Height() < 3 * scale) continue;
    double cx = 0, cy = 0;
    for (const auto& p : h.polygon.points) cx += p.first, cy += p.second;
    cx /= double(h.polygon.points.size()), cy /= double(h.polygon.points.size());
    const int px = int((cx - x0) / scale), py = int((cy - y0) / scale);
    if (px < 0 || py < 0 || px >= W || py >= H) continue;
    ++middles;
    whiteMiddles += At(px, H - 1 - py) == 0xFFFFFFFFu;
  }
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px) {
      const double mx = x0 + (px + 0.5) * scale, my = y0 + (py + 0.5) * scale;
      double nearest = 1e9;
      for (const auto& h : houses) {
        if (Inside(mx, my, h.polygon.points)) nearest = 0;
        for (size_t k = 0; nearest > 0 && k < h.polygon.points.size(); ++k)
          nearest = std::min(nearest, SegmentDistance(mx, my, h.polygon.points[k],
                                                      h.polygon.points[(k + 1) % h.polygon.points.size()]));
      }
      if (nearest < 3 * scale) continue;
      ++far;
      farWhite += At(px, H - 1 - py) != kBackground;
    }
  ASSERT_GT(middles, 3) << houses.size();
  EXPECT_EQ(middles, whiteMiddles);
  ASSERT_GT(far, 100);
  EXPECT_EQ(0, farWhite) << "of " << far;
  ASSERT_NO_FATAL_FAILURE(frame(true));
  testing_graphics::DumpFramebuffer(*gl, "andorra_vbo_buildings_plot_64x48.png");
  EXPECT_GT(CountColor(0xFFFFFFFFu), 100);
}
