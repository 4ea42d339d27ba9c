// The host's look at what links and place natives did in the started
// engine: the bubble the screen controller shows, the map point under a
// screen point, the route the navigation control plans, the satellite view
// setting, the zoom of the main map, and the stored contacts and favourites.
#include <jni.h>
#include <stdio.h>

#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LabelItems.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Startup/StaticData.h"
#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/settings/SettingItem.h"
#include "Platform/Periphery/ApiString.h"
#include "JNIEngineWrapper.h"
#include "TString.h"

namespace {

CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

tq7Api::CTQ7CommonUiNavigation* Navigation() {
  CNavInstructionsRenderer* c = Controller();
  return c ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(c->GetNavigation()) : nullptr;
}

tq7Api::IMapService* MainMap() {
  return CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance()->GetMapService()
                                                      : nullptr;
}

std::string Utf8(const tq7Api::IString& s) {
  tq7PAString a;
  a.AssignW(s.GetBuffer() ? s.GetBuffer() : u"");
  return a.GetString();
}

std::string Place(const std::string& name, double latitude, double longitude) {
  char where[64];
  snprintf(where, sizeof where, "@%.4f,%.4f", latitude, longitude);
  return name + where;
}

std::u16string Units(JNIEnv* env, jstring s) {
  tq7Api::TString t;
  if (s) TQ7::CopyJavaString(env, t, s);
  return std::u16string(t.GetBuffer() ? t.GetBuffer() : u"", size_t(t.GetLength()));
}

}  // namespace

extern "C" {

// "name@lat,lon" of the bubble's place while one is shown, else "".
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostPlaces_bubble(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* c = Controller();
  if (!c || !c->IsBubbleShown(0)) return env->NewStringUTF("");
  const TStoredLandmark& p = c->GetBubblePlace();
  tq7PAString name;
  name.AssignW(p.name.GetString());
  return env->NewStringUTF(Place(name.GetString(), p.latitude, p.longitude).c_str());
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostPlaces_hideBubble(JNIEnv*, jclass) {
  if (CNavInstructionsRenderer* c = Controller()) c->HideBubble(true);
}

// The position under the main map's screen point (null without one).
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostPlaces_mapPoint(JNIEnv* env, jclass, jint x, jint y) {
  CMapService* main = dynamic_cast<CMapService*>(MainMap());
  tq7ApiImpl::TCoordinates where;
  if (!main || main->ScreenToWorld(where, vec2i(x, y)) != 0 || !where.IsValid()) return nullptr;
  double at[2] = {where.GetLatitude(), where.GetLongitude()};
  jdoubleArray a = env->NewDoubleArray(2);
  if (a) env->SetDoubleArrayRegion(a, 0, 2, at);
  return a;
}

// The navigation control's request: "<waypoints> <destination> car|foot
// routing=<0|1> route=<0|1>", "" without navigation.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostPlaces_route(JNIEnv* env, jclass) {
  tq7Api::CTQ7CommonUiNavigation* nav = Navigation();
  if (!nav) return env->NewStringUTF("");
  const tq7Api::ILandmark* d = nav->GetWaypointsManager().GetDestination();
  int32 transport = -1;
  nav->GetTransportType(&transport);
  std::string s = std::to_string(nav->GetWaypointsManager().GetCount()) + " ";
  s += d ? Place(Utf8(d->GetName()), d->GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                 d->GetQualifiedCoordinates().GetCoordinates().GetLongitude())
         : std::string("none");
  s += transport == 2 ? " foot" : " car";
  s += std::string(" routing=") + (nav->IsRouting(false) ? "1" : "0");
  s += std::string(" route=") + (nav->HasRoute() ? "1" : "0");
  return env->NewStringUTF(s.c_str());
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostPlaces_boolSetting(JNIEnv*, jclass, jint id) {
  tq7Api::ITQ7CommonUiSettings* settings = mvc::GetSettingsStore();
  bool value = false;
  if (!settings || !settings->GetBool(id, value)) return -1;
  return value ? 1 : 0;
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostPlaces_intSetting(JNIEnv*, jclass, jint id) {
  tq7Api::ITQ7CommonUiSettings* settings = mvc::GetSettingsStore();
  int value = 0;
  if (!settings || !settings->GetInt(id, value)) return -1;
  return value;
}

// Stores an integer UI setting, as the settings screen does; false when it
// cannot be stored.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostPlaces_setIntSetting(JNIEnv*, jclass, jint id, jint value) {
  tq7Api::ITQ7CommonUiSettings* settings = mvc::GetSettingsStore();
  return settings && settings->SetInt(id, value) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostPlaces_zoomLevel(JNIEnv*, jclass) {
  tq7Api::IMapService* main =
      CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance()->GetMapService()
                                                   : nullptr;
  return main ? main->GetZoomLevel() : -2;
}

JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostPlaces_position(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* c = Controller();
  TNavCoordinates p;
  if (!c || !c->GetPositionService() || !c->GetPositionService()->GetCurrentPosition(0, p)) return nullptr;
  const double at[2] = {p.latitude, p.longitude};
  jdoubleArray a = env->NewDoubleArray(2);
  if (a) env->SetDoubleArrayRegion(a, 0, 2, at);
  return a;
}

// A contact of the contacts store with its address text.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostPlaces_addContact(JNIEnv* env, jclass, jstring name,
                                                                            jstring address, jdouble latitude,
                                                                            jdouble longitude) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return JNI_FALSE;
  CTQ7CommonUiLandmarkStore& contacts = c->GetStore(CNavInstructionsRenderer::kStoreContacts);
  CJSRLandmark l;
  l.SetName(Units(env, name).c_str());
  l.SetPosition(latitude, longitude);
  const tq7ApiImpl::TStringImpl text(Units(env, address));
  CTQ7CommonUiLandmarkStore::AddExtraField(l, u"Contact address id", &text);
  return contacts.AddLandmark(l, -1) >= 0 ? JNI_TRUE : JNI_FALSE;
}

// The names of a store's places, one a line.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostPlaces_storeNames(JNIEnv* env, jclass, jint store) {
  CNavInstructionsRenderer* c = Controller();
  std::string names;
  if (c && store >= 0 && store < CNavInstructionsRenderer::kStoreCount) {
    CTQ7CommonUiLandmarkStore& s = c->GetStore(store);
    for (int32 i = 0; i < s.GetLandmarkCount(); ++i) names += Utf8(s.GetLandmarkNameAt(i)) + "\n";
  }
  return env->NewStringUTF(names.c_str());
}

// "text@x,y" of every settlement label shown in the last frame (its map
// point on the main map's screen), one a line.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostPlaces_cityLabels(JNIEnv* env, jclass) {
  CMapService* main = dynamic_cast<CMapService*>(MainMap());
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  CLabelMgr* labels = scene ? scene->GetLabelMgr() : nullptr;
  std::string out;
  if (!main || !labels) return env->NewStringUTF(out.c_str());
  for (TLabelItemBase* item : labels->GetLabels()) {
    TLabelNode* node = item ? item->AsNode() : nullptr;
    if (!node || !node->m_pText || !item->m_nShown || node->m_nIconId != 65535) continue;  // (settlements carry no icon)
    tq7ApiImpl::TCoordinates where(item->m_WorldPos.y / 32 / 100000.0, item->m_WorldPos.x / 32 / 100000.0);
    vec2i at;
    if (main->WorldToScreen(at, where) != 0) continue;
    tq7PAString text;
    text.AssignW(node->m_pText);
    out += std::string(text.GetString()) + "@" + std::to_string(at.x) + "," + std::to_string(at.y) + "\n";
  }
  return env->NewStringUTF(out.c_str());
}

}  // extern "C"
