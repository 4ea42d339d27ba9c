// The render style of one map view at a zoom level the test picks: a real
// render style manager over its own layer host, answering the map data the
// way the scene manager's view does.
#pragma once
#include "Engine/Managers/LayerHost.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/RenderStyleMgr.h"

class ViewRenderStyle : public ILabelStyles {
 public:
  explicit ViewRenderStyle(int32 zoomLevel = 0) : styles(&host) { SetZoomLevel(zoomLevel); }
  // The camera's zoom level (0 nearest .. 22 farthest), as a frame sets it.
  void SetZoomLevel(int32 level) {
    host.zoomLevel = level;
    host.altitude = host.ZoomAltitude(level);
    host.currentLevel = host.GetLevelOfAltitude(host.altitude);
    styles.Update();
  }
  bool AreHouseNumbersShown() override { return styles.AreHouseNumbersShown(); }
  bool IsAreaLabelAllowed(int32 level, int32 areaType) override { return styles.IsAreaLabelAllowed(level, areaType); }
  float GetLineWidth(uint32 group, int32 layer, int32 selection) override {
    if (selection < 0 || selection > 2) return 1.0f;
    return styles.GetLineWidth(int32(group), layer, CRenderStyleMgr::ESelection(selection));
  }
  bool IsLayerShown(uint32 group, int32 layer) override { return styles.GetVisibility(int32(group), layer, 0); }

  TLayerHost host;
  CRenderStyleMgr styles;
};
