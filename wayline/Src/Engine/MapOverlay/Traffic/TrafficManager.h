// The traffic layer of one open map: a quadtree of traffic tiles that
// coincide with the map's own tiles, attached to the scene's overlay
// quadtrees; the tile store of downloaded records; the traffic service's
// downloader; the texts of event codes; and the traffic and roadblocks route
// calculation reads. Made by the map when traffic is on, driven by a 100 ms
// timer.
#pragma once
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "Engine/MapOverlay/OverlayQuadtree.h"
#include "Engine/MapOverlay/OverlayTile.h"
#include "Engine/MapOverlay/QuadtreeDefinition.h"
#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"
#include "Engine/MapOverlay/Traffic/TrafficRoutingData.h"
#include "Engine/MapOverlay/Traffic/TrafficTileStore.h"
#include "Engine/MapOverlay/Traffic/TrafficTile.h"
#include "Engine/MapOverlay/Traffic/TrafficTileReader.h"
#include "Platform/Timers.h"
#include "Platform/stl/tree.h"
#include "SearchSys/inc/Routing/RoutingServices.h"

class CQTMapMgr;
class CQTreeNode;
class CSceneMgr;
class CUserRoadblocks;
class IOpenLR_ClientTraffic;

class CTrafficManager : public IQuadtreeCustomization,
                        private CTrafficDownloader::IListener,
                        private CTrafficTileStore::IHost,
                        public CTrafficRoutingData,
                        public ITrafficHelper,
                        public IUserRoadblocks {
 public:
  // The texts of event codes (TrafficTranslations.h, included below).
  class TTranslations;
  typedef TOverlayTilesCache TTilesCache;
  using IQuadtreeCustomization::operator new;
  using IQuadtreeCustomization::operator delete;
  enum : uint32 {
    kTimerMs = 100,
    kQuadtreeTimerMs = 30000,
    kCacheTiles = 256,
    kLabelStyle = 103,
  };
  // One tile whose record arrived: applied to the cached tile by the timer.
  struct TTileStatus {
    uint32 key;
    uint8 changed;
    tq7PTime expiry;
  };

  // An entry of the missing-tile set: the values of the record held (0
  // without one); an events value of kRequested once it went out.
  struct TMissingEntry {
    uint32 events;
    uint32 flows;
  };
  enum : uint32 {
    kRequested = 0xFFFFFFFFu,
    kWideRadius = 300000,
    kDefaultRoutingRadius = 40000,
    kRoutingRetryMs = 5000,
    kNoPosition = 0x7FFFFFFF,
  };
  typedef tq7std::map<uint32, TMissingEntry> TMissingTiles;
  // What the manager asks of the routes the scene's navigation service
  // keeps (without the service there is no route).
  class IRouteTraffic {
   public:
    virtual ~IRouteTraffic() {}
    // Whether a route is calculated (complete: and all of them are).
    virtual bool HasReadyRoute(bool complete) = 0;
    // The point routing traffic is taken around while guidance runs.
    virtual vec2i GetTrafficReferencePosition() = 0;
    // The detailed traffic tile keys crossed by the routes on the manager's map.
    virtual bool CollectRouteTrafficTiles(CTrafficManager* manager, tq7std::vector<uint32>& keys) = 0;
    virtual void OnTrafficTileChanged(CTrafficManager* manager, uint32 tileKey) = 0;
  };

  // Made for a map (its scene manager from the static data; scene may name
  // another); null when it cannot be initialised.
  static CTrafficManager* Create(CQTMapMgr* map, CSceneMgr* scene = nullptr);
  static void Destroy(CTrafficManager* manager);

  // The quadtree in (out of) the scene's overlay quadtrees.
  void AttachQuadtree();
  void DetachQuadtree();
  void ResetTiles();
  void ReloadOverviewTiles();
  // The shown tiles holding user-roadblock items are emptied (their items
  // and roadblocks are built again) and the scene redrawn; after the user's
  // roadblocks changed. The number of tiles cleared.
  uint32 ResetRoadblockTiles();
  // A view's traffic culling kept in its view record while another view is
  // current: saved with copy for a new view (the lists copied), else the
  // quadtree's lists and the record's slot exchanged; restoring exchanges
  // them back. With fewer than two map services nothing is kept. A slot
  // another manager filled is emptied first. False when a copy failed.
  bool SaveViewState(TOverlayCullingSlot& snapshot, bool copy);
  void RestoreViewState(TOverlayCullingSlot& snapshot);
  bool KeepsViewStates() const;

  const tq7PAString& GetTranslation(uint32 code);
  // The routing data emptied under the manager's lock.
  void ClearRoutingData();
  // The point a route request takes its traffic around (map units).
  void SetRoutingArea(const vec2i& reference);
  bool GetRoutingArea(vec2i& reference) const;
  // The routing data's traffic block around a point for an online route
  // request: its areas at the near and the far zoom, its bytes and version
  // text. False while no routing data has been downloaded (none is yet).
  bool GetRoutingTrafficBlock(const vec2i& reference, recti& nearArea, recti& farArea, const uint8*& data,
                              uint32& size, tq7PAString& version) const;
  // Traffic routing data asked around a point: along the calculated routes
  // while the last full download is recent (unless forced), else the full
  // download of the routing square, the wide roadblock square and the upper
  // routing level cells. False when nothing could be asked.
  bool DownloadRoutingData(const vec2i& position, bool force);
  // The detailed tile range (columns and rows, end exclusive, clipped to the
  // grid) of the square around point (wide: 300 km half side, else the
  // routing radius) and, when rect is given, the square in map units.
  void GetRoutingArea(recti& range, const vec2i& point, bool wide, recti* rect) const;
  // The request rectangle of a route around point: the detailed tile range
  // of the routing square.
  recti GetTrafficRect(const vec2i& point) const {
    recti range;
    GetRoutingArea(range, point, false, nullptr);
    return range;
  }
  // The three ranges of a routing area group around (x, y).
  void SetRoutingArea(int32 x, int32 y, bool group1);
  bool IsTileInRoutingArea(uint32 tileKey, bool detailed, bool group1);
  // The map's countries; false when there are none (the point is not used).
  bool GetCountries(const uint8*& bytes, uint32& count, const vec2i& point) const;
  // The details page of an event: the short form, and the full one with
  // units and day flag (that of a picked icon).
  void FormatDetailsURL(tq7PWString& out, uint32 eventId);
  void FormatFullDetailsURL(tq7PWString& out, uint32 eventId);
  // An item of the decode buffers (the polyline and the links) into list
  // (placement 1: at the back, else at the front); kind 0 flow, 1 event, 2
  // user roadblock. False for an unknown kind or without memory.
  bool CreateTrafficItem(TOverlayItemList& list, uint32 colour, uint8 roadClass, bool detailed, int32 kind,
                         bool reverse, int32 placement);
  // The decoded polyline made of the shapes of links (ids + linkBase in
  // the node's road table of roadClass), each along or against its
  // digitisation, joints and repeated points dropped. False when a link is
  // not in the table or the node has no roads.
  bool BuildLinkPolyline(CQTreeNode* node, const TTrafficDecodedLink* links, uint32 count, uint8 roadClass,
                         uint32 linkBase);
  // A stored record's section of tile key, read from the stream's position
  // (just after the section's count) to its end: the link base and count
  // records, made into items (flows at the front, events at the back) and
  // event icons. The detailed forms read nothing and answer true while the
  // map tile's roads are not loaded. False when a record cannot be read
  // whole or an item cannot be made.
  bool ParseDetailedEvents(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, TOverlayIconList& icons,
                           uint32 key);
  bool ParseOverviewEvents(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, TOverlayIconList& icons,
                           uint32 key);
  bool ParseDetailedFlows(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, uint32 key);
  bool ParseOverviewFlows(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, uint32 key);
  const tq7std::vector<vec2i>& GetDecodedPolyline() const { return m_decodedPolyline; }
  // One link's item: the decode buffers set to it, its polyline built from
  // the road network's shape of the link (a route's link id, which the
  // road table of the map tile does not know) and the item made.
  bool CreateLinkItem(TOverlayItemList& list, CQTreeNode* node, const TTrafficDecodedLink& link, uint8 roadClass,
                      uint32 colour, int32 kind, bool reverse, int32 placement);
  CQTMapMgr* GetMap() const { return m_pMap; }
  // The road network's answers about links (made with the manager).
  IOpenLR_ClientTraffic* GetMapDataClient() const { return m_pClient; }
  CSceneMgr* GetScene() const { return m_pScene; }
  CUserRoadblocks* GetUserRoadblocks() const { return m_pUserRoadblocks; }
  // A request list (ascending keys) whose entries' values can all be
  // written: one whose value differs too much from the entry before (or,
  // for the first, from 0) is sent with values 0, so that the server sends
  // it whole; whether any was changed.
  static bool FitRequestValues(CTrafficDownloader::TReqTilesLits& list);
  // The next timer tick of the map's manager downloads routing data.
  static void RequestRoutingDataNow(uint32 mapId);
  // The routes the manager asks about: the scene's navigation service's
  // (none without one).
  IRouteTraffic* GetRouteTraffic() const;
  // The traffic preferences of the scene's traffic feature (their defaults
  // while it has none): the routing radius (metres), the update interval,
  // the data validity (the age past its expiry that a record still
  // serves offline) and the position refresh interval (seconds).
  int32 GetRoutingRadius() const;
  uint32 GetUpdateInterval() const;
  uint32 GetDataValidity() const;
  uint32 GetPositionRefreshInterval() const;
  // A copy of the missing-tile set (under the lock).
  TMissingTiles GetMissingTiles();
  tq7PTime GetLastRoutingCheck();
  tq7PTime GetLastFullRoutingDownload();
  // Both routing time stamps set to now (the next routing check waits its
  // full interval).
  void StampRoutingTimes() { PostponeRouting(0); }
  // Asks the translations of the interface language (when missing).
  void OpenTranslations();
  // The user's roadblocks (the navigation service's, which hands them over
  // when it binds a route to the map) that route calculation avoids.
  void SetUserRoadblocks(CUserRoadblocks* roadblocks);

  bool IsActive() const { return m_active.load(); }
  uint32 GetMapId() const { return m_mapId; }
  uint32 GetMapFileNumber() const { return m_fileNumber; }
  const tq7std::vector<uint8>& GetCountries() const { return m_store.GetCountries(); }
  CTrafficTileStore& GetTileStore() { return m_store; }
  // The tile store of the map: opened (discard: its file made anew) with
  // the manager's header writer and checker; the cached tiles dropped so
  // that they are read again. False when it cannot be opened (the manager
  // then runs without one, its country list empty).
  bool OpenTileStore(bool discard);
  void SetStoreHeaderCallbacks();
  // The store header: magic, the downloader's URL, the creation time and the
  // countries; a header of other countries is invalid (the store starts
  // empty), a recent one gives its URL back to the downloader.
  bool WriteStoreHeader(tq7PStream& out) { return m_store.WriteStoreHeader(out); }
  bool CheckStoreHeader(tq7PStream& in) { return m_store.CheckStoreHeader(in); }
  // A record of the store (found false without store or record).
  bool ReadTileRecord(tq7PBinMem& out, uint32 key, bool& found, tq7PTime* expiry) {
    return m_store.ReadTileRecord(out, key, found, expiry);
  }
  // A new, empty traffic tile of the quadtree.
  COverlayQuadtreeTilePtr CreateTile(const TQuadtreeDefinition& definition, int32 x, int32 y, uint32 level);
  CTrafficDownloader& GetDownloader() { return m_downloader; }
  CTrafficDownloader::IListener* GetListener() { return this; }
  const COverlayQuadtreePtr& GetQuadtree() const { return m_quadtree; }
  const TQuadtreeDefinitionPtr& GetDefinition() const { return m_definition; }
  std::shared_ptr<TTranslations> GetTranslations() const { return m_translations; }
  tq7PCriticalSection& GetCriticalSection() { return m_lock; }
  tq7PEmulTimer& GetTimer() { return m_timer; }
  // The records that arrived and await the timer.
  uint32 GetPendingStatusCount();
  // The process-wide translations database (null when no manager holds it).
  static std::shared_ptr<TTranslations> GetSharedTranslations();

  // IQuadtreeCustomization.
  bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                           const IQuadtreeCustomizationPtr& self) override;
  bool LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* tile) override;
  void ReleaseTile(const COverlayQuadtreeTilePtr& tile, bool discard) override;
  void ReleaseAllTiles() override {}
  void UpdateTile(const COverlayQuadtreeTilePtr& tile) override;
  COverlayQuadtreeTilePtr GetTile(const TQuadtreeDefinitionPtr& definition, int32 x, int32 y,
                                  uint32 level) override;
  void RequestMissingData() override;
  bool IsVisible() override;
  void BeginIconsPass() override {}
  bool CanPickIcons() override { return true; }
  bool CanPickItems() override { return true; }
  bool IsGroupingEnabled() override { return false; }
  uint32 GetPickRadius() override;
  bool AddPickedIcon(IOverlaySelection* selection, const IOverlayIconPtr& icon, bool primary) override;
  bool PickItems(IOverlaySelection*, const recti&) override { return true; }
  uint32 GetTimerInterval() override { return kQuadtreeTimerMs; }
  const uint32* GetLabelStyle() override { return m_labelStyle; }
  int32 GetHorizonType(bool second) override { return second ? 6 : 5; }

  // ITrafficHelper and IUserRoadblocks (the routing worker's calls). Link
  // keys are link id * 2 + 1 along the digitisation, * 2 against it.
  int32 WaitForDownload(int32 timeoutMs) override;
  int32 GetSpeed(uint32 linkWord, uint32 tileId, bool along, uint8 traffic, int32 mode) override;
  int32 IsBlocked(uint32 linkWord, uint32 tileId, bool along) override;
  int32 GetBlockedCost(int32 distanceMode) override;

  // The traffic of a link for route calculation (group1: the routing area
  // of route calculation, else the one of the calculated routes' traffic),
  // its records loaded from the tile store once per routing use: its speed
  // (times factor[factorIndex] when there is one), -1 without traffic; the
  // id and info of its event.
  int32 GetLinkTraffic(uint32 linkId, uint32 tileKey, bool direction, uint32& eventId, uint32 factorIndex,
                       bool group1, uint32* info);
  int32 GetTrafficSpeed(uint32 linkId, uint32 tileKey, bool direction, uint32 factorIndex, bool group1);
  // 0 once no routing-data request is pending (at once without one); -29
  // when the time (ms, in steps of 100) runs out first.
  int32 WaitForRoutingData(int32 timeoutMs);
  // A user roadblock on the link: its value and the info of its roadblock.
  bool GetLinkRoadblock(uint32 linkId, uint32 tileKey, bool direction, uint32& value, uint32* info);
  bool IsLinkBlocked(uint32 linkId, uint32 tileKey, bool direction);
  uint32 GetRoadblockPenalty(int32 mode);

  // The tile ranges of a routing area group (columns and rows, end
  // exclusive): 0 the detailed tiles, 1 the upper routing level grid, 2 the
  // roadblock grid (the detailed one shifted right by depth - 6).
  struct TRoutingArea {
    recti range[3];
  };
  void SetRoutingAreaRanges(bool group1, const recti& detailed, const recti& upper, const recti& roadblocks);
  TRoutingArea GetRoutingAreaRanges(bool group1);
  // The session of the pending routing-data request (0: none): set when a
  // full routing download is asked, cleared when its reply is taken.
  size_t GetPendingRoutingRequest() const { return m_routingRequest.load(); }

  // The timer's work (public for the tests that tick it by hand).
  void TimerEvent();

  ~CTrafficManager() override;

 private:
  explicit CTrafficManager(CSceneMgr* scene);
  bool Init(CQTMapMgr* map, CSceneMgr* scene);
  // The tile status records applied to the cached tiles; the detailed tiles
  // whose record changed go to changedRouteTiles (for the routes).
  void ApplyTileStatus(tq7std::vector<uint32>& changedRouteTiles);
  // Requests (TrafficRequests.cpp).
  bool IsOnlineMode() const;
  bool IsSceneAtRest() const;
  // Whether a tile may be asked for (atRest: the scene must be at rest too).
  bool MayRequestTile(uint32 tileKey, uint32 level, bool atRest);
  // Whether routing data may be asked: active, downloader there, store
  // open, online.
  bool MayRequestRouting();
  // Under the lock: the entry added unless its key is there.
  void AddMissingTile(uint32 tileKey, uint32 events, uint32 flows);
  // Under the lock: the values of a stored tile record (0 when absent) and
  // whether a section holds any record; for a grid record its value and count.
  bool ReadStoredValues(uint32 tileKey, uint32& events, uint32& flows, bool& hasRecords, bool* expired);
  bool ReadStoredGridValue(uint32 recordKey, uint32& value, uint32& count);
  // Under the lock: whether the routing data is due, and around which point.
  bool CheckRoutingRefresh(vec2i& point, const vec2i& reference);
  // Where the routing refresh asks around: the vehicle's position while
  // guidance runs with a recent fix on the map, else the routes' reference.
  vec2i RoutingRefreshPosition(IRouteTraffic& routes) const;
  void PostponeRouting(int32 seconds);
  void ResetRoutingTimes();
  // Under the lock: the routing request's reply and the validity it carried.
  void FinishRoutingReply(int32 result);
  void ApplyRoutingValidity(int32 seconds);
  void FormatDetails(tq7PWString& out, uint32 eventId, bool full);
  // The detailed range of a square of half side metres around point.
  void SquareRange(recti& range, const vec2i& point, int32 metres, recti* rect) const;
  // Under the lock: the roadblock map filled from the user's roadblocks when
  // it is empty.
  void FillUserRoadblocks();
  enum ERecordKind { eTileRecord, eUpperRecord, eRoadblockRecord };
  // Under the lock: the store record of recordKey loaded into the maps
  // (when fresh enough) and setKey marked loaded or not; whether it was.
  bool LoadRoutingRecord(ERecordKind kind, uint32 recordKey, uint32 setKey, uint32 tileKey);

  // CTrafficDownloader::IListener.
  void ReceiveTilesComplete(int32 result, size_t session, CTrafficDownloader::TReqTilesLits* tiles) override;
  void ReceiveTranslationsComplete(int32 result, size_t session) override;
  void ReceiveSpeedFactors(const float* factors, uint32 count, float threshold) override;
  bool ReceiveTileData(uint32 tileKey, const uint8* data, uint32 size, bool eventsChanged, bool flowsChanged,
                       bool hasEvents, bool hasFlows, uint32 eventsLength, const tq7PTime* expiry) override;
  void ReceiveValidity(size_t session, int32 seconds) override;
  bool ReceiveTranslationData(const TLanguageCode* language, const uint8* data, uint32 size) override;
  void ServiceUnavailable() override;
  void URLChanged() override;

  // CTrafficTileStore::IHost.
  const char* GetBaseUrl() override { return m_downloader.GetBaseUrl(); }
  // Asked by the store's header check, which runs under the manager's lock:
  // the address is handed to the downloader once the store is open (the
  // downloader's lock is never taken under the manager's, the order its
  // transfers take them in is the other way round).
  void SetBaseUrl(const char* url) override {
    m_storedBaseUrl = url ? url : "";
    m_hasStoredBaseUrl = true;
  }
  void ClearCachedTiles() override;
  void CleanUpStorage() override;
  static void CleanUpLater(void* manager);
  void RunCleanUp();

  TQuadtreeDefinitionPtr m_definition;
  COverlayQuadtreePtr m_quadtree;
  std::shared_ptr<CTrafficManager> m_self;
  TTilesCache m_tilesCache;
  CSceneMgr* m_pScene = nullptr;
  // This manager's name in the view records' culling slots (never 0).
  uint32 m_serial = 0;
  CQTMapMgr* m_pMap = nullptr;
  uint32 m_mapId = 0;
  uint32 m_fileNumber = 0;
  mutable tq7PCriticalSection m_lock;
  CTrafficTileStore m_store;
  // The address the last store header check found (see SetBaseUrl).
  tq7PAString m_storedBaseUrl;
  bool m_hasStoredBaseUrl = false;
  CTrafficDownloader m_downloader;
  tq7std::vector<TTileStatus> m_statusQueue;
  std::atomic<bool> m_active{false};
  std::shared_ptr<TTranslations> m_translations;
  TLanguageCode m_language;
  vec2i m_routingReference;
  bool m_hasRoutingArea = false;
  uint32 m_labelStyle[2] = {kLabelStyle, 0};
  tq7PEmulTimer m_timer;
  bool m_attached = false;
  CUserRoadblocks* m_pUserRoadblocks = nullptr;
  TRoutingArea m_routingArea[2];
  std::atomic<size_t> m_routingRequest{0};
  // The routing request's session is known here only once the downloader
  // returns, while its transfer already runs on the HTTP worker: the
  // validity and the end heard meanwhile are kept until the session is.
  bool m_routingSessionPending = false;
  std::vector<std::pair<size_t, int32>> m_earlyRoutingReplies, m_earlyRoutingValidity;
  TMissingTiles m_missing;
  bool m_replySucceeded = false;
  bool m_replyArrived = false;
  tq7PTime m_lastRoutingCheck;
  tq7PTime m_lastFullDownload;
  recti m_routingRect;
  recti m_wideRoadblockRect;
  bool m_warnedUpperLevel = false;
  // The tile reader's decode buffers, reused by every record.
  CTrafficTileReader m_reader;
  tq7std::vector<vec2i> m_decodedPolyline;
  tq7std::vector<TTrafficDecodedLink> m_decodedLinks;
  class TTileSink;
  bool ParseSection(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, TOverlayIconList* icons, uint32 key,
                    bool detailed, bool events);
  // The sections of a stored record into the lists and the tile's values;
  // unready: a detailed record that gave nothing (the map tile's roads are
  // not there yet).
  bool ParseTileRecord(tq7PBinMem& record, uint32 key, bool detailed, TOverlayItemList& items,
                       TOverlayIconList& icons, COverlayTrafficTile* tile, bool& unready);
  IOpenLR_ClientTraffic* m_pClient = nullptr;
  // The polyline of links from the road network's shapes.
  bool BuildNetworkPolyline(uint32 tileId, const TTrafficDecodedLink* links, uint32 count);
};

// The translations database is a class of the manager.
#include "Engine/MapOverlay/Traffic/TrafficTranslations.h"
