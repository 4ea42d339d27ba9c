/*
 * Holds the working copy of the map layers and answers from it which layers are visible, in which
 * colour and how wide. Init copies the prototypes in and must run before visibility or colours are
 * asked for. UpdateVisibility turns zoom limits into visible flags for an altitude. Widths need
 * two steps first: UpdateAllWidthsWorkingBuffers fills the tables and UpdateLineWidthZoomStep
 * picks the column. A second layer set keeps the previous colours while a scheme change fades.
 * Clients change limits by item number, which FindLayer translates to a layer index.
 */
#include "Engine/Managers/LayerMgr.h"

#include <LandmarkSelectionApi.h>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerGroups.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Indexed by layer group, so the order must follow the group enumeration.
const char* const kLayerBounds[CLayerMgr::eGroupCount] = {
    "0 <= nLayerId && nLayerId < eRoadsLayerAll",   "0 <= nLayerId && nLayerId < eRoutesLayerAll",
    "0 <= nLayerId && nLayerId < eGpsLayerAll",     "0 <= nLayerId && nLayerId < eAreasLayerAll",
    "0 <= nLayerId && nLayerId < eCitiesLayerAll",  "0 <= nLayerId && nLayerId < eSymbolsLayerAll",
    "0 <= nItem && nItem < ePoisLayerAll"};

void ReportBound(uint32 group) {
  tq7PWString text(kLayerBounds[group]);
  Assert(false, text.GetString(), u"" __FILE__, __LINE__);
}

// Blends each of the four bytes on its own: t = 0 gives a, t = 256 gives b. t must stay within 0
// to 256, or the unsigned weight 256 - t wraps. Bytes 0 and 255 at t = 128 give (255 * 128 + 127)
// / 256 = 127.
uint32 BlendChannels(uint32 a, uint32 b, int32 t) {
  uint32 out = 0;
  for (int s = 0; s < 32; s += 8) {
    uint32 ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
    uint32 c = (ca * uint32(256 - t) + cb * uint32(t) + 127) / 256;
    out |= (c & 0xFF) << s;
  }
  return out;
}

}  // namespace

// Lays the groups out one after another in the flat m_current array. GetLayerColor relies on this
// when it turns a group pointer back into a flat index.
CLayerMgr::CLayerMgr(TLayerHost* host) : m_colorScheme(this), m_pHost(host) {
  uint32 n = 0;
  for (uint32 g = 0; g < eGroupCount; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) m_groups[g][i] = &m_current[n++];
}

CLayerMgr::~CLayerMgr() {}

// Loads the prototypes and then the visibilities file. A file that cannot be read is only logged,
// and the prototype limits stay in force.
bool CLayerMgr::Init(bool first) {
  // Must come before the prototypes overwrite the layers, because the fade starts from the colours
  // still held there. The first call has no earlier colours to fade from.
  if (m_bInitilized) BeginColorSchemeFade();
  for (uint32 g = 0; g < eGroupCount; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      CLayer& layer = Current(g, i);
      uint8 enabled = layer.m_bEnabled;
      if (CLayer* proto = LayerPrototype(g, i)) layer.Assign(*proto);
      // Assign has just replaced the enabled flag, so a reload puts the earlier one back. POI
      // layers take the prototype's flag even then.
      if (!first && g != ePois) layer.m_bEnabled = enabled ? 1 : 0;
    }
  m_bInitilized = true;
  if (!ReadVisibilitiesFile(*this, u"")) TQ7_LOG(TQ7_LOG_ERROR, "FAILED to load layers visibilities!!");
  return true;
}

// ---------------------------------------------------------------------------
// Visibility

int32 CLayerMgr::PickLimit(const CLayer& layer) const {
  const TLayerHost& h = *m_pHost;
  // Zooming takes precedence when the view zooms and moves at once. Limit 0 is the one for a view
  // at rest.
  if (h.continuousZoom) return layer.m_zoomLimits[2];
  if (h.continuousMove || h.continuousTilt) return layer.m_zoomLimits[1];
  return layer.m_zoomLimits[0];
}

// Recomputes every visible flag for the altitude. Limits are levels, and a higher level means a
// lower altitude, so a layer shows once the camera is below its limit's altitude. A negative limit
// hides it.
bool CLayerMgr::UpdateVisibility(const float& altitude, const bool force) {
  if (!m_bInitilized) {
    TQ7_ASSERT_TEXT(false, "m_bInitilized");
    TQ7_LOG(TQ7_LOG_ERROR, "You have to initilise layer manager!");
    return false;
  }
  for (uint32 g = 0; g < ePois; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      CLayer& layer = Current(g, i);
      int32 limit = PickLimit(layer);
      layer.m_bVisible = limit >= 0 && altitude < m_pHost->GetLevelValue(limit);
    }
  // While the view follows the position from above 380, symbol layers 8 to 14 are hidden whatever
  // their limits say. Passing force skips this.
  if (!force && altitude > 380.0f && m_pHost->viewFlag)
    for (uint32 i = 8; i <= 14; ++i) Current(eSymbols, i).m_bVisible = 0;
  // POI layers have no altitude test here; their limits are not consulted.
  for (uint32 i = 0; i < ePoisLayerAll; ++i) Current(ePois, i).m_bVisible = 1;
  float f = 0;
  CLayerProperty* p0 = Current(ePois, 0).At(CLayer::eFloat0, 0);
  if (p0 && p0->currentValue.GetFloat(f) == 0) m_poiSize[0] = f;
  m_poiSize[0] *= m_pHost->pixelsPerMm;
  CLayerProperty* p1 = Current(ePois, 0).At(CLayer::eFloat1, 0);
  if (p1 && p1->currentValue.GetFloat(f) == 0) m_poiSize[1] = f;
  m_poiSize[1] *= m_pHost->pixelsPerMm;
  return true;
}

bool CLayerMgr::GetLayerVisibility(const ELayerGroup&, const uint32, const uint32) const { return true; }

// Compares levels instead of altitudes and uses only the resting limit, so it ignores movement and
// the visible flag. With limit 40 a layer counts as visible at level 50 but not at 30. POI layers
// give false.
bool CLayerMgr::IsVisibleAtCurrentLevel(const ELayerGroup& group, uint32 layer) const {
  if (group >= ePois || layer >= kLayersInGroup[group]) return false;
  int32 l = Current(group, layer).m_zoomLimits[0];
  return l >= 1 && l <= m_pHost->currentLevel;
}

bool CLayerMgr::IsVisible(uint32 group, uint32 layer) const {
  return group < eGroupCount && layer < kLayersInGroup[group] && Current(group, layer).m_bVisible;
}

// ---------------------------------------------------------------------------
// Properties

bool CLayerMgr::CheckGroup(uint32 group, uint32 layer) const {
  if (group >= eGroupCount) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid layer group!");
    TQ7_ASSERT(false);
    return false;
  }
  if (layer >= kLayersInGroup[group]) {
    ReportBound(group);
    return false;
  }
  return true;
}

// The value getters return 0 for success, hence the comparison. A missing property or one of
// another type gives false.
bool CLayerMgr::GetLayerIntegerProperty(int32& out, ELayerGroup group, uint32 layer, CLayer::EProperty kind) const {
  if (!CheckGroup(group, layer)) return false;
  CLayerProperty* p = Current(group, layer).At(kind, 0);
  return p && p->currentValue.GetInteger(out) == 0;
}

bool CLayerMgr::GetLayerFloatProperty(float& out, ELayerGroup group, uint32 layer, CLayer::EProperty kind) const {
  if (!CheckGroup(group, layer)) return false;
  CLayerProperty* p = Current(group, layer).At(kind, 0);
  return p && p->currentValue.GetFloat(out) == 0;
}

bool CLayerMgr::GetLayerFontItemProperty(tq7Api::TFont& out, ELayerGroup group, uint32 layer,
                                         CLayer::EProperty kind) const {
  if (!CheckGroup(group, layer)) return false;
  // Fonts are stored per zoom step, so UpdateLineWidthZoomStep must have run before a font can be
  // read.
  if (m_nLineWidthZoomStep < 0 || m_nLineWidthZoomStep >= KNumZoomLevels) {
    TQ7_ASSERT_TEXT(false, "m_nLineWidthZoomStep != -1 && m_nLineWidthZoomStep < KNumZoomLevels");
    return false;
  }
  CLayerProperty* p = Current(group, layer).At(kind, uint32(m_nLineWidthZoomStep));
  return p && p->currentValue.GetFontItem(out) == 0;
}

bool CLayerMgr::IsNightColors() const { return m_pHost->nightMode || m_pHost->SatelliteNight(); }

// Picks or mixes the day colour (index 0) and the night colour (index 1) of one kind. Satellite
// night forces the night colour. The result is false, with colour untouched, when a needed value
// is missing or the day value is not a colour.
bool CLayerMgr::GetDayNightLayerColor(const CLayer& layer, bool defaultValue, uint32& colour, CLayer::EProperty kind,
                                      bool smooth) const {
  int32 t = m_pHost->transition;
  bool sat = m_pHost->SatelliteNight();
  bool day = t == 0 && !sat;
  CLayerProperty* d = layer.At(kind, 0);
  CLayerProperty* n = layer.At(kind, 1);
  if (!d || !n || d->currentValue.type != CValue::eUnsigned) return false;
  uint32 dv = 0, nv = 0;
  const CValue& dval = defaultValue ? d->defaultValue : d->currentValue;
  const CValue& nval = defaultValue ? n->defaultValue : n->currentValue;
  bool dok = dval.GetUnsigned(dv) == 0, nok = nval.GetUnsigned(nv) == 0;
  // Only a transition strictly between day and night needs both colours; at either end one is
  // enough.
  if (!day && t != 256 && !sat && smooth) {
    if (!dok || !nok) return false;
    colour = BlendChannels(dv, nv, t);
    return true;
  }
  // Without smoothing the transition level is ignored and the colour flips with night mode: at
  // level 128 with night mode off it is still the day colour.
  if (!smooth) day = !(m_pHost->nightMode || sat);
  if (day ? !dok : !nok) return false;
  colour = day ? dv : nv;
  return true;
}

// Adds the scheme fade on top of the day/night choice. The fade value is the weight of the old
// colour, so 256 shows the old scheme and 0 the new one. If the old colour cannot be read, the new
// one is used at once.
bool CLayerMgr::GetBlendedLayerColor(const CLayer& current, const CLayer& fade, bool defaultValue, uint32& colour,
                                     CLayer::EProperty kind, bool smooth) const {
  uint32 c = 0;
  if (!GetDayNightLayerColor(current, defaultValue, c, kind, smooth)) return false;
  int32 f = m_pHost->ColorFadeValue();
  colour = c;
  if (f < 1) return true;
  uint32 g = 0;
  if (!GetDayNightLayerColor(fade, defaultValue, g, kind, smooth)) return true;
  colour = BlendChannels(c, g, f > 256 ? 256 : f);
  return true;
}

bool CLayerMgr::GetLayerColor(ELayerGroup group, uint32 layer, bool defaultValue, uint32& colour,
                              CLayer::EProperty kind) const {
  if (!m_bInitilized) {
    TQ7_ASSERT_TEXT(false, "m_bInitilized");
    TQ7_LOG(TQ7_LOG_ERROR, "You have to initialize layer manager!");
    return false;
  }
  if (!CheckGroup(group, layer)) return false;
  const CLayer& cur = Current(group, layer);
  // m_fade runs parallel to m_current, so the pointer difference is the index of the matching old
  // layer.
  const CLayer& fade = m_fade[m_groups[group][layer] - m_current];
  return GetBlendedLayerColor(cur, fade, defaultValue, colour, kind, Smooth(group));
}

// Writes only the slot in use now, day or night, and leaves the other as it is. The running
// transition level plays no part in that choice. Once initialised, a redraw is requested even if
// nothing was set.
bool CLayerMgr::SetLayerColor(ELayerGroup group, uint32 layer, bool defaultValue, uint32 colour,
                              CLayer::EProperty kind) {
  if (!m_bInitilized) {
    TQ7_ASSERT_TEXT(false, "m_bInitilized");
    TQ7_LOG(TQ7_LOG_ERROR, "You have to initialise layer manager!");
    return false;
  }
  bool ok = false;
  if (CheckGroup(group, layer)) {
    bool day = !IsNightColors();
    CLayer& cur = Current(group, layer);
    CLayerProperty* d = cur.At(kind, 0);
    CLayerProperty* p = cur.At(kind, day ? 0 : 1);
    if (d && p && d->currentValue.type == CValue::eUnsigned) {
      ok = (defaultValue ? p->defaultValue : p->currentValue).SetUnsigned(colour) == 0;
    }
  }
  m_pHost->RequestRedraw();
  return ok;
}

// Freezes the colours on screen as the starting point of a new fade. A fade still running is
// included, so starting another one in the middle causes no jump.
void CLayerMgr::BeginColorSchemeFade() {
  for (uint32 g = 0; g < eGroupCount; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      CLayer& cur = Current(g, i);
      CLayer& fade = Fade(g, i);
      // Collected before fade is overwritten, since the blend reads the old fade layer too. The
      // second index is 0 for the current value and 1 for the default.
      uint32 colours[4][2];
      bool have[4][2];
      for (uint32 k = 0; k < 4; ++k)
        for (uint32 d = 0; d < 2; ++d)
          have[k][d] = GetBlendedLayerColor(cur, fade, d == 1, colours[k][d], CLayer::EProperty(k), Smooth(g));
      fade.Assign(cur);
      for (uint32 k = 0; k < 4; ++k) {
        CLayerProperty* day = fade.At(k, 0);
        CLayerProperty* night = fade.At(k, 1);
        if (!day || !night || day->currentValue.type != CValue::eUnsigned) continue;
        // Day and night slots get the same colour because the blend for the present transition is
        // already in it. Applying the transition again then leaves it unchanged.
        for (uint32 d = 0; d < 2; ++d) {
          if (!have[k][d]) continue;
          (d ? day->defaultValue : day->currentValue).SetUnsigned(colours[k][d]);
          (d ? night->defaultValue : night->currentValue).SetUnsigned(colours[k][d]);
        }
      }
    }
  // Started after the loop: restarting the clock earlier would make the blends above use the new
  // fade's weight.
  m_pHost->StartColorFade(2000);
}

// ---------------------------------------------------------------------------
// Widths

void CLayerMgr::UpdateLineWidthZoomStep(const float& altitude) {
  // The step is the number of thresholds below the level, so it runs from 0 to KNumZoomLevels - 1
  // and grows as the camera comes down.
  int32 level = m_pHost->GetLevelOfAltitude(altitude);
  int32 step = 0;
  for (int32 k = 0; k < KNumZoomLevels - 1; ++k)
    if (kZoomStepThresholds[k] < level) ++step;
  m_nLineWidthZoomStep = step;
}

// Copies one layer's width for one zoom step from its properties into the table GetLineWidth
// reads. A changed width property has no effect on drawing until this has run for it. On a bad
// layer, step or type the old entry stays.
void CLayerMgr::UpdateWidthsWorkingBuffers(ELayerGroup group, int32 layer, int32 step) {
  TWidthEntry* e = nullptr;
  if (step < 0 || step >= KNumZoomLevels) return;
  switch (group) {
    case eRoads:
      if (layer < eMotorWay || layer > eTunnel) {
        TQ7_ASSERT_TEXT(false, "nLayerID <= eTunnel && nLayerID >= eMotorWay");
        return;
      }
      e = &m_roadWidths[layer][step];
      break;
    case eRoutes:
      if (!((layer <= eTurnArrow || layer == eRouteRoadBlock) && layer >= eRoute)) {
        TQ7_ASSERT_TEXT(false, "( nLayerID <= eTurnArrow || nLayerID == eRouteRoadBlock ) && nLayerID >= eRoute");
        return;
      }
      e = &m_routeWidths[layer][step];
      break;
    case eAreas:
      if (layer < eWaterPolyline || layer > eCountryBorder) {
        TQ7_ASSERT_TEXT(false, "nLayerID <= eCountryBorder && nLayerID >= eWaterPolyline");
        return;
      }
      // The area table starts at eWaterPolyline, so the layer number is shifted to its row.
      e = &m_areaWidths[layer - eWaterPolyline][step];
      break;
    default: TQ7_LOG(TQ7_LOG_ERROR, "Invalid group = %d", int(group)); return;
  }
  // Property 0 decides whether the layer has widths at all; the values come from the property of
  // the step itself.
  CLayerProperty* p = Current(group, uint32(layer)).At(CLayer::eLineWidth, 0);
  if (!p || p->currentValue.type != CValue::eWidth) return;
  CLayerProperty* q = Current(group, uint32(layer)).At(CLayer::eLineWidth, uint32(step));
  float w = 0, o = 0;
  int32 level = 0;
  if (!q || q->currentValue.GetWidth(w, o, level) != 0) return;
  // Roads keep half their width, while the second value is not halved. The cut-off follows the
  // halving, so a road width of 0.018 becomes 0.009 and is stored as 0.
  if (group == eRoads) w *= 0.5f;
  e->width = w < 0.01f ? 0.0f : w;
  e->second = o < 0.01f ? 0.0f : o;
  e->level = level;
}

void CLayerMgr::UpdateAllWidthsWorkingBuffers() {
  for (int32 s = 0; s < KNumZoomLevels; ++s) {
    for (int32 l = 0; l < eRoadsLayerAll; ++l) UpdateWidthsWorkingBuffers(eRoads, l, s);
    // Only these route layers are filled; the other rows of the route table keep what they had.
    for (int32 l : {0, 1, 4}) UpdateWidthsWorkingBuffers(eRoutes, l, s);
    for (int32 l = eWaterPolyline; l <= eCountryBorder; ++l) UpdateWidthsWorkingBuffers(eAreas, l, s);
  }
}

// Reads the prepared tables and converts to pixels. main selects the width, otherwise the second
// value. Every failed check gives 0, as does a call before the first zoom step is set.
float CLayerMgr::GetLineWidth(ELayerGroup group, int32 layer, bool main) const {
  if (m_nLineWidthZoomStep < 0 || m_nLineWidthZoomStep >= KNumZoomLevels) {
    TQ7_ASSERT_TEXT(false, "m_nLineWidthZoomStep != -1 && m_nLineWidthZoomStep < KNumZoomLevels");
    return 0.0f;  // no step yet
  }
  const TWidthEntry* e = nullptr;
  switch (group) {
    case eRoads:
      if (layer < eMotorWay || layer >= eRoadsLayerAll) {
        TQ7_ASSERT_TEXT(false, "nLayerID < eRoadsLayerAll && nLayerID >= eMotorWay");
        return 0.0f;
      }
      e = &m_roadWidths[layer][m_nLineWidthZoomStep];
      break;
    case eRoutes:
      if (layer < eRoute || layer >= eRoutesLayerAll) {
        TQ7_ASSERT_TEXT(false, "nLayerID < eRoutesLayerAll && nLayerID >= eRoute");
        return 0.0f;
      }
      e = &m_routeWidths[layer][m_nLineWidthZoomStep];
      break;
    case eAreas:
      if (layer < eWaterPolyline || layer > eCountryBorder) {
        TQ7_ASSERT_TEXT(false, "nLayerID <= eCountryBorder && nLayerID >= eWaterPolyline");
        return 0.0f;
      }
      e = &m_areaWidths[layer - eWaterPolyline][m_nLineWidthZoomStep];
      break;
    default: TQ7_LOG(TQ7_LOG_ERROR, "Invalid group = %d", int(group)); return 0.0f;
  }
  return (main ? e->width : e->second) * m_pHost->pixelsPerMm;
}

// Applies the host's width factor on top of the pixel width; the plain GetLineWidth leaves it out.
float CLayerMgr::GetScaledLineWidth(const ELayerGroup& group, uint32 layer, bool main) const {
  return GetLineWidth(group, int32(layer), main) * m_pHost->widthFactor;
}

// ---------------------------------------------------------------------------
// Type mappings

static_assert(kNodeGroupCities == uint32(CLayerMgr::eCities) && kNodeGroupSymbols == uint32(CLayerMgr::eSymbols) &&
                  kNodeGroupPois == uint32(CLayerMgr::ePois),
              "node layer groups");

// Negative means an unknown node type and fails. Zero is a known type without a layer: the result
// is true but group and layer are not written, so callers should set them beforehand.
bool CLayerMgr::GetLayerFromMapNode(const uint32 nodeType, ELayerGroup& group, uint32& layer, uint32 variant) const {
  uint32 g = 0, l = 0;
  const int32 found = TQ7MapNodeLayer(nodeType, g, l, variant);
  if (found < 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalide map node ID%d", int(nodeType));
    return false;
  }
  if (found == 0) return true;
  group = ELayerGroup(g);
  layer = l;
  return true;
}

// Searches the table from the front. Several types may share a layer, such as 25 to 29, which all
// map to area layer 10. Without a match the outputs keep their values.
bool CLayerMgr::GetLayerFromElementType(const int32& type, ELayerGroup& group, uint32& layer) const {
  struct TMap {
    int16 type;
    uint8 group, layer;
  };
  static const TMap kMap[] = {
      {2, eAreas, 0},     {3, eAreas, 1},     {5, eAreas, 7},     {7, eAreas, 3},     {9, eAreas, 6},
      {17, eAreas, 12},   {20, eAreas, 4},    {21, eAreas, 5},    {25, eAreas, 10},   {26, eAreas, 10},
      {27, eAreas, 10},   {28, eAreas, 10},   {29, eAreas, 10},   {107, eAreas, 9},   {36, eSymbols, 12},
      {37, eSymbols, 11}, {38, eSymbols, 10}, {39, eSymbols, 9},  {40, eSymbols, 8},  {41, eSymbols, 7},
      {43, eSymbols, 6},  {45, eSymbols, 5},  {47, eSymbols, 4},  {48, eSymbols, 13}, {49, eSymbols, 13},
      {50, eSymbols, 14}, {56, eSymbols, 1},  {58, eSymbols, 15}, {59, eSymbols, 16}, {60, eSymbols, 17},
      {61, eSymbols, 18}, {97, eSymbols, 0},  {65, eCities, 0},   {66, eCities, 1},   {67, eCities, 2},
      {69, eCities, 3},   {71, eCities, 4},
  };
  for (const TMap& m : kMap)
    if (m.type == type) {
      group = ELayerGroup(m.group);
      layer = m.layer;
      return true;
    }
  return false;
}

bool CLayerMgr::GetRoadLabelLayer(uint32 roadLayer, uint32& labelLayer) const {
  // Road layers 0 to 11 have label layers 4 to 15, in the same order: road layer 3 is labelled by
  // layer 7.
  if (roadLayer > 11) return false;
  labelLayer = roadLayer + 4;
  return true;
}

// Category numbers are the POI type plus 256, so type 5 asks for category 261. Only an answer of
// exactly 1 counts as shown, and without a store selection nothing is.
bool CLayerMgr::IsMapPoiCategoryShown(uint32 poiType) const {
  tq7Api::ILandmarkStoresSelection* stores = m_pHost->landmarkStores;
  return stores && stores->IsCategorySelected(kPoiStoreId, int(poiType + 256)) == 1;
}

bool CLayerMgr::IsMapPoiStoreShown() const {
  tq7Api::ILandmarkStoresSelection* stores = m_pHost->landmarkStores;
  return stores && stores->IsStoreSelected(kPoiStoreId) == 1;
}

// ---------------------------------------------------------------------------
// tq7Api::IMapLayers

int32 CLayerMgr::FindLayer(int32 group, int32 item, uint32& index) const {
  // Translates a client's item number to a layer index, returning 0 or an error code. index is
  // written only on success.
  if (group < 0 || group >= eGroupCount) return kBadGroup;
  if (group == ePois) {
    // Client input: only the POI layers there are.
    if (item < 0 || item >= ePoisLayerAll) {
      ReportBound(ePois);
      return kNoItem;
    }
    index = uint32(item);
    return 0;
  }
  const TLayerGroupRecord* r = LayerGroupRecord(uint32(group));
  // The range is checked before the cast to the int8 key; otherwise item 300 would wrap to 44 and
  // find a different layer.
  if (!r || item < -128 || item > 127) return kNoItem;
  auto it = r->items.lower_bound(int8(item));
  // An index of 255 marks an item that is listed but has no layer.
  if (it == r->items.end() || it->first != int8(item) || it->second == 255) return kNoItem;
  if (it->second >= kLayersInGroup[group]) {
    ReportBound(uint32(group));
    return kNoItem;
  }
  index = it->second;
  return 0;
}

// Returns a limit in client levels, which lie kStoredLevelOffset below the stored ones. -1 means
// no limit level and passes through unshifted. which must be a valid limit index, as it is not
// checked here.
int32 CLayerMgr::GetLimit(int32 group, int32 item, int32 which, bool defaults) {
  uint32 index = 0;
  int32 r = FindLayer(group, item, index);
  if (r != 0) return r;
  const CLayer& layer = Current(uint32(group), index);
  int32 v = defaults ? layer.m_defaultZoomLimits[which] : layer.m_zoomLimits[which];
  // POI limits are stored without the offset. For the resting default only the low byte is
  // returned, except that -1 stays -1.
  if (group == ePois) return (defaults && which == 0 && v != -1) ? (v & 0xFF) : v;
  return v == -1 ? -1 : v - kStoredLevelOffset;
}

// Stores a limit, passes it to the companion layers and, if a map is up, refreshes the view. -1
// switches the layer off in the view state that limit belongs to.
int32 CLayerMgr::SetLimit(int32 group, int32 item, int32 which, int32 level) {
  uint32 index = 0;
  int32 r = FindLayer(group, item, index);
  if (r != 0) return r;
  int32 stored = level;
  if (level != -1 && group != ePois) {
    // Added in 64 bits so a huge client level cannot overflow; the sum is then capped at the
    // highest level, 112.
    int64 s = int64(level) + kStoredLevelOffset;
    stored = int32(s > int64(TLayerHost::kHighestLevel) ? int64(TLayerHost::kHighestLevel) : s);
  }
  CLayer& layer = Current(uint32(group), index);
  layer.m_zoomLimits[which] = stored;
  // Only the resting limit drives the enabled flag; the zooming and moving limits leave it alone.
  if (which == 0) layer.m_bEnabled = level != -1 ? 1 : 0;
  if (const TLayerGroupRecord* rec = LayerGroupRecord(uint32(group))) {
    // Companions receive the stored limit, but their enabled flags are not changed.
    auto it = rec->companions.find(int8(index));
    if (it != rec->companions.end())
      for (uint8 c : it->second)
        if (c < kLayersInGroup[group]) Current(uint32(group), c).m_zoomLimits[which] = stored;
  }
  // This area item also controls two areas of the render styles, which hold their own visibility
  // and must be switched along with it.
  if (which == 0 && group == eAreas && item == 12 && m_pHost->renderStyles) {
    m_pHost->renderStyles->SetAreaVisible(CRenderStyleMgr::eAreas, 16, level != -1);
    m_pHost->renderStyles->SetAreaVisible(CRenderStyleMgr::eAreas, 17, level != -1);
  }
  // Without a running map the limit is only stored, and takes effect at the next UpdateVisibility.
  if (m_pHost->initialised && m_pHost->HasMapController()) {
    // The calls below run with this host as the process-wide one. The previous host is put back
    // afterwards, so another map view stays current.
    TLayerHost* previous = TLayerHost::Current();
    TLayerHost::Current() = m_pHost;
    m_pHost->SetRedrawFlags(3);
    UpdateVisibility(m_pHost->altitude, m_pHost->cameraModeOne);
    if (m_pHost->updateExtensions) m_pHost->updateExtensions(m_pHost->altitude);
    TLayerHost::Current() = previous;
  }
  return 0;
}

int32 CLayerMgr::LoadVisibilities(const tq7Api::IString& path) {
  return ReadVisibilitiesFile(*this, path.GetBuffer()) ? 0 : kFileFailed;
}

int32 CLayerMgr::SaveVisibilities(const tq7Api::IString& path, bool overwrite) {
  const wchar* p = path.GetBuffer();
  // A size of all ones means there is no such file. The check is skipped for a null or empty path,
  // so kFileExists is never returned for those.
  if (p && p[0] && !overwrite && tq7PFiles::GetFileSize(p) != ~uint64(0)) return kFileExists;
  if (WriteVisibilitiesFile(*this, p)) return 0;
  tq7PException* e = tq7PException::GetLast();
  // A last exception of type 7 has its own result, -9; other write failures share kFileFailed.
  return e && e->type == 7 ? -9 : kFileFailed;
}

// Both outputs are left untouched when the result is false.
bool CLayerMgr::GetLabelStyleIndex(int32 code, int32& group, int32& index) const {
  // the label layer table's row; layers outside every group have no style entry
  if (code < 0 || code >= kLabelLayerCount) return false;
  const TLabelLayerInfo& row = kLabelLayerInfo[code];
  if (row.m_nGroup == 255) return false;
  group = row.m_nGroup;
  index = row.m_nStyle;
  return true;
}
