// The engine's screen: the surface size and orientation Java reported,
// whether rendering is on, and the GL contexts of its areas.
#pragma once
#include <ScreenApi.h>

namespace TQ7 {

class JNIEngine;

class TQ7CommonUIIScreen : public tq7Api::IScreen {
 public:
  explicit TQ7CommonUIIScreen(JNIEngine* engine) : m_engine(engine) {}
  ~TQ7CommonUIIScreen() override {}

  int32 GetOrientation() override { return m_orientation; }
  void GetSize(int32* width, int32* height) override;
  // Java's camera (null before start-up has finished).
  tq7Api::ICamera* GetCamera() override;
  bool IsStarted() override { return m_active; }
  bool IsBackgroundViewVisible() override { return m_backgroundVisible; }
  bool IsPopoverGridViewVisible() override { return m_popoverVisible; }
  void StartCamera(tq7Api::IProgressListener* listener) override;
  void StopCamera() override;
  void RestartCamera(tq7Api::IProgressListener* listener) override;
  // A context asking Java, bound to the area (null without engine).
  tq7Api::IScreenGLContext* CreateGLContext(const tq7Api::TScreenRect& rect) override;
  void ReleaseGLContext(tq7Api::IScreenGLContext* context) override;
  void SetPropertiesListener(IScreenPropertiesListener* listener) override { m_listener = listener; }
  void RemovePropertiesListener(IScreenPropertiesListener* listener) override {
    if (m_listener == listener) m_listener = nullptr;
  }
  bool IsRenderingActive() override { return m_active; }
  // The next tick draws: Java ticks the engine and the engine draws inside.
  void RequestRender(tq7Api::IMapService*) override {}
  bool IsRenderingRequested() override;
  void NotifyMapContentChanged() override;

  void SetActive(bool active);
  void SetSize(int32 width, int32 height, bool notify);
  void SetOrientation(int32 orientation, bool notify);
  void SetBackgroundViewVisible(bool visible);
  void SetPopoverGridViewVisible(bool visible);
  IScreenPropertiesListener* GetListener() const { return m_listener; }

 private:
  JNIEngine* m_engine;
  IScreenPropertiesListener* m_listener = nullptr;
  tq7Api::IProgressListener* m_cameraListener = nullptr;
  bool m_active = false;
  int32 m_width = 0, m_height = 0;
  int32 m_orientation = 0;  // 0 unknown, 1 portrait, 2 landscape
  bool m_backgroundVisible = false, m_popoverVisible = false;
};

}  // namespace TQ7
