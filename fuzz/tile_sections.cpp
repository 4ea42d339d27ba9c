// Tile sections over fuzzed bytes: the road, node and area readers and the
// link address record, on the test town's map (opened once). The first byte
// % 6 picks the reader, the rest is the section:
//   0 detailed streets of a detailed tile (all classes decoded), then their
//     names and the nearest link of the tile's centre;
//   1 upper-level streets of the string tile;
//   2 nodes of a detailed tile, 3 nodes of the string tile;
//   4 areas of the string tile, then culled with dash segments and fans;
//   5 one address record.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "MapWriter.h"
#include "Platform/BlockAlloc.h"
#include "wayline_fuzz.h"

namespace {

struct Setup {
  std::unique_ptr<mapwriter::Town> town;
  std::unique_ptr<CMapScene> scene;
  CQTMapMgr* map = nullptr;
  CQTreeNode* detailed = nullptr;
  CQTreeNode* strings = nullptr;
};

Setup& Town() {
  static Setup s = [] {
    Setup t;
    std::string root = fuzz::WaylinePlatform() + "sections";
    t.town.reset(new mapwriter::Town());
    t.town->WriteTo(root);
    std::u16string wide = fuzz::Wide(root);
    t.scene.reset(new CMapScene(wide.c_str()));
    t.map = t.scene->GetMultiMapMgr().CreateMap(t.town->options.mapId);
    FUZZ_CHECK(t.map != nullptr);
    t.detailed = t.map->GetNode(t.town->streets.front().tile, true, false);
    t.strings = t.map->GetNode(t.town->stringTile, true, false);
    FUZZ_CHECK(t.detailed && t.detailed->IsHeaderRead() && t.strings && t.strings->IsHeaderRead());
    return t;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Setup& s = Town();
  // the section in a buffer of its own size, so any overread is seen
  std::vector<uint8> section(data + 1, data + size);
  const uint8* bytes = section.empty() ? nullptr : section.data();
  const uint32 n = uint32(section.size());
  tq7PBlockAlloc arena(uint8(0));
  CMapController view;
  view.SetView(s.detailed->GetRect(), 6);
  switch (data[0] % 6) {
    case 0: {
      CRoaTileData roads(&arena);
      roads.LoadDetailedLevelStreets(s.map, s.detailed, bytes, n, true);
      for (uint32 c = 0; c < CRoaTileData::kClasses; ++c)
        for (uint32 i = 0; i < roads.GetLinkCount(c); ++i) {
          CLink& l = roads.GetLinks(c)[i];
          FUZZ_CHECK(l.GetNumPoints() == 0 || l.GetPoints() != nullptr);
          l.FillValidNames(&roads);
        }
      const recti& r = s.detailed->GetRect();
      roads.FindNearestLink(vec2i((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      roads.CullLinks(view, 1, CRoaTileData::kCullTest);
      break;
    }
    case 1: {
      CRoaTileData roads(&arena);
      roads.LoadUpperLevelsStreets(s.map, s.strings, bytes, n, true);
      const recti& r = s.strings->GetRect();
      for (uint32 c = 0; c < CRoaTileData::kClasses; ++c)
        for (uint32 i = 0; i < roads.GetLinkCount(c); ++i) {
          const CLink& l = roads.GetLinks(c)[i];
          for (uint32 k = 0; k < l.GetNumPoints(); ++k)
            FUZZ_CHECK(l.GetPoints()[k].x >= r.left && l.GetPoints()[k].x <= r.right);
        }
      break;
    }
    case 2:
    case 3: {
      CNodTileData nodes(&arena);
      bool leaveOut = (size & 1) != 0;
      nodes.Load(s.map, data[0] % 6 == 2 ? s.detailed : s.strings, bytes, n, leaveOut);
      nodes.Culling(s.scene.get(), view, 1);
      break;
    }
    case 4: {
      CAraTileData areas(&arena);
      areas.Load(s.map, s.strings, bytes, n);
      TAreaView v;
      v.controller = &view;
      areas.Culling(s.scene.get(), 0, v);
      break;
    }
    default: {
      TQ7MapBytes in(bytes, n);
      TQ7LinkCodec::TLinkAddress a;
      if (TQ7LinkCodec::ReadAddress(in, &a)) FUZZ_CHECK(in.pos <= in.end);
      break;
    }
  }
  return 0;
}
