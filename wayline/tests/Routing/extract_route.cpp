// Routes over the map of an OpenStreetMap extract of one's own: the extract
// is written into a map by the tree's map writer (the one the tests write
// the Andorra and Monaco maps with), opened through the map database, and the
// engine's search (shortest type) runs between the junctions nearest the two
// places given. Prints the junctions, the route's length and the names of
// the ways it drives, in order.
//
//   wayline_extract_route EXTRACT FROM_LON FROM_LAT TO_LON TO_LAT
//
// EXTRACT is a .osm.pbf, .osm.gz or .osm file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"
#include "osm_routes.h"

namespace {

// The junction node of the map nearest (lon, lat), 0 when the map has none.
int64_t NearestJunction(const osm_routes::ExtractMap& m, double lon, double lat, double* metres) {
  int64_t best = 0;
  *metres = 1e300;
  const double kx = std::cos(lat * M_PI / 180) * 111320, ky = 110540;
  for (const osmmap::Record& r : m.map->records)
    for (int64_t node : {r.nodeA, r.nodeB}) {
      auto at = m.net.lonLat.find(node);
      if (!node || at == m.net.lonLat.end()) continue;
      const double d = std::hypot((at->second.first - lon) * kx, (at->second.second - lat) * ky);
      if (d < *metres) {
        *metres = d;
        best = node;
      }
    }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s EXTRACT FROM_LON FROM_LAT TO_LON TO_LAT\n", argv[0]);
    return 2;
  }
  const double lon1 = std::atof(argv[2]), lat1 = std::atof(argv[3]), lon2 = std::atof(argv[4]),
               lat2 = std::atof(argv[5]);
  tq7Platform::Init(0);
  tq7PRegistries::Init();
  int status = 1;
  {
    const osm_routes::ExtractMap m(osmroads::Read(argv[1]));
    std::printf("map of %s: %zu street records\n", argv[1], m.map->records.size());
    osm_routes::Router router;
    double off1 = 0, off2 = 0;
    const int64_t from = NearestJunction(m, lon1, lat1, &off1), to = NearestJunction(m, lon2, lat2, &off2);
    if (!router.Open(m)) {
      std::fprintf(stderr, "the map written from %s does not open\n", argv[1]);
    } else if (!from || !to) {
      std::fprintf(stderr, "the map has no junction\n");
    } else {
      std::printf("from junction %lld, %.0f m from the start given\n", static_cast<long long>(from), off1);
      std::printf("to junction %lld, %.0f m from the destination given\n", static_cast<long long>(to), off2);
      const osm_routes::Searched s = router.Search(from, to);
      if (s.oneRecord) {
        std::printf("both junctions end the same street record: nothing to search\n");
        status = 0;
      } else if (!s.found || s.broken) {
        std::printf("no route found\n");
      } else {
        std::printf("route: %.0f m over %zu street records\n", s.metres, s.records.size());
        std::string last = "\x01";
        for (const osmmap::Record* r : s.records) {
          const std::string& way = m.net.ways[m.net.links[r->link].way].name;
          const std::string name = way.empty() ? "(unnamed)" : way;
          if (name != last) std::printf("  %s\n", name.c_str());
          last = name;
        }
        status = 0;
      }
    }
    router.Close();
  }
  tq7PRegistries::Shutdown();
  tq7Platform::Shutdown(0);
  return status;
}
