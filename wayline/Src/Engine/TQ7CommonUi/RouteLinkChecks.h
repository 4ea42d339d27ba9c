// Questions about the links a calculated route runs along, asked by the
// navigation control and the route description strip.
#pragma once

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace tq7CommonUi {

// Whether a path link of the route answers test; false without the route
// or its calculation.
template <typename Test>
bool AnyRoutePathLink(const tq7ApiImpl::CRouteImpl* route, Test test) {
  CNavigationService* service = route ? route->GetNavService() : nullptr;
  CRoutingEngine* engine = service ? service->GetRouteInstanceData(route->GetRouteId()) : nullptr;
  if (!engine) return false;
  const CPathLinkArray& links = engine->GetPathLinkArray();
  for (uint32 i = 0; i < uint32(links.size()); ++i)
    if (test(links[i])) return true;
  return false;
}

// The route runs along a road of class 9 or 10.
inline bool RoutePassesRoadClass9Or10(const tq7ApiImpl::CRouteImpl* route) {
  return AnyRoutePathLink(route, [](const TLinkPathData& l) {
    const int32 roadClass = l.m_nLinkType & 0x0F;
    return roadClass == 9 || roadClass == 10;
  });
}

// The route runs along a link flagged 0x10.
inline bool RouteHasLinkFlagged10(const tq7ApiImpl::CRouteImpl* route) {
  return AnyRoutePathLink(route, [](const TLinkPathData& l) { return (l.m_nLinkFlags & 0x0010) != 0; });
}

}  // namespace tq7CommonUi
