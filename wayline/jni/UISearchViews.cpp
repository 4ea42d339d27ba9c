/*
 * Passes the engine's notices for the address search form and the search bar on to static Java
 * methods, with the view id in nearly every call so that Java knows which view is meant. A proxy
 * enters its registry when constructed and leaves it when destroyed, and notices are dropped while
 * it is not registered. The form waits for openView to be given an activity, while the bar opens
 * its Java side from the constructor. Each Java method has its own cached method id, kept in a
 * function static.
 */
#include "UISearchViews.h"

#include "JNIEngineWrapper.h"
#include "UIGenericViewData.h"

namespace {
// Class names are written with slashes, the form JNI looks classes up by.
const char* const kAddress = "com/tarsel/terra5/mvc/SearchAddressData";
const char* const kBar = "com/tarsel/terra5/mvc/SearchBarData";
}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogInfo;

// ---- address search ----

UISearchAddressData::UISearchAddressData(mvc::AddressSearchViewData* data) : ViewProxyBase(data) {
  enter(this);
  logMade();
}

// Leaves the registry in the destructor body, while the object's members and bases are still
// whole.
UISearchAddressData::~UISearchAddressData() { leave(this); }

void UISearchAddressData::openView(int64 activityId) {
  static jmethodID method = nullptr;
  CallJavaStatic(kName, "openView", kAddress, "createView", "(JJ)V", &method, jlong(activityId), jlong(m_viewId));
}

// The cache belongs to the calling method. Two Java methods must not share one, or the second
// would be called through the first one's id.
void UISearchAddressData::call(const char* operation, const char* method, jmethodID* cache) {
  if (isRegistered(this)) CallJavaStatic(kName, operation, kAddress, method, "(J)V", cache, jlong(m_viewId));
}

void UISearchAddressData::callWithField(const char* operation, const char* method, jmethodID* cache, int32 field) {
  // The signature (JI)V stands for a long and an int with no result, and the casts give the
  // arguments just those types.
  if (isRegistered(this))
    CallJavaStatic(kName, operation, kAddress, method, "(JI)V", cache, jlong(m_viewId), jint(field));
}

void UISearchAddressData::close() {
  static jmethodID method = nullptr;
  call("close", "releaseSearchAddressActivity", &method);
}

void UISearchAddressData::showBusyIndicator() {
  static jmethodID method = nullptr;
  call("showBusyIndicator", "showBusyIndicator", &method);
}

void UISearchAddressData::hideBusyIndicator() {
  static jmethodID method = nullptr;
  call("hideBusyIndicator", "hideBusyIndicator", &method);
}

void UISearchAddressData::requestFocus(int32 field) {
  static jmethodID method = nullptr;
  // callWithField tests this again; the test here keeps the log line from appearing for a proxy
  // that has left.
  if (!isRegistered(this)) return;
  JNI_LOG(kLogInfo, "REQUEST FOCUS NATIVEEE!@@!:%d", int(field));
  callWithField("requestFocus", "requestFocus", &method, field);
}

void UISearchAddressData::didChangeFieldState(int32 field) {
  static jmethodID method = nullptr;
  callWithField("didChangeFieldState", "didChangeFieldState", &method, field);
}

void UISearchAddressData::didChangeSearchButtonState() {
  static jmethodID method = nullptr;
  call("didChangeSearchButtonState", "didChangeSearchButtonState", &method);
}

void UISearchAddressData::didChangeFieldValue(int32 field) {
  static jmethodID method = nullptr;
  callWithField("didChangeFieldValue", "didChangeFieldValue", &method, field);
}

void UISearchAddressData::didUpdateCountryIcon() {
  static jmethodID method = nullptr;
  call("didUpdateCountryIcon", "didUpdateCountryIcon", &method);
}

void UISearchAddressData::didUpdateAllItems() {
  static jmethodID method = nullptr;
  call("didUpdateAllItems", "didUpdateAllItems", &method);
}

// ---- search bar ----

UISearchBarData::UISearchBarData(mvc::SearchBarViewData* data) : ViewProxyBase(data) {
  // Must come before createView: natives that Java calls with this id while it builds the bar can
  // then already find the proxy.
  enter(this);
  static jmethodID method = nullptr;
  CallJavaStatic(kName, "openView", kBar, "createView", "(J)V", &method, jlong(m_viewId));
  logMade();
}

UISearchBarData::~UISearchBarData() { leave(this); }

void UISearchBarData::close() {
  static jmethodID method = nullptr;
  // hideSearchBar takes no id, so Java cannot tell which bar is asking; the registry test is what
  // stops a proxy that has left from hiding the bar.
  if (isRegistered(this)) CallJavaStatic(kName, "close", kBar, "hideSearchBar", "()V", &method);
}

void UISearchBarData::didChangeFilterValue() {
  static jmethodID method = nullptr;
  if (isRegistered(this))
    CallJavaStatic(kName, "didChangeFilterValue", kBar, "didChangeFilterValue", "(J)V", &method, jlong(m_viewId));
}

void UISearchBarData::didChangeFilterHint() {
  // The engine object's hint notice (Native.onChangeSearchBarHintValue).
  static jmethodID method = nullptr;
  // This notice goes to the engine's native class instead of kBar, and is also dropped when there
  // is no cached JNI environment.
  if (isRegistered(this) && TQ7::CachedEnv())
    CallJavaStatic(kName, "didChangeFilterHint", TQ7::kNativeClass, "onChangeSearchBarHintValue", "(J)V", &method,
                   jlong(m_viewId));
}
