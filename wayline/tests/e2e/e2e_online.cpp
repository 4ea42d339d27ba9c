// What the drive's host reads of the started engine's online services: whether
// the services list came from the directory the host's online configuration
// names, and the engine's and the shop's connection.
#include <jni.h>

#include <string>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Platform/Startup/StaticData.h"

namespace {

CEngine* Engine() { return CStaticData::Exists() ? CStaticData::GetEngine() : nullptr; }

}  // namespace

extern "C" {

// Whether the services list was fetched from the directory.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostOnline_servicesLoaded(JNIEnv*, jclass) {
  CEngine* engine = Engine();
  return engine && engine->GetCommonSettings().GetServicesList().IsLoaded() ? JNI_TRUE : JNI_FALSE;
}

// The engine's and the shop's connection: "engine online|offline, shop
// none" or "..., shop network up|down, signed in|out, usable|unusable".
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostOnline_state(JNIEnv* env, jclass) {
  CEngine* engine = Engine();
  std::string out = std::string("engine ") + (engine && engine->IsOffboardConnected() ? "online" : "offline");
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  if (!shop) return env->NewStringUTF((out + ", shop none").c_str());
  out += std::string(", shop network ") + (shop->isNetworkUp() ? "up" : "down") + ", " +
         (shop->IsLoggedIn() ? "signed in" : "signed out") + ", " + (shop->isConnected() ? "usable" : "unusable");
  return env->NewStringUTF(out.c_str());
}

}  // extern "C"
