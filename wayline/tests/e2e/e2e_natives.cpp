// What the end-to-end Java host asks the started engine beside the bridge:
// the installed-maps list and the map it finds at a position.
#include <jni.h>

#include <string>

#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"

namespace {

CInstalledMapsList* Installed() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  return scene ? scene->GetInstalledMaps() : nullptr;
}

}  // namespace

extern "C" {

// The installed maps as "id name" lines; null without an engine.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_installedMaps(JNIEnv* env, jclass) {
  CInstalledMapsList* list = Installed();
  if (!list) return nullptr;
  std::string out;
  for (uint32 i = 0; i < list->GetCount(); ++i) {
    const CInstalledMapsList::TMapEntry* e = list->GetEntry(i);
    if (!e) continue;
    out += std::to_string(e->mapId) + " " + tq7PAString(e->name).GetString() + "\n";
  }
  return env->NewStringUTF(out.c_str());
}

// The id of the installed map at the position (degrees), -1 for none, -2
// without an engine.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostDrive_mapAtPosition(JNIEnv*, jclass, jdouble lat, jdouble lon) {
  CInstalledMapsList* list = Installed();
  if (!list) return -2;
  const vec2i p(int32(lon * 100000.0 + (lon < 0 ? -0.5 : 0.5)), int32(lat * 100000.0 + (lat < 0 ? -0.5 : 0.5)));
  const int32 index = list->FindMapAtPosition(p, 0);
  return index < 0 ? -1 : jint(list->GetMapId(index));
}

}  // extern "C"
