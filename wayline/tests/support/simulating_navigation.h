// Navigation controls of the common UI while the navigation service
// simulates a guided route.
#pragma once
#include "Engine/ApiImpl/Routes.h"
#include "support/nav_instructions_doubles.h"

namespace wayline_test {

// The navigation control's answers while the navigation service simulates
// the route (the test starts the simulation on the service itself).
class SimulatingNavigation : public IdleNavigation {
 public:
  bool IsSimulating(bool) override { return true; }
  bool IsNavigating(bool) override { return false; }
  int32 IsGuidanceRunning(bool) override { return 1; }
  // 0 a vehicle route, 2 a pedestrian one.
  void GetTransportType(int32* out) override {
    if (out) *out = transport;
  }
  int32 GetOfferedBetterRouteSaving() override { return betterRouteSaving; }
  // The routes of the request as the control keeps them (when a test hands
  // them over): each route's totals (the written map carries no traffic, so
  // no delay), its id, the active one (-1 none).
  int32 GetRouteCount() override { return list ? int32(list->GetCount()) : 0; }
  void GetRouteValues(int32 index, int32& seconds, int32& metres, int32& delay) override {
    seconds = metres = delay = 0;
    if (const tq7ApiImpl::CRouteImpl* r = RouteAt(index)) seconds = r->GetDuration(), metres = r->GetLength();
  }
  int32 GetRouteId(int32 index) override {
    const tq7ApiImpl::CRouteImpl* r = RouteAt(index);
    return r ? int32(r->GetRouteId()) : -1;
  }
  int32 GetCurrentRouteIndex() override { return RouteAt(active) ? active : -1; }
  int32 GetRouteTotals(int32* length, int32* time, int32* delay, const tq7Api::IRoute* route) override {
    const tq7ApiImpl::CRouteImpl* r = route ? dynamic_cast<const tq7ApiImpl::CRouteImpl*>(route) : RouteAt(active);
    if (!r) return 0;
    if (length) *length = r->GetLength();
    if (time) *time = r->GetDuration();
    if (delay) *delay = 0;
    return 1;
  }
  const tq7ApiImpl::CRouteImpl* RouteAt(int32 index) const {
    return list && index >= 0 && uint32(index) < list->GetCount() ? list->GetRoute(uint32(index)) : nullptr;
  }
  int32 transport = 0;
  int32 betterRouteSaving = 0;  // seconds
  const tq7ApiImpl::CRouteListImpl* list = nullptr;
  int32 active = -1;
};

// The navigation control of a guided route with a traffic delay.
class DelayedNavigation : public SimulatingNavigation {
 public:
  int32 GetRouteTotals(int32* length, int32* time, int32* delay, const tq7Api::IRoute*) override {
    if (length) *length = 6700;
    if (time) *time = 600 + delaySeconds;
    if (delay) *delay = delaySeconds;
    return 1;
  }
  // The guided route, as the navigation control hands it out.
  int32 GetCurrentRoute(tq7Api::IRoute* out) override {
    tq7ApiImpl::CRouteImpl* target = dynamic_cast<tq7ApiImpl::CRouteImpl*>(out);
    if (!route || !target) return 0;
    target->Assign(*route);
    return 1;
  }
  bool HasGpsFix() override { return fix; }
  int32 delaySeconds = 300;
  const tq7ApiImpl::CRouteImpl* route = nullptr;
  bool fix = false;
};

}  // namespace wayline_test
