// The host's side of the web view, About, tool-bar and link tests: web pages
// and the About screen opened by their models, the tool-bar controller
// switched, and what the tool bars and links ask of the application kept as
// events for the Java side (the search bar, the navigation layout and the
// map are not the host's: their calls are recorded).
#include <jni.h>

#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "JNIEngineWrapper.h"
#include "Platform/Periphery/ApiString.h"
#include "TString.h"
#include "UISearchViews.h"
#include "UISimpleViews.h"
#include "ViewFactory.h"
#include "support/toolbar_services_double.h"
#include "support/bridge_link_screens.h"

namespace {

using wayline_test::bridge_links::g_events;

// Appends to the same g_events text that the links use, so events() returns tool-bar and link
// requests together in the order they were made.
wayline_test::RecordingToolbarServices g_toolbars(g_events);

// install() hands out the address of this object and of g_toolbars. Both have static storage, so
// the pointers stay valid until uninstall() replaces them with null.
wayline_test::bridge_links::Links g_links;

// Copies a Java string to UTF-16. Null and "" both give an empty result, so a caller that must
// tell them apart has to test the jstring itself, as webView does for the title.
std::u16string Units(JNIEnv* env, jstring s) {
  if (!s) return std::u16string();
  tq7Api::TString t;
  TQ7::CopyJavaString(env, t, s);
  // A null buffer is swapped for u"" because std::u16string must not be built from a null pointer.
  // The explicit length copies that many units instead of stopping at the first zero.
  return std::u16string(t.GetBuffer() ? t.GetBuffer() : u"", size_t(t.GetLength()));
}

// One form serves each address search in turn, and its view field holds the latest view. Opening
// overwrites that field without releasing the old view, so call releaseAddressSearch before
// opening again.
wayline_test::bridge_links::AddressForm g_address;

using wayline_test::bridge_links::PopupList;

wayline_test::bridge_links::SearchBar g_bar;

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_openAddressSearch(JNIEnv*, jclass) {
  g_address.view = ViewFactory::Instance().createAddressSearchView(&g_address);
  if (!g_address.view) return -1;
  g_address.view->setDelegate(&g_address);
  // The id is taken from the registry rather than from the view, so it belongs to this view as
  // long as nothing else registers address data between creation and this call.
  return jlong(UISearchAddressData::registry().newest());
}

// Sends each notice once, in a fixed order with close last. The view is used without a null test,
// so call this between a successful openAddressSearch and releaseAddressSearch.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_addressNotices(JNIEnv*, jclass) {
  mvc::AddressSearchView* v = g_address.view;
  v->requestFocus(2);
  v->didChangeFieldState(1);
  v->didChangeSearchButtonState();
  v->didChangeFieldValue(3);
  v->didUpdateCountryIcon();
  v->didUpdateAllItems();
  v->showBusyIndicator();
  v->hideBusyIndicator();
  v->close();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_releaseAddressSearch(JNIEnv*, jclass) {
  mvc::AddressSearchView* v = g_address.view;
  // The field is cleared before release, so the form no longer points at the view while it is
  // being released, and a second call finds null and does nothing.
  g_address.view = nullptr;
  if (v) v->release();
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_openSearchBar(JNIEnv*, jclass, jint chapters) {
  // Set before the view is created, so the popup already has its chapter count if creation asks
  // for it.
  g_bar.popup.chapters = chapters;
  g_bar.view = ViewFactory::Instance().createSearchBarView(&g_bar);
  if (!g_bar.view) return -1;
  g_bar.view->setDelegate(&g_bar);
  return jlong(UISearchBarData::registry().newest());
}

// Needs an open search bar, as addressNotices needs an open address search: the view is not tested
// for null.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_searchBarNotices(JNIEnv*, jclass) {
  mvc::SearchBarView* v = g_bar.view;
  v->showBusyIndicator();
  v->didChangeFilterValue();
  v->didChangeFilterHint();
  v->close();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_releaseSearchBar(JNIEnv*, jclass) {
  mvc::SearchBarView* v = g_bar.view;
  g_bar.view = nullptr;
  if (v) v->release();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_install(JNIEnv*, jclass) {
  mvc::SetToolbarServices(&g_toolbars);
  mvc::SetIntentActions(&g_links);
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_uninstall(JNIEnv*, jclass) {
  mvc::SetToolbarServices(nullptr);
  mvc::SetIntentActions(nullptr);
}

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostLinks_events(JNIEnv* env, jclass) {
  jstring s = env->NewStringUTF(g_events.c_str());
  // Cleared after the copy into the Java string, so each event is handed over once and the next
  // call starts from empty.
  g_events.clear();
  return s;
}

// Returns the new view's id, -2 when no model was made, or -1 when a model exists but registered
// no new data. With newest() at 4 before the call, 5 afterwards returns 5, while 4 again returns
// -1.
JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_webView(JNIEnv* env, jclass, jstring title, jstring url,
                                                                     jboolean html, jint orientation) {
  const std::u16string t = Units(env, title), u = Units(env, url);
  const jlong before = UIGenericWebViewData::registry().newest();
  // A null title stays null, whereas a null url arrives as an empty string. Both pointers refer to
  // local copies that end with this function.
  mvc::WebViewImpl* model = mvc::WebViewImpl::createWebView(title ? t.c_str() : nullptr, u.c_str(), orientation,
                                                            html != JNI_FALSE, nullptr, true, false,
                                                            {1000.0, 1000.0}, false);
  if (!model) return -2;
  const jlong id = UIGenericWebViewData::registry().newest();
  return id != before ? id : -1;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_closeWebView(JNIEnv*, jclass, jlong id) {
  // An id that is not registered does nothing. The static_cast is unchecked and relies on the data
  // found being a WebViewImpl, the kind webView creates.
  if (mvc::WebViewData* d = UIGenericWebViewData::findData(id)) static_cast<mvc::WebViewImpl*>(d)->closeView(true);
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostLinks_webViews(JNIEnv*, jclass) {
  return jint(UIGenericWebViewData::registry().size());
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_about(JNIEnv*, jclass) {
  mvc::AboutControllerImpl::show();
  // Success is judged by whether a controller exists after show(), which returns nothing that is
  // used here. Without one the answer is -1.
  return mvc::AboutControllerImpl::getInstance() ? jlong(UIAboutViewData::registry().newest()) : -1;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostLinks_aboutOpen(JNIEnv*, jclass) {
  return mvc::AboutControllerImpl::getInstance() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostLinks_setTopToolbar(JNIEnv*, jclass, jint type) {
  return mvc::ToolbarsControllerImpl::getInstance()->setTopToolbar(type) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_toolBar(JNIEnv*, jclass, jint kind) {
  // Kinds 3, 4 and 5 pick a tool bar, and any other number gives null and so -1. The casts give
  // the branches one common pointer type, which the conditional operator needs.
  mvc::ToolbarModel* m = kind == 5   ? static_cast<mvc::ToolbarModel*>(mvc::ShortcutsToolbarImpl::getInstance())
                         : kind == 3 ? static_cast<mvc::ToolbarModel*>(mvc::RouteOverviewToolbarImpl::getInstance())
                         : kind == 4 ? static_cast<mvc::ToolbarModel*>(mvc::TrafficToolbarImpl::getInstance())
                                     : nullptr;
  // dynamic_cast turns a null view into null, so a tool bar without a view and a view of another
  // type both end as -1.
  UIToolBarData* view = m ? dynamic_cast<UIToolBarData*>(m->getToolBarView()) : nullptr;
  return view ? jlong(view->getViewId()) : -1;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_setViewMode(JNIEnv*, jclass, jboolean on) {
  // The flag is stored before update() runs, so whatever the update asks of the services sees the
  // new mode.
  g_toolbars.viewMode = on != JNI_FALSE;
  mvc::ShortcutsToolbarImpl::update();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_setSimulation(JNIEnv*, jclass, jboolean on) {
  // Just stores the flag. Unlike setViewMode it triggers no update, so the value counts from the
  // next time the services are asked.
  g_toolbars.simulation = on != JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_trafficAnswer(JNIEnv*, jclass, jint value) {
  mvc::TrafficToolbarImpl::answer(value);
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostLinks_toolBars(JNIEnv*, jclass) {
  return jint(UIToolBarData::registry().size());
}

}  // extern "C"
