#include "Engine/TQ7CommonUi/TQ7CommonUiSettingHandlers.h"

#include <sys/stat.h>

#include <cctype>

#include <CommonSettings.h>
#include <AlarmApi.h>
#include <LandmarkApi.h>
#include <LandmarkSelectionApi.h>
#include <MapCustomizationApi.h>
#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>
#include <TrafficApi.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUnits.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiViewRules.h"
#include "Engine/TQ7CommonUi/TQ7PoiCategories.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Engine/JSR293/MapService.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/TQ7Platform.h"

namespace tq7CommonUi {

std::vector<tq7Api::IMapService*> ShownMapServices(tq7Api::IMapService* attached) {
  std::vector<tq7Api::IMapService*> all;
  if (CTQ7CommonUiAugRealController::HasInstance()) {
    CTQ7CommonUiAugRealController* ar = CTQ7CommonUiAugRealController::GetInstance();
    for (int32 i = 0; i < ar->GetMapServiceCount(); ++i)
      if (tq7Api::IMapService* ms = ar->GetMapServiceAt(i)) all.push_back(ms);
  }
  if (all.empty() && attached) all.push_back(attached);
  return all;
}

}  // namespace tq7CommonUi

namespace tq7CommonUiSettings {

namespace {

using tq7CommonUi::ShownMapServices;

bool Setting(const THandlerContext* c) { return c->mode == 1; }

tq7Api::IMapServicePreferences* Preferences(const THandlerContext* c) {
  return c->mapService ? c->mapService->GetPreferences() : nullptr;
}

tq7Api::ICommonSettings* CommonSettings() {
  tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(true);
  return m ? m->GetCommonSettings() : nullptr;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every shown map service back to its built-in colours.
void BuiltInSchemeEverywhere(tq7Api::IMapService* attached) {
  for (tq7Api::IMapService* ms : ShownMapServices(attached))
    if (tq7Api::IMapServicePreferences* p = ms->GetPreferences())
      if (tq7Api::IColorScheme* scheme = p->GetColorScheme()) scheme->LoadDefault();
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8(a[i])) != std::tolower(uint8(b[i]))) return false;
  return true;
}

// The layer's three visibility values: their defaults when shown, -1 each
// when hidden.
bool SwitchLayer(const THandlerContext* c, bool on, int32 group, int32 layer) {
  tq7Api::IMapServicePreferences* p = Preferences(c);
  tq7Api::IMapLayers* layers = p ? p->GetMapLayers() : nullptr;
  if (!layers) return false;
  layers->SetZoomLimit(group, layer, on ? layers->GetDefaultZoomLimit(group, layer) : -1);
  layers->SetZoomingZoomLimit(group, layer, on ? layers->GetDefaultZoomingZoomLimit(group, layer) : -1);
  layers->SetMovingZoomLimit(group, layer, on ? layers->GetDefaultMovingZoomLimit(group, layer) : -1);
  return true;
}

}  // namespace

// Day (0), night (1) or automatic (2) colours on every shown map service.
bool NightColors(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  if (!p) return false;
  const int32 v = *static_cast<int32*>(value);
  cells->StopNightColorsTimer();
  const bool night = p->GetNightColors();
  bool switched = false;
  if (v == 1 || v == 0) {
    if ((v == 1) != night) {
      for (tq7Api::IMapService* ms : ShownMapServices(c->mapService))
        if (tq7Api::IMapServicePreferences* q = ms->GetPreferences()) q->SetNightColors(v == 1, 0);
      switched = true;
    }
  } else if (v == 2) {
    // The colours follow the sun only during guidance with a usable position;
    // until then the timer asks again.
    int32 wanted = -1;
    if (!cells->AutomaticNightAt(wanted) || wanted < 0) {
      cells->StartNightColorsTimer();
      return true;
    }
    // The alarm manager's day override counts the night as day.
    if (wanted == 1 && CNavInstructionsRenderer::HasInstance() &&
        CNavInstructionsRenderer::GetInstance()->GetAlarms().GetDayOverride())
      wanted = 0;
    if ((wanted == 1) != night) {
      TQ7_LOG(TQ7_LOG_INFO, wanted == 1 ? "~~~CTQ7CommonUiSettings Switch automatic day colors OFF"
                                        : "~~~CTQ7CommonUiSettings Switch automatic day colors ON");
      for (tq7Api::IMapService* ms : ShownMapServices(c->mapService))
        if (tq7Api::IMapServicePreferences* q = ms->GetPreferences()) q->SetNightColors(wanted == 1, 2000);
      switched = true;
    }
  } else {
    return false;
  }
  if (switched) cells->OnColorsSwitched(!p->GetNightColors());
  cells->SetDayColors(!p->GetNightColors());
  return true;
}

// 2D (0), 3D (1) or the view chosen by the device's tilt (2).
bool Map3DView(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  if (!p) return false;
  const int32 v = *static_cast<int32*>(value);
  // (A chosen view forgets an angle changed while the view was automatic;
  // the automatic view keeps it until the device is held upright.)
  if (v != 2) CTQ7CommonUiSettings::AngleChangedWhileAutomatic() = false;
  const int32 perspective = p->GetMapViewPerspective();
  if (v == perspective) return true;
  if (v == 0) {
    p->SetMapViewPerspective(0, true, nullptr);
    return true;
  }
  if (v == 1) {
    int32 angle = p->GetTiltAngle();
    const int32 allowed = tq7CommonUi::Allowed3DAngle(angle, int32(tq7Platform::GetAppVariant()));
    if (allowed != angle) {
      TQ7_LOG(TQ7_LOG_INFO, "~~~3D angle too big [%d]. Set in to %d", angle, allowed);
      angle = allowed;
      cells->SetInt(51, angle);
    }
    p->SetTiltAngle(angle);
    p->SetMapViewPerspective(1, true, nullptr);
    return true;
  }
  if (v == 2) {
    double pitch = 0, roll = 0;
    if (!cells->ReadDeviceTilt(pitch, roll)) return false;
    // The map view's own size (the screen's without a drawing area).
    int32 width = 0, height = 0;
    CMapService* view = dynamic_cast<CMapService*>(c->mapService);
    const int32* area = view && view->GetRenderingArea() ? view->GetRenderingArea()->GetDrawingArea() : nullptr;
    if (area) {
      width = area[2];
      height = area[3];
    } else {
      cells->ViewSize(width, height);
    }
    switch (tq7CommonUi::ViewForTilt(pitch, roll, width > height)) {
      case tq7CommonUi::TiltView::Flat:
        if (!CTQ7CommonUiSettings::AngleChangedWhileAutomatic() && perspective == 1)
          p->SetMapViewPerspective(0, true, nullptr);
        break;
      case tq7CommonUi::TiltView::Upright:
        CTQ7CommonUiSettings::AngleChangedWhileAutomatic() = false;
        if (perspective == 0) p->SetMapViewPerspective(1, true, nullptr);
        break;
      default:
        break;
    }
    return true;
  }
  return false;
}

bool Map3DAngle(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  int32& a = *static_cast<int32*>(value);
  if (!Setting(c)) {
    if (p) a = p->GetTiltAngle();
    return true;
  }
  if (!p) return false;
  if (CMapService* ms = dynamic_cast<CMapService*>(c->mapService)) ms->StopMapAnimation();
  p->SetTiltAngle(a);
  if (cells->IntCell(50) == 2) {
    CTQ7CommonUiSettings::AngleChangedWhileAutomatic() = true;
  } else {
    cells->IntCell(50) = a == 90 ? 0 : 1;
    c->followUp = 50;
  }
  return true;
}

namespace {

// The angles of a view's camera; false for a view without one.
bool ViewAngles(tq7Api::IMapService* ms, float& horizontal, float& vertical) {
  CMapService* view = dynamic_cast<CMapService*>(ms);
  return view && view->GetFieldOfViewAngles(horizontal, vertical);
}

bool FieldOfView(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells, bool horizontal) {
  if (!value || !c || !cells) return false;
  double& angle = *static_cast<double*>(value);
  const std::vector<tq7Api::IMapService*> shown = ShownMapServices(c->mapService);
  if (!Setting(c)) {
    // The first shown view's angle; the stored one without a view.
    float h = 0, v = 0;
    if (!shown.empty() && ViewAngles(shown.front(), h, v)) angle = horizontal ? h : v;
    return true;
  }
  if (!c->mapService) return false;
  bool automatic = false;
  if (!cells->GetBool(33, automatic)) return false;
  if (automatic) return true;
  TQ7_LOG(TQ7_LOG_INFO,
          horizontal ? "~~~CTQ7CommonUiSettings Set FOV horizontal angle = %f: " : "~~~CTQ7CommonUiSettings Set FOV vertical angle = %f: ",
          angle);
  // Each view keeps its other angle (the stored one for a view without a
  // camera).
  for (tq7Api::IMapService* ms : shown) {
    float h = float(cells->DoubleCell(73)), v = float(cells->DoubleCell(74));
    ViewAngles(ms, h, v);
    if (horizontal)
      h = float(angle);
    else
      v = float(angle);
    ms->SetFieldOfView(h, v);
  }
  return true;
}

}  // namespace

bool CameraHorizontalFOVAngle(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return FieldOfView(value, c, cells, true);
}
bool CameraVerticalFOVAngle(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return FieldOfView(value, c, cells, false);
}

bool CameraAutomaticFOV(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) {
    // The first shown view's camera says whether it chooses its angles.
    const std::vector<tq7Api::IMapService*> shown = ShownMapServices(c->mapService);
    if (CMapService* view = shown.empty() ? nullptr : dynamic_cast<CMapService*>(shown.front()))
      *static_cast<bool*>(value) = view->IsAutomaticFieldOfView();
    return true;
  }
  const bool on = *static_cast<bool*>(value);
  TQ7_LOG(TQ7_LOG_INFO, "~~~CTQ7CommonUiSettings Set automatic FOV: %d", on ? 1 : 0);
  for (tq7Api::IMapService* ms : ShownMapServices(c->mapService)) ms->SetAutomaticFieldOfView(on);
  return true;
}

// Metres both ways (the store turns them into and out of display units).
bool CameraHeight(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) {
    // The first shown view's height; the stored one without a view (a view
    // without a camera answers 0, a height no view is given).
    const std::vector<tq7Api::IMapService*> shown = ShownMapServices(c->mapService);
    CMapService* view = shown.empty() ? nullptr : dynamic_cast<CMapService*>(shown.front());
    const float metres = view ? view->GetCameraHeight() : 0.f;
    if (metres > 0.f) *static_cast<double*>(value) = metres;
    return true;
  }
  if (!c->mapService) return false;
  const double metres = *static_cast<double*>(value);
  for (tq7Api::IMapService* ms : ShownMapServices(c->mapService)) ms->SetCameraHeight(float(metres));
  return true;
}

// The host's cloud backup; its cloud-sync object lives in the Java bridge.
bool CloudBackup(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  const bool on = *static_cast<bool*>(value);
  TQ7_LOG(TQ7_LOG_INFO, "tq7CommonUiSettings::AllowCloudBackup(): value = %d", on ? 1 : 0);
  // The platform's cloud storage, when the controller has one.
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SwitchCloudBackup(on);
  return true;
}

// The position feed of the engine's sensor system.
bool AllowedLocationAccess(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  const bool on = *static_cast<bool*>(value);
  TQ7_LOG(TQ7_LOG_INFO, "tq7CommonUiSettings::AllowedLocationAccess(): value = %d", on ? 1 : 0);
  // (Before the engine runs there is no feed to switch: the choice is kept
  // and the engine's start reads it.)
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (engine) engine->GetSensorSys().SetSensorFeed(0, on, 0);
  return true;
}

// The value is the scheme's name or path as the caller gave it; it is turned
// into what is stored ("Default" or the scheme file's path).
bool ColorScheme(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  // Without a map view the scheme is kept for the next attach, which sets it.
  if (!c->mapService) return true;
  std::string& v = *static_cast<std::string*>(value);
  TQ7_LOG(TQ7_LOG_INFO, "Set color scheme [%s]", v.c_str());
  if (CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr) engine->SetRedraw();
  if (v.empty() || SameTextIgnoringCase(v, "Default") || SameTextIgnoringCase(v, cells->UiText(423))) {
    BuiltInSchemeEverywhere(c->mapService);
    v = "Default";
    return true;
  }
  const tq7CommonUi::DataRoots roots = cells->DataRoots();
  std::string path = v;
  bool found = tq7CommonUi::ResolveResourceFile(path, "Data/ColorSchemes/", ".lgd", roots, FileExists) && FileExists(path);
  if (!found) {
    const size_t at = v.find("Data/ColorSchemes");
    if (at != std::string::npos && at > 0) {
      path = roots.type1 + v.substr(at);
      found = tq7CommonUi::ResolveResourceFile(path, "Data/ColorSchemes/", ".lgd", roots, FileExists) &&
              FileExists(path);
    }
  }
  if (!found) {
    BuiltInSchemeEverywhere(c->mapService);
    v = "Default";
    return false;
  }
  v = path;
  const tq7ApiImpl::TStringImpl name(path.c_str());
  for (tq7Api::IMapService* ms : ShownMapServices(c->mapService)) {
    tq7Api::IMapServicePreferences* p = ms->GetPreferences();
    if (!p || !p->SetColorScheme(name)) {
      BuiltInSchemeEverywhere(c->mapService);
      v = "Default";
      return false;
    }
  }
  return true;
}

bool CarModel(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  // Without a map view the model is kept for the next attach, which sets it.
  if (!p) return true;
  std::string path = *static_cast<std::string*>(value);
  if (!tq7CommonUi::ResolveResourceFile(path, "Data/CarModels/", ".3dm", cells->DataRoots(), FileExists)) return false;
  p->SetCarModel(tq7ApiImpl::TStringImpl(path.c_str()));
  return true;
}

// Screen element 1, the scale bar.
bool ShowScale(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  if (!p) return false;
  bool& on = *static_cast<bool*>(value);
  if (Setting(c))
    p->SetScreenElementVisible(1, on);
  else
    on = p->IsScreenElementVisible(1);
  return true;
}

bool AutoZoom(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  if (!p) return false;
  bool& on = *static_cast<bool*>(value);
  if (Setting(c))
    p->SetUserOption1(on ? 1 : 0);
  else
    on = p->GetUserOption1();
  return true;
}

// The map style: 0 the map's own drawing, 1 (and the other modes of the
// view) the satellite imagery. Accepted only when the view took it.
bool MapStyle(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::IMapServicePreferences* p = Preferences(c);
  if (!p) return false;
  int32& style = *static_cast<int32*>(value);
  if (!Setting(c)) {
    style = p->GetSatelliteMode();
    return true;
  }
  return p->SetSatelliteMode(style) == 0;
}

bool ShowBuildings(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  return SwitchLayer(c, *static_cast<bool*>(value), 3, 12);
}

bool ShowWeather(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  return SwitchLayer(c, *static_cast<bool*>(value), 6, 5);
}

bool UseMapColorScheme(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  for (tq7Api::IMapService* ms : ShownMapServices(c->mapService))
    if (tq7Api::IMapServicePreferences* p = ms->GetPreferences())
      p->SetUseMapColorSchemeDuringNavigation(*static_cast<bool*>(value));
  return true;
}

// Local map-label names (true) or the default language.
bool MapLanguage(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::ICommonSettings* common = CommonSettings();
  if (!common) return false;
  bool& on = *static_cast<bool*>(value);
  if (!Setting(c)) {
    on = common->GetNativeMapLanguage();
    return true;
  }
  if (common->GetNativeMapLanguage() != on) common->SetNativeMapLanguage(on);
  return true;
}

// 0 metric, 1 miles and yards, 2 miles and feet (above 2: metric), kept by
// the engine's common settings.
bool UnitSystem(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  int32& u = *static_cast<int32*>(value);
  tq7Api::ICommonSettings* common = CommonSettings();
  if (!Setting(c)) {
    if (common) u = common->GetUnitSystem();
    return true;
  }
  if (u < 0 || u > 2) u = 0;
  if (common && common->GetUnitSystem() != u) common->SetUnitSystem(u);
  return true;
}

namespace {

std::string LanguageCode(tq7Api::ICommonSettings& common) {
  tq7Api::ILanguage* language = nullptr;
  if (common.GetLanguage(language) != 0 || !language) return std::string();
  const char* code = language->GetLanguageCode().GetStringA();
  std::string text = code ? code : "";
  language->Release();
  return text.empty() ? std::string("-") : text;
}

}  // namespace

// The guidance voice: "Automatic_TTS" the best text-to-speech voice,
// "Automatic" the best recorded one, anything else the voice of that path.
bool Voice(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return false;
  tq7Api::ICommonSettings* common = CommonSettings();
  if (!common) return false;
  std::string& v = *static_cast<std::string*>(value);
  if (!CTQ7CommonUiSettings::ApiLanguageSet()) {
    TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): API LANGUAGE NOT SET YET");
    return true;
  }
  // A controller without its UI sound player (one made after the engine's
  // start) keeps the choice stored until it gets one.
  if (CNavInstructionsRenderer::HasInstance() &&
      !CNavInstructionsRenderer::GetInstance()->GetAlarms().IsSoundPlayerReady()) {
    TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): SOUND SERVICE NOT YET INITIALIZED");
    return true;
  }
  const bool ttsAutomatic = SameTextIgnoringCase(v, "Automatic_TTS");
  const bool humanAutomatic = !ttsAutomatic && SameTextIgnoringCase(v, "Automatic");
  const std::string code = LanguageCode(*common);
  if (code.empty()) {
    TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): No API language set");
    return false;
  }
  TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Device UI language code = %s", code.c_str());
  bool needBest = true, ok = false;
  if (!ttsAutomatic && !humanAutomatic) {
    int32 rc = common->SetVoiceByPath(tq7ApiImpl::TStringImpl(v.c_str()));
    TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Voice %s set with return code %d", v.c_str(), rc);
    ok = rc == 0;
    const size_t at = v.find("Data/AudioRes");
    if (rc != 0 && at != std::string::npos && at > 0) {
      const std::string retry = cells->DataRoots().type1 + v.substr(at);
      rc = common->SetVoiceByPath(tq7ApiImpl::TStringImpl(retry.c_str()));
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Voice %s set with return code %d", retry.c_str(), rc);
      ok = rc == 0;
      if (ok) v = retry;
    }
    tq7Api::IVoice* voice = nullptr;
    if (common->GetVoice(voice) != 0 || !voice) {
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Failed to set voice %s", v.c_str());
    } else {
      const char* lang = voice->GetLanguage().GetLanguageCode().GetStringA();
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Language code = %s", lang ? lang : "");
      voice->Release();
      needBest = !ok;
    }
  }
  // The text-to-speech player is the screen controller's; without one there
  // is no text-to-speech.
  CNavInstructionsRenderer* controller = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  int32 bestMatch = 0;
  const int32 ttsResult = controller ? controller->ConfigureTtsPlayer(bestMatch) : -17;
  TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): nTtsRes = %d, nTtsBestMatch = %d", ttsResult, bestMatch);
  if (ttsResult == -17) return !needBest;
  if (!needBest) return true;
  const bool wantTts = !humanAutomatic && ttsResult == 0;
  TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Find the best %s voice", wantTts ? "TTS" : "human");
  TVoiceList* list = nullptr;
  ok = false;
  if (controller && controller->GetBestVoiceMatch(list, wantTts ? 1 : 0) == 0 && list && !list->empty()) {
    const TVoice& best = list->front();
    const std::string id = tq7PAString(best.name.GetString()).GetString() ? tq7PAString(best.name.GetString()).GetString() : "";
    ok = common->SetVoiceByPath(tq7ApiImpl::TStringImpl(id.c_str())) == 0 ||
         common->SetVoice(tq7ApiImpl::TStringImpl(id.c_str())) == 0;
    if (ok && best.type == 1) {
      v = "Automatic_TTS";
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): SET BEST TTS %s", id.c_str());
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): SET TTS %s", v.c_str());
    } else if (ok) {
      v = id;
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): SET BEST human %s", id.c_str());
      TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): SET human %s", v.c_str());
    }
  } else {
    TQ7_LOG(TQ7_LOG_INFO, "TQ7CommonUiSettings::Voice(): Failed to find a voice");
  }
  delete list;
  return ok;
}

// The sort order of the controller's favourites (63) or alerts (64) store:
// 2 by distance, then name and time; 1 newest first; anything else by
// name, description and distance.
static bool SortOrder(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells, int32 store) {
  if (!value || !c || !cells || !c->mapService) return false;
  if (!Setting(c)) return true;
  CNavInstructionsRenderer* controller =
      CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  if (!controller) return true;
  int32 k1 = 0, k2 = 0, k3 = 0;
  bool ascending = true;
  tq7CommonUi::CTQ7CommonUiLandmarkStore::SortKeysOfType(*static_cast<int32*>(value), k1, k2, k3, ascending);
  tq7CommonUi::CTQ7CommonUiLandmarkStore& s = controller->GetStore(store);
  int32 o1 = 0, o2 = 0, o3 = 0;
  bool up = false;
  s.GetSortOrder(o1, o2, o3, up);
  if (o1 != k1 || o2 != k2 || o3 != k3 || up != ascending) s.SetSortOrder(k1, k2, k3, ascending);
  return true;
}

bool SortFavouritesType(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return SortOrder(value, c, cells, CNavInstructionsRenderer::kStoreFavourites);
}

bool SortAlertsType(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return SortOrder(value, c, cells, CNavInstructionsRenderer::kStoreAlerts);
}

namespace {
tq7Api::ITraffic* TrafficFeature();
}  // namespace

// The engine's traffic switched on (the maps make their traffic layers),
// and traffic shown or hidden on every shown map service.
bool ShowTraffic(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  const bool on = *static_cast<bool*>(value);
  if (tq7Api::ITraffic* traffic = TrafficFeature()) traffic->SetEnabled(true);
  for (tq7Api::IMapService* ms : ShownMapServices(c->mapService)) {
    if (tq7Api::IMapServicePreferences* p = ms->GetPreferences()) p->SetTrafficVisible(on);
    ms->RequestFrame(3);
  }
  return true;
}

// The engine's map cache in kilobytes, switched on with its size.
bool MapCacheSize(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  tq7Api::ICommonSettings* common = CommonSettings();
  if (!common) return false;
  int32& kilobytes = *static_cast<int32*>(value);
  if (!Setting(c)) {
    kilobytes = common->GetMapCacheSize();
    return true;
  }
  common->SetMapCacheSizeInUse(true);
  return common->SetMapCacheSize(kilobytes) == 0;
}

namespace {
CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}
}  // namespace

// The controller's lane-information display; a get answers the controller's value.
bool LaneInfo(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  CNavInstructionsRenderer* controller = Controller();
  if (!controller) return false;
  bool& on = *static_cast<bool*>(value);
  if (Setting(c))
    controller->SetShowLaneInformation(on);
  else
    on = controller->GetShowLaneInformation();
  return true;
}

// The backlight decided again with the new mode. (The mode is kept even
// while the host cannot be told: the next decision uses it.)
bool BacklightOn(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  cells->UpdateBacklight(2, *static_cast<int32*>(value));
  return true;
}

// The navigation bar's transparency in per cent.
bool NaviBarTransparency(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  CNavInstructionsRenderer* controller = Controller();
  if (!controller) return false;
  controller->SetTransparency(*static_cast<int32*>(value));
  return true;
}

// The most favourites the controller's store keeps.
bool MaxFavoritesNo(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  CNavInstructionsRenderer* controller = Controller();
  if (!controller || !c->mapService) return false;
  controller->GetFavourites().SetMaxCount(*static_cast<int32*>(value));
  return true;
}

// Muted: the controller's volume 0; unmuted: the stored volume again.
// Without a controller the value is only kept.
bool Mute(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  CNavInstructionsRenderer* controller = Controller();
  if (!Setting(c)) {
    // Muted while the controller's sound player is silent (the stored value
    // without a player).
    if (controller && controller->GetUiSoundPlayer()) *static_cast<bool*>(value) = controller->GetUiVolume() == 0;
    return true;
  }
  if (!controller) return true;
  if (*static_cast<bool*>(value)) return controller->SetUiVolume(0) == 0;
  const int32 volume = cells->IntCell(46);
  if (controller->SetUiVolume(volume) != volume) return false;
  c->followUp = 46;
  return true;
}

// The controller's volume; 0 mutes and keeps the stored level for the
// unmute. Without a controller the volume is kept for it.
bool Volume(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  CNavInstructionsRenderer* controller = Controller();
  int32& v = *static_cast<int32*>(value);
  if (!Setting(c)) {
    if (controller) v = controller->GetUiVolume();
    return true;
  }
  if (controller && controller->SetUiVolume(v) != v) return false;
  cells->BoolCell(1) = v < 1;
  if (v < 1) v = cells->IntCell(46);
  c->followUp = 1;
  return true;
}

// A route option: a running guidance or simulation starts again with it.
bool RouteOption(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return false;
  CNavInstructionsRenderer* controller = Controller();
  if (controller && controller->GetNavigation()) controller->GetNavigation()->Restart();
  return true;
}

// What the controller draws changed: it draws again.
bool RedrawController(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (CNavInstructionsRenderer* controller = Controller()) controller->RequestRedraw();
  return true;
}

// Where the maps are saved: true prefers the card (policy 2 becomes 3),
// false the phone (3 becomes 2); the other policies stay.
bool SaveMapsOnExternalStorage(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  if (!manager || !c->mapService) return false;
  manager->SetDataSavePolicyVariant(*static_cast<bool*>(value));
  return true;
}

// The buildings' transparency v (per cent) as the map's transparency range
// v - 10 .. v + 10 within 0 .. 100; a get answers the range's start + 10.
bool BuildingsTransparency(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells || !c->mapService) return false;
  auto* customization =
      static_cast<tq7Api::IMapCustomization*>(c->mapService->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  if (!customization) return false;
  int32& v = *static_cast<int32*>(value);
  if (!Setting(c)) {
    uint32 from = 0, to = 0;
    customization->GetMapFadeTransparency(from, to);
    v = int32(from) + 10;
    return true;
  }
  const uint32 from = uint32(v - 10 > 0 ? v - 10 : 0), to = uint32(v + 10 < 100 ? v + 10 : 100);
  return v >= 0 && customization->SetMapFadeTransparency(from, to) == 0;
}

namespace {
// The traffic feature of the running engine's content manager. (Not made
// here: a content manager made this early, before the engine's own lists,
// would change what they hold.)
tq7Api::ITraffic* TrafficFeature() {
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  CContentManager* content = manager ? manager->GetContentManager(false) : nullptr;
  return content ? content->GetTraffic() : nullptr;
}
}  // namespace

// The traffic refresh is the feature's own: a set puts it to its shortest
// interval (240 s, where the feature also starts) and is refused, so that
// the stored value stays; 0 is refused alone. A get answers the feature's
// interval.
bool TrafficInterval(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  int32& v = *static_cast<int32*>(value);
  tq7Api::ITraffic* traffic = TrafficFeature();
  if (!Setting(c)) {
    if (traffic) v = traffic->GetUpdateInterval();
    return true;
  }
  if (v == 0) return false;
  if (traffic) traffic->SetUpdateInterval(kTrafficUpdateSeconds);
  return false;
}

// ---- warnings -------------------------------------------------------------

namespace {

// The engine alarms of a kind (0 the safety cameras, 2 speed) the
// controller's services made; null before they exist.
tq7Api::UiAlarms* AlarmsOf(int32 kind) {
  CNavInstructionsRenderer* controller = Controller();
  IOwnedCommonUiServices* owned = controller ? controller->GetOwnedServices() : nullptr;
  return owned ? owned->GetAlarms(kind) : nullptr;
}

tq7Api::IAlarmService* AlarmServiceOf(int32 kind) {
  tq7Api::UiAlarms* alarms = AlarmsOf(kind);
  return alarms ? alarms->GetService() : nullptr;
}

// The speed alarm's thresholds in metres per second: warned below low and
// above high (negative: no threshold, the road's limit and the tolerances
// decide).
void SpeedThresholds(double low, double high) {
  if (tq7Api::IAlarmService* speed = AlarmServiceOf(tq7Api::UiAlarms::eSpeed)) {
    speed->SetMinSpeed(low);
    speed->SetMaxSpeed(high);
  }
}

const int32 kSafetyOn = 15, kSafetyVisualOn = 16, kSpeedAuto = 19, kLowSpeed = 70, kHighSpeed = 71;

}  // namespace

// The safety cameras installed or not: the safety-camera overlay (0x8100)
// of the online overlays switched with it, then the warning and its visual
// form.
bool SafetyInstalled(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  const bool on = *static_cast<bool*>(value);
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::IOnlineMarkerOverlays* overlays = manager ? manager->GetOnlineMarkerOverlays() : nullptr;
  OverlaysController* controller = OverlaysController::Instance();
  for (int32 i = 0; overlays && controller && i < overlays->GetOverlayCount(); ++i) {
    tq7Api::IMarkerOverlayInfo* info = overlays->GetOverlayInfo(i);
    if (info && info->GetId() == OverlaysController::kSafetyOverlay) controller->setOverlayVisible(info, on);
  }
  cells->SetBool(kSafetyOn, on);
  cells->SetBool(kSafetyVisualOn, on);
  return true;
}

// The safety-camera alarm watching (its listener) on or off.
bool SafetyOn(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (tq7Api::UiAlarms* alarms = AlarmsOf(tq7Api::UiAlarms::eMarkers)) alarms->SetEnabled(*static_cast<bool*>(value));
  return true;
}

// Whether a safety-camera warning is shown on the screen (it is heard
// either way).
bool SafetyVisualOn(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (CNavInstructionsRenderer* controller = Controller())
    controller->GetAlarms().SetVisualWarning(eUATSafety, *static_cast<bool*>(value));
  return true;
}

// Safety cameras warned of only along the followed route.
bool SafetyAlongRoute(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (tq7Api::IAlarmService* safety = AlarmServiceOf(tq7Api::UiAlarms::eMarkers))
    safety->SetAlongRoute(*static_cast<bool*>(value));
  return true;
}

// The speed warning on (the stored low and high speeds) or off (0 and 500
// m/s: never).
bool SpeedOn(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (*static_cast<bool*>(value))
    SpeedThresholds(cells->DoubleCell(kLowSpeed), cells->DoubleCell(kHighSpeed));
  else
    SpeedThresholds(0.0, 500.0);
  return true;
}

// Automatic speed warning: no thresholds of its own (the road's limit);
// off: the stored low and high speeds.
bool SpeedAuto(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (*static_cast<bool*>(value))
    SpeedThresholds(-1.0, -1.0);
  else
    SpeedThresholds(cells->DoubleCell(kLowSpeed), cells->DoubleCell(kHighSpeed));
  return true;
}

// The low (70) or high (71) warning speed; refused while the warning is
// automatic.
static bool WarningSpeed(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells, bool low) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (cells->BoolCell(kSpeedAuto)) return false;
  if (tq7Api::IAlarmService* speed = AlarmServiceOf(tq7Api::UiAlarms::eSpeed)) {
    const double v = *static_cast<double*>(value);
    if (low)
      speed->SetMinSpeed(v);
    else
      speed->SetMaxSpeed(v);
  }
  return true;
}
bool LowSpeed(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) { return WarningSpeed(value, c, cells, true); }
bool HighSpeed(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) { return WarningSpeed(value, c, cells, false); }

// The safety-camera warning distance in metres (the store converted and
// clamped it).
bool SafetyDistance(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (tq7Api::IAlarmService* safety = AlarmServiceOf(tq7Api::UiAlarms::eMarkers))
    safety->SetAlarmDistance(*static_cast<double*>(value));
  return true;
}

// The speed tolerance over a road's limit in km/h (the store converted and
// clamped it): inside built-up areas (77, limits up to 60 km/h) or outside
// (78).
static bool SpeedTolerance(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells, bool inside) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (tq7Api::UiAlarms* speed = AlarmsOf(tq7Api::UiAlarms::eSpeed))
    speed->SetSpeedValue(*static_cast<double*>(value), inside ? 1 : 0);
  return true;
}
bool SpeedToleranceInside(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return SpeedTolerance(value, c, cells, true);
}
bool SpeedToleranceOutside(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  return SpeedTolerance(value, c, cells, false);
}

// ---- landmark stores on the map ------------------------------------------

namespace {
const int32 kSafetyCameraStoreKind = 8;
const int32 kPoiStoreKind = 6;

// The store shown on (or taken off) the attached map.
void ShowStore(tq7Api::ILandmarkStoresSelection& selection, int32 store, bool on) {
  const bool shown = selection.IsStoreSelected(store) != 0;
  if (on && !shown)
    selection.AddStore(store);
  else if (!on && shown)
    selection.RemoveStore(store);
}
}  // namespace

// Every landmark store of the safety cameras shown on the map or not
// (without a map the value is kept for the next attach).
bool ShowSafetyCameras(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  tq7Api::ILandmarkStoresSelection* selection = Preferences(c) ? Preferences(c)->GetLandmarkStoresSelection() : nullptr;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ILandmarkStoreManager* stores = manager ? manager->GetLandmarkStoreManager() : nullptr;
  if (!selection || !stores) return true;
  tq7Api::ILandmarkStoreEnumerator& all = stores->GetStoreEnumerator(-1);
  std::vector<int32> ids;
  for (int32 i = 0; i < all.GetStoreCount(); ++i) ids.push_back(all.GetStoreIdAt(i));
  for (int32 id : ids)
    if (stores->GetStoreKind(id) == kSafetyCameraStoreKind) ShowStore(*selection, id, *static_cast<bool*>(value));
  return true;
}

// The controller's favourites shown on the map or not; the controller
// draws again.
bool ShowFavorites(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  CNavInstructionsRenderer* controller = Controller();
  tq7Api::ILandmarkStoresSelection* selection = Preferences(c) ? Preferences(c)->GetLandmarkStoresSelection() : nullptr;
  if (!controller || !selection) return true;
  const int32 store = controller->GetFavourites().GetStoreId();
  if (store >= 0) ShowStore(*selection, store, *static_cast<bool*>(value));
  controller->RequestRedraw();
  return true;
}

// The shown POI categories (the set of setting 93): in the attached view's
// landmark filter every category of the map's POI store hidden, then the
// store's categories of each shown category shown again. True without a
// POI store (nothing to filter), false when the set and the categories
// disagree.
bool ShowPois(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells || !c->mapService) return false;
  if (!Setting(c)) return true;
  CTQ7PoiCategories& set = *static_cast<CTQ7PoiCategories*>(value);
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(true);
  tq7Api::ILandmarkStoreManager* stores = manager ? manager->GetLandmarkStoreManager() : nullptr;
  if (!stores) return true;
  tq7Api::ILandmarkStoreEnumerator& all = stores->GetStoreEnumerator(-1);
  int32 store = -1;
  for (int32 i = 0; i < all.GetStoreCount() && store < 0; ++i)
    if (stores->GetStoreKind(all.GetStoreIdAt(i)) == kPoiStoreKind) store = all.GetStoreIdAt(i);
  if (store < 0) return true;
  const tq7Api::IList<tq7Api::ILandmarkCategory>* categories = set.GetCategories();
  if (!categories || categories->Count() != set.Count()) return false;
  tq7Api::ILandmarkStoresSelection* selection = Preferences(c) ? Preferences(c)->GetLandmarkStoresSelection() : nullptr;
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  tq7Api::ITQ7LandmarkCategoryHelper* helper = util ? util->GetLandmarkCategoryHelper() : nullptr;
  if (!selection || !helper) return false;
  if (!selection->IsStoreSelected(store)) selection->AddStore(store);
  for (int32 n = selection->GetCategoryCount(store); n > 0; --n)
    selection->RemoveCategory(store, selection->GetCategoryId(store, n - 1));
  for (int32 i = 0; i < categories->Count(); ++i) {
    const tq7Api::ILandmarkCategory* category = categories->GetAt(i);
    if (!category || !set.IsVisible(i)) continue;
    if (tq7Api::IList<tq7Api::ILandmarkCategory>* members = helper->GetPoiCategories(int(category->GetId())))
      for (int32 k = 0; k < members->Count(); ++k)
        if (const tq7Api::ILandmarkCategory* member = members->GetAt(k)) selection->AddCategory(store, int(member->GetId()));
  }
  if (CMapService* ms = dynamic_cast<CMapService*>(c->mapService)) ms->PublishPoiFilter();
  c->mapService->RequestFrame(3);
  return true;
}

// ---- car mode -------------------------------------------------------------

// The car mode: on starts the car-kit listener (when none runs); off clears
// the car kit's state (the listener hears it) and ends the listener.
bool CarMode(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  CNavInstructionsRenderer* controller = Controller();
  if (!controller) return true;
  if (*static_cast<bool*>(value)) {
    if (!controller->GetCarKitHost()) controller->StartCarKitListener();
  } else {
    const bool had = controller->GetCarKitHost() != nullptr;
    controller->ClearCarKitIndicator();
    if (had) controller->StopCarKitListener();
  }
  if (tq7Api::ITQ7CommonUiNavigation* navigation = controller->GetNavigation()) navigation->ClearCarModeGuidance();
  return true;
}

// ---- the navigation layout ---------------------------------------------

// The layout's scale factor: the controller's layout renderer lays out
// again with it (it reads the stored factor).
bool NavLayoutScaleFactor(void* value, THandlerContext* c, CTQ7CommonUiSettings* cells) {
  if (!value || !c || !cells) return false;
  if (!Setting(c)) return true;
  if (CNavInstructionsRenderer* controller = Controller()) controller->RequestRedraw();
  return true;
}

THandler HandlerOf(int32 id) {
  switch (id) {
    case 1: return &Mute;
    case 46: return &Volume;
    case 10:
    case 11:
    case 12:
    case 54: return &RouteOption;
    case 30: return &RedrawController;
    case 6: return &LaneInfo;
    case 47: return &BacklightOn;
    case 55: return &NaviBarTransparency;
    case 62: return &MaxFavoritesNo;
    case 35: return &SaveMapsOnExternalStorage;
    case 52: return &BuildingsTransparency;
    case 56: return &TrafficInterval;
    case 3: return &ShowScale;
    case 4: return &MapLanguage;
    case 13: return &AutoZoom;
    case 23: return &ShowTraffic;
    case 25: return &ShowBuildings;
    case 58: return &MapStyle;
    case 26: return &ShowWeather;
    case 33: return &CameraAutomaticFOV;
    case 34: return &UseMapColorScheme;
    case 38: return &CloudBackup;
    case 41: return &AllowedLocationAccess;
    case 48: return &UnitSystem;
    case 49: return &NightColors;
    case 50: return &Map3DView;
    case 51: return &Map3DAngle;
    case 60: return &MapCacheSize;
    case 63:
      return &SortFavouritesType;
    case 64:
      return &SortAlertsType;
    case 72: return &CameraHeight;
    case 73: return &CameraHorizontalFOVAngle;
    case 74: return &CameraVerticalFOVAngle;
    case 81: return &ColorScheme;
    case 82: return &Voice;
    case 89: return &CarModel;
    case 93: return &ShowPois;
    case 2: return &CarMode;
    case 14: return &SafetyInstalled;
    case 15: return &SafetyOn;
    case 16: return &SafetyVisualOn;
    case 17: return &SafetyAlongRoute;
    case 18: return &SpeedOn;
    case 19: return &SpeedAuto;
    case 22: return &ShowSafetyCameras;
    case 24: return &ShowFavorites;
    case 69: return &SafetyDistance;
    case 70: return &LowSpeed;
    case 71: return &HighSpeed;
    case 75: return &NavLayoutScaleFactor;
    case 77: return &SpeedToleranceInside;
    case 78: return &SpeedToleranceOutside;
    default: return nullptr;
  }
}

}  // namespace tq7CommonUiSettings
