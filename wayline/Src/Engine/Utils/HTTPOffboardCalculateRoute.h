// Online route calculation: the route record encoded into one request, sent
// to the routing service, its reply streamed block by block into the
// navigation service, connection failures retried (a few times), and every
// other outcome reported as a routing failure code.
#pragma once
#include <memory>

#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/DString.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/tree.h"
#include "Platform/stl/vector.h"

class IOffboardPreferenceSerialization;

// A map position (WGS-84 degrees x 100,000).
struct TOnlinePoint {
  int32 x = 0;
  int32 y = 0;
};

// The route object's side of a request.
class IOffboardRouteState {
 public:
  virtual ~IOffboardRouteState() {}
  // The route-state snapshot (fixed-width little-endian values).
  virtual bool WriteState(tq7PStream& out) = 0;
};

// What the navigation service asks to be calculated online.
struct TRouteParams {
  enum { kModeNew = 0, kModeFromPosition = 1, kModeRecalculate = 2 };
  IOffboardPreferenceSerialization* preferences = nullptr;
  tq7std::vector<TOnlinePoint> waypoints;
  TOnlinePoint currentPosition;
  tq7PAString interfaceLanguage;
  tq7PAString textLanguage;
  uint32 mode = kModeNew;
  uint32 mapId = 0;
  uint32 mapFileNumber = 0xFFFFFFFFu;
  uint32 routeInstanceId = 0;
  IOffboardRouteState* route = nullptr;
  int32 trafficA[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32 trafficB[4] = {0, 0, 0, 0};
  const uint8* trafficData = nullptr;
  uint32 trafficDataLength = 0;
  tq7PAString trafficText;
  uint32 remainingValue = 0;
  uint32 trafficValue = 0;
  int32 listenerValue = -1;
  uint32 routeValue = 0;
  uint64 routeValue64 = 0;
  int32 linkValueA = -1;
  int32 linkValueB = -1;
  uint32 linkKind = 0;
  tq7PBinMem roadblocks;
};

// Routing failure codes the navigation service hears.
enum : int32 { kRouteCancelled = 5, kRouteServerError = 8, kRouteFailed = 16, kRouteConflict = 18 };

// One request: the body all attempts send, and how many were made.
struct TOnlineRouteRequest {
  tq7PStreamPtr body;
  std::atomic<uint32> attempts{0};
  uint32 maxAttempts = 2;
};

class HTTPOffboardCalculateRoute;

// One attempt of a route request: the reply's blocks go to the navigation
// service as they arrive; the outcome ends the request, or starts the next
// attempt.
class CalculateRoute_Observer : public HttpEngineObserver {
 public:
  CalculateRoute_Observer(HTTPOffboardCalculateRoute* owner, uint32 routeId, uint32 mapId,
                          const std::shared_ptr<TOnlineRouteRequest>& request,
                          TOffboardDataTransferStatistics* statistics);
  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;
  // After the map's initialisation (on the timer thread); they own and
  // delete the observer.
  void SendAfterMapInit();
  void FailAfterMapInit();

 private:
  HTTPOffboardCalculateRoute* m_pOwner;
  uint32 m_routeId;
  uint32 m_mapId;
  std::shared_ptr<TOnlineRouteRequest> m_request;
  TOffboardDataTransferStatistics* m_pStatistics;
  bool m_statusError = false;
  bool m_conflict = false;
};

class HTTPOffboardCalculateRoute : public tq7Alloc {
 public:
  enum : uint32 { kTimeoutS = 300, kMinAttempts = 2, kMaxAttempts = 3 };

  explicit HTTPOffboardCalculateRoute(HTTPOffboard* owner) : m_pOwner(owner) {}

  // 0 sent or waiting for the map's initialisation; -24 no routing address,
  // -14 no memory, -26 refused.
  int32 CalculateRoute(TRouteParams* params, TOffboardDataTransferStatistics* statistics);
  void Cancel(uint32 routeInstanceId);
  bool IsCancelled(uint32 routeInstanceId);

  // The request body of a route record (framed structure message).
  static tq7PStreamPtr Encode(const TRouteParams& params);
  static bool Write(const TRouteParams& params, TEncodeCursor& cursor);

  // One attempt handed to the pool; -24 no address, -26 refused, -3 the
  // route instance was cancelled, -14 no memory.
  int32 Send(uint32 routeInstanceId, uint32 mapId, const std::shared_ptr<TOnlineRouteRequest>& request,
             TOffboardDataTransferStatistics* statistics);
  HTTPOffboard* GetOwner() const { return m_pOwner; }

 private:
  HTTPOffboard* m_pOwner;
  tq7std::set<uint32> m_cancelled;
  tq7PCriticalSection m_lock;
};
