// The host's map screen for tests: one screen whose GL areas share one
// headless context, with no camera. The augmented-reality controller makes
// the main map service on it; the current position is the map point under
// its position point.
#pragma once
#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <ScreenApi.h>
#include "testing/egl_headless.h"

namespace wayline_test {

class HeadlessAreaContext : public tq7Api::IScreenGLContext {
 public:
  HeadlessAreaContext(testing_support::HeadlessGL* gl, const tq7Api::TScreenRect& rect) : m_gl(gl), m_rect(rect) {}
  tq7Api::TScreenRect GetRect() override { return m_rect; }
  int32 GetColorFormat() override { return 2; }
  bool Create(int32) override { return m_gl->ok(); }
  bool IsCreated() override { return m_gl->ok(); }
  bool MakeCurrent() override { return m_gl->makeCurrent(); }
  void SwapBuffers() override { glFinish(); }
  int32 GetReadBackState(int32) override { return 0; }
  void SetReadBackState(int32) override {}

 private:
  testing_support::HeadlessGL* m_gl;
  tq7Api::TScreenRect m_rect;
};

class NoCamera : public tq7Api::ICamera {
 public:
  bool IsRunning() override { return false; }
  bool IsCropEnabled() override { return false; }
  void EnablePreview(bool) override {}
  bool IsPreviewEnabled() override { return false; }
  const uint8* RequestFrame(tq7Api::TCameraFrameInfo&) override { return nullptr; }
  void ReleaseFrame(const uint8*) override {}
  void SetCrop(int32, int32, int32, int32) override {}
};

// A 320 × 480 portrait screen.
class HeadlessMapScreen : public tq7Api::IScreen {
 public:
  explicit HeadlessMapScreen(testing_support::HeadlessGL* gl) : m_gl(gl) {}
  int32 GetOrientation() override { return 1; }
  void GetSize(int32* w, int32* h) override { *w = 320, *h = 480; }
  tq7Api::ICamera* GetCamera() override { return &m_camera; }
  bool IsStarted() override { return true; }
  bool IsBackgroundViewVisible() override { return false; }
  bool IsPopoverGridViewVisible() override { return false; }
  void StartCamera(tq7Api::IProgressListener*) override {}
  void StopCamera() override {}
  void RestartCamera(tq7Api::IProgressListener*) override { ++cameraRestarts; }
  tq7Api::IScreenGLContext* CreateGLContext(const tq7Api::TScreenRect& rect) override {
    m_live.push_back(std::make_unique<HeadlessAreaContext>(m_gl, rect));
    return m_live.back().get();
  }
  void ReleaseGLContext(tq7Api::IScreenGLContext* c) override {
    m_live.erase(std::remove_if(m_live.begin(), m_live.end(),
                                [c](const std::unique_ptr<HeadlessAreaContext>& p) { return p.get() == c; }),
                 m_live.end());
  }
  void SetPropertiesListener(IScreenPropertiesListener*) override {}
  void RemovePropertiesListener(IScreenPropertiesListener*) override {}
  bool IsRenderingActive() override { return renderingActive; }
  void RequestRender(tq7Api::IMapService*) override {}

  // The GL surface usable (off until a test turns it on); the camera's
  // restarts counted.
  bool renderingActive = false;
  int cameraRestarts = 0;

 private:
  testing_support::HeadlessGL* m_gl;
  NoCamera m_camera;
  std::vector<std::unique_ptr<HeadlessAreaContext>> m_live;
};

}  // namespace wayline_test
