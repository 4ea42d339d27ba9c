#include "Engine/ApiImpl/SmallServices.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/Utils/OverlaysOffboard.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "Platform/Timers.h"

namespace tq7Api {

CExternalFunctionsImpl::CExternalFunctionsImpl(CServicesManager* owner) : m_pServicesMgr(owner) {
  Assert(m_pServicesMgr != nullptr, u"m_pServicesMgr != NULL", u"Engine/ApiImpl/ExternalFunctionsImpl", 20);
  tq7Platform::SetExternalFunctions(this);
}

CExternalFunctionsImpl::~CExternalFunctionsImpl() {
  if (m_pOwner) StopHostTimer(m_pOwner);
  if (tq7Platform::GetExternalFunctions() == this) tq7Platform::SetExternalFunctions(nullptr);
}

int64 CExternalFunctionsImpl::GetCurrentTime(bool gpsOnly) {
  CEngine* engine = m_pServicesMgr ? m_pServicesMgr->GetEngine() : nullptr;
  uint64 gps = 0;
  if (engine && engine->GetSensorSys().GetLastFixTime(&gps)) {
    tq7ApiImpl::CDebug* debug = m_pServicesMgr->PeekDebug();
    if (!debug || !debug->GetIgnoreGpsTime()) return int64(gps);
  }
  if (gpsOnly) return 0;
  tq7PTime now;
  now.SetNowLocal();
  return now.GetValue();
}

bool CExternalFunctionsImpl::GetRendererFlag() {
  CEngine* engine = m_pServicesMgr ? m_pServicesMgr->GetEngine() : nullptr;
  return engine && engine->GetRenderer() && engine->IsRenderingActive();
}

void CExternalFunctionsImpl::GetLanguage(TLanguageCode& out) {
  CEngine* engine = m_pServicesMgr ? m_pServicesMgr->GetEngine() : nullptr;
  if (engine && engine->GetSceneMgr()) {
    TLanguageCode scene;
    engine->GetSceneMgr()->GetLanguage(scene, false);
    char text[32] = {};
    scene.ToString(text);
    if (text[0]) {
      out = scene;
      return;
    }
  }
  out = TLanguageCode("eng");
  out.Normalize(TLanguageCode::enDefaults);
}

void CExternalFunctionsImpl::EnterCallback() {
  if (CEngine* engine = m_pServicesMgr ? m_pServicesMgr->GetEngine() : nullptr) engine->SetCallbackInProgress(true);
}

void CExternalFunctionsImpl::LeaveCallback() {
  if (CEngine* engine = m_pServicesMgr ? m_pServicesMgr->GetEngine() : nullptr) engine->SetCallbackInProgress(false);
}

int32 CExternalFunctionsImpl::StartHostTimer(uint32 intervalMs, tq7PMultiTimer* owner) {
  if (!CanStartTimer()) return 0;
  ITimerService* timer = m_pServicesMgr->GetTimerService();
  // The owner is kept only when the host accepted the start: a refused
  // start must not block every later one.
  if (timer->StartTimer(int(intervalMs)) != 0) return 0;
  m_pOwner = owner;
  return 1;
}

void CExternalFunctionsImpl::StopHostTimer(tq7PMultiTimer* owner) {
  if (!owner || owner != m_pOwner) return;
  m_pOwner = nullptr;
  if (ITimerService* timer = m_pServicesMgr ? m_pServicesMgr->GetTimerService() : nullptr) timer->StopTimer();
}

bool CExternalFunctionsImpl::CanStartTimer() const {
  return !m_pOwner && m_pServicesMgr && m_pServicesMgr->GetTimerService();
}

void CExternalThreadSupport::EnterEngine() {
  if (m_pEntry) LeaveEngine();
  m_pEntry = new tq7PForeignThreadScope();
}

void CExternalThreadSupport::LeaveEngine() {
  delete m_pEntry;
  m_pEntry = nullptr;
}

}  // namespace tq7Api

namespace tq7ApiImpl {

namespace {
void WriteRecord(int level, const char* text) {
  tq7PLogRecord::Begin(level, nullptr, nullptr, 0, "U").Write("%s", text);
}
}  // namespace

void CDebug::Log(int level, const char* format, ...) {
  if (!format) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  WriteRecord(level, text);
}

// Formatted by the engine's wide formatter, written as UTF-8.
void CDebug::LogW(int level, const char16_t* format, ...) {
  if (!format) return;
  tq7PWString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  tq7PAString narrow(text);
  WriteRecord(level, narrow.GetString() ? narrow.GetString() : "");
}

long long CDebug::GetMemoryInUse() {
  tq7PMemMgr* mm = tq7Platform::Get() ? tq7Platform::Get()->GetMemMgr() : nullptr;
  return mm ? (long long)mm->GetBytesInUse() : 0;
}
long long CDebug::GetFreeMemory() { return (long long)tq7PSystem::GetFreeMemory(); }
long long CDebug::ResetMemoryPeak() {
  tq7PMemMgr* mm = tq7Platform::Get() ? tq7Platform::Get()->GetMemMgr() : nullptr;
  return mm ? (long long)mm->ResetPeak() : 0;
}
long long CDebug::GetMemoryPeak() {
  tq7PMemMgr* mm = tq7Platform::Get() ? tq7Platform::Get()->GetMemMgr() : nullptr;
  return mm ? (long long)mm->GetPeak() : 0;
}

}  // namespace tq7ApiImpl

namespace {
const char kDefaultProxyHost[] = "proxy.wayline.invalid";
}

const char* COffboardProxyFeature::GetDefaultProxyHost() { return kDefaultProxyHost; }

void COffboardProxyFeature::SetProxy(const tq7Api::IString* address, bool flag) {
  if (address && address->GetLength() > 0) {
    tq7PAString text(address->GetBuffer());
    if (strchr(text.GetString(), ':')) {
      m_address.Assign(text.GetString());
    } else {
      tq7PAString joined;
      joined.Format("%s:%s", text.GetString(), "443");
      m_address.Assign(joined.GetString());
    }
    m_bFlag = flag;
    return;
  }
  tq7PAString joined;
  joined.Format("%s:%s", kDefaultProxyHost, "443");
  m_address.Assign(joined.GetString());
  m_bFlag = false;
}

void COffboardProxyFeature::SetContentServer(const tq7Api::IString* address) {
  if (address && address->GetLength() > 0) {
    m_contentServer.Assign(*address);
    m_contentServerText = tq7PAString(address->GetBuffer(), uint32(address->GetLength()));
  } else {
    m_contentServer = tq7ApiImpl::TStringImpl();
    m_contentServerText.Empty();
  }
}

namespace tq7ApiImpl {

CTrackService::~CTrackService() {
  if (m_pService) m_pService->RemoveListener(this);
}

int CTrackService::StartTracking(tq7Api::ITrackingListener* listener, tq7Api::IPositionService* service) {
  if (!listener || !service) return -15;
  // Tracking anew leaves the earlier registration: a second one would
  // outlive the stop and the release, and be called after the object went.
  if (m_pService) m_pService->RemoveListener(this);
  m_pListener = listener;
  m_pService = service;
  return service->AddListener(this, kIntervalMs);
}

int CTrackService::StopTracking() {
  if (!m_pService) return -11;
  m_pService->RemoveListener(this);
  return 0;
}

void CTrackService::PositionInfoUpdated(const tq7Api::IPosition& position, int status) {
  if (status != 0) return;
  if (m_pListener) m_pListener->PositionUpdated(position);
}

}  // namespace tq7ApiImpl

namespace {
OverlaysOffboard* OverlayClient(tq7Api::CServicesManager* manager) {
  CEngine* engine = manager ? manager->GetEngine() : nullptr;
  return engine ? engine->GetOverlaysOffboard() : nullptr;
}
}  // namespace

int COnlineMarkerOverlays::RequestOverlaysList(tq7Api::IOverlaysListListener* listener) {
  OverlaysOffboard* client = OverlayClient(m_pServicesMgr);
  return client ? client->RequestOverlaysList(listener) : -1;
}

int COnlineMarkerOverlays::GetOverlayCount() {
  OverlaysOffboard* client = OverlayClient(m_pServicesMgr);
  OverlaysOffboard::TSharedOverlaysList list = client ? client->GetOverlaysList() : nullptr;
  return list ? int(list->size()) : 0;
}

tq7Api::IMarkerOverlayInfo* COnlineMarkerOverlays::GetOverlayInfo(int index) {
  OverlaysOffboard* client = OverlayClient(m_pServicesMgr);
  OverlaysOffboard::TSharedOverlaysList list = client ? client->GetOverlaysList() : nullptr;
  if (!list || index < 0 || size_t(index) >= list->size()) return nullptr;
  // Valid while the client keeps this list.
  return &(*list)[size_t(index)];
}
