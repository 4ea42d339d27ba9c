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
#include "tests/support/toolbar_services_double.h"

namespace {

std::string g_events;

std::string Utf8(const tq7PWString& w) {
  tq7PAString a;
  a.AssignW(w.GetString());
  return a.GetString();
}

std::string Place(const mvc::UriPlace& p) {
  char where[64] = "";
  if (p.hasCoordinates) snprintf(where, sizeof where, "@%.4f,%.4f", p.latitude, p.longitude);
  return Utf8(p.name) + where;
}

wayline_test::RecordingToolbarServices g_toolbars(g_events);

struct Links : mvc::IntentActions, mvc::UriSearchListener {
  void carHolderState(bool increase) override { g_events += increase ? "holder+;" : "holder-;"; }
  void runCommand(int32 command) override { g_events += "command " + std::to_string(command) + ";"; }
  void locationAction(const tq7PAString& uri, const mvc::UriPlace& p) override {
    g_events += std::string("action ") + uri.GetString() + " " + Place(p) + ";";
  }
  int32 startFreeTextSearch(const tq7PWString& text, const mvc::UriPlace*, mvc::UriSearchListener* l) override {
    g_events += "search " + Utf8(text) + ";";
    // The host knows one town.
    mvc::UriPlace p;
    const bool found = Utf8(text) == "encamp";
    if (found) {
      p.name.AssignUTF8("Encamp");
      p.hasCoordinates = true;
      p.latitude = 42.5343;
      p.longitude = 1.5805;
    }
    l->onFreeTextSearchFinished(0, found, p);
    return 0;
  }
  void onFreeTextSearchFinished(int32, bool, const mvc::UriPlace&) override {}
  void onSearchError(int32, const tq7PWString&) override {}
  void showOnMap(const mvc::UriPlace& p) override { g_events += "show " + Place(p) + ";"; }
  void planRoute(const mvc::UriPlace* from, const mvc::UriPlace& to, bool walking) override {
    g_events += "route " + (from ? Place(*from) : std::string("here")) + " -> " + Place(to) +
                (walking ? " walking;" : " driving;");
  }
  void setZoomLevel(int32 level) override { g_events += "zoom " + std::to_string(level) + ";"; }
  void setSatelliteView(bool on) override { g_events += on ? "satellite;" : "standard;"; }
  int32 networkState() override { return kOnline; }
} g_links;

std::u16string Units(JNIEnv* env, jstring s) {
  if (!s) return std::u16string();
  tq7Api::TString t;
  TQ7::CopyJavaString(env, t, s);
  return std::u16string(t.GetBuffer() ? t.GetBuffer() : u"", size_t(t.GetLength()));
}

// The address form as its controller answers: four fields (country, city,
// street, number), the results of the last typed text.
struct AddressForm : mvc::AddressSearchViewData, mvc::AddressSearchViewDelegate {
  enum { kFields = 4 };
  tq7Api::IString* getTitle() override { return &title; }
  tq7Api::IString* getValue(int32 f) override { return f < kFields ? &values[f] : nullptr; }
  tq7Api::IString* getHint(int32 f) override { return f < kFields ? &hints[f] : nullptr; }
  bool isVisible(int32 f) override { return f < kFields; }
  bool isEnabled(int32 f) override { return f == 0 || (f < kFields && values[f - 1].GetLength() > 0); }
  bool isSearchButtonEnabled() override { return values[1].GetLength() > 0; }
  uint32* getCountryIcon(int32, int32) override { return nullptr; }
  uint32* getSearchButtonIcon(int32, int32) override { return nullptr; }
  int32 getItemsCount() override { return int32(items.size()); }
  tq7Api::IString* getText(int32 i) override { return &items[size_t(i)]; }
  bool hasContentImage(int32) override { return false; }
  uint32* getContentImage(int32, mvc::TImageSize) override { return nullptr; }
  void notifyCloseView() override { g_events += "address closed;"; }
  void didTapField(int32 f) override { g_events += "tap field " + std::to_string(f) + ";"; }
  void didChangeFieldValue(int32 f, const tq7Api::IString& v) override {
    if (f < kFields) values[f].Assign(v);
    g_events += "field " + std::to_string(f) + " " + Utf8(tq7PWString(v.GetBuffer() ? v.GetBuffer() : u"")) + ";";
    items.clear();
    items.emplace_back(v.GetBuffer() ? v.GetBuffer() : u"");
  }
  void didTapItem(int32 i) override { g_events += "item " + std::to_string(i) + ";"; }
  void didTapCountryButton() override { g_events += "country;"; }
  void didTapSearchButton() override { g_events += "search;"; }
  tq7ApiImpl::TStringImpl title{"Address"};
  tq7ApiImpl::TStringImpl values[kFields];
  tq7ApiImpl::TStringImpl hints[kFields] = {tq7ApiImpl::TStringImpl("Country"), tq7ApiImpl::TStringImpl("City"),
                                            tq7ApiImpl::TStringImpl("Street"), tq7ApiImpl::TStringImpl("Number")};
  std::vector<tq7ApiImpl::TStringImpl> items;
  mvc::AddressSearchView* view = nullptr;
} g_address;

// The pop-up actions of the search bar: a list of one chapter, or none.
struct PopupList : mvc::GenericViewData, mvc::GenericViewDelegate {
  tq7Api::IString* getTitle() override { return &label; }
  int32 getChaptersCount() override { return chapters; }
  int32 getItemsCount(int32) override { return 2; }
  tq7Api::IString* getChapterTitle(int32) override { return &label; }
  tq7Api::IString* getSimpleText(int32, int32 it) override {
    label.Assign(it == 0 ? u"Around here" : u"Along the route", it == 0 ? 11 : 15);
    return &label;
  }
  void onTap(int32 ch, int32 it) override { g_events += "popup " + std::to_string(ch) + " " + std::to_string(it) + ";"; }
  void notifyCloseView() override {}
  tq7ApiImpl::TStringImpl label;
  int32 chapters = 1;
};

struct SearchBar : mvc::SearchBarViewData, mvc::SearchBarViewDelegate {
  tq7Api::IString* getFilterValue() override { return &filter; }
  tq7Api::IString* getFilterHint() override { return &hint; }
  tq7Api::IString* getLeftButtonLabel() override { return &left; }
  uint32* getLeftButtonIcon(int32, int32) override { return nullptr; }
  tq7Api::IString* getRightButtonLabel() override { return &right; }
  uint32* getRightButtonIcon(int32, int32) override { return nullptr; }
  bool hasActionsPopup() override { return true; }
  mvc::GenericViewData* getPopupActionsData() override { return &popup; }
  mvc::GenericViewDelegate* getPopupActionsDelegate() override { return &popup; }
  void notifyCloseView() override { g_events += "bar closed;"; }
  void didPushLeftButton() override { g_events += "left;"; }
  void didPushRightButton() override { g_events += "right;"; }
  void didChangeFilterValue(const tq7Api::IString& v) override {
    filter.Assign(v);
    g_events += "filter " + Utf8(tq7PWString(v.GetBuffer() ? v.GetBuffer() : u"")) + ";";
  }
  void didTapFilter() override { g_events += "tap filter;"; }
  tq7ApiImpl::TStringImpl filter, hint{"Search"}, left{"Menu"}, right{"Map"};
  PopupList popup;
  mvc::SearchBarView* view = nullptr;
} g_bar;

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_openAddressSearch(JNIEnv*, jclass) {
  g_address.view = ViewFactory::Instance().createAddressSearchView(&g_address);
  if (!g_address.view) return -1;
  g_address.view->setDelegate(&g_address);
  return jlong(UISearchAddressData::registry().newest());
}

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
  g_address.view = nullptr;
  if (v) v->release();
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_openSearchBar(JNIEnv*, jclass, jint chapters) {
  g_bar.popup.chapters = chapters;
  g_bar.view = ViewFactory::Instance().createSearchBarView(&g_bar);
  if (!g_bar.view) return -1;
  g_bar.view->setDelegate(&g_bar);
  return jlong(UISearchBarData::registry().newest());
}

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
  g_events.clear();
  return s;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_webView(JNIEnv* env, jclass, jstring title, jstring url,
                                                                     jboolean html, jint orientation) {
  const std::u16string t = Units(env, title), u = Units(env, url);
  const jlong before = UIGenericWebViewData::registry().newest();
  mvc::WebViewImpl* model = mvc::WebViewImpl::createWebView(title ? t.c_str() : nullptr, u.c_str(), orientation,
                                                            html != JNI_FALSE, nullptr, true, false,
                                                            {1000.0, 1000.0}, false);
  if (!model) return -2;
  const jlong id = UIGenericWebViewData::registry().newest();
  return id != before ? id : -1;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_closeWebView(JNIEnv*, jclass, jlong id) {
  if (mvc::WebViewData* d = UIGenericWebViewData::findData(id)) static_cast<mvc::WebViewImpl*>(d)->closeView(true);
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostLinks_webViews(JNIEnv*, jclass) {
  return jint(UIGenericWebViewData::registry().size());
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_about(JNIEnv*, jclass) {
  mvc::AboutControllerImpl::show();
  return mvc::AboutControllerImpl::getInstance() ? jlong(UIAboutViewData::registry().newest()) : -1;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostLinks_aboutOpen(JNIEnv*, jclass) {
  return mvc::AboutControllerImpl::getInstance() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostLinks_setTopToolbar(JNIEnv*, jclass, jint type) {
  return mvc::ToolbarsControllerImpl::getInstance()->setTopToolbar(type) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostLinks_toolBar(JNIEnv*, jclass, jint kind) {
  mvc::ToolbarModel* m = kind == 5   ? static_cast<mvc::ToolbarModel*>(mvc::ShortcutsToolbarImpl::getInstance())
                         : kind == 3 ? static_cast<mvc::ToolbarModel*>(mvc::RouteOverviewToolbarImpl::getInstance())
                         : kind == 4 ? static_cast<mvc::ToolbarModel*>(mvc::TrafficToolbarImpl::getInstance())
                                     : nullptr;
  UIToolBarData* view = m ? dynamic_cast<UIToolBarData*>(m->getToolBarView()) : nullptr;
  return view ? jlong(view->getViewId()) : -1;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_setViewMode(JNIEnv*, jclass, jboolean on) {
  g_toolbars.viewMode = on != JNI_FALSE;
  mvc::ShortcutsToolbarImpl::update();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_setSimulation(JNIEnv*, jclass, jboolean on) {
  g_toolbars.simulation = on != JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLinks_trafficAnswer(JNIEnv*, jclass, jint value) {
  mvc::TrafficToolbarImpl::answer(value);
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostLinks_toolBars(JNIEnv*, jclass) {
  return jint(UIToolBarData::registry().size());
}

}  // extern "C"
