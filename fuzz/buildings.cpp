// The buildings resource's readers over fuzzed bytes. First byte bit 0 set:
// the map's buildings section (rectangle and keys). Clear: a tile buildings
// block read with the outline layer shown (bit 1) or hidden, edge indexes
// on (bit 2); what loads is prepared for drawing, handed to the building
// vertex list, culled, its outlines dropped and read again, and every
// landmark's texture read again from the same bytes.
#include <cstddef>
#include <cstdint>

#include "Engine/MapResExt/Buildings.h"
#include "Platform/Streams/MemStream.h"
#include "support/wayline_fuzz.h"

namespace {
struct Scene : IMapResExtScene {
  bool GetViewRect(recti& r) override {
    r = recti();
    return true;
  }
  void DropLabels(IMapResExt*) override {}
  bool HasCurrentMap() override { return true; }
  float GetCameraDistance(float x, float, float y) override { return x * 0.001f + y * 0.001f; }
  bool IsLayerVisible(const char* name) override { return name[2] != 'O' || outlines; }
  int32 GetDisplayVariant() override { return edges ? 48 : 0; }
  tq7PStream* OpenBuildingsBlock(uint32, uint64& start) override {
    start = 0;
    return stream;
  }
  bool outlines = true, edges = false;
  tq7PStream* stream = nullptr;
};

// The dataset rectangle of a one-key section.
CBuildingDataset* Dataset() {
  static CBuildingDataset* d = [] {
    uint8 section[20] = {0x40, 0x42, 0x0F, 0, 0x40, 0x4B, 0x4C, 0, 0, 0, 0x10, 0, 0, 0, 0x60, 0, 4};
    tq7PBinMem s(section, 17);
    CBuildingDataset* out = nullptr;
    FUZZ_CHECK(CBuildingDataset::LoadBuildingsRes(nullptr, &s, 17, out));
    return out;
  }();
  return d;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  const uint8 mode = data[0];
  uint8* bytes = const_cast<uint8*>(data + 1);
  const uint32 length = uint32(size - 1);
  if (mode & 1) {
    tq7PBinMem s(bytes, length);
    CBuildingDataset* d = nullptr;
    if (CBuildingDataset::LoadBuildingsRes(nullptr, &s, length, d)) {
      for (uint32 i = 1; i < d->Keys().size(); ++i) FUZZ_CHECK(d->Keys()[i - 1].key <= d->Keys()[i].key);
    }
    delete d;
    return 0;
  }
  Scene scene;
  scene.outlines = (mode & 2) != 0;
  scene.edges = (mode & 4) != 0;
  tq7PBinMem again(bytes, length);
  scene.stream = &again;
  CBuildingDataset* d = Dataset();
  TBuildingNodeData node;
  if (d->LoadTileBlock(&scene, bytes, length, node) && node.items) {
    FUZZ_CHECK(node.count <= node.capacity);
    for (uint32 i = 0; i < node.count; ++i) {
      CBuildingItem* item = node.items[i];
      if (item->GetType() == CBuildingItem::kLandmark) {
        C3DLandmarkItem_v2* lm = static_cast<C3DLandmarkItem_v2*>(item);
        for (uint32 f = 0; f < lm->GetModel().faceCount; ++f)
          for (uint32 k = 0; k < lm->GetModel().faces[f].GetIndexCount(); ++k)
            FUZZ_CHECK(lm->GetModel().faces[f].indices[k] < lm->GetVertexCount());
        lm->ReloadTexture(&scene, 1);
      }
    }
    CBuildingDataset::BuildVertexList(node);
    for (uint32 b = 0; b < node.vertexList.count; ++b) {
      const TBuildingObject& o = node.vertexList.items[b];
      for (uint32 f = 0; f < o.footprintCount; ++f)
        for (uint32 k = 0; k < o.footprints[f].faceCount; ++k)
          FUZZ_CHECK(o.footprints[f].faces[k] < 2u * o.footprints[f].pointCount);
    }
    d->CullNode(&scene, &node, true);
    scene.outlines = false;
    CBuildingDataset::DropOutlines(&scene, &node);
    scene.outlines = true;
    tq7PBinMem reload(bytes, length);
    if (CBuildingDataset::NeedsNodeReload(&scene, &node)) d->LoadNodeData(&scene, reload, node);
  }
  CBuildingDataset::FreeNodeData(&node);
  return 0;
}
