/*
 * Paints the route still ahead and the driven track into a small picture in software. Layout fits
 * the box around the links, the destination and the track into the picture and leaves the scales
 * and offsets with which ToScreen turns map points into picture pixels. Draw borrows the caller's
 * pixels for one call, lays out again if the size changed, then paints background, frame, lines
 * and markers. Links are stored from the destination back to the start, so DrawRoute runs against
 * the direction of travel.
 */
#include "Engine/MapRes/RouteSnapshot.h"

#include <cmath>

#include "Engine/MapRes/RouteDrawingData.h"

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The first point replaces the box instead of widening it, so the initial zero rectangle does not
// pull the bounds to the map origin.
void Extend(recti& r, bool& empty, const vec2i& p) {
  if (empty) {
    r = recti(p.x, p.y, p.x, p.y);
    empty = false;
    return;
  }
  if (p.x < r.left) r.left = p.x;
  if (p.x > r.right) r.right = p.x;
  if (p.y < r.top) r.top = p.y;
  if (p.y > r.bottom) r.bottom = p.y;
}

// Thinning step of a run of points.
int32 Step(size_t count) { return count < 100 ? 1 : 3; }

}  // namespace

// The context takes its clip in two forms, with the last row and column included or one past them:
// a 240 x 240 picture at (0, 0) gives 0..239 and 0..240. Both are cut to the image.
void CRouteSnapshot::CContext::ClipToPicture(const recti& picture) {
  recti incl(picture.left, picture.top, picture.right - 1, picture.bottom - 1), excl = picture;
  const bool none = !incl.Intersect(recti(0, 0, GetWidth() - 1, GetHeight() - 1));
  excl.Intersect(recti(0, 0, GetWidth(), GetHeight()));
  SetClipBoth(incl, excl, none);
}

CRouteSnapshot::CRouteSnapshot(CRouteDrawingData* route) : m_pRoute(route) {
  m_DC.SetBrush(bsSolid, 0xFFFFFFFF);
  Layout();
  m_Track.clear();
}

CRouteSnapshot::~CRouteSnapshot() {}

int32 CRouteSnapshot::SetLineWidth(int32 width) {
  m_nLineWidth = width;
  return 0;
}
int32 CRouteSnapshot::GetLineWidth(int32& width) const {
  width = m_nLineWidth;
  return 0;
}
int32 CRouteSnapshot::SetOutlineWidth(int32 width) {
  m_nOutlineWidth = width;
  return 0;
}
int32 CRouteSnapshot::GetOutlineWidth(int32& width) const {
  width = m_nOutlineWidth;
  return 0;
}
int32 CRouteSnapshot::SetRouteColours(uint32 colour, uint32 outline) {
  m_nRouteColour = colour;
  m_nRouteOutlineColour = outline;
  return 0;
}
int32 CRouteSnapshot::GetRouteColours(uint32& colour, uint32& outline) const {
  colour = m_nRouteColour;
  outline = m_nRouteOutlineColour;
  return 0;
}
int32 CRouteSnapshot::SetTrackColours(uint32 colour, uint32 outline) {
  m_nTrackColour = colour;
  m_nTrackOutlineColour = outline;
  return 0;
}
int32 CRouteSnapshot::GetTrackColours(uint32& colour, uint32& outline) const {
  colour = m_nTrackColour;
  outline = m_nTrackOutlineColour;
  return 0;
}
int32 CRouteSnapshot::SetBackground(bool transparent, uint32 colour) {
  m_bTransparent = transparent;
  m_nBackgroundColour = colour;
  return 0;
}
int32 CRouteSnapshot::GetBackground(bool& transparent, uint32& colour) const {
  transparent = m_bTransparent;
  colour = m_nBackgroundColour;
  return 0;
}

bool CRouteSnapshot::RouteCreated() const {
  return m_pRoute && m_pRoute->IsCreated() && m_pRoute->GetSource() && m_pRoute->GetPathLinks();
}

// The route's last waypoint, or path link record 0's reference point.
bool CRouteSnapshot::Destination(vec2i& out) const {
  if (!RouteCreated()) return false;
  IRouteSource* source = m_pRoute->GetSource();
  const int32 n = source->GetWaypointCount();
  IRouteSource::TWaypoint w;
  if (n > 0 && source->GetWaypoint(n - 1, w)) {
    out = w.position;
    return true;
  }
  const CPathLinkArray& links = *m_pRoute->GetPathLinks();
  if (links.size() == 0) return false;
  out = links[0].m_ptLinkFirstPoint;
  return true;
}

// Scales are map units per pixel, a unit across counting as 0.7 of a unit up. The direction that
// needs the larger scale sets it and the other is centred. Bounds of 44000 x 22000 in a 240 x 240
// picture leave 220 pixels inside the margins: sx = 140, sy = 100, so the scales become 200 across
// and 140 up, and m_nOffsetY = (220 - 157.1) / 2 = 31.
void CRouteSnapshot::Layout() {
  bool empty = true;
  m_Bounds = recti(0, 0, 0, 0);
  if (RouteCreated()) {
    const CPathLinkArray& links = *m_pRoute->GetPathLinks();
    for (uint32 i = 0; i < links.size(); ++i) Extend(m_Bounds, empty, links[i].m_ptLinkFirstPoint);
    vec2i destination;
    if (m_pRoute->GetSource()->GetWaypointCount() > 0 && Destination(destination))
      Extend(m_Bounds, empty, destination);
  }
  for (const vec2i& p : m_Track) Extend(m_Bounds, empty, p);
  m_nOffsetX = m_nOffsetY = 0;
  if (m_nWidth == 0 || m_nHeight == 0) {
    m_fScaleX = m_fScaleY = 0;
    return;
  }
  const double bw = std::fabs(double(m_Bounds.right) - m_Bounds.left);
  const double bh = std::fabs(double(m_Bounds.bottom) - m_Bounds.top);
  const int32 innerW = m_nWidth - 2 * m_nMarginX, innerH = m_nHeight - 2 * m_nMarginY;
  // a picture no larger than its margins gets the smallest scale
  double sx = innerW > 0 ? bw * 0.7 / innerW : 0, sy = innerH > 0 ? bh / innerH : 0;
  // The floor keeps the divisions below and in ToScreen away from zero when all points coincide.
  if (sx < 0.1) sx = 0.1;
  if (sy < 0.1) sy = 0.1;
  double s;
  if (sx > sy) {
    s = sx;
    m_nOffsetY = int32((innerH - bh / s) * 0.5);
  } else {
    s = sy;
    m_nOffsetX = int32((innerW - bw * 0.7 / s) * 0.5);
  }
  m_fScaleY = float(s);
  m_fScaleX = float(s / 0.7);
}

// Map y grows upwards and picture y downwards, so y is subtracted from the height. In the example
// at Layout the point (left, top), top being the smallest y, lands at (10, 240 - 41) = (10, 199).
// m_Origin is added later, by the drawing methods.
vec2i CRouteSnapshot::ToScreen(const vec2i& p) const {
  if (m_fScaleX == 0 || m_fScaleY == 0) return vec2i(0, 0);
  const int32 x = RoundHalfAway((double(p.x) - m_Bounds.left) / m_fScaleX) + m_nMarginX + m_nOffsetX;
  const int32 y = m_nHeight - (RoundHalfAway((double(p.y) - m_Bounds.top) / m_fScaleY) + m_nMarginY + m_nOffsetY);
  return vec2i(x, y);
}

// Degrees become units of 1/100000 degree, cut towards zero: longitude 11.25 gives x = 1125000. A
// point with x = 0 or equal to the one before is not stored.
void CRouteSnapshot::AddTrackPosition(double latitude, double longitude) {
  const vec2i p(int32(longitude * 100000), int32(latitude * 100000));
  if (p.x != 0 && (m_Track.empty() || !(m_Track.back().x == p.x && m_Track.back().y == p.y))) m_Track.push_back(p);
  Layout();
}

// The outline is a wider line drawn first: with both widths 2, a 4 pixel line lies under a 2 pixel
// one.
void CRouteSnapshot::DrawSegment(const vec2i& a, const vec2i& b, uint32 colour, uint32 outline) {
  const vec2i sa = ToScreen(a), sb = ToScreen(b);
  m_DC.SetPen(psSolid, m_nLineWidth + m_nOutlineWidth, outline);
  m_DC.DrawLine(sa.x + m_Origin.x, sa.y + m_Origin.y, sb.x + m_Origin.x, sb.y + m_Origin.y);
  m_DC.SetPen(psSolid, m_nLineWidth, colour);
  m_DC.DrawLine(sa.x + m_Origin.x, sa.y + m_Origin.y, sb.x + m_Origin.x, sb.y + m_Origin.y);
}

void CRouteSnapshot::DrawMarker(const vec2i& p, uint32 colour) {
  const vec2i s = ToScreen(p);
  const recti square(s.x - 5 + m_Origin.x, s.y - 5 + m_Origin.y, s.x + 5 + m_Origin.x, s.y + 5 + m_Origin.y);
  m_DC.FillSolidRect(&square, colour);
}

void CRouteSnapshot::DrawRoute() {
  if (!RouteCreated()) return;
  IRouteSource* source = m_pRoute->GetSource();
  const CPathLinkArray& links = *m_pRoute->GetPathLinks();
  const int32 total = int32(links.size());
  int32 n = total;
  const int32 vehicle = m_pRoute->GetVehicleLink();
  // Links past the vehicle's index are already driven. With 250 links and the vehicle on link 121,
  // n is 122; the step of 3 takes k = 3, 6 .. 120, and 121 is added as the last so that the line
  // reaches the vehicle's link.
  if (n > vehicle + 1) n = vehicle + 1;
  if (n < 2) return;
  const int32 step = Step(size_t(n));
  vec2i previous;
  if (!Destination(previous)) return;
  IRouteSource::TWaypoint start;
  const bool haveStart = source->GetWaypointCount() > 0 && source->GetWaypoint(0, start);
  for (int32 k = 1; k < n; ++k) {
    if (k % step != 0 && k != n - 1) continue;
    vec2i p = links[uint32(k)].m_ptLinkFirstPoint;
    if (k == n - 1 && n == total && haveStart) p = start.position;
    DrawSegment(previous, p, m_nRouteColour, m_nRouteOutlineColour);
    previous = p;
  }
}

void CRouteSnapshot::DrawTrack() {
  const size_t count = m_Track.size();
  if (count < 2) return;
  const size_t step = size_t(Step(count));
  size_t previous = 0;
  for (size_t i = 1; i < count; ++i) {
    if (i % step != 0 && i != count - 1) continue;
    DrawSegment(m_Track[previous], m_Track[i], m_nTrackColour, m_nTrackOutlineColour);
    previous = i;
  }
}

bool CRouteSnapshot::Draw(uint16* pixels, int32 x, int32 y, int32 w, int32 h, int32 W, int32 H) {
  // Bounding the sizes also keeps the sums below small: x + w is at most 16383 + 16384.
  const int32 kLimit = 0x4000;
  if (!pixels || W <= 0 || H <= 0 || w <= 0 || h <= 0 || W > kLimit || H > kLimit || w > kLimit || h > kLimit)
    return false;
  // a picture that misses the image draws nothing
  if (x >= W || y >= H || x <= -w || y <= -h) return false;
  TOffscreenInfo info{};
  info.nWidth = W;
  info.nHeight = H;
  info.ColorDepth = 16;
  info.nData = (uint32(tq7POffscreen::clrTypeBGR) << 16) | 1;
  m_DC.tq7POffscreen::Attach(pixels, info);
  if (!m_DC.ResetSurface()) {
    m_DC.tq7POffscreen::Attach(nullptr, info);
    return false;
  }
  // everything stays inside the picture and the image
  const recti picture(x, y, x + w, y + h);
  m_DC.ClipToPicture(picture);
  m_Origin = vec2i(x, y);
  // Moving the picture changes m_Origin alone and needs no new layout. A route that changed while
  // the size stayed the same is not laid out here; that takes a call to Layout.
  if (w != m_nWidth || h != m_nHeight) {
    m_nWidth = w;
    m_nHeight = h;
    Layout();
  }
  if (!m_bTransparent) m_DC.FillSolidRect(&picture, m_nBackgroundColour);
  // the frame is an outline: the context's rectangle would also fill it
  m_DC.SetPen(psSolid, 2, kFrameColour);
  const vec2i frame[5] = {vec2i(x + 1, y + 1), vec2i(x + w - 1, y + 1), vec2i(x + w - 1, y + h - 1),
                          vec2i(x + 1, y + h - 1), vec2i(x + 1, y + 1)};
  m_DC.Polyline(frame, 5);
  // Later drawing covers earlier: the track lies over the route and the destination marker over
  // both. With a single track position the last marker hides the first.
  DrawRoute();
  DrawTrack();
  if (!m_Track.empty()) {
    DrawMarker(m_Track.front(), kFirstTrackColour);
    DrawMarker(m_Track.back(), kLastTrackColour);
  }
  vec2i destination;
  if (Destination(destination)) DrawMarker(destination, kDestinationColour);
  m_DC.SetClipRect(nullptr);
  m_DC.tq7POffscreen::Attach(nullptr, info);
  return true;
}
