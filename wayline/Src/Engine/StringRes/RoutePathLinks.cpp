// Kept apart from the scene's headers, which name some road-network types differently.
#include "Engine/StringRes/TrafficCheck.h"
#include "SearchSys/inc/Routing/PRRouting.h"

uint32 PathLinkCount(CRoutingEngine* routing) { return routing ? routing->GetPathLinkArray().size() : 0; }
