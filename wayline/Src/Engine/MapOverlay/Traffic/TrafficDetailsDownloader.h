// Where a traffic event starts and ends, by street name and address: read
// from the map when the tiles of its first and last link are on the device,
// else those tiles are downloaded through the online map service first and
// the caller's progress listener is told when they are there. A download is
// a shared request stepped by one-shot timer calls every 500 ms.
#pragma once
#include <memory>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IProgressListener;
}
class CJSRLandmark;
class CQTMapMgr;
class CQTMultiMapMgr;
class CStringResourceManager;
class HTTPOffboard;
struct TRouteTrafficEvent;
struct TOffboardDataTransferStatistics;

class CTrafficDetailsDownloader {
 public:
  // The cell in which the event keeps the listener of its running download
  // (null in it: nobody listens any more).
  typedef std::shared_ptr<tq7Api::IProgressListener*> TListenerCell;

  enum : uint32 { kStepMs = 500, kMaxTiles = 4, kUnnamedRoadString = 71 };

  struct TRequest {
    uint32 m_MapId = 0;
    TListenerCell m_ListenerCell;
    // 0 while running; -10 while the online service is busy; another
    // negative value when the download failed.
    std::shared_ptr<int32> m_Status;
    // The start tile, the end tile when it differs, the start tile's name
    // tile and the end tile's when it differs from the start's; then 0.
    uint32 m_Tiles[kMaxTiles + 1] = {0, 0, 0, 0, 0};
  };
  typedef std::shared_ptr<TRequest> TRequestPtr;

  // What the steps work on: the open maps, the online connection and its
  // transfer statistics, the interface strings. Without one set, the scene
  // manager's.
  struct TContext {
    CQTMultiMapMgr* maps = nullptr;
    HTTPOffboard* offboard = nullptr;
    TOffboardDataTransferStatistics* statistics = nullptr;
    const CStringResourceManager* strings = nullptr;
  };
  static void SetContext(const TContext* context);

  // The name (and, when the link has one, the address) of a link into out;
  // needsDownload set instead when the map lacks the tile's data. False
  // when the map, its traffic manager or the link's name cannot be read.
  static bool GetLocationDetails(uint32 mapId, uint32 linkId, uint32 tileId, CJSRLandmark& out, bool& needsDownload);
  // Starts the download of what the two links need: 0 when running or
  // nothing was missing (the listener told NotifyStart, and its
  // NotifyComplete follows), -1 when the map is not open, -14 without
  // memory, else the failure of the online download.
  static int32 StartDownload(uint32 mapId, uint32 startTile, uint32 endTile, const TListenerCell& cell);

  // The steps of a download (each on the timer thread).
  static void DownloadMissingTiles(TRequestPtr request);
  static void CheckCompletion(TRequestPtr request);
  static void OnTilesDownloaded(TRequestPtr request);

  // An event of a calculated route as the walk wrote it. Location (end:
  // the end link, else the start): -15 without map id or tile, -14 when the
  // landmark cannot be made, -1 when the details cannot be read; 0 with the
  // landmark (at the event's point of that end), or 0 and no landmark when
  // a download is needed.
  static int32 GetEventLocation(const TRouteTrafficEvent& event, bool end, std::unique_ptr<CJSRLandmark>& out);
  // Makes these the reads and loads behind the traffic events' landmarks
  // (their GetStartLandmark, GetEndLandmark and LoadLocationData).
  static void InstallEventLocations();
  // A location of an event: the landmark at point (map units) named from
  // the link.
  static int32 Locate(uint32 mapId, uint32 linkId, uint32 tileId, const vec2i& point,
                      std::unique_ptr<CJSRLandmark>& out);

 private:
  static TContext Context();
  static bool HasTileData(CQTMapMgr* map, uint32 tileId);
  static uint32 NameTile(CQTMapMgr* map, uint32 tileId);
  static void Schedule(void (*step)(TRequestPtr), const TRequestPtr& request);
  static void Complete(const TRequestPtr& request, int32 code);
};
