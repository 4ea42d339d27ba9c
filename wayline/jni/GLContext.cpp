/*
 * Lets Java carry out the EGL work: the constructor looks up the static methods once, and the
 * context's operations then go through Ask, which turns Java's answer into a bool.
 */
#include "GLContext.h"

#include "JNIEngine.h"

namespace TQ7 {
AndroidOpenGlContext::AndroidOpenGlContext(JNIEngine* engine, JNIEnv* env, jclass nativeClass, int creationValue)
    : m_env(env),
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

// False can mean Java's no, a method that was not found, the wrong thread or a Java exception. A
// JNIEnv is valid only on its own thread, so that check comes before the call.
bool AndroidOpenGlContext::Ask(jmethodID method) {
  if (!method || !m_env || !m_class || !JNIEngine::OnEngineThread()) return false;
  const jboolean answer = m_env->CallStaticBooleanMethod(m_class, method);
  if (JNIEngine::ClearJavaException(m_env, "AndroidOpenGlContext")) return false;
  return answer == JNI_TRUE;
}

}  // namespace TQ7
