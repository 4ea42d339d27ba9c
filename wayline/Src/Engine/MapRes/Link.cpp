/*
 * Keeps the geometry of a road link and answers bounds, picking and visibility queries on it, with
 * names and house numbers fetched from the map database on demand. Points go into a buffer first,
 * then Create fixes their count and records where the extreme coordinates lie, which
 * GetBoundingBox and TestVisibility rely on. FillValidNames reads the name text once and
 * ParseNames splits it into a list in the tile's arena. For a house number, GetLinkHouseNo turns
 * the picked foot into a percentage along the link and PickHouseNumber matches that against the
 * side's range.
 */
#include "Engine/MapRes/Link.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Camera/MapController.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"

CLink::~CLink() { Reset(); }

void CLink::Reset() {
  // The flag must be tested before m_flags is cleared below; a buffer without it belongs to
  // someone else, such as the tile's arena, and must not be freed here.
  if ((m_flags & kLF_OwnsPoints) && m_pPoints) TQ7Free(m_pPoints);
  m_country = 0;
  m_flags = 0;
  m_uiNumPoints = 0;
  m_nameOffset = m_adminOffset = m_addressPosition = kNone;
  m_recordPosition = -1;
  m_pPoints = nullptr;
  m_pNames = nullptr;
  for (auto& e : m_extremes) e = 0;
  m_reserved = 0;
  m_nameFlag = m_arrowBits = 0;
  m_extFlags = 0;
}

bool CLink::SetMidVerticesBuffer(int32 count) {
  if ((m_flags & kLF_OwnsPoints) && m_pPoints) TQ7Free(m_pPoints);
  // Flag and pointer are dropped together before allocating, so a failed allocation cannot lead to
  // a second free of the old buffer.
  m_flags &= uint8(~kLF_OwnsPoints);
  m_pPoints = nullptr;
  m_uiNumPoints = uint16(count);
  if (count <= 0) return true;
  uint32 bytes = uint32(count) * uint32(sizeof(vec2i));
  void* mem = TQ7Alloc(bytes);
  if (!mem) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
    return false;
  }
  std::memset(mem, 0, bytes);
  m_pPoints = static_cast<vec2i*>(mem);
  m_flags |= kLF_OwnsPoints;
  return true;
}

bool CLink::Create(const int32 id, const int32 count) {
  // Create can shorten the point list but not lengthen it, and the points must be filled in
  // beforehand because the extremes are computed from them here.
  if (count < 0 || !m_pPoints || count > int32(m_uiNumPoints)) {
    TQ7_LOG(TQ7_LOG_ERROR, "CLink::Create(): Invalid points buffer!");
    return false;
  }
  m_recordPosition = id;
  m_uiNumPoints = uint16(count);
  ComputeExtremeIndexes();
  return true;
}

const vec2i& CLink::GetPoint(int32 nPosID) const {
  static const vec2i s_none;
  TQ7_ASSERT_TEXT(nPosID >= 0 && nPosID < int32(GetNumPoints()), "nPosID < GetNumPoints()");
  if (nPosID < 0 || nPosID >= int32(GetNumPoints()) || !m_pPoints) return s_none;
  return m_pPoints[nPosID];
}

bool CLink::CanGetForwardPos(int32 nPosID) const { return m_uiNumPoints > 0 && nPosID + 1 < int32(m_uiNumPoints); }

int32 CLink::GetForwardPos(int32 nPosID) const {
  TQ7_ASSERT_TEXT(CanGetForwardPos(nPosID), "CanGetForwardPos(nPosID)");
  return nPosID + 1;
}

vec2i CLink::GetForwardVector(int32 nPosID) const {
  TQ7_ASSERT_TEXT(CanGetForwardPos(nPosID), "CanGetForwardPos(nPosID)");
  if (!CanGetForwardPos(nPosID) || nPosID < 0) return vec2i();
  return m_pPoints[nPosID + 1] - m_pPoints[nPosID];
}

void CLink::ComputeExtremeIndexes() {
  m_extremes[0] = m_extremes[2] = 0;
  m_extremes[1] = m_extremes[3] = 1;
  if (!m_pPoints) return;
  // The points are viewed as a flat int32 array, x at even and y at odd indexes, so the y of point
  // 3 is at 7. The order is min x, min y, max x, max y; on equal values the first point stays.
  const int32* c = &m_pPoints[0].x;
  for (uint32 i = 1; i < m_uiNumPoints; ++i) {
    const vec2i& p = m_pPoints[i];
    if (p.x < c[m_extremes[0]]) m_extremes[0] = uint16(2 * i);
    if (p.y < c[m_extremes[1]]) m_extremes[1] = uint16(2 * i + 1);
    if (p.x > c[m_extremes[2]]) m_extremes[2] = uint16(2 * i);
    if (p.y > c[m_extremes[3]]) m_extremes[3] = uint16(2 * i + 1);
  }
}

recti CLink::GetBoundingBox() const {
  if (!m_pPoints || !m_uiNumPoints) return recti();
  const int32* c = &m_pPoints[0].x;
  // Coordinates are looked up through the stored indexes, so moving the points by a common offset
  // keeps the box right, while other edits need ComputeExtremeIndexes again.
  return recti(c[m_extremes[0]], c[m_extremes[1]], c[m_extremes[2]], c[m_extremes[3]]);
}

int32 CLink::NearestPoint(const vec2i& p, bool scaled, vec2i& foot, int32& segment) const {
  int32 best = 0x7fffffff;
  for (int32 i = 0; i + 1 < int32(m_uiNumPoints) && m_pPoints; ++i) {
    vec2i a = m_pPoints[i], b = m_pPoints[i + 1];
    if (scaled) {
      // The link is scaled up rather than p scaled down, so p keeps its finer camera-unit
      // precision.
      a = a * 32;
      b = b * 32;
    }
    vec2i f;
    tq7PGeometry2D::ProjectPointOnSegment(f, a, b, p);
    int32 d = tq7PGeometry2D::Distance(f, p);
    // Strictly less keeps the earlier segment on a tie; with no segment, foot and segment stay as
    // the caller left them.
    if (d < best) {
      best = d;
      foot = f;
      segment = i;
    }
  }
  return best;
}

bool CLink::TestVisibility(const CMapController& controller) {
  const recti box = GetBoundingBox();
  bool visible = m_uiNumPoints > 0 && m_pPoints && controller.IsRectVisible(box, 0);
  // In a tilted view a link is dropped only when its whole rectangle lies
  // beyond horizon line 4: a long link that starts beyond the line and runs
  // towards the viewer stays drawn while it still reaches in front of it.
  if (visible && !controller.IsFlatView() && controller.IsRectBeyondHorizon(0, box, 4, false)) visible = false;
  if (visible) {
    m_extFlags &= uint16(~kLX_HiddenAfterLabel);
    m_flags |= kLF_Visible;
    return true;
  }
  // kLF_Visible still holds the previous call's result here, so it must be read before it is
  // cleared; the mark is set on the change from visible to hidden and stays until the link is
  // visible again.
  if ((m_flags & kLF_Visible) && (m_flags & kLF_NamesLabelled)) m_extFlags |= kLX_HiddenAfterLabel;
  m_flags &= uint8(~kLF_Visible);
  return false;
}

// ---- Names --------------------------------------------------------------------------------

static uint32 WLen(const wchar* s) {
  uint32 n = 0;
  while (s[n]) ++n;
  return n;
}

static wchar* ArenaText(tq7PBlockAlloc* arena, const wchar* from, uint32 n) {
  wchar* t = static_cast<wchar*>(arena->Alloc((n + 1) * uint32(sizeof(wchar))));
  if (!t) return nullptr;
  std::memcpy(t, from, n * sizeof(wchar));
  t[n] = 0;
  return t;
}

// The route number of "A-7-X": what follows the first '-' up to the next '-'
// (or space, or the end); a piece without '-' stays whole.
static void CutRouteNumber(const wchar*& text, uint32& n) {
  uint32 i = 0;
  while (i < n && text[i] != u'-') ++i;
  if (i == n) return;
  // For "A-7-X" start is 2 and end stops at 3, leaving "7".
  uint32 start = i + 1, end = start;
  while (end < n && text[end] != u'-' && text[end] != u' ') ++end;
  text += start;
  n = end - start;
}

bool CLink::ParseNames(const wchar* text, bool routeNumbersCut, tq7PBlockAlloc* arena, TLinkNameList& list) {
  list = TLinkNameList();
  if (!text || !text[0]) return true;
  const bool extended = text[0] == 0x0007;
  uint32 len = WLen(text);
  wchar* work = ArenaText(arena, text, len);
  if (!work) return false;
  for (uint32 i = 0; i < len; ++i) {
    if (work[i] != u',') continue;
    // Commas become separators, except that the extended form keeps one in the first three
    // characters or two places after a tab, so that a "0," prefix stays whole to be dropped below.
    if (!extended || (i >= 3 && work[i - 2] != u'\t')) work[i] = u'\t';
  }
  // at most one entry per piece
  uint32 pieces = 1;
  for (uint32 i = 0; i < len; ++i) pieces += work[i] == u'\t';
  list.items = static_cast<TLinkName*>(arena->Alloc(pieces * uint32(sizeof(TLinkName))));
  if (!list.items) return false;
  bool first = true;
  for (uint32 i = 0; i < len;) {
    uint32 end = i;
    while (end < len && work[end] != u'\t') ++end;
    const wchar* piece = work + i;
    uint32 n = end - i;
    // i moves on before the empty-piece test, or two tabs in a row would loop forever.
    i = end + 1;
    if (n == 0) continue;
    if (extended && first) {
      TQ7_ASSERT_TEXT(n >= 3, "wcslen(token) >= 3");
      ++piece;  // the mark
      --n;
    }
    first = false;
    int32 type = -1;
    if (n > 0 && piece[0] >= u'1' && piece[0] <= u'9') {
      type = piece[0] - u'0';
      ++piece;
      --n;
      // With the cut, "1A-7-X" gives type 1 and text "7".
      if (routeNumbersCut) CutRouteNumber(piece, n);
    } else if (n > 0 && piece[0] == u'0') {
      if (extended) {
        TQ7_ASSERT_TEXT(n >= 3, "wcslen(token) >= 3");
        // In the extended form "0,0Main" loses "0," here and the second "0" below, leaving "Main"
        // with type -1.
        uint32 drop = n < 2 ? n : 2;
        piece += drop;
        n -= drop;
      }
      if (n > 0 && piece[0] == u'0') {
        ++piece;
        --n;
      }
    } else {
      TQ7_ASSERT_TEXT(!extended, "!bExtendedLinkName");
    }
    while (n > 0 && piece[0] == u'#') {
      ++piece;
      --n;
    }
    wchar* copy = ArenaText(arena, piece, n);
    if (!copy) return false;
    list.items[list.count++] = TLinkName{type, copy};
  }
  return true;
}

bool CLink::FillValidNames(CRoaTileData* tile) {
  if (m_pNames) return true;
  if (!tile || !tile->GetArena()) return false;
  tq7PBlockAlloc* arena = tile->GetArena();
  TLinkNameList* list = static_cast<TLinkNameList*>(arena->Alloc(uint32(sizeof(TLinkNameList))));
  if (!list) {
    TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
    return false;
  }
  *list = TLinkNameList();
  if (m_nameOffset != kNone && tile->GetMapDB()) {
    CMapDB* db = tile->GetMapDB();
    wchar text[kNameRoom];
    db->ReadStringCopy(m_nameOffset + tile->GetStringBase(), tile->GetStringTileId(), true, text, kNameRoom);
    const CMapBaseValues* mbv = db->GetMBV();
    if (!ParseNames(text, mbv && mbv->FORMAT_VALUE_B == 1, arena, *list)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Memory allocation failed!");
      return false;
    }
  }
  // Set on success alone, so a failed allocation is tried again on the next call, while a link
  // without a name caches an empty list.
  m_pNames = list;
  return true;
}

// ---- House numbers -----------------------------------------------------------------------

static int32 RoundHalfAway(float v) { return int32(v >= 0 ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f)); }

int32 CLink::PickHouseNumber(const TQ7LinkCodec::TLinkAddress& a, int32 side, int32 p) {
  if (side < 1 || side > 2 || a.first[side - 1] < 0) return -1;
  int32 f = a.first[side - 1], l = a.last[side - 1];
  int32 lo = f < l ? f : l, hi = f < l ? l : f;
  uint8 scheme = a.scheme[side - 1];
  int32 t = (scheme == 1 || scheme == 2) ? 2 : 1;
  int32 c = 0, e = 0;
  if (t == 2) {
    // The scale leaves room at both ends: for 1 to 9 in steps of two, k = 6, c = 12 and e = 16 put
    // 1, 3, 5, 7, 9 at 16, 33, 49, 66, 83, so p = 50 picks 5.
    int32 k = (hi - lo + 2) / 2 + 1;
    c = 2 * k;
    e = 100 / k;
  } else {
    c = hi - lo + 1;
    e = 100 / c;
  }
  bool descending = l < f;
  int32 best = lo, bestGap = 0x7fffffff;
  for (int32 j = 0; lo + j <= hi; j += t) {
    int32 q = RoundHalfAway(float(j) / float(c) * 100.0f) + e;
    // A falling range mirrors the scale: from 9 down to 1, 9 lies at 17, so p = 20 picks 9.
    if (descending) q = 100 - q;
    int32 gap = q > p ? q - p : p - q;
    if (gap < bestGap) {
      bestGap = gap;
      best = lo + j;
    }
  }
  return best;
}

bool CLink::GetLinkHouseNo(CRoaTileData* tile, const vec2i point, const vec2i foot, const int32 segment, char* text,
                           uint32 size, int32& side) const {
  if (text && size) text[0] = 0;
  if (m_addressPosition == kNone) return true;
  CMapDB* db = tile ? tile->GetMapDB() : nullptr;
  uint8 buffer[30];
  int32 n = db ? db->ReadMapData_Offbrd(tile->GetTileId(), buffer, m_addressPosition, 30, kMDT_DetailedLinks, true,
                                        true, nullptr)
               : -1;
  if (n < 30) {
    TQ7_LOG(TQ7_LOG_ERROR, "ReadMapData_Offbrd-Reading of the road buffer failed!");
    return false;
  }
  TQ7MapBytes in(buffer, 30);
  TQ7LinkCodec::TLinkAddress address;
  if (!TQ7LinkCodec::ReadAddress(in, &address)) return false;
  int64 total = 0, along = 0;
  bool onLink = false;
  for (int32 i = 0; i + 1 < int32(m_uiNumPoints); ++i) {
    int32 len = vec2i::Distance(m_pPoints[i], m_pPoints[i + 1]);
    if (i < segment) along += len;
    if (i == segment) {
      along += vec2i::Distance(m_pPoints[i], foot);
      side = tq7PGeometry2D::GetSide(m_pPoints[i], m_pPoints[i + 1], point);
      onLink = true;
    }
    total += len;
  }
  // Lengths 30 and 50 with the foot 20 into the second segment give along 50 of 80, so p = 63; a
  // segment index outside the link counts as its far end and leaves side unchanged.
  if (!onLink) along = total;
  int32 p = total ? RoundHalfAway(float(along) / float(total) * 100.0f) : 0;
  char out[160];
  std::snprintf(out, sizeof out, "<?> ");
  int32 number = (side == 1 || side == 2) ? PickHouseNumber(address, side, p) : -1;
  if (number >= 0) {
    int32 format = address.format[side - 1];
    if (format >= 0) {
      wchar t[64];
      db->ReadStringCopy(uint32(format) + tile->GetStringBase(), tile->GetStringTileId(), true, t, 64);
      // the template, narrowed, with its one integer conversion
      char narrow[64];
      uint32 k = 0;
      for (; t[k] && k + 1 < sizeof narrow; ++k) narrow[k] = char(t[k] < 128 ? t[k] : '?');
      narrow[k] = 0;
      char* mark = std::strstr(narrow, "%d");
      if (mark) {
        *mark = 0;
        // The template is cut at "%d" and passed as arguments, never as the format, so other
        // percent signs in it print as plain text.
        std::snprintf(out, sizeof out, "<%s%d%s>", narrow, number, mark + 2);
      } else {
        std::snprintf(out, sizeof out, "<%s>", narrow);
      }
    } else if (number == 0) {
      out[0] = 0;
    } else {
      std::snprintf(out, sizeof out, "<%d> ", number);
    }
  }
  if (text && size) {
    std::strncpy(text, out, size - 1);
    text[size - 1] = 0;
  }
  return true;
}
