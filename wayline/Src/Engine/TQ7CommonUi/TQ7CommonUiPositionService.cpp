/*
 * Stands between the engine and the actual source of fixes: the engine service is produced with
 * this object as its source, and the source calls are passed to the active one, either a log
 * replay or the host's. SwitchSource chooses between them, with the replay taking precedence, and
 * Teardown undoes that choice. Separately it keeps a last known position, which is restored once
 * from the host's stored text or location, refreshed by valid fixes and written back as text. That
 * position outlives a change of source.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"

#include <ApiServices.h>

#include "Engine/Managers/SceneMgr.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Time.h"

namespace tq7CommonUi {

namespace {

// Goes through calendar fields with a zero sub-second part and divides microseconds by 1000000, so
// fix times are compared and stored in whole seconds.
int64 SecondsOf(const tq7Api::ITime& t) {
  tq7PTime v;
  v.FromFields(uint32(t.GetYear()), uint32(t.GetMonth()), t.GetDay(), uint32(t.GetHour()), uint32(t.GetMinute()),
               uint32(t.GetSecond()), 0);
  return v.GetValue() / 1000000;
}

tq7PTime FromSeconds(int64 seconds) { return tq7PTime(seconds * 1000000); }

tq7PTime Now() {
  tq7PTime t;
  t.SetNowUTC();
  return t;
}

tq7Api::ITQ7CommonUIListener* ControllerHost() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetUiListener() : nullptr;
}

CSceneMgr* Scene() { return CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr; }

}  // namespace

// One flag for the whole process, shared by all instances: once a position has been restored,
// later loads do nothing until a service is destroyed.
bool& CTQ7CommonUiPositionService::Loaded() {
  static bool loaded = false;
  return loaded;
}

CTQ7CommonUiPositionService::CTQ7CommonUiPositionService(tq7Api::IServicesManager* manager, const char* dataRoot,
                                                         tq7Api::IPositionListener* listener)
    : m_pListener(listener), m_pManager(manager), m_dataRoot(dataRoot ? dataRoot : "") {
  // Marked invalid until a fix or a restore fills it, so that saving before then writes an empty
  // text and not made-up coordinates.
  m_lastKnown.SetValid(false);
  m_lastKnown.SetSourceTime(tq7PTime(0));
  m_lastKnown.SetTime(Now());
  m_hostPosition.SetSourceTime(tq7PTime(0));
  SwitchSource();
}

CTQ7CommonUiPositionService::~CTQ7CommonUiPositionService() {
  Teardown();
  // The next service of this process (an engine started again) restores
  // the position its host kept.
  Loaded() = false;
}

bool CTQ7CommonUiPositionService::InitPositionService(tq7Api::IPositionSource* externalSource, int32 engineFlag) {
  m_pCandidate = externalSource;
  m_engineFlag = engineFlag;
  const bool ok = SwitchSource();
  // Set only after the switch, because the Teardown inside SwitchSource clears m_pExternal.
  m_pExternal = externalSource;
  return ok;
}

bool CTQ7CommonUiPositionService::SwitchSource() {
  // The tear-down clears the sources and the flag; the ones just handed in
  // stay (else a second start from the host would lose its source).
  if (m_pEngineService) {
    // A candidate that is the old replay must not be carried over, since Teardown deletes that
    // object.
    tq7Api::IPositionSource* candidate = m_pCandidate == m_pReplay ? nullptr : m_pCandidate;
    const int32 flag = m_engineFlag;
    Teardown();
    m_pCandidate = candidate;
    m_engineFlag = flag;
  }
  m_logActive = false;
  // Without a manager no engine service can be produced; this counts as success, with no source
  // active.
  if (!m_pManager) return true;
  CommonUiGPSLogSource* replay = new CommonUiGPSLogSource(m_dataRoot.GetString());
  // A replay without a reader has nothing to play, so it is dropped and the host's source stays
  // the candidate.
  if (replay && !replay->HasReader()) {
    delete replay;
    replay = nullptr;
  }
  if (replay) {
    // The engine clock follows the replayed fixes' time while there is a fix.
    if (auto* debug = static_cast<tq7Api::IDebug*>(m_pManager->GetFeature(kDebugFeature))) debug->SetIgnoreGpsTime(false);
    replay->SetLastKnownOwner(this);
    m_pReplay = replay;
    // The replay takes the place of the host's source, even one that was just handed in.
    m_pCandidate = replay;
    replay->ResumeReplay();
    m_logActive = true;
  }
  // With neither a replay nor a host source this is null, no engine service is produced and the
  // answer is false.
  m_pActive = m_pCandidate;
  if (m_pActive && m_pManager->Produce(m_pEngineService, this) != 0) m_pEngineService = nullptr;
  if (!m_pEngineService) return false;
  if (m_pListener) m_pEngineService->AddListener(m_pListener, kListenerIntervalMs);
  m_pEngineService->SetEngineValue(m_engineFlag);
  return true;
}

// The old listener is removed before the new one is added, so the engine service does not hold
// both. Without an engine service the pointer is just kept, and SwitchSource registers it later.
void CTQ7CommonUiPositionService::SetPositionListener(tq7Api::IPositionListener* listener) {
  if (listener == m_pListener) return;
  if (m_pEngineService && m_pListener) m_pEngineService->RemoveListener(m_pListener);
  m_pListener = listener;
  if (m_pEngineService && m_pListener) m_pEngineService->AddListener(m_pListener, kListenerIntervalMs);
}

// Returns to the state without a source. The listener pointer, the last known position and the
// host's location are kept, so a following SwitchSource can register the same listener again.
void CTQ7CommonUiPositionService::Teardown() {
  if (!m_pManager) return;
  // The engine stops reading this source first, then the replay ends.
  if (m_pEngineService) {
    if (m_pListener) m_pEngineService->RemoveListener(m_pListener);
    m_pManager->Release(m_pEngineService);
  }
  if (m_pReplay) {
    m_pReplay->StopReplay();
    delete m_pReplay;
  }
  m_pReplay = nullptr;
  m_pCandidate = nullptr;
  m_pExternal = nullptr;
  m_pActive = nullptr;
  m_engineFlag = 0;
  m_pEngineService = nullptr;
}

// Only stores the host's location, with its time in seconds and one accuracy for both axes. It
// reaches the last known position through LoadLastKnownPosition, so it has no effect there once a
// position has been restored.
void CTQ7CommonUiPositionService::SetLastKnownLocation(double latitude, double longitude, double altitude,
                                                       double accuracy, int64 time, int32 state) {
  m_hostPosition.Coordinates().GetCoordinates().Set(latitude, longitude, altitude);
  m_hostPosition.Coordinates().SetHorizontalAccuracy(accuracy);
  m_hostPosition.Coordinates().SetVerticalAccuracy(accuracy);
  m_hostPosition.SetSourceTime(FromSeconds(time));
  m_hostPosition.SetPositionState(state);
  m_hostPositionSet = true;
}

bool CTQ7CommonUiPositionService::SaveLastKnownPosition(tq7Api::ITQ7CommonUIListener* host) {
  if (!host) return false;
  tq7PAString text;
  // Without a valid position the text stays empty and is still handed over; on loading, an empty
  // text means that nothing was stored.
  if (m_lastKnown.IsValid()) {
    TLastKnownText v;
    const tq7Api::ICoordinates& c = m_lastKnown.GetQualifiedCoordinates().GetCoordinates();
    v.latitude = c.GetLatitude();
    v.longitude = c.GetLongitude();
    v.hasCourse = m_lastKnown.HasCourse() ? 1 : 0;
    // The scene's heading is the newer one when the scene knows it.
    const CSceneMgr* scene = Scene();
    v.course = v.hasCourse && scene && scene->IsHeadingKnown() ? scene->GetHeading() : m_lastKnown.GetCourse();
    v.hasSpeed = m_lastKnown.HasSpeed() ? 1 : 0;
    v.speed = m_lastKnown.GetSpeed();
    v.fixState = m_lastKnown.GetPositionState();
    // The time of the fix itself and not of the saving, because loading compares it with the time
    // of the host's location.
    v.fixTime = SecondsOf(m_lastKnown.GetSourceTime());
    FormatLastKnownText(v, text);
  }
  const tq7ApiImpl::TStringImpl wide(text.GetString());
  host->SetLastKnownPosition(wide);
  return true;
}

void CTQ7CommonUiPositionService::SaveLastKnownPosition(::CTQ7CommonUiSettings& settings) {
  (void)settings;
  SaveLastKnownPosition(ControllerHost());
}

bool CTQ7CommonUiPositionService::LoadLastKnownPosition(::CTQ7CommonUiSettings& settings) {
  (void)settings;
  tq7Api::ITQ7CommonUIListener* host = ControllerHost();
  LoadLastKnownPosition(host);
  // Tells whether there was a host to ask, not whether a position was restored.
  return host != nullptr;
}

const tq7Api::IPosition* CTQ7CommonUiPositionService::GetLastKnownPosition(tq7Api::ITQ7CommonUIListener* host) {
  if (!host) return nullptr;
  LoadLastKnownPosition(host);
  // The result may still be marked invalid when nothing could be restored, so callers have to
  // check IsValid.
  return &m_lastKnown;
}

void CTQ7CommonUiPositionService::LoadLastKnownPosition(tq7Api::ITQ7CommonUIListener* host) {
  if (Loaded()) return;
  // Without a host listener the stored text is empty: the host's location
  // (when it gave one) is still taken.
  tq7ApiImpl::TStringImpl stored;
  if (host) host->GetLastKnownPosition(stored);
  const tq7PAString text(stored.GetBuffer() ? stored.GetBuffer() : u"");
  TLastKnownText v;
  bool fromHost;
  if (text.GetLength()) {
    if (!ParseLastKnownText(text.GetString(), v)) return;  // tried again next time
    // The host's location wins only when it is strictly newer: with a stored time of 1000, a host
    // time of 1001 wins, while 1000 leaves the stored one in use.
    fromHost = m_hostPositionSet && SecondsOf(m_hostPosition.GetSourceTime()) > v.fixTime;
  } else {
    if (!m_hostPositionSet) return;
    TQ7_LOG(TQ7_LOG_INFO, "~~~CTQ7CommonUiPositionService Found last known position from UI");
    fromHost = true;
  }
  m_lastKnown.SetTime(Now());
  // Course and speed come from the parsed text even when the host's location wins, since
  // SetLastKnownLocation takes neither.
  m_lastKnown.SetHasCourse(v.hasCourse != 0);
  m_lastKnown.SetCourse(v.course);
  m_lastKnown.SetHasSpeed(v.hasSpeed != 0);
  m_lastKnown.SetSpeed(v.speed);
  m_lastKnown.SetValid(true);
  if (fromHost) {
    const tq7Api::IQualifiedCoordinates& h = m_hostPosition.GetQualifiedCoordinates();
    m_lastKnown.Coordinates().GetCoordinates().Assign(h.GetCoordinates());
    m_lastKnown.Coordinates().SetHorizontalAccuracy(h.GetHorizontalAccuracy());
    m_lastKnown.Coordinates().SetVerticalAccuracy(h.GetHorizontalAccuracy());
    m_lastKnown.SetSourceTime(FromSeconds(SecondsOf(m_hostPosition.GetSourceTime())));
    m_lastKnown.SetPositionState(m_hostPosition.GetPositionState());
  } else {
    // The stored text carries no altitude or accuracy, so these start at 0 until the next valid
    // fix.
    m_lastKnown.Coordinates().GetCoordinates().Set(v.latitude, v.longitude, 0.0);
    m_lastKnown.Coordinates().SetHorizontalAccuracy(0.0);
    m_lastKnown.Coordinates().SetVerticalAccuracy(0.0);
    m_lastKnown.SetSourceTime(FromSeconds(v.fixTime));
    m_lastKnown.SetPositionState(v.fixState);
  }
  if (CSceneMgr* scene = Scene()) {
    if (m_lastKnown.HasCourse()) scene->SetHeading(m_lastKnown.GetCourse());
    // The factor turns metres per second into km/h: 10 becomes 36.
    if (m_lastKnown.HasSpeed()) scene->SetSpeedKmh(float(m_lastKnown.GetSpeed() * 3.6));
  }
  // Set only after a position was really taken; the early returns above leave it false, so a host
  // that supplies its position later is still heard.
  Loaded() = true;
}

void CTQ7CommonUiPositionService::UpdateLastKnownPosition(const tq7Api::IPosition& p) {
  // An invalid fix changes nothing, which keeps the last good position through a loss of signal.
  if (!p.IsValid()) return;
  m_lastKnown.SetTime(Now());
  m_lastKnown.SetSourceTime(FromSeconds(SecondsOf(p.GetSourceTime())));
  const tq7Api::IQualifiedCoordinates& q = p.GetQualifiedCoordinates();
  m_lastKnown.Coordinates().GetCoordinates().Assign(q.GetCoordinates());
  m_lastKnown.Coordinates().SetHorizontalAccuracy(q.GetHorizontalAccuracy());
  m_lastKnown.Coordinates().SetVerticalAccuracy(q.GetHorizontalAccuracy());
  m_lastKnown.SetHasCourse(p.HasCourse());
  m_lastKnown.SetCourse(p.GetCourse());
  m_lastKnown.SetHasSpeed(p.HasSpeed());
  m_lastKnown.SetSpeed(p.GetSpeed());
  m_lastKnown.SetPositionState(p.GetPositionState());
  m_lastKnown.SetValid(true);
}

int32 CTQ7CommonUiPositionService::GetUpdateInterval() {
  // Has to come first: with no source and no replay both pointers are null and would compare equal
  // below.
  if (!m_pActive) return -1;
  // The replay's interval; the host's source reports as often as the device.
  return m_pActive == m_pReplay ? m_pReplay->GetUpdateInterval() : CommonUiGPSLogSource::kUpdateIntervalMs;
}

tq7Api::IPositionSource::TStatus CTQ7CommonUiPositionService::GetStatus() {
  return m_pActive ? m_pActive->GetStatus() : tq7Api::IPositionSource::EOutOfService;
}

// Prefers the engine's current fix and falls back to the last known position as it stands, without
// trying to restore one. When it answers false, out is left untouched.
bool CTQ7CommonUiPositionService::GetCurrentPosition(int32 mode, TNavCoordinates& out) {
  (void)mode;
  // (The position the engine last took from the active source: asking the
  // source itself would take the replay's next fix.)
  const tq7Api::IPosition* l = m_pEngineService ? &m_pEngineService->GetPosition() : nullptr;
  if (l && l->IsValid()) {
    out.latitude = l->GetQualifiedCoordinates().GetCoordinates().GetLatitude();
    out.longitude = l->GetQualifiedCoordinates().GetCoordinates().GetLongitude();
    return true;
  }
  if (!m_lastKnown.IsValid()) return false;
  const tq7Api::ICoordinates& c = m_lastKnown.GetQualifiedCoordinates().GetCoordinates();
  out.latitude = c.GetLatitude();
  out.longitude = c.GetLongitude();
  return true;
}

// Asks the active source directly, which during a replay takes its next fix; GetCurrentPosition
// reads without that effect.
const tq7Api::IPosition* CTQ7CommonUiPositionService::GetPosition() {
  return m_pActive ? m_pActive->GetPosition() : GetLastKnownPosition();
}

const tq7Api::IPosition* CTQ7CommonUiPositionService::GetLastKnownPosition() {
  // Never the active source's: the last valid fix the controller's listener
  // reported (or the one restored from the host), kept while the source
  // has no fix and after it stops.
  if (!CNavInstructionsRenderer::HasInstance() || !CNavInstructionsRenderer::GetInstance()->GetSettings())
    return nullptr;
  // Tries the restore on each call until one succeeds; after that the call returns at once.
  LoadLastKnownPosition(ControllerHost());
  return &m_lastKnown;
}

bool CTQ7CommonUiPositionService::StartUpdates() { return m_pActive ? m_pActive->StartUpdates() : false; }

void CTQ7CommonUiPositionService::StopUpdates() {
  if (m_pActive) m_pActive->StopUpdates();
}

// The listener is passed to the source active at this moment and not kept here, so without a
// source the call has no effect.
void CTQ7CommonUiPositionService::SetListener(tq7Api::IAvailabilityListener* listener) {
  if (m_pActive) m_pActive->SetListener(listener);
}

bool CTQ7CommonUiPositionService::IsAvailable() { return m_pActive ? m_pActive->IsAvailable() : false; }

}  // namespace tq7CommonUi
