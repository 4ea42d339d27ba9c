/*
 * Checks on a timer which markers, map points, landmarks and watched areas concern the current
 * position, and reports them to one listener. OnTimer drives the check: it takes position and
 * heading from the navigation system, builds the alarm polygon with its bounding rectangle, and
 * then runs the searches. Landmarks and map points share one table, markers have a container of
 * their own, and watched areas are compared with their state at the previous check. The area must
 * be built, and the old results emptied, before the searches add new ones. Results can be read by
 * index until the next check replaces them.
 */
#include "Engine/JSR293/AlarmService.h"

#include <algorithm>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
const char16_t kSource[] = u"Engine/JSR293/AlarmService";
}  // namespace

// ---------------------------------------------------------------------------
// Marker alarms

int TMarkerAlarmsImplementation::GetCount() {
  // Sorting is put off until the first count, so a caller that asks for the count first may then
  // use GetAt and GetDistance, which expect a prepared container.
  if (!m_prepared) Prepare();
  return int(m_elements.size());
}

tq7Api::IMarkerWrapper* TMarkerAlarmsImplementation::GetAt(int index) {
  if (!m_prepared) Assert(false, u"m_AlarmsPrepared", kSource, __LINE__);
  if (index < 0 || index >= int(m_elements.size())) {
    Assert(false, u"false", kSource, __LINE__);
    return nullptr;
  }
  // Points into m_elements, so it must not be kept beyond the next Reset.
  return &m_elements[size_t(index)].wrapper;
}

float TMarkerAlarmsImplementation::GetDistance(int index) {
  if (!m_prepared) Assert(false, u"m_AlarmsPrepared", kSource, __LINE__);
  if (index < 0 || index >= int(m_elements.size())) {
    Assert(false, u"false", kSource, __LINE__);
    return 0;
  }
  return m_elements[size_t(index)].distance;
}

// Meant for the time between Reset and Prepare, since a later element would break the sorted
// order. The marker's data gets the distance cut to a whole number (12.9 becomes 12), while the
// element keeps the float that is sorted on. Returns 1, or 0 when memory runs out.
int32 TMarkerAlarmsImplementation::AddMarkerAlarm(const TMarkerReference& marker, float distance) {
  if (m_prepared) Assert(false, u"!m_AlarmsPrepared", kSource, __LINE__);
  if (marker.data) marker.data->alarmDistance = int32(distance);
  try {
    m_elements.push_back({CAlarmMarkerWrapper(marker), distance});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void TMarkerAlarmsImplementation::Reset() {
  // The marks come off the marker data before the elements go, as the wrappers are the way to
  // reach that data. Otherwise a marker that has left the area would keep its flag and old
  // distance.
  for (TElement& e : m_elements)
    if (TMarkerData* d = e.wrapper.GetData()) {
      d->flags &= ~(kNearest | kSecond);
      d->alarmDistance = -1;
    }
  m_elements.clear();
  m_prepared = false;
}

// Heap-sorts the elements by rising distance, then flags the first two that have marker data.
// Elements without data are passed over: with 100 (no data), 200 and 300, the one at 200 gets
// kNearest and the one at 300 kSecond. Equal distances come out in no fixed order.
void TMarkerAlarmsImplementation::Prepare() {
  std::make_heap(m_elements.begin(), m_elements.end(),
                 [](const TElement& a, const TElement& b) { return a.distance < b.distance; });
  std::sort_heap(m_elements.begin(), m_elements.end(),
                 [](const TElement& a, const TElement& b) { return a.distance < b.distance; });
  m_prepared = true;
  int32 marked = 0;
  for (TElement& e : m_elements) {
    TMarkerData* d = e.wrapper.GetData();
    if (!d) continue;
    d->flags |= marked == 0 ? kNearest : kSecond;
    if (++marked == 2) break;
  }
}

// ---------------------------------------------------------------------------
// Changed areas

const tq7Api::IGeographicArea* CAlarmServiceGeographicAreaList::GetAt(int index) const {
  return index < 0 || index >= Count() ? nullptr : m_areas[size_t(index)];
}

tq7Api::IGeographicArea* CAlarmServiceGeographicAreaList::GetAt(int index) {
  return index < 0 || index >= Count() ? nullptr : m_areas[size_t(index)];
}

// Stores the pointer only. The area stays owned by the service's watch list, so entries must not
// outlive it. Returns 0, or -14 when memory runs out.
int CAlarmServiceGeographicAreaList::Add(const tq7Api::IGeographicArea& area) {
  try {
    m_areas.push_back(const_cast<tq7Api::IGeographicArea*>(&area));
  } catch (const std::bad_alloc&) {
    return -14;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The check's data for marker overlays

CAlarmServiceDataImplementation::CAlarmServiceDataImplementation(CAlarmService* service,
                                                                 TMarkerAlarmsImplementation* alarms)
    : m_pService(service), m_pAlarms(alarms) {
  if (!service) Assert(false, u"m_AlarmService != NULL && m_AlarmsContainer != NULL", kSource, __LINE__);
}

vec2i CAlarmServiceDataImplementation::GetCurrentPosition() {
  // The service's own position is the starting value and remains the answer when there is no
  // engine or scene.
  vec2i p = m_pService->GetPosition();
  CEngine* engine = m_pService->GetEngine();
  if (engine && engine->GetSceneMgr()) engine->GetSceneMgr()->GetNavigationSys().GetCurrentPosition(&p);
  return p;
}

// ---------------------------------------------------------------------------
// The service

CAlarmService::CAlarmService(CJSRClient& client, CEngine* engine)
    : m_pEngine(engine), m_client(client), m_selection(&client.GetLandmarkStoreMgr()) {
  if (CSceneMgr* scene = engine ? engine->GetSceneMgr() : nullptr) {
    scene->AddRouteFollower(this);
    // The maps and the finder refer to each other, so the maps are made first, handed to the
    // finder, and given it back last. Without a scene both stay empty and SearchMapPois does
    // nothing.
    m_pPoiMaps.reset(new CScenePoiAlarmMaps(*scene));
    m_pPoiAlarm.reset(new CMapPoiAlarm(m_pPoiMaps.get()));
    m_pPoiMaps->SetFinder(m_pPoiAlarm.get());
  }
}

CAlarmService::~CAlarmService() {
  // Undoes the constructor's AddRouteFollower first, so the scene no longer holds this object
  // while it is taken apart.
  if (CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr) scene->RemoveRouteFollower(this);
  Stop();
  m_heldStores.ReleaseAll();
  for (TWatchedArea& a : m_areas) delete a.area;
  m_areas.clear();
  // Takes the flags and distances off the marker data, which may live on after the service.
  m_markers.Reset();
}

// The listener decides whether the timer runs: null stops it, and setting another one while it
// runs starts the interval afresh.
void CAlarmService::SetListener(tq7Api::IAlarmListener* listener) {
  m_pListener = listener;
  if (!listener)
    Stop();
  else if (IsActive())
    Restart(kIntervalMs, 0, 0);
  else
    Start(kIntervalMs, 0, 0);
}

// Keeps a copy, so the caller's area may go away afterwards. GetType picks the class for the cast
// and must match the object's real type. Returns 0, -5 for an area equal to a watched one, -1 for
// an unknown type and -14 when memory runs out.
int CAlarmService::AddGeographicArea(const tq7Api::IGeographicArea& area) {
  for (const TWatchedArea& a : m_areas)
    if (a.area->IsEqual(area)) return -5;
  tq7Api::IGeographicArea* copy = nullptr;
  switch (area.GetType()) {
    case tq7Api::IGeographicArea::eCircle:
      copy = new tq7ApiImpl::TCircleGeographicArea(static_cast<const tq7Api::ICircleGeographicArea&>(area));
      break;
    case tq7Api::IGeographicArea::eRectangle:
      copy = new tq7ApiImpl::TRectangleGeographicArea(static_cast<const tq7Api::IRectangleGeographicArea&>(area));
      break;
    case tq7Api::IGeographicArea::ePolygon:
      copy = new tq7ApiImpl::TPolygonGeographicArea(static_cast<const tq7Api::IPolygonGeographicArea&>(area));
      break;
    default:
      return -1;
  }
  if (!copy) return -14;
  try {
    // Starts as outside, so an area that already contains the position is reported at the next
    // check.
    m_areas.push_back({copy, 0});
  } catch (const std::bad_alloc&) {
    delete copy;
    return -14;
  }
  return 0;
}

// Finds the area by equality, not by address, so the caller can pass any equal object. Returns -11
// when none matches.
int CAlarmService::RemoveGeographicArea(const tq7Api::IGeographicArea& area) {
  for (size_t i = 0; i < m_areas.size(); ++i)
    if (area.IsEqual(*m_areas[i].area)) {
      delete m_areas[i].area;
      m_areas.erase(m_areas.begin() + long(i));
      return 0;
    }
  return -11;
}

int CAlarmService::SetAlarmDistance(double metres) {
  if (metres < 0) return -15;
  m_alarmDistance = metres;
  // Checks at once instead of waiting for the next tick, so the listener may be called before this
  // returns.
  OnTimer();
  return 0;
}

void CAlarmService::SetAlongRoute(bool alongRoute) {
  m_alongRoute = alongRoute;
  OnTimer();
}

// The index counts within the table of the latest check, so it should not be carried over to the
// next one. Returns -12 when out of range and leaves the output alone.
int CAlarmService::GetLandmark(tq7Api::ILandmark& out, unsigned index) {
  if (index >= unsigned(m_table.GetCount())) return -12;
  out.CopyFrom(*m_table.At(int32(index)).landmark);
  return 0;
}

double CAlarmService::GetDistance(unsigned index) {
  // The error comes back in the distance itself, so a caller has to test for -12 before using the
  // value.
  if (index >= unsigned(m_table.GetCount())) return -12.0;
  return double(m_table.At(int32(index)).distance);
}

// Reports changes only. Without a listener the status is not stored either, so a listener set
// later still hears of a status that differs from the last one reported.
void CAlarmService::NotifyPositionStatus(int32 status) {
  if (!m_pListener || status == m_lastStatus) return;
  m_pListener->OnPositionStatusChanged(status != 0);
  m_lastStatus = status;
}

void CAlarmService::NotifyUTurnWaitingStarted() {
  if (m_pListener) m_pListener->OnUTurnWaitingStarted();
}

void CAlarmService::NotifyUTurnWaitingEnded() {
  if (m_pListener) m_pListener->OnUTurnWaitingEnded();
}

void CAlarmService::NotifyGuidanceNotice1() {
  if (m_pListener) m_pListener->OnGuidanceNotice1();
}

void CAlarmService::NotifyGuidanceNotice2() {
  if (m_pListener) m_pListener->OnGuidanceNotice2();
}

void CAlarmService::NotifySpeedAboveMaximum(double limit) {
  if (m_pListener) m_pListener->OnSpeedAboveMaximum(limit);
  // Arms NotifySpeedNormal. This call itself is not filtered: the listener hears every one.
  m_speedNormal = false;
}

void CAlarmService::NotifySpeedBelowMinimum(double minimum) {
  if (m_pListener) m_pListener->OnSpeedBelowMinimum(minimum);
  m_speedNormal = false;
}

// Tells the listener once after a speed notice; repeated calls stay silent until the next notice
// clears the flag.
void CAlarmService::NotifySpeedNormal() {
  if (!m_speedNormal && m_pListener) m_pListener->OnSpeedNormal();
  m_speedNormal = true;
}

int32 CAlarmService::IntersectsAlarmArea(const recti& r) const {
  const recti& a = m_areaRect;
  // Cheap rejection by bounding rectangles, before any polygon work.
  if (a.right < r.left || r.right < a.left || a.bottom < r.top || r.bottom < a.top) return 0;
  // Two tests are needed: a polygon lying wholly inside r has its points in r, while an r lying
  // wholly inside the polygon is found only by its corners.
  for (const vec2i& p : m_polygon)
    if (r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom) return 1;
  const vec2i corners[4] = {vec2i(r.left, r.top), vec2i(r.left, r.bottom), vec2i(r.right, r.bottom),
                            vec2i(r.right, r.top)};
  for (const vec2i& c : corners)
    if (IsPointInAlarmArea(c)) return 1;
  return 0;
}

bool CAlarmService::IsPointInAlarmArea(const vec2i& p) const {
  return !m_polygon.empty() && tq7PGeometry2D::IsPointInPolygon(m_polygon.data(), int32(m_polygon.size()), p) != 0;
}

bool CAlarmService::IsPointAhead(const vec2i& p) const {
  // The heading is a bearing (clockwise from north): the direction of
  // travel is (sine, cosine) in map axes, the order the ahead test takes.
  return CNavigationSys::IsPointAhead(m_position, p, m_headingSin, m_headingCos);
}

tq7Api::ILandmarkStoreManager& CAlarmService::GetStoreManager() { return m_client.GetLandmarkStoreMgr(); }

bool CAlarmService::WantsMapPois() { return m_selection.IsStoreSelected(CMapPoiAlarm::kStore) == 1; }

// Gives the map-POI finder a blank record to fill for a new table entry, or null when the table
// yields none. The table can hand out a landmark it has used before; its fill is then blanked and
// reused, so each landmark has one fill at most. The pointer leads into m_poiFills, which must not
// reallocate while the finder uses it.
TPoiAlarmLandmark* CAlarmService::NewAlarmLandmark(int32 kind, int32 distance) {
  CJSRLandmark* record = m_table.Insert(distance, kind);
  if (!record) return nullptr;
  for (auto& fill : m_poiFills)
    if (fill.first == record) {
      fill.second = TPoiAlarmLandmark();
      return &fill.second;
    }
  m_poiFills.push_back({record, TPoiAlarmLandmark()});
  return &m_poiFills.back().second;
}

int32 CAlarmService::GetCategoryIcon(uint8 category) { return CStaticData::GetPoiCategoryResId(category); }

// Returns the navigation service only while it follows a route, otherwise null; the complete flag
// is passed on to FollowsRoute.
CNavigationService* CAlarmService::FollowedRouteService(bool complete) const {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CNavigationService* service = scene ? scene->GetNavigationService() : nullptr;
  return service && service->FollowsRoute(complete) ? service : nullptr;
}

bool CAlarmService::MeasureAlongRoute() { return IsAlongRoute() && FollowedRouteService(false); }

bool CAlarmService::MeasureAlongCompleteRoute() { return IsAlongRoute() && FollowedRouteService(true); }

bool CAlarmService::RouteDistanceTo(const vec2i& point, int32 tolerance, int32& distance) {
  CNavigationService* service = FollowedRouteService(false);
  // The engine and scene need no test here: a non-null service was reached through both.
  return service && service->GetRouteDistanceToPoint(m_pEngine->GetSceneMgr()->GetNavigationSys().GetRouteIndex(),
                                                     point, distance, tolerance);
}

// Fills m_polygon and m_areaRect together, as IntersectsAlarmArea relies on the two matching. A
// route corridor is used when alarms go along the route and its drawing data exists; each missing
// piece leads to the trapezoid ahead of the position.
void CAlarmService::BuildAlarmArea() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CNavigationService* service = scene && IsAlongRoute() ? scene->GetNavigationService() : nullptr;
  if (service) {
    CNavigationSys& nav = scene->GetNavigationSys();
    const uint32 id = nav.GetRouteIndex();
    CRouteDrawingData* drawing = service->IsRouteAvailable(id, false) ? service->GetRoute(id) : nullptr;
    if (drawing) {
      // The pieces follow the vehicle while guidance runs (on this route)
      // with a fix.
      const bool guided = nav.IsNavigationActive() && nav.HasGpsFix(false);
      // The alarm distance is not passed here, so it has no part in this call; it sets the size of
      // the trapezoid below.
      drawing->GetRouteCorridor(m_areaRect, m_polygon, guided, false);
      return;
    }
  }
  CAlarmGeometry::BuildTrapezoid(m_position, int32(m_alarmDistance), m_headingCos, m_headingSin, m_polygon,
                                 m_areaRect);
}

namespace {

// The running check as a marker overlay's alarm query: the check's area,
// the navigation system's position, the heading and the alarm distance;
// each marker the overlay finds becomes a marker alarm.
class TMarkerAlarmQuery : public IOverlayAlarmQuery {
 public:
  explicit TMarkerAlarmQuery(IAlarmServiceData& data) : m_data(data) {}
  recti GetRect() override { return m_data.GetAlarmRect(); }
  vec2i GetReferencePosition() override { return m_data.GetCurrentPosition(); }
  bool WantsRouteDistance() override { return m_data.IsAlongRoute(); }
  double GetRadius() override { return m_data.GetAlarmDistance(); }
  // The ahead test weighs the east offset with the first value and the
  // north offset with the second: the heading's sine, then its cosine.
  void GetDirection(float& c, float& s) override {
    c = m_data.GetHeadingSin();
    s = m_data.GetHeadingCos();
  }
  bool AcceptsLayer(int32 group, int32 layer) override {
    return m_data.GetLandmarkStoresSelection().IsCategorySelected(group, layer) == 1;
  }
  // An icon of another class gives an empty reference and is still recorded with its distance.
  // False means the alarm could not be stored.
  bool Accept(const IOverlayIconPtr& icon, float distance) override {
    CMarkerOverlayIcon* marker = dynamic_cast<CMarkerOverlayIcon*>(icon.get());
    TMarkerReference reference;
    if (marker) {
      reference.icon = icon.StaticCast<CMarkerOverlayIcon>();
      reference.data = &marker->GetAlarmData();
    }
    return m_data.AddMarkerAlarm(reference, distance) != 0;
  }

 private:
  IAlarmServiceData& m_data;
};

}  // namespace

void CAlarmService::SearchMarkerAlarms() {
  // Must come first: it clears the old marks and reopens the container, which accepts additions
  // only while unprepared.
  m_markers.Reset();
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CSceneMgr::TOverlayAlarmContext context(scene);
  // All overlays add to the same container and share one context, so Prepare later ranks their
  // markers together.
  for (int i = 0; i < m_overlays.GetOverlayCount(); ++i) {
    CMarkerOverlayManagerPtr manager = m_overlays.GetManagerAt(i);
    if (!manager) continue;
    CAlarmServiceDataImplementation data(this, &m_markers);
    TMarkerAlarmQuery query(data);
    manager->CollectAreaTiles(query, context);
  }
}

void CAlarmService::SearchMapPois() {
  if (!m_pPoiAlarm) return;
  // Room is reserved up front so that the pointers NewAlarmLandmark hands out stay valid while
  // more fills are added, up to kCapacity of them.
  m_poiFills.reserve(CLandmarkAlarmTable::kCapacity);
  m_poiFills.clear();
  m_pPoiAlarm->SearchAlarm(*this);
  // The finder filled plain records: the entries that still hold one of
  // them become landmarks of the map-POI store.
  for (int32 i = 0; i < m_table.GetCount(); ++i) {
    const CLandmarkAlarmTable::TEntry& e = m_table.At(i);
    // Entries of other kinds are left alone, even if their landmark served a map point earlier in
    // this search and still has a fill.
    if (e.kind != 6) continue;
    for (const auto& fill : m_poiFills) {
      if (fill.first != e.landmark) continue;
      CJSRLandmark& l = *e.landmark;
      l.SetName(fill.second.name.c_str());
      l.SetDescription(fill.second.description.c_str());
      l.SetPosition(fill.second.latitude, fill.second.longitude);
      l.SetIconId(uint32(fill.second.icon));
      l.SetStoreId(int32(CMapPoiAlarm::kStore));
    }
  }
  m_poiFills.clear();
}

void CAlarmService::CheckOwnLandmarks() {
  tq7Api::ILandmarkStoreManager& stores = m_client.GetLandmarkStoreMgr();
  for (uint32 i = 0; i < m_landmarks.GetCount(); ++i) {
    const CJSRLandmark* l = static_cast<const CJSRLandmark*>(m_landmarks.GetAt(int(i)));
    if (!l) continue;
    const vec2i p = l->GetIntCoordinates();
    // The polygon test comes before the distance and the store are looked up, so landmarks outside
    // cost little.
    if (!IsPointInAlarmArea(p)) continue;
    const int32 distance = GetDistanceTo(p);
    // A landmark of a store the manager cannot open ranks last; every store
    // opened is given back.
    int32 kind = -1;
    if (tq7Api::ILandmarkStore* store = stores.OpenLandmarkStore(l->GetStoreId())) {
      kind = store->GetKind();
      stores.ReleaseLandmarkStore(store);
    }
    // A null entry means the table did not take this landmark, and it is passed over.
    if (CJSRLandmark* entry = InsertLandmarkAlarm(distance, kind)) entry->CopyFrom(*l);
  }
}

// Reports crossings, not presence: an area enters the list when the position has gone in or out
// since the last check. The list does not say which, so the listener has to test the area itself.
void CAlarmService::CheckAreas() {
  if (m_areas.empty()) return;
  m_changed.Clear();
  // Positions are in 1/100000 degree with x as longitude, and the coordinates take latitude first:
  // y = 5212345 becomes 52.12345.
  const tq7ApiImpl::TCoordinates at(m_position.y / 100000.0, m_position.x / 100000.0, 0);
  for (TWatchedArea& a : m_areas) {
    const bool inside = a.area->Contains(at);
    if (inside == (a.inside != 0)) continue;
    // Stored at once, so each crossing is reported a single time.
    a.inside = inside ? 1 : 0;
    m_changed.Add(*a.area);
  }
  if (m_changed.Count() == 0) return;
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  // The listener is not tested here because OnTimer returns early without one.
  if (scene) m_pListener->OnGeographicAreaAlarm(m_changed, scene->GetNavigationSys().GetPosition());
}

void CAlarmService::OnTimer() {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  // Done before the early returns, so the stored position stays current even when nobody listens.
  if (scene) scene->GetNavigationSys().GetCurrentPosition(&m_position);
  if (!m_pListener || !m_pEngine || !m_pEngine->GetMapController() || !scene) return;
  // One unsigned comparison tests both ends of the range, ±180 degrees for x and ±90 for y. x =
  // -18000000 becomes 0 and passes, while -18000001 wraps round to 4294967295 and is refused.
  if (uint32(m_position.x) + 18000000u > 36000000u || uint32(m_position.y) + 9000000u > 18000000u) return;

  // The old counts are taken before the results are cleared, so the listener gets one last call
  // when a list becomes empty: going from 3 to 0 is reported, 0 to 0 is not.
  const int32 oldLandmarks = m_table.GetCount();
  if (!m_markers.IsPrepared()) m_markers.Prepare();
  const int32 oldMarkers = m_markers.Size();

  m_geometry.SetLatitude(m_position.y);
  double heading = 0;
  // Without a heading the check looks north, as 0 gives sine 0 and cosine 1.
  if (!scene->GetNavigationSys().GetHeading(&heading, false, false)) heading = 0;
  if (heading != m_heading) {
    m_heading = heading;
    m_headingSin = float(std::sin(heading));
    m_headingCos = float(std::cos(heading));
  }
  // Needs the new position, sine and cosine, and must precede the searches, which test against the
  // polygon it leaves.
  BuildAlarmArea();
  m_table.Clear();
  m_heldStores.Sync(&m_client.GetLandmarkStoreMgr(), m_selection);
  SearchMarkerAlarms();
  scene->GetMapResExtMgr().SearchAlarms(*this);
  SearchMapPois();
  CheckOwnLandmarks();
  CheckAreas();
  // The service passes itself; the listener reads the table through GetLandmark and GetDistance.
  if (oldLandmarks != 0 || m_table.GetCount() != 0) m_pListener->OnLandmarkAlarms(*this);
  // The search left the container unsorted; sorting it now lets the listener use GetAt without
  // asking for the count first.
  if (!m_markers.IsPrepared()) m_markers.Prepare();
  if (oldMarkers != 0 || m_markers.Size() != 0) m_pListener->OnMarkerAlarms(m_markers);
}
