// A marker overlay whose markers come from the online overlay service: made
// from the overlay's entry of the service's overlay list, it is its own
// public overlay object, keeps the overlay's init data (icons and texts) in
// the "overlay.<id>.info" cache file of the online data folder and names the
// overlay's other cache files. Tiles are read from their cache files by a
// job of the thread pool, or fetched from the service into a part file that
// then replaces the cache file; stale tiles are fetched again on a 100 ms
// refresh timer.
#pragma once
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayStorage.h"
#include "Engine/Utils/OverlayTileLoader.h"
#include "Engine/Utils/OverlayTransfers.h"
#include "Platform/Timers.h"
#include "Platform/stl/tree.h"
#include "ProgressListener.h"

class COnlineMarkerOverlayManager : public CMarkerOverlayManager,
                                    public tq7Api::IMarkerOverlay,
                                    public tq7Api::IProgressListener {
 public:
  using CMarkerOverlayManager::operator new;
  using CMarkerOverlayManager::operator delete;
  enum : uint32 { kTimerIntervalMs = 30000, kRefreshIntervalMs = 100 };
  // What a cache read's completion recognises its request by.
  struct TTileRequestInfoParam {
    uint32 tileId;
    uint32 requestNumber;
  };
  typedef tq7std::map<uint32, std::pair<uint32, TReqTile*>> TPendingTiles;

  // The manager of a listed overlay; null when it cannot be made.
  static CMarkerOverlayManagerPtr Create(const OverlaysOffboard::OverlayInfo& info);
  ~COnlineMarkerOverlayManager() override;

  // The overlay's cache files in the online data folder; empty when the
  // path cannot be made.
  static TSharedPath GetInfoPath(uint32 overlayId);
  static TSharedPath GetInfoPartPath(uint32 overlayId);
  static TSharedPath GetTilePath(uint32 overlayId, uint32 tileId);
  static TSharedPath GetTilePartPath(uint32 overlayId, uint32 tileId);
  static TSharedPath GetRequestTilePartPath(uint32 overlayId, uint32 requestNumber);

  // The init data is loaded (from the cache file when needed); false while
  // it is not, a download then being asked for.
  bool EnsureOverlayInit();
  bool IsInitLoaded() const { return m_InitLoaded; }
  bool IsInitRequestPending() const { return m_InitRequestPending; }
  const std::shared_ptr<OverlayInit>& GetOverlayInit() const { return m_OverlayInit; }
  CMarkerOverlayInfo& GetInfoObject() { return m_Info; }

  const TPendingTiles& GetPendingTiles() const { return m_PendingTiles; }
  const tq7std::set<uint32>& GetTilesToRefresh() const { return m_TilesToRefresh; }
  bool IsRefreshTimerActive() { return m_Timer.IsActive(); }
  uint32 GetRefreshInterval() const { return m_Timer.GetInterval(); }

  // IQuadtreeCustomization
  uint32 GetTimerInterval() override { return kTimerIntervalMs; }
  void Reset() override;
  // A loaded tile whose markers expired is queued for the refresh timer.
  void UpdateTile(const COverlayQuadtreeTilePtr& tile) override;

  // CMarkerOverlayManager
  void UpdateOverlayInfo(const CMarkerOverlayInfo& info) override;
  // -28 while the init data is not loaded (or the tile cannot be served
  // now), -5 for a tile already being served.
  int RequestTile(TReqTile* request, tq7PTime* expiration) override;
  // 1 a cache read was cancelled, 0 a download, -11 no such request.
  int CancelRequest(TReqTile* request) override;
  // The refresh timer's tick: the queued stale tiles are fetched.
  void OnTimer();
  // Fetches the tiles of the countries (three-letter codes; others are
  // skipped): 0 started, -11 no country, -28 not possible now.
  int RequestTilesForCountries(const tq7Api::IList<tq7Api::IString>* countries,
                               tq7Api::IProgressListener* listener) override;
  // The same for the countries of every installed map, in the list's order.
  int RequestTilesForInstalledCountries(tq7Api::IProgressListener* listener) override;
  int RequestCountryTiles(const tq7std::vector<uint32>& codes, tq7Api::IProgressListener* listener);
  int32 GetActiveCountryRequests() const { return m_ActiveIsoRequests; }
  const std::shared_ptr<OverlayUpdateInfoStorage>& GetUpdateInfo() const { return m_UpdateInfo; }

  // tq7Api::IMarkerOverlay: the markers are served tile by tile by the
  // manager itself, never through a query.
  tq7Api::IMarkerOverlayInfo* GetInfo() override { return &m_Info; }
  tq7Api::IMarkerOverlayListener* SetListener(tq7Api::IMarkerOverlayListener* listener) override;
  int GetMarkers(tq7Api::IList<tq7Api::IMarker*>& markers, int32_t maxCount, double west, double east, double south,
                 double north, tq7Api::IProgressListener* listener) override;
  int CancelGetMarkers(tq7Api::IProgressListener* listener) override;
  void OnManagerDestroyed() override {}

  // tq7Api::IProgressListener: the end of an init download.
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int error, const tq7Api::IString* message) override;

 protected:
  explicit COnlineMarkerOverlayManager(const OverlaysOffboard::OverlayInfo& info);
  virtual void OnInitLoaded() { m_InitLoaded = true; }
  bool LoadOverlayInit();
  // Asks for init data of at least minimumVersion unless it is loaded or
  // being fetched.
  void RequestInit(uint32 minimumVersion);
  static void RunMissingData(CMarkerOverlayManagerPtr self);
  static void OnInitRequestDone(CMarkerOverlayManagerPtr self, int result, tq7Api::IProgressListener* listener);
  // The init data is loaded (else it is loaded or asked for): tiles can be
  // served.
  bool InitReadyForTiles();
  int StartTileLoad(TReqTile* request, tq7PTime* expiration);
  static void OnTileLoaded(CMarkerOverlayManagerPtr self, TTileRequestInfoParam param, TReqTile* request,
                           tq7PTime* expiration, OverlayTileLoader* loader);
  int RequestTileOnline(TReqTile* request, tq7PTime* expiration);
  int DownloadTile(TReqTile* request, tq7PTime* expiration);
  static void OnTileDownloaded(CMarkerOverlayManagerPtr self, int result, TTileRequestParameter parameter);
  void FinishTileRequest(int result, uint32 tileId, uint32 requestNumber, uint32 version, TReqTile* request);
  bool RemovePendingTile(uint32 tileId, uint32 requestNumber, TReqTile* request);
  void QueueRefresh(uint32 tileId);
  static void OnCountryTilesDone(CMarkerOverlayManagerPtr self, uint32 version, int result,
                                 tq7Api::IProgressListener* listener);

  tq7Api::IMarkerOverlayListener* m_Listener = nullptr;
  std::shared_ptr<OverlayInit> m_OverlayInit;
  CMarkerOverlayInfo m_Info;
  bool m_InitLoaded = false;
  bool m_InitRequestPending = false;
  TPendingTiles m_PendingTiles;
  tq7std::map<TReqTile*, OverlayTileLoader*> m_TileLoaders;
  tq7std::set<uint32> m_TilesToRefresh;
  std::shared_ptr<OverlayUpdateInfoStorage> m_UpdateInfo;
  tq7std::set<uint32> m_RequestedIsos;
  int32 m_ActiveIsoRequests = 0;
  tq7PEmulTimer m_Timer;
};
