// The road network of an OpenStreetMap extract as the map writers take it:
// the routable highway ways, split into links at junction nodes (nodes that
// two or more ways use, or that one way passes twice), with their tags and
// the positions in map units (degrees x 100000, half away from zero).
// Reads OSM XML (also gzip) and PBF through libosmium.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace osmroads {

// Degrees to map units: x 100000, rounded half away from zero.
int32_t ToMapUnits(double degrees);

struct Way {
  int64_t id = 0;
  std::vector<int64_t> nodes;
  std::string highway, name, ref, junction;
  std::map<std::string, std::string> names;  // language code ("ca", "fr", "es", "en") -> name:<code>
  int oneWay = 0;  // 0 both, 1 along the nodes, 2 against them
  bool tunnel = false;
  int maxspeed = 0;          // km/h along the nodes (maxspeed:forward, else maxspeed), 0 unknown
  int maxspeedBackward = 0;  // km/h against them (maxspeed:backward, else maxspeed), 0 unknown
  // Who may drive or walk the way, from access, vehicle, motor_vehicle,
  // motorcar, hgv and foot over the highway's defaults (see AccessOf):
  bool car = true;      // motorcar
  bool truck = true;    // hgv
  bool foot = true;     // pedestrians (not on motorways and their links)
  bool through = true;  // through traffic (false: destination, delivery, customers)
  bool toll = false;    // toll=yes
  // the lanes' turn markings along the nodes (turn:lanes:forward, else
  // turn:lanes) and against them (turn:lanes:backward): lanes from the left
  // split by '|', each lane's values by ';'; empty without
  std::string turnLanes, turnLanesBackward;
  // where the way leads, as its signposts show it: destination and
  // destination:ref (';'-separated lists), empty without
  std::string destination, destinationRef;
};

// The km/h of a maxspeed value: a number of km/h ("50", "50 km/h"), of
// miles an hour ("30 mph"), a zone ("<country>:urban" 50, ":rural" 90,
// ":trunk" 100, ":motorway" 120, ":living_street" 20, "walk" 5); 0 for
// anything else ("none", "signals", "variable").
int MaxspeedOf(const std::string& value);

// Whether a mode may use a way: the most specific of the given tag values
// that is set decides ("no", "private", "agricultural", "forestry",
// "emergency", "permit" close it; any other value opens it); none set gives
// the default. through is cleared for "destination", "delivery",
// "customers" on the deciding value.
bool AccessOf(std::initializer_list<const char*> generalToSpecific, bool byDefault, bool* through = nullptr);

struct Link {
  size_t way = 0;                                   // index in Network::ways
  std::vector<int64_t> nodes;                       // node ids, first and last are junctions or way ends
  std::vector<std::pair<int32_t, int32_t>> points;  // map units (x east, y north)
};

struct Restriction {
  int64_t id = 0, from = 0, via = 0, to = 0;  // relation, from-way, via-node, to-way
  int64_t viaWay = 0;                         // the via-way instead of a via-node (0: none)
  std::string kind;                           // "no_left_turn", "only_straight_on", ...
  // the vehicles it binds: restriction=* binds both, restriction:motorcar
  // cars, restriction:hgv lorries (restriction:motor_vehicle and :vehicle
  // both); except=* (motorcar, hgv, motor_vehicle; ';'-separated) frees them
  bool car = true, truck = true;
};

// An area or a line feature of the extract, as the map's area sections take
// it: types 0-9 are polygons (the outer ring, its closing point not
// repeated; holes are not kept), 10-14 lines. Water 9, wood 2, residential
// 3, industrial and commercial 4, parks and grass 6; rivers and streams 10,
// railways 11.
struct Feature {
  int64_t id = 0;             // the way, or the relation of a multipolygon
  bool fromRelation = false;
  uint8_t type = 0;
  std::vector<std::pair<int32_t, int32_t>> points;  // map units
  std::string name;  // polygons: the area's name tag (empty: none)
};

// The area type of a feature's tags (0-14), or -1 when the map shows none;
// polygon tells whether the tags were met on an area or on an open way.
struct TagView {
  const char* landuse = nullptr;
  const char* natural = nullptr;
  const char* leisure = nullptr;
  const char* waterway = nullptr;
  const char* railway = nullptr;
};
int AreaTypeOf(const TagView& tags, bool polygon);

// A building of the extract: a closed way tagged building=* (any value but
// "no"), its ring without the closing point, and its height in metres from
// its height tag, else 3 m a storey of building:levels, else 0 (unknown).
struct Building {
  int64_t id = 0;
  std::vector<std::pair<int32_t, int32_t>> points;  // map units
  double height = 0;
};

// A named point of the extract: a settlement (place=city, town, village,
// hamlet, suburb, neighbourhood, locality) or a point of interest
// (amenity=*, shop=*, tourism=*) on a node.
struct Place {
  int64_t id = 0;
  std::string name;                     // name
  std::map<std::string, std::string> names;  // language code ("ca", "fr", "es") -> name:<code>
  std::string key, value;               // "place", "amenity", "shop" or "tourism" and its value
  int64_t population = 0;               // place nodes: population (0 unknown)
  std::pair<int32_t, int32_t> point;    // map units
};

// A house number of the extract: a node with addr:housenumber (its leading
// number) and addr:street.
struct Address {
  int64_t id = 0;
  std::string street;
  uint32_t number = 0;
  std::pair<int32_t, int32_t> point;  // map units
};

// An administrative area of the extract (boundary=administrative with a
// name and a numeric admin_level, ways or multipolygon relations assembled
// by libosmium): its outer rings, closing points not repeated, holes not
// kept.
struct AdminArea {
  int64_t id = 0;  // the way, or the relation
  std::string name;
  int adminLevel = 0;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> rings;  // map units
};

struct Network {
  std::vector<Way> ways;
  std::vector<Link> links;
  std::map<int64_t, std::pair<double, double>> lonLat;  // of the nodes the ways use
  std::map<int64_t, int> use;                           // how often the ways use a node
  std::vector<Restriction> restrictions;                // with a via node between routable ways
  std::vector<Feature> features;                        // only after ReadFeatures
  std::vector<Building> buildings;                      // only after ReadBuildings
  std::vector<Place> places;                            // only after ReadPlaces
  std::vector<Address> addresses;                       // only after ReadPlaces
  std::vector<AdminArea> admins;                        // only after ReadAdminAreas

  // Where links end: a node two ways use, one way uses twice, or a way's end.
  bool IsJunction(int64_t node) const;
};

// The highway values that carry traffic (motorway ... service, living_street
// and their _link forms), not paths, footways or construction.
bool IsRoutable(const std::string& highway);

// Reads the extract at path; throws std::runtime_error when it cannot be read.
Network Read(const std::string& path);

// The areas (closed ways and multipolygon relations, assembled by libosmium)
// and line features of the extract at path, in the order the reader meets
// them; throws std::runtime_error when it cannot be read.
std::vector<Feature> ReadFeatures(const std::string& path);

// The named settlements and points of interest of the extract at path (nodes
// only), in file order; throws std::runtime_error when it cannot be read.
// addresses (when not null) receives the house numbers on nodes.
std::vector<Place> ReadPlaces(const std::string& path, std::vector<Address>* addresses = nullptr);

// The administrative areas of the extract at path, in the order the reader
// meets them; throws std::runtime_error when it cannot be read.
std::vector<AdminArea> ReadAdminAreas(const std::string& path);

// The buildings of the extract at path (closed ways only; multipolygon
// buildings are left out), in file order; throws std::runtime_error when it
// cannot be read.
std::vector<Building> ReadBuildings(const std::string& path);

}  // namespace osmroads
