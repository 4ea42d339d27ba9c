// The link-labelling Dijkstra search of route calculation: the Trellis
// search and what its helpers see of it.
#pragma once
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
