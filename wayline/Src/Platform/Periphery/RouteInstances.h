// The navigation service's route computations, one entry per route with its
// own routing engine and route preferences, found by an id handed out in
// increasing order.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace tq7Api {
class IRouteListener;
class IRouteTrafficEvent {
 public:
  virtual ~IRouteTrafficEvent() {}
};
}  // namespace tq7Api

// A traffic event on a route, as the navigation service keeps it.
class CRouteTrafficEventImpl : public tq7Api::IRouteTrafficEvent, public tq7Alloc {
 public:
  int32 id = 0;
};

// An object the navigation service attaches to an entry.
class IRouteAttachment {
 public:
  virtual ~IRouteAttachment() {}
};

struct TRouteInstanceRecord {
  struct TPair {
    int32 a, b;
  };
  typedef tq7ApiImpl::CListImpl<tq7Api::IRouteTrafficEvent, CRouteTrafficEventImpl> TTrafficEvents;

  TRouteInstanceRecord() {}
  // Pointers are shared; the set and the queue are copied; the list shares
  // its items.
  TRouteInstanceRecord(const TRouteInstanceRecord& other) = default;
  TRouteInstanceRecord& operator=(const TRouteInstanceRecord&) = delete;

  uint32 id = 0xFFFFFFFF;
  int32 references = 0;
  CRoutingEngine* routingEngine = nullptr;
  int32 status = 0;  // 0 idle, 1 queued, 2 computing
  int32 mapId = -1;
  bool holdsMap = false;
  tq7Api::IProgressListener* progressListener = nullptr;
  IRouteAttachment* resultRoutes = nullptr;
  bool ownsResultRoutes = false;
  tq7Api::IRoutePreferences* routePreferences = nullptr;
  int32 calculationMode = 0;  // 0 for the API, 1 navigation, 2 simulation
  tq7Api::IRouteListener* routeListener = nullptr;
  int32 betterRouteParent = -1;
  uint8 flags = 0;  // bit 0: the last calculation was a re-route
  tq7std::set<uint32> trafficItems;
  tq7std::deque<TPair> delayTable;
  TTrafficEvents trafficEvents;
  uint32 totalDelay = 0;
  bool trafficRefresh = true;
  recti area;
  bool betterRouteArmed = false;
  int32 candidate = -1;
  int32 candidateStart = -1;
  int32 candidateValues[4] = {0, 0, 0, 0};
};

class CRouteInstanceTable : public tq7Alloc {
 public:
  typedef tq7std::map<uint32, TRouteInstanceRecord> TInstances;
  enum : uint32 { kNoRoute = 0xFFFFFFFF };

  // Null when memory runs out.
  static CRouteInstanceTable* Create(tq7Api::IEngineServices* servicesManager);
  // Releases every entry's engine, preferences and owned attachment.
  static void Delete(CRouteInstanceTable* table);
  // A new entry with an unbound engine: its id, or kNoRoute.
  static uint32 Add(CRouteInstanceTable* table, tq7Api::IProgressListener* listener);

  // The same as Add, as the navigation service names it.
  uint32 NewInstance(tq7Api::IProgressListener* listener) { return Add(this, listener); }

  TInstances& GetInstances() { return m_instances; }
  const TRouteInstanceRecord* Find(uint32 id) const;
  // The record of an id (null when absent).
  TRouteInstanceRecord* Get(uint32 id);
  uint32 GetLastId() const { return m_lastId; }
  // The newest id still in the table; kNoRoute when empty.
  uint32 GetNewestId() const;
  uint32 Count() const { return uint32(m_instances.size()); }
  // Iteration in id order through the table's cursor (deleting the entry at
  // the cursor is allowed); kNoRoute at the end.
  uint32 First();
  uint32 Next();
  // Adds delta to the references of an id: the new count, -1 when absent.
  int32 Reference(uint32 id, int32 delta);
  // The id of the entry whose engine, progress listener or better-route
  // parent is the one given; kNoRoute when none.
  uint32 FindByEngine(const CRoutingEngine* engine) const;
  uint32 FindByListener(const tq7Api::IProgressListener* listener) const;
  uint32 FindCandidateOf(uint32 parent) const;
  // Releases the entry's engine, preferences and owned result list; false
  // when absent.
  bool DeleteInstance(uint32 id);
  // Field look-ups by id: status -1 and map id -1 for an absent id.
  int32 GetStatus(uint32 id) const;
  bool SetStatus(uint32 id, int32 status);
  int32 GetMapId(uint32 id) const;
  CRoutingEngine* GetEngine(uint32 id) const;
  tq7Api::IProgressListener* GetProgressListener(uint32 id) const;

 private:
  explicit CRouteInstanceTable(tq7Api::IEngineServices* services) : m_pServicesManager(services) {}
  ~CRouteInstanceTable();
  void Release(TRouteInstanceRecord& r);

  TInstances m_instances;
  uint32 m_lastId = 0;
  uint32 m_cursorId = kNoRoute;  // the id the iteration is at
  tq7Api::IEngineServices* m_pServicesManager;
};
