// One instruction of a public route as the step-by-step view browses it.
#pragma once

#include <ApiString.h>
#include <RouteApi.h>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"

namespace tq7CommonUi {

inline TRouteInstructionItem BrowsedRouteItem(const tq7Api::IRouteInstruction& in) {
  TRouteInstructionItem item;
  const tq7Api::ICoordinates& at = in.GetJunctionPosition();
  item.x = at.GetLongitude();
  item.y = at.GetLatitude();
  item.distance = in.GetDistanceFromStart();
  const uint32 icon = in.GetTurnIcon().GetId();
  item.icon = icon == 0xFFFFFFFFu ? -1 : int32(icon);
  const tq7Api::IString& text = in.GetTurnText();
  if (text.GetLength() > 0) item.text = tq7PWString(text.GetBuffer(), uint32(text.GetLength()));
  const tq7Api::IString& signpost = in.GetSignpostText();
  item.hasSignpost = signpost.GetLength() > 0;
  if (item.hasSignpost) item.signpost[0] = tq7PWString(signpost.GetBuffer(), uint32(signpost.GetLength()));
  item.flags[0] = in.ContainsFerry();
  item.flags[1] = in.ContainsFlaggedLinks();
  return item;
}

// Every instruction of a route, segment after segment, as one browsed
// segment; false when the route gives no segments.
inline bool BrowseRoute(const tq7ApiImpl::CRouteImpl& route, TBrowsedRoute& out) {
  out.segments.assign(1, std::vector<TRouteInstructionItem>());
  tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> segments;
  if (route.GetSegments(segments) != 1) return false;
  for (int32 s = 0; s < segments.Count(); ++s) {
    tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> part;
    if (segments.GetAt(s)->GetInstructions(part) != 1) continue;
    for (int32 i = 0; i < part.Count(); ++i) out.segments[0].push_back(BrowsedRouteItem(*part.GetAt(i)));
  }
  return true;
}

}  // namespace tq7CommonUi
