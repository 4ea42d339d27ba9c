/*
 * Runs the life of a routing engine: it binds to a shared map reader, holds waypoints and
 * preferences, starts and stops the worker thread and clears finished routes. Init or SetJSRReader
 * has to bind a reader before StartRouteComputing will launch a run. Requests and state of a run
 * sit in m_RoutingInfo, where the stop flag, the computing flag and the error code are atomics.
 * AddAlternativeRoute lends the same map and helpers to at most two further engines, which keep
 * their own path and waypoints.
 */
#include "SearchSys/inc/Routing/PRRouting.h"

#include "SearchSys/RoutingTrellis/RutHashTable.h"

#include "Platform/Internet/StructureDecoder.h"

#include "Platform/System.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/src/Routing/RoutingLog.h"

// Clears bGPSMode too, so a run that relies on it, or on any other value set beforehand, must be
// started with keepRoutingInfo.
void TRoutingInfo::Reset() {
  nLookAhead = 0;
  nRecalcRadius = TQ7INT_MAX;
  nRejoinLinkId = TQ7INT_MAX;
  nRejoinTileId = TQ7INT_MAX;
  bComputing.store(0);
  nError.store(0);
  nStartDir = nDestDir = 0;
  bDestRestricted = bStartRestricted = bStartLinkBit4 = 0;
  bBothDirections = bGPSMode = bRetrySeeding = 0;
  bPending = bWaypointsComputing = bUTurnWait = 0;
  bUserExit.store(0);
  bBit4Priced = bBit4Penalty = 0;
  arrNotices[0] = arrNotices[1] = 0;
}

CRoutingEngine* CRoutingEngine::Create() { return new CRoutingEngine(); }

void CRoutingEngine::Destroy(CRoutingEngine* engine) { delete engine; }

bool CRoutingEngine::SetProgress(CRoutingEngine* engine, IProgress* receiver) {
  engine->m_pProgressReceiver = receiver;
  if (engine->m_pWaypoints) engine->m_pWaypoints->SetRoutingEngine(engine);
  return true;
}

CRoutingEngine::CRoutingEngine() {}

CRoutingEngine::~CRoutingEngine() {
  // The worker runs on this object's members, so it has to be gone before the first of them is
  // released.
  WaitForWorker();
  m_pGpsAndNav = nullptr;
  if (m_pWaypoints) m_pWaypoints->DeleteAllWaypoints();
  ResetRoute(true, true);
  ClearAlternativeRoutes();
  m_nHintLinkId = m_nHintTileId = -1;
  m_nHintDirection = 0;
  delete m_pWaypoints;
  m_pWaypoints = nullptr;
  // The reader is shared, so it is released under the map id it was acquired with, not deleted
  // like the objects below.
  if (m_pDBReader && m_nReaderMapId != kNoMap) C3DFile::Release(m_pDBReader, m_nReaderMapId, 0);
  m_pDBReader = nullptr;
  TQ7Free(m_pUFComponents);
  m_pUFComponents = nullptr;
  delete m_pTrellisTable;
  m_pTrellisTable = nullptr;
  m_pRouteObserver = nullptr;
  delete m_pProgress;
  delete m_pGPSWaypoint;
  delete m_pExtraWaypoint;
  delete m_pRoutePreferences;
  ReleaseOffboard();
}

// Raises the exit flag and polls every 10 ms with no time limit. Call it from another thread,
// because the worker would wait here for its own end.
void CRoutingEngine::WaitForWorker() {
  if (!HasThread()) return;
  m_RoutingInfo.bUserExit.store(1);
  while (HasThread()) Sleep(10);
}

bool CRoutingEngine::Rebind(uint32 mapId) {
  // Take the new reference first: a failed acquire changes nothing, and the
  // old reference goes back under the id it was taken with.
  IRoadNetworkReader* shared = C3DFile::Acquire(mapId, 0);
  if (!shared) return false;
  if (m_pDBReader) C3DFile::Release(m_pDBReader, m_nReaderMapId, 0);
  m_pDBReader = shared;
  m_nMapId = m_nReaderMapId = mapId;
  // The buffer belongs to the map and has to change with it. A null one is let through here and
  // stops StartRouteComputing later.
  m_pWorkBuffer = C3DFile::GetSearchBuffer(mapId);
  return true;
}

bool CRoutingEngine::AttachShared(IRoadNetworkReader* shared, IReader* reader, IUIString* strings, bool routing) {
  if (shared->AttachReader(reader, strings, routing)) return true;
  ROUTING_LOG_E("Error initialization db reader!");
  return false;
}

// May be called again: a null reader or kNoMap skips the map part, and owned objects that exist
// are kept.
bool CRoutingEngine::Init(IReader* reader, IUIString* strings, uint32 mapId, ITrafficHelper* traffic,
                          IUserRoadblocks* roadblocks) {
  if (reader && mapId != kNoMap) {
    // Another map than the bound one re-binds to it.
    if ((!m_pDBReader || m_nReaderMapId != mapId) && !Rebind(mapId)) return false;
    // The map's reader may have been made anew (the maps reopened on going
    // online, or closed and opened again, even at the same address): the
    // shared reader follows the map object given, never an old one.
    if (!m_pDBReader->IsAttachedTo(reader) &&
        !AttachShared(m_pDBReader, reader, strings, false))
      return false;
    m_pWorkBuffer = C3DFile::GetSearchBuffer(mapId);
    m_pTrafficHelper = traffic;
    m_pUserRoadblocks = roadblocks;
    if (!m_pProgress && !(m_pProgress = new TRoutingProgress())) return false;
  }
  if (!CreateOwned()) return false;
  m_pWaypoints->SetRoutingEngine(this);
  return true;
}

bool CRoutingEngine::CreateOwned() {
  if (!m_pRoutePreferences && !(m_pRoutePreferences = new TRoutePreferences())) return false;
  if (!m_pWaypoints && !(m_pWaypoints = new CSSWaypoints())) return false;
  if (!m_pGPSWaypoint && !(m_pGPSWaypoint = new TWayPoint())) return false;
  if (!m_pExtraWaypoint && !(m_pExtraWaypoint = new TWayPoint())) return false;
  return true;
}

// For a map already bound it returns at once, so reader and force count only when the map changes.
// kNoMap is a success with nothing bound. Without force, a shared reader that is already attached
// is used as it is.
bool CRoutingEngine::SetJSRReader(IReader* reader, uint32 mapId, IUIString* strings, bool force) {
  if (mapId == kNoMap) return true;
  if (mapId == m_nMapId && m_pDBReader) return true;
  if (!Rebind(mapId)) return false;
  if (m_pDBReader->IsAttached() && !force) return true;
  return AttachShared(m_pDBReader, reader, strings, true);
}

// Stores pointers only; pOptions is read at the start and during the search, so it must outlive
// the run. Before CreateOwned has made m_pRoutePreferences the call has no effect.
void CRoutingEngine::SetPreferences(tq7Api::IRoutePreferences* options, tq7Api::ICommonSettings* settings) {
  if (!m_pRoutePreferences) return;
  m_pRoutePreferences->pOptions = options;
  m_pRoutePreferences->pCommonSettings = settings;
}

void CRoutingEngine::SetRouteOptions(tq7Api::IRoutePreferences* options, tq7Api::IRoutePreferences* second) {
  if (!m_pRoutePreferences) return;
  m_pRoutePreferences->pOptions = options;
  m_pRoutePreferences->pOptionsSecond = second;
}

bool CRoutingEngine::SetRouteDrawingObserver(IUpdateRouteDrawing* observer) {
  m_pRouteObserver = observer;
  if (m_pWaypoints) m_pWaypoints->SetRoutingEngine(this);
  return true;
}

bool CRoutingEngine::AddAlternativeRoute(CRoutingEngine* engine, uint32 id) {
  if (m_Alternatives[1].pEngine || !engine) return false;
  TAlternative& entry = m_Alternatives[0].pEngine ? m_Alternatives[1] : m_Alternatives[0];
  entry.nId = id;
  entry.pEngine = engine;
  if (m_pDBReader && !engine->m_pDBReader && !GiveBinding(engine)) return false;
  if (!engine->m_pRoutePreferences && !(engine->m_pRoutePreferences = new TRoutePreferences())) return false;
  if (!engine->m_pWaypoints) {
    if (!(engine->m_pWaypoints = new CSSWaypoints())) return false;
    if (m_pWaypoints) *engine->m_pWaypoints = *m_pWaypoints;
    engine->m_pWaypoints->SetRoutingEngine(engine);
  }
  if (!engine->m_pGPSWaypoint && !(engine->m_pGPSWaypoint = new TWayPoint())) return false;
  return true;
}

// The alternative takes a reference of its own, which its destructor gives back, so its binding
// can outlast this engine's. Work buffer, traffic helper and roadblocks are the same objects in
// both.
bool CRoutingEngine::GiveBinding(CRoutingEngine* alt) {
  IRoadNetworkReader* shared = C3DFile::Acquire(m_nReaderMapId, 0);
  if (!shared) return false;
  alt->m_pDBReader = shared;
  alt->m_nMapId = alt->m_nReaderMapId = m_nReaderMapId;
  if (!shared->IsAttached() && !AttachShared(shared, m_pDBReader->GetReader(), m_pDBReader->GetUIString(), true))
    return false;
  alt->m_pWorkBuffer = m_pWorkBuffer;
  alt->m_pTrafficHelper = m_pTrafficHelper;
  alt->m_pUserRoadblocks = m_pUserRoadblocks;
  if (!alt->m_pProgress && !(alt->m_pProgress = new TRoutingProgress())) return false;
  return true;
}

// An id of -1 in either place switches the link hint off, while the direction is still taken over.
// Kinds other than 1 and 2, such as 5, become direction 0.
void CRoutingEngine::SetStartLinkHint(int32 linkId, int32 tileId, uint32 kind) {
  m_nHintLinkId = linkId;
  m_nHintTileId = tileId;
  m_nHintDirection = kind == 1 ? 1 : (kind == 2 ? 2 : 0);
}

void CRoutingEngine::SetLongitudeScale(double scale) {
  if (m_pDBReader) m_pDBReader->SetLongitudeScale(scale);
}

double& CRoutingEngine::GetLongitudeScale() {
  static double s_default = 1.0;
  return m_pDBReader ? m_pDBReader->GetLongitudeScale() : s_default;
}

void CRoutingEngine::SetMissingTileFlag(bool on) {
  if (m_pRoutePreferences) m_pRoutePreferences->bMissingTileFails = on ? 1 : 0;
}

// Returning true does not mean that a thread runs: with nothing to compute it also returns true
// and stores eRoutingNoRoute. False means the run was refused or the thread could not be started.
bool CRoutingEngine::StartRouteComputing(IProgress* listener, bool keepRoutingInfo) {
  // A run under way keeps its request block: refuse before touching it.
  if (HasThread()) return false;
  // A run needs the map reader and the map's work buffer.
  if (!m_pDBReader || !m_pWorkBuffer) return false;
  if (!m_pWaypoints || !m_pWaypoints->IsChanged()) {
    m_RoutingInfo.nError.store(eRoutingNoRoute);
    return true;
  }
  int32 routable = 0;
  for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i) routable += IsWaypointRoutable(m_pWaypoints->GetWaypoint(i));
  // GPS mode is read before Reset clears it; with it one routable waypoint is enough, otherwise
  // two are needed.
  if (routable < (m_RoutingInfo.bGPSMode ? 1 : 2)) {
    m_RoutingInfo.nError.store(eRoutingNoRoute);
    return true;
  }
  if (!keepRoutingInfo) {
    m_RoutingInfo.Reset();
    m_RoutingInfo.nStartDir = uint8(m_nHintDirection);
    if (m_nHintLinkId != -1 && m_nHintTileId != -1 && m_pWaypoints->GetCount() > 0) {
      TWayPoint* first = m_pWaypoints->GetWaypoint(0);
      first->m_nLinkId = m_nHintLinkId;
      first->m_nLinkTileId = m_nHintTileId;
    }
  }
  // A stop asked of an earlier run (or of none) does not cancel this one,
  // even when the rest of the routing state is kept.
  m_RoutingInfo.bUserExit.store(0);
  // Driving mode and car type are copied here for the run, whereas GetLinkCostFactor asks pOptions
  // for the avoidance settings during the search.
  tq7Api::IRoutePreferences* options = m_pRoutePreferences ? m_pRoutePreferences->pOptions : nullptr;
  if (options) {
    m_nRouteType = uint32(options->GetDrivingMode());
    m_nVehicleType = uint32(options->GetCarType());
  }
  if (m_pProgress) {
    m_pProgress->pListener = listener;
    if (listener) listener->Begin();
  }
  if (!Start(true, 0, 0)) return false;
  ROUTING_LOG_I("CRoutingEngine::StartRouteComputing on client side - created working thread");
  // Raised between Start and Resume, so the flag is up when the worker begins. Set after Resume,
  // it could overwrite what a short run had already left there.
  m_RoutingInfo.bComputing.store(1, std::memory_order_release);
  Resume();
  return true;
}

void CRoutingEngine::OnExit() { tq7PSystem::Get()->CompactMemory(); }

void CRoutingEngine::StopRouteComputing(bool wait) {
  m_RoutingInfo.bUserExit.store(1);
  if (!wait) return;
  while (HasThread()) Sleep(10);
}

void CRoutingEngine::ResetArrays() {
  m_ArrPathLinks.clear();
  m_ArrConLinkInfo.clear();
  m_ArrPathSegments.clear();
}

void CRoutingEngine::ResetRoute(bool clearLinks, bool notify) {
  if (clearLinks) {
    bool hadLinks = !m_ArrPathLinks.empty();
    ResetArrays();
    // Sent after the arrays are emptied, so the observer sees no links; 2 reports a cleared path,
    // 1 in RemoveLastPathLink a shortened one.
    if (hadLinks && m_pRouteObserver && notify) m_pRouteObserver->UpdateRoute(this, 2);
  }
  m_ArrPathSegments.clear();
  m_bRouteAvailable.store(0);
  m_rcRoute = recti();
  m_nLinkPoints = 0;
}

void CRoutingEngine::ClearRoute(bool clearWaypoints) {
  if (clearWaypoints && m_pWaypoints) m_pWaypoints->DeleteAllWaypoints();
  ResetRoute(true, true);
  ClearAlternativeRoutes();
  m_nAltFound = 0;
  m_nAltWanted = 0;
  m_nHintLinkId = m_nHintTileId = -1;
  m_nHintDirection = 0;
}

void CRoutingEngine::ReleaseOffboard() { ResetOnlineRouteDecoder(); }

void CRoutingEngine::ResetOnlineRouteDecoder() {
  delete m_pOffboardRoute;
  m_pOffboardRoute = nullptr;
  delete m_pOffboardHandle;
  m_pOffboardHandle = nullptr;
}

void CRoutingEngine::AbortOnlineRoute(uint32 status) {
  m_OnlineValues.m_nRouteStatus = status;
  ResetOnlineRouteDecoder();
}

void CRoutingEngine::SetError(uint32 error) {
  m_RoutingInfo.nError.store(error);
  ReleaseOffboard();
}

void CRoutingEngine::ResetGuidance() {
  if (m_pGpsAndNav) m_pGpsAndNav->Reset(false, false);
}

bool CRoutingEngine::IsRouteAvailable(bool delivered) const {
  if (IsComputing() || !m_bRouteAvailable.load()) return false;
  return delivered ? m_bRouteDelivered != 0 : true;
}

uint32 CRoutingEngine::GetAlternativeRoute(uint32 index, CRoutingEngine*& engine) const {
  if (index >= 2) {
    engine = nullptr;
    return 0;
  }
  engine = m_Alternatives[index].pEngine;
  return m_Alternatives[index].nId;
}

void CRoutingEngine::RemoveLastPathLink() {
  if (m_ArrPathLinks.empty()) return;
  m_ArrPathLinks.pop_back();
  if (m_pRouteObserver) m_pRouteObserver->UpdateRoute(this, 1);
}

// Only empties the slots; the engines in them are not deleted here.
void CRoutingEngine::ClearAlternativeRoutes() {
  m_Alternatives[0] = TAlternative();
  m_Alternatives[1] = TAlternative();
}

// force skips the tests for a running computation and an existing route, but not the waypoint
// count. StartRouteComputing still refuses while a thread exists, whatever this returned.
bool CRoutingEngine::CanComputeRoute(bool refuseIfRoute, bool whileComputing, bool force, bool oneEnough) {
  if (!m_pWaypoints || !m_pWaypoints->IsChanged()) return false;
  if (!force) {
    if (IsComputing() && !whileComputing) return false;
    if (m_bRouteAvailable.load() && refuseIfRoute) return false;
  }
  int32 count = 0;
  for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i) count += IsWaypointRoutable(m_pWaypoints->GetWaypoint(i));
  return oneEnough ? count >= 1 : count >= 2;
}

// Finds the record that lies distance before the given one; 0xFFFFFFFF starts at the last. With
// lengths 100, 200, 300, 400 and distance 600, the last link covers 400 and the one before brings
// it to 700, so index becomes 1. True with index -1 means the path's start was reached; a distance
// of -1 asks for record 0.
bool CRoutingEngine::FindLinkBackwards(uint32 link, int32 distance, int32& index) {
  index = -1;
  if (link == uint32(TQ7INT_MAX) || m_ArrPathLinks.empty()) return false;
  if (distance == -1) {
    index = 0;
    return true;
  }
  uint32 size = m_ArrPathLinks.size();
  if (link != 0xFFFFFFFF && link >= size) return false;
  int32 start = link == 0xFFFFFFFF ? int32(size) - 1 : int32(link);
  float covered = float(m_ArrPathLinks[uint32(start)].m_nLinkDist);
  int32 result = start - 1;
  if (covered < float(distance) && start >= 1) {
    for (int32 i = start - 1;; --i) {
      const TLinkPathData& l = m_ArrPathLinks[uint32(i)];
      float rest = float(distance) - covered;
      float ofLink = rest / float(l.m_nLinkDist), ofAll = rest / float(distance);
      // Stops short of a long link when little of it would be used. With 30 of 100 covered and a
      // next link of 1000, the missing 70 is 7% of the link but 70% of the distance, so that link
      // is the result. A zero-length link gives infinity and is walked over.
      if ((ofLink < 0.1f && ofAll > 0.6f) || (ofLink < 0.01f && ofAll > 0.02f)) {
        result = i;
        break;
      }
      // A link without the flag fails the whole search and index stays -1. The start link is not
      // tested.
      if (!(l.m_nLinkFlags & ePathLinkWalkable)) return false;
      covered += float(l.m_nLinkDist);
      result = i - 1;
      if (covered >= float(distance) || i < 1) break;
    }
  }
  index = result;
  return true;
}

bool CRoutingEngine::GetWaypointMapPosition(const TWayPoint* wp, vec2i& out, int32 which) const {
  if (!wp || !m_pDBReader) return false;
  out = m_pDBReader->ToMap(which == 1 ? wp->m_vMatchPos : wp->m_vLocalPos);
  return true;
}

bool CRoutingEngine::GetWaypointMatchData(int32 index, TWaypointMatchData& out) const {
  out = TWaypointMatchData();
  const TWayPoint* wp = index == -1 ? m_pGPSWaypoint : (m_pWaypoints ? m_pWaypoints->GetWaypoint(index) : nullptr);
  TQ7_ASSERT_TEXT(wp != nullptr, "NULL != pWayPoint");
  if (!wp) return false;
  wp->GetMatchData(out);
  return true;
}

void CRoutingEngine::RefreshWaypointNames() {
  if (!m_pWaypoints) return;
  for (int32 i = 0; i < m_pWaypoints->GetCount(); ++i) {
    TWayPoint* wp = m_pWaypoints->GetWaypoint(i);
    // The lookup works on a copy and just the texts are taken back, so the position and link match
    // of the real waypoint stay as they were.
    TWayPoint copy(*wp);
    SetWaypointData(&copy, true, true, true, false, false);
    for (int32 t = 0; t < CBaseWaypoint::kTexts; ++t) wp->SetText(t, copy.GetText(t));
  }
}
