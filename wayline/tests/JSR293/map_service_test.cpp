// Map services made through the service client over the real engine with
// two written Andorra maps installed: registrations, the current-view
// switch, map selection and map-data events, the landmark-store observer,
// landmark display modes, the rendering set-up on the recording renderer's
// fixed metrics and the posted progress notifications.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/Values/GeographicAreas.h"
#include "Platform/LanguageCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/ApiImpl/CompassService.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Managers/AugReal.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Engine/Managers/EngineStatus.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/Navigation/FollowCar.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/MapResExt/MapResExt.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "support/closing_map_resource.h"
#include "support/plain_label.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Icon/IconHandles.h"
#include "Platform/Periphery/ApiString.h"
#include "andorra_host.h"
#include "WorldMap/sat_fixture.h"
#include "support/sized_gl_context.h"
#include "support/silent_marker_overlay.h"

namespace jsr_test {
namespace {

using wayline_test::LandmarkStoreRecorder;
using wayline_test::MapServiceRecorder;
using wayline_test::ProgressRecorder;

// A context of the host's surface that is always usable.
using FakeContext = wayline_test::SizedGLContext;

class MapServiceTest : public AndorraHost {
 protected:
  static constexpr uint32 kOtherId = 21;

  void SetUp() override {
    AndorraHost::SetUp();
    if (HasFatalFailure()) return;
    // The engine's resource files, which a map service's start checks.
    MakeResourceFiles();
    // A second copy of the extract under another id; both maps entered in
    // the scene's installed-maps list (the harness's world map has no land,
    // so the list finds no map at a position).
    static const osmroads::Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf");
    osmmap::Options o21;
    o21.mapId = kOtherId;
    osmmap::OsmMap(net, o21).WriteTo(MapsRoot());
    installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    for (uint32 id : {kMapId, kOtherId}) {
      auto* e = new CInstalledMapsList::TMapEntry();
      e->mapId = id;
      e->onDevice = true;
      ASSERT_TRUE(installed->Append(e));
    }
    ASSERT_NE(-1, installed->FindMapIndex(kMapId));
    ASSERT_NE(-1, installed->FindMapIndex(kOtherId));
    renderer = static_cast<CRecordingRenderer*>(engine->GetRenderer());
    renderer->charWidth = 7;
  }

  CMapService* Make(tq7Api::IMapServiceListener* listener = nullptr) {
    CMapService* s = client().CreateMapService(listener);
    EXPECT_NE(nullptr, s);
    return s;
  }
  // A service with a rendering area of 480 x 800, made current by the set-up's scope.
  CMapService* Attached(tq7Api::IMapServiceListener* listener = nullptr) {
    CMapService* s = Make(listener);
    if (s) {
      EXPECT_EQ(0, s->AttachRenderingArea(&context, 0));
    }
    return s;
  }
  // An attached service telling the listener, showing the Andorra map with
  // the view over Andorra la Vella; null when that failed.
  CMapService* ShowingAndorra(MapServiceRecorder& listener) {
    CMapService* s = Attached(&listener);
    if (!s || s->SetMap(kMapId) != 1) {
      ADD_FAILURE() << "no service showing the map";
      return nullptr;
    }
    CentreOn(s, Units(1.55), Units(42.52));
    return s;
  }
  // A service showing Andorra with the satellite imagery on; the imagery
  // (null, with a failure added, when there is none).
  CSatelliteData* ImageryOverAndorra(MapServiceRecorder& listener, CMapService*& service) {
    service = ShowingAndorra(listener);
    if (!service) return nullptr;
    scene().SetSatelliteMode(1);
    CSatelliteData* imagery = scene().GetWorldMap().satellite.get();
    if (!imagery) ADD_FAILURE() << "no imagery";
    return imagery;
  }
  uint32 Refs(uint32 id) { return scene().GetMultiMapMgr().GetRefCount(id); }
  // The map point the view centre shows, placed on a point.
  void CentreOn(CMapService* s, int32 x, int32 y) {
    CMapServiceScope scope(s);
    CMapController* mc = engine->GetMapController();
    ASSERT_NE(nullptr, mc);
    mc->MoveCameraTo(vec2i(x, y), 100000.0f, true);
    mc->UpdateView(false);
  }

  // The other map's region file enters the installed-maps list (its tiles
  // then come from it alone: its zone files go); the index of the other map's
  // region, -1 when it did not load.
  int32 LoadOtherRegion() {
    const std::string online = wayline_test::Text(scene().GetMapScene().GetOnlineDataFolder());
    const std::string prefix = std::to_string(kOtherId) + "_";
    if (DIR* dir = opendir(online.c_str())) {
      while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 5 &&
            name.compare(name.size() - 5, 5, ".dat1") == 0)
          unlink((online + name).c_str());
      }
      closedir(dir);
    }
    wayline_test::MoveWrittenRegions(MapsRoot() + "Data/Maps/", wayline_test::Text(installed->GetFolder()));
    if (!installed->Reload(false, nullptr)) return -1;
    for (uint32 i = 0; i < installed->GetRegionCount(); ++i)
      if (installed->GetRegion(i, false)->mapId == kOtherId) return int32(i);
    return -1;
  }

  CInstalledMapsList* installed = nullptr;
  CRecordingRenderer* renderer = nullptr;
  FakeContext context;
};

TEST_F(MapServiceTest, EachServiceRegistersItsOwnListenerAndObserverAndShowsTheBuiltInStore) {
  CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
  const uint32 before = stores.GetListenerCount();
  CMapService* a = Attached();
  CMapService* b = Make();
  ASSERT_NE(nullptr, b);
  // each service and its store selection
  EXPECT_EQ(before + 4, stores.GetListenerCount());
  EXPECT_TRUE(stores.HasListener(a));
  EXPECT_TRUE(stores.HasListener(&a->GetLandmarkStores()));
  EXPECT_TRUE(a->GetLandmarkStores().IsStoreSelected(0x7000000));
  EXPECT_EQ(1, b->GetLandmarkStores().GetStoreCount());
  EXPECT_EQ(-90, a->GetMinTiltAngle());
  EXPECT_EQ(90, a->GetMaxTiltAngle());
  EXPECT_NE(nullptr, a->GetMarkerOverlays());
  EXPECT_EQ(nullptr, CMapService().GetMarkerOverlays()) << "no overlays before the start";
  // B goes: exactly its registrations go with it; A still hears of a removed map.
  ASSERT_EQ(1, a->SetMap(kOtherId));
  client().ReleaseMapService(b);
  EXPECT_EQ(before + 2, stores.GetListenerCount());
  EXPECT_FALSE(stores.HasListener(b));
  EXPECT_TRUE(stores.HasListener(a));
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  EXPECT_EQ(kOtherId, a->GetRemovedMapId());
  EXPECT_EQ(0u, a->GetMapId());
}

TEST_F(MapServiceTest, TheReleaseLeavesTheClientAndTheCameraGoesToTheAugmentedRealityView) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  tq7Api::ICamera* camera = reinterpret_cast<tq7Api::ICamera*>(&context);  // stored as is, never called
  s->SetCamera(camera);
  ASSERT_NE(nullptr, scene().GetAugReal());
  EXPECT_EQ(camera, scene().GetAugReal()->GetCamera());
  const uint32 count = client().GetMapServiceCount();
  const size_t from = log().lines.size();
  s->Release();
  EXPECT_EQ(count - 1, client().GetMapServiceCount());
  EXPECT_EQ(1, LogSince(from, "CMapService::Release - 0x"));
}

TEST_F(MapServiceTest, AFailedStartIsTheEnginesLastErrorAndNoServiceComesBack) {
  unlink((phone + "Data/Res/Icon.db").c_str());
  const uint32 count = client().GetMapServiceCount();
  EXPECT_EQ(nullptr, client().CreateMapService(nullptr));
  EXPECT_EQ(-36, status->GetErrorCode());
  EXPECT_EQ(count, client().GetMapServiceCount());
  EXPECT_EQ(1, log().Count("Resource file not found"));
}

TEST_F(MapServiceTest, TheListenerIsReplacedAndNullSilencesTheService) {
  MapServiceRecorder first;
  CMapService* s = Attached(&first);
  ASSERT_NE(nullptr, s);
  s->NotifyMapDataState(1);
  EXPECT_EQ(1u, first.Count("OnFrameRendered"));
  EXPECT_EQ(&first, s->SetMapServiceListener(nullptr));
  EXPECT_EQ(nullptr, s->SetMapServiceListener(nullptr));
  s->NotifyMapDataState(1);
  s->OnMapDataChanged(nullptr, 0, 0);
  EXPECT_EQ(1u, first.Calls().size());
}

TEST_F(MapServiceTest, AScopeSwitchesTheEnginesViewAndRestoresThePreviousOne) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  ASSERT_EQ(a, server->GetCurrentMapService());
  // One overlay on each service: only the current service's is in the scene.
  wayline_test::SilentMarkerOverlay qa, qb;
  qb.id = 2;
  ASSERT_EQ(0, a->GetMarkerOverlays()->AddOverlay(&qa));
  ASSERT_EQ(0, b->GetMarkerOverlays()->AddOverlay(&qb));
  const COverlayQuadtree* ta = a->GetMarkerOverlays()->GetManagerAt(0)->GetQuadtree().get();
  ASSERT_NE(nullptr, ta) << "attached at once on the current service";
  EXPECT_FALSE(b->GetMarkerOverlays()->GetManagerAt(0)->GetQuadtree()) << "not made before its service is current";
  auto shown = [this]() {
    std::vector<const COverlayQuadtree*> out;
    for (uint32 i = 0; i < scene().GetMapOverlays()->GetQuadtrees().size(); ++i)
      out.push_back(scene().GetMapOverlays()->GetQuadtrees()[i].get());
    return out;
  };
  auto tb = [&]() { return b->GetMarkerOverlays()->GetManagerAt(0)->GetQuadtree().get(); };
  EXPECT_EQ(std::vector<const COverlayQuadtree*>{ta}, shown());
  // The redraw level marks whose view the engine holds: a view given up
  // saves the engine's level into its record, a view taken loads its own.
  engine->SetRedrawLevel(11);
  b->GetViewState().redrawLevel = 12;
  {
    CMapServiceScope scope(b);
    EXPECT_EQ(b, server->GetCurrentMapService());
    EXPECT_EQ(b->GetViewState().mapController, engine->GetMapController());
    EXPECT_EQ(11, a->GetViewState().redrawLevel) << "A's view saved";
    EXPECT_EQ(12, engine->GetRedrawLevel()) << "B's view taken";
    ASSERT_NE(nullptr, tb());
    EXPECT_EQ(std::vector<const COverlayQuadtree*>{tb()}, shown());
    engine->SetRedrawLevel(14);
    {
      CMapServiceScope same(b);  // already current: nothing at either end
      CMapServiceScope inner(a);
      EXPECT_EQ(14, b->GetViewState().redrawLevel);
      EXPECT_EQ(11, engine->GetRedrawLevel());
      EXPECT_EQ(std::vector<const COverlayQuadtree*>{ta}, shown());
      engine->SetRedrawLevel(13);
    }
    // The inner scope unwound first: B is current again.
    EXPECT_EQ(b, server->GetCurrentMapService());
    EXPECT_EQ(b->GetViewState().mapController, engine->GetMapController());
    EXPECT_EQ(13, a->GetViewState().redrawLevel);
    EXPECT_EQ(14, engine->GetRedrawLevel());
    EXPECT_EQ(std::vector<const COverlayQuadtree*>{tb()}, shown());
    engine->SetRedrawLevel(15);
  }
  EXPECT_EQ(15, b->GetViewState().redrawLevel);
  EXPECT_EQ(13, engine->GetRedrawLevel());
  EXPECT_EQ(std::vector<const COverlayQuadtree*>{ta}, shown());
  EXPECT_EQ(a, server->GetCurrentMapService());
  EXPECT_EQ(a->GetViewState().mapController, engine->GetMapController());
  // Without a current service the scoped one stays current, its state saved.
  server->SetCurrentMapService(nullptr);
  {
    CMapServiceScope scope(b);
    EXPECT_EQ(15, engine->GetRedrawLevel()) << "B's view taken";
    engine->SetRedrawLevel(16);
  }
  EXPECT_EQ(b, server->GetCurrentMapService());
  EXPECT_EQ(16, b->GetViewState().redrawLevel) << "and saved at the end";
  EXPECT_EQ(16, engine->GetRedrawLevel()) << "no view taken after";
  // B was detached at the scope's end; A's stayed (clearing the current
  // service switches nothing).
  EXPECT_EQ(std::vector<const COverlayQuadtree*>{ta}, shown());
  // Removing an overlay takes it out; the other service's stays.
  a->ActivateView();
  EXPECT_EQ(std::vector<const COverlayQuadtree*>{ta}, shown());
  EXPECT_EQ(0, a->GetMarkerOverlays()->RemoveOverlay(0));
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(1, qa.gone);
  EXPECT_EQ(0, b->GetMarkerOverlays()->RemoveOverlay(0));
  EXPECT_EQ(1, qb.gone);
}

// The vehicle is one, but each view keeps what the arrow showed in it: the
// next turn and the following car's indicator, lights and follow values go
// with the view when another is entered and come back with it.
TEST_F(MapServiceTest, EachViewKeepsTheArrowsNextTurnAndTheFollowingCarsState) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  // Entering a view as the server switches them: the current one gives up
  // its view into its record, the next one loads its own.
  auto enter = [](CMapService* from, CMapService* to) {
    from->DeactivateView();
    to->ActivateView();
  };
  a->ActivateView();
  ASSERT_EQ(a, server->GetCurrentMapService());
  CNavigationArrow& arrow = *scene().GetNavigationSys().GetArrow();
  ASSERT_TRUE(scene().LateInit());
  auto* follow = dynamic_cast<CArrowFollowCar*>(arrow.GetFollowCar());
  ASSERT_NE(nullptr, follow);
  ASSERT_NE(nullptr, follow->GetCar());
  CFollowCar& car = *follow->GetCar();
  struct Shown {
    vec2i nextTurn, turn;
    uint8 lights;
    bool requestA, requestB;
    int64 start;
    double speed;
  };
  auto shown = [&] {
    TFollowCarState saved;
    follow->SaveState(&saved);
    return Shown{arrow.GetNextTurnPosition(), car.GetRememberedTurn(), car.GetLightState(), car.IsSideARequested(),
                 car.IsSideBRequested(), saved.requestStart, saved.info.dSpeed};
  };
  auto expect = [&](const Shown& want, const char* where) {
    const Shown got = shown();
    EXPECT_EQ(want.nextTurn, got.nextTurn) << where;
    EXPECT_EQ(want.turn, got.turn) << where;
    EXPECT_EQ(want.lights, got.lights) << where;
    EXPECT_EQ(want.requestA, got.requestA) << where;
    EXPECT_EQ(want.requestB, got.requestB) << where;
    EXPECT_EQ(want.start, got.start) << where;
    EXPECT_DOUBLE_EQ(want.speed, got.speed) << where;
  };
  const vec2i none(CFollowCar::kNoTurn, CFollowCar::kNoTurn);
  const Shown fresh{none, none, 0, false, false, 0, 0.0};
  expect(fresh, "a car just made");
  // In A the car indicates a turn on side B, standing with its brake lights.
  TFollowCarState inA;
  inA.info.ptPosition = vec2d(1.53, 42.51);
  inA.info.dSpeed = 8.5;
  inA.turn = vec2i(153000, 4251000);
  inA.lights = CFollowCar::kSideB | CFollowCar::kBrakes;
  inA.requestB = true;
  inA.requestStart = 4000000;
  car.RestoreState(inA);
  arrow.SetNextTurnPosition(153000, 4251000);
  const Shown shownInA{inA.turn, inA.turn, inA.lights, false, true, 4000000, 8.5};
  expect(shownInA, "set in A");
  enter(a, b);
  ASSERT_EQ(b, server->GetCurrentMapService());
  expect(fresh, "B, made before the car had a state");
  TFollowCarState inB;
  inB.info.dSpeed = 2.0;
  inB.turn = vec2i(154000, 4252000);
  inB.lights = CFollowCar::kSideA;
  inB.requestA = true;
  inB.requestStart = 9000000;
  car.RestoreState(inB);
  arrow.SetNextTurnPosition(154000, 4252000);
  const Shown shownInB{inB.turn, inB.turn, inB.lights, true, false, 9000000, 2.0};
  enter(b, a);
  expect(shownInA, "back in A");
  enter(a, b);
  expect(shownInB, "back in B");
}

TEST_F(MapServiceTest, ARedrawOfAServiceThatIsNotCurrentWaitsInItsRecord) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  engine->UpdateFrame(true);  // the pending redraws of the set-ups are drawn
  const uint32 maskBefore = a->GetViewState().redrawMask;
  b->GetViewState().redraw = false;
  b->GetViewState().redrawMask = 0;
  b->RequestRedraw(3);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  // The engine is untouched until B's record is loaded.
  a->DeactivateView();
  EXPECT_EQ(maskBefore, a->GetViewState().redrawMask);
  b->ActivateView();
  EXPECT_TRUE(engine->NeedsRedraw());
  b->DeactivateView();
  EXPECT_EQ(3u, b->GetViewState().redrawMask & 3u);
}

TEST_F(MapServiceTest, TheInstructionLayersFrameAndPointQuestionsAreAnsweredByTheArea) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  tq7Api::IMapService* api = s;
  EXPECT_FALSE(api->ContainsPoint(10, 10)) << "no area";
  FakeContext placed(200, 100);
  placed.area[0] = 40, placed.area[1] = 300;
  ASSERT_EQ(0, s->AttachRenderingArea(&placed, 0));
  const struct {
    int32 x, y;
    bool inside;
  } cases[] = {{40, 300, true}, {239, 399, true}, {240, 350, false}, {100, 400, false}, {39, 350, false}, {100, 299, false}};
  for (const auto& k : cases) EXPECT_EQ(k.inside, api->ContainsPoint(k.x, k.y)) << k.x << "," << k.y;
  // A frame asked while another service is current waits in the record.
  CMapService* other = Attached();
  ASSERT_NE(nullptr, other);
  other->ActivateView();
  engine->UpdateFrame(true);
  s->GetViewState().redraw = false;
  s->GetViewState().redrawMask = 0;
  api->RequestFrame(2);
  EXPECT_TRUE(s->GetViewState().redraw);
  EXPECT_EQ(2u, s->GetViewState().redrawMask);
  other->DeactivateView();
  s->DetachRenderingArea();
}

TEST_F(MapServiceTest, GeoToScreenTruncatesTheMapUnitsAndProjectsWithTheServicesCamera) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  server->SetCurrentMapService(nullptr);
  CentreOn(s, 225000, 4850000);
  struct Case {
    double latitude, longitude;
    vec2i mapPoint;
  } cases[] = {{48.5, 2.25, {225000, 4850000}}, {48.5, -0.000019, {-1, 4850000}}, {48.5, 2.34345, {234344, 4850000}}};
  for (const Case& c : cases) {
    vec2i got, want;
    const bool projected = CMapService::GeoToScreen(got, s, c.latitude, c.longitude);
    CMapServiceScope scope(s);
    EXPECT_EQ(projected, engine->GetMapController()->GetCamera().TransformToScreen(c.mapPoint, want));
    EXPECT_EQ(want.x, got.x) << c.longitude;
    EXPECT_EQ(want.y, got.y) << c.longitude;
  }
}

TEST_F(MapServiceTest, MapSelectionKeepsTheReferencesBalanced) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  // A current: selecting loads the map into the scene.
  a->ActivateView();
  const uint32 refs20 = Refs(kMapId);
  ASSERT_EQ(1, a->SetMap(kMapId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId)) << "the service's reference and the scene's";
  EXPECT_EQ(kMapId, scene().GetCurrentMap()->GetMapId());
  // The same id again: nothing changes.
  EXPECT_EQ(1, a->SetMap(kMapId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId));
  // B is not current: it takes its reference, the scene does not load it.
  const uint32 refs21 = Refs(kOtherId);
  ASSERT_EQ(1, b->SetMap(kOtherId));
  EXPECT_EQ(refs21 + 1, Refs(kOtherId));
  EXPECT_EQ(kMapId, scene().GetCurrentMap()->GetMapId());
  // B moves to A's map and back: each time its old reference goes.
  ASSERT_EQ(1, b->SetMap(kMapId));
  EXPECT_EQ(refs21, Refs(kOtherId));
  EXPECT_EQ(refs20 + 3, Refs(kMapId));
  ASSERT_EQ(1, b->SetMap(kOtherId));
  EXPECT_EQ(refs20 + 2, Refs(kMapId));
  // The shown map is removed; offline, a map that is not installed then
  // changes nothing but the removed id.
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  EXPECT_EQ(kOtherId, b->GetRemovedMapId());
  EXPECT_EQ(0u, b->GetMapId());
  EXPECT_EQ(1, b->SetMap(77));
  EXPECT_EQ(0u, b->GetMapId());
  EXPECT_EQ(0u, b->GetPendingMapId());
  EXPECT_EQ(0u, b->GetRemovedMapId());
  // The map installed again: B shows it once more.
  ASSERT_EQ(1, b->SetMap(kOtherId));
  EXPECT_EQ(kOtherId, b->GetMapId());
  EXPECT_EQ(0u, b->GetPendingMapId());
  EXPECT_EQ(1u, Refs(kOtherId));
  // The detach of the rendering area gives the references back.
  // B's detach shows B's view once more to save it, so the scene is left
  // with B's map.
  a->DetachRenderingArea();
  b->DetachRenderingArea();
  EXPECT_EQ(1u, Refs(kOtherId)) << "only the scene's";
  EXPECT_EQ(refs20, Refs(kMapId));
}

// A tile is the current service's while it is in the scene's live list of
// visible tiles of the service's map, that very object; a service that is
// not current keeps no tile list, so the client finds no other service
// holding a tile.
TEST(TileIdTest, ATileIdDecodesFromItsMarkerAtAnEvenDistance) {
  struct Case {
    uint32 id;
    bool valid;
    uint32 column, row, level;
  } cases[] = {
      {0x80000000u, true, 0, 0, 12},
      {0x20000005u, true, 5, 0, 11},
      {0x80000000u | (3u << 16) | 7u, true, 7, 3, 12},
      {0x20000000u | (9u << 15) | 0x7FFFu, true, 0x7FFF, 9, 11},
      {0x00000080u | (5u << 4) | 9u, true, 9, 5, 0},  // level 0: the marker at bit 7
      {0x00000020u, false, 0, 0, 0},  // below level 0
      {0x00000001u, false, 0, 0, 0},  // the marker at an odd distance only
      {0u, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32 column = 99, row = 99, level = 99;
    EXPECT_EQ(c.valid, CMapService::DecodeTileId(c.id, column, row, level)) << std::hex << c.id;
    if (!c.valid) continue;
    EXPECT_EQ(c.column, column) << std::hex << c.id;
    EXPECT_EQ(c.row, row) << std::hex << c.id;
    EXPECT_EQ(c.level, level) << std::hex << c.id;
  }
}

// The area of each tile the scene shows is its rectangle on the map in
// degrees, and holds the view's centre for the tile under it.
TEST_F(MapServiceTest, ATilesAreaIsItsRectangleOnTheMapInDegrees) {
  CMapService* a = Attached();
  ASSERT_NE(nullptr, a);
  a->ActivateView();
  ASSERT_EQ(1, a->SetMap(kMapId));
  CentreOn(a, Units(1.5218), Units(42.5063));
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  bool allLoaded = false;
  ASSERT_TRUE(map->Culling(allLoaded, *engine->GetMapController()));
  const CQTMap::TQTNodeVector& tiles = map->GetVisibleTiles();
  ASSERT_FALSE(tiles.empty());
  int32 holding = 0;
  for (const CQTreeNode* t : tiles) {
    uint32 column = 0, row = 0, level = 0;
    ASSERT_TRUE(CMapService::DecodeTileId(t->GetTileId(), column, row, level)) << std::hex << t->GetTileId();
    recti r;
    map->GetTileRect(column, row, level, r);
    tq7ApiImpl::TRectangleGeographicArea area;
    a->GetTileArea(t->GetTileId(), area);
    tq7ApiImpl::TCoordinates tl, br;
    area.GetTopLeft(tl);
    area.GetBottomRight(br);
    EXPECT_DOUBLE_EQ(r.top / 100000.0, tl.GetLatitude());
    EXPECT_DOUBLE_EQ(r.left / 100000.0, tl.GetLongitude());
    EXPECT_DOUBLE_EQ(r.bottom / 100000.0, br.GetLatitude());
    EXPECT_DOUBLE_EQ(r.right / 100000.0, br.GetLongitude());
    const double lat0 = std::min(tl.GetLatitude(), br.GetLatitude()), lat1 = std::max(tl.GetLatitude(), br.GetLatitude());
    holding += tl.GetLongitude() <= 1.5218 && 1.5218 < br.GetLongitude() && lat0 <= 42.5063 && 42.5063 < lat1;
  }
  EXPECT_GE(holding, 1) << "a tile under the view's centre";
  // The countries of the tile under the centre: the names of its record's
  // country bytes.
  tq7ApiImpl::TCoordinates centre;
  centre.SetLatitude(42.5063);
  centre.SetLongitude(1.5218);
  tq7Api::IList<tq7Api::IString>* names = nullptr;
  a->GetCountriesAtPosition(centre, &names);
  ASSERT_NE(nullptr, names);
  uint32 c = 0, rw = 0, lv = 0;
  ASSERT_TRUE(CMapService::DecodeTileId(tiles.back()->GetTileId(), c, rw, lv));
  uint32 available = 0;
  const uint8* record = map->LookupTile(map->GetTileId(vec2i(152180, 4250630), lv), available);
  std::vector<std::string> want;
  for (uint32 i = 0; record && i < available && record[i]; ++i)
    if (record[i] < 255) want.push_back(CountryNameFromIndex(record[i]));
  ASSERT_FALSE(want.empty()) << "the written map names its country";
  ASSERT_EQ(int(want.size()), names->Count());
  for (int i = 0; i < names->Count(); ++i) {
    const tq7Api::IString* n = names->GetAt(i);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(0, n->Compare(want[size_t(i)].c_str())) << want[size_t(i)];
  }
  delete names;
  // An id without a marker leaves the area as it was.
  tq7ApiImpl::TRectangleGeographicArea kept;
  kept.Set(1, 2, 3, 4);
  a->GetTileArea(0, kept);
  tq7ApiImpl::TCoordinates tl;
  kept.GetTopLeft(tl);
  EXPECT_DOUBLE_EQ(2.0, tl.GetLatitude());
  EXPECT_DOUBLE_EQ(3.0, tl.GetLongitude());
}

TEST_F(MapServiceTest, ATileIsTheCurrentServicesWhileTheSceneShowsIt) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(1, b->SetMap(kMapId));
  a->ActivateView();
  ASSERT_EQ(1, a->SetMap(kMapId));
  CentreOn(a, Units(1.5218), Units(42.5063));
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  ASSERT_EQ(kMapId, map->GetMapId());
  bool allLoaded = false;
  ASSERT_TRUE(map->Culling(allLoaded, *engine->GetMapController()));
  const CQTMap::TQTNodeVector& tiles = map->GetVisibleTiles();
  ASSERT_GT(tiles.size(), 1u);
  for (const CQTreeNode* t : tiles) {
    EXPECT_TRUE(a->HasTile(kMapId, t)) << t->GetTileId();
    EXPECT_FALSE(a->HasTile(kOtherId, t)) << "another map";
    EXPECT_FALSE(b->HasTile(kMapId, t)) << "b's view never showed it";
    EXPECT_FALSE(client().IsTileUsedByOtherMapService(kMapId, t));
  }
  // The same id on another object is not the tile.
  CQTreeNode stranger;
  stranger.Init(map, tiles[1]->GetTileId());
  ASSERT_EQ(tiles[1]->GetTileId(), stranger.GetTileId());
  EXPECT_FALSE(a->HasTile(kMapId, &stranger));

  // Once b is current, a keeps the tiles its view showed: the very objects
  // are a's still, and in use by another service than the current one while
  // a's view showed the building layer.
  for (const bool buildings : {false, true}) {
    ASSERT_TRUE(a->IsCurrent());
    ASSERT_TRUE(map->Culling(allLoaded, *engine->GetMapController()));
    const std::vector<const CQTreeNode*> shown(tiles.begin(), tiles.end());
    ASSERT_FALSE(shown.empty());
    ASSERT_NE(nullptr, scene().GetLayerMgr());
    scene().GetLayerMgr()->Current(3, 16).m_bVisible = buildings;
    CMapServiceScope scope(b);
    ASSERT_FALSE(a->IsCurrent());
    EXPECT_EQ(buildings, a->WasLayer16Visible());
    for (const CQTreeNode* t : shown) {
      EXPECT_TRUE(a->HasTile(kMapId, t)) << t->GetTileId();
      EXPECT_FALSE(a->HasTile(kOtherId, t));
      EXPECT_EQ(buildings, client().IsTileUsedByOtherMapService(kMapId, t)) << t->GetTileId();
      // (the question the map's tiles ask before they drop their buildings)
      EXPECT_EQ(buildings, scene().GetMapScene().IsTileShownElsewhere(kMapId, *t));
    }
    EXPECT_FALSE(a->HasTile(kMapId, &stranger)) << "by object, not by id";
    EXPECT_FALSE(client().IsTileUsedByOtherMapService(kMapId, &stranger));
  }
  ASSERT_TRUE(a->IsCurrent());
  ASSERT_TRUE(map->Culling(allLoaded, *engine->GetMapController()));
  ASSERT_FALSE(tiles.empty());
  EXPECT_FALSE(a->HasTile(kMapId, nullptr));
  EXPECT_FALSE(a->HasTile(0, tiles[0]));
  // Tiles that left the list are no longer the service's.
  const CQTreeNode* first = tiles[0];
  map->ReleaseVisibleTiles(kMapId);
  EXPECT_FALSE(a->HasTile(kMapId, first));
  a->DetachRenderingArea();
  b->DetachRenderingArea();
}

TEST_F(MapServiceTest, ARemovedMapIsReplacedByTheMapUnderTheViewOrByNone) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(1, s->SetMap(kOtherId));
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  ASSERT_EQ(kOtherId, s->GetRemovedMapId());
  // Still installed: selected again.
  client().RestoreRemovedMaps();
  EXPECT_EQ(kOtherId, s->GetMapId());
  EXPECT_EQ(0u, s->GetRemovedMapId());
  // Gone from an empty list: no map, the removed id cleared.
  scene().GetMultiMapMgr().RemoveMap(kOtherId);
  installed->Clear(true);
  ASSERT_EQ(0u, installed->GetCount());
  s->ReplaceRemovedMap();
  EXPECT_EQ(0u, s->GetMapId());
  EXPECT_EQ(0u, s->GetRemovedMapId());
  // With an empty list the view centre selects nothing either.
  s->SelectMapAtViewCentre();
  EXPECT_EQ(0u, s->GetMapId());
}

// Regions that come and go reach the services and the open maps: a region
// loaded in view makes the service look at its data again, and once a
// region before the other map's is deleted, the open other map finds its
// tiles in its region at its new place.
TEST_F(MapServiceTest, ChangedRegionsReachTheMapServicesAndTheOpenMaps) {
  MapServiceRecorder listener;
  CMapService* s = ShowingAndorra(listener);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->GetDataNotificationState());
  const int32 otherRegion = LoadOtherRegion();
  ASSERT_GT(otherRegion, 0) << "after the first map's region";
  EXPECT_EQ(2, s->GetDataNotificationState()) << "the region's box is in view";
  CQTMapMgr* other = scene().GetMultiMapMgr().CreateMap(kOtherId);
  ASSERT_NE(nullptr, other);
  // a detailed tile of the other map, and its first bytes in its region
  TTilesDiskCache* cache = other->GetMapDB().GetDiskCache();
  ASSERT_NE(nullptr, cache);
  const uint32 level = other->GetMapBaseVal()->QTREE_LEVELS;
  auto bytesOf = [&](uint32 tile, uint32& region) {
    uint32 index = 0, size = 0;
    const uint32 zone = other->GetMapDB().GetZones().GetZone(tile, &index);
    int32 offset = 0;
    region = 0xFFFFFFFFu;
    tq7PStream* stream = cache->GetTileDataInfo(zone, index, offset, region, size);
    std::string bytes(32, '\0');
    if (!stream || !stream->Seek(offset, 0) || stream->Read(&bytes[0], 32) != 32) return std::string();
    return bytes;
  };
  uint32 tile = 0, before = 0;
  std::string bytes;
  for (uint32 y = 0; y < (1u << level) && bytes.empty(); ++y)
    for (uint32 x = 0; x < (1u << level) && bytes.empty(); ++x) {
      tile = TQ7MakeTileId(x, y, level);
      bytes = bytesOf(tile, before);
    }
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(uint32(otherRegion), before);
  int32 first = -1;
  for (uint32 i = 0; i < installed->GetRegionCount() && first < 0; ++i)
    if (installed->GetRegion(i, false)->mapId == kMapId) first = int32(i);
  ASSERT_GE(first, 0);
  ASSERT_LT(first, otherRegion);
  ASSERT_TRUE(installed->DeleteRegion(uint32(first)));
  uint32 after = 0;
  EXPECT_EQ(bytes, bytesOf(tile, after));
  EXPECT_EQ(uint32(otherRegion - 1), after);
  scene().GetMultiMapMgr().ReleaseMap(kOtherId);
}

// The list's selection switches the current service to the selected map;
// once that map is removed from the list, the service shows another
// installed one.
TEST_F(MapServiceTest, TheInstalledMapsListSelectsAndReplacesTheCurrentServicesMap) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  s->ActivateView();
  ASSERT_EQ(1, s->SetMap(kMapId));
  ASSERT_EQ(s, scene().GetCurrentMapService());
  ASSERT_GT(LoadOtherRegion(), 0);
  installed->SelectMap(installed->FindMapIndex(kOtherId));
  EXPECT_EQ(kOtherId, s->GetMapId());
  ASSERT_TRUE(installed->RemoveMap(uint32(installed->FindMapIndex(kOtherId))));
  EXPECT_EQ(-1, installed->FindMapIndex(kOtherId));
  EXPECT_EQ(kMapId, s->GetMapId());
  EXPECT_EQ(0u, s->GetRemovedMapId());
}

// A current service that shows no map yet is switched by the list's
// selection as well; selecting the map it already shows changes nothing.
TEST_F(MapServiceTest, TheInstalledMapsListSelectionReachesAServiceWithoutAMap) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  s->ActivateView();
  ASSERT_EQ(s, scene().GetCurrentMapService());
  ASSERT_EQ(0u, s->GetMapId());
  const int32 first = installed->FindMapIndex(kMapId), other = installed->FindMapIndex(kOtherId);
  struct Step {
    const char* what;
    int32 select;
    uint32 shownAfter;
    int32 indexAfter;
  } steps[] = {
      {"a service without a map", first, kMapId, first},
      {"the map it shows already", first, kMapId, first},
      {"another map", other, kOtherId, other},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    installed->SelectMap(st.select);
    EXPECT_EQ(st.shownAfter, s->GetMapId());
    EXPECT_EQ(st.indexAfter, installed->GetCurrentMapIndex());
  }
}

// The map service over Andorra on a world map without land: the installed
// list finds no map under any point.
class MapServiceNoLandTest : public MapServiceTest {
 protected:
  void BeforeEngine() override { wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", wwm_test::Writer().Build()); }
};

TEST_F(MapServiceNoLandTest, OfflineTheDataStateIsTwoOutsideEveryMapAndTheListenerIsNotReEntered) {
  MapServiceRecorder listener;
  CMapService* s = ShowingAndorra(listener);
  ASSERT_NE(nullptr, s);
  CMapServiceScope scope(s);
  // Offline, any mode but 1 answers 2. With mode 1 the view centre must lie
  // in the shown map; the harness's world map has no land, so the list
  // finds no map under any point and the answer is 2 as outside every map.
  EXPECT_EQ(2, s->GetMapDataState(0));
  EXPECT_EQ(2, s->GetMapDataState(1));
  EXPECT_EQ(-1, installed->FindMapAtPosition(vec2i(Units(1.55), Units(42.52)), 5000));
  s->NotifyMapDataState(1);
  EXPECT_EQ((std::vector<std::string>{"OnFrameRendered 2"}), listener.Lines());
  // A listener calling back from the frame notification gets no nested call.
  listener.onFrame = [&](int32) { s->NotifyMapDataState(1); };
  s->NotifyMapDataState(1);
  EXPECT_EQ(2u, listener.Count("OnFrameRendered"));
  const std::vector<wayline_test::ListenerCall> calls = listener.Calls();
  for (const wayline_test::ListenerCall& c : calls) EXPECT_EQ(std::this_thread::get_id(), c.thread);
}

TEST_F(MapServiceNoLandTest, ABroadcastOfAVisibleAreaArrivingIsReEvaluatedByTheNextFrame) {
  MapServiceRecorder listener;
  CMapService* s = ShowingAndorra(listener);
  ASSERT_NE(nullptr, s);
  // An area around the whole world is in view whatever the camera shows.
  const recti area(-18000000, -9000000, 18000000, 9000000);
  ASSERT_EQ(0, s->GetDataNotificationState());
  server->BroadcastToMapServices(&area, false, 1);
  EXPECT_EQ(2, s->GetDataNotificationState());
  EXPECT_EQ(0u, listener.Count("OnMapDataStatus"));
  // The next frame re-evaluates without an area: offline, the state idles
  // and the missing data is told as offline.
  s->NotifyMapDataState(1);
  EXPECT_EQ(0, s->GetDataNotificationState());
  EXPECT_EQ((std::vector<std::string>{"OnFrameRendered 2", "OnMapDataStatus 0"}), listener.Lines());
  // A service without a rendering area hears no broadcast.
  MapServiceRecorder other;
  CMapService* detached = Make(&other);
  ASSERT_NE(nullptr, detached);
  server->BroadcastToMapServices(nullptr, false, 0);
  EXPECT_TRUE(other.Calls().empty());
  EXPECT_EQ(2u, listener.Count("OnMapDataStatus")) << "the attached one re-evaluates";
}

TEST_F(MapServiceTest, LandmarkStoreEventsRedrawOnlyWhatTheServiceShows) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  CMapService* c = Make();  // no rendering context
  ASSERT_NE(nullptr, b);
  ASSERT_NE(nullptr, c);
  a->ActivateView();
  CLandmarkStoreMgr& stores = client().GetLandmarkStoreMgr();
  const int32 shown = 0x7000000;
  LandmarkStoreRecorder other;
  stores.AddListener(&other);
  // A landmark written in a store B shows: B's saved mask becomes exactly 3.
  b->GetViewState().redrawMask = 4;
  b->GetViewState().redraw = false;
  stores.Notify(shown, 1, 55);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ((std::vector<std::string>{"OnStoreItemUpdated 117440512"}), other.Lines());
  // A service without a context ignores it.
  EXPECT_FALSE(c->GetViewState().redraw);
  // A store the manager does not know refreshes nothing anywhere.
  b->GetViewState().redrawMask = 0;
  b->GetViewState().redraw = false;
  stores.Notify(0x7123456, 1, 56);
  EXPECT_FALSE(b->GetViewState().redraw);
  EXPECT_EQ(0u, b->GetViewState().redrawMask);
  EXPECT_FALSE(c->GetViewState().redraw);
  // A category added never redraws.
  b->GetViewState().redrawMask = 0;
  b->GetViewState().redraw = false;
  stores.Notify(shown, 3, 9);
  EXPECT_FALSE(b->GetViewState().redraw);
  // A new store: every service records a redraw, with or without a context.
  stores.Notify(12, 6, 0);
  EXPECT_TRUE(b->GetViewState().redraw);
  EXPECT_EQ(3u, b->GetViewState().redrawMask);
  EXPECT_TRUE(c->GetViewState().redraw);
  EXPECT_EQ(3u, c->GetViewState().redrawMask);
  // A store that is not shown is never redrawn through the host.
  b->ActivateView();
  a->GetViewState().redraw = false;
  a->GetViewState().redrawMask = 0;
  server->AddActiveMapService(a);
  server->RedrawMapServicesOfStore(12);
  EXPECT_FALSE(a->GetViewState().redraw);
  server->RedrawMapServicesOfStore(shown);
  EXPECT_TRUE(a->GetViewState().redraw);
  EXPECT_EQ(b, server->GetCurrentMapService()) << "the redraw switched back";
  stores.RemoveListener(&other);
}

TEST_F(MapServiceTest, APathChangeRedrawsTheRenderingServicesThatShowIt) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(0, a->StartRendering(false, nullptr));
  ASSERT_EQ(0, b->StartRendering(false, nullptr));
  b->ActivateView();
  std::vector<vec2d> points{{1.52, 42.50}, {1.58, 42.53}};
  CCoordListPath path(&points, nullptr, false);
  ASSERT_EQ(0, a->GetPaths().Add(&path, 0xFF0000FFu, 0xFFFFFFFFu));
  a->GetViewState().redraw = false;
  b->GetViewState().redraw = false;
  server->RedrawMapServicesOfPath(&path);
  EXPECT_TRUE(a->GetViewState().redraw);
  EXPECT_EQ(b, server->GetCurrentMapService());
  a->GetPaths().Remove(0);
}

TEST(LandmarkDisplayModes, OneSortedEntryPerStoreAndADefaultForTheRest) {
  TLandmarkDisplayCustomization modes(nullptr);
  EXPECT_EQ(0, modes.GetDisplayMode(7));
  modes.SetDisplayMode(7, 2);
  EXPECT_EQ(2, modes.GetDisplayMode(7));
  EXPECT_EQ(0, modes.GetDisplayMode(8));
  modes.SetDisplayMode(7, 1);
  EXPECT_EQ(1u, modes.GetEntries().size());
  EXPECT_EQ(1, modes.GetDisplayMode(7));
  TLandmarkDisplayCustomization sorted(nullptr);
  for (int32 store : {9, 2, 5, TQ7INT_MAX, -3}) sorted.SetDisplayMode(store, store & 3);
  std::vector<int32> order;
  for (uint32 i = 0; i < sorted.GetEntries().size(); ++i) order.push_back(sorted.GetEntries()[i].storeId);
  EXPECT_EQ((std::vector<int32>{-3, 2, 5, 9, TQ7INT_MAX}), order);
  EXPECT_EQ(TQ7INT_MAX & 3, sorted.GetDisplayMode(TQ7INT_MAX));
  sorted.SetDefaultDisplayMode(1);
  EXPECT_EQ(1, sorted.GetDisplayMode(5));
  EXPECT_EQ(1, sorted.GetDisplayMode(9));
  EXPECT_TRUE(sorted.GetEntries().empty());
}

TEST_F(MapServiceTest, TheLabelManagerAsksTheCurrentServicesModeOfTheMapResourceStore) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  CLabelMgr* labels = scene().GetLabelMgr();
  ASSERT_NE(nullptr, labels);
  tq7Api::ILandmarkDisplayCustomization* modes = a->GetPreferences()->GetLandmarkDisplayCustomization();
  ASSERT_EQ(static_cast<tq7Api::ILandmarkDisplayCustomization*>(&a->GetLandmarkDisplayCustomization()), modes);
  a->ActivateView();
  struct Case {
    int32 mode;
    bool shown;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    modes->SetDisplayMode(TLandmarkStoresSelection::kMapPoiStore, c.mode);
    EXPECT_EQ(c.shown, labels->IsLandmarkStoreShown()) << c.mode;
  }
  // Another store's mode, or another service's table, does not count.
  modes->SetDisplayMode(TLandmarkStoresSelection::kMapPoiStore, 0);
  modes->SetDisplayMode(0x7000000, 2);
  b->GetLandmarkDisplayCustomization().SetDisplayMode(TLandmarkStoresSelection::kMapPoiStore, 2);
  EXPECT_FALSE(labels->IsLandmarkStoreShown());
  b->ActivateView();
  EXPECT_TRUE(labels->IsLandmarkStoreShown());
  modes->SetDefaultDisplayMode(1);
  a->ActivateView();
  EXPECT_TRUE(labels->IsLandmarkStoreShown()) << "the default counts";
}

// A surface attached again has the view's layers take their visibility
// anew on the next view update, though the camera did not move.
TEST_F(MapServiceTest, AReattachedViewTakesItsLayersVisibilityAgain) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  CMapServiceScope scope(s);
  CLayerMgr& layers = *s->GetLayerMgr();
  auto updated = [&] {
    for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) layers.Layers()[n].m_bVisible = 7;
    scene().UpdateViewData(false);
    return layers.Layers()[0].m_bVisible != 7;
  };
  scene().UpdateViewData(false);
  EXPECT_FALSE(updated()) << "the same zoom: nothing to recompute";
  s->DetachRenderingArea();
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  EXPECT_TRUE(updated());
  EXPECT_FALSE(updated());
}

// High above the ground the road-name symbols are hidden while the view
// follows the position in a 3-D view, whatever their zoom limits say.
TEST_F(MapServiceTest, RoadNameSymbolsHideHighUpWhileTheViewFollowsThePosition) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  CMapServiceScope scope(s);
  CLayerMgr& layers = *s->GetLayerMgr();
  CMapController& mc = *engine->GetMapController();
  s->SetTiltAngle(45.0);
  ASSERT_NE(1, mc.GetCamera().GetMode()) << "a 3-D view";
  // shown from the highest altitude on
  for (uint32 i = 7; i <= 14; ++i)
    for (int32& limit : layers.Current(CLayerMgr::eSymbols, i).m_zoomLimits) limit = TLayerHost::kLowestLevel;
  s->SetCenter(tq7ApiImpl::TCoordinates(42.5063, 1.5218), 40, vec2i(240, 400), 0, nullptr);
  const struct {
    bool follow;
    bool shown;
  } cases[] = {{false, true}, {true, false}, {false, true}};
  for (const auto& c : cases) {
    if (c.follow)
      s->ShowCurrentPosition(false, nullptr, -1);
    else
      s->UnlockPosition();
    ASSERT_EQ(c.follow, s->IsPositionLocked());
    mc.UpdateView(false);
    ASSERT_GT(mc.GetAltitude(), 380.0f);
    ASSERT_LT(mc.GetAltitude(), mc.GetLevelValue(TLayerHost::kLowestLevel));
    // the view update alone (not forced) sees the follow state change
    scene().UpdateViewData(false);
    for (uint32 i = 8; i <= 14; ++i) EXPECT_EQ(c.shown, layers.IsVisible(CLayerMgr::eSymbols, i)) << i << c.follow;
    EXPECT_TRUE(layers.IsVisible(CLayerMgr::eSymbols, 7)) << "not a road-name symbol";
  }
}

// The layers show the map's own points of interest that the service's
// display selection of landmark stores selects.
TEST_F(MapServiceTest, TheLayersShowTheMapPoiCategoriesOfTheStoreSelection) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  CLayerMgr& layers = *s->GetLayerMgr();
  TLandmarkStoresSelection& stores = s->GetLandmarkStores();
  const int32 poiStore = TLandmarkStoresSelection::kMapPoiStore;
  stores.RemoveStore(poiStore);
  EXPECT_FALSE(layers.IsMapPoiStoreShown());
  EXPECT_FALSE(layers.IsMapPoiCategoryShown(7));
  stores.AddCategory(poiStore, 256 + 7);
  EXPECT_TRUE(layers.IsMapPoiStoreShown());
  EXPECT_TRUE(layers.IsMapPoiCategoryShown(7));
  EXPECT_FALSE(layers.IsMapPoiCategoryShown(8));
  EXPECT_FALSE(layers.IsMapPoiCategoryShown(256 + 7)) << "a category is the point type + 256";
  stores.RemoveCategory(poiStore, 256 + 7);
  EXPECT_FALSE(layers.IsMapPoiCategoryShown(7));
}

TEST_F(MapServiceTest, PurgingDropsTheLabelsOfMapsNoLongerLoaded) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(1, s->SetMap(kOtherId));
  CLabelMgr* labels = scene().GetLabelMgr();
  ASSERT_NE(nullptr, labels);
  labels->ClearLabels();
  // Labels of the harness's map (loaded throughout), of the shown map, of
  // a map that is not loaded, and of no map.
  std::vector<PlainLabel*> made;
  for (int32 map : {int32(kMapId), int32(kOtherId), 77, int32(TLabelItemBase::kNoMap)}) {
    made.push_back(new PlainLabel(40, 0, 0));
    made.back()->m_nMapId = map;
    labels->AddLabel(made.back());
  }
  ASSERT_EQ(4u, labels->GetLabels().size());
  // Without a rendering context the service asks for nothing.
  CMapService* idle = Make();
  ASSERT_NE(nullptr, idle);
  idle->PurgeLabels();
  EXPECT_EQ(4u, labels->GetLabels().size());
  ASSERT_TRUE(s->IsCurrent());
  s->PurgeLabels();
  EXPECT_EQ((std::vector<TLabelItemBase*>{made[0], made[1], made[3]}),
            std::vector<TLabelItemBase*>(labels->GetLabels().begin(), labels->GetLabels().end()));
  // Selecting another map drops the old map's labels with its tiles.
  ASSERT_EQ(1, s->SetMap(kMapId));
  EXPECT_EQ((std::vector<TLabelItemBase*>{made[0], made[3]}),
            std::vector<TLabelItemBase*>(labels->GetLabels().begin(), labels->GetLabels().end()));
  // A change of the installed maps drops the labels of a map not loaded.
  PlainLabel* orphan = new PlainLabel(40, 0, 0);
  orphan->m_nMapId = 77;
  labels->AddLabel(orphan);
  scene().GetMultiMapMgr().Reload();
  ASSERT_TRUE(scene().ReloadMaps());
  EXPECT_EQ(labels->GetLabels().end(), std::find(labels->GetLabels().begin(), labels->GetLabels().end(), orphan));
  EXPECT_NE(labels->GetLabels().end(), std::find(labels->GetLabels().begin(), labels->GetLabels().end(), made[3]));
  labels->ClearLabels();
}

TEST_F(MapServiceTest, ATileIsTheServicesWhenItShowsItsMapAndTheSceneHasThatVeryTile) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  a->ActivateView();
  ASSERT_EQ(1, a->SetMap(kMapId));
  CQTMapMgr* map = scene().GetCurrentMap();
  ASSERT_NE(nullptr, map);
  CentreOn(a, 152100, 4250700);
  bool allLoaded = false;
  ASSERT_TRUE(map->Culling(allLoaded, *engine->GetMapController()));
  ASSERT_FALSE(map->GetVisibleTiles().empty()) << "the view shows Andorra";
  CQTreeNode* tile = map->GetVisibleTiles()[0];
  EXPECT_TRUE(a->HasTile(kMapId, tile));
  EXPECT_FALSE(a->HasTile(kOtherId, tile)) << "another map";
  EXPECT_FALSE(a->HasTile(kMapId, nullptr));
  EXPECT_FALSE(b->HasTile(kMapId, tile)) << "b shows no map";
  // A view that is not current keeps no tiles of its own.
  b->ActivateView();
  EXPECT_FALSE(a->HasTile(kMapId, tile));
}

TEST_F(MapServiceTest, ADisplayModeChangeRedrawsOnlyAShownStore) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  b->ActivateView();
  a->GetViewState().redraw = false;
  a->GetLandmarkDisplayCustomization().SetDisplayMode(12, 2);
  EXPECT_FALSE(a->GetViewState().redraw);
  a->GetLandmarkDisplayCustomization().SetDisplayMode(0x7000000, 2);
  EXPECT_TRUE(a->GetViewState().redraw);
}

TEST_F(MapServiceTest, TheFirstSetUpLaysOutTheElementsOnTheRenderersMetrics) {
  const size_t mark = Mark();
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  // Fonts: density 1.0 gives 13 (frame rate) and 11 (scale bar).
  EXPECT_EQ((std::vector<std::string>{"CRenderer::SetFont 13 0 1 8", "CRenderer::SetFont 11 0 1 8"}),
            Filter(Since(mark), {"CRenderer::SetFont"}));
  EXPECT_EQ(18, CMapService::FontSizeFor(1.5, 11));
  EXPECT_EQ(15, CMapService::FontSizeFor(1.5, 9));
  int32 area[4];
  s->GetElementArea(CMapService::kFrameRate, area);
  EXPECT_EQ((std::vector<int32>{10, 100, 18 * 7, 20}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kScaleBar, area);
  EXPECT_EQ((std::vector<int32>{10, 130, 7 * 7, 30}), std::vector<int32>(area, area + 4));
  s->GetElementArea(CMapService::kCompass, area);
  EXPECT_EQ((std::vector<int32>{10, 170, 64, 64}), std::vector<int32>(area, area + 4));
  EXPECT_EQ(400, s->m_nUserOption5);
  EXPECT_TRUE(s->IsScreenElementVisible(CMapService::kCompass));
  // The camera starts over the set-up's point, looking straight down.
  CMapServiceScope scope(s);
  const vec3i at = engine->GetMapController()->GetCamera().GetPosition();  // camera units: 1/32
  EXPECT_NEAR(234345, at.x / 32, 2);
  EXPECT_NEAR(4885460, at.z / 32, 2);
  // A re-attach keeps what the user changed since.
  s->m_nUserOption5 = 5;
  s->m_nScreenElements = 0;
  s->DetachRenderingArea();
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  EXPECT_EQ(5, s->m_nUserOption5);
  EXPECT_FALSE(s->IsScreenElementVisible(CMapService::kCompass));
}

// The compass square is 64 times the renderer's horizontal scale factor
// (1.25 for variant 48 above 1), not its font and image density: a 160-DPI
// screen has the scale 1.1 and the density 1.0.
TEST_F(MapServiceTest, CompassSizeFollowsTheScaleAndTheVariant) {
  struct Case {
    float scale;
    double density;
    uint32 variant;
    int32 side;
  } cases[] = {{1.0f, 1.0, 0, 64}, {1.1f, 1.0, 0, 70}, {1.5f, 1.3, 0, 96}, {1.5f, 1.3, 48, 80}, {1.0f, 1.5, 48, 64}};
  for (const Case& c : cases) {
    renderer->sizeUnitX = renderer->sizeUnitY = c.scale;
    renderer->densityFactor = c.density;
    tq7Platform::SetAppVariant(c.variant);
    CMapService* s = Attached();
    ASSERT_NE(nullptr, s);
    int32 area[4];
    s->GetElementArea(CMapService::kCompass, area);
    EXPECT_EQ(c.side, area[2]) << c.scale << " " << c.density << " " << c.variant;
    EXPECT_EQ(c.side, area[3]);
    client().ReleaseMapService(s);
  }
  renderer->sizeUnitX = renderer->sizeUnitY = 1.0f;
  renderer->densityFactor = 1.0;
  tq7Platform::SetAppVariant(0);
}

TEST_F(MapServiceTest, PendingCustomisationsReplayInOrderAfterTheSetUp) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  // A fade line switched off while there is no camera yet.
  s->GetPendingSettings().focusMode = 0;
  s->GetPendingSettings().mask = CMapService::kPendingFocus;
  s->SetViewDepthFactor(1.5f);
  EXPECT_EQ(uint16(CMapService::kPendingFocus | CMapService::kPendingViewDepth), s->GetPendingSettings().mask);
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  EXPECT_EQ(0, s->GetPendingSettings().mask);
  ASSERT_NE(nullptr, engine->GetMapController());
  EXPECT_FALSE(engine->GetMapController()->IsFadeEnabled()) << "the fade line reaches the camera";
  EXPECT_FLOAT_EQ(1.5f, engine->GetMapController()->GetCamera().GetFarFactor()) << "the depth reaches the camera";
}

TEST_F(MapServiceTest, ProgressNotificationsArriveOnTheNextTick) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  ProgressRecorder first, second;
  // Nothing stored: nothing posted.
  s->NotifyProgressListener(0, 0);
  s->SetProgressListener(&first);
  s->NotifyProgressListener(1, 0);
  EXPECT_TRUE(first.Calls().empty()) << "never inside the call";
  EXPECT_EQ(&first, s->GetProgressListener());
  Tick();
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1"}), first.Lines());
  // A completion forgets the listener; a second one posts nothing.
  s->NotifyProgressListener(0, -3);
  EXPECT_EQ(nullptr, s->GetProgressListener());
  s->NotifyProgressListener(0, -3);
  // A listener replaced after a post still gets the posted call.
  s->SetProgressListener(&second);
  Tick();
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete -3"}), first.Lines());
  EXPECT_TRUE(second.Calls().empty());
  EXPECT_EQ(first.Calls()[1].thread, std::this_thread::get_id());
}

// A resource whose database records being closed.
using wayline_test::ClosingDatabase;

TEST_F(MapServiceTest, ShutdownClosesTheExtrasDatabasesAndDeletesTheServices) {
  // Counted past the test body: the engine's tear-down shuts down again.
  static int closed;
  closed = 0;
  ASSERT_TRUE(scene().GetMapResExtMgr().AddResource(new ClosingDatabase(&closed)));
  Make();
  server->Shutdown();
  EXPECT_EQ(1, closed);
  EXPECT_EQ(nullptr, server->GetClient());
}

TEST_F(MapServiceTest, ARemovedMapTakesTheRouteInstancesOnIt) {
  CNavigationService& nav = navigation();
  EXPECT_EQ(&scene(), nav.GetTripTour().GetScene()) << "the fly-over is made with the scene";
  wayline_test::NavigationRecorder guidance;
  const uint32 a = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 b = AndorraRoute(nullptr, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 other = nav.NewRouteInstance(nullptr);
  nav.GetRouteInstances()->Get(other)->mapId = int32(kOtherId);
  // Guidance follows b, started as the host starts it.
  ASSERT_EQ(0, nav.RouteCalculation(b, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return nav.GetRoute(b) != nullptr && nav.GetStatus(b) == 0; }));
  tq7ApiImpl::CRouteImpl guided(&nav, b);
  ASSERT_EQ(0, nav.StartNavigation(guided, nullptr, &guidance, nullptr, false));
  ASSERT_EQ(b, scene().GetNavigationSys().GetRouteIndex());
  scene().GetMultiMapMgr().RemoveMap(kMapId);
  map = nullptr;
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Get(a));
  EXPECT_EQ(nullptr, nav.GetRouteInstances()->Get(b));
  EXPECT_NE(nullptr, nav.GetRouteInstances()->Get(other));
  EXPECT_EQ((std::vector<std::string>{"NavigationError -13"}), guidance.Events());
  for (const wayline_test::ListenerCall& c : guidance.Calls()) EXPECT_TRUE(c.inCallback) << c.name;
  EXPECT_FALSE(nav.IsGuidanceActive()) << "guidance ends with its route";
  // The run ended with its map: a later stop tells its listener nothing.
  nav.StopNavigation();
  EXPECT_EQ((std::vector<std::string>{"NavigationError -13"}), guidance.Events());
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// The rendering area and frames, on the recording renderer.
TEST_F(MapServiceTest, AnAreaWithoutAPositiveSizeIsRefusedAndTheAttachedOneStays) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  for (int32 bad : {0, -5}) {
    for (int side : {2, 3}) {
      FakeContext other;
      other.area[side] = bad;
      EXPECT_EQ(-15, s->AttachRenderingArea(&other, 0)) << bad << " at " << side;
      EXPECT_EQ(&context, s->GetRenderingArea());
    }
  }
  EXPECT_EQ(-15, Make()->AttachRenderingArea(nullptr, 0));
  EXPECT_EQ(1, server->GetAttachedViews());
}

TEST_F(MapServiceTest, AtAQuarterTurnTheViewportGetsTheSurfaceHeightAsItsWidth) {
  for (int32 rotation : {0, 1, 2, 3}) {
    CMapService* s = Make();
    ASSERT_NE(nullptr, s);
    s->m_nScreenOrientation = rotation;
    const size_t mark = Mark();
    ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
    const std::string expected = rotation & 1 ? "CRenderer::SetViewport 0 0 800 480 800 480"
                                              : "CRenderer::SetViewport 0 0 480 800 480 800";
    EXPECT_EQ(1, CountSince(mark, expected)) << rotation;
    s->DetachRenderingArea();
  }
}

TEST_F(MapServiceTest, MissingResourcesOrAFailingSetUpDropTheArea) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  unlink((phone + "Data/Res/Icon.db").c_str());
  EXPECT_EQ(-36, s->AttachRenderingArea(&context, 0));
  EXPECT_FALSE(s->HasRenderingContext());
  EXPECT_EQ(0, server->GetAttachedViews());
  MakeResourceFiles();
  // The renderer's rendering set-up failing: the view record goes too.
  wayline_test::journal::SetFailing("CRenderer::InitRenderingAPI", true);
  EXPECT_EQ(-14, s->AttachRenderingArea(&context, 0));
  EXPECT_FALSE(s->HasRenderingContext());
  EXPECT_EQ(0, s->GetViewState().width);
  wayline_test::journal::SetFailing("CRenderer::InitRenderingAPI", false);
  const size_t mark = Mark();
  EXPECT_EQ(0, s->AttachRenderingArea(&context, 0));
  EXPECT_EQ(1, CountSince(mark, "CRenderer::InitRenderingAPI"));
  EXPECT_EQ(1, server->GetAttachedViews());
}

TEST_F(MapServiceTest, RenderingStartsOnceAndTellsTheStoredListenerOnTheNextTick) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  ProgressRecorder listener, ignored;
  EXPECT_EQ(-15, s->StartRendering(true, &listener));
  EXPECT_EQ(1, log().Count("Error, Invalid map service"));
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  // A false flag leaves the listener out.
  ASSERT_EQ(0, s->StartRendering(false, &ignored));
  EXPECT_EQ(nullptr, s->GetProgressListener());
  s->StopRendering();
  EXPECT_FALSE(s->IsRendering());
  EXPECT_EQ(0, s->GetActivityMarker());
  ASSERT_EQ(0, s->StartRendering(true, &listener));
  EXPECT_EQ(0, s->StartRendering(true, &listener));
  EXPECT_TRUE(listener.Calls().empty()) << "posted, not called";
  EXPECT_TRUE(s->IsRendering());
  EXPECT_EQ(255, s->GetActivityMarker());
  Tick();
  // The start-up flight reports its progress after the start.
  const std::vector<std::string> lines = listener.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("NotifyStart 1", lines[0]);
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "NotifyStart 1"));
  EXPECT_TRUE(ignored.Calls().empty());
  // One frame now, and the service is back to not rendering.
  s->StopRendering();
  wayline_test::FakeClock::Advance(200);  // past the frame pacing of a host without rendering services
  const size_t mark = Mark();
  s->RenderOneFrame();
  EXPECT_EQ(1, CountSince(mark, "CRenderer::BeginFrame"));
  EXPECT_FALSE(s->IsRendering());
}

TEST_F(MapServiceTest, AStartedServiceHasItsOverlaysInTheSceneWhateverWasCurrentBefore) {
  CMapService* s = Attached();
  CMapService* other = Attached();
  ASSERT_NE(nullptr, other);
  wayline_test::SilentMarkerOverlay q;
  ASSERT_EQ(0, s->GetMarkerOverlays()->AddOverlay(&q));
  auto shown = [&]() {
    const COverlayQuadtree* t = s->GetMarkerOverlays()->GetManagerAt(0)->GetQuadtree().get();
    for (uint32 i = 0; i < scene().GetMapOverlays()->GetQuadtrees().size(); ++i)
      if (t && scene().GetMapOverlays()->GetQuadtrees()[i].get() == t) return true;
    return false;
  };
  // Nothing current, this one current, another current.
  for (CMapService* before : {static_cast<CMapService*>(nullptr), s, other}) {
    if (before) before->ActivateView();
    server->SetCurrentMapService(before);
    ASSERT_EQ(0, s->StartRendering(false, nullptr));
    EXPECT_EQ(before == other, !shown()) << (before == s ? "itself" : before ? "another" : "none") << " current";
    EXPECT_EQ(before == other ? other : s, server->GetCurrentMapService());
    s->StopRendering();
  }
  EXPECT_EQ(0, s->GetMarkerOverlays()->RemoveOverlay(0));
}

// Removing an overlay from a service's collection drops the picks of that
// service's own view, whichever service is current, and leaves another
// view's picks and the current service as they were.
TEST_F(MapServiceTest, ARemovedOverlayTakesThePicksOfItsServicesView) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  CInfoToolMgr* toolA = a->GetViewState().infoTool;
  CInfoToolMgr* toolB = b->GetViewState().infoTool;
  ASSERT_NE(nullptr, toolA);
  ASSERT_NE(nullptr, toolB);
  ASSERT_NE(toolA, toolB);
  CJSRLandmark picked;
  picked.SetName(u"Sant Esteve");
  picked.SetPosition(42.5063, 1.5218);
  for (const bool ownCurrent : {true, false}) {
    SCOPED_TRACE(ownCurrent ? "its service current" : "another service current");
    (ownCurrent ? a : b)->ActivateView();
    CMapService* current = server->GetCurrentMapService();
    ASSERT_EQ(ownCurrent ? a : b, current);
    wayline_test::SilentMarkerOverlay q;
    ASSERT_EQ(0, a->GetMarkerOverlays()->AddOverlay(&q));
    ASSERT_TRUE(toolA->AddLandmark(picked));
    ASSERT_TRUE(toolB->AddLandmark(picked));
    EXPECT_EQ(0, a->GetMarkerOverlays()->RemoveOverlay(0));
    EXPECT_EQ(0u, toolA->Landmarks().GetCount());
    EXPECT_EQ(1u, toolB->Landmarks().GetCount()) << "another view's picks stay";
    EXPECT_EQ(current, server->GetCurrentMapService());
    EXPECT_EQ(current == a ? toolA : toolB, scene().GetInfoTool());
    toolB->ClearLandmarks();
  }
  a->DetachRenderingArea();
  b->DetachRenderingArea();
}

// The engine's sensors with a compass service (it outlives the engine,
// which the tear-down ends).
class MapServiceCompassTest : public MapServiceTest {
 protected:
  void SetUp() override {
    MapServiceTest::SetUp();
    if (HasFatalFailure()) return;
    previous = tq7ApiImpl::CCompassServiceImpl::Instance();
    tq7ApiImpl::CCompassServiceImpl::Instance() = &service;
    engine->GetSensorSys().Init(&scene());
  }
  void TearDown() override {
    MapServiceTest::TearDown();
    tq7ApiImpl::CCompassServiceImpl::Instance() = previous;
  }
  tq7ApiImpl::CCompassServiceImpl service;
  tq7ApiImpl::CCompassServiceImpl* previous = nullptr;
};

TEST_F(MapServiceCompassTest, RenderingServicesInTheTurningViewsShareTheCompassFeed) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  auto compass = [&]() { return service.IsRunning(); };
  // Not rendering: the mode is stored, the feed stays off.
  EXPECT_EQ(0, a->SetViewMode(2));
  EXPECT_EQ(2, a->GetViewMode());
  EXPECT_FALSE(compass());
  ASSERT_EQ(0, a->StartRendering(false, nullptr));
  EXPECT_TRUE(compass());
  EXPECT_TRUE(a->IsCompassConsumer());
  // The other view turns too; one of them leaving keeps the feed on.
  ASSERT_EQ(0, b->StartRendering(false, nullptr));
  EXPECT_EQ(1, b->SetViewMode(3));
  a->StopRendering();
  EXPECT_FALSE(a->IsCompassConsumer());
  EXPECT_TRUE(compass()) << "the other view still uses it";
  // A mode change while rendering gives it up; a detach of a rendering
  // view in a turning mode too.
  EXPECT_EQ(1, b->SetViewMode(4));
  EXPECT_FALSE(compass());
  EXPECT_EQ(1, b->SetViewMode(2));
  EXPECT_TRUE(compass());
  b->DetachRenderingArea();
  EXPECT_FALSE(compass());
  EXPECT_FALSE(b->IsCompassConsumer());
}

TEST_F(MapServiceTest, AReattachKeepsAGivenScreenLineAndTheFadesButNotTheDefaultLine) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  auto controller = [&]() {
    CMapServiceScope scope(s);
    return engine->GetMapController();
  };
  {
    CMapServiceScope scope(s);
    CMapController* mc = engine->GetMapController();
    ASSERT_NE(nullptr, mc);
    mc->SetFadeTransparency(40, 10);
    EXPECT_FALSE(mc->IsScreenLineSet());
  }
  s->DetachRenderingArea();
  EXPECT_EQ(40, s->GetSavedView().percentages[0]);
  EXPECT_EQ(10, s->GetSavedView().percentages[1]);
  EXPECT_FALSE(s->GetSavedView().referenceLine);
  FakeContext lying(800, 480);
  ASSERT_EQ(0, s->AttachRenderingArea(&lying, 0));
  CMapController* mc = controller();
  ASSERT_NE(nullptr, mc);
  uint32 from = 0, to = 0;
  mc->GetFadeTransparency(from, to);
  EXPECT_EQ(40u, from);
  EXPECT_EQ(10u, to);
  EXPECT_EQ(CMapService::InvertedPercentage(40), mc->GetFadeOpacity(0));
  EXPECT_EQ(CMapService::InvertedPercentage(10), mc->GetFadeOpacity(1));
  // The default line is the new screen's, not the old one's.
  EXPECT_FALSE(mc->IsScreenLineSet());
  vec2i p1, p2;
  mc->GetScreenLine(p1, p2);
  EXPECT_EQ(mc->GetCamera().GetScreenHeight(), p1.y);
  // A given line comes back as it was.
  {
    CMapServiceScope scope(s);
    engine->GetMapController()->SetScreenLine(vec2i(10, 300), vec2i(700, 200));
  }
  s->DetachRenderingArea();
  EXPECT_TRUE(s->GetSavedView().referenceLine);
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  mc = controller();
  ASSERT_TRUE(mc->IsScreenLineSet());
  mc->GetScreenLine(p1, p2);
  EXPECT_EQ(vec2i(10, 300), p1);
  EXPECT_EQ(vec2i(700, 200), p2);
}

TEST_F(MapServiceTest, OnlyTheLastDetachedAreaResetsTheRenderersContext) {
  CMapService* a = Attached();
  CMapService* b = Attached();
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(2, server->GetAttachedViews());
  size_t mark = Mark();
  a->DetachRenderingArea();
  EXPECT_EQ(0, CountSince(mark, "CRenderer::ResetContext"));
  EXPECT_EQ(1, server->GetAttachedViews());
  b->DetachRenderingArea();
  EXPECT_EQ(1, CountSince(mark, "CRenderer::ResetContext"));
  EXPECT_EQ(0, server->GetAttachedViews());
  EXPECT_FALSE(b->HasRenderingContext());
  // A lost context is reset at once and made current by the next start.
  ASSERT_EQ(0, a->AttachRenderingArea(&context, 0));
  mark = Mark();
  a->ResetRenderingArea();
  EXPECT_EQ(1, CountSince(mark, "CRenderer::ResetContext"));
  EXPECT_TRUE(a->IsContextResetPending());
  ASSERT_EQ(0, a->StartRendering(false, nullptr));
  EXPECT_EQ(1, CountSince(mark, "CRenderer::MakeCurrent"));
  EXPECT_FALSE(a->IsContextResetPending());
}

TEST_F(MapServiceTest, TheViewportWantsAnAreaAndASize) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  const int32 rect[4] = {0, 0, 200, 100}, flat[4] = {0, 0, 200, 0};
  EXPECT_EQ(-15, s->SetViewport(rect));
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  EXPECT_EQ(-15, s->SetViewport(flat));
  const size_t mark = Mark();
  EXPECT_EQ(0, s->SetViewport(rect));
  EXPECT_EQ(1, CountSince(mark, "CRenderer::SetViewport 0 0 200 100 200 100"));
  EXPECT_EQ(vec2i(240, 400), scene().GetCursorPosition()) << "the centre of the viewport before";
}

// View operations.
TEST_F(MapServiceTest, WithoutAnAreaTheViewAnswersItsDefaults) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(-1, s->GetZoomLevel());
  EXPECT_EQ(15, s->GetMinimumTiltAngle());
  EXPECT_EQ(90.0, s->GetTiltAngle());
  EXPECT_EQ(0, s->GetRotation());
  EXPECT_EQ(95, s->GetZoomLevelLimit());
  EXPECT_EQ(-17, s->SetRotationAt(vec2i(10, 10), 30, 0));
  tq7ApiImpl::TCoordinates c;
  EXPECT_EQ(-17, s->GetCursorPosition(c));
  EXPECT_EQ(-17, s->ScreenToWorld(c, vec2i(1, 1)));
  EXPECT_TRUE(s->GetViewState64().empty());
  const int32 rect[4] = {0, 0, 10, 10};
  EXPECT_EQ(-17, s->SaveScreenshot(u"x.png", rect, nullptr));
  EXPECT_FALSE(s->IsPositionLocked());
  EXPECT_EQ(4, s->GetViewMode());
  EXPECT_EQ(0, s->SetViewMode(2));
  EXPECT_EQ(2, s->GetViewMode());
}

TEST_F(MapServiceTest, ZoomRotationAndTiltMoveTheServicesCamera) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  s->ZoomToLevel(60, 0);
  ASSERT_EQ(60, s->GetZoomLevel());
  EXPECT_EQ(100, s->ZoomDurationTo(60));
  EXPECT_EQ(170, s->ZoomDurationTo(61));
  EXPECT_EQ(510, s->ZoomDurationTo(63)) << "three levels";
  s->ZoomToLevelAnimated(57, false);
  EXPECT_EQ(57, s->GetZoomLevel());
  for (int32 level : {-1, 96}) {
    s->ZoomToLevel(level, 0);
    EXPECT_EQ(57, s->GetZoomLevel()) << level;
  }
  // -450 degrees turn the map to -90, which the camera keeps as 270.
  EXPECT_EQ(0, s->SetRotationAt(vec2i(240, 400), -450, 0));
  EXPECT_EQ(270, (s->GetRotation() + 360) % 360);
  EXPECT_EQ(-1, s->SetRotationAt(vec2i(480, 400), 20, 0)) << "outside the viewport";
  EXPECT_EQ(-1, s->SetRotationAt(vec2i(-1, 0), 20, 0));
  EXPECT_EQ(270, (s->GetRotation() + 360) % 360);
  s->SetTiltAngle(50.0);
  EXPECT_NEAR(50.0, s->GetTiltAngle(), 0.01);
}

// The application narrows the zoom range: a zoom outside it does nothing,
// a centring or a shown area at a level outside it lands on its nearest end.
TEST_F(MapServiceTest, AViewPlacedOrZoomedKeepsToTheAllowedZoomRange) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->Customization().SetMinZoomLevel(40));
  ASSERT_EQ(0, s->Customization().SetMaxZoomLevel(70));
  const vec2i centre(240, 400);
  const tq7ApiImpl::TCoordinates place(42.5063, 1.5218);
  tq7ApiImpl::TRectangleGeographicArea area;
  area.SetTopLeft(tq7ApiImpl::TCoordinates(42.5100, 1.5150));
  area.SetBottomRight(tq7ApiImpl::TCoordinates(42.5020, 1.5290));
  enum Op { kZoom, kZoomAt, kCentre, kArea };
  const struct {
    Op op;
    int32 level, expected;
  } cases[] = {{kZoom, 60, 60},   {kZoom, 80, 60},   {kZoom, 30, 60},   {kZoomAt, 45, 45}, {kZoomAt, 71, 45},
               {kZoomAt, 39, 45}, {kCentre, 90, 70}, {kCentre, 20, 40}, {kCentre, 55, 55}, {kArea, 95, 70},
               {kArea, 0, 40},    {kArea, 50, 50}};
  for (const auto& c : cases) {
    switch (c.op) {
      case kZoom: s->ZoomToLevel(c.level, 0); break;
      case kZoomAt: s->ZoomToLevelAt(centre, c.level, 0); break;
      case kCentre: s->SetCenter(place, c.level, centre, 0, nullptr); break;
      case kArea: s->ShowArea(area, c.level, centre, 0, nullptr); break;
    }
    EXPECT_EQ(c.expected, s->GetZoomLevel()) << int(c.op) << " " << c.level;
  }
}

TEST_F(MapServiceTest, TheCentringAltitudeFollowsTheLevelOrThePlacesAltitude) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  CMapController& mc = *engine->GetMapController();
  const vec2i off(-5000000, 100000);
  EXPECT_EQ(mc.GetLevelValue(105), s->CentringAltitude(-1, 0, off));
  EXPECT_EQ(250.0f, s->CentringAltitude(-1, 250, off));
  EXPECT_EQ(mc.GetLevelValue(27), s->CentringAltitude(10, 0, off));
  EXPECT_EQ(mc.GetLevelValue(58), s->CentringAltitude(200, 0, off)) << "off every map";
  // Placed at a level, the view reads the level back; an altitude that is
  // not a number counts as 0.
  const vec2i centre(240, 400);
  s->SetCenter(tq7ApiImpl::TCoordinates(42.5063, 1.5218), 70, centre, 0, nullptr);
  EXPECT_EQ(70, s->GetZoomLevel());
  s->SetCenter(tq7ApiImpl::TCoordinates(42.5063, 1.5218, std::nan("")), -1, centre, 0, nullptr);
  EXPECT_NEAR(mc.GetLevelValue(105), mc.GetAltitude(), 1.0);
  // Outside the world: nothing moves.
  const vec3i before = mc.GetCamera().GetPosition();
  s->SetCenter(tq7ApiImpl::TCoordinates(91.0, 1.5), 70, centre, 0, nullptr);
  s->SetCenter(tq7ApiImpl::TCoordinates(42.0, -181.0), 70, centre, 0, nullptr);
  const vec3i after = mc.GetCamera().GetPosition();
  EXPECT_TRUE(before.x == after.x && before.y == after.y && before.z == after.z);
}

TEST_F(MapServiceTest, CentringOnAPlaceUnlocksTheViewFromThePosition) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  s->ShowCurrentPosition(false, nullptr, -1);
  EXPECT_TRUE(s->IsPositionLocked());
  s->SetCenter(tq7ApiImpl::TCoordinates(42.5063, 1.5218), 70, vec2i(240, 400), 0, nullptr);
  EXPECT_FALSE(s->IsPositionLocked());
  s->LockOnCurrentPosition();
  EXPECT_TRUE(s->IsPositionLocked());
  s->UnlockPosition();
  EXPECT_FALSE(s->IsPositionLocked());
}

TEST_F(MapServiceTest, TheViewStateIsSixtyFourBytesOfTextAndIsReadWithinItsSize) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  s->SetCenter(tq7ApiImpl::TCoordinates(42.5, 1.5), 60, vec2i(240, 400), 0, nullptr);
  const tq7std::vector<uint8>& state = s->GetViewState64();
  ASSERT_EQ(64u, state.size());
  const std::string text(reinterpret_cast<const char*>(state.begin()));
  int x = 0, y = 0, z = 0;
  float tilt = 0, heading = 0;
  ASSERT_EQ(5, sscanf(text.c_str(), "%d %d %d %f %f", &x, &y, &z, &tilt, &heading)) << text;
  const vec3i& eye = engine->GetMapController()->GetCamera().GetPosition();
  EXPECT_EQ(eye.x, x);
  EXPECT_EQ(eye.y, y);
  EXPECT_EQ(eye.z, z);
  for (size_t i = text.size(); i < 64; ++i) EXPECT_EQ(0, state[uint32(i)]) << i;
  // Another place, given as bytes with no terminator and digits after them.
  char bytes[80];
  memset(bytes, '7', sizeof bytes);
  const std::string other = "4800000 32000 136000000 1.570796 0.000000";
  memcpy(bytes, other.data(), other.size());
  ASSERT_EQ(0, s->SetViewState(reinterpret_cast<const uint8*>(bytes), uint32(other.size())));
  EXPECT_EQ(4800000, engine->GetMapController()->GetCamera().GetPosition().x);
  EXPECT_EQ(136000000, engine->GetMapController()->GetCamera().GetPosition().z);
}

TEST_F(MapServiceTest, AKineticDragFlingsOnlyWithinAHundredMillisecondsOfItsLastMove) {
  wayline_test::FakeClock::InstallForStopwatches();
  for (uint64 wait : {99u, 100u}) {
    CMapService* s = Attached();
    ASSERT_NE(nullptr, s);
    ProgressRecorder listener;
    s->BeginDrag(true);
    EXPECT_TRUE(scene().IsDragging());
    s->DragBy(30, 0);
    wayline_test::FakeClock::Advance(wait);
    s->EndDrag(&listener);
    EXPECT_FALSE(scene().IsDragging());
    EXPECT_EQ(wait == 99, s->IsMapAnimationRunning()) << wait;
    Tick();
    // The fling cut short completes its listener with -3.
    s->StopMapAnimation();
    Tick();
    std::vector<std::string> ends;
    for (const std::string& line : listener.Lines())
      if (line.rfind("NotifyProgress", 0) != 0) ends.push_back(line);
    const std::vector<std::string> expected =
        wait == 99 ? std::vector<std::string>{"NotifyStart 1", "NotifyComplete -3"} : std::vector<std::string>{};
    EXPECT_EQ(expected, ends) << wait;
    s->Release();
  }
  wayline_test::FakeClock::RemoveAll();
}

// What a listener heard of a view change, without its progress steps.
std::vector<std::string> StartsAndEnds(const ProgressRecorder& listener) {
  std::vector<std::string> out;
  for (const std::string& line : listener.Lines())
    if (line.rfind("NotifyProgress", 0) != 0) out.push_back(line);
  return out;
}

// An animated move reports its end once, when the camera has arrived: the
// flights after they land, the fits of an area at once; a move cut short by
// the next one reports -3 and the next one its own end.
TEST_F(MapServiceTest, AnAnimatedMoveReportsItsEndOnceWhenTheCameraArrives) {
  wayline_test::FakeClock::InstallForStopwatches();
  MapServiceRecorder views;
  CMapService* s = ShowingAndorra(views);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  const tq7ApiImpl::TCoordinates target(42.545, 1.59);
  const tq7ApiImpl::TRectangleGeographicArea area(42.56, 1.50, 42.50, 1.58);
  tq7Api::TScreenRect rect;
  rect.x = 40, rect.y = 100, rect.width = 400, rect.height = 500;
  struct Case {
    const char* name;
    std::function<void(tq7Api::IProgressListener*)> move;
    bool flies;
  };
  const Case cases[] = {
      {"centre", [&](tq7Api::IProgressListener* l) { s->SetCenter(target, 70, vec2i(240, 400), 1, l); }, true},
      {"area at a level", [&](tq7Api::IProgressListener* l) { s->ShowArea(area, 60, vec2i(240, 400), 1, l); }, true},
      {"area fitted", [&](tq7Api::IProgressListener* l) { s->ShowArea(area, -1, vec2i(240, 400), 1, l); }, false},
      {"area fitted in a rectangle", [&](tq7Api::IProgressListener* l) { s->ShowAreaInRect(area, -1, rect, 1, l); },
       false},
  };
  for (const Case& c : cases) {
    // Each move starts away from where it goes.
    s->SetCenter(tq7ApiImpl::TCoordinates(42.47, 1.45), 40, vec2i(240, 400), 0, nullptr);
    ProgressRecorder listener;
    c.move(&listener);
    EXPECT_EQ(c.flies, s->IsMapAnimationRunning()) << c.name;
    Ticks(3, 20);
    if (c.flies) {
      ASSERT_TRUE(s->IsMapAnimationRunning()) << c.name;
      EXPECT_EQ(std::vector<std::string>{"NotifyStart 1"}, StartsAndEnds(listener)) << c.name << ": still flying";
    }
    for (int i = 0; i < 500 && s->IsMapAnimationRunning(); ++i) Tick(20);
    ASSERT_FALSE(s->IsMapAnimationRunning()) << c.name;
    Ticks(5, 20);
    EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete 0"}), StartsAndEnds(listener)) << c.name;
    EXPECT_EQ(nullptr, s->GetProgressListener()) << c.name;
  }
  // The camera did arrive: the place lies under the anchor.
  s->SetCenter(target, 70, vec2i(240, 400), 1, nullptr);
  for (int i = 0; i < 500 && s->IsMapAnimationRunning(); ++i) Tick(20);
  vec2i at;
  ASSERT_EQ(0, s->GetScreenPosition(at, target));
  EXPECT_NEAR(240, at.x, 2);
  EXPECT_NEAR(400, at.y, 2);

  ProgressRecorder cut, next;
  s->SetCenter(tq7ApiImpl::TCoordinates(42.47, 1.45), 70, vec2i(240, 400), 1, &cut);
  Ticks(3, 20);
  ASSERT_TRUE(s->IsMapAnimationRunning());
  s->SetCenter(target, 70, vec2i(240, 400), 1, &next);
  for (int i = 0; i < 500 && s->IsMapAnimationRunning(); ++i) Tick(20);
  Ticks(5, 20);
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete -3"}), StartsAndEnds(cut));
  EXPECT_EQ((std::vector<std::string>{"NotifyStart 1", "NotifyComplete 0"}), StartsAndEnds(next));
  wayline_test::FakeClock::RemoveAll();
}

// What was posted to a listener that is forgotten, replaced or let go of
// before the next tick never reaches it; the listener of the next move
// hears its own reports as before.
TEST_F(MapServiceTest, APostedReportReachesOnlyAListenerStillWaitingForItsMove) {
  wayline_test::FakeClock::InstallForStopwatches();
  MapServiceRecorder views;
  CMapService* s = ShowingAndorra(views);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  const tq7ApiImpl::TCoordinates target(42.545, 1.59);
  const tq7ApiImpl::TRectangleGeographicArea area(42.56, 1.50, 42.50, 1.58);
  auto fit = [&](tq7Api::IProgressListener* l) { s->ShowArea(area, -1, vec2i(240, 400), 1, l); };
  auto fly = [&](tq7Api::IProgressListener* l) { s->SetCenter(target, 70, vec2i(240, 400), 1, l); };
  struct Case {
    const char* name;
    std::function<void(tq7Api::IProgressListener*)> move;
    // What happens to the listener right after the move was asked for.
    std::function<void(ProgressRecorder& l, ProgressRecorder& other)> then;
    std::vector<std::string> heard, otherHeard;
  };
  const Case cases[] = {
      {"a fit ended at once, its listener let go of", fit,
       [&](ProgressRecorder& l, ProgressRecorder&) { s->ForgetProgressListener(&l); }, {}, {}},
      {"a flight, its listener let go of before the start runs", fly,
       [&](ProgressRecorder& l, ProgressRecorder&) { s->ForgetProgressListener(&l); }, {}, {}},
      {"a flight, its listener forgotten before the start runs", fly,
       [&](ProgressRecorder&, ProgressRecorder&) { s->SetProgressListener(nullptr); }, {}, {}},
      {"a flight, its listener replaced before the start runs", fly,
       [&](ProgressRecorder&, ProgressRecorder& other) { s->SetProgressListener(&other); }, {}, {"NotifyComplete 0"}},
      {"a flight, another listener let go of", fly,
       [&](ProgressRecorder&, ProgressRecorder& other) { s->ForgetProgressListener(&other); },
       {"NotifyStart 1", "NotifyComplete 0"}, {}},
  };
  for (const Case& c : cases) {
    s->SetCenter(tq7ApiImpl::TCoordinates(42.47, 1.45), 40, vec2i(240, 400), 0, nullptr);
    ProgressRecorder listener, other;
    c.move(&listener);
    c.then(listener, other);
    for (int i = 0; i < 500 && s->IsMapAnimationRunning(); ++i) Tick(20);
    ASSERT_FALSE(s->IsMapAnimationRunning()) << c.name;
    Ticks(5, 20);
    EXPECT_EQ(c.heard, StartsAndEnds(listener)) << c.name;
    EXPECT_EQ(c.otherHeard, StartsAndEnds(other)) << c.name;
    EXPECT_EQ(nullptr, s->GetProgressListener()) << c.name;
  }
  // A listener deleted by its owner once it has let go of it, while the end
  // of its move is still on its way.
  bool heard = false;
  ProgressRecorder* doomed = new ProgressRecorder;
  doomed->onComplete = [&heard](int32) { heard = true; };
  fit(doomed);
  s->ForgetProgressListener(doomed);
  delete doomed;
  Ticks(5, 20);
  EXPECT_FALSE(heard);
  wayline_test::FakeClock::RemoveAll();
}

// The alarms a caller shows over the view: without an area nothing is kept;
// a point is kept as given, a rectangle is turned with the screen; only a
// database icon is kept.
TEST_F(MapServiceTest, ScreenAlarmsAreKeptInTheRenderersOrientationWithTheirIconAndText) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  const tq7ApiImpl::TStringImpl text("Radar");
  const tq7Api::IconImpl dbIcon(24089);
  const wchar path[] = u"/sdcard/alarm.png";
  const tq7Api::IconFileImpl fileIcon(path, 17);
  tq7Api::TScreenRect rect;
  rect.x = 10;
  rect.y = 20;
  rect.width = 100;
  rect.height = 50;
  EXPECT_EQ(-17, s->ShowVisualAlarm(vec2i(5, 6), &dbIcon, text, 7));
  EXPECT_EQ(-17, s->ShowVisualAlarmInRect(rect, &dbIcon, text, 7));
  EXPECT_EQ(-17, s->ShowSpeedAlarm(rect, 50, 0));
  EXPECT_EQ(-17, s->ShowSpeedAlarmInRect(rect, 50, 0));
  EXPECT_FALSE(s->GetVisualAlarm().visible);
  EXPECT_FALSE(s->GetSpeedAlarm().shown);

  // A quarter turn: the caller's (x, y) is the renderer's (y, H - x) over 800 x 480.
  s->m_nScreenOrientation = 1;
  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  ASSERT_EQ(0, s->ShowVisualAlarm(vec2i(5, 6), &dbIcon, text, 7));
  const CMapService::TVisualAlarm& v = s->GetVisualAlarm();
  EXPECT_EQ(std::vector<int32>({5, 6, 20, 20}), std::vector<int32>({v.x, v.y, v.width, v.height}));
  EXPECT_EQ(24089u, v.icon);
  EXPECT_EQ(u"Radar", std::u16string(v.text.GetString()));
  EXPECT_EQ(7, v.value);
  EXPECT_TRUE(v.visible);

  int32 device[4];
  s->ToDeviceRect(rect, device);
  EXPECT_EQ(std::vector<int32>({20, 470, 50, -100}), std::vector<int32>(device, device + 4));
  ASSERT_EQ(0, s->ShowVisualAlarmInRect(rect, &fileIcon, tq7ApiImpl::TStringImpl(""), -1));
  EXPECT_EQ(std::vector<int32>(device, device + 4), std::vector<int32>({v.x, v.y, v.width, v.height}));
  EXPECT_EQ(CMapService::kNoAlarmIcon, v.icon) << "not a database icon";
  EXPECT_EQ(0u, v.text.GetLength());
  EXPECT_EQ(-1, v.value);
  ASSERT_EQ(0, s->ShowVisualAlarm(vec2i(1, 1), &dbIcon, text, 0));
  ASSERT_EQ(0, s->ShowVisualAlarm(vec2i(1, 1), nullptr, text, 0));
  EXPECT_EQ(CMapService::kNoAlarmIcon, v.icon);
  s->HideVisualAlarm();
  EXPECT_FALSE(v.visible);

  // The speed sign: the speed as text; the plain form keeps the sign's
  // last place and ignores its rectangle.
  const CMapService::TSpeedAlarm& a = s->GetSpeedAlarm();
  ASSERT_EQ(0, s->ShowSpeedAlarmInRect(rect, 130, int32(0xFF3030E0u)));
  EXPECT_EQ(std::vector<int32>(device, device + 4), std::vector<int32>({a.x, a.y, a.width, a.height}));
  EXPECT_EQ(u"130", std::u16string(a.text.GetString()));
  EXPECT_EQ(0xFF3030E0u, a.color);
  EXPECT_TRUE(a.shown);
  s->HideSpeedAlarm();
  EXPECT_FALSE(a.shown);
  tq7Api::TScreenRect elsewhere;
  elsewhere.x = 300;
  ASSERT_EQ(0, s->ShowSpeedAlarm(elsewhere, -5, 0x10));
  EXPECT_EQ(std::vector<int32>(device, device + 4), std::vector<int32>({a.x, a.y, a.width, a.height}));
  EXPECT_EQ(u"-5", std::u16string(a.text.GetString()));
  EXPECT_EQ(0x10u, a.color);
  EXPECT_TRUE(a.shown);
}

// A rendering service asks the engine for a redraw: 2 for a visual alarm
// shown (from a point only while the view stands still), 3 for hiding and
// for the speed sign; a service that does not render asks nothing.
TEST_F(MapServiceTest, ScreenAlarmsAskTheEngineForARedrawOfTheirUrgency) {
  CMapService* s = Attached();
  ASSERT_NE(nullptr, s);
  const tq7ApiImpl::TStringImpl text("!");
  const tq7Api::TScreenRect rect;
  struct Case {
    const char* what;
    std::function<void()> call;
    int32 level;
  };
  const std::vector<Case> cases = {
      {"point", [&] { s->ShowVisualAlarm(vec2i(1, 2), nullptr, text, 0); }, 2},
      {"rectangle", [&] { s->ShowVisualAlarmInRect(rect, nullptr, text, 0); }, 2},
      {"hide", [&] { s->HideVisualAlarm(); }, 3},
      {"speed", [&] { s->ShowSpeedAlarm(rect, 30, 0); }, 3},
      {"speed in a rectangle", [&] { s->ShowSpeedAlarmInRect(rect, 30, 0); }, 3},
      {"hide speed", [&] { s->HideSpeedAlarm(); }, 3},
  };
  for (const Case& c : cases) {
    engine->SetRedrawLevel(0);
    c.call();
    EXPECT_EQ(0, engine->GetRedrawLevel()) << c.what << " while not rendering";
  }
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  for (const Case& c : cases) {
    engine->SetRedrawLevel(0);
    c.call();
    EXPECT_EQ(c.level, engine->GetRedrawLevel()) << c.what;
  }
  // While the view is dragged, only the rectangle form asks.
  s->BeginDrag(false);
  ASSERT_TRUE(scene().IsDragging());
  engine->SetRedrawLevel(0);
  s->ShowVisualAlarm(vec2i(1, 2), nullptr, text, 0);
  EXPECT_EQ(0, engine->GetRedrawLevel());
  s->ShowVisualAlarmInRect(rect, nullptr, text, 0);
  EXPECT_EQ(2, engine->GetRedrawLevel());
  s->EndDrag(nullptr);
}

// The view's info tool seen through the service: the selected landmark,
// the picked landmarks in their order and the highlights; nothing without
// an area.
TEST_F(MapServiceTest, TheInfoToolsSelectionPicksAndHighlightsAreTheAttachedViews) {
  CMapService* s = Make();
  ASSERT_NE(nullptr, s);
  auto named = [](const char16_t* name) {
    CJSRLandmark l;
    l.SetName(name);
    l.SetPosition(42.5063, 1.5218);
    return l;
  };
  const CJSRLandmark church = named(u"Sant Esteve"), bridge = named(u"Pont de la Margineda");
  tq7ApiImpl::CLandmarkListImpl out;
  out.Add(named(u"kept"));
  s->SetSelectedLandmark(&church);
  EXPECT_FALSE(s->HasSelectedLandmark());
  EXPECT_EQ(-17, s->GetPickedLandmarks(out));
  EXPECT_EQ(1, out.Count());
  s->ClearHighlights();

  ASSERT_EQ(0, s->AttachRenderingArea(&context, 0));
  CInfoToolMgr* tool = s->GetViewState().infoTool;
  ASSERT_NE(nullptr, tool);
  s->SetSelectedLandmark(&church);
  EXPECT_TRUE(s->HasSelectedLandmark());
  EXPECT_TRUE(tool->HasSelectedLandmark());
  s->ClearSelectedLandmark();
  EXPECT_FALSE(s->HasSelectedLandmark());

  ASSERT_TRUE(tool->AddLandmark(bridge));
  ASSERT_TRUE(tool->AddLandmark(church));
  ASSERT_EQ(0, s->GetPickedLandmarks(out));
  ASSERT_EQ(2, out.Count());
  EXPECT_EQ(0, out.GetAt(0)->GetName().Compare("Pont de la Margineda"));
  EXPECT_EQ(0, out.GetAt(1)->GetName().Compare("Sant Esteve"));

  // Highlights come from the store the view picks from.
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> shown;
  for (CJSRLandmark l : {church, bridge}) {
    l.SetStoreId(tool->Host().GetPickedStoreId());
    shown.Add(l);
  }
  tool->SetHighlightedLandmarks(shown, 1);
  ASSERT_EQ(2u, tool->Highlights().size());
  // Through the interface the instruction layer holds.
  static_cast<tq7Api::IMapService*>(s)->ClearHighlights();
  for (const CInfoToolMgr::THighlightRecord& r : tool->Highlights()) EXPECT_EQ(1, r.m_bRemove);
}

TEST_F(MapServiceTest, StoredSatelliteSquaresAreToldToTheServicesShowingTheirArea) {
  MapServiceRecorder listener;
  CMapService* s = nullptr;
  CSatelliteData* imagery = ImageryOverAndorra(listener, s);
  ASSERT_NE(nullptr, imagery);
  ASSERT_TRUE(imagery->Cache().IsOpen());
  const uint64 key = sat_test::Key(100 * 32 + 3, 7 * 32 + 4, 18);
  ASSERT_GE(sat_test::StoreSquare(imagery->Cache(), key, sat_test::Bytes(300, 7)), 0);
  const size_t before = listener.Count("OnMapDataStatus");
  // the engine's thread applies the stored square: the services hear of its area
  imagery->Cache().ProcessCompleted();
  EXPECT_EQ(before + 1, listener.Count("OnMapDataStatus"));
  EXPECT_EQ("OnMapDataStatus 0", listener.Lines().back());
  // a cancelled square changes no area
  imagery->Cache().CancelSquare(key, 0);
  imagery->Cache().ProcessCompleted();
  EXPECT_EQ(before + 1, listener.Count("OnMapDataStatus"));
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// The imagery of a tilted view follows the engine's camera: its squares are
// listed, those past the view's level lines coarser and marked far; looking
// straight down there is nothing to coarsen.
TEST_F(MapServiceTest, TheImageryOfATiltedViewFollowsTheCamerasZoomAndHorizon) {
  MapServiceRecorder listener;
  CMapService* s = nullptr;
  CSatelliteData* imagery = ImageryOverAndorra(listener, s);
  ASSERT_NE(nullptr, imagery);
  CMapController& mc = *engine->GetMapController();
  struct Case {
    const char* name;
    int32 zoom;
    double tilt;
    bool listed;
    bool far;
  } cases[] = {
      {"tilted near the ground", 70, 20.0, true, true},
      {"straight down", 70, 90.0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMapServiceScope scope(s);
    s->ZoomToLevel(c.zoom, 0);
    s->SetTiltAngle(c.tilt);
    mc.UpdateView(false);
    ASSERT_EQ(c.tilt == 90.0, mc.IsFlatView());
    imagery->ReleaseHeldSquares();
    ASSERT_TRUE(imagery->UpdateLevel());
    const int32 level = imagery->GetLevel();
    recti view;
    mc.GetVisibleRect(view, false);
    bool ready = false;
    ASSERT_TRUE(imagery->UpdateSquares(view, ready));
    EXPECT_EQ(c.listed, !imagery->Squares().empty());
    size_t far = 0;
    for (const TSquare& q : imagery->Squares()) {
      if (!(q.nFlags & TSquare::kFar)) continue;
      ++far;
      EXPECT_LT(int32(CSatQTreeZones::LevelOf(q.nKey)), level) << "a far square is a coarser one";
    }
    EXPECT_EQ(c.far, far > 0) << far;
  }
  imagery->ReleaseHeldSquares();
}

}  // namespace
}  // namespace jsr_test
