// The layer manager of one map view: working copies of the 72 layers, their
// visibility by altitude and view state, day/night colours with transition
// and colour-scheme fade, per-zoom-step line widths, map-type look-ups and
// the public zoom-limit interface with the visibilities file.
#pragma once
#include <MapLayersApi.h>

#include <string>

#include "Engine/Managers/ColorScheme.h"
#include "Engine/Managers/Layer.h"
#include "Engine/Managers/LayerHost.h"

// Keeps two parallel arrays of 72 layers, m_current and m_fade, and reaches both through m_groups,
// whose pointers lead from a group and an index within it to an entry of m_current. The still,
// moving and zooming limits of the public interface all run through GetLimit and SetLimit, told
// apart by a number. Line widths have buffers of their own for roads, routes and areas, with one
// entry per zoom step.
class CLayerMgr : public tq7Api::IMapLayers, public tq7Alloc {
 public:
  using tq7Alloc::operator new;
  using tq7Alloc::operator delete;

  // The values are used directly as the first index of m_groups, and the default tables number
  // their groups the same way. Changing the order would attach layers to the wrong tables.
  enum ELayerGroup { eRoads = 0, eRoutes, eGps, eAreas, eCities, eSymbols, ePois, eGroupCount };
  // The group sizes add up to eLayerCount: 12 + 5 + 5 + 18 + 5 + 19 + 8 = 72. The same sizes stand
  // in kLayersInGroup in LayerProperty.cpp, so both places have to change together.
  enum {
    eRoadsLayerAll = 12,
    eRoutesLayerAll = 5,
    eGpsLayerAll = 5,
    eAreasLayerAll = 18,
    eCitiesLayerAll = 5,
    eSymbolsLayerAll = 19,
    ePoisLayerAll = 8,
    eLayerCount = 72,
  };
  // These are positions inside one group, which is why values repeat: 0 is eMotorWay among the
  // roads and eRoute among the routes. A value means nothing without its group.
  enum { eMotorWay = 0, eTunnel = 11, eRoute = 0, eTurnArrow = 1, eRouteRoadBlock = 4 };
  enum { eLand = 0, eWaterPolyline = 10, eCountryBorder = 14, eUrbanConglomeration = 0, eExitName = 0 };
  enum { eVeryImportantPoi = 0 };
  enum { kPoiStoreId = 0x6000000 };
  enum { kNoItem = -11, kBadGroup = -4, kFileExists = -5, kFileFailed = -6 };

  struct TWidthEntry {
    float width;
    float second;
    int32 level;
  };

  explicit CLayerMgr(TLayerHost* host);
  ~CLayerMgr() override;

  bool Init(bool first);
  bool IsInitialised() const { return m_bInitilized; }

  // Visibility.
  bool UpdateVisibility(const float& altitude, const bool force);
  bool GetLayerVisibility(const ELayerGroup& group, const uint32 layer, const uint32 modifier) const;
  bool IsVisibleAtCurrentLevel(const ELayerGroup& group, uint32 layer) const;
  bool IsVisible(uint32 group, uint32 layer) const;

  // Properties.
  bool GetLayerIntegerProperty(int32& out, ELayerGroup group, uint32 layer, CLayer::EProperty kind) const;
  bool GetLayerFloatProperty(float& out, ELayerGroup group, uint32 layer, CLayer::EProperty kind) const;
  bool GetLayerFontItemProperty(tq7Api::TFont& out, ELayerGroup group, uint32 layer, CLayer::EProperty kind) const;
  bool GetLayerColor(ELayerGroup group, uint32 layer, bool defaultValue, uint32& colour, CLayer::EProperty kind) const;
  bool SetLayerColor(ELayerGroup group, uint32 layer, bool defaultValue, uint32 colour, CLayer::EProperty kind);
  bool IsNightColors() const;
  // The group and index of a label layer code's label style (false: the
  // code has none).
  bool GetLabelStyleIndex(int32 code, int32& group, int32& index) const;

  // Colours and the scheme fade.
  bool GetBlendedLayerColor(const CLayer& current, const CLayer& fade, bool defaultValue, uint32& colour,
                            CLayer::EProperty kind, bool smooth) const;
  bool GetDayNightLayerColor(const CLayer& layer, bool defaultValue, uint32& colour, CLayer::EProperty kind,
                             bool smooth) const;
  void BeginColorSchemeFade();

  // Widths.
  void UpdateLineWidthZoomStep(const float& altitude);
  void UpdateWidthsWorkingBuffers(ELayerGroup group, int32 layer, int32 step);
  void UpdateAllWidthsWorkingBuffers();
  float GetLineWidth(ELayerGroup group, int32 layer, bool main) const;
  float GetScaledLineWidth(const ELayerGroup& group, uint32 layer, bool main) const;
  int32 GetLineWidthZoomStep() const { return m_nLineWidthZoomStep; }

  // Type mappings.
  bool GetLayerFromMapNode(const uint32 nodeType, ELayerGroup& group, uint32& layer, uint32 variant) const;
  bool GetLayerFromElementType(const int32& type, ELayerGroup& group, uint32& layer) const;
  bool GetRoadLabelLayer(uint32 roadLayer, uint32& labelLayer) const;
  bool IsMapPoiCategoryShown(uint32 poiType) const;
  bool IsMapPoiStoreShown() const;

  // tq7Api::IMapLayers
  int32 GetZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 0, false); }
  // The third argument picks the limit: 0 for standing still, 1 for moving, 2 for zooming. The
  // last argument of GetLimit asks for the built-in default instead of the present value.
  int32 GetDefaultZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 0, true); }
  int32 SetZoomLimit(int32 group, int32 item, int32 level) override { return SetLimit(group, item, 0, level); }
  int32 GetZoomingZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 2, false); }
  int32 GetDefaultZoomingZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 2, true); }
  int32 SetZoomingZoomLimit(int32 group, int32 item, int32 level) override { return SetLimit(group, item, 2, level); }
  int32 GetMovingZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 1, false); }
  int32 GetDefaultMovingZoomLimit(int32 group, int32 item) override { return GetLimit(group, item, 1, true); }
  int32 SetMovingZoomLimit(int32 group, int32 item, int32 level) override { return SetLimit(group, item, 1, level); }
  int32 LoadVisibilities(const tq7Api::IString& path) override;
  int32 SaveVisibilities(const tq7Api::IString& path, bool overwrite) override;

  // Layers.
  CLayer& Current(uint32 group, uint32 index) { return *m_groups[group][index]; }
  // There is no range check here. The index must be below the size of the group, because the slots
  // of m_groups start as null and are dereferenced at once.
  const CLayer& Current(uint32 group, uint32 index) const { return *m_groups[group][index]; }
  // Subtracting m_current turns the layer's pointer into its position from 0 to 71, and the same
  // position in m_fade is its counterpart. This works only while every pointer in m_groups leads
  // into m_current.
  CLayer& Fade(uint32 group, uint32 index) { return m_fade[m_groups[group][index] - m_current]; }
  CLayer* const* GroupLayers(uint32 group) const { return m_groups[group]; }
  CLayer* Layers() { return m_current; }
  CColorScheme& GetColorScheme() { return m_colorScheme; }
  TLayerHost* Host() const { return m_pHost; }
  // Any value of which other than 0 selects the second size, so the index cannot leave the array.
  float GetPoiSize(int32 which) const { return m_poiSize[which ? 1 : 0]; }

  // The visibilities file, default place: "<resource base>Data/Res/LayersVisibilities.dat".
  static std::u16string DefaultVisibilitiesPath(const TLayerHost& host, bool forWriting);

 private:
  int32 FindLayer(int32 group, int32 item, uint32& index) const;
  int32 GetLimit(int32 group, int32 item, int32 which, bool defaults);
  int32 SetLimit(int32 group, int32 item, int32 which, int32 level);
  int32 PickLimit(const CLayer& layer) const;
  bool CheckGroup(uint32 group, uint32 layer) const;
  // Tests only for the two excluded groups. A number outside ELayerGroup also gives true, so this
  // cannot stand in for a range check.
  bool Smooth(uint32 group) const { return group != eCities && group != eSymbols; }

  bool m_bInitilized = false;
  TWidthEntry m_roadWidths[eRoadsLayerAll][KNumZoomLevels] = {};
  TWidthEntry m_routeWidths[eRoutesLayerAll][KNumZoomLevels] = {};
  // Five rows against 18 area layers, so a layer index is not a row number here. In the default
  // tables the area layers with widths are 10 to 14.
  TWidthEntry m_areaWidths[5][KNumZoomLevels] = {};
  // Starts at -1, which is no valid step: valid ones run from 0 to KNumZoomLevels - 1. Check for
  // it before using the value as an index.
  int32 m_nLineWidthZoomStep = -1;
  CLayer m_current[eLayerCount];
  // Must stay as long as m_current and in the same order, since Fade() carries a position over
  // from one array to the other.
  CLayer m_fade[eLayerCount];
  // Borrowed pointers into m_current, not separate objects, so they must not be deleted. Groups
  // smaller than kMaxLayersInGroup leave their last slots null.
  CLayer* m_groups[eGroupCount][kMaxLayersInGroup] = {};
  CColorScheme m_colorScheme;
  TLayerHost* m_pHost;
  float m_poiSize[2] = {0, 0};
};

// The layer visibilities file: one line per layer, "CODE: still, moving, zooming".
bool ReadVisibilitiesFile(CLayerMgr& manager, const wchar* path);
bool WriteVisibilitiesFile(CLayerMgr& manager, const wchar* path);
// Parses one group's lines from text at position (updated).
bool ParseVisibilityGroup(CLayer* const* layers, uint32 count, const char* text, uint32 length, uint32& position);
bool ReadVisibilitiesText(CLayerMgr& manager, const char* text, uint32 length);
