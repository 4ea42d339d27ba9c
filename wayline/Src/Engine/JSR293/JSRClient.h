// The service client: holder of the engine's services on behalf of the
// public interface. It embeds the landmark store manager, creates the
// geocoding, navigation and position services on first request, creates
// and releases map and alarm services, relays engine events to its map
// services and turns route and search requests into queued commands.
#pragma once
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/JSR293/Geocoding/GeocodingService.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CNavigationService;
namespace tq7ApiImpl {
class CPositionService;
}
using tq7ApiImpl::CPositionService;
class CMapService;
class CAlarmService;
class CQTreeNode;
namespace tq7Api {
class IMapServiceListener;
}

class CJSRClient : public tq7Alloc {
 public:
  explicit CJSRClient(CJSRServer* server);
  virtual ~CJSRClient();
  CJSRClient(const CJSRClient&) = delete;
  CJSRClient& operator=(const CJSRClient&) = delete;
  bool Init();

  CJSRServer* GetServer() const { return m_pServer; }
  CLandmarkStoreMgr& GetLandmarkStoreMgr() { return m_LandmarkStoreMgr; }

  // Services made on demand. A service whose Init failed is deleted, so a
  // later call tries again.
  CGeocodingService* GetGeocodingService();
  CNavigationService* GetNavigationService(bool create);
  CPositionService* GetPositionService(bool create);
  CMapService* GetMapServiceAt(uint32 index) const;
  CAlarmService* GetAlarmServiceAt(uint32 index) const;
  uint32 GetMapServiceCount() const { return m_MapServices.size(); }

  // Map and alarm services.
  // A map service of this client (registered, initialised, listed); null
  // with the engine's last error set when its initialisation failed.
  CMapService* CreateMapService(tq7Api::IMapServiceListener* listener = nullptr);
  void ReleaseMapService(CMapService* service);
  CAlarmService* CreateAlarmService();
  void ReleaseAlarmService(CAlarmService* service);

  // The queue front end. A command the queue refuses is freed here, with
  // its search object.
  bool QueueRouteCommand(uint32 routeInstance, tq7Api::TCommandPriority priority);
  bool QueueSearchCommand(IAtomicSearchObj* search);
  void CancelSearches();
  int32 StartRouteCommand(uint32 routeInstance);
  int32 PollRouteCommand(uint32 routeInstance);
  int32 StartSearchCommand(IAtomicSearchObj* search);
  int32 PollSearchCommand(IAtomicSearchObj* search);

  // Relays to the map services, in creation order.
  bool SelectPendingMap(TMapId mapId);
  void ReselectMaps();
  bool RequestPendingMaps();
  void RestoreRemovedMaps();
  // Whether a map service other than the engine's current one, whose saved
  // view showed the area layer 16, still has the tile (the quadtree loader
  // asks before it lets a tile's building data go).
  bool IsTileUsedByOtherMapService(TMapId mapId, const CQTreeNode* tile) const;

  // The online services take over: confirmed while the services manager's
  // common settings allow both the connection and the online services.
  bool SwitchToOnlineServices();

 private:
  CLandmarkStoreMgr m_LandmarkStoreMgr;
  CJSRServer* m_pServer;
  CGeocodingService* m_pGeocodingService = nullptr;
  CNavigationService* m_pNavigationService = nullptr;
  CPositionService* m_pPositionService = nullptr;
  tq7std::vector<CMapService*> m_MapServices;
  tq7std::vector<CAlarmService*> m_AlarmServices;
  // Set by the destructor: the map services' tear-down asks for the
  // navigation service, which must not be made again then.
  bool m_bClosing = false;
};
