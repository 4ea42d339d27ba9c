// Benchmarks of the map models: reading a 3DS model of 15,000 vertices and
// 30,000 faces in two material groups from memory, against assimp reading
// the same bytes (without post-processing); chaining 10,000 named links of
// one road class (reported per link).
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

#include "../Periphery/model_writer.h"
#include "Engine/MapRes/StreetChains.h"
#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"

namespace {

using namespace model_writer;

struct Platform {
  Platform() { tq7Platform::Init(0); }
};

// Vertices lie on a grid 100 wide and 150 deep with a height that repeats every 13 vertices:
// vertex 250 becomes (50, 2, 8).
Bytes BigModel() {
  const int n = 15000;
  Bytes pos;
  Put16(pos, uint16_t(n));
  for (int i = 0; i < n; ++i) {
    const float v[3] = {float(i % 100), float(i / 100), float((i * 7) % 13)};
    const size_t at = pos.size();
    pos.resize(at + 12);
    std::memcpy(pos.data() + at, v, 12);
  }
  Bytes faces;
  const int f = 2 * n;
  // 30,000 faces fit the word unchanged. The loop below writes the masked count, so the count word
  // and the number of face records agree for other values of n too.
  Put16(faces, uint16_t(f & 0xFFFF));  // the count word holds 16 bits
  const int stored = f & 0xFFFF;
  // The modulo keeps indices inside the vertex list: face 14999 uses 14999, 0 and 99. Faces i and
  // i + 15000 name the same three vertices.
  for (int i = 0; i < stored; ++i) {
    Put16(faces, uint16_t(i % n));
    Put16(faces, uint16_t((i + 1) % n));
    Put16(faces, uint16_t((i + 100) % n));
    Put16(faces, 0);
  }
  Bytes g1 = Name("A"), g2 = Name("B");
  Put16(g1, uint16_t(stored / 2));
  Put16(g2, uint16_t(stored - stored / 2));
  // Faces 0 to 14999 go to group A and 15000 to 29999 to group B, matching the two counts written
  // just before.
  for (int i = 0; i < stored; ++i) Put16(i < stored / 2 ? g1 : g2, uint16_t(i));
  const Bytes mesh = Chunk(0x4100, Cat({Chunk(0x4110, pos), Chunk(0x4120, Cat({faces, Chunk(0x4130, g1), Chunk(0x4130, g2)}))}));
  return Model(Cat({Object("Car", mesh), Material("A"), Material("B")}));
}

void BM_LoadMesh15000(benchmark::State& state) {
  static Platform platform;
  Bytes bytes = BigModel();
  for (auto _ : state) {
    // Stream and mesh object are made anew for each pass, so reading starts at the first byte;
    // their construction and destruction are timed too, while building the bytes is not.
    tq7PBinMem s(bytes.data(), uint32(bytes.size()));
    CMeshFile file;
    file.Load(&s);
    benchmark::DoNotOptimize(file.GetMeshObjects()[0].GetNormals().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadMesh15000)->Unit(benchmark::kMillisecond);

void BM_LoadMesh15000Assimp(benchmark::State& state) {
  Bytes bytes = BigModel();
  for (auto _ : state) {
    Assimp::Importer importer;
    // The bytes carry no file name, so the "3ds" hint supplies the format. The importer owns the
    // scene, and freeing it falls within the timed pass.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "3ds");
    if (!scene || scene->mNumMeshes == 0) {
      state.SkipWithError(importer.GetErrorString());
      break;
    }
    benchmark::DoNotOptimize(scene->mMeshes[0]->mVertices);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_LoadMesh15000Assimp)->Unit(benchmark::kMillisecond);

void BM_ChainTenThousandLinks(benchmark::State& state) {
  static Platform platform;
  // 100 streets of 100 links each, every link continuing the one before.
  std::deque<std::vector<vec2i>> points;
  const int32 count = 100 * 100;
  std::unique_ptr<CLink[]> links(new CLink[count]);
  for (int street = 0; street < 100; ++street) {
    for (int k = 0; k < 100; ++k) {
      // The links keep bare pointers to these points, so the deque must outlive every Build. Link
      // 3 of street 2 runs from (30, 2000) to (40, 2000), where link 4 starts.
      points.push_back({vec2i(k * 10, street * 1000), vec2i(k * 10 + 10, street * 1000)});
      CLink& l = links[street * 100 + k];
      l.m_nameOffset = uint32(street);
      l.m_pPoints = points.back().data();
      l.m_uiNumPoints = 2;
    }
  }
  TRoadClass classes[11];
  classes[0].links = links.get();
  classes[0].count = count;
  for (auto _ : state) {
    CStreetChainSet set(nullptr);
    set.Build(classes, 0);
    benchmark::DoNotOptimize(set.GetChainCount(0));
  }
  // One pass adds 10,000 items, so the item rate counts links while the reported time is that of a
  // whole pass.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_ChainTenThousandLinks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
