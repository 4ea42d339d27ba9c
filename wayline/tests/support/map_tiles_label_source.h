// A label source with one loaded map (id 7, label flags 0x2, 0x4 and 0x8)
// whose visible tiles that hold their resources are the label jobs; the
// rest as the plain source answers.
#pragma once
#include "Engine/Managers/LabelMgr.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "support/plain_source.h"

namespace wayline_test {

class MapTilesLabelSource : public PlainSource {
 public:
  explicit MapTilesLabelSource(CQTMapMgr* m) : map(m) {}
  bool HasMapManager() override { return true; }
  bool GetMapLabelFlags(int32 mapId, uint32& flags) override {
    flags = 0x2 | 0x4 | 0x8;
    return mapId == 7;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) override {
    for (CQTreeNode* n : map->GetVisibleTiles())
      if (n->IsHeaderRead() && n->HasResources()) jobs.push_back(tq7std::procedure<void>(n, &CQTreeNode::Execute, 3u));
  }
  CQTMapMgr* map;
};

}  // namespace wayline_test
