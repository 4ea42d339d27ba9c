// The layers of the map node types in the layer manager's groups (places 0-7
// in the cities group, 9, 10 and 14 in the symbols group, the points of
// interest 11-13 in the POI group; type 8 has none) and the label styles of
// those layers, by their layer codes: the cities layers URB8 URB7 URB5 URB3
// URB0 label as URB9 URB7 URB5 URB3 URB0, the POI layers IMLO (0, 1) and LOGO
// (2-7) as themselves, the symbols EXNM and FRWY as themselves.
#pragma once
#include "Engine/Managers/LabelItems.h"
#include "Platform/TQ7Types.h"

enum : uint32 { kNodeGroupCities = 4, kNodeGroupSymbols = 5, kNodeGroupPois = 6 };

// 1 with the layer set, 0 for a type without layer, -1 for no node type.
// variant: the POI layer of type 13 is 5 instead of 4 when it is not 0.
inline int32 TQ7MapNodeLayer(uint32 nodeType, uint32& group, uint32& layer, uint32 variant) {
  static const int8 kMap[16][2] = {{4, 0}, {4, 1}, {4, 1}, {4, 2}, {4, 2}, {4, 3}, {4, 4}, {4, 4},
                                   {-1, 0}, {5, 0}, {5, 1}, {6, 0}, {6, 2}, {6, 4}, {5, 0}, {-1, 0}};
  if (nodeType >= 16) return -1;
  if (kMap[nodeType][0] < 0) return 0;
  group = uint32(kMap[nodeType][0]);
  layer = uint32(kMap[nodeType][1]);
  if (nodeType == 13 && variant != 0) layer = 5;
  return 1;
}

// The label style of a node layer; -1 when the layer has none.
inline int32 TQ7NodeLabelStyle(uint32 group, uint32 layer) {
  static const int32 kCities[5] = {kLayerURB9, kLayerURB7, kLayerURB5, kLayerURB3, kLayerURB0};
  if (group == kNodeGroupCities) return layer < 5 ? kCities[layer] : -1;
  if (group == kNodeGroupPois) return layer < 2 ? kLayerIMLO : layer < 8 ? kLayerLOGO : -1;
  if (group == kNodeGroupSymbols) return layer == 0 ? kLayerEXNM : layer == 1 ? kLayerFRWY : -1;
  return -1;
}

// The label layer of an area type (0 for none): the background, islands,
// greens, towns, industry, buildings, waters, railways, parks and borders.
inline int32 TQ7AreaLabelLayer(int32 areaType) {
  static const int32 kAreas[15] = {2, 3, 9, 7, 20, 21, 9, 5, 5, 27, 29, 52, 17, 34, 34};
  return areaType >= 0 && areaType < 15 ? kAreas[areaType] : 0;
}

// The settlement styles: no POI icon, the node's category kept for ordering.
inline bool TQ7IsCityLabelStyle(int32 style) { return style >= kLayerURB9 && style <= kLayerURB0; }
