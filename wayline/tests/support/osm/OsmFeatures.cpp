/*
 * Turns an OpenStreetMap file into lists of land and water polygons, river and railway lines,
 * administrative areas and buildings, with coordinates in map units. Features and administrative
 * areas go through AssembleAreas, which reads the file twice: relations first, then everything,
 * handing ways and assembled areas to one handler. Buildings come from closed ways alone, so one
 * pass does. Handlers append to a vector owned by the calling Read function, and a libosmium
 * exception leaves as a std::runtime_error naming the path.
 */
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include "OsmRoads.h"

namespace osmroads {

namespace {

bool Is(const char* v, std::initializer_list<const char*> values) {
  if (!v) return false;
  for (const char* x : values)
    if (std::strcmp(v, x) == 0) return true;
  return false;
}

// A key that is absent gives a null pointer, which Is() takes as no match.
TagView ViewOf(const osmium::TagList& t) {
  TagView v;
  v.landuse = t["landuse"];
  v.natural = t["natural"];
  v.leisure = t["leisure"];
  v.waterway = t["waterway"];
  v.railway = t["railway"];
  return v;
}

std::pair<int32_t, int32_t> Units(const osmium::Location& l) { return {ToMapUnits(l.lon()), ToMapUnits(l.lat())}; }

// A closed way can reach both callbacks, so the type number decides which one keeps it: 10 and
// above in way(), 0 to 9 in area(). A closed natural=water way gets -1 in way() and 9 in area(),
// and is stored once.
struct FeatureHandler : public osmium::handler::Handler {
  std::vector<Feature>& out;
  explicit FeatureHandler(std::vector<Feature>& o) : out(o) {}

  // open ways: rivers and railways (closed ways come back as areas)
  void way(const osmium::Way& w) {
    const int type = AreaTypeOf(ViewOf(w.tags()), false);
    if (type < 10 || w.nodes().size() < 2) return;
    Feature f;
    f.id = w.id();
    f.type = uint8_t(type);
    for (const auto& n : w.nodes()) {
      // Leaving here drops the whole way, since f is stored only after the loop.
      if (!n.location().valid()) return;  // a node outside the extract
      f.points.push_back(Units(n.location()));
    }
    out.push_back(f);
  }
  void area(const osmium::Area& a) {
    const int type = AreaTypeOf(ViewOf(a.tags()), true);
    if (type < 0 || type >= 10) return;
    // Each outer ring becomes a feature of its own with the same id; inner rings are not read, so
    // a hole counts as covered.
    for (const auto& ring : a.outer_rings()) {
      Feature f;
      f.id = a.orig_id();
      // Way and relation ids are numbered separately and may coincide; this flag tells them apart.
      f.fromRelation = !a.from_way();
      f.type = uint8_t(type);
      if (const char* name = a.tags()["name"]) f.name = name;
      for (const auto& n : ring) f.points.push_back(Units(n.location()));
      // Consumers expect rings without the repeated closing point: A B C A is stored as A B C, the
      // smallest ring kept.
      if (f.points.size() > 1 && f.points.front() == f.points.back()) f.points.pop_back();
      if (f.points.size() >= 3) out.push_back(f);
    }
  }
};

struct AdminHandler : public osmium::handler::Handler {
  std::vector<AdminArea>& out;
  explicit AdminHandler(std::vector<AdminArea>& o) : out(o) {}
  void area(const osmium::Area& a) {
    const char *boundary = a.tags()["boundary"], *name = a.tags()["name"], *level = a.tags()["admin_level"];
    if (!Is(boundary, {"administrative"}) || !name || !*name || !level) return;
    char* end = nullptr;
    const long l = std::strtol(level, &end, 10);
    // The whole value must be a number from 1 to 12: "8" passes, "8;9" and an empty value do not.
    if (end == level || *end || l < 1 || l > 12) return;
    AdminArea admin;
    admin.id = a.orig_id();
    admin.name = name;
    admin.adminLevel = int(l);
    // Unlike features, all outer rings stay together in one area, so an exclave belongs to the
    // same record.
    for (const auto& ring : a.outer_rings()) {
      std::vector<std::pair<int32_t, int32_t>> points;
      for (const auto& n : ring) points.push_back(Units(n.location()));
      if (points.size() > 1 && points.front() == points.back()) points.pop_back();
      if (points.size() >= 3) admin.rings.push_back(points);
    }
    if (!admin.rings.empty()) out.push_back(admin);
  }
};

struct BuildingHandler : public osmium::handler::Handler {
  std::vector<Building>& out;
  explicit BuildingHandler(std::vector<Building>& o) : out(o) {}
  void way(const osmium::Way& w) {
    const char* kind = w.tags()["building"];
    // A closed way repeats its first node, so four nodes are the least that enclose a triangle.
    if (!kind || std::strcmp(kind, "no") == 0 || !w.is_closed() || w.nodes().size() < 4) return;
    Building b;
    b.id = w.id();
    for (const auto& n : w.nodes()) {
      if (!n.location().valid()) return;  // a node outside the extract
      b.points.push_back(Units(n.location()));
    }
    b.points.pop_back();  // the closing point
    // atof reads the leading number, so "12 m" gives 12, and text without one gives 0, which falls
    // through to the levels: 4 levels make 12.0. A height of 0 in the result means unknown.
    if (const char* h = w.tags()["height"]) b.height = std::atof(h);
    if (b.height <= 0)
      if (const char* l = w.tags()["building:levels"]) b.height = 3.0 * std::atof(l);
    if (b.height < 0) b.height = 0;
    out.push_back(b);
  }
};

// Runs handler over the extract at path and over the areas libosmium
// assembles from its closed ways and multipolygon relations that filter
// accepts; throws std::runtime_error (naming what) when it cannot be read.
template <class Handler>
void AssembleAreas(const std::string& path, const osmium::TagsFilter& filter, Handler& handler, const char* what) {
  try {
    osmium::io::File file{path};
    osmium::area::Assembler::config_type config;
    osmium::area::MultipolygonManager<osmium::area::Assembler> manager{config, filter};
    osmium::relations::read_relations(file, manager);
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations{index};
    // Ways cut by the extract's edge refer to absent nodes; without this the pass would throw,
    // with it their locations stay invalid and the handlers test for that.
    locations.ignore_errors();
    osmium::io::Reader reader{file};
    // Order matters: locations fills in a way's node positions before handler sees that way.
    // Finished areas come back through the callback into the same handler.
    osmium::apply(reader, locations, handler,
                  manager.handler([&handler](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, handler); }));
    // Closing explicitly lets a late read error be thrown, which the destructor would swallow.
    reader.close();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot read the ") + what + " of " + path + ": " + e.what());
  }
}

}  // namespace

std::vector<Building> ReadBuildings(const std::string& path) {
  std::vector<Building> out;
  try {
    osmium::io::File file{path};
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations{index};
    locations.ignore_errors();
    BuildingHandler handler(out);
    osmium::io::Reader reader{file, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
    osmium::apply(reader, locations, handler);
    reader.close();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot read the buildings of ") + path + ": " + e.what());
  }
  return out;
}

// The first match wins, so the order ranks the tags: an area with both natural=water and
// landuse=forest is 9, not 2. -1 means the object is not kept.
int AreaTypeOf(const TagView& t, bool polygon) {
  if (!polygon) {
    if (Is(t.waterway, {"river", "stream", "canal"})) return 10;
    if (Is(t.railway, {"rail", "light_rail", "narrow_gauge", "tram"})) return 11;
    return -1;
  }
  if (Is(t.natural, {"water"}) || Is(t.landuse, {"reservoir", "basin"}) || Is(t.waterway, {"riverbank"})) return 9;
  if (Is(t.natural, {"wood"}) || Is(t.landuse, {"forest"})) return 2;
  if (Is(t.landuse, {"residential"})) return 3;
  if (Is(t.landuse, {"industrial", "commercial", "retail"})) return 4;
  if (Is(t.leisure, {"park", "garden"}) || Is(t.landuse, {"grass", "meadow", "recreation_ground", "village_green"}))
    return 6;
  return -1;
}

std::vector<Feature> ReadFeatures(const std::string& path) {
  std::vector<Feature> out;
  osmium::TagsFilter filter{false};
  // These rules match keys alone, so other values are assembled too and then dropped by
  // AreaTypeOf. railway is not needed here, as it counts only for lines.
  for (const char* key : {"landuse", "natural", "leisure", "waterway"}) filter.add_rule(true, osmium::TagMatcher{key});
  FeatureHandler handler(out);
  AssembleAreas(path, filter, handler, "features");
  return out;
}

std::vector<AdminArea> ReadAdminAreas(const std::string& path) {
  std::vector<AdminArea> out;
  osmium::TagsFilter filter{false};
  filter.add_rule(true, osmium::TagMatcher{"boundary", "administrative"});
  AdminHandler handler(out);
  AssembleAreas(path, filter, handler, "administrative areas");
  return out;
}

}  // namespace osmroads
