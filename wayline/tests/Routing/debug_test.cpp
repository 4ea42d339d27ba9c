// The debug description of a link: names, identities, lanes, signposts with
// their colours, the routing record's raw fields and the upper level.
#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

// Each test gets a freshly built town with an engine bound to it, so edits to link records in one
// test do not reach the next. The tests call DoMatchForLinkDebug with a position and a tile and
// offset pair. The pair 0xFFFFFFFF, 0xFFFFFFFF leaves the choice of link to the position, while
// any other pair names the link itself. The result is then compared with the network's own draw
// and route records.
class LinkDebugTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    town = roadnet_test::MakeTown();
    // The upper-level link must be in the plan before BuildNetwork reads it. It becomes number 0,
    // the one UFLinkId(0) gives later, and its first component is motorwayNorth[0].
    town.plan.ufLinks.push_back({town.motorwayNorth[0], town.motorwayBetween, town.motorwayNorth[1]});
    net = Install(BuildNetwork(town.plan));
    engine = BoundEngine();
  }
  Town town;
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* engine = nullptr;
};

TEST_F(LinkDebugTest, FarFromEveryLinkOnlyThePositionIsNamed) {
  TLinkDebugData d;
  vec2i far = net->ToMap(vec2i(2000, 30000));
  ASSERT_TRUE(engine->DoMatchForLinkDebug(far, d, 0xFFFFFFFF, 0xFFFFFFFF));
  tq7PWString expected;
  CHelperFunctions::FormatCoordinates(&far, expected);
  EXPECT_EQ(Str(expected), Str(d.wszName));
  EXPECT_EQ(u"No name", Str(d.wszAreaName));
  // With no link found, the tile is -1 and the counts hold 0xFFFF and 0x7FFFFFFF rather than zero,
  // so a count is no loop bound until a link is known to be there.
  EXPECT_EQ(-1, d.nTileId);
  EXPECT_EQ(0xFFFF, d.nSignCount);
  EXPECT_EQ(0x7FFFFFFF, d.nConnCount);
}

TEST_F(LinkDebugTest, NearestMotorwayLinkWithItsSignpostColours) {
  TLinkDebugData d;
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.interchange, 100, 300), d, 0xFFFFFFFF, 0xFFFFFFFF));
  const int32 link = town.motorwayNorth[0];
  EXPECT_EQ(u"A9{A9}", Str(d.wszName));
  EXPECT_EQ(int32(net->TileOfLink(link)), d.nTileId);
  EXPECT_EQ(int32(net->DrawOffset(link)), d.nDrawOffset);
  EXPECT_EQ(net->RouteOffset(link), d.nRouteOffset);
  EXPECT_EQ(2, d.nNumPoints);
  const TLinkAllData& rec = net->DrawRecord(link);
  EXPECT_EQ(net->ToMap(rec.arrPoints[0]), d.vFirstPoint);
  EXPECT_EQ(net->ToMap(rec.arrPoints[1]), d.vLastPoint);
  // This motorway link runs straight north and south, so the middle shares its x. The y may differ
  // by one because halving an odd sum does not give a whole number.
  EXPECT_EQ(d.vFirstPoint.x, d.vMidPoint.x);
  EXPECT_NEAR((d.vFirstPoint.y + d.vLastPoint.y) / 2.0, d.vMidPoint.y, 1);
  ASSERT_EQ(1, d.nSignCount);
  // The town's sign text is a bare name: its first character reads as an
  // item header (type 14, no connection), the rest as the item's text; the
  // colour token appended to it is parsed away.
  EXPECT_EQ(u"<Type: Invalid; Con: Invalid; Row: 0; Column: 0>,orthtown", Str(d.arrSigns[0].wszText));
  EXPECT_EQ(rec.wLinkAttributes, d.nLinkFlags);
  EXPECT_EQ(0, d.arrClassBytes[0]);
  EXPECT_EQ(net->RouteRecord(link).wAttributes, d.nRoutingFlags);
  // Both stay -1 even though this link is a component of the upper-level link from SetUp. The
  // offset follows nUFRecordRef in the routing record, as the test that sets it to 12 shows.
  EXPECT_EQ(-1, d.nUFOffset);
  EXPECT_EQ(-1, d.nUFTile);
  EXPECT_EQ(0, net->CallsWithoutMatchLock());
}

// A link's signposts are described item by item from the parsed sign text
// and its description (the pronunciations).
TEST_F(LinkDebugTest, SignpostsAreDescribedItemByItem) {
  // The sign strings are joined from pieces because a hex escape takes every hex digit after it:
  // written in one literal, \x0521 would swallow the B and e of Bern. In that header the lowest
  // digit 1 gives the type, the 2 above it the connection, and the 05 on top holds row 1 and
  // column 2. The unit \x0007 parts one item from the next.
  struct Case {
    const char* name;
    std::u16string sign, description, described;
  } cases[] = {
      {"short headers, shield and pictogram",
       std::u16string(u"\x0521") + u"Bern" + u"\x0007" + u"\x0012" + u"3A 9" + u"\x0007" + u"\x0006" + u"12", u"S[x",
       u"<Type: PlaceName; Con: Towards; Row: 1; Column: 2>,Bern{S[x]Bern}, "
       u"<Type: RouteNumber; Con: Branch; Row: 0; Column: 0>,[3]A 9{R[x]A 9}, "
       u"<Type: Pictogram; Con: Invalid; Row: 0; Column: 0>,PetrolStation"},
      {"long header", std::u16string(u"\x3F87\x000F") + u"Zoo", u"",
       u"<Type: OtherDestination; Con: Invalid; Row: 63; Column: 15>,Zoo"},
      {"per-item pronunciation", std::u16string(u"\x0001") + u"Eins", std::u16string(u"P[all]\x0014") + u"eins",
       std::u16string(u"<Type: PlaceName; Con: Invalid; Row: 0; Column: 0>,Eins{S[all]Eins\x0008") + u"P[all](eins)}"},
      {"empty sign", u"", u"", u""},
  };
  // Link 0 is the one the position 50 east and 1 south of grid[0][0] matches, so the signs added
  // here are those described below.
  TLinkAllData& draw = net->EditDrawRecord(0);
  for (const Case& c : cases) {
    TLinkSign s;
    s.nSignId = 7;
    s.wszText = tq7PWString(c.sign.c_str());
    s.wszDescription = tq7PWString(c.description.c_str());
    draw.arrSigns.push_back(s);
  }
  TLinkDebugData d;
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 50, 1), d, 0xFFFFFFFF, 0xFFFFFFFF));
  // A wrong count has to stop the test here, since the loop uses it to index both cases and
  // arrSigns.
  ASSERT_EQ(int32(sizeof cases / sizeof cases[0]), int32(d.nSignCount));
  for (uint32 i = 0; i < d.nSignCount; ++i) {
    SCOPED_TRACE(cases[i].name);
    const tq7PWString& got = d.arrSigns[i].wszText;
    EXPECT_EQ(cases[i].described, got.IsEmpty() ? std::u16string() : Str(got));
    EXPECT_EQ(7, d.arrSigns[i].nSignId);
  }
}

TEST_F(LinkDebugTest, GivenLinkWithItsLanePatterns) {
  TLinkDebugData d;
  const int32 link = town.avenueApproach;
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 0, 0), d, net->TileOfLink(link),
                                          uint32(net->RouteOffset(link))));
  EXPECT_EQ(net->RouteOffset(link), d.nRouteOffset);
  EXPECT_EQ(u"Long Avenue{Long Avenue}", Str(d.wszName));
  EXPECT_EQ(3, d.arrLanePatterns[0].nCount);
  EXPECT_EQ(1u, d.arrLanePatterns[0].nReference);
  EXPECT_EQ(3, d.arrLaneFigures[0].nCount);
  EXPECT_EQ(0x10001u, d.arrLaneFigures[0].nReference);
  EXPECT_EQ(0, d.arrLanePatterns[1].nCount) << "pattern index 0";
  EXPECT_EQ(0, d.nSignCount);
  EXPECT_EQ(0, d.nLaneConCount);
}

TEST_F(LinkDebugTest, UpperLevelLinkIsDescribedByItsFirstComponent) {
  TLinkDebugData d;
  int64 uf = net->UFLinkId(0);
  // The 64-bit id is split into its upper half as the tile and its lower half as the offset, the
  // same two arguments an ordinary link takes.
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 0, 0), d, uint32(uint64(uf) >> 32),
                                          uint32(uf)));
  EXPECT_EQ(net->RouteOffset(town.motorwayNorth[0]), d.nRouteOffset);
  EXPECT_EQ(int32(net->TileOfLink(town.motorwayNorth[0])), d.nTileId);
  // An upper-level link that cannot be resolved gives no description.
  net->FailNext(RoadNetworkDouble::kReadRoute, 2);
  EXPECT_FALSE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 0, 0), d, uint32(uint64(uf) >> 32),
                                           uint32(uf)));
}

TEST_F(LinkDebugTest, TablesTakeThirtyEntriesAndKeepTheCounts) {
  const int32 link = 0;
  TLinkAllData& draw = net->EditDrawRecord(link);
  TLinkRoutingData& route = net->EditRouteRecord(link);
  // Forty entries overrun the thirty places of each table. Every entry carries its own index, so
  // finding 29 at place 29 proves the first thirty were kept in order.
  for (int32 i = 0; i < 40; ++i) {
    TLinkSign s;
    s.nSignId = 100 + i;
    s.wszText = u"S";
    draw.arrSigns.push_back(s);
    TLaneConnection c;
    c.wValue = uint16(i);
    draw.arrLaneCons.push_back(c);
    TRoutingConnEntry e;
    e.nValue1 = i;
    // 0x5000 has a high nibble of 5 and loses bit 0x1000, leaving 0x4000. 0x1080 also has bit
    // 0x0080 and therefore stays whole.
    e.wFlags = i == 0 ? 0x5000 : (i == 1 ? 0x1080 : 0);
    route.arrConns.push_back(e);
    route.arrRefs.push_back(TRoutingRefEntry{1000 + i, uint8(i)});
  }
  route.dwPackedCounts = 0x00332814;  // 20 + 40 counted entries, bytes 2 and 3
  // The top byte 01 shows up as bExtByte3 and the zero byte below it as bExtByte2. The low byte 07
  // is reported only from format 91 on, as arrCountBytes[3].
  route.dwExtended = 0x01000007;
  route.nUFRecordRef = 12;
  TLinkDebugData d;
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 50, 1), d, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(40, d.nSignCount);
  EXPECT_EQ(129, d.arrSigns[29].nSignId);
  EXPECT_EQ(40, d.nLaneConCount);
  EXPECT_EQ(29, d.arrLaneCons[29].nValue);
  EXPECT_EQ(40, d.nConnCount);
  EXPECT_EQ(29, d.arrConns[29].nValue1);
  EXPECT_EQ(5u, d.arrConns[0].nHighNibble);
  EXPECT_EQ(0x4000u, d.arrConns[0].nFlags) << "0x1000 cleared without 0x0080";
  EXPECT_EQ(0x1080u, d.arrConns[1].nFlags);
  EXPECT_EQ(1029, d.arrRefValues[29]);
  EXPECT_EQ(29, d.arrRefBytes[29]);
  EXPECT_EQ(0x14, d.arrClassBytes[3]);
  EXPECT_EQ(0x28, d.arrCountBytes[0]);
  EXPECT_EQ(0x33, d.arrCountBytes[1]);
  EXPECT_EQ(0x00, d.arrCountBytes[2]);
  EXPECT_EQ(0xFF, d.arrCountBytes[3]) << "format 90: no extended byte";
  EXPECT_EQ(0, d.bExtByte2);
  EXPECT_EQ(1, d.bExtByte3);
  EXPECT_EQ(12, d.nUFOffset);
  EXPECT_EQ(int32(RoadNetworkDouble::kUFTileMarker), d.nUFTile);
  // The version is held as four times the format number, so this raises the map from format 90 to
  // 91.
  net->formatVersion = 4 * 91;
  ASSERT_TRUE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 50, 1), d, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(0x07, d.arrCountBytes[3]);
}

TEST_F(LinkDebugTest, UnnamedLinkIsNamedByItsNodeOrItsPosition) {
  TownPlan s;
  s.localUnits = true;
  s.AddLink(s.AddNode(1000, 1000, u"Market"), s.AddNode(1400, 1000));
  s.links[0].addressRecord = 2;
  s.addresses[2] = {u"Old Town"};
  s.AddLink(s.AddNode(1000, 3000), s.AddNode(1400, 3000));
  s.links[1].addressRecord = 2;
  // The small map is installed under its own id 30, beside the town from SetUp, and needs an
  // engine bound to that id.
  RoadNetworkDouble* small = Install(BuildNetwork(s), 30);
  CRoutingEngine* e = BoundEngine(30);
  TLinkDebugData d;
  ASSERT_TRUE(e->DoMatchForLinkDebug(small->ToMap(vec2i(1010, 1005)), d, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(u"Near Market", Str(d.wszName));
  // The link's address record does name Old Town, yet the area stays empty when the name comes
  // from a node. It is filled in below, where the name is the position text.
  EXPECT_TRUE(d.wszAreaName.IsEmpty());
  // Far from the named node the nearest node has no name: the position text.
  ASSERT_TRUE(e->DoMatchForLinkDebug(small->ToMap(vec2i(1390, 2995)), d, 0xFFFFFFFF, 0xFFFFFFFF));
  tq7PWString position;
  const vec2i at = small->ToMap(vec2i(1390, 2995));
  CHelperFunctions::FormatCoordinates(&at, position);
  EXPECT_EQ(Str(position), Str(d.wszName));
  EXPECT_EQ(u"Old Town", Str(d.wszAreaName));
}

TEST_F(LinkDebugTest, FailuresOfTheDescription) {
  TLinkDebugData d;
  // The negative x lies outside the map, so the call fails with no fault injected.
  EXPECT_FALSE(engine->DoMatchForLinkDebug(net->ToMap(vec2i(-5, 10)), d, 0xFFFFFFFF, 0xFFFFFFFF));
  net->FailNext(RoadNetworkDouble::kFindNearest);
  EXPECT_FALSE(engine->DoMatchForLinkDebug(net->ToMap(vec2i(300, 300)), d, 0xFFFFFFFF, 0xFFFFFFFF));
  // The message gives the point in local coordinates, 300,300, although the call was passed the
  // map position.
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_PERF, "DoMatchForLinkDebug: FindNearestMapObjects(pt(300,300)) failed!"));
  net->FailNext(RoadNetworkDouble::kReadRoute);
  // Here the nearest link is found and the failure comes one step later, when its routing record
  // is read.
  EXPECT_FALSE(engine->DoMatchForLinkDebug(net->MapNear(town.grid[0][0], 50, 1), d, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(1, log->Count("DoMatchForLinkDebug: ReadLinkRouteData() failed reading record(16) from tile"));
  CRoutingEngine* unbound = NewEngine();
  EXPECT_FALSE(unbound->DoMatchForLinkDebug(net->ToMap(vec2i(300, 300)), d, 0xFFFFFFFF, 0xFFFFFFFF));
}

}  // namespace
}  // namespace routing_test
