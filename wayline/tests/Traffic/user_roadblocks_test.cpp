// The user's roadblocks over path links of the town written by the map
// writer, with the traffic map-data client reading the town: the stretch
// blocked ahead of a position, instruction ranges, the per-tile runs, the
// routing maps and the links written into online route requests.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Streams/MemStream.h"
#include "QTMap/qtmap_fixture.h"
#include "support/uf_link_client.h"

namespace {

// The real client, with one upper-level key added to every collection (the
// town has no upper-level network).
using wayline_test::ClientWithUFLink;

class UserRoadblocksTest : public TownTest {
 protected:
  void SetUp() override {
    TownTest::SetUp();
    Write();
    map = Open();
    ASSERT_NE(nullptr, map);
    client = COpenLR_ClientTraffic::Create(map, nullptr);
    ASSERT_NE(nullptr, client);
    for (const auto& s : town->streets)
      if (s.points.size() >= 2 && s.length > 0) streets.push_back(&s);
    ASSERT_GE(streets.size(), 6u);
  }
  void TearDown() override {
    if (client) client->Release();
    TownTest::TearDown();
  }
  static TLinkPathData PathLink(const mapwriter::TownStreet& s, bool against) {
    TLinkPathData l;
    l.m_nLinkOffset = int32(s.offset);
    l.m_nTileID = int32(s.tile);
    l.m_nLinkLength = int32(s.length);
    l.m_nLinkDist = s.length;
    l.m_nLinkType = s.roadClass;
    l.m_nLinkFlags = against ? ePathLinkAgainst : 0;
    return l;
  }
  // A path of the given streets in travel order (element 0 the last).
  static CPathLinkArray Path(const std::vector<const mapwriter::TownStreet*>& travel, bool against = false) {
    CPathLinkArray a;
    for (auto it = travel.rbegin(); it != travel.rend(); ++it) a.push_back(PathLink(**it, against));
    return a;
  }
  static std::vector<CUserRoadblocks::TRoadblockInTile> Records(CUserRoadblocks& rb, uint32 tile) {
    tq7std::vector<CUserRoadblocks::TRoadblockInTile> v;
    rb.GetTileRoadblocks(tile, v);
    return std::vector<CUserRoadblocks::TRoadblockInTile>(v.begin(), v.end());
  }
  static vec2i Point(const mapwriter::TownStreet& s, size_t i) { return vec2i{s.points[i].first, s.points[i].second}; }
  // A point a fraction of the way along the street's first segment.
  static vec2i Along(const mapwriter::TownStreet& s, int32 num, int32 den) {
    const vec2i a = Point(s, 0), b = Point(s, 1);
    return vec2i{a.x + (b.x - a.x) * num / den, a.y + (b.y - a.y) * num / den};
  }
  CQTMapMgr* map = nullptr;
  COpenLR_ClientTraffic* client = nullptr;
  std::vector<const mapwriter::TownStreet*> streets;
};

TEST_F(UserRoadblocksTest, DistanceAheadOfThePosition) {
  const auto& s0 = *streets[0];
  const auto& s1 = *streets[1];
  const CPathLinkArray path = Path({&s0, &s1, streets[2]});
  const vec2i start = Point(s0, 0);
  struct Case {
    const char* what;
    vec2i position;
    int32 distance;
    uint32 links;
  };
  const Case cases[] = {
      {"ends inside the first link", start, int32(s0.length / 2), 1},
      {"ends inside the second link", start, int32(s0.length + 1), 2},
      {"0 at the very start blocks nothing", start, 0, 0},
      {"0 further on blocks the first link", Along(s0, 1, 2), 0, 1},
      {"runs off the path's end", start, 1 << 30, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserRoadblocks rb;
    ASSERT_TRUE(rb.AddRoadblockAhead(&path, client, 2, &c.position, c.distance));
    uint32 length = 0;
    for (uint32 i = 0; i < c.links; ++i) length += path[2 - i].m_nLinkDist;
    EXPECT_EQ(length, rb.GetRoadblockValue(1));
    EXPECT_EQ(2u, rb.GetNextId());
  }
  CUserRoadblocks rb;
  EXPECT_FALSE(rb.AddRoadblockAhead(&path, client, 3, &start, 10)) << "index outside the path";
  EXPECT_FALSE(rb.AddRoadblockAhead(nullptr, client, 0, &start, 10));
  EXPECT_FALSE(rb.AddRoadblockAhead(&path, nullptr, 0, &start, 10));
  EXPECT_EQ(1u, rb.GetNextId()) << "failed checks take no id";
}

TEST_F(UserRoadblocksTest, OffsetAlongAndAgainstTheDigitisation) {
  // a street of one segment: the offset is the share of its length up to
  // the position, measured from the end the route enters
  const mapwriter::TownStreet* one = nullptr;
  for (const auto* s : streets)
    if (s->points.size() == 2 && s->length >= 40) one = s;
  ASSERT_NE(nullptr, one);
  const vec2i quarter = Along(*one, 1, 4);
  for (bool against : {false, true}) {
    SCOPED_TRACE(against ? "against" : "along");
    const CPathLinkArray path = Path({one, streets[0]}, against);
    const uint32 whole = uint32(tq7PGeometry2D::Distance(Point(*one, 0), Point(*one, 1)));
    const uint32 upTo = uint32(tq7PGeometry2D::Distance(Point(*one, 0), quarter));
    const uint32 offset = (against ? whole - upTo : upTo) * one->length / whole;
    // a distance just short of the rest of the link keeps the roadblock on it
    const int32 rest = int32(one->length) - int32(offset);
    CUserRoadblocks rb;
    ASSERT_TRUE(rb.AddRoadblockAhead(&path, client, 1, &quarter, rest - 1));
    EXPECT_EQ(one->length, rb.GetRoadblockValue(1));
    ASSERT_TRUE(rb.AddRoadblockAhead(&path, client, 1, &quarter, rest + 1));
    EXPECT_EQ(one->length + streets[0]->length, rb.GetRoadblockValue(2));
    tq7std::vector<CUserRoadblocks::TLink> links;
    rb.GetRoadblockLinks(Records(rb, one->tile).at(0), links);
    ASSERT_EQ(1u, links.size());
    EXPECT_EQ(int32(one->offset), links[0].linkId);
    EXPECT_EQ(against ? 0 : 1, links[0].direction);
  }
}

TEST_F(UserRoadblocksTest, RunsPerTileAndRoadClass) {
  // links alternating between two tiles (and a class change within one)
  std::vector<TLinkPathData> travel;
  const uint32 tiles[] = {10, 10, 11, 10, 10, 10, 11, 11};
  const uint8 classes[] = {2, 2, 2, 2, 3, 3, 2, 2};
  for (uint32 i = 0; i < 8; ++i) {
    TLinkPathData l = PathLink(*streets[i % streets.size()], false);
    l.m_nTileID = int32(tiles[i]);
    l.m_nLinkOffset = int32(100 + i);
    l.m_nLinkType = uint8(0x30 | classes[i]);
    travel.push_back(l);
  }
  CPathLinkArray path;
  for (auto it = travel.rbegin(); it != travel.rend(); ++it) path.push_back(*it);
  CUserRoadblocks rb;
  ASSERT_TRUE(rb.AddRoadblockRange(&path, client, 0, 100)) << "highIndex beyond the path is cut";
  // the range takes indexes 7 .. 1: the last travelled link stays open
  const auto a = Records(rb, 10), b = Records(rb, 11);
  ASSERT_EQ(3u, a.size());
  ASSERT_EQ(2u, b.size());
  struct Run {
    uint32 first, end, roadClass;
  };
  const Run runsA[] = {{0, 2, 2}, {3, 4, 2}, {4, 6, 3}}, runsB[] = {{2, 3, 2}, {6, 7, 2}};
  std::vector<bool> covered(7, false);
  auto check = [&](const std::vector<CUserRoadblocks::TRoadblockInTile>& got, const Run* want) {
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(1u, got[i].id);
      EXPECT_EQ(want[i].first, got[i].first);
      EXPECT_EQ(want[i].end, got[i].end);
      EXPECT_EQ(want[i].roadClass, got[i].roadClass);
      for (uint32 k = got[i].first; k < got[i].end; ++k) {
        EXPECT_FALSE(covered[k]) << "runs overlap at " << k;
        covered[k] = true;
      }
    }
  };
  check(a, runsA);
  check(b, runsB);
  for (size_t k = 0; k < covered.size(); ++k) EXPECT_TRUE(covered[k]) << k;
  tq7std::vector<CUserRoadblocks::TLink> links;
  rb.GetRoadblockLinks(a[2], links);
  ASSERT_EQ(2u, links.size());
  EXPECT_EQ(104, links[0].linkId);
  EXPECT_EQ(105, links[1].linkId);
  EXPECT_NE(0u, rb.GetTileStamp(10));
  EXPECT_EQ(0u, rb.GetTileStamp(12));
  EXPECT_TRUE(Records(rb, 12).empty());

  // empty and reversed ranges take no id; one inside the path does
  EXPECT_FALSE(rb.AddRoadblockRange(&path, client, 3, 3));
  EXPECT_FALSE(rb.AddRoadblockRange(&path, client, 4, 2));
  EXPECT_FALSE(rb.AddRoadblockRange(&path, client, 8, 9));
  EXPECT_EQ(2u, rb.GetNextId());
  ASSERT_TRUE(rb.AddRoadblockRange(&path, client, 2, 4));
  EXPECT_EQ(path[4].m_nLinkDist + path[3].m_nLinkDist, rb.GetRoadblockValue(2));

  rb.Clear();
  EXPECT_EQ(0u, rb.GetTileStamp(10));
  EXPECT_EQ(0u, rb.GetRoadblockValue(1));
  EXPECT_TRUE(Records(rb, 11).empty());
  ASSERT_TRUE(rb.AddRoadblockRange(&path, client, 0, 1));
  EXPECT_EQ(path[1].m_nLinkDist, rb.GetRoadblockValue(3)) << "ids go on after a clear";
}

TEST_F(UserRoadblocksTest, RoutingMapsAndRequestLinks) {
  const auto& s0 = *streets[0];
  const auto& s1 = *streets[1];
  const auto& s2 = *streets[2];
  CPathLinkArray path = Path({&s0, &s1, &s2});
  path[1].m_nLinkFlags = ePathLinkAgainst;  // s1 travelled against its digitisation
  const uint64 uf = (uint64(77) << 32) | 0x51u;
  ClientWithUFLink withUF(client, uf);
  CUserRoadblocks rb;
  ASSERT_TRUE(rb.AddRoadblockRange(&path, &withUF, 0, 2));  // s0, s1
  ASSERT_TRUE(rb.AddRoadblockRange(&path, client, 0, 1));   // s1 again

  TBlockAllocator block;
  TTrafficLinkMap links(&block);
  TTrafficEventMap events(&block);
  // an entry present before stays as it was
  const TTrafficLinkKey pre{s0.tile, s0.offset * 2 + 1};
  links.insert(pre, TTrafficLinkValue{9, 33});
  ASSERT_TRUE(rb.FillRoutingData(links, events));
  ASSERT_EQ(2u, events.size());
  for (uint32 id = 1; id <= 2; ++id) {
    const uint32* e = events.lookup(id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(401u, TrafficEventCode(*e));
    EXPECT_EQ(100u, TrafficEventType(*e));
    EXPECT_EQ(8u, TrafficEventClass(*e));
  }
  const TTrafficLinkValue* v = links.lookup(pre);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(9u, v->id);
  EXPECT_EQ(33u, v->value);
  // s1 against its digitisation: key link id * 2 + 0; the lower id kept
  v = links.lookup(TTrafficLinkKey{s1.tile, s1.offset * 2});
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(1u, v->id);
  EXPECT_EQ(0u, v->value);
  v = links.lookup(TTrafficLinkKey{77, 0x50});
  ASSERT_NE(nullptr, v) << "the upper-level key";
  EXPECT_EQ(0u, v->id);
  EXPECT_EQ(3u, links.size());

  // the request links: sorted, each once, no count
  tq7PBinMem out;
  rb.WriteRoadblockLinks(out);
  std::set<uint64> want = {(uint64(s0.tile) << 32) | (s0.offset << 1), (uint64(s1.tile) << 32) | (s1.offset << 1 | 1)};
  ASSERT_EQ(want.size() * 8, out.GetSize());
  out.SeekToBegin();
  for (uint64 w : want) {
    uint8 b[8];
    ASSERT_EQ(8u, out.Read(b, 8));
    uint64 got = 0;
    for (int i = 7; i >= 0; --i) got = got << 8 | b[i];
    EXPECT_EQ(w, got);
  }
}

}  // namespace
