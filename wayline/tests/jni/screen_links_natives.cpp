// The host's side of the web view, About, tool-bar and link tests: web pages
// and the About screen opened by their models, the tool-bar controller
// switched, and what the tool bars and links ask of the application kept as
// events for the Java side (the search bar, the navigation layout and the
// map are not the host's: their calls are recorded).
#include <jni.h>

#include <string>

#include "Engine/TQ7CommonUi/mvc/IntentsUriController.h"
#include "JNIEngineWrapper.h"
#include "Platform/Periphery/ApiString.h"
#include "TString.h"
#include "UISimpleViews.h"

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

struct Toolbars : mvc::ToolbarServices {
  tq7Api::ITQ7CommonUiSettings* uiSettings() override { return nullptr; }
  void showSearchBar(bool navigation) override { g_events += navigation ? "search bar navigation;" : "search bar map;"; }
  void hideSearchBar() override { g_events += "search bar hidden;"; }
  bool searchBarHardwareButton(int32) override { return false; }
  void toolbarShown() override { g_events += "bar came;"; }
  void toolbarGone() override { g_events += "bar went;"; }
  bool isViewModeAvailable() override { return viewMode; }
  int32 getViewModeIcon() override { return viewMode ? 22067 : -1; }
  void cycleViewMode() override { g_events += "view mode;"; }
  void takeBetterRoute() override { g_events += "take better route;"; }
  void keepCurrentRoute() override { g_events += "keep current route;"; }
  void hideTrafficProposal() override {}
  int32 trafficDefaultAnswer() override { return 1; }
  bool isSimulationActive() override { return simulation; }
  void startGuidance() override { g_events += "start guidance;"; }
  void stopRoute() override { g_events += "stop route;"; }
  void navigationBack() override { g_events += "back;"; }
  void openScreen(int32 screen) override { g_events += "screen " + std::to_string(screen) + ";"; }
  bool viewMode = false, simulation = false;
} g_toolbars;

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
  void onSearchError(int32) override {}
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

}  // namespace

extern "C" {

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
