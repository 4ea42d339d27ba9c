// The search for places along the route over a route the routing engine
// computes on the writer's town: places beside the route's links within the
// corridor, each once at its occurrence nearest to the route, in route
// order, with the route's distance; the cut of a link to the part the route
// drives; the look-ahead end; failures and cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Imaging/Geometry2D.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "poi_blocks.h"
#include "town_location_fixture.h"
#include "support/free_memory.h"

namespace {

using wayline_test::PoiBlock;
using wayline_test::PoiSpec;

int64 HostFreeMemory() { return int64(512) << 20; }

class AlongRouteTest : public EngineOnTownTest {
 protected:
  // The older format: the whole route runs over its records.
  AlongRouteTest() { options.formatVersion = 363; }
  void TearDown() override {
    if (routing) CRoutingEngine::Destroy(routing);
    routing = nullptr;
    wayline_test::ReplaceFreeMemory(nullptr);
    EngineOnTownTest::TearDown();
  }
  // A search along the route held at its start and stopped there.
  void CancelAtStart(HoldingProgress& held) {
    held.holdAt = 10;
    ASSERT_TRUE(engine->StartSearch(Along(20), &held));
    while (!held.held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      held.release = true;
    });
    engine->StopSearch(true);
    releaser.join();
  }
  // A route of at least four links between two streets of the town, found
  // by a whole run of the routing engine; the location engine reads it.
  void ComputeRoute() {
    Engine();
    routing = CRoutingEngine::Create();
    ASSERT_TRUE(routing->Init(map.get(), nullptr, mapId, nullptr, nullptr));
    routing->SetRouteType(1, 0);
    wayline_test::ReplaceFreeMemory(&HostFreeMemory);
    std::vector<size_t> masters;
    for (size_t i = 0; i < town->streets.size(); ++i)
      if (town->streets[i].master && town->streets[i].points.size() >= 2) masters.push_back(i);
    auto midpoint = [&](size_t i) {
      const auto& p = town->streets[i].points;
      return vec2i((p[0].first + p[1].first) / 2, (p[0].second + p[1].second) / 2);
    };
    auto run = [&](size_t from, size_t to) {
      CSSWaypoints* list = routing->GetWaypoints();
      list->DeleteAllWaypoints();
      for (size_t s : {from, to}) {
        CBaseWaypoint w;
        w.SetPosition(midpoint(s));
        EXPECT_TRUE(list->InsertWaypoint(w, list->GetCount(), true));
      }
      EXPECT_TRUE(routing->StartRouteComputing(nullptr, false));
      while (routing->HasThread()) tq7PThread::Sleep(1);
      return routing->GetError() == 0 && routing->IsRouteAvailable(false) ? routing->GetPathLinkSize() : 0;
    };
    // a pair of streets far apart with seven links or more between them
    // (the town is the same for every test: looked for once)
    static std::pair<size_t, size_t> best;
    static int32 most = 0;
    for (size_t a = 0; most < 7 && a < masters.size(); ++a)
      for (size_t b = masters.size(); most < 7 && b-- > a + 1;) {
        const int32 n = run(masters[a], masters[b]);
        if (n > most) {
          most = n;
          best = {masters[a], masters[b]};
        }
      }
    ASSERT_GE(most, 7) << "no route of seven links in the town";
    ASSERT_EQ(most, run(best.first, best.second));
    // the traced route may be walked by the look-ahead as it stands
    for (uint32 i = 0; i < Links().size(); ++i)
      ASSERT_TRUE(Links()[i].m_nLinkFlags & ePathLinkWalkable) << "link " << i;
    // every link a minor road (the corridor is the radius)
    for (uint32 i = 0; i < Links().size(); ++i)
      Links()[i].m_nLinkType = uint8((Links()[i].m_nLinkType & 0xF0) | 3);
    engine->SetRoutingObj(routing);
  }
  CPathLinkArray& Links() { return routing->GetPathLinkArray(); }
  // The shape of path link k in driving order (map-local).
  std::vector<vec2i> Shape(int32 k) {
    const TLinkPathData& l = Links()[uint32(k)];
    std::vector<vec2i> pts(reader->MapBaseValues()->LINK_MAX_SHAPE_POINTS);
    uint16 kind = 0;
    const int32 n = reader->GetLinkDrawPoints(uint32(l.m_nLinkOffset), false, pts.data(), &kind, uint32(l.m_nTileID), false);
    EXPECT_GE(n, 2);
    pts.resize(size_t(std::max(n, 0)));
    if (l.m_nLinkFlags & ePathLinkAgainst) std::reverse(pts.begin(), pts.end());
    return pts;
  }
  int32 Metres(const std::vector<vec2i>& pts) {
    int32 total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += reader->GetWGS84()->GetFlatDistM(pts[i - 1], pts[i]);
    return total;
  }
  // A link of the route between its first and last that lies in one tile
  // with its neighbour towards the destination; -1 when none.
  int32 InnerLink() {
    for (int32 k = routing->GetPathLinkSize() - 2; k >= 2; --k)
      if (Links()[uint32(k)].m_nTileID == Links()[uint32(k - 1)].m_nTileID && Metres(Shape(k)) >= 60 &&
          Metres(Shape(k - 1)) >= 60)
        return k;
    return -1;
  }
  // A link of the route between its first and last, in one tile with its
  // neighbour towards the destination, where the route turns by 60 to 120
  // degrees onto that neighbour with pieces of 20 m or more at the turn; -1
  // when none.
  int32 TurnLink() {
    for (int32 k = routing->GetPathLinkSize() - 2; k >= 1; --k) {
      if (Links()[uint32(k)].m_nTileID != Links()[uint32(k - 1)].m_nTileID) continue;
      const std::vector<vec2i> a = Shape(k), b = Shape(k - 1);
      if (a.size() < 2 || b.size() < 2 || a.back() != b.front()) continue;
      const vec2d u = Direction(a[a.size() - 2], a.back()), v = Direction(b[0], b[1]);
      const double degrees = std::acos(std::max(-1.0, std::min(1.0, u.x * v.x + u.y * v.y))) * 180.0 / M_PI;
      if (degrees >= 60 && degrees <= 120 && reader->GetWGS84()->GetFlatDistM(a[a.size() - 2], a.back()) >= 20 &&
          reader->GetWGS84()->GetFlatDistM(b[0], b[1]) >= 20)
        return k;
    }
    return -1;
  }
  // The unit direction from a to b in the metric plane.
  vec2d Direction(const vec2i& a, const vec2i& b) {
    vec2d ma, mb;
    reader->GetWGS84()->MapUnitsToMetres(ma, a.x, a.y);
    reader->GetWGS84()->MapUnitsToMetres(mb, b.x, b.y);
    const double dx = mb.x - ma.x, dy = mb.y - ma.y, len = std::sqrt(dx * dx + dy * dy);
    return vec2d(dx / len, dy / len);
  }
  // The point p moved by metres along the unit metric direction d.
  vec2i Move(const vec2i& p, const vec2d& d, double metres) {
    vec2d m;
    reader->GetWGS84()->MapUnitsToMetres(m, p.x, p.y);
    vec2d local;
    reader->GetWGS84()->MetresToMapUnits(local, m.x + d.x * metres, m.y + d.y * metres);
    return vec2i(int32(std::lround(local.x)), int32(std::lround(local.y)));
  }
  // The point at fraction f of the longest segment of link k's driven shape,
  // moved by metres to its left (negative: right).
  vec2i Beside(int32 k, double f, double metres) {
    const std::vector<vec2i> pts = Shape(k);
    size_t best = 0;
    for (size_t i = 1; i + 1 < pts.size(); ++i)
      if (reader->GetWGS84()->GetFlatDistM(pts[i], pts[i + 1]) > reader->GetWGS84()->GetFlatDistM(pts[best], pts[best + 1]))
        best = i;
    return Off(pts[best], pts[best + 1], f, metres);
  }
  vec2i Off(const vec2i& a, const vec2i& b, double f, double metres) {
    vec2d ma, mb;
    reader->GetWGS84()->MapUnitsToMetres(ma, a.x, a.y);
    reader->GetWGS84()->MapUnitsToMetres(mb, b.x, b.y);
    const double dx = mb.x - ma.x, dy = mb.y - ma.y, len = std::sqrt(dx * dx + dy * dy);
    // the left normal of the direction in the metric plane
    const double px = ma.x + dx * f - dy / len * metres, py = ma.y + dy * f + dx / len * metres;
    vec2d local;
    reader->GetWGS84()->MetresToMapUnits(local, px, py);
    return vec2i(int32(std::lround(local.x)), int32(std::lround(local.y)));
  }
  // Writes places of class 11 (category 1) at the map-local points into the
  // tile of path link k, opens the map again and computes the route anew.
  void Serve(int32 k, const std::vector<vec2i>& at) {
    const uint32 tile = uint32(Links()[uint32(k)].m_nTileID);
    IReader::ITileData* td = map->GetTileData(tile, false);
    ASSERT_NE(nullptr, td);
    const recti t = td->GetRect(), &m = reader->GetMapRect();
    const vec2i corner(t.left - m.left, m.top - t.top);
    std::vector<PoiSpec> specs;
    for (const vec2i& p : at) {
      ASSERT_GE(p.x, corner.x);
      ASSERT_GE(p.y, corner.y);
      ASSERT_LT(p.x - corner.x, 32768);
      ASSERT_LT(p.y - corner.y, 32768);
      specs.push_back(wayline_test::At(uint32(p.x - corner.x), uint32(p.y - corner.y), 1));
    }
    EngineOnTownTest::Serve(tile, PoiBlock({{11, specs}}));
    if (routing) CRoutingEngine::Destroy(routing);
    routing = nullptr;
    ComputeRoute();
  }
  CLocationEngine::TRequest Along(int32 radius, int32 startLink = -1, int32 ahead = -1) {
    CLocationEngine::TRequest q;
    q.type = CLocationEngine::eKindAlongRoute;
    q.datasetLimit = radius;
    q.lastLinkIndex = startLink;
    q.startArgument = ahead;
    return q;
  }
  // The map-local positions and distances of the results.
  std::vector<std::pair<vec2i, int32>> Found() {
    std::vector<std::pair<vec2i, int32>> out;
    CSearchResults& r = *engine->GetResults();
    const recti& m = reader->GetMapRect();
    for (uint32 i = 0; i < r.GetPOICount(); ++i) {
      vec3 p;
      r.GetPOIItem(int32(i))->GetPosition(p);
      out.push_back({vec2i(int32(p.x) - m.left, m.top - int32(p.z)), r.GetPOIItem(int32(i))->GetDistance()});
    }
    return out;
  }

  CRoutingEngine* routing = nullptr;
};

TEST_F(AlongRouteTest, TheCorridorIsWiderBesideMainRoads) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  // radius 20: 25 m beside the link is outside the corridor of a minor road
  // and inside the doubled one of a road of class 0 or 1
  Serve(k, {Beside(k, 0.5, 25)});
  struct Case {
    uint8 roadClass;
    uint32 found;
  } cases[] = {{3, 0}, {2, 0}, {1, 1}, {0, 1}};
  for (const Case& c : cases) {
    Links()[uint32(k)].m_nLinkType = uint8((Links()[uint32(k)].m_nLinkType & 0xF0) | c.roadClass);
    Run(Along(20));
    EXPECT_EQ(0u, engine->GetErrorCode()) << int(c.roadClass);
    EXPECT_EQ(c.found, engine->GetResults()->GetPOICount()) << int(c.roadClass);
    EXPECT_EQ(c.found ? 19u : 21u, Status()) << int(c.roadClass);
  }
  // the work area is released after the search
  EXPECT_EQ(0u, C3DFile::GetSearchBuffer(mapId)->GetBufferSize(CAlgorithmsBuffer::EBUF_MAIN));
}

TEST_F(AlongRouteTest, PlacesComeInRouteOrderWithTheRouteDistance) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  // one place beside link k, one beside link k - 1 (driven after it), and
  // one near the end of k that is nearer to k - 1
  const std::vector<vec2i> next = Shape(k - 1);
  const vec2i onK = Beside(k, 0.5, 8), onNext = Off(next[0], next[1], 0.6, -6);
  const vec2i nearer = Off(next[0], next[1], std::min(0.5, 15.0 / reader->GetWGS84()->GetFlatDistM(next[0], next[1])), 4);
  // and one exactly on the junction, decided with the next link's places
  const vec2i junction = next[0];
  Serve(k, {onNext, nearer, junction, onK});
  Run(Along(20, k));
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(19u, Status());
  const std::vector<std::pair<vec2i, int32>> fromK = Found();
  ASSERT_EQ(4u, fromK.size());
  EXPECT_EQ(onK, fromK[0].first);
  EXPECT_EQ(junction, fromK[1].first);
  EXPECT_EQ(nearer, fromK[2].first);
  EXPECT_EQ(onNext, fromK[3].first);
  for (size_t i = 1; i < fromK.size(); ++i) EXPECT_LE(fromK[i - 1].second, fromK[i].second) << i;
  const int32 lengthK = Metres(Shape(k));
  EXPECT_NEAR(lengthK, fromK[1].second, 3) << "the junction lies k's length along the route";
  // from link k - 1 the same places beyond k lie closer by k's length
  Run(Along(20, k - 1));
  const std::vector<std::pair<vec2i, int32>> fromNext = Found();
  ASSERT_EQ(2u, fromNext.size()) << "the junction is the first point of the start: not along it";
  EXPECT_EQ(nearer, fromNext[0].first);
  EXPECT_EQ(onNext, fromNext[1].first);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(lengthK, fromK[i + 2].second - fromNext[i].second, 3) << i;
  // the place near the junction is listed once, at link k - 1
  EXPECT_NEAR(reader->GetWGS84()->GetFlatDistM(next[0], nearer), fromNext[0].second, 6);
}

TEST_F(AlongRouteTest, APlaceBesideTwoLinksIsListedOnceAtTheNearer) {
  ComputeRoute();
  const int32 k = TurnLink();
  ASSERT_GE(k, 0);
  // inside the turn: 6 m before the junction on link k and 10 m into the
  // next link's direction, so 10 m beside k (found first) and 6 m beside k - 1
  const std::vector<vec2i> a = Shape(k), b = Shape(k - 1);
  const vec2i node = a.back();
  const vec2d back = Direction(node, a[a.size() - 2]), ahead = Direction(b[0], b[1]);
  const vec2i inside = Move(Move(node, back, 6), ahead, 10);
  Serve(k, {inside});
  Run(Along(20, k));
  EXPECT_EQ(19u, Status());
  const std::vector<std::pair<vec2i, int32>> got = Found();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(inside, got[0].first);
  // its distance is the one along link k - 1: past the whole of link k
  EXPECT_NEAR(Metres(a) + 10, got[0].second, 3);
}

TEST_F(AlongRouteTest, TheSearchStopsAtTheMaximumOfDistinctPlaces) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  std::vector<vec2i> at;
  for (int i = 0; i < 20; ++i) at.push_back(Beside(k, 0.1 + 0.04 * i, (i % 2) ? 5 : -5));
  Serve(k, at);
  CLocationEngine::TRequest q = Along(20, k);
  q.maxResults = 15;
  Run(q);
  EXPECT_EQ(19u, Status());
  const std::vector<std::pair<vec2i, int32>> got = Found();
  ASSERT_EQ(15u, got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(at[i], got[i].first) << i;
    if (i) {
      EXPECT_LE(got[i - 1].second, got[i].second) << i;
    }
  }
  // keywords decide by the places' texts: the town's places have none
  q.query.Assign(u"zebra");
  Run(q);
  EXPECT_EQ(21u, Status());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
}

TEST_F(AlongRouteTest, TheDistanceAheadEndsTheSearch) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  Serve(k - 1, {Beside(k - 1, 0.5, 6)});
  const int32 lengthK = int32(Links()[uint32(k)].m_nLinkDist);
  // a look-ahead that the first link covers ends at the link after it
  Run(Along(20, k + 1, 1));
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  EXPECT_EQ(21u, Status());
  Run(Along(20, k + 1, int32(Links()[uint32(k + 1)].m_nLinkDist) + lengthK + 10));
  EXPECT_EQ(1u, engine->GetResults()->GetPOICount());
  // -1 and a look-ahead past the destination both search to the destination
  for (int32 ahead : {-1, 100000000}) {
    Run(Along(20, k + 1, ahead));
    EXPECT_EQ(0u, engine->GetErrorCode()) << ahead;
    EXPECT_EQ(1u, engine->GetResults()->GetPOICount()) << ahead;
  }
  // the walk cannot pass a link without the walk mark
  Links()[uint32(k)].m_nLinkFlags &= uint16(~ePathLinkWalkable);
  Run(Along(20, k + 1, 100000000));
  EXPECT_EQ(10u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
}

TEST_F(AlongRouteTest, OnlyTheDrivenPartOfTheStartLinkIsSearched) {
  ComputeRoute();
  // the route starts halfway along its first link: a place beside the part
  // behind the start is not on the route, one beside the part ahead is
  const int32 s = routing->GetPathLinkSize() - 1;
  vec2i entry, exit;
  int32 entryIndex = 0, exitIndex = 0;
  routing->GetWaypointSplitOnLink(s, &entry, &exit, &entryIndex, &exitIndex, nullptr, nullptr);
  const bool against = (Links()[uint32(s)].m_nLinkFlags & ePathLinkAgainst) != 0;
  const vec2i start = against ? exit : entry;
  ASSERT_NE(int32(CLocationEngine::kNotGiven), against ? exitIndex : entryIndex);
  const std::vector<vec2i> pts = Shape(s);
  // the driven shape's first segment holds the start; its ends lie behind and ahead
  size_t seg = 0;
  int32 bestDistance = 1 << 30;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    vec2i foot;
    tq7PGeometry2D::ProjectPointOnSegment(foot, pts[i], pts[i + 1], start);
    const int32 d = vec2i::Distance(foot, start);
    if (d < bestDistance) {
      bestDistance = d;
      seg = i;
    }
  }
  const vec2i behind = Off(pts[seg], start, 0.2, 4), ahead = Off(start, pts[seg + 1], 0.8, 4);
  ASSERT_GT(reader->GetWGS84()->GetFlatDistM(behind, start), 12);
  Serve(s, {behind, ahead});
  Run(Along(8));
  const std::vector<std::pair<vec2i, int32>> got = Found();
  ASSERT_EQ(1u, got.size());
  EXPECT_EQ(ahead, got[0].first);
  EXPECT_NEAR(reader->GetWGS84()->GetFlatDistM(start, ahead), got[0].second, 6);
}

TEST_F(AlongRouteTest, FailuresAndCancelling) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  Serve(k, {Beside(k, 0.5, 5)});
  // without places in the object mask nothing is searched
  CLocationEngine::TRequest q = Along(20);
  q.datasetFlags = 1;
  Run(q);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(21u, Status());
  struct Case {
    const char* what;
    int32 radius, startLink;
  } cases[] = {{"negative radius", -1, -1}, {"start outside the route", 20, -5}};
  for (const Case& c : cases) {
    Run(Along(c.radius, c.startLink));
    EXPECT_EQ(10u, engine->GetErrorCode()) << c.what;
    EXPECT_EQ(21u, Status()) << c.what;
  }
  // the route is copied when the search starts: removing it while the
  // search runs changes nothing
  HoldingProgress progress;
  progress.holdAt = 10;
  ASSERT_TRUE(engine->StartSearch(Along(20), &progress));
  while (!progress.held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const CPathLinkArray saved = Links();
  Links().clear();
  progress.release = true;
  while (engine->IsSearching()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(1u, engine->GetResults()->GetPOICount());
  // ... and without a route there is nothing to search along
  Run(Along(20));
  EXPECT_EQ(10u, engine->GetErrorCode());
  Links() = saved;
  engine->SetRoutingObj(nullptr);
  Run(Along(20));
  EXPECT_EQ(10u, engine->GetErrorCode());
  engine->SetRoutingObj(routing);
  // a cancelled search ends with code 11 and no results
  HoldingProgress held;
  CancelAtStart(held);
  EXPECT_EQ(11u, engine->GetErrorCode());
  EXPECT_EQ(0u, engine->GetResults()->GetPOICount());
  EXPECT_EQ(21u, Status());
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "SearchPOIAlongRoute(): try-catch: Location searching failed!"));
}

TEST_F(AlongRouteTest, FailuresLeaveASoftErrorRecordOnTheSearchThread) {
  ComputeRoute();
  const int32 k = InnerLink();
  ASSERT_GE(k, 0);
  Serve(k, {Beside(k, 0.5, 5)});
  const std::u16string file = u"SearchSys/Location/LocationAlongRoute";
  // a search that finds its places leaves no record on its thread
  HoldingProgress found;
  Run(Along(20), &found);
  EXPECT_EQ(0u, engine->GetErrorCode());
  EXPECT_EQ(1, found.ends);
  EXPECT_FALSE(found.softError);
  // an invalid request and a cancelled search each record their code and
  // their own failing line
  HoldingProgress invalid;
  Run(Along(-1), &invalid);
  ASSERT_TRUE(invalid.softError);
  EXPECT_EQ(CLocationEngine::kSoftErrorType, invalid.softType);
  EXPECT_EQ(10, invalid.softCode);
  EXPECT_EQ(file, invalid.softFile);
  EXPECT_GT(invalid.softLine, 0);
  HoldingProgress cancelled;
  CancelAtStart(cancelled);
  ASSERT_TRUE(cancelled.softError);
  EXPECT_EQ(CLocationEngine::kSoftErrorType, cancelled.softType);
  EXPECT_EQ(11, cancelled.softCode);
  EXPECT_EQ(file, cancelled.softFile);
  EXPECT_NE(invalid.softLine, cancelled.softLine);
  // the caller's thread keeps its own record
  const tq7PException* own = tq7PException::GetLast();
  EXPECT_TRUE(own == nullptr || own->type != CLocationEngine::kSoftErrorType);
}

}  // namespace
