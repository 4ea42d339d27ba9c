#include "OsmMap.h"

#include <array>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/LanguageCode.h"
#include "Platform/StrOps.h"

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <cctype>
#include <set>
#include <stdexcept>

namespace osmmap {

using mapwriter::Bytes;
typedef std::pair<int32_t, int32_t> Pt;

uint8_t RoadClassOf(const std::string& h) {
  static const std::map<std::string, uint8_t> classes = {
      {"motorway", 0},     {"motorway_link", 0}, {"trunk", 1},         {"trunk_link", 1},    {"primary", 2},
      {"primary_link", 2}, {"secondary", 3},     {"secondary_link", 3}, {"tertiary", 4},     {"tertiary_link", 4},
      {"unclassified", 5}, {"road", 5},          {"residential", 6},   {"living_street", 7}, {"service", 8}};
  auto it = classes.find(h);
  if (it == classes.end()) throw std::runtime_error("not a routable highway: " + h);
  return it->second;
}

uint8_t DefaultSpeed(uint8_t roadClass) {
  static const uint8_t speeds[] = {120, 90, 80, 70, 60, 50, 40, 20, 20, 10, 10};
  return roadClass < sizeof speeds ? speeds[roadClass] : 10;
}

uint16_t AttributesOf(const osmroads::Way& w) {
  const uint8_t cls = RoadClassOf(w.highway);
  const uint8_t speed = SpeedOf(w.maxspeed, cls), back = SpeedOf(w.maxspeedBackward, cls);
  return uint16_t((w.oneWay & 3) | (w.foot ? kAttrFoot : 0) | (w.car ? kAttrCar : 0) | (w.truck ? kAttrTruck : 0) |
                  (w.through ? kAttrThrough : 0) | (w.tunnel ? kAttrTunnel : 0) | (cls == 0 ? kAttrMotorway : 0) |
                  (w.toll ? kAttrToll : 0) | std::min<int>(cls, 4) << 12 | (speed != back ? kAttrBackwardSpeed : 0));
}

int PlaceNodeType(const std::string& place) {
  static const std::map<std::string, int> types = {{"city", 0}, {"town", 2},          {"village", 4},
                                                  {"suburb", 5}, {"hamlet", 6}, {"neighbourhood", 7},
                                                  {"locality", 7}};
  auto it = types.find(place);
  return it == types.end() ? -1 : it->second;
}

size_t MarkMajorRoads(osmroads::Network& net) {
  static const char* const kValues[] = {"left|through", "through|through;right", "left;through|right",
                                        "reverse;left|through|slight_right", "none|merge_to_left"};
  size_t next = 0, ways = 0, marked = 0;
  for (osmroads::Way& way : net.ways) {
    if (way.highway != "primary" && way.highway != "secondary" && way.highway != "tertiary") continue;
    ++ways;
    if (way.oneWay != 2) way.turnLanes = kValues[next++ % 5];
    if (way.oneWay != 1 && ways % 3 == 0) way.turnLanesBackward = kValues[next++ % 5];
    marked += !way.turnLanes.empty() || !way.turnLanesBackward.empty();
  }
  return marked;
}

uint16_t LaneArrowsOf(const std::string& lane) {
  static const std::map<std::string, int> arrows = {
      {"through", 0},     {"slight_right", 1}, {"right", 2},          {"sharp_right", 3},
      {"slight_left", 5}, {"left", 6},         {"sharp_left", 7},     {"reverse", 8},
      {"merge_to_left", 9}, {"merge_to_right", 10}};
  uint16_t bits = 0;
  size_t from = 0;
  while (from <= lane.size()) {
    size_t end = lane.find(';', from);
    if (end == std::string::npos) end = lane.size();
    auto it = arrows.find(lane.substr(from, end - from));
    if (it != arrows.end()) bits = uint16_t(bits | 1u << it->second);
    from = end + 1;
  }
  return bits ? bits : 1;
}

int PoiCategoryOf(const std::string& key, const std::string& value) {
  static const std::map<std::pair<std::string, std::string>, int> categories = {
      {{"amenity", "fuel"}, kPoiFuel},         {{"amenity", "parking"}, kPoiParking},
      {{"amenity", "restaurant"}, kPoiFood},   {{"amenity", "fast_food"}, kPoiFood},
      {{"amenity", "cafe"}, kPoiFood},         {{"amenity", "bar"}, kPoiFood},
      {{"amenity", "pub"}, kPoiFood},          {{"amenity", "hospital"}, kPoiHealth},
      {{"amenity", "pharmacy"}, kPoiHealth},   {{"amenity", "clinic"}, kPoiHealth},
      {{"amenity", "bank"}, kPoiMoney},        {{"amenity", "atm"}, kPoiMoney},
      {{"amenity", "police"}, kPoiPublic},     {{"amenity", "townhall"}, kPoiPublic},
      {{"amenity", "post_office"}, kPoiPublic}, {{"tourism", "hotel"}, kPoiLodging},
      {{"tourism", "hostel"}, kPoiLodging},    {{"tourism", "guest_house"}, kPoiLodging},
      {{"tourism", "apartment"}, kPoiLodging}, {{"tourism", "camp_site"}, kPoiLodging},
      {{"tourism", "museum"}, kPoiSight},      {{"tourism", "attraction"}, kPoiSight},
      {{"tourism", "viewpoint"}, kPoiSight},   {{"tourism", "information"}, kPoiSight}};
  if (key != "amenity" && key != "shop" && key != "tourism") return -1;
  auto it = categories.find({key, value});
  if (it != categories.end()) return it->second;
  return key == "shop" ? kPoiShop : kPoiOther;
}

uint8_t SpeedOf(int maxspeed, uint8_t roadClass) {
  return uint8_t(std::min(maxspeed > 0 ? maxspeed : int(DefaultSpeed(roadClass)), 255));
}

// UTF-8 to UTF-16 (surrogate pairs above the basic plane; bad bytes dropped).
std::u16string Utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0;
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      ++i;
      continue;
    }
    cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = cp << 6 | (uint8_t(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
  }
  return out;
}

namespace {

// The extract's name languages the maps carry as variants (name:<tag>), with
// their language numbers (the order of the map's language list, from 1).
const struct {
  const char* tag;
  int language;
} kNameVariants[] = {{"ca", 2}, {"fr", 3}, {"es", 4}};


struct Box {
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  void Add(const Box& b) {
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
  }
};
Box BoxOf(const std::vector<Pt>& points) {
  Box b;
  for (auto& p : points) b.Add(Box{p.first, p.second, p.first, p.second});
  return b;
}

uint32_t Metres(const std::vector<Pt>& p) {
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  double d = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    double s = 0;
    g.Inverse(p[i - 1].second / 1e5, p[i - 1].first / 1e5, p[i].second / 1e5, p[i].first / 1e5, s);
    d += s;
  }
  return uint32_t(std::lround(d));
}

// A polygon (closing point not repeated) clipped to a rectangle, one edge at
// a time; cut points are rounded to whole map units. Concave polygons keep
// one ring, joined along the rectangle's border. Fewer than 3 points: empty.
std::vector<Pt> ClipPolygon(std::vector<Pt> ring, int32_t west, int32_t south, int32_t east, int32_t north) {
  auto cut = [](const Pt& a, const Pt& b, double t) {
    return Pt{int32_t(std::lround(a.first + (b.first - a.first) * t)),
              int32_t(std::lround(a.second + (b.second - a.second) * t))};
  };
  // edge k keeps points with value(p) >= 0
  auto pass = [&](const std::vector<Pt>& in, const std::function<double(const Pt&)>& value) {
    std::vector<Pt> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const Pt& a = in[i];
      const Pt& b = in[(i + 1) % in.size()];
      const double va = value(a), vb = value(b);
      if (va >= 0) out.push_back(a);
      if ((va >= 0) != (vb >= 0)) out.push_back(cut(a, b, va / (va - vb)));
    }
    // neighbours made equal by rounding are one point
    std::vector<Pt> unique;
    for (const Pt& p : out)
      if (unique.empty() || unique.back() != p) unique.push_back(p);
    while (unique.size() > 1 && unique.front() == unique.back()) unique.pop_back();
    return unique;
  };
  ring = pass(ring, [&](const Pt& p) { return double(p.first - west); });
  ring = pass(ring, [&](const Pt& p) { return double(east - p.first); });
  ring = pass(ring, [&](const Pt& p) { return double(p.second - south); });
  ring = pass(ring, [&](const Pt& p) { return double(north - p.second); });
  if (ring.size() < 3) ring.clear();
  return ring;
}


// The triangles of a simple ring (no closing point) by ear cutting, three
// indexes into the ring each: a vertex on a straight line (or a spike the
// clipping left along a tile edge) goes without a triangle; where no ear is
// left (a ring that touches itself) the next convex corner is cut anyway.
std::vector<uint16_t> Triangulate(const std::vector<Pt>& ring) {
  std::vector<uint16_t> out;
  const size_t n = ring.size();
  if (n < 3 || n > 0xFFFF) return out;
  auto cross = [&](size_t a, size_t b, size_t c) {
    return (int64_t(ring[b].first) - ring[a].first) * (int64_t(ring[c].second) - ring[a].second) -
           (int64_t(ring[b].second) - ring[a].second) * (int64_t(ring[c].first) - ring[a].first);
  };
  int64_t area = 0;
  for (size_t i = 0; i < n; ++i)
    area += int64_t(ring[i].first) * ring[(i + 1) % n].second - int64_t(ring[(i + 1) % n].first) * ring[i].second;
  const int64_t turn = area < 0 ? -1 : 1;  // the ring's own sense of turning
  std::vector<size_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = i;
  size_t at = 0, misses = 0;
  while (left.size() > 3) {
    const size_t m = left.size();
    at %= m;
    const size_t a = left[(at + m - 1) % m], b = left[at], c = left[(at + 1) % m];
    const int64_t z = cross(a, b, c) * turn;
    if (z == 0) {
      left.erase(left.begin() + long(at));
      misses = 0;
      continue;
    }
    bool ear = z > 0;
    for (size_t k = 0; ear && k < m; ++k) {
      const size_t q = left[k];
      if (ring[q] == ring[a] || ring[q] == ring[b] || ring[q] == ring[c]) continue;
      ear = !(cross(a, b, q) * turn >= 0 && cross(b, c, q) * turn >= 0 && cross(c, a, q) * turn >= 0);
    }
    if (ear || (z > 0 && misses >= m)) {
      out.insert(out.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
      left.erase(left.begin() + long(at));
      misses = 0;
      continue;
    }
    ++at;
    if (++misses > 2 * m) break;  // nothing convex left: a ring without area
  }
  if (left.size() == 3 && cross(left[0], left[1], left[2]) != 0)
    out.insert(out.end(), {uint16_t(left[0]), uint16_t(left[1]), uint16_t(left[2])});
  return out;
}


}  // namespace

std::u16string SignTextOf(const osmroads::Way& way) {
  std::vector<std::pair<uint16_t, std::string>> items;  // item type, payload
  auto add = [&](const std::string& list, uint16_t type, const char* prefix) {
    size_t from = 0;
    while (from < list.size()) {
      size_t end = list.find(';', from);
      if (end == std::string::npos) end = list.size();
      std::string item = list.substr(from, end - from);
      while (!item.empty() && item.front() == ' ') item.erase(item.begin());
      while (!item.empty() && item.back() == ' ') item.pop_back();
      if (!item.empty()) items.emplace_back(type, prefix + item);
      from = end + 1;
    }
  };
  add(way.destination, 1, "");        // place name
  add(way.destinationRef, 2, "0");    // route number, shield type 0
  std::u16string out;
  for (size_t i = 0; i < items.size() && i < 8; ++i) {
    if (i) out.push_back(u'\u0007');
    out.push_back(char16_t(items[i].first | 2u << 4 | i << 10));  // towards, row i, column 0
    out += Utf16(items[i].second);
  }
  return out;
}

int AdminLevelOf(int adminLevel) {
  if (adminLevel == 2) return 0;
  if (adminLevel >= 3 && adminLevel <= 10) return 1 + (adminLevel - 3) / 2;
  return -1;
}

OsmMap::OsmMap(const osmroads::Network& net, const Options& o) : options(o) {
  using namespace mapwriter;
  if (net.links.empty()) throw std::runtime_error("no roads in the extract");
  uint32_t maxUpperRecord = 0;  // the largest upper-level record (Options::upperLevels)
  uint32_t upperComponents = 0;  // the most records an upper-level link is made of
  Box extent;
  for (auto& l : net.links) extent.Add(BoxOf(l.points));
  const int32_t minX = extent.x0, minY = extent.y0, maxX = extent.x1, maxY = extent.y1;
  auto down100 = [](int32_t v) { return int32_t(std::floor(v / 100.0)) * 100; };
  west = o.fixedEdges ? o.west : down100(minX - o.margin);
  south = o.fixedEdges ? o.south : down100(minY - o.margin);
  if (minX <= west || minY <= south || maxX >= west + kSide || maxY >= south + kSide)
    throw std::runtime_error("the extract's roads do not fit into the map rectangle");

  // Records: every link cut at the detailed-tile borders and split into
  // pieces of at most maxPoints points.
  struct Pending {
    uint32_t column, row;
    size_t link;
    std::vector<Pt> points;
    int64_t nodeA, nodeB;
  };
  std::map<std::pair<uint32_t, uint32_t>, std::vector<Pending>> byTile;  // (row, column)
  const uint32_t maxPoints = std::max<uint32_t>(o.maxPoints, 2);
  // Links whose points round to one map unit are left out; their end nodes
  // become one junction.
  std::map<int64_t, int64_t> alias;
  std::function<int64_t(int64_t)> junction = [&](int64_t n) {
    auto it = alias.find(n);
    return it == alias.end() || it->second == n ? n : it->second = junction(it->second);
  };
  for (size_t li = 0; li < net.links.size(); ++li) {
    const osmroads::Link& link = net.links[li];
    if (std::all_of(link.points.begin(), link.points.end(), [&](const Pt& p) { return p == link.points.front(); })) {
      collapsedLinks.push_back(li);
      int64_t a = junction(link.nodes.front()), b = junction(link.nodes.back());
      if (a != b) alias[std::max(a, b)] = std::min(a, b);
    }
  }
  for (size_t li = 0; li < net.links.size(); ++li) {
    const osmroads::Link& link = net.links[li];
    const Box box = BoxOf(link.points);
    const int32_t bx0 = box.x0, by0 = box.y0, bx1 = box.x1, by1 = box.y1;
    for (uint32_t c = uint32_t(bx0 - west) / kDetailSide; c <= uint32_t(bx1 - west) / kDetailSide; ++c)
      for (uint32_t r = uint32_t(by0 - south) / kDetailSide; r <= uint32_t(by1 - south) / kDetailSide; ++r) {
        int32_t l = west + int32_t(c * kDetailSide), b = south + int32_t(r * kDetailSide);
        for (auto& piece : ClipToTile(link.points, l, b, l + int32_t(kDetailSide), b + int32_t(kDetailSide))) {
          // pieces keep the link's direction: an end on the link's own end is its node
          const size_t n = piece.size();
          for (size_t from = 0; from + 1 < n; from += maxPoints - 1) {
            size_t to = std::min(n - 1, from + maxPoints - 1);
            Pending p{c, r, li, std::vector<Pt>(piece.begin() + long(from), piece.begin() + long(to) + 1), 0, 0};
            if (from == 0 && piece.front() == link.points.front()) p.nodeA = link.nodes.front();
            if (to == n - 1 && piece.back() == link.points.back()) p.nodeB = link.nodes.back();
            byTile[{r, c}].push_back(p);
          }
        }
      }
  }
  std::vector<Pending> all;
  for (auto& t : byTile) {
    std::stable_sort(t.second.begin(), t.second.end(), [&](const Pending& a, const Pending& b) {
      return RoadClassOf(net.ways[net.links[a.link].way].highway) < RoadClassOf(net.ways[net.links[b.link].way].highway);
    });
    all.insert(all.end(), t.second.begin(), t.second.end());
  }

  // Names, per string tile (level 4: two levels above the detailed tiles).
  std::vector<Language> languages = {Language{"eng", "USA", "Latn", 0, u"English", u"English", false}};
  // with the keyword index the settlements' names in the extract's other
  // languages (name:ca, :fr, :es) are their location strings' variants
  if (o.keywordIndex) {
    languages.push_back(Language{"cat", "AND", "Latn", 0, u"Catalan", u"Catal\u00e0", false});
    languages.push_back(Language{"fra", "FRA", "Latn", 0, u"French", u"Fran\u00e7ais", false});
    languages.push_back(Language{"spa", "ESP", "Latn", 0, u"Spanish", u"Espa\u00f1ol", false});
  }
  StringCodec codec(languages, {}, o.keywordIndex ? 4 : 2);
  // A way's written name: its road number (type 2) first, then its name
  // ("2CG3a,0Avinguda Prat de la Creu"), so that the street shown and the
  // turn texts, which cut the leading numbers off the name, carry the
  // number once.
  auto writtenName = [&](const osmroads::Way& w, const std::string& name) {
    std::u16string s;
    if (!w.ref.empty()) s = u"2" + Utf16(w.ref);
    if (!name.empty()) s += (s.empty() ? u"0" : u",0") + Utf16(name);
    return s;
  };
  auto nameOf = [&](const osmroads::Way& w) { return writtenName(w, w.name); };
  auto stringTileOf = [](uint32_t c, uint32_t r) { return std::make_pair(c >> 2, r >> 2); };
  std::map<std::pair<uint32_t, uint32_t>, std::map<std::u16string, uint32_t>> names;  // string tile -> text -> offset
  // string tile -> text -> the string with its variants (streets and settlements)
  std::map<std::pair<uint32_t, uint32_t>, std::map<std::u16string, MapString>> nodeVariants;
  for (auto& p : all) {
    const osmroads::Way& way = net.ways[net.links[p.link].way];
    std::u16string s = nameOf(way);
    if (s.empty()) continue;
    if (!names[stringTileOf(p.column, p.row)].emplace(s, 0).second) continue;
    codec.Register(MapString{NameEntry{s, 1, u""}, {}, false});
    if (!o.keywordIndex || !o.streetNameVariants || way.name.empty()) continue;
    MapString v{NameEntry{s, 1, u""}, {}, false};
    for (const auto& variant : kNameVariants) {
      auto it = way.names.find(variant.tag);
      if (it != way.names.end() && it->second != way.name)
        v.alternatives.push_back(NameEntry{writtenName(way, it->second), variant.language, u""});
    }
    if (v.alternatives.empty()) continue;
    codec.Register(v);
    nodeVariants[stringTileOf(p.column, p.row)].emplace(s, v);
  }
  // Settlements: named in the string tile that holds them, where it holds
  // street names (string tiles of 4 x 4 detailed tiles).
  const int32_t stringSpan = int32_t(kDetailSide << 2);
  auto stringTileAt = [&](const Pt& q) -> std::pair<uint32_t, uint32_t> {
    if (q.first < west || q.second < south || q.first >= west + kSide || q.second >= south + kSide) return {~0u, ~0u};
    return {uint32_t(q.first - west) / uint32_t(stringSpan), uint32_t(q.second - south) / uint32_t(stringSpan)};
  };
  // string tile -> a city's name -> its names by language
  std::map<std::pair<uint32_t, uint32_t>, std::map<std::u16string, std::map<std::string, std::string>>> variantNames;
  for (const osmroads::Place& p : net.places) {
    if (p.key == "place" ? PlaceNodeType(p.value) < 0 : PoiCategoryOf(p.key, p.value) < 0) continue;
    auto it = names.find(stringTileAt(p.point));
    if (it == names.end()) continue;
    // a node's string is its name itself (no name-kind digits: those are
    // the street records' name lists)
    const std::u16string s = Utf16(p.name);
    if (it->second.emplace(s, 0).second) codec.Register(MapString{NameEntry{s, 1, u""}, {}, false});
    // with the keyword index a city's node string carries its names in the
    // other languages too (the search labels it with the name typed)
    // (each language's first name among the cities of that name there)
    const int type = p.key == "place" ? PlaceNodeType(p.value) : -1;
    if (o.keywordIndex && type >= 0 && type <= 4)
      for (const auto& v : p.names) variantNames[it->first][s].emplace(v.first, v.second);
  }
  // Named polygons: their names in the strings of each string tile they
  // overlap that holds street names.
  auto stringTilesOf = [&](const osmroads::Feature& f) {
    std::vector<std::pair<uint32_t, uint32_t>> tiles;
    const Box box = BoxOf(f.points);
    if (box.x1 <= west || box.y1 <= south || box.x0 >= west + kSide || box.y0 >= south + kSide) return tiles;
    const uint32_t side = uint32_t(stringSpan);
    for (uint32_t c = uint32_t(std::max(box.x0 - west, 0)) / side; c <= uint32_t(std::min(box.x1 - west, kSide - 1)) / side; ++c)
      for (uint32_t r = uint32_t(std::max(box.y0 - south, 0)) / side; r <= uint32_t(std::min(box.y1 - south, kSide - 1)) / side;
           ++r)
        tiles.push_back({c, r});
    return tiles;
  };
  if (o.areaNames)
    for (const osmroads::Feature& f : net.features) {
      if (f.type >= 10 || f.name.empty()) continue;
      for (const auto& tile : stringTilesOf(f)) {
        auto it = names.find(tile);
        if (it != names.end() && it->second.emplace(Utf16(f.name), 0).second)
          codec.Register(MapString{NameEntry{Utf16(f.name), 1, u""}, {}, false});
      }
    }
  for (const auto& cell : variantNames)
    for (const auto& text : cell.second) {
      // with the street names' part-type digit, as the location strings
      // (the map reader weighs a name's words the same way in both)
      MapString v = VariantString(std::string(), text.second);
      v.main.text = u"0" + text.first;
      v.alternatives.erase(std::remove_if(v.alternatives.begin(), v.alternatives.end(),
                                          [&](const NameEntry& e) { return e.text == v.main.text; }),
                           v.alternatives.end());
      if (v.alternatives.empty()) continue;
      codec.Register(v);
      nodeVariants[cell.first].emplace(text.first, v);
    }
  // Administrative areas: for each record in a string tile with names, the
  // smallest area of each level holding its middle point; their names in
  // the string tile's strings.
  std::vector<std::array<int, 5>> chainOf(all.size());
  {
    std::vector<Box> boxes(net.admins.size());
    std::vector<double> surfaces(net.admins.size(), 0.0);
    for (size_t i = 0; i < net.admins.size(); ++i)
      for (const auto& ring : net.admins[i].rings) {
        boxes[i].Add(BoxOf(ring));
        double twice = 0;
        for (size_t k = 0; k < ring.size(); ++k) {
          const Pt &a = ring[k], &b = ring[(k + 1) % ring.size()];
          twice += double(a.first) * b.second - double(b.first) * a.second;
        }
        surfaces[i] += std::fabs(twice) / 2;
      }
    for (size_t k = 0; k < all.size(); ++k) {
      chainOf[k].fill(-1);
      auto it = names.find(stringTileOf(all[k].column, all[k].row));
      if (it == names.end()) continue;
      const Pt q = all[k].points[all[k].points.size() / 2];
      for (size_t i = 0; i < net.admins.size(); ++i) {
        const int level = AdminLevelOf(net.admins[i].adminLevel);
        const Box& b = boxes[i];
        if (level < 0 || q.first < b.x0 || q.first > b.x1 || q.second < b.y0 || q.second > b.y1) continue;
        if (chainOf[k][level] >= 0 && surfaces[size_t(chainOf[k][level])] <= surfaces[i]) continue;
        if (std::any_of(net.admins[i].rings.begin(), net.admins[i].rings.end(),
                        [&](const std::vector<Pt>& ring) { return Inside(ring, q); }))
          chainOf[k][level] = int(i);
      }
      for (int a : chainOf[k]) {
        if (a < 0) continue;
        const std::u16string s = u"0" + Utf16(net.admins[size_t(a)].name);
        if (it->second.emplace(s, 0).second) codec.Register(MapString{NameEntry{s, 1, u""}, {}, false});
      }
    }
  }
  // Signposts: on the records of other ways that end at a signposted way's
  // entry node, pointing to the way's record there.
  std::vector<std::vector<std::pair<size_t, std::u16string>>> signsOf(all.size());
  {
    std::map<int64_t, std::vector<size_t>> atNode;  // junction -> pieces with an end there
    for (size_t k = 0; k < all.size(); ++k)
      for (int64_t node : {all[k].nodeA, all[k].nodeB}) {
        if (!node) continue;
        std::vector<size_t>& v = atNode[junction(node)];
        if (v.empty() || v.back() != k) v.push_back(k);
      }
    for (size_t wi = 0; wi < net.ways.size(); ++wi) {
      const osmroads::Way& way = net.ways[wi];
      const std::u16string text = SignTextOf(way);
      if (text.empty()) continue;
      const bool against = way.oneWay == 2;
      const int64_t entry = junction(against ? way.nodes.back() : way.nodes.front());
      size_t target = SIZE_MAX;
      for (size_t k : atNode[entry]) {
        const int64_t end = against ? all[k].nodeB : all[k].nodeA;
        if (net.links[all[k].link].way == wi && end && junction(end) == entry) target = k;
      }
      if (target == SIZE_MAX) continue;
      for (size_t k : atNode[entry]) {
        if (net.links[all[k].link].way == wi || signsOf[k].size() >= 30) continue;
        signsOf[k].emplace_back(target, text);
        if (names[stringTileOf(all[k].column, all[k].row)].emplace(text, 0).second)
          codec.Register(MapString{NameEntry{text, 1, u""}, {}, false});
      }
    }
  }
  // the settlements' location strings with their variants
  if (o.keywordIndex)
    for (const osmroads::Place& p : net.places)
      if (p.key == "place") codec.Register(VariantString(p.name, p.names));
  // the house-number texts of the address points (location strings)
  if (o.keywordIndex)
    for (const osmroads::Address& a : net.addresses) {
      codec.Register(MapString{NameEntry{u"0" + Utf16(std::to_string(a.number)), 1, u""}, {}, false});
      codec.Register(MapString{NameEntry{u"0" + Utf16(a.street), 1, u""}, {}, false});
    }
  codec.Finish();
  uint16_t maxEncoded = 0;
  std::map<std::pair<uint32_t, uint32_t>, Bytes> stringSections;
  for (auto& st : names) {
    Bytes& sec = stringSections[st.first];
    for (auto& n : st.second) {
      n.second = uint32_t(sec.size());
      auto variant = nodeVariants[st.first].find(n.first);
      Bytes e = codec.Encode(variant != nodeVariants[st.first].end() ? variant->second
                                                                     : MapString{NameEntry{n.first, 1, u""}, {}, false});
      maxEncoded = std::max<uint16_t>(maxEncoded, uint16_t(e.size()));
      PutBytes(sec, e);
    }
  }
  for (auto& s : stringSections) s.second.insert(s.second.end(), size_t(maxEncoded) + 2, 0);
  // The admin sections: in each string tile with names a record of the
  // country alone at offset 0 (records outside every area), then one record
  // per distinct chain of areas, named at its highest level with the lower
  // levels as its parents.
  std::vector<uint32_t> adminOf(all.size(), 0);
  std::map<std::pair<uint32_t, uint32_t>, std::map<std::array<int, 5>, uint32_t>> chains;
  for (auto& st : names) {
    AdminRecordSpec bare;
    bare.country = o.country;
    adminSections[MakeTileId(st.first.first, st.first.second, kLevels - 2)] = AdminRecord(bare);
  }
  for (size_t k = 0; k < all.size(); ++k) {
    const auto cell = stringTileOf(all[k].column, all[k].row);
    const std::array<int, 5>& chain = chainOf[k];
    if (std::all_of(chain.begin(), chain.end(), [](int a) { return a < 0; })) continue;
    Bytes& sec = adminSections[MakeTileId(cell.first, cell.second, kLevels - 2)];
    auto found = chains[cell].find(chain);
    if (found == chains[cell].end()) {
      AdminRecordSpec a;
      a.country = o.country;
      int own = 4;
      while (chain[size_t(own)] < 0) --own;
      const std::map<std::u16string, uint32_t>& strings = names.at(cell);
      auto offsetOf = [&](int area) { return strings.at(u"0" + Utf16(net.admins[size_t(area)].name)); };
      a.nameOffset = offsetOf(chain[size_t(own)]);
      for (int level = 0; level <= own; ++level) {
        if (chain[size_t(level)] < 0) continue;
        a.levelMask = uint8_t(a.levelMask | 1u << level);
        if (level < own) a.parentOffsets.push_back(offsetOf(chain[size_t(level)]));
      }
      found = chains[cell].emplace(chain, uint32_t(sec.size())).first;
      PutBytes(sec, AdminRecord(a));
    }
    adminOf[k] = found->second;
  }
  // an address point names the areas of its street's record in its string tile
  std::map<std::pair<std::pair<uint32_t, uint32_t>, std::string>, uint32_t> streetAdmin;
  for (size_t k = 0; k < all.size(); ++k)
    streetAdmin.emplace(std::make_pair(stringTileOf(all[k].column, all[k].row), net.ways[net.links[all[k].link].way].name),
                        adminOf[k]);

  // Street records.
  std::vector<StreetPiece> pieces;
  for (size_t k = 0; k < all.size(); ++k) {
    const Pending& p = all[k];
    const osmroads::Way& way = net.ways[net.links[p.link].way];
    StreetPiece sp;
    sp.column = p.column;
    sp.row = p.row;
    sp.link = uint32_t(p.link);
    StreetRecord& r = sp.rec;
    const uint8_t cls = RoadClassOf(way.highway);
    const uint8_t speed = SpeedOf(way.maxspeed, cls), back = SpeedOf(way.maxspeedBackward, cls);
    r.kind = cls;
    r.attributes = AttributesOf(way);
    if (options.roundabouts && (way.junction == "roundabout" || way.junction == "circular")) r.masterByte = 0x01;
    r.length = Metres(p.points);
    r.speedForward = speed;
    r.speedBackward = back;
    r.speedValue = std::min(speed / 5, 31) | std::min(back / 5, 31) << 5;
    r.adminNumber = adminOf[k] << 1;
    // up to format 363 the records carry no routing tail (speeds, transitions, position)
    r.routingTail = (o.formatVersion >> 2) > 90;
    const int32_t l = west + int32_t(p.column * kDetailSide), b = south + int32_t(p.row * kDetailSide);
    r.posX = uint8_t((p.points[0].first - l) * 255 / int32_t(kDetailSide));
    r.posY = uint8_t((p.points[0].second - b) * 255 / int32_t(kDetailSide));
    r.points = p.points;
    std::u16string name = nameOf(way);
    if (!name.empty()) r.nameNumber = int64_t(names[stringTileOf(p.column, p.row)][name]) << 1 | (way.ref.empty() ? 0 : 1);
    sp.own = p.points;
    // cut ends (tile borders, record splits) join only pieces of their own link
    sp.endKeys[0] = p.nodeA ? junction(p.nodeA) : -int64_t(p.link) - 1;
    sp.endKeys[1] = p.nodeB ? junction(p.nodeB) : -int64_t(p.link) - 1;
    for (const auto& sg : signsOf[k]) sp.signsTo.emplace_back(sg.first, names[stringTileOf(p.column, p.row)].at(sg.second));
    base.laneCountB = uint8_t(std::max<size_t>(base.laneCountB, signsOf[k].size()));
    pieces.push_back(sp);
    Record rec;
    rec.tile = MakeTileId(p.column, p.row, kLevels);
    rec.link = p.link;
    rec.roadClass = cls;
    rec.speed = speed;
    rec.speedBackward = back;
    rec.attributes = r.attributes;
    rec.oneWay = way.oneWay;
    rec.length = r.length;
    rec.points = p.points;
    rec.nodeA = p.nodeA;
    rec.nodeB = p.nodeB;
    rec.name = name;
    rec.signs = signsOf[k];
    records.push_back(rec);
  }

  // House numbers: each on the nearest record (within 150 units) of a way
  // named as its street; a record's numbers as its address part, the odd
  // ones on the first side and the even ones on the second.
  for (const osmroads::Address& a : net.addresses) {
    size_t best = SIZE_MAX;
    double bestD = 150;
    for (size_t i = 0; i < records.size(); ++i) {
      if (net.ways[net.links[records[i].link].way].name != a.street) continue;
      const auto& q = records[i].points;
      for (size_t k = 0; k + 1 < q.size(); ++k) {
        const double d = tq7PGeometry2D::DistanceToSegment(vec2i(q[k].first, q[k].second),
                                                           vec2i(q[k + 1].first, q[k + 1].second),
                                                           vec2i(a.point.first, a.point.second));
        if (d < bestD) bestD = d, best = i;
      }
    }
    if (best != SIZE_MAX) records[best].houseNumbers.push_back(a.number);
  }
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<uint32_t>& hn = records[i].houseNumbers;
    if (hn.empty()) continue;
    std::sort(hn.begin(), hn.end());
    uint32_t odd[2] = {UINT32_MAX, 0}, even[2] = {UINT32_MAX, 0};
    for (uint32_t n : hn) {
      uint32_t* s = n % 2 ? odd : even;
      s[0] = std::min(s[0], n);
      s[1] = std::max(s[1], n);
    }
    AddressSide o{(odd[0] - 1) / 2, (odd[1] - odd[0]) / 2, 1, false, -1};
    AddressSide e{even[0] / 2, (even[1] - even[0]) / 2, 2, false, -1};
    if (odd[1] && even[1])
      pieces[i].rec.address = AddressFormB(o, e, false, false, false);
    else
      pieces[i].rec.address = odd[1] ? AddressFormA(o, true, kAddrTagged) : AddressFormA(e, false, kAddrTagged);
  }

  // Turn restrictions: the from-way's record ending at the via node bans
  // turns (leaving entries) and each banned record names it back (entering
  // entries): no_* bans the to-way's record, only_* every other record there.
  std::vector<StreetRule> rules;
  std::vector<int64_t> ruleIds;
  auto wayOf = [&](size_t i) { return net.ways[net.links[records[i].link].way].id; };
  auto endsAt = [&](size_t i, int64_t node) {
    return (records[i].nodeA && junction(records[i].nodeA) == node) || (records[i].nodeB && junction(records[i].nodeB) == node);
  };
  std::vector<uint32_t> entriesOf(records.size(), 0);
  for (auto& rs : net.restrictions) {
    const uint16_t classes = uint16_t((rs.car ? 0x0004 : 0) | (rs.truck ? 0x0008 : 0));
    const bool only = rs.kind.compare(0, 5, "only_") == 0;
    if (rs.viaWay) {
      // A via-way: its one record V joins a from-way's record F at one end
      // and the to-way's records at the other. V carries the manoeuvre of
      // two links in both views: leaving V for a banned record after F, and
      // (for searches from the destination) entering V from F before the
      // banned record.
      size_t viaRecord = SIZE_MAX, from = SIZE_MAX, count = 0;
      int64_t far = 0;
      for (size_t i = 0; i < records.size(); ++i) {
        if (wayOf(i) != rs.viaWay) continue;
        ++count;
        viaRecord = i;
      }
      std::vector<size_t> to, atFar;
      if (count == 1 && records[viaRecord].nodeA && records[viaRecord].nodeB) {
        const int64_t ends[2] = {junction(records[viaRecord].nodeA), junction(records[viaRecord].nodeB)};
        for (int e = 0; e < 2 && from == SIZE_MAX; ++e)
          for (size_t i = 0; i < records.size(); ++i)
            if (i != viaRecord && wayOf(i) == rs.from && endsAt(i, ends[e])) {
              from = i;
              far = ends[1 - e];
              break;
            }
        for (size_t i = 0; from != SIZE_MAX && i < records.size(); ++i) {
          if (i == viaRecord || !endsAt(i, far)) continue;
          atFar.push_back(i);
          if (wayOf(i) == rs.to) to.push_back(i);
        }
      }
      if (from == SIZE_MAX || to.empty() || !classes || (!only && rs.kind.compare(0, 3, "no_") != 0) ||
          records[from].tile != records[viaRecord].tile) {
        droppedRestrictions.push_back(rs.id);
        continue;
      }
      std::vector<size_t> bans;
      for (size_t i : only ? atFar : to)
        if (!only || std::find(to.begin(), to.end(), i) == to.end()) bans.push_back(i);
      bool fits = entriesOf[viaRecord] + 2 * bans.size() <= 30;
      for (size_t b : bans) fits = fits && records[b].tile == records[viaRecord].tile;
      if (!fits) {
        droppedRestrictions.push_back(rs.id);
        continue;
      }
      // a manoeuvre of two links: no link between its first (F, or the
      // banned record) and V, the link that carries it (bits 12-15: 0)
      const uint16_t chain = uint16_t(0x0040 | classes);
      for (size_t b : bans) {
        rules.push_back(StreetRule{viaRecord, b, uint16_t(0x0010 | chain), from});
        rules.push_back(StreetRule{viaRecord, from, uint16_t(0x0020 | chain), b});
        ruleIds.push_back(rs.id);
        ruleIds.push_back(rs.id);
        entriesOf[viaRecord] += 2;
      }
      continue;
    }
    const int64_t via = junction(rs.via);
    size_t from = SIZE_MAX;
    std::vector<size_t> to, atVia;
    for (size_t i = 0; i < records.size(); ++i) {
      if (!endsAt(i, via)) continue;
      atVia.push_back(i);
      if (wayOf(i) == rs.from && from == SIZE_MAX) from = i;
      if (wayOf(i) == rs.to) to.push_back(i);
    }
    if (from == SIZE_MAX || to.empty() || !classes || (!only && rs.kind.compare(0, 3, "no_") != 0)) {
      droppedRestrictions.push_back(rs.id);
      continue;
    }
    if (!only && rs.from == rs.to) to.assign(1, from);  // no_u_turn: back onto the record itself
    std::vector<size_t> bans;
    if (only) {
      for (size_t i : atVia)
        if (std::find(to.begin(), to.end(), i) == to.end()) bans.push_back(i);
    } else {
      bans = to;
    }
    // at most 30 entries a record
    bool fits = entriesOf[from] + bans.size() <= 30;
    for (size_t b : bans) fits = fits && (b == from || entriesOf[b] < 30);
    if (!fits) {
      droppedRestrictions.push_back(rs.id);
      continue;
    }
    for (size_t b : bans) {
      rules.push_back(StreetRule{from, b, uint16_t(0x0010 | classes)});
      ruleIds.push_back(rs.id);
      ++entriesOf[from];
      if (b == from) continue;  // a pair on one record would turn into penalties
      rules.push_back(StreetRule{b, from, uint16_t(0x0020 | classes)});
      ruleIds.push_back(rs.id);
      ++entriesOf[b];
    }
  }

  // lane patterns: one per distinct turn:lanes value
  {
    std::map<std::string, uint32_t> indexOf;
    auto patternOf = [&](const std::string& value) -> uint32_t {
      if (value.empty()) return 0;
      auto it = indexOf.find(value);
      if (it != indexOf.end()) return it->second;
      LanePattern p;
      p.turnLanes = value;
      size_t from = 0;
      while (from <= value.size()) {
        size_t end = value.find('|', from);
        if (end == std::string::npos) end = value.size();
        p.lanes.push_back(1);
        p.figures.push_back(LaneArrowsOf(value.substr(from, end - from)));
        from = end + 1;
      }
      lanePatterns.push_back(p);
      return indexOf[value] = uint32_t(lanePatterns.size());
    };
    for (size_t i = 0; i < net.ways.size(); ++i) {
      const uint32_t along = patternOf(net.ways[i].turnLanes), against = patternOf(net.ways[i].turnLanesBackward);
      if (along || against) wayLanes[i] = {along, against};
    }
  }
  // Lane connections: at the junction a marked approach leads into, each
  // record leaving it (other than the approach) names the approach with
  // the lanes whose arrows point its way: an arrow of the turn's own kind,
  // else one on the same side (straight on: the merging arrows).
  {
    std::map<std::vector<uint16_t>, uint32_t> connectionOf;
    std::map<int64_t, std::vector<size_t>> atNode;  // junction -> pieces with an end there
    for (size_t k = 0; k < pieces.size(); ++k)
      for (int64_t node : {all[k].nodeA, all[k].nodeB}) {
        if (!node) continue;
        std::vector<size_t>& v = atNode[junction(node)];
        if (v.empty() || v.back() != k) v.push_back(k);
      }
    auto heading = [](const Pt& from, const Pt& to) {
      return std::atan2(double(to.second - from.second), double(to.first - from.first));
    };
    for (size_t k = 0; k < pieces.size(); ++k) {
      const size_t wi = net.links[all[k].link].way;
      auto it = wayLanes.find(wi);
      if (it == wayLanes.end()) continue;
      StreetRecord& r = pieces[k].rec;
      const osmroads::Way& way = net.ways[wi];
      for (int d = 0; d < 2; ++d) {
        const uint32_t pattern = d == 0 ? it->second.first : it->second.second;
        if (!pattern || (r.attributes & (d == 0 ? 2 : 1))) continue;
        r.lanePatterns[d] = r.laneFigures[d] = pattern;
        // the approach: the piece that ends at the way's end in this direction
        const int64_t end = d == 0 ? all[k].nodeB : all[k].nodeA;
        if (!end || end != (d == 0 ? way.nodes.back() : way.nodes.front())) continue;
        const std::vector<Pt>& pts = all[k].points;
        const size_t n = pts.size();
        const double in = d == 0 ? heading(pts[n - 2], pts[n - 1]) : heading(pts[1], pts[0]);
        const std::vector<uint16_t>& figures = lanePatterns[pattern - 1].figures;
        if (figures.size() > 31) continue;
        const int64_t at = junction(end);
        for (size_t o : atNode[at]) {
          if (o == k) continue;
          const std::vector<Pt>& op = all[o].points;
          const size_t m = op.size();
          const bool fromA = all[o].nodeA && junction(all[o].nodeA) == at;
          const uint16_t code = uint16_t(pieces[o].rec.attributes & 3);
          if (fromA ? code == 2 : code == 1) continue;  // cannot be entered from here
          const double out = fromA ? heading(op[0], op[1]) : heading(op[m - 1], op[m - 2]);
          double right = (in - out) * 180.0 / 3.14159265358979323846;  // the turn to the right, degrees
          while (right > 180) right -= 360;
          while (right <= -180) right += 360;
          const double a = std::fabs(right);
          const int side = a <= 30 ? 0 : right > 0 ? 1 : -1;
          const uint16_t kind = side == 0 ? 1u << 0
                                          : uint16_t(1u << ((a <= 60 ? 1 : a <= 135 ? 2 : 3) + (side < 0 ? 4 : 0)));
          const uint16_t near = side == 0 ? uint16_t(1u << 9 | 1u << 10)
                                          : side > 0 ? uint16_t(1u << 1 | 1u << 2 | 1u << 3)
                                                     : uint16_t(1u << 5 | 1u << 6 | 1u << 7);
          std::vector<uint16_t> entries;
          for (uint16_t mask : {kind, near}) {
            for (size_t l = 0; l < figures.size(); ++l)
              if (figures[l] & mask) entries.push_back(uint16_t((l + 1) << 5 | 1));
            if (!entries.empty()) break;
          }
          if (entries.empty() || pieces[o].lanesTo.size() >= 255) continue;
          auto c = connectionOf.find(entries);
          if (c == connectionOf.end()) {
            laneConnections.push_back(entries);
            c = connectionOf.emplace(entries, uint32_t(laneConnections.size())).first;
          }
          pieces[o].lanesTo.emplace_back(k, c->second << 1 | uint32_t(d));
          base.laneCountA = uint8_t(std::max<size_t>(base.laneCountA, pieces[o].lanesTo.size()));
        }
      }
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> detailed;
  for (auto& t : byTile) detailed.push_back({t.first.second, t.first.first});
  // the records of the upper level name their parent (a field of fixed size: offsets do not move)
  const auto isUpper = [&](size_t i) { return o.upperLevels && pieces[i].rec.kind <= 4; };
  for (size_t i = 0; i < pieces.size(); ++i)
    if (isUpper(i)) pieces[i].rec.parentLink = 0;
  // Turn times at junctions (three or more records meeting; a road that
  // only goes on, or a turn back onto the record itself, costs none) by the
  // turn's angle, in 2 s: up to 30 degrees 0, up to 60 degrees 1 (2 s), a
  // right turn up to 135 degrees 2 (4 s), a left turn, which crosses the
  // oncoming lane, 4 (8 s), sharper turns 6 (12 s).
  const TurnNibble turnNibble = [&pieces](size_t from, int end, size_t to, size_t meeting) -> uint8_t {
    if (meeting < 3 || from == to) return 0;
    const std::vector<Pt>& p = pieces[from].own;
    const std::vector<Pt>& q = pieces[to].own;
    const Pt& at = end ? p.back() : p.front();
    const Pt& before = end ? p[p.size() - 2] : p[1];
    const bool fromFront = q.front() == at;
    const Pt& next = fromFront ? q[1] : q[q.size() - 2];
    const double ix = double(at.first - before.first), iy = double(at.second - before.second);
    const double ox = double(next.first - at.first), oy = double(next.second - at.second);
    const double left = std::atan2(ix * oy - iy * ox, ix * ox + iy * oy) * 180.0 / 3.14159265358979323846;
    const double a = std::fabs(left);
    if (a <= 30) return 0;
    if (a <= 60) return 1;
    if (a <= 135) return left > 0 ? 4 : 2;
    return 6;
  };
  DetailedStreets placed = PlaceStreets(pieces, rules, DetailedGrid{west, south, kDetailSide}, 0, {}, turnNibble);
  if (o.upperLevels) {
    upperOffsets.assign(pieces.size(), -1);
    const auto upperTile = [&](size_t i) { return MakeTileId(pieces[i].column >> 1, pieces[i].row >> 1, kLevels - 1); };
    // Upper-level links run between the junctions of the upper network: a
    // record goes on in the next when the two alone meet at a node, in one
    // level-5 tile, the next leaving from where the first ends, both of the
    // same attributes and speeds (so that one link's fields hold for both).
    // A record a turn restriction names is a link of its own, so that each
    // restriction carries up onto the links it names.
    std::vector<bool> restricted(pieces.size(), false);
    for (const StreetRule& ru : rules) {
      restricted[ru.from] = restricted[ru.to] = true;
      if (ru.first != SIZE_MAX) restricted[ru.first] = true;
    }
    std::vector<int64_t> nextOf(pieces.size(), -1), prevOf(pieces.size(), -1);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (!isUpper(i) || restricted[i] || placed.joins[1][i].size() != 1) continue;
      const size_t j = placed.joins[1][i][0];
      const StreetRecord &a = pieces[i].rec, &b = pieces[j].rec;
      if (j == i || !isUpper(j) || restricted[j] || upperTile(j) != upperTile(i) || placed.joins[0][j].size() != 1 ||
          placed.joins[0][j][0] != i || placed.joins[1][j] == std::vector<size_t>{i} || prevOf[j] >= 0 ||
          a.attributes != b.attributes || a.speedForward != b.speedForward || a.speedBackward != b.speedBackward ||
          a.masterByte != b.masterByte || !a.master || !b.master || a.routingTail != b.routingTail)
        continue;
      nextOf[i] = int64_t(j);
      prevOf[j] = int64_t(i);
    }
    // a ring of such records is cut at its first record
    std::vector<bool> reached(pieces.size(), false);
    for (size_t i = 0; i < pieces.size(); ++i)
      if (isUpper(i) && prevOf[i] < 0)
        for (int64_t k = int64_t(i); k >= 0; k = nextOf[size_t(k)]) reached[size_t(k)] = true;
    for (size_t i = 0; i < pieces.size(); ++i)
      if (isUpper(i) && !reached[i]) {
        nextOf[size_t(prevOf[i])] = -1;
        prevOf[i] = -1;
        for (int64_t k = int64_t(i); k >= 0; k = nextOf[size_t(k)]) reached[size_t(k)] = true;
      }
    std::vector<size_t> headOf(pieces.size(), 0);
    std::map<size_t, std::vector<size_t>> chainOf;  // first record -> the link's records in driving order
    for (size_t i = 0; i < pieces.size(); ++i)
      if (isUpper(i) && prevOf[i] < 0) {
        std::vector<size_t>& chain = chainOf[i];
        for (int64_t k = int64_t(i); k >= 0; k = nextOf[size_t(k)]) {
          chain.push_back(size_t(k));
          headOf[size_t(k)] = i;
        }
      }
    std::map<uint32_t, std::vector<size_t>> ofTile;  // level-5 tile -> first records in record order
    for (const auto& c : chainOf) ofTile[upperTile(c.first)].push_back(c.first);
    // Composed records of one level's links in their level-5 tiles: each
    // link's records in driving order (dc, dr inside the tile, offset).
    const auto composeParts = [&](const std::map<uint32_t, std::vector<size_t>>& tiles,
                                  const std::function<std::vector<size_t>(size_t)>& recordsOf,
                                  std::map<uint32_t, LevelPart>& parts, std::vector<uint32_t>& composedAt,
                                  std::vector<int32_t>& offsets) {
      for (auto& t : tiles) {
        LevelPart& part = parts[t.first];
        part.tile = t.first;
        for (size_t i : t.second) {
          composedAt[i] = uint32_t(part.composed.size());
          std::vector<ComposedComponent> components;
          const std::vector<size_t> recs = recordsOf(i);
          for (size_t k : recs)
            components.push_back({uint8_t(pieces[k].column & 1), uint8_t(pieces[k].row & 1), placed.offsets[k]});
          upperComponents = std::max(upperComponents, uint32_t(recs.size()));
          PutBytes(part.composed, ComposedRecordBytes(components));
        }
        // settle the record offsets (link values are compact numbers)
        for (size_t i : t.second) offsets[i] = 0;
      }
    };
    std::vector<uint32_t> composedAt(pieces.size(), 0);
    composeParts(ofTile, [&](size_t i) { return chainOf[i]; }, upperParts, composedAt, upperOffsets);
    // the attribute word of a record driven against its points
    const auto reversed = [](uint16_t attributes) {
      const uint16_t way = attributes & 3;
      return uint16_t((attributes & ~3u) | (way == 1 ? 2 : way == 2 ? 1 : way));
    };
    // The upper-level record of a link over `chain` (records in driving
    // order) in the network of the records `member` admits, joined at its
    // ends to the links of that network there (`offsetOf` a record: the
    // record offset of its link).
    const auto upperRecord = [&](const std::vector<size_t>& chain, uint32_t composedOffset,
                                 const std::function<bool(size_t)>& member,
                                 const std::function<uint32_t(size_t)>& offsetOf, int firstEnd = 0,
                                 int lastEnd = 1) {
      const size_t i = chain.front(), last = chain.back();
      const StreetRecord& d = pieces[i].rec;
      UpperLevelRecord u;
      u.composedOffset = composedOffset;
      u.composed = true;
      u.attributes = uint16_t(d.attributes & 0x87FB);
      u.length = 0;
      for (size_t k : chain) u.length += pieces[k].rec.length;
      u.speedForward = d.speedForward;
      u.speedBackward = d.speedBackward;
      if (firstEnd == 1) {
        // the link begins against its first record's points
        u.attributes = reversed(u.attributes);
        std::swap(u.speedForward, u.speedBackward);
      }
      u.routingTail = d.routingTail;
      const uint32_t c = pieces[i].column >> 1, r = pieces[i].row >> 1;
      std::vector<uint8_t> turns[2];  // transition nibbles per end
      for (int e = 0; e < 2; ++e) {
        std::vector<uint32_t>& end = e ? u.endB : u.endA;
        bool neighbour = false;
        std::vector<std::pair<uint32_t, uint32_t>> links;  // (nibble, offset)
        std::vector<size_t> entered;
        const size_t at = e ? last : i;
        const int atEnd = e ? lastEnd : firstEnd;
        for (size_t j : placed.joins[atEnd][at]) {
          if (!member(j)) continue;
          const uint32_t jc = pieces[j].column >> 1, jr = pieces[j].row >> 1;
          const uint32_t nibble = (jc > c ? 1u : 0u) | (jc < c ? 2u : 0u) | (jr > r ? 4u : 0u) | (jr < r ? 8u : 0u);
          neighbour = neighbour || nibble != 0;
          links.push_back({nibble, offsetOf(j)});
          entered.push_back(j);
        }
        std::vector<std::pair<uint32_t, size_t>> values;
        for (size_t k = 0; k < links.size(); ++k)
          values.push_back({neighbour ? links[k].second << 4 | links[k].first : links[k].second, entered[k]});
        std::sort(values.begin(), values.end());
        for (auto& v : values) {
          end.push_back(v.first);
          // the turn time of the junction below, from the link's end record into the next link's record
          if (u.routingTail && (u.attributes & 3) != uint32_t(e ? 2 : 1))
            turns[e].push_back(turnNibble(at, atEnd, v.second, placed.joins[atEnd][at].size() + 1));
        }
        (e ? u.neighbourB : u.neighbourA) = neighbour;
      }
      if (u.endA.size() + u.endB.size() > 60) throw std::runtime_error("an upper-level link joins too many");
      // the record's turn restrictions between upper-level links, in the
      // form of its ends (the nibble form when one end reaches across)
      for (const StreetRule& ru : rules) {
        if (ru.from != i || !member(ru.to) || (ru.first != SIZE_MAX && !member(ru.first))) continue;
        const uint32_t tc = pieces[ru.to].column >> 1, tr = pieces[ru.to].row >> 1;
        const uint32_t nibble = (tc > c ? 1u : 0u) | (tc < c ? 2u : 0u) | (tr > r ? 4u : 0u) | (tr < r ? 8u : 0u);
        const bool across = u.neighbourA || u.neighbourB;
        if ((nibble && !across) ||
            (ru.first != SIZE_MAX && upperTile(ru.first) != upperTile(i)))
          continue;  // not expressible between these links (the detailed records keep it)
        const uint32_t first = offsetOf(ru.to) + 1;
        const uint32_t second = ru.first != SIZE_MAX ? (offsetOf(ru.first) + 1) << 1 : 0;
        u.cdm.push_back(CdmEntry{ru.flags, across ? first << 4 | nibble : first, second});
      }
      u.transitions = turns[0];
      u.transitions.insert(u.transitions.end(), turns[1].begin(), turns[1].end());
      const double s = (2.0 * kDetailSide + 1000) / 65535.0;
      const int32_t l = west + int32_t(c * 2 * kDetailSide), b = south + int32_t(r * 2 * kDetailSide);
      const auto& p = firstEnd ? records[i].points.back() : records[i].points.front();
      const auto& q = lastEnd ? records[last].points.back() : records[last].points.front();
      u.first[0] = uint16_t(std::lround((p.first - l) / s));
      u.first[1] = uint16_t(std::lround((p.second - b) / s));
      u.last[0] = uint16_t(std::lround((q.first - l) / s));
      u.last[1] = uint16_t(std::lround((q.second - b) / s));
      return u;
    };
    // Settles the record offsets of one level's parts: records go in the
    // order of their links, each its record's length on.
    const auto placeParts = [&](const std::map<uint32_t, std::vector<size_t>>& tiles,
                                std::map<uint32_t, LevelPart>& parts, std::vector<int32_t>& offsets,
                                const std::function<Bytes(size_t)>& bytesOf) {
      for (int round = 0;; ++round) {
        if (round == 20) throw std::runtime_error("upper-level offsets do not settle");
        bool moved = false;
        for (auto& t : tiles) {
          LevelPart& part = parts[t.first];
          part.records.clear();
          for (size_t i : t.second) {
            moved = moved || offsets[i] != int32_t(part.records.size());
            offsets[i] = int32_t(part.records.size());
            PutBytes(part.records, bytesOf(i));
          }
        }
        if (!moved) break;
      }
      for (auto& t : tiles) {
        for (size_t k = 0; k + 1 < t.second.size(); ++k)
          maxUpperRecord = std::max(maxUpperRecord, uint32_t(offsets[t.second[k + 1]] - offsets[t.second[k]]));
        maxUpperRecord =
            std::max(maxUpperRecord, uint32_t(parts[t.first].records.size()) - uint32_t(offsets[t.second.back()]));
      }
    };
    // The coarser level (upper level 0 of two) over the links of the main
    // roads (records of classes 0-2): a link goes on in the next where the
    // two alone of those roads meet (minor roads may join there), in one
    // level-5 tile, going straight on (a turn time of 0 both ways, so that
    // the link costs what its records cost), neither named by a turn
    // restriction, of the same attributes and speeds in the driving
    // direction (the next may run against its points: a one-way road then
    // goes on in one of the other direction code). Each of its links is
    // composed of the records of its finer links in driving order, and each
    // finer link names it as its parent, with its place in it (bit 0 it
    // begins it, bit 2 it ends it, bits 1 and 3 it runs against it there).
    const bool twoLevels = o.upperLevels >= 2;
    std::vector<bool> main(pieces.size(), false);  // per finer link (its first record)
    const auto isMain = [&](size_t j) { return isUpper(j) && main[headOf[j]]; };
    // per finer link and end (0: its first record's first point, 1: its
    // last record's last point) the finer link and end it goes on in
    std::vector<std::array<std::pair<int64_t, int>, 2>> partner(pieces.size(), {{{-1, 0}, {-1, 0}}});
    // coarser link (its first finer link) -> its finer links in driving
    // order, each with whether it runs against its points
    std::map<size_t, std::vector<std::pair<size_t, bool>>> chain0;
    std::vector<size_t> head0(pieces.size(), 0);
    std::map<uint32_t, std::vector<size_t>> ofTile0;
    std::vector<uint32_t> composedAt0(pieces.size(), 0);
    const auto recordsOf0 = [&](size_t h) {
      std::vector<size_t> out;
      for (const auto& k : chain0[h])
        if (k.second)
          out.insert(out.end(), chainOf[k.first].rbegin(), chainOf[k.first].rend());
        else
          out.insert(out.end(), chainOf[k.first].begin(), chainOf[k.first].end());
      return out;
    };
    if (twoLevels) {
      for (const auto& c : chainOf) {
        bool all = true;
        for (size_t k : c.second) all = all && pieces[k].rec.kind <= 2;
        main[c.first] = all;
      }
      const auto mainAt = [&](int e, size_t at) {
        std::vector<size_t> out;
        for (size_t j : placed.joins[e][at])
          if (isMain(j)) out.push_back(j);
        return out;
      };
      for (const auto& c : chainOf) {
        const size_t h = c.first;
        if (!main[h] || restricted[h]) continue;
        for (int e = 0; e < 2; ++e) {
          const size_t at = e ? c.second.back() : c.second.front();
          const std::vector<size_t> there = mainAt(e, at);
          if (there.size() != 1) continue;
          const size_t j = there[0], hb = headOf[j];
          const std::vector<size_t>&j0 = placed.joins[0][j], &j1 = placed.joins[1][j];
          const bool at0 = std::find(j0.begin(), j0.end(), at) != j0.end();
          const bool at1 = std::find(j1.begin(), j1.end(), at) != j1.end();
          if (at0 == at1) continue;
          const int eb = at1 ? 1 : 0;
          const StreetRecord &a = pieces[h].rec, &b = pieces[hb].rec;
          const bool against = e == eb;  // the next runs against this one
          if (hb == h || restricted[hb] || j != (eb ? chainOf[hb].back() : chainOf[hb].front()) ||
              upperTile(hb) != upperTile(h) || mainAt(eb, j) != std::vector<size_t>{at} ||
              a.attributes != (against ? reversed(b.attributes) : b.attributes) ||
              a.speedForward != (against ? b.speedBackward : b.speedForward) ||
              a.speedBackward != (against ? b.speedForward : b.speedBackward) || a.masterByte != b.masterByte ||
              a.routingTail != b.routingTail ||
              turnNibble(at, e, j, placed.joins[e][at].size() + 1) != 0 ||
              turnNibble(j, eb, at, placed.joins[eb][j].size() + 1) != 0)
            continue;
          partner[h][size_t(e)] = {int64_t(hb), eb};
        }
      }
      // pairs both ends agree on
      for (const auto& c : chainOf)
        for (int e = 0; e < 2; ++e) {
          auto& p = partner[c.first][size_t(e)];
          if (p.first >= 0 && partner[size_t(p.first)][size_t(p.second)] != std::make_pair(int64_t(c.first), e))
            p.first = -1;
        }
      // the links of one coarser link, from a finer link entered at end `in`
      std::vector<bool> taken(pieces.size(), false);
      const auto walk = [&](size_t h, int in) {
        std::vector<std::pair<size_t, bool>> links;
        for (int64_t k = int64_t(h); k >= 0 && !taken[size_t(k)];) {
          taken[size_t(k)] = true;
          links.push_back({size_t(k), in == 1});
          const auto& p = partner[size_t(k)][size_t(1 - in)];
          k = p.first;
          in = p.second;
        }
        return links;
      };
      const auto keep = [&](std::vector<std::pair<size_t, bool>> links) {
        // begin where a finer link runs along its points when either end can
        if (links.front().second && !links.back().second) {
          std::reverse(links.begin(), links.end());
          for (auto& k : links) k.second = !k.second;
        }
        chain0[links.front().first] = links;
        for (const auto& k : links) head0[k.first] = links.front().first;
      };
      for (const auto& c : chainOf) {
        if (!main[c.first] || taken[c.first]) continue;
        const bool free0 = partner[c.first][0].first < 0, free1 = partner[c.first][1].first < 0;
        if (free0 || free1) keep(walk(c.first, free0 ? 0 : 1));
      }
      // a ring is cut at its first link
      for (const auto& c : chainOf)
        if (main[c.first] && !taken[c.first]) keep(walk(c.first, 0));
      for (const auto& c : chain0) ofTile0[upperTile(c.first)].push_back(c.first);
      coarseOffsets.assign(pieces.size(), -1);
      composeParts(ofTile0, recordsOf0, coarseParts, composedAt0, coarseOffsets);
      placeParts(ofTile0, coarseParts, coarseOffsets, [&](size_t h) {
        const std::vector<std::pair<size_t, bool>>& links = chain0[h];
        return UpperLevelRecordBytes(upperRecord(
            recordsOf0(h), composedAt0[h], isMain, [&](size_t j) { return uint32_t(coarseOffsets[head0[headOf[j]]]); },
            links.front().second ? 1 : 0, links.back().second ? 0 : 1));
      });
    }
    const auto recordOf = [&](size_t i) {
      UpperLevelRecord u = upperRecord(chainOf[i], composedAt[i], isUpper,
                                       [&](size_t j) { return uint32_t(upperOffsets[headOf[j]]); });
      if (twoLevels && main[i]) {
        const std::vector<std::pair<size_t, bool>>& links = chain0[head0[i]];
        u.parentLink = coarseOffsets[head0[i]];
        const auto at = std::find_if(links.begin(), links.end(), [&](const auto& k) { return k.first == i; });
        const uint8_t against = at->second ? 1 : 0;
        u.relation = uint8_t((links.front().first == i ? 1 | against << 1 : 0) |
                             (links.back().first == i ? 4 | against << 3 : 0));
      }
      return UpperLevelRecordBytes(u);
    };
    placeParts(ofTile, upperParts, upperOffsets, recordOf);
    for (size_t i = 0; i < pieces.size(); ++i)
      if (isUpper(i)) {
        upperOffsets[i] = upperOffsets[headOf[i]];
        pieces[i].rec.parentLink = upperOffsets[i];
      }
    for (const auto& c : chainOf) upperLinks.push_back(c.second);
    if (twoLevels) {
      for (size_t i = 0; i < pieces.size(); ++i) coarseOffsets[i] = isMain(i) ? coarseOffsets[head0[headOf[i]]] : -1;
      for (const auto& c : chain0) coarseLinks.push_back(recordsOf0(c.first));
    }
    const std::vector<uint32_t> before = placed.offsets;
    placed = PlaceStreets(pieces, rules, DetailedGrid{west, south, kDetailSide}, 0, {}, turnNibble);
    if (placed.offsets != before) throw std::runtime_error("parent links moved the records");
  }
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].offset = placed.offsets[i];
    records[i].joinsA = placed.joins[0][i];
    records[i].joinsB = placed.joins[1][i];
    m_index[{records[i].tile, records[i].offset}] = i;
  }
  for (size_t k = 0; k < rules.size(); ++k)
    restrictions.push_back(WrittenRestriction{ruleIds[k], records[rules[k].from].tile, placed.offsets[rules[k].from],
                                              records[rules[k].to].tile, placed.offsets[rules[k].to], rules[k].flags});

  // Tiles: the detailed tiles with their records, the string tiles with
  // their names, and every other ancestor as an empty tile.
  std::vector<TileSpec> specs;
  std::map<uint32_t, size_t> specOf;  // tile id -> spec
  auto spec = [&](uint32_t c, uint32_t r, uint32_t level) -> TileSpec& {
    uint32_t id = MakeTileId(c, r, level);
    auto it = specOf.find(id);
    if (it != specOf.end()) return specs[it->second];
    specOf[id] = specs.size();
    specs.push_back(TileSpec::Of(c, r, level, uint32_t(specs.size() + 1), true));
    return specs.back();
  };
  for (uint32_t level = 0; level < kLevels; ++level)
    for (auto& d : detailed) spec(d.first >> (kLevels - level), d.second >> (kLevels - level), level);
  for (auto& s : stringSections) {
    TileSpec& t = spec(s.first.first, s.first.second, kLevels - 2);
    t.empty = false;
    t.present[kStrings] = true;
    t.sections[kStrings] = s.second;
    stringTiles.push_back(MakeTileId(s.first.first, s.first.second, kLevels - 2));
    auto admin = adminSections.find(stringTiles.back());
    if (admin == adminSections.end()) continue;
    t.present[kAdmin] = true;
    t.sections[kAdmin] = admin->second;
  }
  // Settlement nodes in the node sections of the string tiles and of the
  // tiles one level below them, where the string tile holds street names:
  // on the tile's node grid (8 units in a string tile, 4 below it), types by
  // importance, named in the string tile's strings.
  for (const uint32_t level : {kLevels - 2, kLevels - 1}) {
    const uint32_t below = level - (kLevels - 2);  // levels under the string tile
    const uint32_t step = 2u << (kLevels - level);
    const int32_t span = stringSpan >> below;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<NodeRecordSpec>> nodes;
    std::map<uint32_t, std::vector<PlaceNode>>& into = below ? middleNodes : placeNodes;
    for (size_t i = 0; i < net.places.size(); ++i) {
      const osmroads::Place& p = net.places[i];
      const int type = p.key == "place" ? PlaceNodeType(p.value) : -1;
      auto it = names.find(stringTileAt(p.point));
      if (type < 0 || it == names.end()) continue;
      const std::pair<uint32_t, uint32_t> cell{uint32_t(p.point.first - west) / uint32_t(span),
                                               uint32_t(p.point.second - south) / uint32_t(span)};
      const int32_t l = west + int32_t(cell.first) * span, t = south + int32_t(cell.second + 1) * span;
      NodeRecordSpec r;
      r.type = uint8_t(type);
      r.x = uint32_t(p.point.first - l) / step;
      r.y = uint32_t(t - p.point.second) / step;
      if (r.y == 0 || r.x * step == uint32_t(span)) continue;  // on the tile's top or right edge
      r.strings = {it->second.at(Utf16(p.name))};
      nodes[cell].push_back(r);
      into[MakeTileId(cell.first, cell.second, level)].push_back(
          PlaceNode{i, r.type, {l + int32_t(r.x * step), t - int32_t(r.y * step)}, r.strings[0]});
    }
    for (auto& n : nodes) {
      TileSpec& st = spec(n.first.first, n.first.second, level);
      st.empty = false;
      st.present[kNodes] = true;
      st.sections[kNodes] = NodeSection(n.second, false);
    }
    // the section holds the nodes by type
    for (auto& pn : into)
      std::stable_sort(pn.second.begin(), pn.second.end(),
                       [](const PlaceNode& a, const PlaceNode& b) { return a.type < b.type; });
  }
  // Upper-level streets of the string tiles and of the tiles one level
  // below them: the links of classes 0-4 cut to the tile and simplified
  // (Douglas-Peucker, half the tile's grid), on the grid of 4 map units in a
  // string tile and 2 below it, named from the string tile's strings.
  const uint32_t stringSide = kDetailSide << 2;
  std::set<size_t> collapsed(collapsedLinks.begin(), collapsedLinks.end());
  for (const uint32_t level : {kLevels - 2, kLevels - 1}) {
    const uint32_t below = level - (kLevels - 2), shift = kLevels - level;
    const uint32_t side = stringSide >> below;
    std::map<uint32_t, std::vector<UpperStreet>>& into = below ? middleStreets : upperStreets;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<size_t, UpperStreetSpec>>> upper;
    for (size_t li = 0; li < net.links.size(); ++li) {
      const osmroads::Link& link = net.links[li];
      const osmroads::Way& way = net.ways[link.way];
      const uint8_t cls = RoadClassOf(way.highway);
      if (cls > 4 || collapsed.count(li)) continue;
      const Box box = BoxOf(link.points);
      const int32_t bx0 = box.x0, by0 = box.y0, bx1 = box.x1, by1 = box.y1;
      for (uint32_t c = uint32_t(bx0 - west) / side; c <= uint32_t(bx1 - west) / side; ++c)
        for (uint32_t r = uint32_t(by0 - south) / side; r <= uint32_t(by1 - south) / side; ++r) {
          const std::pair<uint32_t, uint32_t> strings{c >> below, r >> below};
          if (!stringSections.count(strings)) continue;  // no detailed record below: no names either
          const int32_t l = west + int32_t(c * side), b = south + int32_t(r * side);
          for (auto& piece : ClipToTile(link.points, l, b, l + int32_t(side), b + int32_t(side))) {
            std::vector<vec2d> pts;
            for (auto& q : piece) pts.push_back(vec2d(q.first, q.second));
            tq7std::vector<int32> keep;
            if (!tq7PGeometry2D::SimplifyPolyline(pts.data(), int32(pts.size()), double(1u << shift) / 2, keep))
              throw std::runtime_error("simplification ran out of memory");
            std::vector<Pt> kept;
            for (int32 k : keep) kept.push_back(piece[size_t(k)]);
            const std::u16string name = nameOf(way);
            const auto& named = names[strings];
            auto nit = named.find(name);
            // records of at most maxPoints points, as the detailed ones
            for (size_t from = 0; from + 1 < kept.size(); from += maxPoints - 1) {
              UpperStreetSpec u;
              u.roadClass = cls;
              u.points.assign(kept.begin() + long(from),
                              kept.begin() + long(std::min(kept.size(), from + maxPoints)));
              if (!name.empty() && nit != named.end())
                u.nameNumber = int64_t(nit->second) << 1 | (way.ref.empty() ? 0 : 1);
              u.country = options.country;
              upper[{c, r}].push_back({li, u});
            }
          }
        }
    }
    for (auto& t : upper) {
      std::vector<UpperStreetSpec> specsOf;
      for (auto& u : t.second) specsOf.push_back(u.second);
      std::vector<std::vector<Pt>> got;
      TileSpec& st = spec(t.first.first, t.first.second, level);
      st.empty = false;
      st.present[kRoads] = true;
      st.sections[kRoads] = UpperStreetSection(specsOf, west + int32_t(t.first.first * side),
                                               south + int32_t((t.first.second + 1) * side), shift, &got);
      // the section holds the records in class order
      std::vector<size_t> order(specsOf.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return specsOf[a].roadClass < specsOf[b].roadClass; });
      std::vector<UpperStreet>& out = into[MakeTileId(t.first.first, t.first.second, level)];
      for (size_t k = 0; k < order.size(); ++k)
        out.push_back(UpperStreet{t.second[order[k]].first, specsOf[order[k]].roadClass, got[k]});
    }
  }
  // Areas and line features of the string tiles that hold names.
  uint32_t areaPoints = base.maxShapePoints;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<size_t, AreaRecordSpec>>> areaSpecs;
  for (size_t fi = 0; fi < net.features.size(); ++fi) {
    const osmroads::Feature& f = net.features[fi];
    const bool polygon = f.type < 10;
    if (f.points.size() < (polygon ? 3u : 2u)) continue;
    const Box box = BoxOf(f.points);
    if (box.x1 <= west || box.y1 <= south || box.x0 >= west + kSide || box.y0 >= south + kSide) continue;
    const uint32_t c0 = uint32_t(std::max(box.x0 - west, 0)) / stringSide;
    const uint32_t r0 = uint32_t(std::max(box.y0 - south, 0)) / stringSide;
    const uint32_t c1 = uint32_t(std::min(box.x1 - west, kSide - 1)) / stringSide;
    const uint32_t r1 = uint32_t(std::min(box.y1 - south, kSide - 1)) / stringSide;
    for (uint32_t c = c0; c <= c1; ++c)
      for (uint32_t r = r0; r <= r1; ++r) {
        if (!stringSections.count({c, r})) continue;
        const int32_t l = west + int32_t(c * stringSide), b = south + int32_t(r * stringSide);
        const int32_t e = l + int32_t(stringSide), n = b + int32_t(stringSide);
        std::vector<std::vector<Pt>> pieces;
        if (polygon) {
          std::vector<Pt> ring = ClipPolygon(f.points, l, b, e, n);
          if (!ring.empty()) pieces.push_back(ring);
        } else {
          for (auto& piece : ClipToTile(f.points, l, b, e, n))
            if (piece.size() >= 2) pieces.push_back(piece);
        }
        std::int64_t nameOffset = -1;
        if (o.areaNames && polygon && !f.name.empty()) {
          auto named = names.find({c, r});
          if (named != names.end() && named->second.count(Utf16(f.name))) nameOffset = named->second.at(Utf16(f.name));
        }
        for (auto& piece : pieces) {
          AreaRecordSpec a;
          a.type = f.type;
          a.name = nameOffset;
          a.points = piece;
          if (polygon) {
            // the triangle list the engine draws the polygon with
            a.fan = false;
            if (o.areaTriangles) a.triangles = Triangulate(piece);
          }
          areaPoints = std::max(areaPoints, uint32_t(piece.size() - 2));
          areaSpecs[{c, r}].push_back({fi, a});
        }
      }
  }
  base.maxShapePoints = areaPoints;
  for (auto& t : areaSpecs) {
    std::stable_sort(t.second.begin(), t.second.end(),
                     [](const std::pair<size_t, AreaRecordSpec>& a, const std::pair<size_t, AreaRecordSpec>& b) {
                       return a.second.type < b.second.type;
                     });
    std::vector<AreaRecordSpec> recs;
    std::vector<AreaPiece>& out = areas[MakeTileId(t.first.first, t.first.second, kLevels - 2)];
    for (auto& a : t.second) {
      recs.push_back(a.second);
      out.push_back(AreaPiece{a.first, a.second.type, a.second.points});
    }
    TileSpec& st = spec(t.first.first, t.first.second, kLevels - 2);
    st.present[kAreaOrBuildings] = true;
    st.sections[kAreaOrBuildings] = AreaSection(recs, west + int32_t(t.first.first * stringSide),
                                                south + int32_t((t.first.second + 1) * stringSide), kLevels - 2,
                                                kLevels);
  }
  for (auto& d : detailed) {
    TileSpec& t = spec(d.first, d.second, kLevels);
    const DetailedSection& sec = placed.sections.at(d);
    t.empty = false;
    t.present[kDetailed] = true;
    t.sections[kDetailed] = sec.bytes;
    t.detailedHeaderSize = sec.headerSize;
    detailedTiles.push_back(MakeTileId(d.first, d.second, kLevels));
  }
  // Points of interest: nodes of the detailed tile holding them (one map
  // unit a step, from the tile's left and top edges), named in its string
  // tile's strings; tiles without streets or string tiles without names
  // hold none. The settlements of the string tiles' node sections are nodes
  // of their detailed tiles as well, where those hold streets (their own
  // type, at their own map unit, numbered apart from the points of
  // interest): the views of the detailed tiles name them from there.
  {
    struct Placed {
      NodeRecordSpec spec;
      PoiNode* poi;
      PlaceNode* place;
    };
    std::map<uint32_t, std::vector<Placed>> nodes;
    auto tileOf = [&](const Pt& point, uint32_t& c, uint32_t& r) {
      c = uint32_t(point.first - west) / kDetailSide;
      r = uint32_t(point.second - south) / kDetailSide;
      return placed.sections.count({c, r}) != 0;
    };
    auto specAt = [&](const Pt& point, uint32_t c, uint32_t r, uint8_t type, uint32_t name) {
      NodeRecordSpec n;
      n.type = type;
      n.x = uint32_t(point.first - west) - c * kDetailSide;
      n.y = (r + 1) * kDetailSide - uint32_t(point.second - south);
      n.strings = {name};
      return n;
    };
    std::map<uint32_t, uint32_t> pois;  // tile -> points of interest in it
    for (size_t i = 0; i < net.places.size(); ++i) {
      const osmroads::Place& p = net.places[i];
      const int category = p.key == "place" ? -1 : PoiCategoryOf(p.key, p.value);
      auto it = names.find(stringTileAt(p.point));
      uint32_t c = 0, r = 0;
      if (category < 0 || it == names.end() || !tileOf(p.point, c, r)) continue;
      const uint32_t id = MakeTileId(c, r, kLevels);
      if (pois[id] >= 0x3FFF) continue;  // identifiers of 14 bits
      NodeRecordSpec n = specAt(p.point, c, r, kPoiNodeType, it->second.at(Utf16(p.name)));
      n.category = category;
      n.identifier = pois[id]++;
      poiNodes[id].push_back(PoiNode{i, uint8_t(category), p.point, n.strings[0]});
      nodes[id].push_back(Placed{n, nullptr, nullptr});
    }
    for (auto& t : poiNodes) {
      size_t k = 0;
      for (Placed& n : nodes[t.first]) n.poi = &t.second[k++];
    }
    {
      std::map<uint32_t, uint32_t> settlements;  // tile -> settlements in it
      for (auto& t : placeNodes)
        for (PlaceNode& pn : t.second) {
          const osmroads::Place& p = net.places[pn.place];
          uint32_t c = 0, r = 0;
          if (!tileOf(p.point, c, r)) continue;
          const uint32_t id = MakeTileId(c, r, kLevels);
          NodeRecordSpec n = specAt(p.point, c, r, pn.type, pn.nameOffset);
          n.identifier = settlements[id]++;
          pn.detailed = o.keywordIndex && pn.type <= 4;
          pn.inDetailedTile = true;
          pn.detailedTile = id;
          nodes[id].push_back(Placed{n, nullptr, &pn});
        }
    }
    for (auto& n : nodes) {
      const uint32_t level = kLevels, column = n.first & ((1u << (4 + level)) - 1),
                     row = (n.first >> (4 + level)) & ((1u << (3 + level)) - 1);
      TileSpec& t = spec(column, row, level);
      std::vector<NodeRecordSpec> specs;
      for (const Placed& p : n.second) specs.push_back(p.spec);
      t.present[kNodes] = true;
      t.sections[kNodes] = NodeSection(specs, true);
      // the records by type, each type's count before them (a byte below 128)
      uint32_t at = 0;
      for (uint8_t type = 0; type < 15; ++type) {
        size_t count = 0;
        for (const Placed& p : n.second) count += p.spec.type == type;
        at += count < 128 ? 1 : 2;
        for (const Placed& p : n.second) {
          if (p.spec.type != type) continue;
          if (p.poi) p.poi->recordOffset = at;
          if (p.place) p.place->detailedOffset = at;
          at += uint32_t(NodeSection({p.spec}, true).size()) - 15;
        }
      }
    }
  }
  // Address points (with the keyword index): the house numbers of the
  // extract as address nodes (type 14) of the detailed tile holding them,
  // after the tile's other node types, where the node readers stop. A node
  // holds a run of one street's numbers in the tile, each east and north of
  // the one before (its deltas are unsigned), the node at the first; its
  // street name and the numbers' texts in the location strings.
  addressNodes.clear();
  locationStrings.clear();
  locationStringAt.clear();
  if (o.keywordIndex) {
    std::map<std::pair<uint32_t, uint32_t>, std::map<std::string, std::vector<const osmroads::Address*>>> byTile;
    for (const osmroads::Address& a : net.addresses) {
      const int32_t dx = a.point.first - west, dy = a.point.second - south;
      if (dx < 0 || dy < 0 || dx >= kSide || dy >= kSide) continue;
      const std::pair<uint32_t, uint32_t> cr{uint32_t(dx) / kDetailSide, uint32_t(dy) / kDetailSide};
      if (placed.sections.count(cr)) byTile[cr][a.street].push_back(&a);
    }
    const uint32_t columns = uint32_t(kSide) / kDetailSide;
    for (auto& t : byTile) {
      const uint32_t c = t.first.first, r = t.first.second;
      const int32_t left = west + int32_t(c * kDetailSide), top = south + int32_t((r + 1) * kDetailSide);
      std::vector<std::pair<std::string, AddressNode>> nodes;
      for (auto& st : t.second) {
        std::vector<const osmroads::Address*>& as = st.second;
        std::sort(as.begin(), as.end(), [](const osmroads::Address* a, const osmroads::Address* b) {
          return a->point != b->point ? a->point < b->point : a->number < b->number;
        });
        for (const osmroads::Address* a : as) {
          AddressNode* last = nodes.empty() || nodes.back().first != st.first ? nullptr : &nodes.back().second;
          const auto* prev = last ? &last->numbers.back().second : nullptr;
          if (!prev || a->point.first < prev->first || a->point.second < prev->second ||
              a->point.first - prev->first > 16383 || a->point.second - prev->second > 16383) {
            nodes.push_back({st.first, AddressNode{MakeTileId(c, r, kLevels), r * columns + c, 0, {}}});
            last = &nodes.back().second;
          }
          last->numbers.push_back({a->number, a->point});
        }
      }
      TileSpec& ts = spec(c, r, kLevels);
      Bytes& sec = ts.sections[kNodes];
      if (!ts.present[kNodes]) sec = NodeSection({}, true);
      ts.present[kNodes] = true;
      sec.pop_back();  // the count of type 14 (0): now the address nodes
      PutShort(sec, uint16_t(nodes.size()));
      for (auto& n : nodes) {
        AddressNode& an = n.second;
        an.offset = uint32_t(sec.size());
        const uint32_t h = uint32_t(an.numbers.size());
        PutShort(sec, uint16_t(an.numbers[0].second.first - left));
        PutShort(sec, uint16_t(top - an.numbers[0].second.second));
        // the count: (A & 31) + 1, and a varint of 32s above it
        PutU8(sec, uint8_t(((h - 1) & 31) | (h > 32 ? 0x40 : 0)));
        if (h > 32) PutVarint(sec, (h - 1) >> 5);
        PutCompactU(sec, LocationString(n.first, codec, maxEncoded));
        const auto area = streetAdmin.find(std::make_pair(stringTileOf(c, r), n.first));
        PutShort(sec, uint16_t(area == streetAdmin.end() ? 0 : area->second));  // the area reference
        std::pair<int32_t, int32_t> at = an.numbers[0].second;
        for (auto& number : an.numbers) {
          PutCompactU(sec, LocationString(std::to_string(number.first), codec, maxEncoded));
          PutShort(sec, uint16_t(number.second.first - at.first));
          PutShort(sec, uint16_t(number.second.second - at.second));
          at = number.second;
        }
        addressNodes[n.first].push_back(an);
      }
    }
    for (auto& a : addressNodes)
      std::stable_sort(a.second.begin(), a.second.end(),
                       [](const AddressNode& x, const AddressNode& y) { return x.offset < y.offset; });
  }
  // Buildings: each in the detailed tile of its first point, when that tile
  // holds streets; a buildings block in every such tile.
  if (o.buildings) {
    std::map<uint32_t, std::vector<BuildingItemSpec>> items;
    for (size_t i = 0; i < net.buildings.size(); ++i) {
      const osmroads::Building& b = net.buildings[i];
      if (b.points.size() < 3) continue;
      const int32_t dx = b.points[0].first - west, dy = b.points[0].second - south;
      if (dx < 0 || dy < 0 || dx >= kSide || dy >= kSide) continue;
      const uint32_t id = MakeTileId(uint32_t(dx) / kDetailSide, uint32_t(dy) / kDetailSide, kLevels);
      if (!std::count(detailedTiles.begin(), detailedTiles.end(), id)) continue;
      OutlinePolygon polygon;
      polygon.points = b.points;
      bool fits = true;  // neighbouring points 16-bit offsets apart
      for (size_t k = 1; k < b.points.size(); ++k)
        fits = fits && std::abs(b.points[k].first - b.points[k - 1].first) < 0x4000 &&
               std::abs(b.points[k].second - b.points[k - 1].second) < 0x4000;
      if (!fits) continue;
      // metres to map units (1.11 m a unit north-south), before the reader's
      // scale of 1.636364
      const double metres = b.height > 0 ? b.height : kDefaultBuildingHeight;
      polygon.height = uint16_t(std::min(65535.0, std::round(metres / 1.11 / 1.636364)));
      items[id].push_back(BuildingItemSpec{1, OutlineRecord({polygon}, west, south)});
      buildings[id].push_back(BuildingPiece{i, polygon});
    }
    for (auto& d : detailed) {
      const uint32_t id = MakeTileId(d.first, d.second, kLevels);
      TileSpec& t = spec(d.first, d.second, kLevels);
      t.sections[kAreaOrBuildings] = TileBuildingsBlock(items[id]);
      t.present[kAreaOrBuildings] = true;
      t.bases[kAreaOrBuildings] = 0x00B00000u + t.number;  // the block's marker
      buildingBlocks[id] = t.sections[kAreaOrBuildings];
    }
  }
  zoneFiles = ZoneFiles(specs, kLevels, &placedTiles);

  // Base values and the map file.
  base.formatA = options.formatVersion;
  base.SetSquareMap(west, south, kSide, uint8_t(kLevels));
  base.wgsX = uint32_t(std::lround(std::max(0.0, west / 1e5)));
  base.wgsY = uint32_t(std::lround(std::max(0.0, south / 1e5)));
  for (auto& s : placed.sections) {
    const Bytes& b = s.second.bytes;
    std::vector<uint32_t> starts;
    for (auto& r : records)
      if (r.tile == MakeTileId(s.first.first, s.first.second, kLevels)) starts.push_back(r.offset);
    std::sort(starts.begin(), starts.end());
    const uint32_t end = uint32_t(b.size()) - s.second.headerSize;
    for (size_t k = 0; k < starts.size(); ++k)
      maxRecordSize = std::max(maxRecordSize, (k + 1 < starts.size() ? starts[k + 1] : end) - starts[k]);
  }
  if (maxRecordSize > 0xFFFF) throw std::runtime_error("a street record is too long");
  // the largest tile block (the readers' main buffer holds one whole)
  uint32_t maxBlock = 0;
  for (auto& t : specs)
    for (int k = 0; k < kSectionCount; ++k)
      if (t.present[k]) maxBlock = std::max(maxBlock, uint32_t(t.sections[k].size()));
  base.SetExt(1, 0, maxBlock);
  base.word1 = uint16_t(maxRecordSize);
  base.word2 = uint16_t(maxRecordSize);
  base.word3 = uint16_t(maxRecordSize);
  if (o.upperLevels) {
    if (maxUpperRecord > 0xFFFF) throw std::runtime_error("an upper-level record is too long");
    base.SetUpperLevels(1, o.upperLevels >= 2 ? 2 : 1, uint16_t(std::max(maxUpperRecord, 1u)),
                        std::max(upperComponents, 1u));
  }

  TileCountries countries;
  countries.alphabet = {options.country};
  countries.strings = {{options.country}};
  countries.levels.resize(kLevels + 1);
  for (auto& t : specs) countries.levels[t.level][{t.column, t.row}] = 0;
  MapFileBlocks blocks;
  blocks.tileCountries = countries.Serialize();
  base.SetPair(4, ~0ull, blocks.tileCountries.size());
  blocks.flags = 0x4C;
  if (o.buildings) {
    blocks.flags |= 0x10;
    blocks.buildings = BuildingsSection(west, south, west + kSide, south + kSide, {});
  }
  // the location index (sizes in base pairs 9 and 10): the street names,
  // the refs, the names of the settlements and those of the points of
  // interest (with their names in other languages), each once per kind
  std::vector<std::u16string> kinds[4];
  for (const osmroads::Way& w : net.ways) {
    if (!w.name.empty()) kinds[0].push_back(u"0" + Utf16(w.name));
    if (!w.ref.empty()) kinds[1].push_back(u"2" + Utf16(w.ref));
  }
  for (const osmroads::Place& p : net.places) {
    std::vector<std::u16string>& of = kinds[p.key == "place" ? 2 : 3];
    of.push_back(u"0" + Utf16(p.name));
    for (const auto& n : p.names) of.push_back(u"0" + Utf16(n.second));
  }
  std::vector<std::string> indexed;
  for (const auto& k : kinds) {
    const std::vector<std::string> once = MakeLocationIndex(k).names;
    indexed.insert(indexed.end(), once.begin(), once.end());
  }
  locations = MakeLocationIndex(indexed);
  if (o.keywordIndex) KeywordIndex(net, codec, maxEncoded);
  base.SetExt(19, 0, locations.largest);
  base.SetPair(9, locations.index.size(), ~0ull);
  base.SetPair(10, locations.records.size(), ~0ull);
  // the lane patterns block
  {
    std::vector<std::vector<uint8_t>> lanes;
    std::vector<std::vector<uint16_t>> figures;
    for (const LanePattern& p : lanePatterns) {
      lanes.push_back(p.lanes);
      figures.push_back(p.figures);
      for (uint16_t& f : figures.back()) ++f;  // the file holds each figure plus 1
    }
    blocks.lanes = LaneBlock(lanes, figures, laneConnections);
    base.maxLane = base.maxLaneFig = uint32_t(lanePatterns.size());
    base.maxLaneCon = uint32_t(laneConnections.size());
  }
  blocks.baseValues = base.Serialize();
  blocks.decoder = codec.DecoderBlock(maxEncoded);
  MapInfo info;
  info.name = u"OpenStreetMap extract";
  info.notice = u"(c) OpenStreetMap contributors, ODbL";
  info.countries = {options.country};
  info.box[0] = minX;
  info.box[1] = minY;
  info.box[2] = maxX;
  info.box[3] = maxY;
  info.squares = {{1}};
  blocks.mapInfo = info.Serialize();
  blocks.routeHuffman = placed.table;
  blocks.locHuffman = locations.table;
  mapFile = MapFile(blocks);
  mapBlocks = blocks;
  box[0] = minX;
  box[1] = minY;
  box[2] = maxX;
  box[3] = maxY;
}

mapwriter::RegionSpec OsmMap::RegionSpecOf() const {
  using namespace mapwriter;
  RegionSpec r;
  r.contentId = options.mapId;
  r.mapId = options.mapId;
  r.version = options.version;
  MapFileBlocks all = mapBlocks;
  all.flags |= 0x7C;  // every block present: a region carries all nine
  r.mapFile = MapFile(all);
  // the versioned map information record at the country list position, the
  // map rectangle as its country's outline at both levels
  MapInfoRecord info;
  info.name = "OpenStreetMap extract";
  info.notice = "(c) OpenStreetMap contributors, ODbL";
  info.countries = {options.country};
  for (int k = 0; k < 4; ++k) info.box[k] = box[k];
  CountryOutline outline;
  outline.country = options.country;
  outline.rings[0] = {{{west, south}, {west + kSide, south}, {west + kSide, south + kSide}, {west, south + kSide}}};
  outline.rings[1] = outline.rings[0];
  info.outlines = {outline};
  const Bytes record = info.Serialize();
  r.countryList.assign(record.begin() + 4, record.end());
  r.countries = {RegionCountry{1, options.country, 0, 0, 0, 0}};
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> local;
  for (const PlacedTile& t : placedTiles) {
    const uint32_t level = (t.id >> 7) == 0 ? 0 : uint32_t(31 - __builtin_clz(t.id >> 7)) / 2;
    const uint32_t column = t.id & ((1u << (4 + level)) - 1), row = (t.id >> (4 + level)) & ((1u << (3 + level)) - 1);
    r.zones[t.zone].first = ZoneOfTile(column, row, level, kLevels).tiles;
    const Bytes& z = zoneFiles.at(t.zone);
    r.zones[t.zone].second[t.index] = Bytes(z.begin() + t.fileOffset, z.begin() + t.fileOffset + t.size);
    if (level == kLevels - 1) local.push_back({t.id, {t.zone, t.index, t.size}});
  }
  if (options.upperLevels) {
    // upper level 0 the coarsest
    if (options.upperLevels >= 2) {
      r.partLevels.emplace_back();
      for (auto& p : coarseParts) r.partLevels.back().push_back(p.second);
    }
    r.partLevels.emplace_back();
    for (auto& p : upperParts) r.partLevels.back().push_back(p.second);
  } else {
    r.levels.push_back(local);
  }
  const int32_t rect[4] = {west, south, west + kSide, south + kSide};
  r.locations = options.keywordIndex ? LocationSection({options.country}, rect, locations.index, locations.records,
                                                        locationBlock, locationStrings, groupBounds)
                                      : LocationSection({options.country}, rect, locations.index, locations.records,
                                                        Bytes(), Bytes());
  return r;
}

mapwriter::ListEntry OsmMap::ListEntryOf() const {
  mapwriter::ListEntry e;
  e.mapId = options.mapId;
  e.version = options.version;
  e.kind = 4;
  e.name = u"OpenStreetMap extract";
  e.countries = {{options.country, 0}};
  return e;
}

const Record* OsmMap::Find(uint32_t tile, uint32_t offset) const {
  auto it = m_index.find({tile, offset});
  return it == m_index.end() ? nullptr : &records[it->second];
}

std::string OsmMap::WriteTo(const std::string& root) const {
  mapwriter::WorldLand land;
  land.landClass = options.country;
  land.ring = {{west, south}, {west + kSide, south}, {west + kSide, south + kSide}, {west, south + kSide}};
  const std::string online = mapwriter::WriteMapFolder(root, options.mapId, options.version, mapFile, zoneFiles,
                                                        mapwriter::WorldMapFile({land}));
  // the installed-map entries: the server maps list beside the map file,
  // the region file in the maps folder
  auto put = [](const std::string& path, const mapwriter::Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
  };
  put(online + "MapsListBackup.txt", mapwriter::ServerMapsList({ListEntryOf()}));
  put(root + "/Data/Maps/" + std::to_string(options.mapId) + ".cmap", mapwriter::RegionFile(RegionSpecOf()));
  return online;
}

std::vector<std::pair<int32_t, int32_t>> TrackPoints(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::pair<int32_t, int32_t>> out;
  // Each <trkpt lat="..." lon="..."> in turn, its two numbers of digits,
  // signs and points (a point of another form is passed over).
  const std::string head = "<trkpt lat=\"", middle = "\" lon=\"";
  auto number = [&text](size_t from) {
    size_t end = from;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '-' ||
                                 text[end] == '.'))
      ++end;
    return end;
  };
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const size_t lat = at + head.size(), latEnd = number(lat);
    if (latEnd == lat || text.compare(latEnd, middle.size(), middle) != 0) continue;
    const size_t lon = latEnd + middle.size(), lonEnd = number(lon);
    if (lonEnd == lon || lonEnd >= text.size() || text[lonEnd] != '"') continue;
    out.push_back({int32_t(std::lround(std::stod(text.substr(lon, lonEnd - lon)) * 100000)),
                   int32_t(std::lround(std::stod(text.substr(lat, latEnd - lat)) * 100000))});
  }
  return out;
}

// ---- The keyword search's location section ------------------------------------------------
//
// Location block (kind 8), by group, the records' offsets being the location
// numbers:
// - group 1, one per written settlement: an area-name record, B = 15 << 1 | 1,
//   packed node offset 0, packed grid number of the detailed tile holding
//   the settlement (its centre is where the reader puts it), packed offset of
//   its name in the location strings; a city, town or village that is a
//   node of its detailed tile (PlaceNode::detailed) a node record instead,
//   B = type << 1 | 1, packed offset of the node in the tile's node section,
//   packed grid number of the tile, packed city number (its
//   SearchLocation::city, the place its streets' key names), so that the
//   address step below the country lists it as a city;
// - group 5, one per street name of the written records: a street record
//   naming every record of that name as its links (at most 4095, by record
//   offset): B = C << 4 (C > 15: (C >> 8) << 4 | 2, then the byte C & 255),
//   packed name offset << 2, packed x - west and packed north - y of the
//   middle point of the first record of that name, packed record offset << 1
//   and packed grid number of its detailed tile for the first link, then per
//   further link the packed offset delta and the signed packed grid delta;
// - group 8, one per written point of interest: a node record, B = 12 << 1 |
//   1, packed offset of its record in its detailed tile's node section,
//   packed grid number of that tile.
// Group bounds h5..h12: h5 = h6 = h7 = h8 = h9 the end of the settlements, h10 =
// h11 the end of the streets, h12 the end of the points of interest.
// Location strings (kind 25): a 0 byte, then each name once, coded with the
// map's strings ("0<name>"), then room for one longest string.
// Category keys ":a%03d" (the category): the points of interest of each
// category, entries as the words'.
// Address-step keys ".c%08d" (the city number, SearchLocation::city): the
// streets of each city, entries of one varint each, the delta of X (number
// << 1 | 1); ".a%03d" (the country number, Options::country): the
// settlements as the country's regions, entries as the cities'.
// Keys: every word of each name (split at space ( ) , . : ; < > [ ] { }
// line feed, carriage return and '-'; an apostrophe stays in its word),
// folded for search, in UTF-8; an entry (location, its whole-word flag set)
// per location and word, and the folded country code ("and") with every
// location, its flag clear. Entries ascend by location number: varint V =
// (X - previous X) << 1 | a cell delta follows, X = number << 1 | flag;
// varint W = the cell code's delta (mod 2^32; the running code restarts at 0
// with each new group); byte G = category << 1 in groups 8 and 9. The cell
// code interleaves (x - west) / 1600 and (y - north) / 1600 (signed), bit k
// of the first to bit 2k, of the second to bit 2k + 1.
namespace {
std::vector<std::string> FoldedWords(const std::u16string& name) {
  std::vector<std::string> out;
  std::u16string word;
  auto flush = [&]() {
    if (word.empty()) return;
    std::u16string folded = word;
    TQ7StrNormalizeForSearch(folded.data(), false);
    folded.resize(std::char_traits<char16_t>::length(folded.c_str()));
    std::string utf8;
    for (char16_t c : folded) {
      if (c < 0x80) {
        utf8.push_back(char(c));
      } else if (c < 0x800) {
        utf8.push_back(char(0xC0 | c >> 6));
        utf8.push_back(char(0x80 | (c & 0x3F)));
      } else {
        utf8.push_back(char(0xE0 | c >> 12));
        utf8.push_back(char(0x80 | (c >> 6 & 0x3F)));
        utf8.push_back(char(0x80 | (c & 0x3F)));
      }
    }
    if (!utf8.empty() && std::find(out.begin(), out.end(), utf8) == out.end()) out.push_back(utf8);
    word.clear();
  };
  static const std::u16string kSeparators = u" (),.:;<>[]{}\n\r-";
  for (char16_t c : name) {
    if (kSeparators.find(c) != std::u16string::npos) flush();
    else word.push_back(c);
  }
  flush();
  return out;
}

uint32_t CellCode(int32_t x, int32_t y, int32_t west, int32_t north) {
  const uint32_t dx = uint32_t((x - west) / 1600), dy = uint32_t((y - north) / 1600);
  uint32_t c = 0;
  for (uint32_t k = 0; k < 16; ++k) c |= ((dx >> k) & 1u) << (2 * k) | ((dy >> k) & 1u) << (2 * k + 1);
  return c;
}
}  // namespace

mapwriter::MapString OsmMap::VariantString(const std::string& name, const std::map<std::string, std::string>& names) {
  using namespace mapwriter;
  MapString s{NameEntry{u"0" + Utf16(name), 1, u""}, {}, false};
  for (const auto& v : kNameVariants) {
    auto it = names.find(v.tag);
    if (it == names.end() || it->second == name) continue;
    s.alternatives.push_back(NameEntry{u"0" + Utf16(it->second), v.language, u""});
  }
  return s;
}

uint32_t OsmMap::VariantStringOffset(const std::string& name, const std::map<std::string, std::string>& names,
                                     const mapwriter::StringCodec& codec, uint16_t& maxEncoded) {
  using namespace mapwriter;
  const MapString s = VariantString(name, names);
  if (s.alternatives.empty()) return LocationString(name, codec, maxEncoded);
  if (locationStrings.empty()) locationStrings.assign(1, 0);
  const uint32_t at = uint32_t(locationStrings.size());
  const Bytes e = codec.Encode(s);
  maxEncoded = std::max<uint16_t>(maxEncoded, uint16_t(e.size()));
  PutBytes(locationStrings, e);
  return at;
}

uint32_t OsmMap::LocationString(const std::string& name, const mapwriter::StringCodec& codec, uint16_t& maxEncoded) {
  using namespace mapwriter;
  if (locationStrings.empty()) locationStrings.assign(1, 0);
  auto it = locationStringAt.find(name);
  if (it != locationStringAt.end()) return it->second;
  const uint32_t at = uint32_t(locationStrings.size());
  const Bytes e = codec.Encode(MapString{NameEntry{u"0" + Utf16(name), 1, u""}, {}, false});
  maxEncoded = std::max<uint16_t>(maxEncoded, uint16_t(e.size()));
  PutBytes(locationStrings, e);
  locationStringAt[name] = at;
  return at;
}

void OsmMap::KeywordIndex(const osmroads::Network& net, const mapwriter::StringCodec& codec, uint16_t& maxEncoded) {
  using namespace mapwriter;
  const int32_t north = south + kSide;
  const uint32_t columns = uint32_t(kSide) / kDetailSide;
  searchLocations.clear();
  locationBlock.clear();
  auto gridOf = [&](const Pt& p) {
    return uint32_t(p.second - south) / kDetailSide * columns + uint32_t(p.first - west) / kDetailSide;
  };
  auto add = [&](SearchLocation l) {
    l.number = uint32_t(locationBlock.size());
    searchLocations.push_back(l);
  };
  // settlements
  for (const auto& t : placeNodes)
    for (const PlaceNode& pn : t.second) {
      const osmroads::Place& p = net.places[pn.place];
      const uint32_t grid = gridOf(pn.pos);
      SearchLocation l;
      l.group = 1;
      l.name = p.name;
      l.place = pn.place;
      l.city = uint32_t(searchLocations.size()) + 1;
      if (pn.detailed) {
        // a city: its node in the detailed tile and its city number
        l.type = pn.type;
        l.point = p.point;
        add(l);
        PutU8(locationBlock, uint8_t(pn.type << 1 | 1));
        PutCompactU(locationBlock, pn.detailedOffset);
        PutCompactU(locationBlock, gridOf(p.point));
        PutCompactU(locationBlock, l.city);
        continue;
      }
      l.point = {west + int32_t(grid % columns * kDetailSide + kDetailSide / 2),
                 south + int32_t(grid / columns * kDetailSide + kDetailSide / 2)};
      add(l);
      PutU8(locationBlock, 15 << 1 | 1);
      PutCompactU(locationBlock, 0);
      PutCompactU(locationBlock, grid);
      PutCompactU(locationBlock, VariantStringOffset(p.name, p.names, codec, maxEncoded));
    }
  const uint32_t placesEnd = uint32_t(locationBlock.size());
  // the city number of the nearest city, town or village (0 without one)
  auto CityOf = [&](const Pt& at) {
    uint32_t city = 0;
    double nearest = 0;
    for (const SearchLocation& s : searchLocations) {
      if (s.group != 1 || PlaceNodeType(net.places[s.place].value) > 4) continue;
      const Pt& q = net.places[s.place].point;
      const double d = std::hypot(double(q.first - at.first), double(q.second - at.second));
      if (city == 0 || d < nearest) {
        city = s.city;
        nearest = d;
      }
    }
    return city;
  };
  // address points: one record per street naming its address nodes
  for (const auto& s : addressNodes) {
    const std::vector<AddressNode>& nodes = s.second;
    if (nodes.empty()) continue;
    SearchLocation l;
    l.group = 7;
    l.name = s.first;
    l.point = nodes[0].numbers[0].second;
    l.city = CityOf(l.point);
    add(l);
    const uint32_t count = uint32_t(std::min<size_t>(nodes.size(), 8191));
    PutU8(locationBlock, 14 << 1 | 1);
    PutU8(locationBlock, uint8_t((count & 31) << 3 | (count > 31 ? 1 : 0)));
    if (count > 31) PutU8(locationBlock, uint8_t(count >> 5));
    PutCompactU(locationBlock, nodes[0].offset);
    PutCompactU(locationBlock, nodes[0].grid);
    for (uint32_t k = 1; k < count; ++k) {
      PutCompactU(locationBlock, nodes[k].offset - nodes[k - 1].offset);
      PutCompactS(locationBlock, int32_t(nodes[k].grid) - int32_t(nodes[k - 1].grid));
    }
  }
  const uint32_t addressesEnd = uint32_t(locationBlock.size());
  // streets: one per name, naming every record of that name
  std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>> streetLinks;  // (record offset, grid)
  for (const Record& r : records) {
    const std::string& name = net.ways[net.links[r.link].way].name;
    if (r.name.empty() || name.empty() || r.points.empty()) continue;
    const Pt& a = r.points[0];
    const Pt& z = r.points.size() > 1 ? r.points[1] : r.points[0];
    streetLinks[name].push_back({r.offset, gridOf({(a.first + z.first) / 2, (a.second + z.second) / 2})});
  }
  for (auto& s : streetLinks) {
    std::sort(s.second.begin(), s.second.end());
    if (s.second.size() > 4095) s.second.resize(4095);
  }
  std::set<std::string> streetNames;
  for (const Record& r : records) {
    const std::string& name = net.ways[net.links[r.link].way].name;
    if (r.name.empty() || name.empty() || !streetNames.insert(name).second) continue;
    SearchLocation l;
    l.group = 5;
    l.name = name;
    l.point = r.points[r.points.size() / 2];
    l.city = CityOf(l.point);
    add(l);
    const auto& links = streetLinks[name];
    const uint32_t count = uint32_t(links.size());
    PutU8(locationBlock, uint8_t((count > 15 ? (count >> 8) : count) << 4 | (count > 15 ? 2 : 0)));
    if (count > 15) PutU8(locationBlock, uint8_t(count));
    PutCompactU(locationBlock, LocationString(name, codec, maxEncoded) << 2);
    PutCompactU(locationBlock, uint32_t(l.point.first - west));
    PutCompactU(locationBlock, uint32_t(north - l.point.second));
    for (uint32_t k = 0; k < count; ++k) {
      if (k == 0) {
        PutCompactU(locationBlock, links[0].first << 1);
        PutCompactU(locationBlock, links[0].second);
      } else {
        PutCompactU(locationBlock, links[k].first - links[k - 1].first);
        PutCompactS(locationBlock, int32_t(links[k].second) - int32_t(links[k - 1].second));
      }
    }
  }
  const uint32_t streetsEnd = uint32_t(locationBlock.size());
  // points of interest
  for (const auto& t : poiNodes)
    for (const PoiNode& pn : t.second) {
      SearchLocation l;
      l.group = 8;
      l.name = net.places[pn.place].name;
      l.place = pn.place;
      l.point = pn.pos;
      l.category = pn.category;
      add(l);
      PutU8(locationBlock, kPoiNodeType << 1 | 1);
      PutCompactU(locationBlock, pn.recordOffset);
      PutCompactU(locationBlock, gridOf(pn.pos));
    }
  const uint32_t poisEnd = uint32_t(locationBlock.size());
  locationStrings.insert(locationStrings.end(), size_t(maxEncoded) + 2, 0);
  // groups in number order: 1, 2, 3 settlements, 4 (postcodes: none), 7 address points, 5 streets, 6, 8 points
  // of interest
  const uint32_t bounds[8] = {placesEnd, placesEnd, placesEnd, placesEnd, addressesEnd, streetsEnd, streetsEnd, poisEnd};
  std::copy(bounds, bounds + 8, groupBounds);

  // keys and their entry lists
  struct Entry {
    uint32_t number;
    bool full;
    const SearchLocation* at;
  };
  std::map<std::string, std::vector<Entry>> keys;
  std::string country = CountryIso3FromIndex(options.country) ? CountryIso3FromIndex(options.country) : "";
  for (char& c : country) c = char(std::tolower(uint8_t(c)));
  for (const SearchLocation& l : searchLocations) {
    std::set<std::string> words;
    for (const std::string& w : FoldedWords(Utf16(l.name))) words.insert(w);
    if (l.group == 1)  // a settlement's names in the other languages
      for (const auto& v : net.places[l.place].names)
        for (const std::string& w : FoldedWords(Utf16(v.second))) words.insert(w);
    for (const std::string& w : words) keys[w].push_back(Entry{l.number, true, &l});
    if (l.group == 8) {
      char code[16];
      std::snprintf(code, sizeof code, ":a%03u", unsigned(l.category));
      keys[code].push_back(Entry{l.number, true, &l});
    }
    if (!country.empty()) keys[country].push_back(Entry{l.number, false, &l});
  }
  std::map<std::string, Bytes> lists;
  std::map<uint32_t, uint32_t> lastOfCity;  // city -> X of its key's last entry
  for (const SearchLocation& l : searchLocations) {
    if ((l.group != 5 && !(l.group == 7 && options.addressPointsInCityKeys)) || l.city == 0) continue;
    char key[16];
    std::snprintf(key, sizeof key, ".c%08u", l.city);
    const uint32_t x = l.number << 1 | 1;
    PutVarint(lists[key], x - lastOfCity[l.city]);
    lastOfCity[l.city] = x;
  }
  // the country's regions: its settlements
  {
    char key[16];
    std::snprintf(key, sizeof key, ".a%03u", unsigned(options.country));
    uint32_t last = 0;
    for (const SearchLocation& l : searchLocations) {
      if (l.group != 1) continue;
      const uint32_t x = l.number << 1 | 1;
      PutVarint(lists[key], x - last);
      last = x;
    }
  }
  for (auto& k : keys) {
    std::sort(k.second.begin(), k.second.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    Bytes& b = lists[k.first];
    uint32_t x = 0, cell = 0;
    int previousGroup = -1;
    for (const Entry& e : k.second) {
      const uint32_t nx = e.number << 1 | (e.full ? 1u : 0u);
      if (e.at->group != previousGroup) cell = 0;
      previousGroup = e.at->group;
      const uint32_t code = CellCode(e.at->point.first, e.at->point.second, west, north);
      const uint32_t w = code - cell;
      PutVarint(b, (nx - x) << 1 | (w != 0 ? 1u : 0u));
      if (w != 0) PutVarint(b, w);
      if (e.at->group >= 8) PutU8(b, uint8_t(e.at->category << 1));
      x = nx;
      cell = code;
    }
  }
  locations = MakeKeywordIndex(lists);
  uint32_t largest = locations.largest;
  for (size_t i = 0; i < searchLocations.size(); ++i) {
    const uint32_t end = i + 1 < searchLocations.size() ? searchLocations[i + 1].number : poisEnd;
    largest = std::max(largest, end - searchLocations[i].number);
  }
  locations.largest = largest;
}

bool Inside(const std::vector<std::pair<int32_t, int32_t>>& ring, const std::pair<int32_t, int32_t>& q) {
  bool in = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Pt &a = ring[i], &b = ring[j];
    if ((a.second > q.second) != (b.second > q.second) &&
        q.first < double(b.first - a.first) * (q.second - a.second) / double(b.second - a.second) + a.first)
      in = !in;
  }
  return in;
}

}  // namespace osmmap
