// Route search test ground: seeded grids, waypoints placed on links, and a
// plain Dijkstra over directed link states written from the cost rules.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>
#include <random>
#include <vector>

#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TownPlan.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace routing_test {

using roadnet_test::TownLink;
using roadnet_test::TownPlan;
using roadnet_test::RoadNetworkDouble;

// Bans the turn from link a onto link b for cars and the second road
// vehicle, stored as the map does: a leaving entry on a, an entering entry on b.
inline void BanTurn(TownPlan& plan, int32 a, int32 b) {
  TRestrictionEntry leave;
  leave.wFlags = eRestrLeaving | eRestrClassCar | eRestrClassSecondVehicle;
  plan.links[size_t(a)].restrictions.push_back(leave);
  plan.links[size_t(a)].turnTo.push_back(b);
  TRestrictionEntry enter;
  enter.wFlags = eRestrEntering | eRestrClassCar | eRestrClassSecondVehicle;
  plan.links[size_t(b)].restrictions.push_back(enter);
  plan.links[size_t(b)].turnTo.push_back(a);
}

// An n x m grid of streets on one layer, spacing metres apart with each
// node moved by up to jitter metres, a share of one-way links and of banned turns.
inline TownPlan MakeGrid(uint32 seed, int32 n, int32 m, double spacing, double oneWayShare, double banShare,
                         double jitter = 3.0, uint8 layer = 3, uint8 speedClass = 5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TownPlan plan;
  plan.tileWidth = 1 << 20;  // one tile
  for (int32 y = 0; y < m; ++y)
    for (int32 x = 0; x < n; ++x) {
      // One draw after the other: as two arguments of one call their order
      // would be the compiler's choice, and with it the grid.
      const double dy = (unit(rng) * 2 - 1) * jitter;
      const double dx = (unit(rng) * 2 - 1) * jitter;
      plan.AddNode(x * spacing + dx, y * spacing + dy);
    }
  auto node = [n](int32 x, int32 y) { return y * n + x; };
  for (int32 y = 0; y < m; ++y)
    for (int32 x = 0; x < n; ++x) {
      if (x + 1 < n) plan.AddLink(node(x, y), node(x + 1, y));
      if (y + 1 < m) plan.AddLink(node(x, y), node(x, y + 1));
    }
  for (TownLink& l : plan.links) {
    l.layer = layer;
    l.speedClass = speedClass;
    if (unit(rng) < oneWayShare) l.oneWay = unit(rng) < 0.5 ? 1 : 2;
  }
  const int32 links = banShare > 0 ? int32(plan.links.size()) : 0;
  for (int32 a = 0; a < links; ++a)
    for (int32 b = 0; b < links; ++b) {
      if (a == b) continue;
      const TownLink &la = plan.links[size_t(a)], &lb = plan.links[size_t(b)];
      bool meet = la.from == lb.from || la.from == lb.to || la.to == lb.from || la.to == lb.to;
      if (meet && unit(rng) < banShare) BanTurn(plan, a, b);
    }
  return plan;
}

// A waypoint matched to link i at fraction t of its length.
inline TWayPoint WaypointOn(const roadnet_test::RoadNetworkDouble& net, int32 link, double t, uint16 number) {
  TWayPoint w;
  const TLinkRoutingData& r = net.RouteRecord(link);
  w.m_nLinkId = int32(r.dwLinkOffset);
  w.m_nLinkTileId = int32(r.nTileId);
  w.m_nDistTotal = r.nLength;
  w.m_nDistFromStart = t * r.nLength;
  w.m_nDistToEnd = (1 - t) * r.nLength;
  const vec2i a = net.ToLocal(r.ptFirstNode), b = net.ToLocal(r.ptLastNode);
  w.m_vLocalPos = vec2i(int32(a.x + (b.x - a.x) * t), int32(a.y + (b.y - a.y) * t));
  w.m_vMatchPos = w.m_vLocalPos;
  w.m_bRoutingPossible = 1;
  w.m_nWaypointNum = number;
  return w;
}

// A path link array (destination first) as link indexes in driving order.
inline std::vector<int32> DrivingOrder(const roadnet_test::RoadNetworkDouble& net, CPathLinkArray& arr) {
  std::vector<int32> seq;
  for (int32 i = int32(arr.size()) - 1; i >= 0; --i)
    seq.push_back(net.LinkIndex(uint32(arr[uint32(i)].m_nTileID), uint32(arr[uint32(i)].m_nLinkOffset)));
  return seq;
}

// Costs of the search written again: shortest type in metres, fastest type
// in 1/277.78 s with the turn costs of a junction on one layer.
struct CostRules {
  bool fastest = false;
  float speedKmh = 30.0f;  // class 5 on layer 3 with the default profile

  float Factor() const { return fastest ? 1000.0f / speedKmh : 1.0f; }
  int64 LinkCost(int32 length) const { return std::llround(double(length) * Factor()); }
  static int64 Units(int32 seconds) { return std::llround(seconds * 277.77777777777777); }
  // Entering link `to` from `from` at node: the other links at the node count.
  int64 Turn(const TownPlan& plan, int32 from, int32 to, int32 node, int32 toLength) const {
    if (!fastest) return 0;
    if (from == to) return Units(20);
    int32 others = 0, atStart = 0, atEnd = 0;
    const TownLink& t = plan.links[size_t(to)];
    for (size_t j = 0; j < plan.links.size(); ++j) {
      if (int32(j) == to) continue;
      const TownLink& o = plan.links[j];
      bool start = o.from == t.from || o.to == t.from, end = o.from == t.to || o.to == t.to;
      atStart += start;
      atEnd += end;
      if ((o.from == node || o.to == node) && int32(j) != from) ++others;
    }
    if (others == 1) return Units(2);
    if (others > 1) return Units((atStart > 1 && toLength < 30 && atEnd >= 2) ? 2 : 10);
    return 0;
  }
  int64 Partial(double fromStart, double total, int32 length, bool towardsStart) const {
    double frac = total == 0 ? 0 : (towardsStart ? fromStart / total : (total - fromStart) / total);
    float metres = float(std::llround(float(frac) * float(length)));
    return std::llround(double(metres) * Factor());
  }
};

// Dijkstra over directed link states (link, node it was entered at).
class LinkStateDijkstra {
 public:
  LinkStateDijkstra(const TownPlan& plan, const std::vector<int32>& lengths, CostRules rules)
      : m_spec(plan), m_len(lengths), m_rules(rules) {}

  bool Banned(int32 a, int32 b) const {
    const TownLink& l = m_spec.links[size_t(a)];
    for (size_t e = 0; e < l.restrictions.size(); ++e)
      if (l.turnTo[e] == b && (l.restrictions[e].wFlags & eRestrLeaving) && (l.restrictions[e].wFlags & eRestrClassCar))
        return true;
    return false;
  }
  // Link j may be entered at node.
  bool Enterable(int32 j, int32 node) const {
    const TownLink& l = m_spec.links[size_t(j)];
    if (l.oneWay == 1) return l.from == node;
    if (l.oneWay == 2) return l.to == node;
    return true;
  }
  int32 Other(int32 j, int32 node) const {
    const TownLink& l = m_spec.links[size_t(j)];
    return l.from == node ? l.to : l.from;
  }
  std::vector<int32> At(int32 node, int32 except) const {
    std::vector<int32> r;
    for (size_t j = 0; j < m_spec.links.size(); ++j)
      if (int32(j) != except && (m_spec.links[j].from == node || m_spec.links[j].to == node)) r.push_back(int32(j));
    return r;
  }

  // The graph of one query: nodes 0..2L-1 are the states (link, entered at
  // its start node 0 or end node 1), node 2L the source, 2L+1 the target.
  struct Edge {
    int64 from, to, cost;
  };
  std::vector<Edge> Edges(int32 sLink, double sFrom, int32 dLink, double dFrom) const {
    std::vector<Edge> edges;
    const int64 source = int64(m_spec.links.size()) * 2, target = source + 1;
    const TownLink& s = m_spec.links[size_t(sLink)];
    const TownLink& d = m_spec.links[size_t(dLink)];
    auto state = [this](int32 j, int32 node) { return int64(j) * 2 + (m_spec.links[size_t(j)].from == node ? 0 : 1); };
    // Entering link j from link `from` at node, from graph node u with base cost 0.
    auto enter = [&](int64 u, int32 from, int32 j, int32 node) {
      if (j == dLink && j != from) {
        if (!Enterable(dLink, node) || Banned(from, dLink)) return;
        edges.push_back({u, target, m_rules.Turn(m_spec, from, dLink, node, m_len[size_t(dLink)]) +
                                        m_rules.Partial(dFrom, m_len[size_t(dLink)], m_len[size_t(dLink)], d.from == node)});
        return;
      }
      if (j != from && (!Enterable(j, node) || Banned(from, j))) return;
      edges.push_back({u, state(j, node), m_rules.LinkCost(m_len[size_t(j)]) +
                                              m_rules.Turn(m_spec, from, j, node, m_len[size_t(j)])});
    };
    for (int32 side = 0; side < 2; ++side) {
      if ((s.oneWay == 1 && side == 0) || (s.oneWay == 2 && side == 1)) continue;  // leaving node
      int32 node = side == 0 ? s.from : s.to;
      int64 base = m_rules.Partial(sFrom, m_len[size_t(sLink)], m_len[size_t(sLink)], side == 0);
      // A source node per leaving node carries the partial cost.
      int64 leave = target + 1 + side;
      edges.push_back({source, leave, base});
      for (int32 j : At(node, sLink)) enter(leave, sLink, j, node);
    }
    for (size_t link = 0; link < m_spec.links.size(); ++link)
      for (int32 side = 0; side < 2; ++side) {
        const TownLink& l = m_spec.links[link];
        int32 exitNode = side == 0 ? l.to : l.from;
        std::vector<int32> next = At(exitNode, int32(link));
        if (next.empty()) next.push_back(int32(link));  // dead end: turn back
        for (int32 j : next) enter(int64(link) * 2 + side, int32(link), j, exitNode);
      }
    return edges;
  }
  int64 NodeCount() const { return int64(m_spec.links.size()) * 2 + 4; }

  // Cheapest cost from waypoint a to waypoint b (links and positions along
  // them in metres from the link's first node), -1 when unreachable; the
  // links of one optimum in driving order.
  int64 Run(int32 sLink, double sFrom, int32 dLink, double dFrom, std::vector<int32>* path = nullptr) const {
    const int64 kInf = std::numeric_limits<int64>::max();
    std::vector<Edge> edges = Edges(sLink, sFrom, dLink, dFrom);
    const int64 nodes = NodeCount(), source = int64(m_spec.links.size()) * 2, target = source + 1;
    std::vector<std::vector<size_t>> out(static_cast<size_t>(nodes));
    for (size_t i = 0; i < edges.size(); ++i) out[size_t(edges[i].from)].push_back(i);
    std::vector<int64> dist(size_t(nodes), kInf), parent(size_t(nodes), -1);
    typedef std::pair<int64, int64> Item;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> pq;
    dist[size_t(source)] = 0;
    pq.push({0, source});
    while (!pq.empty()) {
      Item it = pq.top();
      pq.pop();
      if (it.first != dist[size_t(it.second)]) continue;
      for (size_t e : out[size_t(it.second)]) {
        int64 c = it.first + edges[e].cost;
        if (c < dist[size_t(edges[e].to)]) {
          dist[size_t(edges[e].to)] = c;
          parent[size_t(edges[e].to)] = it.second;
          pq.push({c, edges[e].to});
        }
      }
    }
    if (dist[size_t(target)] == kInf) return -1;
    if (path) {
      path->clear();
      path->push_back(dLink);
      for (int64 st = parent[size_t(target)]; st >= 0 && st < source; st = parent[size_t(st)])
        path->push_back(int32(st / 2));
      path->push_back(sLink);
      std::reverse(path->begin(), path->end());
    }
    return dist[size_t(target)];
  }

  // Cost of a given driving sequence by the same rules; -1 when it breaks a
  // one-way, a ban or the link adjacency.
  int64 Price(const std::vector<int32>& seq, double sFrom, double dFrom) const {
    if (seq.size() < 2) return -1;
    const TownLink& s = m_spec.links[size_t(seq[0])];
    const TownLink& n1 = m_spec.links[size_t(seq[1])];
    int32 node = (s.from == n1.from || s.from == n1.to) ? s.from : s.to;
    if (node != n1.from && node != n1.to) return -1;
    if ((s.oneWay == 1 && node == s.from) || (s.oneWay == 2 && node == s.to)) return -1;
    int64 cost = m_rules.Partial(sFrom, m_len[size_t(seq[0])], m_len[size_t(seq[0])], node == s.from);
    for (size_t i = 1; i < seq.size(); ++i) {
      int32 j = seq[i], prev = seq[i - 1];
      const TownLink& l = m_spec.links[size_t(j)];
      if (j != prev) {
        if (l.from != node && l.to != node) return -1;
        if (!Enterable(j, node) || Banned(prev, j)) return -1;
      } else if (!At(node, j).empty()) {
        return -1;  // a turn back only at a dead end
      }
      cost += m_rules.Turn(m_spec, prev, j, node, m_len[size_t(j)]);
      if (i + 1 == seq.size()) {
        cost += m_rules.Partial(dFrom, m_len[size_t(j)], m_len[size_t(j)], l.from == node);
      } else {
        cost += m_rules.LinkCost(m_len[size_t(j)]);
        node = Other(j, node);
      }
    }
    return cost;
  }

 private:
  const TownPlan& m_spec;
  std::vector<int32> m_len;
  CostRules m_rules;
};

// The directed link states of a network (link i entered at its start node:
// 2i, at its end node: 2i + 1) with their successors in metres, built from
// the records as the search reads them.
struct StateGraph {
  std::vector<std::vector<std::pair<int32, int64>>> out, in;
  const RoadNetworkDouble& net;
  explicit StateGraph(const RoadNetworkDouble& n) : out(size_t(n.LinkCount()) * 2), in(out.size()), net(n) {
    for (int32 i = 0; i < net.LinkCount(); ++i)
      for (int32 e = 0; e < 2; ++e)
        for (const auto& next : Entries(i, e == 0)) {
          out[size_t(2 * i + e)].push_back({next, Length(next / 2)});
          in[size_t(next)].push_back({2 * i + e, Length(next / 2)});
        }
  }
  int64 Length(int32 link) const { return net.RouteRecord(link).nLength; }
  // The states entered on leaving link i by its end node (or its start node).
  std::vector<int32> Entries(int32 i, bool byEnd) const {
    const TLinkRoutingData& r = net.RouteRecord(i);
    std::vector<int32> states;
    const uint32 from = byEnd ? r.nConnectedAtStart : 0, to = byEnd ? uint32(r.arrConnected.size()) : r.nConnectedAtStart;
    for (uint32 c = from; c < to; ++c) {
      const int64 id = r.arrConnected[c].nLinkId;
      const int32 j = net.LinkIndex(uint32(uint64(id) >> 32), uint32(id));
      const TLinkRoutingData& o = net.RouteRecord(j);
      const int64 self = net.LinkId(i);
      for (uint32 k = 0; k < o.arrConnected.size(); ++k) {
        if (o.arrConnected[k].nLinkId != self) continue;
        const bool atStart = k < o.nConnectedAtStart;
        const uint32 oneWay = o.wAttributes & eRouteAttrOneWayMask;
        if ((atStart && oneWay != 2) || (!atStart && oneWay != 1)) states.push_back(2 * j + (atStart ? 0 : 1));
        break;
      }
    }
    return states;
  }
  // Seeds of a query between two links, halfway along each: states with the
  // cost of reaching their far end from the start (forward), states with the
  // cost from their far end to the destination point (backward).
  void Seeds(int32 a, int32 b, std::vector<std::pair<int32, int64>>& fwd, std::vector<std::pair<int32, int64>>& bwd) const {
    fwd = {{2 * a, Length(a) / 2}, {2 * a + 1, Length(a) / 2}};
    bwd.clear();
    for (int32 u = 0; u < int32(out.size()); ++u)
      for (const auto& e : out[size_t(u)])
        if (e.first / 2 == b) bwd.push_back({u, Length(b) / 2});
  }
  // Plain bidirectional Dijkstra: both sides in alternation, stopped when
  // the two smallest queued costs reach the best meeting.
  int64 Bidirectional(const std::vector<std::pair<int32, int64>>& fwdSeeds,
                      const std::vector<std::pair<int32, int64>>& bwdSeeds) const {
    const int64 kInf = std::numeric_limits<int64>::max() / 4;
    typedef std::pair<int64, int32> Item;
    typedef std::priority_queue<Item, std::vector<Item>, std::greater<Item>> Queue;
    std::vector<int64> dist[2] = {std::vector<int64>(out.size(), kInf), std::vector<int64>(out.size(), kInf)};
    Queue q[2];
    int64 mu = kInf;
    const std::vector<std::pair<int32, int64>>* seeds[2] = {&fwdSeeds, &bwdSeeds};
    for (int k = 0; k < 2; ++k)
      for (const auto& sd : *seeds[k])
        if (sd.second < dist[k][size_t(sd.first)]) {
          dist[k][size_t(sd.first)] = sd.second;
          q[k].push({sd.second, sd.first});
        }
    for (const auto& sd : fwdSeeds)
      if (dist[1][size_t(sd.first)] < kInf) mu = std::min(mu, sd.second + dist[1][size_t(sd.first)]);
    for (int k = 0; !q[0].empty() && !q[1].empty(); k ^= 1) {
      if (q[0].top().first + q[1].top().first >= mu) break;
      Item it = q[k].top();
      q[k].pop();
      if (it.first != dist[k][size_t(it.second)]) continue;
      for (const auto& e : (k == 0 ? out : in)[size_t(it.second)]) {
        // An edge carries the length of the link it enters, either way read.
        const int64 c = it.first + e.second;
        if (c < dist[k][size_t(e.first)]) {
          dist[k][size_t(e.first)] = c;
          q[k].push({c, e.first});
          if (dist[1 - k][size_t(e.first)] < kInf) mu = std::min(mu, c + dist[1 - k][size_t(e.first)]);
        }
      }
    }
    return mu == kInf ? -1 : mu;
  }
};

// A grid of side streets (layer 3) with a main road (layer 2, 60 km/h)
// every tenth row and column.
inline TownPlan MainRoadGrid(int32 n) {
  TownPlan plan = MakeGrid(3, n, n, 100.0, 0.0, 0.0);
  for (TownLink& l : plan.links) {
    const int32 x = l.from % n, y = l.from / n;
    const bool horizontal = l.to == l.from + 1;
    if ((horizontal && y % 10 == 0) || (!horizontal && x % 10 == 0)) {
      l.layer = 2;
      l.speedClass = 3;
    }
  }
  return plan;
}

}  // namespace routing_test
