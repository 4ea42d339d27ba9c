// Waypoint labels: a flag icon at the start, each via point and the
// destination of every shown route, with the waypoint's name beside it on
// the side that faces the middle of the route.
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"

namespace {
// The (y, x) key of a position: y compared signed, then x unsigned.
uint64 PositionKey(const vec2i& p) { return uint64(uint32(p.y) ^ 0x80000000u) << 32 | uint32(p.x); }
bool Contains(const tq7std::vector<uint64>& set, uint64 key) {
  for (uint32 i = 0; i < set.size(); ++i)
    if (set[i] == key) return true;
  return false;
}
void Insert(tq7std::vector<uint64>& set, uint64 key) {
  if (!Contains(set, key)) set.push_back(key);
}
int32 Abs(int32 v) { return v < 0 ? -v : v; }
}  // namespace

void CLabelMgr::CollectWaypointLabels() {
  ILabelSource* src = Source();
  if (!src || !src->HasNavigationService()) return;
  // Shared by the routes of this pass: a position that an earlier route has labelled gets no new
  // label from a later one.
  tq7std::vector<uint64> seen;
  tq7std::vector<CRouteDrawingData*> routes;
  src->GetShownRoutes(routes);
  for (CRouteDrawingData* r : routes)
    if (r) AddRouteWaypointLabels(int32(r->GetWaypointCount()), r, seen);
}

void CLabelMgr::AddRouteWaypointLabels(int32 count, CRouteDrawingData* pRoute, tq7std::vector<uint64>& seen) {
  ILabelSource* src = Source();
  if (!src || !pRoute) return;
  const bool navigated = src->GetNavigatedRoute() == pRoute;
  const int32 kind = src->GetRouteKind(pRoute);
  if (kind == 3) return;
  const recti& box = pRoute->GetRouteRect();
  const int32 x1 = box.left < box.right ? box.left : box.right, x2 = box.left < box.right ? box.right : box.left;
  const int32 y1 = box.top < box.bottom ? box.top : box.bottom, y2 = box.top < box.bottom ? box.bottom : box.top;
  const int32 w = Abs(x2 - x1) >> 2, h = Abs(y2 - y1) >> 2;
  for (int32 i = 0; i < count; ++i) {
    if (!pRoute->IsWaypointVisible(uint32(i))) continue;
    vec2i pos;
    if (!pRoute->GetWaypointPos(uint32(i), pos)) continue;
    const uint64 key = PositionKey(pos);
    // A retained waypoint still has its label from an earlier pass. Its position is recorded all
    // the same, or a later route through that point would add a second label.
    if (pRoute->IsRetainedFromPrevFrame(uint32(i))) {
      Insert(seen, key);
      continue;
    }
    if (Contains(seen, key)) continue;
    TWaypointLabel* label = new TWaypointLabel;
    if (!label) return;
    // The outer quarters of the route's box set a single bit, the middle half the full set of its
    // axis. With x from 0 to 400, w is 100: x = 50 gives 2, x = 350 gives 1, x = 200 gives 7. The
    // y codes use separate bits, so the centre gives 7 | 24 = 31.
    const uint8 across = pos.x < x1 + w ? 2 : pos.x > x2 - w ? 1 : 7;
    const uint8 down = pos.y < y1 + h ? 8 : pos.y > y2 - h ? 16 : 24;
    label->m_nHint = uint8(across | down);
    const wchar* name = nullptr;
    if (pRoute->GetWaypointName(uint32(i), name, false) && name) label->m_name.Assign(name);
    label->m_pText = label->m_name.GetString();
    int32 number = -1;
    if (!pRoute->GetWaypointNumber(uint32(i), number) || number == -1) number = i + 1;
    label->m_nNumber = number;
    // The start and the destination are ordered after the via points: with count 5, numbers 1 to 5
    // become 5, 2, 3, 4 and 6.
    label->m_nOrder = uint16(number == 1 ? count : number == count ? count + 1 : number);
    // Only kinds 1 and 2 may bring their own icon, and 0 counts as none. Otherwise the position
    // decides; on the navigated route the first of several waypoints gets 6035, like a via point.
    int32 icon = 0;
    if ((kind == 1 || kind == 2) && pRoute->GetWaypointIcon(uint32(i), icon) && icon != 0)
      label->m_nIconId = icon;
    else
      label->m_nIconId = i == 0 && !navigated ? 6036 : i == count - 1 ? 6034 : 6035;
    label->m_WorldPos = vec2i(pos.x * 32, pos.y * 32);
    label->m_nIndex = uint16(i);
    label->m_pRouteData = pRoute;
    // When the list cannot grow, the label is deleted and the waypoint stays unmarked, so a later
    // pass can try again.
    if (!m_labels.push_back(label)) {
      delete label;
      return;
    }
    Insert(seen, key);
    pRoute->MarkRetainedFromPrevFrame(uint32(i));
  }
}

// A null pRoute removes the waypoint labels of every route, and a null pList stands for the
// manager's own list.
void CLabelMgr::RemoveWaypointLabels(CRouteDrawingData* pRoute, tq7std::vector<TLabelItemBase*>* pList) {
  tq7std::vector<TLabelItemBase*>& list = pList ? *pList : m_labels;
  ILabelSource* src = Source();
  for (uint32 i = 0; i < list.size();) {
    TWaypointLabel* w = list[i]->m_nLayer == kLayerWAYP ? dynamic_cast<TWaypointLabel*>(list[i]) : nullptr;
    if (!w || (pRoute && w->m_pRouteData != pRoute)) {
      ++i;
      continue;
    }
    w->ClearCollectedMark();
    // The label holds a bare pointer to its route, so a source is first asked whether it still has
    // that route. Without the unmarking, the next collection would take the waypoint as labelled
    // and skip it.
    if (w->m_pRouteData && (!src || src->HoldsRoute(w->m_pRouteData)))
      w->m_pRouteData->UnmarkRetainedFromPrevFrame(w->m_nIndex);
    delete w;
    list.erase(list.begin() + i);
  }
}

void CLabelMgr::RefreshWaypointNames(tq7std::vector<TLabelItemBase*>* pList, CRouteDrawingData* pRoute) {
  tq7std::vector<TLabelItemBase*>& list = pList ? *pList : m_labels;
  for (TLabelItemBase* l : list) {
    TWaypointLabel* w = l->m_nLayer == kLayerWAYP ? dynamic_cast<TWaypointLabel*>(l) : nullptr;
    if (!w || w->m_pRouteData != pRoute || !pRoute) continue;
    // The route may have fewer waypoints now than when the label was made.
    if (w->m_nIndex >= pRoute->GetWaypointCount()) continue;
    const wchar* name = nullptr;
    if (pRoute->GetWaypointName(w->m_nIndex, name, true) && name) w->m_name.Assign(name);
    // m_pText points into the label's own string and has to be read again after Assign.
    w->m_pText = w->m_name.GetString();
  }
}

bool ILabelKindDrawer::GetWaypoint(CLabelMgr&, TLabelItemBase& item, TPoiDrawStructure& point, TWaypointName& name) {
  TWaypointLabel* w = item.m_nLayer == kLayerWAYP ? dynamic_cast<TWaypointLabel*>(&item) : nullptr;
  if (!w) return false;
  point.m_iconId = w->m_nIconId;
  point.m_badgeNumber = w->m_nNumber;
  if (const CRouteDrawingData* route = w->m_pRouteData) {
    point.m_routeKind = route->GetKind();
    point.m_waypointIconMm = route->GetWaypointIconSize();
  }
  // The caller gets a pointer to the label's own state, valid only while the label lives.
  name.textState = &w->m_nTextState;
  name.textRect = w->m_rcText;
  name.hint = w->m_nTextState == 0 ? w->m_nHint : 0;
  return true;
}
