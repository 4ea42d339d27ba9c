// The label manager: the one object that decides which map labels appear in
// a frame and in which order, owns the label items, the collision mask, the
// duplicate-name index, the icon atlases and the label texture caches, and
// brackets the render state around icon drawing. Each frame it drops the
// kept labels whose source went, gathers new ones (one job per visible tile
// on the platform's workers) and sorts them by the layer table.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/Managers/Labeller.h"
#include "Engine/Managers/MapScene.h"
#include "Platform/Imaging/TextureAtlas.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/lru_data_cache.h"
#include "Platform/stl/vector.h"
#include "Platform/stl_bind.h"

class CRendererStandin;
class CRoadLabeller;
class CSceneMgr;
class tq7PThreadsPool;
class CLabelMgr;
struct TEngineViewState;
struct TMapViewState;

// One row of the label layer table.
struct TLabelLayerInfo {
  const char* m_pszCode;
  uint8 m_nCode;
  uint8 m_nGroup;
  int8 m_nStyle;
  int8 m_nPriority;
  uint8 m_nKind;
};
enum : int32 { kLabelLayerCount = 110 };
extern const TLabelLayerInfo kLabelLayerInfo[kLabelLayerCount];
// The row of a layer code; row 0 ("NULL") for codes outside the table.
const TLabelLayerInfo& TQ7LabelLayer(int32 layer);

// The drawing order: true when a is drawn before b.
bool LabelDrawsBefore(const TLabelItemBase* a, const TLabelItemBase* b);
// Heap sort of n label pointers by LabelDrawsBefore; only swaps within the
// range, so an ordering that is not strict in every case stays safe.
void TQ7SortLabelItems(TLabelItemBase** items, uint32 n);

// What the collection asks of the scene around it: the map service's label
// suspension, the engine's map drawing, the map controller's label switch,
// the world view, the loaded maps with their label flags (0x2 area names,
// 0x4 roads, 0x8 cities, 0x20 logos), the tile jobs of the visible tiles,
// the view the removal rules read and the other label sources.
class ILabelSource {
 public:
  virtual ~ILabelSource() {}
  virtual bool AreLabelsSuspended() = 0;
  virtual bool IsMapDrawingOn() = 0;
  virtual bool AreMapLabelsOn() = 0;
  virtual bool IsWorldView() = 0;
  virtual bool HasMapManager() = 0;
  // False when the map is not loaded.
  virtual bool GetMapLabelFlags(int32 mapId, uint32& flags) = 0;
  // One job per visible tile, each bound to its tile (the pool's key).
  virtual void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) = 0;
  virtual TLabelView GetLabelView() = 0;
  // Country, waypoint, extension, world-map and overlay labels (each adds
  // through CLabelMgr::AddLabel).
  virtual void CollectCountryLabels(CLabelMgr&) {}
  virtual void CollectWaypointLabels(CLabelMgr&) {}
  virtual void CollectExtensionLabels(CLabelMgr&) {}
  virtual void CollectWorldLabels(CLabelMgr&) {}
  virtual void CollectOverlayLabels(CLabelMgr&) {}
  // Country labels: enabled at the current style level and visible.
  virtual bool IsCountryLabelVisible(const TLabelItemBase&) { return true; }
  // World-map labels: the square of the label is loaded and still marks it.
  virtual bool IsWorldLabelCollected(const TLabelItemBase&) { return false; }
  virtual void SetWorldLabelCollected(TLabelItemBase&, bool) {}
  virtual bool IsAboveLowAltitude() { return true; }
  // Waypoint labels: the route drawing data still shows the waypoint; its
  // retained-from-previous-frame mark.
  virtual bool IsWaypointShown(uint16) { return false; }
  virtual void SetWaypointMark(uint16, bool) {}
  // Settlements: city labels shown at the current style level, the level.
  virtual bool ShowsCityLabels() { return true; }
  virtual int32 GetStyleLevel() { return 0; }
};

// The label part of a map service's view record.
struct TLabelViewState {
  int32 maskWidth = 0, maskHeight = 0;
  uint8 maskDirty = 0;
  int32 nNoLabelsRect = 0;
  recti screenRect;
  float altitude = 0;
  tq7std::vector<TLabelItemBase*> labels;
  tq7std::vector<tq7std::vector<uint32>*> records;
  tq7std::vector<std::pair<const void*, uint32>> poiValues;
  TLabelNameIndex names;
};

namespace tq7Api {
struct TRect;
}
class CMapController;

class CLabelMgr : public IOpenGLStatus, public ILabelSink, public tq7Alloc {
 public:
  static constexpr const char* kLogPath = "Engine/Managers/LabelMgr";
  struct TextureCacheDataA {
    rectf rc;
  };
  struct TextureCacheData {
    int32 id = -1;
  };
  typedef tq7std_ex::data_cache<TextureCacheDataA, 1, int64> TIconUvCache;
  typedef tq7std_ex::data_cache<TextureCacheData, 1, int32> TIconTextureCache;
  enum : uint32 { kStateTexture = 32, kStateBlend = 256 };
  enum : int32 { kReservedLabels = 500 };

  // ppRenderer: the engine's renderer pointer (may be null, or point to null).
  explicit CLabelMgr(CRendererStandin** ppRenderer);
  ~CLabelMgr() override;
  CLabelMgr(const CLabelMgr&) = delete;
  CLabelMgr& operator=(const CLabelMgr&) = delete;

  // Creates both icon atlases (replacing old ones); false when one cannot be made.
  bool Init();
  void ClearIconCaches();
  void OnContextReset() override;
  CRoadLabeller* GetLineLabeller();

  // Icons: packs the icon into the batch's atlas (0 or 1) and brackets the
  // render state; the atlas texture id, or -1 when it cannot be packed.
  int32 DrawIcon(uint32 iconId, rectf& outRect, int32 width, int32 height, int32 batch, int32 variant);
  void EndIconDrawing();
  void FlushIconBatch(int32 batch);
  void BeginIconBatch();
  // A text batch interrupts the icon batch: it is ended (flushed) and begun
  // again afterwards; counted for the drawing checks.
  void EndIconBatch();
  uint32 GetIconBatchBegins() const { return m_nIconBatchBegins; }
  uint32 GetIconBatchEnds() const { return m_nIconBatchEnds; }

  // World units of a pixel count for the world labels: the table for 0 to
  // 511 pixels, the factor beyond; world points are counted from the origin.
  float PixelToWorld(int32 p) const { return p >= 0 && p < 512 ? m_pixelTable[p] : float(p) * m_pixelFactor; }
  void SetPixelScale(float factor) {
    m_pixelFactor = factor;
    for (int32 i = 0; i < 512; ++i) m_pixelTable[i] = float(i) * factor;
  }
  const float* GetWorldOrigin() const { return m_worldOrigin; }

  // The label pass (the kinds it draws come later): resets its per-pass state.
  void DrawLabels(bool roadNumbers, bool areaNames);
  void DrawOverlayMarkers() {}
  void SetScreenRect(const recti& view) { m_viewRect = view; }
  // Where a point-of-interest plate hangs from its point (percent across and
  // down), the plate and icon sizes.
  void SetPoiMetrics(float anchorX, float anchorY, int32 plateW, int32 plateH, int32 iconW, int32 iconH);

  // The label list.
  void CollectLabels();
  void UpdateKeptLabels();
  void SortLabels();
  void ClearLabels(bool bAlsoRelease = false);
  void RemoveWorldLabels();
  void SetLabelCollectedMark(TLabelItemBase* label, bool bOn, bool bAlsoRelease);
  void SaveLabelState(TLabelViewState& state, bool bGeometryOnly);
  void RestoreLabelState(TLabelViewState& state);
  void RemarkLabels();
  void ClearNameIndex() { m_placedTexts.Clear(); }
  // Appends a collected label (tile jobs: from the pool's workers, under the
  // scene lock). The manager owns it from then on; when the list cannot grow
  // the label is deleted.
  void AddLabel(TLabelItemBase* label) override;
  // The rectangles of the view that take no labels (replaced by each call;
  // 0 frees them). False, with none in force, when they cannot be kept.
  bool SetNoLabelsRectangles(const tq7Api::TRect* rects, int32 count);
  const recti* GetNoLabelsRectangles(int32& count) const {
    count = m_nNoLabelsRect;
    return m_pNoLabelsRect;
  }
  // Country labels: 1 when the anchor shows (in the view, and above the
  // altitude thresholds or not beyond the horizon), else 0.
  static int32 IsLabelAnchorVisible(const vec2i& pos, CMapController* controller, bool worldView);

  // Where the collection looks for its sources (the scene's when not set).
  void SetLabelSource(ILabelSource* source) { m_pSource = source; }
  // The pool the tile jobs run on (the platform's when not set).
  void SetThreadsPool(tq7PThreadsPool* pool) { m_pPool = pool; }

  const tq7std::vector<TLabelItemBase*>& GetLabels() const { return m_labels; }
  int32 GetDpi() const { return m_dpi; }
  float GetAltitude() const { return m_altitude; }
  int32 GetScreenMargin() const { return m_screenMargin; }
  bool AreCitiesKept() const { return m_bCitiesKept != 0; }
  TLabelMask& GetMask() { return m_occupancy; }
  TLabelNameIndex& GetNameIndex() { return m_placedTexts; }
  tq7std::vector<tq7std::vector<uint32>*>& GetRecordList() { return m_recordList; }
  tq7std::vector<std::pair<const void*, uint32>>& GetPoiValues() { return m_poiValues; }
  CTextureAtlas* GetIconAtlas(int32 batch) const { return batch == 1 ? m_pIconAtlasRGBA : m_pIconAtlas; }
  TIconUvCache& GetIconUvCache() { return m_iconUvCache; }
  TIconUvCache& GetIconUvCacheRGBA() { return m_iconUvCacheRGBA; }
  TIconUvCache& GetImageIconUvCache() { return m_imageIconUvCache; }
  TIconTextureCache& GetIconTextureCache() { return m_iconTextureCache; }
  const recti& GetViewRect() const { return m_viewRect; }
  int32 GetPlateAnchorX() const { return m_plateAnchorX; }
  int32 GetPlateAnchorY() const { return m_plateAnchorY; }
  const vec2i& GetPlateSize() const { return m_plateSize; }
  const vec2i& GetIconSize() const { return m_iconSize; }
  int16 GetDrawOrder() const { return m_drawOrder; }

  // The view record the renderer is setting up (null outside that).
  TEngineViewState* m_pView = nullptr;
  float m_pixelTable[512] = {};
  float m_pixelFactor = 0;
  float m_worldOrigin[2] = {0, 0};

 private:
  uint32 m_nIconBatchBegins = 0, m_nIconBatchEnds = 0;
  CRendererStandin* Renderer() const { return m_ppRenderer ? *m_ppRenderer : nullptr; }
  ILabelSource* Source();
  void RunTileJobs();
  // Removes entry i by moving the last entry into its place.
  void RemoveAt(uint32 i);
  // Applies the kept-label rules; true when the label stays.
  bool KeepLabel(TLabelItemBase* label, const TLabelView& view);
  bool FinalKeep(TLabelItemBase* label, const TLabelView& view);
  void DropLabel(TLabelItemBase* label);
  // A map-bound label whose map is not loaded.
  bool IsOrphan(const TLabelItemBase* label);
  // Deletes the orphans; sets (bMark) or clears the marks of the others.
  void FilterLabels(bool bMark);
  void FreeRecords();

  CRendererStandin** m_ppRenderer;
  CRoadLabeller* m_pLineLabeller = nullptr;
  TLabelNameIndex m_placedTexts;
  int32 m_curLayer = 0;
  int32 m_curSubType = 0;
  TLabelMask m_occupancy;
  tq7std::vector<TLabelItemBase*> m_labels;
  int16 m_drawOrder = 0x7fff;
  recti m_screenRect;
  recti m_viewRect;
  int32 m_screenMargin = 20;
  CSceneMgr* m_pSceneMgr = nullptr;
  recti* m_pNoLabelsRect = nullptr;
  int32 m_nNoLabelsRect = 0;
  int32 m_nNoLabelsCap = 0;  // rectangles the array holds
  int32 m_dpi = 96;
  tq7std::vector<tq7std::vector<uint32>*> m_recordList;
  tq7std::vector<std::pair<const void*, uint32>> m_poiValues;
  float m_altitude;
  uint8 m_bCitiesKept = 0;
  TIconUvCache m_iconUvCache;
  CTextureAtlas* m_pIconAtlas = nullptr;
  TIconUvCache m_iconUvCacheRGBA;
  CTextureAtlas* m_pIconAtlasRGBA = nullptr;
  TIconUvCache m_imageIconUvCache;
  TIconTextureCache m_iconTextureCache;
  uint8 m_bTexturingEnabledHere = 0, m_bBlendingEnabledHere = 0;
  tq7std::vector<tq7std::procedure<void>> m_tileJobs;
  int64 m_frameTimeMs = 0;
  int32 m_plateAnchorX = 0, m_plateAnchorY = 0;
  vec2i m_plateSize, m_iconSize;
  ILabelSource* m_pSource = nullptr;
  ILabelSource* m_pSceneSource = nullptr;
  tq7PThreadsPool* m_pPool = nullptr;
  tq7PCriticalSection m_listLock;  // the list's lock without a scene manager
};
