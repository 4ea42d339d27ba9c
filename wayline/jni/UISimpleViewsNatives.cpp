// The exported natives of the Java classes GenericWebViewData, AboutViewData
// and ToolBarData: each takes the view id first (all 64 bits), reads the
// proxy's model or reports to its delegate; an unknown id, a missing model or
// delegate or a button index out of range gives 0, false or null.
#include <jni.h>

#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "UISimpleViews.h"

using TQ7::JavaBool;
using TQ7::JavaPixels;
using TQ7::JavaText;
using TQ7::kLogInfo;

// The JVM finds these functions by name alone, built from package, class and method, so renaming
// any of them on the Java side compiles here and fails when Java first calls the method. The
// jclass parameter means that the Java methods are static, so the id is what selects the view.
#define WEB(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_GenericWebViewData_##name
#define ABOUT(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_AboutViewData_##name
#define TOOLBAR(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_ToolBarData_##name

// ---- web view ----

WEB(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  if (mvc::WebViewDelegate* g = UIGenericWebViewData::findDelegate(id)) g->notifyCloseView();
}
WEB(jint, jniGetScreenOrientation)(JNIEnv*, jclass, jlong id) {
  mvc::WebViewData* d = UIGenericWebViewData::findData(id);
  // Falls back to 2, not to the 0 that the other integer getters here return without a model.
  return d ? d->getScreenOrientation() : 2;
}
WEB(jstring, jniGetBasePath)(JNIEnv* env, jclass, jlong id) {
  mvc::WebViewData* d = UIGenericWebViewData::findData(id);
  return d ? JavaText(env, d->getBasePath()) : nullptr;
}
WEB(jboolean, jniShouldLoadHtml)(JNIEnv*, jclass, jlong id) {
  mvc::WebViewData* d = UIGenericWebViewData::findData(id);
  // The model is tested first, so a null one is never dereferenced and the answer is false.
  return JavaBool(d && d->shouldLoadHtml());
}
WEB(jboolean, jniShouldSetWebViewClient)(JNIEnv*, jclass, jlong id) {
  mvc::WebViewData* d = UIGenericWebViewData::findData(id);
  return JavaBool(d && d->shouldSetWebViewClient());
}
WEB(jboolean, jniShouldPreloadViewBeforeDisplay)(JNIEnv*, jclass, jlong id) {
  mvc::WebViewData* d = UIGenericWebViewData::findData(id);
  return JavaBool(d && d->shouldPreloadViewBeforeDisplay());
}

// ---- About ----

#define ABOUT_TEXT(name, getter)                                      \
  ABOUT(jstring, name)(JNIEnv * env, jclass, jlong id) {              \
    mvc::AboutViewData* d = UIAboutViewData::findData(id);            \
    return d ? JavaText(env, d->getter()) : nullptr;                  \
  }
// Each use defines one exported function: this one becomes
// Java_com_tarsel_terra5_mvc_AboutViewData_jniGetTitle and returns getTitle() as a Java string. A
// new text needs one line here and a native of the same name in the Java class.
ABOUT_TEXT(jniGetTitle, getTitle)
ABOUT_TEXT(jniGetAppName, getAppName)
ABOUT_TEXT(jniGetAppVersion, getAppVersion)
ABOUT_TEXT(jniGetCopyrightNotice, getCopyrightNotice)
ABOUT_TEXT(jniGetDeviceIDName, getDeviceIDName)
ABOUT_TEXT(jniGetDeviceIDValue, getDeviceIDValue)
#undef ABOUT_TEXT

ABOUT(jbyteArray, jniGetAppIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::AboutViewData* d = UIAboutViewData::findData(id);
  // The size comes from Java, so it is checked before the model is asked for pixels. JavaPixels
  // must get the same width and height that the icon was requested with.
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getAppIcon(width, height), width, height);
}
ABOUT(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  if (mvc::IViewDelegate* g = UIAboutViewData::findDelegate(id)) g->notifyCloseView();
}

// ---- tool bars ----

namespace {
// True for a model that has a button at this index. With 3 buttons, 0 to 2 pass and -1 and 3 fail.
// The count is read on each call, so an index is judged by the present number of buttons, and a
// null model stops the test before that read.
bool ButtonOk(mvc::ToolBarViewData* d, jint index) { return d && index >= 0 && index < d->getButtonsCount(); }
}  // namespace

TOOLBAR(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  // Logged before the lookup, so a close for an id that is no longer known still shows in the log.
  JNI_LOG(kLogInfo, "~~~CLOSE VIEW");
  if (mvc::ToolBarViewDelegate* g = UIToolBarData::findDelegate(id)) g->notifyCloseView();
}
TOOLBAR(void, jniDidPushButton)(JNIEnv*, jclass, jlong id, jint index) {
  JNI_LOG(kLogInfo, "DIS PUSH BUTTON %d", int(index));
  mvc::ToolBarViewDelegate* g = UIToolBarData::findDelegate(id);
  // Needs both halves of the view: the model supplies the count that validates the index, and the
  // delegate receives the push.
  if (g && ButtonOk(UIToolBarData::findData(id), index)) g->didPushButton(index);
}
TOOLBAR(jstring, jniGetButtonLabel)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  // A null label means that the index or the view was not accepted.
  return ButtonOk(d, index) ? JavaText(env, d->getButtonLabel(index)) : nullptr;
}
TOOLBAR(jboolean, jniButtonIsHighlighted)(JNIEnv*, jclass, jlong id, jint index) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  return JavaBool(ButtonOk(d, index) && d->buttonIsHighlighted(index));
}
TOOLBAR(jbyteArray, jniGetButtonIcon)(JNIEnv* env, jclass, jlong id, jint index, jint width, jint height) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  // The index is tested before the size, and both before getButtonIcon, so the model sees neither
  // a bad index nor a refused size.
  if (!ButtonOk(d, index) || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getButtonIcon(index, width, height), width, height);
}
TOOLBAR(jint, jniGetButtonsCount)(JNIEnv*, jclass, jlong id) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  // The 0 agrees with ButtonOk, which rejects every index when there is no model.
  return d ? d->getButtonsCount() : 0;
}
TOOLBAR(jint, jniGetButtonsStyle)(JNIEnv*, jclass, jlong id) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  return d ? d->getButtonsStyle() : 0;
}
TOOLBAR(jint, jniGetPlacement)(JNIEnv*, jclass, jlong id) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  return d ? d->getPlacement() : 0;
}
TOOLBAR(jint, jniGetButtonsAlignment)(JNIEnv*, jclass, jlong id) {
  mvc::ToolBarViewData* d = UIToolBarData::findData(id);
  return d ? d->getButtonsAlignment() : 0;
}
