// 3DS car models: the fuzzed bytes read as a model from a memory stream;
// every object's material indices are checked against the material list,
// and its faces, normals and texture coordinates against its vertices.
#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size > 1 << 16) return 0;
  tq7PBinMem stream(const_cast<uint8_t*>(data), uint32(size));
  CMeshFile file;
  file.Load(&stream);
  tq7std::vector<CMeshObject>& objects = file.GetMeshObjects();
  for (uint32 i = 0; i < objects.size(); ++i) {
    CMeshObject& o = objects[i];
    FUZZ_CHECK(o.GetMaterialIndices().size() == o.GetMaterialNames().size());
    FUZZ_CHECK(o.GetGroups().size() == o.GetMaterialNames().size());
    for (uint32 k = 0; k < o.GetMaterialIndices().size(); ++k) {
      const uint32 index = o.GetMaterialIndices()[k];
      CMeshMaterial m;
      FUZZ_CHECK(index == 0xFFFFFFFFu || index < file.GetMaterialCount());
      FUZZ_CHECK(file.GetMaterial(int32(index), m) == (index != 0xFFFFFFFFu ? 1 : 0));
    }
    const uint32 n = o.GetVertexCount();
    FUZZ_CHECK(o.GetDrawPositions().size() == n);
    FUZZ_CHECK(o.GetNormals().empty() || o.GetNormals().size() == n);
    // Every chunk carries at least its count word: no more items than bytes.
    FUZZ_CHECK(size_t(n) * 12 <= size && size_t(o.GetTexCoords().size()) * 8 <= size);
    for (uint32 g = 0; g < o.GetGroups().size(); ++g)
      for (uint32 f = 0; f < o.GetGroups()[g].size(); ++f)
        for (int v = 0; v < 3; ++v) FUZZ_CHECK(o.GetGroups()[g][f].v[v] < n);
  }
  FUZZ_CHECK(file.GetLights().size() == 0);
  return 0;
}
