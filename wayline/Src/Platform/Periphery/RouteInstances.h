// The navigation service's route computations, one entry per route with its
// own routing engine and route preferences, found by an id handed out in
// increasing order.
#pragma once
#include <cstring>

#include "Engine/ApiImpl/Values/TrafficEvent.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/EngineServices.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/tree.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace tq7Api {
class IRouteListener;
}  // namespace tq7Api

// An object the navigation service attaches to an entry.
class IRouteAttachment {
 public:
  virtual ~IRouteAttachment() {}
};

struct TRouteInstance {
  struct TPair {
    int32 a, b;
  };
  typedef tq7ApiImpl::TRouteTrafficEventList TTrafficEvents;

  TRouteInstance() {}
  // Pointers are shared; the set, the queue and the list's items are
  // copied.
  TRouteInstance(const TRouteInstance& other) = default;
  TRouteInstance& operator=(const TRouteInstance&) = delete;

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
  int32 candidate = -1;
  int32 candidateStart = -1;
  int32 candidateValues[4] = {0, 0, 0, 0};
  // The navigation service's search key (-1 none), the value stored with
  // each traffic replacement, and a traffic change still to be reported
  // (which arms the better-route search).
  int32 requestKey = -1;
  int32 trafficValue = 0;
  bool notificationDue = false;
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
  // A record with every field at its default: the traffic tile set, queue
  // and event list empty (what the record pointed to is not its own).
  static void ConstructRecord(TRouteInstance& record);
  // Deletes the record's traffic events (the list's observer told with
  // null once) and frees the storage of its list, queue and tile set.
  static void DestroyRecord(TRouteInstance& record);

  // The same as Add, as the navigation service names it.
  uint32 NewInstance(tq7Api::IProgressListener* listener) { return Add(this, listener); }

  TInstances& GetInstances() { return m_instances; }
  const TRouteInstance* Find(uint32 id) const;
  // The record of an id (null when absent).
  TRouteInstance* Get(uint32 id);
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
  // The attached object and whether the entry owns it; an owned previous
  // object (not the same one) is deleted. False when absent.
  bool SetAttachedObject(uint32 id, IRouteAttachment* object, bool owned);
  bool SetRequestKey(uint32 id, int32 key);
  // The entry with the key; kNoRoute for -1 or when none.
  uint32 FindByRequestKey(int32 key) const;

  // Traffic along the routes. The given tile set is exchanged with the
  // entry's; the given events are exchanged with the entry's only when
  // they differ (changed), so the caller destroys the older ones. The
  // traffic-changed flag is cleared and the value stored. False when absent.
  typedef TRouteInstance::TTrafficEvents TTrafficEvents;
  bool ReplaceTrafficData(uint32 id, tq7std::set<uint32>& tiles, TTrafficEvents& events, int32 value, bool& changed);
  // The same for the traffic pass, which also stores the route's total
  // delay (seconds).
  bool UpdateRouteTraffic(uint32 id, TTrafficEvents& events, tq7std::set<uint32>& items, uint32 totalDelay,
                          bool& changed) {
    if (!ReplaceTrafficData(id, items, events, int32(totalDelay), changed)) return false;
    Get(id)->totalDelay = totalDelay;
    return true;
  }
  // A traffic tile key: its level marker is the highest set bit among bits
  // 31, 29, ..., 1 (bit 31 - 2L); column = the low 16 - L bits, row = the
  // bits from 16 - L up to below the marker. False for a key without one.
  static bool DecodeTrafficTile(uint32 key, int32& level, int32& column, int32& row);
  // A changed tile: the entries crossing it look at their traffic again,
  // those whose area holds it (left and top inclusive) have a notification
  // due. A key without a level marker is ignored.
  void MarkTrafficTile(uint32 key);
  // The traffic-changed flag is set or no tile is known; false when absent.
  bool IsTrafficUpdateNeeded(uint32 id) const;
  bool ResetTraffic(uint32 id, bool setNotificationDue, bool clearQueue, bool clearEvents);
  // The same as ResetTraffic, as the navigation service names it: the
  // notification due arms the better-route search, the queue is the delay
  // table.
  bool InvalidateRouteTraffic(uint32 id, bool armBetterRoute, bool clearDelayTable, bool clearEvents) {
    return ResetTraffic(id, armBetterRoute, clearDelayTable, clearEvents);
  }
  // The notification-due flag, cleared; false for an absent entry or one
  // without an engine.
  bool TakeNotificationDue(uint32 id);

  // ---- One record's fields by route index. An index above the last one
  // handed out, or one without a record, gives the default in brackets
  // without a look-up; setters answer true once stored. The operations
  // marked (engine) refuse a record without a routing engine too.
  CRoutingEngine* GetRouteRoutingEngine(uint32 index) const;  // [null]
  int32 GetRouteState(uint32 index) const;                    // [-1]
  bool SetRouteState(uint32 index, int32 state);
  int32 GetRouteMapId(uint32 index) const;  // [-1]
  bool SetRouteMapId(uint32 index, int32 mapId);
  bool GetRouteFlag(uint32 index) const;  // [false]
  bool SetRouteFlag(uint32 index, bool flag);
  tq7Api::IProgressListener* GetRouteListener(uint32 index) const;  // [null]
  bool SetRouteListener(uint32 index, tq7Api::IProgressListener* listener);
  IRouteAttachment* GetRouteAttachedObject(uint32 index) const;  // [null]
  bool SetRouteAttachedObject(uint32 index, IRouteAttachment* object, bool owned) {
    return index <= m_lastId && SetAttachedObject(index, object, owned);
  }
  // The route-instance object the owner made for the record (the route
  // preferences).
  tq7Api::IRoutePreferences* GetRouteInstanceObject(uint32 index) const;  // [null]
  int32 GetRouteCalculationMode(uint32 index) const;                      // [0]
  bool SetRouteCalculationMode(uint32 index, int32 mode);
  // The second route value is the better-route parent (-1 none); storing
  // it makes the route's traffic be looked at again.
  int32 GetRouteSecondValue(uint32 index) const;  // [0]
  bool SetRouteSecondValue(uint32 index, int32 value);
  int32 GetRouteRequestKey(uint32 index) const;  // [-1]
  bool SetRouteRequestKey(uint32 index, int32 key) { return index <= m_lastId && SetRequestKey(index, key); }
  uint8 GetRouteOptionBits(uint32 index) const;  // [0]
  bool SetRouteOptionBits(uint32 index, uint8 bits);
  int32 GetRouteTrafficValue(uint32 index) const;  // [0]
  tq7std::deque<TRouteInstance::TPair>* GetRouteTrafficQueue(uint32 index);  // [null]
  TTrafficEvents* GetRouteTrafficEvents(uint32 index);                             // [null]
  bool SetRouteTrafficRectangle(uint32 index, const recti& area);                  // (engine) [false]
  // The better-route comparison: the candidate and the index it starts at
  // (-1 each), and its four results (distance and time of both routes).
  int32 GetRouteComparisonValue1(uint32 index) const;  // (engine) [-1]
  bool SetRouteComparisonValue1(uint32 index, int32 value);
  int32 GetRouteComparisonValue2(uint32 index) const;  // (engine) [-1]
  bool SetRouteComparisonValue2(uint32 index, int32 value);
  bool SetRouteComparisonResults(uint32 index, int32 a, int32 b, int32 c, int32 d);  // (engine) [false]
  bool GetRouteComparisonResults(uint32 index, int32& a, int32& b, int32& c, int32& d) const;

  // The table's walk and counts under the navigation service's names.
  bool EraseRouteInstance(uint32 index) { return DeleteInstance(index); }
  int32 ChangeReference(uint32 index, bool add) { return Reference(index, add ? 1 : -1); }
  uint32 FirstRouteIndex() { return First(); }
  uint32 NextRouteIndex() { return Next(); }
  // The number of records; index gets the greatest route index (kNoRoute
  // for an empty table).
  uint32 GetLastRouteIndex(uint32& index) const {
    index = GetNewestId();
    return Count();
  }
  // The first record in index order with the listener (with onlyActive: one
  // being queued or computed, state 1 or 2); kNoRoute when none.
  uint32 FindByListener(const tq7Api::IProgressListener* listener, bool onlyActive) const;
  uint32 FindByRoutingEngine(const CRoutingEngine* engine) const { return FindByEngine(engine); }
  // Exchanges the record's traffic queue with the given one; false when
  // absent.
  bool SwapTrafficQueue(uint32 index, tq7std::deque<TRouteInstance::TPair>& queue);

 private:
  explicit CRouteInstanceTable(tq7Api::IEngineServices* services) : m_pServicesManager(services) {}
  ~CRouteInstanceTable();
  void Release(TRouteInstance& r);
  // The record of an index not above the counter (null otherwise), and one
  // that also has a routing engine.
  const TRouteInstance* At(uint32 index) const { return index <= m_lastId ? Find(index) : nullptr; }
  TRouteInstance* At(uint32 index) { return index <= m_lastId ? Get(index) : nullptr; }
  TRouteInstance* WithEngine(uint32 index) {
    TRouteInstance* r = At(index);
    return r && r->routingEngine ? r : nullptr;
  }
  const TRouteInstance* WithEngine(uint32 index) const {
    const TRouteInstance* r = At(index);
    return r && r->routingEngine ? r : nullptr;
  }

  TInstances m_instances;
  uint32 m_lastId = 0;
  uint32 m_cursorId = kNoRoute;  // the id the iteration is at
  tq7Api::IEngineServices* m_pServicesManager;
};
