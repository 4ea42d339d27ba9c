// The buildings resource's scene on GL: one visible tile, its landmarks
// drawn by the surface renderer's drawer (it counts the models and what was
// drawn, and whether lighting, depth test and blending were on when the
// buildings began), its block read again on request (the reads counted).
#pragma once
#include <memory>
#include <vector>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/LandmarkDrawerGL.h"
#include "Engine/MapResExt/Buildings.h"
#include "Platform/Streams/MemStream.h"
#include "support/resext_scene.h"

namespace wayline_test {

struct GlLandmarkScene : PlainResExtScene {
  uint32 GetVisibleTileCount() override { return 1; }
  TBuildingNodeData* GetVisibleTile(uint32, uint32& id) override {
    id = tile;
    return data;
  }
  void BeginBuildings() override {
    drawer->BeginBuildings();
    lit = renderer->IsEnabled(PF_Lighting) && renderer->IsEnabled(PF_DepthTest) && renderer->IsEnabled(PF_Blend);
  }
  void EndBuildings() override { drawer->EndBuildings(); }
  void DrawModel(CBuildingItem* item, int32) override {
    ++models;
    drawn += drawer->Draw(*static_cast<C3DLandmarkItem_v2*>(item), buildings);
  }
  tq7PStream* OpenBuildingsBlock(uint32 id, uint64& start) override {
    start = 0;
    ++reads;
    if (id != tile) return nullptr;
    stream.reset(new tq7PBinMem(const_cast<uint8*>(block->data()), uint32(block->size())));
    return stream.get();
  }
  COpenGLRenderer* renderer = nullptr;
  CLandmarkDrawerGL* drawer = nullptr;
  CBuildings* buildings = nullptr;
  TBuildingNodeData* data = nullptr;
  const std::vector<uint8>* block = nullptr;
  std::unique_ptr<tq7PBinMem> stream;
  uint32 tile = 0;
  int models = 0, drawn = 0, reads = 0;
  bool lit = false;
};

}  // namespace wayline_test
