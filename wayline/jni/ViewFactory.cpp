/*
 * Builds the native proxies that stand for Java screens and forwards navigation and indicator
 * requests to static Java methods. An opened proxy is known to Java by the address of one of its
 * interfaces, and popToView sends such an address back so that Java can pick the screen. Each Java
 * call keeps its method id in a function-local static handed over by address. The id of the latest
 * background screen also outlives the call that made it, because opening another background screen
 * must first close that one.
 */
#include "ViewFactory.h"

#include <ApiString.h>
#include <LandmarkApi.h>

#include <vector>

#include "ByteBuffer.h"
#include "DataSerializer.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "UIGenericDialogView.h"
#include "UIGenericFormView.h"
#include "UIGenericViewData.h"
#include "UIScreenViews.h"
#include "UISearchViews.h"
#include "UISimpleViews.h"

namespace {

// Returned by reference because createGenericView assigns through it. It isn't reset when the
// background screen goes away, so an id read here may no longer be found.
int64& BackgroundId() {
  static int64 id = -1;
  return id;
}

const char* const kOwner = "ViewFactory";

// The address of the view interface, as the activity id Java keeps.
int64 ActivityId(const mvc::IView* view) { return int64(uint64(reinterpret_cast<uintptr_t>(view))); }

}  // namespace

// The local static is built on the first call, and C++11 makes that construction happen once even
// when threads race for it.
ViewFactory& ViewFactory::Instance() {
  static ViewFactory factory;
  return factory;
}

int64 ViewFactory::backgroundViewId() { return BackgroundId(); }

// Null data isn't turned away here as in the other create methods: it takes the ordinary path and
// reaches the proxy's constructor.
mvc::GenericView* ViewFactory::createGenericView(mvc::GenericViewData* data) {
  if (data && data->opensInBackground() == 1) {
    // The lookup has to come before the new id is stored below, since that assignment overwrites
    // the only record kept here of the old screen.
    if (UIGenericViewData* previous = UIGenericViewData::find(BackgroundId())) {
      if (BackgroundId() >= 0) {
        // The previous background screen closes as if Java had closed it: its
        // controller, when it has one, ends itself and releases its own view
        // (it keeps a pointer to it until then); a view nobody owns goes now.
        if (mvc::GenericViewDelegate* owner = previous->getDelegate())
          owner->notifyCloseView();
        else
          previous->release();
      }
    }
    UIGenericViewData* view = new UIGenericViewData(data);
    // Stored before the screen opens, so backgroundViewId() already gives the new id during
    // openBackgroundView.
    BackgroundId() = view->getViewId();
    view->openBackgroundView();
    return view;
  }
  UIGenericViewData* view = new UIGenericViewData(data);
  // A proxy with several bases has a different address for each, so the cast fixes which one
  // becomes the id. The GenericView pointer returned below converts to the same IView address, so
  // popToView called with it sends a matching id.
  view->openView(ActivityId(static_cast<mvc::GenericView*>(view)));
  return view;
}

// The kind decides what data must point to: an IString for text, an ILandmark for location and
// message. Any other kind with data sends a byte array from a buffer nothing was written to.
void ViewFactory::createUnmanagedView(int32 kind, const void* data) {
  JNIEnv* env = TQ7::CachedEnv();
  if (!env) return;
  if (!data) {
    // Each Java overload has its own signature, so each branch needs its own static; a shared one
    // would mix up their method ids.
    static jmethodID method = nullptr;
    TQ7::CallJavaStatic(kOwner, "createUnmanagedView", TQ7::kNativeClass, "createUnmanagedView", "(I)V", &method,
                        jint(kind));
    return;
  }
  if (kind == kUnmanagedText) {
    static jmethodID method = nullptr;
    jstring text = TQ7::NewJavaString(env, *static_cast<const tq7Api::IString*>(data));
    TQ7::CallJavaStatic(kOwner, "createUnmanagedView", TQ7::kNativeClass, "createUnmanagedView",
                        "(ILjava/lang/String;)V", &method, jint(kind), text);
    // Local references last until control returns to Java, so they would pile up on a native
    // thread that makes many such calls.
    if (text) env->DeleteLocalRef(text);
    return;
  }
  static jmethodID method = nullptr;
  TQ7::ByteBuffer buffer;
  if (kind == kUnmanagedLocation || kind == kUnmanagedMessage) {
    const tq7Api::ILandmark& landmark = *static_cast<const tq7Api::ILandmark*>(data);
    TQ7::CommonUiLandmarkTexts texts;
    if (kind == kUnmanagedLocation) {
      TQ7::DataSerializer::serializeLocation(buffer, landmark, texts);
    } else {
      std::vector<tq7Api::TString> lines;
      texts.MessageLines(landmark, lines);
      // The count goes first so that the reader knows how many strings follow: three lines give
      // the integer 3, then three strings.
      buffer.WriteInt(int32_t(lines.size()));
      for (const tq7Api::TString& line : lines) buffer.WriteString(line);
    }
  }
  jbyteArray bytes = buffer.ToJavaByteArray(env);
  if (!bytes) {
    // Few JNI functions may be called while an exception is pending, so it is cleared before
    // leaving; no view is opened then.
    env->ExceptionClear();
    return;
  }
  TQ7::CallJavaStatic(kOwner, "createUnmanagedView", TQ7::kNativeClass, "createUnmanagedView", "(I[B)V", &method,
                      jint(kind), bytes);
  env->DeleteLocalRef(bytes);
}

// Only the address is used and the object is never read; a null view sends 0.
void ViewFactory::popToView(mvc::IView* view) {
  static jmethodID method = nullptr;
  const int64 activity = ActivityId(view);
  JNI_LOG(TQ7::kLogInfo, "~~~~~activityId - popToView %llx", static_cast<unsigned long long>(activity));
  TQ7::CallJavaStatic(kOwner, "popToView", TQ7::kNativeClass, "popToView", "(J)V", &method, jlong(activity));
}

void ViewFactory::popToMap() {
  static jmethodID method = nullptr;
  JNI_LOG(TQ7::kLogInfo, "~~~~~popToMap");
  TQ7::CallJavaStatic(kOwner, "popToMap", TQ7::kNativeClass, "popToMap", "()V", &method);
}

// Showing and hiding call the same Java method, ShowBackgroundView, and differ only in the flag.
void ViewFactory::showBackgroundView() {
  static jmethodID method = nullptr;
  TQ7::CallJavaStatic(kOwner, "showBackgroundView", TQ7::kNativeClass, "ShowBackgroundView", "(Z)V", &method,
                      jboolean(JNI_TRUE));
}

void ViewFactory::hideBackgroundView() {
  static jmethodID method = nullptr;
  TQ7::CallJavaStatic(kOwner, "hideBackgroundView", TQ7::kNativeClass, "ShowBackgroundView", "(Z)V", &method,
                      jboolean(JNI_FALSE));
}

void ViewFactory::showBusyIndicator() {
  static jmethodID method = nullptr;
  TQ7::CallJavaStatic(kOwner, "showBusyIndicator", TQ7::kNativeClass, "ShowBusyIndicator", "(Z)V", &method,
                      jboolean(JNI_TRUE));
}

void ViewFactory::hideBusyIndicator() {
  static jmethodID method = nullptr;
  TQ7::CallJavaStatic(kOwner, "hideBusyIndicator", TQ7::kNativeClass, "ShowBusyIndicator", "(Z)V", &method,
                      jboolean(JNI_FALSE));
}

// Null data gives a null view, and no Java screen is opened.
mvc::GenericFormView* ViewFactory::createFormView(mvc::GenericFormViewData* data) {
  if (!data) return nullptr;
  UIGenericFormView* view = new UIGenericFormView(data);
  view->openView(ActivityId(view));
  return view;
}

mvc::GenericDialogView* ViewFactory::createDialogView(mvc::GenericDialogViewData* data) {
  return data ? new UIGenericDialogView(data) : nullptr;
}

mvc::LocationDetailsView* ViewFactory::createLocationDetailsView(mvc::LocationDetailsViewData* data) {
  if (!data) return nullptr;
  UIGenericViewWithHeader* view = new UIGenericViewWithHeader(data);
  view->openView(ActivityId(static_cast<mvc::GenericView*>(view)));
  return view;
}

mvc::SettingsView* ViewFactory::createSettingsView(mvc::SettingsViewData* data) {
  if (!data) return nullptr;
  UIGenericSettingsView* view = new UIGenericSettingsView(data);
  view->openView(ActivityId(static_cast<mvc::GenericView*>(view)));
  return view;
}

mvc::DirectionsView* ViewFactory::createDirectionsView(mvc::DirectionsViewData* data) {
  if (!data) return nullptr;
  UIGenericDirectionsView* view = new UIGenericDirectionsView(data);
  view->openView(ActivityId(static_cast<mvc::GenericView*>(view)));
  return view;
}

// One proxy serves both models, so both must be present.
mvc::AlertView* ViewFactory::createAlertView(mvc::GenericFormViewData* form, mvc::GenericViewData* list) {
  if (!form || !list) return nullptr;
  UIAlertsViewData* view = new UIAlertsViewData(form, list);
  view->openView(ActivityId(static_cast<mvc::GenericView*>(view)));
  return view;
}

mvc::WebView* ViewFactory::createWebView(mvc::WebViewData* data) {
  if (!data) return nullptr;
  UIGenericWebViewData* view = new UIGenericWebViewData(data);
  // The id is the address of the WebView interface itself, not of IView as in ActivityId. Widening
  // through uintptr_t and uint64 fills with zeros, so a 32-bit address such as 0x90000000 stays
  // positive.
  view->openView(int64(uint64(reinterpret_cast<uintptr_t>(static_cast<mvc::WebView*>(view)))));
  return view;
}

mvc::AboutView* ViewFactory::createAboutView(mvc::AboutViewData* data) {
  if (!data) return nullptr;
  UIAboutViewData* view = new UIAboutViewData(data);
  view->openView(int64(uint64(reinterpret_cast<uintptr_t>(static_cast<mvc::AboutView*>(view)))));
  return view;
}

// The tool bar, like the dialog and the search bar, is returned without an openView call here.
mvc::ToolBarView* ViewFactory::createToolBarView(mvc::ToolBarViewData* data) {
  return data ? new UIToolBarData(data) : nullptr;
}

mvc::AddressSearchView* ViewFactory::createAddressSearchView(mvc::AddressSearchViewData* data) {
  if (!data) return nullptr;
  UISearchAddressData* view = new UISearchAddressData(data);
  view->openView(int64(uint64(reinterpret_cast<uintptr_t>(static_cast<mvc::IView*>(view)))));
  return view;
}

mvc::SearchBarView* ViewFactory::createSearchBarView(mvc::SearchBarViewData* data) {
  return data ? new UISearchBarData(data) : nullptr;
}
