// The GL contexts of the bridge. The EGL display, surface and context are
// Java's: AndroidOpenGlContext asks Java for every operation; the decorator
// wraps one for a view that may share it.
#pragma once
#include <jni.h>

#include "Engine/Standins/ScreenServices.h"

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
  virtual bool IsSharing() { return Ask(m_isSharing); }
  virtual bool DoneCurrent() { return Ask(m_doneCurrent); }

 private:
  bool Ask(jmethodID method);
  JNIEngine* m_engine;
  JNIEnv* m_env;
  jclass m_class;
  int m_target[4] = {0, 0, 0, 0};
  int m_creation;
  int m_parameter;
  jmethodID m_initialize, m_isInitialized, m_isSharing, m_makeCurrent, m_doneCurrent;
};

// Hands the wrapped context back to its creator when it goes.
class IGLContextCreator {
 public:
  virtual ~IGLContextCreator() {}
  virtual void DeleteGLContext(AndroidOpenGlContext* context) = 0;
};

class OpenGLContextDecorator : public tq7Api::IOpenGLContext {
 public:
  OpenGLContextDecorator(IGLContextCreator* creator, AndroidOpenGlContext* wrapped, bool shared);
  ~OpenGLContextDecorator() override;
  int GetColorFormat() override { return m_wrapped ? m_wrapped->GetColorFormat() : 0; }
  const int* GetDrawingArea() override { return m_target; }
  bool Create(int options) override { return m_wrapped && m_wrapped->Create(options); }
  bool IsCreated() override { return m_wrapped && m_wrapped->IsCreated(); }
  bool MakeCurrent() override { return m_wrapped && m_wrapped->MakeCurrent(); }
  void SwapBuffers() override { DoneCurrent(); }
  int GetReadBackState(int query) override { return m_wrapped ? m_wrapped->GetReadBackState(query) : 0; }
  void SetReadBackState(int state) override {
    if (m_wrapped) m_wrapped->SetReadBackState(state);
  }
  bool IsSharing() const { return m_shared; }
  // True without asking Java while the view shares the context or a redraw
  // of the augmented-reality scene is pending (the flag is then cleared).
  bool DoneCurrent();
  // The process-wide redraw flag of the augmented-reality view.
  static void RequestRedraw();

 private:
  IGLContextCreator* m_creator;
  AndroidOpenGlContext* m_wrapped;
  int m_target[4] = {0, 0, 0, 0};
  bool m_shared;
};

}  // namespace TQ7
