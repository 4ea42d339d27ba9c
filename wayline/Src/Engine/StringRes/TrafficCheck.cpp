/*
 * Looks up the routing engine, map and traffic manager of one route instance through the scene and
 * runs the navigation service's traffic check with them. While the position is not yet on a path
 * link of that route, the function posts itself again with the same arguments, so the check
 * happens once the wait is over.
 */
#include "Engine/StringRes/TrafficCheck.h"

#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/JSR293/JSRClient.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/ApiImpl/PositionService.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Timers.h"
#include "Platform/stl_bind.h"

namespace {

const uint32 kRetryMs = 500;

// Guidance runs on this route and its position is not yet matched to one
// of the route's path links (a negative index compares large).
bool MustWait(CNavigationSys& nav, uint32 routeInstance, CRoutingEngine* engine) {
  if (nav.IsNavPaused() != 1 || nav.GetRouteIndex() != routeInstance) return false;
  // With 40 links, states 0 to 39 let the check run, while 40 or -1 (4294967295 as uint32) make it
  // wait. With 0 links every state waits.
  return uint32(nav.GetNavState()) >= PathLinkCount(engine);
}

}  // namespace

void CheckTrafficWhenRouteReady(uint32 routeInstance, bool flag) {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CNavigationService* service = scene ? scene->GetNavigationService() : nullptr;
  const CRouteInstanceTable* routes = service ? service->GetRouteInstances() : nullptr;
  CRoutingEngine* engine = routes ? routes->GetRouteRoutingEngine(routeInstance) : nullptr;
  // Any missing link in this chain of look-ups ends the request quietly, including a retry already
  // under way.
  if (!engine) return;
  CQTMapMgr* map = scene->GetMultiMapMgr().GetMap(routes->GetRouteMapId(routeInstance));
  CTrafficManager* traffic = map ? map->GetTrafficManager() : nullptr;
  if (!traffic) return;
  if (MustWait(scene->GetNavigationSys(), routeInstance, engine)) {
    // Only the instance number and the flag are bound, never a pointer, so the next try looks
    // everything up again.
    tq7PEmulTimer::CallLater(kRetryMs, tq7std::bind(&CheckTrafficWhenRouteReady, routeInstance, flag));
    return;
  }
  traffic->ClearRoutingData();
  service->CheckTrafficOnAllRoutes(traffic, flag);
  traffic->ClearRoutingData();
}
