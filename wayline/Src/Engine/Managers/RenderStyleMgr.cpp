/*
 * Works out line widths, label sizes and styles, POI colours and icon sizes, and layer visibility
 * for one map view from the constant tables below and the view state in the host. Update is the
 * driver: on a new zoom level it fills the spare width pair and publishes it, then refreshes the
 * blend weights and the icon size limits. The getters combine those results with the tables, so
 * they answer for the last Update and not for the host's present zoom level. SetNavigationView
 * only marks the state stale; the next Update rebuilds it.
 */
#include "Engine/Managers/RenderStyleMgr.h"

#include <cmath>

#include "Engine/Managers/LabelMgr.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {

// Full widths before zoom growth. ComputeWidths splits half of each into fill and outline, so the
// stored values are measured from the line's centre.
const float kRoadWidths[CRenderStyleMgr::eRoadsLayerAll] = {5.8f, 5.2f, 5.2f, 4.8f, 4.8f, 3.0f,
                                                            3.0f, 2.0f, 2.0f, 1.0f, 1.0f, 5.0f};
// Two limits per road layer. Above the first, the fill gives way to a bare outline; above the
// second, what the outline then holds becomes a plain fill. A layer is hidden once the level is
// above both. Levels end at 22, so 255 means the limit is never passed.
const uint8 kRoadZoomLimits[CRenderStyleMgr::eRoadsLayerAll][2] = {
    {255, 12}, {12, 255}, {11, 255}, {8, 9}, {255, 255}, {255, 255},
    {255, 255}, {2, 5}, {2, 5}, {255, 255}, {255, 255}, {255, 255}};
const float kRouteWidths[CRenderStyleMgr::eRoutesLayerAll] = {3.0f, 3.0f, 3.0f, 3.5f, 0.0f, 3.6f, 1.8f};
const float kAreaLineWidths[5] = {1.0f, 1.0f, 2.0f, 3.0f, 3.0f};
// Highest zoom level at which an area layer shows. GetVisibility decides layer 17 by altitude and
// returns before it would read the last entry.
const uint8 kAreaZoomLimits[CRenderStyleMgr::eAreasLayerAll] = {255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                                255, 255, 255, 255, 255, 255, 255, 4, 1};
const uint8 kCityZoomLimits[CRenderStyleMgr::eCitiesLayerAll] = {17, 14, 12, 11, 11};
// Up to this level a city name gets style 1 whatever its table style. Layer 2, for instance, has
// style 1 at level 8 and style 0 at level 9 in the normal view.
const uint8 kCityBoldLimits[CRenderStyleMgr::eCitiesLayerAll] = {22, 10, 8, 6, 6};

// A base text size, before the view, label size and zoom factors are applied, and the style code
// the font style getters return.
struct TLabelStyle {
  float size;
  uint8 style;
};
// Layers 2 and 3 have size 0, so their text size stays 0 whatever the factors.
const TLabelStyle kSymbolLabelStyles[CRenderStyleMgr::eSymbolsLayerAll] = {
    {2.0f, 0}, {1.8f, 0}, {0.0f, 0}, {0.0f, 0}, {2.4f, 0}, {2.4f, 0}, {2.4f, 0}, {2.2f, 0},
    {2.2f, 0}, {2.2f, 0}, {2.1f, 0}, {2.1f, 0}, {2.1f, 0}, {2.3f, 0}, {2.3f, 0}, {1.8f, 1},
    {1.8f, 1}, {1.8f, 1}, {1.8f, 1}, {3.0f, 0}, {3.0f, 1}, {3.8f, 1}, {2.5f, 0}, {1.5f, 0}};
const TLabelStyle kCityLabelStyles[CRenderStyleMgr::eCitiesLayerAll] = {
    {3.3f, 1}, {3.0f, 0}, {2.5f, 0}, {2.3f, 0}, {2.3f, 0}};
const TLabelStyle kPoiLabelStyle = {1.7f, 0};

// Callers check the range first, so a negative layer does not get here; it would take the style of
// layers 1 to 12.
TLabelStyle AreaLabelStyle(int32 layer) {
  if (layer == 0) return {12.3f, 0};
  return layer <= 12 ? TLabelStyle{2.3f, 2} : TLabelStyle{2.3f, 0};
}

const int32 kPoiIconSizes[CRenderStyleMgr::ePoisLayerAll] = {40, 40, 8, 8, 100};
const float kPoiIconMinMm = 2.0f, kPoiIconMaxMm = 3.0f;

// Each pair is dark, then light. The constructor stores them the other way round, so index 0 of
// m_aPoiColors is the light colour.
const uint32 kPoiGroupColors[17][2] = {
    {0xFFCC548E, 0xFFFFB3D4}, {0xFF7F7373, 0xFFE5E1E1}, {0xFF54AACC, 0xFFB3E7FF}, {0xFF548DCC, 0xFFB3D5FF},
    {0xFFCC54A9, 0xFFFFB3E7}, {0xFF5470CC, 0xFFB3C1FF}, {0xFFCC783E, 0xFFFFD6B3}, {0xFF8E8EB2, 0xFFE6E6FF},
    {0xFF5252CC, 0xFFB3B3FF}, {0xFFCC7252, 0xFFFFCBB3}, {0xFF7F7373, 0xFFE5E1E1}, {0xFFCC9252, 0xFFFFDFB3},
    {0xFF8E97B2, 0xFFD9E1FF}, {0xFFB28E93, 0xFFFFD9DC}, {0xFF7252CC, 0xFFCBB3FF}, {0xFF7F47B2, 0xFFDFB3FF},
    {0xFF4C993D, 0xFFBCFFB3}};
// The colour group of each POI category, an index into the 17 pairs above, so a value must stay
// below 17. Category 0 has group 11: dark 0xFFCC9252, light 0xFFFFDFB3.
const uint8 kPoiColorGroups[CRenderStyleMgr::kPoiCategories] = {
    11, 15, 6,  11, 11, 11, 5,  5,  5,  0,  0,  5,  13, 9,  9,  9,  2,  2,  1,  16, 16, 10,
    8,  8,  10, 10, 10, 10, 10, 10, 10, 11, 11, 1,  1,  15, 15, 4,  15, 10, 4,  4,  4,  16,
    4,  4,  0,  7,  16, 16, 16, 16, 16, 5,  14, 14, 14, 14, 8,  14, 14, 14, 1,  7,  1,  1,
    1,  1,  3,  3,  12, 12, 12, 12, 12, 3,  3,  7,  7,  7,  13, 13, 13, 0,  0,  0,  0,  0};

const char* const kBoundTexts[7] = {
    "nLayer < eRoadsLayerAll && nLayer >= eMotorWay",   "nLayer < eRoutesLayerAll && nLayer >= eRoute",
    "nLayer < eGpsLayerAll",                            "nLayer < eAreasLayerAll && nLayer >= eLand",
    "nLayer < eCitiesLayerAll && nLayer >= eUrbanConglomeration",
    "nLayer < eSymbolsLayerAll && nLayer >= eExitName", "nLayer < ePoisLayerAll && nLayer >= eVeryImportantPoi"};

}  // namespace

float CRenderStyleMgr::GetWidthSelection(const TRoadWidth& w, ESelection s) {
  switch (s) {
    case eFill: return w.fill;
    case eOutline: return w.outline;
    case eFillAndOutline: return w.fill + w.outline;
    default: TQ7_LOG(TQ7_LOG_ERROR, "Invalid selection = %d", int(s)); return 0.0f;
  }
}

CRenderStyleMgr::CRenderStyleMgr(TLayerHost* host) : m_pHost(host) {
  for (uint8& a : m_bAreaVisible) a = 1;
  for (uint32 t = 0; t < kPoiCategories; ++t) {
    // Light colour first.
    m_aPoiColors[t][0] = kPoiGroupColors[kPoiColorGroups[t]][1];
    m_aPoiColors[t][1] = kPoiGroupColors[kPoiColorGroups[t]][0];
  }
}

// The text is widened only on failure, so the usual path costs two comparisons. After a failed
// check most callers return a neutral value instead of indexing a table.
bool CRenderStyleMgr::InRange(int32 layer, int32 count, const char* text) const {
  if (layer >= 0 && layer < count) return true;
  tq7PWString w(text);
  Assert(false, w.GetString(), u"" __FILE__, __LINE__);
  return false;
}

// Growth is added to 1 to scale a width; ratio is the outline's share of it. The cap limits the
// level used for both. Levels 0 to 3 return early and keep the base ratio; from 4 on it rises:
// level 4 in the normal view gives 0.04 * (4 * 0.1 + 1) = 0.056.
void CRenderStyleMgr::GetZoomFactors(int32 level, int32 cap, float& growth, float& ratio) const {
  int32 c = level < cap ? level : cap;
  ratio = m_bEnlarged ? 0.08f : 0.04f;
  growth = 0.0f;
  float k = 0.0f;
  switch (level) {
    case 0: growth = m_bEnlarged ? A(3) / 350.0f : 0.0f; return;
    case 1:
    case 2: growth = m_bEnlarged ? A(3) / 350.0f : A(c) / 300.0f; return;
    case 3: growth = A(c) / 300.0f; return;
    case 4: growth = A(c) / 350.0f, k = 0.1f; break;
    case 5: growth = A(c) / 550.0f, k = 0.1f; break;
    case 6:
    case 7: growth = A(c) / 800.0f, k = 0.2f; break;
    case 8: case 9: case 10: case 11: case 12: growth = A(c) / 1100.0f, k = 0.3f; break;
    default: growth = A(c) / 800.0f, k = 0.4f; break;
  }
  ratio *= float(c) * k + 1.0f;
}

void CRenderStyleMgr::ComputeWidths(int32 level, TWidthStruct& out) const {
  // Level -1 means that no level is set; out keeps its contents.
  if (level == -1) return;
  float g, r;
  // The cap of 13 keeps the outline below half the width: in the enlarged view the ratio peaks at
  // 0.08 * (13 * 0.4 + 1) = 0.496. A higher cap would turn the fill below negative.
  GetZoomFactors(level, 13, g, r);
  for (int32 i = 0; i < eRoadsLayerAll; ++i) {
    float w = kRoadWidths[i] * (1.0f + g);
    float border = w * r;
    // Road layer 0 at level 0 in the normal view: w 5.8, border 0.232, fill 2.668, together half
    // of w.
    float fill = w * 0.5f - border;
    // The order of the two tests matters, as the second uses the border the first has just set.
    // Layer 3, with limits 8 and 9, has only an outline of half the former fill at level 9; at
    // level 10 that value moves to the fill. Layer 0 skips the first test, so from level 13 its
    // thin outline width becomes its fill.
    if (kRoadZoomLimits[i][0] < level) {
      border = fill * 0.5f;
      fill = 0.0f;
    }
    if (kRoadZoomLimits[i][1] < level) {
      fill = border;
      border = 0.0f;
    }
    out.roads[i] = {fill, border};
  }
  // Routes use only the growth, with the cap at the top level; their outline is a fixed fifth of
  // the width, so the larger ratio this cap allows has no effect.
  GetZoomFactors(level, 22, g, r);
  if (level == 4) g *= 1.33f;
  else if (level == 5) g *= 1.66f;
  else if (level == 6) g *= 2.0f;
  else if (level == 7 || level == 8) g *= 2.5f;
  else if (level >= 9 && level <= 12) g *= 3.0f;
  else if (level > 12) g *= 2.0f;
  for (int32 i = 0; i < eRoutesLayerAll; ++i) {
    // Route layers 0 to 3 grow with the zoom level; the others keep a constant width without an
    // outline.
    if (i <= 3) {
      float w = kRouteWidths[i] * (1.0f + g);
      float border = 0.2f * w;
      out.routes[i] = {0.5f * w - border, border};
    } else {
      out.routes[i] = {0.5f * kRouteWidths[i], 0.0f};
    }
  }
  // Unlike roads and routes, area lines are stored at full width with no outline. Growth stops at
  // level 15.
  for (int32 k = 0; k < 5; ++k) out.lines[k] = kAreaLineWidths[k] * (1.0f + A(level < 15 ? level : 15) / 1800.0f);
}

bool CRenderStyleMgr::Update() {
  if (!m_pHost) return true;
  m_bUpdateDue = false;
  m_nLevelStep = m_pHost->currentLevel;
  int32 z = m_pHost->zoomLevel;
  // Also true after SetNavigationView, which sets the stored level to -1.
  if (z != m_nZoomLevel) {
    m_bLayerState = m_pHost->nightMode || m_pHost->SatelliteNight();
    int32 oldCur = m_nZoomLevel, oldNext = m_nNextZoomLevel;
    int live = m_live.load(std::memory_order_relaxed);
    const TWidthPair& was = m_sets[live];
    TWidthPair& fill = m_sets[1 - live];
    // Makes the spare pair's count odd before any width in it changes. The release fence keeps the
    // writes below from becoming visible ahead of the odd count, which a reader needs to notice a
    // fill in progress.
    m_seq[1 - live].fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_nZoomLevel = z;
    // At the top level both widths of the pair belong to the same level, so blending them changes
    // nothing.
    m_nNextZoomLevel = z < kTopZoomLevel ? z + 1 : z;
    bool curTaken = false, nextTaken = false;
    // A step of one level reuses half of the live pair. From 5 to 6 the old next widths become
    // current and only level 7 is computed; from 6 to 5 the old current widths become next.
    if (z == oldNext && oldNext != -1) {
      fill.current = was.next;
      curTaken = true;
    }
    if (m_nNextZoomLevel == oldCur && oldCur != -1) {
      fill.next = was.current;
      nextTaken = true;
    }
    if (!curTaken) ComputeWidths(z, fill.current);
    if (!nextTaken) ComputeWidths(m_nNextZoomLevel, fill.next);
    // The count must be even again before the switch, or readers sent to this pair would spin. The
    // release order publishes the widths with it.
    m_seq[1 - live].fetch_add(1, std::memory_order_release);
    m_live.store(1 - live, std::memory_order_release);
    // House numbers are placed for one zoom level: the kept ones go.
    if (CLabelMgr* labels = CStaticData::Exists() ? CStaticData::GetLabelMgr() : nullptr)
      labels->PurgeKind(kLayerHNRS);
  }
  // Must follow the level change, since the weights are taken between the altitudes of the stored
  // level and the one above.
  UpdateWeights();
  // The navigation factor is part of the compared value, so switching that view also refreshes the
  // icon limits at an unchanged pixel density.
  float d = m_pHost->pixelsPerMm * NavFactor();
  if (d == m_fPixelsPerMm) return true;
  m_fPixelsPerMm = d;
  m_fPoiMinSize = kPoiIconMinMm * d;
  m_fPoiMaxSize = kPoiIconMaxMm * d;
  // Two thresholds around the minimum leave a band in which an icon need not flicker. At 10 pixels
  // per mm the minimum is 20, the thresholds 18 and 22, and the maximum 30.
  m_fPoiMinSizeLow = 0.9f * m_fPoiMinSize;
  m_fPoiMinSizeHigh = 1.1f * m_fPoiMinSize;
  return true;
}

void CRenderStyleMgr::UpdateWeights() {
  if (!m_pHost) return;
  float a = m_pHost->altitude;
  if (m_fAltitude >= a - 1e-5f && m_fAltitude <= a + 1e-5f) return;
  float lo = A(m_nZoomLevel), hi = A(m_nZoomLevel + 1);
  // Outside the level's altitude band the old weights stay, and the altitude is not recorded, so
  // the next call tries again. The last test also prevents a division by zero.
  if (a < lo || a > hi || hi <= lo) return;
  // The weight is 1 at the band's lower end and 0 at its upper end: between 100 and 200, altitude
  // 125 gives 0.75 for this level and 0.25 for the next.
  float t = (hi - a) / (hi - lo);
  m_fWeight = t;
  m_fNextWeight = 1.0f - t;
  if (m_nZoomLevel < 14) {
    m_fSymbolScale = 1.0f;
  } else {
    // Each level from 14 on lowers the scale by 0.15, blended so that it does not jump between
    // levels. At level 14 with t 0.75 it is 0.75 * 1 + 0.25 * 0.85 = 0.9625.
    float s = 1.0f - 0.15f * float(m_nZoomLevel - 14);
    m_fSymbolScale = t * s + (1.0f - t) * (s - 0.15f);
  }
  m_fAltitude = a;
}

float CRenderStyleMgr::GetLineWidthFrom(const TWidthStruct& widths, int32 group, int32 layer,
                                        ESelection selection) const {
  float w;
  switch (group) {
    case eRoads:
      if (!InRange(layer, eRoadsLayerAll, kBoundTexts[0])) return 0.0f;
      w = GetWidthSelection(widths.roads[layer], selection);
      break;
    case eRoutes:
      if (!InRange(layer, eRoutesLayerAll, kBoundTexts[1])) return 0.0f;
      w = GetWidthSelection(widths.routes[layer], selection);
      break;
    case eAreas:
      if (layer < eWaterPolyline || layer > eCountryBorder) {
        TQ7_ASSERT_TEXT(false, "nLayer <= eCountryBorder && nLayer >= eWaterPolyline");
        return 0.0f;
      }
      // Area lines have a single width, so the selection is ignored here.
      w = widths.lines[layer - eWaterPolyline];
      break;
    default: TQ7_LOG(TQ7_LOG_ERROR, "Invalid group = %d", int(group)); return 0.0f;
  }
  // Applied only on this path: callers of Widths and NextWidths get the values without this
  // division.
  return w / 1.11319f;
}

// The callback can run several times and may see a half-filled pair, whose result is thrown away.
// It should therefore only compute a value from the pair it is given.
template <typename Read>
float CRenderStyleMgr::ReadWidths(Read read) const {
  for (;;) {
    int i = m_live.load(std::memory_order_acquire);
    uint32 before = m_seq[i].load(std::memory_order_acquire);
    // Starts over from the live index, so a reader that arrived late moves on to the newly
    // published pair.
    if (before & 1u) continue;  // being filled
    float r = read(m_sets[i]);
    // Keeps the width reads ahead of the second look at the count; without it a refill during the
    // read could go unnoticed.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (m_seq[i].load(std::memory_order_relaxed) == before) return r;
  }
}

float CRenderStyleMgr::GetLineWidth(int32 group, int32 layer, ESelection selection) const {
  return ReadWidths([&](const TWidthPair& p) { return GetLineWidthFrom(p.current, group, layer, selection); });
}

float CRenderStyleMgr::GetBlendedLineWidth(int32 group, int32 layer, ESelection selection) const {
  float w = m_fWeight, n = m_fNextWeight;
  // Both widths come from one pair within a single read, so they belong to neighbouring levels of
  // the same update. Widths 2 and 4 with weights 0.75 and 0.25 give 2.5.
  return ReadWidths([&](const TWidthPair& p) {
    return w * GetLineWidthFrom(p.current, group, layer, selection) +
           n * GetLineWidthFrom(p.next, group, layer, selection);
  });
}

bool CRenderStyleMgr::GetVisibility(int32 group, int32 layer, int32 detail) const {
  // Between SetNavigationView and the next Update this is -1, which passes every zoom limit below.
  int32 s = m_nZoomLevel;
  switch (group) {
    case eRoads:
      if (!InRange(layer, eRoadsLayerAll, kBoundTexts[0])) return false;
      return s <= kRoadZoomLimits[layer][0] || s <= kRoadZoomLimits[layer][1];
    case eRoutes: return InRange(layer, eRoutesLayerAll, kBoundTexts[1]);
    case eGps: InRange(layer, eGpsLayerAll, kBoundTexts[2]); return true;
    case eAreas:
      if (!InRange(layer, eAreasLayerAll, kBoundTexts[3])) return false;
      if (!m_bAreaVisible[layer]) return false;
      if (layer == 17) {
        // 3D objects: by the altitude along the view direction.
        float sine = m_pHost ? std::sin(m_pHost->viewAngle) : 1.0f;
        float alt = m_pHost ? m_pHost->altitude : 0.0f;
        // Altitude 300 with a sine of 0.5 gives 600, hidden; with a sine of 0.8 it gives 375,
        // shown. The first test excludes a level or upward view and a division by zero.
        return sine > 0.0f && alt / sine < 500.0f;
      }
      return s <= kAreaZoomLimits[layer];
    case eCities:
      if (!InRange(layer, eCitiesLayerAll, kBoundTexts[4])) return false;
      // Detail 5 shows a city at any zoom level.
      return detail == 5 || s <= kCityZoomLimits[layer];
    case eSymbols: {
      if (!InRange(layer, eSymbolsLayerAll, kBoundTexts[5])) return false;
      int32 limit = layer == 2 ? 3 : layer == 3 ? 7 : 255;
      return s <= limit;
    }
    case ePois: {
      InRange(layer, ePoisLayerAll, kBoundTexts[6]);
      if (detail < 0 || detail >= kPoiCategories) TQ7_ASSERT_TEXT(false, "nCategory < kPoiCategories");
      return true;
    }
    default: TQ7_LOG(TQ7_LOG_ERROR, "Invalid group = %d", int(group)); return false;
  }
}

float CRenderStyleMgr::GetSymbolTextSize(int32 layer) const {
  if (!InRange(layer, eSymbolsLayerAll, "nLayer < eSymbolsLayerAll && nLayer >= 0")) return 0.0f;
  float size = kSymbolLabelStyles[layer].size;
  if (layer >= 19 && layer <= 21) size *= m_fSymbolScale;
  // These layers get the navigation factor here and again below, so they grow 1.96 times in the
  // enlarged view, other layers 1.4 times.
  if (layer >= 15 && layer <= 18) size *= NavFactor();
  return size * NavFactor() * LabelFactor();
}

float CRenderStyleMgr::GetCityTextSize(int32 layer) const {
  if (!InRange(layer, eCitiesLayerAll, kBoundTexts[4])) return 0.0f;
  return kCityLabelStyles[layer].size * m_fSymbolScale * NavFactor() * LabelFactor();
}

float CRenderStyleMgr::GetPoiTextSize(int32 layer) const {
  if (!InRange(layer, ePoisLayerAll, kBoundTexts[6])) return 0.0f;
  return kPoiLabelStyle.size * NavFactor() * LabelFactor();
}

float CRenderStyleMgr::GetAreaTextSize(int32 layer) const {
  if (!InRange(layer, eAreasLayerAll, kBoundTexts[3])) return 0.0f;
  return AreaLabelStyle(layer).size * NavFactor() * LabelFactor();
}

uint8 CRenderStyleMgr::GetSymbolFontStyle(int32 layer) const {
  if (!InRange(layer, eSymbolsLayerAll, "nLayer < eSymbolsLayerAll && nLayer >= 0")) return 0;
  return m_bEnlarged ? 1 : kSymbolLabelStyles[layer].style;
}

uint8 CRenderStyleMgr::GetCityFontStyle(int32 layer) const {
  if (!InRange(layer, eCitiesLayerAll, kBoundTexts[4])) return 0;
  if (m_bEnlarged || m_nZoomLevel <= kCityBoldLimits[layer]) return 1;
  return kCityLabelStyles[layer].style;
}

uint8 CRenderStyleMgr::GetPoiFontStyle(int32 layer) const {
  return InRange(layer, ePoisLayerAll, kBoundTexts[6]) ? kPoiLabelStyle.style : 0;
}

uint8 CRenderStyleMgr::GetAreaFontStyle(int32 layer) const {
  return InRange(layer, eAreasLayerAll, kBoundTexts[3]) ? AreaLabelStyle(layer).style : 0;
}

void CRenderStyleMgr::SetAreaVisible(int32 group, int32 layer, bool shown) {
  if (group != eAreas) return;
  if (!InRange(layer, eAreasLayerAll, kBoundTexts[3])) return;
  m_bAreaVisible[layer] = shown ? 1 : 0;
}

uint32 CRenderStyleMgr::GetPoiCategoryColor(int32 category, bool inverse) const {
  bool dark = m_pHost && (m_pHost->nightMode || m_pHost->satelliteValid);
  // A dark background or an inverse request alone selects the light colour; both together cancel
  // out and give the dark one.
  bool pick = inverse != dark;
  if (category >= 0 && category < kPoiCategories) return m_aPoiColors[category][pick ? 0 : 1];
  if (category == 6017) return pick ? 0xFFE6C8AA : 0xFF1E1E1E;
  return pick ? 0xFFFFFFFF : 0xFF000000;
}

// Unlike GetPoiCategoryColor, this does not look at night mode or satellite imagery; the same
// style gives the same pair in any view.
uint32 CRenderStyleMgr::GetTextStyleColor(int32 style, int32 which) const {
  const bool outline = which != 0;
  if (style >= 0 && style < kPoiCategories) return m_aPoiColors[style][outline ? 0 : 1];
  if (style == 6017) return outline ? 0xFFE6C8AA : 0xFF1E1E1E;
  return outline ? 0xFFFFFFFF : 0xFF000000;
}

int32 CRenderStyleMgr::GetPoiIconSize(int32 layer) const {
  return InRange(layer, ePoisLayerAll, kBoundTexts[6]) ? kPoiIconSizes[layer] : 0;
}

// Interpolates the scale from the screen's top row to its bottom row, then limits the result. Size
// 40 with scales 0.5 and 1 on a screen 800 high gives 30 at row 400. A cap of 0 means the POI
// maximum, which is 0 until the first Update with a host.
float CRenderStyleMgr::GetPerspectiveSize(float row, int32 size, int32 cap) const {
  float s0 = float(size) * NavFactor();
  float top = m_pHost ? m_pHost->perspectiveTop : 1.0f, bottom = m_pHost ? m_pHost->perspectiveBottom : 1.0f;
  float h = m_pHost && m_pHost->screenHeight > 0 ? float(m_pHost->screenHeight) : 1.0f;
  float r = s0 * top + (s0 * bottom - s0 * top) * row / h;
  float limit = cap != 0 ? float(cap) : m_fPoiMaxSize;
  return r > limit ? limit : r;
}

bool CRenderStyleMgr::IsPoiIconLargeEnough(float row, int32 layer, bool lower) const {
  float size = GetPerspectiveSize(row, GetPoiIconSize(layer), 0);
  // Passing lower as true for an icon already on screen keeps it until it falls below 0.9 of the
  // minimum, while a new one must reach 1.1. Size and thresholds share the navigation factor, so
  // the enlarged view does not change the answer.
  return (lower ? m_fPoiMinSizeLow : m_fPoiMinSizeHigh) <= size;
}

bool CRenderStyleMgr::IsAreaLabelAllowed(int32 rank, int32 kind) const {
  int32 threshold = 0;
  // A rank at or above the host's threshold admits any kind; with a lower rank, or no threshold,
  // only the kinds listed below pass.
  if (m_pHost && m_pHost->AreaLabelThreshold(threshold) && rank >= threshold) return true;
  switch (kind) {
    case 1: case 2: case 5: case 6: case 9: case 10: case 12: return true;
    default: return false;
  }
}

bool CRenderStyleMgr::AreHouseNumbersShown() const {
  // Both limits are exclusive, and without a host the answer is false.
  return m_pHost && m_pHost->altitude < 300.0f && m_pHost->cameraTilt > 50.0f;
}

// Returns whether the view changed. Until the next Update, line width queries still answer from
// the widths of the former view.
bool CRenderStyleMgr::SetNavigationView(bool on) {
  if (on == m_bEnlarged) return false;
  m_bEnlarged = on;
  m_bUpdateDue = true;
  // Makes UpdateWeights see a changed altitude even if the camera has not moved.
  m_fAltitude = 0.0f;
  // With both levels at -1 the next Update cannot reuse the stored widths, which were computed
  // with the other view's growth and ratio.
  m_nZoomLevel = -1;
  m_nNextZoomLevel = -1;
  return true;
}
