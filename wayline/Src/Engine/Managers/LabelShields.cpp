// Road numbers on their country's shield: the number as the country writes
// it, the shield and text colour by country and road class, placement along
// the road (the anchor kept once drawn), fading and repeat suppression.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Navigation/RoadShields.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/IndexedBlockPool.h"

namespace {

int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
// Keeps fade values in range before they are cast to uint8, where 260 would wrap to 4.
double Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

bool CLabelMgr::NormalizeRoadNumber(tq7PWString& text, int32 country, int32 roadClass, bool* pTwoLines,
                                    int32* pSplitIndex, bool bFromFirstDigit) {
  return road_shields::NormalizeRoadNumber(text, country, roadClass, pTwoLines, pSplitIndex, bFromFirstDigit);
}

// For unit and lineHeight, -1 selects the manager's own units and the current font height. The
// rectangle is passed by reference, and the caller reads it again afterwards as the shield's
// outline.
CLabelMgr::TShieldStyle CLabelMgr::SelectShieldStyle(int32 country, int32 roadClass, rectf& rc, bool bTwoLines,
                                                     int32 unit, int32 lineHeight) const {
  IEngineRenderer* r = m_ppRenderer ? *m_ppRenderer : nullptr;
  const float line = float(lineHeight == -1 ? (r ? r->GetFontHeight() : 0) : lineHeight);
  return road_shields::SelectShieldStyle(country, roadClass, rc, bTwoLines, float(unit == -1 ? m_unitX : unit),
                                         float(unit == -1 ? m_unitY : unit), line);
}

// Draws one shield and returns whether it is placed. While fading out it is drawn but the result
// is false. The fade times are worked on as local copies, which done writes back on each way out.
bool CLabelMgr::DrawRoadShield(const wchar* text, const vec2i& position, int32 roadClass, bool* pSuppressed,
                               int32 country, bool bWasShown, int64* pFadeOut, int64* pFadeIn) {
  IEngineRenderer* r = Renderer();
  if (pSuppressed) *pSuppressed = false;
  int64 fadeOut = pFadeOut ? *pFadeOut : -1, fadeIn = pFadeIn ? *pFadeIn : -1;
  auto done = [&](bool result, bool clear) {
    if (clear) fadeOut = -1;
    if (pFadeOut) *pFadeOut = fadeOut;
    if (pFadeIn) *pFadeIn = fadeIn;
    return result;
  };
  vec2 pt;
  // The anchor itself must be on the screen; the complete shield is checked against the edges
  // later, when its size is known.
  if (!r || !PassHost().WorldToScreen(vec2i((position.x + 16) >> 5, (position.y + 16) >> 5), pt) ||
      !m_screenRect.Contains(vec2i(int32(pt.x), int32(pt.y))))
    return done(false, true);
  tq7PWString number(text ? text : u"");
  bool twoLines = false;
  int32 split = 0;
  NormalizeRoadNumber(number, country, roadClass, &twoLines, &split, false);
  const vec2i spot(int32(pt.x), int32(pt.y));
  // A new shield is refused if the same number of the same road class stands nearby. pSuppressed
  // tells the caller about this case, since other places along the road are then not worth trying.
  if (fadeOut == -1 && !bWasShown && m_placedTexts.Contains(number.GetString(), spot, true, uint32(roadClass)) != 0) {
    if (pSuppressed) *pSuppressed = true;
    return done(false, false);
  }
  // Without a number there is nothing to draw, but the result is true, so the caller counts the
  // shield as placed. The one exception is a shield that is shown without a number.
  if (number.GetLength() == 0 && !(country == road_shields::kCAN && roadClass == 1)) return done(true, true);

  tq7PWString first, second;
  road_shields::SplitRoadNumber(number, twoLines, split, first, second);
  int32 tw = r->GetTextWidth(first.GetString(), int32(first.GetLength()), nullptr, 0);
  if (twoLines) {
    const int32 w2 = r->GetTextWidth(second.GetString(), int32(second.GetLength()), nullptr, 0);
    if (w2 > tw) tw = w2;
  }
  // The width of "88" is the minimum, so that a one-digit number does not get a narrower shield
  // than a two-digit one.
  const int32 w88 = r->GetTextWidth(u"88", 2, nullptr, 0);
  if (tw < w88) tw = w88;
  const float ppm = r->GetPixelsPerMm(), m = ppm / 2;
  const int32 lineH = r->GetFontHeight();
  // Half sizes around the centre: with 4 pixels per mm the border m is 2, so a 20 pixel text gives
  // 12, and two lines of 10 pixels also give 12.
  const float hw = float(tw) / 2 + m, hh = m + float(lineH + (twoLines ? lineH : 0)) / 2;
  const rectf box(pt.x - hw, pt.y - hh, pt.x + hw, pt.y + hh);
  rectf padded = box;
  const TShieldStyle style = SelectShieldStyle(country, roadClass, padded, twoLines);
  // A style with fit set uses the tight box around the text, the others the rectangle that the
  // style selection adjusted.
  const rectf& chosen = style.fit ? box : padded;
  const recti shield(RoundAway(chosen.left), RoundAway(chosen.top), RoundAway(chosen.right), RoundAway(chosen.bottom));
  int32 g = int32(ppm * float(m_curLayer == kLayerRNRE || m_curLayer == kLayerRNRA ? 4 : 8));
  // A shown shield needs half the gap of a new one, so small map movements do not switch it on and
  // off. At 4 pixels per mm that is 16 instead of 32 pixels, or 8 instead of 16 on the two layers
  // named above.
  if (bWasShown) g /= 2;
  const recti test(shield.left - g, shield.top - g, shield.right + g, shield.bottom + g);

  const int64 now = m_frameTimeMs;
  uint8 alpha = 255;
  bool fading = false;
  // On an occupied place a new shield is refused, while a shown one starts to fade out. With
  // fading switched off it disappears at once.
  if (m_occupancy.TestRect(test) != 0) {
    if (m_bNoFading) return done(false, true);
    if (fadeOut == -1) {
      if (!bWasShown) return done(false, true);
      fadeOut = now;
      RaiseRefresh(TFadeItem::kFadeOutMs);
    }
  }
  // Also reached when the place is free again, so a fade-out once begun runs to its end. After 100
  // ms the ramp is 102 and alpha 153.
  if (fadeOut != -1) {
    const int64 elapsed = now - fadeOut;
    if (m_bNoFading || elapsed >= 251) return done(false, true);
    fading = true;
    alpha = uint8(255 - RoundAway(Clamp255(double(elapsed) / 250.0 * 255.0)));
  }
  if (shield.left < m_screenRect.left || shield.top < m_screenRect.top || shield.right > m_screenRect.right ||
      shield.bottom > m_screenRect.bottom)
    return done(false, true);
  if (!fading) {
    // The first frame is drawn fully transparent but already marks the mask below, so the place is
    // held while the shield fades in. Halfway, at 175 ms, alpha is 128.
    if (!bWasShown && fadeIn == -1) {
      fadeIn = now;
      alpha = 0;
      RaiseRefresh(TFadeItem::kFadeInMs);
    } else if (bWasShown && fadeIn != -1) {
      alpha = uint8(RoundAway(Clamp255(double(now - fadeIn) / 350.0 * 255.0)));
    }
  }
  r->SetColor(uint32(alpha) << 24 | 0xFFFFFFu, 1);
  rectf uv;
  const int32 tex = DrawIcon(uint32(style.icon), uv, 64, 64, 0, 0);
  if (tex != -1)
    r->DrawTexturedRect(rectf(float(shield.left), float(shield.top), float(shield.right), float(shield.bottom)), uv,
                        uint32(tex));
  if (!r->IsHWBatchOpen()) EndIconDrawing();
  // The number gets the same alpha as the shield, so both fade together.
  r->SetColor((style.color & 0xFFFFFFu) | uint32(alpha) << 24, 1);
  r->SetTextAlign(4 | 32);
  r->SetTextPosition(spot.x, spot.y);
  r->DrawText(first.GetString(), 1.0f, 0);
  if (twoLines) {
    r->SetTextPosition(spot.x, spot.y + lineH + 2);
    r->DrawText(second.GetString(), 1.0f, 0);
  }
  // A fading shield leaves neither a mark nor an entry in the placed texts, so another label or
  // the same number elsewhere can take over in this frame.
  if (fading) return done(false, false);
  // Stored in the normalized form and with the road class, as the repeat test above looks it up.
  m_placedTexts.Add(number.GetString(), spot, uint32(roadClass));
  MarkMask(shield.left, shield.top, shield.right, shield.bottom);
  return done(true, false);
}

namespace {
// Longest first; an element moves only past shorter ones, so equal lengths
// keep their order.
void InsertionSortShields(TShieldCandidate* c, uint32 n) {
  for (uint32 i = 1; i < n; ++i) {
    // The element is copied first because the shift overwrites its slot.
    const TShieldCandidate x = c[i];
    uint32 j = i;
    for (; j > 0 && c[j - 1].length < x.length; --j) c[j] = c[j - 1];
    c[j] = x;
  }
}
}  // namespace

// Sorts by falling length. tmp must have room for n elements; without it the insertion sort does
// all the work, slower but with the same order.
void TQ7SortShieldCandidates(TShieldCandidate* c, uint32 n, TShieldCandidate* tmp) {
  // Short runs sorted in place, then merged pairwise; the merge takes from
  // the left run on equal lengths, so the whole sort is stable.
  const uint32 kRun = 32;
  if (n <= kRun || !tmp) {
    InsertionSortShields(c, n);
    return;
  }
  for (uint32 lo = 0; lo < n; lo += kRun) InsertionSortShields(c + lo, lo + kRun < n ? kRun : n - lo);
  TShieldCandidate* from = c;
  TShieldCandidate* to = tmp;
  for (uint32 width = kRun; width < n; width *= 2) {
    for (uint32 lo = 0; lo < n; lo += 2 * width) {
      // Both bounds are cut to n, so a last run without a partner is just copied. With n = 70 and
      // width 32, the run at 64 has mid and hi at 70.
      const uint32 mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
      const TShieldCandidate *left = from + lo, *leftEnd = from + mid, *right = from + mid, *rightEnd = from + hi;
      TShieldCandidate* out = to + lo;
      // Branch-free selection: on random lengths a branch mispredicts half the time.
      while (left < leftEnd && right < rightEnd) {
        const bool takeRight = right->length > left->length;
        *out++ = takeRight ? *right : *left;
        // The comparison counts as 0 or 1, so exactly one of the two pointers moves on.
        right += takeRight;
        left += !takeRight;
      }
      while (left < leftEnd) *out++ = *left++;
      while (right < rightEnd) *out++ = *right++;
    }
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in tmp and has to be copied back. 50 elements
  // need one pass and a copy, 100 need two and none.
  if (from != c) std::memcpy(c, from, n * sizeof(TShieldCandidate));
}

void TQ7SortShieldCandidates(tq7std::vector<TShieldCandidate>& c) {
  const uint32 n = c.size();
  tq7std::vector<TShieldCandidate> tmp;
  // If the work area cannot be allocated, a null pointer selects the insertion sort.
  TQ7SortShieldCandidates(c.begin(), n, n > 32 && tmp.resize(n) ? tmp.begin() : nullptr);
}

// Chooses the place of a shield along its road. A stored anchor is used again, from high above the
// longest segment is tried alone, and otherwise the visible segments are tried from longest to
// shortest.
bool CLabelMgr::PlaceRoadShield(TLabelItemBase& item) {
  ILabelPassHost& host = PassHost();
  ILabelPassHost::TRoadShape shape;
  if (!host.GetRoadShape(item, shape) || !shape.points || shape.count < 2) return false;
  const bool shown = item.m_nShown != 0;
  auto drawAt = [&](const vec2i& pos, bool* suppressed) {
    return DrawRoadShield(item.m_pText, pos, shape.roadClass, suppressed, shape.country, shown, &item.m_nFadeOutStart,
                          &item.m_nFadeInStart);
  };
  // Once drawn, the shield stays at its anchor and does not jump to another segment as the map
  // moves.
  if (item.m_WorldPos.x != TLabelItemBase::kNoAnchor && item.m_WorldPos.y != TLabelItemBase::kNoAnchor)
    return drawAt(item.m_WorldPos, nullptr);
  if (item.m_nFadeOutStart != -1) return false;
  if (m_altitude > 10000.0f) {
    int32 best = 0, bestLen = -1;
    for (int32 i = 0; i + 1 < shape.count; ++i) {
      // The sum of both distances is enough to compare segments here. Starting from -1 lets even a
      // segment of length 0 be chosen.
      const int32 len = std::abs(shape.points[i + 1].x - shape.points[i].x) + std::abs(shape.points[i + 1].y - shape.points[i].y);
      if (len > bestLen) best = i, bestLen = len;
    }
    // The midpoint in 1/32 units: half the sum times 32 is the sum times 16. Points 100 and 104
    // give 3264, which is 102 times 32.
    const vec2i mid((shape.points[best].x + shape.points[best + 1].x) * 16, (shape.points[best].y + shape.points[best + 1].y) * 16);
    const bool drawn = drawAt(mid, nullptr);
    if (drawn) item.m_WorldPos = mid;
    return drawn;
  }
  // The clipped shape, its candidates and the sort's work area live in
  // blocks of the renderer's point pool; without them no shield is placed.
  IEngineRenderer* r = Renderer();
  TIndexedBlockPool* pool = r ? r->GetPointPool() : nullptr;
  // The limit on the point count keeps the byte sizes computed below within uint32.
  if (!pool || shape.count > (1 << 24)) return false;
  struct TBlocks {
    TIndexedBlockPool* pool;
    void* p[3] = {nullptr, nullptr, nullptr};
    // Returns the blocks on each way out, so the early returns below need no clean-up of their
    // own.
    ~TBlocks() {
      for (void* b : p) pool->Free(b);
    }
  } blocks{pool};
  // the clip adds at most one crossing a segment
  const uint32 n = uint32(shape.count), room = 2 * n - 1;
  vec2i* pts = static_cast<vec2i*>(blocks.p[0] = pool->Alloc(room * uint32(sizeof(vec2i))));
  if (!pts) return false;
  std::memcpy(pts, shape.points, n * sizeof(vec2i));
  const int32 kept = host.ClipToView(pts, shape.count);
  if (kept < 2 || uint32(kept) > room) return false;
  const uint32 m = uint32(kept);
  TShieldCandidate* cands =
      static_cast<TShieldCandidate*>(blocks.p[1] = pool->Alloc((m - 1) * uint32(sizeof(TShieldCandidate))));
  if (!cands) return false;
  vec2 first, last;
  if (!host.WorldToScreen(pts[0], first) || !host.WorldToScreen(pts[m - 1], last)) return false;
  // Candidates are listed from the end that is higher on the screen. As the sort is stable, the
  // upper one of two equally long segments is tried first, whichever way the road was digitized.
  const bool backwards = first.y > last.y;
  for (uint32 k = 0; k + 1 < m; ++k) {
    const uint32 i = backwards ? m - 1 - k : k, j = backwards ? i - 1 : i + 1;
    cands[k] = TShieldCandidate{pts[i], pts[j], vec2i::FastDistance(pts[i], pts[j])};
  }
  const uint32 count = m - 1;
  // more than 256 candidates are merged; a missing work area leaves insertion
  TShieldCandidate* tmp =
      count > 256 ? static_cast<TShieldCandidate*>(blocks.p[2] = pool->Alloc(count * uint32(sizeof(TShieldCandidate))))
                  : nullptr;
  TQ7SortShieldCandidates(cands, count, tmp);
  const int64 fadeOut = item.m_nFadeOutStart, fadeIn = item.m_nFadeInStart;
  bool result = false;
  for (uint32 k = 0; k < count; ++k) {
    const TShieldCandidate& c = cands[k];
    const vec2i mid((c.a.x + c.b.x) * 16, (c.a.y + c.b.y) * 16);
    // The first midpoint out of view ends the whole search, not just this candidate.
    if (!host.IsPointVisible(vec2i(mid.x >> 5, mid.y >> 5))) return false;
    // Each try starts from the original fade times. A shown shield that meets an occupied place
    // starts a fade-out, and without the reset the next candidate would be drawn as fading.
    item.m_nFadeOutStart = fadeOut, item.m_nFadeInStart = fadeIn;
    bool suppressed = false;
    result = drawAt(mid, &suppressed);
    if (result) {
      // Stored so that later frames draw at this place without a new search.
      item.m_WorldPos = mid;
      return true;
    }
    // The same number already stands nearby, so the shorter segments are not tried either.
    if (suppressed) return false;
  }
  return result;
}
