// Routes of the navigation service over the written test town (the map an
// engine test's view shows): an instance bound to the town's map with
// waypoints on its streets, calculated on its routing worker and shown by a
// map service.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Periphery/RouteInstances.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/inc/Routing/PRWaypoints.h"
#include "support/service_host.h"

namespace engine_test {

// The town's streets run west-east at y = kTownY0 + kTownStep * i, its
// avenues south-north at x = kTownX0 + kTownStep * i (i from 0 to 19), in
// map units.
constexpr int32 kTownX0 = 1068000, kTownY0 = 4929600, kTownStep = 90;

// A point of street `street` (0 the southmost) at `east` units from its
// west end.
inline vec2i OnStreet(int32 street, int32 east) { return vec2i(kTownX0 + east, kTownY0 + street * kTownStep); }

// A new route instance of the navigation service on the town's map (open
// in the scene) with waypoints at the points, in order; its id through id.
inline void PlanTownRoute(CNavigationService& nav, CSceneMgr& scene, uint32 mapId, std::initializer_list<vec2i> points,
                          tq7Api::IProgressListener* listener, uint32& id) {
  CQTMapMgr* map = scene.GetMultiMapMgr().GetMap(mapId);
  ASSERT_NE(nullptr, map) << "the town is not open";
  id = nav.NewRouteInstance(listener);
  TRouteInstance* r = nav.GetRouteInstances()->Get(id);
  ASSERT_NE(nullptr, r);
  r->mapId = int32(mapId);
  CRoutingEngine* engine = r->routingEngine;
  ASSERT_TRUE(engine->Init(map, nullptr, mapId, nullptr, nullptr));
  engine->SetRouteType(1, 0);
  ASSERT_TRUE(C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 2000000, false));
  int32 index = 0;
  for (const vec2i& p : points) {
    CBaseWaypoint w;
    w.SetPosition(p);
    ASSERT_TRUE(engine->GetWaypoints()->InsertWaypoint(w, index++, true));
  }
}

// An engine-test fixture that calculates and shows town routes.
template <class Base>
class TownRouteHost : public Base {
 protected:
  // A route over the town through points, calculated (completion 0); its
  // id through id.
  void CalculateTownRoute(uint32 mapId, std::initializer_list<vec2i> points, uint32& id) {
    CNavigationService* nav = this->scene().GetNavigationService();
    ASSERT_NE(nullptr, nav);
    wayline_test::ProgressRecorder progress;
    ASSERT_NO_FATAL_FAILURE(PlanTownRoute(*nav, this->scene(), mapId, points, &progress, id));
    ASSERT_EQ(0, nav->RouteCalculation(id, 0, 1, false, false));
    ASSERT_TRUE(this->TickUntil([&] { return progress.Count("NotifyComplete") > 0; }));
    ASSERT_EQ(0, progress.Calls().back().a) << "the route's calculation";
    // the recorder goes with this call
    nav->GetRouteInstances()->Get(id)->progressListener = nullptr;
  }
  // The route shown by the map service (its drawing made and bound to it);
  // the service shows the route's map (installed for it when the scene's
  // list lacks it).
  void ShowTownRoute(CMapService& service, uint32 id) {
    CNavigationService* nav = this->scene().GetNavigationService();
    const uint32 mapId = uint32(nav->GetRouteInstances()->Get(id)->mapId);
    CInstalledMapsList* installed = this->scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    if (installed->FindMapIndex(mapId) < 0) {
      auto* e = new CInstalledMapsList::TMapEntry();
      e->mapId = mapId;
      e->version = 1;
      e->onDevice = true;  // the fixture wrote its file
      ASSERT_TRUE(installed->Append(e));
    }
    ASSERT_EQ(1, service.SetMap(mapId));
    const tq7ApiImpl::CRouteImpl route(nav, id);
    ASSERT_EQ(0, service.GetRoutesCollection()->AddRoute(route, 0xFF2060E0, 0xFF102040, 0xFF2060E0, 0, -1, nullptr,
                                                          0, 0, 0));
    ASSERT_NE(nullptr, nav->GetRoute(id)) << "no drawing of the shown route";
  }
};

}  // namespace engine_test
