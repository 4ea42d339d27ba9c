// Routes over the maps of real streets: an extract written once per
// program by the OpenStreetMap-fed writer, and a routing engine bound to it
// that runs the bidirectional search or the Trellis leg search (shortest
// type) between junction nodes (record ends at OSM nodes). Used by the route
// tests and benchmarks.
#pragma once
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "OsmMap.h"
#include "OsmShortest.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace osm_routes {

// The map of an extract (a file name in WAYLINE_OSM_DATA), written once per program.
struct ExtractMap {
  osmroads::Network net;
  std::unique_ptr<osmmap::OsmMap> map;
  std::string root;
  explicit ExtractMap(const std::string& name, const osmmap::Options& o = osmmap::Options())
      : ExtractMap(osmroads::Read(std::string(WAYLINE_OSM_DATA) + "/" + name), o) {}
  explicit ExtractMap(osmroads::Network network, const osmmap::Options& o = osmmap::Options())
      : net(std::move(network)) {
    map.reset(new osmmap::OsmMap(net, o));
    char tmpl[] = "/tmp/wayline_osm_routeXXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    root = tmpl;
    map->WriteTo(root);
  }
  ~ExtractMap() { std::filesystem::remove_all(root); }
  static const ExtractMap& Get(const std::string& name) {
    static std::map<std::string, std::unique_ptr<ExtractMap>> maps;
    auto& m = maps[name];
    if (!m) m.reset(new ExtractMap(name));
    return *m;
  }
};

// The one link of way `i` (all its nodes; their places already in lonLat),
// as the extract reader would make it.
inline void AddLinkOfWay(osmroads::Network& net, size_t i) {
  const osmroads::Way& w = net.ways[i];
  osmroads::Link l;
  l.way = i;
  l.nodes = w.nodes;
  for (int64_t node : w.nodes) {
    const auto& ll = net.lonLat[node];
    l.points.push_back({osmroads::ToMapUnits(ll.first), osmroads::ToMapUnits(ll.second)});
    net.use[node] += 2;
  }
  net.links.push_back(l);
}

// A generated street grid as an extract would give it: n x n junctions about
// `spacing` degrees apart, each moved by up to a few metres (so that optima
// are unique), one way per grid edge, a share of them one-way (either
// direction), all residential.
inline osmroads::Network GridNetwork(int n, double spacing, double oneWayShare, uint32_t seed) {
  osmroads::Network net;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-0.00003, 0.00003), share(0, 1);
  auto id = [n](int c, int r) { return int64_t(1000 + r * n + c); };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) net.lonLat[id(c, r)] = {1.50 + c * spacing + jitter(rng), 42.50 + r * spacing + jitter(rng)};
  int64_t wayId = 1;
  auto edge = [&](int64_t a, int64_t b) {
    osmroads::Way w;
    w.id = wayId++;
    w.nodes = {a, b};
    w.highway = "residential";
    const double x = share(rng);
    w.oneWay = x < oneWayShare / 2 ? 1 : x < oneWayShare ? 2 : 0;
    net.ways.push_back(w);
  };
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      if (c + 1 < n) edge(id(c, r), id(c + 1, r));
      if (r + 1 < n) edge(id(c, r), id(c, r + 1));
    }
  for (size_t i = 0; i < net.ways.size(); ++i) AddLinkOfWay(net, i);
  return net;
}

// Seeded pairs of junction nodes (appended to `pairs` up to `count`).
inline std::vector<std::pair<int64_t, int64_t>> SeededPairs(const osmmap::OsmMap& m, uint32_t seed, size_t count,
                                                            std::vector<std::pair<int64_t, int64_t>> pairs = {}) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> pick(0, m.records.size() - 1);
  while (pairs.size() < count) {
    const osmmap::Record &r = m.records[pick(rng)], &s = m.records[pick(rng)];
    if (r.nodeA && s.nodeB && r.nodeA != s.nodeB) pairs.push_back({r.nodeA, s.nodeB});
  }
  return pairs;
}

// The engine's shortest route between two junction nodes: the driven metres
// (the driven parts of the end records and the whole records between) and
// the records, start first.
struct Searched {
  bool found = false;
  bool oneRecord = false;  // both nodes end the waypoints' record: not searched
  bool broken = false;     // a read failed or the path names a record the map lacks
  double metres = 0, longest = 0;
  double seconds = 0;  // the driven records at their km/h speeds
  double units = 0;    // the drive priced as the search prices it (Router::SearchCost)
  std::vector<const osmmap::Record*> records;
};

class Router {
 public:
  ~Router() { Close(); }
  void Close() {
    // the engine's shared reader is the map id's: let it go with its map first
    if (engine) CRoutingEngine::Destroy(engine);
    engine = nullptr;
    scene.reset();
  }
  // installed: the installed-maps list the scene takes (the map's region
  // files: its upper-level data), none when null
  bool Open(const ExtractMap& m, CInstalledMapsList* installed = nullptr) {
    Close();
    map = m.map.get();
    scene.reset(new CMapScene(std::u16string(m.root.begin(), m.root.end()).c_str()));
    if (installed) scene->SetInstalledMaps(installed);
    CQTMapMgr* qt = scene->GetMultiMapMgr().CreateMap(m.map->options.mapId);
    if (!qt) return false;
    engine = CRoutingEngine::Create();
    if (!engine->Init(qt, nullptr, qt->GetMapId(), nullptr, nullptr)) return false;
    engine->SetRouteType(1, 0);
    return C3DFile::GetSearchBuffer(engine->GetMapId())->InitBuffer(CAlgorithmsBuffer::EBUF_MAIN, 4000000, false);
  }
  // A waypoint at junction `node`, on the first two-way record ending there
  // (a one-way record only when there is none: its waypoint rules would
  // refuse leaving by the other records at the node); *atStart tells whether
  // the node is that record's first point.
  // `on`: that record instead (it ends at the node).
  bool At(int64_t node, uint16 number, TWayPoint* w, const osmmap::Record** rec, bool* atStart,
          const osmmap::Record* on = nullptr) {
    *rec = on;
    if (on) *atStart = on->nodeA == node;
    for (const auto& r : map->records)
      if (!on && (r.nodeA == node || r.nodeB == node) && (!*rec || ((*rec)->oneWay && !r.oneWay))) {
        *rec = &r;
        *atStart = r.nodeA == node;
      }
    TLinkRoutingData d;
    if (!*rec || !engine->GetMapReader()->ReadLinkRouteData(&d, osmmap::RecordId((*rec)->tile, (*rec)->offset), nullptr))
      return false;
    w->m_nLinkId = int32((*rec)->offset);
    w->m_nLinkTileId = int32((*rec)->tile);
    w->m_nDistTotal = d.nLength;
    w->m_nDistFromStart = *atStart ? 0 : d.nLength;
    w->m_nDistToEnd = *atStart ? d.nLength : 0;
    w->m_vLocalPos = d.ptFirstNode;
    w->m_vMatchPos = d.ptFirstNode;
    w->m_bRoutingPossible = 1;
    w->m_nWaypointNum = number;
    w->SetPosition(*atStart ? d.ptFirstNode : d.ptLastNode);  // the node, in map units
    return true;
  }
  // `trellis`: the leg search of new-format maps instead of the
  // bidirectional one.
  // `startOn`, `destOn`: the waypoints' records (ending at their nodes)
  // instead of the ones At picks.
  Searched Search(int64_t from, int64_t to, bool trellis = false, const osmmap::Record* startOn = nullptr,
                  const osmmap::Record* destOn = nullptr) {
    Searched out;
    const osmmap::Record *r1 = nullptr, *r2 = nullptr;
    bool s1 = false, s2 = false;
    TWayPoint w1, w2;
    if (!At(from, 0, &w1, &r1, &s1, startOn) || !At(to, 1, &w2, &r2, &s2, destOn)) {
      out.broken = true;
      return out;
    }
    out.oneRecord = r1 == r2;
    if (out.oneRecord) return out;
    CPathLinkArray& arr = engine->GetPathLinkArray();
    arr.clear();
    out.found = trellis ? engine->DoSearchPath_Trellis(0, arr, &w1, &w2) : engine->DoSearchPath_Original(0, arr, &w1, &w2);
    if (!out.found) return out;
    const osmmap::EntryCost price = SearchCost();
    const osmmap::Record* prev = nullptr;  // the record before on the path
    TLinkRoutingData data[2];              // this one's and the one before's
    // destination first: arr[size-1] is the start record, arr[0] the destination's
    for (uint32 i = arr.size(); i-- > 0;) {
      const osmmap::Record* r = map->Find(uint32(arr[i].m_nTileID), uint32(arr[i].m_nLinkOffset));
      TLinkRoutingData& d = data[i % 2];
      if (!r || !engine->GetMapReader()->ReadLinkRouteData(&d, osmmap::RecordId(r->tile, r->offset), nullptr)) {
        out.broken = true;
        return out;
      }
      const bool against = (arr[i].m_nLinkFlags & ePathLinkAgainst) != 0;
      double driven = r->length;
      if (i + 1 == arr.size()) driven = (against == s1) ? 0 : r->length;  // leaving the start node
      else if (i == 0) driven = (against == s2) ? r->length : 0;          // arriving at the destination node
      out.metres += driven;
      // The search prices a start node left by another record as a turn
      // from the start record, and a destination node reached by another
      // record as a turn onto the destination record.
      const TLinkRoutingData* pd = prev ? &data[(i + 1) % 2] : nullptr;
      if (driven > 0) {
        out.seconds += osmmap::RecordSeconds(*r, !against);
        out.units += price(prev, pd, *r, d, !against);
      } else if (i == 0 && prev) {
        out.units += engine->GetTurnCost(d, osmmap::RecordId(prev->tile, prev->offset), pd->uiLayer, 1, 1);
      }
      prev = r;
      out.longest = std::max(out.longest, double(r->length));
      out.records.push_back(r);
    }
    out.broken = arr.size() < 2 || out.records.front() != r1 || out.records.back() != r2;
    return out;
  }
  // A record's price as the fastest bidirectional search for a car sets it,
  // in its cost units (277.78 a second): its length at the engine's cost
  // factor, the turn cost from the record driven before, and the ferry
  // toll where a ferry is boarded.
  osmmap::EntryCost SearchCost() const {
    CRoutingEngine* e = engine;
    return [e](const osmmap::Record* prev, const TLinkRoutingData* pd, const osmmap::Record&,
               const TLinkRoutingData& nd, bool along) {
      double c = double(TQ7RoundHalfAway(double(nd.nLength) * e->GetLinkCostFactor(nd, 1, 0, nullptr, along)));
      if (!prev) return c;
      c += e->GetTurnCost(nd, osmmap::RecordId(prev->tile, prev->offset), pd->uiLayer, 1, 1);
      auto ferry = [](const TLinkRoutingData& d) { return (d.GetSpeedClass() & 0x0E) == 10; };
      if (ferry(nd) && !ferry(*pd) && !pd->bIsUFLink) c += 240000;
      return c;
    };
  }
  // The cheapest drive at the search's prices (SearchCost), the records
  // Search takes for the waypoints open to it, priced as Search prices its
  // route (a node left or reached by another record than the waypoint's
  // turns from or onto the waypoint's record).
  bool Quickest(int64_t from, int64_t to, double* units) {
    TWayPoint w;
    const osmmap::Record *r1 = nullptr, *r2 = nullptr;
    bool atStart = false;
    if (!At(from, 0, &w, &r1, &atStart) || !At(to, 1, &w, &r2, &atStart)) return false;
    TLinkRoutingData d1, d2;
    auto* reader = engine->GetMapReader();
    if (!reader->ReadLinkRouteData(&d1, osmmap::RecordId(r1->tile, r1->offset), nullptr) ||
        !reader->ReadLinkRouteData(&d2, osmmap::RecordId(r2->tile, r2->offset), nullptr))
      return false;
    const osmmap::EntryCost price = SearchCost();
    CRoutingEngine* e = engine;
    return osmmap::CheapestBy(
        *map, *reader, from, to,
        [&](const osmmap::Record* prev, const TLinkRoutingData* pd, const osmmap::Record& n,
            const TLinkRoutingData& nd, bool along) {
          if (!prev && &n != r1) return price(r1, &d1, n, nd, along);
          return price(prev, pd, n, nd, along);
        },
        units, {r1, r2},
        [&](const osmmap::Record& last, const TLinkRoutingData& d) {
          return &last == r2 ? 0.0 : double(e->GetTurnCost(d2, osmmap::RecordId(last.tile, last.offset), d.uiLayer, 1, 1));
        });
  }
  // The plain shortest drive over the records the map's reader decodes.
  bool Optimum(int64_t from, int64_t to, double* metres) {
    return osmmap::ShortestMetres(*map, *engine->GetMapReader(), from, to, metres);
  }

  const osmmap::OsmMap* map = nullptr;
  std::unique_ptr<CMapScene> scene;
  CRoutingEngine* engine = nullptr;
};

}  // namespace osm_routes
