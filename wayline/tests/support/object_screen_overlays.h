// The scene's screen overlays over a real compass and cursor without a GL
// renderer: their textures are never made, nothing is drawn, the sky is
// neither made nor drawn.
#pragma once
#include "Engine/Graphics/CursorRenderer.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Graphics/Software/CompassRenderer.h"
#include "Engine/Managers/SceneMgr.h"

namespace wayline_test {

class ObjectOverlays : public IScreenOverlays {
 public:
  bool InitCompass(bool needleOnly) override { return compass.Init(needleOnly); }
  void RenderAlarmStep() override {}
  void RenderCompass() override {}
  void RenderSpeedAlarm() override {}
  void RenderCursor() override {}
  void RenderWatermark() override {}
  void ResetSpeedAlarm() override {}
  void SetCursorScale(float, float) override {}
  void SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) override {
    compass.SetIcons(first, second);
  }
  bool SetCursorIcon(const tq7Api::IIcon* icon, const int32 size[2]) override { return cursor.SetIcon(icon, size); }
  void GetCursorScreenRect(const CSceneMgr* scene, recti& out) const override { cursor.GetScreenRect(scene, out); }
  void SetCursorShown(bool shown) override { cursor.SetShown(shown); }
  bool IsCursorShown() const override { return cursor.IsShown(); }
  // (no renderer: the sky is neither made nor drawn)
  void InitHorizon(CHorizonData&) override {}
  void RenderHorizon(CHorizonData&) override {}
  CCompassRenderer compass{nullptr};
  CCursorRenderer cursor{nullptr, 0};
};

}  // namespace wayline_test
