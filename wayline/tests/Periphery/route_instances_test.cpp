// The navigation service's route-instance table.
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Periphery/RouteInstances.h"
#include "periphery_fixture.h"
#include "support/counting_services.h"
#include "support/counted_route_attachment.h"
#include "support/recording_progress.h"
#include "support/traffic_events_observer.h"

namespace periphery_test {
namespace {

using wayline_test::CountingServices;

using Attachment = wayline_test::CountedRouteAttachment;
using Listener = wayline_test::RecordingProgress;

// Drives the route-instance table through adding, lookup, traffic updates and teardown, and checks
// the answers together with memory usage and the counts kept by the test services and attachments.
// Add hands out ids from 1 and gives an entry its own routing engine and, when the services can
// supply one, a preferences object that goes back to them on deletion. The traffic tests share a
// table made in SetUp and deleted in TearDown, and feed it tile sets and event lists through
// ReplaceTrafficData. The closing tests work on an event list and a single record without a table.
class RouteInstances : public PeripheryTest {};

TEST_F(RouteInstances, EntriesStartWithTheirInitialValues) {
  CountingServices services;
  // Read before the table exists, so that the comparison after Delete covers the table itself as
  // well as its entries and engines.
  const uint32 before = Usage();
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  ASSERT_NE(nullptr, t);
  int listenerDeleted = 0;
  Listener listener;
  listener.deleted = &listenerDeleted;
  EXPECT_EQ(1u, CRouteInstanceTable::Add(t, &listener));
  EXPECT_EQ(2u, CRouteInstanceTable::Add(t, nullptr));
  EXPECT_EQ(3u, CRouteInstanceTable::Add(t, &listener));
  const TRouteInstance* r = t->Find(2);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(2u, r->id);
  EXPECT_EQ(nullptr, r->progressListener);
  EXPECT_NE(nullptr, r->routingEngine);
  EXPECT_NE(nullptr, r->routePreferences);
  EXPECT_NE(t->Find(1)->routingEngine, r->routingEngine);
  EXPECT_EQ(&listener, t->Find(3)->progressListener);
  // The four -1 values are, in order, mapId, betterRouteParent, candidate and candidateStart; the
  // other fields start at 0. One vector comparison prints both full lists when a default changes.
  EXPECT_EQ((std::vector<int32>{0, 0, -1, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0}),
            (std::vector<int32>{r->references, r->status, r->mapId, r->holdsMap, r->ownsResultRoutes,
                                r->calculationMode, r->betterRouteParent, r->candidate, r->candidateStart,
                                int32(r->totalDelay), r->candidateValues[0], r->candidateValues[3], r->area.left}));
  EXPECT_TRUE(r->trafficRefresh);
  EXPECT_FALSE(r->flags);
  EXPECT_FALSE(r->notificationDue);
  EXPECT_EQ(nullptr, r->resultRoutes);
  EXPECT_EQ(0u, r->trafficItems.size());
  EXPECT_EQ(0u, r->delayTable.size());
  EXPECT_EQ(1u, r->delayTable.map_size());  // one block ready
  EXPECT_EQ(0u, r->trafficEvents.GetCount());
  EXPECT_EQ(3, services.live);

  // Deleting releases one preferences object per entry, every engine, and
  // owned attachments only; never the listener.
  int attachmentsDeleted = 0;
  TRouteInstance& one = t->GetInstances().lookup(1)[0];
  one.resultRoutes = new Attachment(&attachmentsDeleted);
  one.ownsResultRoutes = true;
  // This one lives on the stack and its entry's ownsResultRoutes stays false, so Delete must not
  // touch it. The expected count of 1 comes from the heap attachment alone; this object's own
  // destructor runs only after the checks.
  Attachment notOwned(&attachmentsDeleted);
  t->GetInstances().lookup(3)->resultRoutes = &notOwned;
  CRoutingEngine::SetProgress(one.routingEngine, nullptr);
  CRouteInstanceTable::Delete(t);
  EXPECT_EQ(1, attachmentsDeleted);
  EXPECT_EQ(3, services.released);
  EXPECT_EQ(0, services.live);
  EXPECT_EQ(0, listenerDeleted);
  EXPECT_EQ(before, Usage());  // engines and entries freed
  CRouteInstanceTable::Delete(nullptr);
}

TEST_F(RouteInstances, AnEntryWithoutPreferencesIsStillAdded) {
  CountingServices services;
  // The services now hand out no preferences. Add treats that as acceptable: the entry gets its id
  // with a null pointer, and Delete has nothing to give back, hence the zero releases below.
  services.noMemory = true;
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  EXPECT_EQ(1u, CRouteInstanceTable::Add(t, nullptr));
  EXPECT_EQ(nullptr, t->Find(1)->routePreferences);
  CRouteInstanceTable::Delete(t);
  EXPECT_EQ(0, services.released);
}

TEST_F(RouteInstances, FailedAddsLeaveNothingAndConsumeAnIdOnlyAfterTheEngine) {
  // Every allocation of an Add made to fail in turn: engine creation and
  // initialisation failures keep the id, later failures consume it; no
  // failure leaves memory or preferences behind.
  CountingServices services;
  const uint32 before = Usage();
  bool sawKept = false, sawConsumed = false;
  // skip is the number of allocations let through before the single failure. It grows until Add
  // finishes without reaching the failing one, which ends the loop; 80 is only an upper limit on
  // the tries.
  for (int skip = 0; skip < 80; ++skip) {
    CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
    ASSERT_NE(nullptr, t);
    FailingHeap::Install(1);
    FailingHeap::Skip() = skip;
    const uint32 first = CRouteInstanceTable::Add(t, nullptr);
    // No failure left means that the planned one was used up inside Add. It has to be read before
    // Remove, and the heap has to work again before the second Add.
    const bool failed = FailingHeap::FailLeft() == 0;
    FailingHeap::Remove();
    // This Add succeeds and so reveals the counter: id 1 means the failed call kept its id, id 2
    // means it used it up.
    const uint32 next = CRouteInstanceTable::Add(t, nullptr);
    if (!failed) {
      EXPECT_EQ(1u, first);
      EXPECT_EQ(2u, next);
      CRouteInstanceTable::Delete(t);
      break;
    }
    // An allocation failure that Add can live with still returns an id, so only refused calls are
    // judged here. The checks after Delete hold for both outcomes.
    if (first == CRouteInstanceTable::kNoRoute) {
      EXPECT_TRUE(next == 1u || next == 2u) << skip;
      (next == 1u ? sawKept : sawConsumed) = true;
      // Looks up the id that was not handed out. If next is 1 there must be nothing at 2; if next
      // is 2, the failed call must not have left a half-made entry at 1.
      EXPECT_EQ(nullptr, t->Find(1u == next ? 2u : 1u)) << skip;
      // The one live preferences object belongs to the second Add; a count of 2 would mean that
      // the failed call kept its own.
      EXPECT_EQ(1, services.live) << skip;
    }
    CRouteInstanceTable::Delete(t);
    EXPECT_EQ(0, services.live) << skip;
    EXPECT_EQ(before, Usage()) << skip;
  }
  EXPECT_TRUE(sawKept);
  EXPECT_TRUE(sawConsumed);
  FailingHeap::Install(1);
  EXPECT_EQ(nullptr, CRouteInstanceTable::Create(&services));
  // A table whose tree got no header adds nothing.
  FailingHeap::Install(1);
  // One allocation passes, which is the table's own, and the next fails, which is the tree's
  // header. Create still returns a table, so Add has to cope with a tree that cannot hold
  // anything.
  FailingHeap::Skip() = 1;
  CRouteInstanceTable* headless = CRouteInstanceTable::Create(&services);
  FailingHeap::Remove();
  ASSERT_NE(nullptr, headless);
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, CRouteInstanceTable::Add(headless, nullptr));
  EXPECT_EQ(0, services.live);
  CRouteInstanceTable::Delete(headless);
  EXPECT_EQ(before, Usage());
}

TEST_F(RouteInstances, LookUpsFromAnotherThreadUnderTheCallersLock) {
  // A reporting thread finds entries by engine, as progress reports do,
  // while this thread adds entries and finally deletes the table; both
  // hold the lock the caller owns (run under ThreadSanitizer by CI).
  CountingServices services;
  CRouteInstanceTable* t = CRouteInstanceTable::Create(&services);
  std::mutex lock;
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::thread reporter([&] {
    while (!stop.load()) {
      std::lock_guard<std::mutex> g(lock);
      // t is tested only while the lock is held, because the main thread deletes the table and
      // clears the pointer under the same lock. The continue ends the scope of the guard, so the
      // lock is released before the next round.
      if (!t) continue;
      CRouteInstanceTable::TInstances& all = t->GetInstances();
      for (auto it = all.begin(); it != all.end(); ++it)
        if (it->second.routingEngine && it->second.routingEngine->GetProgressReceiver() == nullptr) ++found;
    }
  });
  for (int i = 0; i < 50; ++i) {
    // The lock is taken anew for every entry, which lets the reporter in between two additions and
    // makes it walk a tree that is still growing.
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(uint32(i + 1), CRouteInstanceTable::Add(t, nullptr));
  }
  while (found.load() == 0) std::this_thread::yield();
  {
    // The wait above ends only when the reporter has counted an entry, so the walk has really run
    // by now. Deleting and clearing t in one locked block leaves no moment in which the reporter
    // could see a pointer to a deleted table.
    std::lock_guard<std::mutex> g(lock);
    CRouteInstanceTable::Delete(t);
    t = nullptr;
  }
  // The reporter uses the lock, the flags and t by reference, so it must be stopped and joined
  // before these locals go out of scope. Until then it keeps looping and finds t null.
  stop = true;
  reporter.join();
  // One preferences object came back for each of the 50 entries.
  EXPECT_EQ(50, services.released);
}

// Traffic along the entries' routes.
class RouteTraffic : public PeripheryTest {
 protected:
  void SetUp() override {
    PeripheryTest::SetUp();
    table = CRouteInstanceTable::Create(&services);
    ASSERT_NE(nullptr, table);
  }
  void TearDown() override {
    // The table goes first, while the services member that takes back its preferences is still
    // alive and before the base fixture is torn down.
    CRouteInstanceTable::Delete(table);
    PeripheryTest::TearDown();
  }
  // An event list of (code, category, event id, distance, length, delay)
  // rows.
  static void Fill(CRouteInstanceTable::TTrafficEvents& list, const std::vector<std::array<int32, 6>>& rows) {
    // The columns are not in the order of the assignments: column 3 is the distance and column 4
    // the length. A row {1, 2, 3, 400, 50, 6} therefore has distanceToEnd 400, length 50 and delay
    // 6.
    for (size_t i = 0; i < rows.size(); ++i) {
      // As the traffic manager's route walk fills it.
      TRouteTrafficEvent walked;
      walked.code = uint32(rows[i][0]);
      walked.type = uint32(rows[i][1]);
      walked.eventId = uint32(rows[i][2]);
      walked.length = rows[i][4];
      walked.distanceToEnd = uint32(rows[i][3]);
      walked.delay = rows[i][5];
      tq7ApiImpl::CTrafficEventImpl* e = new tq7ApiImpl::CTrafficEventImpl();
      e->SetRouteEvent(walked, 0);
      // Adopt answers 1 for every row, so 1 means success and is not the new count; Add and Insert
      // answer 0 on success. The event is handed over and not deleted here. A failed assertion
      // leaves only this helper, not the test that called it.
      ASSERT_EQ(1, list.Adopt(e));
    }
  }
  CountingServices services;
  CRouteInstanceTable* table = nullptr;
};

TEST_F(RouteTraffic, UnknownIndexesGiveTheDefaults) {
  // The table is still empty, so its counter is 0. Numeric getters answer -1 for an unknown index,
  // while the yes/no operations answer false and change nothing.
  EXPECT_EQ(-1, table->GetStatus(0));
  EXPECT_EQ(-1, table->GetMapId(5)) << "above the counter";
  EXPECT_FALSE(table->IsTrafficUpdateNeeded(1));
  EXPECT_FALSE(table->TakeNotificationDue(1));
  EXPECT_FALSE(table->ResetTraffic(1, true, true, true));
  const uint32 id = CRouteInstanceTable::Add(table, nullptr);
  ASSERT_EQ(1u, id);
  EXPECT_TRUE(table->IsTrafficUpdateNeeded(id)) << "a new entry is always checked";
  // A fresh entry's key is itself -1, so a plain comparison would match it. The search has to
  // refuse -1 as a key, and must do so again after a real key has been set back to -1.
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, table->FindByRequestKey(-1));
  ASSERT_TRUE(table->SetRequestKey(id, 7));
  EXPECT_EQ(id, table->FindByRequestKey(7));
  ASSERT_TRUE(table->SetRequestKey(id, -1));
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, table->FindByRequestKey(-1)) << "-1 is never found";
}

TEST_F(RouteTraffic, AnOwnedAttachmentIsDeletedWhenReplacedButNotWhenSetAgain) {
  const uint32 id = CRouteInstanceTable::Add(table, nullptr);
  int deleted = 0;
  Attachment* first = new Attachment(&deleted);
  Attachment* second = new Attachment(&deleted);
  ASSERT_TRUE(table->SetAttachedObject(id, first, true));
  // Passing the object that is already attached must be recognised. Deleting the old one first, as
  // for a real replacement, would leave the entry with a dead pointer.
  ASSERT_TRUE(table->SetAttachedObject(id, first, true));
  EXPECT_EQ(0, deleted) << "the same object stays alive";
  ASSERT_TRUE(table->SetAttachedObject(id, second, true));
  EXPECT_EQ(1, deleted);
  EXPECT_EQ(second, table->Find(id)->resultRoutes);
  // There is no entry 9, so the call refuses; second still belongs to entry 1.
  EXPECT_FALSE(table->SetAttachedObject(9, second, true));
  // The table deletes the owned one with the entry.
}

TEST_F(RouteTraffic, AReplacementSwapsTheTilesAndTakesTheEventsOnlyWhenTheyDiffer) {
  const uint32 id = CRouteInstanceTable::Add(table, nullptr);
  const std::vector<std::array<int32, 6>> rows = {{1, 2, 3, 400, 50, 6}, {7, 1, 9, 900, 80, 12}};
  CRouteInstanceTable::TTrafficEvents events;
  Fill(events, rows);
  tq7std::set<uint32> tiles;
  tiles.insert(0x80000001u);
  bool changed = false;
  ASSERT_TRUE(table->ReplaceTrafficData(id, tiles, events, 33, changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(0u, events.GetCount()) << "the caller now holds the entry's old, empty list";
  const TRouteInstance* r = table->Find(id);
  ASSERT_EQ(2u, r->trafficEvents.GetCount());
  // The address is kept because the next step needs identity and not equality: an equal list must
  // leave these very objects in place.
  const tq7Api::IRouteTrafficEvent* kept = r->trafficEvents.GetAt(0);
  EXPECT_EQ(1u, r->trafficItems.size());
  EXPECT_FALSE(r->trafficRefresh);
  EXPECT_EQ(33, r->trafficValue);
  EXPECT_FALSE(table->IsTrafficUpdateNeeded(id));

  // An equal list: the old objects stay, the tiles are still swapped.
  CRouteInstanceTable::TTrafficEvents same;
  // The same rows in newly made objects: equal by value, different by address.
  Fill(same, rows);
  tq7std::set<uint32> other;
  other.insert(0x80000002u);
  other.insert(0x80000003u);
  // The first replacement cleared trafficRefresh, so it is raised again here. Otherwise the later
  // check could not tell whether a replacement without a change in the events clears it too.
  ASSERT_TRUE(table->ResetTraffic(id, false, false, false));
  ASSERT_TRUE(table->ReplaceTrafficData(id, other, same, 34, changed));
  // The tile set went from one tile to two, yet changed is false: it reports on the events only. A
  // caller must not take it as a sign that the tiles stayed the same.
  EXPECT_FALSE(changed);
  EXPECT_EQ(kept, r->trafficEvents.GetAt(0));
  EXPECT_EQ(2u, same.GetCount()) << "the caller keeps its list";
  EXPECT_EQ(2u, r->trafficItems.size());
  EXPECT_FALSE(r->trafficRefresh);

  // Only the last event's measured value differs, or one value of another
  // column, or the count: each is a change.
  for (int column = 0; column < 7; ++column) {
    // Columns 0 to 5 raise one value of the second row, so column 4 turns its length 80 into 81;
    // column 6 drops that row. The first row always matches, so a comparison that stopped early
    // would miss the difference.
    std::vector<std::array<int32, 6>> changedRows = rows;
    if (column < 6)
      changedRows[1][column] += 1;
    else
      changedRows.pop_back();
    CRouteInstanceTable::TTrafficEvents next;
    Fill(next, changedRows);
    tq7std::set<uint32> none;
    ASSERT_TRUE(table->ReplaceTrafficData(id, none, next, 0, changed));
    EXPECT_TRUE(changed) << column;
    // Back to the original rows for the next case.
    CRouteInstanceTable::TTrafficEvents back;
    // Without this the next case would be compared with the altered rows and would differ in two
    // places, which would hide a column that is not compared.
    Fill(back, rows);
    ASSERT_TRUE(table->ReplaceTrafficData(id, none, back, 0, changed));
  }
}

// The level is read from the highest set bit at an odd position: bit 31 is level 0, and the marker
// moves down two bits per level. Below it come 15 - level row bits and then 16 - level column
// bits. For level 1 the marker is bit 29, so 3 << 15 is row 3 and the lower 15 bits are column
// 0x7FFF. Odd bits inside the row or column do no harm, since the highest one counts; a key with
// even bits only has no level.
TEST_F(RouteTraffic, TileKeysCarryTheirLevelInTheHighestOddStepBit) {
  struct Case {
    uint32 key;
    bool valid;
    int32 level, column, row;
  };
  const Case cases[] = {
      {0x80000000u | (5u << 16) | 9u, true, 0, 9, 5},             // level 0: 15 row bits, 16 column bits
      {0x20000000u | (3u << 15) | 0x7FFFu, true, 1, 0x7FFF, 3},  // level 1
      {0x00008000u | (1u << 8) | 0xFFu, true, 8, 0xFF, 1},       // level 8: the marker at bit 15
      {0x00000002u, true, 15, 0, 0},                              // level 15: the marker at bit 1
      {0u, false, 0, 0, 0},                                       // no marker
      {0x55555555u, false, 0, 0, 0},                               // only even bits
      {0x40000000u | 0x10000000u | 1u, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs start at -1, a value that no case expects, so one that is left unwritten fails.
    // For keys without a marker only the false result is checked, not the outputs.
    int32 level = -1, column = -1, row = -1;
    EXPECT_EQ(c.valid, CRouteInstanceTable::DecodeTrafficTile(c.key, level, column, row)) << std::hex << c.key;
    if (!c.valid) continue;
    EXPECT_EQ(c.level, level) << std::hex << c.key;
    EXPECT_EQ(c.column, column) << std::hex << c.key;
    EXPECT_EQ(c.row, row) << std::hex << c.key;
  }
}

TEST_F(RouteTraffic, AMarkedTileRefreshesTheRoutesCrossingItAndWarnsThoseWhoseAreaHoldsIt) {
  const uint32 crossing = CRouteInstanceTable::Add(table, nullptr);
  const uint32 around = CRouteInstanceTable::Add(table, nullptr);
  const uint32 key = 0x80000000u | (5u << 16) | 9u;  // column 9, row 5
  CRouteInstanceTable::TTrafficEvents none;
  bool changed = false;
  tq7std::set<uint32> tiles;
  tiles.insert(key);
  // Besides storing the tile, this clears the refresh flag that a new entry starts with; the
  // second route needs the same for the checks below to mean anything.
  ASSERT_TRUE(table->ReplaceTrafficData(crossing, tiles, none, 0, changed));
  tq7std::set<uint32> elsewhere;
  // This route's tiles do not include the marked key, so only its area can react to it.
  elsewhere.insert(0x80000001u);
  ASSERT_TRUE(table->ReplaceTrafficData(around, elsewhere, none, 0, changed));
  // The smallest area that holds the tile: 9 <= column 9 < 10 and 5 <= row 5 < 6.
  table->Get(around)->area = recti(9, 5, 10, 6);   // left and top inclusive
  // This area ends exactly at the tile, and 9 < 9 is false. The route is refreshed through its
  // tile set but gets no notification, which shows that the two reactions are decided separately.
  table->Get(crossing)->area = recti(0, 0, 9, 5);  // right and bottom exclusive
  table->MarkTrafficTile(0);                        // no level marker: nothing
  EXPECT_FALSE(table->IsTrafficUpdateNeeded(crossing));
  table->MarkTrafficTile(key);
  EXPECT_TRUE(table->IsTrafficUpdateNeeded(crossing));
  EXPECT_FALSE(table->IsTrafficUpdateNeeded(around)) << "only in the area";
  // Reading the notification also clears it, so a second caller asking about the same route gets
  // false.
  EXPECT_TRUE(table->TakeNotificationDue(around));
  EXPECT_FALSE(table->TakeNotificationDue(around)) << "taken once";
  EXPECT_FALSE(table->TakeNotificationDue(crossing));
}

TEST_F(RouteTraffic, AResetCanClearTheEventsAndTheQueueAndSetANotification) {
  const uint32 id = CRouteInstanceTable::Add(table, nullptr);
  CRouteInstanceTable::TTrafficEvents events;
  Fill(events, {{1, 2, 3, 4, 5, 6}});
  tq7std::set<uint32> tiles;
  tiles.insert(0x80000001u);
  bool changed = false;
  ASSERT_TRUE(table->ReplaceTrafficData(id, tiles, events, 0, changed));
  TRouteInstance* r = table->Get(id);
  ASSERT_TRUE(r->delayTable.push_back(TRouteInstance::TPair{1, 2}));
  // With the three switches off, a reset still raises trafficRefresh; events, queue and
  // notification are left as they are.
  ASSERT_TRUE(table->ResetTraffic(id, false, false, false));
  EXPECT_TRUE(r->trafficRefresh);
  EXPECT_EQ(1u, r->trafficEvents.GetCount());
  EXPECT_EQ(1u, r->delayTable.size());
  EXPECT_FALSE(table->TakeNotificationDue(id));
  // With the switches on, the list and the queue are emptied and a notification becomes due.
  ASSERT_TRUE(table->ResetTraffic(id, true, true, true));
  EXPECT_EQ(0u, r->trafficEvents.GetCount());
  EXPECT_EQ(0u, r->delayTable.size());
  EXPECT_TRUE(table->TakeNotificationDue(id));
}

}  // namespace
}  // namespace periphery_test

namespace periphery_test {
namespace {

TEST_F(RouteTraffic, TheRecordFamilyAnswersItsDefaultsForIndexesAboveTheCounterOrWithoutARecord) {
  // Empty table: index 0 and anything above the counter (0).
  auto expectDefaults = [&](uint32 i) {
    // Names the index in any failure, since the same block runs for several of them.
    SCOPED_TRACE(i);
    // Getters answer null, 0, false or -1 depending on the field, so 0 from the calculation mode
    // or the traffic value does not prove that a record exists. Setters answer false.
    EXPECT_EQ(nullptr, table->GetRouteRoutingEngine(i));
    EXPECT_EQ(-1, table->GetRouteState(i));
    EXPECT_FALSE(table->SetRouteState(i, 1));
    EXPECT_EQ(-1, table->GetRouteMapId(i));
    EXPECT_FALSE(table->SetRouteMapId(i, 3));
    EXPECT_FALSE(table->GetRouteFlag(i));
    EXPECT_FALSE(table->SetRouteFlag(i, true));
    EXPECT_EQ(nullptr, table->GetRouteListener(i));
    EXPECT_EQ(nullptr, table->GetRouteAttachedObject(i));
    EXPECT_EQ(nullptr, table->GetRouteInstanceObject(i));
    EXPECT_EQ(0, table->GetRouteCalculationMode(i));
    EXPECT_EQ(0, table->GetRouteSecondValue(i));
    EXPECT_FALSE(table->SetRouteSecondValue(i, 2));
    EXPECT_EQ(-1, table->GetRouteRequestKey(i));
    EXPECT_FALSE(table->SetRouteRequestKey(i, 2));
    EXPECT_EQ(0, table->GetRouteOptionBits(i));
    EXPECT_EQ(0, table->GetRouteTrafficValue(i));
    EXPECT_EQ(nullptr, table->GetRouteTrafficQueue(i));
    EXPECT_EQ(nullptr, table->GetRouteTrafficEvents(i));
    EXPECT_EQ(-1, table->GetRouteComparisonValue1(i));
    EXPECT_EQ(-1, table->GetRouteComparisonValue2(i));
    EXPECT_FALSE(table->SetRouteTrafficRectangle(i, recti(0, 0, 1, 1)));
    EXPECT_EQ(-1, table->ChangeReference(i, true));
    EXPECT_FALSE(table->EraseRouteInstance(i));
  };
  for (uint32 i : {0u, 1u, 7u}) expectDefaults(i);
  uint32 last = 0;
  // Two answers in one call: the result is the number of records, and the argument receives the
  // highest index, or kNoRoute when there are none.
  EXPECT_EQ(0u, table->GetLastRouteIndex(last));
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, last);
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, table->FirstRouteIndex());
  // With records 1 and 2: 0 has none, 3 is above the counter, and an
  // erased record gives its defaults again.
  ASSERT_EQ(1u, CRouteInstanceTable::Add(table, nullptr));
  ASSERT_EQ(2u, CRouteInstanceTable::Add(table, nullptr));
  // Erasing does not lower the counter or renumber: index 1 becomes a gap within the range while 2
  // stays valid. After this the count is 1 but the last index is 2, so the count cannot serve as a
  // loop limit.
  ASSERT_TRUE(table->EraseRouteInstance(1));
  for (uint32 i : {0u, 1u, 3u}) expectDefaults(i);
  EXPECT_EQ(1u, table->GetLastRouteIndex(last));
  EXPECT_EQ(2u, last);
}

TEST_F(RouteTraffic, TheRecordFamilyStoresEachFieldAndTheEngineBoundOnesWantAnEngine) {
  // (The count outlives the listener, whose destructor counts.)
  int deletedListeners = 0;
  Listener listener;
  listener.deleted = &deletedListeners;
  const uint32 a = CRouteInstanceTable::Add(table, &listener);
  const uint32 b = CRouteInstanceTable::Add(table, &listener);
  ASSERT_EQ(2u, b);
  // Fresh record: the construction values.
  EXPECT_NE(nullptr, table->GetRouteRoutingEngine(a));
  EXPECT_EQ(0, table->GetRouteState(a));
  EXPECT_EQ(&listener, table->GetRouteListener(a));
  EXPECT_NE(nullptr, table->GetRouteInstanceObject(a)) << "the owner made it";
  EXPECT_EQ(-1, table->GetRouteComparisonValue1(a));
  EXPECT_EQ(-1, table->GetRouteComparisonValue2(a));
  // Filled with 9 so that the zeros expected below must have been written by the call.
  int32 r[4] = {9, 9, 9, 9};
  ASSERT_TRUE(table->GetRouteComparisonResults(a, r[0], r[1], r[2], r[3]));
  EXPECT_EQ((std::vector<int32>{0, 0, 0, 0}), std::vector<int32>(r, r + 4));

  ASSERT_TRUE(table->SetRouteState(a, 2));
  ASSERT_TRUE(table->SetRouteMapId(a, 12));
  ASSERT_TRUE(table->SetRouteFlag(a, true));
  ASSERT_TRUE(table->SetRouteCalculationMode(a, 1));
  ASSERT_TRUE(table->SetRouteRequestKey(a, 44));
  ASSERT_TRUE(table->SetRouteOptionBits(a, 1));
  ASSERT_TRUE(table->SetRouteComparisonValue1(a, 5));
  ASSERT_TRUE(table->SetRouteComparisonValue2(a, 6));
  ASSERT_TRUE(table->SetRouteComparisonResults(a, 100, 200, 300, 400));
  ASSERT_TRUE(table->SetRouteTrafficRectangle(a, recti(1, 2, 3, 4)));
  EXPECT_EQ(2, table->GetRouteState(a));
  EXPECT_EQ(12, table->GetRouteMapId(a));
  EXPECT_TRUE(table->GetRouteFlag(a));
  EXPECT_EQ(1, table->GetRouteCalculationMode(a));
  EXPECT_EQ(a, table->FindByRequestKey(44));
  EXPECT_EQ(1, table->GetRouteOptionBits(a));
  EXPECT_EQ(5, table->GetRouteComparisonValue1(a));
  EXPECT_EQ(6, table->GetRouteComparisonValue2(a));
  ASSERT_TRUE(table->GetRouteComparisonResults(a, r[0], r[1], r[2], r[3]));
  EXPECT_EQ((std::vector<int32>{100, 200, 300, 400}), std::vector<int32>(r, r + 4));
  EXPECT_EQ(recti(1, 2, 3, 4), table->Find(a)->area);

  // Only the active record with the listener, in index order.
  EXPECT_EQ(a, table->FindByListener(&listener, false));
  EXPECT_EQ(a, table->FindByListener(&listener, true));
  ASSERT_TRUE(table->SetRouteState(a, 0));
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, table->FindByListener(&listener, true));
  ASSERT_TRUE(table->SetRouteState(b, 1));
  EXPECT_EQ(b, table->FindByListener(&listener, true));
  EXPECT_EQ(b, table->FindByRoutingEngine(table->GetRouteRoutingEngine(b)));

  // The second value makes the traffic be looked at again.
  tq7std::set<uint32> tiles;
  tiles.insert(0x80000001u);
  CRouteInstanceTable::TTrafficEvents events;
  bool changed = true;
  ASSERT_TRUE(table->ReplaceTrafficData(a, tiles, events, 3, changed));
  EXPECT_FALSE(table->IsTrafficUpdateNeeded(a));
  EXPECT_EQ(3, table->GetRouteTrafficValue(a));
  // The replacement above had cleared the need for an update; storing this value raises it again
  // without a separate reset.
  ASSERT_TRUE(table->SetRouteSecondValue(a, 2));
  EXPECT_EQ(2, table->GetRouteSecondValue(a));
  EXPECT_TRUE(table->IsTrafficUpdateNeeded(a));

  // The queue is exchanged whole.
  tq7std::deque<TRouteInstance::TPair> queue;
  queue.push_back(TRouteInstance::TPair{1, 2});
  queue.push_back(TRouteInstance::TPair{3, 4});
  // The record takes the two pairs and the caller gets the record's former queue, which was empty
  // here.
  ASSERT_TRUE(table->SwapTrafficQueue(a, queue));
  EXPECT_TRUE(queue.empty());
  ASSERT_EQ(2u, table->GetRouteTrafficQueue(a)->size());
  EXPECT_EQ(3, (*table->GetRouteTrafficQueue(a))[1].a);

  // References, the walk and the erase.
  EXPECT_EQ(1, table->ChangeReference(b, true));
  // The result is the count after the change. Reaching 0 does not erase the record: the walk below
  // still finds b.
  EXPECT_EQ(0, table->ChangeReference(b, false));
  // FirstRouteIndex starts the walk and NextRouteIndex takes no index, so the position is kept in
  // the table. Two walks at the same time would disturb each other.
  EXPECT_EQ(a, table->FirstRouteIndex());
  EXPECT_EQ(b, table->NextRouteIndex());
  EXPECT_EQ(CRouteInstanceTable::kNoRoute, table->NextRouteIndex());

  // Without its routing engine the engine-bound operations refuse.
  TRouteInstance* rec = table->Get(a);
  CRoutingEngine::Destroy(rec->routingEngine);
  // Cleared at once, because erasing the record below must not meet a pointer to the destroyed
  // engine.
  rec->routingEngine = nullptr;
  EXPECT_EQ(-1, table->GetRouteComparisonValue1(a));
  EXPECT_EQ(-1, table->GetRouteComparisonValue2(a));
  EXPECT_FALSE(table->SetRouteComparisonValue1(a, 1));
  EXPECT_FALSE(table->SetRouteComparisonResults(a, 1, 2, 3, 4));
  EXPECT_FALSE(table->GetRouteComparisonResults(a, r[0], r[1], r[2], r[3]));
  EXPECT_FALSE(table->SetRouteTrafficRectangle(a, recti(0, 0, 1, 1)));
  EXPECT_EQ(12, table->GetRouteMapId(a)) << "the plain fields still answer";
  ASSERT_TRUE(table->EraseRouteInstance(a));
  EXPECT_EQ(nullptr, table->GetRouteTrafficQueue(a));
  // Only a's preferences have come back; b is still in the table and is released in TearDown.
  EXPECT_EQ(1u, services.released);
  EXPECT_EQ(0, deletedListeners) << "the listener is the caller's";
}

}  // namespace
}  // namespace periphery_test

namespace periphery_test {
namespace {

// A route's traffic event list as callers get it: its index errors, its
// copies, and what its observer hears.
using EventsObserver = wayline_test::TrafficEventsObserver;

// Several fields are derived from the length, so that a copy can be checked for completeness:
// length 3 brings the route value 30 and the first index 3.
tq7ApiImpl::CTrafficEventImpl EventOfLength(int32 length) {
  tq7ApiImpl::CTrafficEventImpl e;
  e.SetLength(length);
  // A route value, the map's place and the walk's own values travel too.
  e.SetRouteValues(4, length * 10, 90);
  e.SetStretch(7, tq7ApiImpl::TCoordinates(42.5, 1.5), {11, 0x80000001u}, tq7ApiImpl::TCoordinates(42.6, 1.6),
               {12, 0x80000002u});
  e.m_FirstIndex = length;
  return e;
}

TEST(RouteTrafficEventList, IndexesCopiesAndTheObserversCalls) {
  CRouteInstanceTable::TTrafficEvents list;
  EXPECT_EQ(nullptr, list.GetAt(-1));
  EXPECT_EQ(nullptr, list.GetAt(0));
  ASSERT_EQ(0, list.Insert(EventOfLength(1), 0)) << "at the count: appended";
  ASSERT_EQ(0, list.Add(EventOfLength(3)));
  // Inserting at 1 pushes the event of length 3 up to index 2, so the lengths read 1, 2, 3.
  ASSERT_EQ(0, list.Insert(EventOfLength(2), 1));
  // The count is 3, so 3 would be the last accepted place and 4 is refused. A bad index gives -15
  // from Insert and Remove, -11 from CopyAt and null from GetAt.
  EXPECT_EQ(-15, list.Insert(EventOfLength(9), 4)) << "beyond the count";
  EXPECT_EQ(-15, list.Insert(EventOfLength(9), -1));
  ASSERT_EQ(3, list.Count());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(i + 1, list.GetAt(i)->GetLength());
  tq7ApiImpl::CTrafficEventImpl out;
  EXPECT_EQ(-11, list.CopyAt(out, -1));
  EXPECT_EQ(-11, list.CopyAt(out, 3));
  ASSERT_EQ(0, list.CopyAt(out, 2));
  EXPECT_EQ(3, out.GetLength());
  EXPECT_EQ(30, out.GetRouteValues()[1]) << "the whole event is copied";
  EXPECT_EQ(7u, out.GetMapId());
  EXPECT_EQ(0x80000002u, out.GetEndLocation().tile);
  EXPECT_EQ(3, out.m_FirstIndex);
  EXPECT_EQ(list.At(2)->GetListenerCell(), out.GetListenerCell()) << "a copy shares its source's load";
  EXPECT_EQ(-15, list.Remove(-1));
  EXPECT_EQ(-15, list.Remove(3));

  // Assigned from three events: the old ones go, three copies come, then
  // one "removed" and one "added" for the whole change.
  EventsObserver observer;
  CRouteInstanceTable::TTrafficEvents target;
  ASSERT_EQ(0, target.Add(EventOfLength(7)));
  // Set after the first Add, so the recorded calls begin with the assignment.
  target.SetObserver(&observer);
  ASSERT_EQ(0, target.Assign(list));
  // The first "removed null" is the old event of length 7 being cleared, then one "added" follows
  // per copy, and the closing pair reports the change as a whole. An observer therefore hears of
  // one assignment several times.
  EXPECT_EQ((std::vector<std::string>{"removed null", "added", "added", "added", "removed null", "added null"}),
            observer.calls);
  ASSERT_EQ(3, target.Count());
  EXPECT_NE(list.GetAt(0), target.GetAt(0)) << "copies";
  EXPECT_EQ(1, target.GetAt(0)->GetLength());
  // Assigned to itself it keeps its events and tells nothing.
  observer.calls.clear();
  // Emptying the target first, as above, would destroy the source here, so the list has to notice
  // that both are the same object.
  ASSERT_EQ(0, target.Assign(target));
  EXPECT_EQ(3, target.Count());
  EXPECT_TRUE(observer.calls.empty());
  // Removing one event is reported as "removed", while clearing the list gives "removed null". The
  // event of length 3 moves down to index 1.
  ASSERT_EQ(0, target.Remove(1));
  EXPECT_EQ((std::vector<std::string>{"removed"}), observer.calls);
  EXPECT_EQ(3, target.GetAt(1)->GetLength());
  target.Clear();
  EXPECT_EQ("removed null", observer.calls.back());
  target.SetObserver(nullptr);

  // A list the caller releases takes its events with it.
  auto* made = new CRouteInstanceTable::TTrafficEvents();
  ASSERT_NE(nullptr, made);
  ASSERT_EQ(0, made->Assign(list));
  made->Release();
}

// A torn-down record has deleted its events, told the list's observer once
// and holds no traffic any more; a record set up again has its defaults.
TEST(RouteInstanceRecord, ATornDownRecordTellsItsEventsObserverOnceAndASetUpOneHasItsDefaults) {
  TRouteInstance record;
  // The fields get values other than their defaults, so that the checks after the second set-up
  // cannot pass on leftovers.
  record.id = 7;
  record.betterRouteParent = 3;
  record.candidate = 2;
  record.requestKey = 11;
  record.trafficRefresh = false;
  record.trafficItems.insert(0x80000001u);
  record.delayTable.push_back({1, 2});
  ASSERT_EQ(0, record.trafficEvents.Add(EventOfLength(4)));
  ASSERT_EQ(0, record.trafficEvents.Add(EventOfLength(5)));
  EventsObserver observer;
  record.trafficEvents.SetObserver(&observer);
  // Two events go but the observer hears a single "removed null", and it is detached afterwards.
  // The record itself stays usable as storage for another set-up.
  CRouteInstanceTable::DestroyRecord(record);
  EXPECT_EQ((std::vector<std::string>{"removed null"}), observer.calls);
  EXPECT_EQ(0, record.trafficEvents.Count());
  EXPECT_EQ(nullptr, record.trafficEvents.GetObserver());
  EXPECT_TRUE(record.trafficItems.empty());
  EXPECT_TRUE(record.delayTable.empty());

  // Setting up follows the teardown, when the containers are already empty. The id becomes
  // 0xFFFFFFFF, not 0 or its former 7.
  CRouteInstanceTable::ConstructRecord(record);
  EXPECT_EQ(0xFFFFFFFFu, record.id);
  EXPECT_EQ(-1, record.betterRouteParent);
  EXPECT_EQ(-1, record.candidate);
  EXPECT_EQ(-1, record.requestKey);
  EXPECT_TRUE(record.trafficRefresh);
  EXPECT_EQ(-1, record.mapId);
  // Still the one call from the teardown, since calls is never cleared in this test.
  EXPECT_EQ((std::vector<std::string>{"removed null"}), observer.calls) << "nothing told by the set-up";
}

}  // namespace
}  // namespace periphery_test
