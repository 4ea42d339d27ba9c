/*
 * Turns location fixes into guidance. ProcessLocation sends a fix through the smoother, copies the
 * result into the engine's position fields and runs RunGuidanceStep, which updates the histories
 * in m_gpsInfo, handles signal loss, fills m_navInfo and starts navigation and speech. Init must
 * have made the smoother first, or fixes are ignored. The reset methods differ in how much they
 * forget: matching, route progress, or position and histories as well. CGpsAndNavEng owns one
 * engine and forwards calls to it or to its smoother.
 */
#include "SearchSys/inc/Navigation/GpsAndNav.h"

#include <cmath>
#include <cstdlib>

#include "Engine/QTMap/IReader.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Navigation/MatchInfo.h"
#include "SearchSys/inc/Navigation/Smoother.h"
#include "SearchSys/inc/Common/RoutePreferences.h"
#include "Sound/IPrompt.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
const double kDegToRad = 0.017453292519943295;
}

tq7GpsAndNav::tq7GpsAndNav() : m_pMatchInfo(new CMatchInfo<tq7GpsAndNav>(this)) { ClearCandidates(); }

// The shared reader goes back to C3DFile under its map id, while match info, smoother and work
// buffer are owned and freed. Routing, prompt and navigation system are left to others.
tq7GpsAndNav::~tq7GpsAndNav() {
  if (m_pReader) C3DFile::Release(m_pReader, uint32(m_nMapId), 0);
  delete m_pMatchInfo;
  delete m_pSmoother;
  tq7PMemMgr::Get()->Free(m_pWorkBuffer);
}

tq7GpsAndNav* tq7GpsAndNav::Create() { return new tq7GpsAndNav(); }

// Just the low 32 bits are kept, so the value wraps after about 49.7 days. Compare times by
// unsigned subtraction, which stays right across one wrap.
uint32 tq7GpsAndNav::NowMs() {
  tq7PTime now;
  now.SetNowUTC();
  return uint32(uint64(now.GetValue()) / 1000);
}

bool tq7GpsAndNav::Init(IReader* reader, IUIString* strings, INavigationEng* navSys, void* routing,
                        tq7Api::Audio::IPrompt* const prompt) {
  // The release needs the old map id, so it comes before m_nMapId changes.
  if (m_pReader) C3DFile::Release(m_pReader, uint32(m_nMapId), 0);
  m_pReader = nullptr;
  // The smoother reads through the same reader: it lets go of it too, so a
  // binding that fails leaves it none rather than the released one.
  if (m_pSmoother) m_pSmoother->SetGpsAndNav(this);
  m_nMapId = reader ? int32(reader->GetMapId()) : -1;
  m_pReader = C3DFile::Acquire(uint32(m_nMapId), 0);
  if (!m_pReader) {
    m_nMapId = -1;
    return false;
  }
  if (!m_pReader->AttachReader(reader, strings, false)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error initialization db reader!");
    // Not bound: the reference goes back, so the next Init tries again.
    C3DFile::Release(m_pReader, uint32(m_nMapId), 0);
    m_pReader = nullptr;
    m_nMapId = -1;
    return false;
  }
  if (reader && !SetMapReader(reader)) return false;
  m_pPrompt = prompt;
  m_pNavSys = navSys;
  if (routing) {
    m_pRouting = static_cast<CRoutingEngine*>(routing);
    AttachRouting(routing);
  }
  // The smoother is made once and kept by later Init calls.
  if (!m_pSmoother && !(m_pSmoother = new CSmoother())) return false;
  // The call near the top detached the old reader; this one gives the smoother the newly bound
  // one.
  m_pSmoother->SetGpsAndNav(this);
  Reset(reader != nullptr, false);
  return true;
}

bool tq7GpsAndNav::SetMapReader(IReader* reader) {
  if (!m_pReader || !m_pReader->AttachReader(reader, m_pReader->GetUIString(), false)) return false;
  const TRoadNetworkSizes* base = m_pReader->GetNetworkSizes();
  uint32 l = base ? base->nPointSize : 0, n = base ? base->nSizeM1 : 0, p = base ? base->nSizeM2 : 0;
  // The work buffer follows the size of the network: 100 points with 10 and 20 in the other two
  // sizes need 1000 + 160 + 120 + 66624 = 67904 bytes.
  uint32 size = 10 * l + 16 * n + 6 * p + 66624;
  if (size < 1024) size = 1024;
  if (size == m_nBufferSize && m_pWorkBuffer) return true;
  // The old buffer is freed before the new one is requested, so its contents are lost. After a
  // failed allocation the size is 0 and the next call tries again.
  tq7PMemMgr::Get()->Free(m_pWorkBuffer);
  m_pWorkBuffer = static_cast<uint8*>(tq7PMemMgr::Get()->Alloc(size));
  m_nBufferSize = m_pWorkBuffer ? size : 0;
  return m_pWorkBuffer != nullptr;
}

void tq7GpsAndNav::AttachRouting(void* routing) {
  CRoutingEngine* r = static_cast<CRoutingEngine*>(routing);
  if (r) r->SetGpsAndNav(this);
}

// Accepts null to detach the routing. The car's position and route progress are forgotten, but the
// heading and speed histories stay, as ResetProgress is called without full.
void tq7GpsAndNav::SetRoutingObj(void* routing) {
  m_pRouting = static_cast<CRoutingEngine*>(routing);
  if (m_pRouting) m_pRouting->SetGpsAndNav(this);
  ClearPositionState();
  ResetProgress(false);
  // Nothing of the turns of the route followed so far stays in the record.
  ResetNavInfo(false);
  m_navInfo.bNoRoute = 0;
  if (m_pSmoother) m_pSmoother->SetGpsAndNav(this);
}

void tq7GpsAndNav::ClearPositionState() {
  m_dLatitude = m_dLongitude = m_dHeading = m_dSensorHeading = kNoValue;
  m_nFixStatus = m_nFixQuality = -1;
  m_bFixValid = m_bSpeedValid = m_bHeadingValid = 0;
  m_nSatellites = m_nLocationKind = 0;
  m_dSpeed = 0.0;
  m_dAccuracy = m_dHeadingAccuracy = -1.0;
}

void tq7GpsAndNav::ClearCandidates() {
  for (TLinkMapMatchInfo& c : m_gpsInfo.arrCandidates) c.Clear();
  m_gpsInfo.nFreeMatchLinkID = 0;
  if (m_pMatchInfo) m_pMatchInfo->Clear();
}

IMatchInfo* tq7GpsAndNav::GetMatchInfo() const { return m_pMatchInfo; }

// The unit system of the route preferences comes first; the engine's own is the fallback.
int32 tq7GpsAndNav::GetSpokenUnitSystem() const {
  const TRoutePreferences* p = m_pRouting ? m_pRouting->GetRoutePreferences() : nullptr;
  return p && p->pCommonSettings ? p->pCommonSettings->GetUnitSystem() : m_nUnitSystem;
}

int32 tq7GpsAndNav::GetSpeedLimit() const {
  const CGPSInfo& g = m_gpsInfo;
  // Returns -1 for a car on no link, for classes from 11 up and for 255, the value ResetProgress
  // stores as "no limit known".
  if (g.match.nLinkID == -1 || g.nRoadClass >= 11 || g.nSpeedLimit == 255) return -1;
  return g.nSpeedLimit;
}

bool tq7GpsAndNav::IsRouteAvailable(bool complete) const {
  return m_pRouting && m_pRouting->IsRouteAvailable(complete);
}

bool tq7GpsAndNav::IsGuiding() const {
  // Guidance needs all three: state 7, a car matched to a link of the route, and a complete route.
  return m_gpsInfo.nGuidanceState == 7 && m_gpsInfo.match.nPathLinkID != TQ7INT_MAX && IsRouteAvailable(true);
}

// Returns true if a prompt is still playing, in which case nothing was decided and the caller may
// try again. Without a prompt object it counts as not busy.
bool tq7GpsAndNav::SpeakTurnsNow() {
  bool busy = m_pPrompt && m_pPrompt->IsBusy();
  if (!busy) DecideSpokenTurns();
  return busy;
}

tq7Api::IRoutePreferences* tq7GpsAndNav::GetRoutePreferences() const {
  TRoutePreferences* p = m_pRouting ? m_pRouting->GetRoutePreferences() : nullptr;
  return p ? p->pOptions : nullptr;
}

bool tq7GpsAndNav::HasTransportPreference() const {
  tq7Api::IRoutePreferences* p = GetRoutePreferences();
  return p && p->GetCarType() != 0;
}

void tq7GpsAndNav::SetRoutePreferenceValue(int32 value) {
  if (tq7Api::IRoutePreferences* p = GetRoutePreferences()) p->SetCarType(value);
}

// Clearing the announcement marks allows every announcement to be made again, timed from now.
void tq7GpsAndNav::RestartProgressTimer() {
  m_gpsInfo.bRouteStart = 1;
  for (uint8& a : m_gpsInfo.arrAnnounced) a = 0;
  m_gpsInfo.nRouteStartMs = NowMs();
}

// Without full, the route's progress is dropped but position and histories survive. With it, those
// go too, and keepPosition decides whether the map point and the time of the last fix remain.
void tq7GpsAndNav::Reset(bool full, bool keepPosition) {
  nCurrentLink = TQ7INT_MAX;
  nNextTurnLink = TQ7INT_MAX;
  if (!full) {
    ResetProgress(false);
    m_navInfo.Clear();
    if (m_pSmoother) m_pSmoother->ResetForRoute();
    return;
  }
  // Must run before ResetProgress(true), which zeroes the road flags read here. A kept position
  // ends a running alarm at once; otherwise the alarm is remembered, and the next guidance steps
  // report its end.
  if (keepPosition && m_nLastRoadFlag == 1) {
    if (m_pNavSys) m_pNavSys->OnRoadAlarmEnded();
    m_nLastRoadFlag = 0;
  } else {
    m_nLastRoadFlag = m_gpsInfo.arrRoadFlags[0] != 0;
  }
  // With no recent change on record, the 5000 ms pause in RunGuidanceStep does not normally delay
  // the next report.
  m_nLastRoadFlagMs = 0;
  ResetProgress(true);
  m_navInfo.Clear();
  ClearPositionState();
  if (!keepPosition) {
    m_ptCurrent.x = kNoValue;
    m_bOffMap = m_bRecentFix = 0;
    m_nLastFixMs = 0;
    m_fLookAhead = 400.0f;
  }
  if (m_pSmoother) {
    m_pSmoother->Reset();
    m_pSmoother->ResetMatch(0);
  }
}

// Returns route progress, match and turn data to their starting values; with full, the histories
// of heading, speed, cost and accuracy too. TQ7INT_MAX and -1 stand for "none", and the smallest
// distance and time start at the maximum so that a first real value is lower.
void tq7GpsAndNav::ResetProgress(bool full) {
  CGPSInfo& g = m_gpsInfo;
  g.nGuidanceState = g.nAnnounceState = 0;
  g.nUTurnCounter = 0;
  g.nUTurnWaitStartMs = 0;
  g.bUTurnPrompted = 0;
  g.nDistToWaypoint = g.nTimeToWaypoint = -1;
  g.nSmallestDist = g.nSmallestTime = TQ7INT_MAX;
  g.nRemainingDist = g.nRemainingTime = 0;
  g.bFullRecalc = g.nLongerRoutes = 0;
  g.bNoticeAPending = 0;
  g.bFirstRoute = 1;
  g.bNoticeBCheck = 1;
  ApplyProgressReset();
  g.match.nLinkID = -1;
  g.match.nPathLinkID = TQ7INT_MAX;
  g.bRouteAccepted = 0;
  g.ClearNextRoad();
  g.bRouteSeen = 0;
  g.nNextTurnSegID = TQ7INT_MAX;
  g.nNextNextTurnSegID = -1;
  g.bNextTurnFrozen = 0;
  g.nFrozenNextTurnSegID = TQ7INT_MAX;
  g.bRouteEventRefresh = 0;
  g.bSignalLost = g.bSignalLostHandled = 0;
  g.nMovingThreshold = 5;
  // A new route stops here, so a heading that has already proved stable remains usable.
  if (!full) return;
  for (double& h : g.arrHeadings) h = kNoValue;
  g.nHeadings = 0;
  for (double& s : g.arrSpeeds) s = kNoValue;
  g.nSpeeds = 0;
  for (int32& c : g.arrMatchCosts) c = TQ7INT_MAX;
  g.nMatchCosts = 0;
  g.nReliableCost = 50;
  for (double& a : g.arrAccuracies) a = -1.0;
  g.nAccuracies = 0;
  for (int32& f : g.arrRoadFlags) f = 0;
  g.nRoadClass = -1;
  g.nSpeedLimit = 255;
  g.nUTurnFlag = 0;
  g.bHeadingStable = 0;
}

// Without forgetPosition just the smoother's match restarts. With it, the map point is marked
// absent through x alone, and the look-ahead returns to 400, the target for 30 km/h.
void tq7GpsAndNav::RestartSmoothing(uint32 mode, bool forgetPosition) {
  if (m_pSmoother) m_pSmoother->ResetMatch(mode);
  if (!forgetPosition) return;
  m_ptCurrent.x = kNoValue;
  m_bOffMap = m_bRecentFix = 0;
  m_nLastFixMs = 0;
  m_fLookAhead = 400.0f;
  if (m_pSmoother) m_pSmoother->ResetForRoute();
  ClearCandidates();
}

// Forgets candidates and the place on the route but leaves the matched link id. The result is the
// same "no path link" value that was just stored.
int32 tq7GpsAndNav::ResetMatching() {
  if (m_pSmoother) m_pSmoother->ResetForRoute();
  ClearCandidates();
  m_gpsInfo.match.nPathLinkID = TQ7INT_MAX;
  return TQ7INT_MAX;
}

bool tq7GpsAndNav::GetHeading(double* radians, bool preferSensor) const {
  // The sensor heading is used if wanted and present, otherwise the newest one in the history.
  // Without either, the result is 0 and false; 90 degrees gives about 1.571.
  double h = preferSensor && m_dSensorHeading != kNoValue ? m_dSensorHeading : m_gpsInfo.NewestHeading();
  if (h == kNoValue) {
    *radians = 0.0;
    return false;
  }
  *radians = h * kDegToRad;
  return true;
}

// Straight pieces that meet at their ends, so the view does not jump: 15 km/h gives 350, 50 gives
// 450, 95 gives 600, and from 120 on it stays 700.
float tq7GpsAndNav::LookAheadTarget(float v) {
  if (v < 0) return 300.0f;
  if (v <= 30) return 300.0f + (v / 30.0f) * 100.0f;
  if (v <= 70) return 400.0f + ((v - 30.0f) / 40.0f) * 100.0f;
  if (v <= 120) return 500.0f + ((v - 70.0f) / 50.0f) * 200.0f;
  return 700.0f;
}

// Returns 0 when there is no location or smoother, and 1 otherwise, even if the smoother did not
// accept the fix. The caller's location is partly overwritten with the smoothed values.
int32 tq7GpsAndNav::ProcessLocation(TQ7::TAdvancedLocation* location) {
  if (!location || !m_pSmoother) return 0;
  // The new route has come: the car is matched on it from scratch, as on a
  // route computed at once.
  if (m_bAwaitingRoute && m_pRouting && m_pRouting->IsRouteAvailable(false) && m_pRouting->IsRouteDelivered()) {
    m_bAwaitingRoute = false;
    ResetMatching();
  }
  m_smootherOut = TGpsPositionEx();
  m_smootherIn = TGpsPositionEx(*location);
  int32 matched = m_pSmoother->ProcessPosition(m_smootherOut, m_smootherIn) ? 1 : 0;
  location->CopyLeadingPart(m_smootherOut);
  const TQ7::TAdvancedLocation& o = m_smootherOut;
  m_gpsInfo.nMovingThreshold = 0;
  m_dLatitude = o.latitude;
  m_dLongitude = o.longitude;
  m_nFixQuality = o.fixQuality;
  m_nFixStatus = o.fixValid;
  m_nSatellites = o.satellites;
  m_dHeading = double(o.heading);
  // From metres per second to km/h: 10 becomes 36.
  m_dSpeed = double(o.speed) * 3.6;
  m_bFixValid = m_nFixStatus != 0;
  m_bSpeedValid = o.speedValid;
  m_bHeadingValid = o.headingValid;
  m_nLocationKind = o.locationKind;
  m_dAccuracy = double(o.accuracy);
  // A compass value of 32768.0 counts as no reading, and GetHeading then falls back on the
  // history.
  if (m_pNavSys && !m_pNavSys->IsMapServiceInViewMode1or4() && location->compass[0] != 32768.0) {
    m_dSensorHeading = double(float(location->compass[0]));
    m_dHeadingAccuracy = location->compass[1];
  } else {
    m_dSensorHeading = kNoValue;
  }
  RunGuidanceStep(matched);
  // Done after the guidance step, so that speech decided in it still sees the earlier state. A
  // state 2 that brought no prompt becomes 3, which still counts as before the first prompt.
  if (m_gpsInfo.nAnnounceState == 4) m_gpsInfo.nAnnounceState = 5;
  if (m_gpsInfo.nAnnounceState == 2) m_gpsInfo.nAnnounceState = 3;
  // While the map service flag is set, the display waits for a recent fix and a known heading.
  bool hold = m_pNavSys && m_pNavSys->IsMapServiceFlagSet() &&
              (m_bRecentFix == 0 || m_gpsInfo.NewestHeading() == kNoValue);
  if (m_pNavSys && !hold) m_pNavSys->UpdateNavigationDisplay();
  return 1;
}

bool tq7GpsAndNav::RunGuidanceStep(int32 matched) {
  CGPSInfo& g = m_gpsInfo;
  bool voiceView = m_pNavSys && m_pNavSys->IsMapServiceInViewMode1or4();
  if (m_bHeadingValid) {
    // The array keeps the newest three headings: 10, 20, 30 followed by 40 becomes 20, 30, 40.
    // Headings are recorded even for a fix the smoother refused, speeds are not.
    if (g.nHeadings == 3) {
      g.arrHeadings[0] = g.arrHeadings[1];
      g.arrHeadings[1] = g.arrHeadings[2];
      g.nHeadings = 2;
    }
    g.arrHeadings[g.nHeadings++] = m_dHeading;
  }
  // A refused fix still moves the position but does not touch signal state or guidance.
  if (matched == 0) return UpdatePositionState(false);
  if (m_bSpeedValid) {
    if (g.nSpeeds == 2) {
      g.arrSpeeds[0] = g.arrSpeeds[1];
      g.nSpeeds = 1;
    }
    g.arrSpeeds[g.nSpeeds++] = m_dSpeed;
  }
  uint32 now = NowMs();
  if (m_nFixStatus < 1) {
    // Gaps of up to 10000 ms still count as a recent fix.
    if (now - m_nLastFixMs >= 10001) m_bRecentFix = 0;
  } else {
    m_bRecentFix = 1;
    m_nLastFixMs = now;
  }
  // Neither satellites nor a fix: the match is dropped at once, since the old link may no longer
  // be right.
  if (m_nSatellites == 0 && m_nFixStatus == 0) {
    g.match.nLinkID = -1;
    g.match.nPathLinkID = TQ7INT_MAX;
    g.bRouteAccepted = 0;
    g.ClearNextRoad();
    g.nRoadClassAfterTurn = -1;  // unknown while the position is lost
    m_navInfo.bPoorGps = 1;
    // During guidance the first such step just notes the loss. The second may speak and then sets
    // bSignalLostHandled, and from the third on nothing is repeated.
    if (!g.bSignalLost && m_nLocationKind != TQ7::kLocationEmulator && g.nGuidanceState == 7) {
      g.bSignalLost = 1;
      return true;
    }
    if (g.nGuidanceState == 0) {
      FillNavInfo();
      return true;
    }
    if (g.bSignalLostHandled) return true;
    if (voiceView && !(m_pPrompt && m_pPrompt->IsBusy())) DecideSpokenTurns();
    g.bSignalLostHandled = 1;
    ApplyProgressReset();
    return true;
  }
  // One good fix does not end the loss: the match must be reliable, the heading stable and the
  // guidance state 7 or below 3. Coming back also clears bRouteStart.
  if (g.IsMatchingReliable() && g.bHeadingStable && m_nFixStatus >= 1 &&
      (g.nGuidanceState == 7 || g.nGuidanceState < 3)) {
    if (g.bSignalLost) g.bRouteStart = 0;
    g.bSignalLost = g.bSignalLostHandled = 0;
  }
  UpdatePositionState(true);
  // While the loss is still noted, guidance goes on just for a reliable match with a valid fix.
  if (!g.bSignalLost || (g.IsMatchingReliable() && m_nFixStatus >= 1)) {
    FillNavInfo();
    DoGPSNavigation();
  }
  uint8 flag = g.arrRoadFlags[0] != 0;
  // Alarm changes are reported at least 5000 ms apart. A change that reverts within that time is
  // not reported at all.
  if (flag != m_nLastRoadFlag && now - m_nLastRoadFlagMs > 5000) {
    if (m_pNavSys) {
      if (flag)
        m_pNavSys->OnRoadAlarmStarted();
      else
        m_pNavSys->OnRoadAlarmEnded();
    }
    m_nLastRoadFlag = flag;
    m_nLastRoadFlagMs = now;
  }
  return true;
}

bool tq7GpsAndNav::UpdatePositionState(bool adjustLookAhead) {
  CGPSInfo& g = m_gpsInfo;
  // Map units are degrees times 100000, longitude in x and latitude in y: 13.5 degrees becomes
  // 1350000.
  m_ptCurrent.x = m_dLongitude * 100000.0;
  m_ptCurrent.y = m_dLatitude * 100000.0;
  if (m_pSmoother) m_pSmoother->UpdateEstimate();
  // A car on a link without flag 4 is on the map by definition. Otherwise the reader is asked, and
  // without a reader the position counts as off the map.
  if (g.match.nLinkID == -1 || (g.match.nFlags & 4)) {
    vec2i p(TQ7RoundHalfAway(m_ptCurrent.x), TQ7RoundHalfAway(m_ptCurrent.y));
    m_bOffMap = m_pReader ? !m_pReader->IsPositionOnMap(p, 5000) : 1;
  } else {
    m_bOffMap = 0;
  }
  double h = m_dHeading != kNoValue ? m_dHeading : g.NewestHeading();
  // Three recorded headings must lie within 22.5 degrees of the present one: 90, 100 and 110 pass
  // for 110. Once set, the mark stays until a full reset.
  if (!g.bHeadingStable && g.nHeadings == 3 && h != kNoValue) {
    bool stable = true;
    for (double past : g.arrHeadings) stable = stable && std::fabs(h - past) <= 22.5;
    if (stable) g.bHeadingStable = 1;
  }
  // Position and heading checks above still run during a loss, because RunGuidanceStep needs the
  // stable heading to end it.
  if (g.bSignalLost) return false;
  if (m_pNavSys && m_pNavSys->GetMapServiceSetting() == 1 && adjustLookAhead) {
    float target = LookAheadTarget(float(m_dSpeed));
    // With no earlier value the transition starts at its target instead of growing from 0.
    if (m_fLookAhead == 0.0f) m_fLookAhead = target;
    if (m_pSmoother) m_pSmoother->StartValueTransition(m_fLookAhead, target);
  }
  return true;
}

// Returns a facade that already has its engine, or null. The caller owns it, and deleting it
// deletes the engine.
CGpsAndNavEng* CGpsAndNavEng::Make() {
  CGpsAndNavEng* facade = new CGpsAndNavEng();
  if (facade && !facade->Create()) {
    delete facade;
    facade = nullptr;
  }
  return facade;
}

CGpsAndNavEng::~CGpsAndNavEng() {
  delete m_pEngine;
  m_pEngine = nullptr;
}

// Replaces an existing engine, so pointers obtained from the old one are no longer valid.
bool CGpsAndNavEng::Create() {
  delete m_pEngine;
  m_pEngine = tq7GpsAndNav::Create();
  return m_pEngine != nullptr;
}

// Not a plain read: it takes the smoother's next transition value and stores it in the engine
// before returning it.
float CGpsAndNavEng::GetLookAheadDistance() {
  CSmoother* s = m_pEngine->GetSmoother();
  if (s) m_pEngine->SetLookAheadDistance(s->NextTransitionValue());
  return m_pEngine->GetLookAheadDistance();
}

void CGpsAndNavEng::SetLocationSource(int32 value) {
  if (CSmoother* s = m_pEngine->GetSmoother()) s->SetLocationSource(double(value));
}

bool CGpsAndNavEng::IsSmootherStateFlagSet() {
  CSmoother* s = m_pEngine->GetSmoother();
  return s && s->IsFlagSet(1);
}

bool CGpsAndNavEng::TakeSplineChanged() { return GetSmoother()->TakeSplineChanged(); }
bool CGpsAndNavEng::HasSpline() { return GetSmoother()->HasSpline(); }
bool CGpsAndNavEng::IsRouteStraightAhead(uint32 metres) { return GetSmoother()->IsRouteStraightAhead(metres); }
bool CGpsAndNavEng::HasHeadingChanged() { return GetSmoother()->HasHeadingChanged(); }
bool CGpsAndNavEng::ComputeFollowCarInfo(TFollowCar* info) { return GetSmoother()->ComputeFollowCarInfo(info); }

// Returns null while there is no engine or smoother, so callers must test the pointer.
double* CGpsAndNavEng::SetPredictionTime(int32 ms) {
  CSmoother* s = m_pEngine ? m_pEngine->GetSmoother() : nullptr;
  return s ? s->SetPredictionTime(ms) : nullptr;
}
