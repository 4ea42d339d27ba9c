// 3DS car models: the fuzzed bytes read as a model from a memory stream;
// every object's material indices are checked against the material list.
#include "Platform/Periphery/Mesh3ds.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size > 1 << 16) return 0;
  tq7PBinMem stream(const_cast<uint8_t*>(data), uint32(size));
  CMesh mesh;
  FUZZ_CHECK(mesh.Load(&stream));
  CMeshFile* file = mesh.GetFile();
  tq7std::vector<CMeshObject>& objects = file->GetMeshObjects();
  for (uint32 i = 0; i < objects.size(); ++i) {
    CMeshObject& o = objects[i];
    FUZZ_CHECK(o.GetMaterialIndices().size() == o.GetMaterialNames().size());
    for (uint32 k = 0; k < o.GetMaterialIndices().size(); ++k) {
      const uint32 index = o.GetMaterialIndices()[k];
      CMeshMaterial m;
      FUZZ_CHECK(index == 0xFFFFFFFFu || index < file->GetMaterialCount());
      FUZZ_CHECK(file->GetMaterial(int32(index), m) == (index != 0xFFFFFFFFu ? 1 : 0));
    }
  }
  FUZZ_CHECK(file->GetLights().size() == 0);
  return 0;
}
