/*
 * Connects the web page, About and tool bar proxies to their Java classes through static method
 * calls that carry the view id. Each proxy registers in its constructor and leaves in its
 * destructor, and the close and update calls reach Java only in between. The web and About pages
 * open when openView gives them an activity, while a tool bar opens from its constructor.
 */
#include "UISimpleViews.h"

#include "JNIEngineWrapper.h"
#include "UIGenericViewData.h"

namespace {
const char* const kWebView = "com/tarsel/terra5/mvc/GenericWebViewData";
const char* const kAbout = "com/tarsel/terra5/mvc/AboutViewData";
const char* const kToolBar = "com/tarsel/terra5/mvc/ToolBarData";
}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogDebug;
using TQ7::kLogInfo;

// ---- web view ----

UIGenericWebViewData::UIGenericWebViewData(mvc::WebViewData* data) : ViewProxyBase(data) {
  enter(this);
  logMade();
}

UIGenericWebViewData::~UIGenericWebViewData() { leave(this); }

void UIGenericWebViewData::openView(int64 activityId) {
  JNIEnv* env = TQ7::CachedEnv();
  // The environment is needed here to make the strings and the data to read them from, so without
  // either the page is not opened.
  if (!env || !m_data) return;
  static jmethodID method = nullptr;
  jstring url = TQ7::JavaText(env, m_data->getUrl());
  jstring title = TQ7::JavaText(env, m_data->getTitle());
  CallJavaStatic(kName, "openView", kWebView, "createView", "(JJLjava/lang/String;Ljava/lang/String;)V", &method,
                 jlong(activityId), jlong(m_viewId), url, title);
  // The local references are dropped only after the call that uses them. On a native thread that
  // does not return to Java they would otherwise pile up; a text that gave null has none to drop.
  if (url) env->DeleteLocalRef(url);
  if (title) env->DeleteLocalRef(title);
}

// The flag is ignored: closing does the same thing for true and false.
void UIGenericWebViewData::close(bool) {
  static jmethodID method = nullptr;
  if (isRegistered(this))
    CallJavaStatic(kName, "close", kWebView, "JNICallback_releaseGenericWebView", "(J)V", &method, jlong(m_viewId));
}

// ---- About ----

UIAboutViewData::UIAboutViewData(mvc::AboutViewData* data) : ViewProxyBase(data) {
  enter(this);
  logMade();
}

UIAboutViewData::~UIAboutViewData() { leave(this); }

void UIAboutViewData::openView(int64 activityId) {
  static jmethodID method = nullptr;
  CallJavaStatic(kName, "openView", kAbout, "createView", "(JJ)V", &method, jlong(activityId), jlong(m_viewId));
}

void UIAboutViewData::close(bool) {
  static jmethodID method = nullptr;
  if (isRegistered(this)) CallJavaStatic(kName, "close", kAbout, "releaseAboutView", "(J)V", &method, jlong(m_viewId));
}

// ---- tool bars ----

UIToolBarData::UIToolBarData(mvc::ToolBarViewData* data) : ViewProxyBase(data) {
  // Registered before createView, so natives called while Java builds the bar can find this id.
  enter(this);
  JNI_LOG(kLogInfo, "OPEN TOOL BAR NATIVEEE!@");
  static jmethodID method = nullptr;
  CallJavaStatic(kName, "openView", kToolBar, "createView", "(J)V", &method, jlong(m_viewId));
  logMade();
}

UIToolBarData::~UIToolBarData() { leave(this); }

void UIToolBarData::close() {
  // Logged ahead of the registry test, so the line does not prove that Java was called.
  JNI_LOG(kLogInfo, "HIDE TOOL BAR NATIVEEE!@");
  static jmethodID method = nullptr;
  if (isRegistered(this)) CallJavaStatic(kName, "close", kToolBar, "hideToolBar", "(J)V", &method, jlong(m_viewId));
}

void UIToolBarData::didUpdateButton(int32 index) {
  static jmethodID method = nullptr;
  if (isRegistered(this))
    CallJavaStatic(kName, "didUpdateButton", kToolBar, "didUpdateButton", "(JI)V", &method, jlong(m_viewId),
                   jint(index));
}

void UIToolBarData::didUpdateAllButtons() {
  static jmethodID method = nullptr;
  if (isRegistered(this))
    CallJavaStatic(kName, "didUpdateAllButtons", kToolBar, "didUpdateAllButtons", "(J)V", &method, jlong(m_viewId));
}
