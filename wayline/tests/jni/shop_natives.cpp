// The host's side of the shop tests: the loopback shop's certificate made
// the engine's trusted authority, the shop made as the application's first
// use of it with two observers that count what they hear, the launcher's
// screens by id, and what the engine holds of the shop, the maps screen and
// the installed maps for the Java side to check.
#include <jni.h>

#include <mutex>
#include <string>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/maps/model/MapsModelImpl.h"
#include "Engine/TQ7CommonUi/mvc/shop/AccountScreens.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Startup/StaticData.h"
#include "TString.h"
#include "support/shop_observer_recorder.h"
#include "support/chained_engine_log.h"

namespace {

wayline_test::ShopObserverRecorder g_first, g_second;

using EngineLog = wayline_test::ChainedEngineLog;
EngineLog* g_log = nullptr;

tq7PLogger* Logger() { return tq7Platform::Get() ? tq7Platform::Get()->GetLogger() : nullptr; }

std::string Utf8(JNIEnv* env, jstring s) {
  if (!s) return std::string();
  const char* c = env->GetStringUTFChars(s, nullptr);
  std::string out = c ? c : "";
  if (c) env->ReleaseStringUTFChars(s, c);
  return out;
}

}  // namespace

extern "C" {

// The engine's log lines kept from now on (on) or no longer (off: the
// hook it replaced is back, before the engine goes).
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostShop_captureLog(JNIEnv*, jclass, jboolean on) {
  tq7PLogger* logger = Logger();
  if (!logger) return JNI_FALSE;
  if (on && !g_log) {
    g_log = new EngineLog(logger->GetHook());
    logger->SetHook(g_log);
  } else if (!on && g_log) {
    if (logger->GetHook() == g_log) logger->SetHook(g_log->next());
    delete g_log;
    g_log = nullptr;
  }
  return JNI_TRUE;
}

// The lines kept since the last call.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostShop_engineLog(JNIEnv* env, jclass) {
  const std::string text = g_log ? g_log->Drain() : std::string();
  return env->NewStringUTF(text.c_str());
}

// The authorities the engine's HTTPS trusts: the certificate file (null:
// the system's again).
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostShop_trust(JNIEnv* env, jclass, jstring certificate) {
  const std::string path = Utf8(env, certificate);
  HttpEngine::SetCertificateAuthorities(certificate ? path.c_str() : nullptr);
}

// The shop made (false when it cannot be), the first observer registered
// twice and the second once.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostShop_start(JNIEnv*, jclass) {
  ShopController* shop = ShopController::getInstance();
  if (!shop) return JNI_FALSE;
  g_first = wayline_test::ShopObserverRecorder();
  g_second = wayline_test::ShopObserverRecorder();
  shop->addObserver(&g_first);
  shop->addObserver(&g_first);
  shop->addObserver(&g_second);
  return JNI_TRUE;
}

// "connected connected disconnected disconnected" of the two observers.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostShop_observers(JNIEnv* env, jclass) {
  const std::string s = std::to_string(g_first.connected) + " " + std::to_string(g_second.connected) + " " +
                        std::to_string(g_first.disconnected) + " " + std::to_string(g_second.disconnected);
  return env->NewStringUTF(s.c_str());
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostShop_stop(JNIEnv*, jclass) {
  if (ShopController* shop = ShopController::existing()) {
    shop->removeObserver(&g_first);
    shop->removeObserver(&g_second);
  }
}

// "network signedIn usable account name" of the shop; null without one.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostShop_state(JNIEnv* env, jclass) {
  ShopControllerImpl* s = ShopControllerImpl::existingImpl();
  if (!s) return nullptr;
  tq7PAString name;
  name.AssignW(s->currentName().GetBuffer() ? s->currentName().GetBuffer() : u"");
  const std::string out = std::to_string(s->isNetworkUp()) + " " + std::to_string(s->IsLoggedIn()) + " " +
                          std::to_string(s->isConnected()) + " " + std::to_string(s->hasAccount()) + " " +
                          name.GetString();
  return env->NewStringUTF(out.c_str());
}

// The launcher opens the screen of the id; its answer.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostShop_openScreen(JNIEnv*, jclass, jint screen) {
  return mvc::ControllerLauncher::Instance().CreateController(screen);
}

// The step of the open maps screen's catalogue walk; -1 without the screen.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostShop_mapsStep(JNIEnv*, jclass) {
  mvc::MapsViewController* c = mvc::MapsViewController::existing();
  return c && c->maps() ? c->maps()->getStep() : -1;
}

// Whether the scene lists the map among the installed ones.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostShop_installed(JNIEnv*, jclass, jint mapId) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CInstalledMapsList* maps = scene ? scene->GetInstalledMaps() : nullptr;
  const int32 at = maps ? maps->FindMapIndex(uint32(mapId)) : -1;
  return at >= 0 && maps->GetEntry(uint32(at))->onDevice ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostShop_showAccountProviders(JNIEnv*, jclass) {
  ShopController* shop = ShopController::existing();
  return shop && shop->showAccountProviders() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostShop_providersOpen(JNIEnv*, jclass) {
  return AccountsProvidersController::openScreen() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"

