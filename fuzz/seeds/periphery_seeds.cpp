// Seeds of the periphery harnesses: periphery_seeds KIND SEED_FOLDER, KIND
// models (3DS files from the model tests' writer, good and damaged) or
// nodes (table images with a node and record chains, one of them cyclic).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model_writer.h"

namespace {

using namespace model_writer;

std::string g_folder;

void Put(const std::string& name, const Bytes& bytes) {
  std::ofstream out(g_folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Models() {
  Put("car.3ds", Car());
  Put("lamp.3ds", Model(Object("Lamp", Light())));
  Put("zero_length.3ds", Model(Cat({Object("A", Mesh({"M"})), Chunk(0x4000, Name("Z"), 0), Material("M")})));
  Put("unterminated.3ds", Model(Chunk(0x4000, Bytes{'A', 'B'})));
  Bytes cut = Car();
  cut.resize(cut.size() / 2);
  Put("cut.3ds", cut);
}

// Offset 16 (little-endian in the first two bytes), header-only flag 0.
Bytes Table(const std::vector<std::pair<uint32_t, uint32_t>>& records, uint32_t first) {
  Bytes b(256, 0);
  b[0] = 16;
  auto put = [&](uint32_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put(16, first);
  for (int i = 0; i < 9; ++i) put(20 + 4 * i, 100 + i);
  for (auto& r : records) {
    put(r.first, r.second);
    for (int i = 0; i < 3; ++i) put(r.first + 4 + 4 * i, r.first + i);
  }
  return b;
}

void Nodes() {
  Put("chain", Table({{64, 96}, {96, 128}, {128, 0}}, 64));
  Put("cycle", Table({{64, 96}, {96, 64}}, 64));
  Put("empty", Table({}, 0));
  Bytes headerOnly = Table({{64, 0}}, 64);
  headerOnly[2] = 1;
  Put("header_only", headerOnly);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  g_folder = argv[2];
  const std::string kind = argv[1];
  if (kind == "models")
    Models();
  else if (kind == "nodes")
    Nodes();
  else
    return 2;
  return 0;
}
