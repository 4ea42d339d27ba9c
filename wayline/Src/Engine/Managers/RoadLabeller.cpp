// The road labeller's frame set-up, text metrics, records and fades, and
// the order in which the anchors of a road are tried.
#include "Engine/Managers/RoadLabeller.h"

#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Platform/System.h"

int32 BitCount(int32 v) {
  int32 n = 0;
  for (uint32 u = uint32(v); u; u >>= 1) ++n;
  return n ? n : 1;
}

int32 LowMask(int32 k) { return k < 32 ? int32((uint32(1) << k) - 1u) : -1; }

namespace {
// The levels of a set and the window of its anchors in the slots; false
// when the level does not exist.
bool LevelSlots(int32 level, const TRoadAnchorSet& set, int32& start, int32& step, int32& full, int32& window) {
  const int32 n = set.n;
  const int32 B = BitCount(n);
  const int32 L = n / 2 != set.centre ? B + 1 : B;
  if (level < 0 || level >= L || L >= 31) return false;
  full = LowMask(L);
  window = n / 2 - set.centre + (full - n) / 2;
  start = LowMask(L - level - 1);
  step = 1 << (L - level);
  return true;
}
}  // namespace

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
  const int64 e = nowMs - m_stampMs;
  const int32 faded = int32(std::fmin(255.0, std::trunc(double(e) * 1.02)));
  if (m_flags & kFadingIn) return uint8(faded < 0 ? 0 : faded);
  if (m_flags & kFadingOut) return uint8(255 - (faded < 0 ? 0 : faded));
  return IsShown() ? 255 : 0;
}

void TRoadLabelRecord::Reset(bool keepScreen) {
  m_order = 0;
  m_stampMs = 0;
  m_flags &= uint16(~((keepScreen ? 0 : kScreen) | kFailed | kFadingIn | kFadingOut | kHeldBack));
}

CRoadLabeller::CRoadLabeller(CLabelMgr* labels, CMapController* controller)
    : m_pLabelMgr(labels), m_pController(controller) {}

CRoadLabeller::~CRoadLabeller() {}

TLabelMask& CRoadLabeller::GetLabelMask() { return m_pLabelMgr ? m_pLabelMgr->GetMask() : m_ownMask; }

uint8 CRoadLabeller::BeginFrame() {
  IRoadLabelHost& h = Host();
  m_centre = h.GetViewCentre();
  m_hScale = h.GetHorizontalScale();
  vec2 r = h.GetCameraRight();
  const float len = std::sqrt(r.x * r.x + r.y * r.y);
  m_cameraRight = len > 0 ? vec2(r.x / len, r.y / len) : vec2(1, 0);
  m_unitsPerPixelNow = h.GetUnitsPerPixel();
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
    m_bScreenMode = m_bScreenMode ? !(p >= 51) : p < 49;
  }
  int32 w = 0, hh = 0;
  h.GetScreenSize(w, hh);
  m_minScreenSide = w < hh ? w : hh;
  m_minRepeatPixels = float(m_minScreenSide) / 3;
  m_minRepeatDistance = m_minRepeatPixels * m_unitsPerPixel;
  m_pathTolerance = 5 * m_levelPixelSize;
  m_bClipLine = h.ComputeClipLine(m_clipLine) ? 1 : 0;
  m_bDropOnFailure = h.GetDropOnFailure() ? 1 : 0;
  m_bMapMoving = h.IsMapMoving() ? 1 : 0;
  m_nowMs = h.NowMs();
  m_nextOrder = 32767;
  return m_bViewChanged;
}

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
      if (!IsOnClipLine(pts[i - 1]) && crossing(pts[i - 1], pts[i], x)) out.push_back(x);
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
  const int32 h = Host().GetFontHeight();
  return h >= 0 && h < 512 ? m_pixelToWorld[h] : float(h) * m_unitsPerPixel;
}

float CRoadLabeller::MeasureText(const wchar* text, int32 n, float* advances) {
  if (!text) {
    TQ7_ASSERT_TEXT(false, "pszStr != NULL");
    return -1;
  }
  if (n < 0) return -1;
  // one entry per character before the renderer writes them
  if (!m_charWidths.resize(uint32(n), 0) && n > 0) return -1;
  const int32 total = Host().MeasureText(text, n, n > 0 ? m_charWidths.data() : nullptr);
  auto toLocal = [this](int32 w) { return w >= 0 && w < 512 ? m_pixelToWorld[w] : float(w) * m_unitsPerPixel; };
  if (advances && n > 0)
    for (int32 i = 0; i < n; ++i) advances[i] = toLocal(m_charWidths[uint32(i)]);
  return toLocal(total);
}

void CRoadLabeller::Reset() { m_records.clear(); }

void CRoadLabeller::CheckScreenSize() {
  int32 w = 0, h = 0;
  Host().GetScreenSize(w, h);
  const int32 side = w < h ? w : h;
  if (side == m_minScreenSide) return;
  m_minScreenSide = side;
  Reset();
  m_bViewChanged = 1;
}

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
      if (!(r.m_flags & TRoadLabelRecord::kHeldBack)) r.m_stampMs = 0;
      return 0;
    }
    stampOnly = true;
  } else if (r.m_flags & TRoadLabelRecord::kFadingIn) {
    const int64 e = now - r.m_stampMs;
    r.m_flags &= uint16(~TRoadLabelRecord::kFadingIn);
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
  r.m_order = --m_nextOrder;
}
