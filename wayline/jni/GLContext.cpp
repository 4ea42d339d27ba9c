#include "GLContext.h"

#include <atomic>

#include "JNIEngine.h"

namespace TQ7 {
namespace {
std::atomic<bool> g_redraw{false};
}

AndroidOpenGlContext::AndroidOpenGlContext(JNIEngine* engine, JNIEnv* env, jclass nativeClass, int creationValue)
    : m_engine(engine),
      m_env(env),
      m_class(nativeClass),
      m_creation(creationValue),
      m_parameter(engine ? engine->GetGLContextParameter() : -1) {
  m_initialize = JNIEngine::StaticMethod(env, nativeClass, "EglInitialize", "()Z");
  m_isInitialized = JNIEngine::StaticMethod(env, nativeClass, "EglIsInitialize", "()Z");
  m_isSharing = JNIEngine::StaticMethod(env, nativeClass, "EglIsSharing", "()Z");
  m_makeCurrent = JNIEngine::StaticMethod(env, nativeClass, "EglMakeCurrent", "()Z");
  m_doneCurrent = JNIEngine::StaticMethod(env, nativeClass, "EglDoneCurrent", "()Z");
  (void)m_creation;
}

void AndroidOpenGlContext::SetTarget(int x, int y, int width, int height) {
  m_target[0] = x;
  m_target[1] = y;
  m_target[2] = width;
  m_target[3] = height;
}

bool AndroidOpenGlContext::Ask(jmethodID method) {
  if (!method || !m_env || !m_class || !JNIEngine::OnEngineThread()) return false;
  const jboolean answer = m_env->CallStaticBooleanMethod(m_class, method);
  if (JNIEngine::ClearJavaException(m_env, "AndroidOpenGlContext")) return false;
  return answer == JNI_TRUE;
}

OpenGLContextDecorator::OpenGLContextDecorator(IGLContextCreator* creator, AndroidOpenGlContext* wrapped, bool shared)
    : m_creator(creator), m_wrapped(wrapped), m_shared(shared) {
  if (const int* target = wrapped ? wrapped->GetDrawingArea() : nullptr)
    for (int i = 0; i < 4; ++i) m_target[i] = target[i];
}

OpenGLContextDecorator::~OpenGLContextDecorator() {
  if (m_creator && m_wrapped) m_creator->DeleteGLContext(m_wrapped);
}

bool OpenGLContextDecorator::DoneCurrent() {
  if (g_redraw.load() || m_shared) {
    g_redraw.store(false);
    return true;
  }
  return m_wrapped && m_wrapped->DoneCurrent();
}

void OpenGLContextDecorator::RequestRedraw() { g_redraw.store(true); }

}  // namespace TQ7
