// What the routing engine uses of the navigation service, the traffic layer
// and guidance: the progress listener, the route-drawing observer, the
// traffic helper and the user road blocks; guidance is the engine of
// GpsAndNav.h.
#pragma once
#include <atomic>

#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"

class CRoutingEngine;

// Waypoint events told to the route-drawing observer.
enum TWpDraw { eWpDrawDeleted = 1, eWpDrawDeletedAll = 2, eWpDrawInserted = 3, eWpDrawGPS = 4, eWpDrawMoved = 5 };

// A progress count written by a worker thread and read by the engine
// thread: each value is one word on its own, so relaxed order suffices.
class TProgressCount {
 public:
  TProgressCount(int32 v = 0) : m_value(v) {}
  TProgressCount(const TProgressCount& o) : m_value(o.m_value.load(std::memory_order_relaxed)) {}
  TProgressCount& operator=(int32 v) {
    m_value.store(v, std::memory_order_relaxed);
    return *this;
  }
  TProgressCount& operator=(const TProgressCount& o) { return *this = int32(o); }
  operator int32() const { return m_value.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32> m_value;
};

class IProgress {
 public:
  virtual ~IProgress() {}
  virtual void Begin() { m_nPosition = 0; }
  virtual void SetProgress(int32 value) {
    if (value - m_nPosition >= m_nMinStep || value == m_nRangeEnd) m_nPosition = value;
  }
  virtual void End() { m_bFinished = true; }

  TProgressCount m_nRangeStart = 0;
  TProgressCount m_nRangeEnd = 100;
  TProgressCount m_nPosition = 0;
  TProgressCount m_nMinStep = 1;
  std::atomic<bool> m_bFinished{false};
};

class IUpdateRouteDrawing {
 public:
  virtual ~IUpdateRouteDrawing() {}
  virtual void UpdateWaypoints(CRoutingEngine* engine, TWpDraw event) = 0;
  // kind 2: the route was removed; 3: passed segments were dropped.
  virtual void UpdateRoute(CRoutingEngine* engine, int32 kind) = 0;
};

class ITrafficHelper {
 public:
  virtual ~ITrafficHelper() {}
  // 0 when no download runs or it ended in time, -29 on timeout.
  virtual int32 WaitForDownload(int32 timeoutMs) = 0;
  // km/h, 0 closed, -1 no information.
  virtual int32 GetSpeed(uint32 linkWord, uint32 tileId, bool along, uint8 traffic, int32 mode) = 0;
};

class IUserRoadblocks {
 public:
  virtual ~IUserRoadblocks() {}
  virtual int32 IsBlocked(uint32 linkWord, uint32 tileId, bool along) = 0;
  virtual int32 GetBlockedCost(int32 distanceMode) = 0;
};
