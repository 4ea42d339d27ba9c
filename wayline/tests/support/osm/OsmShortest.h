// A plain shortest-drive search over a written map of real streets
// (OsmMap.h), walked only through what a road-network reader decodes: each
// record's length, one-way code, car access and the records named at its ends. Used as
// the oracle of the map-file tests and the route searches over these maps.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "OsmMap.h"
#include "SearchSys/inc/Common/RoadNetwork.h"

namespace osmmap {

typedef std::pair<uint32_t, uint32_t> RecordKey;  // tile, record offset

inline int64 RecordId(uint32_t tile, uint32_t offset) { return int64((uint64(tile) << 32) | offset); }

// The records named at one end of a routing record (none when the end names
// the record itself: a dead end).
inline std::set<RecordKey> NamedAtEnd(const TLinkRoutingData& d, bool last, const Record& self) {
  std::set<RecordKey> out;
  const uint32 from = last ? d.nConnectedAtStart : 0, to = last ? d.arrConnected.size() : d.nConnectedAtStart;
  for (uint32 i = from; i < to; ++i)
    out.insert({uint32(uint64(d.arrConnected[i].nLinkId) >> 32), uint32(d.arrConnected[i].nLinkId)});
  if (out == std::set<RecordKey>{{self.tile, self.offset}}) out.clear();
  return out;
}

// The junction node (a record end at an OSM node) nearest to (lon, lat).
inline int64_t NearestJunction(const OsmMap& map, const osmroads::Network& net, double lon, double lat) {
  int64_t best = 0;
  double bestD = 1e18;
  for (const auto& r : map.records)
    for (int64_t n : {r.nodeA, r.nodeB}) {
      if (!n) continue;
      const auto& ll = net.lonLat.at(n);
      const double d = std::hypot((ll.first - lon) * 0.74, ll.second - lat);
      if (d < bestD) bestD = d, best = n;
    }
  return best;
}

// A record's driving time in seconds at its km/h speed in the direction
// driven (along its points or against them).
inline double RecordSeconds(const Record& r, bool along) {
  const double kmh = along ? r.speed : r.speedBackward;
  return r.length / (std::max(kmh, 1.0) / 3.6);
}

// The cost of entering record `next` (its decoded record `nd`, driven
// along its points or against them) from record `prev` (its decoded record
// `pd`; both null at the start).
typedef std::function<double(const Record* prev, const TLinkRoutingData* pd, const Record& next,
                             const TLinkRoutingData& nd, bool along)>
    EntryCost;

// The cheapest drive from junction node `from` to node `to` (states: a
// record and its direction; a record's cost is paid when it is entered);
// -1 without one. Returns false when a read fails.
// `waypointRecords`: records driven even when closed to cars (a search
// drives its waypoints' own records). `arrive`: a cost paid on arriving at
// `to` by a record.
inline bool CheapestBy(const OsmMap& map, IRoadNetworkReader& reader, int64_t from, int64_t to, const EntryCost& price,
                       double* out, const std::set<const Record*>& waypointRecords = {},
                       const std::function<double(const Record& last, const TLinkRoutingData& d)>& arrive = {}) {
  const auto& recs = map.records;
  auto route = [&](const Record& r, TLinkRoutingData* d) {
    return reader.ReadLinkRouteData(d, RecordId(r.tile, r.offset), nullptr);
  };
  std::map<std::pair<size_t, bool>, double> cost;
  std::set<std::pair<double, std::pair<size_t, bool>>> queue;
  auto push = [&](size_t r, bool along, double c1) {
    auto it = cost.find({r, along});
    if (it != cost.end() && it->second <= c1) return;
    if (it != cost.end()) queue.erase({it->second, {r, along}});
    cost[{r, along}] = c1;
    queue.insert({c1, {r, along}});
  };
  auto open = [&](size_t r, bool along) {
    const int oneWay = recs[r].oneWay;
    return !((along && oneWay == 2) || (!along && oneWay == 1)) &&
           ((recs[r].attributes & kAttrCar) || waypointRecords.count(&recs[r]));
  };
  TLinkRoutingData d, nd;
  for (size_t i = 0; i < recs.size(); ++i)
    for (bool along : {true, false})
      if ((along ? recs[i].nodeA : recs[i].nodeB) == from && open(i, along)) {
        if (!route(recs[i], &nd)) return false;
        push(i, along, price(nullptr, nullptr, recs[i], nd, along));
      }
  *out = -1;
  while (!queue.empty()) {
    auto [c0, state] = *queue.begin();
    queue.erase(queue.begin());
    if (state.first == recs.size()) {  // arrived
      *out = c0;
      return true;
    }
    const Record& r = recs[state.first];
    if (!route(r, &d)) return false;
    if ((state.second ? r.nodeB : r.nodeA) == to) {
      push(recs.size(), true, c0 + (arrive ? arrive(r, d) : 0));
      continue;
    }
    for (const RecordKey& k : NamedAtEnd(d, state.second, r)) {
      const Record* n = map.Find(k.first, k.second);
      if (!n || !route(*n, &nd)) return false;
      const size_t ni = size_t(n - recs.data());
      // enter the neighbour at the end that names this record
      for (bool along : {true, false})
        if (NamedAtEnd(nd, !along, *n).count({r.tile, r.offset}) && open(ni, along))
          push(ni, along, c0 + price(&r, &d, *n, nd, along));
    }
  }
  return true;
}

// The cheapest drive in metres or in seconds at the records' km/h speeds.
inline bool Cheapest(const OsmMap& map, IRoadNetworkReader& reader, int64_t from, int64_t to, bool seconds,
                     double* out) {
  return CheapestBy(
      map, reader, from, to,
      [seconds](const Record*, const TLinkRoutingData*, const Record& n, const TLinkRoutingData&, bool along) {
        return seconds ? RecordSeconds(n, along) : n.length;
      },
      out);
}

// The shortest drive in metres (Cheapest by length).
inline bool ShortestMetres(const OsmMap& map, IRoadNetworkReader& reader, int64_t from, int64_t to, double* metres) {
  return Cheapest(map, reader, from, to, false, metres);
}

}  // namespace osmmap
