// A label pass host for area names: the outline of the area (one for every
// area label, counted as the manager asks for it), the camera mode, the map
// scale, a view that cannot clip, and layer colours from group and index.
#pragma once
#include <vector>

#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

struct AreaOutlineHost : ILabelPassHost {
  int32 cameraMode = 1;
  double mapScale = 0.001;
  bool clipFails = false;
  const std::vector<vec2i>* outline = nullptr;
  // The label manager asks for an area's outline once per anchor search.
  uint32 outlineAsks = 0;
  bool ClipOutlineToView(const vec2i* pts, int32 n, tq7std::vector<vec2i>& out) override {
    if (clipFails) {
      out.clear();
      return false;
    }
    return ILabelPassHost::ClipOutlineToView(pts, n, out);
  }
  int32 GetCameraMode() override { return cameraMode; }
  double GetMapScaleValue() override { return mapScale; }
  bool GetAreaOutline(const TLabelItemBase&, const vec2i*& pts, int32& n) override {
    ++outlineAsks;
    if (!outline) return false;
    pts = outline->data();
    n = int32(outline->size());
    return true;
  }
  // Text colour (0xFF, group, index) on a green halo.
  void GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloColor) override {
    text = 0xFF000000u | uint32(group) << 8 | uint32(index);
    halo = true;
    haloColor = 0xFF00FF00u;
  }
};

}  // namespace wayline_test
