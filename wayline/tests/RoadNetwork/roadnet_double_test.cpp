// The road-network double and the town: the records a plan turns into, the
// tiles, the faults it can play and what the town holds.
#include <set>

#include "Platform/platform_fixture.h"
#include "support/roadnet/RoadNetworkDouble.h"

namespace roadnet_test {
namespace {

// Builds a fresh town and network for each test and checks that the double answers reads as its
// plan demands. A link is named by its tile and route offset, packed into one 64-bit identity, and
// the tests follow that pair from routing record to drawing record and back to the link's index.
// Further tests cover connections, restrictions, node rounding and played faults. Since SetUp
// rebuilds the network, a tile marked missing in one test does not affect the next.
class RoadNetworkDoubleTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    town = MakeTown();
    net = BuildNetwork(town.plan);
  }
  // The links connected at one end of a link, in their stored order.
  std::vector<int32> Connected(int32 link, bool atEnd) {
    const TLinkRoutingData& r = net->RouteRecord(link);
    std::vector<int32> out;
    // Both ends share one array, with the start's connections first. With 2 at the start and 3 at
    // the end, the end's entries are 2 to 4.
    uint32 first = atEnd ? r.nConnectedAtStart : 0, count = atEnd ? r.nConnectedAtEnd : r.nConnectedAtStart;
    for (uint32 i = first; i < first + count; ++i) {
      int64 id = r.arrConnected[i].nLinkId;
      // The tile is the upper half of the identity and the route offset the lower half. The cast
      // to uint64 keeps the shift free of sign extension.
      out.push_back(net->LinkIndex(uint32(uint64(id) >> 32), uint32(id)));
    }
    return out;
  }
  Town town;
  std::unique_ptr<RoadNetworkDouble> net;
};

TEST_F(RoadNetworkDoubleTest, LinksAreReadBackByTheirIdentities) {
  std::set<int64> ids;
  for (int32 i = 0; i < net->LinkCount(); ++i) {
    ASSERT_TRUE(ids.insert(net->LinkId(i)).second) << "identities are unique";
    TLinkRoutingData r;
    ASSERT_TRUE(net->ReadLinkRouteData(&r, net->LinkId(i), nullptr));
    EXPECT_EQ(uint32(net->RouteOffset(i)), r.dwLinkOffset);
    TLinkAllData d;
    uint32 size = 0;
    // The drawing record is found by route offset here and by draw offset below. Each read must
    // yield the other offset, so the two records of a link point at each other. Zero means
    // success.
    ASSERT_EQ(0, net->ReadLinkDraw(nullptr, uint32(net->RouteOffset(i)), &d, nullptr, size, 0, net->TileOfLink(i)));
    EXPECT_EQ(net->DrawOffset(i), d.dwDrawOffset);
    ASSERT_EQ(0, net->GetLinkDrawData(net->DrawOffset(i), &d, 0, 1, net->TileOfLink(i)));
    EXPECT_EQ(i, net->LinkIndex(d.nTileId, uint32(d.dwRouteOffset)));
    // The routing length is the shape length.
    EXPECT_EQ(net->GetWGS84()->GetPolylineLengthM(d.arrPoints.data(), d.nNumPoints), r.nLength);
  }
  // A block of the grid is 200 m.
  EXPECT_NEAR(200, net->RouteRecord(0).nLength, 1);
}

TEST_F(RoadNetworkDoubleTest, ConnectedLinksComeInAFixedOrderWithTheirTurnTimes) {
  TownPlan s;
  int32 a = s.AddNode(100, 100), b = s.AddNode(300, 100), c = s.AddNode(300, 300), d = s.AddNode(500, 100);
  s.AddLink(a, b);
  s.AddLink(b, c);
  // This link runs towards b, so it meets link 0 with its end, not its start. It must still be
  // listed among the connections at b.
  s.AddLink(d, b);
  // The key is the pair of link indices, from and to: turning from link 0 into link 2 takes 9,
  // while the pair 0 and 1 has no entry and reads as 0.
  s.turnTimes[{0, 2}] = 9;
  auto small = BuildNetwork(s);
  const TLinkRoutingData& r = small->RouteRecord(0);
  // Only link 0 touches node a, and a link is not listed as its own connection, so the count is
  // zero.
  EXPECT_EQ(0, r.nConnectedAtStart);
  ASSERT_EQ(2, r.nConnectedAtEnd);
  EXPECT_EQ(small->LinkId(1), r.arrConnected[0].nLinkId);
  EXPECT_EQ(small->LinkId(2), r.arrConnected[1].nLinkId);
  EXPECT_EQ(0, r.arrConnected[0].nTurnTime);
  EXPECT_EQ(9, r.arrConnected[1].nTurnTime);
}

TEST_F(RoadNetworkDoubleTest, TheTownLiesInOneTileAndTheMotorwayInTheNext) {
  uint32 townTile = net->TileOfLink(town.avenueWest);
  uint32 motorwayTile = net->TileOfLink(town.motorwayNorth[0]);
  EXPECT_NE(townTile, motorwayTile);
  EXPECT_EQ(townTile, net->TileOfLink(town.ferry));
  EXPECT_EQ(motorwayTile, net->TileOfLink(town.offRamp));
  EXPECT_EQ(2, net->GetTileDistance(townTile, motorwayTile, false));
  // The count starts at 1 for the same tile, so 2 means neighbours. With true as last argument the
  // answer is in kilometres instead.
  EXPECT_EQ(1, net->GetTileDistance(townTile, townTile, false));
  EXPECT_EQ(3, net->GetTileDistance(townTile, motorwayTile, true)) << "about 3 km between the tile origins";
  EXPECT_TRUE(net->IsPointOnMap(net->MapNear(town.grid[0][0], 0, 0)));
  EXPECT_TRUE(net->IsPointOnMap(net->MapNear(town.interchange, 0, 0)));
  EXPECT_FALSE(net->IsPointOnMap(net->MapNear(town.grid[0][0], -400, 0)));
}

TEST_F(RoadNetworkDoubleTest, TownCarriesTheFeaturesRoutingNeeds) {
  const TLinkRoutingData& oneWay = net->RouteRecord(town.oneWay);
  EXPECT_EQ(1, oneWay.wAttributes & eRouteAttrOneWayMask);
  // The turn ban names its target link.
  const TLinkRoutingData& ban = net->RouteRecord(town.turnBanFrom);
  ASSERT_EQ(1u, ban.arrRestrictions.size());
  // A turn ban stores its target as route offset and tile, the same pair that makes up a link
  // identity.
  EXPECT_EQ(uint32(net->RouteOffset(town.turnBanTo)), ban.arrRestrictions[0].dwWord0);
  EXPECT_EQ(net->TileOfLink(town.turnBanTo), ban.arrRestrictions[0].dwWord1);
  EXPECT_TRUE(ban.wAttributes & eRouteAttrRestrictions);
  EXPECT_EQ(eRestrLeaving | eRestrClassCar | eRestrClassSecondVehicle, ban.arrRestrictions[0].wFlags)
      << "cars only, when leaving the avenue";
  // The school street: closed to cars 07:00-09:00, Monday to Friday.
  const TRestrictionEntry& school = net->RouteRecord(town.schoolStreet).arrRestrictions[0];
  EXPECT_EQ(eRestrAccess | eRestrTimed, school.wFlags & (eRestrAccess | eRestrTimed));
  // Times are minutes after midnight: 7 * 60 = 420 and 9 * 60 = 540. The weekday mask 0x3E has
  // bits 1 to 5 set for Monday to Friday, leaving bits 0 and 6 for the weekend.
  EXPECT_EQ(420, school.arrWindows[0].nStartMinute);
  EXPECT_EQ(540, school.arrWindows[0].nEndMinute);
  EXPECT_EQ(0x3E, school.arrWindows[0].nWeekdays);
  EXPECT_EQ(1, school.nWindows);
  // In an access restriction the first word holds a kind of closure, not a link offset as in the
  // turn ban above.
  EXPECT_EQ(4u, school.dwWord0) << "closed";
  EXPECT_EQ(0, school.wFlags & eRestrClassPedestrian) << "pedestrians may pass";
  // The avenue, the grid and the motorway.
  EXPECT_EQ(1, net->RouteRecord(town.avenueWest).uiLayer);
  EXPECT_EQ(3, net->RouteRecord(town.avenueWest).GetSpeedClass());
  EXPECT_EQ(2, net->RouteRecord(0).uiLayer);
  EXPECT_EQ(5, net->DrawRecord(0).nRoadType);
  const TLinkRoutingData& mw = net->RouteRecord(town.motorwayNorth[0]);
  EXPECT_EQ(0, mw.uiLayer);
  EXPECT_EQ(0, mw.GetSpeedClass());
  EXPECT_TRUE(mw.wAttributes & eRouteAttrMotorway);
  EXPECT_EQ(0, mw.wAttributes & eRouteAttrPedestrian) << "no walking on the motorway";
  EXPECT_EQ(0, net->RouteRecord(town.offRamp).wAttributes & eRouteAttrPedestrian);
  EXPECT_TRUE(net->RouteRecord(0).wAttributes & eRouteAttrPedestrian);
  uint16 mwAttr = net->DrawRecord(town.motorwayNorth[0]).wLinkAttributes;
  // Comparing with the full mask demands both bits; a plain truth test would pass with just one of
  // them.
  EXPECT_EQ(eLinkAttrDivided | eLinkAttrMainCarriageway, mwAttr & (eLinkAttrDivided | eLinkAttrMainCarriageway));
  EXPECT_TRUE(net->DrawRecord(town.offRamp).wLinkAttributes & eLinkAttrRamp);
  EXPECT_TRUE(net->DrawRecord(town.onRamp).wLinkAttributes & eLinkAttrRamp);
  // The signpost before the exit points to the off-ramp.
  const TLinkAllData& before = net->DrawRecord(town.motorwayNorth[0]);
  ASSERT_EQ(1u, before.arrSigns.size());
  EXPECT_EQ(uint32(net->RouteOffset(town.offRamp)), before.arrSigns[0].nLinkOffset);
  EXPECT_EQ(std::u16string(u"Northtown"), std::u16string(before.arrSigns[0].wszText.GetString()));
  EXPECT_EQ(std::u16string(u"12"), std::u16string(before.arrSigns[0].wszDescription.GetString()));
  EXPECT_EQ(3, net->DrawRecord(town.avenueApproach).nLanes);
  EXPECT_EQ(10, net->RouteRecord(town.ferry).GetSpeedClass());
  EXPECT_EQ(std::u16string(u"DEU"), std::u16string(net->DrawRecord(0).wszCountryISO3));
  // The dead end has nothing at its far end; the roundabout links are one-way.
  EXPECT_EQ(0u, Connected(town.deadEnd, true).size());
  for (int32 k : town.roundabout) {
    EXPECT_TRUE(net->DrawRecord(k).wLinkAttributes & eLinkAttrRoundabout);
    EXPECT_EQ(1, net->RouteRecord(k).wAttributes & eRouteAttrOneWayMask);
  }
  // Each roundabout node has its two ring links and one arm.
  EXPECT_EQ(2u, Connected(town.roundabout[0], true).size());
}

TEST_F(RoadNetworkDoubleTest, ProductionLikeNodesSitOnTheTileGrid) {
  auto quantised = BuildNetwork(town.plan, BuildOptions{true});
  // A tile's width is divided into 255 whole steps, and nodes in the routing records are rounded
  // to multiples of that step from the local origin.
  const int32 step = town.plan.tileWidth / 255;
  for (int32 i = 0; i < quantised->LinkCount(); ++i) {
    const TLinkRoutingData& r = quantised->RouteRecord(i);
    const vec2i first = quantised->ToLocal(r.ptFirstNode), last = quantised->ToLocal(r.ptLastNode);
    EXPECT_EQ(0, first.x % step);
    EXPECT_EQ(0, last.y % step);
    // The drawn shape is the reference: rounding may move the node by one step at most.
    EXPECT_LE(std::abs(first.x - quantised->DrawRecord(i).arrPoints[0].x), step);
  }
  // Shows that the option has an effect, since link 1 has a first node that does not already lie
  // on the grid.
  EXPECT_NE(net->RouteRecord(1).ptFirstNode, quantised->RouteRecord(1).ptFirstNode);
}

TEST_F(RoadNetworkDoubleTest, ChosenReadsFailAndMissingTilesAreReported) {
  uint32 tile = net->TileOfLink(town.motorwayNorth[0]);
  TLinkRoutingData r;
  // The fault is used up by a single read, so the same read succeeds straight afterwards.
  net->FailNext(RoadNetworkDouble::kReadRoute);
  EXPECT_FALSE(net->ReadLinkRouteData(&r, net->LinkId(town.motorwayNorth[0]), nullptr));
  EXPECT_TRUE(net->ReadLinkRouteData(&r, net->LinkId(town.motorwayNorth[0]), nullptr)) << "only the next read fails";
  net->SetTileMissing(tile, true);
  EXPECT_TRUE(net->ReadLinkRouteData(&r, net->LinkId(town.motorwayNorth[0]), nullptr));
  // A missing tile is not a failed read: the call returns true and the offset carries the marker
  // TQ7INT_MAX. Callers have to look at the offset as well as the result.
  EXPECT_EQ(uint32(TQ7INT_MAX), r.dwLinkOffset);
  TLinkAllData d;
  // Drawing reads tell the two cases apart: -2 for a grid tile that is missing, -1 for a number
  // that is no tile of the grid.
  EXPECT_EQ(-2, net->GetLinkDrawData(net->DrawOffset(town.motorwayNorth[0]), &d, 0, 0, tile));
  EXPECT_EQ(-1, net->GetLinkDrawData(net->DrawOffset(town.motorwayNorth[0]), &d, 0, 0, 5)) << "no grid id";
  EXPECT_FALSE(net->IsTileAvailable(tile));
  // The tile in the upper half is present here, but no link starts at offset 3, so this read does
  // return false.
  EXPECT_FALSE(net->ReadLinkRouteData(&r, (int64(net->TileOfLink(0)) << 32) | 3, nullptr)) << "no such link";
  // The nearest search skips a missing tile and answers "nothing" on an empty map.
  TLinkAllData* link = nullptr;
  TNodeAllData node;
  TNodeAllData* pNode = &node;
  int32 dl = 0, dn = 0;
  // The search point is the interchange, whose own links lie in the missing tile. The answer must
  // therefore come from the town's tile, which gives the eastern avenue.
  ASSERT_TRUE(net->FindNearestMapObjects(net->NodeLocal(town.interchange), link, dl, pNode, dn, 0, true, eMatchAny));
  EXPECT_EQ(town.avenueEast, net->LinkIndex(link->nTileId, uint32(link->dwRouteOffset)));
  net->SetTileMissing(net->TileOfLink(0), true);
  // Cleared so that the null check below cannot be confused by the link found before.
  link = nullptr;
  ASSERT_TRUE(net->FindNearestMapObjects(vec2i(10, 10), link, dl, pNode, dn, 0, true, eMatchAny));
  // With both tiles missing the call still returns true. Nothing found shows in the largest
  // distance and the null link, not in the return value.
  EXPECT_EQ(0x7FFFFFFF, dl);
  EXPECT_EQ(nullptr, link);
}

}  // namespace
}  // namespace roadnet_test
