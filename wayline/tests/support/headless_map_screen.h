// The host's map screen for tests: one screen whose GL areas share one
// headless context, with no camera. The augmented-reality controller makes
// the main map service on it; the current position is the map point under
// its position point.
#pragma once
#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <string>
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

// A screen of the given size (320 × 480 portrait unless a test resizes it):
// landscape when wider than tall, as the host reports it. Camera starts and
// stops go to the journal when a test gives one; contexts it cannot make
// come back null, as the host's do.
class HeadlessMapScreen : public tq7Api::IScreen {
 public:
  explicit HeadlessMapScreen(testing_support::HeadlessGL* gl, std::vector<std::string>* journal = nullptr)
      : m_gl(gl), m_journal(journal) {}
  int32 GetOrientation() override { return width > height ? 2 : 1; }
  void GetSize(int32* w, int32* h) override { *w = width, *h = height; }
  tq7Api::ICamera* GetCamera() override { return &camera; }
  bool IsStarted() override { return started; }
  bool IsBackgroundViewVisible() override { return backgroundViewVisible; }
  bool IsPopoverGridViewVisible() override { return popoverGridViewVisible; }
  void StartCamera(tq7Api::IProgressListener*) override { Log("camera start"); }
  void StopCamera() override { Log("camera stop"); }
  void RestartCamera(tq7Api::IProgressListener*) override {
    ++cameraRestarts;
    Log("camera restart");
  }
  tq7Api::IScreenGLContext* CreateGLContext(const tq7Api::TScreenRect& rect) override {
    ++created;
    if (failContexts) return nullptr;
    live.push_back(std::make_unique<HeadlessAreaContext>(m_gl, rect));
    return live.back().get();
  }
  void ReleaseGLContext(tq7Api::IScreenGLContext* c) override {
    auto it = std::find_if(live.begin(), live.end(),
                           [c](const std::unique_ptr<HeadlessAreaContext>& p) { return p.get() == c; });
    if (it == live.end()) {
      ++strayReleases;
      return;
    }
    live.erase(it);
  }
  void SetPropertiesListener(IScreenPropertiesListener* l) override { listener = l; }
  void RemovePropertiesListener(IScreenPropertiesListener* l) override {
    if (listener == l) listener = nullptr;
  }
  bool IsRenderingActive() override { return renderingActive; }
  // The host's report that its popover grid shows or went: the listener
  // hears a change, as from the host's screen.
  void ReportPopoverGridView(bool visible) {
    if (visible == popoverGridViewVisible) return;
    popoverGridViewVisible = visible;
    if (listener) listener->OnPopoverGridViewVisibilityChanged();
  }
  void RequestRender(tq7Api::IMapService*) override { ++renderRequests; }

  int32 width = 320, height = 480;
  // The GL surface usable (off until a test turns it on).
  bool started = true, backgroundViewVisible = false, renderingActive = false, failContexts = false,
       popoverGridViewVisible = false;
  // Contexts asked for, releases of contexts this screen did not make,
  // redraw requests and camera restarts counted.
  int created = 0, strayReleases = 0, renderRequests = 0, cameraRestarts = 0;
  IScreenPropertiesListener* listener = nullptr;
  NoCamera camera;
  std::vector<std::unique_ptr<HeadlessAreaContext>> live;

 private:
  void Log(const char* what) {
    if (m_journal) m_journal->push_back(what);
  }
  testing_support::HeadlessGL* m_gl;
  std::vector<std::string>* m_journal;
};

}  // namespace wayline_test
