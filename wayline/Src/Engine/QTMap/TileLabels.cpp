// Label collection of a tile (operation 3 of its job): house numbers and
// road numbers of its links, names of its nodes and areas, each once per
// record, handed to the label manager as label items that hold the tile's
// data (their texts live in the tile's arena; house numbers own theirs).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/BlockAlloc.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace {
enum { kSymbolsGroup = 5, kRNRE = 15, kRNRA = 16, kRNRN = 17, kRNRC = 18 };
// No POI icon (the settlement styles).
enum : uint16 { kNoIcon = 65535 };

int32 RoundHalfAway(double v) { return int32(v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5)); }

// A new item holding the tile's data; null when it cannot be made.
template <class T>
T* NewItem(TTileArena* arena, int32 layer, int32 subType, int32 mapId) {
  T* item = new T();
  if (!item) return nullptr;
  item->HoldTile(arena);
  item->m_nLayer = layer;
  item->m_nSubType = subType;
  item->m_nMapId = mapId;
  return item;
}

// An upper-cased copy of a name in the tile's arena (the name cache itself
// stays as it is for the other readers); the name when there is no room.
const wchar* UpperCopy(const wchar* name, tq7PBlockAlloc* arena) {
  tq7PWString upper(name);
  upper.MakeUpper();
  const uint32 n = upper.GetLength();
  wchar* copy = arena ? static_cast<wchar*>(arena->Alloc((n + 1) * sizeof(wchar))) : nullptr;
  if (!copy) return name;
  std::memcpy(copy, upper.GetString(), n * sizeof(wchar));
  copy[n] = 0;
  return copy;
}

// The symbols layer of a road name of a kind: 1 RNRE, 2 RNRA, 3 RNRN,
// any other RNRC (the label layers 58 to 61).
int32 RoadNumberLayer(uint32 kind) { return kind == 1 ? kRNRE : kind == 2 ? kRNRA : kind == 3 ? kRNRN : kRNRC; }

// The distance between the end points, approximated as the labeller does.
int32 EndDistance(const vec2i& a, const vec2i& b) {
  int32 dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
  if (dx >= dy) return 3 * dy > dx ? dx - (dx >> 3) + (dy >> 1) : dx + (dy >> 3);
  return 3 * dx > dy ? dy + (dx >> 1) - (dy >> 3) : dy + (dx >> 3);
}
}  // namespace

void CQTreeNode::PlaceHouseNumber(const CLink& link, vec2i& position, vec2i& segStart, vec2i& segEnd, float fraction,
                                  float offset, float xScale) {
  const double s = xScale > 0 ? xScale : 1.0;
  const uint32 n = link.GetNumPoints();
  if (n < 2) {
    position = n ? link.GetPoint(0) * 32 : vec2i();
    segStart = segEnd = position;
    return;
  }
  double total = 0;
  for (uint32 i = 0; i + 1 < n; ++i) {
    double dx = s * 32.0 * (link.GetPoint(int32(i + 1)).x - link.GetPoint(int32(i)).x);
    double dy = 32.0 * (link.GetPoint(int32(i + 1)).y - link.GetPoint(int32(i)).y);
    total += std::sqrt(dx * dx + dy * dy);
  }
  double want = fraction * total, walked = 0;
  for (uint32 i = 0; i + 1 < n; ++i) {
    vec2i a = link.GetPoint(int32(i)) * 32, b = link.GetPoint(int32(i + 1)) * 32;
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, mx = s * dx;
    double len = std::sqrt(mx * mx + dy * dy);
    if (walked + len < want && i + 2 < n) {
      walked += len;
      continue;
    }
    double t = len > 0 ? (want - walked) / len : 0;
    double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? mx / len : 0;
    position = vec2i(RoundHalfAway(a.x + t * dx + offset * 32 * nx / s), RoundHalfAway(a.y + t * dy + offset * 32 * ny));
    segStart = a;
    segEnd = b;
    return;
  }
}

void CQTreeNode::CollectLinksLabels(CMapScene* scene) {
  CRoaTileData* roads = GetRoads();
  if (!roads || !(m_status & kTS_LoadRoads) || !scene) return;
  const int32 mapId = m_pJobMap ? int32(m_pJobMap->GetMapId()) : int32(TLabelItemBase::kNoMap);
  const bool rnre = scene->GetLayerVisibility(kSymbolsGroup, kRNRE), rnra = scene->GetLayerVisibility(kSymbolsGroup, kRNRA);
  const bool rnrn = scene->GetLayerVisibility(kSymbolsGroup, kRNRN), rnrc = scene->GetLayerVisibility(kSymbolsGroup, kRNRC);
  if (!rnre && !rnra && !rnrn && !rnrc) return;
  CMapDB* db = roads->GetMapDB();
  const bool numbersCut = db && db->GetMBV() && db->GetMBV()->FORMAT_VALUE_B == 1;
  const double unitsPerPixel = m_pJobView ? m_pJobView->GetMapUnitsPerPixel() : 1.0;
  const float xScale = m_pJobView ? m_pJobView->GetCamera().GetLongitudeScale() : 1.f;
  const bool houseNumbers = scene->AreHouseNumbersShown();
  for (uint32 cls = 0; cls < 10; ++cls) {
    if (cls > 0 && !rnrn && !rnrc && !numbersCut) break;
    if (!scene->GetLayerVisibility(CRoaTileData::kRoadsLayerGroup, int32(cls))) continue;
    // house numbers stand off the road by one and a half of its width
    const float w = scene->GetLineWidth(CRoaTileData::kRoadsLayerGroup, int32(cls), 2) * 1.5f;
    for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
      CLink& link = roads->GetLinks(cls)[i];
      if (!(link.m_flags & kLF_Visible)) continue;
      if (houseNumbers && link.GetNumPoints() <= 10 && !(link.m_extFlags & kLX_HouseNumbersLabelled) &&
          link.m_addressPosition != CLink::kNone) {
        uint8 buffer[30];
        int32 got = db ? db->ReadMapData_Offbrd(m_tileId, buffer, link.m_addressPosition, 30, kMDT_DetailedLinks, true,
                                                CQTMap::IsMainThread(), nullptr)
                       : -1;
        TQ7LinkCodec::TLinkAddress a;
        TQ7MapBytes in(buffer, 30);
        if (got < 30) {
          TQ7_LOG(TQ7_LOG_ERROR, "CollectLinksLabels (house numbers) - Reading of the road buffer failed!");
        } else if (!TQ7LinkCodec::ReadAddress(in, &a)) {
          TQ7_LOG(TQ7_LOG_ERROR, "CollectLinksLabels (house numbers) - Process address failed!");
        } else {
          for (int side = 0; side < 2; ++side) {
            if (a.first[side] < 0) continue;
            char prefix[40] = "", suffix[40] = "";
            if (a.format[side] >= 0) {
              wchar t[64];
              db->ReadStringCopy(uint32(a.format[side]) + roads->GetStringBase(), roads->GetStringTileId(), true, t,
                                 64);
              char narrow[64];
              uint32 k = 0;
              for (; t[k] && k + 1 < sizeof narrow; ++k) narrow[k] = char(t[k] < 128 ? t[k] : '?');
              narrow[k] = 0;
              char* mark = std::strstr(narrow, "%d");
              std::snprintf(prefix, sizeof prefix, "<%.*s", mark ? int(mark - narrow) : int(k), narrow);
              std::snprintf(suffix, sizeof suffix, "%s>", mark ? mark + 2 : "");
            }
            const float offset = side == 0 ? -w : w;
            const bool one = a.first[side] == a.last[side];
            for (int end = 0; end < (one ? 1 : 2); ++end) {
              THouseNumberLabel* l = NewItem<THouseNumberLabel>(m_pArena, kLayerHNRS, 0, mapId);
              if (!l) continue;  // skipped, the collection goes on
              const float fraction = one ? 0.5f : (end == 0 ? 0.1f : 0.9f);
              char text[100];
              std::snprintf(text, sizeof text, "%s%d%s", prefix, end == 0 ? a.first[side] : a.last[side], suffix);
              for (const char* c = text; *c; ++c) l->m_sText.AppendChar(wchar(uint8(*c)));
              l->m_pText = l->m_sText.GetString();
              PlaceHouseNumber(link, l->m_WorldPos, l->m_ptSegStart, l->m_ptSegEnd, fraction, offset, xScale);
              l->SetLink(&link);
              scene->AppendLabel(l);
            }
          }
        }
        link.m_extFlags |= kLX_HouseNumbersLabelled;
      }
      if (!(link.m_flags & kLF_NamesLabelled) && link.m_nameOffset != CLink::kNone && link.m_nameFlag &&
          link.GetNumPoints() > 0) {
        int32 d = EndDistance(link.GetPoint(0), link.GetPoint(int32(link.GetNumPoints()) - 1));
        if (unitsPerPixel > 0 && d / unitsPerPixel < 8.0) continue;
        if (!link.FillValidNames(roads) || !link.GetNames()) continue;
        const TLinkNameList* names = link.GetNames();
        for (uint32 k = 0; k < names->count; ++k) {
          if (names->items[k].type == -1) continue;
          const uint32 kind = uint32(names->items[k].type);
          // only a name whose road-number layer is shown; the link is marked
          // once one of its names has a label, so a hidden one never undoes
          // the mark of a name shown before it
          if (!scene->GetLayerVisibility(kSymbolsGroup, RoadNumberLayer(kind))) continue;
          TLabelLink* l = NewItem<TLabelLink>(m_pArena, TLabelLink::LayerOfNameKind(kind), int32(kind), mapId);
          if (!l) continue;
          l->m_nNameKind = kind;
          l->m_pText = names->items[k].text;  // in the tile's arena
          l->m_pLink = &link;
          scene->AppendLabel(l);
          link.m_flags |= kLF_NamesLabelled;
        }
      }
    }
  }
}

void CQTreeNode::CollectNodesLabels(CMapScene* scene) {
  CNodTileData* nodes = GetNodes();
  if (!nodes || !(m_status & kTS_LoadNodes) || !scene || !m_pJobMap) return;
  const int32 mapId = m_pJobMap ? int32(m_pJobMap->GetMapId()) : int32(TLabelItemBase::kNoMap);
  // the places (classes 0 to 7) only while the label manager shows them
  const uint32 firstType = scene->ShowsAllNodeClasses() ? 0 : 8;
  const bool minorSettlements = scene->ShowsMinorSettlements();
  for (uint32 type = firstType; type < CNodTileData::kTypes; ++type) {
    uint32 group = 0, layer = 0;
    const int32 found = TQ7MapNodeLayer(type, group, layer, 0);
    if (found < 0) {
      TQ7_LOG(TQ7_LOG_ERROR, "Get layer from map node failed!");
      return;
    }
    const uint32 count = nodes->GetNodeCount(type);
    if (!count || found == 0) continue;
    const int32 style = TQ7NodeLabelStyle(group, layer);
    if (style < 0) continue;
    const bool city = TQ7IsCityLabelStyle(style);
    if (type >= 11 && type <= 13 && (m_status & kTS_WithChildren)) continue;
    for (uint32 i = 0; i < count; ++i) {
      CNodData& n = nodes->GetNodes(type)[i];
      if (n.category == 10 && !minorSettlements) continue;
      if ((n.flags & 3) != kNF_Visible) continue;
      TLabelNode* l = NewItem<TLabelNode>(m_pArena, style, int32(type), mapId);
      if (!l) continue;
      l->m_WorldPos = n.GetPosition() * 32;
      // capitals among the places, and category 10, are written in capitals
      const bool capital = type < 8 && n.category == 1;
      wchar* name = nullptr;
      if (style != kLayerLOGO && style != kLayerIMLO && n.GetStringCount() &&
          n.GetName(name, m_pJobMap, true, nodes->GetStringBase(), m_pArena->arena)) {
        // the node's name cache in the tile's arena; a leading '0' marks a
        // plain name (not a road number) of a name list and is not shown
        l->m_pText = name[0] == u'0' && name[1] && !(name[1] >= u'0' && name[1] <= u'9') ? name + 1 : name;
        if (capital || n.category == 10) l->m_pText = UpperCopy(l->m_pText, m_pArena->arena);
      }
      l->m_bCapital = capital ? 1 : 0;
      if (city) {
        l->m_nIconId = kNoIcon;
        const uint8 c = n.category;
        l->m_nCityKind = (c >= 5 && c <= 8) || c == 10 ? c : 0;
      } else {
        l->m_nIconId = uint16(CStaticData::GetPoiCategoryResId(n.category));
      }
      l->m_pNode = &n;
      scene->AppendLabel(l);
      if (city) scene->OrderCityLabels(l);
      n.flags |= kNF_Labelled;
    }
  }
}

void CQTreeNode::CollectAreasLabels(CMapScene* scene) {
  CAraTileData* areas = GetAreas();
  if (!areas || !(m_status & kTS_LoadAreas) || !scene || !m_pJobMap) return;
  const int32 mapId = m_pJobMap ? int32(m_pJobMap->GetMapId()) : int32(TLabelItemBase::kNoMap);
  for (int32 type = CAraTileData::kAREA_NUM_TYPES - 1; type >= 0; --type) {
    if (type == 3 || !scene->GetLayerVisibility(CAraTileData::kAreasLayerGroup, type) ||
        !scene->IsAreaLabelAllowed(int32(m_level), type))
      continue;
    const int32 layer = TQ7AreaLabelLayer(type);
    for (uint32 i = 0; i < areas->GetCount(uint32(type)); ++i) {
      CSMPAraData* a = areas->GetArea(uint32(type), i);
      if ((a->m_flags & (kAF_Named | kAF_Labelled | kAF_Visible)) != (kAF_Named | kAF_Visible)) continue;
      TLabelArea* l = NewItem<TLabelArea>(m_pArena, layer, type, mapId);
      if (!l) continue;
      wchar* name = nullptr;
      if (a->GetName(&m_pJobMap->GetMapDB(), m_pArena ? m_pArena->arena : nullptr, name)) l->m_pText = name;
      l->m_nTileLeft = m_rect.left;  // the tile's west and north edges
      l->m_nTileTop = m_rect.bottom;
      l->m_pArea = a;
      scene->AppendLabel(l);
      a->m_flags |= kAF_Labelled;
    }
  }
}
