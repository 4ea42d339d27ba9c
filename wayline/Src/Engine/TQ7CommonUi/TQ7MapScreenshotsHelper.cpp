#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"

#include <ServicesManager.h>
#include <SettingsService.h>

#include <cstdio>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Icon/IconHandles.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/Startup/StaticData.h"

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"

using tq7ApiImpl::TStringImpl;

const wchar CTQ7MapScreenshotsHelper::kRequestFile[] = u"Data\\Recent\\ScreeshotReq.dat";

namespace {

TStringImpl Key(const char* key) { return TStringImpl(key); }

TStringImpl Section(int32 index) {
  char name[24];
  std::snprintf(name, sizeof name, "REQ_%d", int(index));
  return TStringImpl(name);
}

}  // namespace

CTQ7MapScreenshotsHelper::CTQ7MapScreenshotsHelper() {
  m_timer.SetCallback(tq7std::procedure<void>(this, &CTQ7MapScreenshotsHelper::OnTimer));
}

void CTQ7MapScreenshotsHelper::OnTimer() { ProcessNextRequest(); }

void CTQ7MapScreenshotsHelper::TakeMapService(tq7Api::IMapService* ms) {
  CMapService* service = dynamic_cast<CMapService*>(ms);
  SetMapService(ms, service ? static_cast<void*>(service->GetRenderingArea()) : nullptr);
  if (!ms) {
    if (m_timer.IsActive()) m_timer.Stop();
    return;
  }
  // The requests of the last run, once.
  if (m_fileRead) return;
  m_fileRead = true;
  LoadRequests();
}

void CTQ7MapScreenshotsHelper::ProcessRequests() {
  m_running = true;
  if (!m_requests.empty() && !m_timer.IsActive()) m_timer.Start(kSoonMs, 0, 1);
}

void CTQ7MapScreenshotsHelper::Finish() {
  m_running = false;
  if (m_timer.IsActive()) m_timer.Stop();
  SaveRequests();
}

int32 CTQ7MapScreenshotsHelper::ProcessNextRequest() {
  if (m_requests.empty()) return 1;
  if (!IsReady()) return -15;
  ScreenshotReq req = m_requests.front();
  const tq7ApiImpl::TCoordinates centre(req.latitude, req.longitude, 0);
  int32 tiles = kTilesComplete;
  const int32 r = SaveMapAsImage(m_mapService, centre, req.path.c_str(), req.width, req.height, req.showPosition,
                                 &tiles);
  const bool retry = r == 0 && tiles != kTilesComplete && ++m_requests.front().state < kMaxAttempts;
  TQ7_LOG(TQ7_LOG_INFO, "~~~ [CUI] Screenshot request \"%s\": %d, tiles %d%s", req.path.c_str(), int(r), int(tiles),
          retry ? ", again later" : "");
  if (!retry) {
    m_requests.erase(m_requests.begin());
    SaveRequests();
    // (Told last: the listener may queue the next request.) Tiles that
    // never came complete wrote no picture: not a success.
    const int32 told = r == 0 && tiles != kTilesComplete ? -15 : r;
    if (req.listener) req.listener->OnThumbnailSaved(told, req.path.c_str());
  }
  if (!m_requests.empty() && m_running) {
    if (m_timer.IsActive()) m_timer.Stop();
    m_timer.Start(retry ? kAfterLoadMs : kSoonMs, 0, 1);
  }
  return r;
}

CTQ7MapScreenshotsHelper::~CTQ7MapScreenshotsHelper() {
  m_timer.Stop();
  m_timer.ClearCallback();
  if (m_file) {
    m_file->Close();
    if (m_fileOwner)
      m_fileOwner->Release(m_file);
    else
      delete m_file;
  }
}

void CTQ7MapScreenshotsHelper::SetMapService(tq7Api::IMapService* ms, void* surface) {
  m_mapService = ms;
  m_surface = surface;
}

int32 CTQ7MapScreenshotsHelper::OpenRequestFile() {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  if (!manager) return -21;
  if (m_file) return 0;
  tq7PWString path;
  tq7PSystem::GetAppResBasePath(path, tq7PSystem::ertRootB, true);
  tq7PFiles::AppendPath(path, kRequestFile);
  m_filePath = path;
  // A fresh install has no "Recent" folder yet.
  tq7PWString folder(path);
  tq7PFiles::GetParentFolder(folder);
  if (!folder.IsEmpty() && !tq7PFiles::IsFolder(folder.GetString())) tq7PFiles::CreateFolder(folder.GetString());
  TStringImpl name(path.GetString());
  const int32 r = manager->Produce(m_file, &name);
  if (r != 0 || !m_file) {
    m_file = nullptr;
    return r != 0 ? r : -21;
  }
  m_fileOwner = manager;
  return 0;
}

int32 CTQ7MapScreenshotsHelper::AddRequest(double latitude, double longitude, const char* path, int32 width,
                                           int32 height, bool showPosition,
                                           tq7Api::ITQ7SaveThumbnailListener* listener) {
  if (!IsReady()) return -15;
  ScreenshotReq req;
  req.latitude = latitude;
  req.longitude = longitude;
  req.path = path ? path : "";
  req.width = width;
  req.height = height;
  req.showPosition = showPosition;
  req.listener = listener;
  m_requests.push_back(req);
  SaveRequests();
  if (m_running) {
    if (m_timer.IsActive()) m_timer.Stop();
    m_timer.Start(kSoonMs, 0, 1);
  }
  return 0;
}

int32 CTQ7MapScreenshotsHelper::SaveRequests() {
  if (OpenRequestFile() != 0 || !m_file) return -21;
  // Cleared: the file is written anew from the queue (sections of requests
  // gone since must not stay behind).
  m_file->Close();
  if (!m_filePath.IsEmpty()) tq7PFiles::DeleteFile(m_filePath.GetString());
  int32 stored = 0;
  for (const ScreenshotReq& r : m_requests) stored += r.listener ? 0 : 1;
  m_file->SetDefaultSection();
  m_file->SetIntValue(Key("REQ_COUNT"), stored);
  int32 n = 0;
  for (const ScreenshotReq& r : m_requests) {
    if (r.listener) continue;
    m_file->SetSection(Section(n++));
    m_file->SetDoubleValue(Key("LATITUDE"), r.latitude);
    m_file->SetDoubleValue(Key("LONGITUDE"), r.longitude);
    m_file->SetStringValue(Key("FILE_PATH"), TStringImpl(r.path.c_str()));
    m_file->SetBoolValue(Key("SHOW_GPS"), r.showPosition);
    m_file->SetIntValue(Key("WIDTH"), r.width);
    m_file->SetIntValue(Key("HEIGHT"), r.height);
    m_file->SetDefaultSection();
  }
  // Written now: a restart right after still finds the requests.
  m_file->Close();
  return 0;
}

int32 CTQ7MapScreenshotsHelper::LoadRequests() {
  if (OpenRequestFile() != 0 || !m_file) return -21;
  m_file->SetDefaultSection();
  int32 count = m_file->GetIntValue(Key("REQ_COUNT"), 0);
  if (count > kMaxStoredRequests) count = kMaxStoredRequests;
  for (int32 i = 0; i < count; ++i) {
    const TStringImpl section = Section(i);
    m_file->SetSection(section);
    ScreenshotReq req;
    req.width = m_file->GetIntValue(Key("WIDTH"), 0);
    req.height = m_file->GetIntValue(Key("HEIGHT"), 0);
    TStringImpl none, path;
    m_file->GetStringValue(Key("FILE_PATH"), none, path);
    // A section that is missing ends the list; one asking for no picture or
    // a huge one is skipped.
    if (req.width == 0 && req.height == 0 && path.GetLength() == 0) break;
    if (req.width <= 0 || req.height <= 0 || req.width > kMaxSide || req.height > kMaxSide ||
        path.GetLength() == 0) {
      TQ7_LOG(TQ7_LOG_WARNING, "~~~ [CUI] Screenshot request %d skipped (%d x %d)", int(i), int(req.width),
              int(req.height));
      continue;
    }
    req.latitude = m_file->GetDoubleValue(Key("LATITUDE"), 0.0);
    req.longitude = m_file->GetDoubleValue(Key("LONGITUDE"), 0.0);
    req.showPosition = m_file->GetBoolValue(Key("SHOW_GPS"), false);
    req.path = tq7PAString(tq7PWString(path.GetBuffer())).GetString();
    m_requests.push_back(req);
  }
  m_file->SetDefaultSection();
  if (m_timer.IsActive()) m_timer.Stop();
  m_timer.Start(kAfterLoadMs, 0, 1);
  return 0;
}

int32 CTQ7MapScreenshotsHelper::SaveMapAsImage(tq7Api::IMapService* ms, const tq7Api::ICoordinates& centre,
                                               const char* path, int32 width, int32 height, bool showPosition,
                                               int32* tilesStatus) {
  CMapService* service = dynamic_cast<CMapService*>(ms);
  if (!service || !service->HasRenderingContext() || !CNavInstructionsRenderer::HasInstance() || !path) return -21;
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (!scene) return -21;
  // The position marker's four icons (moving and standing, with and
  // without a fix).
  for (uint32 icon = 6019; icon <= 6022; ++icon) {
    tq7POffscreen image;
    if (!scene->GetIconImage(icon, kMarkerExtent, kMarkerExtent, image)) {
      TQ7_LOG(TQ7_LOG_ERROR, "~~~Could not save screenshot. Invalid gps icons");
      return -21;
    }
  }
  // The view and the cursor as they are, for afterwards.
  const tq7std::vector<uint8>& saved = service->GetViewState64();
  const std::vector<uint8> view(saved.begin(), saved.end());
  CMapServicePreferences& preferences = service->Preferences();
  const bool cursorShown = preferences.IsPositionCursorVisible();
  if (!showPosition) preferences.SetPositionCursorVisible(false);
  // The position marker (the vehicle arrow) as it is: hidden without
  // showPosition, else drawn with the four position icons (none of the
  // textures the application may have set) at 54 x 54.
  CNavigationArrow* marker = scene->GetNavigationSys().GetArrow();
  const bool markerShown = marker->IsArrowEnabled(), circleShown = marker->IsCircleEnabled();
  int32 customSize[2] = {0, 0};
  const bool hadCustomSize = marker->GetCustomSize(&customSize[0], &customSize[1]);
  tq7Api::IIcon* textures[8] = {};
  for (int32 i = 0; i < 8; ++i)
    if (const tq7Api::IIcon* t = marker->GetGpsTexture(i)) textures[i] = t->Clone();
  if (!showPosition) {
    marker->SetEnabled(false, false);
  } else {
    // Slot (fix | moving << 1) ^ 2, the same four flat and tilted: 6019
    // moving with a fix, 6020 moving without, 6021 and 6022 standing.
    const tq7Api::IconImpl moving(6019), movingNoFix(6020), standing(6021), standingNoFix(6022);
    const tq7Api::IIcon* const position[8] = {&movingNoFix, &moving, &standingNoFix, &standing,
                                              &movingNoFix, &moving, &standingNoFix, &standing};
    marker->SetGpsTexture(position);
    marker->SetCustomSize(kMarkerExtent, kMarkerExtent);
  }
  // The picture's area in the middle of the screen.
  const int32* area = service->GetRenderingArea() ? service->GetRenderingArea()->GetDrawingArea() : nullptr;
  const int32 screenW = area ? area[2] : width, screenH = area ? area[3] : height;
  const int32 rect[4] = {(screenW - width) / 2, (screenH - height) / 2, width, height};
  service->SetCenter(centre, kScreenshotZoom, vec2i(rect[0] + width / 2, rect[1] + height / 2), 0, nullptr);
  // Engine frames of the new view (its layers chosen, its visible tiles
  // read) until the tiles are all there, a few at most.
  // The first frame of the new view may open the place's map and has then
  // read none of its tiles, whatever the status says; so has a frame in
  // which the view took another map.
  for (int32 i = 0; i < kPreparingFrames; ++i) {
    const CQTMapMgr* mapBefore = scene->GetCurrentMap();
    scene->UpdateMapLayersShown();
    service->RenderOneFrame();
    // The marker's size on the map follows the new view.
    marker->UpdateQuad();
    if (i >= 1 && scene->GetCurrentMap() == mapBefore && service->GetTilesInViewStatus(false) == kTilesComplete &&
        (scene->ShowsMapLayers() || !scene->CanShowMapLayers()))
      break;
  }
  const std::string temp = std::string(path) + "_temp";
  int32 status = kTilesComplete;
  const int32 result = service->SaveScreenshot(tq7PWString(temp.c_str()).GetString(), rect, &status);
  if (tilesStatus) *tilesStatus = status;
  if (tilesStatus && status != kTilesComplete) {
    TQ7_LOG(TQ7_LOG_INFO,
            "~~~ [CUI] SaveMapAsImage - tilesInViewStatus != ETivComplete --> do not save screenshot");
  } else {
    TQ7_LOG(TQ7_LOG_INFO, "~~~ [CUI] SaveMapAsImage - tilesInViewStatus == ETivComplete --> save the screenshot");
    if (result == 0) std::rename(temp.c_str(), path);
  }
  if (!showPosition) preferences.SetPositionCursorVisible(cursorShown);
  marker->SetEnabled(markerShown, circleShown);
  const tq7Api::IIcon* const kept[8] = {textures[0], textures[1], textures[2], textures[3],
                                        textures[4], textures[5], textures[6], textures[7]};
  marker->SetGpsTexture(kept);
  for (tq7Api::IIcon* t : textures) delete t;
  if (hadCustomSize)
    marker->SetCustomSize(customSize[0], customSize[1]);
  else
    marker->ClearCustomSize();
  service->SetViewState(view.data(), uint32(view.size()));
  marker->UpdateQuad();
  scene->UpdateMapLayersShown();
  return result;
}
