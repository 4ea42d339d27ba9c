// The info tool: picking at the cursor, the selected landmark with its info
// bubble, highlighted landmarks and the pulse.
#include "Engine/Managers/InfoToolMgr.h"

#include <cmath>
#include <cstring>

#include "Engine/Camera/3DCamera.h"
#include "Engine/MapRes/Link.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
// The cast truncates toward zero, so adding half with the sign of v rounds halves away from zero:
// 2.5 gives 3 and -2.5 gives -3.
int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
// One map unit is 32 world units, and adding 16 first rounds to the nearest: 47 gives 1, 48 gives
// 2.
int32 WorldToMap(int32 v) { return (v + 16) >> 5; }
// A map unit is 1/100000 degree and a world unit 1/32 of that, so 8.5 degrees become 27200000.
// Even 180 degrees give 576000000, which fits an int32.
vec2i LandmarkWorld(const CJSRLandmark& l) {
  const tq7Api::ICoordinates& c = l.GetQualifiedCoordinates().GetCoordinates();
  return vec2i(RoundAway(c.GetLongitude() * 100000.0 * 32.0), RoundAway(c.GetLatitude() * 100000.0 * 32.0));
}
// The rectangle is ordered left, top, right, bottom. Both edges count as inside, and grow widens
// each side.
bool Contains(const float rc[4], const vec2i& p, float grow) {
  return float(p.x) >= rc[0] - grow && float(p.x) <= rc[2] + grow && float(p.y) >= rc[1] - grow &&
         float(p.y) <= rc[3] + grow;
}
bool Contains(const recti& r, const vec2i& p, int32 grow) {
  return p.x >= r.left - grow && p.x <= r.right + grow && p.y >= r.top - grow && p.y <= r.bottom + grow;
}
template <class L>
void EmptyList(L& list) {
  list.Clear();
}
// The target is cleared before the copy, so it must not be the source list. When an Add fails, the
// entries copied so far stay in it and the result is false.
template <class L>
bool CopyList(const L& from, L& out) {
  out.Clear();
  for (uint32 i = 0; i < from.GetCount(); ++i)
    if (out.Add(*from.GetAt(i)) != 0) return false;
  return true;
}
// Landmarks need their own overload because GetAt is typed as the interface, while the copy has to
// be made from the full landmark record.
bool CopyList(const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& from,
              tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& out) {
  out.Clear();
  for (uint32 i = 0; i < from.GetCount(); ++i)
    if (out.Add(*static_cast<const CJSRLandmark*>(from.GetAt(i))) != 0) return false;
  return true;
}
// A + b in a new string (nullptr on failure leaves a untouched).
void Append(tq7PWString& a, const wchar* b) {
  uint32 na = a.GetLength(), nb = 0;
  while (b[nb]) ++nb;
  tq7std::vector<wchar> t;
  if (!t.resize(na + nb + 1)) return;
  for (uint32 i = 0; i < na; ++i) t[i] = a[i];
  for (uint32 i = 0; i < nb; ++i) t[na + i] = b[i];
  // The assignment below takes only a pointer, so the text must carry its own terminator; the
  // extra element in the resize is for it.
  t[na + nb] = 0;
  a = t.data();
}
enum : int32 { kPickMarkerIcon = 6005 };
// The engine's landmark lists hold landmark records.
const CJSRLandmark* At(const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& list, uint32 i) {
  return static_cast<const CJSRLandmark*>(list.GetAt(i));
}
// Null equals only null, so a missing text does not match an empty one.
bool SameText(const wchar* a, const wchar* b) {
  if (!a || !b) return a == b;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}
}  // namespace

// Returns the stored element for the caller to fill, or null when it can't be added. Front
// placement matters because GetSelectionRect measures the event at index 0.
CTrafficEventImpl* CInfoToolMgr::NewTrafficEvent(bool front) {
  if (!front) return static_cast<CTrafficEventImpl*>(m_trafficEvents.AddNew());
  if (m_trafficEvents.Insert(CTrafficEventImpl(), 0) != 0) return nullptr;
  return m_trafficEvents.At(0);
}

// Adds without looking for duplicates, unlike AddMarkerIfAbsent. A marker put in front becomes the
// one GetSelectionRect measures.
bool CInfoToolMgr::AddMarker(const CMarkerOverlayWrapper& marker, bool front) {
  return (front ? m_markers.Insert(marker, 0) : m_markers.Add(marker)) == 0;
}

CInfoToolMgr::CInfoToolMgr(CEngine* engine) : m_pEngine(engine), m_ptFirstPick(kNone, kNone) {}

CInfoToolMgr::~CInfoToolMgr() {}

// ---------------------------------------------------------------------------
// Picking

int32 CInfoToolMgr::PickObjects(CSceneMgr*) {
  IInfoToolHost& h = Host();
  ++m_nPickCount;
  // This must be read before the lists are emptied: a pick that finds nothing still has to be
  // reported when the previous one had found something.
  const bool hadAny = m_landmarks.GetCount() || m_markers.GetCount() || m_trafficEvents.GetCount();
  EmptyList(m_landmarks);
  EmptyList(m_markers);
  EmptyList(m_trafficEvents);
  m_rcBubble = recti();
  m_rcPicked = recti();
  if (h.GetDeviceKind() == 48) h.RefreshGpsCursor();
  bool picked = false;
  if (h.IsPickingOn() && !h.IsBlocked() && !h.IsMapAnimating()) {
    bool unused = false;
    PickAtCursor(unused);
    picked = true;
  }
  bool routesChanged = false;
  // Routes come after the objects because a hit on a route label empties the three lists
  // PickAtCursor has just filled. They are picked even while object picking is switched off.
  if (!h.IsBlocked() && !h.IsMapAnimating()) routesChanged = PickRoutes();
  const bool hasAny = m_landmarks.GetCount() || m_markers.GetCount() || m_trafficEvents.GetCount();
  // Objects are not compared with the previous pick, so a non-empty list before or after it is
  // enough to notify. PickRoutes, in contrast, reports a real difference in the route indices.
  if ((picked && (hadAny || hasAny)) || routesChanged) h.NotifySelectionChanged();
  return 1;
}

// The bounding box (world units) of a screen rectangle's corners on the ground.
static recti GroundBox(IInfoToolHost& h, const recti& s) {
  const vec2 corners[4] = {vec2(float(s.left), float(s.top)), vec2(float(s.right), float(s.top)),
                           vec2(float(s.right), float(s.bottom)), vec2(float(s.left), float(s.bottom))};
  // Corners without a ground point are skipped, so the box spans only those that hit. The first
  // hit seeds it, which keeps the default rectangle's own values out; if no corner hits, that
  // default is returned.
  recti w;
  bool first = true;
  for (const vec2& c : corners) {
    vec2i g;
    if (!h.ScreenToWorld(c, g)) continue;
    if (first) {
      w = recti(g.x, g.y, g.x, g.y);
      first = false;
    } else {
      w.ExtendByPoint(g);
    }
  }
  return w;
}

static recti ToMapBox(const recti& w) {
  // Low edges round down and high edges round up, so the map box covers the whole world box: a
  // left edge of 33 gives 1 and a right edge of 33 gives 2.
  return recti(w.left >> 5, w.top >> 5, (w.right + 31) >> 5, (w.bottom + 31) >> 5);
}

void CInfoToolMgr::PickAtCursor(bool&) {
  IInfoToolHost& h = Host();
  const vec2i c = h.GetCursor();
  const float g = h.GetDensity();
  const bool large = h.IsLargeSymbolMode();
  recti s;
  if (!large) {
    // The half width follows the display density: 4 pixels at density 1, 6 at 1.5.
    const int32 r = int32(4.0 * g);
    s = recti(c.x - r, c.y - r, c.x + r, c.y + r);
  } else {
    const vec2i p = h.GetPlateSize();
    // The plate is moved down by a quarter of its height, so most of it lies below the cursor:
    // with a height of 80 it reaches from 20 pixels above to 60 below.
    s = recti(c.x - p.x / 2, c.y - p.y / 2 + p.y / 4, c.x + p.x / 2, c.y + p.y / 2 + p.y / 4);
  }
  const recti pickWorld = GroundBox(h, s);
  recti map = ToMapBox(pickWorld);
  vec2i cursorWorld;
  if (!h.ScreenToWorld(vec2(float(c.x), float(c.y)), cursorWorld)) cursorWorld = vec2i(0, 0);

  // Marks where this pass starts adding, so that the label filter and the nearest-first step leave
  // earlier entries alone.
  const uint32 first = m_landmarks.GetCount();
  tq7std::vector<const TLabelItemBase*> used;
  // The labels gathered in used are skipped in the label loop further down, which keeps a place
  // from being added a second time through its text.
  m_nPoiPickResult = h.CollectMapPois(cursorWorld, map, pickWorld, *this, used);
  // In large symbol mode the map box is taken again from the icon size. The new box serves the
  // extension landmarks, and its width later sets the search radius in PickStreet.
  if (large) {
    recti world;
    GetObjectIconRect(nullptr, world, false, false);
    map = ToMapBox(world);
  }
  h.CollectExtensionLandmarks(map, *this);
  // Filtering has to come before the search for the nearest, or a landmark that is about to be
  // dropped could take the first place.
  KeepLabelledLandmarks(first);

  // nearest first
  const uint32 n = m_landmarks.GetCount();
  // Only the nearest landmark is moved to the front; the others are not sorted. Both x values are
  // multiplied by the longitude scale so that east-west and north-south distances compare. On
  // equal distances the earlier entry wins, and a first entry whose store answers 1 turns the step
  // off.
  if (n >= first + 2 && h.GetRegistryAnswer(m_landmarks.GetAt(first)->GetStoreId()) != 1) {
    const float k = h.GetLongitudeScale();
    const vec2i cm(RoundAway(WorldToMap(cursorWorld.x) * k), WorldToMap(cursorWorld.y));
    uint32 best = first;
    int32 bestDist = 0x7FFFFFFF;
    for (uint32 i = first; i < n; ++i) {
      const vec2i p = At(m_landmarks, i)->MapPosition();
      const int32 d = vec2i::Distance(vec2i(RoundAway(p.x * k), p.y), cm);
      if (d < bestDist) bestDist = d, best = i;
    }
    m_landmarks.SwapAt(first, best);
  }

  h.PickOverlays(*this);

  // labels on screen
  if (CLabelMgr* labels = h.GetLabelMgr()) {
    for (TLabelItemBase* l : labels->GetLabels()) {
      if (!l || l->m_nShown == 0) continue;
      const TLabelText* text = dynamic_cast<const TLabelText*>(l);
      // A label counts when the cursor lies in its text box, widened by one density-scaled pixel.
      // Labels without text, or not shown, are passed over.
      if (!text || !Contains(text->m_rcText, c, g)) continue;
      const int32 layer = l->m_nLayer;
      if (layer == kLayerLOGO || layer == kLayerIMLO || layer == kLayerWAYP) {
        if (!text->m_nTextState) continue;
        bool inSet = false;
        for (const TLabelItemBase* u : used) inSet = inSet || u == l;
        CJSRLandmark lm;
        if (!inSet && h.GetNodeLandmark(*l, lm)) AddLandmark(lm);
      } else if (layer == kLayerOVR0 || layer == kLayerOVR1) {
        CMarkerOverlayWrapper marker;
        // The duplicate check is needed because PickOverlays has already had its chance to add the
        // same marker.
        if (h.GetLabelMarker(*l, marker)) AddMarkerIfAbsent(marker);
      }
    }
  }

  for (uint32 i = 0; i < m_landmarks.GetCount(); ++i) {
    const vec2i p = At(m_landmarks, i)->MapPosition();
    // Each landmark contributes a box one map unit wide and high, so a single one still gives a
    // rectangle with an area. The loop runs before the street, geocoder and GPS entries are added
    // and so does not count them.
    m_rcPicked.Union(recti(p.x, p.y, p.x + 1, p.y + 1));
  }

  const vec2i centre = h.GetMapCentre();
  // The address is looked up at the map centre, not at the cursor. The local link search is
  // preferred, and the geocoder is asked only when streets can't be picked; neither runs when
  // address picking is not allowed.
  if (h.CanPickStreet() && h.AllowsAddressPicking())
    PickStreet(centre, map.right - map.left);
  else if (h.AllowsAddressPicking())
    h.ReverseGeocode(centre, *this);

  double lat = 0, lon = 0;
  if (h.GetDeviceKind() == 48 && h.GetGpsPosition(lat, lon)) {
    CJSRLandmark gps;
    gps.SetName(u"[GPS]");
    gps.SetDescription(u"[GPS]");
    gps.SetPosition(lat, lon);
    AddLandmark(gps);
  }
}

bool CInfoToolMgr::IsShownLandmarkLayer(int32 layer) {
  return layer == kLayerEXTR || layer == kLayerLMKS || layer == kLayerLMK || layer == kLayerRBLK;
}

// Drops each landmark added since firstAdded that has no shown label at exactly its map position.
// Landmarks whose store answers 1 are exempt. Without a label manager nothing can match, so all
// the others go.
void CInfoToolMgr::KeepLabelledLandmarks(uint32 firstAdded) {
  IInfoToolHost& h = Host();
  CLabelMgr* labels = h.GetLabelMgr();
  // Walking backwards keeps the indices still to be visited valid after a Remove. The comparison
  // comes before the decrement takes effect, so the unsigned index can't run below firstAdded,
  // even at 0.
  for (uint32 i = m_landmarks.GetCount(); i-- > firstAdded;) {
    const CJSRLandmark* lm = At(m_landmarks, i);
    if (h.GetRegistryAnswer(lm->GetStoreId()) == 1) continue;
    const vec2i pos = lm->MapPosition();
    bool labelled = false;
    if (labels) {
      for (const TLabelItemBase* l : labels->GetLabels()) {
        if (!l || l->m_nShown == 0 || !IsShownLandmarkLayer(l->m_nLayer)) continue;
        vec2i a = l->m_WorldPos;
        // Labels may hold their position in world or in map units. The comparison below is exact,
        // so world positions are brought to map units first.
        if (l->m_bWorldUnits) a = vec2i(WorldToMap(a.x), WorldToMap(a.y));
        if (a.x == pos.x && a.y == pos.y) {
          labelled = true;
          break;
        }
      }
    }
    if (!labelled) m_landmarks.Remove(int32(i));
  }
}

void CInfoToolMgr::PickStreet(const vec2i& centre, int32 boxWidth) {
  IInfoToolHost& h = Host();
  m_bStreetPicked = 0;
  // Limiting d to at least 1 gives a smallest search radius of 100 map units, reached for boxes up
  // to 50 wide. Beyond that the radius grows more slowly than the box: a width of 200 gives d = 4
  // and a radius of 287.
  const double d = 2.0 * boxWidth < 100 ? 1.0 : 2.0 * boxWidth / 100.0;
  const int32 radius = RoundAway(100.0 * std::pow(d, 0.76));
  TStreetHit hit;
  if (!h.FindNearestLink(vec2i(WorldToMap(centre.x), WorldToMap(centre.y)), radius, hit)) return;
  const IInfoToolHost::TPickScale ps = h.GetPickScale();
  const double f = ps.altitude < ps.level103 ? 0.2 : 0.05;
  // D is the accepted distance in map units and never less than 20, while hit.distance is in world
  // units, hence the factor 32. At the minimum, a link 640 or more world units away is refused.
  double D = ps.camera3D ? ps.pickRadius * f * ps.rendererScale / ps.sceneScale : (ps.altitude * ps.pickRadius * f) / 10;
  if (D < 20) D = 20;
  if (double(hit.distance) >= D * 32) return;

  CJSRLandmark lm;
  lm.SetIconId(kStreetIcon);
  tq7PWString street, number6;
  vec2i at = hit.foot;
  for (uint32 i = 0; i < hit.names.size(); ++i) {
    if (i) Append(street, u", ");
    Append(street, hit.names[i].GetString());
  }
  // 25600 world units are 800 map units. Beyond that a named street is reported without its house
  // number; a link without names keeps the number at any distance.
  const bool far = vec2i::Distance(hit.foot, centre) > 25600 && !hit.names.empty();
  if (!far && hit.houseNumber[0] && std::strcmp(hit.houseNumber, "<?> ") != 0) {
    tq7PWString number(hit.houseNumber);
    number.Trim();
    const uint32 n = number.GetLength();
    // The number arrives in brackets, which are cut off here: "<12> " is trimmed to "<12>", and
    // Mid(1, 2) leaves "12". At least two characters are needed for the count not to go negative.
    // BuildBubbleLines puts brackets back for display.
    if (n >= 2) {
      number6 = number.Mid(1, int32(n) - 2);
      at = ComputeHouseNoWorldPos(hit.link, hit.foot, hit.segment, uint32(hit.roadClass), hit.left != 0,
                                  h.GetScaledLineWidth(hit.roadClass));
    }
  }
  // Field 5 is the street and field 6 the house number, as BuildBubbleLines reads them. The city
  // loop below skips both so that it can't overwrite them.
  lm.Address().Field(5).Set(street.GetString());
  lm.Address().Field(6).Set(number6.GetString());
  // Turns world units back into degrees, the reverse of LandmarkWorld. y is the latitude and comes
  // first.
  lm.SetPosition(double(at.y) / 32.0 / 100000.0, double(at.x) / 32.0 / 100000.0);
  if (hit.hasCity)
    for (uint32 f = 0; f < tq7Api::IAddressInfo::kFieldCount; ++f)
      if (f != 5 && f != 6 && hit.cityFields[f].GetLength()) lm.Address().Field(f).Set(hit.cityFields[f].GetString());
  lm.SetStoreId(h.GetPickedStoreId());
  lm.poiType = uint8(kStreetType - 256);
  if (!AddLandmark(lm)) return;
  m_bStreetPicked = 1;
  // Only the first street picked in large symbol mode is remembered. DrawSelection needs this
  // point to be set before it uses the large placement.
  if (h.IsLargeSymbolMode() && m_ptFirstPick.x == int32(kNone)) m_ptFirstPick = lm.MapPosition();
}

// Moves the foot point sideways off the road, at right angles to its segment, by 1.2 line widths.
// When the link is null, the segment has no end point or its length is zero, the foot point comes
// back unchanged.
vec2i CInfoToolMgr::ComputeHouseNoWorldPos(const CLink* pLink, const vec2i& footPoint, const uint32 nFootSeg,
                                           const uint32 nRoadClass, const bool bLeft, float lineWidth) {
  (void)nRoadClass;
  if (!pLink) {
    TQ7_ASSERT_TEXT(false, "NULL != pLink && (int32)nFootSeg < pLink->GetNumPoints()-1");
    TQ7_LOG(TQ7_LOG_ERROR, "Pointer to the link is NULL!");
    return footPoint;
  }
  if (int32(nFootSeg) >= int32(pLink->GetNumPoints()) - 1) {
    // no next point: the foot point as it is
    TQ7_ASSERT_TEXT(false, "NULL != pLink && (int32)nFootSeg < pLink->GetNumPoints()-1");
    return footPoint;
  }
  const vec2i& P = pLink->GetPoint(int32(nFootSeg));
  const vec2i& Q = pLink->GetPoint(int32(nFootSeg) + 1);
  // A degree of longitude is shorter on the ground than one of latitude, so dx is scaled before
  // the direction is computed, and the x offset is divided by the same factor afterwards.
  const double k = C3DCamera::ComputeLongitudeScale(double(P.y) / 100000.0, 0, false);
  const double dx = k * (Q.x - P.x), dy = double(Q.y - P.y);
  const double len = std::sqrt(dx * dx + dy * dy);
  // Without a length there is no direction, and the divisions below would be by zero.
  if (len == 0) return footPoint;
  const double nx = dx / len, ny = dy / len;
  const double s = 1.2 * lineWidth;
  // (ny, -nx) points to the right of the direction from P to Q. For a segment due north with k =
  // 0.5 and a line width of 10, s is 12 and ox is 12 / 0.5 * 32 = 768 world units east; bLeft
  // turns that into 768 west.
  double ox = s * ny / k * 32, oy = -s * nx * 32;
  if (bLeft) ox = -ox, oy = -oy;
  return vec2i(footPoint.x + RoundAway(ox), footPoint.y + RoundAway(oy));
}

bool CInfoToolMgr::PickRoutes() {
  IInfoToolHost& h = Host();
  m_pickedInstruction = CRouteInstructionImpl();
  tq7std::vector<TPickRoute> shown, cand;
  h.GetShownRoutes(h.GetMapCentre(), shown);
  const float g = h.GetDensity();
  const IInfoToolHost::TRouteScale rs = h.GetRouteScale();
  const float u = rs.unitsPerPixel;
  const vec2i c = h.GetCursor();
  bool labelHit = false;
  for (const TPickRoute& r : shown) {
    // A route label wins over everything else: the first one under the cursor becomes the only
    // candidate, and the objects picked before are discarded.
    if (r.labelShown && Contains(r.labelBox, c, int32(3 * g))) {
      cand.push_back(r);
      labelHit = true;
      EmptyList(m_landmarks);
      EmptyList(m_markers);
      EmptyList(m_trafficEvents);
      break;
    }
  }
  if (!labelHit) {
    for (const TPickRoute& r : shown) {
      // A negative distance never qualifies. The limit is ten density-scaled pixels turned into
      // ground units, so the reach on screen stays about the same at different scales.
      if (r.distance >= 0 && r.distance < int32(g * 10 * u)) {
        if (!cand.push_back(r)) break;
        m_pickedInstruction.route = r.index;
        m_pickedInstruction.instruction = r.instruction;
      }
    }
    for (uint32 i = 1; i < cand.size(); ++i)  // stable: equal distances keep the service's order
      for (uint32 j = i; j > 0 && cand[j - 1].distance > cand[j].distance; --j) {
        TPickRoute t = cand[j];
        cand[j] = cand[j - 1];
        cand[j - 1] = t;
      }
  }
  float a, b;
  // T is how near the foot point must be for a route to carry a point. With density 1.5, u = 0.5
  // and a line width of 6, a detail below 40 gives 6 + int(0.75 * 4) = 9; from 40 on it is 6 +
  // int(0.5 * 3) = 7.
  if (rs.detail < 40) {
    a = u > 0.75f ? u : 0.75f;
    b = float(int32(3 * g));
  } else {
    a = u;
    b = float(int32(2 * g));
  }
  const int32 T = RoundAway(rs.routeLineWidth) + int32(a * b);
  auto setPoint = [&](const TPickRoute& r, CRouteImpl& o) {
    // A label hit never carries a point, since the cursor is then on the label and not on the
    // line. A foot point whose position is greater than navState is left out too, and point and
    // position are then zero.
    o.hasPoint = !labelHit && r.distance <= T && r.position <= rs.navState;
    o.point = o.hasPoint ? r.foot : vec2i(0, 0);
    o.position = o.hasPoint ? r.position : 0;
  };
  // Indices are compared in order, so the same routes in another order count as a change. With no
  // difference the stored routes only get fresh points, and the false result causes no
  // notification.
  bool same = m_routes.GetCount() == cand.size();
  for (uint32 i = 0; same && i < cand.size(); ++i) same = m_routes.GetAt(i)->index == cand[i].index;
  if (same) {
    for (uint32 i = 0; i < cand.size(); ++i) setPoint(cand[i], *m_routes.GetAt(i));
    return false;
  }
  m_routes.Clear();
  for (const TPickRoute& r : cand) {
    CRouteImpl o;
    o.index = r.index;
    setPoint(r, o);
    if (m_routes.Add(o) != 0) break;
  }
  return true;
}

// Answers with the same label margin and line distance as PickRoutes, but changes no stored pick.
bool CInfoToolMgr::IsOnRouteOrRouteLabel(const vec2i& screenPt) {
  IInfoToolHost& h = Host();
  if (!h.HasView()) return false;
  const float g = h.GetDensity();
  const float u = h.GetRouteScale().unitsPerPixel;
  vec2i ground;
  const bool onGround = h.ScreenToWorld(vec2(float(screenPt.x), float(screenPt.y)), ground);
  tq7std::vector<TPickRoute> routes;
  // Without a ground point the map centre stands in, so that labels can still be tested. The
  // distances then refer to the centre and not to screenPt, which is why the function returns
  // before it uses them.
  h.GetShownRoutes(onGround ? ground : h.GetMapCentre(), routes);
  for (const TPickRoute& r : routes)
    if (r.labelShown && Contains(r.labelBox, screenPt, int32(3 * g))) return true;
  if (!onGround) return false;
  for (const TPickRoute& r : routes)
    if (r.distance >= 0 && r.distance < int32(10 * g * u)) return true;
  return false;
}

int32 CInfoToolMgr::GetBubbleFontSize() {
  IInfoToolHost& h = Host();
  double size = 24.0 * h.GetBubbleFontScale() * h.GetDensity();
  if (h.IsLargeSymbolMode()) size *= 4.8;
  // At scale 1 and density 2 the size is 48 / 2 = 24. Large symbol mode makes it 230.4 / 2,
  // rounded to 115.
  return RoundAway(size / 2);
}

// The four getters hand out copies, so a later pick doesn't alter the caller's list. On false the
// list may be partly filled.
bool CInfoToolMgr::GetLandmarks(tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& out) const {
  return CopyList(m_landmarks, out);
}
bool CInfoToolMgr::GetMarkers(tq7ApiImpl::CListImpl<tq7Api::IMarkerWrapper, CMarkerOverlayWrapper>& out) const {
  return CopyList(m_markers, out);
}
bool CInfoToolMgr::GetTrafficEvents(tq7ApiImpl::TTrafficEventList& out) const {
  return CopyList(m_trafficEvents, out);
}
bool CInfoToolMgr::GetRoutes(tq7ApiImpl::CListImpl<CRouteImpl, CRouteImpl>& out) const {
  return CopyList(m_routes, out);
}

int32 CInfoToolMgr::GetPickedInstruction(int32 route, CRouteInstructionImpl& out) const {
  // Only the route of the stored instruction gets an answer; for another one the result is -11 and
  // out is not touched.
  if (m_pickedInstruction.route != route) return -11;
  out = m_pickedInstruction;
  return 0;
}

void CInfoToolMgr::RemoveRoute(const CRouteImpl* route) {
  if (!route) {
    m_routes.Clear();
    return;
  }
  for (uint32 i = 0; i < m_routes.GetCount(); ++i)
    if (m_routes.GetAt(i)->index == route->index) {
      m_routes.Remove(int32(i));
      return;
    }
}

// Clears the landmarks and their bounding box without notifying, in contrast to
// DeletePickedObjects.
void CInfoToolMgr::ClearLandmarks() {
  m_landmarks.Clear();
  m_rcPicked = recti();
}

void CInfoToolMgr::DeletePickedObjects() {
  EmptyList(m_landmarks);
  EmptyList(m_markers);
  EmptyList(m_trafficEvents);
  EmptyList(m_routes);
  m_rcBubble = recti();
  m_rcPicked = recti();
  // The notification comes last so that a listener reading the lists finds them already empty. It
  // is sent even if nothing had been picked.
  Host().NotifySelectionChanged();
}

bool CInfoToolMgr::AddMarkerIfAbsent(const CMarkerOverlayWrapper& marker) {
  for (uint32 i = 0; i < m_markers.GetCount(); ++i)
    if (m_markers.GetAt(i)->GetMarker() == marker.GetMarker()) return true;
  return m_markers.Add(marker) == 0;
}

// ---------------------------------------------------------------------------
// Display

void CInfoToolMgr::SetHighlightedLandmarks(const tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>& list,
                                           int32 mode) {
  // The mode belongs to the manager, so it also applies to highlights added earlier. Those stay in
  // the list, and the new ones are appended.
  m_nHighlightMode = mode;
  const int32 store = Host().GetPickedStoreId();
  for (uint32 i = 0; i < list.GetCount(); ++i) {
    if (list.GetAt(i)->GetStoreId() != store) continue;
    THighlightRecord r;
    r.m_landmark = *static_cast<const CJSRLandmark*>(list.GetAt(i));
    if (!m_highlights.push_back(r)) return;
  }
}

void CInfoToolMgr::SetHighlightedObjects(const tq7Api::IList<tq7Api::IMarkerWrapper>& markers, int32 mode) {
  m_nHighlightMode = mode;
  for (int32 i = 0; i < markers.Count(); ++i) {
    const tq7Api::IMarkerWrapper* wrapper = markers.GetAt(i);
    if (!wrapper || wrapper->GetOverlayId() != kPoiOverlayId) continue;
    tq7Api::IMarker* marker = wrapper->GetMarker();
    if (!marker) continue;
    // A point-of-interest marker's icon id is its category.
    const tq7Api::IMarkerIcon* icon = marker->GetIcon();
    const uint32 category = icon ? icon->GetIconId() : 0u;
    THighlightRecord r;
    if (marker->GetName().GetLength() > 0) r.m_landmark.SetName(marker->GetName());
    const tq7Api::ICoordinates& at = marker->GetCoordinates();
    r.m_landmark.SetPosition(at.GetLatitude(), at.GetLongitude());
    // The kind is the category offset by 256, so category 5 becomes 261. A marker without an icon
    // counts as category 0.
    r.m_landmark.kind = int32(256 + category);
    r.m_landmark.SetIconId(uint32(CStaticData::GetPoiCategoryResId(category)));
    if (!m_highlights.push_back(r)) return;
  }
}

void CInfoToolMgr::HideHighlights() {
  // Records are only marked here. DrawHighlights fades them out and erases them, or erases them at
  // once when they are out of view.
  for (THighlightRecord& r : m_highlights) r.m_bRemove = 1;
}

void CInfoToolMgr::SetSelectedLandmark(const CJSRLandmark* landmark) {
  // Null only switches the selection off; the old landmark and its lines stay stored but
  // DrawSelection no longer uses them.
  if (!landmark) {
    m_bHasSelection = 0;
    return;
  }
  m_selected = *landmark;
  m_bHasSelection = 1;
  // The lines are built once per selection and reused by every DrawSelection, so a changed
  // landmark has to be set again to show its new text.
  BuildBubbleLines();
}

void CInfoToolMgr::BuildBubbleLines() {
  m_bubbleLines.clear();
  // A failure left from an earlier build must be reset, because DrawSelection shows no bubble
  // while the list is marked as failed.
  m_bubbleLines.clear_failed();
  const CJSRLandmark& l = m_selected;
  auto add = [this](const tq7PWString& s) { return m_bubbleLines.push_back(s); };
  auto field = [&l](uint32 f) { return tq7PWString(l.GetAddressInfo().GetField(f).GetBuffer()); };
  if (!l.GetName().IsEmpty() && !add(tq7PWString(l.GetName().GetBuffer()))) return;
  for (int32 f = 8; f <= 13; ++f) {
    const tq7PWString v = field(uint32(f));
    if (v.IsEmpty()) continue;
    // Only the line just before is compared, so neighbouring repeats collapse. A field 8 equal to
    // the name is skipped this way as well.
    if (!m_bubbleLines.empty() && SameText(m_bubbleLines.back().GetString(), v.GetString())) continue;
    if (!add(v)) return;
  }
  tq7PWString line;
  // Builds the address line: fields 6, 1, 5 and 7 holding 12, B, Main Road and Old give "<12, B>
  // Main Road (Old)". Field 1 appears only together with field 6, and the line is added even when
  // it is empty.
  if (!field(6).IsEmpty()) {
    Append(line, u"<");
    Append(line, field(6));
    if (!field(1).IsEmpty()) {
      Append(line, u", ");
      Append(line, field(1));
    }
    Append(line, u"> ");
  }
  if (!field(5).IsEmpty()) Append(line, field(5));
  if (!field(7).IsEmpty()) {
    Append(line, u" (");
    Append(line, field(7));
    Append(line, u")");
  }
  if (!add(line)) return;
  // Each of the contact kinds 0 to 2 gives at most one line, from its first entry with a value;
  // the break ends the search for that kind.
  for (int32 kind = 0; kind < 3; ++kind) {
    const tq7Api::IContactInfo& contacts = l.GetContactInfo();
    for (int ci = 0; ci < contacts.Count(); ++ci) {
      if (contacts.GetType(ci) != kind || contacts.GetValue(ci).IsEmpty()) continue;
      tq7PWString t;
      if (!contacts.GetLabel(ci).IsEmpty()) {
        Append(t, contacts.GetLabel(ci).GetBuffer());
        Append(t, u" ");
      }
      Append(t, contacts.GetValue(ci).GetBuffer());
      if (!add(t)) return;
      break;
    }
  }
  if (l.GetDescription().IsEmpty()) return;
  const wchar* d = l.GetDescription().GetBuffer();
  // Each newline ends a line and empty ones are kept: "a\n" gives "a" and an empty line.
  for (uint32 start = 0;;) {
    uint32 end = start;
    while (d[end] && d[end] != u'\n') ++end;
    if (!add(tq7PWString(d + start, end - start))) return;
    if (!d[end]) break;
    start = end + 1;
  }
}

// Looks for a shown label with the landmark's name at its map position. pTextPos is written only
// when one is found, with 0 for a label that isn't a node, so callers have to preset it.
TLabelItemBase* CInfoToolMgr::FindLandmarkLabel(CLabelMgr* labels, const CJSRLandmark& landmark, uint8* pTextPos) {
  if (!labels || landmark.GetName().IsEmpty()) return nullptr;
  const vec2i pos = landmark.MapPosition();
  for (TLabelItemBase* l : labels->GetLabels()) {
    if (!l || l->m_nShown == 0) continue;
    const int32 layer = l->m_nLayer;
    bool match = false;
    if (layer == kLayerLOGO || layer == kLayerIMLO || layer == kLayerWAYP) {
      const vec2i a(l->m_WorldPos.x >> 5, l->m_WorldPos.y >> 5);
      match = a.x == pos.x && a.y == pos.y && SameText(landmark.GetName().GetBuffer(), l->m_pText);
    } else if (layer == kLayerOVR0 || layer == kLayerOVR1) {
      const wchar* name = nullptr;
      vec2i p;
      if (Host().GetOverlayObject(*l, name, p) && name && SameText(landmark.GetName().GetBuffer(), name)) {
        if (l->m_bWorldUnits) p = vec2i(WorldToMap(p.x), WorldToMap(p.y));
        match = p.x == pos.x && p.y == pos.y;
      }
    }
    if (!match) continue;
    if (pTextPos) {
      TLabelNode* node = l->AsNode();
      *pTextPos = node ? node->m_nTextState : 0;
    }
    return l;
  }
  return nullptr;
}

void CInfoToolMgr::DrawHighlights(CSceneMgr*) {
  IInfoToolHost& h = Host();
  CLabelMgr* lm = h.GetLabelMgr();
  if (!lm) return;
  // The loop header doesn't advance the index: erasing moves the next record to i, so only the
  // paths that keep a record add one.
  for (uint32 i = 0; i < m_highlights.size();) {
    THighlightRecord& rec = m_highlights[i];
    const vec2i world = LandmarkWorld(rec.m_landmark);
    // Out of view there is nothing to fade, so a marked record is removed at once while the others
    // wait unchanged.
    if (!h.IsPointVisible(world)) {
      if (rec.m_bRemove)
        m_highlights.erase(m_highlights.begin() + i);
      else
        ++i;
      continue;
    }
    CLabelMgr::PoiDrawStructure s;
    s.m_x = world.x;
    s.m_y = world.y;
    s.m_iconId = rec.m_landmark.GetIconId();
    s.m_layer = kLayerLOGO;
    s.m_bSelected = 1;
    s.m_bDraw = 1;
    s.m_sizePercent = 100;
    s.m_widthFactor = 1.0f;
    s.m_objectId = -1;
    s.m_badgeNumber = m_nHighlightMode == 2 ? rec.m_landmark.GetHashTagNumber() : -1;
    s.m_side = m_nHighlightMode == 1 || m_nHighlightMode == 2 ? 3 : 0;
    // The fade and size state lives in the record between frames. It is lent to the draw structure
    // here and written back after DrawPoi has worked on it.
    s.m_fadeOutStart = rec.m_nFadeOutStart;
    s.m_fadeInStart = rec.m_nFadeInStart;
    s.m_bWasShown = rec.m_bLabelMarked;
    s.m_sizeState = rec.m_nShowState;
    // -1 means that no fade is running, so this is entered in the first visible frame after
    // HideHighlights. The refresh deadline covers the whole fade; without it, drawing could stop
    // halfway.
    if (rec.m_bRemove && s.m_fadeOutStart == -1) {
      if (TLabelItemBase* label = FindLandmarkLabel(lm, rec.m_landmark, nullptr)) label->ClearObjectFlag();
      s.m_fadeOutStart = lm->GetFrameTimeMs();
      h.RaiseRefreshDeadline(lm->GetFrameTimeMs() + kFadeOutMs);
    } else if (rec.m_nShowState != 0 && !rec.m_bLabelMarked) {
      uint8 pos = 0;
      if (TLabelItemBase* label = FindLandmarkLabel(lm, rec.m_landmark, &pos)) {
        if (label->m_nShown) label->SetObjectFlag();
        rec.m_nTextPos = pos == 2 || pos == 6 || pos == 8 ? 0 : pos;
        s.m_bWasShown = 1;
      }
    }
    rectf rc;
    const bool drawn = lm->DrawPoi(s, &rc, true, true);
    const bool fadingOut = s.m_fadeOutStart != -1;
    // Text needs a drawn icon, or a running fade-out whose text already had a position. Text
    // without a position yet also waits for size state 2.
    if ((drawn || (fadingOut && rec.m_nTextPos)) && (s.m_sizeState == 2 || rec.m_nTextPos) &&
        !rec.m_landmark.GetName().IsEmpty()) {
      const int32 category = rec.m_landmark.poiType == 0xFF ? -256 : int32(rec.m_landmark.poiType);
      rec.m_nTextPos = uint8(lm->DrawPoiText(rec.m_landmark.GetName().GetBuffer(), s, rec.m_nTextPos, category, rc,
                                             nullptr, 0xFFu, false));
    }
    if (drawn) {
      lm->ReserveRect(recti(int32(rc.left), int32(rc.top), int32(rc.right), int32(rc.bottom)), 2);
      // Marking the record ends the label search above. Size state 0 without a drawn icon lifts
      // the mark, so the search can take place again later.
      rec.m_bLabelMarked = 1;
    } else if (s.m_sizeState == 0) {
      rec.m_bLabelMarked = 0;
    }
    rec.m_rcIcon = rc;
    rec.m_nFadeOutStart = s.m_fadeOutStart;
    rec.m_nFadeInStart = s.m_fadeInStart;
    rec.m_nShowState = s.m_sizeState;
    // A marked record was given a fade start above at the latest, so -1 here means that DrawPoi
    // has finished the fade and the record can go. An unmarked one that wasn't drawn restarts its
    // fade-in next time.
    if (s.m_fadeOutStart == -1) {
      if (rec.m_bRemove) {
        m_highlights.erase(m_highlights.begin() + i);
        continue;
      }
      if (!drawn) rec.m_nFadeInStart = -1;
    }
    ++i;
  }
}

bool CInfoToolMgr::BuildAvoidRects(const vec2i& iconScreen) {
  m_avoidRects.clear();
  m_avoidRects.clear_failed();
  if (!m_avoidRects.reserve(10)) return false;
  const vec2i icon = Host().GetIconSize();
  // The icon itself comes first, centred on the given point, and the host appends its own
  // rectangles. On any failure DrawSelection leaves out the bubble.
  if (!m_avoidRects.push_back(
          recti(iconScreen.x - icon.x / 2, iconScreen.y - icon.y / 2, iconScreen.x + icon.x / 2, iconScreen.y + icon.y / 2)))
    return false;
  return Host().GetAvoidRects(m_avoidRects) && !m_avoidRects.failed();
}

void CInfoToolMgr::DrawSelection(CSceneMgr*) {
  if (!m_bHasSelection) return;
  IInfoToolHost& h = Host();
  CLabelMgr* lm = h.GetLabelMgr();
  if (!lm) return;
  const int32 icon = m_selected.GetIconId();
  // The large placement needs a remembered first pick and is not used for the pick marker icon or
  // for icons 12000 to 12098.
  const bool large = h.IsLargeSymbolMode() && m_ptFirstPick.x != int32(kNone) && icon != kPickMarkerIcon &&
                     !(icon >= 12000 && icon <= 12098);
  const vec2i world = LandmarkWorld(m_selected);
  if (!h.IsPointVisible(world)) return;
  recti sel;
  GetSelectionRect(sel);
  const vec2 at(float((sel.left + sel.right) / 2), float((sel.top + sel.bottom) / 2));
  CLabelMgr::PoiDrawStructure s;
  s.m_x = world.x;
  s.m_y = world.y;
  // The structure keeps a pointer to this local, so at must live until DrawPoi has returned.
  s.m_pScreenPos = &at;
  s.m_iconId = icon;
  s.m_layer = kLayerLOGO;
  s.m_bSelected = 1;
  s.m_bDraw = 1;
  s.m_sizeState = 1;
  s.m_side = large ? 3 : 0;
  // The top byte of the store id decides on the badge: 0x02000005 >> 24 is 2 and shows the tag
  // number, other stores pass -1.
  s.m_badgeNumber = (m_selected.GetStoreId() >> 24) == 2 ? m_selected.GetHashTagNumber() : -1;
  // The bubble belongs to the icon, so it is left out when the icon isn't drawn.
  if (!lm->DrawPoi(s, nullptr, true, false)) return;
  vec2 screen;
  if (!h.WorldToScreen(world, screen)) screen = at;
  if (!BuildAvoidRects(vec2i(int32(screen.x), int32(screen.y)))) return;
  if (m_bubbleLines.failed()) return;
  h.DrawBubble(m_bubbleLines, vec2i(int32(at.x), int32(at.y)), m_avoidRects, m_rcBubble);
}

void CInfoToolMgr::GetSelectionRect(recti& out) {
  IInfoToolHost& h = Host();
  int32 w = 0, hh = 0;
  vec2 p(0, 0);
  // The first traffic event is measured before the first marker, then the first landmark, then the
  // selection. With none of them the size and point stay zero and the result is (-1, -1, 1, 1).
  if (m_trafficEvents.GetCount() == 0) {
    const CMarkerOverlayWrapper* m = m_markers.GetCount() ? m_markers.At(0) : nullptr;
    vec2i position;
    recti rect;
    if (m && m->GetScreenRect(rect) && m->GetPosition(position)) {
      h.WorldToScreen(position, p);
      w = rect.right - rect.left;
      hh = rect.bottom - rect.top;
    } else {
      const CJSRLandmark* l = m_landmarks.GetCount() ? At(m_landmarks, 0) : (m_bHasSelection ? &m_selected : nullptr);
      if (l) {
        h.WorldToScreen(LandmarkWorld(*l), p);
        int32 group = 0, type = 0;
        tq7PWString name = l->GetIconFilePath();
        int32 size = -1;
        // The icon path may encode group and type: "TQ7IFT__3__17__" gives 3 and 17. Unless both
        // numbers are read, size stays -1 and the general icon size is used.
        if (!name.IsEmpty() && name.Scan(u"TQ7IFT__%d__%d__", &group, &type) == 2)
          size = h.GetNodeIconSize(group, type, p.y);
        if (size >= 0) {
          w = hh = h.IsLargeSymbolMode() ? RoundAway(size * 4.8) : size;
        } else {
          w = hh = h.GetDeviceKind() == 48 ? GetMarkerPixelSize() : h.GetIconSize().x;
        }
      }
    }
  } else {
    const CTrafficEventImpl* e = m_trafficEvents.At(0);
    h.WorldToScreen(e->GetPoint(), p);
    w = hh = h.GetPointLayerIconSize(4, p.y);
  }
  const int32 x = int32(p.x), y = int32(p.y);
  // One extra pixel is added on each side: a width of 20 at x = 100 gives 89 to 111.
  out = recti(x - 1 - w / 2, y - 1 - hh / 2, x + w / 2 + 1, y + hh / 2 + 1);
}

// Returns the ground box, in world units, of an icon placed at the cursor. PickAtCursor calls it
// with both flags off and so gets the plain icon size without shift or margin.
void CInfoToolMgr::GetObjectIconRect(CSceneMgr*, recti& out, bool bPoiSize, bool bWithMargin) {
  IInfoToolHost& h = Host();
  vec2i size = h.GetIconSize();
  if (bPoiSize) {
    const int32 m = GetMarkerPixelSize();
    size = h.GetDeviceKind() == 48 ? vec2i(m, m) : h.GetDefaultIconSize();
  }
  const vec2i c = h.GetCursor();
  recti s(c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2);
  // Both variants move the box 20 pixels down. The margin that follows is half the icon height on
  // all four sides.
  if (bPoiSize || bWithMargin) s = recti(s.left, s.top + 20, s.right, s.bottom + 20);
  if (bWithMargin) {
    const int32 m = h.GetIconSize().y / 2;
    s = recti(s.left - m, s.top - m, s.right + m, s.bottom + m);
  }
  out = GroundBox(h, s);
}

int32 CInfoToolMgr::GetMarkerPixelSize() {
  IInfoToolHost& h = Host();
  // On device kind 48 the marker setting is scaled, so 100 gives 24 pixels; elsewhere the icon
  // width is used.
  return h.GetDeviceKind() == 48 ? RoundAway(h.GetMarkerSize() * 0.24) : h.GetIconSize().x;
}

void CInfoToolMgr::StartPulse(uint32 durationMs, bool enable) {
  m_bPulseOn = enable ? 1 : 0;
  // Switching off leaves clock and duration alone, since the cleared flag already makes
  // GetPulsePercent answer 100.
  if (!enable) return;
  m_nPulseMs = durationMs;
  m_pulseClock.Reset();
  m_pulseClock.Start();
  // This first redraw sets the pulse going; afterwards GetPulsePercent asks for the next one each
  // time it is called during the pulse.
  Host().RaiseRedraw();
}

uint32 CInfoToolMgr::GetPulsePercent() {
  if (!m_bPulseOn || !m_pulseClock.IsRunning()) return 100;
  const double T = m_nPulseMs;
  const double t = m_pulseClock.GetCurrent(1);
  if (t >= T) {
    m_pulseClock.Reset();
    // At the end no further redraw is requested, so the animation stops by itself. A duration of 0
    // also ends here, before the divisions below.
    return 100;
  }
  Host().RaiseRedraw();
  const double a = std::trunc(0.22 * T), b = std::trunc(0.78 * T);
  if (t >= a && t <= b) return 60;
  // u runs from 1 at the outer ends to 0 at the plateau. Neither division can be by zero: t < a
  // implies a > 0, and b is below T.
  const double u = t < a ? (a - t) / a : (t - b) / (T - b);
  // 0.018315639 is exp(-4) and 1.0186573 is 1 / (1 - exp(-4)), so the curve meets 100 at u = 1 and
  // 60 at u = 0 without a jump. With T = 1000 and t = 110, a is 220, u is 0.5 and the result is
  // 86.
  return uint32(100 + RoundAway(-40 * (std::exp(-4 * u * u) - 0.018315639) * 1.0186573));
}
