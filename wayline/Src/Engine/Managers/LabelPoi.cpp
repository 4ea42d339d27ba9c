// Points of interest: icons on their point or on a plate with a badge,
// faded in and out, and their names beside them.
#include <cstdio>

#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
// Halves go away from zero, because the cast cuts off the fraction: 2.5 gives 3 and -2.5 gives -3.
int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
double Clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// Shared edges count as inside here, while Overlaps below needs a real common area.
bool Inside(const rectf& in, const recti& out) {
  return in.left >= float(out.left) && in.top >= float(out.top) && in.right <= float(out.right) &&
         in.bottom <= float(out.bottom);
}
bool Overlaps(const rectf& a, const recti& b) {
  return a.left < float(b.right) && a.right > float(b.left) && a.top < float(b.bottom) && a.bottom > float(b.top);
}
recti RoundRect(const rectf& r) { return recti(RoundAway(r.left), RoundAway(r.top), RoundAway(r.right), RoundAway(r.bottom)); }
uint32 Length(const wchar* s) {
  uint32 n = 0;
  while (s && s[n]) ++n;
  return n;
}
enum : int32 { kPickMarkerIcon = 6005, kNoCollisionIcon = 6008 };
}  // namespace

// Lays the point out, tests it and paints it, and writes side, size state, fade times and alpha
// back into s. The result is true only for a point that stays; one that is fading out is still
// painted but gives false. With bDraw off the call ends after the layout, though a size that is
// too small can already have started a fade-out.
bool CLabelMgr::DrawPoi(PoiDrawStructure& s, rectf* outRect, bool bDraw, bool bNoRegister) {
  // A point with a picture of its own hands it to the icon look-up.
  TPoiImageScope imageScope(*this, s.m_pImage, uint32(s.m_iconId));
  ILabelPassHost& host = PassHost();
  IEngineRenderer* r = Renderer();
  if (s.m_pHidden) *s.m_pHidden = 0;
  // badge settings
  bool badge = false;
  if (s.m_layer == kLayerWAYP) {
    // Stored in s, not in a local, because the icon height and the rectangle switch below both
    // read the side.
    if (s.m_routeKind == 1 || s.m_routeKind == 2) s.m_side = 3;
    badge = s.m_routeKind == 2;
  } else {
    badge = s.m_badgeNumber != -1;
  }
  ILabelPassHost::TBadgeStyle look;
  if (badge) {
    look = host.GetBadgeStyle(s.m_bSelected != 0);
    // The renderer may still be null at this point; the test for it comes a few lines later.
    look.textSize = int32(double(look.textSize) * (r ? r->GetDensityFactor() : 1.0));
  } else {
    look.textSize = -1;
    look.textColor = 0xFF000000u;
  }
  if (s.m_iconId == -1 || !r) return false;
  // Rounds to the nearest unit of 32 instead of cutting off: 47 becomes 1 and 48 becomes 2.
  const vec2i map((s.m_x + 16) >> 5, (s.m_y + 16) >> 5);
  vec2 pt;
  if (s.m_pScreenPos)
    pt = *s.m_pScreenPos;
  else if (!host.WorldToScreen(map, pt))
    return false;
  // the info tool's picked object is drawn at the pulse's size while it runs
  const bool highlighted = m_pInfoTool && s.m_objectId != -1 && m_pInfoTool->GetPickedObject() == s.m_objectId &&
                           m_pInfoTool->IsPulsing();
  const int32 highlightPercent = highlighted ? int32(m_pInfoTool->GetPulsePercent()) : 100;

  // icon height
  int32 h = 0;
  // The first case that applies wins: a fixed size, then a waypoint on a plate, then a waypoint
  // given in millimetres, then the common icon size.
  if (s.m_fixedSize != 0) {
    h = s.m_fixedSize;
  } else if (s.m_layer == kLayerWAYP && s.m_side == 3) {
    h = 32 * s.m_sizePercent / 100;
  } else if (s.m_layer == kLayerWAYP) {
    const int32 mm = s.m_waypointIconMm == -1 ? 5 : s.m_waypointIconMm;
    // Millimetres to pixels at 25.4 mm per inch, plus 2: 5 mm at 160 dpi is 31.5, rounded to 31,
    // so 33 at 100 percent.
    h = (RoundAway(double(mm) * m_dpi / 25.4) + 2) * s.m_sizePercent / 100;
  } else {
    h = s.m_sizePercent * m_iconSize.y / 100;
  }
  const bool large = host.AreLargeIconsOn();
  if (large) h = int32(h * 1.4);
  // A badged plate mixes icons with text, so its icons are ended one by one even while a batch is
  // open.
  const bool batching = r->IsHWBatchOpen() && !(badge && s.m_side == 3);
  if (large) {
    // The limits are scaled in s itself, in step with h, so that the comparisons below use like
    // sizes.
    s.m_minSize = int32(s.m_minSize * 1.4);
    s.m_maxSize = int32(s.m_maxSize * 1.4);
  }
  if (s.m_layer != kLayerWAYP && s.m_styleSize != -1) {
    int32 cap = 0;
    // Replaces the height worked out so far, a fixed size and the large-icon factor included. The
    // size state becomes 2 when the height equals the cap, otherwise 1.
    h = host.GetStyledIconSize(s.m_styleSize, pt.y, s.m_maxSize, cap);
    s.m_sizeState = h == cap ? 2 : 1;
  }
  // Showing takes a larger size than staying, so a point near the limit doesn't flicker while
  // zooming. With a minimum of 25, a new point needs a height of 28 and a shown one stays down to
  // 23.
  bool visible;
  if (s.m_minSize == 0)
    visible = h >= host.GetMinIconSize(s.m_bWasShown != 0);
  else
    visible = double(h) >= double(s.m_minSize) * (s.m_bWasShown ? 0.9 : 1.1);

  const int64 now = m_frameTimeMs;
  bool fading = false;
  uint8 alpha = 255;
  // Starts or continues the fade-out; false when the point is hidden now.
  auto fadeOut = [&](bool mayStart) -> bool {
    // With fading switched off, a fade that is already running is dropped too and the point goes
    // at once.
    if (m_bNoFading) {
      s.m_fadeOutStart = -1;
      return false;
    }
    if (s.m_fadeOutStart == -1) {
      // Only a point that was shown has something to fade; a new one is refused without a
      // transition.
      if (!mayStart || !s.m_bWasShown) return false;
      s.m_fadeOutStart = now;
      RaiseRefresh(TFadeItem::kFadeOutMs);
    }
    const int64 elapsed = now - s.m_fadeOutStart;
    // Clearing the start time ends the fade, so a later call can start afresh.
    if (elapsed >= 251 || h <= 0) {
      s.m_fadeOutStart = -1;
      return false;
    }
    fading = true;
    // Falls in a straight line over 250 ms: after 100 ms 102 is taken off, leaving 153.
    alpha = uint8(255 - RoundAway(Clamp255(double(elapsed) / 250.0 * 255.0)));
    return true;
  };
  if (!visible) {
    s.m_sizeState = 0;
    // Reported as hidden from the first frame of the fade, although the icon is still painted
    // until the fade ends.
    if (s.m_pHidden) *s.m_pHidden = 1;
    if (!fadeOut(true)) return false;
  }

  // rectangles
  const float w = float(h) * s.m_widthFactor;
  // hd and wd are the painted size, h and w the size without the pulse. On sides 0 to 2 the hit
  // rectangle uses the latter, so a pulsing icon doesn't change the space it claims.
  float hd = float(h), wd = w;
  if (highlighted) {
    // whole pixels, rounded
    hd = float(int32(highlightPercent * h * 0.01 + 0.5));
    wd = float(int32(highlightPercent * w * 0.01 + 0.5));
  }
  rectf draw, hit, plate;
  const float x = pt.x, y = pt.y;
  switch (s.m_side) {
    case 0: {
      float yy = y;
      if (s.m_iconId == kPickMarkerIcon && host.GetDeviceKind() == 48) yy -= 20;
      draw = rectf(x - wd / 2, yy - hd / 2, x + wd / 2, yy + hd / 2);
      hit = rectf(x - w / 2, yy - float(h) / 2, x + w / 2, yy + float(h) / 2);
      break;
    }
    // The point is the lower left corner of the icon here, and the middle of its lower edge in
    // case 2; y grows downwards.
    case 1:
      draw = rectf(x, y - hd, x + wd, y);
      hit = rectf(x, y - float(h), x + w, y);
      break;
    case 2:
      draw = rectf(x - wd / 2, y - hd, x + wd / 2, y);
      hit = rectf(x - w / 2, y - float(h), x + w / 2, y);
      break;
    case 3: {
      const int32 h0 = h;
      // Guards the divisions by h0 below.
      if (h0 <= 0) return false;
      // The plate keeps its proportion to the icon, width factor and pulse included: a plate 48
      // wide at 100 percent, with wd 40 and h0 32, becomes 60 wide.
      const float pw = wd * float(m_plateSize.x * s.m_sizePercent / 100) / float(h0);
      const float ph = hd * float(m_plateSize.y * s.m_sizePercent / 100) / float(h0);
      // The anchor is a percentage of the plate size, rounded to whole pixels: 50 on a width of 60
      // moves the plate 30 to the left.
      const float left = x - float(int32(pw * float(m_plateAnchorX) + 50) / 100);
      const float top = y - float(int32(ph * float(m_plateAnchorY) + 50) / 100);
      plate = rectf(left, top, left + pw, top + ph);
      hit = plate;
      // The icon is centred across the plate and sits a little above the middle: a plate 60 wide
      // with an icon 40 wide leaves 10 at the sides and 8 at the top.
      float hi = (pw - wd) / 2, vi = hi * 0.8f;
      if (s.m_bAltPlate) {
        // On this plate the centre of the icon lies a third of the way down.
        vi = float(int32(ph / 3 - hd / 2));
        hi = float(RoundAway(hi * 0.8));
      }
      draw = rectf(plate.left + hi, plate.top + vi, plate.left + hi + wd, plate.top + vi + hd);
      if (hit.right - hit.left < 10) return false;
      break;
    }
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "Invalid side!");
      return false;
  }
  // Filled before the screen and collision tests, so a caller can get a rectangle even when the
  // result is false.
  if (outRect) *outRect = hit;
  if (!bDraw) return true;

  if (!fading) {
    // The whole hit rectangle has to fit on the screen, except for a selected point, or for a
    // highlighted one that was shown and still touches the screen.
    bool onScreen = Inside(hit, m_screenRect) || s.m_bSelected ||
                    (highlighted && s.m_bWasShown && Overlaps(hit, m_screenRect));
    bool free = true;
    const bool tested = s.m_iconId != kNoCollisionIcon && s.m_layer != kLayerWAYP && !s.m_bSelected && !s.m_bNoCollision;
    if (tested && onScreen) {
      // New points need a free margin of 1 mm, shown ones a third of it, so that a point doesn't
      // come and go when a neighbour sits just at the limit.
      float g = r->GetPixelsPerMm();
      if (s.m_bWasShown) g /= 3;
      if (s.m_layer == kLayerWAYP || highlighted || s.m_bNoMargin) g = 0;
      free = m_occupancy.TestRect(RoundRect(rectf(hit.left - g, hit.top - g, hit.right + g, hit.bottom + g))) == 0;
    }
    if (!onScreen) {
      const rectf& whole = s.m_side == 3 ? plate : draw;
      if (s.m_pHidden && !Inside(whole, m_screenRect)) *s.m_pHidden = 1;
      // Leaving the screen ends the point without a fade and drops one that was running.
      s.m_fadeOutStart = -1;
      return false;
    }
    // A collision lets a shown point fade out and refuses a new one at once.
    if (!free && !fadeOut(true)) return false;
  }
  // Reached when the point would fit again in the middle of its fade; only after the fade has
  // ended can it come back.
  if (!fading && s.m_fadeOutStart != -1 && !fadeOut(false)) return false;  // a running fade goes to its end

  if (s.m_bDraw) {
    if (!fading) {
      // The first frame is painted with alpha 0, and later frames rise over 350 ms: 51 after 70
      // ms. The start time isn't cleared here; the clamp holds the value at 255 afterwards.
      if (!s.m_bWasShown && s.m_fadeInStart == -1) {
        s.m_fadeInStart = now;
        alpha = 0;
        RaiseRefresh(TFadeItem::kFadeInMs);
      } else if (s.m_bWasShown && s.m_fadeInStart != -1) {
        alpha = uint8(RoundAway(Clamp255(double(now - s.m_fadeInStart) / 350.0 * 255.0)));
      }
    }
    r->SetColor(uint32(alpha) << 24 | 0xFFFFFFu, 1);
    rectf uv;
    int32 tex;
    if (s.m_side == 3) {
      const int32 plateIcon = s.m_bAltPlate ? (s.m_bSelected ? 24225 : 24224) : (s.m_bSelected ? 24226 : 24258);
      // The plate goes first so that the icon lies on top of it. A texture of -1 skips only the
      // painting, not the end call.
      tex = DrawIcon(uint32(plateIcon), uv, 48, 48, 0, 0);
      if (tex != -1) r->DrawTexturedRect(plate, uv, uint32(tex));
      if (!batching) EndIconDrawing();
      tex = DrawIcon(uint32(s.m_iconId), uv, 32, 32, 0, 0);
      if (tex != -1) r->DrawTexturedRect(draw, uv, uint32(tex));
      if (!batching) EndIconDrawing();
    } else {
      int32 cell = s.m_layer == kLayerWAYP ? 48 : 32;
      if (large) cell *= 2;
      tex = DrawIcon(uint32(s.m_iconId), uv, cell, cell, 0, 0);
      if (tex != -1) r->DrawTexturedRect(draw, uv, uint32(tex));
      if (!batching) EndIconDrawing();
    }
    // A waypoint can ask for a badge through its route kind alone, so the number is checked again
    // here.
    if (s.m_side == 3 && badge && s.m_badgeNumber >= 0) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", s.m_badgeNumber);
      wchar text[16];
      int32 n = 0;
      // Digits and the minus sign are plain ASCII, so each char widens directly; 16 places hold
      // any int32 with its terminator.
      for (; digits[n]; ++n) text[n] = wchar(digits[n]);
      text[n] = 0;
      if (look.textSize > 0) r->SetFontSize(look.textSize, true);
      const int32 u = RoundAway(r->GetDensityFactor());
      const int32 tw = r->GetTextWidth(text, n, nullptr, 0), fh = r->GetFontHeight();
      float bw = float(tw + 4 * u), bh = float(fh + 2 * u);
      rectf b;
      // Corner 0 is top right, 1 top left, 2 bottom right, and other values bottom left.
      const bool right = look.corner == 0 || look.corner == 2, topCorner = look.corner == 0 || look.corner == 1;
      b.left = right ? draw.right - bw : draw.left;
      b.right = b.left + bw;
      b.top = topCorner ? draw.top : draw.bottom - bh;
      b.bottom = b.top + bh;
      // Widens the box for short numbers: with bw 14, bh 20 and u 1, each side moves out by 4.
      // With bw 40, d is negative and the box stays as it is.
      const float d = float(u) + (bh - bw) / 2;
      if (d > 0) b = rectf(b.left - d, b.top - d, b.right + d, b.bottom + d);
      b = rectf(b.left - 2 * u, b.top - 2 * u, b.right + 2 * u, b.bottom + 2 * u);
      tex = DrawIcon(uint32(look.icon), uv, 64, 64, 0, 0);
      if (tex != -1) r->DrawTexturedRect(b, uv, uint32(tex));
      // Called even inside a batch, so that the icon is finished before text goes over it.
      EndIconDrawing();
      r->SetColor(look.textColor, 1);
      r->SetTextAlign(4 | 32);
      r->SetTextPosition(int32((b.left + b.right) / 2), int32((b.top + b.bottom) / 2));
      r->DrawText(text, 1.0f, 0);
      if (look.textSize > 0) r->SetFontSize(0, false);
    }
  }
  if (s.m_bSelected) m_selectedPoiPositions.push_back(map);
  // Points that are fading out claim no space, so others can already move in. Waypoints and
  // selected points do claim it, although they skip the collision test themselves.
  if (!s.m_bNoCollision && !bNoRegister && !fading) {
    const int32 g = int32(r->GetPixelsPerMm());
    const recti rc = RoundRect(hit);
    MarkMask(rc.left - g, rc.top - g, rc.right + g, rc.bottom + g);
  }
  // DrawPoiText reads this so that the name fades along with its icon.
  s.m_alpha = alpha;
  return !fading;
}

// ---------------------------------------------------------------------------
// Names

namespace {
// Sets entry i of list to n characters of s, growing the list only when it
// is too short: kept entries keep their buffers, so a warm list allocates
// nothing.
bool SetEntry(tq7std::vector<tq7PWString>& list, uint32 i, const wchar* s, uint32 n) {
  // Grows by one entry at most, so i may not be greater than the current size.
  if (i >= list.size() && !list.push_back(tq7PWString())) return false;
  return list[i].AssignN(s, n) != 0;
}
}  // namespace

// Returns how many entries are valid. The list isn't shortened and may hold older words behind
// them, so callers have to go by the count. A null text gives 0.
uint32 CLabelMgr::SplitInto(const wchar* text, tq7std::vector<tq7PWString>& words) {
  uint32 count = 0, shortest = 0xFFFFFFFFu;
  const wchar* p = text;
  while (p && *p) {
    while (*p == u' ') ++p;
    if (!*p) break;
    const wchar* start = p;
    while (*p && *p != u' ') ++p;
    const uint32 n = uint32(p - start);
    if (n < shortest) shortest = n;
    if (SetEntry(words, count, start, n)) ++count;
  }
  // Two words stay together when one has three letters or fewer: "Old Town" becomes a single
  // entry, "North Bridge" stays two.
  if (count == 2 && shortest <= 3) {
    SetEntry(words, 0, text, Length(text));
    return 1;
  }
  return count;
}

// Fills lines greedily up to a target width and returns how many are valid; as with SplitInto,
// older entries may follow them. nWords is passed separately because words can hold such leftovers
// too.
uint32 CLabelMgr::WrapInto(int32 textWidth, const tq7std::vector<tq7PWString>& words, uint32 nWords,
                           tq7std::vector<tq7PWString>& lines) {
  IEngineRenderer* r = Renderer();
  const int32 k = nWords <= 2 ? 1 : nWords <= 4 ? 2 : 3;
  // Four words with a text width of 200 give a target of 140. Word widths of 60, 50, 45 and 35
  // then break before the third, since 155 is over it.
  const int32 target = int32(double(textWidth) * 1.4 / k);
  uint32 n = 0;
  bool open = false;
  int32 lineWidth = 0;
  for (uint32 i = 0; i < nWords; ++i) {
    const tq7PWString& word = words[i];
    const uint32 len = word.GetLength();
    const int32 ww = r ? r->GetTextWidth(word.GetString(), int32(len), nullptr, 0) : int32(len);
    // Words under four letters never open a new line, so short ones stay with the word before.
    // Spaces aren't counted in the line width.
    if (open && len >= 4 && lineWidth + ww >= target) {
      ++n;
      open = false;
      lineWidth = 0;
    }
    if (!open) {
      if (!SetEntry(lines, n, word.GetString(), len)) return n;
      open = true;
    } else {
      lines[n].AppendChar(u' ');
      lines[n].Append(word.GetString());
    }
    lineWidth += ww;
  }
  return open ? n + 1 : n;
}

int32 CLabelMgr::SplitWords(const wchar* text, tq7std::vector<tq7PWString>* words) {
  tq7std::vector<tq7PWString> scratch;
  tq7std::vector<tq7PWString>& list = words ? *words : scratch;
  // Unlike SplitInto, this trims the list to the count, so its size can be relied on. Without a
  // list the words are only counted.
  const uint32 n = SplitInto(text, list);
  while (list.size() > n) list.pop_back();
  return int32(n);
}

void CLabelMgr::WrapLines(int32 textWidth, const tq7std::vector<tq7PWString>& words, tq7std::vector<tq7PWString>& lines) {
  const uint32 n = WrapInto(textWidth, words, words.size(), lines);
  while (lines.size() > n) lines.pop_back();
}

// Places the name around iconRect and paints it. It needs the alpha and fade state that DrawPoi
// left in s. With a previous position only that one is tried, otherwise 1 to 8 in order.
int32 CLabelMgr::DrawPoiText(const wchar* text, PoiDrawStructure& s, int32 previousPosition, int32 textStyle,
                             const rectf& iconRect, rectf* outRect, uint32 allowedMask, bool bSkipScreenTest) {
  IEngineRenderer* r = Renderer();
  if (outRect) *outRect = rectf();
  if (!r || !text || !*text) return 0;
  const bool plain = textStyle == 0x7fffffff || textStyle == -1 || s.m_bSelected || s.m_bWasShown;
  // the manager's word and line lists are reused from call to call
  const uint32 words = SplitInto(text, m_words);
  uint32 n = 0;
  if (words >= 2)
    n = WrapInto(r->GetTextWidth(text, int32(Length(text)), nullptr, 0), m_words, words, m_lines);
  else if (SetEntry(m_lines, 0, text, Length(text)))
    n = 1;
  // The local arrays below hold five lines; longer names aren't drawn.
  if (n > 5 || n == 0) return 0;
  int32 order[5] = {0, 1, 2, 3, 4};  // right-to-left names: lines in reverse
  if (!plain) {
    bool rtl = false;
    for (uint32 i = 0; i < n; ++i) rtl = rtl || TQ7StrHasRightToLeft(m_lines[i].GetString());
    if (rtl)
      for (uint32 i = 0; i < n; ++i) order[i] = int32(n - 1 - i);
  }
  auto line = [&](int32 i) -> const tq7PWString& { return m_lines[uint32(order[i])]; };
  const bool styled = !(textStyle == -1 || textStyle == 0x7fffffff);
  const float ux = r->GetSizeUnitX(), uy = r->GetSizeUnitY();
  const float iw = iconRect.right - iconRect.left, ih = iconRect.bottom - iconRect.top;
  const float cx = (iconRect.left + iconRect.right) / 2, cy = (iconRect.top + iconRect.bottom) / 2;
  const float fh = float(r->GetFontHeight() + r->GetFontDescent());
  float dx, dy, lineH, xm, ym;
  int32 growth;
  if (styled) {
    dx = 2 * ux + iw / 2, dy = 2 * uy + ih / 2 - uy / 2, lineH = uy + fh;
    xm = float(int32(ux)), ym = xm - uy / 2, growth = int32(4 * ux);
  } else {
    dx = 8 * ux + iw / 2, dy = 8 * uy + ih / 2 - uy, lineH = 2 * uy + fh;
    xm = 0, ym = -uy, growth = int32(3 * ux);
  }
  // sx and sy move the anchor off the icon centre. h says whether text starts (1), ends (2) or is
  // centred (4) there; v whether lines run down (8), up (16) or around it (32). bits is checked
  // against allowedMask.
  struct TPos {
    int8 sx, sy;
    uint8 h, v;
    uint32 bits;
  };
  // Entry 0 is a filler, as position 0 means none. Then come below, above, right and left,
  // followed by the four that line up with a side of the icon.
  static const TPos kPos[9] = {{0, 0, 0, 0, 0},       {0, 1, 4, 8, 16 | 4}, {0, -1, 4, 16, 8 | 4},
                               {1, 0, 1, 32, 2},      {-1, 0, 2, 32, 1},    {-1, 1, 1, 8, 16 | 2},
                               {1, -1, 2, 16, 8 | 1}, {1, 1, 2, 8, 16 | 1}, {-1, -1, 1, 16, 8 | 2}};
  float widths[5];
  for (int32 i = 0; i < int32(n); ++i)
    widths[i] = float(r->GetTextWidth(line(i).GetString(), int32(line(i).GetLength()), nullptr, 0));
  const bool fadingOut = s.m_fadeOutStart != -1;
  // Such a name takes the first position tried even if it collides, so it doesn't vanish while its
  // point stays.
  const bool keeps = (styled && (fadingOut || previousPosition != 0)) || s.m_bSelected || s.m_bWasShown;
  rectf lineRects[5];
  int32 chosen = 0;
  bool collided = false;
  const int32 first = previousPosition != 0 ? previousPosition : 1, last = previousPosition != 0 ? previousPosition : 8;
  for (int32 p = first; p <= last && p >= 1 && p <= 8; ++p) {
    const TPos& pos = kPos[p];
    // Every bit of the position has to be allowed: position 5 needs both 16 and 2.
    if (!styled && previousPosition == 0 && allowedMask != 0 && (pos.bits & ~allowedMask) != 0) continue;
    const float ax = cx + float(pos.sx) * dx, ay = cy + float(pos.sy) * dy;
    bool hit = false;
    for (int32 i = 0; i < int32(n); ++i) {
      float left = ax, top = ay;
      if (pos.h == 2) left -= widths[i];
      if (pos.h == 4) left -= widths[i] / 2;
      if (pos.v == 8) top += float(i) * lineH;
      // Three lines of height 20 start at -60, -40 and -20 here, and at -30, -10 and 10 in the
      // centred case below.
      if (pos.v == 16) top += float(i - int32(n)) * lineH;
      if (pos.v == 32) top += float(2 * i - int32(n)) / 2 * lineH;
      rectf lr(left - xm, top - ym, left + widths[i] + xm, top + lineH + ym);
      lineRects[i] = lr;
      // The remaining rectangles are still worked out after a hit, because a kept name is painted
      // despite it.
      if (hit) continue;
      recti t(int32(lr.left), int32(lr.top), int32(lr.right), int32(lr.bottom));
      // Only a fresh placement needs extra room; an earlier position is tested at its bare size,
      // which keeps it stable.
      if (previousPosition == 0) t = recti(t.left - growth, t.top - growth, t.right + growth, t.bottom + growth);
      bool onScreen = true;
      if (styled) {
        onScreen = t.left >= m_screenRect.left && t.top >= m_screenRect.top && t.right <= m_screenRect.right &&
                   t.bottom <= m_screenRect.bottom;
      } else if (!bSkipScreenTest) {
        const recti& v = m_viewRect;
        // A line wider than the view could never fit, so its centre being inside is enough.
        if (t.right - t.left > v.right - v.left) {
          const int32 mx = (t.left + t.right) / 2, my = (t.top + t.bottom) / 2;
          onScreen = mx >= v.left && mx < v.right && my >= v.top && my < v.bottom;
        } else {
          onScreen = t.left >= v.left && t.top >= v.top && t.right <= v.right && t.bottom <= v.bottom;
        }
      }
      if (!onScreen || m_occupancy.TestRect(t) != 0) hit = true;
    }
    if (!hit) {
      chosen = p;
      collided = false;
      break;
    }
    if (keeps) {
      chosen = p;
      collided = true;
      break;
    }
  }
  if (chosen == 0) return 0;
  uint32 color = 0, outline = 0;
  PassHost().GetTextStyleColors(textStyle, color, outline);
  if (m_bLightHalos) {
    const uint32 t = color;
    color = outline;
    outline = t;
  }
  const uint32 a = uint32(s.m_alpha) << 24;
  r->SetColor((color & 0xFFFFFFu) | a, 1);
  r->SetTextAlign(1 | 8);
  for (int32 i = 0; i < int32(n); ++i) {
    const rectf& lr = lineRects[i];
    r->SetTextPosition(int32(lr.left + xm), int32(lr.top));
    r->DrawText(line(i).GetString(), 1.0f, styled ? 0u : ((outline & 0xFFFFFFu) | a));
    // A fading name leaves its space free for others.
    if (!fadingOut) {
      MarkMask(int32(lr.left), int32(lr.top), int32(lr.right), int32(lr.bottom));
      if (outRect) outRect->Union(lr);
    }
  }
  // 0 can also mean that the name was painted but collided or is fading out.
  return collided || fadingOut ? 0 : chosen;
}
