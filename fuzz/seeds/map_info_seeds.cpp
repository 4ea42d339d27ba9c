// Seeds of fuzz_map_info: map_info_seeds SEED_FOLDER. The map writer's map
// information block (first byte 0) and versioned records of both versions
// with outlines (first byte 1 header only, 3 whole).
// Seeds of fuzz_maps_list: map_info_seeds list SEED_FOLDER. Server maps
// lists as a reply (first byte 1) and as the backup file (0), the town's
// region file (4).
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

int ListSeeds(const std::string& folder) {
  mapwriter::ListEntry a;
  a.mapId = 7;
  a.version = 100;
  a.name = u"Town";
  a.countries = {{3, 1}, {14, 0}};
  a.codes = {1, 2};
  mapwriter::ListEntry b = a;
  b.version = 101;
  mapwriter::ListEntry c = a;
  c.mapId = 9;
  c.countries = {{200, 2}};
  int written = 0;
  written += Put(folder + "/backup", 0, mapwriter::ServerMapsList({a, b, c}));
  written += Put(folder + "/reply", 1, mapwriter::ServerMapsList({b, c}));
  written += Put(folder + "/reply-refused", 3, mapwriter::ServerMapsList({c}));
  written += Put(folder + "/empty-reply", 1, mapwriter::ServerMapsList({}));
  const mapwriter::Town town;
  written += Put(folder + "/town-region", 4, town.Region());
  return written == 5 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "list") return ListSeeds(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [list] SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  int written = 0;
  mapwriter::MapInfo block;
  block.countries = {7, 3, 5};
  block.squares = {{1, 2}, {3}};
  written += Put(folder + "/block", 0, block.Serialize());
  for (uint32_t version : {2040008u, 2040009u}) {
    mapwriter::MapInfoRecord r;
    r.version = version;
    r.countries = {3, 14};
    r.texts[1] = "one";
    r.list3 = {1};
    r.blob1 = {1, 2, 3};
    r.squaresFlag = true;
    r.squares = {{1, 2}, {}};
    mapwriter::CountryOutline o;
    o.country = 14;
    o.rings[0] = {{{100, 200}, {110, 200}, {110, 195}}};
    o.flags[1] = true;
    o.rings[1] = {{{-1000000, 4900000}, {-999000, 4900500}, {-999500, 4901000}}};
    r.outlines = {o};
    const std::string tag = folder + "/record-" + std::to_string(version);
    written += Put(tag + "-header", 1, r.Serialize());
    written += Put(tag + "-whole", 3, r.Serialize());
  }
  return written == 5 ? 0 : 1;
}
