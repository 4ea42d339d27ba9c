// What the drive's host sets in the started engine for the maps list's
// loopback servers: the services directory the engine asks for its online
// services, and the authority its HTTPS transfers trust. The engine takes
// both only from its own process (the build's directory and the system's
// authorities otherwise), so the host sets them through these natives.
#include <jni.h>

#include <string>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/mvc/shop/ShopControllerImpl.h"
#include "Platform/Internet/HttpEngines/HttpEngine.h"
#include "Platform/Startup/StaticData.h"

namespace {

std::string Utf8(JNIEnv* env, jstring s) {
  if (!s) return std::string();
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (!chars) return std::string();
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

CEngine* Engine() { return CStaticData::Exists() ? CStaticData::GetEngine() : nullptr; }

}  // namespace

extern "C" {

// The services directory (an address "scheme://host:port") and the
// certificate file of the authority the HTTPS transfers trust; false
// without an engine.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostOnline_useServices(JNIEnv* env, jclass, jstring directory,
                                                                               jstring authority) {
  CEngine* engine = Engine();
  if (!engine || !directory || !authority) return JNI_FALSE;
  const std::string d = Utf8(env, directory), a = Utf8(env, authority);
  if (d.empty() || a.empty()) return JNI_FALSE;
  HttpEngine::SetCertificateAuthorities(a.c_str());
  engine->GetCommonSettings().SetServicesDirectory(d.c_str());
  return JNI_TRUE;
}

// Whether the services list was fetched from the directory.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostOnline_servicesLoaded(JNIEnv*, jclass) {
  CEngine* engine = Engine();
  return engine && engine->GetCommonSettings().GetServicesList().IsLoaded() ? JNI_TRUE : JNI_FALSE;
}

// The engine's and the shop's connection: "engine online|offline, shop
// none" or "..., shop network up|down, online|offline, signed in|out,
// usable|unusable".
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostOnline_state(JNIEnv* env, jclass) {
  CEngine* engine = Engine();
  std::string out = std::string("engine ") + (engine && engine->IsOffboardConnected() ? "online" : "offline");
  ShopControllerImpl* shop = ShopControllerImpl::existingImpl();
  if (!shop) return env->NewStringUTF((out + ", shop none").c_str());
  out += std::string(", shop network ") + (shop->isNetworkUp() ? "up" : "down") + ", " +
         (shop->isOnline() ? "online" : "offline") + ", " + (shop->IsLoggedIn() ? "signed in" : "signed out") + ", " +
         (shop->isConnected() ? "usable" : "unusable");
  return env->NewStringUTF(out.c_str());
}

}  // extern "C"
