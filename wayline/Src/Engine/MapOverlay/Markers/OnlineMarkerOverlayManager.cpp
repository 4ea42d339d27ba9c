#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"

#include <cstdio>

#include "Engine/Managers/Engine.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {

TSharedPath CachePath(const char* format, uint32 a, uint32 b) {
  char name[64];
  std::snprintf(name, sizeof(name), format, unsigned(a), unsigned(b));
  TSharedPath path(new tq7PWString());
  if (!path || !OverlaysOffboard::MakePath(*path, name)) return TSharedPath();
  return path;
}

OverlaysOffboard* Client() {
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  return engine ? engine->GetOverlaysOffboard() : nullptr;
}

}  // namespace

COnlineMarkerOverlayManager::COnlineMarkerOverlayManager(const OverlaysOffboard::OverlayInfo& info) : m_Info(info) {}

CMarkerOverlayManagerPtr COnlineMarkerOverlayManager::Create(const OverlaysOffboard::OverlayInfo& info) {
  COnlineMarkerOverlayManager* manager = new COnlineMarkerOverlayManager(info);
  if (!manager) return CMarkerOverlayManagerPtr();
  if (!manager->Init(static_cast<tq7Api::IMarkerOverlay*>(manager))) {
    delete manager;
    return CMarkerOverlayManagerPtr();
  }
  return manager->m_Self;
}

COnlineMarkerOverlayManager::~COnlineMarkerOverlayManager() {
  TQ7_ASSERT_TEXT(m_pAPIMarker == static_cast<tq7Api::IMarkerOverlay*>(this),
                  "m_pAPIMarker == static_cast<tq7Api::IMarkerOverlay*>(this)");
  // The base must not call back into the part of this object already gone.
  m_pAPIMarker = nullptr;
}

TSharedPath COnlineMarkerOverlayManager::GetInfoPath(uint32 overlayId) {
  return CachePath("overlay.%u.info", overlayId, 0);
}
TSharedPath COnlineMarkerOverlayManager::GetInfoPartPath(uint32 overlayId) {
  return CachePath("overlay.%u.info.part", overlayId, 0);
}
TSharedPath COnlineMarkerOverlayManager::GetTilePath(uint32 overlayId, uint32 tileId) {
  return CachePath("overlay.%u.%u.tile", overlayId, tileId);
}
TSharedPath COnlineMarkerOverlayManager::GetTilePartPath(uint32 overlayId, uint32 tileId) {
  return CachePath("overlay.%u.%u.tile.part", overlayId, tileId);
}
TSharedPath COnlineMarkerOverlayManager::GetRequestTilePartPath(uint32 overlayId, uint32 requestNumber) {
  return CachePath("overlay.%u.request.%u.tile.part", overlayId, requestNumber);
}

// ---------------------------------------------------------------------------
// Init data

bool COnlineMarkerOverlayManager::LoadOverlayInit() {
  TQ7_ASSERT_TEXT(!m_OverlayInit, "m_OverlayInit.get() == NULL");
  TSharedPath path = GetInfoPath(m_Info.GetId());
  std::shared_ptr<OverlayInitFileStorage> storage(path ? new OverlayInitFileStorage(path) : nullptr);
  m_OverlayInit = storage;
  if (storage && storage->Load()) {
    OnInitLoaded();
    return true;
  }
  m_OverlayInit.reset();
  return false;
}

bool COnlineMarkerOverlayManager::EnsureOverlayInit() {
  if (m_InitLoaded) return true;
  if (m_InitRequestPending) return false;
  if (LoadOverlayInit()) return true;
  RequestInit(0);
  return false;
}

void COnlineMarkerOverlayManager::RequestInit(uint32 minimumVersion) {
  if (m_InitRequestPending) return;
  if (m_InitLoaded && m_OverlayInit && m_OverlayInit->GetVersion() >= minimumVersion) return;
  OverlaysOffboard* client = Client();
  if (client && client->RequestOverlayInit(m_Self, m_Info.GetId(), GetInfoPartPath(m_Info.GetId()), this) > 0)
    m_InitRequestPending = true;
}

void COnlineMarkerOverlayManager::RunMissingData(CMarkerOverlayManagerPtr self) {
  TQ7_ASSERT_TEXT(self.get() != nullptr, "ownPtr.get() != NULL");
  if (self) self->RequestMissingData();
}

void COnlineMarkerOverlayManager::NotifyComplete(int error, const tq7Api::IString*) {
  if (error == 0) {
    m_InitLoaded = false;
    TSharedPath infoPath = GetInfoPath(m_Info.GetId());
    TSharedPath partPath = GetInfoPartPath(m_Info.GetId());
    OverlayInitFileStorage* storage = static_cast<OverlayInitFileStorage*>(m_OverlayInit.get());
    if (!storage) {
      std::shared_ptr<OverlayInitFileStorage> made(infoPath ? new OverlayInitFileStorage(infoPath) : nullptr);
      m_OverlayInit = made;
      storage = made.get();
    } else {
      storage->Reset();
    }
    if (storage && infoPath && partPath &&
        tq7PFiles::MoveFile(partPath->GetString(), infoPath->GetString(), true) && !m_Stopping && storage->Load()) {
      OnInitLoaded();
      tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(&COnlineMarkerOverlayManager::RunMissingData,
                                                          CMarkerOverlayManagerPtr(m_Self)));
    }
    if (!m_InitLoaded) m_OverlayInit.reset();
  }
  m_InitRequestPending = false;
}

void COnlineMarkerOverlayManager::UpdateOverlayInfo(const CMarkerOverlayInfo& info) {
  if (m_Info.GetOverlayInfo().initVersion >= info.GetOverlayInfo().initVersion) return;
  if (!m_InitLoaded && !m_InitRequestPending && !LoadOverlayInit()) RequestInit(0);
  RequestInit(info.GetOverlayInfo().initVersion);
  m_Info = info;
}

// ---------------------------------------------------------------------------
// Tiles

void COnlineMarkerOverlayManager::Reset() {
  if (!m_Quadtree) return;
  m_Quadtree->Clear();
  ReleaseAllTiles();
}

int COnlineMarkerOverlayManager::RequestTile(TReqTile* request, tq7PTime* expiration) {
  TQ7_ASSERT_TEXT(request, "tile");
  (void)expiration;
  if (!m_InitLoaded) {
    if (m_InitRequestPending) return -28;
    if (!LoadOverlayInit()) {
      RequestInit(0);
      return -28;
    }
    if (!m_InitLoaded) return -28;
  }
  // Tiles are not read from their cache files or fetched yet.
  return -28;
}

int COnlineMarkerOverlayManager::CancelRequest(TReqTile*) {
  TQ7_ASSERT_TEXT(false, "false");
  return -11;
}

// ---------------------------------------------------------------------------
// The public overlay

tq7Api::IMarkerOverlayListener* COnlineMarkerOverlayManager::SetListener(tq7Api::IMarkerOverlayListener* listener) {
  tq7Api::IMarkerOverlayListener* previous = m_Listener;
  m_Listener = listener;
  return previous;
}

int COnlineMarkerOverlayManager::GetMarkers(tq7Api::IList<tq7Api::IMarker*>&, int32_t, double, double, double, double,
                                            tq7Api::IProgressListener*) {
  TQ7_ASSERT_TEXT(false, "false");
  return -4;
}

int COnlineMarkerOverlayManager::CancelGetMarkers(tq7Api::IProgressListener*) {
  TQ7_ASSERT_TEXT(false, "false");
  return -4;
}
