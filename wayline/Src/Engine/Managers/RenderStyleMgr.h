// The render style manager of a map view: line widths of the current and
// next camera zoom level with their blend weights, visibility per zoom
// level, label sizes and styles, POI colours and icon sizes.
#pragma once
#include <atomic>

#include "Engine/Managers/LayerHost.h"
#include "Platform/TQ7MemMgr.h"

class CRenderStyleMgr : public tq7Alloc {
 public:
  using tq7Alloc::operator new;
  using tq7Alloc::operator delete;

  enum ELayerGroup { eRoads = 0, eRoutes, eGps, eAreas, eCities, eSymbols, ePois };
  enum {
    eRoadsLayerAll = 12,
    eRoutesLayerAll = 7,
    eGpsLayerAll = 5,
    eAreasLayerAll = 18,
    eCitiesLayerAll = 5,
    eSymbolsLayerAll = 24,
    ePoisLayerAll = 5,
    eWaterPolyline = 10,
    eCountryBorder = 14,
    kPoiCategories = 88,
    kTopZoomLevel = 22,
  };
  enum ESelection { eFill = 0, eOutline = 1, eFillAndOutline = 2 };

  struct TRoadWidth {
    float fill;
    float outline;
  };
  struct TWidthStruct {
    TRoadWidth roads[eRoadsLayerAll];
    TRoadWidth routes[eRoutesLayerAll];
    float lines[5];
  };

  explicit CRenderStyleMgr(TLayerHost* host = nullptr);
  TLayerHost* Host() const { return m_pHost; }

  // The per-view update, from the map controller's view; true always.
  bool Update();
  void ComputeWidths(int32 level, TWidthStruct& out) const;
  void UpdateWeights();
  void GetZoomFactors(int32 level, int32 cap, float& growth, float& ratio) const;

  float GetLineWidthFrom(const TWidthStruct& widths, int32 group, int32 layer, ESelection selection) const;
  float GetLineWidth(int32 group, int32 layer, ESelection selection) const;
  float GetBlendedLineWidth(int32 group, int32 layer, ESelection selection) const;
  bool GetVisibility(int32 group, int32 layer, int32 detail) const;
  float GetSymbolTextSize(int32 layer) const;
  float GetCityTextSize(int32 layer) const;
  float GetPoiTextSize(int32 layer) const;
  float GetAreaTextSize(int32 layer) const;
  uint8 GetSymbolFontStyle(int32 layer) const;
  uint8 GetCityFontStyle(int32 layer) const;
  uint8 GetPoiFontStyle(int32 layer) const;
  uint8 GetAreaFontStyle(int32 layer) const;
  void SetAreaVisible(int32 group, int32 layer, bool shown);
  uint32 GetPoiCategoryColor(int32 category, bool inverse) const;
  // The colours of a point's name for its text style (which 0: the text,
  // 1: its outline): a category's dark colour on its light one, the
  // markers' style 6017, else black on white. The label pass swaps them
  // itself on light-halo views.
  uint32 GetTextStyleColor(int32 style, int32 which) const;
  int32 GetPoiIconSize(int32 layer) const;
  float GetPerspectiveSize(float row, int32 size, int32 cap) const;
  bool IsPoiIconLargeEnough(float row, int32 layer, bool lower) const;
  int32 GetLevelStep() const { return m_nLevelStep; }
  bool IsZoomValueBelow71() const { return m_nLevelStep < 71; }
  bool IsZoomValueBelow76() const { return m_nLevelStep < 76; }
  bool IsZoomValueBelow104() const { return m_bEnlarged || m_nLevelStep < 104; }
  bool IsZoomStepAbove5() const { return m_nZoomLevel > 5; }
  bool IsZoomStepAbove8() const { return m_nZoomLevel > 8; }
  bool IsAreaLabelAllowed(int32 rank, int32 kind) const;
  bool AreHouseNumbersShown() const;
  bool SetNavigationView(bool on);
  bool IsNavigationView() const { return m_bEnlarged; }
  // A switch of the navigation view dropped the widths and sizes; they come
  // back with the next update, whether the view moved or not.
  bool IsUpdateDue() const { return m_bUpdateDue; }

  int32 GetZoomLevel() const { return m_nZoomLevel; }
  int32 GetNextZoomLevel() const { return m_nNextZoomLevel; }
  float GetWeight() const { return m_fWeight; }
  float GetNextWeight() const { return m_fNextWeight; }
  float GetSymbolScale() const { return m_fSymbolScale; }
  float GetPoiMinSize() const { return m_fPoiMinSize; }
  const TWidthStruct& Widths() const { return m_sets[m_live.load(std::memory_order_acquire)].current; }
  const TWidthStruct& NextWidths() const { return m_sets[m_live.load(std::memory_order_acquire)].next; }

 private:
  // The fill, the outline or both of a width; another selection is logged and gives 0.
  static float GetWidthSelection(const TRoadWidth& w, ESelection s);
  struct TWidthPair {
    TWidthStruct current;
    TWidthStruct next;
  };
  float A(int32 level) const { return m_pHost ? m_pHost->ZoomAltitude(level) : 0.0f; }
  float LabelFactor() const { return m_nLabelSize == 2 ? 1.0f : m_nLabelSize == 0 ? 0.8f : 0.9f; }
  float NavFactor() const { return m_bEnlarged ? 1.4f : 1.0f; }
  bool InRange(int32 layer, int32 count, const char* text) const;

  TLayerHost* m_pHost;
  int32 m_nZoomLevel = -1;
  int32 m_nNextZoomLevel = -1;
  int32 m_nLevelStep = 0;
  float m_fAltitude = 0.0f;
  float m_fPixelsPerMm = 0.0f;
  // Two current/next width pairs: the update fills the one not in use and
  // then switches. Each pair has a sequence count, odd while it is being
  // filled; a reader on another thread retries when the count moved during
  // its read, so it always answers from one whole pair.
  template <typename Read>
  float ReadWidths(Read read) const;
  TWidthPair m_sets[2] = {};
  std::atomic<uint32> m_seq[2] = {{0}, {0}};
  std::atomic<int> m_live{0};
  uint8 m_bAreaVisible[eAreasLayerAll];
  uint32 m_aPoiColors[kPoiCategories][2];
  float m_fPoiMinSize = 0, m_fPoiMaxSize = 0, m_fPoiMinSizeLow = 0, m_fPoiMinSizeHigh = 0;
  bool m_bLayerState = false;
  int32 m_nLabelSize = 0;
  float m_fSymbolScale = 1.0f;
  float m_fWeight = 1.0f;
  float m_fNextWeight = 0.0f;
  bool m_bEnlarged = false;
  bool m_bUpdateDue = false;
};
