/*
 * Keeps one record per route in a map ordered by id, together with the engine, the preferences
 * and, when flagged as owned, the attached object behind it. Add creates the engine, fills a
 * temporary record and copies it into the map under the next id; DeleteInstance and the destructor
 * undo this through Release. Look-ups by engine, listener, parent or request key scan in id order,
 * so the lowest matching id wins. For traffic, MarkTrafficTile raises two flags,
 * IsTrafficUpdateNeeded and TakeNotificationDue report them, and ReplaceTrafficData stores new
 * data and clears the refresh flag.
 */
#include "Platform/Periphery/RouteInstances.h"

#include <new>

#include "Platform/stl/vector.h"

CRouteInstanceTable* CRouteInstanceTable::Create(tq7Api::IEngineServices* servicesManager) {
  return new CRouteInstanceTable(servicesManager);
}

// The destructor is private, so a table made by Create has to end here; deleting null does
// nothing.
void CRouteInstanceTable::Delete(CRouteInstanceTable* table) { delete table; }

// Frees what the record owns but leaves the record in the map: DeleteInstance erases it
// afterwards, the destructor leaves that to the map. An attached object that is not owned is left
// alone.
void CRouteInstanceTable::Release(TRouteInstance& r) {
  // The progress link is cut while the engine still exists. The listener itself is not deleted, as
  // the record only points to it.
  if (r.routingEngine) CRoutingEngine::SetProgress(r.routingEngine, nullptr);
  if (r.ownsResultRoutes && r.resultRoutes) {
    delete r.resultRoutes;
    r.resultRoutes = nullptr;
  }
  CRoutingEngine::Destroy(r.routingEngine);
  r.routingEngine = nullptr;
  // Without a services manager the navigation service made the object.
  if (m_pServicesManager)
    m_pServicesManager->ReleaseRoutePreferences(r.routePreferences);
  else
    delete r.routePreferences;
  r.routePreferences = nullptr;
  DestroyRecord(r);
}

// The record must already be constructed, since its destructor runs before a new one is built in
// the same place. Pointers it held are simply dropped, so an engine or preferences must be
// released or kept elsewhere beforehand.
void CRouteInstanceTable::ConstructRecord(TRouteInstance& record) {
  record.~TRouteInstance();
  new (&record) TRouteInstance();
}

void CRouteInstanceTable::DestroyRecord(TRouteInstance& record) {
  record.trafficEvents.Clear();
  {
    TRouteInstance::TTrafficEvents none;
    record.trafficEvents.SwapContents(none);
    // (The observer was told; the emptied storage goes without a word.)
    none.SetObserver(nullptr);
  }
  // Swapping with an unnamed empty queue hands the old storage to that temporary, which is
  // destroyed at the end of the statement.
  tq7std::deque<TRouteInstance::TPair>().swap(record.delayTable);
  record.trafficItems.clear();
}

CRouteInstanceTable::~CRouteInstanceTable() {
  // The services manager must still be set here, because Release uses it to decide how the
  // preferences are given back; it is cleared after the loop.
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) Release(it->second);
  m_lastId = 0;
  m_pServicesManager = nullptr;
}

const TRouteInstance* CRouteInstanceTable::Find(uint32 id) const {
  TInstances::iterator it = m_instances.find(id);
  return it == m_instances.end() ? nullptr : &it->second;
}

TRouteInstance* CRouteInstanceTable::Get(uint32 id) {
  TInstances::iterator it = m_instances.find(id);
  return it == m_instances.end() ? nullptr : &it->second;
}

uint32 CRouteInstanceTable::GetNewestId() const {
  uint32 newest = kNoRoute;
  // The map is ordered by id, so the last entry visited has the greatest one.
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) newest = it->first;
  return newest;
}

// The cursor belongs to the table, so a second walk started inside a first one moves the first one
// too.
uint32 CRouteInstanceTable::First() {
  TInstances::iterator it = m_instances.begin();
  m_cursorId = it == m_instances.end() ? kNoRoute : it->first;
  return m_cursorId;
}

// Each step searches from the beginning for the first id above the cursor. With ids 3, 5 and 8 and
// the cursor at 5, the result is 8 whether or not 5 still exists. After the end the cursor stays
// at kNoRoute until First is called.
uint32 CRouteInstanceTable::Next() {
  if (m_cursorId == kNoRoute) return kNoRoute;
  // The entry at the cursor may have been deleted: go on after its id.
  TInstances::iterator it = m_instances.begin();
  while (it != m_instances.end() && it->first <= m_cursorId) ++it;
  m_cursorId = it == m_instances.end() ? kNoRoute : it->first;
  return m_cursorId;
}

// This only counts: a record whose count falls to 0 stays in the table until DeleteInstance is
// called.
int32 CRouteInstanceTable::Reference(uint32 id, int32 delta) {
  TRouteInstance* r = Get(id);
  if (!r) return -1;
  r->references += delta;
  return r->references;
}

uint32 CRouteInstanceTable::FindByEngine(const CRoutingEngine* engine) const {
  // Without this test, null would match the first record that has no engine.
  if (!engine) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.routingEngine == engine) return it->first;
  return kNoRoute;
}

uint32 CRouteInstanceTable::FindByListener(const tq7Api::IProgressListener* listener) const {
  if (!listener) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.progressListener == listener) return it->first;
  return kNoRoute;
}

// The parent is compared as a signed number, and kNoRoute turns into -1, the value a record
// without a parent holds, so ask with a real id.
uint32 CRouteInstanceTable::FindCandidateOf(uint32 parent) const {
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.betterRouteParent == int32(parent)) return it->first;
  return kNoRoute;
}

bool CRouteInstanceTable::DeleteInstance(uint32 id) {
  TRouteInstance* r = Get(id);
  if (!r) return false;
  Release(*r);
  // Erasing comes last, because r points into the map entry that ends here.
  m_instances.erase(id);
  return true;
}

int32 CRouteInstanceTable::GetStatus(uint32 id) const {
  const TRouteInstance* r = Find(id);
  return r ? r->status : -1;
}

bool CRouteInstanceTable::SetStatus(uint32 id, int32 status) {
  TRouteInstance* r = Get(id);
  if (!r) return false;
  r->status = status;
  return true;
}

int32 CRouteInstanceTable::GetMapId(uint32 id) const {
  const TRouteInstance* r = Find(id);
  return r ? r->mapId : -1;
}

CRoutingEngine* CRouteInstanceTable::GetEngine(uint32 id) const {
  const TRouteInstance* r = Find(id);
  return r ? r->routingEngine : nullptr;
}

tq7Api::IProgressListener* CRouteInstanceTable::GetProgressListener(uint32 id) const {
  const TRouteInstance* r = Find(id);
  return r ? r->progressListener : nullptr;
}

uint32 CRouteInstanceTable::Add(CRouteInstanceTable* table, tq7Api::IProgressListener* listener) {
  CRoutingEngine* engine = CRoutingEngine::Create();
  if (!engine) return kNoRoute;
  if (!engine->Init(nullptr, nullptr, CRoutingEngine::kNoMap, nullptr, nullptr)) {
    CRoutingEngine::Destroy(engine);
    return kNoRoute;
  }
  // The id is used up even when the insertion fails, so ids can have gaps. The counter starts at
  // 0, which makes 1 the first id, and At relies on no record having an id above the counter.
  const uint32 id = ++table->m_lastId;
  bool inserted = false;
  // Kept outside the block because the failure path needs the pointer after the temporary record
  // is gone. It stays null without a services manager.
  tq7Api::IRoutePreferences* preferences = nullptr;
  {
    // A record's destructor does not free the engine or the preferences, so the copy in the map
    // can go on using the same pointers when the temporary dies.
    TRouteInstance temporary;
    ConstructRecord(temporary);
    temporary.id = id;
    temporary.routingEngine = engine;
    temporary.progressListener = listener;
    if (table->m_pServicesManager) table->m_pServicesManager->ProduceRoutePreferences(temporary.routePreferences);
    preferences = temporary.routePreferences;
    // A copy that could not get its set header or queue storage is refused
    // too: it would not work as an entry.
    inserted = table->m_instances.insert_unique(std::make_pair(id, temporary)).second;
    if (inserted) {
      const TRouteInstance& stored = table->m_instances.find(id)->second;
      if (stored.trafficItems.failed() || stored.delayTable.failed()) {
        // Erasing drops the stored copy alone; the engine and the preferences are released by the
        // failure path below.
        table->m_instances.erase(id);
        inserted = false;
      }
    }
  }
  if (!inserted) {
    if (table->m_pServicesManager) table->m_pServicesManager->ReleaseRoutePreferences(preferences);
    CRoutingEngine::Destroy(engine);
    return kNoRoute;
  }
  return id;
}

bool CRouteInstanceTable::SetAttachedObject(uint32 id, IRouteAttachment* object, bool owned) {
  TRouteInstance* r = Get(id);
  if (!r) return false;
  // The same object again is kept, owned or not: deleting it would leave
  // the entry pointing at freed memory.
  if (r->ownsResultRoutes && r->resultRoutes && r->resultRoutes != object) delete r->resultRoutes;
  // The flag is replaced along with the pointer, so passing the same object again with owned false
  // hands its ownership back to the caller.
  r->resultRoutes = object;
  r->ownsResultRoutes = owned;
  return true;
}

bool CRouteInstanceTable::SetRequestKey(uint32 id, int32 key) {
  TRouteInstance* r = Get(id);
  if (!r) return false;
  r->requestKey = key;
  return true;
}

uint32 CRouteInstanceTable::FindByRequestKey(int32 key) const {
  // A record without a key holds -1 by default, so searching for -1 would find one of those.
  if (key == -1) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it)
    if (it->second.requestKey == key) return it->first;
  return kNoRoute;
}

namespace {
// Exchanges the keys of two tile sets.
void ExchangeTiles(tq7std::set<uint32>& a, tq7std::set<uint32>& b) {
  // The keys of a are set aside first, because a is emptied before it is filled from b.
  tq7std::vector<uint32> keys;
  for (tq7std::set<uint32>::iterator it = a.begin(); it != a.end(); ++it) keys.push_back(*it);
  a.clear();
  for (tq7std::set<uint32>::iterator it = b.begin(); it != b.end(); ++it) a.insert(*it);
  b.clear();
  for (uint32 i = 0; i < keys.size(); ++i) b.insert(keys[i]);
}
}  // namespace

// Events are compared position by position up to the first difference. Two new events against
// three stored ones differ by count, so no event is looked at; three against three equal ones
// leave changed false, and the new list stays with the caller. Tiles, refresh flag and value are
// replaced either way.
bool CRouteInstanceTable::ReplaceTrafficData(uint32 id, tq7std::set<uint32>& tiles, TTrafficEvents& events,
                                             int32 value, bool& changed) {
  changed = false;
  TRouteInstance* r = Get(id);
  if (!r) return false;
  const uint32 n = events.GetCount();
  changed = n != r->trafficEvents.GetCount();
  for (uint32 i = 0; i < n && !changed; ++i) {
    const tq7ApiImpl::CTrafficEventImpl* a = static_cast<const tq7ApiImpl::CTrafficEventImpl*>(events.GetAt(i));
    // The loop body is reached only when the counts are equal, so i is in range for both lists. A
    // null entry on either side counts as a change.
    const tq7ApiImpl::CTrafficEventImpl* b = static_cast<const tq7ApiImpl::CTrafficEventImpl*>(r->trafficEvents.GetAt(i));
    changed = !a || !b || !a->SameAs(*b);
  }
  if (changed) r->trafficEvents.SwapContents(events);
  ExchangeTiles(r->trafficItems, tiles);
  r->trafficRefresh = false;
  r->trafficValue = value;
  return true;
}

// For key 0x20018005 bit 31 is clear and bit 29 is set, so the level is 1; the column is the low
// 15 bits, 5, and the row is 0x18005 shifted right by 15, 3. The outputs are left untouched when
// no marker is found.
bool CRouteInstanceTable::DecodeTrafficTile(uint32 key, int32& level, int32& column, int32& row) {
  for (int32 L = 0; L < 16; ++L) {
    if (!(key & (1u << (31 - 2 * L)))) continue;
    level = L;
    column = int32(key & ((1u << (16 - L)) - 1u));
    // The mask keeps just the bits below the marker, which removes the marker and whatever stands
    // above it, such as bit 30 at level 1, before the column is shifted out.
    row = int32((key & (0xFFFFFFFFu >> (2 * L + 1))) >> (16 - L));
    return true;
  }
  return false;
}

void CRouteInstanceTable::MarkTrafficTile(uint32 key) {
  int32 level = 0, column = 0, row = 0;
  if (!DecodeTrafficTile(key, level, column, row)) return;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) {
    TRouteInstance& r = it->second;
    if (r.trafficItems.find(key) != r.trafficItems.end()) r.trafficRefresh = true;
    // This test does not depend on the one before: an area can hold a tile that the record's tile
    // set lacks. With left 10 and right 12, columns 10 and 11 count and 12 does not.
    if (column >= r.area.left && column < r.area.right && row >= r.area.top && row < r.area.bottom)
      r.notificationDue = true;
  }
}

// A new record answers true because its refresh flag starts set, and one whose last replacement
// brought no tiles goes on answering true.
bool CRouteInstanceTable::IsTrafficUpdateNeeded(uint32 id) const {
  const TRouteInstance* r = Find(id);
  return r && (r->trafficRefresh || r->trafficItems.empty());
}

// The tile set is kept even with all three switches on, so MarkTrafficTile still finds the record
// by its old tiles until ReplaceTrafficData exchanges them.
bool CRouteInstanceTable::ResetTraffic(uint32 id, bool setNotificationDue, bool clearQueue, bool clearEvents) {
  TRouteInstance* r = Get(id);
  if (!r) return false;
  r->trafficRefresh = true;
  if (clearEvents) {
    r->trafficEvents.Clear();  // the list tells its observer
  }
  if (setNotificationDue) r->notificationDue = true;
  if (clearQueue) r->delayTable.clear();
  return true;
}

bool CRouteInstanceTable::TakeNotificationDue(uint32 id) {
  TRouteInstance* r = Get(id);
  // Without an engine the flag is not consumed but stays as it is.
  if (!r || !r->routingEngine) return false;
  const bool due = r->notificationDue;
  // Reading takes the flag away, so a second call returns false until it is raised again.
  r->notificationDue = false;
  return due;
}

// ---- One record's fields by route index.

#define ROUTE_GETTER(Type, Name, field, fallback)            \
  Type CRouteInstanceTable::Name(uint32 index) const {       \
    const TRouteInstance* r = At(index);               \
    return r ? r->field : fallback;                          \
  }
// The macros suit fields whose storing has no further effect. SetRouteSecondValue is written out
// below because it also raises the refresh flag.
#define ROUTE_SETTER(Type, Name, field)                      \
  bool CRouteInstanceTable::Name(uint32 index, Type value) { \
    TRouteInstance* r = At(index);                     \
    if (!r) return false;                                    \
    r->field = value;                                        \
    return true;                                             \
  }

// A fallback of 0 for the calculation mode, option bits or traffic value equals a value a record
// can really hold, so an absent record cannot be told apart by it.
ROUTE_GETTER(CRoutingEngine*, GetRouteRoutingEngine, routingEngine, nullptr)
ROUTE_GETTER(int32, GetRouteState, status, -1)
ROUTE_SETTER(int32, SetRouteState, status)
ROUTE_GETTER(int32, GetRouteMapId, mapId, -1)
ROUTE_SETTER(int32, SetRouteMapId, mapId)
ROUTE_GETTER(bool, GetRouteFlag, holdsMap, false)
ROUTE_SETTER(bool, SetRouteFlag, holdsMap)
ROUTE_GETTER(tq7Api::IProgressListener*, GetRouteListener, progressListener, nullptr)
ROUTE_SETTER(tq7Api::IProgressListener*, SetRouteListener, progressListener)
ROUTE_GETTER(IRouteAttachment*, GetRouteAttachedObject, resultRoutes, nullptr)
ROUTE_GETTER(tq7Api::IRoutePreferences*, GetRouteInstanceObject, routePreferences, nullptr)
ROUTE_GETTER(int32, GetRouteCalculationMode, calculationMode, 0)
ROUTE_SETTER(int32, SetRouteCalculationMode, calculationMode)
ROUTE_GETTER(int32, GetRouteSecondValue, betterRouteParent, 0)
ROUTE_GETTER(int32, GetRouteRequestKey, requestKey, -1)
ROUTE_GETTER(uint8, GetRouteOptionBits, flags, 0)
ROUTE_SETTER(uint8, SetRouteOptionBits, flags)
ROUTE_GETTER(int32, GetRouteTrafficValue, trafficValue, 0)

#undef ROUTE_GETTER
#undef ROUTE_SETTER

bool CRouteInstanceTable::SetRouteSecondValue(uint32 index, int32 value) {
  TRouteInstance* r = At(index);
  if (!r) return false;
  r->betterRouteParent = value;
  r->trafficRefresh = true;
  return true;
}

// The pointer leads into the record itself and must not be used once the record is deleted.
tq7std::deque<TRouteInstance::TPair>* CRouteInstanceTable::GetRouteTrafficQueue(uint32 index) {
  TRouteInstance* r = At(index);
  return r ? &r->delayTable : nullptr;
}

CRouteInstanceTable::TTrafficEvents* CRouteInstanceTable::GetRouteTrafficEvents(uint32 index) {
  TRouteInstance* r = At(index);
  return r ? &r->trafficEvents : nullptr;
}

// MarkTrafficTile compares this area with tile columns and rows, so it has to be given in those
// units.
bool CRouteInstanceTable::SetRouteTrafficRectangle(uint32 index, const recti& area) {
  TRouteInstance* r = WithEngine(index);
  if (!r) return false;
  r->area = area;
  return true;
}

int32 CRouteInstanceTable::GetRouteComparisonValue1(uint32 index) const {
  const TRouteInstance* r = WithEngine(index);
  return r ? r->candidate : -1;
}

bool CRouteInstanceTable::SetRouteComparisonValue1(uint32 index, int32 value) {
  TRouteInstance* r = WithEngine(index);
  if (!r) return false;
  r->candidate = value;
  return true;
}

int32 CRouteInstanceTable::GetRouteComparisonValue2(uint32 index) const {
  const TRouteInstance* r = WithEngine(index);
  return r ? r->candidateStart : -1;
}

bool CRouteInstanceTable::SetRouteComparisonValue2(uint32 index, int32 value) {
  TRouteInstance* r = WithEngine(index);
  if (!r) return false;
  r->candidateStart = value;
  return true;
}

bool CRouteInstanceTable::SetRouteComparisonResults(uint32 index, int32 a, int32 b, int32 c, int32 d) {
  TRouteInstance* r = WithEngine(index);
  if (!r) return false;
  r->candidateValues[0] = a;
  r->candidateValues[1] = b;
  r->candidateValues[2] = c;
  r->candidateValues[3] = d;
  return true;
}

// The four outputs keep their old values when false is returned.
bool CRouteInstanceTable::GetRouteComparisonResults(uint32 index, int32& a, int32& b, int32& c, int32& d) const {
  const TRouteInstance* r = WithEngine(index);
  if (!r) return false;
  a = r->candidateValues[0];
  b = r->candidateValues[1];
  c = r->candidateValues[2];
  d = r->candidateValues[3];
  return true;
}

uint32 CRouteInstanceTable::FindByListener(const tq7Api::IProgressListener* listener, bool onlyActive) const {
  if (!listener) return kNoRoute;
  for (TInstances::iterator it = m_instances.begin(); it != m_instances.end(); ++it) {
    const TRouteInstance& r = it->second;
    if (r.progressListener != listener) continue;
    // An idle record is passed over and the search goes on: if a listener has idle route 4 and
    // computing route 7, the answer is 7 with onlyActive and 4 without.
    if (onlyActive && r.status != 1 && r.status != 2) continue;
    return it->first;
  }
  return kNoRoute;
}

// Afterwards the caller's queue holds the record's former pairs; for an absent record it is left
// as it was.
bool CRouteInstanceTable::SwapTrafficQueue(uint32 index, tq7std::deque<TRouteInstance::TPair>& queue) {
  TRouteInstance* r = At(index);
  if (!r) return false;
  r->delayTable.swap(queue);
  return true;
}
