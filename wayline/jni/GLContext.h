// The GL contexts of the bridge. The EGL display, surface and context are
// Java's: AndroidOpenGlContext asks Java for every operation; the decorator
// (OpenGLContextDecorator.h) wraps one for a view that may share it.
#pragma once
#include <jni.h>

#include <ScreenApi.h>

#include "OpenGLContextDecorator.h"

namespace TQ7 {

class JNIEngine;

class AndroidOpenGlContext : public tq7Api::IScreenGLContext {
 public:
  AndroidOpenGlContext(JNIEngine* engine, JNIEnv* env, jclass nativeClass, int creationValue);
  ~AndroidOpenGlContext() override {}
  void SetTarget(int x, int y, int width, int height);

  // The GL context parameter (start parameter 2).
  int GetColorFormat() override { return m_parameter; }
  // The target, as given.
  const int* GetDrawingArea() override { return m_target; }
  tq7Api::TScreenRect GetRect() override {
    tq7Api::TScreenRect r;
    r.x = m_target[0], r.y = m_target[1], r.width = m_target[2], r.height = m_target[3];
    return r;
  }
  bool Create(int) override { return Ask(m_initialize); }
  bool IsCreated() override { return Ask(m_isInitialized); }
  bool MakeCurrent() override { return Ask(m_makeCurrent); }
  void SwapBuffers() override { DoneCurrent(); }
  int GetReadBackState(int) override { return 0; }
  void SetReadBackState(int) override {}
  bool IsSharing() override { return Ask(m_isSharing); }
  bool DoneCurrent() override { return Ask(m_doneCurrent); }

 private:
  bool Ask(jmethodID method);
  JNIEnv* m_env;
  jclass m_class;
  int m_target[4] = {0, 0, 0, 0};
  int m_creation;
  int m_parameter;
  jmethodID m_initialize, m_isInitialized, m_isSharing, m_makeCurrent, m_doneCurrent;
};

}  // namespace TQ7
