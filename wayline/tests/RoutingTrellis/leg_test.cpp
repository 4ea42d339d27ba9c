// Trellis legs through the routing engine: path link records of the best
// route, ferries and marked transitions, the alternatives, and the
// reference route.
#include "RoutingTrellis/trellis_fixture.h"

namespace trellis_test {
namespace {

using routing_test::DrivingOrder;

class TrellisLegTest : public TrellisTest {
 protected:
  CRoutingEngine* Engine(const TownPlan& plan, uint32 mapId = kMapId) {
    net = Install(TrellisNetwork(plan), mapId);
    CRoutingEngine* e = BoundEngine(mapId);
    e->SetRouteType(0, 0);
    return e;
  }
  RoadNetworkDouble* net = nullptr;
};

// Start link 0 (20 m) into node S; two corridors S-A-T (links 1, 2) and
// S-B-T (links 3, 4), the second `extra` metres longer; link 5 (20 m) on
// from T. All at 36 km/h.
TownPlan Corridors(double extra) {
  TownPlan plan;
  plan.tileWidth = 1 << 20;
  const int32 p = plan.AddNode(-20, 0), s = plan.AddNode(0, 0), a = plan.AddNode(300, -150),
              b = plan.AddNode(300, 150 + extra), t = plan.AddNode(600, 0), q = plan.AddNode(620, 0);
  plan.AddLink(p, s);
  plan.AddLink(s, a);
  plan.AddLink(a, t);
  plan.AddLink(s, b);
  plan.AddLink(b, t);
  plan.AddLink(t, q);
  for (TownLink& l : plan.links) l.speedAlong = l.speedAgainst = 36;
  return plan;
}

TEST_F(TrellisLegTest, TheBestRouteBecomesPathLinksDestinationFirst) {
  CRoutingEngine* e = Engine(Corridors(40));
  TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 5, 0.5, 2);
  CPathLinkArray& out = e->GetPathLinkArray();
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, out, &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 5}), DrivingOrder(*net, out));
  EXPECT_EQ(2, out[0].m_nWayPointNum) << "the destination's record first";
  EXPECT_EQ(1, out[3].m_nWayPointNum);
  EXPECT_EQ(36, out[3].m_nLinkSpeed);
  // Where the route leaves link 0 (at S) the corridors branch off.
  EXPECT_EQ(2, out[3].m_nNumConLinks);
  EXPECT_EQ(0, out[0].m_nNumConLinks) << "none after the last link";
  EXPECT_EQ(1, log->Count("Trellis Routing : Alt path gen ")) << "mode A times path generation";
  EXPECT_EQ(1, log->Count("tries: 0"));
  // One link: two records, the destination's at index 0.
  out.clear();
  TWayPoint a = TrellisWaypoint(*net, 1, 0.2, 1), b = TrellisWaypoint(*net, 1, 0.6, 2);
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, out, &a, &b));
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(out[0].m_nLinkOffset, out[1].m_nLinkOffset);
  EXPECT_EQ(2, out[0].m_nWayPointNum);
  EXPECT_EQ(1, out[1].m_nWayPointNum);
}

TEST_F(TrellisLegTest, FerryBoardingAndMarkedTransitionsShowInTheRecords) {
  TownPlan plan = Corridors(40);
  plan.links[1].speedClass = 10;  // the first corridor's first link is a ferry
  plan.links[1].speedAlong = plan.links[1].speedAgainst = 90;
  TRestrictionEntry info;
  info.wFlags = eRestrLeaving | eRestrInfoOnly | eRestrClassCar | (5 << 12);
  plan.links[0].restrictions.push_back(info);
  plan.links[0].turnTo.push_back(3);
  plan.turnTimes[{0, 3}] = 7;
  CRoutingEngine* e = Engine(plan);
  TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 5, 0.5, 2);
  CPathLinkArray& out = e->GetPathLinkArray();
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, out, &s, &t)) << e->GetError();
  // The ferry's 900 s outweigh the 40 m: the second corridor, with the
  // information entry on the turn onto it.
  ASSERT_EQ((std::vector<int32>{0, 3, 4, 5}), DrivingOrder(*net, out));
  EXPECT_EQ(7u, out[3].m_nLinkTime) << "the turn time onto the next link";
  EXPECT_EQ(ePathLinkClosed, out[2].m_nLinkFlags & ePathLinkClosed) << "marked by the entry on the way in";
  EXPECT_EQ(0, out[1].m_nLinkFlags & ePathLinkClosed);
  // The connected-link infos at S: the ferry link and the marked turn.
  const CConLinkInfoArray& infos = e->GetConLinkInfoArray();
  const uint32 first = out[3].m_nConLinkInfoIndex;
  ASSERT_EQ(2, out[3].m_nNumConLinks);
  uint32 marked = 0;
  for (uint32 i = first; i < first + 2; ++i)
    if (infos[i].m_nLinkOffset == net->RouteOffset(3)) marked = infos[i].m_nFlags;
  EXPECT_EQ(4u | (5u << 5), marked) << "information entry with its bits";
  // Forced onto the ferry (second corridor closed): 900 s on the link before.
  TownPlan forced = plan;
  forced.links[3].speedAlong = forced.links[3].speedAgainst = 0;
  CRoutingEngine* f = Engine(forced, kMapId + 1);
  out.clear();
  CPathLinkArray& viaFerry = f->GetPathLinkArray();
  ASSERT_TRUE(f->DoSearchPath_Trellis(0, viaFerry, &s, &t)) << f->GetError();
  ASSERT_EQ((std::vector<int32>{0, 1, 2, 5}), DrivingOrder(*net, viaFerry));
  EXPECT_EQ(900u, viaFerry[3].m_nLinkTime);
  EXPECT_EQ(0u, viaFerry[2].m_nLinkTime) << "once, at boarding";
}

TEST_F(TrellisLegTest, AlternativesFillTheAlternativeEnginesUpToTheAcceptableOnes) {
  CRoutingEngine* e = Engine(Corridors(40));
  CRoutingEngine* alt[2] = {NewEngine(), NewEngine()};
  ASSERT_TRUE(e->AddAlternativeRoute(alt[0], 11));
  ASSERT_TRUE(e->AddAlternativeRoute(alt[1], 12));
  e->SetAlternativeCount(2);
  TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 5, 0.5, 2);
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, e->GetPathLinkArray(), &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 5}), DrivingOrder(*net, e->GetPathLinkArray()));
  EXPECT_EQ(1u, e->AltRouteCount()) << "only the second corridor is different enough";
  EXPECT_EQ((std::vector<int32>{0, 3, 4, 5}), DrivingOrder(*net, alt[0]->GetPathLinkArray()));
  EXPECT_TRUE(alt[0]->IsRouteAvailable(false));
  EXPECT_EQ(0u, alt[1]->GetPathLinkArray().size()) << "the second engine keeps empty arrays";
  // Its route id names the first link (from the destination) it does not
  // share: link 4, driven along.
  EXPECT_EQ((uint64(net->TileOfLink(4)) << 32) | uint64(net->RouteOffset(4)) * 2, *alt[0]->GetRouteId());
  EXPECT_FALSE(DrawAlternatives(*net, "trellis_alternatives_corridors",
                                {&e->GetPathLinkArray(), &alt[0]->GetPathLinkArray()},
                                {{s.m_vLocalPos, s.m_vMatchPos}, {t.m_vLocalPos, t.m_vMatchPos}})
                   .empty());
  // A third corridor S-C-T (links 6, 7) 45 m longer than the first: both
  // alternatives, the second different enough from the first as well.
  TownPlan three = Corridors(40);
  const int32 c = three.AddNode(300, -195);
  three.AddLink(1, c).speedAlong = 36;
  three.AddLink(c, 4).speedAlong = 36;
  for (int32 l : {6, 7}) three.links[size_t(l)].speedAgainst = 36;
  CRoutingEngine* f = Engine(three, kMapId + 1);
  CRoutingEngine* more[2] = {NewEngine(), NewEngine()};
  ASSERT_TRUE(f->AddAlternativeRoute(more[0], 21));
  ASSERT_TRUE(f->AddAlternativeRoute(more[1], 22));
  f->SetAlternativeCount(2);
  s = TrellisWaypoint(*net, 0, 0.5, 1);
  t = TrellisWaypoint(*net, 5, 0.5, 2);
  ASSERT_TRUE(f->DoSearchPath_Trellis(0, f->GetPathLinkArray(), &s, &t)) << f->GetError();
  EXPECT_EQ(2u, f->AltRouteCount());
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 5}), DrivingOrder(*net, f->GetPathLinkArray()));
  EXPECT_EQ((std::vector<int32>{0, 3, 4, 5}), DrivingOrder(*net, more[0]->GetPathLinkArray()));
  EXPECT_EQ((std::vector<int32>{0, 6, 7, 5}), DrivingOrder(*net, more[1]->GetPathLinkArray()));
  EXPECT_FALSE(DrawAlternatives(*net, "trellis_alternatives_three_corridors",
                                {&f->GetPathLinkArray(), &more[0]->GetPathLinkArray(), &more[1]->GetPathLinkArray()},
                                {{s.m_vLocalPos, s.m_vMatchPos}, {t.m_vLocalPos, t.m_vMatchPos}})
                   .empty());
}

TEST_F(TrellisLegTest, AReferenceRouteIsReproducedOnTheFirstLegOnly) {
  CRoutingEngine* e = Engine(Corridors(40));
  const uint64 ref = (uint64(net->TileOfLink(4)) << 32) | uint64(net->RouteOffset(4)) * 2;
  e->SetRefRouteId(ref);
  TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, 5, 0.5, 2);
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, e->GetPathLinkArray(), &s, &t)) << e->GetError();
  EXPECT_EQ((std::vector<int32>{0, 3, 4, 5}), DrivingOrder(*net, e->GetPathLinkArray()));
  EXPECT_EQ(ref, *e->GetRouteId());
  EXPECT_EQ(1, log->Count("Trellis Routing : Single path gen "));
  // A later leg: the best route, route id 0.
  e->GetPathLinkArray().clear();
  ASSERT_TRUE(e->DoSearchPath_Trellis(1, e->GetPathLinkArray(), &s, &t));
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 5}), DrivingOrder(*net, e->GetPathLinkArray()));
  EXPECT_EQ(0u, *e->GetRouteId());
}

TEST_F(TrellisLegTest, ARunOnTheNewFormatRoutesEveryLegWithTheTrellisSearch) {
  CRoutingEngine* e = Engine(Corridors(40));
  // Waypoints placed on links 0, 1 and 5 (the list takes them unmatched).
  const TWayPoint w[3] = {TrellisWaypoint(*net, 0, 0.3, 0), TrellisWaypoint(*net, 1, 0.5, 1),
                          TrellisWaypoint(*net, 5, 0.7, 2)};
  e->GetWaypoints()->SetRoutingEngine(nullptr);
  for (int32 k = 0; k < 3; ++k) ASSERT_TRUE(e->GetWaypoints()->InsertWaypoint(CBaseWaypoint(), k, true));
  e->GetWaypoints()->SetRoutingEngine(e);
  for (int32 k = 0; k < 3; ++k) *e->GetWaypoints()->GetWaypoint(k) = w[k];
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  WaitForThreadEnd(e);
  EXPECT_EQ(0u, e->GetError());
  EXPECT_TRUE(e->IsRouteAvailable(false));
  // Through the middle waypoint on link 1 (the first corridor).
  const std::vector<int32> order = DrivingOrder(*net, e->GetPathLinkArray());
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(0, order.front());
  EXPECT_EQ(5, order.back());
  EXPECT_NE(order.end(), std::find(order.begin(), order.end(), 1));
  EXPECT_EQ(2, log->Count("NewAlgo(1) Success(1)")) << "two legs";
}

// The demo's routes: corner to corner of a seeded 12 x 12 street grid
// (150 m blocks, 30-100 km/h), the best route and two alternatives; prints
// each route's length and time and the picture (the demo script shows the
// lines).
TEST_F(TrellisLegTest, DemoAlternativesAcrossAStreetGrid) {
  const TownPlan plan = SpeedGrid(3, 12, 150.0, 0.1, 0.0);
  CRoutingEngine* e = Engine(plan);
  CRoutingEngine* alt[2] = {NewEngine(), NewEngine()};
  ASSERT_TRUE(e->AddAlternativeRoute(alt[0], 11));
  ASSERT_TRUE(e->AddAlternativeRoute(alt[1], 12));
  e->SetAlternativeCount(2);
  TWayPoint s = TrellisWaypoint(*net, 0, 0.5, 1), t = TrellisWaypoint(*net, net->LinkCount() - 1, 0.5, 2);
  ASSERT_TRUE(e->DoSearchPath_Trellis(0, e->GetPathLinkArray(), &s, &t)) << e->GetError();
  ASSERT_GE(e->AltRouteCount(), 1u);
  std::vector<const CPathLinkArray*> routes = {&e->GetPathLinkArray()};
  for (uint32 k = 0; k < e->AltRouteCount(); ++k) routes.push_back(&alt[k]->GetPathLinkArray());
  const char* names[3] = {"best route", "alternative 1", "alternative 2"};
  double bestSeconds = 0;
  for (size_t k = 0; k < routes.size(); ++k) {
    // The driven metres (half of each waypoint's link) and the time at
    // the links' speeds in the driven direction.
    const CPathLinkArray& r = *routes[k];
    double metres = 0, seconds = 0;
    for (uint32 i = 0; i < r.size(); ++i) {
      const TLinkRoutingData& d = net->RouteRecord(net->LinkIndex(uint32(r[i].m_nTileID), uint32(r[i].m_nLinkOffset)));
      const double m = (i == 0 || i + 1 == r.size() ? 0.5 : 1.0) * d.nLength;
      const uint32 kmh = (r[i].m_nLinkFlags & ePathLinkAgainst) ? d.nSpeedAgainst : d.nSpeedAlong;
      metres += m;
      seconds += m / (kmh / 3.6);
    }
    if (k == 0) bestSeconds = seconds;
    EXPECT_GE(seconds + 1e-6, bestSeconds) << names[k];
    std::printf("alternatives: %s: %u links, %.0f m, %.0f s\n", names[k], r.size(), metres, seconds);
  }
  const std::string png = DrawAlternatives(*net, "trellis_alternatives_grid", routes,
                                           {{s.m_vLocalPos, s.m_vMatchPos}, {t.m_vLocalPos, t.m_vMatchPos}});
  EXPECT_FALSE(png.empty());
  std::printf("alternatives: picture (best red, first blue, second green): %s\n", png.c_str());
}

}  // namespace
}  // namespace trellis_test
