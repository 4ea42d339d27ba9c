// Road names of a strongly tilted view: every frame each screen-space record
// has its road projected to the screen, its text measured in pixels and laid
// out, tested and drawn along the projected path.
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "Platform/System.h"

namespace {
// Plain Euclidean distance in the unit of its arguments. ProjectAnchorRun uses it for screen
// pixels, on points that have already been projected.
float Distance(const vec2& a, const vec2& b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

int32 TextLength(const wchar* t) {
  int32 n = 0;
  while (t[n]) ++n;
  return n;
}
}  // namespace

// Fills path with the on-screen run that holds the anchor, and D with the anchor's pixel distance
// from the run's start. The item's path and the result share one encoding: entry 0 is a point,
// each later entry a unit direction with a length. False means there is nothing to place: fewer
// than two points, an anchor index out of range, no visible run around the anchor, or a push that
// failed.
bool CRoadLabeller::ProjectAnchorRun(TScreenItem& s, const TRoadLabelItem& item, int16 anchor, TLabelPath& path,
                                     float& D, vec2& anchorScreen) {
  IRoadLabelHost& h = Host();
  const tq7std::vector<TLabelPathPoint>& pp = item.m_path.points;
  // The world points are kept for one item, recognised by its address, so consecutive records of
  // the same road skip the rebuild. Clearing measured here is what makes MeasureScreenText measure
  // again for another item.
  if (s.item != &item) {
    s.item = &item;
    s.measured = false;
    s.world.clear();
    if (!pp.empty()) {
      vec2 p(pp[0].x, pp[0].y);
      s.world.push_back(p);
      for (uint32 k = 1; k < pp.size(); ++k) {
        p = vec2(p.x + pp[k].x * pp[k].len, p.y + pp[k].y * pp[k].len);
        if (!s.world.push_back(p)) break;
      }
    }
  }
  const int32 n = int32(s.world.size());
  if (n < 2 || anchor < 0 || uint32(anchor) >= item.m_anchors.size()) return false;
  // the anchor's world point and the segment holding it
  const float a = item.m_anchors[uint32(anchor)];
  // Segment j runs from vertex j to j + 1 and has its length in entry j + 1. With lengths 10, 20
  // and 30 and an anchor at 25, the walk passes the first segment and stops: j is 1, walked 10 and
  // along 15. An anchor at 70 ends in the last segment and is clamped to its end.
  int32 j = 0;
  float walked = 0;
  while (j + 1 < n - 1 && walked + pp[uint32(j + 1)].len < a) walked += pp[uint32(++j)].len;
  const TLabelPathPoint& seg = pp[uint32(j + 1)];
  const float along = std::fmin(std::fmax(a - walked, 0.0f), seg.len);
  const vec2 A(s.world[uint32(j)].x + seg.x * along, s.world[uint32(j)].y + seg.y * along);
  // the visible run holding the anchor
  int32 first = 0;  // path vertex of the run's first point
  const vec2* runPts = s.world.data();
  int32 runCount = n;
  if (m_bClipLine) {
    bool found = false;
    for (int32 i = 0; !found;) {
      int32 start = 0;
      bool entered = false;
      const int32 k = ClipPathToView(s.world.data(), n, i, start, s.run, entered);
      if (k <= 1) break;
      // An entered run begins at a cut point inside a segment, so start steps back to the vertex
      // that opens this segment. It can then be compared with j.
      if (entered) --start;
      const int32 endSeg = i >= n ? n - 2 : i - 1;
      const bool visibleA = !IsBeyondClipLine(A) && !IsOnClipLine(A);
      // A segment strictly inside the run is visible in full, so the anchor on it is too. The
      // run's first and last segments may be cut, and there the anchor itself has to lie before
      // the clip line.
      if (((start == j || endSeg == j) && visibleA) || (start < j && endSeg > j)) {
        found = true;
        first = start;
        runPts = s.run.data();
        runCount = k;
      }
      if (i >= n) break;
    }
    if (!found) return false;
  }
  s.projected.clear();
  for (int32 k = 0; k < runCount; ++k)
    if (!s.projected.push_back(h.ProjectToScreen(runPts[k], false))) return false;
  // the screen path and the anchor's distance along it
  path.points.clear();
  path.length = 0;
  path.points.push_back(TLabelPathPoint{s.projected[0].x, s.projected[0].y, 0});
  // Counted from the run's first point, because the loop below indexes the run and not the whole
  // path: j 5 in a run that starts at 3 gives 2.
  const int32 anchorSeg = j - first;
  D = 0;
  for (int32 k = 1; k < runCount; ++k) {
    const vec2& p = s.projected[uint32(k - 1)];
    const vec2& q = s.projected[uint32(k)];
    const float len = Distance(p, q);
    // Two vertices projected to the same pixel would divide by zero. The zero step keeps one path
    // entry for each vertex of the run.
    const TLabelPathPoint step = len > 0 ? TLabelPathPoint{(q.x - p.x) / len, (q.y - p.y) / len, len}
                                         : TLabelPathPoint{0, 0, 0};
    if (!path.points.push_back(step)) return false;
    // Whole segments before the anchor's own are summed here. The remainder is measured below
    // between projected points, since in a tilted view a share of the world length is not the same
    // share of the screen length.
    if (k - 1 < anchorSeg) D += len;
    path.length += len;
  }
  anchorScreen = h.ProjectToScreen(A, false);
  if (anchorSeg >= 0 && anchorSeg < runCount) D += Distance(s.projected[uint32(anchorSeg)], anchorScreen);
  return true;
}

// Measures an item's text once and keeps widths, total and hash in s. ProjectAnchorRun has to run
// first for the record, as it resets measured; after a failure measured stays false and the next
// call tries again.
bool CRoadLabeller::MeasureScreenText(TScreenItem& s, const TRoadLabelItem& item) {
  if (s.measured) return true;
  if (!item.m_pText) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return false;
  }
  const int32 n = TextLength(item.m_pText);
  // one entry per character before the renderer writes them
  if (!m_charWidths.resize(uint32(n), 0) && n > 0) return false;
  if (!s.advances.resize(uint32(n), 0) && n > 0) return false;
  s.width = Host().MeasureText(item.m_pText, n, n > 0 ? m_charWidths.data() : nullptr);
  s.count = n;
  for (int32 k = 0; k < n; ++k) s.advances[uint32(k)] = float(m_charWidths[uint32(k)]);
  s.hash = TLabelNameIndex::HashText(item.m_pText);
  s.measured = true;
  return true;
}

// Takes the records in order through projection, measuring, the overhang and duplicate tests and
// Place. s and names live for the whole pass, so the cached item and the names already placed
// carry over from one record to the next.
void CRoadLabeller::DrawScreenLabels() {
  typedef TRoadLabelRecord R;
  IRoadLabelHost& h = Host();
  m_curLayer = 0;
  h.BeginScreenText();
  CScreenLineLabeller sl;
  sl.m_pLabeller = this;
  int32 w = 0, hh = 0;
  h.GetScreenSize(w, hh);
  const int32 margin = int32(float(m_pLabelMgr ? m_pLabelMgr->GetScreenMargin() : 20) * h.GetSizeUnit());
  sl.m_screenRect[0] = -margin, sl.m_screenRect[1] = -margin;
  sl.m_screenRect[2] = w + margin, sl.m_screenRect[3] = hh + margin;
  TLabelNameIndex names;
  TScreenItem s;
  TLabelPath path;
  for (TRoadLabelRecord& r : m_records) {
    if (!(r.m_flags & R::kScreen) || r.m_order == -1 || !r.m_pItem) continue;
    m_failFlags = 0;
    const bool shown = r.IsShown();
    if (r.m_flags & R::kScreenFailed) {
      m_failFlags = kLabelScreenPrecheck;
      if (!shown) continue;
      if (m_bDropOnFailure) {
        r.Reset();
        continue;
      }
    }
    const TRoadLabelItem& item = *r.m_pItem;
    UseLayer(r.m_layer, sl, true);
    float D = 0;
    vec2 anchor;
    if (!ProjectAnchorRun(s, item, r.m_anchor, path, D, anchor)) continue;  // no visible run holds the anchor
    if (D < 0 || D > path.length) continue;                                 // the anchor is off its path
    if (!MeasureScreenText(s, item)) continue;
    const int32 W = s.width;
    // The text is centred on the anchor: D 100 and W 61 give a span from 70 to 131. On a path of
    // 120 pixels it sticks out by 11, which becomes e.
    const float s0 = D - float(W >> 1), s1 = s0 + float(W);
    float e = 0;
    if (s0 < 0) {
      if (s0 + m_overhang < 0 && !Fail(r, kLabelOverhang)) continue;
      e = -s0;
    }
    if (s1 > path.length) {
      if (s1 - m_overhang > path.length && !Fail(r, kLabelOverhang)) continue;
      e = std::fmax(e, s1 - path.length);
    }
    names.SetNearRange(int32((W >> 1) + m_minRepeatPixels));
    const bool fadingOut = (r.m_flags & R::kFadingOut) != 0;
    // Both span ends of a placed name are stored further down, and a later label's anchor is
    // compared with them. A label that is fading out skips the test, so a duplicate does not cut
    // its fade short.
    if (!fadingOut && names.ContainsHash(s.hash, int32(anchor.x), int32(anchor.y), true, uint32(r.m_layer)) &&
        !Fail(r, kLabelDuplicate))
      continue;
    // A label already shown may bend up to 50 degrees while a new one gets 35, so one accepted
    // near the limit does not vanish at a slight turn of the view. With kNotShown set, a shown
    // record gets 30.
    sl.m_maxBend = float((!shown ? 35 : (r.m_flags & R::kNotShown) ? 30 : 50) * 3.14159265358979 / 180);
    sl.m_pAdvances = s.advances.data();
    sl.m_bBigBox = (r.m_flags & R::kNotShown) ? 1 : 0;
    sl.m_textWidth = float(W);
    sl.m_pText = item.m_pText;
    sl.m_alpha = r.Alpha(m_nowMs);
    sl.m_bStrict = shown ? m_bDropOnFailure : 1;
    sl.m_bCheck = fadingOut ? 0 : 1;
    const float span[2] = {s0, s1};
    // Added to the flags rather than assigned, as the precheck above may have set one already.
    m_failFlags |= sl.Place(path, span, e, (r.m_flags & R::kTurned) ? 1 : 0);
    if (fadingOut) m_failFlags |= kLabelFadingOut;
    if (!(m_failFlags & kLabelAllFailures)) {
      StartFadeIn(r);
      r.m_flags = uint16((m_failFlags & kLabelFlipped) ? r.m_flags | R::kTurned : r.m_flags & ~R::kTurned);
      sl.CommitGlyphs();
      NotePlaced(sl, true, true);
      names.AddHash(s.hash, vec2i(int32(sl.m_spanStart.x), int32(sl.m_spanStart.y)), uint32(r.m_layer));
      names.AddHash(s.hash, vec2i(int32(sl.m_spanEnd.x), int32(sl.m_spanEnd.y)), uint32(r.m_layer));
    } else if (m_bDropOnFailure) {
      r.Reset(true);
      NotePlaced(sl, true, false);
    } else {
      r.m_order = FadeOut(r) == 1 ? --m_nextOrder : 0;
      // a name whose mode changed keeps its boxes while it fades
      const bool marked = (r.m_flags & R::kModeChanged) != 0;
      if (marked) sl.CommitGlyphs();
      NotePlaced(sl, true, marked);
    }
  }
  sl.Release();
  h.EndScreenText();
}
