/*
 * Ties a native list screen to its Java counterpart by a numeric id. A constructor takes the id
 * and enters the proxy in a shared map, opening the screen hands the id to Java, and find() turns
 * an id that comes back into the proxy again. Notices go the other way through CallJavaStatic,
 * which resolves class and method by name and keeps Java exceptions from reaching the caller.
 * release() ends a proxy in order: delegate, map entry, object, so the id no longer leads to it.
 */
#include "UIGenericViewData.h"

#include <stdarg.h>

#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"
#include "UIScreenViews.h"

namespace TQ7 {

// The variable arguments are read as the signature dictates, so each must have the width of its
// descriptor letter; callers therefore cast to jlong for J and jint for I. A cache belongs to one
// class, method and signature, because a stored id is used without comparing names.
bool CallJavaStatic(const char* owner, const char* operation, const char* className, const char* method,
                    const char* signature, jmethodID* cache, ...) {
  JNIEnv* env = CachedEnv();
  if (!env) return false;
  jclass cls = env->FindClass(className);
  if (!cls) {
    // A failed look-up leaves a Java exception pending, and further look-ups or calls are not
    // allowed in that state, so it is cleared first.
    env->ExceptionClear();
    JNI_LOG(kLogInfo, "%s::%s(): CLASS was NOT found!", owner, operation);
    return false;
  }
  jmethodID id = cache ? *cache : nullptr;
  if (!id) {
    id = env->GetStaticMethodID(cls, method, signature);
    if (!id) {
      env->ExceptionClear();
      env->DeleteLocalRef(cls);
      JNI_LOG(kLogInfo, "%s::%s(): METHOD was NOT found!", owner, operation);
      return false;
    }
    if (cache) *cache = id;
  }
  va_list args;
  va_start(args, cache);
  env->CallStaticVoidMethodV(cls, id, args);
  va_end(args);
  // An exception thrown by the Java method is printed and cleared here, so it cannot disturb the
  // next JNI call. The result is still true.
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
  env->DeleteLocalRef(cls);
  return true;
}

}  // namespace TQ7

namespace {

const char* const kActivity = "com/tarsel/terra5/mvc/GenericActivity";
const char* const kCallbacks = "com/tarsel/terra5/mvc/JNI_Callbacks";
const char* const kOwner = "UIGenericViewData";

int64& Counter() {
  static int64 next = 0;
  return next;
}

}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogDebug;
using TQ7::kLogInfo;

UIGenericViewData::Registry& UIGenericViewData::registry() {
  static Registry views;
  return views;
}

// Only peeks. With the counter at 100 and id 100 held by an alerts proxy this answers 101, and the
// counter stays at 100.
int64 UIGenericViewData::nextViewId() {
  int64 next = Counter();
  while (UIAlertsViewData::holdsId(next)) ++next;
  return next;
}

UIGenericViewData* UIGenericViewData::find(jlong viewId) {
  // Keeps the low 32 bits and sign-extends them: 0x100000005 becomes 5, and 0xFFFFFFFF becomes -1.
  const int64 id = int64(int32(uint32(uint64(viewId) & 0xFFFFFFFFu)));
  Registry& views = registry();
  auto it = views.find(id);
  return it == views.end() ? nullptr : it->second;
}

namespace {
// The next list id that no alerts proxy holds.
int64 TakeListId() {
  while (UIAlertsViewData::holdsId(Counter())) ++Counter();
  // With the counter at 100 and alerts ids 100 and 101 held, this returns 102 and leaves the
  // counter at 103.
  return Counter()++;
}
}  // namespace

UIGenericViewData::UIGenericViewData(mvc::GenericViewData* data) : m_data(data), m_viewId(TakeListId()) {
  registerSelf();
}

UIGenericViewData::UIGenericViewData(mvc::GenericViewData* data, int64 viewId) : m_data(data), m_viewId(viewId) {
  registerSelf();
}

void UIGenericViewData::registerSelf() {
  registry()[m_viewId] = this;
  JNI_LOG(kLogDebug, "UIGenericViewData::UIGenericViewData(): m_viewId = %d", int(m_viewId));
}

UIGenericViewData::~UIGenericViewData() {
  JNI_LOG(kLogDebug, "UIGenericViewData::~UIGenericViewData(): m_viewId = %d", int(m_viewId));
  // (Only this proxy's own entry: a later proxy may hold the id now.)
  Registry& views = registry();
  auto it = views.find(m_viewId);
  if (it != views.end() && it->second == this) views.erase(it);
}

// Deletes the object, so it must come from new and must not be touched after the call. If the id
// is no longer in the map, nothing is deleted.
void UIGenericViewData::release() {
  Registry& views = registry();
  auto it = views.find(m_viewId);
  if (it == views.end()) {
    JNI_LOG(kLogDebug, "UIGenericViewData::release(): m_viewId = %d NOT found!", int(m_viewId));
    return;
  }
  JNI_LOG(kLogDebug, "UIGenericViewData::release(): m_viewId = %d", int(m_viewId));
  setDelegate(nullptr);
  // (An entry of a later proxy under the same id stays.)
  if (it->second == this) views.erase(it);
  delete this;
}

// Only asks Java to release the screen; this method itself leaves the proxy and its map entry in
// place.
void UIGenericViewData::close() {
  static jmethodID method = nullptr;
  if (registry().count(m_viewId))
    CallJavaStatic(kOwner, "close", kCallbacks, "JNICallback_releaseGenericView", "(J)V", &method, jlong(m_viewId));
}

void UIGenericViewData::openView(int64 activityId) {
  static jmethodID method = nullptr;
  JNI_LOG(kLogInfo, "~~~~~activityId - openView %llx", static_cast<unsigned long long>(activityId));
  CallJavaStatic(kOwner, "openView", kActivity, "startGenericActivity", "(JJ)V", &method, jlong(activityId),
                 jlong(m_viewId));
}

void UIGenericViewData::openBackgroundView() {
  static jmethodID method = nullptr;
  JNI_LOG(kLogInfo, "[TEST_MENU] - openBackgroundView()");
  CallJavaStatic(kOwner, "openBackgroundView", kActivity, "startGenericBackgroundActivity", "(J)V", &method,
                 jlong(m_viewId));
}

void UIGenericViewData::didUpdateItem(int32 chapter, int32 item) {
  // With a null cache the method id is looked up again on every call.
  CallJavaStatic(kOwner, "didUpdateItem", kCallbacks, "JNICallback_didUpdateItem", "(JII)V", nullptr, jlong(m_viewId),
                 jint(chapter), jint(item));
}

void UIGenericViewData::didUpdateAllItems() {
  CallJavaStatic(kOwner, "didUpdateAllItems", kCallbacks, "JNICallback_didUpdateAllItems", "(J)V", nullptr,
                 jlong(m_viewId));
}

void UIGenericViewData::didUpdateItemProgress(int32 chapter, int32 item) {
  static jmethodID method = nullptr;
  // The value is read from the model now and sent along, so Java gets the progress without asking
  // back; without a model it is 0.
  const float progress = m_data ? m_data->getProgressValue(chapter, item) : 0.0f;
  // (A float argument goes through the ... as a double.)
  CallJavaStatic(kOwner, "didUpdateItemProgress", kCallbacks, "JNICallback_didUpdateItemProgress", "(JIIF)V", &method,
                 jlong(m_viewId), jint(chapter), jint(item), double(progress));
}

void UIGenericViewData::didUpdateButton(int32 bar, int32 button) {
  CallJavaStatic(kOwner, "didUpdateButton", kCallbacks, "JNICallback_didUpdateButton", "(JII)V", nullptr,
                 jlong(m_viewId), jint(bar), jint(button));
}

void UIGenericViewData::didUpdateAllButtons(int32 bar) {
  CallJavaStatic(kOwner, "didUpdateAllButtons", kCallbacks, "JNICallback_didUpdateAllButtons", "(JI)V", nullptr,
                 jlong(m_viewId), jint(bar));
}

void UIGenericViewData::didChangeViewLayout() {
  static jmethodID method = nullptr;
  CallJavaStatic(kOwner, "didChangeViewLayout", kCallbacks, "JNICallback_didChangeViewLayout", "(J)V", &method,
                 jlong(m_viewId));
}

void UIGenericViewData::showBusyIndicator() {
  static jmethodID method = nullptr;
  CallJavaStatic(kOwner, "showBusyIndicator", TQ7::kNativeClass, "JNICallback_showBusyIndicator", "(J)V", &method,
                 jlong(m_viewId));
}

void UIGenericViewData::hideBusyIndicator() {
  static jmethodID method = nullptr;
  CallJavaStatic(kOwner, "hideBusyIndicator", TQ7::kNativeClass, "JNICallback_hideBusyIndicator", "(J)V", &method,
                 jlong(m_viewId));
}
