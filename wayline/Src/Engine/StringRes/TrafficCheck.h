// The navigation service's traffic check of one route instance, run as soon
// as the route can take it and put off by 500 ms for as long as it cannot.
#pragma once
#include "Platform/TQ7Types.h"

// Posted on the engine timer 500 ms after a route computation ends, and for
// the next tick when the roadblocks are cleared; flag is handed on to the
// check unchanged.
void CheckTrafficWhenRouteReady(uint32 routeInstance, bool flag);

class CRoutingEngine;
// The number of path links of a route (0 without one).
uint32 PathLinkCount(CRoutingEngine* routing);
