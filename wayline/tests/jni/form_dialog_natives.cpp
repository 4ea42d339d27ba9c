// The host's dialogs and test form: the application's general dialogs and a
// scripted form (title, two groups, rows of each value kind, bounds, a step
// and a display format) opened through the bridge's view factory, with the
// answers and presses they receive kept as events for the Java side.
#include <jni.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "JNIEngineWrapper.h"
#include "Platform/Periphery/ApiString.h"
#include "TString.h"
#include "UIGenericDialogView.h"
#include "UIGenericFormView.h"
#include "support/bridge_dialog_side.h"

namespace {

using wayline_test::bridge_dialogs::g_events;

// Shared by the yes/no and location dialogs. Static lifetime matters, as a dialog can stay open
// after the native call that gave it this pointer has returned.
wayline_test::bridge_dialogs::Listener g_listener;

// The busy dialog opened last. It may have gone in the meantime, so its validity is checked before
// use.
MessageDialog* g_busy = nullptr;

// The started engine's navigation control (null before the start).
tq7Api::CTQ7CommonUiNavigation* Navigation() {
  // Asked first so that GetInstance is called only when a renderer exists. The cast then gives
  // null for a control of another type.
  if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
  return dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
}

// Takes the highest key of an ordered registry, or -1 when it is empty. Callers read it before and
// after opening a view and rely on new ids being higher: 4 then 5 means view 5 was opened, 4 then
// 4 means none was, and they return -1.
template <typename Registry>
jlong Newest(const Registry& views) {
  return views.empty() ? -1 : jlong(views.rbegin()->first);
}


using wayline_test::bridge_dialogs::TestForm;


}  // namespace

extern "C" {

// Reading consumes: the Java string is made first, then the text is cleared, so an event is
// reported to one call only.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDialogs_events(JNIEnv* env, jclass) {
  jstring s = env->NewStringUTF(g_events.c_str());
  g_events.clear();
  return s;
}

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDialogs_text(JNIEnv* env, jclass, jint id) {
  tq7ApiImpl::TStringImpl t(GetLocalizedString(id).GetString());
  return TQ7::NewJavaString(env, t);
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_yesNo(JNIEnv*, jclass, jboolean noFirst,
                                                                       jboolean listener) {
  // Comparing with JNI_FALSE turns the Java byte into a proper bool.
  mvc::YesNoDialog* d = mvc::YesNoDialog::create(noFirst != JNI_FALSE);
  d->setupWithCheckBox(tq7ApiImpl::TStringImpl(u"Leave"), tq7ApiImpl::TStringImpl(u"Leave the map?"),
                       tq7ApiImpl::TStringImpl(u"Ask again"), tq7ApiImpl::TStringImpl(u""),
                       tq7ApiImpl::TStringImpl(u""));
  // The callbacks capture nothing and write only to the global event text, so they can run long
  // after this call has returned.
  d->setCallbacks([] { g_events += "yes;"; }, [] { g_events += "no;"; }, [] { g_events += "check on;"; },
                  [] { g_events += "check off;"; });
  // Optional, so Java can try the callbacks alone or together with a listener.
  if (listener) d->setListener(&g_listener);
  // Must be read before show, or the new view would already count as the old newest one.
  const jlong before = Newest(UIGenericDialogView::registry());
  d->show();
  const jlong id = Newest(UIGenericDialogView::registry());
  return id == before ? -1 : id;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_message(JNIEnv*, jclass) {
  const jlong before = Newest(UIGenericDialogView::registry());
  // The static call leaves no dialog pointer here, so the registry is the way to learn the view's
  // id.
  MessageDialog::show(u"Maps", u"No map is installed.", false);
  const jlong id = Newest(UIGenericDialogView::registry());
  return id == before ? -1 : id;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_busy(JNIEnv*, jclass) {
  // A second call overwrites the pointer, after which closeBusy reaches only the later dialog.
  g_busy = MessageDialog::showBusy(nullptr, u"Downloading");
  return Newest(UIGenericDialogView::registry());
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostDialogs_closeBusy(JNIEnv*, jclass) {
  // The pointer is not cleared after closing, so this validity check is what keeps a repeated call
  // from touching a dialog that no longer exists.
  if (g_busy && mvc::Displayable::isValidDisplayable(g_busy)) g_busy->closeView(false);
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_locationServices(JNIEnv*, jclass, jboolean mode) {
  // Set on the class before the dialog is shown, so the listener is in place for the first answer;
  // it stays set for later dialogs.
  mvc::LocationServicesDialog::setListener(&g_listener);
  mvc::LocationServicesDialog::show(mode != JNI_FALSE);
  return Newest(UIGenericDialogView::registry());
}

// The resume question as the top-level controller opens it, with the
// navigation control's resume flag set first when there is a control; -1
// when no dialog was made.
JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_resume(JNIEnv*, jclass, jboolean pending) {
  if (tq7Api::CTQ7CommonUiNavigation* navigation = Navigation()) navigation->SetResumePending(pending != JNI_FALSE);
  ResumeNavigationDialog* d = ResumeNavigationDialog::create();
  if (!d) return -1;
  // Read between create and launch, so the comparison covers just the view that launching opens.
  const jlong before = Newest(UIGenericDialogView::registry());
  mvc::ControllerLauncher::Instance().Launch(d);
  const jlong id = Newest(UIGenericDialogView::registry());
  return id == before ? -1 : id;
}

// Returns -1 in two cases: no dialog could be created, or launching it added no view to the
// registry.
JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_travelMode(JNIEnv*, jclass) {
  TravelModeDialog* d = TravelModeDialog::create();
  if (!d) return -1;
  const jlong before = Newest(UIGenericDialogView::registry());
  mvc::ControllerLauncher::Instance().Launch(d);
  const jlong id = Newest(UIGenericDialogView::registry());
  return id == before ? -1 : id;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostDialogs_hasNavigation(JNIEnv*, jclass) {
  return Navigation() ? JNI_TRUE : JNI_FALSE;
}

// Lets Java follow a dialog's life by id: the answer is false for an id the registry does not
// hold.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostDialogs_dialogRegistered(JNIEnv*, jclass, jlong id) {
  return UIGenericDialogView::find(id) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostDialogs_form(JNIEnv*, jclass) {
  const jlong before = Newest(UIGenericFormView::registry());
  TestForm* form = new TestForm();
  mvc::ControllerLauncher::Instance().Launch(form);
  const jlong id = Newest(UIGenericFormView::registry());
  // Once a view is registered the form is left alive for the view to use, and this function no
  // longer deletes or tracks it.
  if (id != before) return id;
  form->destroy();  // no view: nothing would ever end it
  return -1;
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostDialogs_formsLive(JNIEnv*, jclass) { return TestForm::s_live; }

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostDialogs_formRegistered(JNIEnv*, jclass, jlong id) {
  return UIGenericFormView::find(id) ? JNI_TRUE : JNI_FALSE;
}

// The form's own change notices, then its close from the engine.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostDialogs_formNotices(JNIEnv*, jclass) {
  // Does nothing without a current form, so Java may call it at any moment.
  if (!TestForm::s_form) return;
  TestForm::s_form->notifyDidUpdateValue(1, 0);
  TestForm::s_form->notifyDidUpdateAllValues();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostDialogs_closeForm(JNIEnv*, jclass) {
  if (TestForm::s_form) TestForm::s_form->closeView(true);
}

}  // extern "C"
