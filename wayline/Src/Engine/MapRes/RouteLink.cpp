/*
 * Turns one path link of a route into drawable points, reversed for links driven against their
 * stored order, clipped at waypoints and cut where an animation's distance budget runs out. Create
 * first tries the route spline for augmented-reality views, and otherwise loads the road points
 * into the owner's shared buffer and copies the wanted part into a CLink that this object owns.
 * The budget is passed by reference and reduced by each link, so the order in which links are
 * created decides where the drawn route stops.
 */
#include "Engine/MapRes/RouteLink.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/MapRes/RouteDrawingData.h"
#include "Platform/Logger.h"

namespace {

const int32 kNoIndex = TLinkWaypointClip::kNone;

// The point of segment a-b nearest p (clamped to the segment).
vec2i Project(const vec2i& p, const vec2i& a, const vec2i& b) {
  // For a = (0, 0), b = (10, 0) and p = (4, 3), t is 0.4 and the result (4, 0). A zero-length
  // segment returns a, which avoids dividing by zero.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l2 = dx * dx + dy * dy;
  if (l2 <= 0) return a;
  double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / l2;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return vec2i(int32(std::lround(a.x + t * dx)), int32(std::lround(a.y + t * dy)));
}

}  // namespace

// The value packs two five-bit speeds in steps of 5, one for each direction; inverted points swap
// their roles. For 202 (10 + 6 * 32) the low field gives 50 and the high one 30. A negative value
// gives 0.
uint32 RouteLinkSpeed(int32 speedValue, bool againstStoredOrder, bool pointsInverted) {
  if (speedValue < 0) return 0;
  const uint32 w = uint32(speedValue);
  return againstStoredOrder == pointsInverted ? (w & 31) * 5 : ((w >> 5) & 31) * 5;
}

CRouteLink::~CRouteLink() { Destroy(); }

void CRouteLink::Destroy() {
  delete m_pGeometry;
  m_pGeometry = nullptr;
}

// Bits 14 and 15 of the link flags, inverted: 0x4000 gives 2. An invalid link gives 3, the same as
// a link with neither bit set.
uint32 CRouteLink::GetDirection(CPathLinkArray* links) const {
  if (!links || m_nRouteLinkId < 0 || m_nRouteLinkId >= int32(links->size())) return 3;
  return (~uint32((*links)[uint32(m_nRouteLinkId)].m_nLinkFlags) >> 14) & 3;
}

bool CRouteLink::CreateFromSpline(IRouteSource* spline, CPathLinkArray* links, int32 id) {
  Destroy();
  m_nFlags = 0;
  if (!links) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateFromSpline error - route engine %p not valid!", static_cast<void*>(links));
    return false;
  }
  const int32 n = int32(links->size());
  if (id < 0 || id >= n) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateFromSpline error - path link size %d < route link id %d", n, id);
    return false;
  }
  const vec2i* points = nullptr;
  uint32 count = 0;
  if (!spline || !spline->GetSplinePoints(id, points, count, -1, false)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CreateFromSpline error - GetSplinePoints failed for iRouteLinkID(%i)!", id);
    return false;
  }
  // An empty spline counts as success but leaves the geometry null, and Create then returns true
  // as well without loading road points.
  if (!points || count == 0) return true;
  const TLinkPathData& r = (*links)[uint32(id)];
  m_nLength = r.m_nLinkLength;
  m_nSpeed = r.m_nLinkSpeed;
  m_nClass = r.m_nLinkType & 15;
  m_pGeometry = new (std::nothrow) CLink();
  if (!m_pGeometry) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
    return false;
  }
  if (count > 0x7fffffffu || !m_pGeometry->SetMidVerticesBuffer(int32(count))) {
    TQ7_LOG(TQ7_LOG_ERROR, "SetMidVerticesBuffer failed(%i)!", int32(count));
    return false;
  }
  if (!m_pGeometry->Create(r.m_nLinkOffset, int32(count))) {
    TQ7_LOG(TQ7_LOG_ERROR, "Creation of a new instance of the route link failed!");
    return false;
  }
  std::copy(points, points + count, m_pGeometry->GetPoints());
  m_StartClip = m_EndClip = vec2i(kNoClip, kNoClip);
  m_nFlags = uint8(kRL_Complete | kRL_Spline | (r.m_nLinkType == 8 ? kRL_Class8 : 0));
  return true;
}

bool CRouteLink::Create(IRouteLinkLoader* loader, CPathLinkArray* links, CRouteDrawingData* owner, int32 id,
                        int32& remaining, bool complete) {
  m_nRouteLinkId = id;
  // Augmented-reality views draw the route spline.
  if (owner && owner->GetView() && owner->GetView()->IsAugmentedReality() &&
      CreateFromSpline(owner->GetSource(), links, id))
    return true;
  Destroy();
  // The loader adds its own bits to these flags, so they must start from 0. Destroy likewise
  // clears what a failed spline attempt may have allocated.
  m_nFlags = 0;
  if (!loader || !links || !owner) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRouteLink::Create error - map mgr %x, route engine %x, caller %x",
            uint32(uintptr_t(loader)), uint32(uintptr_t(links)), uint32(uintptr_t(owner)));
    return false;
  }
  const int32 n = int32(links->size());
  if (id < 0 || id >= n) {
    TQ7_LOG(TQ7_LOG_ERROR, "CRouteLink::Create error - path link size %d < route link id %d", n, id);
    return false;
  }
  const TLinkPathData& r = (*links)[uint32(id)];
  vec2i A, B;
  int32 s = kNoIndex, e = kNoIndex;
  if (const TLinkWaypointClip* c = owner->FindClip(id)) {
    if (c->startIndex == TLinkWaypointClip::kNotDrawn) {
      TQ7_LOG(TQ7_LOG_ERROR, "Finding of attributes of a link which contains a waypoint failed!");
      return false;
    }
    A = c->start;
    B = c->end;
    s = c->startIndex;
    e = c->endIndex;
  }
  const bool clipped = s != kNoIndex || e != kNoIndex;

  // The owner's shared buffer: its points are copied below, before any
  // other load.
  vec2i* pts = owner->GetMidVertBuf();
  uint32 count = 0, speed = 0;
  int32 record = -1;
  // CRoadNetworkRouteMap drops a first point equal to the previous one. Starting from kNoClip
  // keeps this link's first point, so that clip indexes still match the stored points.
  vec2i previous(kNoClip, kNoClip);
  if (!pts || !loader->LoadRouteLink_Offbrd(r, pts, owner->GetMidVertCapacity(), count, m_nFlags, previous, speed,
                                            record)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading of the route link %d failed!", id);
    return false;
  }
  if (s != kNoIndex) A = owner->ClipToMap(A);
  if (e != kNoIndex) B = owner->ClipToMap(B);
  const bool reversed = (r.m_nLinkFlags & ePathLinkAgainst) != 0;
  if (count == 0) {
    // No tile data: two points in stored order.
    const vec2i rp = r.m_ptLinkFirstPoint, np = id > 0 ? (*links)[uint32(id - 1)].m_ptLinkFirstPoint : rp;
    // Without clips the drawn line runs from this link's first point to that of link id - 1,
    // whichever the stored direction; link 0 has no such neighbour and repeats its own point.
    vec2i p0, p1;
    if (s != kNoIndex && e != kNoIndex) p0 = reversed ? B : A, p1 = reversed ? A : B;
    else if (e != kNoIndex) p0 = reversed ? np : rp, p1 = B;
    else if (s != kNoIndex) p0 = A, p1 = reversed ? rp : np;
    else p0 = reversed ? np : rp, p1 = reversed ? rp : np;
    if (owner->GetMidVertCapacity() < 2) return false;
    pts[0] = p0;
    pts[1] = p1;
    count = 2;
    // The clips are already part of the two points, so the clip branches below must not run. The
    // flag clipped stays set, and the budget step still measures the shortened line.
    s = e = kNoIndex;
  }
  // Clip indexes past the loaded points cannot be honoured.
  if ((s != kNoIndex && (s < 0 || uint32(s) + 1 >= count)) || (e != kNoIndex && (e < 0 || uint32(e) >= count)) ||
      (s != kNoIndex && e != kNoIndex && e < s)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading of the route link %d failed!", id);
    return false;
  }
  m_pGeometry = new (std::nothrow) CLink();
  if (!m_pGeometry) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation error!");
    return false;
  }
  m_nLength = r.m_nLinkLength;
  m_nSpeed = uint16(speed > r.m_nLinkSpeed ? speed : r.m_nLinkSpeed);
  // The higher of both speeds counts, but at least 30: 25 and 20 give 30.
  if (m_nSpeed < 30) m_nSpeed = 30;
  m_nClass = r.m_nLinkType & 15;
  if (s != kNoIndex) m_nFirstPointIndex = s;
  // Upper bound of the points written below. For s = 1 and e = 3 that is 5, while A, two stored
  // points and B need 4; the final count m goes to CLink::Create.
  int32 out;
  if (s != kNoIndex && e != kNoIndex) out = e + 3 - s;
  else if (e != kNoIndex) out = e + 2;
  else if (s != kNoIndex) out = int32(count) - s;
  else out = int32(count);
  if (!m_pGeometry->SetMidVerticesBuffer(out)) return false;
  m_StartClip = m_EndClip = vec2i(kNoClip, kNoClip);
  vec2i* o = m_pGeometry->GetPoints();
  int32 m = 0;
  const int32 cn = int32(count);
  // A lies on the stored segment from s, B on the one from e. For s = 1 and e = 3 the output is A,
  // P2, P3, B, or B, P3, P2, A when reversed. An end that coincides with its neighbouring stored
  // point is mostly left out, to avoid a zero-length piece. The clip fields take the outer stored
  // point of each cut segment, here P1 and P4, for the refinement at the end.
  if (s != kNoIndex && e != kNoIndex) {
    if (!reversed) {
      if (A != pts[s + 1]) o[m++] = A, m_StartClip = pts[s];
      for (int32 i = s + 1; i <= e; ++i) o[m++] = pts[i];
      // B follows unless it repeats the last point written (A alone, or
      // nothing at all when A coincided with the next point, never counts).
      if (m == 0 || (m == 1 && o[0] == A) || B != o[m - 1]) o[m++] = B, m_EndClip = pts[e + 1 < cn ? e + 1 : e];
    } else {
      if (B != pts[e]) o[m++] = B, m_StartClip = pts[e + 1 < cn ? e + 1 : e];
      for (int32 i = e; i >= s + 1; --i) o[m++] = pts[i];
      if (m == 0 || A != o[m - 1]) o[m++] = A, m_EndClip = pts[s];
    }
  } else if (e != kNoIndex) {
    if (!reversed) {
      for (int32 i = 0; i <= e; ++i) o[m++] = pts[i];
      // With e = 0 only one stored point precedes B, so B is written even if equal, to keep two
      // points for a line.
      if (e == 0 || B != pts[e]) o[m++] = B, m_EndClip = pts[e + 1 < cn ? e + 1 : e];
    } else {
      if (e == 0 || B != pts[e]) o[m++] = B, m_StartClip = pts[e + 1 < cn ? e + 1 : e];
      for (int32 i = e; i >= 0; --i) o[m++] = pts[i];
    }
  } else if (s != kNoIndex) {
    if (!reversed) {
      if (cn - s - 1 == 1 || A != pts[s + 1]) o[m++] = A, m_StartClip = pts[s];
      for (int32 i = s + 1; i < cn; ++i) o[m++] = pts[i];
    } else {
      for (int32 i = cn - 1; i >= s + 1; --i) o[m++] = pts[i];
      if (cn == s || A != pts[s + 1]) o[m++] = A, m_EndClip = pts[s];
    }
  } else {
    for (int32 i = 0; i < cn; ++i) o[m++] = reversed ? pts[cn - 1 - i] : pts[i];
  }
  if (m == 0) m = 1;

  // The animation budget.
  if (remaining >= 0 && m_nLength > 0) {
    IRouteView* view = owner->GetView();
    if (!view) {
      TQ7_LOG(TQ7_LOG_ERROR, "CRouteLink::Create error - NULL map controller");
      remaining = -1;
    } else {
      double walked = -1;
      // The stored distance covers the whole link, so it serves only for an unclipped link that
      // fits; otherwise the points are measured.
      if (int64(r.m_nLinkDist) > remaining || clipped) {
        double sum = 0, before = 0, segLen = 0;
        int32 k = 1;
        for (; k < m; ++k) {
          segLen = view->GetMapDistance(o[k - 1], o[k]);
          before = sum;
          sum += segLen;
          if (sum >= remaining || k == m - 1) break;
        }
        if (m < 2) k = 0;
        const double t = segLen > 0 ? (remaining - before) / segLen : 1.0;
        // With segments of 40, 40, 40 and 60 remaining, k is 2, before is 40 and t is 0.5: the
        // third point moves to the middle of its segment and the rest is dropped. A spent budget
        // of 0 gives t = 0, collapsing the link onto its first point.
        if (k > 0 && (k < m - 1 || t < 1)) {
          m_nFlags |= kRL_Partial;
          const vec2i a = o[k - 1], b = o[k];
          o[k] = vec2i(int32(a.x + t * (double(b.x) - a.x)), int32(a.y + t * (double(b.y) - a.y)));
          m = k + 1;
          sum = before + (t < 1 ? t * segLen : segLen);
        } else if (clipped) {
          // The clipped piece fits whole, so its measured length replaces that of the full link.
          m_nLength = int32(sum);
        }
        walked = sum;
      }
      remaining -= walked >= 0 ? int32(walked) : int32(r.m_nLinkDist);
    }
  }
  if (!m_pGeometry->Create(record, m)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Creation of a new instance of the route link failed!");
    return false;
  }
  // Clip points refined to 1/32 units: the exact ends on the first and last
  // segments.
  const vec2i unrefinedStart = m_StartClip;
  if (m >= 2 && m_StartClip.x != kNoClip) {
    // Map points are whole units and can lie beside the road line. For segment (0, 0) to (10, 3)
    // and A = (5, 2) the projection gives (164, 49), that is (5.125, 1.53). If both clips share a
    // segment, o[1] is a clip point itself, so the stored far end sets the direction.
    const vec2i toward = (s == e && m_EndClip.x != kNoClip) ? m_EndClip * 32 : o[1] * 32;
    m_StartClip = Project(o[0] * 32, m_StartClip * 32, toward);
  } else {
    m_StartClip = vec2i(kNoClip, kNoClip);
  }
  if (m >= 2 && m_EndClip.x != kNoClip) {
    // Both clips on one stored segment: that segment from its start.
    const vec2i from = (s == e && unrefinedStart.x != kNoClip) ? unrefinedStart * 32 : o[m - 2] * 32;
    m_EndClip = Project(o[m - 1] * 32, from, m_EndClip * 32);
  } else {
    m_EndClip = vec2i(kNoClip, kNoClip);
  }
  if (complete) m_nFlags |= kRL_Complete;
  if (m_nClass == 8) m_nFlags |= kRL_Class8;
  return true;
}
