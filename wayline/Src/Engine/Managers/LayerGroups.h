// The built-in layer table: the 72 prototype layers of the seven groups and
// one record per group with its listed items and its companion layers.
#pragma once
#include <map>
#include <vector>

#include "Engine/Managers/Layer.h"

struct TLayerGroupRecord {
  // Layer index -> layers that follow its colours, integers and zoom limits.
  std::map<int8, std::vector<uint8>> companions;
  // Item number -> layer index, in item-number order.
  std::map<int8, uint8> items;
};

bool InitLayersDefaultData();
void ReleaseLayersDefaultData();
bool CreateDefaultLayer(CLayer*** table, uint32 group, uint32 index, CLayerIcon* icon, int32 recordCount,
                        int32 enabled, int32 visible, int32 zoomLimit1, int32 zoomLimit2, int32 zoomLimit3,
                        uint32 nameId, const char* code, uint32 itemNumber);
bool AddCompanionLayer(int32 layer, uint32 companion);

// The prototype of (group, index), null while the table is not built.
CLayer* LayerPrototype(uint32 group, uint32 index);
// The group's record, null for a group outside 0 to 6.
const TLayerGroupRecord* LayerGroupRecord(uint32 group);
uint32 LayerGroupRecordCount();
