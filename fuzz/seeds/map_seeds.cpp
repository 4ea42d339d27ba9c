// Seeds of fuzz_map_files: map_seeds SEED_FOLDER. The test town of the map
// writer in a few forms: its map file (first byte 0), each zone file (1,
// zone index), and its sections (2, section reader).
#include <cstdio>
#include <fstream>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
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
