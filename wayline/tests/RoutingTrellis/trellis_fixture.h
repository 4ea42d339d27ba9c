// Trellis test ground: street grids with explicit km/h speed bytes on a
// version-364 network, waypoints on links, and a plain Dijkstra over
// directed links with the Trellis costs written again.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "Platform/platform_fixture.h"
#include "support/roadnet/TownPicture.h"
#include "Routing/routing_fixture.h"
#include "Routing/search_fixture.h"
#include "SearchSys/RoutingTrellis/RoutingDijkstra.h"
#include "SearchSys/inc/Common/RoutePreferences.h"

namespace trellis_test {

using roadnet_test::RoadNetworkDouble;
using roadnet_test::TownLink;
using roadnet_test::TownPlan;

constexpr uint16 kTrellisFormat = 4 * 91;  // 364

// A grid of n x n streets `spacing` metres apart, speeds 30-100 km/h per
// direction, a share of one-way links and of turns banned one way only.
inline TownPlan SpeedGrid(uint32 seed, int32 n, double spacing, double oneWayShare, double banShare) {
  TownPlan plan = routing_test::MakeGrid(seed, n, n, spacing, oneWayShare, 0.0);
  std::mt19937 rng(seed * 7 + 1);
  std::uniform_int_distribution<int> speed(30, 100);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (TownLink& l : plan.links) {
    l.speedAlong = uint8(speed(rng));
    l.speedAgainst = uint8(speed(rng));
    l.layer = uint8(rng() % 5);
  }
  const int32 links = int32(plan.links.size());
  for (int32 a = 0; a < links; ++a)
    for (int32 b = a + 1; b < links; ++b) {
      const TownLink &la = plan.links[size_t(a)], &lb = plan.links[size_t(b)];
      const bool meet = la.from == lb.from || la.from == lb.to || la.to == lb.from || la.to == lb.to;
      if (meet && unit(rng) < banShare) {
        if (unit(rng) < 0.5)
          routing_test::BanTurn(plan, a, b);
        else
          routing_test::BanTurn(plan, b, a);
      }
    }
  return plan;
}

inline std::unique_ptr<RoadNetworkDouble> TrellisNetwork(const TownPlan& plan) {
  std::unique_ptr<RoadNetworkDouble> net = roadnet_test::BuildNetwork(plan);
  net->formatVersion = kTrellisFormat;
  return net;
}

// A waypoint at fraction t of link `link`, with its map position.
inline TWayPoint TrellisWaypoint(const RoadNetworkDouble& net, int32 link, double t, uint16 number) {
  TWayPoint w = routing_test::WaypointOn(net, link, t, number);
  w.SetPosition(net.ToMap(w.m_vLocalPos));
  return w;
}

// The costs of the Trellis search (time mode, explicit speeds), written again.
struct TrellisCosts {
  const TownPlan& plan;
  const RoadNetworkDouble& net;
  bool distanceMode = false;

  uint32 Full(int32 link, bool along) const {
    const TLinkRoutingData& r = net.RouteRecord(link);
    if (distanceMode) return uint32(r.nLength);
    const uint32 v = along ? r.nSpeedAlong : r.nSpeedAgainst;
    if (v == 0) return 0x7FFFFF;
    return uint32(double(int32(r.nLength * 16)) / (double(v) / 3.6));
  }
  // The start's part (to the link end it drives to) or the destination's
  // part (from the link end it comes from).
  uint32 Partial(const TWayPoint& w, int32 link, bool along, bool start) const {
    const double f = (start == along ? w.m_nDistToEnd : w.m_nDistFromStart) / w.m_nDistTotal;
    return uint32(double(Full(link, along)) * f);
  }
  uint32 Turn(int32 a, int32 b) const {
    if (distanceMode) return 0;
    auto t = plan.turnTimes.find({a, b});
    return t == plan.turnTimes.end() ? 0 : uint32(t->second) * 16;
  }
  static bool Has(const TownLink& l, uint16 role, int32 target) {
    for (size_t e = 0; e < l.restrictions.size(); ++e)
      if ((l.restrictions[e].wFlags & role) && e < l.turnTo.size() && l.turnTo[e] == target) return true;
    return false;
  }
  // -1: prohibited; else the extra cost of the turn a -> b.
  int64 Ban(int32 a, int32 b) const {
    const TownLink& la = plan.links[size_t(a)];
    if (!Has(la, eRestrLeaving, b)) return 0;
    return Has(la, eRestrEntering, b) ? 2880 : -1;
  }
  bool Allowed(int32 link, bool along) const {
    const uint8 w = plan.links[size_t(link)].oneWay;
    return w == 0 || (w == 1) == along;
  }
  // Node at which a link driven along/against is left.
  int32 ExitNode(int32 link, bool along) const {
    return along ? plan.links[size_t(link)].to : plan.links[size_t(link)].from;
  }
};

// Least cost from start waypoint to destination waypoint (different links)
// over directed links; -1 when unreachable.
inline int64 OracleCost(const TrellisCosts& c, const TWayPoint& s, int32 sLink, const TWayPoint& t, int32 tLink) {
  typedef std::pair<int64, int32> Item;  // cost, state (link * 2 + along)
  const int32 links = int32(c.plan.links.size());
  std::vector<std::vector<int32>> atNode(c.plan.nodes.size());
  for (int32 j = 0; j < links; ++j) {
    atNode[size_t(c.plan.links[size_t(j)].from)].push_back(j);
    if (c.plan.links[size_t(j)].to != c.plan.links[size_t(j)].from) atNode[size_t(c.plan.links[size_t(j)].to)].push_back(j);
  }
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  std::vector<int64> best(size_t(links) * 2, -1);
  for (bool along : {true, false}) {
    if (!c.Allowed(sLink, along)) continue;
    const int32 st = sLink * 2 + (along ? 1 : 0);
    best[size_t(st)] = c.Partial(s, sLink, along, true);
    q.push({best[size_t(st)], st});
  }
  int64 answer = -1;
  while (!q.empty()) {
    Item it = q.top();
    q.pop();
    if (best[size_t(it.second)] != it.first) continue;
    if (answer >= 0 && it.first >= answer) break;
    const int32 a = it.second / 2;
    const bool along = it.second % 2;
    const int32 node = c.ExitNode(a, along);
    for (int32 b : atNode[size_t(node)]) {
      if (b == a) continue;
      const TownLink& lb = c.plan.links[size_t(b)];
      const bool bAlong = lb.from == node;
      if (!c.Allowed(b, bAlong)) continue;
      const int64 ban = c.Ban(a, b);
      if (ban < 0) continue;
      const int64 step = it.first + c.Turn(a, b) + ban;
      if (b == tLink) {
        const int64 total = step + c.Partial(t, b, bAlong, false);
        if (answer < 0 || total < answer) answer = total;
      }
      const int64 next = step + c.Full(b, bAlong);
      const size_t st = size_t(b) * 2 + (bAlong ? 1 : 0);
      if (best[st] < 0 || next < best[st]) {
        best[st] = next;
        q.push({next, int32(st)});
      }
    }
  }
  return answer;
}

// The cost of a composed edge list, by the same rules.
inline int64 EdgeListCost(const TrellisCosts& c, const tq7std::deque<SPathEdgeInf>& edges, const TWayPoint& s,
                          const TWayPoint& t) {
  const uint32 n = edges.size();
  if (n < 2) return -1;
  auto link = [&](uint32 i) { return c.net.LinkIndex(edges[i].nTileId, edges[i].nLink & 0x7FFFFFFFu); };
  auto along = [&](uint32 i) { return (edges[i].nLink & 0x80000000u) != 0; };
  int64 cost = c.Partial(s, link(0), along(0), true);
  for (uint32 i = 1; i < n; ++i) {
    const TownLink& next = c.plan.links[size_t(link(i))];
    if ((along(i) ? next.from : next.to) != c.ExitNode(link(i - 1), along(i - 1))) return -3;
    if (!c.Allowed(link(i), along(i))) return -4;
    const int64 ban = c.Ban(link(i - 1), link(i));
    if (ban < 0) return -2;
    cost += c.Turn(link(i - 1), link(i)) + ban;
    cost += i + 1 == n ? c.Partial(t, link(i), along(i), false) : c.Full(link(i), along(i));
  }
  return cost;
}

// The best route and its alternatives over the network, one stroke per
// link in red, blue and green (widths 9, 6 and 3, so shared links show all
// three), the links of upper-level links the routes drive dashed in black
// on top; the file written ("" when none).
inline std::string DrawAlternatives(const RoadNetworkDouble& net, const std::string& name,
                                    const std::vector<const CPathLinkArray*>& routes,
                                    const std::vector<roadnet_test::PictureMark>& marks) {
  static const uint32 kColours[3] = {0x000000E0, 0x00E02000, 0x0000A000};
  static const int32 kWidths[3] = {9, 6, 3};
  std::vector<roadnet_test::PicturePath> paths, dashes;
  for (size_t k = 0; k < routes.size() && k < 3; ++k)
    for (uint32 i = 0; i < routes[k]->size(); ++i) {
      const TLinkPathData& r = (*routes[k])[i];
      const int32 l = net.LinkIndex(uint32(r.m_nTileID), uint32(r.m_nLinkOffset));
      if (l < 0) continue;
      roadnet_test::PicturePath p;
      p.colour = kColours[k];
      p.width = kWidths[k];
      p.points = {net.ToLocal(net.RouteRecord(l).ptFirstNode), net.ToLocal(net.RouteRecord(l).ptLastNode)};
      paths.push_back(p);
      if (net.RouteRecord(l).dwUFIndex != 0xFFFFFFFFu) {
        p.colour = 0x00000000;
        p.width = 2;
        p.dashed = true;
        dashes.push_back(p);
      }
    }
  paths.insert(paths.end(), dashes.begin(), dashes.end());
  return roadnet_test::DrawTown(net, name, marks, paths);
}

class TrellisTest : public routing_test::RoutingTest {
 protected:
  // Links of an edge list: k + 1 driven along link k, -(k + 1) against it.
  // A search over `net` between two waypoints; true when a route was found.
  bool Search(CRoutingDijkstra& d, RoadNetworkDouble* reader, const TWayPoint& s, const TWayPoint& t,
              uint32 vehicle = 0, uint32 routeType = 0, uint32 alternatives = 1) {
    CRoutingDijkstra::TSetup setup;
    setup.start = &s;
    setup.destination = &t;
    setup.prefs = &prefs;
    setup.vehicleType = vehicle;
    setup.routeType = routeType;
    setup.info = &info;
    setup.reader = reader;
    setup.alternatives = alternatives;
    setup.departureTime = departure;
    setup.missingTileFails = missingTileFails;
    setup.progress = progress;
    d.Init(setup);
    return d.ComputeRoute();
  }
  std::vector<int32> Links(const RoadNetworkDouble& net, const tq7std::deque<SPathEdgeInf>& edges) {
    std::vector<int32> out;
    for (uint32 i = 0; i < edges.size(); ++i)
      out.push_back((net.LinkIndex(edges[i].nTileId, edges[i].nLink & 0x7FFFFFFFu) + 1) *
                    ((edges[i].nLink & 0x80000000u) ? 1 : -1));
    return out;
  }
  TRoutePreferences prefs;
  TRoutingInfo info;
  int64 departure = 0;
  bool missingTileFails = false;
  TRoutingProgress* progress = nullptr;
};

}  // namespace trellis_test
