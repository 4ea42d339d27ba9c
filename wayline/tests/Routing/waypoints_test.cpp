// The waypoint list: insertion, moves, deletion, copies, events, the GPS
// waypoint and the waypoint records themselves.
#include <functional>

#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

// Fixture for the waypoint list tests. Every test starts with the town network installed, and most
// then ask BoundEngine() for an engine whose list matches its waypoints on that network. Lists
// made with CreateWaypointsEngine() have no engine behind them and stay unmatched; the test that
// makes one has to hand it to DestroyWaypointsEngine() itself. Events reach the shared observer,
// so tests clear it after their preparations and then check only what the step under test sent.
class WaypointsTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    town = roadnet_test::MakeTown();
    net = Install(BuildNetwork(town.plan));
  }
  // Waypoints named A, B, C, ... along North Street.
  CBaseWaypoint Named(const std::u16string& name, double east = 50) {
    // Two calls with the same name and distance give equal waypoints, which the copy test needs
    // for its repeated A.
    return Waypoint(net->MapNear(town.grid[0][0], east, 2), name);
  }
  // Joins text 0 of the waypoints in list order without a separator, so with one-letter names the
  // whole order is a single string: B, C, A reads as "BCA".
  static std::u16string Names(IWaypointsEng* list) {
    std::u16string s;
    for (int32 i = 0; i < list->GetCount(); ++i) s += Str(list->GetWaypoint(i)->GetText(0));
    return s;
  }
  Town town;
  RoadNetworkDouble* net = nullptr;
};

TEST_F(WaypointsTest, BaseWaypointStartsEmptyAndKeepsItsSpareText) {
  CBaseWaypoint w;
  // An unset position and value read as TQ7INT_MAX, while the reference, link and tile read as -1,
  // so 0 stays usable as a real value.
  EXPECT_EQ(vec2i(TQ7INT_MAX, TQ7INT_MAX), w.GetPosition());
  EXPECT_EQ(TQ7INT_MAX, *w.GetValueAddress());
  EXPECT_EQ(-1, w.GetData());
  EXPECT_EQ(-1, w.GetLinkId());
  EXPECT_EQ(-1, w.GetLinkTileId());
  // Texts 0 to 17 exist. A write to 18 is dropped, and reads past the end all return one shared
  // spare text, which therefore has to stay empty.
  w.SetText(18, tq7PWString(u"ignored"));
  w.SetText(17, tq7PWString(u"last"));
  EXPECT_TRUE(w.GetText(18).IsEmpty());
  EXPECT_EQ(&w.GetText(18), &w.GetText(40));
  EXPECT_EQ(u"last", Str(w.GetText(17)));
  vec3i p3;
  // The height is not kept: y goes in as 9 and comes back as 0, while x and z carry the flat
  // position.
  w.SetPosition3(vec3i(5, 9, 7));
  w.GetPosition3(p3);
  EXPECT_EQ(5, p3.x);
  EXPECT_EQ(0, p3.y);
  EXPECT_EQ(7, p3.z);
  w.SetPosition(vec2i(5, 8));
  // The return value is the z just written, here 8, the y of the flat position.
  EXPECT_EQ(8, w.GetPosition3(p3));
  EXPECT_EQ(vec2i(5, 8), vec2i(p3.x, p3.z));
  EXPECT_EQ(0, p3.y);
}

TEST_F(WaypointsTest, BaseWaypointValuesKeepEveryBitAndTheValueAddressStaysLive) {
  CBaseWaypoint w;
  const int32* value = w.GetValueAddress();
  // Both numbers have the top bit set, so a detour through a narrower or clamping type would show.
  // 0xFFFFFFFE has to read back as -2, distinct from the -1 of an unset reference.
  w.SetValue(0xA0001771u);
  w.SetData(0xFFFFFFFEu);
  EXPECT_EQ(value, w.GetValueAddress()) << "the address is the record's own word";
  EXPECT_EQ(int32(0xA0001771u), *value);
  EXPECT_EQ(-2, w.GetData());
  const CBaseWaypoint copy(w);
  // The copy has a word of its own, so an address taken from the original does not follow the
  // copy.
  EXPECT_NE(value, copy.GetValueAddress());
  EXPECT_EQ(int32(0xA0001771u), *copy.GetValueAddress());
  EXPECT_EQ(-2, copy.GetData());
}

TEST_F(WaypointsTest, NewFreeListIsEmptyAndDoesNotMatch) {
  IWaypointsEng* list = CreateWaypointsEngine();
  CSSWaypoints* ss = static_cast<CSSWaypoints*>(list);
  EXPECT_EQ(0, list->GetCount());
  EXPECT_TRUE(list->GetName().IsEmpty());
  EXPECT_EQ(nullptr, list->GetPreferences());
  EXPECT_TRUE(ss->IsChanged());
  EXPECT_EQ(nullptr, list->GetWaypoint(0));
  list->SetListener(&observer);
  // Deleting from an empty list succeeds but sends nothing; the single event counted at the end
  // comes from the insertion.
  EXPECT_TRUE(list->DeleteAllWaypoints());
  EXPECT_TRUE(observer.events.empty());
  ASSERT_TRUE(list->InsertWaypoint(Named(u"A"), 0, true));
  TWayPoint* a = list->GetWaypoint(0);
  EXPECT_EQ(-1, a->m_nLinkId);
  EXPECT_EQ(-1, a->m_nLinkTileId);
  EXPECT_EQ(0, a->m_bRoutingPossible);
  // Starts as true so that the false below proves TestWaypoint() wrote it. Without an engine the
  // call succeeds and reports that no routing is possible.
  bool possible = true;
  EXPECT_TRUE(list->TestWaypoint(Named(u"B"), possible));
  EXPECT_FALSE(possible);
  EXPECT_EQ(nullptr, list->GetGPSWaypoint());
  EXPECT_FALSE(list->SetWaypointData(0));
  ASSERT_EQ(1u, observer.events.size());
  EXPECT_EQ(nullptr, observer.events[0].engine);
  DestroyWaypointsEngine(list);
  // DestroyWaypointsEngine() also nulls the caller's pointer.
  EXPECT_EQ(nullptr, list);
}

TEST_F(WaypointsTest, InvalidInsertionIndexesAreTakenToTheNearestEnd) {
  // Index 2 equals the count of the list A, B and is a valid append, so it logs nothing. Index 7
  // gives the same order but logs a line, and -3 goes to the front with a line.
  struct Case {
    int32 index;
    const char16_t* result;
    int logged;
  } cases[] = {{-3, u"XAB", 1}, {7, u"ABX", 1}, {2, u"ABX", 0}, {1, u"AXB", 0}};
  for (const Case& c : cases) {
    CRoutingEngine* e = BoundEngine();
    CSSWaypoints* list = e->GetWaypoints();
    ASSERT_TRUE(list->InsertWaypoint(Named(u"A"), 0, true));
    ASSERT_TRUE(list->InsertWaypoint(Named(u"B"), 1, true));
    // The log runs on across the cases, so each case compares the count before and after its own
    // insertion.
    int before = log->Count("InsertWaypoint(): Invalid insertion index");
    ASSERT_TRUE(list->InsertWaypoint(Named(u"X"), c.index, true));
    EXPECT_EQ(c.result, Names(list)) << c.index;
    EXPECT_EQ(c.logged, log->Count("InsertWaypoint(): Invalid insertion index") - before) << c.index;
  }
  std::string expected = "InsertWaypoint(): Invalid insertion index(-3)!";
  EXPECT_EQ(1, log->Count(expected));
}

TEST_F(WaypointsTest, RenumberFlagNumbersTheWholeList) {
  CRoutingEngine* e = BoundEngine();
  CSSWaypoints* list = e->GetWaypoints();
  for (const char16_t* n : {u"A", u"B", u"C"}) ASSERT_TRUE(list->InsertWaypoint(Named(n), 0, false));
  for (int32 i = 0; i < 3; ++i) EXPECT_EQ(0, list->GetWaypoint(i)->m_nWaypointNum);
  CBaseWaypoint d = Named(u"D");
  // The flag on one inserted waypoint numbers all of them. Inserting at 0 three times gave C, B,
  // A, all numbered 0; D at 1 makes it C, D, B, A with the numbers 0 to 3.
  d.m_nWptFlags = CBaseWaypoint::eFlagRenumber;
  ASSERT_TRUE(list->InsertWaypoint(d, 1, false));
  for (int32 i = 0; i < 4; ++i) EXPECT_EQ(i, list->GetWaypoint(i)->m_nWaypointNum);
  // The numbers travel with their waypoints.
  ASSERT_TRUE(list->MoveWaypoint(0, 3));
  EXPECT_EQ(0, list->GetWaypoint(3)->m_nWaypointNum);
}

TEST_F(WaypointsTest, MoveShiftsTheWaypointsBetween) {
  // From 0 to 2, A is taken out, B and C move down one place and A lands at 2, giving BCA. Moving
  // to the same place succeeds without an event. Unlike an insertion, a move to the index equal to
  // the count is refused.
  struct Case {
    int32 from, to;
    bool result;
    const char16_t* order;
    bool event;
  } cases[] = {{0, 2, true, u"BCA", true},
               {2, 0, true, u"CAB", true},
               {1, 1, true, u"ABC", false},
               {0, 3, false, u"ABC", false},
               {-1, 1, false, u"ABC", false}};
  for (const Case& c : cases) {
    CRoutingEngine* e = BoundEngine();
    CSSWaypoints* list = e->GetWaypoints();
    for (const char16_t* n : {u"A", u"B", u"C"}) ASSERT_TRUE(list->InsertWaypoint(Named(n), list->GetCount(), false));
    observer.events.clear();
    EXPECT_EQ(c.result, list->MoveWaypoint(c.from, c.to)) << c.from << "->" << c.to;
    EXPECT_EQ(c.order, Names(list)) << c.from << "->" << c.to;
    EXPECT_EQ(c.event ? 1u : 0u, observer.events.size()) << c.from << "->" << c.to;
  }
  // Each bound is logged by one case: 0 to 3 breaks the upper one, and -1 to 1 passes that and
  // breaks the lower one.
  EXPECT_EQ(1, log->Count("aOldIndex < GetCount() && aNewIndex < GetCount()"));
  EXPECT_EQ(1, log->Count("aOldIndex >= 0 && aNewIndex >= 0"));
}

TEST_F(WaypointsTest, DeleteResetsTheRouteEvenForABadIndex) {
  CRoutingEngine* e = BoundEngine();
  CSSWaypoints* list = e->GetWaypoints();
  for (const char16_t* n : {u"A", u"B", u"C"}) ASSERT_TRUE(list->InsertWaypoint(Named(n), list->GetCount(), false));
  // A path link put in by hand stands for a computed route, so its removal is visible without
  // running a search.
  e->GetPathLinkArray().push_back(TLinkPathData());
  observer.events.clear();
  EXPECT_FALSE(list->DeleteWaypoint(5, true));
  EXPECT_EQ(0, e->GetPathLinkSize());
  // The refused deletion still sends one event, of kind 102, where a successful deletion sends
  // kind 1.
  EXPECT_EQ(std::vector<int32>{102}, observer.Kinds());
  EXPECT_EQ(3, list->GetCount());
  EXPECT_TRUE(list->DeleteWaypoint(1, false));
  EXPECT_EQ(u"AC", Names(list));
}

TEST_F(WaypointsTest, EventsCarryTheBoundEngine) {
  CRoutingEngine* e = BoundEngine();
  CSSWaypoints* list = e->GetWaypoints();
  tq7GpsAndNav guidance;
  e->SetGpsAndNav(&guidance);
  observer.events.clear();
  // Cleared here so that the check after the first step shows the insertion setting it again.
  list->SetChanged(false);
  // Insertions, moves and deletions start guidance again (the engine
  // follows no route until one is computed); the GPS waypoint does not.
  struct Step {
    const char* name;
    std::function<bool()> change;
    bool resets;
  } steps[] = {
      {"insert A", [&] { return list->InsertWaypoint(Named(u"A"), 0, false); }, true},
      {"insert B", [&] { return list->InsertWaypoint(Named(u"B"), 1, false); }, true},
      {"move", [&] { return list->MoveWaypoint(0, 1); }, true},
      {"delete", [&] { return list->DeleteWaypoint(0, true); }, true},
      {"GPS waypoint", [&] { return list->InsertGPSWaypoint(Named(u"G")); }, false},
      {"delete all", [&] { return list->DeleteAllWaypoints(); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Set anew before every step, since the step before may have zeroed them: a reset shows as 0
    // and 0, a step without one leaves 7 and 2.
    guidance.GetProgress().nGuidanceState = 7;  // following the route
    guidance.GetProgress().nUTurnCounter = 2;
    ASSERT_TRUE(step.change());
    // Only the first step can show this, as nothing clears the flag between the steps.
    if (&step == &steps[0]) {
      EXPECT_TRUE(list->IsChanged());
    }
    EXPECT_EQ(step.resets ? 0 : 7, guidance.GetProgress().nGuidanceState);
    EXPECT_EQ(step.resets ? 0 : 2, guidance.GetProgress().nUTurnCounter);
  }
  // One event for each step, in the order of the table: two insertions, the move, the deletion,
  // the GPS waypoint, then the deletion of all. The steps build on each other, so reordering them
  // changes what the list holds.
  EXPECT_EQ((std::vector<int32>{3, 3, 5, 1, 4, 2}), observer.Kinds());
  for (const RecordingObserver::Event& ev : observer.events) EXPECT_EQ(e, ev.engine);
}

TEST_F(WaypointsTest, GPSWaypointTakesTheNameThePositionAndItsIcon) {
  CRoutingEngine* e = BoundEngine();
  CSSWaypoints* list = e->GetWaypoints();
  TWayPoint* g = list->GetGPSWaypoint();
  // The list hands out the engine's own record, so g stays valid and shows the later changes.
  ASSERT_EQ(e->GetGPSWaypoint(), g);
  g->SetText(1, tq7PWString(u"old street"));
  g->SetText(5, tq7PWString(u"kept"));
  CBaseWaypoint w = Waypoint(net->MapNear(town.grid[2][1], 30, 0), u"Here", u"Some street");
  w.SetValue(12);
  ASSERT_TRUE(list->InsertGPSWaypoint(w));
  EXPECT_EQ(0, list->GetCount());
  // The value 12 of the inserted waypoint is not taken over; the GPS waypoint gets its own icon.
  EXPECT_EQ(6021, *g->GetValueAddress());
  EXPECT_EQ(u"Here", Str(g->GetText(0)));
  EXPECT_TRUE(g->GetText(1).IsEmpty()) << "not filled: bit 0 of the flags is clear";
  EXPECT_EQ(u"kept", Str(g->GetText(5)));
  EXPECT_EQ(w.GetPosition(), g->GetPosition());
  EXPECT_EQ(1, g->m_bRoutingPossible);
  EXPECT_EQ(int32(net->TileOfLink(town.avenueWest + 2)), g->m_nLinkTileId);
  // Updating it clears its texts and matches again.
  ASSERT_TRUE(list->UpdateGPSWaypoint(false));
  // Here the match fills the street name, which the insertion left empty. The name given before is
  // gone, so a caller who wants it has to set it again.
  EXPECT_TRUE(g->GetText(0).IsEmpty());
  EXPECT_EQ(u"Long Avenue", Str(g->GetText(1)));
}

TEST_F(WaypointsTest, SameWaypointIgnoresReferenceFlagsAndMatch) {
  TWayPoint a(Named(u"A"));
  a.m_nUserData = 4;
  struct Case {
    const char* what;
    // Takes the base type, but the object passed is a TWayPoint, which makes the cast in the match
    // case valid.
    void (*change)(CBaseWaypoint&);
    bool same;
  } cases[] = {
      {"reference", [](CBaseWaypoint& w) { w.SetData(99); }, true},
      {"flags", [](CBaseWaypoint& w) { w.m_nWptFlags = 3; }, true},
      {"match", [](CBaseWaypoint& w) { static_cast<TWayPoint&>(w).m_nLinkId = 5; }, true},
      {"text 17", [](CBaseWaypoint& w) { w.SetText(17, tq7PWString(u"x")); }, false},
      {"text case", [](CBaseWaypoint& w) { w.SetText(0, tq7PWString(u"a")); }, false},
      {"position", [](CBaseWaypoint& w) { w.SetPosition(vec2i(1, 2)); }, false},
      {"icon", [](CBaseWaypoint& w) { w.SetValue(3); }, false},
      {"user data", [](CBaseWaypoint& w) { w.m_nUserData = 5; }, false},
  };
  for (const Case& c : cases) {
    TWayPoint b(a);
    // Set on b in every case, so the rows expected to be the same also show that this field is not
    // compared.
    b.m_bRoutingPossible = 1;
    c.change(b);
    EXPECT_EQ(c.same, IsSameWaypoint(a, b)) << c.what;
  }
}

TEST_F(WaypointsTest, CopyCollapsesRepeatsOnlyOnABoundList) {
  IWaypointsEng* source = CreateWaypointsEngine();
  for (const char16_t* n : {u"A", u"A", u"B"}) ASSERT_TRUE(source->InsertWaypoint(Named(n), source->GetCount(), false));
  CRoutingEngine* e = BoundEngine();
  // Z has to disappear: a copy replaces the old contents and does not add to them.
  ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Named(u"Z"), 0, false));
  EXPECT_TRUE(e->GetWaypoints()->CopyFrom(*source, false));
  EXPECT_EQ(u"AB", Names(e->GetWaypoints()));
  EXPECT_EQ(1, e->GetWaypoints()->GetWaypoint(0)->m_bRoutingPossible) << "copies are matched";
  IWaypointsEng* free = CreateWaypointsEngine();
  EXPECT_TRUE(free->CopyFrom(*source, false));
  EXPECT_EQ(u"AAB", Names(free));
  IWaypointsEng* empty = CreateWaypointsEngine();
  // An empty source gives false, yet the target is emptied all the same, so false does not mean
  // that the list was left alone.
  EXPECT_FALSE(free->CopyFrom(*empty, false));
  EXPECT_EQ(0, free->GetCount());
  DestroyWaypointsEngine(source);
  DestroyWaypointsEngine(free);
  DestroyWaypointsEngine(empty);
}

TEST_F(WaypointsTest, WholesaleCopyTakesTheMatchesAndTheGPSWaypoint) {
  CRoutingEngine* from = BoundEngine();
  ASSERT_TRUE(from->GetWaypoints()->InsertWaypoint(Named(u"A"), 0, false));
  ASSERT_TRUE(from->GetWaypoints()->InsertGPSWaypoint(Named(u"G")));
  CRoutingEngine* to = BoundEngine();
  // Inserting into the source sent events too, so they are cleared to show that the wholesale copy
  // sends none and leaves the changed flag as it was.
  observer.events.clear();
  to->GetWaypoints()->SetChanged(false);
  EXPECT_TRUE(to->GetWaypoints()->CopyFrom(*from->GetWaypoints(), true));
  EXPECT_EQ(u"A", Names(to->GetWaypoints()));
  EXPECT_EQ(from->GetWaypoints()->GetWaypoint(0)->m_nLinkId, to->GetWaypoints()->GetWaypoint(0)->m_nLinkId);
  TWayPoint* g = to->GetGPSWaypoint();
  EXPECT_EQ(u"G", Str(g->GetText(0)));
  EXPECT_EQ(-1, g->m_nLinkId) << "the GPS waypoint is copied without its match";
  EXPECT_FALSE(to->GetWaypoints()->IsChanged());
  EXPECT_TRUE(observer.events.empty());
  // From a free list (no GPS waypoint) the GPS waypoint goes back to a new one.
  IWaypointsEng* free = CreateWaypointsEngine();
  EXPECT_FALSE(to->GetWaypoints()->CopyFrom(*free, true));
  EXPECT_TRUE(g->GetText(0).IsEmpty());
  // The pointer taken before the copy still serves: the record is reset in place, with its icon
  // back at the unset value.
  EXPECT_EQ(TQ7INT_MAX, *g->GetValueAddress());
  DestroyWaypointsEngine(free);
}

TEST_F(WaypointsTest, FailedMatchingLeavesTheListUnchanged) {
  CRoutingEngine* e = BoundEngine();
  CSSWaypoints* list = e->GetWaypoints();
  ASSERT_TRUE(list->InsertWaypoint(Named(u"A"), 0, false));
  observer.events.clear();
  // A failing lookup differs from finding no road: it refuses the insertion, whereas a waypoint
  // that is merely unmatched is inserted with link -1.
  net->FailNext(RoadNetworkDouble::kFindNearest);
  EXPECT_FALSE(list->InsertWaypoint(Named(u"B"), 1, false));
  EXPECT_EQ(1, list->GetCount());
  EXPECT_TRUE(observer.events.empty());
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "InsertWaypoint(): SetWaypointData() failed!"));
  net->FailNext(RoadNetworkDouble::kFindNearest);
  bool possible = true;
  EXPECT_FALSE(list->TestWaypoint(Named(u"C"), possible));
  // On failure the output is not written, so callers have to look at the return value first.
  EXPECT_TRUE(possible);
  EXPECT_EQ(1, log->Count("TestWaypoint(): SetWaypointData() failed!"));
}

TEST_F(WaypointsTest, AllocationFailureOfTheListIsReportedAndCleared) {
  IWaypointsEng* list = CreateWaypointsEngine();
  CBaseWaypoint w;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(list->InsertWaypoint(w, list->GetCount(), false));
  testing_platform::FailingHeap::Install(1000);
  // An EXPECT and not an ASSERT, because the test has to go on to Remove(); otherwise the failing
  // heap would stay installed.
  EXPECT_FALSE(list->InsertWaypoint(w, list->GetCount(), false));
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(10, list->GetCount());
  EXPECT_FALSE(static_cast<CSSWaypoints*>(list)->HasAllocationFailure()) << "the flag was cleared";
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "InsertWaypoint(): failed! Stl allocation error!"));
  // The list stays usable after the failure: once the heap works again the same insertion brings
  // it from 10 to 11.
  EXPECT_TRUE(list->InsertWaypoint(w, list->GetCount(), false));
  EXPECT_EQ(11, list->GetCount());
  DestroyWaypointsEngine(list);
}

TEST_F(WaypointsTest, RematchTakesUnmatchedWaypointsOnTheMap) {
  TownPlan one;
  one.AddLink(one.AddNode(100, 100), one.AddNode(300, 100), u"Only Street");
  RoadNetworkDouble* small = Install(BuildNetwork(one), 9);
  CRoutingEngine* e = BoundEngine(9);
  CSSWaypoints* list = e->GetWaypoints();
  uint32 tile = small->TileOfLink(0);
  // With its tile missing the waypoint is still inserted, only without a link, which leaves it for
  // the later matching to pick up.
  small->SetTileMissing(tile, true);
  ASSERT_TRUE(list->InsertWaypoint(Waypoint(small->MapNear(0, 50, 0)), 0, false));
  EXPECT_EQ(-1, list->GetWaypoint(0)->m_nLinkId);
  // True does not mean that everything is matched: the call also succeeds while the tile is
  // missing and the link stays -1.
  EXPECT_TRUE(list->RematchUnmatchedWaypoints());
  EXPECT_EQ(-1, list->GetWaypoint(0)->m_nLinkId) << "its tile is still missing";
  small->SetTileMissing(tile, false);
  EXPECT_TRUE(list->RematchUnmatchedWaypoints());
  // The stored link id is the link's route offset, not its index 0 in the plan.
  EXPECT_EQ(small->RouteOffset(0), list->GetWaypoint(0)->m_nLinkId);
}

}  // namespace
}  // namespace routing_test
