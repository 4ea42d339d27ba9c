// Texts centred on a point (area and water names, house numbers, country
// and world-map names): placed against the collision mask, faded in and
// out, on two balanced lines when they have several words.
#include <cmath>
#include <cstring>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Platform/StrOps.h"

namespace {
// Adding half before the cast, which truncates toward zero, rounds halves outward: 2.5 gives 3 and
// -2.5 gives -3.
int32 RoundAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }
uint32 Length(const wchar* s) {
  uint32 n = 0;
  while (s && s[n]) ++n;
  return n;
}
// Maps elapsed time to 0..255. The clamp comes before the cast to uint8, so a late frame stays at
// 255 instead of wrapping, and a negative time gives 0. 125 of 250 ms is 127.5, which rounds to
// 128.
uint8 Ramp(int64 elapsed, double ms) {
  const double v = double(elapsed) / ms * 255.0;
  return uint8(RoundAway(v < 0 ? 0 : v > 255 ? 255 : v));
}
uint32 WithAlpha(uint32 argb, uint8 a) { return (argb & 0xFFFFFFu) | uint32(a) << 24; }
enum : int32 { kFadeOutMs = 250, kFadeInMs = 350 };
}  // namespace

// ---------------------------------------------------------------------------

bool TLabelWords::Grow(uint32 length) {
  if (length + 1 <= m_buffer.size()) return true;
  // Rounds up to a multiple of 16 that still has room for the terminator: length 15 gives 16,
  // length 16 gives 32.
  const uint32 cap = (length + 16) / 16 * 16;
  return m_buffer.resize(cap, 0);
}

// Replaces the whole content with one plain text and drops the word starts. If the buffer cannot
// grow, the old text and words stay as they were.
bool TLabelWords::SetText(const wchar* text) {
  const uint32 n = Length(text);
  if (!Grow(n)) return false;
  for (uint32 i = 0; i < n; ++i) m_buffer[i] = text[i];
  m_buffer[n] = 0;
  m_nLength = n;
  m_wordStarts.clear();
  return true;
}

// Words lie one after another in the same buffer, each with its own terminator, so each can be
// used as a separate string. After "ab" (length 2) the next word starts at 3, just past the
// terminator.
bool TLabelWords::Append(const wchar* word) {
  const uint32 n = Length(word);
  const uint32 at = m_nLength ? m_nLength + 1 : 0;
  // Both allocations come before the first write, so a failure leaves the stored words intact.
  if (!Grow(at + n) || !m_wordStarts.reserve(m_wordStarts.size() + 1)) return false;
  for (uint32 i = 0; i < n; ++i) m_buffer[at + i] = word[i];
  m_buffer[at + n] = 0;
  m_nLength = at + n;
  m_wordStarts.push_back(at);
  return true;
}

// One right-to-left word is enough to reverse the whole list. Just the start offsets are swapped;
// the characters stay where they are in the buffer.
bool TLabelWords::ReverseIfRightToLeft() {
  const uint32 n = m_wordStarts.size();
  if (n < 2) return false;
  bool rtl = false;
  for (uint32 i = 0; i < n && !rtl; ++i) rtl = TQ7StrHasRightToLeft(Word(i));
  if (!rtl) return false;
  for (uint32 i = 0, j = n - 1; i < j; ++i, --j) {
    const uint32 t = m_wordStarts[i];
    m_wordStarts[i] = m_wordStarts[j];
    m_wordStarts[j] = t;
  }
  return true;
}

// ---------------------------------------------------------------------------

void CLabelMgr::SplitIntoTwoLines(int32 totalWidth, TLabelWords& words, int32 count, bool bLastWordAlone) {
  IEngineRenderer* r = Renderer();
  if (count < 3 || !r || int32(words.Count()) < count) return;
  tq7std::vector<wchar> line1, line2;
  auto join = [&words](tq7std::vector<wchar>& line, int32 from, int32 to) {
    line.clear();
    for (int32 i = from; i < to; ++i) {
      if (i > from) line.push_back(u' ');
      for (const wchar* w = words.Word(uint32(i)); *w; ++w) line.push_back(*w);
    }
    line.push_back(0);
  };
  int32 split = count - 1;
  if (!bLastWordAlone) {
    // The first line should come as close as possible to half of the total width. It starts with
    // one word and grows word by word.
    const int32 half = (totalWidth + 1) / 2;
    join(line1, 0, 1);
    int32 width = r->GetTextWidth(line1.data(), -1, nullptr, 0);
    split = 1;
    // The bound count - 1 leaves at least the last word for the second line.
    for (int32 i = 1; i < count - 1; ++i) {
      join(line2, 0, i + 1);
      const int32 extended = r->GetTextWidth(line2.data(), -1, nullptr, 0);
      // Stops when the shorter line is nearer to half than the extended one. With half 50, going
      // from 45 to 70 stops (5 against 20), while 40 to 58 is accepted (10 against 8).
      if (extended > half && half - width < extended - half) break;
      width = extended;
      split = i + 1;
    }
  }
  join(line1, 0, split);
  join(line2, split, count);
  if (line1.failed() || line2.failed()) return;  // the list keeps its words
  words.Clear();
  words.Append(line1.data());
  words.Append(line2.data());
}

// One frame of a running fade-out; the start time -1 means that none runs. False means the text is
// gone and the start is reset. True leaves the opacity to draw with: after 125 ms the ramp gives
// 128, so 127 remains.
bool CLabelMgr::FadeOutStep(int64& fadeOut, uint8& opacity, bool& fading) {
  if (m_bNoFading) {
    fadeOut = -1;
    return false;
  }
  const int64 elapsed = m_frameTimeMs - fadeOut;
  if (elapsed >= 251) {
    fadeOut = -1;
    return false;
  }
  opacity = uint8(255 - Ramp(elapsed, kFadeOutMs));
  fading = true;
  return true;
}

// Decides for one frame whether a text is drawn, with which opacity, and whether it claims its
// place in the mask (mark). The caller must act on the outputs just when the result is true.
bool CLabelMgr::PointTextFade(bool occupied, bool bShown, bool bForce, uint8 alpha, int64* pFadeOut, int64* pFadeIn,
                              uint8& opacity, bool& fading, bool& mark) {
  const int64 now = m_frameTimeMs;
  opacity = alpha;
  fading = false;
  mark = false;
  auto fadeOut = [&]() -> bool { return FadeOutStep(*pFadeOut, opacity, fading); };
  if (occupied) {
    // A forced text is drawn over others at full alpha and leaves mark false, so it does not block
    // its surroundings.
    if (bForce) return true;
    // Without a fade-out time to keep, a text already shown holds its place and a new one is
    // refused.
    if (!pFadeOut) {
      mark = bShown;
      return bShown;
    }
    // A new text on an occupied place is refused outright, while a shown one starts to fade. The
    // refresh request keeps frames coming until the fade has ended.
    if (!m_bNoFading && *pFadeOut == -1) {
      if (!bShown) return false;
      *pFadeOut = now;
      RaiseRefresh(kFadeOutMs);
    }
    return fadeOut();
  }
  // A fade-out that has begun runs to its end even if the place is free again, which avoids
  // flicker when a neighbour comes and goes.
  if (pFadeOut && *pFadeOut != -1) return fadeOut();
  if (pFadeIn) {
    // The first frame of a new text is drawn at opacity 0 and claims its place already. A start
    // other than -1 on a text not yet shown skips the fade-in, so it appears at full alpha.
    if (!bShown && *pFadeIn == -1) {
      *pFadeIn = now;
      opacity = 0;
      RaiseRefresh(kFadeInMs);
    } else if (bShown && *pFadeIn != -1) {
      opacity = Ramp(now - *pFadeIn, kFadeInMs);
    }
  }
  mark = !bForce;
  return true;
}

void ILabelKindDrawer::DrawRoadNames(CLabelMgr& m) {
  if (CRoadLabeller* roads = m.GetLineLabeller()) roads->DrawFrame();
}

bool ILabelKindDrawer::DrawPointText(CLabelMgr& m, TLabelItemBase& item, const vec2i& anchor, float angle) {
  return m.DrawPointText(item.m_nLayer, item.m_pText, anchor.x, anchor.y, item.m_nShown != 0, item.m_bWorldUnits == 0,
                         false, 255, &item.m_nFadeOutStart, &item.m_nFadeInStart, angle);
}

// True means the text was placed regularly. A text drawn by force, on an occupied place or while
// fading out gives false although it is visible in this frame.
bool CLabelMgr::DrawPointText(const int32& layer, const wchar* text, int32 x, int32 y, bool bShown, bool bMapUnits,
                              bool bForce, uint8 alpha, int64* pFadeOut, int64* pFadeIn, float angle) {
  IEngineRenderer* r = Renderer();
  if (!r || !text || !*text) return false;
  ILabelPassHost& host = PassHost();
  // Without bMapUnits the position is in 1/32 of a map unit and is rounded to the nearest one: 47
  // becomes 1, 48 becomes 2.
  const vec2i map = bMapUnits ? vec2i(x, y) : vec2i((x + 16) >> 5, (y + 16) >> 5);
  vec2 s;
  // country names of the world view sit on the globe
  const bool onGlobe = layer == kLayerWLND && host.IsWorldView();
  if (!(onGlobe ? host.GlobeToScreen(map, s) : host.WorldToScreen(map, s))) return false;
  const vec2i spot(int32(s.x), int32(s.y));
  // A new name is dropped if the same text already stands nearby. Shown texts skip the test, and
  // so do house numbers, since equal numbers in different streets are all wanted.
  if (layer != kLayerHNRS && !bShown && m_placedTexts.Contains(text, spot, false, TLabelNameIndex::kAnyOwner)) {
    if (pFadeOut) *pFadeOut = -1;
    return false;
  }
  // colours: the layer manager's label colours of the layer's style (text,
  // halo switch, halo colour)
  uint32 textColour = 0xFF000000u, haloColour = 0xFFFFFFFFu;
  float halo = float(r->GetDensityFactor());
  float dx = 1, dy = 0;
  int32 layerMargin = -1;
  const bool worldCountry = onGlobe;
  if (layer == kLayerHNRS) {
    textColour = m_bLightHalos ? 0xFFDEDEDEu : 0xFF4B4B4Bu;
    halo = 0;
    float a = angle;
    // Half a turn brings the cosine back to positive, so the text runs left to right: an angle of
    // 2 has cosine -0.42 and becomes 5.14 with 0.42. The sine is negated below because y grows
    // downward on the screen.
    if (a > 1.5707963f || a < -1.5707963f) a += 3.14159265f;  // never upside down
    dx = std::cos(a), dy = -std::sin(a);
    layerMargin = int32(3 * r->GetDensityFactor());
  } else if (layer == kLayerWLND && host.IsWorldImageryShown()) {
    textColour = 0xFFDCDCDCu, haloColour = 0xFF000000u;
    halo *= 0.5f;
  } else {
    const int32 style = layer == kLayerWWAT ? 9 : layer == kLayerWLND ? 0 : TQ7LabelLayer(layer).m_nStyle;
    bool haloOn = true;
    host.GetLayerColors(3, style, textColour, haloOn, haloColour);
    // On the globe the style's halo colour becomes the text colour, so it has to be copied before
    // the halo gets its own value.
    if (worldCountry) {
      textColour = haloColour;
      haloColour = m_bLightHalos ? 0xFFE8E8E8u : 0xFF181818u;
      halo *= 1.5f;
    }
    // The factors add up for country names on the globe: 1.5 times 0.5 gives 0.75 of the density.
    // The halo switch comes last so that it overrides them.
    if (layer == kLayerWLND) halo *= 0.5f;
    if (!haloOn) halo = 0;
  }
  // two or more words: two lines
  const uint32 nWords = SplitInto(text, m_words);
  if (nWords >= 2) {
    m_pointWords.Clear();
    bool ok = true;
    // If a word cannot be stored, the code falls through and the text is drawn on one line.
    for (uint32 i = 0; i < nWords && ok; ++i) ok = m_pointWords.Append(m_words[i].GetString());
    if (ok) {
      const bool placed = DrawTwoLineText(layer, m_pointWords, s, bShown, bForce, alpha, pFadeOut, pFadeIn, textColour,
                                          haloColour, halo, worldCountry);
      // The whole text is recorded, not its two lines, because the repeat test above looks for the
      // whole text.
      if (placed) m_placedTexts.Add(text, spot, TLabelNameIndex::kAnyOwner);
      return placed;
    }
  }
  // one line
  const double f = r->GetDensityFactor();
  const int32 u = RoundAway(f);
  const int32 w = r->GetTextWidth(text, -1, nullptr, 0), h = r->GetFontHeight(), d = r->GetFontDescent();
  const recti box(RoundAway(s.x - w / 2 - 2), RoundAway(s.y - (h + d) / 2), RoundAway(s.x + w / 2),
                  RoundAway(s.y + (h + d) / 2));
  int32 margin = worldCountry ? 20 * u : 8 * u;
  // A new house number needs twice the distance of a shown one, so it does not toggle at the
  // limit. At density 2 that is 12 against 6 pixels.
  if (layer == kLayerHNRS) margin = bShown ? layerMargin : 2 * layerMargin;
  recti grown = box;
  // Other texts lose the margin once shown: they need free space around them to appear, but just
  // their own box to stay.
  if (!bShown || layer == kLayerHNRS)
    grown = recti(box.left - margin, box.top - margin, box.right + margin, box.bottom + margin);
  // A text that would be cut by the screen edge disappears at once, without a fade-out, and its
  // fade state is reset.
  if (grown.left < m_screenRect.left || grown.top < m_screenRect.top || grown.right > m_screenRect.right ||
      grown.bottom > m_screenRect.bottom) {
    if (pFadeOut) *pFadeOut = -1;
    return false;
  }
  const bool occupied = m_occupancy.TestRect(grown) != 0;
  uint8 opacity = alpha;
  bool fading = false, mark = false;
  if (!PointTextFade(occupied, bShown, bForce, alpha, pFadeOut, pFadeIn, opacity, fading, mark)) return false;
  // The alpha byte is replaced just during a fade; otherwise the colour keeps its own.
  r->SetColor(opacity != alpha ? WithAlpha(textColour, opacity) : textColour, 1);
  r->SetTextPosition(int32(s.x), int32(s.y));
  const uint32 haloDrawn = opacity != alpha ? WithAlpha(haloColour, opacity) : haloColour;
  if (layer == kLayerHNRS)
    r->DrawTextAlong(text, dx, dy, haloDrawn, halo);
  else
    r->DrawText(text, 1.0f, haloDrawn, halo);
  // A text that is fading out does not mark its box, so another label can take the place in the
  // same frame.
  if (mark) {
    MarkMask(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    NotePlacedName(text, recti(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1),
                   opacity != alpha ? WithAlpha(textColour, opacity) : textColour,
                   opacity != alpha ? WithAlpha(haloColour, opacity) : haloColour);
    if (layer != kLayerHNRS) m_placedTexts.Add(text, spot, TLabelNameIndex::kAnyOwner);
  }
  return !fading && !bForce && !occupied;
}

// Draws the words on two lines that share one decision: both appear, fade or vanish together. The
// caller's word list is rewritten into these lines.
bool CLabelMgr::DrawTwoLineText(const int32& layer, TLabelWords& words, const vec2& at, bool bShown, bool bForce,
                                uint8 alpha, int64* pFadeOut, int64* pFadeIn, uint32 textColour, uint32 haloColour,
                                float haloWidth, bool worldCountry) {
  IEngineRenderer* r = Renderer();
  int32 total = 0;
  {
    tq7std::vector<wchar> all;
    for (uint32 i = 0; i < words.Count(); ++i) {
      if (i) all.push_back(u' ');
      for (const wchar* c = words.Word(i); *c; ++c) all.push_back(*c);
    }
    all.push_back(0);
    total = r->GetTextWidth(all.data(), -1, nullptr, 0);
  }
  SplitIntoTwoLines(total, words, int32(words.Count()), false);
  words.ReverseIfRightToLeft();
  if (words.Count() < 2) return false;
  const float f = float(r->GetDensityFactor());
  const int32 h = r->GetFontHeight(), d = r->GetFontDescent();
  const float F = f + float((h + d) / 2);
  const int32 margin = (worldCountry ? 20 : 8) * RoundAway(f);
  rectf boxes[2];
  for (uint32 i = 0; i < 2; ++i) {
    const int32 wi = r->GetTextWidth(words.Word(i), -1, nullptr, 0);
    const float half = f + float((wi + 1) / 2);
    // The first line is centred on the point and the second follows below. With density 1 and h +
    // d = 18, F is 10: the boxes run from y - 10 to y + 11 and from y + 10 to y + 31.
    const float top = at.y - F + float(i) * 2 * F;  // the downward layout
    boxes[i] = rectf(at.x - half, top, at.x + half, top + 2 * F + f);
  }
  bool occupied = false;
  // Both boxes are tested before either is marked. They overlap slightly, so marking the first one
  // early would make the second find its place occupied.
  for (const rectf& b : boxes) {
    recti g(RoundAway(b.left), RoundAway(b.top), RoundAway(b.right), RoundAway(b.bottom));
    if (!bShown) g = recti(g.left - margin, g.top - margin, g.right + margin, g.bottom + margin);
    if (g.left < m_screenRect.left || g.top < m_screenRect.top || g.right > m_screenRect.right ||
        g.bottom > m_screenRect.bottom) {
      if (pFadeOut) *pFadeOut = -1;
      return false;
    }
    occupied = occupied || m_occupancy.TestRect(g) != 0;
  }
  (void)layer;
  uint8 opacity = alpha;
  bool fading = false, mark = false;
  if (!PointTextFade(occupied, bShown, bForce, alpha, pFadeOut, pFadeIn, opacity, fading, mark)) return false;
  r->SetColor(opacity != alpha ? WithAlpha(textColour, opacity) : textColour, 1);
  for (uint32 i = 0; i < 2; ++i) {
    r->SetTextPosition(int32(at.x), int32((boxes[i].top + boxes[i].bottom) / 2));
    r->DrawText(words.Word(i), 1.0f, opacity != alpha ? WithAlpha(haloColour, opacity) : haloColour, haloWidth);
    // Each line marks its own box, so the free space beside a shorter line stays usable for other
    // labels.
    if (mark) {
      const recti b(int32(boxes[i].left), int32(boxes[i].top), int32(boxes[i].right), int32(boxes[i].bottom));
      MarkMask(b.left, b.top, b.right, b.bottom);
      NotePlacedName(words.Word(i), b, opacity != alpha ? WithAlpha(textColour, opacity) : textColour,
                     opacity != alpha ? WithAlpha(haloColour, opacity) : haloColour);
    }
  }
  return !fading && !bForce && !occupied;
}
