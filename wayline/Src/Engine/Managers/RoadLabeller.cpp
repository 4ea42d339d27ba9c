// The road labeller's frame set-up, text metrics, records and fades, and
// the order in which the anchors of a road are tried.
#include "Engine/Managers/RoadLabeller.h"

#include <algorithm>
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Platform/System.h"

// The cast to unsigned makes the shift bring in zeros, so the loop also ends for a negative v,
// which gives 32. 5 gives 3, and 0 gives 1 so that a tree built from the result has a root.
int32 BitCount(int32 v) {
  int32 n = 0;
  for (uint32 u = uint32(v); u; u >>= 1) ++n;
  return n ? n : 1;
}

// The test on k keeps the shift below the width of the type, where it would be undefined. k = 3
// gives 7.
int32 LowMask(int32 k) { return k < 32 ? int32((uint32(1) << k) - 1u) : -1; }

namespace {
// The levels of a set and the window of its anchors in the slots; false
// when the level does not exist.
bool LevelSlots(int32 level, const TRoadAnchorSet& set, int32& start, int32& step, int32& full, int32& window) {
  // For n = 5 and centre = 2 there are 3 levels and 7 slots, with the window starting at slot 1.
  // Level 0 visits slot 3 (anchor 2), level 1 slots 1 and 5 (anchors 0 and 4), and level 2 slots
  // 0, 2, 4 and 6, of which 2 and 4 lie in the window (anchors 1 and 3).
  const int32 n = set.n;
  const int32 B = BitCount(n);
  // A centre away from the middle shifts the window, so the tree gets one more level to hold it.
  // With n = 5 and centre = 1 there are 15 slots, the window starts at 6, and the root, slot 7, is
  // anchor 1.
  const int32 L = n / 2 != set.centre ? B + 1 : B;
  // The bound on L keeps the shift for step, and the sum of a slot and step, within int32.
  if (level < 0 || level >= L || L >= 31) return false;
  full = LowMask(L);
  window = n / 2 - set.centre + (full - n) / 2;
  start = LowMask(L - level - 1);
  step = 1 << (L - level);
  return true;
}
}  // namespace

// The result says whether the level exists, not how many anchors it gave, so callers can count
// levels up until they get 0. A set with n of 0 still has one anchor, its first, on level 0.
int32 GetLevelAnchors(int32 level, const TRoadAnchorSet& set, tq7std::vector<int16>& out) {
  out.clear();
  if (set.n <= 0) {
    if (level != 0) return 0;
    out.push_back(set.first);
    return 1;
  }
  int32 start, step, full, w;
  if (!LevelSlots(level, set, start, step, full, w)) return 0;
  for (int32 p = start; p < full; p += step)
    if (p >= w && p < w + set.n) out.push_back(int16(set.first + p - w));
  return 1;
}

// Walks the same slots as GetLevelAnchors without filling a vector. The two must agree, because
// the admitted count worked out here is compared with ranks taken from the lists made there.
int32 CountLevelAnchors(int32 level, const TRoadAnchorSet& set, int32& count) {
  count = 0;
  if (set.n <= 0) {
    if (level != 0) return 0;
    count = 1;
    return 1;
  }
  int32 start, step, full, w;
  if (!LevelSlots(level, set, start, step, full, w)) return 0;
  for (int32 p = start; p < full; p += step) count += p >= w && p < w + set.n;
  return 1;
}

// ---------------------------------------------------------------------------

uint8 TRoadLabelRecord::Alpha(int64 nowMs) const {
  // A fade covers 255 steps in 250 ms, hence the factor 1.02. At 100 ms a fade-in gives 102 and a
  // fade-out 153. The cap comes before the conversion to int32, so a very old stamp can't overflow
  // it.
  const int64 e = nowMs - m_stampMs;
  const int32 faded = int32(std::fmin(255.0, std::trunc(double(e) * 1.02)));
  if (m_flags & kFadingIn) return uint8(faded < 0 ? 0 : faded);
  if (m_flags & kFadingOut) return uint8(255 - (faded < 0 ? 0 : faded));
  return IsShown() ? 255 : 0;
}

// The record keeps its item, set, anchor and rank, and its order becomes 0 rather than negative.
// It therefore stays in the list and can be tried again in a later frame.
void TRoadLabelRecord::Reset(bool keepScreen) {
  m_order = 0;
  m_stampMs = 0;
  m_flags &= uint16(~((keepScreen ? 0 : kScreen) | kFailed | kFadingIn | kFadingOut | kHeldBack));
}

CRoadLabeller::CRoadLabeller(CLabelMgr* labels, CMapController* controller)
    : m_pLabelMgr(labels), m_pController(controller) {}

CRoadLabeller::~CRoadLabeller() {}

TLabelMask& CRoadLabeller::GetLabelMask() { return m_pLabelMgr ? m_pLabelMgr->GetMask() : m_ownMask; }

// An empty or inverted view rectangle counts as none, and frame is then left untouched.
bool CRoadLabeller::GetFrameRect(recti& frame) {
  if (!m_pLabelMgr) return false;
  const recti& v = m_pLabelMgr->GetViewRect();
  if (v.right <= v.left || v.bottom <= v.top) return false;
  frame = v;
  return true;
}

// Refreshes the values the later passes read. The centre and scale must be set before the clip
// line is computed, and the units per pixel before the repeat distance.
uint8 CRoadLabeller::BeginFrame() {
  IRoadLabelHost& h = Host();
  m_centre = h.GetViewCentre();
  m_hScale = h.GetHorizontalScale();
  vec2 r = h.GetCameraRight();
  const float len = std::sqrt(r.x * r.x + r.y * r.y);
  m_cameraRight = len > 0 ? vec2(r.x / len, r.y / len) : vec2(1, 0);
  m_unitsPerPixelNow = h.GetUnitsPerPixel();
  // The previous value is stored only when the flag is set, so small zoom steps add up against the
  // last refreshed scale until they pass the threshold. The flag then holds until EndFrame.
  if (!m_bViewChanged && std::fabs(m_unitsPerPixelNow - m_unitsPerPixelPrev) > 1e-5f) m_bViewChanged = 1;
  if (m_bViewChanged) {
    m_unitsPerPixel = m_unitsPerPixelNow;
    m_pixelToWorld[0] = 0;
    for (int32 i = 1; i < 512; ++i) m_pixelToWorld[i] = m_pixelToWorld[i - 1] + m_unitsPerPixel;
    m_levelPixelSize = h.GetLevelPixelSize();
    m_tenPixels = 10 * m_unitsPerPixel;
    m_haloHalf = h.GetHaloWidth() * 0.5f;
    m_unitsPerPixelPrev = m_unitsPerPixelNow;
  }
  if (h.ForcesScreenLabels()) {
    m_bScreenMode = 1;
  } else {
    const float p = h.GetPitchDegrees();
    // The gap between 49 and 51 degrees stops the mode from flipping back and forth around one
    // angle. At a pitch of 50 the mode stays as it was.
    m_bScreenMode = m_bScreenMode ? !(p >= 51) : p < 49;
  }
  int32 w = 0, hh = 0;
  h.GetScreenSize(w, hh);
  m_minScreenSide = w < hh ? w : hh;
  // A 480 x 800 screen gives 160 pixels.
  m_minRepeatPixels = float(m_minScreenSide) / 3;
  m_minRepeatDistance = m_minRepeatPixels * m_unitsPerPixel;
  m_pathTolerance = 5 * m_levelPixelSize;
  m_bClipLine = ComputeClipLine(m_clipLine) ? 1 : 0;
  m_bDropOnFailure = h.GetDropOnFailure() ? 1 : 0;
  m_bMapMoving = h.IsMapMoving() ? 1 : 0;
  m_nowMs = h.NowMs();
  m_nextOrder = 32767;
  return m_bViewChanged;
}

// The sign of the cross product gives the side, so the order of the two line points decides which
// half is visible. For a line from (0, 0) to (1, 0), the point (0, -1) gives -1 and is beyond. The
// tolerance applies to the product, not to a distance, so it narrows as the line gets longer.
bool CRoadLabeller::IsBeyondClipLine(const vec2& p) {
  const vec2& a = m_clipLine[0];
  const vec2& b = m_clipLine[1];
  const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  if (std::fabs(cross) < 1e-5f) return false;  // on the line: neither side
  return cross < 0;                              // right of the line
}

bool CRoadLabeller::IsOnClipLine(const vec2& p) const {
  const vec2& a = m_clipLine[0];
  const vec2& b = m_clipLine[1];
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) < 1e-5f;
}

// Meant to be called repeatedly with the same i, which is left where the next run has to be looked
// for. With two visible points, two beyond and one visible, the first call gives the two points
// and a crossing. The second gives a crossing and the last point, with runStart at 4 and entered
// set. A run may hold a single point.
int32 CRoadLabeller::ClipPathToView(const vec2* pts, int32 n, int32& i, int32& runStart, tq7std::vector<vec2>& out,
                                    bool& entered) {
  out.clear();
  entered = false;
  if (n < 2) return 0;
  runStart = i;
  if (i >= n) return 0;
  const vec2& a = m_clipLine[0];
  const vec2 d(m_clipLine[1].x - a.x, m_clipLine[1].y - a.y);
  // The crossing of p -> q with the line (false when parallel).
  auto crossing = [&](const vec2& p, const vec2& q, vec2& x) {
    const vec2 e(q.x - p.x, q.y - p.y);
    const float den = e.x * d.y - e.y * d.x;
    if (std::fabs(den) < 1e-12f) return false;
    const float t = ((a.x - p.x) * d.y - (a.y - p.y) * d.x) / den;
    x = vec2(p.x + e.x * t, p.y + e.y * t);
    return true;
  };
  if (!IsBeyondClipLine(pts[i])) out.push_back(pts[i]);
  for (++i; i < n; ++i) {
    const bool prevBeyond = IsBeyondClipLine(pts[i - 1]), curBeyond = IsBeyondClipLine(pts[i]);
    if (!prevBeyond && !curBeyond) {
      out.push_back(pts[i]);
    } else if (!prevBeyond && curBeyond) {
      vec2 x;
      // A point on the line counts as visible and is itself the crossing, so adding a computed one
      // would duplicate it.
      if (!IsOnClipLine(pts[i - 1]) && crossing(pts[i - 1], pts[i], x)) out.push_back(x);
      // i stays on the point beyond the line, so the next call starts outside and leaves that
      // point out.
      return int32(out.size());
    } else if (prevBeyond && !curBeyond) {
      vec2 x;
      if (!IsOnClipLine(pts[i]) && crossing(pts[i - 1], pts[i], x)) {
        out.push_back(x);
        entered = true;
      }
      out.push_back(pts[i]);
      runStart = i;
    }
  }
  return int32(out.size());
}

float CRoadLabeller::FontHeightToWorld() {
  return PixelCountToLocal(Host().GetFontHeight());
}

// Returns -1 for a null text, a negative length or a failed resize of the width buffer. When
// given, advances must have room for n values. Widths are converted with the scale of the last
// view refresh.
float CRoadLabeller::MeasureText(const wchar* text, int32 n, float* advances) {
  if (!text) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return -1;
  }
  if (n < 0) return -1;
  // one entry per character before the renderer writes them
  if (!m_charWidths.resize(uint32(n), 0) && n > 0) return -1;
  const int32 total = Host().MeasureText(text, n, n > 0 ? m_charWidths.data() : nullptr);
  auto toLocal = [this](int32 w) { return PixelCountToLocal(w); };
  if (advances && n > 0)
    for (int32 i = 0; i < n; ++i) advances[i] = toLocal(m_charWidths[uint32(i)]);
  return toLocal(total);
}

// Records hold plain pointers to items and their sets, so they are cleared before the tiles drop
// those items.
void CRoadLabeller::Reset() {
  m_records.clear();
  tq7std::vector<TRoadLabelTile*> tiles;
  Host().GetVisibleTiles(tiles);
  for (TRoadLabelTile* t : tiles)
    if (t) t->DropItems();
}

// Each end of the line is the midpoint between a frustum edge's hit on the ground and a footprint
// corner. On false the contents of line must not be used, since one end may already be written.
bool CRoadLabeller::ComputeClipLine(vec2 line[2]) {
  TClipLineFrustum f;
  if (!Host().GetClipLineFrustum(f)) return false;
  const vec2i corners[2] = {f.firstCorner, f.lastCorner};
  const double inv = m_hScale != 0 ? 1.0 / double(m_hScale) : 1.0;
  for (int32 k = 0; k < 2; ++k) {
    const vec3d& o = f.origin[k];
    const vec3d& d = f.direction[k];
    if (std::fabs(d.z) < 1e-9) return false;  // parallel to the ground
    // The ground is the plane z = 0, so this is the distance along the edge, in lengths of d, at
    // which it is reached.
    const double t = -o.z / d.z;
    const int64 X = std::llround((o.x + d.x * t) * 32), Y = std::llround((o.y + d.y * t) * 32);
    // Coordinates here are 32nds of a map unit. With centre (0, 0) and scale 1, a hit at (10, 20)
    // is (320, 640); with the corner (640, 0) the midpoint is (480, 320), which becomes the local
    // point (15, -10) because local y runs the other way.
    const int64 mx = (X + corners[k].x) / 2, my = (Y + corners[k].y) / 2;
    line[k] = vec2(float(inv / 32 * double(mx - int64(m_centre.x) * 32)), float(double(int64(m_centre.y) * 32 - my) / 32));
  }
  return true;
}

// BeginFrame stores the side as well, so a change is noticed here only if this runs before the
// next BeginFrame. Turning 480 x 800 into 800 x 480 keeps the smaller side and resets nothing.
void CRoadLabeller::CheckScreenSize() {
  int32 w = 0, h = 0;
  Host().GetScreenSize(w, h);
  const int32 side = w < h ? w : h;
  if (side == m_minScreenSide) return;
  m_minScreenSide = side;
  Reset();
  m_bViewChanged = 1;
}

// Starts, turns round or ends a fade-out, depending on the stamp and flags. The order is not
// changed here: the caller must set it from the result, or an ended label would still count as
// shown.
int32 CRoadLabeller::FadeOut(TRoadLabelRecord& r) {
  IRoadLabelHost& h = Host();
  if (!r.IsShown()) return (r.m_flags & TRoadLabelRecord::kFadingOut) ? 1 : 0;
  const int64 now = m_nowMs;
  bool stampOnly = false;
  if (r.m_stampMs == 0) {
    r.m_stampMs = now;
    h.RaiseRefreshDeadline(now + TRoadLabelRecord::kFadeMs);
  } else if (r.m_flags & TRoadLabelRecord::kFadingOut) {
    if (now - r.m_stampMs >= TRoadLabelRecord::kFadeMs) {
      r.m_flags &= uint16(~(TRoadLabelRecord::kFadingIn | TRoadLabelRecord::kFadingOut));
      // A held-back record keeps its stamp, because UpdateLabels measures the wait before its next
      // try from it.
      if (!(r.m_flags & TRoadLabelRecord::kHeldBack)) r.m_stampMs = 0;
      return 0;
    }
    stampOnly = true;
  } else if (r.m_flags & TRoadLabelRecord::kFadingIn) {
    // If the fade-in has run for 100 ms its alpha is 102. The stamp then moves to 150 ms before
    // now, where a fade-out gives 255 - 153 = 102, so there is no jump.
    const int64 e = now - r.m_stampMs;
    r.m_flags &= uint16(~TRoadLabelRecord::kFadingIn);
    // The fade-in had already reached full alpha, so the fade-out takes its whole time from now.
    if (e >= TRoadLabelRecord::kFadeMs) {
      r.m_stampMs = now;
      h.RaiseRefreshDeadline(now + TRoadLabelRecord::kFadeMs);
    } else {
      // the fade-out starts from the alpha the fade-in reached
      r.m_stampMs += 2 * e - TRoadLabelRecord::kFadeMs;
      h.RaiseRefreshDeadline(now + 2 * e - TRoadLabelRecord::kFadeMs);
    }
  } else {
    stampOnly = true;
  }
  if (!stampOnly) {
    // Bending can change from frame to frame while the map moves, so a label lost to it then is
    // marked to wait instead of coming straight back.
    const bool held = m_bMapMoving && (m_failFlags & kLabelBendFailures);
    r.m_flags = uint16(held ? r.m_flags | TRoadLabelRecord::kHeldBack : r.m_flags & ~TRoadLabelRecord::kHeldBack);
  }
  r.m_flags |= TRoadLabelRecord::kFadingOut;
  return 1;
}

uint32 CRoadLabeller::TestHorizon(const TLabelPath& path, float offset, bool shown) {
  IRoadLabelHost& h = Host();
  vec2 p;
  LabelPathPoint(path, offset, p);
  // The sum is made in 32nds and the shift rounds down, also for negative values. With scale 1 and
  // centre 100, x = -0.5 gives 3184 >> 5 = 99.
  const int32 X = (int32(p.x * m_hScale * 32) + m_centre.x * 32) >> 5;
  const int32 Y = (m_centre.y * 32 - int32(p.y * 32)) >> 5;
  if (h.IsHorizonOff()) return 0;
  return h.IsBeyondHorizon(vec2i(X, Y), shown ? 4 : 3) ? uint32(kLabelBehindHorizon) : 0u;
}

void CRoadLabeller::StartFadeIn(TRoadLabelRecord& r) {
  if (!r.IsShown()) {
    if (r.m_stampMs == 0) {
      r.m_stampMs = m_nowMs;
      Host().RaiseRefreshDeadline(m_nowMs + TRoadLabelRecord::kFadeMs);
    }
    r.m_flags |= TRoadLabelRecord::kFadingIn;
  } else if (r.m_stampMs != 0 && m_nowMs - r.m_stampMs >= TRoadLabelRecord::kFadeMs) {
    r.m_stampMs = 0;
    r.m_flags &= uint16(~(TRoadLabelRecord::kFadingIn | TRoadLabelRecord::kFadingOut));
  }
  // This comes last because IsShown reads the order and must still tell the state before this
  // placement. The falling counter gives labels placed earlier a higher order, so the next frame's
  // sort handles them first again.
  r.m_order = --m_nextOrder;
}

// ---------------------------------------------------------------------------
// Road label items

bool TRoadLabelItem::IsAnchorUsed(int16 anchor) const {
  for (int16 u : m_used)
    if (u == anchor) return true;
  return false;
}

bool TRoadLabelItem::IsNearUsedAnchor(float offset, float distance) const {
  for (int16 u : m_used)
    if (u >= 0 && uint32(u) < m_anchors.size() && std::fabs(m_anchors[uint32(u)] - offset) < distance) return true;
  return false;
}

// Levels count whole or not at all. With levels of 1, 2 and 2 anchors, a maximum of 4 admits 3.
// The levels depend on the centre, so this has to run again when the centre moves.
void TRoadLabelItem::UpdateAdmitted(TRoadAnchorSet& set) const {
  int32 total = 0, count = 0;
  for (int32 k = 0; CountLevelAnchors(k, set, count); ++k) {
    if (total + count > set.maxLabels) break;
    total += count;
  }
  set.admitted = int16(total);
}

void AddUsedAnchor(tq7std::vector<int16>& used, int16 anchor) { used.push_back(anchor); }

// ---------------------------------------------------------------------------
// The frame

void CRoadLabeller::NotePlaced(const CLineLabeller& l, bool screen, bool marked) {
  const uint8 alpha = l.m_bDrawn ? uint8(l.m_alpha > 255 ? 255 : l.m_alpha) : 0;
  if ((!alpha && !marked) || l.m_glyphs.empty()) return;
  TPlacedRoadLabel p;
  p.text = l.m_pText;
  p.screen = screen ? 1 : 0;
  p.marked = marked ? 1 : 0;
  p.alpha = alpha;
  p.colour = Host().GetColor();
  p.outline = Host().GetOutlineColor();
  p.first = m_placedCorners.size();
  for (const TLabelGlyph& g : l.m_glyphs) {
    vec2 c[4];
    l.GlyphBox(g, c);
    for (const vec2& v : c)
      if (!m_placedCorners.push_back(v)) return;  // (no room: the label is left out)
  }
  // Four corners were added for each glyph run, so three runs give 12.
  p.count = m_placedCorners.size() - p.first;
  m_placed.push_back(p);
}

// Known labels go before new ones so that they keep their places. EndFrame comes last because the
// passes read the view-changed flag. The early returns skip it, so a pending view change waits for
// the next frame that is drawn.
int32 CRoadLabeller::DrawFrame() {
  IRoadLabelHost& h = Host();
  m_placed.clear();
  m_placedCorners.clear();
  const int32 mode = h.GetSceneMode();
  if (mode != 0) return mode;
  if (!h.CanDrawFrame()) return 0;
  BeginFrame();
  if (h.HasScaleChanged()) InvalidateItemPaths();
  h.BeginLabelText();
  // highest order first; the records to be erased (negative) end up last
  std::sort(m_records.begin(), m_records.end(),
            [](const TRoadLabelRecord& a, const TRoadLabelRecord& b) { return a.m_order > b.m_order; });
  TRoadLabelRecord* cut = std::partition_point(m_records.begin(), m_records.end(),
                                               [](const TRoadLabelRecord& r) { return r.m_order >= 0; });
  // The passes only mark a record with a negative order, and it is removed here in the next frame.
  // That way UpdateLabels never erases from the list it is walking.
  m_records.erase(cut, m_records.end());
  m_nextOrder = 32767;
  UpdateLabels();
  CollectNewLabels();
  h.EndLabelText();
  DrawScreenLabels();
  EndFrame();
  return 0;
}

void CRoadLabeller::ApplyLayerStyle(int32 layer, bool screen) {
  IRoadLabelHost& h = Host();
  float mm = 0;
  int32 style = 0;
  const bool found = h.GetLayerFont(layer, mm, style);
  int32 px = 0;
  if (found) {
    // There are 25.4 mm to the inch: 3 mm at 160 dpi is 18.9, rounded to 19 pixels, and the
    // overhang is then 21.
    px = int32(std::lround(double(mm) * h.GetDpi() / 25.4));
    const int32 o = px + 2;
    m_overhang = screen ? float(o) : (o >= 0 && o < 512 ? m_pixelToWorld[o] : float(o) * m_unitsPerPixel);
  }
  TRoadLabelFont f;
  const int32 plain = int32(std::floor(h.GetDensity() * 11)) + 2;
  if ((layer >= 36 && layer < 50) || layer == 52) {
    f.size = found ? px + 2 : plain;
    f.style = found ? style : 0;
    uint32 c = 0;
    if (m_curColourId >= 0 && h.GetSlotColour(m_curColourId, 2, c)) f.textColour = c;
  } else {
    f.size = plain;
    f.hAlign = 4, f.vAlign = 32;
  }
  float halo = m_haloHalf;
  if (layer >= 36 && layer <= 50 && m_curColourId >= 0) {
    int32 wide = 0;
    uint32 outline = 0;
    if (h.GetSlotInt(m_curColourId, 8, wide) && wide != 0 && h.GetSlotColour(m_curColourId, 3, outline))
      f.outlineColour = outline;
    else
      halo = h.HasRouteHalo() ? m_haloHalf : 0;
  }
  // The half width is kept in pixels, while world labels are laid out in local units.
  if (!screen) halo *= m_unitsPerPixel;
  if (h.ForcesScreenLabels()) halo *= 1.4f;
  m_haloWidth = halo;
  m_font = f;
  h.SetFont(f);
}

void CRoadLabeller::InvalidateItemPaths() {
  tq7std::vector<TRoadLabelTile*> tiles;
  Host().GetVisibleTiles(tiles);
  for (TRoadLabelTile* t : tiles)
    for (int32 i = 0; t && i < kRoadLabelClasses; ++i)
      for (TRoadLabelItem* item : t->lists[i])
        if (item) item->m_flags |= TRoadLabelItem::kRebuildPath;
}

bool CRoadLabeller::UseLayer(int32 layer, CLineLabeller& labeller, bool screen) {
  if (layer == 0) TQ7_ASSERT_TEXT(false, "layer != kLayerNULL");
  // The style is already applied. Both passes set the current layer to 0 before they start, so
  // their first label applies its style afresh.
  if (layer == m_curLayer) return false;
  m_curLayer = layer;
  const int32 code = TQ7LabelLayer(layer).m_nStyle;
  // Style codes 0 to 11 use colour slots 4 to 15, and -1 means no slot. ApplyLayerStyle reads this
  // value, so it must be set before that call.
  m_curColourId = code >= 0 && code <= 11 ? code + 4 : -1;
  ApplyLayerStyle(layer, screen);
  labeller.SetFontHeight(screen ? float(Host().GetFontHeight()) : FontHeightToWorld());
  return true;
}

// True tells the caller to carry on with a label still on the screen, so that it can fade out
// where it is. An unshown label needs no fade, and with drop-on-failure a shown one is reset at
// once.
bool CRoadLabeller::Fail(TRoadLabelRecord& r, uint32 f) {
  m_failFlags |= f;
  if (!r.IsShown()) return false;
  if (m_bDropOnFailure) {
    r.Reset();
    return false;
  }
  return true;
}

// Each record passes cheap state checks, then the tests on its path, then placement. A shown label
// that fails usually goes on to the end of the loop, where its fade-out is handled, while an
// unshown one leaves early.
void CRoadLabeller::UpdateLabels() {
  typedef TRoadLabelRecord R;
  typedef TRoadLabelItem I;
  IRoadLabelHost& h = Host();
  CWorldLineLabeller wl;
  wl.m_pLabeller = this;
  m_curLayer = 0;
  for (TRoadLabelRecord& r : m_records) {
    m_failFlags = 0;
    TRoadLabelItem* item = r.m_pItem;
    if (!item || !r.m_pSet) continue;
    const bool shown = r.IsShown();
    const uint32 itemFlags = item->m_flags;
    const bool deleted = (itemFlags & I::kDeleted) != 0;
    if (deleted) m_failFlags = kLabelDeleted;
    // There is nothing left to fade, so the record is marked for erasing. A shown label otherwise
    // goes on with the failure noted and is marked in a later frame, once its order is 0.
    if (deleted && (!shown || m_bDropOnFailure)) {
      if (shown) r.Reset();
      h.RequestRedraw();
      r.m_order = -1;
      continue;
    }
    if (itemFlags & I::kHidden) {
      m_failFlags |= kLabelNotShown;
      if (!shown || m_bDropOnFailure) {
        r.Reset();
        continue;
      }
    } else if (!shown) {
      r.m_flags &= uint16(~R::kScreen);
      if (!(itemFlags & I::kActive)) {
        r.Reset();
        continue;
      }
      // Once the map rests, the hold ends at once. While it moves, a held-back record waits until
      // 3000 ms after its stamp.
      if (!m_bMapMoving || ((r.m_flags & R::kHeldBack) && r.m_stampMs != 0)) {
        if (m_bMapMoving && m_nowMs - r.m_stampMs < 3000) continue;  // held back while the map moves
        r.m_stampMs = 0;
        r.m_flags &= uint16(~R::kHeldBack);
      }
      // The last try failed in a way that only a changed view can cure, so repeating it in the
      // same view would be wasted work.
      if ((r.m_flags & R::kFailed) && !m_bViewChanged) continue;
      r.m_flags &= uint16(~R::kFailed);
    } else if (m_bDropOnFailure && (r.m_flags & R::kFadingOut)) {
      continue;
    }
    // style
    UseLayer(r.m_layer, wl);
    m_pCurTile = r.m_pTile;
    if (!item->Prepare(*this)) continue;
    const float len = item->m_path.length, tw = item->m_textWidth;
    // The path is shorter than a quarter of the text: a length of 20 is too short for a width of
    // 100.
    if (len * 4 < tw) {
      r.Reset(true);
      continue;
    }
    if (r.m_anchor < 0 || uint32(r.m_anchor) >= item->m_anchors.size()) {
      r.m_order = -1;  // the item no longer has this anchor
      continue;
    }
    // span
    const float a = item->m_anchors[uint32(r.m_anchor)];
    const float s0 = a - tw / 2, s1 = s0 + tw;
    float e = 0;
    // A known label may stick out past an end of the path by up to the overhang. With an overhang
    // of 21, s0 = -10 passes and e becomes 10, while s0 = -30 is a failure. The far end is tested
    // the same way, and e keeps the larger excess.
    if (s0 < 0) {
      if (s0 + m_overhang < 0 && !Fail(r, kLabelOverhang)) continue;
      e = -s0;
    }
    if (s1 > len) {
      if (s1 - m_overhang > len && !Fail(r, kLabelOverhang)) continue;
      e = std::fmax(e, s1 - len);
    }
    const bool fadingOut = (r.m_flags & R::kFadingOut) != 0;
    if (!fadingOut) {
      const uint32 hz = TestHorizon(item->m_path, a, shown);
      if (hz && !Fail(r, hz)) continue;
      // The rank is the number of anchors up to the end of the record's level, so a rank of 3
      // needs at least 3 admitted. First labels have rank 0 and pass.
      if (r.m_pSet->admitted < r.m_rank && !Fail(r, kLabelRank)) continue;
      if (r.m_pSet->maxLabels == 0) {
        // only the centre label, unless an anchor used before it is too near
        bool nearBefore = false;
        for (int16 u : item->m_used) {
          // Used anchors are kept in order of use, so stopping at the record's own anchor leaves
          // just the earlier ones to compete with it.
          if (u == r.m_anchor) break;
          if (u >= 0 && uint32(u) < item->m_anchors.size() &&
              std::fabs(item->m_anchors[uint32(u)] - a) < m_minRepeatDistance + tw)
            nearBefore = true;
        }
        const bool centre = r.m_anchor == r.m_pSet->first + r.m_pSet->centre;
        if (!(centre && !nearBefore) && !Fail(r, kLabelAnchorRule)) continue;
      }
    }
    // world or screen mode
    const bool screenRecord = (r.m_flags & R::kScreen) != 0;
    // An unshown record can change mode at once. A shown one keeps its old mode and takes a
    // failure, and the redraw lets the change carry on in another frame.
    if (!m_bScreenMode && screenRecord) {
      if (!shown) {
        r.m_flags &= uint16(~R::kScreen);
      } else {
        m_failFlags |= kLabelWrongMode;
        h.RequestRedraw();
      }
    } else if (m_bScreenMode && !screenRecord) {
      if (shown) {
        m_failFlags |= kLabelWrongMode;
        h.RequestRedraw();
      } else {
        r.m_flags |= R::kScreen;
      }
    }
    r.m_flags = uint16((m_failFlags & kLabelWrongMode) ? r.m_flags | R::kModeChanged : r.m_flags & ~R::kModeChanged);
    r.m_flags = uint16(shown ? r.m_flags & ~R::kNotShown : r.m_flags | R::kNotShown);
    if (r.m_flags & R::kScreen) {
      r.m_flags = uint16((m_failFlags & kLabelAllFailures) ? r.m_flags | R::kScreenFailed : r.m_flags & ~R::kScreenFailed);
      continue;  // placed by the screen-space pass
    }
    // world label
    wl.m_textWidth = tw;
    wl.m_pText = item->m_pText;
    wl.m_pAdvances = item->m_advances.data();
    // A shown label may bend up to 50 degrees, an unshown one 30, so a label near the limit
    // doesn't flicker on and off.
    wl.m_maxBend = float((shown ? 50 : 30) * 3.14159265358979 / 180);
    wl.m_bBigBox = (r.m_flags & R::kNotShown) ? 1 : 0;
    wl.m_alpha = r.Alpha(m_nowMs);
    wl.m_bStrict = shown ? m_bDropOnFailure : 1;
    wl.m_bCheck = fadingOut ? 0 : 1;
    const float span[2] = {s0, s1};
    m_failFlags |= wl.Place(item->m_path, span, e, (r.m_flags & R::kTurned) ? 1 : 0);
    if (fadingOut) m_failFlags |= kLabelFadingOut;
    if (!(m_failFlags & kLabelAllFailures)) {
      StartFadeIn(r);
      // The direction is remembered and handed to Place in the next frame.
      r.m_flags = uint16((m_failFlags & kLabelFlipped) ? r.m_flags | R::kTurned : r.m_flags & ~R::kTurned);
      wl.CommitGlyphs();
      NotePlaced(wl, false, true);
    } else if (m_bDropOnFailure) {
      r.Reset(true);
      NotePlaced(wl, false, false);
    } else {
      // A label still fading takes the next order and so stays shown. Once the fade is over, order
      // 0 makes it an unshown record.
      r.m_order = FadeOut(r) == 1 ? --m_nextOrder : 0;
      if (m_failFlags & kLabelRetryOnViewChange) r.m_flags |= R::kFailed;
      const bool marked = (r.m_flags & R::kModeChanged) != 0;
      if (marked) wl.CommitGlyphs();
      NotePlaced(wl, false, marked);
    }
  }
  wl.Release();
}

void CRoadLabeller::CollectNewLabels() {
  typedef TRoadLabelItem I;
  m_curLayer = 0;
  CWorldLineLabeller wl;
  wl.m_pLabeller = this;
  // This is below the 50 degrees allowed once the label is shown, so a new label has some room
  // before it fails.
  wl.m_maxBend = float(35 * 3.14159265358979 / 180);
  wl.m_bBigBox = 1;
  wl.m_alpha = 0;
  wl.m_bStrict = 1;
  wl.m_bCheck = 1;
  tq7std::vector<TRoadLabelTile*> tiles;
  Host().GetVisibleTiles(tiles);
  // A class is finished in every tile before the next begins, so lower classes get first choice of
  // the space.
  for (int32 i = 0; i < kRoadLabelClasses; ++i) {
    for (TRoadLabelTile* tile : tiles) {
      if (!tile || !tile->ready) continue;
      for (TRoadLabelItem* item : tile->lists[i]) {
        // The mask joins kActive, kDeleted, kBuildFailed and kHidden, so the item must be active
        // and have none of the other three.
        if (!item || (item->m_flags & 0x65) != I::kActive) continue;
        // A value above 127 means kNoLabel or a higher bit is set: the item got no label before
        // and is tried again when the view changes.
        if (item->m_flags > 127 && !m_bViewChanged) continue;
        m_pCurTile = tile;
        // the class's font first: the item measures its text with it
        UseLayer(CLabelMgr::GetLabelLayer(0, i, false).layer, wl);
        if (!(item->m_flags & I::kBuilt)) {
          if (!item->Build(*this)) {
            item->m_flags |= I::kBuildFailed;
            continue;
          }
          item->m_flags |= I::kBuilt;
        }
        if (item->m_used.size() >= item->m_anchors.size()) continue;  // every anchor carries a label
        if (!item->Prepare(*this)) continue;
        wl.m_textWidth = item->m_textWidth;
        wl.m_pText = item->m_pText;
        wl.m_pAdvances = item->m_advances.data();
        // Records keep the address of their set, so m_sets must not be resized while records refer
        // to it.
        for (TRoadAnchorSet& set : item->m_sets) {
          if (!set.placed) {
            // Until a first label is placed, the search starts from the middle anchor again each
            // time.
            set.centre = int16(set.n / 2);
            PlaceSetLabels(wl, *item, set, true);
            if (!set.placed) continue;
          }
          if (set.maxLabels != 0) PlaceSetLabels(wl, *item, set, false);
        }
        item->m_flags = item->m_used.empty() ? item->m_flags | I::kNoLabel : item->m_flags & ~uint32(I::kNoLabel);
      }
    }
  }
  wl.Release();
}

// Tries the anchors level by level, from the centre outwards. The first call stops after one
// record, and a second call adds the repetitions around the centre that the first one chose.
void CRoadLabeller::PlaceSetLabels(CWorldLineLabeller& wl, TRoadLabelItem& item, TRoadAnchorSet& set, bool first) {
  typedef TRoadLabelRecord R;
  if (!first && set.n == 0) return;
  int32 limit = set.maxLabels;
  if (first) {
    // A moving scene limits the search to the root. An item without labels may try the whole set.
    limit = Host().IsSceneMoving() ? 1 : item.m_used.empty() ? set.n : set.maxLabels;
    if (limit < 1) limit = 1;
  }
  const float tw = item.m_textWidth, len = item.m_path.length;
  int32 v = 0;
  for (int32 k = 0;; ++k) {
    if (!GetLevelAnchors(k, set, m_levelAnchors)) return;
    v += int32(m_levelAnchors.size());
    // A level that would pass the limit is not tried at all. With levels of 1, 2 and 2 and a limit
    // of 4, three anchors are tried.
    if (v > limit) return;
    for (int16 a : m_levelAnchors) {
      if (a < 0 || uint32(a) >= item.m_anchors.size() || item.IsAnchorUsed(a)) continue;
      const float offset = item.m_anchors[uint32(a)];
      if (first && item.IsNearUsedAnchor(offset, m_minRepeatDistance + tw)) continue;
      const float s0 = offset - tw / 2;
      if (s0 < 0 || s0 + tw > len) continue;  // new labels get no overhang
      uint32 f = 0;
      if (!m_bScreenMode) {
        const float span[2] = {s0, s0 + tw};
        f = wl.Place(item.m_path, span, 0, 0);
        // If the text doesn't fit here, no record is made. Other failures still give an unshown
        // record, which UpdateLabels can try again later.
        if (f & kLabelFitFailures) continue;
      }
      const uint32 hz = TestHorizon(item.m_path, offset, false);
      TRoadLabelRecord r;
      r.m_pSet = &set;
      r.m_pItem = &item;
      r.m_pTile = m_pCurTile;
      r.m_anchor = a;
      r.m_rank = int16(first ? 0 : v);
      r.m_layer = m_curLayer;
      const bool ok = !((f | hz) & kLabelAllFailures);
      if (!m_bScreenMode) {
        if (ok) StartFadeIn(r);
      } else {
        r.m_flags |= R::kScreen | R::kNotShown;
        if (!ok) r.m_flags |= R::kScreenFailed;
      }
      if (!m_records.push_back(r)) return;  // no record: the anchor stays free
      // The glyphs are committed after the record is stored, so a failed push doesn't leave space
      // taken by a label that has no record.
      if (!m_bScreenMode && ok) {
        wl.CommitGlyphs();
        NotePlaced(wl, false, true);
      }
      set.placed = 1;
      AddUsedAnchor(item.m_used, a);
      if (first) {
        // The chosen anchor becomes the root of the set's tree: with first = 10 and a = 13 the
        // centre is 3. The admitted count is worked out after this because it depends on the
        // centre.
        set.centre = int16(a - set.first);
        item.UpdateAdmitted(set);
        return;
      }
    }
  }
}
