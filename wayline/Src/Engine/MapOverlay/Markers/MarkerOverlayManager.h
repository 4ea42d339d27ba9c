// One marker overlay shown on the map: its quadtree of marker tiles, the
// queries that ask the overlay for the markers of each tile, the icons made
// from the answered markers and a cache of 48 tiles. Shared by every
// collection that shows the overlay (through the marker overlay registry).
#pragma once
#include <memory>

#include "Engine/MapOverlay/Markers/BitmapImpl.h"
#include "Engine/MapOverlay/OverlayIcon.h"
#include "Engine/MapOverlay/OverlayQuadtree.h"
#include "Engine/MapOverlay/OverlayTile.h"
#include "Engine/MapOverlay/QuadtreeDefinition.h"
#include "MarkerOverlayApi.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"
#include "ProgressListener.h"

class CMarkerOverlayManager;
class CMarkerOverlayInfo;
typedef std::shared_ptr<CMarkerOverlayManager> CMarkerOverlayManagerPtr;

// The screen boxes of one manager's icons: records in blocks, handed out
// from a free list and given back when an icon goes.
class TIconBoxPool {
 public:
  typedef IOverlayIcon::TScreenBox TBox;
  enum : uint32 { kGrowStep = 128 };
  TIconBoxPool() = default;
  ~TIconBoxPool();
  TIconBoxPool(const TIconBoxPool&) = delete;
  TIconBoxPool& operator=(const TIconBoxPool&) = delete;
  // Adds a block of count records; false without memory.
  bool Grow(uint32 count);
  // A cleared record (the pool grows by kGrowStep when none is free); null
  // without memory.
  TBox* Take();
  void Give(TBox* box);
  uint32 GetFreeCount() const { return m_Free.size(); }
  uint32 GetCapacity() const { return m_Capacity; }

 private:
  tq7std::vector<TBox*> m_Blocks;
  tq7std::vector<TBox*> m_Free;
  uint32 m_Capacity = 0;
};

// A tile of marker icons with the time its markers expire.
class COverlayMarkerTile : public COverlayQuadtreeTile {
 public:
  COverlayMarkerTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level)
      : COverlayQuadtreeTile(definition, x, y, level) {}
  tq7PTime m_ExpirationTime;
};

class CMarkerOverlayManager : public IQuadtreeCustomization, public tq7Api::IMarkerOverlayListener {
 public:
  using IQuadtreeCustomization::operator new;
  using IQuadtreeCustomization::operator delete;
  enum : uint32 {
    kCacheTiles = 48,
    kMaxMarkers = 0x7FFFFFFF,
    kPoiOverlayId = 40960,
    kLabelStyle = 103,
    kPoiLabelStyle = 104,
    kDeepestLevel = 15,
    kInitialIconBoxes = 10,
  };
  static const int64 kExpiryMicros = 600000000;  // 10 minutes

  typedef tq7ApiImpl::TSimpleTypeList<tq7Api::IMarker*> TMarkerList;

  // One pending query for the markers of one tile.
  class TReqTile : public tq7Api::IProgressListener, public tq7Alloc {
   public:
    TReqTile(CMarkerOverlayManager* manager, uint32 tileId, uint32 number)
        : m_pManager(manager), m_TileId(tileId), m_Number(number) {}
    // Releases every marker still held.
    ~TReqTile() override;
    TReqTile(const TReqTile&) = delete;
    TReqTile& operator=(const TReqTile&) = delete;
    void NotifyStart(bool) override {}
    void NotifyProgress(int) override {}
    void NotifyStatusChanged() override {}
    void NotifyComplete(int status, const tq7Api::IString* message) override;

    CMarkerOverlayManager* m_pManager;
    uint32 m_TileId;
    uint32 m_Number;
    TMarkerList m_Markers;
    tq7PTime m_Expiration;
    bool m_Started = false;
  };
  typedef tq7std::map<uint32, TReqTile*> TRequests;

  // A manager of overlay with its quadtree not yet made; null when it
  // cannot be made.
  static CMarkerOverlayManagerPtr Create(tq7Api::IMarkerOverlay* overlay);
  ~CMarkerOverlayManager() override;

  // Makes the quadtree (once): its definition from the overlay's levels,
  // the tile cache and the icon size. False (nothing kept) on failure.
  bool EnsureQuadtree();
  // Stops the manager: no further queries, started ones cancelled, the
  // quadtree and tiles released, the manager's hold on itself dropped.
  void Shutdown();
  // Takes the quadtree out of the scene when the map service detaching is
  // the current one, and drops the overlay labels.
  void DetachFromScene(bool currentService);
  void CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context);
  // The overlay's id, 0 without an overlay.
  uint32 GetOverlayId() const;

  // The level of a camera altitude: 0 from 2129920 up, one more for every
  // halving, at most cap.
  static uint32 AltitudeLevel(float altitude, uint32 cap);

  // IQuadtreeCustomization
  bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                           const IQuadtreeCustomizationPtr& self) override;
  bool CollectTilesInArea(TOverlayTileVector& out, const TQuadtreeDefinitionPtr& definition,
                          const recti& area) override;
  bool LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* tile) override;
  void ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool discard) override;
  void ReleaseAllTiles() override;
  void UpdateTile(const COverlayQuadtreeTilePtr&) override {}
  COverlayQuadtreeTilePtr GetTile(const TQuadtreeDefinitionPtr& definition, int32 x, int32 y,
                                  uint32 level) override;
  void RequestMissingData() override;
  bool IsVisible() override;
  void BeginIconsPass() override;
  bool CanPickIcons() override { return true; }
  bool CanPickItems() override { return false; }
  bool IsGroupingEnabled() override { return m_GroupIcons; }
  uint32 GetPickRadius() override { return m_IconWidth; }
  bool AddPickedIcon(IOverlaySelection* selection, const IOverlayIconPtr& icon, bool primary) override;
  bool PickItems(IOverlaySelection*, const recti&) override { return true; }
  uint32 GetTimerInterval() override { return 0xFFFFFFFFu; }
  const uint32* GetLabelStyle() override;
  int32 GetHorizonType(bool second) override { return second ? 8 : 7; }

  // tq7Api::IMarkerOverlayListener
  void OnMarkersChanged() override { RefreshOverlay(); }

  // Own operations (the online managers override them).
  virtual void UpdateOverlayInfo(const CMarkerOverlayInfo& info) { (void)info; }
  // Asks the overlay for the markers of the request's tile: its status (0 started).
  virtual int RequestTile(TReqTile* request, tq7PTime* expiration);
  virtual int CancelRequest(TReqTile* request);
  virtual int RequestTilesForCountries(const tq7Api::IList<tq7Api::IString>* countries,
                                       tq7Api::IProgressListener* listener) {
    (void)countries, (void)listener;
    return -4;
  }
  virtual int RequestTilesForInstalledCountries(tq7Api::IProgressListener* listener) {
    (void)listener;
    return -4;
  }
  // An icon for marker (which it then holds); null without memory.
  virtual IOverlayIconPtr CreateMarkerIcon(tq7Api::IMarker* marker);
  virtual TQuadtreeDefinitionPtr CreateQuadtreeDefinition();
  virtual COverlayQuadtreeTilePtr CreateTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level);
  COverlayQuadtreeTilePtr GetTileById(uint32 id);
  // Empties the quadtree's lists and asks the scene for a redraw.
  virtual void RefreshOverlay();
  // The scene is online and the engine's online connection connected.
  virtual bool IsOnline();
  virtual bool CanRequestTile(uint32 tileId) {
    (void)tileId;
    return IsOnline();
  }

  // With grouping on, true for the first icon of group drawn in this icon
  // pass (one icon is drawn per group); always true without grouping.
  bool MarkGroupDrawn(uint32 group);
  // Draws marker's icon at the marker's icon size (else the overlay's) into
  // the manager's bitmap and copies it into image; false when the marker
  // has no icon or it cannot be drawn. With a size given, at that size.
  bool DrawMarkerImage(tq7Api::IMarker* marker, tq7POffscreen& image, uint32 width = 0, uint32 height = 0);
  TIconBoxPool& GetIconBoxPool() { return m_IconBoxPool; }
  tq7ApiImpl::CBitmapImpl& GetBitmap() { return m_Bitmap; }

  // A query's answer (called by the request).
  void OnTileMarkers(TReqTile* request, int status);

  tq7Api::IMarkerOverlay* GetOverlay() const { return m_pAPIMarker; }
  const COverlayQuadtreePtr& GetQuadtree() const { return m_Quadtree; }
  const TQuadtreeDefinitionPtr& GetDefinition() const { return m_QuadtreeDefinition; }
  const TRequests& GetRequests() const { return m_Requests; }
  TOverlayTilesCache& GetTilesCache() { return m_TilesCache; }
  uint32 GetIconWidth() const { return m_IconWidth; }
  uint32 GetIconHeight() const { return m_IconHeight; }
  bool IsStopping() const { return m_Stopping; }

  bool m_AcceptPartialReply = true;
  bool m_GroupIcons = false;

 protected:
  CMarkerOverlayManager();
  bool Init(tq7Api::IMarkerOverlay* overlay);
  void DropRequest(uint32 tileId);

  tq7Api::IMarkerOverlay* m_pAPIMarker = nullptr;
  CMarkerOverlayManagerPtr m_Self;
  TQuadtreeDefinitionPtr m_QuadtreeDefinition;
  COverlayQuadtreePtr m_Quadtree;
  TRequests m_Requests;
  TMarkerList* m_LoadingMarkers = nullptr;
  uint32 m_RequestCounter = 0;
  tq7ApiImpl::CBitmapImpl m_Bitmap;
  uint32 m_IconWidth = 0, m_IconHeight = 0;
  TIconBoxPool m_IconBoxPool;
  // The group numbers of the icons drawn in this icon pass (one icon a
  // group while grouping is on).
  tq7std::set<uint32> m_DrawnGroups;
  TOverlayTilesCache m_TilesCache;
  bool m_Stopping = false;
  uint32 m_LabelStyle[2] = {kLabelStyle, 0};
};

// The icon of one marker of a marker overlay: at the marker's place, with
// a screen box of its manager's pool and the image its marker's icon draws;
// it owns the marker and holds its manager.
// What the alarm checks write into a marker: the flags word (0x80 the
// nearest marker alarm, 0x100 the second nearest) and the alarm distance in
// metres (-1 when the marker is no alarm).
struct TMarkerData {
  uint32 flags = 0;
  int32 alarmDistance = -1;
};

class CMarkerOverlayIcon : public IOverlayIcon {
 public:
  enum : uint32 { kNoIcon = 6005, kIdIconSize = 32, kNameTextStyle = 6017 };
  CMarkerOverlayIcon(tq7Api::IMarker* marker, const CMarkerOverlayManagerPtr& manager);
  ~CMarkerOverlayIcon() override;
  CMarkerOverlayIcon(const CMarkerOverlayIcon&) = delete;
  CMarkerOverlayIcon& operator=(const CMarkerOverlayIcon&) = delete;

  // Degrees to map units, rounded half away from zero.
  static int32 ToMapUnits(double degrees);
  // The image's size for a marker icon of w x h at base size b: the longer
  // side b, the other in proportion, both even; 0 x 0 when w or h is 0.
  static void ImageSize(uint32 b, uint32 w, uint32 h, uint32& width, uint32& height);

  // A screen box from the manager's pool (taken again when it was given
  // back); false, hidden, when the pool has none.
  bool Prepare() override;
  void Hide() override;
  // A new pass: the box's rectangle goes; its group and priority stay.
  void BeginPass() override;
  // Every marker answers an alarm query.
  bool MatchesAlarm(IOverlayAlarmQuery&) override { return true; }
  tq7POffscreen* GetImage() override;
  // (The marker icon's id, or 6005 without one) | overlay id << 16.
  uint32 GetIconId() const override;
  bool IsImageReady() const override { return m_Ready; }
  bool PlaceInLabelManager(CLabelMgr& labels, TLabelItemBase* label, bool place) override;
  // Drawn by the label manager from its icon id (no picture of its own),
  // at a square size in pixels.
  virtual bool IsDrawnById() const { return false; }
  virtual int32 GetIdIconSize() const { return int32(kIdIconSize); }
  // The text style of the marker's name beside its icon: the fixed pair.
  virtual int32 GetNameTextStyle() const { return int32(kNameTextStyle); }
  tq7Api::IMarker* GetMarker() const { return m_Marker; }
  CMarkerOverlayManager* GetManager() const { return m_Manager.lock().get(); }
  CMarkerOverlayManagerPtr LockManager() const { return m_Manager.lock(); }
  // The marker's alarm record, which the alarm service writes.
  TMarkerData& GetAlarmData() { return m_AlarmData; }
  // The alarm marks of the record (nearest 0x80, second nearest 0x100).
  uint32 GetObjectFlags() const override { return m_AlarmData.flags & 0x180u; }

 protected:
  // The icon service's picture of iconId at width x height (through the
  // scene), made once; null when it has none.
  tq7POffscreen* SceneIconImage(uint32 iconId, int32 width, int32 height);

 private:
  tq7Api::IMarker* m_Marker;
  std::weak_ptr<CMarkerOverlayManager> m_Manager;
  TMarkerData m_AlarmData;
  tq7POffscreen m_Image;
  bool m_Drawn = false, m_Ready = false;
  int64 m_FadeOutStart = -1, m_FadeInStart = -1;
  uint8 m_WasShown = 0;
  uint8 m_TextPos = 0;  // where the name stood beside the icon (0: not shown)
};
