// The scene's screen overlays without a GL renderer: each call goes to the
// call journal under the GL overlay's name.
#pragma once
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Managers/SceneMgr.h"
#include "IconApi.h"
#include "support/call_journal.h"

namespace wayline_test {

// Screen overlays that write each call to the call journal under the GL
// overlay's name (the engine tests have no GL renderer).
class RecordingOverlays : public IScreenOverlays {
 public:
  bool InitCompass(bool needleOnly) override {
    wayline_test::journal::Record("CCompassRenderer::Init %d", needleOnly ? 1 : 0);
    return !wayline_test::journal::Fails("CCompassRenderer::Init");
  }
  void RenderAlarmStep() override { wayline_test::journal::Record("CVisualAlarm::Render"); }
  void RenderCompass() override { wayline_test::journal::Record("CCompassRenderer::Render"); }
  void RenderSpeedAlarm() override { wayline_test::journal::Record("CVisualAlarm::RenderSpeedAlarmH"); }
  void RenderCursor() override { wayline_test::journal::Record("CCursorRenderer::Render"); }
  void RenderWatermark() override { wayline_test::journal::Record("CWatermarkText::Render"); }
  void ResetSpeedAlarm() override { wayline_test::journal::Record("CVisualAlarm::Reset"); }
  void SetCursorScale(float h, float v) override { wayline_test::journal::Record("CCursorRenderer::SetScale %.2f %.2f", h, v); }
  void SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) override {
    wayline_test::journal::Record("CCompassRenderer::SetIcons %u %u", first ? first->GetId() : 0u, second ? second->GetId() : 0u);
  }
  bool SetCursorIcon(const tq7Api::IIcon* icon, const int32 size[2]) override {
    wayline_test::journal::Record("CCursorRenderer::SetIcon %u %d %d", icon ? icon->GetId() : 0u, size[0], size[1]);
    return true;
  }
  // (no renderer: the cross-hair was never scaled, its bounds are empty)
  void GetCursorScreenRect(const CSceneMgr* scene, recti& out) const override {
    const vec2i c = scene->GetCursorPosition();
    out = recti(c.x, c.y, c.x, c.y);
  }
  // (the cursor renderer starts drawn outside application kind 48)
  void SetCursorShown(bool shown) override { cursorShown = shown; }
  bool IsCursorShown() const override { return cursorShown; }
  bool cursorShown = true;
  // (no renderer: the sky is neither made nor drawn)
  void InitHorizon(CHorizonData&) override {}
  void RenderHorizon(CHorizonData&) override {}
};

}  // namespace wayline_test
