// Seeds of fuzz_tile_sections: tile_section_seeds SEED_FOLDER. The sections
// of the test town's tiles with the reader byte of the harness in front:
// 0 detailed streets, 1 upper-level streets, 2 nodes of a detailed tile,
// 3 nodes of the string tile, 4 areas, 5 an address record.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "MapWriter.h"

namespace {

std::string g_folder;
int g_written = 0;

void Put(const std::string& name, uint8_t reader, const uint8_t* bytes, size_t size) {
  std::ofstream file(g_folder + "/" + name, std::ios::binary);
  file.put(char(reader));
  file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  g_written += file.good();
}

// The bytes of section k of a tile: up to the next section or the record's end.
bool SectionOf(const mapwriter::Town& town, const mapwriter::TownTile& t, int k, const uint8_t*& at, size_t& size) {
  if (t.empty || !t.present[k]) return false;
  uint32_t end = t.size;
  for (int o = 0; o < mapwriter::kSectionCount; ++o)
    if (t.present[o] && t.offsets[o] > t.offsets[k]) end = std::min(end, t.offsets[o]);
  const mapwriter::Bytes& zone = town.zoneFiles.at(t.zone);
  at = zone.data() + t.fileOffset + t.offsets[k];
  size = end - t.offsets[k];
  return t.fileOffset + end <= zone.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  g_folder = argv[1];
  const mapwriter::Town town;
  for (const auto& t : town.tiles) {
    const uint8_t* at = nullptr;
    size_t size = 0;
    const std::string id = std::to_string(t.id);
    bool deepest = t.level == town.base.levels;
    if (deepest && SectionOf(town, t, mapwriter::kDetailed, at, size)) Put("streets-" + id, 0, at, size);
    if (t.id == town.stringTile && SectionOf(town, t, mapwriter::kRoads, at, size)) Put("upper-" + id, 1, at, size);
    if (SectionOf(town, t, mapwriter::kNodes, at, size)) Put("nodes-" + id, deepest ? 2 : 3, at, size);
    if (t.id == town.stringTile && SectionOf(town, t, mapwriter::kAreaOrBuildings, at, size))
      Put("areas-" + id, 4, at, size);
  }
  for (const auto& h : town.houseNumbers) Put("address-" + std::to_string(h.link), 5, h.address.data(), h.address.size());
  return g_written > 0 ? 0 : 1;
}
