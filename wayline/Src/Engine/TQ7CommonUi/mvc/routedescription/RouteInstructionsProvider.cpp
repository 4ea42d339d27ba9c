/*
 * Copies the instructions of the current route into one flat list and answers look-ups by index
 * from that copy. Refresh has to run first and again after a route change, since the look-ups
 * never ask the navigation control themselves. Indices run on across segment boundaries, and Check
 * guards each look-up.
 */
#include "Engine/TQ7CommonUi/mvc/routedescription/RouteInstructionsProvider.h"

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"

namespace {
typedef tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> TSegments;
}

void RouteInstructionsProvider::Refresh(tq7Api::CTQ7CommonUiNavigation* navigation) {
  m_instructions.Clear();
  m_hasDescription = false;
  if (!navigation) return;
  tq7ApiImpl::CRouteImpl route;
  if (navigation->GetCurrentRoute(&route) != 1) return;
  // Set before the segments are read: a route whose segments cannot be read has a description with
  // no instructions, so look-ups give -12, not -15.
  m_hasDescription = true;
  TSegments segments;
  if (route.GetSegments(segments) != 1) return;
  for (int32 s = 0; s < segments.Count(); ++s) {
    TInstructions part;
    // A segment that fails is left out and later instructions move up, without a gap in the
    // indices.
    if (segments.GetAt(s)->GetInstructions(part) != 1) continue;
    for (int32 i = 0; i < part.Count(); ++i) m_instructions.Add(*part.GetAt(i));
  }
}

int32 RouteInstructionsProvider::Check(int32 index) const {
  if (!m_hasDescription) return -15;
  return index < 0 || index >= m_instructions.Count() ? -12 : 0;
}

int32 RouteInstructionsProvider::FillTexts(int32 index, tq7Api::IString& simple, tq7Api::IString& detailed) const {
  const int32 r = Check(index);
  if (r != 0) return r;
  const tq7Api::IRouteInstruction& in = *m_instructions.GetAt(index);
  simple.Assign(in.GetTurnText());
  detailed.Assign(in.GetFollowRoadText());
  return 0;
}

int32 RouteInstructionsProvider::FillStreet(int32 index, tq7Api::IString& street, bool& ferry, bool& flagged) const {
  const int32 r = Check(index);
  if (r != 0) return r;
  const tq7Api::IRouteInstruction& in = *m_instructions.GetAt(index);
  street.Assign(in.GetStreetName());
  ferry = in.ContainsFerry();
  flagged = in.ContainsFlaggedLinks();
  return 0;
}

const tq7Api::IRouteInstruction* RouteInstructionsProvider::GetInstruction(int32 index) const {
  return Check(index) == 0 ? m_instructions.GetAt(index) : nullptr;
}

void RouteInstructionsProvider::FillBrowsedRoute(TBrowsedRoute& out) const {
  // The one segment is there even when there are no instructions.
  out.segments.assign(1, std::vector<TRouteInstructionItem>());
  for (int32 i = 0; i < GetCount(); ++i) {
    out.segments[0].push_back(tq7CommonUi::BrowsedRouteItem(*m_instructions.GetAt(i)));
  }
}
