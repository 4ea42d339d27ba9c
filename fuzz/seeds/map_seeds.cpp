// Seeds of fuzz_map_files: map_seeds SEED_FOLDER. The test town of the map
// writer in a few forms: its map file (first byte 0), each zone file (1,
// zone index), and its sections (2, section reader).
// Seeds of fuzz_map_routes: map_seeds routes SEED_FOLDER. The town's map file
// (0), zone files (1, zone index) and base-value frames (2: origin and
// extent, the town's own and ones out of range).
// Seeds of fuzz_region_locations: map_seeds locations SEED_FOLDER. Location
// sections of the town's region (0, every country) with sound boxes and one
// at the end of the int32 range, and the whole region file (1).
// Seeds of fuzz_keyword_search: map_seeds keywords SEED_FOLDER. Location
// sections of the town as a keyword index of the fuzz target's keys (its
// map's decode tree is made for them): every key with an entry list over a
// location block of street records (group 5) and point-of-interest node
// records (group 8), the lists whole and cut short.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "MapWriter.h"

namespace {

std::string g_folder;
int g_written = 0;

void Put(const std::string& name, const mapwriter::Bytes& head, const mapwriter::Bytes& bytes) {
  std::ofstream file(g_folder + "/" + name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  g_written += file.good();
}

void Seeds(const std::string& tag, const mapwriter::TownOptions& options) {
  const mapwriter::Town town(options);
  Put(tag + "-map", {0}, town.mapFile);
  uint8_t index = 0;
  for (const auto& zone : town.zoneFiles) {
    Put(tag + "-zone-" + std::to_string(zone.first), {1, index++}, zone.second);
  }
  Put(tag + "-base-values", {2, 0}, town.blocks.baseValues);
  Put(tag + "-route-huffman", {2, 1}, town.blocks.routeHuffman);
  Put(tag + "-location-huffman", {2, 1}, town.blocks.locHuffman);
  Put(tag + "-string-decoder", {2, 2}, town.blocks.decoder);
  if (!town.blocks.lanes.empty()) Put(tag + "-lanes", {2, 3}, town.blocks.lanes);
}

void RouteSeeds() {
  const mapwriter::Town town;
  Put("town-map", {0}, town.mapFile);
  uint8_t index = 0;
  for (const auto& zone : town.zoneFiles) Put("town-zone-" + std::to_string(zone.first), {1, index++}, zone.second);
  struct Frame {
    const char* name;
    double lon, lat;
    int32_t rect[4];
  } frames[] = {
      {"town", town.base.refLongitude, town.base.refLatitude,
       {town.base.rect[0], town.base.rect[1], town.base.rect[2], town.base.rect[3]}},
      {"longitude-500", 500.0, town.base.refLatitude,
       {town.base.rect[0], town.base.rect[1], town.base.rect[2], town.base.rect[3]}},
      {"latitude-nan", town.base.refLongitude, std::nan(""),
       {town.base.rect[0], town.base.rect[1], town.base.rect[2], town.base.rect[3]}},
      {"extent-wider-than-the-world", town.base.refLongitude, town.base.refLatitude,
       {INT32_MIN, town.base.rect[1], INT32_MAX, town.base.rect[3]}},
  };
  for (const Frame& f : frames) {
    mapwriter::Bytes b(33, 2);
    std::memcpy(&b[1], &f.lon, 8);
    std::memcpy(&b[9], &f.lat, 8);
    std::memcpy(&b[17], f.rect, 16);
    b.push_back(0);  // the street pair pick
    Put(std::string("frame-") + f.name, {}, b);
  }
}

void LocationSeeds() {
  const mapwriter::Town town;
  const int32_t x = mapwriter::Town::kWest + mapwriter::Town::kSide / 2;
  const int32_t y = mapwriter::Town::kSouth + mapwriter::Town::kSide / 2;
  const mapwriter::Bytes b = {'B', 'B', 'B', 'B'}, c = {'C', 'C', 'C'}, d = {'D', 'D'}, strings(64, 0);
  struct Box {
    const char* name;
    int32_t corners[4];
  } boxes[] = {
      {"town", {x - 5000, y - 5000, x + 5000, y + 5000}},
      {"box-at-the-end-of-the-range", {0x7FFF0000, y - 5000, 0x7FFF0000, y + 5000}},
      {"box-across-the-range", {-0x7FFF0000, -0x7FFF0000, 0x7FFF0000, 0x7FFF0000}},
  };
  mapwriter::RegionSpec spec = town.RegionSpecOf();
  for (const Box& box : boxes) {
    mapwriter::Bytes section = mapwriter::LocationSection({0x0E, 0x51}, box.corners, b, c, d, strings, 1, 2);
    Put(std::string("section-") + box.name, {0, 255}, section);
    if (box.name == boxes[0].name) spec.locations = section;
  }
  Put("region-file", {1, 0x0E}, mapwriter::RegionFile(spec));
}

void KeywordSeeds() {
  // the keys of fuzz/keyword_search.cpp
  static const char* const kKeywords[] = {"1", "12", "avenue", "blue", "city", "fuel", "lake", "lane", "park", "station"};
  const int32_t x = mapwriter::Town::kWest + mapwriter::Town::kSide / 2;
  const int32_t y = mapwriter::Town::kSouth + mapwriter::Town::kSide / 2;
  const int32_t box[4] = {x - 5000, y - 5000, x + 5000, y + 5000};
  // four streets (B 0, no name, x and y), two nodes (B 12 << 1 | 1, node offset, tile index) and address points
  mapwriter::Bytes block;
  std::vector<uint32_t> numbers;
  for (uint32_t k = 0; k < 4; ++k) {
    numbers.push_back(uint32_t(block.size()));
    mapwriter::PutU8(block, 0);
    mapwriter::PutCompactU(block, 0);
    mapwriter::PutCompactU(block, 100 * k);
    mapwriter::PutCompactU(block, 200 * k);
  }
  const uint32_t streetsEnd = uint32_t(block.size());
  for (uint32_t k = 0; k < 2; ++k) {
    numbers.push_back(uint32_t(block.size()));
    mapwriter::PutU8(block, 12 << 1 | 1);
    mapwriter::PutCompactU(block, 14 + k);
    mapwriter::PutCompactU(block, k);
  }
  // an address-point record (B 14 << 1 | 1): two address nodes of the
  // town's first tile, the second 5 bytes after the first
  numbers.push_back(uint32_t(block.size()));
  mapwriter::PutU8(block, 14 << 1 | 1);
  mapwriter::PutU8(block, 2 << 3);
  mapwriter::PutCompactU(block, 0);
  mapwriter::PutCompactU(block, 0);
  mapwriter::PutCompactU(block, 5);
  mapwriter::PutCompactS(block, 0);
  const uint32_t end = uint32_t(block.size());
  const uint32_t groups[8] = {0, 0, 0, 0, 0, streetsEnd, streetsEnd, end};
  std::map<std::string, mapwriter::Bytes> lists;
  for (size_t i = 0; i < sizeof kKeywords / sizeof kKeywords[0]; ++i) {
    mapwriter::Bytes& b = lists[kKeywords[i]];
    uint32_t previous = 0;
    for (size_t k = i % 3; k < numbers.size(); k += 2) {
      const uint32_t value = numbers[k] << 1 | 1;
      mapwriter::PutVarint(b, (value - previous) << 1 | 1);
      mapwriter::PutVarint(b, uint32_t(k * 5));
      if (numbers[k] >= streetsEnd) mapwriter::PutU8(b, uint8_t(k << 1));
      previous = value;
    }
  }
  const mapwriter::LocationIndex index = mapwriter::MakeKeywordIndex(lists);
  const mapwriter::Bytes strings(64, 0);
  Put("keywords", {0}, mapwriter::LocationSection({0x0E, 0x51}, box, index.index, index.records, block, strings, groups));
  mapwriter::Bytes cut = index.records;
  cut.resize(cut.size() * 3 / 4);
  Put("keywords-cut", {1}, mapwriter::LocationSection({0x0E, 0x51}, box, index.index, cut, block, strings, groups));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "keywords") {
    g_folder = argv[2];
    KeywordSeeds();
    return g_written > 0 ? 0 : 1;
  }
  if (argc == 3 && (std::string(argv[1]) == "routes" || std::string(argv[1]) == "locations")) {
    g_folder = argv[2];
    if (std::string(argv[1]) == "routes") {
      RouteSeeds();
    } else {
      LocationSeeds();
    }
    return g_written > 0 ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [routes|locations] SEED_FOLDER\n", argv[0]);
    return 2;
  }
  g_folder = argv[1];
  mapwriter::TownOptions plain;
  Seeds("town", plain);
  mapwriter::TownOptions zero;
  zero.zeroBases = true;
  zero.withLanes = false;
  zero.withTileCountries = false;
  Seeds("zero-bases", zero);
  return g_written > 0 ? 0 : 1;
}
