// A world map of seven cities in and around Andorra at their real
// positions, written by the world map writer: the cities of the city
// searches (by name and around a point) of the search tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/LanguageCode.h"
#include "support/wwm_writer.h"

namespace wwm_test {

struct WorldCity {
  const char* name;
  double lat, lon;
  const char* country;  // ISO 3166 alpha-3
};

// In the order of their search forms (the written name index).
inline const std::vector<WorldCity>& CitiesAroundAndorra() {
  static const std::vector<WorldCity> cities = {
      {"Andorra la Vella", 42.5063, 1.5218, "AND"}, {"Barcelona", 41.3874, 2.1686, "ESP"},
      {"Encamp", 42.5347, 1.5801, "AND"},           {"Escaldes-Engordany", 42.5098, 1.5389, "AND"},
      {"La Seu d'Urgell", 42.3578, 1.4561, "ESP"},  {"Sant Julià de Lòria", 42.4636, 1.4912, "AND"},
      {"Toulouse", 43.6045, 1.4440, "FRA"}};
  return cities;
}

// The writer stores each byte as one UTF-16 unit: names go in as Latin-1.
inline std::string Latin1(const char* utf8) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if (*p >= 0xC0 && p[1]) {
      out.push_back(char(((*p & 0x1F) << 6) | (p[1] & 0x3F)));
      ++p;
    } else {
      out.push_back(char(*p));
    }
  }
  return out;
}

// A node record of the country with 4-byte position forms.
inline Bytes CityNode(uint8_t country, uint32_t x, uint32_t y, uint32_t name) {
  Bytes b;
  b.push_back(country);
  ShortForm(b, x << 2, 0);
  ShortForm(b, y << 2, 0);
  ShortForm(b, 10000u << 3, 0);
  Compact(b, name);
  return b;
}

// The world map of the cities, all in level-0 square 20 (origin 0, 0), each
// of its own country (withCountries) or of country 1; with andorraLand the
// land round the principality is Andorra's, as AndorraWorld's.
inline Bytes CitiesWorldMap(const std::vector<WorldCity>& cities, bool withCountries, bool andorraLand = false) {
  Writer w;
  w.languages = {"eng"};
  for (const WorldCity& c : cities) w.names.push_back({{0, Latin1(c.name)}});
  std::vector<uint32_t> names;
  w.Build(&names);
  Bytes nodes;
  for (size_t i = 0; i < cities.size(); ++i) {
    w.pairs.push_back({i, 0, uint32_t(nodes.size())});
    const uint8_t country = withCountries ? uint8_t(CountryIndexFromIso3(cities[i].country)) : 1;
    const Bytes n = CityNode(country, uint32_t(std::lround(cities[i].lon * 100000)),
                             uint32_t(std::lround(cities[i].lat * 100000)), names[i]);
    nodes.insert(nodes.end(), n.begin(), n.end());
  }
  w.blocks[Writer::kNodes][0][20] = nodes;
  if (andorraLand) {
    Area land;
    land.cls = uint8_t(CountryIndexFromIso3("AND"));
    land.count = 5;
    land.stored = {{140000, 4240000}, {170000, 4240000}, {170000, 4265000}, {140000, 4265000}};
    w.blocks[Writer::kLands][0][20] = AreaRecord(land);
  }
  return w.Build();
}

inline bool WriteWorldMap(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The world map of the seven cities around Andorra (each of its country,
// the land round the principality Andorra's, where the Andorra maps lie) as
// the world map of each data root ("Data/Res/WWM.mmd").
inline bool WriteCitiesAroundAndorra(const std::vector<std::string>& roots) {
  const Bytes world = CitiesWorldMap(CitiesAroundAndorra(), true, true);
  for (const std::string& root : roots)
    if (!WriteWorldMap(root + "Data/Res/WWM.mmd", world)) return false;
  return true;
}

}  // namespace wwm_test
