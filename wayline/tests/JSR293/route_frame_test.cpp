// A computed route in the engine's own frame: the engine started with the
// product's GL renderer on an 800 x 480 Mesa context over the written
// Andorra map, a route of two landmarks computed through the navigation
// service, shown by a map service made through the client; the scene's
// route pass draws it on the GL side's route canvas. The pixels are read
// back at the middles of the route's links and beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/CameraAnimation.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/SurfaceRenderer.h"
#include "MapCustomizationApi.h"
#include "Engine/Graphics/VisualAlarm.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/MapRes/RouteLabel.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Platform.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "Graphics/gl_picture.h"
#include "Graphics/graphics_fixture.h"
#include "Graphics/real_icons.h"
#include "Platform/Periphery/EngineServices.h"
#include "Graphics/test_fonts.h"
#include "gl_frame_host.h"
#include "routing_service_host.h"
#include "testing/egl_headless.h"

namespace jsr_test {
namespace {

const int kWidth = 800, kHeight = 480;
// The route's fill (red in the lowest byte) and border.
const uint32 kFill = 0xFF2020E0u, kBorder = 0xFF101060u;

bool Near(uint32 a, uint32 b, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > tolerance) return false;
  return true;
}

// Whether a screen point lies within reach (pixels) of one of the polylines.
bool NearLines(const std::vector<std::vector<vec2i>>& lines, int x, int y, double reach) {
  for (const auto& line : lines)
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const double ax = line[k].x, ay = line[k].y, dx = line[k + 1].x - ax, dy = line[k + 1].y - ay;
      const double l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
      t = std::max(0.0, std::min(1.0, t));
      if (std::hypot(ax + t * dx - x, ay + t * dy - y) < reach) return true;
    }
  return false;
}

class RouteFrameTest : public GLFrameHost {
 protected:
  RouteFrameTest() : GLFrameHost(kWidth, kHeight) {}
  void TearDown() override {
    routes.Clear();
    GLFrameHost::TearDown();
  }
  vec2i OnScreen(CMapService* s, double x, double y) {
    vec2i out(-1, -1);
    s->WorldToScreen(out, tq7ApiImpl::TCoordinates(y / 100000.0, x / 100000.0));
    return out;
  }

  // The route from Andorra la Vella's centre 1.2 km east, calculated into
  // routes; its id.
  uint32 CalculateTownRoute(double toLongitude = 1.5350, double toLatitude = 42.5100) {
    CLandmarkListImpl landmarks;
    landmarks.Append(At(1.5218, 42.5063));
    landmarks.Append(At(toLongitude, toLatitude));
    wayline_test::ProgressRecorder progress;
    EXPECT_EQ(0, navigation().CalculateRoute(routes, landmarks, preferences, &progress, 0));
    Complete(progress);
    EXPECT_EQ(0, progress.Calls().back().a);
    return routes.GetCount() > 0 ? routes.GetRoute(0)->GetRouteId() : 0;
  }
  // The view at 400 m over Andorra la Vella's one-way streets, the arrow
  // layer drawn in the given colour, 30 frames in.
  void StartArrowView(uint32 arrow, CMapService*& service) {
    service = StartView();
    ASSERT_NE(nullptr, service);
    ASSERT_TRUE(scene().GetLayerMgr()->SetLayerColor(CLayerMgr::eSymbols, 2, false, arrow, CLayer::eColor1));
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5075, 1.5218, 400), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(30);
  }
  // A map service of the client on the surface, current and rendering the
  // map.
  CMapService* StartView() {
    CMapService* service = client().CreateMapService(nullptr);
    if (!service) return nullptr;
    EXPECT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    EXPECT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    EXPECT_EQ(0, service->StartRendering(false, nullptr));
    return service;
  }

  // The middle point of the longest one-way road of the current map's
  // visible tiles (-1, -1 without one).
  vec2i LongestOneWayMiddle() {
    CQTMapMgr* map = scene().GetCurrentMap();
    if (!map) return vec2i(-1, -1);
    auto length = [](const CLink& l) {
      double sum = 0;
      for (int32 k = 0; k + 1 < l.GetNumPoints(); ++k)
        sum += std::hypot(double(l.GetPoints()[k + 1].x - l.GetPoints()[k].x),
                          double(l.GetPoints()[k + 1].y - l.GetPoints()[k].y));
      return sum;
    };
    const CLink* longest = nullptr;
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (CRoaTileData* roads = n->GetRoads())
        for (uint32 cls = 0; cls <= 10; ++cls)
          for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
            const CLink& l = roads->GetLinks(cls)[i];
            if ((l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) && (!longest || length(l) > length(*longest)))
              longest = &l;
          }
    return longest ? longest->GetPoints()[longest->GetNumPoints() / 2] : vec2i(-1, -1);
  }

  // The middles of a turn arrow's segments (1/32 map units) on the last
  // frame read back: how many are on screen, and how many show the colour.
  std::pair<int, int> ArrowShown(CMapService* s, const std::vector<vec2i>& p, uint32 colour) {
    int checked = 0, hit = 0;
    for (size_t k = 1; k + 1 < p.size(); ++k) {
      const vec2i at = OnScreen(s, (p[k].x + p[k + 1].x) / 64.0, (p[k].y + p[k + 1].y) / 64.0);
      if (at.x < 2 || at.y < 2 || at.x >= kWidth - 2 || at.y >= kHeight - 2) continue;
      ++checked;
      hit += Near(Pixel(at.x, at.y), colour, 16);
    }
    return std::make_pair(checked, hit);
  }
  // The town route in view at street level, shown by a started view; the
  // turn-arrow layer's colour, told from the route's.
  CMapService* ShowTownRoute(uint32& arrowFill) {
    CMapService* service = StartView();
    if (!service) return nullptr;
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(30);
    scene().UpdateMapLayersShown();
    service->GetRoutesCollection()->AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0);
    navigation().UpdateRouteDrawingsStyle();
    navigation().UpdateRouteDrawingsState();
    Frames(6);
    EXPECT_TRUE(scene().GetLayerMgr()->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eTurnArrow, false, arrowFill,
                                                     CLayer::eColor1));
    EXPECT_FALSE(Near(arrowFill, kFill, 12)) << "the arrow's colour is told from the route's";
    return service;
  }
  // The town route calculated and shown: its id, the view, the turn-arrow
  // colour and the route's drawing state for the view (null on failure).
  struct TShownRoute {
    uint32 id = 0;
    CMapService* service = nullptr;
    uint32 arrowFill = 0;
    const CRouteDrawingData::TMapServiceState* state = nullptr;
    CRoutingEngine* engine = nullptr;
  };
  TShownRoute ShowCalculatedTownRoute(double toLongitude = 1.5350, double toLatitude = 42.5100) {
    TShownRoute r;
    r.id = CalculateTownRoute(toLongitude, toLatitude);
    if (routes.GetCount() == 0) return r;
    r.service = ShowTownRoute(r.arrowFill);
    CRouteDrawingData* drawing = navigation().GetRoute(r.id);
    r.engine = navigation().GetRouteInstanceData(r.id);
    if (r.service && drawing && r.engine && !HasFailure()) r.state = drawing->GetCurrentState();
    return r;
  }
  // Most of a turn arrow's segments on screen show the arrow's colour.
  void ExpectArrowDrawn(CMapService* s, const std::vector<vec2i>& points, uint32 colour) {
    const auto shown = ArrowShown(s, points, colour);
    EXPECT_GE(shown.first, 2);
    EXPECT_GE(shown.second, shown.first * 7 / 10) << shown.second << " of " << shown.first;
  }
  void EndView(CMapService* service) {
    service->StopRendering();
    server->SetCurrentMapService(nullptr);
    service->GetRoutesCollection()->Clear();
    service->Release();
  }

  tq7ApiImpl::CRouteListImpl routes;
};

TEST_F(RouteFrameTest, TheComputedRouteIsDrawnInTheEnginesFrameAlongItsLinks) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5350, 42.5100));
  wayline_test::ProgressRecorder progress;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 0));
  Complete(progress);
  ASSERT_EQ(0, progress.Calls().back().a);
  ASSERT_GE(routes.GetCount(), 1u);
  const uint32 id = routes.GetRoute(0)->GetRouteId();

  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  // The route's middle under the centre of the surface at street level.
  const tq7ApiImpl::TCoordinates middle(42.5082, 1.5284, 2500);
  service->SetCenterEx(middle, nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  ASSERT_TRUE(scene().ShowsMapLayers());
  Frames(4);
  const std::vector<uint8_t> without = pixels;
  testing_graphics::DumpFramebuffer(*gl, "andorra_route_frame_before.png");

  shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0);
  nav.UpdateRouteDrawingsStyle();
  nav.UpdateRouteDrawingsState();
  Frames(6);
  testing_graphics::DumpFramebuffer(*gl, "andorra_route_frame.png");

  // The route's fill at the middles of its links in view; before the
  // route was shown none of them had it.
  CRouteDrawingData* drawing = nav.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  int checked = 0, filled = 0, filledBefore = 0;
  for (int32 k = 0; k < engine->GetPathLinkSize(); ++k) {
    const vec2d m = LinkMiddle(*drawing, k);
    if (m.x < 0) continue;
    const vec2i s = OnScreen(service, m.x, m.y);
    if (s.x < 4 || s.y < 4 || s.x >= kWidth - 4 || s.y >= kHeight - 4) continue;
    ++checked;
    filled += Near(Pixel(s.x, s.y), kFill, 12);
    filledBefore += Near(testing_graphics::PixelAt(without, kWidth, kHeight, s.x, s.y), kFill, 12);
  }
  EXPECT_GE(checked, 5);
  EXPECT_GE(filled, checked * 8 / 10) << filled << " of " << checked;
  EXPECT_EQ(0, filledBefore);
  // The route's colour only near the route: the frame's corners stay free.
  int fillPixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) fillPixels += Near(Pixel(x, y), kFill, 12);
  EXPECT_GT(fillPixels, 200);
  EXPECT_LT(fillPixels, kWidth * kHeight / 5);

  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  shown.Clear();
  service->Release();
}

// The map's one-way arrows in the engine's own frame: at street level over
// Andorra la Vella the arrow layer's colour lies along the one-way roads of
// the view and nowhere else.
TEST_F(RouteFrameTest, TheEnginesFrameDrawsArrowsAlongTheOneWayStreets) {
  const uint32 kArrow = 0xFFE020E0u;
  CMapService* service = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartArrowView(kArrow, service));
  scene().UpdateMapLayersShown();
  // the view centred on the longest one-way road of the tiles around
  const vec2i middle = LongestOneWayMiddle();
  ASSERT_GE(middle.x, 0);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(middle.y / 100000.0, middle.x / 100000.0, 200), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  testing_graphics::DumpFramebuffer(*gl, "andorra_one_way_arrows.png");
  // the one-way roads of the visible tiles on the screen
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  std::vector<std::vector<vec2i>> oneWay;
  for (CQTreeNode* n : map->GetVisibleTiles())
    if (CRoaTileData* roads = n->GetRoads())
      for (uint32 cls = 0; cls <= 10; ++cls)
        for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
          const CLink& l = roads->GetLinks(cls)[i];
          if (!(l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward))) continue;
          oneWay.emplace_back();
          for (int32 k = 0; k < l.GetNumPoints(); ++k)
            oneWay.back().push_back(OnScreen(service, l.GetPoints()[k].x, l.GetPoints()[k].y));
        }
  ASSERT_FALSE(oneWay.empty());
  int arrowPixels = 0, away = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (!Near(Pixel(x, y), kArrow, 8)) continue;
      ++arrowPixels;
      away += !NearLines(oneWay, x, y, 12);
    }
  EXPECT_GT(arrowPixels, 50);
  EXPECT_EQ(0, away) << "arrows only along one-way roads";
  EndView(service);
}

// The one-way arrows' layer ends at the render style's zoom level 3 (about
// 245 m): over the same one-way road the engine's frame draws its arrows at
// 200 m, none at 400 m, and again once the camera comes back down.
TEST_F(RouteFrameTest, TheOneWayArrowsAreLeftOutBeyondTheirZoomLimit) {
  const uint32 kArrow = 0xFFE020E0u;
  CMapService* service = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartArrowView(kArrow, service));
  const vec2i middle = LongestOneWayMiddle();
  ASSERT_GE(middle.x, 0);
  auto arrowPixelsAt = [&](double altitude) {
    service->SetCenterEx(tq7ApiImpl::TCoordinates(middle.y / 100000.0, middle.x / 100000.0, altitude), nullptr,
                         nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(30);
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Near(Pixel(x, y), kArrow, 8);
    return n;
  };
  EXPECT_GT(arrowPixelsAt(200), 50);
  EXPECT_TRUE(scene().GetMapScene().GetLayerVisibility(CLayerMgr::eSymbols, 2));
  EXPECT_EQ(0, arrowPixelsAt(400));
  EXPECT_FALSE(scene().GetMapScene().GetLayerVisibility(CLayerMgr::eSymbols, 2));
  EXPECT_GT(arrowPixelsAt(200), 50);
  EndView(service);
}

// Road class 3 ends at the render style's zoom level 9: a view at 12 km
// over Andorra la Vella decodes it in none of its tiles, though their
// sections hold it. Zoomed in to 1500 m every tile of the view has it, the
// tile that stays in view from the 12 km view too; back at 12 km the tiles
// taken anew leave it out again.
TEST_F(RouteFrameTest, TheTilesOfARoadClassBeyondItsZoomLimitLeaveItOutUntilTheViewComesWithinIt) {
  CMapService* service = StartView();
  ASSERT_NE(nullptr, service);
  const uint32 kLane = 3;
  struct TTile {
    uint32 id;
    bool loaded;
    uint32 links;
  };
  auto viewAt = [&](double altitude) {
    service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5075, 1.5218, altitude), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(30);
    std::vector<TTile> tiles;
    if (CQTMapMgr* map = scene().GetCurrentMap())
      for (CQTreeNode* n : map->GetVisibleTiles())
        if (CRoaTileData* roads = n ? n->GetRoads() : nullptr)
          tiles.push_back(TTile{n->GetTileId(), roads->IsClassLoaded(kLane), roads->GetLinkCount(kLane)});
    return tiles;
  };
  const std::vector<TTile> far = viewAt(12000);
  ASSERT_FALSE(far.empty());
  EXPECT_FALSE(scene().GetMapScene().GetLayerVisibility(CLayerMgr::eRoads, int32(kLane)));
  int leftOut = 0;
  for (const TTile& t : far) {
    EXPECT_EQ(0u, t.links) << "tile " << t.id;
    leftOut += !t.loaded;  // a class without links counts as loaded
  }
  EXPECT_GT(leftOut, 0) << "the sections hold the class";

  const std::vector<TTile> near = viewAt(1500);
  ASSERT_FALSE(near.empty());
  EXPECT_TRUE(scene().GetMapScene().GetLayerVisibility(CLayerMgr::eRoads, int32(kLane)));
  uint32 links = 0;
  int kept = 0;
  for (const TTile& t : near) {
    EXPECT_TRUE(t.loaded) << "tile " << t.id;
    links += t.links;
    for (const TTile& f : far)
      if (f.id == t.id && !f.loaded) {
        ++kept;
        EXPECT_GT(t.links, 0u) << "tile " << t.id << " in both views";
      }
  }
  EXPECT_GT(links, 0u);
  EXPECT_GT(kept, 0) << "a tile that left the class out stays in view";

  for (const TTile& t : viewAt(12000)) {
    bool before = false;
    for (const TTile& n : near) before |= n.id == t.id;
    if (!before) {
      EXPECT_EQ(0u, t.links) << "tile " << t.id;
    }
  }
  EndView(service);
}

// The shown route's direction arrows and direction markers in the engine's
// frame (the map's own one-way arrows left out): with the route shown, the
// arrow layer's colour runs along its links, and once its links carry a
// direction, the route lines' colour too; without the route, neither.
TEST_F(RouteFrameTest, TheShownRouteHasDirectionArrowsAndMarkersAlongItsLinks) {
  const uint32 kArrow = 0xFFE020E0u, kMarker = 0xFF20E0E0u;
  TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  CLayerMgr& layers = *scene().GetLayerMgr();
  ASSERT_TRUE(layers.SetLayerColor(CLayerMgr::eSymbols, 2, false, kArrow, CLayer::eColor1));
  for (CLayer::EProperty p : {CLayer::eColor1, CLayer::eColor2, CLayer::eColor3})
    ASSERT_TRUE(layers.SetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, kMarker, p));
  CRouteDrawingData* drawing = navigation().GetRoute(r.id);
  ASSERT_NE(nullptr, drawing);
  // close enough for arrows, over the middle of the route
  const vec2d middle = LinkMiddle(*drawing, r.engine->GetPathLinkSize() / 2);
  ASSERT_GE(middle.x, 0);
  r.service->SetCenterEx(tq7ApiImpl::TCoordinates(middle.y / 100000.0, middle.x / 100000.0, 300), nullptr, nullptr,
                         -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(20);
  // at 300 m the map's one-way arrows lie beyond their zoom limit (the
  // routes' arrows alone take their colour)
  EXPECT_FALSE(scene().GetMapScene().GetLayerVisibility(CLayerMgr::eSymbols, 2));
  std::vector<std::vector<vec2i>> links;
  for (int32 k = 0; k < r.engine->GetPathLinkSize(); ++k) {
    uint32 count = 0;
    int32 flags = 0;
    const vec2i* p = drawing->GetRouteLinkPoints(k, count, flags);
    if (!p || count < 2) continue;
    links.emplace_back();
    for (uint32 i = 0; i < count; ++i) links.back().push_back(OnScreen(r.service, p[i].x, p[i].y));
  }
  ASSERT_FALSE(links.empty());
  auto onRoute = [&](uint32 colour) {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Near(Pixel(x, y), colour, 8) && NearLines(links, x, y, 8);
    return n;
  };
  testing_graphics::DumpFramebuffer(*gl, "andorra_route_arrows.png");
  const int arrowsShown = onRoute(kArrow), markersWithoutDirection = onRoute(kMarker);
  // both top bits of a link's flags set: direction 0, whose markers show
  for (TLinkPathData& link : r.engine->GetPathLinkArray()) link.m_nLinkFlags |= 0xC000;
  Frames(6);
  testing_graphics::DumpFramebuffer(*gl, "andorra_route_markers.png");
  const int markersShown = onRoute(kMarker);
  r.service->GetRoutesCollection()->Clear();
  navigation().UpdateRouteDrawingsState();
  Frames(6);
  struct Case {
    const char* name;
    int shown, hidden;
  } cases[] = {{"direction arrows", arrowsShown, onRoute(kArrow)},
               {"direction markers", markersShown, std::max(onRoute(kMarker), markersWithoutDirection)}};
  for (const Case& c : cases)
    EXPECT_GT(c.shown, c.hidden + 40) << c.name << ": " << c.shown << " shown, " << c.hidden << " otherwise";
  EndView(r.service);
}

// The instruction of the route description shown on the map becomes the
// route's highlighted one: its turn arrow is drawn over the route in the
// turn-arrow layer's colour, and goes with the highlight.
TEST_F(RouteFrameTest, TheInstructionShownOnTheMapHasItsTurnArrowDrawn) {
  CNavigationService& nav = navigation();
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  const uint32 id = r.id;
  CMapService* service = r.service;
  const CRouteDrawingData::TMapServiceState* state = r.state;

  // The first turn of the route that gets an arrow, shown on the map.
  int32 entry = -1;
  for (int32 e = 1; e < nav.GetRouteInstanceData(id)->GetPathSegmentSize() && entry < 0; ++e) {
    ASSERT_TRUE(scene().GetNavigationSys().ShowRouteDescOnMap(int32(id), e, -1, nullptr, nullptr,
                                                             tq7Api::IMapService::TAnimation(0), nullptr));
    if (state->arrowIndex[1] == e && state->arrows[1].HasPoints()) entry = e;
  }
  ASSERT_GE(entry, 1) << "no instruction got its turn arrow";
  EXPECT_EQ(entry, nav.GetHighlightedItemIndex(id));
  Frames(8);
  testing_graphics::DumpFramebuffer(*gl, "andorra_instruction_arrow.png");
  const std::vector<vec2i> points = state->arrows[1].m_points;
  ExpectArrowDrawn(service, points, r.arrowFill);
  // The highlight taken down: the arrow leaves the frame.
  nav.ResetHighlightedInstruction(id);
  Frames(6);
  EXPECT_EQ(0, ArrowShown(service, points, r.arrowFill).second);
  EndView(service);
}

// Panning the map away from an instruction of the route description that
// was shown on it takes the instruction's highlight down, except in the
// application 48 that the host started the engine as, where it stays.
TEST_F(RouteFrameTest, PanningAwayFromAShownInstructionTakesItsHighlightDownExceptInApplication48) {
  CNavigationService& nav = navigation();
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  const uint32 id = r.id;
  CNavigationSys& sys = scene().GetNavigationSys();
  int32 entry = -1;
  for (int32 e = 1; e < nav.GetRouteInstanceData(id)->GetPathSegmentSize() && entry < 0; ++e) {
    ASSERT_TRUE(sys.ShowRouteDescOnMap(int32(id), e, -1, nullptr, nullptr, tq7Api::IMapService::TAnimation(0),
                                       nullptr));
    if (nav.GetHighlightedItemIndex(id) == e) entry = e;
  }
  ASSERT_GE(entry, 1) << "no instruction got its turn arrow";
  struct Case {
    uint16 application;
    bool keptAfterPan;
  } cases[] = {{0, false}, {16, false}, {48, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application);
    tq7Platform::SetProductCode(c.application);
    ASSERT_TRUE(sys.ShowRouteDescOnMap(int32(id), entry, -1, nullptr, nullptr, tq7Api::IMapService::TAnimation(0),
                                       nullptr));
    Frames(2);
    ASSERT_EQ(entry, nav.GetHighlightedItemIndex(id)) << "the map was not moved yet";
    C3DCamera& camera = scene().GetMapController()->GetCamera();
    const vec3i eye = camera.GetPosition();
    camera.SetPositionS(eye.x + 32 * 200, eye.y, eye.z, nullptr, false);
    Frames(2);
    EXPECT_EQ(c.keptAfterPan ? entry : -1, nav.GetHighlightedItemIndex(id));
  }
  tq7Platform::SetProductCode(0);
  EndView(r.service);
}

// The ways a turn arrow comes onto the route, each drawn over it in the
// turn-arrow layer's colour: the route description's first instruction (the
// route starts on a roundabout: the arrow of its exit reaches back round the
// ring to the start's match), and guidance's next turn while the route is
// driven.
TEST_F(RouteFrameTest, TurnArrowsOfTheRouteDescriptionAndOfGuidanceAreDrawn) {
  CNavigationService& nav = navigation();
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  const uint32 id = r.id;
  const CRouteDrawingData::TMapServiceState* state = r.state;
  CRoutingEngine* engine = r.engine;
  wayline_test::NavigationRecorder listener;

  struct Case {
    const char* name;
    int which;  // 1: the route description's arrow, 0: guidance's
    // Puts the arrow on the route; the instruction it is for.
    std::function<int32()> make;
  } cases[] = {
      {"the route's first instruction", 1,
       [&]() -> int32 {
         vec3 at;
         if (engine->GetPathSegmentSize() < 2 || !engine->GetTurnPosition(1, &at, nullptr, nullptr)) {
           ADD_FAILURE() << "the route has no instruction after its start";
           return -1;
         }
         EXPECT_TRUE(scene().GetNavigationSys().ShowRouteDescOnMap(int32(id), 1, -1, nullptr, nullptr,
                                                                  tq7Api::IMapService::TAnimation(0), nullptr));
         return 1;
       }},
      {"guidance's next turn", 0,
       [&]() -> int32 {
         nav.ResetHighlightedInstruction(id);
         EXPECT_EQ(0, nav.StartSimulation(*routes.GetRoute(0), &listener, nullptr, false));
         tq7GpsAndNav* guidance = scene().GetNavigationSys().GetGpsAndNav()->GetEngine();
         for (int i = 0; i < 40; ++i) {
           Tick(500);
           const int32 next = guidance->GetNextTurnSegmentIndex();
           if (next >= 1 && state->arrowIndex[0] == next && state->arrows[0].HasPoints()) return next;
         }
         ADD_FAILURE() << "guidance's next turn got no arrow";
         return -1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32 entry = c.make();
    if (entry < 0) continue;
    EXPECT_EQ(entry, state->arrowIndex[c.which]);
    const std::vector<vec2i> points = state->arrows[c.which].m_points;
    if (points.size() < 2) {
      ADD_FAILURE() << "no arrow";
      continue;
    }
    // (the view at street level over the arrow: the start's roundabout is
    // a few pixels across in the town's view)
    const vec2i& mid = points[points.size() / 2];
    r.service->SetCenterEx(tq7ApiImpl::TCoordinates(mid.y / 32.0 / 100000.0, mid.x / 32.0 / 100000.0, 400), nullptr,
                           nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(8);
    ExpectArrowDrawn(r.service, points, r.arrowFill);
  }
  nav.StopSimulation();
  EndView(r.service);
}

// Seen straight down, tilted and turned, the route lies where the camera
// projects it: the GL frame shows the route's fill at the screen points the
// camera gives for the middles of the links in view, and the ground point
// the camera finds under each of those pixels is the link's middle again.
TEST_F(RouteFrameTest, TheRouteLiesWhereTheCameraProjectsItInTiltedAndTurnedViews) {
  CNavigationService& nav = navigation();
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  CRouteDrawingData* drawing = nav.GetRoute(r.id);
  CRoutingEngine* engine = r.engine;
  const C3DCamera& camera = scene().GetMapController()->GetCamera();
  struct Case {
    const char* name;
    double heading, tilt, altitude;
  } cases[] = {{"straight down", 0, 90, 2500},
               {"tilted, towards the north-east", 35, 45, 1500},
               {"tilted, turned south", 200, 30, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.service->GetPreferences()->SetMapViewPerspective(c.tilt < 90 ? 1 : 0, false, nullptr);
    r.service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, c.altitude), &c.heading, &c.tilt, -1,
                           vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(8);
    ASSERT_NEAR(c.tilt, camera.GetTiltAngle(), 0.5);
    int checked = 0, filled = 0;
    double worstBack = 0;
    for (int32 k = 0; k < engine->GetPathLinkSize(); ++k) {
      const vec2d m = LinkMiddle(*drawing, k);
      if (m.x < 0) continue;
      const vec2i p(int32(std::lround(m.x)), int32(std::lround(m.y)));
      vec2i s;
      if (!camera.TransformToScreen(p, s)) continue;
      if (s.x < 4 || s.y < 4 || s.x >= kWidth - 4 || s.y >= kHeight - 4) continue;
      ++checked;
      // (far off in a low tilt the route is a few pixels wide: its fill
      // within one pixel)
      bool fill = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) fill |= Near(Pixel(s.x + dx, s.y + dy), kFill, 12);
      filled += fill;
      vec3 back;
      ASSERT_TRUE(camera.TransformToWorld(vec2(float(s.x), float(s.y)), back, 0));
      // within the ground a pixel covers there
      const double pixel = camera.GetPixelSizeAt(float(camera.GetDepth(vec3(back.x, 0, back.z))), false);
      worstBack = std::max(worstBack, std::hypot(back.x - p.x, back.z - p.y) / std::max(pixel, 1e-3));
    }
    EXPECT_GE(checked, 5);
    EXPECT_GE(filled, checked * 8 / 10) << filled << " of " << checked;
    EXPECT_LT(worstBack, 1.5) << "pixels between a link's middle and the ground under its pixel";
  }
  EndView(r.service);
}

// Flown over from a route's first instruction to its last, the camera looks
// along the route: the ground point the eye looks at stays beside the route's
// polyline all the way (within the smoothing of the flight's path) and moves
// on along it to the instruction, where a straight flight would cut across
// the valley's bends. Looking straight down the eye is over that point; in a
// tilted view it stands behind it, so the point ahead stays on the route.
TEST_F(RouteFrameTest, AFlyOverToTheLastInstructionLooksAlongTheRouteAllTheWay) {
  CNavigationService& nav = navigation();
  // Up the valley from Andorra la Vella to La Massana.
  const TShownRoute r = ShowCalculatedTownRoute(1.5148, 42.5446);
  ASSERT_NE(nullptr, r.state);
  CRouteDrawingData* drawing = nav.GetRoute(r.id);
  std::vector<vec2i> line;
  vec2i point;
  int32 link = 0;
  for (uint32 i = 0; drawing->GetRoutePoint(i, point, link); ++i) line.push_back(point);
  ASSERT_GE(line.size(), 3u);
  // Distance (map units) of (x, y) from the polyline, and how far along it
  // (map units from its start) its nearest point lies.
  auto nearest = [&](double x, double y, double& along) {
    double best = 1e300, walked = 0;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
      const double ax = line[k].x, ay = line[k].y, dx = line[k + 1].x - ax, dy = line[k + 1].y - ay;
      const double l2 = dx * dx + dy * dy, len = std::sqrt(l2);
      const double t = l2 > 0 ? std::max(0.0, std::min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2)) : 0;
      const double d = std::hypot(ax + t * dx - x, ay + t * dy - y);
      if (d < best) {
        best = d;
        along = walked + t * len;
      }
      walked += len;
    }
    return best;
  };
  const int32 last = r.engine->GetPathSegmentSize() - 1;
  ASSERT_GE(last, 3);
  CNavigationService::TTurnInstructionInfo target;
  ASSERT_TRUE(nav.GetTurnInstructionInfo(r.id, last, &target));
  const vec2d to(target.position.x, target.position.y);
  CNavigationSys& sys = scene().GetNavigationSys();
  CMapController& controller = *scene().GetMapController();
  const C3DCamera& camera = controller.GetCamera();
  // The ground point the eye looks at, map units.
  auto lookedAt = [&](double& x, double& y) {
    const vec3& f = *camera.GetAxis(C3DCamera::eAxeZ);
    const vec3 eye = camera.GetPositionF();
    if (f.y >= 0) return false;
    const double reach = eye.y / -f.y;
    x = eye.x + f.x * reach / camera.GetLongitudeScale();
    y = eye.z + f.z * reach;
    return true;
  };
  // The flight's stopwatch runs on the test's clock.
  struct TStopwatchClock {
    TStopwatchClock() { wayline_test::SetNowFunction(&wayline_test::FakeClock::ReadSigned); }
    ~TStopwatchClock() { wayline_test::SetNowFunction(nullptr); }
  } stopwatches;
  // About 250 m: the flight's path is the route resampled and simplified
  // with a tolerance of a good part of the spacing of its points.
  const double reach = 250;
  struct Case {
    const char* name;
    int32 perspective, tilt;
  } cases[] = {{"looking straight down", 0, 90}, {"tilted", 1, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.service->GetPreferences()->SetMapViewPerspective(c.perspective, false, nullptr);
    if (c.perspective != 0) r.service->GetPreferences()->SetTiltAngle(c.tilt);
    Frames(4);
    ASSERT_TRUE(sys.ShowRouteDescOnMap(int32(r.id), 1, -1, nullptr, nullptr, tq7Api::IMapService::TAnimation(0),
                                       nullptr));
    Frames(4);
    EXPECT_NEAR(c.tilt, camera.GetTiltAngle(), 1);
    double x = 0, y = 0, along = 0;
    ASSERT_TRUE(lookedAt(x, y));
    const vec2d from(x, y);
    // The route bends far away from the straight line between the two views.
    double bend = 0;
    for (const vec2i& p : line) {
      const double dx = to.x - from.x, dy = to.y - from.y, l = std::hypot(dx, dy);
      if (l > 0) bend = std::max(bend, std::fabs((p.x - from.x) * dy - (p.y - from.y) * dx) / l);
    }
    ASSERT_GT(bend, 4 * reach) << "the route runs too straight to tell a fly-over from a straight flight";
    ASSERT_TRUE(sys.ShowRouteDescOnMap(int32(r.id), last, -1, nullptr, nullptr, tq7Api::IMapService::TAnimation(1),
                                       nullptr));
    ASSERT_TRUE(controller.IsAnimating());
    ASSERT_NE(0u, controller.GetAnimation()->m_uFlags & uint32(CCameraAnimation::kFlagFlyOver))
        << "the move to the last instruction is not a fly-over";
    int frames = 0;
    double worst = 0, furthest = 0, backwards = 0;
    while (controller.IsAnimating() && frames < 400) {
      Tick(50);
      ++frames;
      if (!lookedAt(x, y)) continue;
      const double off = nearest(x, y, along);
      worst = std::max(worst, off);
      backwards = std::max(backwards, furthest - along);
      furthest = std::max(furthest, along);
    }
    EXPECT_FALSE(controller.IsAnimating());
    EXPECT_GE(frames, 5);
    std::printf("fly-over %s: %d frames, the route %.0f map units off the straight line, the looked-at point at "
                "most %.1f off the route\n", c.name, frames, bend, worst);
    EXPECT_LT(worst, reach) << "the looked-at point left the route";
    EXPECT_LT(backwards, reach) << "the looked-at point went back along the route";
    ASSERT_TRUE(lookedAt(x, y));
    EXPECT_LT(std::hypot(x - to.x, y - to.y), 2) << "the flight did not end at the instruction";
  }
  EndView(r.service);
}

// A tap picks the route drawn under the map centre: the scene's info tool
// measures the routes the view shows from the centre's ground point. With
// the view centred on a pixel of the drawn route the route is picked, with
// its point there and the instruction of that stretch; centred on land well
// away from it, nothing is. The application's route hit test answers the
// same for the two pixels without moving the map.
TEST_F(RouteFrameTest, APickOnTheDrawnRouteFindsItAndAPickAwayFromItFindsNone) {
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  CRouteDrawingData* drawing = navigation().GetRoute(r.id);
  ASSERT_NE(nullptr, drawing);
  CInfoToolMgr* tool = scene().GetInfoTool();
  ASSERT_NE(nullptr, tool);
  auto anyRouteColourNear = [&](int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
        const uint32 c = Pixel(px, py);
        if (Near(c, kFill, 24) || Near(c, kBorder, 24)) return true;
      }
    return false;
  };
  // a pixel showing the route's fill (a link's middle) and one with no
  // route colour within 40 pixels
  vec2i on(-1, -1), away(-1, -1);
  for (int32 k = 0; k < r.engine->GetPathLinkSize() && on.x < 0; ++k) {
    const vec2d m = LinkMiddle(*drawing, k);
    if (m.x < 0) continue;
    const vec2i s = OnScreen(r.service, m.x, m.y);
    if (s.x >= 60 && s.y >= 60 && s.x < kWidth - 60 && s.y < kHeight - 60 && Near(Pixel(s.x, s.y), kFill, 12)) on = s;
  }
  for (int y = 60; y < kHeight - 60 && away.x < 0; y += 20)
    for (int x = 60; x < kWidth - 60 && away.x < 0; x += 20)
      if (!anyRouteColourNear(x, y, 40)) away = vec2i(x, y);
  ASSERT_GE(on.x, 0);
  ASSERT_GE(away.x, 0);
  EXPECT_TRUE(tool->IsOnRouteOrRouteLabel(on));
  EXPECT_FALSE(tool->IsOnRouteOrRouteLabel(away));

  const vec2i centre(kWidth / 2, kHeight / 2);
  // the view moved so the pixel's ground point lies under the centre, and
  // the tap there
  auto tapCentredOn = [&](const vec2i& pixel, tq7ApiImpl::TCoordinates& ground) {
    ASSERT_EQ(0, r.service->ScreenToWorld(ground, pixel));
    r.service->SetCenterEx(tq7ApiImpl::TCoordinates(ground.GetLatitude(), ground.GetLongitude(), 2500), nullptr,
                           nullptr, -1, centre, 0, nullptr);
    Frames(6);
    scene().SetCursorPosition(centre);
    ASSERT_TRUE(scene().CursorMove());
  };
  tq7ApiImpl::TCoordinates ground;
  ASSERT_NO_FATAL_FAILURE(tapCentredOn(on, ground));
  ASSERT_TRUE(Near(Pixel(centre.x, centre.y), kFill, 12)) << "the route is drawn under the centre";
  tq7Api::IList<tq7Api::IRoute>* picked = nullptr;
  ASSERT_EQ(0, r.service->GetPickedRoutes(picked));
  ASSERT_NE(nullptr, picked);
  ASSERT_EQ(1, picked->Count());
  const auto* route = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(picked->GetAt(0));
  ASSERT_NE(nullptr, route);
  EXPECT_EQ(r.id, route->GetRouteIndex());
  // the picked point lies on the route within a few pixels of the centre
  ASSERT_EQ(1u, tool->Routes().GetCount());
  const ::CRouteImpl& pick = *tool->Routes().GetAt(0);
  ASSERT_TRUE(pick.hasPoint);
  const vec2i foot = OnScreen(r.service, (pick.point.x + 16) >> 5, (pick.point.y + 16) >> 5);
  EXPECT_LE(std::hypot(double(foot.x - centre.x), double(foot.y - centre.y)), 6.0);
  EXPECT_TRUE(Near(Pixel(foot.x, foot.y), kFill, 12));
  // the instruction of the picked stretch belongs to this route
  tq7Api::IRouteInstruction* instruction = nullptr;
  EXPECT_EQ(0, r.service->GetPickedRouteInstruction(instruction, *route));
  ASSERT_NE(nullptr, instruction);
  EXPECT_EQ(r.id, instruction->GetRouteId());
  EXPECT_TRUE(instruction->IsValid());
  instruction->Release();
  picked->Release();

  ASSERT_NO_FATAL_FAILURE(tapCentredOn(away, ground));
  EXPECT_FALSE(anyRouteColourNear(centre.x, centre.y, 30));
  EXPECT_EQ(0u, tool->Routes().GetCount());
  ASSERT_EQ(0, r.service->GetPickedRoutes(picked));
  EXPECT_EQ(0, picked->Count());
  picked->Release();
  EndView(r.service);
}

// A tap on a shown route's label picks that route alone, without a point on
// it, wherever the map centre lies: with the view centred well away from
// the route, a tap inside the box where the label pass placed the label
// picks the route, a tap beside the box picks nothing.
TEST_F(RouteFrameTest, ATapOnARoutesLabelPicksThatRouteAlone) {
  const uint32 id = CalculateTownRoute();
  ASSERT_GT(routes.GetCount(), 0u);
  CMapService* service = StartView();
  ASSERT_NE(nullptr, service);
  const vec2i centre(kWidth / 2, kHeight / 2);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1, centre, 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  tq7ApiImpl::TStringImpl name;
  name.SetUTF8("Town");
  ASSERT_EQ(0, service->GetRoutesCollection()->AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, &name,
                                                        0xFF000000u, 0xFFFFFFFFu, 0xFF000000u));
  navigation().UpdateRouteDrawingsStyle();
  navigation().UpdateRouteDrawingsState();
  Frames(6);
  // the view centred on land with no route colour within 60 pixels
  vec2i away(-1, -1);
  for (int y = 80; y < kHeight - 80 && away.x < 0; y += 20)
    for (int x = 80; x < kWidth - 80 && away.x < 0; x += 20) {
      bool clear = true;
      for (int dy = -60; dy <= 60 && clear; dy += 2)
        for (int dx = -60; dx <= 60 && clear; dx += 2) {
          const uint32 c = Pixel(x + dx, y + dy);
          clear = !Near(c, kFill, 24) && !Near(c, kBorder, 24);
        }
      if (clear) away = vec2i(x, y);
    }
  ASSERT_GE(away.x, 0);
  tq7ApiImpl::TCoordinates ground;
  ASSERT_EQ(0, service->ScreenToWorld(ground, away));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(ground.GetLatitude(), ground.GetLongitude(), 2500), nullptr, nullptr,
                       -1, centre, 0, nullptr);
  Frames(6);
  // the label's box as the label pass placed it
  const CRouteLabel* label = navigation().FindRouteLabel(id);
  ASSERT_NE(nullptr, label);
  ASSERT_TRUE(label->m_active);
  ASSERT_GE(label->m_anchor, 0);
  ASSERT_LT(size_t(label->m_anchor), label->m_anchors.size());
  const vec2i& a = label->m_anchors[size_t(label->m_anchor)];
  rectf box;
  ASSERT_TRUE(label->GetScreenRect(box, vec2(float(a.x), float(a.y)), label->m_kind));
  const vec2i inside(int32((box.left + box.right) / 2), int32((box.top + box.bottom) / 2));
  ASSERT_TRUE(inside.x > 0 && inside.y > 0 && inside.x < kWidth && inside.y < kHeight) << "the label is in view";
  CInfoToolMgr* tool = scene().GetInfoTool();
  ASSERT_NE(nullptr, tool);
  auto tapAt = [&](const vec2i& p) {
    scene().SetCursorPosition(p);
    EXPECT_TRUE(scene().CursorMove());
  };
  tapAt(inside);
  ASSERT_EQ(1u, tool->Routes().GetCount());
  EXPECT_EQ(int32(id), tool->Routes().GetAt(0)->index);
  EXPECT_FALSE(tool->Routes().GetAt(0)->hasPoint);
  EXPECT_EQ(0u, tool->Landmarks().GetCount());
  EXPECT_TRUE(tool->IsOnRouteOrRouteLabel(inside));
  // 20 pixels below the box (its centre far from the route): nothing
  const vec2i beside(inside.x, int32(box.bottom) + 20);
  tapAt(beside);
  EXPECT_EQ(0u, tool->Routes().GetCount());
  EndView(service);
}

// Showing the route description's instructions turns the map: a turn that
// gets its arrow keeps the rotation the map has, a waypoint's instruction
// (the arrival) turns the map along the route there.
TEST_F(RouteFrameTest, AWaypointsInstructionTurnsTheMapAlongTheRouteAndATurnKeepsItsRotation) {
  const TShownRoute r = ShowCalculatedTownRoute();
  ASSERT_NE(nullptr, r.state);
  const uint32 id = r.id;
  const CRouteDrawingData::TMapServiceState* state = r.state;
  CRoutingEngine* engine = r.engine;
  CNavigationSys& shown = scene().GetNavigationSys();
  auto show = [&](int32 e) {
    EXPECT_TRUE(shown.ShowRouteDescOnMap(int32(id), e, -1, nullptr, nullptr, tq7Api::IMapService::TAnimation(0),
                                         nullptr));
    return scene().GetMapController()->GetCamera().GetAngle(C3DCamera::eAxeY);
  };
  int32 turn = -1, arrival = -1;
  for (int32 e = 1; e < engine->GetPathSegmentSize(); ++e) {
    vec3 at;
    bool waypoint = false;
    int32 link = -1;
    ASSERT_TRUE(engine->GetTurnPosition(e, &at, &waypoint, &link));
    if (waypoint) arrival = e;
  }
  ASSERT_GE(arrival, 1) << "the arrival is a waypoint's instruction";
  const float before = scene().GetMapController()->GetCamera().GetAngle(C3DCamera::eAxeY);
  for (int32 e = 1; e < arrival && turn < 0; ++e) {
    const float r = show(e);
    if (state->arrowIndex[1] == e && state->arrows[1].HasPoints()) {
      turn = e;
      EXPECT_FLOAT_EQ(before, r) << "a turn with its arrow keeps the rotation";
    }
  }
  ASSERT_GE(turn, 1);
  // The route runs east of north: along it the map turns away from north.
  const float along = show(arrival);
  EXPECT_GT(std::fabs(along - before), 0.5f);
  EXPECT_FLOAT_EQ(along, show(turn)) << "the turn keeps the arrival's rotation";
  EndView(r.service);
}

// The routes a view shows tell it of every change: the scene's routes flag
// follows the collection (one of two removed keeps it, the last or a clear
// drops it) and a removed route leaves the engine's frame.
TEST_F(RouteFrameTest, TheScenesRoutesFlagFollowsTheShownRoutesAndARemovedRouteLeavesTheFrame) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5350, 42.5100));
  wayline_test::ProgressRecorder progress;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 0));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u);
  tq7ApiImpl::CRouteListImpl other;
  CLandmarkListImpl elsewhere;
  elsewhere.Append(At(1.5805, 42.5343));
  elsewhere.Append(At(1.5600, 42.5400));
  wayline_test::ProgressRecorder progress2;
  ASSERT_EQ(0, nav.CalculateRoute(other, elsewhere, preferences, &progress2, 0));
  Complete(progress2);
  ASSERT_GE(other.GetCount(), 1u);

  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  const tq7ApiImpl::TCoordinates middle(42.5082, 1.5284, 2500);
  service->SetCenterEx(middle, nullptr, nullptr, -1, vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  Frames(4);
  auto FillPixels = [this] {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Near(Pixel(x, y), kFill, 12);
    return n;
  };
  ASSERT_EQ(0, FillPixels()) << "no route shown yet";

  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  EXPECT_FALSE(scene().AreRoutesDisplayed());
  ASSERT_EQ(0, shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  EXPECT_TRUE(scene().AreRoutesDisplayed());
  ASSERT_EQ(0, shown.AddRoute(*other.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  nav.UpdateRouteDrawingsStyle();
  nav.UpdateRouteDrawingsState();
  Frames(6);
  testing_graphics::DumpFramebuffer(*gl, "andorra_routes_shown.png");
  EXPECT_GT(FillPixels(), 200);

  EXPECT_EQ(0, shown.RemoveRoute(*other.GetRoute(0)));
  EXPECT_TRUE(scene().AreRoutesDisplayed()) << "one route is still shown";
  EXPECT_EQ(0, shown.RemoveRoute(0));
  EXPECT_FALSE(scene().AreRoutesDisplayed());
  nav.UpdateRouteDrawingsState();
  Frames(6);
  testing_graphics::DumpFramebuffer(*gl, "andorra_routes_removed.png");
  EXPECT_EQ(0, FillPixels()) << "the removed routes left the frame";

  // A clear tells of no route: the flag drops all the same.
  ASSERT_EQ(0, shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  EXPECT_TRUE(scene().AreRoutesDisplayed());
  shown.Clear();
  EXPECT_FALSE(scene().AreRoutesDisplayed());

  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  service->Release();
  other.Clear();
}

// Each view keeps its own drawing state of a route both show: the switch
// to a view gives every route it shows that view's state, and a view that
// goes takes its states from the routes' drawing data.
TEST_F(RouteFrameTest, EachViewDrawsAShownRouteWithItsOwnStateUntilItGoes) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5350, 42.5100));
  wayline_test::ProgressRecorder progress;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 0));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u);
  CRouteDrawingData* drawing = nav.GetRoute(routes.GetRoute(0)->GetRouteId());
  ASSERT_NE(nullptr, drawing);

  CMapService* a = client().CreateMapService(nullptr);
  CMapService* b = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(0, a->GetRoutesCollection()->Add(*routes.GetRoute(0)));
  ASSERT_EQ(0, b->GetRoutesCollection()->Add(*routes.GetRoute(0)));
  a->ActivateView();
  const void* stateOfA = drawing->GetCurrentState();
  ASSERT_NE(nullptr, stateOfA);
  const void* stateOfB = nullptr;
  {
    CMapServiceScope scope(b);
    stateOfB = drawing->GetCurrentState();
    EXPECT_NE(nullptr, stateOfB);
    EXPECT_NE(stateOfA, stateOfB);
  }
  EXPECT_EQ(stateOfA, drawing->GetCurrentState()) << "back to the first view's";
  EXPECT_EQ(2u, drawing->GetMapServiceStateCount());
  b->Release();
  EXPECT_EQ(1u, drawing->GetMapServiceStateCount());
  EXPECT_EQ(stateOfA, drawing->GetCurrentState());
  a->Release();
  EXPECT_EQ(0u, drawing->GetMapServiceStateCount());
  EXPECT_EQ(nullptr, drawing->GetCurrentState());
  server->SetCurrentMapService(nullptr);
}

// The customisation's surface lighting and horizon on the GL side's scene.
TEST_F(RouteFrameTest, TheSurfaceTimeIsKeptAlwaysAndReachesTheSurfaceWithAContext) {
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  tq7Api::IMapCustomization& c = s->Customization();
  tq7ApiImpl::TTimeImpl when;
  when.Set(2011, 6, 21, 18, 30, 0, 0);
  c.SetSurfaceTime(when);
  EXPECT_EQ(when.GetMillisecondsSince1970(), c.GetSurfaceTime().GetMillisecondsSince1970());
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  CSurfaceRenderer* surface = scene().GetSurfaceRenderer();
  ASSERT_NE(nullptr, surface);
  // The surface's own time is read back first.
  EXPECT_NE(when.GetMillisecondsSince1970(), c.GetSurfaceTime().GetMillisecondsSince1970());
  c.SetSurfaceTime(when);
  EXPECT_EQ(tq7ApiImpl::TTimeImpl(when).GetValue(), surface->GetSunLightingTime().GetValue());
  EXPECT_EQ(when.GetMillisecondsSince1970(), c.GetSurfaceTime().GetMillisecondsSince1970());
  c.SetSurfaceRendering(1, 3);
  EXPECT_TRUE(surface->IsSunLightingEnabled());
  EXPECT_EQ(3, surface->GetSunLightingMode());
  c.SetSurfaceRendering(0, 5);
  EXPECT_FALSE(surface->IsSunLightingEnabled());
  EXPECT_EQ(3, surface->GetSunLightingMode());
  c.SetHorizonVisible(false);
  EXPECT_FALSE(scene().GetHorizon().IsEnabled());
  c.SetHorizonVisible(true);
  EXPECT_TRUE(scene().GetHorizon().IsEnabled());
  server->SetCurrentMapService(nullptr);
  s->Release();
}

// The route animation of a map view: started through the view's route
// animation interface on a shown route, it runs on that route's drawing
// (its listener hears the start) and the navigation service remembers the
// route until the stop. A view without a rendering area, a route no
// navigation service owns and a route without a drawing start nothing.
TEST_F(RouteFrameTest, ARouteAnimationRunsOnTheShownRoutesDrawingUntilItStops) {
  CNavigationService& nav = navigation();
  CLandmarkListImpl landmarks;
  landmarks.Append(At(1.5218, 42.5063));
  landmarks.Append(At(1.5350, 42.5100));
  wayline_test::ProgressRecorder progress;
  ASSERT_EQ(0, nav.CalculateRoute(routes, landmarks, preferences, &progress, 0));
  Complete(progress);
  ASSERT_GE(routes.GetCount(), 1u);
  const uint32 id = routes.GetRoute(0)->GetRouteId();
  CMapService* service = client().CreateMapService(nullptr);
  CMapService* detached = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_NE(nullptr, detached);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  scene().UpdateMapLayersShown();
  shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0);
  nav.UpdateRouteDrawingsStyle();
  nav.UpdateRouteDrawingsState();
  CRouteDrawingData* drawing = nav.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetAnimatedRoute());
  auto routePixels = [this] {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += Near(Pixel(x, y), kFill, 12);
    return n;
  };
  Frames(6);
  const int whole = routePixels();
  ASSERT_GT(whole, 200) << "the route in view";

  wayline_test::ProgressRecorder heard;
  tq7Api::IRouteAnimation& animation = *service;
  const size_t mark = log().lines.size();
  static_cast<tq7Api::IRouteAnimation&>(*detached).StartRouteAnimation(*routes.GetRoute(0), 800, &heard);
  EXPECT_EQ(0u, heard.Count("NotifyStart")) << "no rendering area";
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetAnimatedRoute());
  const tq7ApiImpl::CRouteImpl orphan(nullptr, 77);
  animation.StartRouteAnimation(orphan, 800, &heard);
  EXPECT_EQ(1, LogSince(mark, "CMapService::StartRouteAnimation - nav service pointer null for route index 77"));
  EXPECT_EQ(0u, heard.Count("NotifyStart"));
  nav.StartRouteAnimation(id + 1000, 800, &heard);
  EXPECT_EQ(0u, heard.Count("NotifyStart")) << "a route without a drawing";
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetAnimatedRoute());

  animation.StartRouteAnimation(*routes.GetRoute(0), 800, &heard);
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1"}), heard.Lines());
  EXPECT_EQ(id, nav.GetAnimatedRoute());
  EXPECT_EQ(-3, drawing->GetAnimationStatus());
  EXPECT_EQ(1, LogSince(mark, "CRouteDrawingData::StartRouteAnimation()"));
  animation.StopRouteAnimation();
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetAnimatedRoute());
  // Stopped twice: nothing more.
  animation.StopRouteAnimation();
  EXPECT_EQ(CNavigationService::kNoRoute, nav.GetAnimatedRoute());
  EXPECT_EQ(1u, heard.Count("NotifyStart"));

  // A long animation draws the route out from its start: its first frame
  // shows a part; stopped, the listener hears the status and the whole
  // route is back.
  wayline_test::ProgressRecorder longRun;
  animation.StartRouteAnimation(*routes.GetRoute(0), 600000, &longRun);
  Frames(1);
  EXPECT_TRUE(drawing->IsAnimationRunning());
  const int part = routePixels();
  EXPECT_LT(part, whole * 8 / 10) << "a part of " << whole;
  animation.StopRouteAnimation();
  EXPECT_EQ("NotifyComplete -3", longRun.Lines().back());
  EXPECT_FALSE(drawing->IsAnimationRunning());
  Frames(4);
  EXPECT_GT(routePixels(), whole * 9 / 10);

  // A short one runs to its end: the progress grows and the end is 0.
  wayline_test::ProgressRecorder shortRun;
  animation.StartRouteAnimation(*routes.GetRoute(0), 300, &shortRun);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (shortRun.Count("NotifyComplete") == 0 && std::chrono::steady_clock::now() < until) Frames(1);
  ASSERT_EQ(1u, shortRun.Count("NotifyComplete")) << testing::PrintToString(shortRun.Lines());
  EXPECT_EQ("NotifyComplete 0", shortRun.Lines().back());
  const std::vector<int32> percent = shortRun.Percentages();
  EXPECT_TRUE(std::is_sorted(percent.begin(), percent.end())) << testing::PrintToString(percent);
  for (int32 v : percent) EXPECT_LT(v, 100);
  EXPECT_FALSE(drawing->IsAnimationRunning());
  Frames(4);
  EXPECT_GT(routePixels(), whole * 9 / 10) << "the whole route at the end";
  testing_graphics::DumpFramebuffer(*gl, "andorra_route_animation_end.png");
  animation.StopRouteAnimation();

  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  shown.Clear();
  detached->Release();
  service->Release();
}

// The speed sign a caller shows through the map service, drawn by the
// engine's screen overlays in the frame at the sign's place, and gone
// again once hidden.
// The waypoints of a shown route in the engine's frame take the look of the
// display mode the routes collection gives the route: mode 0 their icons
// alone, mode 1 the icons on plates, mode 2 the plates with each
// waypoint's number in a badge. Pixels are read back around the
// destination.
TEST_F(RouteFrameTest, AShownRoutesWaypointsWearThePlateAndBadgeOfItsDisplayMode) {
  const uint32 kPlate = 24258, kBadge = CMapService::kDefaultBadgeIcon;
  const uint32 id = CalculateTownRoute();
  ASSERT_GE(routes.GetCount(), 1u);
  // The icons from an icon file of known pictures, for this test only (the
  // route keeps the services it was made with).
  tq7Api::IEngineServices* hostServices = TQ7GetEngineServices();
  auto icons = std::make_unique<testing_graphics::RealIcons>(std::vector<uint32>{6034, 6035, 6036, kPlate, kBadge});
  ASSERT_TRUE(icons->ok);
  CMapService* service = StartView();
  ASSERT_NE(nullptr, service);
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5082, 1.5284, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  tq7ApiImpl::CRoutesCollection& shown = *service->GetRoutesCollection();
  ASSERT_EQ(0, shown.AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  CRouteDrawingData* drawing = navigation().GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  // Pixels of an icon's colour within 60 pixels of the destination.
  auto count = [&](uint32 icon) {
    vec2i pos;
    EXPECT_TRUE(drawing->GetWaypointPos(drawing->GetWaypointCount() - 1, pos));
    const vec2i at = OnScreen(service, pos.x, pos.y);
    const uint32 colour = testing_graphics::TestScene::IconColor(icon);
    int n = 0;
    for (int y = at.y - 60; y <= at.y + 60; ++y)
      for (int x = at.x - 60; x <= at.x + 60; ++x)
        n += x >= 0 && y >= 0 && x < kWidth && y < kHeight && Near(Pixel(x, y), colour, 16);
    return n;
  };
  const struct {
    int32 mode;
    bool plate, badge;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(0, shown.UpdateRoute(*routes.GetRoute(0), false, kFill, kBorder, kFill, c.mode, -1, nullptr, 0, 0, 0));
    navigation().UpdateRouteDrawingsStyle();
    navigation().UpdateRouteDrawingsState();
    Frames(12);  // (beyond the icons' fade-in)
    testing_graphics::DumpFramebuffer(*gl, ("andorra_route_waypoints_" + std::to_string(c.mode) + ".png").c_str());
    EXPECT_EQ(c.mode, drawing->GetKind());
    EXPECT_GT(count(6034), 50) << "the destination's icon";
    EXPECT_EQ(c.plate, count(kPlate) > 100) << count(kPlate);
    EXPECT_EQ(c.badge, count(kBadge) > 20) << count(kBadge);
  }
  EndView(service);
  icons.reset();
  TQ7SetEngineServices(hostServices);
}

// A waypoint just beside the screen still counts as shown, so that its
// marker is placed while it comes into view; one farther away does not.
// The flat camera's label area reaches 250 pixels beyond the screen's left
// and right edges and 40 beyond its top and bottom.
TEST_F(RouteFrameTest, AWaypointJustBesideTheScreenCountsAsShown) {
  const uint32 id = CalculateTownRoute();
  ASSERT_GE(routes.GetCount(), 1u);
  CMapService* service = StartView();
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(
      0, service->GetRoutesCollection()->AddRoute(*routes.GetRoute(0), kFill, kBorder, kFill, 0, -1, nullptr, 0, 0, 0));
  CRouteDrawingData* drawing = navigation().GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  const uint32 last = drawing->GetWaypointCount() - 1;
  vec2i pos;
  ASSERT_TRUE(drawing->GetWaypointPos(last, pos));
  auto centreAt = [&](double x, double y) {
    service->SetCenterEx(tq7ApiImpl::TCoordinates(y / 100000.0, x / 100000.0, 2500), nullptr, nullptr, -1,
                         vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
    Frames(8);
  };
  centreAt(pos.x, pos.y);
  ASSERT_TRUE(scene().GetMapController()->GetCamera().IsFlatMode());
  ASSERT_TRUE(drawing->IsWaypointVisible(last)) << "the destination in the middle of the view";
  // pixels a map unit, across and down
  const vec2i middle = OnScreen(service, pos.x, pos.y);
  const double sx = (OnScreen(service, pos.x + 1000, pos.y).x - middle.x) / 1000.0;
  const double sy = (OnScreen(service, pos.x, pos.y + 1000).y - middle.y) / 1000.0;
  ASSERT_NE(0.0, sx);
  ASSERT_NE(0.0, sy);
  const struct {
    bool across;
    int at;  // the waypoint's screen column (across) or row
    bool shown;
  } cases[] = {{true, -120, true}, {true, kWidth + 120, true},  {true, -600, false},  {true, kWidth + 600, false},
               {false, -20, true}, {false, kHeight + 20, true}, {false, -120, false}, {false, kHeight + 120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.across ? "column " : "row ") + std::to_string(c.at));
    // the view's middle placed so that the waypoint lands on that column or row
    if (c.across)
      centreAt(pos.x - (c.at - kWidth / 2) / sx, pos.y);
    else
      centreAt(pos.x, pos.y - (c.at - kHeight / 2) / sy);
    const vec2i at = OnScreen(service, pos.x, pos.y);
    ASSERT_NEAR(c.at, c.across ? at.x : at.y, 8);
    EXPECT_EQ(c.shown, drawing->IsWaypointVisible(last));
  }
  EndView(service);
}

TEST_F(RouteFrameTest, TheSpeedSignShownThroughTheServiceIsDrawnAtItsPlaceInTheEnginesFrame) {
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  // The sign's two icons from an icon file of known pictures, for this test only.
  tq7Api::IEngineServices* hostServices = TQ7GetEngineServices();
  auto icons = std::make_unique<testing_graphics::RealIcons>(
      std::vector<uint32>{CVisualAlarm::kPlateIcon, CVisualAlarm::kSignIcon});
  ASSERT_TRUE(icons->ok);
  Frames(20);
  Frames(2);
  const std::vector<uint8_t> without = pixels;

  tq7Api::TScreenRect rect;
  rect.x = 40;
  rect.y = 300;
  rect.width = 100;
  rect.height = 100;
  const uint32 plate = 0xFF3030E0u;
  ASSERT_EQ(0, service->ShowSpeedAlarmInRect(rect, 50, int32(plate)));
  Frames(2);
  testing_graphics::DumpFramebuffer(*gl, "andorra_speed_sign.png");
  // The sign covers the corner at its place; the frame elsewhere stays.
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool changed = Pixel(x, y) != testing_graphics::PixelAt(without, kWidth, kHeight, x, y);
      const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      (inside ? changedInside : changedOutside) += changed;
    }
  EXPECT_GT(changedInside, 1000);
  EXPECT_EQ(0, changedOutside);
  EXPECT_TRUE(Near(plate, Pixel(rect.x + 1, rect.y + 1), 12)) << std::hex << Pixel(rect.x + 1, rect.y + 1);

  service->HideSpeedAlarm();
  Frames(2);
  EXPECT_EQ(without, pixels);

  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  service->Release();
  icons.reset();
  TQ7SetEngineServices(hostServices);
}

}  // namespace
}  // namespace jsr_test
