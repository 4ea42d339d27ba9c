// The Monaco extract written as map 12 of Monaco's country, with its
// places, addresses, admin areas and keyword index: the bytes of its region
// file, a content file of type 3 with content id 12 (what the content
// server hands out for the Monaco map). Needs WAYLINE_OSM_DATA and the OSM
// map writer's library.
#pragma once
#include <cstdint>
#include <string>

#include "OsmMap.h"
#include "OsmRoads.h"
#include "Platform/LanguageCode.h"

namespace wayline_test {

// The same extract as map (and content) id mapId.
inline std::string MonacoRegionAs(uint32_t mapId) {
  osmmap::Options o;
  o.mapId = mapId;
  o.country = uint8_t(CountryIndexFromIso3("MCO"));
  // with its places, addresses and admin areas (waypoints are named from
  // them) and the keyword index
  const std::string path = std::string(WAYLINE_OSM_DATA) + "/monaco.osm.gz";
  osmroads::Network n = osmroads::Read(path);
  n.places = osmroads::ReadPlaces(path, &n.addresses);
  n.admins = osmroads::ReadAdminAreas(path);
  o.keywordIndex = true;
  const osmmap::OsmMap map(n, o);
  const mapwriter::Bytes b = mapwriter::RegionFile(map.RegionSpecOf());
  return std::string(b.begin(), b.end());
}

inline const std::string& MonacoRegion() {
  static const std::string bytes = MonacoRegionAs(12);
  return bytes;
}

}  // namespace wayline_test
