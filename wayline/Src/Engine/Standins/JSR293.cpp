/*
 * Keeps the state of the last published position and passes waypoint changes of known routing
 * engines to the route drawing data.
 */
#include "Engine/Standins/JSR293.h"

#include "Engine/MapRes/RouteDrawingData.h"
#include "Engine/Standins/Position.h"

void CPositionService::Publish(const tq7ApiImpl::TPositionImpl& p, int32 sourceState, bool emulator) {
  ++published;
  lastStatus = p.status;
  lastSourceState = sourceState;
  lastEmulator = emulator;
}

void CNavigationService::UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) {
  if (!engine) return;
  uint32 route = 0;
  // A match with routeEngine wins and keeps route 0; otherwise the first instance holding the
  // engine supplies the id.
  bool known = engine == routeEngine;
  for (const TRouteInstanceData& r : routeInstances)
    if (!known && r.routing == engine) {
      known = true;
      route = r.id;
    }
  if (!known) return;
  if (CRouteDrawingData* data = GetRouteDrawingData(route)) data->UpdateWaypoints(int32(event), waypointLabels);
}
