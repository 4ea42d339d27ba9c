// Stand-in of the map layers and render styles.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CLayerMgr {
 public:
  void TakeZoom(float zoom) { lastZoom = zoom; }
  void UpdateVisibility(float zoom, bool cameraModeOne) {
    standin::Record("CLayerMgr::UpdateVisibility %.2f %d", zoom, cameraModeOne ? 1 : 0);
  }
  uint32 GetLayerColor(uint32 group, uint32 layer, uint32, uint32 entry, int32 flag) const {
    // Packs the request into the colour so a caller's arguments can be read back: group 3, layer
    // 16, entry 2, flag 1 gives 0x03100201. A part above 255 would run into its neighbour.
    return (group << 24) | (layer << 16) | (entry << 8) | uint32(flag);
  }
  bool IsVisible(uint32 group, uint32 layer) const { return group == 3 && layer == 16 && layer16Visible; }
  static bool InitDefaults() { return standin::Call("CLayerMgr::InitDefaults"); }
  static void ReleaseDefaults() { standin::Record("CLayerMgr::ReleaseDefaults"); }

  float lastZoom = 0.0f;
  bool layer16Visible = false;
};

class CRenderStyleMgr {
 public:
  bool GetVisibility(uint32 group, int32 layer, uint32 zoom) const {
    (void)group;
    (void)layer;
    return zoom <= maxZoom;
  }
  uint32 maxZoom = 100;
};
