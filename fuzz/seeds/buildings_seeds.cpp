// Seeds of fuzz_buildings: buildings_seeds SEED_FOLDER. The test town's
// buildings section (first byte 1) and its tile buildings blocks read with
// the outline layer shown and edge indexes on (6) or hidden (0).
#include <cstdio>
#include <fstream>
#include <string>

#include "MapWriter.h"

namespace {
int Put(const std::string& path, uint8_t mode, const mapwriter::Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.put(char(mode));
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file.good() ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  mapwriter::TownOptions o;
  o.buildings = true;
  const mapwriter::Town town(o);
  int written = Put(folder + "/section", 1, town.blocks.buildings), expected = 1;
  for (auto& b : town.buildingBlocks) {
    if (b.second.size() < 2) continue;
    const std::string name = folder + "/tile-" + std::to_string(b.first);
    written += Put(name + "-shown", 6, b.second) + Put(name + "-hidden", 0, b.second);
    expected += 2;
  }
  return written == expected ? 0 : 1;
}
