// Waypoint matching over small networks and the town: the link found, the
// projected point, distances, heading, point values and the texts.
#include <sys/stat.h>

#include "support/roadnet/TownPicture.h"
#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

// Fixture for tests that match a waypoint against a network built for that test. EngineOn installs
// the network and binds an engine, At places a waypoint in that network's local units, and
// MatchAll runs the match and hands back the result for checking.
class MatchingTest : public RoutingTest {
 protected:
  // Builds the network of plan under its own map id and binds an engine to it.
  CRoutingEngine* EngineOn(const TownPlan& plan, RoadNetworkDouble** out = nullptr) {
    // Every call takes the next id, 20 first and then 21, so a test that builds networks in a loop
    // never binds an engine to an earlier one.
    uint32 id = m_nextMap++;
    RoadNetworkDouble* net = Install(BuildNetwork(plan), id);
    if (out) *out = net;
    return BoundEngine(id);
  }
  // A waypoint at a local position of net.
  static CBaseWaypoint At(RoadNetworkDouble* net, int32 x, int32 y, const std::u16string& street = u"") {
    // The engine gets map coordinates and has to convert them back itself, which is why tests can
    // compare m_vLocalPos with the x and y given here.
    return Waypoint(net->ToMap(vec2i(x, y)), u"", street);
  }
  // Success of the call and routability are separate: a waypoint too far from any link still
  // returns true here and only has m_bRoutingPossible at 0. Tests of a failing read therefore call
  // SetWaypointData directly. The check is an EXPECT because an ASSERT cannot be used in a
  // function that returns a value. The last argument stays false, so the link is searched and not
  // taken from the waypoint.
  static TWayPoint MatchAll(CRoutingEngine* e, const CBaseWaypoint& w, bool force = false) {
    TWayPoint t(w);
    EXPECT_TRUE(e->SetWaypointData(&t, true, true, true, force, false));
    return t;
  }
  // A network in local units with one straight link.
  static TownPlan OneLink(int32 x1, int32 y1, int32 x2, int32 y2, const std::u16string& name = u"") {
    TownPlan s;
    s.localUnits = true;
    // The compiler may evaluate the two AddNode calls in either order, so only the node numbers
    // can vary. The link runs from (x1, y1) to (x2, y2) in both cases, which the heading and point
    // value tests depend on.
    s.AddLink(s.AddNode(x1, y1), s.AddNode(x2, y2), name);
    return s;
  }

 private:
  uint32 m_nextMap = 20;
};

// With no map bound, matching has nothing to search, yet it must succeed, mark the waypoint
// routable and stamp the match time. All else the test checks has to stay as it was, even the
// street text, although forcing is on.
TEST_F(MatchingTest, WithoutAMapEveryWaypointIsRoutable) {
  CRoutingEngine* e = NewEngine();
  ASSERT_TRUE(e->Init(nullptr, &strings, 0xFFFFFFFF, nullptr, nullptr));
  TWayPoint t(Waypoint(vec2i(1150000, 4810000), u"", u"Street"));
  // Marker values that no match would produce here; finding them again afterwards shows that link,
  // distance and local position were not touched.
  t.m_nLinkId = 77;
  t.m_nDistTotal = 5;
  t.m_vLocalPos = vec2i(3, 3);
  ASSERT_TRUE(e->SetWaypointData(&t, true, true, true, true, false));
  EXPECT_EQ(1, t.m_bRoutingPossible);
  EXPECT_EQ(77, t.m_nLinkId);
  EXPECT_EQ(5.0, t.m_nDistTotal);
  EXPECT_EQ(vec2i(3, 3), t.m_vLocalPos);
  EXPECT_EQ(u"Street", Str(t.GetText(1)));
  // The expected time is fixed, so this relies on the fixture's clock not following the real time.
  EXPECT_EQ(2025, t.m_tmMatch.year);
  EXPECT_EQ(12, t.m_tmMatch.month);
  EXPECT_EQ(29, t.m_tmMatch.day);
  EXPECT_EQ(9, t.m_tmMatch.hour);
}

TEST_F(MatchingTest, WaypointOutsideTheLocalFrameIsNotRoutable) {
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(10, 100, 400, 100, u"Edge Road"), &net);
  // Local x is -20, left of the frame, while the link starts at x 10. The link is only 30 units
  // away, so the refusal comes from the position and not from the distance limit.
  TWayPoint t = MatchAll(e, At(net, -20, 100));
  EXPECT_GT(net->Calls(), 0) << "the search still runs";
  EXPECT_EQ(0, t.m_bRoutingPossible);
  EXPECT_EQ(-1, t.m_nLinkId);
  // The link has a name, but a refused match must not pass it on to the waypoint.
  EXPECT_TRUE(t.GetText(0).IsEmpty());
  EXPECT_TRUE(t.GetText(1).IsEmpty());
  EXPECT_EQ(0.0, t.m_nDistTotal);
  EXPECT_EQ(vec2i(-20, 100), t.m_vLocalPos);
}

TEST_F(MatchingTest, TenKilometresIsTheLimit) {
  // 8998 local units are 9999.7 m, 8999 are 10000.9 m; the nearest-object
  // search reports these metres and the matching takes them as they are.
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(1000, 20000, 3000, 20000, u"Far Road"), &net);
  // x 2000 lies between the link's ends at 1000 and 3000, so the foot is straight across and the
  // distance is the y difference alone: 20000 - 11002 = 8998 units.
  TWayPoint near = MatchAll(e, At(net, 2000, 20000 - 8998));
  EXPECT_EQ(1, near.m_bRoutingPossible);
  EXPECT_EQ(net->RouteOffset(0), near.m_nLinkId);
  TWayPoint far = MatchAll(e, At(net, 2000, 20000 - 8999));
  EXPECT_EQ(0, far.m_bRoutingPossible);
  EXPECT_EQ(-1, far.m_nLinkId);
  EXPECT_EQ(-1, far.m_nLinkTileId);
  // A reader that places the position on its map takes it as routable.
  net->positionOnMapOutsideTiles = true;
  EXPECT_EQ(1, MatchAll(e, At(net, 2000, 20000 - 8999)).m_bRoutingPossible);
}

// The waypoint at y 1000 is 10 units from Near Road and 50 from Main Street, so link 1 can only
// win through its name. The cases show that the name search ignores case, accepts part of a name
// and skips a leading {..} or <..> group with the blanks after it.
TEST_F(MatchingTest, StreetTextChoosesTheLinkFirst) {
  TownPlan s;
  s.localUnits = true;
  s.AddLink(s.AddNode(100, 1010), s.AddNode(900, 1010), u"Near Road");
  s.AddLink(s.AddNode(100, 1060), s.AddNode(900, 1060), u"Main Street");
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(s, &net);
  struct Case {
    const char16_t* street;
    int32 link;
  } cases[] = {
      {u"", 0},
      {u"Main Street", 1},
      {u"main", 1},
      {u"{12} Main Street", 1},
      {u"<b>   Main Street", 1},
      {u"Nowhere Lane", 0},  // no link of that name: the nearest of any name
  };
  for (const Case& c : cases) {
    TWayPoint t = MatchAll(e, At(net, 500, 1000, c.street));
    // The message gives the length of the search text, which tells the cases apart: 0, 11, 4, 16,
    // 17 and 12.
    EXPECT_EQ(net->RouteOffset(c.link), t.m_nLinkId) << Str(tq7PWString(c.street)).size();
  }
  EXPECT_EQ(0, net->CallsWithoutMatchLock());
}

// With a single link the match always ends on it, so only the text rule varies. The link's name
// replaces the street text if that is empty, is the placeholder for unnamed roads, or contains the
// name in any case, as "Main Street 5" does. Other texts stay unless forced.
TEST_F(MatchingTest, StreetTextIsReplacedOnlyWhenItNamesTheLink) {
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(100, 1010, 900, 1010, u"main street"), &net);
  struct Case {
    const char16_t* street;
    bool force;
    const char16_t* result;
  } cases[] = {
      {u"", false, u"main street"},
      {u"Main Street 5", false, u"main street"},
      {u"Unnamed road", false, u"main street"},  // interface text 71
      {u"Elm Grove", false, u"Elm Grove"},
      {u"Elm Grove", true, u"main street"},
  };
  for (const Case& c : cases) {
    TWayPoint t = MatchAll(e, At(net, 500, 1000, c.street), c.force);
    EXPECT_EQ(c.result, Str(t.GetText(1))) << int(c.force);
  }
}

TEST_F(MatchingTest, StreetTextLongerThanTheNodeNameIsCutForTheFilter) {
  RoadNetworkDouble* net = nullptr;
  std::u16string name(600, u'k');
  CRoutingEngine* e = EngineOn(OneLink(100, 1010, 900, 1010, name), &net);
  // 575 characters fit the filter and still name the link; 700 do not fit.
  TWayPoint t = MatchAll(e, At(net, 500, 1000, std::u16string(700, u'k')));
  EXPECT_EQ(1, t.m_bRoutingPossible);
  EXPECT_EQ(net->RouteOffset(0), t.m_nLinkId);
  // The link's name would arrive as 124 letters and "...", as in the next test. A run of k has no
  // dots in it, so the unforced text of 700 characters is kept.
  EXPECT_EQ(700u, Str(t.GetText(1)).size()) << "it does not contain the shortened link name";
}

TEST_F(MatchingTest, LongLinkNameIsCutWithAnEllipsis) {
  std::u16string name(200, u'n');
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(100, 1010, 900, 1010, name), &net);
  TWayPoint t = MatchAll(e, At(net, 500, 1000));
  std::u16string street = Str(t.GetText(1));
  ASSERT_EQ(127u, street.size());
  // 124 characters of the name plus three dots make the 127 characters allowed.
  EXPECT_EQ(std::u16string(124, u'n') + u"...", street);
}

TEST_F(MatchingTest, UnnamedLinkNamesTheWaypointByAddressOrPosition) {
  // The waypoint lies at 11.58 E, 48.14 N.
  TownPlan s;
  s.localUnits = true;
  // Map positions are in 1/100000 degree and local y runs south, so local (1000, 1000) becomes
  // 1157000 + 1000 and 4815000 - 1000, which reads as 11.58 E, 48.14 N.
  s.originX = 1157000;
  s.originY = 4815000;
  s.AddLink(s.AddNode(900, 1010), s.AddNode(1100, 1010));
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(s, &net);
  TWayPoint byPosition = MatchAll(e, At(net, 1000, 1000));
  EXPECT_EQ(vec2i(1158000, 4814000), byPosition.GetPosition());
  EXPECT_EQ(u"11.58 E  48.14 N", Str(byPosition.GetText(0)));
  EXPECT_TRUE(byPosition.GetText(1).IsEmpty());
  // A named waypoint keeps its name.
  CBaseWaypoint named = At(net, 1000, 1000);
  named.SetText(0, tq7PWString(u"Home"));
  EXPECT_EQ(u"Home", Str(MatchAll(e, named).GetText(0)));

  // The area texts come through the link's administrative area, not its address record.
  s.links[0].addressRecord = 3;
  // Both record numbers are filled with different texts, so reading the wrong one shows up as
  // "Wrong" and "Record".
  s.links[0].adminArea = 9;
  s.addresses[3] = {u"Wrong", u"Record"};
  s.addresses[9] = {u"Bavaria", u"Munich"};
  RoadNetworkDouble* withAddress = nullptr;
  // The plan was changed after the first network was built, so a second network and engine are
  // needed to see the area texts.
  CRoutingEngine* e2 = EngineOn(s, &withAddress);
  TWayPoint byAddress = MatchAll(e2, At(withAddress, 1000, 1000));
  // Once an area is known, the waypoint is named with the placeholder for unnamed roads and no
  // longer with its coordinates.
  EXPECT_EQ(u"Unnamed road", Str(byAddress.GetText(0)));
  EXPECT_EQ(u"Bavaria", Str(byAddress.GetText(2)));
  EXPECT_EQ(u"Munich", Str(byAddress.GetText(3)));
  // An address record that cannot be read fails the matching.
  withAddress->FailNext(RoadNetworkDouble::kReadAdmin);
  TWayPoint t(At(withAddress, 1000, 1000));
  EXPECT_FALSE(e2->SetWaypointData(&t, true, true, true, false, false));
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "AddWaypoint(): ReadAdminRecord(9) failed! "));
}

// Heading is in degrees clockwise from north and follows the link from its first node to its
// second. As y grows to the south, dy -200 is north and gives 0. A link without length has no
// direction and gives 0 too.
TEST_F(MatchingTest, HeadingOfTheMatchedSegment) {
  struct Case {
    int32 dx, dy;  // direction of the link from the first node (local units, y south)
    float heading;
  } cases[] = {{0, -200, 0.0f}, {200, 0, 90.0f}, {0, 200, 180.0f}, {-200, 0, 270.0f}, {0, 0, 0.0f}};
  for (const Case& c : cases) {
    RoadNetworkDouble* net = nullptr;
    CRoutingEngine* e = EngineOn(OneLink(1000, 1000, 1000 + c.dx, 1000 + c.dy, u"Compass Road"), &net);
    // The waypoint sits 5 units off the middle of the link. For the two north-south links it is
    // east of the line both times, yet the headings are 0 and 180, so the side does not count.
    TWayPoint t = MatchAll(e, At(net, 1000 + c.dx / 2 + 5, 1000 + c.dy / 2 + 5));
    EXPECT_FLOAT_EQ(c.heading, t.m_fMatchHeading) << c.dx << "," << c.dy;
    EXPECT_EQ(0, t.m_nMatchSegment);
  }
}

// The foot at x 1100 is a quarter of the way from 1000 to 1400. From 10 to 20 that is 12.5, stored
// as 12; from 20 to 10 it is 17.5, stored as 17.
TEST_F(MatchingTest, PointValueIsInterpolatedAndTruncated) {
  struct Case {
    int16 a, b, expected;
  } cases[] = {{10, 20, 12}, {20, 10, 17}, {-5, -5, -5}};
  for (const Case& c : cases) {
    TownPlan s = OneLink(1000, 1000, 1400, 1000, u"Slope");
    s.links[0].pointValues = {c.a, c.b};
    RoadNetworkDouble* net = nullptr;
    CRoutingEngine* e = EngineOn(s, &net);
    TWayPoint t = MatchAll(e, At(net, 1100, 1004));
    EXPECT_EQ(c.expected, t.m_nPointValue) << c.a << "->" << c.b;
  }
}

// A link without length reports a total of 1 while both partial distances stay 0, so code using
// these fields must not expect the parts to add up to the total.
TEST_F(MatchingTest, ShortLinksHaveATotalOfOneMetre) {
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(1000, 1000, 1000, 1000, u"Point Road"), &net);
  TWayPoint zero = MatchAll(e, At(net, 1003, 1004));
  EXPECT_EQ(1.0, zero.m_nDistTotal);
  EXPECT_EQ(0.0, zero.m_nDistFromStart + zero.m_nDistToEnd);
  // The foot is the link's point (back from the metric frame within a unit).
  EXPECT_NEAR(1000, zero.m_vMatchPos.x, 1);
  EXPECT_NEAR(1000, zero.m_vMatchPos.y, 1);
  // A record with one point has no segment to project on. The same engine must pick up the edited
  // record at its next match and still find the waypoint routable.
  net->EditDrawRecord(0).nNumPoints = 1;
  TWayPoint one = MatchAll(e, At(net, 1003, 1004));
  EXPECT_EQ(1.0, one.m_nDistTotal);
  EXPECT_EQ(0.0, one.m_nDistFromStart + one.m_nDistToEnd);
  EXPECT_EQ(1, one.m_bRoutingPossible);
}

TEST_F(MatchingTest, TownWaypointOnNorthStreet) {
  Town town = roadnet_test::MakeTown();
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(town.plan, &net);
  // 50 m east and 3 m south of the second node of North Street (its second link).
  CBaseWaypoint w = Waypoint(net->MapNear(town.grid[1][0], 50, 3));
  w.m_nWptFlags = CBaseWaypoint::eFlagUpdateTexts;
  // Here the match runs through the waypoint list: the results are read right after the insertion,
  // without a call to SetWaypointData.
  ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(w, 0, true));
  const TWayPoint* t = e->GetWaypoints()->GetWaypoint(0);
  const int32 link = 1;
  EXPECT_EQ(net->RouteOffset(link), t->m_nLinkId);
  EXPECT_EQ(int32(net->TileOfLink(link)), t->m_nLinkTileId);
  EXPECT_EQ(1, t->m_bRoutingPossible);
  EXPECT_EQ(0, t->m_nMatchSegment);
  EXPECT_FLOAT_EQ(90.0f, t->m_fMatchHeading);
  EXPECT_NEAR(50.0, t->m_nDistFromStart, 1.0);
  EXPECT_NEAR(150.0, t->m_nDistToEnd, 1.0);
  EXPECT_NEAR(200.0, t->m_nDistTotal, 1.0);
  // The street runs due east, so the foot has the same y as the node although the waypoint is 3 m
  // south of it.
  EXPECT_NEAR(net->NodeLocal(town.grid[1][0]).y, t->m_vMatchPos.y, 1);
  EXPECT_EQ(u"North Street", Str(t->GetText(1)));
  TWaypointMatchData m;
  ASSERT_TRUE(e->GetWaypointMatchData(0, m));
  EXPECT_EQ(t->m_nLinkId, m.nLinkId);
  EXPECT_FLOAT_EQ(float(t->m_nDistToEnd), m.fDistToEnd);
  EXPECT_EQ(0, net->CallsWithoutMatchLock());
}

// Goes through the different ways into the matching: insertion with a street text, both modes of
// the GPS update, and the refresh of names. None may read the network without the lock.
TEST_F(MatchingTest, EveryReadHoldsTheMatchingLock) {
  Town town = roadnet_test::MakeTown();
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(town.plan, &net);
  for (int c = 0; c < 5; ++c) {
    CBaseWaypoint w = Waypoint(net->MapNear(town.grid[c][2], 20, 10), u"", u"Oak Street");
    w.m_nWptFlags = CBaseWaypoint::eFlagUpdateTexts;
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(w, c, true));
  }
  // This test inserts no GPS waypoint itself; both updates must return true all the same.
  ASSERT_TRUE(e->GetWaypoints()->UpdateGPSWaypoint(false));
  ASSERT_TRUE(e->GetWaypoints()->UpdateGPSWaypoint(true));
  e->RefreshWaypointNames();
  // Guards the next check, which would also hold if the network had never been read.
  EXPECT_GT(net->Calls(), 10);
  EXPECT_EQ(0, net->CallsWithoutMatchLock());
  // The record notices a call made without the lock.
  TLinkAllData* link = nullptr;
  TNodeAllData* node = nullptr;
  int32 d1, d2;
  net->FindNearestMapObjects(vec2i(10, 10), link, d1, node, d2, 0, true, eMatchAny);
  EXPECT_EQ(1, net->CallsWithoutMatchLock());
}

TEST_F(MatchingTest, StoredLinkIsReadInsteadOfSearched) {
  Town town = roadnet_test::MakeTown();
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(town.plan, &net);
  CSSWaypoints* list = e->GetWaypoints();
  ASSERT_TRUE(list->InsertGPSWaypoint(Waypoint(net->MapNear(town.grid[0][0], 100, 2))));
  // The pointer is used across both updates, so the test relies on the list changing the GPS
  // waypoint in place.
  TWayPoint* g = list->GetGPSWaypoint();
  // The stored link id is what the later update with true reads, so the test stops here if it is
  // not North Street's.
  ASSERT_EQ(net->RouteOffset(0), g->m_nLinkId);
  // Moved next to West Lane, the stored link is still North Street.
  g->SetPosition(net->MapNear(town.grid[0][0], 2, 100));
  // With true the stored link is read again, whatever the new position; with false, below, the
  // search runs afresh and finds West Lane, 2 m away.
  ASSERT_TRUE(list->UpdateGPSWaypoint(true));
  EXPECT_EQ(net->RouteOffset(0), g->m_nLinkId);
  EXPECT_EQ(u"North Street", Str(g->GetText(1)));
  ASSERT_TRUE(list->UpdateGPSWaypoint(false));
  EXPECT_EQ(u"West Lane", Str(g->GetText(1)));
  // A stored link that cannot be read fails the matching.
  net->FailNext(RoadNetworkDouble::kReadLinkDraw);
  // The last argument selects the stored link, which leads to the ReadLinkDraw call set to fail.
  EXPECT_FALSE(e->SetWaypointData(g, true, true, true, false, true));
  EXPECT_EQ(0, g->m_bRoutingPossible);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "AddWaypoint(): ReadLinkDraw() failed!"));
}

TEST_F(MatchingTest, FailedSearchIsLoggedWithTheLocalPosition) {
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(100, 1010, 900, 1010, u"Road"), &net);
  net->FailNext(RoadNetworkDouble::kFindNearest);
  TWayPoint t(At(net, 500, 1000));
  EXPECT_FALSE(e->SetWaypointData(&t, true, true, true, false, false));
  EXPECT_EQ(0, t.m_bRoutingPossible);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "AddWaypoint(): FindNearestMapObjects(pt(500,1000)) failed!"));
  // A link without a routing offset from a reader that cannot serve one.
  net->EditDrawRecord(0).dwRouteOffset = -1;
  // Both settings are needed to reach this error: the record has no offset of its own, and the
  // reader refuses to supply one. The search itself works again, since FailNext was used up by the
  // first waypoint.
  net->servesRoutingOffsets = false;
  TWayPoint u(At(net, 500, 1000));
  EXPECT_FALSE(e->SetWaypointData(&u, true, true, true, false, false));
  EXPECT_EQ(1, log->Count("AddWaypoint(): GetRoutingOffset(1024) failed! "));
}

// Matches a waypoint that is in no list. The texts go back into the waypoint and the rest into the
// match data, while the caller's own two values must survive.
TEST_F(MatchingTest, FreeWaypointGetsTheMatchAndItsTexts) {
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(OneLink(100, 1010, 900, 1010, u"Harbour Road"), &net);
  CBaseWaypoint w = At(net, 500, 1000, u"Elm Grove");
  w.SetData(42);
  w.m_nUserData = 9;
  TWaypointMatchData m;
  ASSERT_TRUE(e->DoMatchForWaypoint(&w, &m));
  EXPECT_EQ(u"Harbour Road", Str(w.GetText(1))) << "the street text is forced";
  EXPECT_EQ(42, w.GetData());
  EXPECT_EQ(9, w.m_nUserData);
  EXPECT_EQ(1, m.bRoutingPossible);
  EXPECT_EQ(-1, m.nLinkId) << "link ids are not stored";
  EXPECT_EQ(0.0f, m.fDistTotal) << "distances are not computed";
  EXPECT_EQ(vec2i(500, 1000), m.vLocalPos);
  net->FailNext(RoadNetworkDouble::kFindNearest);
  EXPECT_FALSE(e->DoMatchForWaypoint(&w, nullptr));
  EXPECT_EQ(1, log->Count("DoMatchForWaypoint(): SetWaypointData() failed!"));
}

// Each part carries a group number, and only the parts of one group are joined with ", ". The
// first character of the joined text is then replaced by R: group 1 gives "I 95, US 1" and so "R
// 95, US 1"; group 3 taken from the back gives "Ocean, Main" and so "Rcean, Main".
TEST_F(MatchingTest, ComposedNameTakesOneGroupOfNameParts) {
  CRoutingEngine* e = NewEngine();
  CRoadInfoRecord::list parts;
  parts.push_back(CRoadInfoRecord{tq7PWString(u"Main"), 3});
  parts.push_back(CRoadInfoRecord{tq7PWString(u"I 95"), 1});
  parts.push_back(CRoadInfoRecord{tq7PWString(u"Ocean"), 3});
  parts.push_back(CRoadInfoRecord{tq7PWString(u"US 1"), 1});
  const std::u16string usa = roadnet_test::CountryAlpha3("US"), germany = roadnet_test::CountryAlpha3("DE");
  ASSERT_EQ(u"USA", usa);
  // The loop below reads three characters of each country code, so a shorter one has to stop the
  // test here.
  ASSERT_EQ(3u, germany.size());
  struct Case {
    std::u16string country;
    uint8 roadType;
    const char16_t* result;
  } cases[] = {
      {usa, 0, u"R 95, US 1"},        // the lowest group, in list order
      {germany, 0, u"Rcean, Main"},   // road type 0 elsewhere: the highest group, from the back
      {germany, 5, u"R 95, US 1"},
  };
  for (const Case& c : cases) {
    TLinkAllData link;
    link.nRoadType = c.roadType;
    for (int i = 0; i < 3; ++i) link.wszCountryISO3[i] = c.country[size_t(i)];
    tq7PWString out;
    EXPECT_TRUE(e->ComposeLinkNameText(out, -1, &link, &parts));
    EXPECT_EQ(c.result, Str(out)) << std::string(c.country.begin(), c.country.end()) << int(c.roadType);
  }
  // With a cut position and no name parts the text is the second name and the name.
  TLinkAllData named;
  named.wszName = u"Long Avenue, East";
  tq7PWString out;
  // Cut position 0 ends the name before its comma, and "Long Avenue, East" becomes "Long Avenue".
  e->ComposeLinkNameText(out, 0, &named, nullptr);
  EXPECT_EQ(u"Long Avenue", Str(out));
  // A second name of 16 or more characters is cut to 15, marked, and kept whole after U+0008.
  named.wszSecondName = u"0123456789ABCDEFG";
  e->ComposeLinkNameText(out, 0, &named, nullptr);
  // The 17 characters are cut to "0123456789ABCDE" and the first becomes S. The name follows
  // directly, then U+0008 and the uncut second name.
  EXPECT_EQ(u"S123456789ABCDELong Avenue\b0123456789ABCDEFG", Str(out));
}

// The town with waypoints all over it, written as a picture to look at.
TEST_F(MatchingTest, TownPictureShowsEveryMatch) {
  Town town = roadnet_test::MakeTown();
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = EngineOn(town.plan, &net);
  // Grid column, metres east and metres south of that column's node in row 1; negative values go
  // west and north.
  const double offsets[][3] = {{0, 0, 0}, {1, 60, 25}, {2, 3, 150}, {3, 120, -20}, {4, -30, 90}};
  std::vector<roadnet_test::PictureMark> marks;
  for (const auto& o : offsets) {
    int32 node = town.grid[int(o[0])][1];
    // Each insertion at index 0 pushes the earlier waypoints back, so the list ends up in reverse
    // order. The marks are taken from the list, so this does not matter.
    ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(node, o[1], o[2])), 0, false));
  }
  ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(Waypoint(net->MapNear(town.interchange, 80, -60)), 0, false));
  for (int32 i = 0; i < e->GetWaypoints()->GetCount(); ++i) {
    const TWayPoint* t = e->GetWaypoints()->GetWaypoint(i);
    EXPECT_EQ(1, t->m_bRoutingPossible) << i;
    // Pairs the waypoint's own position with its foot on the link, both in local units.
    marks.push_back({t->m_vLocalPos, t->m_vMatchPos});
  }
  std::string path = roadnet_test::DrawTown(*net, "town_matches", marks);
  ASSERT_FALSE(path.empty());
  struct stat st;
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  // The size only shows that a picture of some content was written; whether the matches look right
  // is for the eye.
  EXPECT_GT(st.st_size, 1000);
}

}  // namespace
}  // namespace routing_test
