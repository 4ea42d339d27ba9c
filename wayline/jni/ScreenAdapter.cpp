/*
 * Keeps the screen state the bridge is given and passes the engine's screen requests on to
 * JNIEngine. A setter stores its new value first and then calls the single registered listener,
 * which can read that value back through the getters. GL contexts and the camera are reached
 * through the engine object; without one, asking for either gives null.
 */
#include "ScreenAdapter.h"

#include "AndroidCamera.h"

#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {

void TQ7CommonUIIScreen::GetSize(int32* width, int32* height) {
  if (width) *width = m_width;
  if (height) *height = m_height;
}

tq7Api::IScreenGLContext* TQ7CommonUIIScreen::CreateGLContext(const tq7Api::TScreenRect& rect) {
  if (!m_engine) return nullptr;
  return m_engine->CreateGLContext(rect.x, rect.y, rect.width, rect.height);
}

// The cast relies on the context having come from CreateGLContext. The engine takes back what it
// made; with no engine left, the context is deleted here directly.
void TQ7CommonUIIScreen::ReleaseGLContext(tq7Api::IScreenGLContext* context) {
  AndroidOpenGlContext* own = static_cast<AndroidOpenGlContext*>(context);
  if (m_engine)
    m_engine->DeleteGLContext(own);
  else
    delete own;
}

bool TQ7CommonUIIScreen::IsRenderingRequested() { return m_engine && m_engine->IsRenderingRequested(); }

void TQ7CommonUIIScreen::NotifyMapContentChanged() {
  if (m_engine) m_engine->OnMapContentUpdated();
}

void TQ7CommonUIIScreen::SetActive(bool active) {
  m_active = active;
  if (m_listener) m_listener->OnDirectRenderingStatusChanged();
}

void TQ7CommonUIIScreen::SetSize(int32 width, int32 height, bool notify) {
  const bool changed = width != m_width || height != m_height;
  m_width = width;
  m_height = height;
  // Only a real change is reported: 800x480 set twice notifies once. SetOrientation differs, as it
  // also reports a repeated value.
  if (notify && changed && m_listener) m_listener->OnScreenSizeChanged();
}

void TQ7CommonUIIScreen::SetOrientation(int32 orientation, bool notify) {
  m_orientation = orientation;
  if (notify && m_listener) m_listener->OnScreenOrientationChanged();
}

void TQ7CommonUIIScreen::SetBackgroundViewVisible(bool visible) {
  // A repeated value returns early, so the listener hears transitions only.
  if (visible == m_backgroundVisible) return;
  m_backgroundVisible = visible;
  if (!m_listener) return;
  JNI_LOG(kLogInfo, "TQ7CommonUIIScreen::NotifyBackgroundViewVisibilityChanged()");
  m_listener->OnBackgroundViewVisibilityChanged();
}

void TQ7CommonUIIScreen::SetPopoverGridViewVisible(bool visible) {
  if (visible == m_popoverVisible) return;
  m_popoverVisible = visible;
  if (!m_listener) return;
  JNI_LOG(kLogInfo, "TQ7CommonUIIScreen::NotifyPopoverGridViewVisibilityChanged()");
  m_listener->OnPopoverGridViewVisibilityChanged();
}

// Either step may be missing, the engine or its camera manager, so callers must test for null.
AndroidCamera* CameraOf(JNIEngine* engine) {
  CameraManager* m = engine ? engine->GetCameraManager() : nullptr;
  return m ? m->GetCamera() : nullptr;
}

tq7Api::ICamera* TQ7CommonUIIScreen::GetCamera() { return CameraOf(m_engine); }

void TQ7CommonUIIScreen::StartCamera(tq7Api::IProgressListener* listener) {
  m_cameraListener = listener;
  if (AndroidCamera* c = CameraOf(m_engine)) c->Start();
}

void TQ7CommonUIIScreen::StopCamera() {
  if (AndroidCamera* c = CameraOf(m_engine)) c->Stop();
}

void TQ7CommonUIIScreen::RestartCamera(tq7Api::IProgressListener* listener) {
  m_cameraListener = listener;
  if (AndroidCamera* c = CameraOf(m_engine)) c->RestartCamera();
}

}  // namespace TQ7
