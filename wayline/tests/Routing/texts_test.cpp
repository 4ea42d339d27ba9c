// What guidance reads of a computed route: the turn index, turn positions,
// instruction texts and lane advice; and the route dump files. Segments are
// built by hand over the town so that every field is known.
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Platform/System.h"
#include "Routing/routing_fixture.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "support/unit_settings.h"

namespace routing_test {
namespace {

// Fills the engine's segment and link arrays, by hand or through a real run, and checks the texts,
// positions and files read from them. Add appends a segment and Text asks for an instruction by
// type and index, so the order of the Add calls fixes the indices queried later. The dump fixture
// builds on the same helpers and adds a temporary resource root, set up before the test and
// removed after it. Links lie in their array from destination to start, segments from start to
// destination; the dumps list both from the start.
class RouteTextsTest : public TownEngineTest {
 protected:
  TPathSegmentData& Add(uint32 turn, const std::u16string& name = u"", uint32 cumulateDist = 0,
                        uint32 cumulateTime = 0) {
    TPathSegmentData s;
    s.m_nTurnID = turn;
    s.m_wszName = tq7PWString(name.c_str());
    s.m_nCumulateDist = cumulateDist;
    s.m_nCumulateTime = cumulateTime;
    // Link ids count down from 40 as segments are added, so segment i has link 40 - i. The tests
    // use this to tell which segment an answer came from.
    s.m_nLinkArrayID = 40 - int32(e->GetPathSegmentArray().size());
    e->GetPathSegmentArray().push_back(s);
    return e->GetPathSegmentArray()[e->GetPathSegmentArray().size() - 1];
  }
  std::u16string Text(uint32 type, int32 index) {
    tq7PWString out(u"stale");
    if (!e->GetInstructionText(out, type, index, nullptr, nullptr)) return u"<none>";
    return Str(out);
  }
  static CLaneDetailsRecord Lanes(int32 count, std::vector<int32> recommended, bool leftTraffic) {
    CLaneDetailsRecord r;
    r.m_nTrafficSide = leftTraffic ? 1 : 0;
    for (int32 i = 0; i < count; ++i) {
      CLaneItemRecord lane;
      // Lane numbers start at 0. With an empty list no lane is marked, which is the case without
      // advice.
      for (int32 k : recommended) lane.m_bFollowed |= k == i;
      r.m_arrItems.push_back(lane);
    }
    return r;
  }
};

// Skipping steps back from index 2 to 1 and from 4 to 3. From the start, index 0, it runs off the
// front: the result is -1 and the log names the index reached, not the one asked for. An index
// that is already negative is logged as it came.
TEST_F(RouteTextsTest, TurnIndexStepsBackOverWaypointsOrLogsItsRange) {
  Add(eTurnStart);
  Add(eTurnRight);
  Add(eTurnWaypoint);
  Add(eTurnLeft);
  Add(eTurnWaypoint);
  struct Case {
    int32 index;
    bool skip;
    int32 result;
    const char* logged;
  } cases[] = {
      {3, false, 3, nullptr},
      {2, false, 2, nullptr},
      {2, true, 1, nullptr},
      {4, true, 3, nullptr},
      {0, true, -1, "Index -1 should be smaller than the array size 5"},
      {5, false, -1, "Index 5 should be smaller than the array size 5"},
      {-3, true, -1, "Index -3 should be smaller than the array size 5"},
  };
  for (const Case& c : cases) {
    log->lines.clear();
    EXPECT_EQ(c.result, e->ComputeTurnIndex(c.index, c.skip)) << c.index << " " << c.skip;
    if (c.logged) {
      EXPECT_EQ(1, log->Count(c.logged)) << c.index;
    } else {
      // A successful call also stores the turn and its link in the engine: index 3 leaves turn 3
      // and link 37 behind.
      EXPECT_EQ(c.result, e->GetCurrentTurnIndex());
      EXPECT_EQ(40 - c.result, e->GetCurrentTurnLink());
    }
  }
}

TEST_F(RouteTextsTest, TurnPositionIsInMapUnits) {
  TPathSegmentData& s = Add(eTurnRight);
  vec2i map = net->MapNear(town.grid[1][1], 20, 0);
  // The segment stores a local position, and the call must turn it back into the map point
  // exactly: map x goes to x, map y to z, and the middle component is 0.
  s.m_ptLocalPos = e->GetMapReader()->ToLocal(map);
  Add(eTurnWaypoint);
  vec3 pos;
  // Starts as true so that the false expected for the right turn proves the flag was written.
  bool waypoint = true;
  int32 link = 0;
  ASSERT_TRUE(e->GetTurnPosition(0, &pos, &waypoint, &link));
  EXPECT_EQ(vec3(float(map.x), 0.0f, float(map.y)), pos);
  EXPECT_FALSE(waypoint);
  EXPECT_EQ(40, link);
  ASSERT_TRUE(e->GetTurnPosition(1, &pos, &waypoint, &link));
  EXPECT_TRUE(waypoint);
  EXPECT_FALSE(e->GetTurnPosition(2, &pos, &waypoint, &link));
  EXPECT_FALSE(e->GetTurnPosition(-1, &pos, &waypoint, &link));
}

TEST_F(RouteTextsTest, TurnAndFollowRoadTexts) {
  // The waypoint text is made from this string: its first letter is raised, the part from the full
  // stop on is dropped and a colon follows, giving "Waypoint reached: " at index 6. The last
  // segment is a waypoint too, but reads "Destination: ".
  strings.Set(995, u"waypoint reached. Go on");
  Add(eTurnStart).m_wszRoad = tq7PWString(u"Ring");
  e->GetPathSegmentArray()[0].m_nDist = 1500;
  Add(eTurnRight, u"Main St").m_nDist = 250;
  TPathSegmentData& numbered = Add(eTurnLeft, u"Main St");
  CRoadInfoRecord a, b;
  a.m_wszText = tq7PWString(u"A1");
  b.m_wszText = tq7PWString(u"B2");
  numbered.m_arrRoadInfo.push_back(a);
  numbered.m_arrRoadInfo.push_back(b);
  TPathSegmentData& withRoad = Add(eTurnLeft, u"Main St");
  withRoad.m_arrRoadInfo = numbered.m_arrRoadInfo;
  withRoad.m_wszRoad = tq7PWString(u"Ring");
  // The double turns name only their first direction, and the segment's own name does not appear.
  Add(eTurnLeftRight, u"ignored");
  Add(eTurnRightLeft);
  Add(eTurnWaypoint);
  Add(eTurnWaypoint);

  EXPECT_EQ(u"", Text(1, 0)) << "the route start has no turn text";
  EXPECT_EQ(u"Main St.", Text(1, 1));
  EXPECT_EQ(u"Main St onto A1.", Text(1, 2)) << "without a road name only the first number";
  EXPECT_EQ(u"Main St onto A1, B2, Ring.", Text(1, 3));
  EXPECT_EQ(u"Turn left.", Text(1, 4));
  EXPECT_EQ(u"Turn right.", Text(1, 5));
  EXPECT_EQ(u"Waypoint reached: ", Text(1, 6));
  EXPECT_EQ(u"Destination: ", Text(1, 7));
  EXPECT_EQ(u"<none>", Text(1, 8));
  EXPECT_EQ(u"<none>", Text(1, -1));

  EXPECT_EQ(u"Follow Ring for 1.50 km.", Text(2, 0));
  EXPECT_EQ(u"Continue for 250 m.", Text(2, 1));
  EXPECT_EQ(u"", Text(2, 7));
  // The distances follow the unit system of the bound common settings.
  wayline_test::UnitSettings settings;
  // 250 m are 273.4 yd or 820.2 ft and 1500 m are 0.932 mi, which give the rounded numbers below.
  settings.units = TRoutePreferences::eMilesYards;
  e->SetPreferences(e->GetRoutePreferences()->pOptions, &settings);
  EXPECT_EQ(u"Continue for 273 yd.", Text(2, 1));
  EXPECT_EQ(u"Follow Ring for 0.93 mi.", Text(2, 0));
  // Only the settings object changes here, without another SetPreferences call: the engine keeps
  // the pointer and reads the units each time it writes a distance.
  settings.units = TRoutePreferences::eMilesFeet;
  EXPECT_EQ(u"Continue for 820 ft.", Text(2, 1));
  settings.units = TRoutePreferences::eMetric;
  EXPECT_EQ(u"Continue for 250 m.", Text(2, 1));
  // The settings are a local of this test and must be unbound before it ends.
  e->SetPreferences(e->GetRoutePreferences()->pOptions, nullptr);
  EXPECT_EQ(u"<none>", Text(5, 1));
}

TEST_F(RouteTextsTest, SummaryOfTheRouteOrToTheNextWaypoint) {
  Add(eTurnStart);
  Add(eTurnRight, u"", 1000, 100);
  Add(eTurnWaypoint, u"", 3000, 3700);
  Add(eTurnLeft, u"", 4000, 3800);
  Add(eTurnWaypoint, u"", 6500, 4000);
  // Index -1 sums up the whole route; another index covers the way from that segment to the next
  // waypoint, as a difference of cumulated values. From index 1 to the waypoint at 2 that is 3000
  // - 1000 = 2000 m and 3700 - 100 = 3600 s. Seconds are dropped once there are hours: 4000 s read
  // 1 h 6 min. At a waypoint the way is 0 m and the time empty. The string number is 50 + 2 *
  // vehicle + route type in these rows, and vehicle 3 has none.
  struct Case {
    uint32 vehicle, routeType;
    int32 index;
    const char16_t* text;
  } cases[] = {
      {0, 0, -1, u"Instruction 50 6.50 km (1 h 6 min)"},
      {0, 1, 1, u"Instruction 51 2.00 km (1 h 0 min)"},
      {1, 0, 3, u"Instruction 52 2.50 km (3 min 20 s)"},
      {1, 1, 4, u"Instruction 53 0 m ()"},
      {2, 0, 0, u"Instruction 54 3.00 km (1 h 1 min)"},
      {3, 0, -1, nullptr},
      {0, 0, -2, nullptr},
      {0, 0, 5, nullptr},
  };
  for (const Case& c : cases) {
    // The engine takes the route type before the vehicle, the reverse of the table's columns.
    e->SetRouteType(c.routeType, c.vehicle);
    EXPECT_EQ(c.text ? std::u16string(c.text) : u"<none>", Text(0, c.index))
        << c.vehicle << " " << c.routeType << " " << c.index;
  }
  // Without segments even the whole-route index gives no text.
  e->GetPathSegmentArray().clear();
  EXPECT_EQ(u"<none>", Text(0, -1));
}

TEST_F(RouteTextsTest, LaneAdviceCountsFromTheSideTheTurnOrTheLaneOrderGives) {
  // The expected value is a string number. The turn kind decides the side first: the middle lane
  // of five gives 300 for kind 25 and 304 for kind 24. Kind 1000 has no side, so the traffic side
  // takes over, with 300 for left and 304 for right. For three lanes and kind 24 the traffic side
  // changes nothing, as both rows give 298.
  struct Case {
    int32 lanes;
    std::vector<int32> recommended;
    bool leftTraffic;
    uint32 turn;
    int32 text;  // -1: no text
  } cases[] = {
      {5, {2}, false, 25, 300},   // middle of five, left-side kind
      {5, {2}, false, 24, 304},   // right-side kind
      {5, {2}, true, 1000, 300},  // no side kind: the lane order decides
      {5, {2}, false, 1000, 304},
      {9, {4}, false, 24, 297},   // middle of many
      {3, {0}, false, 24, 298},   // first lane
      {3, {0}, true, 24, 298},
      {12, {5, 6}, true, 1000, 295},  // several lanes on the first side
      {12, {5}, true, 1000, 292},
      {12, {6}, false, 1000, 293},       // one lane on the other side
      {10, {7, 8}, false, 24, 303},     // counted from the other end
      {4, {}, false, 24, -1},
  };
  for (const Case& c : cases) {
    tq7PWString out(u"stale");
    // Without a recommended lane the output is emptied, not left as it was, so the stale text must
    // be gone.
    e->GetLaneAdviceText(out, Lanes(c.lanes, c.recommended, c.leftTraffic), int32(c.turn));
    std::u16string want = c.text < 0 ? u"" : strings.Text(c.text);
    EXPECT_EQ(want, Str(out)) << c.lanes << " lanes, turn " << c.turn << ", left " << c.leftTraffic;
  }
  // The instruction text of type 3 needs guidance and lanes.
  TPathSegmentData& s = Add(eTurnRight);
  s.m_arrLaneDetails.push_back(Lanes(3, {0}, false));
  Add(eTurnWaypoint);
  EXPECT_EQ(u"<none>", Text(3, 0));
  tq7GpsAndNav guidance;
  e->SetGpsAndNav(&guidance);
  // Binding guidance is enough; it need not be running. The segment repeats the table row of three
  // lanes with the first one followed, so the same string 298 is expected. The second segment has
  // no lanes and gives nothing.
  EXPECT_EQ(strings.Text(298), Text(3, 0));
  EXPECT_EQ(u"<none>", Text(3, 1));
  e->SetGpsAndNav(nullptr);
}

TEST_F(RouteTextsTest, WaypointsCutTheirLinks) {
  CSSWaypoints* list = e->GetWaypoints();
  ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(town.grid[0][0], 40, 0), u"A"), 0, false));
  ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(town.grid[2][0], 40, 0), u"B"), 1, false));
  TWayPoint* a = list->GetWaypoint(0);
  TWayPoint* b = list->GetWaypoint(1);
  // Distinct numbers for the three waypoints let a cut be traced to its source: 3 is A, 5 is B and
  // 1 is the GPS waypoint.
  a->m_nMatchSegment = 3, a->m_vMatchPos = vec2i(10, 11), a->m_nPointValue = 7;
  b->m_nMatchSegment = 5, b->m_vMatchPos = vec2i(20, 21), b->m_nPointValue = 9;
  TWayPoint* gps = e->GetGPSWaypoint();
  gps->m_nMatchSegment = 1, gps->m_vMatchPos = vec2i(30, 31), gps->m_nPointValue = 4;
  // Destination first: B's link, a plain link, A's link; offsets name map links.
  auto setRoute = [&](std::vector<std::pair<int32, int16>> links) {
    e->GetPathLinkArray().clear();
    for (auto& l : links) {
      TLinkPathData d;
      d.m_nLinkOffset = l.first;
      d.m_nTileID = 1;
      // This number is a place in the waypoint list, 0 for A and 1 for B; TQ7SHORT_MAX means that
      // no waypoint lies on the link.
      d.m_nWayPointNum = l.second;
      e->GetPathLinkArray().push_back(d);
    }
  };
  struct Cut {
    int32 segFirst, segSecond;
    int16 valueFirst, valueSecond;
    vec2i first, second;
  };
  auto cut = [&](int32 k) {
    // The outputs start at 0 and 55, values the call does not write in these cases, so untouched
    // ones can be told from written ones.
    Cut c{0, 0, 55, 55, vec2i(0, 0), vec2i(0, 0)};
    e->GetWaypointSplitOnLink(k, &c.first, &c.second, &c.segFirst, &c.segSecond, &c.valueFirst, &c.valueSecond);
    return c;
  };
  const vec2i none(TQ7INT_MAX, TQ7INT_MAX);
  setRoute({{100, 1}, {200, TQ7SHORT_MAX}, {300, 0}});
  Cut c = cut(3);
  // Two marks are in use: -TQ7INT_MAX for an index outside the route and TQ7INT_MAX for a side
  // without a cut. With three links, index 3 is already outside.
  EXPECT_EQ(-TQ7INT_MAX, c.segFirst) << "not a link: whole";
  EXPECT_EQ(55, c.valueFirst) << "values untouched";
  c = cut(1);
  EXPECT_EQ(TQ7INT_MAX, c.segFirst);
  EXPECT_EQ(TQ7INT_MAX, c.segSecond);
  EXPECT_EQ(TQ7SHORT_MAX, c.valueFirst);
  c = cut(2);  // the start link, driven along: A cuts its first part off
  EXPECT_EQ(3, c.segFirst);
  EXPECT_EQ(vec2i(10, 11), c.first);
  EXPECT_EQ(7, c.valueFirst);
  EXPECT_EQ(TQ7INT_MAX, c.segSecond);
  EXPECT_EQ(none, c.second);
  c = cut(0);  // the destination link, driven along: B on the second side
  EXPECT_EQ(TQ7INT_MAX, c.segFirst);
  EXPECT_EQ(5, c.segSecond);
  EXPECT_EQ(vec2i(20, 21), c.second);
  // Driven against its direction, the link swaps its sides: the destination's cut moves from
  // second to first.
  e->GetPathLinkArray()[0].m_nLinkFlags = ePathLinkAgainst;
  c = cut(0);
  EXPECT_EQ(5, c.segFirst);
  EXPECT_EQ(TQ7INT_MAX, c.segSecond);
  // Both waypoints on one map link.
  setRoute({{100, 1}, {100, 0}});
  // The start link bears only A's number. B comes from the other entry with offset 100, so one
  // link gets both cuts, and reversing it swaps them.
  c = cut(1);
  EXPECT_EQ(3, c.segFirst);
  EXPECT_EQ(5, c.segSecond);
  e->GetPathLinkArray()[1].m_nLinkFlags = ePathLinkAgainst;
  c = cut(1);
  EXPECT_EQ(5, c.segFirst);
  EXPECT_EQ(3, c.segSecond);
  // A start link without a number takes the GPS waypoint, unless guidance
  // follows the route on another link.
  setRoute({{100, 1}, {200, TQ7SHORT_MAX}});
  c = cut(1);
  EXPECT_EQ(1, c.segFirst);
  EXPECT_EQ(vec2i(30, 31), c.first);
  tq7GpsAndNav guidance;
  guidance.bFollowsRoute = 1;
  // The start link is index 1 here, so a current link of 0 puts guidance elsewhere on the route
  // and the GPS waypoint no longer cuts the start.
  guidance.nCurrentLink = 0;
  e->SetGpsAndNav(&guidance);
  c = cut(1);
  EXPECT_EQ(TQ7INT_MAX, c.segFirst);
  e->SetGpsAndNav(nullptr);
  // A number the list does not hold counts as no waypoint.
  setRoute({{100, 7}, {200, 0}});
  c = cut(0);
  EXPECT_EQ(TQ7INT_MAX, c.segFirst);
  EXPECT_EQ(TQ7INT_MAX, c.segSecond);
}

// --- dump files ---

class RouteDumpTest : public RouteTextsTest {
 protected:
  void SetUp() override {
    RouteTextsTest::SetUp();
    char tmpl[] = "/tmp/wayline_dump_XXXXXX";
    // mkdtemp writes the final name back into its argument, so that must be a writable array and
    // not a literal.
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    root = std::string(tmpl) + "/";
    // The dumps take the flagged resource root.
    std::u16string w(root.begin(), root.end() - 1);
    ASSERT_EQ(1, tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), true, w.c_str(), uint32(w.size()), true));
  }
  void TearDown() override {
    // Locale and environment belong to the whole process. Resetting them here also covers a test
    // that an ASSERT ends halfway, which would otherwise leave a decimal comma to the tests after
    // it.
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::string cmd = "rm -rf '" + root + "'";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    RouteTextsTest::TearDown();
  }
  // Kept out of SetUp so that a test can dump while the folder is absent. mkdir makes one level at
  // a time, hence two calls.
  void MakeFolder() {
    ASSERT_EQ(0, mkdir((root + "Data").c_str(), 0755));
    ASSERT_EQ(0, mkdir((root + "Data/Searching").c_str(), 0755));
  }
  std::string File(const std::string& name) {
    std::ifstream f(root + "Data/Searching/" + name, std::ios::binary);
    // Keeps a file that was not written apart from one that was written empty.
    if (!f) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static std::string Sep(int i) { return std::to_string(i) + " " + std::string(64, '-') + "\r\n"; }
  // Two links and three segments with every field the dumps print.
  void Route() {
    CPathLinkArray& links = e->GetPathLinkArray();
    TLinkPathData dest, start;
    dest.m_nLinkOffset = 700;
    dest.m_nLinkLength = 120;
    // Too large for a signed 32-bit number: the dump prints 3000000000 - 4294967296 = -1294967296.
    // The flags wrap in the same way at 16 bits, 0x8002 becoming -32766.
    dest.m_nLinkDist = 3000000000u;
    dest.m_nLinkTime = 9;
    dest.m_nWayPointNum = 1;
    dest.m_nLinkFlags = 0x8002;
    // Only the low four bits reach the dump, so 0xF3 prints as 3. The speed of 200 below shows the
    // opposite: it comes out whole, not as a negative byte.
    dest.m_nLinkType = 0xF3;
    dest.m_nLinkSpeed = 200;
    dest.m_nPathTurnID = 2;
    dest.m_ptLinkFirstPoint = vec2i(-5, 6);
    // Only the offset is set, so the dump of this link shows the default values of the other
    // fields.
    start.m_nLinkOffset = 500;
    links.push_back(dest);
    links.push_back(start);
    const vec2i map = net->MapNear(town.grid[1][1], 20, 0);
    TPathSegmentData& s0 = Add(eTurnStart);
    s0.m_ptLocalPos = e->GetMapReader()->ToLocal(map);
    TPathSegmentData& s1 = Add(eTurnRight, u"Ch\u00e2teau");
    s1.m_wszRoad = tq7PWString(u"Ring");
    // One place name with connection Towards (header 0x21 '!').
    s1.m_wszSign = tq7PWString(u"!Berlin");
    s1.m_nRAExitNumber = 3;
    s1.m_nFlags = -2;
    s1.m_nDist = 40;
    s1.m_nTime = 4;
    s1.m_ptLocalPos = s0.m_ptLocalPos;
    CLaneDetailsRecord first, second;
    CLaneItemRecord straight, both;
    // A default direction prints as ST and type 2 as RT, in angle brackets when followed. The
    // second lane record is therefore |ST-<RT>| and the first |ST|ST-<RT>|.
    CLaneDirectionRecord st, rt;
    rt.m_eType = 2;
    rt.m_bFollowed = true;
    straight.m_arrDirections.push_back(st);
    both.m_arrDirections.push_back(st);
    both.m_arrDirections.push_back(rt);
    first.m_arrItems.push_back(straight);
    first.m_arrItems.push_back(both);
    second.m_arrItems.push_back(both);
    s1.m_arrLaneDetails.push_back(first);
    s1.m_arrLaneDetails.push_back(second);
    Add(eTurnWaypoint, u"", 40, 4).m_ptLocalPos = s0.m_ptLocalPos;
    mapPosition = map;
  }
  std::string Position() {
    char text[64];
    // Map y comes before x, both divided by 100000. snprintf obeys the current locale, so this
    // must run while LC_NUMERIC writes a point.
    std::snprintf(text, sizeof text, "%.6f; %.6f", mapPosition.y / 100000.0, mapPosition.x / 100000.0);
    return text;
  }
  std::string root;
  vec2i mapPosition;
};

TEST_F(RouteDumpTest, ThreeFilesWithEveryField) {
  MakeFolder();
  Route();
  // The first argument becomes the number in the file names; the last flag is the one for the text
  // file.
  EXPECT_EQ(1, e->DumpRouteToFiles(0, 1, 1, 1));
  EXPECT_EQ(Sep(1) + "LinkOffset:\t500\r\nLinkLength:\t0\r\nLinkDist:\t0\r\nLinkTime:\t0\r\nWaypointNum:\t32767\r\n"
                     "LinkFlags:\t0\r\nLinkType:\t15\r\nLinkSpeed:\t127\r\nPath turn id:\t-1\r\n"
                     "Link first point:\t2147483647, 2147483647\r\n" +
                Sep(0) + "LinkOffset:\t700\r\nLinkLength:\t120\r\nLinkDist:\t-1294967296\r\nLinkTime:\t9\r\n"
                         "WaypointNum:\t1\r\nLinkFlags:\t-32766\r\nLinkType:\t3\r\nLinkSpeed:\t200\r\n"
                         "Path turn id:\t2\r\nLink first point:\t-5, 6\r\n",
            File("Links0.txt"));
  // The name is written as UTF-8, two bytes for the accented letter, and the link id is Add's 40 -
  // 1.
  std::string seg1 = Sep(1) + "Name:\tCh\xC3\xA2teau\r\nRoad: Ring\r\nRoad Voice: \r\nSign: !Berlin\r\nSign Voice: \r\n"
                              "RA exit number: 3\r\nNext wp seg:\t-1\r\nLink id:\t39\r\nDist:\t40\r\nTime:\t4\r\n"
                              "Turn id:\t24\r\nFlags:\t-2\r\nCumulate dist:\t0\r\nCumulate time:\t0\r\n";
  std::string segments = File("Segments0.txt");
  EXPECT_NE(std::string::npos, segments.find(seg1)) << segments;
  // A find result of 0 means that the file begins with segment 0. Segments are dumped in array
  // order, links from the last to the first.
  EXPECT_EQ(0u, segments.find(Sep(0) + "Name:\t\r\nRoad: \r\n"));
  EXPECT_NE(std::string::npos, segments.find("RA exit number: -1\r\n"));
  // Lane records last first; lanes and arrows in order; the followed arrow marked.
  // The start's turn text is empty but given: two blanks.
  EXPECT_EQ(Sep(0) + Position() + "  \r\n" +
                Sep(1) + Position() + " Ch\xC3\xA2teau onto Ring. \r\n|ST-<RT>| \r\n|ST|ST-<RT>| \r\nTowards Berlin.\r\n" +
                Sep(2) + Position() + " Destination:  \r\n",
            File("Text0.txt"));
}

TEST_F(RouteDumpTest, PositionsKeepTheirPointUnderADecimalCommaLocale) {
  std::string locales = root + "locales";
  ASSERT_EQ(0, mkdir(locales.c_str(), 0755));
  std::string cmd = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(cmd.c_str())) << "localedef with the de_DE source of the locales package";
  // Must come before setlocale, which looks up the freshly built locale under this path.
  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(nullptr, std::setlocale(LC_NUMERIC, "de_DE.UTF-8"));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  // Without this check a locale that writes a point would let the test pass while proving nothing.
  ASSERT_EQ(std::string("1,5"), probe) << "the locale writes a decimal comma";
  MakeFolder();
  Route();
  e->DumpRouteToFiles(0, 0, 0, 1);
  // The dump above ran with the comma. The point has to be back before Position builds the
  // expected text, or both sides would follow the same locale.
  std::setlocale(LC_NUMERIC, "C");
  std::string text = File("Text0.txt");
  EXPECT_EQ(0u, text.find(Sep(0) + Position() + "  \r\n")) << text;
  EXPECT_EQ("<missing>", File("Links0.txt"));
}

TEST_F(RouteDumpTest, MissingFolderOrEmptyRoute) {
  Route();
  EXPECT_EQ(1, e->DumpRouteToFiles(0, 1, 1, 1)) << "files that cannot be opened are skipped";
  EXPECT_EQ("<missing>", File("Links0.txt"));
  MakeFolder();
  e->GetPathLinkArray().clear();
  e->GetPathSegmentArray().clear();
  // With the folder in place an empty route still creates its files, with no content.
  EXPECT_EQ(1, e->DumpRouteToFiles(3, 1, 1, 2));
  EXPECT_EQ("", File("Links3.txt"));
  EXPECT_EQ("", File("Segments3.txt"));
  EXPECT_EQ("<missing>", File("Text3.txt")) << "a flag other than 1 skips its file";
}

TEST_F(RouteDumpTest, AFinishedRunWritesTheDumpsWhenAsked) {
  MakeFolder();
  e->GetRoutePreferences()->bDump = 1;
  CSSWaypoints* list = e->GetWaypoints();
  ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(town.grid[0][3], 50, 5)), 0, true));
  ASSERT_TRUE(list->InsertWaypoint(Waypoint(net->MapNear(town.grid[2][3], 150, 5)), 1, true));
  ASSERT_TRUE(e->StartRouteComputing(nullptr, false));
  // The route is computed on a thread that also writes the dumps, so the files and arrays may be
  // read only after it has ended.
  WaitForThreadEnd(e);
  ASSERT_EQ(0u, e->GetError());
  const int32 links = e->GetPathLinkSize();
  // Guards the separator below, which is built from links - 1, the index of the start link.
  ASSERT_GT(links, 0);
  std::string dump = File("Links0.txt");
  EXPECT_EQ(0u, dump.find(Sep(links - 1))) << "the start link first";
  EXPECT_NE(std::string::npos, dump.find(Sep(0)));
  std::string text = File("Text0.txt");
  const std::string end = " Destination:  \r\n";
  // The sizes are unsigned: with a shorter text the subtraction below would wrap and substr would
  // throw.
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(end, text.substr(text.size() - end.size()));
  EXPECT_NE(std::string::npos, File("Segments0.txt").find("Turn id:\t21\r\n"));
}

}  // namespace
}  // namespace routing_test
