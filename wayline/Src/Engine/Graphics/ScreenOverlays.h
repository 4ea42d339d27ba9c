// The scene's screen overlays on the GL renderer.
#pragma once
#include "Engine/Graphics/CursorRenderer.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Graphics/Software/CompassRenderer.h"
#include "Engine/Graphics/VisualAlarm.h"
#include "Platform/TQ7Types.h"

// The overlays on the GL renderer: made with the renderer and the
// application id, registered with the renderer as context observers for
// their lifetime.
class CScreenOverlays : public IScreenOverlays, public tq7Alloc {
 public:
  // Both pointers may be null: without a renderer the horizon is not drawn, and without a scene
  // the compass is not.
  CScreenOverlays(CSceneMgr* scene, CRenderer* renderer, uint32 appVariant);
  ~CScreenOverlays() override;
  // The renderer holds the addresses of the overlay members, so a copy would not be registered.
  CScreenOverlays(const CScreenOverlays&) = delete;
  CScreenOverlays& operator=(const CScreenOverlays&) = delete;

  bool InitCompass(bool needleOnly) override { return m_compass.Init(needleOnly); }
  // Does nothing on this renderer; the speed alarm is drawn by RenderSpeedAlarm.
  void RenderAlarmStep() override {}
  void RenderCompass() override { m_compass.Render(m_pScene); }
  void RenderSpeedAlarm() override { m_alarm.RenderSpeedAlarmH(); }
  void RenderCursor() override { m_cursor.Render(m_pScene); }
  void RenderWatermark() override { m_watermark.Render(); }
  void ResetSpeedAlarm() override { m_alarm.Reset(); }
  // Replaces the scale that the constructor took from the renderer.
  void SetCursorScale(float hScale, float vScale) override { m_cursor.SetScale(hScale, vScale); }
  // The first icon is the background and the second the needle; a null leaves that one as it is.
  void SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) override {
    m_compass.SetIcons(first, second);
  }
  bool SetCursorIcon(const tq7Api::IIcon* icon, const int32 size[2]) override { return m_cursor.SetIcon(icon, size); }
  void GetCursorScreenRect(const CSceneMgr* scene, recti& out) const override { m_cursor.GetScreenRect(scene, out); }
  void SetCursorShown(bool shown) override { m_cursor.SetShown(shown); }
  bool IsCursorShown() const override { return m_cursor.IsShown(); }
  void InitHorizon(CHorizonData& horizon) override;
  void RenderHorizon(CHorizonData& horizon) override;

  // The references from these four getters are to members and end with this object.
  CVisualAlarm& GetVisualAlarm() { return m_alarm; }
  CCompassRenderer& GetCompassRenderer() { return m_compass; }
  CCursorRenderer& GetCursorRenderer() { return m_cursor; }
  CWatermarkText& GetWatermarkText() { return m_watermark; }

 private:
  CSceneMgr* m_pScene;
  // Not owned, but used in the destructor.
  CRenderer* m_pRenderer;
  CVisualAlarm m_alarm;
  CCompassRenderer m_compass;
  CCursorRenderer m_cursor;
  CWatermarkText m_watermark;
  // Not owned; null until InitHorizon. The destructor still calls it, so the horizon must live
  // longer than this object.
  CHorizonData* m_pHorizon = nullptr;
};
