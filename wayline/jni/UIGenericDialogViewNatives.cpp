// The exported natives of the Java class GenericDialogData: each takes the
// dialog's view id first; readers answer from the dialog's data, actions go
// to its delegate. An unknown or released id, a missing delegate or a button
// index out of range gives 0, false or null and calls nothing.
#include <jni.h>

#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"
#include "ViewProxy.h"
#include "UIGenericDialogView.h"

namespace {

// Looks the proxy up again on each call, so an id whose proxy has been released reads as null and
// no stale pointer is kept between calls.
mvc::GenericDialogViewData* Data(jlong id) {
  UIGenericDialogView* view = UIGenericDialogView::find(id);
  return view ? view->getData() : nullptr;
}

// Null for an unknown id, and also for a live dialog whose delegate has not been set yet, so
// callers test the result before use.
mvc::GenericDialogViewDelegate* Delegate(jlong id) {
  UIGenericDialogView* view = UIGenericDialogView::find(id);
  return view ? view->getDelegate() : nullptr;
}

jstring Text(JNIEnv* env, const tq7Api::IString* text) { return TQ7::JavaText(env, text); }

}  // namespace

using TQ7::kLogDebug;

// Builds the exported symbol that the Java runtime looks up from package, class and method name;
// extern "C" keeps it unmangled. Renaming the Java class, its package or a method breaks the
// binding unless the name here changes too.
#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_GenericDialogData_##name

NATIVE(jstring, jniGetTitle)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d ? Text(env, d->getTitle()) : nullptr;
}
NATIVE(jstring, jniGetMessage)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d ? Text(env, d->getMessage()) : nullptr;
}
NATIVE(jint, jniGetButtonsCount)(JNIEnv*, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d ? d->getButtonsCount() : 0;
}
NATIVE(jstring, jniGetButtonLabel)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::GenericDialogViewData* d = Data(id);
  // Checked against the count at the time of the call: with two buttons, 0 and 1 pass, while -1
  // and 2 return null without asking the data for a label.
  if (!d || index < 0 || index >= d->getButtonsCount()) return nullptr;
  return Text(env, d->getButtonLabel(index));
}
NATIVE(jboolean, jniHasBusyIndicator)(JNIEnv*, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d && d->hasBusyIndicator() ? JNI_TRUE : JNI_FALSE;
}
NATIVE(jboolean, jniHasCheckBox)(JNIEnv*, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d && d->hasCheckBox() ? JNI_TRUE : JNI_FALSE;
}
NATIVE(jstring, jniGetCheckBoxText)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericDialogViewData* d = Data(id);
  return d ? Text(env, d->getCheckBoxText()) : nullptr;
}
NATIVE(void, jniNotifyCheckBoxStateChanged)(JNIEnv*, jclass, jlong id, jboolean state) {
  // A jboolean is a whole byte, so it is compared with JNI_FALSE and not with JNI_TRUE; a nonzero
  // value counts as checked.
  if (mvc::GenericDialogViewDelegate* g = Delegate(id)) g->notifyCheckBoxStateChanged(state != JNI_FALSE);
}
NATIVE(void, jniNotifyButtonPressed)(JNIEnv*, jclass, jlong id, jint index) {
  if (mvc::GenericDialogViewDelegate* g = Delegate(id)) g->didPushButton(index);
}
NATIVE(void, jniNotifyClosedDialog)(JNIEnv*, jclass, jlong id) {
  mvc::GenericDialogViewDelegate* g = Delegate(id);
  if (!g) return;
  JNI_LOG(kLogDebug, "~~~jniNotifyClosedDialog");
  // Nothing after this call uses the view or the delegate, so the delegate may release the dialog
  // from inside it.
  g->notifyCloseView();
}
NATIVE(jboolean, jniOnHardwareButtonPressed)(JNIEnv*, jclass, jlong id, jint button) {
  mvc::GenericDialogViewDelegate* g = Delegate(id);
  if (!g) return JNI_FALSE;
  JNI_LOG(kLogDebug, "~~~jniOnHardwareButtonPressed");
  // The delegate's answer goes back to Java; false therefore means either that the delegate
  // returned false or that there was none.
  return g->onHardwareButtonPressed(button) ? JNI_TRUE : JNI_FALSE;
}
