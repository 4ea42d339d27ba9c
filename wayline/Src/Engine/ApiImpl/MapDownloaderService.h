// The map downloader: for a set of areas, the maps that cover them are
// initialised online when their files are missing, and every tile of those
// maps that meets an area, at every level, is fetched into the tile disk
// cache in batches, with progress for a listener. The service counts its own
// traffic.
#pragma once
#include <MapDownloaderApi.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Engine/ApiImpl/TransferStatistics.h"
#include "Engine/Managers/Engine.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Timers.h"

class CQTMapMgr;
class CSceneMgr;

namespace tq7ApiImpl {

class CMapDownloaderServiceImpl : public tq7Api::IMapDownloaderService,
                                  public tq7PEmulTimer,
                                  public CQTMultiMapMgr::TMultiMapObserver,
                                  public TOffboardDataTransferStatistics,
                                  public IEngineListener {
 public:
  enum : int32 { kDefaultMaxArea = 20000, kBatchSize = 10, kRefillBelow = 6, kGridSteps = 10 };
  enum : uint32 { kBusyRetryMs = 50 };

  CMapDownloaderServiceImpl();
  ~CMapDownloaderServiceImpl() override;
  CMapDownloaderServiceImpl(const CMapDownloaderServiceImpl&) = delete;
  CMapDownloaderServiceImpl& operator=(const CMapDownloaderServiceImpl&) = delete;

  // tq7Api::IMapDownloaderService
  int GetMaxArea() override { return m_maxArea; }
  void SetMaxArea(int squareKilometres) override { m_maxArea = squareKilometres; }
  int DownloadMaps(const tq7Api::IList<tq7Api::IGeographicArea>* areas, tq7Api::IProgressListener* listener,
                   tq7Api::IStringList* fileNames) override;
  void CancelDownload() override { m_cancelled = true; }
  tq7Api::ITransferStatistics* GetTransferStatistics() override { return this; }

  // The engine's online news.
  void OnMapInitialized(uint32 mapId) override;
  void OnTileLoaded(uint32 mapId, uint32 tileId, const wchar* zoneFile) override;
  void OnOnlineStateChanged(bool online) override;

  // The end-of-operation clean-up.
  void OnTimer() override { CleanUp(); }
  // CQTMultiMapMgr::TMultiMapObserver
  void OnMapRemoved(uint32) override {}

  // The size in square kilometres of a rectangle in map units (left, top,
  // right, bottom): width x height, each a corner-to-corner distance.
  static int64 AreaSize(const recti& rect);

 private:
  // Tiles still to fetch of one map, in their order, and those asked for.
  struct TPending {
    std::deque<uint32> order;
    std::set<uint32> waiting;
    std::set<uint32> requested;
  };
  struct TBatch {
    uint32 mapId;
    tq7std::vector<uint32> ids;
  };
  // The link of pending calls to this object (null once it is gone) and
  // the operation they belong to.
  struct TCell {
    CMapDownloaderServiceImpl* self;
  };
  typedef std::shared_ptr<TCell> TCellPtr;

  int32 Analyse(const tq7Api::IList<tq7Api::IGeographicArea>* areas);
  void Enrol();
  void Leave();
  void CleanUp();
  void StartCleanUp();
  void InitNextMap();
  void PrepareTiles();
  void NextBatch();
  void SendBatches();
  void Finish(int32 result, bool withProgress);
  void Fail();
  void ReportProgress();
  void RecordZone(CQTMapMgr* map, uint32 tileId);
  void AddFileName(const wchar* path);
  bool Active() const { return m_enrolled && !m_finished; }
  static void BatchDone(TCellPtr cell, uint32 generation, std::shared_ptr<int32> result);
  static void RetrySend(TCellPtr cell, uint32 generation);
  static void MapInitFailed(TCellPtr cell, uint32 generation);

  std::map<uint32, TPending> m_pending;
  std::map<uint32, std::vector<recti>> m_areas;
  std::set<uint32> m_toInit;
  std::vector<uint32> m_inUse;
  std::deque<TBatch> m_batches;  // asked for, not yet sent
  uint32 m_total = 0;
  uint32 m_remaining = 0;
  uint32 m_inFlight = 0;
  CSceneMgr* m_pScene = nullptr;
  CEngine* m_pEngine = nullptr;
  tq7Api::IProgressListener* m_pListener = nullptr;
  tq7Api::IStringList* m_pFiles = nullptr;
  bool m_cancelled = false;
  int32 m_maxArea = kDefaultMaxArea;
  bool m_enrolled = false;
  bool m_finished = false;
  bool m_sending = false;
  uint32 m_sendingMapId = 0;
  bool m_starting = false;
  uint32 m_generation = 0;
  TCellPtr m_cell;
};

}  // namespace tq7ApiImpl
