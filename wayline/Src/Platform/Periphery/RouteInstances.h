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
class IRouteTrafficEvent {
 public:
  virtual ~IRouteTrafficEvent() {}
};
}  // namespace tq7Api

// A traffic event on a route, as the navigation service keeps it.
class CTrafficEventImpl : public tq7Api::IRouteTrafficEvent, public tq7Alloc {
 public:
  int32 id = 0;
};

// An object the navigation service attaches to an entry.
class IRouteAttachment {
 public:
  virtual ~IRouteAttachment() {}
};

struct TRouteInstance {
  struct TPair {
    int32 a, b;
  };
  typedef tq7ApiImpl::CListImpl<tq7Api::IRouteTrafficEvent, CTrafficEventImpl> TTrafficEvents;

  TRouteInstance() {}
  // Pointers are shared; the set and the queue are copied; the list shares
  // its items.
  TRouteInstance(const TRouteInstance& other) = default;
  TRouteInstance& operator=(const TRouteInstance&) = delete;

  uint32 id = 0xFFFFFFFF;
  int32 useCount = 0;
  CRoutingEngine* routingEngine = nullptr;
  int32 status = 0;
  int32 mapId = -1;
  bool holdsMapReference = false;
  tq7Api::IProgressListener* listener = nullptr;
  IRouteAttachment* attachedObject = nullptr;
  bool ownsAttachedObject = false;
  tq7Api::IRoutePreferences* routePreferences = nullptr;
  int32 extraValue1 = 0;
  int32 extraValue2 = 0;
  int32 lookupValue = -1;
  bool extraFlag = false;
  tq7std::set<uint32> idSet;
  tq7std::deque<TPair> pairQueue;
  TTrafficEvents trafficEvents;
  int32 extraValue3 = 0;
  bool changed = true;
  recti area;
  bool pendingNotice = false;
  int32 extraValue4 = -1;
  int32 extraValue5 = -1;
  int32 extraGroup[4] = {0, 0, 0, 0};
};

class CRouteInstanceTable : public tq7Alloc {
 public:
  typedef tq7std::map<uint32, TRouteInstance> TInstances;
  enum : uint32 { kNoRoute = 0xFFFFFFFF };

  // Null when memory runs out.
  static CRouteInstanceTable* Create(tq7Api::IEngineServices* servicesManager);
  // Releases every entry's engine, preferences and owned attachment.
  static void Delete(CRouteInstanceTable* table);
  // A new entry with an unbound engine: its id, or kNoRoute.
  static uint32 Add(CRouteInstanceTable* table, tq7Api::IProgressListener* listener);

  TInstances& GetInstances() { return m_instances; }
  const TRouteInstance* Find(uint32 id) const;
  uint32 GetLastId() const { return m_lastId; }

 private:
  explicit CRouteInstanceTable(tq7Api::IEngineServices* services) : m_pServicesManager(services) {}
  ~CRouteInstanceTable();

  TInstances m_instances;
  uint32 m_lastId = 0;
  TInstances::iterator m_cursor;
  tq7Api::IEngineServices* m_pServicesManager;
};
