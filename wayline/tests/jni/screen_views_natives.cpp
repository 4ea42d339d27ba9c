// The host's settings, directions, header and alert screens: small
// controllers over the screens' own view interfaces, opened through the
// bridge's view factory, with what their delegates hear kept as events.
#include <jni.h>

#include <map>
#include <string>

#include "Engine/TQ7CommonUi/mvc/ScreenViews.h"
#include "Engine/TQ7CommonUi/mvc/form/controller/GenericFormController.h"
#include "JNIEngineWrapper.h"
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"
#include "TString.h"
#include "UIScreenViews.h"
#include "support/bridge_screen_models.h"

namespace {

using wayline_test::bridge_screens::g_events;

// Looks the factory up anew on each call. The result is null both when no factory is set and when
// the one set does not implement ScreenViewFactory, so the openers test it before use.
mvc::ScreenViewFactory* Factory() { return dynamic_cast<mvc::ScreenViewFactory*>(mvc::GetViewFactory()); }

using wayline_test::bridge_screens::Rows;

using wayline_test::bridge_screens::Settings;

using wayline_test::bridge_screens::Directions;

using wayline_test::bridge_screens::Header;

using wayline_test::bridge_screens::AlertForm;

using wayline_test::bridge_screens::Alert;

// Made on the first opening and reused afterwards. Releasing the screen drops its view but keeps
// this object, and the same holds for g_directions and g_header.
Settings* g_settings = nullptr;
Directions* g_directions = nullptr;
Header* g_header = nullptr;
// The header's view is kept here rather than in its controller, so a null here means that no
// header is open.
mvc::LocationDetailsView* g_headerView = nullptr;
// Several alert screens can be open at once, keyed by view id. The map's Alert objects are owned
// here and deleted by releaseAlerts.
std::map<jlong, Alert*> g_alerts;

// Gives -1 for a null view and for one that is not a UIGenericViewData. In the second case the
// caller still holds the view, so it has to be released even though no id came back.
jlong IdOf(mvc::IView* view) {
  UIGenericViewData* list = dynamic_cast<UIGenericViewData*>(view);
  return list ? jlong(list->getViewId()) : -1;
}

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostScreens_events(JNIEnv* env, jclass) {
  jstring s = env->NewStringUTF(g_events.c_str());
  g_events.clear();
  return s;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostScreens_openSettings(JNIEnv*, jclass) {
  if (!Factory()) return -1;
  if (!g_settings) g_settings = new Settings();
  g_settings->view = Factory()->createSettingsView(g_settings);
  if (!g_settings->view) return -1;
  // The cast names the delegate interface being passed, so the pointer is adjusted to that base of
  // the controller.
  g_settings->view->setDelegate(static_cast<mvc::SettingsViewDelegate*>(g_settings));
  return IdOf(g_settings->view);
}

// Releases the settings screen's view (the controller stays for the next).
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_releaseSettings(JNIEnv*, jclass) {
  if (g_settings && g_settings->view) {
    g_settings->view->release();
    g_settings->view = nullptr;
  }
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_settingsBusy(JNIEnv*, jclass) {
  // Does nothing before the first opening or after a release, so it can be called in any state.
  if (g_settings && g_settings->view) {
    g_settings->view->showBusyIndicator();
    g_settings->view->didUpdateButton(0, 0);
  }
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostScreens_openDirections(JNIEnv*, jclass) {
  if (!Factory()) return -1;
  if (!g_directions) g_directions = new Directions();
  g_directions->view = Factory()->createDirectionsView(g_directions);
  if (!g_directions->view) return -1;
  g_directions->view->setDirectionsDelegate(g_directions);
  return IdOf(g_directions->view);
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_releaseDirections(JNIEnv*, jclass) {
  if (g_directions && g_directions->view) {
    g_directions->view->release();
    g_directions->view = nullptr;
  }
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostScreens_openHeader(JNIEnv*, jclass) {
  if (!Factory()) return -1;
  if (!g_header) g_header = new Header();
  g_headerView = Factory()->createLocationDetailsView(g_header);
  if (!g_headerView) return -1;
  // The delegate is set before the two notices below, so it is already in place if they make the
  // view call back.
  g_headerView->setDelegate(static_cast<mvc::LocationDetailsViewDelegate*>(g_header));
  g_headerView->showBusyIndicator();
  g_headerView->didUpdateStatusImage();
  return IdOf(g_headerView);
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_releaseHeader(JNIEnv*, jclass) {
  if (g_headerView) g_headerView->release();
  g_headerView = nullptr;
}

JNIEXPORT jlong JNICALL Java_com_tarsel_terra5_host_HostScreens_openAlerts(JNIEnv*, jclass) {
  if (!Factory()) return -1;
  Alert* a = new Alert();
  a->view = Factory()->createAlertView(&a->form, &a->list);
  // One test covers two failures, since dynamic_cast gives null for a missing view as well as for
  // one of another type. The Alert is not in the map yet, so it is deleted here.
  UIAlertsViewData* proxy = dynamic_cast<UIAlertsViewData*>(a->view);
  if (!proxy) {
    delete a;
    return -1;
  }
  // An alert view takes two delegates, one for the form and one for the list. Both are members of
  // the Alert, which must therefore outlive the view's use of them.
  a->view->setDelegate(static_cast<mvc::GenericFormViewDelegate*>(&a->form),
                       static_cast<mvc::GenericViewDelegate*>(&a->list));
  a->view->showBusyIndicator();
  a->view->didUpdateAllValues(3);
  a->view->didUpdateValue(1, 2, 3);
  // Stored under the same id that Java receives, which closeAlerts and releaseAlerts use to find
  // the Alert again.
  g_alerts[jlong(proxy->getViewId())] = a;
  return jlong(proxy->getViewId());
}

// Asks the view to close but leaves the entry in the map, so releaseAlerts is still needed to free
// it. An unknown id is ignored.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_closeAlerts(JNIEnv*, jclass, jlong id) {
  auto it = g_alerts.find(id);
  if (it != g_alerts.end() && it->second->view) it->second->view->close();
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostScreens_releaseAlerts(JNIEnv*, jclass, jlong id) {
  auto it = g_alerts.find(id);
  if (it == g_alerts.end()) return;
  // The view goes first because it was given pointers into the Alert deleted on the next line. The
  // map entry is erased last, as the iterator is needed until then.
  if (it->second->view) it->second->view->release();
  delete it->second;
  g_alerts.erase(it);
}

}  // extern "C"
