// Seeds of fuzz_wwm_files: wwm_seeds SEED_FOLDER. Small world-wide map
// databases of the tests' writer: every layer with a record or two, nodes
// with names in two languages, a texture; as the main file alone (first
// byte 6, the version kept; with name/node pairs for the city search) and also attached as secondary (0x86), in the
// plain and the compact variant.
#include <fstream>
#include <string>

#include "support/wwm_writer.h"

using namespace wwm_test;

namespace {
Bytes Database(bool compact) {
  Writer w;
  w.words[173] = compact ? 5 : 1;
  w.utf8 = compact;
  w.languages = {"eng", "deu"};
  w.names = {{{0, "Wien"}, {1, "Vienna"}, {2, "Wien"}}, {{0, "\bBad\bBad Ischl"}}};
  std::vector<uint32_t> offsets;
  w.Build(&offsets);
  Area land;
  land.cls = 3;
  land.count = 5;
  land.stored = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  land.triangles = {0, 1, 2, 0, 2, 3};
  Area whole;
  whole.cls = 4;
  Bytes lands = AreaRecord(land), more = AreaRecord(whole);
  lands.insert(lands.end(), more.begin(), more.end());
  w.blocks[Writer::kLands][0][9] = lands;
  Area lake;
  lake.count = 4;
  lake.corner = 0x85;
  lake.anchorX = -3;
  lake.anchorY = 4;
  lake.name = offsets[0];
  lake.stored = {{100, 200}, {50, 300}};
  lake.triangles = {0, 1, 2};
  w.blocks[Writer::kWaters][0][9] = AreaRecord(lake);
  lake.triangles.clear();
  w.blocks[Writer::kFlagged][1][0] = AreaRecord(lake);
  w.blocks[Writer::kBorders][0][1] = Border({{0, 0}, {1000, 0}, {1000, -500}}, !compact);
  w.blocks[Writer::kBorders][1][1] = Border({{5, 6}, {7, 8}});
  Bytes nodes = NodeRecord(0, 100, 200, 1234567, false, offsets[0]), other = NodeRecord(3, 1, 2, 30000000, true, offsets[1]);
  nodes.insert(nodes.end(), other.begin(), other.end());
  w.blocks[Writer::kNodes][0][0] = nodes;
  const uint32_t second = uint32_t(nodes.size() - other.size());
  w.pairs = {{1, 0, second}, {0, 1, 0}, {0, 0, 0}};
  w.blocks[Writer::kTextures][1][1] = Bytes{0xFF, 0xD8, 1, 2, 0xFF, 0xD9};
  return w.Build();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  int n = 0;
  for (bool compact : {false, true})
    for (uint8_t mode : {uint8_t(6), uint8_t(0x86)}) {
      const Bytes db = Database(compact);
      std::ofstream f(std::string(argv[1]) + "/wwm_" + std::to_string(n++), std::ios::binary);
      f.put(char(mode));
      f.write(reinterpret_cast<const char*>(db.data()), std::streamsize(db.size()));
      if (!f.good()) return 1;
    }
  return 0;
}
