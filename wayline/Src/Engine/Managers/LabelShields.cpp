// Road numbers on their country's shield: the number as the country writes
// it, the shield and text colour by country and road class, placement along
// the road (the anchor kept once drawn), fading and repeat suppression.
#include <cstdlib>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Standins/Graphics.h"

namespace {

// Rows of the engine's country table.
enum : int32 {
  kARG = 10, kAUS = 13, kAUT = 14, kBHR = 17, kBEL = 21, kBRA = 30, kCAN = 38, kCHL = 43, kCZE = 56,
  kFRA = 73, kDEU = 82, kHKG = 97, kIND = 100, kITA = 106, kKWT = 115, kLUX = 125, kMAC = 126,
  kMEX = 139, kMDA = 141, kMOZ = 147, kNAM = 149, kNLD = 152, kNZL = 155, kNOR = 162, kOMN = 163,
  kQAT = 175, kROU = 177, kZAF = 197, kCHE = 207, kARE = 225, kGBR = 226, kUSA = 227, kURY = 229, kVEN = 233,
};

// Classes (bit c) whose numbers are reduced to their digits.
uint32 ReducedClasses(int32 country) {
  const uint32 all = 0xFFFFFFFFu;
  auto bits = [](std::initializer_list<int32> l) {
    uint32 b = 0;
    for (int32 c : l) b |= 1u << c;
    return b;
  };
  switch (country) {
    case kBEL: case kAUT: return bits({4});
    case kCHE: case kCZE: case kNOR: case kBRA: return bits({2});
    case kMEX: case kCHL: case kCAN: case kVEN: case kUSA: case kNZL: case kURY: return all;
    case kLUX: return bits({3, 4});
    case kMAC: case kHKG: case kBHR: return bits({1});
    case kKWT: case kOMN: return bits({1, 2});
    case kDEU: return bits({2, 3, 5});
    case kARG: return bits({2, 3});
    case kAUS: return all & ~bits({1, 5});
    case kARE: case kQAT: return bits({1, 2, 3});
    case kZAF: return bits({1, 2, 4});
    case kROU: return bits({3, 4, 5});
    case kMOZ: return bits({3});
    case kNAM: return bits({5});
    default: return 0;
  }
}

bool IsDigit(wchar c) { return c >= u'0' && c <= u'9'; }

const uint32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr uint32 Rgb(uint32 r, uint32 g, uint32 b) { return 0xFF000000u | b << 16 | g << 8 | r; }

int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
double Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

bool CLabelMgr::NormalizeRoadNumber(tq7PWString& text, int32 country, int32 roadClass, bool* pTwoLines,
                                    int32* pSplitIndex, bool bFromFirstDigit) {
  if (pTwoLines) *pTwoLines = false;
  if (pSplitIndex) *pSplitIndex = 0;
  if (country == kIND || (country == kBRA && roadClass == 1)) {
    const int32 dash = text.Find(u'-');
    if (dash >= 0) {
      if (pTwoLines) *pTwoLines = true;
      if (pSplitIndex) *pSplitIndex = dash + 1;
    }
    return true;
  }
  if (roadClass < 0 || roadClass > 31 || !(ReducedClasses(country) >> roadClass & 1u)) return true;
  const wchar* s = text.GetString();
  const uint32 n = text.GetLength();
  uint32 first = 0;
  while (first < n && !IsDigit(s[first])) ++first;
  if (first == n) return true;  // no digit: kept as it is
  uint32 end = first;
  if (bFromFirstDigit || country == kROU)
    end = n;
  else
    while (end < n && IsDigit(s[end])) ++end;
  // characters before the first digit become spaces, then leading spaces go
  text = tq7PWString(s + first, end - first);
  return true;
}

CLabelMgr::TShieldStyle CLabelMgr::SelectShieldStyle(int32 country, int32 roadClass, rectf& rc, bool bTwoLines,
                                                     int32 unit, int32 lineHeight) const {
  const float u = float(unit == -1 ? m_unitX : unit), v = float(unit == -1 ? m_unitY : unit);
  CRendererStandin* r = m_ppRenderer ? *m_ppRenderer : nullptr;
  const float line = float(lineHeight == -1 ? (r ? r->GetFontHeight() : 0) : lineHeight);
  TShieldStyle st;
  // pads: left/right by pu x u, top by pt x v, bottom by pb x v
  auto pad = [&](float pu, float pt, float pb) {
    rc = rectf(rc.left - pu * u, rc.top - pt * v, rc.right + pu * u, rc.bottom + pb * v);
    st.fit = 0;
  };
  auto set = [&](int32 icon, uint32 color) {
    st.icon = icon;
    st.color = color;
  };
  switch (country) {
    case kDEU:
      if (roadClass == 1) set(10068, kWhite);
      else if (roadClass == 2) set(10066, kWhite), pad(0, 2, 2);
      else if (roadClass == 3) set(10067, kBlack);
      else if (roadClass == 4 || roadClass == 5) set(10069, kBlack);
      break;
    case kFRA:
      if (roadClass == 1) set(10091, kWhite);
      else if (roadClass == 2 || roadClass == 3) set(10089, kWhite);
      else if (roadClass == 4) set(10090, kBlack);
      break;
    case kGBR:
      if (roadClass == 1) set(10097, kWhite);
      else if (roadClass == 2) set(10094, kWhite);
      else if (roadClass == 3) set(10095, Rgb(255, 212, 28));
      else if (roadClass == 4) set(10096, kBlack);
      break;
    case kUSA:
      if (roadClass == 1) set(10267, kWhite), pad(2, 2, 2);
      else if (roadClass == 2) set(10268, kBlack), pad(2, 2, 2);
      else if (roadClass == 3) set(10269, kWhite);
      else if (roadClass == 4) set(10270, kBlack);
      else if (roadClass == 5) set(10271, kBlack), pad(2, 2, 2);
      else if (roadClass == 6) set(10272, kBlack);
      break;
    case kITA:
      if (roadClass == 1) set(10126, kWhite);
      else if (roadClass == 2) set(10124, kWhite), pad(1, 2, 2);
      else if (roadClass == 3) set(10125, kWhite);
      else if (roadClass == 4) set(10127, kBlack);
      else if (roadClass == 5) set(10128, kWhite);
      break;
    case kNLD:
      if (roadClass == 1) set(10190, kWhite);
      else if (roadClass == 2) set(10188, kWhite);
      else if (roadClass == 3) set(10189, kBlack);
      else if (roadClass == 4) set(10192, kBlack);
      else if (roadClass == 6) set(10191, kBlack), pad(1, 1, 1);
      break;
    case kAUS:
      if (roadClass == 3) set(10015, Rgb(22, 75, 151)), pad(0, 3, 3);
      else if (roadClass == 6) set(10018, kWhite), pad(0, 3, 3);
      else if (roadClass >= 1 && roadClass <= 5) {
        static const int32 icons[] = {0, 10013, 10014, 0, 10016, 10017};
        static const uint32 colors[] = {0, kBlack, kBlack, 0, kWhite, Rgb(253, 227, 82)};
        set(icons[roadClass], colors[roadClass]);
        pad(0, 1, 5);
        if (roadClass == 5) st.fit = 1;
      }
      break;
    case kMDA:
      if (roadClass == 1) set(10158, kWhite);
      else if (roadClass == 2) set(10156, kWhite);
      else if (roadClass == 3) set(10157, kBlack);
      else set(10157, kWhite);
      break;
    case kIND:
      st.color = kBlack;
      if (roadClass >= 1 && roadClass <= 4) {
        st.icon = 10114 + roadClass;
        pad(2, 2, 2);
        if (bTwoLines) {
          const float d = roadClass == 4 ? line / 2 - 1 : line / 2;
          rc = rectf(rc.left, rc.top + d, rc.right, rc.bottom + d);
        }
      } else if (roadClass == 5) {
        st.icon = 10119;
      }
      break;
    case kBRA:
      st.color = kBlack;
      if (roadClass == 1) {
        st.icon = 10034;
        if (bTwoLines) {
          rc = rectf(rc.left - 2 * u, rc.top + line / 2, rc.right + 2 * u, rc.bottom + 1.5f * line);
          st.fit = 0;
        } else {
          pad(2, 1, 3);
        }
      } else if (roadClass == 2) {
        st.icon = 10035;
        pad(2, 4, 0);
      }
      break;
    default:
      break;
  }
  if (st.icon == 10157 && country != kMDA) st.color = kBlack;
  return st;
}

bool CLabelMgr::DrawRoadShield(const wchar* text, const vec2i& position, int32 roadClass, bool* pSuppressed,
                               int32 country, bool bWasShown, int64* pFadeOut, int64* pFadeIn) {
  CRendererStandin* r = Renderer();
  if (pSuppressed) *pSuppressed = false;
  int64 fadeOut = pFadeOut ? *pFadeOut : -1, fadeIn = pFadeIn ? *pFadeIn : -1;
  auto done = [&](bool result, bool clear) {
    if (clear) fadeOut = -1;
    if (pFadeOut) *pFadeOut = fadeOut;
    if (pFadeIn) *pFadeIn = fadeIn;
    return result;
  };
  vec2 pt;
  if (!r || !PassHost().WorldToScreen(vec2i((position.x + 16) >> 5, (position.y + 16) >> 5), pt) ||
      !m_screenRect.Contains(vec2i(int32(pt.x), int32(pt.y))))
    return done(false, true);
  tq7PWString number(text ? text : u"");
  bool twoLines = false;
  int32 split = 0;
  NormalizeRoadNumber(number, country, roadClass, &twoLines, &split, false);
  const vec2i spot(int32(pt.x), int32(pt.y));
  if (fadeOut == -1 && !bWasShown && m_placedTexts.Contains(number.GetString(), spot, true, uint32(roadClass)) != 0) {
    if (pSuppressed) *pSuppressed = true;
    return done(false, false);
  }
  if (number.GetLength() == 0 && !(country == kCAN && roadClass == 1)) return done(true, true);

  tq7PWString first(number), second;
  if (twoLines) {
    first = tq7PWString(number.GetString(), uint32(split > 0 ? split - 1 : 0));
    second = tq7PWString(number.GetString() + split);
  }
  int32 tw = r->GetTextWidth(first.GetString(), int32(first.GetLength()), nullptr, 0);
  if (twoLines) {
    const int32 w2 = r->GetTextWidth(second.GetString(), int32(second.GetLength()), nullptr, 0);
    if (w2 > tw) tw = w2;
  }
  const int32 w88 = r->GetTextWidth(u"88", 2, nullptr, 0);
  if (tw < w88) tw = w88;
  const float ppm = r->GetPixelsPerMm(), m = ppm / 2;
  const int32 lineH = r->GetFontHeight();
  const float hw = float(tw) / 2 + m, hh = m + float(lineH + (twoLines ? lineH : 0)) / 2;
  const rectf box(pt.x - hw, pt.y - hh, pt.x + hw, pt.y + hh);
  rectf padded = box;
  const TShieldStyle style = SelectShieldStyle(country, roadClass, padded, twoLines);
  const rectf& chosen = style.fit ? box : padded;
  const recti shield(RoundAway(chosen.left), RoundAway(chosen.top), RoundAway(chosen.right), RoundAway(chosen.bottom));
  int32 g = int32(ppm * float(m_curLayer == kLayerRNRE || m_curLayer == kLayerRNRA ? 4 : 8));
  if (bWasShown) g /= 2;
  const recti test(shield.left - g, shield.top - g, shield.right + g, shield.bottom + g);

  const int64 now = m_frameTimeMs;
  uint8 alpha = 255;
  bool fading = false;
  if (m_occupancy.TestRect(test) != 0) {
    if (m_bNoFading) return done(false, true);
    if (fadeOut == -1) {
      if (!bWasShown) return done(false, true);
      fadeOut = now;
      RaiseRefresh(TFadeItem::kFadeOutMs);
    }
  }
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
  r->SetColor((style.color & 0xFFFFFFu) | uint32(alpha) << 24, 1);
  r->SetTextAlign(4 | 32);
  r->SetTextPosition(spot.x, spot.y);
  r->DrawText(first.GetString(), 1.0f, 0);
  if (twoLines) {
    r->SetTextPosition(spot.x, spot.y + lineH + 2);
    r->DrawText(second.GetString(), 1.0f, 0);
  }
  if (fading) return done(false, false);
  m_placedTexts.Add(number.GetString(), spot, uint32(roadClass));
  MarkMask(shield.left, shield.top, shield.right, shield.bottom);
  return done(true, false);
}

void TQ7SortShieldCandidates(tq7std::vector<TShieldCandidate>& c) {
  const uint32 n = c.size();
  if (n <= 256) {
    for (uint32 i = 1; i < n; ++i) {
      const TShieldCandidate x = c[i];
      uint32 j = i;
      for (; j > 0 && c[j - 1].length < x.length; --j) c[j] = c[j - 1];
      c[j] = x;
    }
    return;
  }
  tq7std::vector<TShieldCandidate> tmp;
  if (!tmp.resize(n)) return;
  for (uint32 width = 1; width < n; width *= 2) {
    for (uint32 lo = 0; lo < n; lo += 2 * width) {
      const uint32 mid = lo + width < n ? lo + width : n, hi = lo + 2 * width < n ? lo + 2 * width : n;
      uint32 i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = c[j].length > c[i].length ? c[j++] : c[i++];
      while (i < mid) tmp[k++] = c[i++];
      while (j < hi) tmp[k++] = c[j++];
    }
    c.swap(tmp);
  }
}

bool CLabelMgr::PlaceRoadShield(TLabelItemBase& item) {
  ILabelPassHost& host = PassHost();
  ILabelPassHost::TRoadShape shape;
  if (!host.GetRoadShape(item, shape) || !shape.points || shape.count < 2) return false;
  const bool shown = item.m_nShown != 0;
  auto drawAt = [&](const vec2i& pos, bool* suppressed) {
    return DrawRoadShield(item.m_pText, pos, shape.roadClass, suppressed, shape.country, shown, &item.m_nFadeOutStart,
                          &item.m_nFadeInStart);
  };
  if (item.m_WorldPos.x != TLabelItemBase::kNoAnchor && item.m_WorldPos.y != TLabelItemBase::kNoAnchor)
    return drawAt(item.m_WorldPos, nullptr);
  if (item.m_nFadeOutStart != -1) return false;
  if (m_altitude > 10000.0f) {
    int32 best = 0, bestLen = -1;
    for (int32 i = 0; i + 1 < shape.count; ++i) {
      const int32 len = std::abs(shape.points[i + 1].x - shape.points[i].x) + std::abs(shape.points[i + 1].y - shape.points[i].y);
      if (len > bestLen) best = i, bestLen = len;
    }
    const vec2i mid((shape.points[best].x + shape.points[best + 1].x) * 16, (shape.points[best].y + shape.points[best + 1].y) * 16);
    const bool drawn = drawAt(mid, nullptr);
    if (drawn) item.m_WorldPos = mid;
    return drawn;
  }
  tq7std::vector<vec2i> pts;
  if (!pts.assign(shape.points, shape.points + shape.count)) return false;
  host.ClipToView(pts);
  if (pts.size() < 2) return false;
  vec2 first, last;
  if (!host.WorldToScreen(pts[0], first) || !host.WorldToScreen(pts.back(), last)) return false;
  const bool backwards = first.y > last.y;
  tq7std::vector<TShieldCandidate> cands;
  if (!cands.reserve(pts.size() - 1)) return false;
  for (uint32 k = 0; k + 1 < pts.size(); ++k) {
    const uint32 i = backwards ? pts.size() - 1 - k : k, j = backwards ? i - 1 : i + 1;
    cands.push_back(TShieldCandidate{pts[i], pts[j], vec2i::FastDistance(pts[i], pts[j])});
  }
  TQ7SortShieldCandidates(cands);
  const int64 fadeOut = item.m_nFadeOutStart, fadeIn = item.m_nFadeInStart;
  bool result = false;
  for (const TShieldCandidate& c : cands) {
    const vec2i mid((c.a.x + c.b.x) * 16, (c.a.y + c.b.y) * 16);
    if (!host.IsPointVisible(vec2i(mid.x >> 5, mid.y >> 5))) return false;
    item.m_nFadeOutStart = fadeOut, item.m_nFadeInStart = fadeIn;
    bool suppressed = false;
    result = drawAt(mid, &suppressed);
    if (result) {
      item.m_WorldPos = mid;
      return true;
    }
    if (suppressed) return false;
  }
  return result;
}
