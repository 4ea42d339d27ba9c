/*
 * Passes the engine's cloud requests to static Java methods and brings the answers back to the
 * listeners that wait for them. Each content request stores its listener in a map for its kind,
 * under the file name, before Java is called; Java later answers through an exported native
 * function, which finds the single instance and calls Answer(). Failures on the way to Java take
 * the same path through Answer(), so a listener hears of them in the same manner. Authorization
 * has one listener slot of its own, and news of updated content goes to a separate list of
 * registered listeners.
 */
#include "CloudSync.h"

#include "JNIEngine.h"
#include "Log.h"

namespace TQ7 {
namespace {

CloudSync* g_cloud = nullptr;

const char* const kJavaClass = "com/tarsel/terra5/cloud/CloudSync";

std::string Utf8(const std::u16string& s) { return std::string(tq7PAString(tq7PWString(s.c_str())).GetString()); }

// A null text becomes an empty one, since a std::u16string must not be built from a null pointer.
std::u16string Units(const tq7PWString& s) { return std::u16string(s.GetString() ? s.GetString() : u""); }

std::u16string JavaUnits(JNIEnv* env, jstring s) {
  std::u16string out;
  if (!env || !s) return out;
  const jsize n = env->GetStringLength(s);
  out.resize(size_t(n));
  // The region call copies the UTF-16 units straight into the string, so there is no Java buffer
  // to give back afterwards.
  if (n) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(&out[0]));
  return out;
}

// Both tables are indexed by Kind, so their order has to follow kAvailable, kCreate, kUpdate.
const char* const kWhat[3] = {"ContentAvailable", "CreateContent", "UpdateContent"};
const char* const kMethod[3] = {"isContentAvailable", "createContent", "updateContent"};

}  // namespace

CloudSync* CloudSync::Instance() { return g_cloud; }

CloudSync* CloudSync::Create(JNIEnv* env, jclass nativeClass) {
  // While an instance exists, the arguments of a further call are ignored.
  if (!g_cloud) g_cloud = new CloudSync(env, nativeClass);
  return g_cloud;
}

void CloudSync::Release() {
  delete g_cloud;
  // With the pointer null, answers that Java sends later are dropped instead of reaching a deleted
  // object.
  g_cloud = nullptr;
}

CloudSync::CloudSync(JNIEnv* env, jclass nativeClass) : m_env(env), m_native(nativeClass) {}

// (Pending listeners are dropped without an answer.)
CloudSync::~CloudSync() {}

std::u16string CloudSync::FileNameOf(const std::u16string& path) {
  const size_t slash = path.rfind(u'/');
  // "/maps/a.txt" gives "a.txt", while "a.txt", "/a.txt" and "/maps/" give an empty name, which
  // Request() answers with kUnacceptable.
  if (slash == std::u16string::npos || slash == 0 || slash + 1 == path.size()) return std::u16string();
  return path.substr(slash + 1);
}

void CloudSync::CallNative(jmethodID& cached, const char* name) {
  if (!m_env || !m_native || !JNIEngine::OnEngineThread()) return;
  // The id is looked up at the first use. After a failed lookup it stays null, so the next call
  // tries again.
  if (!cached) cached = JNIEngine::StaticMethod(m_env, m_native, name, "()V");
  if (!cached) return;
  m_env->CallStaticVoidMethod(m_native, cached);
  JNIEngine::ClearJavaException(m_env, "CloudSync");
}

void CloudSync::requestCloudSyncAuthorization(tq7Api::ICloudAuthorizationListener* listener) {
  // Stored before Java is called, so that an answer arriving during the call already finds it.
  // There is one slot: a newer listener takes the place of the older one.
  m_authorization = listener;
  CallNative(m_authorize, "requestCloudSyncAuthorization");
}

void CloudSync::requestCloudSyncDisconnect() { CallNative(m_disconnect, "requestCloudSyncDisconnect"); }

void CloudSync::OnAuthorization(int32 errorCode) {
  if (!m_authorization) {
    JNI_LOG(kLogDebug,
            "Java_com_tarsel_terra5_cloud_CloudSync_notifyAuthorizationConfirmation(): didn't find callback listener");
    return;
  }
  JNI_LOG(kLogDebug, "Java_com_tarsel_terra5_cloud_CloudSync_notifyAuthorizationConfirmation(): found callback listener");
  // (The listener stays for later answers.)
  if (errorCode == 0)
    m_authorization->onConfirmation();
  else
    m_authorization->onError(errorCode);
}

void CloudSync::isContentAvailable(const tq7PWString& fileName, tq7Api::ICloudContentListener* listener) {
  const std::u16string name = Units(fileName);
  JNI_LOG(kLogDebug, "CloudSync::isContentAvailable(): fileName = %s", Utf8(name).c_str());
  // The name is both what Java receives and the key for the answer. The two requests below send
  // the whole path instead but are still matched by the bare file name.
  Request(kAvailable, name, name, listener);
}

void CloudSync::createContent(const tq7PWString& path, tq7Api::ICloudContentListener* listener) {
  const std::u16string p = Units(path), name = FileNameOf(p);
  JNI_LOG(kLogDebug, "CloudSync::createContent(): path = %s", Utf8(p).c_str());
  JNI_LOG(kLogDebug, "CloudSync::createContent(): fileName = %s", Utf8(name).c_str());
  Request(kCreate, p, name, listener);
}

void CloudSync::updateContent(const tq7PWString& path, tq7Api::ICloudContentListener* listener) {
  const std::u16string p = Units(path), name = FileNameOf(p);
  JNI_LOG(kLogDebug, "CloudSync::updateContent(): path = %s", Utf8(p).c_str());
  JNI_LOG(kLogDebug, "CloudSync::updateContent(): fileName = %s", Utf8(name).c_str());
  Request(kUpdate, p, name, listener);
}

void CloudSync::Request(Kind kind, const std::u16string& path, const std::u16string& name,
                        tq7Api::ICloudContentListener* listener) {
  if (!listener) {
    JNI_LOG(kLogDebug, "CloudSync::%s(): listener is null", kMethod[kind]);
  } else {
    // The listener is registered before any check, so that each failure below can reach it through
    // Answer(). An earlier one under the same name is remembered first, and told only after the
    // map holds the new one.
    auto it = m_pending[kind].find(name);
    tq7Api::ICloudContentListener* replaced = it != m_pending[kind].end() ? it->second : nullptr;
    m_pending[kind][name] = listener;
    // A second file of the same name under another path: the first request
    // can never be answered now.
    if (kind != kAvailable && replaced && replaced != listener) replaced->onError(kReplaced);
  }
  // For example, createContent() with "/a.txt" has an empty name and ends in onError(-15) without
  // a call to Java.
  if (name.empty()) {
    Answer(kind, name, kUnacceptable);
    return;
  }
  if (!m_env || !JNIEngine::OnEngineThread()) {
    Answer(kind, name, kNoJava);
    return;
  }
  jclass cls = m_env->FindClass(kJavaClass);
  if (!cls) {
    // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed until it
    // is cleared.
    m_env->ExceptionClear();
    // (The check's message keeps its historical spelling.)
    JNI_LOG(kLogDebug, "CloudSync::%s(): myClass is null", kind == kAvailable ? "isContentAvaialable" : kMethod[kind]);
    Answer(kind, name, kNoJava);
    return;
  }
  jmethodID method = m_env->GetStaticMethodID(cls, kMethod[kind], "(Ljava/lang/String;)I");
  if (!method) {
    m_env->ExceptionClear();
    if (kind == kCreate) JNI_LOG(kLogDebug, "CloudSync::createContent(): JNICallback_createContent is null");
    m_env->DeleteLocalRef(cls);
    Answer(kind, name, kNoJava);
    return;
  }
  // Built from pointer and length, because NewString() does not look for a terminating zero.
  jstring text = m_env->NewString(reinterpret_cast<const jchar*>(path.data()), jsize(path.size()));
  jint result = text ? m_env->CallStaticIntMethod(cls, method, text) : kNoJava;
  // After a throw the returned number means nothing, so kNoJava takes its place.
  if (JNIEngine::ClearJavaException(m_env, "CloudSync")) result = kNoJava;
  if (!text) m_env->ExceptionClear();
  if (text) m_env->DeleteLocalRef(text);
  // Local references otherwise last until the thread returns to Java, and would pile up over
  // repeated requests made from native code.
  m_env->DeleteLocalRef(cls);
  // 0 means that Java took the request, and the listener goes on waiting for the callback. Any
  // other number ends the request now; if Java has already answered during the call, the entry is
  // gone and nobody is told twice.
  if (result != 0) Answer(kind, name, result);
}

void CloudSync::Answer(Kind kind, const std::u16string& fileName, int32 errorCode) {
  tq7Api::ICloudContentListener* listener = nullptr;
  auto it = m_pending[kind].find(fileName);
  if (it != m_pending[kind].end()) {
    listener = it->second;
    // Removed before the listener is called, so that it can start a new request for the same file
    // from its callback without that entry being erased.
    m_pending[kind].erase(it);
  }
  JNI_LOG(kLogDebug, "CloudSync::send%sCallbackNotification: fileName = %s", kWhat[kind], Utf8(fileName).c_str());
  JNI_LOG(kLogDebug, "CloudSync::send%sCallbackNotification(): listener = %p, errorCode = %d", kWhat[kind],
          static_cast<void*>(listener), errorCode);
  if (!listener) return;
  if (errorCode == 0)
    listener->onConfirmation();
  else
    listener->onError(errorCode);
}

void CloudSync::NotifyContentUpdated(const std::u16string& text) {
  JNI_LOG(kLogDebug, "CloudSync::notifyContentUpdated()");
  const tq7PWString path(text.c_str());
  // (A listener may unregister itself while it is told.)
  const std::vector<tq7Api::ICloudSyncListener*> listeners = m_listeners;
  for (tq7Api::ICloudSyncListener* l : listeners) l->onContentUpdated(path);
}

void CloudSync::addCloudSyncListener(tq7Api::ICloudSyncListener* listener) {
  JNI_LOG(kLogDebug, "CloudSync::addCloudSyncListener()");
  if (!listener) return;
  // A listener registered twice would hear each update twice, so a repeat is ignored.
  for (tq7Api::ICloudSyncListener* l : m_listeners)
    if (l == listener) return;
  m_listeners.push_back(listener);
}

void CloudSync::removeCloudSyncListener(tq7Api::ICloudSyncListener* listener) {
  JNI_LOG(kLogDebug, "CloudSync::removeCloudSyncListener()");
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    if (*it == listener) {
      m_listeners.erase(it);
      // The iterator is invalid after erase(). Leaving at once is enough, because no listener is
      // stored twice.
      return;
    }
}

}  // namespace TQ7

// ---------------------------------------------------------------------------
// Java's answers

namespace {

void AnswerFromJava(JNIEnv* env, jstring fileName, jint errorCode, TQ7::CloudSync::Kind kind, const char* callback) {
  JNI_LOG(TQ7::kLogDebug, "Java_com_tarsel_terra5_cloud_CloudSync_%s: errorCode = %d", callback, int(errorCode));
  // The string is read with the env of the calling thread, not with the one stored in the
  // instance.
  const std::u16string name = TQ7::JavaUnits(env, fileName);
  JNI_LOG(TQ7::kLogDebug, "Java_com_tarsel_terra5_cloud_CloudSync_%s: fileName = %s", callback,
          TQ7::Utf8(name).c_str());
  if (TQ7::CloudSync* cloud = TQ7::CloudSync::Instance()) cloud->Answer(kind, name, errorCode);
}

void ContentUpdated(JNIEnv* env, jstring text) {
  if (TQ7::CloudSync* cloud = TQ7::CloudSync::Instance()) cloud->NotifyContentUpdated(TQ7::JavaUnits(env, text));
}

}  // namespace

extern "C" {

// The names of these exported functions are how Java finds them: package, class and method are
// spelled out, so a change on either side breaks the link.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_CloudSync_authorizationConfirmationCallback(JNIEnv*, jclass,
                                                                                                jint errorCode) {
  JNI_LOG(TQ7::kLogDebug, "Java_com_tarsel_terra5_cloud_CloudSync_notifyAuthorizationConfirmation(): errorCode = %d",
          int(errorCode));
  if (TQ7::CloudSync* cloud = TQ7::CloudSync::Instance()) cloud->OnAuthorization(errorCode);
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_CloudSync_contentAvailableCallback(JNIEnv* env, jclass,
                                                                                       jstring fileName, jint error) {
  AnswerFromJava(env, fileName, error, TQ7::CloudSync::kAvailable, "contentAvailableCallback");
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_CloudSync_contentCreatedCallback(JNIEnv* env, jclass,
                                                                                     jstring fileName, jint error) {
  AnswerFromJava(env, fileName, error, TQ7::CloudSync::kCreate, "contentCreatedCallback");
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_CloudSync_contentUpdatedCallback(JNIEnv* env, jclass,
                                                                                     jstring fileName, jint error) {
  AnswerFromJava(env, fileName, error, TQ7::CloudSync::kUpdate, "contentUpdatedCallback");
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_CloudSync_contentUpdateNotification(JNIEnv* env, jclass,
                                                                                        jstring text) {
  ContentUpdated(env, text);
}

// A second Java class reports updates too; both end in NotifyContentUpdated().
JNIEXPORT void JNICALL Java_com_tarsel_terra5_cloud_BasicCloudSync_notifyContentUpdated(JNIEnv* env, jclass,
                                                                                        jstring text) {
  ContentUpdated(env, text);
}

}  // extern "C"
