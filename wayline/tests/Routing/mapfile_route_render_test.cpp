// Routes the engine computes over the town, drawn on GL by the route drawing
// data: the first and last links are cut where the waypoints were matched,
// so the route's pixels begin and end at the waypoints and the rest of
// those streets stays the map's.
#include <algorithm>
#include <cmath>

#include "Engine/MapRes/RouteDrawingSources.h"
#include "Routing/mapfile_route_fixture.h"
#include "Routing/route_gl_screen.h"
#include "support/route_fakes.h"
#include "support/free_memory.h"

namespace routing_test {
namespace {

const uint32 kFill = 0xFF0000FFu, kOutline = 0xFFFF0000u, kMap = 0xFF000000u;

int64 FreeMemory() { return int64(512) << 20; }

double DistanceToSegment(const vec2d& p, const vec2d& a, const vec2d& b) {
  const vec2d ab(b.x - a.x, b.y - a.y);
  const double len = ab.x * ab.x + ab.y * ab.y;
  double t = len > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - a.x - t * ab.x, p.y - a.y - t * ab.y);
}

class MapFileRouteRenderTest : public MapFileRouteTest {
 protected:
  // Draws the computed route from `source` and reads the pixels back.
  void Draw(IRouteSource* source, const CRouteDrawingData::TRouteFrame& frame, int32 x0, int32 y0, int32 span) {
    CRoadNetworkRouteMap roads(engine->GetMapReader(), scene->GetMultiMapMgr().GetMap(7));
    CRouteDrawingData data(source, &roads);
    ASSERT_TRUE(data.Create());
    int service = 0;
    data.SetCurrentState(&service);
    route_fakes::FakeView view;
    ASSERT_TRUE(data.Culling(&view));
    data.RenderFrame(screen->BeginFrame(x0, y0, span), frame);
    screen->Read();
  }
  uint32 PixelAt(const vec2d& p) const { return screen->PixelAt(p.x, p.y); }
  void SetUp() override {
    MapFileRouteTest::SetUp();
    screen.reset(new GLRouteScreen(256));
  }
  void TearDown() override {
    screen.reset();
    MapFileRouteTest::TearDown();
  }

  std::unique_ptr<GLRouteScreen> screen;
};

// Whole runs between the middles of street records: on the start and
// destination links the part the route drives is drawn and the part beyond
// the waypoint is not; drawn without the cuts that part is route coloured.
TEST_F(MapFileRouteRenderTest, TheDrawnRouteStopsAtItsWaypoints) {
  ASSERT_EQ("", screen->Error());
  // The whole run matches and searches over files of the older format.
  mapwriter::TownOptions older;
  older.formatVersion = 363;
  OpenTown(older);
  wayline_test::ReplaceFreeMemory(&FreeMemory);
  const std::vector<int32> masters = Masters();
  ASSERT_GE(masters.size(), 4u);
  const int32 ox = int32(std::lround(engine->GetMapReader()->GetOriginX()));
  const int32 oy = int32(std::lround(engine->GetMapReader()->GetOriginY()));
  auto toMap = [&](const vec2i& l) { return vec2d(double(l.x + ox), double(oy - l.y)); };
  int32 checked = 0;
  for (size_t pair = 0; pair < masters.size() * masters.size() && checked < 6; ++pair) {
    const int32 from = masters[pair % masters.size()], to = masters[pair / masters.size()];
    if (from == to) continue;
    Run(from, to);
    ASSERT_FALSE(HasFatalFailure());
    CPathLinkArray& links = engine->GetPathLinkArray();
    const int32 n = int32(links.size());
    if (n < 3) continue;
    SCOPED_TRACE(testing::Message() << "route from street " << from << " to " << to << ", " << n << " links");
    // The route's points (map units) and the square around them.
    std::vector<std::vector<vec2d>> shapes(static_cast<size_t>(n));
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (int32 k = 0; k < n; ++k) {
      TLinkAllData d;
      uint32 size = 0;
      ASSERT_EQ(0, engine->GetMapReader()->ReadLinkDraw(nullptr, uint32(links[uint32(k)].m_nLinkOffset), &d, nullptr,
                                                        size, kRLT_POINTS, uint32(links[uint32(k)].m_nTileID)));
      for (const vec2i& p : d.arrPoints) {
        shapes[size_t(k)].push_back(toMap(p));
        minX = std::min(minX, shapes[size_t(k)].back().x), maxX = std::max(maxX, shapes[size_t(k)].back().x);
        minY = std::min(minY, shapes[size_t(k)].back().y), maxY = std::max(maxY, shapes[size_t(k)].back().y);
      }
    }
    const int32 span = int32(std::max(maxX - minX, maxY - minY) * 1.2) + 8;
    const int32 x0 = int32(minX) - span / 12 - 4, y0 = int32(minY) - span / 12 - 4;
    CRouteDrawingData::TRouteFrame frame;
    frame.colours.fill = frame.colours.passed = kFill;
    frame.colours.outline = kOutline;
    frame.width = float(span) / 200.f;
    frame.border = float(span) / 400.f;
    const double reach = 4.0 * (frame.width + frame.border);
    // Per end link (0: destination, n - 1: start) a probe on the driven
    // part and one on the part beyond the waypoint, halfway between the
    // waypoint's match and the stored point next to it on either side.
    struct Probe {
      vec2d driven, beyond;
    };
    std::vector<Probe> probes;
    for (int32 k : {n - 1, 0}) {
      vec2i start, end;
      int32 s = 0, e = 0, values[2];
      CRouteEngineSource source(engine);
      if (!source.GetWaypointClip(k, start, end, s, e, values)) continue;
      const bool against = (links[uint32(k)].m_nLinkFlags & ePathLinkAgainst) != 0;
      const std::vector<vec2d>& pts = shapes[size_t(k)];
      // The start link is cut at its start clip going forward, the
      // destination link at its end clip.
      const bool startSide = (k == n - 1) != against;
      const int32 i = startSide ? s : e;
      if (i < 0 || i + 1 >= int32(pts.size())) continue;
      const vec2d w = toMap(startSide ? start : end);
      const vec2d before = pts[size_t(i)], after = pts[size_t(i + 1)];
      const bool drivenAfter = k == n - 1 ? !against : against;
      auto half = [&](const vec2d& q) { return vec2d((w.x + q.x) / 2, (w.y + q.y) / 2); };
      Probe p{half(drivenAfter ? after : before), half(drivenAfter ? before : after)};
      // Far enough from the waypoint's cap and from every other link.
      bool clear = std::hypot(p.beyond.x - w.x, p.beyond.y - w.y) > reach &&
                   std::hypot(p.driven.x - w.x, p.driven.y - w.y) > reach;
      for (int32 j = 0; j < n && clear; ++j)
        for (size_t q = 0; j != k && q + 1 < shapes[size_t(j)].size(); ++q)
          clear = clear && DistanceToSegment(p.beyond, shapes[size_t(j)][q], shapes[size_t(j)][q + 1]) > reach;
      if (clear) probes.push_back(p);
    }
    if (probes.empty()) continue;
    WholeLinksSource whole(engine);
    Draw(&whole, frame, x0, y0, span);
    ASSERT_FALSE(HasFatalFailure());
    for (const Probe& p : probes) EXPECT_EQ(kFill, PixelAt(p.beyond)) << "whole links cover the probe";
    CRouteEngineSource cut(engine);
    Draw(&cut, frame, x0, y0, span);
    ASSERT_FALSE(HasFatalFailure());
    for (const Probe& p : probes) {
      EXPECT_EQ(kFill, PixelAt(p.driven)) << "the driven part of the end link";
      EXPECT_EQ(kMap, PixelAt(p.beyond)) << "nothing beyond the waypoint";
      ++checked;
    }
  }
  wayline_test::ReplaceFreeMemory(nullptr);
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace routing_test
