/*
 * Builds a test town, computes one route through it on first demand, and lets tests read or alter
 * what the route drawing sees. RoutedEngine does the lazy work: it sets up a second copy of the
 * town, starts the engine and waits for the result, and later calls reuse that engine.
 * RouteDrawing puts a drawing on top of it. Changes made through the setters therefore stay in the
 * shared engine for the calls that follow.
 */
#include "guidance_map.h"

#include <memory>

#include "Engine/MapRes/RouteDrawingSources.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TestStrings.h"
#include "support/roadnet/TownPlan.h"
#include "../Routing/routing_fixture.h"

namespace nav_test {

struct GuidanceMap::Impl {
  // Uses net in the initialiser list, which works because town, net and install are declared in
  // that order. The attach setting reaches only this network; the routing copy is built separately
  // and does not get it.
  Impl(bool attachFails, unsigned mapId) : mapId(mapId), install(mapId, net.get()) { net->SetAttachFails(attachFails); }
  // The drawing goes first because it was given pointers to source and roads, which use the engine
  // and its network. The engine goes next, while the strings, traffic, roadblocks and options it
  // was handed by address still exist as members.
  ~Impl() {
    drawing.reset();
    if (routing) CRoutingEngine::Destroy(routing);
  }
  unsigned mapId;
  roadnet_test::Town town = roadnet_test::MakeTown();
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net = roadnet_test::BuildNetwork(town.plan);
  roadnet_test::ScopedMapInstall install;
  roadnet_test::TestStrings strings;
  routing_test::InstantTraffic traffic;
  routing_test::NoRoadblocks roadblocks;
  routing_test::FixedRouteOptions options;
  CRoutingEngine* routing = nullptr;
  // The routing engine reads the town under a map id of its own.
  std::unique_ptr<roadnet_test::RoadNetworkDouble> routingNet;
  std::unique_ptr<roadnet_test::ScopedMapInstall> routingInstall;
  std::unique_ptr<CRouteEngineSource> source;
  std::unique_ptr<CRoadNetworkRouteMap> roads;
  std::unique_ptr<CRouteDrawingData> drawing;
};

CRouteDrawingData* GuidanceMap::RouteDrawing() {
  if (m_p->drawing) return m_p->drawing.get();
  CRoutingEngine* e = RoutedEngine();
  if (!e) return nullptr;
  m_p->source.reset(new CRouteEngineSource(e));
  // Takes the routing copy of the network, so that the roads looked up are those the engine
  // computed its route on.
  m_p->roads.reset(new CRoadNetworkRouteMap(m_p->routingNet.get(), nullptr));
  m_p->drawing.reset(new CRouteDrawingData(m_p->source.get(), m_p->roads.get()));
  // A failed Create leaves drawing empty, so this call returns null and the next one builds
  // source, roads and drawing afresh.
  if (!m_p->drawing->Create()) m_p->drawing.reset();
  return m_p->drawing.get();
}

CRoutingEngine* GuidanceMap::RoutedEngine() {
  if (m_p->routing) return m_p->routing;
  // Must differ from the mapId given to the constructor, or both networks would be installed under
  // one id.
  const unsigned kRoutingMap = 9;
  m_p->routingNet = roadnet_test::BuildNetwork(m_p->town.plan);
  m_p->routingInstall.reset(new roadnet_test::ScopedMapInstall(kRoutingMap, m_p->routingNet.get()));
  CRoutingEngine* e = CRoutingEngine::Create();
  m_p->routing = e;
  if (!e->Init(roadnet_test::FakeReader(), &m_p->strings, kRoutingMap, &m_p->traffic, &m_p->roadblocks)) return nullptr;
  e->SetRouteOptions(&m_p->options, nullptr);
  roadnet_test::RoadNetworkDouble& net = *m_p->routingNet;
  const roadnet_test::Town& town = m_p->town;
  // From Church Road south of North Street to South Street west of East
  // Lane: left onto the avenue at the end of the start link, right into
  // Park Lane and left into South Street, each at a junction where other
  // roads leave (a bend where no other road leaves is no manoeuvre).
  CBaseWaypoint a, b;
  // Offsets are from a junction: (5, 50) lies 50 south of North Street and 5 to the side of Church
  // Road, while (-50, 5) below lies 50 west of East Lane.
  a.SetPosition(net.MapNear(town.grid[2][0], 5, 50));
  b.SetPosition(net.MapNear(town.grid[4][3], -50, 5));
  if (!e->GetWaypoints()->InsertWaypoint(a, 0, true) || !e->GetWaypoints()->InsertWaypoint(b, 1, true)) return nullptr;
  // The computation runs on a thread, so the route is queried only once HasThread turns false.
  if (!e->StartRouteComputing(nullptr, false)) return nullptr;
  while (e->HasThread()) tq7PThread::Sleep(1);
  if (!e->IsRouteAvailable(false)) return nullptr;
  e->SetRouteDelivered(true);
  return e;
}

// Path link 0 is paired with the final waypoint, so link indexes count back from the destination.
// The end point is the waypoint's matched position, not the one that was set.
bool GuidanceMap::LastStretch(int& fromX, int& fromY, int& toX, int& toY) {
  CRoutingEngine* e = RoutedEngine();
  if (!e || e->GetPathLinkSize() == 0) return false;
  const TLinkPathData& last = e->GetPathLink(0);
  const TWayPoint* dest = e->GetWaypoints()->GetWaypoint(e->GetWaypoints()->GetCount() - 1);
  if (!dest) return false;
  fromX = last.m_ptLinkFirstPoint.x, fromY = last.m_ptLinkFirstPoint.y;
  toX = dest->m_vMatchPos.x, toY = dest->m_vMatchPos.y;
  return true;
}

bool GuidanceMap::PathLinkFirstPoint(int index, int& x, int& y) {
  CRoutingEngine* e = RoutedEngine();
  // The sign is tested before the cast, since -1 as uint32 would become a huge index. With three
  // links, 0 to 2 are accepted; otherwise x and y stay untouched.
  if (!e || index < 0 || index >= int(e->GetPathLinkSize())) return false;
  const TLinkPathData& link = e->GetPathLink(uint32(index));
  x = link.m_ptLinkFirstPoint.x, y = link.m_ptLinkFirstPoint.y;
  return true;
}

int GuidanceMap::WaypointCount() {
  CRoutingEngine* e = RoutedEngine();
  return e ? e->GetWaypoints()->GetCount() : -1;
}

// Distance and time accumulate along the segments, so the highest index holds the totals, unlike
// the links, where index 0 is the end.
bool GuidanceMap::RouteTotals(int& metres, int& seconds) {
  CRoutingEngine* e = RoutedEngine();
  if (!e || e->GetPathSegmentSize() == 0) return false;
  const TPathSegmentData& last = e->GetPathSegmentArray()[uint32(e->GetPathSegmentSize() - 1)];
  metres = int(last.m_nCumulateDist);
  seconds = int(last.m_nCumulateTime);
  return true;
}

// Overwrites the entry RouteTotals reads and leaves earlier segments as they were. Needs a
// computed route with at least one segment.
void GuidanceMap::SetRouteTotals(int metres, int seconds) {
  CRoutingEngine* e = RoutedEngine();
  TPathSegmentData& last = e->GetPathSegmentArray()[uint32(e->GetPathSegmentSize() - 1)];
  last.m_nCumulateDist = uint32(metres);
  last.m_nCumulateTime = uint32(seconds);
}

void GuidanceMap::SetRoutingStatus(unsigned status) { RoutedEngine()->GetRoutingInfo().nError.store(status); }
void GuidanceMap::SetRouteDelivered(bool delivered) { RoutedEngine()->SetRouteDelivered(delivered); }
void GuidanceMap::SetFirstRouteNotice(bool notice) {
  RoutedEngine()->GetRoutingInfo().arrNotices[0] = notice ? 1 : 0;
}

void GuidanceMap::SetWaypointsRoutable(bool routable) {
  CSSWaypoints* list = RoutedEngine()->GetWaypoints();
  for (int32 i = 0; i < list->GetCount(); ++i) list->GetWaypoint(i)->m_bRoutingPossible = routable;
}

void GuidanceMap::RecalculationRequest(int& radius, int& offset, int& direction) {
  const TRoutingInfo& r = RoutedEngine()->GetRoutingInfo();
  radius = r.nRecalcRadius;
  offset = r.nLookAhead;
  direction = r.nStartDir;
}

// Acts on the network installed under the constructor's mapId, not on the routing copy, and so
// does not trigger a route computation.
void GuidanceMap::SetWorldCovered(bool covered) { m_p->net->positionOnMapOutsideTiles = covered; }

GuidanceMap::GuidanceMap(bool attachFails, unsigned mapId) : m_p(new Impl(attachFails, mapId)) {}
GuidanceMap::~GuidanceMap() { delete m_p; }

}  // namespace nav_test
