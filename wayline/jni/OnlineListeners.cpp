/*
 * Turns notices of the common UI into static Java calls on the engine's native class. The method
 * ids are looked up once in the constructors. Each notice then needs the id, an environment and
 * the engine thread, or Java hears nothing, and an exception thrown by Java is cleared after the
 * call.
 */
#include "OnlineListeners.h"

#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {

OnlineListener::OnlineListener(JNIEngine* engine) : m_engine(engine) {
  m_update = JNIEngine::StaticMethod(engine->GetEnv(), engine->GetNativeClass(),
                                     "JNICallback_OnlineModeConnectionStatusUpdate", "(Z)V");
}

void OnlineListener::OnConnectionStatusUpdate(bool connected) {
  JNI_LOG(kLogInfo, "OnlineListener::OnConnectionStatusUpdate( %s )",
          connected ? "~~~ CONNECTED ~~~" : "~~~ DISCONNECTED ~~~");
  JNIEnv* env = m_engine->GetEnv();
  // A JNI environment is valid only on its own thread, so a notice arriving elsewhere is logged
  // but not passed on.
  if (!m_update || !env || !JNIEngine::OnEngineThread()) return;
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_update, jboolean(connected));
  JNIEngine::ClearJavaException(env, "OnlineListener");
}

WebLBSObserver::WebLBSObserver(JNIEngine* engine) : m_engine(engine) {
  JNIEnv* env = engine->GetEnv();
  m_load = JNIEngine::StaticMethod(env, engine->GetNativeClass(), "onWebLBSLoadURL", "(Ljava/lang/String;)V");
  m_close = JNIEngine::StaticMethod(env, engine->GetNativeClass(), "onWebLBSCloseWebView", "()V");
}

void WebLBSObserver::CloseWebView(int) {
  JNIEnv* env = m_engine->GetEnv();
  if (!m_close || !env || !JNIEngine::OnEngineThread()) return;
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_close);
  JNIEngine::ClearJavaException(env, "WebLBSObserver");
}

void WebLBSObserver::LoadURL(const tq7Api::IString& url) {
  JNIEnv* env = m_engine->GetEnv();
  if (!url.GetBuffer() || !m_load || !env || !JNIEngine::OnEngineThread()) return;
  const int length = url.GetLength();
  // Both sides use 16-bit units, so no conversion is needed; a negative length gives an empty Java
  // string.
  jstring text = env->NewString(reinterpret_cast<const jchar*>(url.GetBuffer()), length < 0 ? 0 : length);
  // A failed NewString leaves an exception pending, which must be cleared before further JNI
  // calls.
  if (!text) {
    JNIEngine::ClearJavaException(env, "WebLBSObserver");
    return;
  }
  env->CallStaticVoidMethod(m_engine->GetNativeClass(), m_load, text);
  JNIEngine::ClearJavaException(env, "WebLBSObserver");
  env->DeleteLocalRef(text);
}

}  // namespace TQ7
