// Label fonts by layer, city markers and the settlement, junction and exit
// labels drawn beside or behind their small symbol.
#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"

namespace {
// The cast truncates toward zero, so half is added with the sign of the value: 2.5 gives 3 and
// -2.5 gives -3.
int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
uint32 WithAlpha(uint32 argb, uint8 a) { return (argb & 0xFFFFFFu) | uint32(a) << 24; }
recti Rounded(const rectf& r) {
  return recti(RoundAway(r.left), RoundAway(r.top), RoundAway(r.right), RoundAway(r.bottom));
}
recti Grown(const recti& r, int32 m) { return recti(r.left - m, r.top - m, r.right + m, r.bottom + m); }
// The whole rectangle has to lie on the screen; an edge that touches the border still counts as
// inside.
bool Inside(const recti& r, const recti& screen) {
  return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
}
enum : int32 { kFadeOutMs = 250, kFadeInMs = 350 };
// The value is clamped before the cast, as a byte would wrap. Time before the start gives 0, time
// past the end 255, and 125 of 250 ms gives 127.5, rounded to 128.
uint8 Ramp(int64 elapsed, double ms) {
  const double v = double(elapsed) / ms * 255.0;
  return uint8(RoundAway(v < 0 ? 0 : v > 255 ? 255 : v));
}
// factor is half the marker's edge in size units: with a unit of 2 pixels, 4.0 gives a marker 16
// pixels wide before the scaling in DrawCityMarker.
struct TMarker {
  int32 icon;
  float factor;
};
// Marker kinds 0 to 6 (5 unused).
const TMarker kMarkers[7] = {{6033, 5.0f}, {6028, 4.0f}, {6032, 4.0f}, {6030, 4.0f},
                             {6027, 4.0f}, {6027, 4.0f}, {6029, 1.5f}};
}  // namespace

// ---------------------------------------------------------------------------
// Fonts

void CLabelMgr::SetLabelFont(const TLabelItemBase& item) {
  IEngineRenderer* r = Renderer();
  if (!r) return;
  ILabelPassHost& host = PassHost();
  const int32 code = item.m_nLayer;
  int32 i = 0;
  // The result is used only for layers 3 to 28, which keep the default size without an entry. The
  // other branches use i whatever the lookup reports.
  const bool entry = host.GetLayerIndex(code, i);
  IEngineRenderer::TFont f;
  // Default for layers without a branch below or without a style font: density 1.5 gives 16 + 2 =
  // 18.
  f.size = int32(r->GetDensityFactor() * 11.0) + 2;
  // the style's size in pixels before the + 2 (-1: none)
  auto raw = [&](int32 family, int32 index, int32* face) -> int32 {
    // The style keeps sizes in millimetres: 3 mm at 160 dpi is 18.9, so 19 pixels. The -1 for a
    // missing font differs from a real size of 0, which callers accept.
    float mm = 0;
    int32 fc = 0;
    if (!host.GetStyleFont(family, index, mm, fc)) return -1;
    if (face) *face = fc;
    return RoundAway(double(mm) * m_dpi / 25.4);
  };
  // A missing style font leaves the default size in place but still sets the face to 0.
  auto use = [&](int32 family, int32 index) {
    int32 face = 0;
    const int32 px = raw(family, index, &face);
    if (px >= 0) f.size = px + 2;
    f.face = px >= 0 ? face : 0;
  };
  const ILabelPassHost::EFontFamily kSym = ILabelPassHost::eSymbolFont, kCity = ILabelPassHost::eCityFont,
                                    kPoi = ILabelPassHost::ePoiFont, kArea = ILabelPassHost::eAreaFont;
  if (code >= 3 && code <= 28) {
    if (entry) use(kArea, i);
  } else if (code == 29) {
    use(kArea, i);
    f.hAlign = 1;
    f.vAlign = 16;
  } else if (code == 56 || (code >= 58 && code <= 61) || code == 97) {
    use(kSym, i);
  } else if (code == 62) {
    use(kSym, 23);
  } else if (code >= 65 && code <= 71) {
    // AsNode is reached through a const_cast because item is const; the node is only read here. An
    // item that is no node counts as kind 0 and takes the layer's own size.
    const TLabelNode* node = const_cast<TLabelItemBase&>(item).AsNode();
    const int32 cls = node ? node->m_nCityKind : 0;
    int32 face = 0;
    const int32 own = raw(kCity, i, &face);
    // The face comes from the layer's own city font, even where the size is borrowed from another
    // entry below.
    f.face = own >= 0 ? face : 0;
    int32 px = -1;
    if (cls == 5 || cls == 6) {
      px = raw(kCity, 1, nullptr);
    } else if (cls == 7) {
      // Kind 7 lies halfway between two city sizes. Raw sizes 14 and 19 become 16 and 21, and
      // integer division gives 18. The -2 keeps the assignment after the chain from overwriting
      // that; if either font is missing, px stays -1 and the default size remains.
      const int32 a = raw(kCity, 1, nullptr), b = raw(kCity, 0, nullptr);
      if (a >= 0 && b >= 0) {
        f.size = (a + 2 + b + 2) / 2;
        px = -2;
      }
    } else if (cls == 8) {
      px = raw(kArea, 9, nullptr);
    } else if (cls == 10) {
      px = raw(kCity, 0, nullptr);
    } else {
      px = own;
    }
    if (px >= 0) f.size = px + 2;
  } else if (code == kLayerLOGO || code == kLayerOVR0 || code == kLayerOVR1) {
    use(kPoi, 2);
  } else if (code == kLayerIMLO) {
    use(kPoi, 1);
  } else if (code == kLayerWAYP) {
    use(kSym, 22);
  } else if (code == kLayerWCIT) {
    use(kSym, 20);
  } else if (code == kLayerWLND) {
    use(kSym, 21);
  } else if (code == kLayerWWAT) {
    use(kArea, i);
  } else if (code == kLayerSCIT) {
    use(kSym, 19);
  }
  // Only these layers set a text colour with the font. The colour is unpacked lowest byte first,
  // and the halo values are fetched but not used.
  if (code >= 3 && code <= 29) {
    uint32 text = 0, halo = 0;
    bool withHalo = false;
    host.GetLayerColors(3, TQ7LabelLayer(code).m_nStyle, text, withHalo, halo);
    f.text[0] = uint8(text), f.text[1] = uint8(text >> 8), f.text[2] = uint8(text >> 16), f.text[3] = uint8(text >> 24);
  }
  r->SetFont(f);
}

// ---------------------------------------------------------------------------
// City markers

void CLabelMgr::DrawCityMarker(recti& outRect, float x, float y, int32 kind, bool bDraw, uint8* pShown,
                               bool bNoRegister, uint8 alpha) {
  // Works in two modes. With bDraw false it only computes outRect, which DrawSettlementLabel uses
  // to test the place before it commits; with bDraw true it draws the same rectangle. outRect is
  // therefore filled before the early return, even without a renderer.
  IEngineRenderer* r = Renderer();
  ILabelPassHost& host = PassHost();
  // A kind outside 0 to 6 falls back to entry 1, which keeps the index within the table.
  const TMarker& m = kMarkers[kind >= 0 && kind < 7 ? kind : 1];
  const double u = RoundAway(r ? r->GetSizeUnitY() : 1.0);
  double k = m.factor;
  const float scale = host.GetTextScaleFactor();
  // A scale of 0 is ignored, since multiplying by it would shrink the marker to a point.
  if (scale != 0) k *= scale;
  if (host.AreLargeIconsOn()) k *= 1.4;
  // With a unit of 2, factor 4 and large icons on, half is 2 * 4 * 1.4 = 11.2, so a marker at x =
  // 100 spans 89 to 111.
  const double half = u * k;
  outRect = recti(RoundAway(x - half), RoundAway(y - half), RoundAway(x + half), RoundAway(y + half));
  if (pShown) *pShown = 1;
  if (!bDraw || !r) return;
  const bool tinted = kind == 6;
  // An open batch is left open for the markers that follow. Kind 6 has its own colour and is kept
  // out of this, so its icon drawing is ended each time.
  const bool batching = r->IsHWBatchOpen() && !tinted;
  r->SetColor(WithAlpha(tinted ? host.GetAreaCacheColor() : 0xFFFFFFFFu, alpha), 1);
  rectf uv;
  const int32 tex = DrawIcon(uint32(m.icon), uv, 16, 16, 0, 0);
  if (tex != -1)
    r->DrawTexturedRect(rectf(float(outRect.left), float(outRect.top), float(outRect.right), float(outRect.bottom)),
                        uv, uint32(tex));
  if (!batching) EndIconDrawing();
  // A marker that is fading out is drawn with bNoRegister set, so that it doesn't reserve a place
  // it is about to give up.
  if (!bNoRegister) MarkMask(outRect.left, outRect.top, outRect.right, outRect.bottom);
}

// Computes the text box for one of seven places around the anchor. x and y are moved to the centre
// of the text, with y growing downward: 1 is centred, 2 above, 3 below, 4 and 5 to the right, 6
// and 7 to the left. DrawSettlementLabel tries these numbers in order and returns the one it used,
// so their meaning has to stay stable between frames.
void CLabelMgr::GetCityTextRect(rectf& outRect, const wchar* name, int32 position, const vec2& anchor,
                                int32 kindClass, bool bBigGap, bool bWithMarker) {
  IEngineRenderer* r = Renderer();
  const float w = float(MeasureWidth(name, int32(TQ7StrLen(name))));
  const float fh = r ? float(r->GetFontHeight()) : 0, fd = r ? float(r->GetFontDescent()) : 0;
  const float u = r ? r->GetSizeUnitY() : 1.0f;
  const float half = w / 2;
  float d = half;
  // For the side places d is half the text width plus room for the marker. With width 40, unit 1
  // and kindClass 1, d is 20 + 7 = 27; place 4 then centres the text 28 right of the anchor and
  // its box starts at 6, clear of the anchor point.
  if (bWithMarker) d += kindClass < 3 ? 7 * u : 4 * u;
  float x = anchor.x, y = anchor.y;
  switch (position) {
    case 1:
      break;
    case 2:
      y -= fd + fh + (bBigGap ? 2 * u : 0);
      break;
    case 3:
      y += fh + 2 * fd + (bBigGap ? u : 0);
      break;
    case 4:
      x += u + d;
      y -= fd;
      break;
    case 5:
      x += d - u;
      y += fh;
      break;
    case 6:
      x -= d;
      y -= fd;
      break;
    case 7:
      x -= d;
      y += fh;
      break;
    default:
      Assert(false, u"false", u"Engine/Managers/LabelMgr", __LINE__);
      break;
  }
  // The margins are uneven: 2 units are added on the left, 4 at the top, none on the right, and 2
  // or 4 at the bottom depending on bBigGap.
  const float g = bBigGap ? 4 * u : 2 * u;
  outRect = rectf(x - half - 2 * u, y - fh / 2 - 4 * u, x + half, y + fh / 2 + g);
}

// ---------------------------------------------------------------------------
// Settlements

int32 CLabelMgr::DrawSettlementLabel(const tq7PWStringBase& text, const vec2i& pos, bool bCapital, bool bWorldStyle,
                                     bool bWantDot, uint8 cityKind, bool bShown, int32 lastPosition, int64* pFadeOut,
                                     int64* pFadeIn) {
  // Returns the place number 1 to 7 when the label holds its place, and 0 when nothing was drawn
  // or when it was drawn only as part of a fade-out. The caller hands the number back as
  // lastPosition to keep the label where it was.
  IEngineRenderer* r = Renderer();
  if (!r || text.IsEmpty()) return 0;
  ILabelPassHost& host = PassHost();
  const int32 layer = m_curLayer;
  const int32 u = RoundAway(r->GetSizeUnitY());
  const bool middle = cityKind >= 1 && cityKind <= 9;
  // A label that is already shown gets by with smaller margins than a new one, so it doesn't
  // flicker when neighbours shift slightly. With u = 1 and a kind outside 1 to 9, a new dot needs
  // 10 free pixels around it and a shown one 5.
  const int32 dotMargin = bShown ? (middle ? 0 : 5 * u) : (middle ? 2 * u : 10 * u);
  const int32 textMargin = bShown ? (middle ? 0 : 12 * u) : (middle ? 2 * u : 24 * u);
  const int32 style = TQ7LabelLayer(layer).m_nStyle;
  const bool dotsShown = host.GetStyleLevelValue() > 8;
  bool dot = dotsShown && cityKind != 5 && cityKind != 8 && cityKind != 10 && bWantDot;
  const int32 dotKind = cityKind == 7 ? 1 : cityKind == 6 ? 6 : style;
  vec2 s;
  // On this layer pos already holds screen coordinates in 16.16 fixed point, so 98304 means 1.5
  // pixels and no projection is done.
  if (layer == kLayerSCIT) {
    s = vec2(float(pos.x) / 65536.0f, float(pos.y) / 65536.0f);
  } else if (!host.WorldToScreen(pos, s)) {
    return 0;
  }
  if (dot) {  // a point of interest drawn as selected hides the dot
    // The comparison in map units is a cheap first filter; only points that pass it are projected
    // and compared on the screen, within 4 units on both axes.
    const int32 near = layer == kLayerWCIT ? 7500 : 65;
    for (uint32 i = 0; i < m_selectedPoiPositions.size() && dot; ++i) {
      const vec2i& p = m_selectedPoiPositions[i];
      if (std::abs(p.x - pos.x) > near || std::abs(p.y - pos.y) > near) continue;
      vec2 ps;
      if (host.WorldToScreen(p, ps) && std::fabs(ps.x - s.x) <= float(4 * u) && std::fabs(ps.y - s.y) <= float(4 * u))
        dot = false;
    }
  }
  const int64 now = m_frameTimeMs;
  bool fading = false;
  uint8 opacity = 255;
  // the fade-out rules of an occupied place: false when it may not be drawn
  auto fadeOut = [&]() -> bool {
    // Without a fade clock an occupied place is refused at once. A fade-out starts only for a
    // label that was shown before, and only once, because a running clock is no longer -1.
    // FadeOutStep is the one place that can set fading, on which the rest of the method depends.
    if (!pFadeOut) return false;
    if (!m_bNoFading && *pFadeOut == -1) {
      if (!bShown) return false;
      *pFadeOut = now;
      RaiseRefresh(kFadeOutMs);
    }
    return FadeOutStep(*pFadeOut, opacity, fading);
  };
  recti dotRect;
  if (dot) {
    // Measuring call only: the dot is drawn further down, once the text has found a place too, so
    // that no dot stands without its name.
    DrawCityMarker(dotRect, s.x, s.y, dotKind, false, nullptr, true, 255);
    if (!Inside(dotRect, m_screenRect)) {
      // A dot that is partly off the screen takes the whole label with it. The clock is reset so
      // that a later fade-out starts from the beginning.
      if (pFadeOut) *pFadeOut = -1;
      return 0;
    }
    if (m_occupancy.TestRect(Grown(dotRect, dotMargin)) != 0 && !fadeOut()) return 0;
  }
  // A label with a known place from 2 to 7 is tried there only, so it doesn't jump around its dot.
  // A new label (0) runs through 2 to 7 and takes the first that fits. Without dots, or for kind
  // 10, the centred place 1 is the only candidate.
  const int32 first = dotsShown && cityKind != 10 ? (lastPosition >= 2 ? lastPosition : 2) : 1;
  const int32 last = dotsShown && cityKind != 10 ? (lastPosition >= 2 ? lastPosition : 7) : 1;
  int32 placed = 0;
  rectf textRect;
  for (int32 p = first; p <= last && !placed; ++p) {
    GetCityTextRect(textRect, text.GetString(), p, s, style, bCapital, dot);
    const recti grown = Grown(Rounded(textRect), textMargin);
    // On this layer the box with its margin must lie on the screen, and its top left and bottom
    // right corners must be on the visible side of the globe.
    if (layer == kLayerSCIT &&
        !(Inside(grown, m_screenRect) && host.IsOnVisibleGlobe(vec2(float(grown.left), float(grown.top))) &&
          host.IsOnVisibleGlobe(vec2(float(grown.right), float(grown.bottom)))))
      continue;
    // Once a fade-out runs, whether begun by the dot or by the text, an occupied place no longer
    // matters: the label is drawn over it until the fade ends.
    if (m_occupancy.TestRect(grown) != 0 && !fading) {
      if (!fadeOut()) {
        // No fade is possible or it has ended. A label with an earlier place gives up here, while
        // a new one goes on to the next candidate.
        if (pFadeOut) *pFadeOut = -1;
        if (lastPosition != 0) return 0;
        continue;
      }
    }
    placed = p;
  }
  if (!placed) return 0;
  // A new label is drawn with opacity 0 in its first frame and rises in later frames, where bShown
  // is set: 175 of 350 ms gives 128. The clock isn't cleared here when the time is up; the clamp
  // in Ramp then holds the value at 255.
  if (!fading && pFadeIn) {
    if (!bShown && *pFadeIn == -1) {
      *pFadeIn = now;
      opacity = 0;
      RaiseRefresh(kFadeInMs);
    } else if (bShown && *pFadeIn != -1) {
      opacity = Ramp(now - *pFadeIn, kFadeInMs);
    }
  }
  if (dot) {
    recti rc;
    DrawCityMarker(rc, s.x, s.y, dotKind, true, nullptr, fading, opacity);
  }
  // colours
  uint32 textColour = 0xFF000000u, haloColour = 0xFFFFFFFFu;
  bool halo = true;
  if (bWorldStyle && layer == kLayerSCIT) {
    textColour = 0xFFFFFFFFu;
    haloColour = 0xFF181818u;
  } else if (bWorldStyle && layer == kLayerWCIT) {
    host.GetLayerColors(4, 1, textColour, halo, haloColour);
  } else {
    host.GetLayerColors(4, style, textColour, halo, haloColour);
    // Kind 10 is plain grey without a halo. Kind 8 borrows only the text colour of area style 9,
    // the entry that also gives its size in SetLabelFont, and keeps the halo of its own layer.
    if (cityKind == 10) {
      textColour = 0xFF808080u;
      halo = false;
    } else if (cityKind == 8) {
      bool h2 = false;
      uint32 o2 = 0;
      host.GetLayerColors(3, 9, textColour, h2, o2);
    }
  }
  const recti box = Rounded(textRect);
  r->SetColor(WithAlpha(textColour, opacity), 1);
  r->SetTextPosition((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  r->DrawText(text.GetString(), 1.0f, halo ? WithAlpha(haloColour, opacity) : 0, host.IsWorldView() ? 0.5f : 1.0f);
  if (bCapital && layer != kLayerSCIT && host.IsLayerUnderlined(4, style))
    r->FillRect(rectf(float(box.left + 2 * u), float(box.bottom - 2 * u), float(box.right - 2 * u),
                      float(box.bottom - 2 * u + 1)));
  // A label that is fading out reserves no space and isn't noted as placed, so that others can
  // take its place in this same pass.
  if (fading) return 0;
  MarkMask(box.left, box.top, box.right, box.bottom);
  NotePlacedName(text.GetString(), box, WithAlpha(textColour, opacity), halo ? WithAlpha(haloColour, opacity) : 0);
  return placed;
}

// ---------------------------------------------------------------------------
// Junction numbers and exits

bool CLabelMgr::DrawJunctionLabel(TLabelItemBase* item, bool bShown) {
  IEngineRenderer* r = Renderer();
  if (!r || !item || !item->m_pText) return false;
  tq7PWString text;
  // Spaces are dropped before measuring, so "1 2" is measured and drawn as "12".
  for (const wchar* c = item->m_pText; *c; ++c)
    if (*c != u' ') text.AppendChar(*c);
  const int32 n = int32(text.GetLength());
  vec2 s;
  if (!PassHost().WorldToScreen(item->m_WorldPos, s)) return false;
  const int32 u = RoundAway(r->GetSizeUnitY());
  const int32 pad = n < 2 ? u * 3 : u * 4;
  const int32 h = r->GetFontHeight(), w = MeasureWidth(text.GetString(), n);
  // The halves are split as w / 2 and (w + 1) / 2 so that an odd width loses no pixel: 9 becomes 4
  // and 5.
  double x1 = s.x - (pad + w / 2), x2 = s.x + pad + (w + 1) / 2;
  const double y1 = s.y - (pad + h / 2), y2 = s.y + pad + h / 2;
  // Makes the sign at least 2 units wider than it is high. With u = 1, a digit 8 wide and 12 high
  // gives 14 by 18; widen is 1 + 2 = 3 on both sides, so the sign becomes 20 by 18.
  const double widen = u + ((y2 - y1) - (x2 - x1)) / 2;
  if (widen > 0) x1 -= widen, x2 += widen;
  const recti rc(RoundAway(x1), RoundAway(y1), RoundAway(x2), RoundAway(y2));
  // Only a label that wasn't shown before needs this free margin. A shown one is tested with its
  // bare rectangle and so keeps its place more easily.
  const int32 margin = m_viewLevel < 99 ? 15 * u : 5 * u;
  const recti test = bShown ? rc : Grown(rc, margin);
  if (!Inside(test, m_screenRect) || m_occupancy.TestRect(test) != 0) return false;
  r->SetColor(0xFFFFFFFFu, 1);
  rectf uv;
  const int32 tex = DrawIcon(10083, uv, 64, 64, 0, 0);
  if (tex != -1)
    r->DrawTexturedRect(rectf(float(rc.left), float(rc.top), float(rc.right), float(rc.bottom)), uv, uint32(tex));
  EndIconDrawing();
  uint32 colour = 0xFF000000u, halo = 0;
  bool withHalo = false;
  PassHost().GetLayerColors(5, 1, colour, withHalo, halo);
  r->SetColor(colour, 1);
  r->SetTextPosition(int32(s.x), int32(s.y));
  r->DrawText(text.GetString(), 1.0f, 0);
  MarkMask(rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1);
  return true;
}

// Names of up to two words go on one line in a box below the icon; longer ones are left to
// DrawTwoLineText. In both layouts the icon is drawn only after the text has found room, so a
// refused label leaves no lone icon behind.
bool CLabelMgr::DrawExitLabel(TLabelItemBase* item, bool bShown) {
  IEngineRenderer* r = Renderer();
  if (!r || !item || !item->m_pText || !*item->m_pText) return false;
  vec2 s;
  if (!PassHost().WorldToScreen(item->m_WorldPos, s)) return false;
  const double d = r->GetSizeUnitY();
  // The icon reaches 2 units left and up from the point but 3 units right and down, so it is not
  // centred on it.
  const recti icon(RoundAway(s.x - 2 * d), RoundAway(s.y - 2 * d), RoundAway(s.x + 3 * d), RoundAway(s.y + 3 * d));
  const int32 margin = int32(m_viewLevel > 98 ? d * 5 : d * 40);
  const recti iconTest = bShown ? icon : Grown(icon, margin);
  if (!Inside(iconTest, m_screenRect) || m_occupancy.TestRect(iconTest) != 0) return false;
  const uint32 nWords = SplitInto(item->m_pText, m_words);
  const int32 h = r->GetFontHeight(), desc = r->GetFontDescent();
  const int32 grow = RoundAway(2 * d);
  auto drawIcon = [&](uint32 id, const recti& at) {
    r->SetColor(0xFFFFFFFFu, 1);
    rectf uv;
    const int32 tex = DrawIcon(id, uv, 64, 64, 0, 0);
    if (tex != -1)
      r->DrawTexturedRect(rectf(float(at.left), float(at.top), float(at.right), float(at.bottom)), uv, uint32(tex));
    EndIconDrawing();
  };
  if (nWords < 3) {
    const int32 w = MeasureWidth(item->m_pText, int32(TQ7StrLen(item->m_pText)));
    // With d = 1, h = 12 and desc = 3 the box starts 2 pixels below the icon and is 17 high. It is
    // tested separately from the icon, and both must be free.
    const recti box(RoundAway(s.x - (d + w / 2)), RoundAway(icon.bottom + 2 * d), RoundAway(s.x + d + w / 2),
                    RoundAway(icon.bottom + 4 * d + h + desc));
    const recti boxTest = bShown ? box : Grown(box, margin);
    if (!Inside(boxTest, m_screenRect) || m_occupancy.TestRect(boxTest) != 0) return false;
    drawIcon(10082, icon);
    drawIcon(16000, box);
    uint32 colour = 0xFF000000u, halo = 0;
    bool withHalo = false;
    PassHost().GetLayerColors(5, 1, colour, withHalo, halo);
    r->SetColor(colour, 1);
    r->SetTextPosition((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    r->DrawText(item->m_pText, 1.0f, 0);
    // Masking waits until both tests have passed, as otherwise the label's own icon could block
    // its box.
    MarkMask(box.left, box.top, box.right, box.bottom);
    MarkMask(icon.left - grow, icon.top - grow, icon.right + grow, icon.bottom + grow);
    return true;
  }
  // The words are copied to the list that DrawTwoLineText takes; a failed Append gives up before
  // anything is drawn.
  m_pointWords.Clear();
  for (uint32 i = 0; i < nWords; ++i)
    if (!m_pointWords.Append(m_words[i].GetString())) return false;
  uint32 colour = 0xFF000000u, halo = 0xFFFFFFFFu;
  bool withHalo = false;
  PassHost().GetLayerColors(5, 1, colour, withHalo, halo);
  const vec2 at(s.x, float(icon.bottom + 2 * d + (d + h + desc) / 2));
  if (!DrawTwoLineText(97, m_pointWords, at, bShown, false, 255, nullptr, nullptr, colour, withHalo ? halo : 0,
                       withHalo ? float(r->GetDensityFactor()) : 0.0f, false))
    return false;
  drawIcon(10082, icon);
  MarkMask(icon.left - grow, icon.top - grow, icon.right + grow, icon.bottom + grow);
  return true;
}

// ---------------------------------------------------------------------------
// The pass's default drawers of these kinds

namespace {
// The map position of an item kept in world units.
vec2i MapPosition(const TLabelItemBase& item) {
  // The shift divides by 32. World units are rounded to the nearest step and others are rounded
  // down: 50 gives 2 in the first case and 1 in the second.
  const vec2i& w = item.m_WorldPos;
  return item.m_bWorldUnits ? vec2i((w.x + 16) >> 5, (w.y + 16) >> 5) : vec2i(w.x >> 5, w.y >> 5);
}
}  // namespace

bool ILabelKindDrawer::DrawJunctionLabel(CLabelMgr& m, TLabelItemBase& item) {
  return m.DrawJunctionLabel(&item, item.m_nShown != 0);
}

bool ILabelKindDrawer::DrawExitName(CLabelMgr& m, TLabelItemBase& item) {
  return m.DrawExitLabel(&item, item.m_nShown != 0);
}

// The node's own fade clocks are passed by address, so a fade started in one frame continues in
// the next. The result is the place number to be passed back as lastPos.
int32 ILabelKindDrawer::DrawSettlementLabel(CLabelMgr& m, TLabelNode& node, bool shownBefore, int32 lastPos) {
  if (!node.m_pText) return 0;
  const tq7PWString text(node.m_pText);
  return m.DrawSettlementLabel(text, MapPosition(node), node.m_bCapital != 0, false, node.m_nIconId != 0,
                               node.m_nCityKind, shownBefore, lastPos, &node.m_nFadeOutStart, &node.m_nFadeInStart);
}

// lastPosition is passed as 0, so the places are searched afresh in each call and only success is
// reported. On the kLayerSCIT layer the position is handed over unshifted, because it is read
// there as fixed-point screen coordinates.
bool ILabelKindDrawer::DrawWorldSettlement(CLabelMgr& m, TLabelItemBase& item) {
  TLabelNode* node = item.AsNode();
  if (!node || !node->m_pText) return false;
  const tq7PWString text(node->m_pText);
  const vec2i pos = item.m_nLayer == kLayerSCIT ? item.m_WorldPos : MapPosition(item);
  return m.DrawSettlementLabel(text, pos, node->m_bCapital != 0, true, true, node->m_nCityKind, item.m_nShown != 0, 0,
                               &item.m_nFadeOutStart, &item.m_nFadeInStart) != 0;
}

// The position goes in as stored, without the shift that MapPosition applies.
bool ILabelKindDrawer::DrawCountryName(CLabelMgr& m, TLabelItemBase& item) {
  return m.DrawPointText(kLayerWLND, item.m_pText, item.m_WorldPos.x, item.m_WorldPos.y, item.m_nShown != 0, true,
                         false, 255, nullptr, nullptr, 0);
}
