/*
 * Turns the landmarks of the selected stores into map items, draws, labels and picks them, and
 * offers landmarks to the alarm search. In a display pass Culling clears the seen marks,
 * CollectVisible marks or adds the items in view, PurgeItems deletes the rest, and CollectLabels
 * groups icons that overlap. RenderItem then draws one icon per group, and Pick works from the
 * flags and group ids this leaves on the items. The items are owned through raw pointers in
 * m_items, ordered by landmark id and then store id; between SaveState and LoadState or
 * ReleaseState a view state may hold the same pointers. A store opened here is released by the
 * function that opened it, except in CHeldLandmarkStores, which keeps stores open between calls.
 */
#include "Engine/Landmarks/LandmarkRes.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Platform/Startup/StaticData.h"

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/Landmarks/LandmarkAlerts.h"
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"
#include "Platform/System.h"

// One selected category is enough to pass. A landmark without categories passes too, and so does
// one with a negative id, for which no categories are looked up. A store kind not handled here
// asserts and rejects the landmark.
bool CLandmarkRes::IsCategorySelected(tq7Api::ILandmarkStoresSelection& selection, tq7Api::ILandmarkStore& store,
                                     const CJSRLandmark& landmark) {
  const int32 kind = store.GetKind();
  // Stores without categories: the local-search results and the virtual
  // store.
  if (kind == 11 || kind == CVirtualLandmarkStore::kKind) return true;
  if (kind != 1) {
    Assert(false, u"false", u"Engine/MapResExt/LandmarkData", __LINE__);
    return false;
  }
  std::vector<uint32> internal;
  if (landmark.GetId() >= 0)
    static_cast<CLandmarkStore&>(store).Mapping().CategoriesOf(uint32(landmark.GetId()), internal);
  if (internal.empty()) return true;
  // The mapping yields internal category ids while the selection is asked with external ones,
  // hence the conversion. A result other than 1 counts as not selected.
  for (uint32 c : internal)
    if (selection.IsCategorySelected(store.GetId(), int(CJSRLandmarksCategoriesTable::ToExternal(c))) == 1)
      return true;
  return false;
}

// The tests run in order: category, alarm area, distance. A landmark that passes is copied into
// the entry the search hands out, so the caller's object may be reused right after the call.
void CLandmarkRes::CheckLandmarkAlarm(ILandmarkAlarmSearch& check, tq7Api::ILandmarkStoresSelection& selection,
                                      tq7Api::ILandmarkStore& store, CJSRLandmark& landmark) {
  if (!IsCategoryAlarmed(selection, store, landmark)) return;
  const vec2i p = landmark.GetIntCoordinates();
  if (!check.IsPointInAlarmArea(p)) return;
  // Ahead of the vehicle: along the followed route (off it: none), else
  // the straight distance.
  int32 distance = kNoDistance;
  // A point that is not ahead, or that cannot be placed on the followed route, keeps kNoDistance
  // and still goes through the distance test below.
  if (check.MeasureAlongCompleteRoute()) {
    if (check.IsPointAhead(p) && !check.RouteDistanceTo(p, kRouteTolerance, distance)) distance = kNoDistance;
  } else if (check.IsPointAhead(p)) {
    distance = check.GetDistanceTo(p);
  }
  if (!(double(distance) < check.GetAlarmDistance())) return;
  // The search may refuse the landmark by returning null; then nothing is copied.
  if (CJSRLandmark* entry = check.InsertLandmarkAlarm(distance, 1)) entry->Assign(landmark);
}

void CLandmarkRes::SearchAlarms(ILandmarkAlarmSearch& check) {
  tq7Api::ILandmarkStoreManager& stores = check.GetStoreManager();
  tq7Api::ILandmarkStoresSelection& selection = check.GetAlarmSelection();
  const recti& area = check.GetAlarmRect();
  const int count = selection.GetStoreCount();
  for (int i = 0; i < count; ++i) {
    tq7Api::ILandmarkStore* opened = stores.OpenLandmarkStore(selection.GetStoreId(i));
    if (!opened) continue;
    // The kind is compared before the cast. A store that is neither of the two handled kinds is
    // simply released again at the end of the loop.
    if (CLandmarkStore* store = opened->GetKind() == 1 ? dynamic_cast<CLandmarkStore*>(opened) : nullptr) {
      // The index records carry the landmarks' positions: only those in
      // the area, ahead and near enough are read.
      // They are read nearest first (equal distances in the index's
      // order): the ranked table keeps the nearest and, of equal ones, the
      // last offered, so it ends as it would in the index's order, and most
      // records farther than the table's last are never read.
      std::vector<CJSRLandmark::CLmkForeignTblKey>& hits = m_alarmHits;
      if (store->SearchRecords(area, hits)) {
        // {distance, record}: in that order, equal distances stay in the
        // index's order
        std::vector<std::pair<int32, uint32>>& near = m_alarmNear;
        // The list is a member that outlives the call, so entries of the previous store must go
        // before new ones are added.
        near.clear();
        const double alarmDistance = check.GetAlarmDistance();
        for (uint32 i = 0; i < hits.size(); ++i) {
          // the three tests ask nothing of each other: the cheapest first
          const vec2i p(hits[i].x, hits[i].y);
          const int32 distance = check.GetDistanceTo(p);
          // Written as a negated "less than", so a distance equal to the alarm distance is
          // rejected as well.
          if (!(double(distance) < alarmDistance)) continue;
          if (check.IsPointInAlarmArea(p) && check.IsPointAhead(p)) near.emplace_back(distance, i);
        }
        // Taken nearest first from a heap: the table keeps nothing farther
        // once it keeps nothing at a distance (it changes only by what it
        // keeps), so the rest is never ordered.
        auto farther = [](const std::pair<int32, uint32>& a, const std::pair<int32, uint32>& b) { return b < a; };
        // The reversed comparison makes the standard max-heap yield its smallest pair first. Pairs
        // compare by distance, then by record index: {50,3}, {20,7}, {20,2} come out as {20,2},
        // {20,7}, {50,3}.
        std::make_heap(near.begin(), near.end(), farther);
        for (auto end = near.end(); end != near.begin(); --end) {
          std::pop_heap(near.begin(), end, farther);
          // pop_heap has moved the nearest pair to the last place of the current range, so it is
          // read at end - 1 before the loop shortens the range.
          const std::pair<int32, uint32> n = *(end - 1);
          if (!check.WouldKeepAlarm(n.first, 1)) break;
          const CJSRLandmark::CLmkForeignTblKey& h = hits[n.second];
          // The pointer lasts until the next operation on the items table. It is used up within
          // this round, as CheckLandmarkAlarm copies what it keeps.
          CJSRLandmark* l = store->Items().Get(h.id);
          if (!l) {
            Assert(false, u"false", u"Engine/JSR293/Landmarks/LandmarksEnumeratorCommon", __LINE__);
            continue;
          }
          l->SetStoreId(store->GetId());
          CheckLandmarkAlarm(check, selection, *store, *l);
        }
      }
    } else if (CVirtualLandmarkStore* v = opened->GetKind() == CVirtualLandmarkStore::kKind
                                              ? dynamic_cast<CVirtualLandmarkStore*>(opened)
                                              : nullptr) {
      std::vector<int32> hits;
      v->Collect(area, hits);
      // CheckLandmarkAlarm takes a landmark it may change, while the virtual store hands out const
      // ones; a single copy is refilled for each hit.
      CJSRLandmark copy;
      for (int32 index : hits) {
        const tq7Api::ILandmark* l = v->GetAt(index);
        if (!l) continue;
        copy.Assign(*static_cast<const CJSRLandmark*>(l));
        CheckLandmarkAlarm(check, selection, *v, copy);
      }
    }
    stores.ReleaseLandmarkStore(opened);
  }
}

// ---------------------------------------------------------------------------
// Held stores

void CHeldLandmarkStores::Sync(tq7Api::ILandmarkStoreManager* stores, tq7Api::ILandmarkStoresSelection& selection) {
  // Stores must go back to the manager that opened them, so they are released before m_pStores is
  // replaced. A null manager therefore leaves nothing held.
  if (stores != m_pStores) ReleaseAll();
  m_pStores = stores;
  if (!stores) return;
  // Walks from the end so that an erase does not shift entries still to be visited. The decrement
  // inside the test keeps the unsigned index from passing zero when the list is empty.
  for (size_t i = m_held.size(); i-- > 0;)
    if (selection.IsStoreSelected(m_held[i].first) != 1) {
      stores->ReleaseLandmarkStore(m_held[i].second);
      m_held.erase(m_held.begin() + long(i));
    }
  const int count = selection.GetStoreCount();
  for (int i = 0; i < count; ++i) {
    const int32 id = selection.GetStoreId(i);
    bool held = false;
    // A store id that the selection lists twice is opened and held once, because the entry added
    // for the first is found here for the second.
    for (const auto& h : m_held) held = held || h.first == id;
    if (held) continue;
    // A store that fails to open is not recorded, so the next Sync tries it again.
    if (tq7Api::ILandmarkStore* store = stores->OpenLandmarkStore(id)) m_held.push_back({id, store});
  }
}

// Uses m_pStores without a test: it must still be the manager the held stores came from. With
// nothing held it may be null, as the loop does not run.
void CHeldLandmarkStores::ReleaseAll() {
  for (const auto& h : m_held) m_pStores->ReleaseLandmarkStore(h.second);
  m_held.clear();
}

// ---------------------------------------------------------------------------
// Items

void CLandmarkItem::InitItem(const CJSRLandmark& landmark, int32 storeId) {
  m_name.SetLength(0);
  m_name.AppendN(landmark.GetName().GetBuffer(), landmark.GetName().GetLength());
  // The separator depends on the name alone: "Home" and "Red door" give "Home\rRed door", an empty
  // name gives just the description, and an empty description leaves "Home\r".
  if (m_name.GetLength()) m_name.AppendChar(u'\r');
  m_name.AppendN(landmark.GetDescription().GetBuffer(), landmark.GetDescription().GetLength());
  m_id = landmark.GetId();
  m_position = landmark.GetIntCoordinates();
  m_landmark.CopyFrom(landmark);
  // Set after the copy, so that the given store id stands whatever the source landmark carried.
  m_landmark.SetStoreId(storeId);
  // An icon id of 0 becomes the default icon here, so later code needs a single comparison to
  // recognise landmarks without an icon of their own.
  if (m_landmark.GetIconId() == 0) m_landmark.SetIconId(kDefaultIcon);
}

// Items of a kind 1 store are read again from the store, and its result code is returned as it is,
// even when the landmark can no longer be read. The item's own copy serves other kinds and a store
// that does not open.
int32 CLandmarkItem::FillInfo(tq7Api::ILandmarkStoreManager& stores, tq7Api::ILandmark& out) const {
  if (stores.GetStoreKind(GetStoreId()) == 1) {
    tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(GetStoreId());
    if (store) {
      const int32 r = store->GetLandmark(out, m_id);
      stores.ReleaseLandmarkStore(store);
      return r;
    }
  }
  out.CopyFrom(m_landmark);
  return 0;
}

// ---------------------------------------------------------------------------
// Culling

namespace {
// The order of m_items: id first, then store id, so id 4 of store 9 comes before id 6 of store 2.
// FindItem and AddItem search by halves and rely on it; any change to the list must keep it.
bool Before(const CLandmarkItem* a, int32 id, int32 store) {
  return a->GetId() < id || (a->GetId() == id && a->GetStoreId() < store);
}
}  // namespace

CLandmarkRes::~CLandmarkRes() {
  // Nothing is asked of the scene here: it may be gone already.
  m_pScene = nullptr;
  ReleaseItems(true);
}

CLandmarkItem* CLandmarkRes::FindItem(int32 landmarkId, int32 storeId) const {
  // The 0 is a dummy search value that the lambda ignores; the wanted key is captured instead.
  auto it = std::lower_bound(m_items.begin(), m_items.end(), 0, [&](const CLandmarkItem* a, int) {
    return Before(a, landmarkId, storeId);
  });
  return it != m_items.end() && (*it)->GetId() == landmarkId && (*it)->GetStoreId() == storeId ? *it : nullptr;
}

// Returns false only when memory runs out; a landmark filtered out by its category is a success.
// One already in the list is just marked seen: its stored copy is not refreshed and its category
// is not asked again.
bool CLandmarkRes::AddItem(tq7Api::ILandmarkStoresSelection& selection, tq7Api::ILandmarkStore& store,
                           const CJSRLandmark& l) {
  const int32 storeId = store.GetId();
  auto it = std::lower_bound(m_items.begin(), m_items.end(), 0, [&](const CLandmarkItem* a, int) {
    return Before(a, l.GetId(), storeId);
  });
  if (it != m_items.end() && (*it)->GetId() == l.GetId() && (*it)->GetStoreId() == storeId) {
    (*it)->SetSeen(true);
    return true;
  }
  if (!IsCategoryShown(selection, store, l)) return true;
  CLandmarkItem* item = new CLandmarkItem();
  if (!item) return false;
  item->SetResource(this);
  item->InitItem(l, storeId);
  item->SetSeen(true);
  try {
    // The position found above is still valid, since the list has not changed in between. If the
    // list cannot grow, the item is not in it and has to be deleted here.
    m_items.insert(it, item);
  } catch (const std::bad_alloc&) {
    delete item;
    return false;
  }
  return true;
}

bool CLandmarkRes::UpdateVisibility(float) {
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  SetVisible(host && host->IsLandmarkLayerVisible() ? 1 : 0);
  return true;
}

bool CLandmarkRes::Culling(IMapResExtScene*, const recti& view) {
  for (CLandmarkItem* item : m_items) item->SetSeen(false);
  return CollectVisible(view);
}

// Without a scene, store manager or selection it returns true before m_purgePending is set, so the
// items stay although Culling has just cleared their marks. A failed search makes the result false
// but the remaining stores are still gone through.
bool CLandmarkRes::CollectVisible(const recti& view) {
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  tq7Api::ILandmarkStoreManager* stores = host ? host->GetStoreManager() : nullptr;
  tq7Api::ILandmarkStoresSelection* selection = host ? host->GetDisplaySelection() : nullptr;
  if (!stores || !selection) return true;
  bool ok = true;
  const int count = selection->GetStoreCount();
  for (int i = 0; i < count; ++i) {
    tq7Api::ILandmarkStore* opened = stores->OpenLandmarkStore(selection->GetStoreId(i));
    if (!opened) continue;
    // Each store gets its own copy of the view, so widening it for the alert store does not affect
    // the others.
    recti r = view;
    if (CLandmarkAlerts::IsAlertStore(opened->GetName())) ExtendViewForAlerts(*host, *opened, r);
    if (CLandmarkStore* store = opened->GetKind() == 1 ? dynamic_cast<CLandmarkStore*>(opened) : nullptr) {
      // Landmarks drawn without their details are read up to their icon.
      const bool shortRead = CStaticData::Exists() && host->GetDisplayMode(store->GetId()) != 2;
      if (shortRead) CStaticData::SetLandmarkFlag(1);
      if (!store->SearchRect(r)) {
        ok = false;
      } else {
        // The hits' ids stay: the items table's cache holds one landmark.
        CLandmarksEnumeratorCommon& hits = store->GetResultSet();
        const std::vector<uint32> ids = hits.Ids();
        for (size_t k = 0; k < ids.size(); ++k) {
          // A landmark already shown is recognised by its id, so GetAt is called just for the new
          // ones.
          if (CLandmarkItem* item = FindItem(int32(ids[k]), store->GetId())) {
            item->SetSeen(true);
            continue;
          }
          CJSRLandmark* l = hits.GetAt(int32(k));
          if (!l) {
            Assert(false, u"false", u"Engine/JSR293/Landmarks/LandmarksEnumeratorCommon", __LINE__);
            continue;
          }
          l->SetStoreId(store->GetId());
          // AddItem stands before "&& ok" so that it still runs after an earlier failure; the
          // other way round, later landmarks would be skipped.
          ok = AddItem(*selection, *store, *l) && ok;
        }
      }
      // The flag is global state, so it is reset before the next store is handled.
      if (shortRead) CStaticData::SetLandmarkFlag(0);
    } else if (CVirtualLandmarkStore* v = opened->GetKind() == CVirtualLandmarkStore::kKind
                                              ? dynamic_cast<CVirtualLandmarkStore*>(opened)
                                              : nullptr) {
      std::vector<int32> hits;
      v->Collect(r, hits);
      for (int32 index : hits)
        if (const tq7Api::ILandmark* l = v->GetAt(index))
          ok = AddItem(*selection, *v, *static_cast<const CJSRLandmark*>(l)) && ok;
    }
    stores->ReleaseLandmarkStore(opened);
  }
  // From here on the seen marks describe a finished pass, and PurgeItems may delete by them.
  m_purgePending = true;
  return ok;
}

// With "all" every item goes; otherwise the unseen ones go, and only if a pass has finished since
// the last purge. Without such a pass the marks mean nothing and nothing is deleted.
bool CLandmarkRes::PurgeItems(bool all) {
  // Label records point at their items: they go before any labelled item.
  bool labelled = false;
  // This condition must match the deletions below. If it missed a labelled item that is then
  // deleted, a label record would be left pointing at freed memory.
  for (CLandmarkItem* item : m_items)
    labelled = labelled || ((item->GetFlags() & CLandmarkItem::kLabelled) && (all || (m_purgePending && !item->IsSeen())));
  if (labelled && m_pScene) m_pScene->DropLabels(this);
  if (all) {
    for (CLandmarkItem* item : m_items) delete item;
    m_items.clear();
  } else if (m_purgePending) {
    // remove_if keeps the order of the items that stay, so the list remains sorted. The predicate
    // deletes the others, and the pointers left behind the new end are erased without being
    // followed.
    auto kept = std::remove_if(m_items.begin(), m_items.end(), [](CLandmarkItem* item) {
      if (item->IsSeen()) return false;
      delete item;
      return true;
    });
    m_items.erase(kept, m_items.end());
  }
  m_purgePending = false;
  return false;
}

// Afterwards the state and m_items hold the same pointers, and neither list alone decides when an
// item may be deleted; ReleaseState checks for this.
bool CLandmarkRes::SaveState(TLandmarkViewState& state, bool flagOnly) {
  state.visible = uint8(m_visible);
  if (flagOnly) return true;
  state.items.clear();
  try {
    // Reserving inside the try block lets the copy below run without allocating. On failure the
    // state is left with an empty list.
    state.items.reserve(m_items.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  state.items.assign(m_items.begin(), m_items.end());
  return true;
}

// The current items are replaced without being deleted, so the caller must have put them away with
// SaveState first, or nothing points at them any more. The state's list is emptied, which leaves
// this object as holder of the loaded items.
bool CLandmarkRes::LoadState(TLandmarkViewState& state) {
  // The items put away keep their label records: those travel with the
  // view's label state. Copies of those records the next view may hold
  // (its label state was captured from this view) go at its first label
  // pass: the items put away count as unseen until their view's next pass.
  for (CLandmarkItem* item : m_items)
    if (std::find(state.items.begin(), state.items.end(), item) == state.items.end()) item->SetSeen(false);
  m_visible = state.visible;
  // The saved list was copied in sorted order, so m_items is sorted again without further work.
  m_items.assign(state.items.begin(), state.items.end());
  state.items.clear();
  for (CLandmarkItem* item : m_items) item->SetResource(this);
  // Another view's pass is not this one's: nothing goes before a new pass.
  m_purgePending = false;
  return false;
}

void CLandmarkRes::ReleaseState(TLandmarkViewState& state) {
  // No label record may outlive its item.
  bool deleting = false;
  // First finds out whether anything will be deleted at all: items still in m_items survive, and
  // if that is true of all of them the labels need not be dropped.
  for (CLandmarkItem* item : state.items)
    deleting = deleting || std::find(m_items.begin(), m_items.end(), item) == m_items.end();
  if (deleting && m_pScene) m_pScene->DropLabels(this);
  for (CLandmarkItem* item : state.items)
    if (std::find(m_items.begin(), m_items.end(), item) == m_items.end()) delete item;
  state.items.clear();
}

// ---------------------------------------------------------------------------
// Alert circles

namespace {
// The half-sizes of a landmark's circle of r metres: in 1/32 map units, and
// in map units at least the least size (or the least size itself when the
// camera is high).
void CircleSizes(ILandmarkDisplayHost& host, const vec2i& p, int32 r, int32& xs, int32& ys, recti& box) {
  // East-west the map stretches by 1 / cos(latitude).
  const double c = std::cos(p.y / 100000.0 * M_PI / 180.0);
  // p.y is the latitude times 100000. At 60 degrees it is 6000000, the cosine is 0.5 and the
  // circle becomes twice as wide east-west. Next to the poles the cosine nears zero, so the factor
  // falls back to 1 instead of growing without limit.
  CLandmarkAlerts::HalfSizes(r, c > 1e-6 ? float(1.0 / c) : 1.0f, xs, ys);
  int32 mx = CLandmarkAlerts::kMinHalfSize, my = CLandmarkAlerts::kMinHalfSize;
  if (!host.IsAboveAltitudeThreshold()) {
    // Shifting by 5 divides by 32 to get back to map units: a half-size of 320 becomes 10, unless
    // the least size is larger.
    mx = std::max(xs >> 5, mx);
    my = std::max(ys >> 5, my);
  }
  box = recti(p.x - mx, p.y - my, p.x + mx, p.y + my);
}
// The conversion drops the fraction towards zero: 5.123456 degrees becomes 512345, not 512346.
vec2i TruncatedPoint(const CJSRLandmark& l) {
  const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
  return vec2i(int32(c.GetLongitude() * 100000.0), int32(c.GetLatitude() * 100000.0));
}
}  // namespace

// A circle can reach into the view while its centre lies outside, and the store is searched by
// position. The view is therefore widened to take in the centres of visible circles; if the
// landmarks cannot be listed it stays as it was.
void CLandmarkRes::ExtendViewForAlerts(ILandmarkDisplayHost& host, tq7Api::ILandmarkStore& store, recti& view) {
  if (!host.HasMapController()) return;
  tq7ApiImpl::CLandmarkListImpl all;
  if (store.GetLandmarks(all, -1) != 0) return;
  bool any = false;
  recti bounds;
  for (uint32 i = 0; i < all.GetCount(); ++i) {
    const CJSRLandmark& l = *static_cast<const CJSRLandmark*>(all.GetAt(int(i)));
    const vec2i p = TruncatedPoint(l);
    int32 xs = 0, ys = 0;
    recti box;
    CircleSizes(host, p, CLandmarkAlerts::GetViewRadius(l), xs, ys, box);
    if (!host.IsRectVisible(box)) continue;
    // The first visible centre starts the bounds; starting from the default rectangle could pull
    // in a place where no landmark lies.
    if (!any) {
      bounds = recti(p.x, p.y, p.x, p.y);
      any = true;
    }
    bounds.left = std::min(bounds.left, p.x), bounds.right = std::max(bounds.right, p.x);
    bounds.top = std::min(bounds.top, p.y), bounds.bottom = std::max(bounds.bottom, p.y);
  }
  if (!any) return;
  // The view can grow but not shrink, and the centres end up 2 units inside it. With view.left at
  // 1000, a centre at 940 moves it to 938, while one at 1100 leaves it alone.
  view.left = std::min(view.left, bounds.left - 2), view.top = std::min(view.top, bounds.top - 2);
  view.right = std::max(view.right, bounds.right + 2), view.bottom = std::max(view.bottom, bounds.bottom + 2);
}

// Fills a triangle fan: the centre, eight points round the bounding rectangle, and the first of
// these again to close it. On false the fan is not filled.
bool CLandmarkRes::AlertCircle(ILandmarkDisplayHost& host, const CJSRLandmark& landmark, vec2i fan[10]) {
  if (!host.HasMapController() || !CLandmarkAlerts::IsEnabled(landmark)) return false;
  const int32 r = CLandmarkAlerts::GetRadius(landmark);
  if (r < 1) return false;
  const vec2i p = TruncatedPoint(landmark);
  int32 xs = 0, ys = 0;
  recti box;
  CircleSizes(host, p, r, xs, ys, box);
  if (!host.IsRectVisible(box)) return false;
  // The half-sizes are in 1/32 map units, so the centre is scaled to match. The largest longitude,
  // 18000000, becomes 576000000, which still fits in 32 bits.
  const vec2i c(p.x * 32, p.y * 32);
  fan[0] = c;
  fan[1] = vec2i(c.x - xs, c.y - ys);
  fan[2] = vec2i(c.x, c.y - ys);
  fan[3] = vec2i(c.x + xs, c.y - ys);
  fan[4] = vec2i(c.x + xs, c.y);
  fan[5] = vec2i(c.x + xs, c.y + ys);
  fan[6] = vec2i(c.x, c.y + ys);
  fan[7] = vec2i(c.x - xs, c.y + ys);
  fan[8] = vec2i(c.x - xs, c.y);
  fan[9] = fan[1];
  return true;
}

// ---------------------------------------------------------------------------
// Labels, overlap groups and picking

namespace {
bool NamesOfMapPoisShown(ILandmarkDisplayHost& host) {
  const int32 mode = host.GetDisplayMode(TLandmarkStoresSelection::kMapPoiStore);
  return mode == 1 || mode == 2;
}
bool HasDefaultIcon(const CLandmarkItem& item) { return item.GetLandmark().GetIconId() == CLandmarkItem::kDefaultIcon; }
// Closed intervals on both axes.
bool Meet(const rectf& a, const rectf& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
// Orders by store id and then landmark id, unlike m_items. Items with the default icon share the
// key (-1, -1), so of two such items neither is below the other.
bool KeyBelow(const CLandmarkItem& a, const CLandmarkItem& b) {
  const int32 as = HasDefaultIcon(a) ? -1 : a.GetStoreId(), ai = HasDefaultIcon(a) ? -1 : a.GetId();
  const int32 bs = HasDefaultIcon(b) ? -1 : b.GetStoreId(), bi = HasDefaultIcon(b) ? -1 : b.GetId();
  return as < bs || (as == bs && ai < bi);
}
}  // namespace

bool CLandmarkRes::CollectLabels(IMapResExtLabels* labels) {
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  const bool named = host && NamesOfMapPoisShown(*host);
  for (CLandmarkItem* item : m_items) {
    item->ResetFrame();
    if (!item->IsSeen() || (item->GetFlags() & CLandmarkItem::kLabelled)) continue;
    item->labelClass = named && !HasDefaultIcon(*item) ? 91 : 90;
    if (labels && labels->AddLabel(item)) item->SetLabelDone();
  }
  // Grouping waits until the loop is done, so that every item has been through ResetFrame before
  // its screen rectangle is read.
  if (host && !m_items.empty()) GroupOverlaps(*host);
  return true;
}

const rectf& CLandmarkRes::GetScreenRect(ILandmarkDisplayHost& host, CLandmarkItem& item) {
  if (item.HasScreenRect()) return item.screenRect;
  rectf r;
  // The margin of 2 on each side lets icons up to 4 apart count as overlapping: one ending at 100
  // and one starting at 104 both reach 102. An icon that cannot be measured gets an empty
  // rectangle.
  if (host.MeasureIcon(item, r))
    item.screenRect = rectf(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
  else
    item.screenRect = rectf(0, 0, 0, 0);
  return item.screenRect;
}

// Each item is compared with the entries of the work list and joins the first one it meets;
// otherwise it starts a group. Comparing with these entries rather than with every item means that
// two members of one group need not touch each other.
void CLandmarkRes::GroupOverlaps(ILandmarkDisplayHost& host) {
  const bool kind1 = host.GetViewKind() == 1;
  std::vector<CLandmarkItem*> work;
  work.reserve(m_items.size());
  for (CLandmarkItem* item : m_items) {
    const rectf& r = GetScreenRect(host, *item);
    if (item->IsScreenRectEmpty() && !kind1) continue;
    const bool wasLeader = (item->GetFlags() & CLandmarkItem::kLeader) != 0;
    bool found = false;
    // A reference to the list entry, so that a new leader can take the old one's place in the
    // list.
    for (CLandmarkItem*& other : work) {
      // Default icons group among themselves and other icons among themselves, never across.
      if (HasDefaultIcon(*other) != HasDefaultIcon(*item) || !Meet(other->screenRect, r)) continue;
      found = true;
      if (!wasLeader) item->groupId = other->groupId;
      item->SetFlag(CLandmarkItem::kOverlaps, true);
      other->SetFlag(CLandmarkItem::kOverlaps, true);
      // In view kind 1 the lowest key leads, whichever item comes first. Id 4 of store 9 is
      // visited before id 6 of store 2, yet the second takes over because its store id is lower.
      if (kind1 && KeyBelow(*item, *other)) {
        item->SetFlag(CLandmarkItem::kLeader, true);
        other->SetFlag(CLandmarkItem::kLeader, false);
        other = item;
      }
      break;
    }
    if (wasLeader) {
      work.push_back(item);
    } else if (!found) {
      // An item that already leads keeps its group id; a new number is taken only for an item that
      // met no other.
      item->groupId = m_groupCounter++;
      item->SetFlag(CLandmarkItem::kLeader, true);
      work.push_back(item);
    }
  }
}

// Finds the drawn item nearest to the centre of its target rectangle and appends it, then the
// items that overlap it. Earlier contents of "out" stay, and the nearest item comes before its
// companions.
void CLandmarkRes::Pick(ILandmarkDisplayHost& host, const recti& pickRect, const recti* namesRect,
                        const recti* defaultIconRect, int32 pickNumber, std::vector<CLandmarkItem*>& out) {
  if (m_items.empty()) return;
  bool named = NamesOfMapPoisShown(host);
  if (!named) {
    const int32 mode = host.GetDisplayMode(m_items.front()->GetStoreId());
    named = mode == 1 || mode == 2;
  }
  if (!named) namesRect = nullptr;
  CLandmarkItem* best = nullptr;
  int32 bestDistance = 0;
  for (CLandmarkItem* item : m_items) {
    if (!(item->GetFlags() & CLandmarkItem::kDrawn)) continue;
    const bool plain = HasDefaultIcon(*item);
    // The target depends on the icon: default icons use their own rectangle if given, other icons
    // the names rectangle while names are shown, and the rest pickRect.
    const recti& t = plain && defaultIconRect ? *defaultIconRect : (namesRect && !plain ? *namesRect : pickRect);
    const vec2i p(item->GetPosition()->x * 32, item->GetPosition()->y * 32);
    // Left and top edges belong to the target, right and bottom do not. Positions are scaled by 32
    // to the unit of the rectangles.
    if (!(t.left <= p.x && p.x < t.right && t.top <= p.y && p.y < t.bottom)) continue;
    const vec2i centre((t.left + t.right) / 2, (t.top + t.bottom) / 2);
    const int32 d = vec2i::Distance(centre, p);
    // On equal distances the earlier item stays, which is the one with the lower id.
    if (!best || d < bestDistance) best = item, bestDistance = d;
  }
  if (!best) return;
  out.push_back(best);
  best->pickNumber = pickNumber;
  if (!(best->GetFlags() & CLandmarkItem::kOverlaps)) return;
  const bool kind0 = host.GetViewKind() == 0;
  for (CLandmarkItem* item : m_items) {
    if (item == best) continue;
    bool take = item->groupId == best->groupId;
    // In view kind 0 icons touching the picked one are taken even from another group, since
    // grouping did not compare every pair.
    if (!take && kind0 && !item->IsScreenRectEmpty() && HasDefaultIcon(*item) == HasDefaultIcon(*best)) {
      rectf r = item->screenRect;
      // An undrawn item gets 5 more on each side: if it starts at 104 and the picked icon ends at
      // 100, it now starts at 99 and is taken.
      if (!(item->GetFlags() & CLandmarkItem::kDrawn)) r = rectf(r.left - 5, r.top - 5, r.right + 5, r.bottom + 5);
      take = Meet(r, best->screenRect);
    }
    if (take) out.push_back(item);
  }
}

// ---------------------------------------------------------------------------
// Drawing

namespace {
bool IsUnstyledIcon(int32 icon) {
  return icon == CLandmarkItem::kDefaultIcon || icon == 6060 || icon == 6061 || icon == 8056 || icon == 8112 ||
         icon == 22039;
}
}  // namespace

// The binary search needs m_drawnGroups in ascending order; RenderItem keeps it so by inserting at
// the lower bound.
bool CLandmarkRes::IsGroupDrawn(uint32 group) const {
  return std::binary_search(m_drawnGroups.begin(), m_drawnGroups.end(), group);
}

void CLandmarkRes::FillIconRequest(ILandmarkDisplayHost& host, const CLandmarkItem& item, bool forDrawing,
                                   TLandmarkIconRequest& out) {
  const CJSRLandmark& l = item.GetLandmark();
  out.position = *item.GetPosition();
  out.icon = l.GetIconId();
  if (forDrawing && out.icon == CLandmarkAlerts::kAlertIcon && !CLandmarkAlerts::IsEnabled(l))
    out.icon = CLandmarkAlerts::kAlertOffIcon;
  const int32 mode = host.GetDisplayMode(item.GetStoreId());
  // Decided on the icon as possibly replaced above, so a switched-off alert is judged by its
  // replacement icon.
  out.mode = (mode == 1 || mode == 2) && out.icon != CLandmarkItem::kDefaultIcon ? 3 : 0;
  out.overlaps = (item.GetFlags() & CLandmarkItem::kOverlaps) != 0;
  // The number is passed on in display mode 2 while drawing; otherwise -1 stands for none.
  out.number = forDrawing && mode == 2 ? l.GetHashTagNumber() : -1;
  out.style = IsUnstyledIcon(out.icon) ? -1 : host.GetPoiStyle();
  out.pickNumber = item.pickNumber;
  out.opacity = 255;
}

// The first member of a group to be drawn stands for the whole group, and "force" does not get
// round that test; it is merely passed to the host. A refusal clears kDrawnNow but leaves kDrawn,
// which Pick reads, as it was.
bool CLandmarkRes::RenderItem(CLandmarkItem& item, bool force) {
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  if (!host || IsGroupDrawn(item.groupId) || host->IsBeyondHorizon(*item.GetPosition())) {
    item.SetFlag(CLandmarkItem::kDrawnNow, false);
    return false;
  }
  TLandmarkIconRequest request;
  FillIconRequest(*host, item, true, request);
  request.force = force;
  rectf icon;
  if (!host->DrawItemIcon(request, icon)) {
    item.SetFlag(CLandmarkItem::kDrawnNow, false);
    return false;
  }
  // The group is recorded after the icon has been drawn, so when the host refuses one member the
  // next may still stand for the group.
  m_drawnGroups.insert(std::lower_bound(m_drawnGroups.begin(), m_drawnGroups.end(), item.groupId), item.groupId);
  item.SetFlag(CLandmarkItem::kDrawn | CLandmarkItem::kDrawnNow, true);
  // The last position is handed in and the returned one stored, so the next drawing starts from
  // where the name was placed this time.
  item.labelPosition = uint8(host->PlaceItemName(item, request, icon, item.labelPosition));
  host->ReserveItemIcon(icon);
  return true;
}

// An item not attached to a resource draws nothing and reports false.
bool CLandmarkItem::Render(bool force) { return m_pRes && m_pRes->RenderItem(*this, force); }

bool CLandmarkItem::DrawLabel(CSceneMgr*, bool, bool, bool force) { return Render(force); }

void CLandmarkRes::DrawAlertCircle(ILandmarkDisplayHost& host, const CJSRLandmark& landmark) {
  vec2i fan[10];
  if (!AlertCircle(host, landmark, fan)) return;
  // A quarter disc mirrored into a whole one: its centre (1, 1) at the
  // circle's centre, its far corner (0, 0) at the corners.
  static const vec2 uv[10] = {vec2(1, 1), vec2(0, 0), vec2(1, 0), vec2(0, 0), vec2(0, 1),
                              vec2(0, 0), vec2(1, 0), vec2(0, 0), vec2(0, 1), vec2(0, 0)};
  // The opacity goes into the top byte: 128 becomes 0x80000000 before the colour is added.
  const uint32 colour = (uint32(host.GetOpacity()) << 24) | CLandmarkAlerts::kCircleColour;
  host.DrawAlertFan(fan, uv, 10, colour);
}

// Draws the circles of the first alert store in the selection and then stops, so a second one
// would not be drawn. The return comes after the release, and the list of landmarks has left its
// scope by then.
void CLandmarkRes::DrawAlerts() {
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  if (!host || !host->HasMapController()) return;
  tq7Api::ILandmarkStoreManager* stores = host->GetStoreManager();
  tq7Api::ILandmarkStoresSelection* selection = host->GetDisplaySelection();
  if (!stores || !selection) return;
  const int count = selection->GetStoreCount();
  for (int i = 0; i < count; ++i) {
    tq7Api::ILandmarkStore* store = stores->OpenLandmarkStore(selection->GetStoreId(i));
    if (!store) continue;
    const bool alerts = CLandmarkAlerts::IsAlertStore(store->GetName());
    if (alerts) {
      tq7ApiImpl::CLandmarkListImpl all;
      if (store->GetLandmarks(all, -1) == 0)
        for (uint32 k = 0; k < all.GetCount(); ++k) {
          const CJSRLandmark& l = *static_cast<const CJSRLandmark*>(all.GetAt(int(k)));
          if (CLandmarkAlerts::IsEnabled(l) && CLandmarkAlerts::GetRadius(l) >= 1) DrawAlertCircle(*host, l);
        }
    }
    stores->ReleaseLandmarkStore(store);
    if (alerts) return;
  }
}
