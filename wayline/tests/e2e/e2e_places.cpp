// The places the drive's host reads back from the map screen: the place the
// map's bubble shows (after a search result was chosen) and the navigation
// control's destination; and the distance units the screens write in.
#include <jni.h>

#include <CommonSettings.h>
#include <LandmarkApi.h>
#include <ServicesManager.h>


#include <cstdio>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Platform/DString.h"

namespace {

CNavInstructionsRenderer* Screen() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

std::string Line(const std::string& name, double lat, double lon) {
  char at[64];
  snprintf(at, sizeof at, "\t%.6f\t%.6f", lat, lon);
  return name + at;
}

}  // namespace

extern "C" {

// The place the map's bubble shows, "name TAB lat TAB lon TAB x TAB y" with
// the screen point the map brings a shown place to; null without a bubble.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_shownPlace(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* screen = Screen();
  if (!screen || !screen->IsBubbleShown(0) || screen->GetBubbleItems().empty()) return nullptr;
  const TStoredLandmark& place = screen->GetBubbleItems().front();
  int32 x = -1, y = -1;
  if (!screen->GetPositionScreenPoint(nullptr, x, y)) x = y = -1;
  const std::string out = Line(tq7PAString(place.name).GetString(), place.latitude, place.longitude) + "\t" +
                          std::to_string(x) + "\t" + std::to_string(y);
  return env->NewStringUTF(out.c_str());
}

// The navigation control's destination, "name TAB lat TAB lon"; null
// without one.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostDrive_destination(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* screen = Screen();
  auto* control = screen ? dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(screen->GetNavigation()) : nullptr;
  const tq7Api::ILandmark* place = control ? control->GetWaypointsManager().GetDestination() : nullptr;
  if (!place) return nullptr;
  const tq7Api::IString& name = place->GetName();
  const tq7Api::ICoordinates& at = place->GetQualifiedCoordinates().GetCoordinates();
  const std::string out = Line(tq7PAString(name.GetBuffer(), name.GetLength()).GetString(), at.GetLatitude(),
                               at.GetLongitude());
  return env->NewStringUTF(out.c_str());
}

// The distance units: {the settings store's "UnitSystem" (-1 when it
// cannot be read), the engine's unit system (-1 without the engine)}; 0
// metric, 1 miles and yards, 2 miles and feet.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostDrive_unitSystems(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* screen = Screen();
  CTQ7CommonUiSettings* settings = screen ? screen->GetSettings() : nullptr;
  int stored = -1;
  if (!settings || !settings->GetInt(48, stored)) stored = -1;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* common = manager ? manager->GetCommonSettings() : nullptr;
  const jint v[2] = {jint(stored), common ? jint(common->GetUnitSystem()) : -1};
  jintArray a = env->NewIntArray(2);
  if (a) env->SetIntArrayRegion(a, 0, 2, v);
  return a;
}

}  // extern "C"
