// The road network read from OpenStreetMap extracts: a small fixture with
// known tags, and the Monaco and Andorra extracts checked against their own
// ways (splitting, junctions, lengths by GeographicLib).
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cstdio>
#include <fstream>
#include <set>

#include "OsmRoads.h"

namespace {

using osmroads::Network;

// Nodes 1, 2, 3 and 6 run north along one meridian, with 4 to the east and 5 to the west of node
// 2, so ways 10, 11 and 12 meet there. Way 14 names node 99, which the file does not have. The
// stream closes when the function returns, so the text is written out before a caller opens the
// path.
std::string Fixture() {
  const std::string path = std::string(testing::TempDir()) + "osm_roads_fixture.osm";
  std::ofstream f(path);
  f << R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
 <node id="1" lat="42.50000" lon="1.50000"/>
 <node id="2" lat="42.50100" lon="1.50000"/>
 <node id="3" lat="42.50200" lon="1.50000"/>
 <node id="4" lat="42.50100" lon="1.50100"/>
 <node id="5" lat="42.50100" lon="1.49900"/>
 <node id="6" lat="42.50300" lon="1.50000"/>
 <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/><tag k="name" v="Main"/>
  <tag k="ref" v="CG-1"/><tag k="maxspeed" v="50"/></way>
 <way id="11"><nd ref="4"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="oneway" v="-1"/></way>
 <way id="12"><nd ref="2"/><nd ref="5"/><tag k="highway" v="service"/><tag k="junction" v="roundabout"/>
  <tag k="tunnel" v="yes"/></way>
 <way id="13"><nd ref="3"/><nd ref="6"/><tag k="highway" v="footway"/></way>
 <way id="14"><nd ref="3"/><nd ref="99"/><tag k="highway" v="primary"/></way>
 <relation id="20"><member type="way" ref="11" role="from"/><member type="node" ref="2" role="via"/>
  <member type="way" ref="10" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_left_turn"/>
 </relation>
 <relation id="21"><member type="way" ref="13" role="from"/><member type="node" ref="3" role="via"/>
  <member type="way" ref="10" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_u_turn"/>
 </relation>
</osm>
)";
  return path;
}

TEST(OsmRoads, MapUnitsRoundHalfAwayFromZero) {
  const struct {
    double degrees;
    int32_t units;
  } cases[] = {{1.0, 100000}, {-2.5, -250000}, {0.000004, 0}, {0.000006, 1}, {-0.000006, -1}, {42.5063, 4250630}};
  for (const auto& c : cases) EXPECT_EQ(c.units, osmroads::ToMapUnits(c.degrees)) << c.degrees;
}

TEST(OsmRoads, TagsJunctionsAndRestrictionsOfAFixture) {
  const Network net = osmroads::Read(Fixture());
  // An ASSERT, since the lines below index ways 0 to 2, which are ways 10, 11 and 12 in file
  // order.
  ASSERT_EQ(3u, net.ways.size()) << "the footway and the way leaving the extract are left out";
  EXPECT_EQ("Main", net.ways[0].name);
  EXPECT_EQ("CG-1", net.ways[0].ref);
  EXPECT_EQ(50, net.ways[0].maxspeed);
  EXPECT_EQ(0, net.ways[0].oneWay);
  EXPECT_EQ(2, net.ways[1].oneWay) << "oneway=-1";
  // Way 12 has no oneway tag, so the code 1 can come only from its junction tag.
  EXPECT_EQ(1, net.ways[2].oneWay) << "a roundabout is one-way";
  EXPECT_TRUE(net.ways[2].tunnel);
  // way 10 is split at node 2, where the other two meet it
  ASSERT_EQ(4u, net.links.size());
  // Way 10 gives links 0 and 1, and ways 11 and 12 give one each, which makes four.
  EXPECT_EQ((std::vector<int64_t>{1, 2}), net.links[0].nodes);
  EXPECT_EQ((std::vector<int64_t>{2, 3}), net.links[1].nodes);
  // The nodes keep the order of the file even for oneway=-1; the reversed direction shows only in
  // the way's code 2.
  EXPECT_EQ((std::vector<int64_t>{4, 2}), net.links[2].nodes);
  // Points are (longitude, latitude) in map units: node 2 at 1.50000, 42.50100 becomes 150000,
  // 4250100.
  EXPECT_EQ(std::make_pair(150000, 4250100), net.links[1].points.front());
  EXPECT_TRUE(net.IsJunction(2));
  // Relation 21 starts from the footway 13, which is not kept, so only relation 20 remains.
  ASSERT_EQ(1u, net.restrictions.size()) << "only between kept ways";
  EXPECT_EQ(11, net.restrictions[0].from);
  EXPECT_EQ(2, net.restrictions[0].via);
  EXPECT_EQ("no_left_turn", net.restrictions[0].kind);
  EXPECT_THROW(osmroads::Read(std::string(testing::TempDir()) + "no_such_extract.osm"), std::runtime_error);
}

// Links put back together give their ways; links end only at junctions; the
// lengths in map units match GeographicLib's lengths of the ways.
void CheckAgainstWays(const Network& net) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  std::vector<std::vector<int64_t>> rebuilt(net.ways.size());
  std::vector<double> unitsLength(net.ways.size(), 0.0);
  for (const auto& l : net.links) {
    ASSERT_GE(l.nodes.size(), 2u);
    EXPECT_TRUE(net.IsJunction(l.nodes.front()));
    EXPECT_TRUE(net.IsJunction(l.nodes.back()));
    for (size_t k = 1; k + 1 < l.nodes.size(); ++k) EXPECT_FALSE(net.IsJunction(l.nodes[k])) << l.nodes[k];
    auto& r = rebuilt[l.way];
    // Consecutive links of a way share a junction, so every link but the first drops its leading
    // node: {1, 2} and then {2, 3} give 1, 2, 3. This works only while a way's links are stored in
    // driving order along its nodes.
    r.insert(r.end(), l.nodes.begin() + (r.empty() ? 0 : 1), l.nodes.end());
    for (size_t k = 1; k < l.points.size(); ++k) {
      double s = 0;
      // Points hold longitude first, but Inverse takes latitude first, hence second before first;
      // 1e5 turns map units back into degrees.
      g.Inverse(l.points[k - 1].second / 1e5, l.points[k - 1].first / 1e5, l.points[k].second / 1e5,
                l.points[k].first / 1e5, s);
      unitsLength[l.way] += s;
    }
  }
  for (size_t i = 0; i < net.ways.size(); ++i) {
    const auto& w = net.ways[i];
    EXPECT_EQ(w.nodes, rebuilt[i]) << "way " << w.id;
    // The same length from the unrounded coordinates. Both ends of a segment may have moved by up
    // to 0.8 m, so the tolerance is 1.6 m per segment: a way of 11 nodes may differ by 16 m.
    double s = 0;
    for (size_t k = 1; k < w.nodes.size(); ++k) {
      const auto& a = net.lonLat.at(w.nodes[k - 1]);
      const auto& b = net.lonLat.at(w.nodes[k]);
      double d = 0;
      g.Inverse(a.second, a.first, b.second, b.first, d);
      s += d;
    }
    // each point moves by at most half a map unit (< 0.8 m at these latitudes)
    EXPECT_NEAR(s, unitsLength[i], 1.6 * double(w.nodes.size() - 1)) << "way " << w.id;
  }
}

TEST(OsmRoads, MonacoAndAndorraSplitIntoLinksAtTheirJunctions) {
  for (const char* name : {"monaco.osm.gz", "andorra.osm.pbf"}) {
    SCOPED_TRACE(name);
    const Network net = osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/" + name);
    EXPECT_GT(net.ways.size(), 100u);
    EXPECT_GT(net.links.size(), net.ways.size());
    CheckAgainstWays(net);
    // A failed ASSERT in CheckAgainstWays returns from that function only, so the test has to stop
    // itself before the next extract.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
