/*
 * Turns an OpenStreetMap extract into a road network and, in a separate pass over the file, into
 * named places and house numbers. Read streams the extract through Handler, which gathers node
 * positions, then keeps routable ways and turn restrictions in the Network it refers to. Nodes
 * must come before the ways that use them, because a way with an unseen node is dropped. Filtering
 * restrictions and cutting ways into links wait until the stream has ended, since both need the
 * full set of kept ways.
 */
#include "OsmRoads.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

namespace osmroads {

int32_t ToMapUnits(double degrees) {
  const double v = degrees * 100000.0;
  // The cast truncates towards zero, so the half is added with the sign of v: 1.523456 gives
  // 152345.6, then 152346, and -1.523456 gives -152346.
  return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}

bool IsRoutable(const std::string& h) {
  static const std::set<std::string> kinds = {
      "motorway",     "trunk",          "primary",       "secondary",   "tertiary",       "unclassified",
      "residential",  "service",        "living_street", "motorway_link", "trunk_link",   "primary_link",
      "secondary_link", "tertiary_link", "road"};
  return kinds.count(h) != 0;
}

int MaxspeedOf(const std::string& v) {
  if (v.empty()) return 0;
  if (v == "walk") return 5;
  const size_t colon = v.find(':');
  // Only the first colon counts, so "DE:zone:30" is looked up as "zone:30" and gives 30. A zone
  // that is not in the table gives 0.
  if (colon == 2) {  // a country code
    static const std::map<std::string, int> zones = {
        {"urban", 50}, {"rural", 90}, {"trunk", 100}, {"motorway", 120}, {"living_street", 20}, {"zone30", 30},
        {"zone:30", 30}};
    auto it = zones.find(v.substr(colon + 1));
    return it == zones.end() ? 0 : it->second;
  }
  if (v[0] < '0' || v[0] > '9') return 0;
  char* end = nullptr;
  // strtod stops at the first character that is not part of the number, which leaves the unit in
  // end. "30 mph" gives 30 and " mph", and after the blanks are stripped 48.28 rounds to 48. A
  // list such as "50;70" leaves ";70", which matches no unit and gives 0.
  const double n = std::strtod(v.c_str(), &end);
  std::string unit(end);
  unit.erase(0, unit.find_first_not_of(' '));
  if (unit == "mph") return int(n * 1.609344 + 0.5);
  if (unit.empty() || unit == "km/h" || unit == "kmh" || unit == "kph") return int(n + 0.5);
  return 0;
}

bool AccessOf(std::initializer_list<const char*> tags, bool byDefault, bool* through) {
  static const std::set<std::string> closed = {"no", "private", "agricultural", "forestry", "emergency", "permit",
                                               "agricultural;forestry", "use_sidepath"};
  static const std::set<std::string> local = {"destination", "delivery", "customers"};
  const char* decides = nullptr;
  // Later entries overwrite earlier ones, so callers must order the tags from general to specific.
  // With access=no and motor_vehicle=destination the second decides: the way is open, but through
  // is cleared.
  for (const char* t : tags)
    if (t && *t) decides = t;
  if (!decides) return byDefault;
  // The flag is only cleared here, never set, so the caller must start it at true.
  if (through && local.count(decides)) *through = false;
  return closed.count(decides) == 0;
}

bool Network::IsJunction(int64_t node) const {
  auto it = use.find(node);
  // The count is weighted by Read, where a way's end adds 2, so one end alone reaches the
  // threshold.
  return it != use.end() && it->second >= 2;
}

namespace {

struct Handler : public osmium::handler::Handler {
  Network& net;
  // Holds every node with a valid position, because which ones the ways need is not known until
  // the ways arrive.
  std::unordered_map<int64_t, std::pair<double, double>> all;
  explicit Handler(Network& n) : net(n) {}

  void node(const osmium::Node& n) {
    if (n.location().valid()) all[n.id()] = {n.location().lon(), n.location().lat()};
  }
  void way(const osmium::Way& w) {
    const char* h = w.tags()["highway"];
    if (!h || !IsRoutable(h) || w.nodes().size() < 2) return;
    Way way;
    way.id = w.id();
    way.highway = h;
    if (const char* v = w.tags()["name"]) way.name = v;
    for (const char* lang : {"ca", "fr", "es", "en"})
      if (const char* v = w.tags()[(std::string("name:") + lang).c_str()]) way.names[lang] = v;
    if (const char* v = w.tags()["ref"]) way.ref = v;
    if (const char* v = w.tags()["junction"]) way.junction = v;
    if (const char* v = w.tags()["tunnel"]) way.tunnel = std::string(v) != "no";
    const osmium::TagList& t = w.tags();
    const int both = MaxspeedOf(t.get_value_by_key("maxspeed", ""));
    way.maxspeed = MaxspeedOf(t.get_value_by_key("maxspeed:forward", ""));
    way.maxspeedBackward = MaxspeedOf(t.get_value_by_key("maxspeed:backward", ""));
    // The fallback also applies when the direction's own value parses to 0, as "none" does.
    if (!way.maxspeed) way.maxspeed = both;
    if (!way.maxspeedBackward) way.maxspeedBackward = both;
    const bool motorway = way.highway == "motorway" || way.highway == "motorway_link";
    const char* access = t["access"];
    const char* vehicle = t["vehicle"];
    const char* motor = t["motor_vehicle"];
    // Only the car call passes through, so a destination value on hgv alone leaves the flag as it
    // is.
    way.car = AccessOf({access, vehicle, motor, t["motorcar"]}, true, &way.through);
    way.truck = AccessOf({access, vehicle, motor, t["hgv"]}, true);
    // vehicle and motor_vehicle don't affect walkers. An explicit foot=yes opens even a motorway.
    way.foot = AccessOf({access, t["foot"]}, !motorway);
    if (const char* v = t["toll"]) way.toll = std::string(v) == "yes";
    way.turnLanes = t.get_value_by_key("turn:lanes:forward", t.get_value_by_key("turn:lanes", ""));
    way.turnLanesBackward = t.get_value_by_key("turn:lanes:backward", "");
    way.destination = t.get_value_by_key("destination", "");
    way.destinationRef = t.get_value_by_key("destination:ref", "");
    const char* oneway = w.tags()["oneway"];
    const std::string o = oneway ? oneway : "";
    // Roundabouts and motorways are one-way only when the oneway tag is absent or empty; an
    // explicit "no" keeps both directions.
    if (o == "yes" || o == "true" || o == "1" || (o.empty() && (way.junction == "roundabout" || way.highway == "motorway")))
      way.oneWay = 1;
    else if (o == "-1" || o == "reverse")
      way.oneWay = 2;
    for (const auto& r : w.nodes()) {
      if (all.find(r.ref()) == all.end()) return;  // a node outside the extract: the way is left out
      way.nodes.push_back(r.ref());
    }
    net.ways.push_back(way);
  }
  void relation(const osmium::Relation& r) {
    const char* type = r.tags()["type"];
    if (!type || std::string(type) != "restriction") return;
    Restriction x;
    x.id = r.id();
    // The first key present wins, so a vehicle-specific key is read only when there is no general
    // restriction tag.
    if (const char* k = r.tags()["restriction"]) {
      x.kind = k;
    } else if (const char* k = r.tags()["restriction:motorcar"]) {
      x.kind = k, x.truck = false;
    } else if (const char* k = r.tags()["restriction:hgv"]) {
      x.kind = k, x.car = false;
    } else if (const char* k = r.tags()["restriction:motor_vehicle"]) {
      x.kind = k;
    } else if (const char* k = r.tags()["restriction:vehicle"]) {
      x.kind = k;
    } else {
      return;
    }
    if (const char* e = r.tags()["except"]) {
      // The added semicolons make each search match a whole entry: "psv; motorcar" becomes
      // ";psv;motorcar;" and frees cars, while "hgv" cannot match inside a longer word.
      std::string list = std::string(";") + e + ";";
      list.erase(std::remove(list.begin(), list.end(), ' '), list.end());
      if (list.find(";motorcar;") != std::string::npos) x.car = false;
      if (list.find(";hgv;") != std::string::npos) x.truck = false;
      if (list.find(";motor_vehicle;") != std::string::npos || list.find(";vehicle;") != std::string::npos)
        x.car = x.truck = false;
    }
    for (const auto& m : r.members()) {
      const std::string role = m.role();
      if (role == "from" && m.type() == osmium::item_type::way) x.from = m.ref();
      if (role == "to" && m.type() == osmium::item_type::way) x.to = m.ref();
      if (role == "via" && m.type() == osmium::item_type::node) x.via = m.ref();
      if (role == "via" && m.type() == osmium::item_type::way) x.viaWay = m.ref();
    }
    // An id of 0 means the member was absent. Exactly one of via node and via way must be set.
    if (x.from && x.to && (x.via != 0) != (x.viaWay != 0)) net.restrictions.push_back(x);
  }
};

struct PlaceHandler : public osmium::handler::Handler {
  std::vector<Place> places;
  std::vector<Address> addresses;
  void node(const osmium::Node& n) {
    const char* number = n.tags()["addr:housenumber"];
    const char* street = n.tags()["addr:street"];
    // The number must start with a digit from 1 to 9, so "12B" is stored as 12 and "B12" is
    // skipped. The code then goes on, so one node can yield both an address and a place.
    if (number && street && *street && number[0] >= '1' && number[0] <= '9' && n.location().valid()) {
      Address a;
      a.id = n.id();
      a.street = street;
      a.number = uint32_t(std::strtoul(number, nullptr, 10));
      a.point = {ToMapUnits(n.location().lon()), ToMapUnits(n.location().lat())};
      if (a.number > 0 && a.number < 100000) addresses.push_back(a);
    }
    const char* name = n.tags()["name"];
    if (!name || !*name || !n.location().valid()) return;
    static const std::set<std::string> settlements = {"city",   "town",          "village", "hamlet",
                                                      "suburb", "neighbourhood", "locality"};
    Place p;
    // The first usable key wins. A place value outside the settlements is passed over, so
    // place=square with amenity=cafe is stored as an amenity.
    for (const char* key : {"place", "amenity", "shop", "tourism"}) {
      const char* v = n.tags()[key];
      if (!v || (std::string(key) == "place" && !settlements.count(v))) continue;
      p.key = key;
      p.value = v;
      break;
    }
    if (p.key.empty()) return;
    p.id = n.id();
    p.name = name;
    for (const char* lang : {"ca", "fr", "es", "en"})
      if (const char* v = n.tags()[(std::string("name:") + lang).c_str()]) p.names[lang] = v;
    if (const char* v = n.tags()["population"]) p.population = std::atoll(v);
    p.point = {ToMapUnits(n.location().lon()), ToMapUnits(n.location().lat())};
    places.push_back(p);
  }
};

}  // namespace

std::vector<Place> ReadPlaces(const std::string& path, std::vector<Address>* addresses) {
  PlaceHandler h;
  try {
    osmium::io::Reader reader{path, osmium::osm_entity_bits::node};
    osmium::apply(reader, h);
    // Closing inside the try lets an error raised at the end of reading reach the caller as the
    // runtime_error below.
    reader.close();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot read ") + path + ": " + e.what());
  }
  // Replaces the caller's list rather than appending, and only after a successful read.
  if (addresses) *addresses = h.addresses;
  return h.places;
}

Network Read(const std::string& path) {
  Network net;
  Handler h(net);
  try {
    osmium::io::Reader reader{path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way |
                                        osmium::osm_entity_bits::relation};
    osmium::apply(reader, h);
    reader.close();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("cannot read ") + path + ": " + e.what());
  }
  // Restrictions only between ways that were kept.
  std::map<int64_t, size_t> wayIndex;
  // Ways can be dropped while streaming, so restrictions are checked against the survivors here.
  for (size_t i = 0; i < net.ways.size(); ++i) wayIndex[net.ways[i].id] = i;
  std::vector<Restriction> kept;
  for (const Restriction& r : net.restrictions)
    if (wayIndex.count(r.from) && wayIndex.count(r.to) && (!r.viaWay || wayIndex.count(r.viaWay))) kept.push_back(r);
  net.restrictions = kept;
  // Junctions: nodes that the ways use twice or more (a way's ends count too,
  // so that a way ending on another way's middle splits it there).
  for (const Way& w : net.ways)
    for (size_t k = 0; k < w.nodes.size(); ++k) {
      // Way 1-2-3 and way 2-4 give node 2 a count of 1 + 2 = 3, a junction. An inner node of a
      // single way stays at 1 unless the way passes it again.
      net.use[w.nodes[k]] += (k == 0 || k + 1 == w.nodes.size()) ? 2 : 1;
      net.lonLat[w.nodes[k]] = h.all[w.nodes[k]];
    }
  // Runs after all ways are counted, since a later way can turn an earlier way's inner node into a
  // junction.
  for (size_t i = 0; i < net.ways.size(); ++i) {
    const Way& w = net.ways[i];
    Link l;
    l.way = i;
    for (size_t k = 0; k < w.nodes.size(); ++k) {
      const auto& ll = net.lonLat[w.nodes[k]];
      l.nodes.push_back(w.nodes[k]);
      l.points.push_back({ToMapUnits(ll.first), ToMapUnits(ll.second)});
      const bool last = k + 1 == w.nodes.size();
      // k > 0 keeps the starting node from closing a link of one point.
      if (k > 0 && (last || net.IsJunction(w.nodes[k]))) {
        net.links.push_back(l);
        // The junction node ends one link and begins the next, so neighbouring links share it:
        // 1-2-3 with a junction at 2 becomes 1-2 and 2-3. After the last node the leftover single
        // point is discarded with l.
        l.nodes.assign(1, w.nodes[k]);
        l.points.assign(1, net.links.back().points.back());
      }
    }
  }
  return net;
}

}  // namespace osmroads
