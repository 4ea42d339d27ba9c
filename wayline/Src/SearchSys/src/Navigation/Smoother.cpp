// The position smoother's pipeline: fix checks, the heading window, the
// accuracy state and cost limits, the transport filter, entering and
// leaving dead reckoning, the value ramp and the small queries. Matching
// is in SmootherMatch.cpp.
#include "SearchSys/inc/Navigation/Smoother.h"

#include <cmath>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Platform/TQ7Time.h"
#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
const double kPi = 3.14159265358979323846;

// An angle into [-180, 180).
double Wrap180(double a) {
  // std::fmod keeps the sign of its dividend, so a negative remainder needs 360 added before the
  // shift back. A turn from 10 to 350 gives 340, then 520 mod 360 = 160, and the result is -20.
  // Exactly 180 comes out as -180.
  a = std::fmod(a + 180.0, 360.0);
  if (a < 0) a += 360.0;
  return a - 180.0;
}
}  // namespace

int32 CSmoother::GetApplicationId() { return tq7Platform::GetProductCode(); }

// Times are held in microseconds of UTC, which is why callers divide by 1000 before comparing with
// a limit in milliseconds.
int64 CSmoother::NowUs() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue();
}

CSmoother::CSmoother() {
  TGpsPositionEx blank;
  blank.altitude = 0.0f;
  m_previous = m_current = m_transportAnchor = m_headingAnchor = m_lastRaw = blank;
  m_lastOutput = m_headingReference = m_rawMarker = m_outputMarker = blank;
  // Reset leaves the fix rate fields and the prediction time alone, so the constructor sets them
  // itself afterwards.
  Reset();
  m_nFixCounter = 0;
  m_dFixRate = 5.0;
  m_nRateStart = NowUs();
  m_fLookAhead = 0.0f;
  m_dPredictionMs = 0.0;
}

// A null engine is refused and the earlier pointers stay in place. The routing and the reader are
// fetched once here, so a change of either inside the engine is not seen until this is called
// again.
bool CSmoother::SetGpsAndNav(tq7GpsAndNav* engine) {
  if (!engine) return false;
  m_pEngine = engine;
  m_pRouting = engine->GetRouting();
  m_pReader = engine->GetReader();
  m_processor.SetSources(m_pRouting, m_pReader);
  return true;
}

// Zero offsets make the blends in ApplyBlends add nothing, so the next output stands exactly on
// its estimate. The push ahead, fLookValue, is left out on purpose of this list: a fallback must
// not make it start again, and Reset clears it separately.
void CSmoother::ClearOutputState() {
  m_out.nPositionBlendMs = m_out.nHeadingBlendMs = 0;
  m_out.vPositionOffset = vec2d();
  m_out.fHeadingOffset = 0.0f;
  m_out.fFollowValue = 0.0f;
  m_out.nFollowTime = NowUs();
  m_out.spread.Reset();
}

// The two counts say how many leading entries are real; kNoHeading and empty boxes only fill the
// rest.
void CSmoother::ClearHeadingWindow() {
  for (double& h : m_arrHeadingWindow) h = kNoHeading;
  m_nHeadingWindow = 0;
  for (recti& b : m_arrSlowBoxes) b = recti();
  m_nSlowBoxes = 0;
}

void CSmoother::Reset() {
  m_bNewOutput = 0;
  ClearOutputState();
  // The push ahead starts again from nothing.
  m_out.fLookValue = 0.0f;
  m_out.nLookTime = NowUs();
  m_nScored = 0;
  m_nSelected = TQ7INT_MAX;
  // -1 stands for "no heading remembered"; SmoothFix compares with exactly this value.
  m_dRememberedHeading = -1.0;
  ForgetMatchedPoint();
  int64 now = NowUs();
  // Starting the three-satellite timer at now means that for the first 10 seconds no acceleration
  // or turn rate is derived and the trusted speed keeps the default set below, 10 m/s or 36 km/h.
  m_nThreeSatellites = m_nFrozenCall = m_nDeadReckoningStart = m_nWeakFixStart = m_nInvalidOutput = m_nAnchorTime =
      now;
  m_nFrozenTotalMs = 0;
  m_fTrustedSpeed = 10.0f;
  m_fDeadReckoningSpeed = 0.0f;
  m_nTransportState = 0;
  for (vec2i& o : m_arrOffsets) o = vec2i(0, 0);
  m_nOffsets = 0;
  m_dDevX = m_dDevY = -1.0;
  m_bJump = 0;
  // Clears the ten lowest flag bits; higher bits survive a reset.
  m_nFlags &= ~0x3FFu;
  m_nCostLimit = 10;
  m_fLookAhead = 0.0f;
}

// Goes on from the last output as a standing car. With keepFix set, the validity and quality of
// that output are kept; otherwise the record is marked as having no fix.
void CSmoother::ResetMatch(uint32 keepFix) {
  int64 now = NowUs();
  m_current = m_lastOutput;
  m_current.acceleration = 0.0f;
  m_current.speed = 0.0f;
  m_current.satellites = 0;
  if (!keepFix) {
    m_current.fixQuality = 1;
    m_current.fixValid = 0;
  }
  // The fresh time also holds back dead reckoning and fallback in DoEGPS, which wait until the
  // current record is more than 2 seconds old.
  m_current.deviceTime = m_current.fixTime = now;
  ClearOutputState();
  ClearHeadingWindow();
}

void CSmoother::ResetForRoute() {
  ForgetMatchedPoint();
  m_nFlags &= ~uint32(eRouteSegments);
  m_nTransportStart = NowUs();
  // With a matched link, the car takes the link's heading at once. The turn rate and the blends
  // are dropped with it, as they would otherwise swing the display away from that heading.
  if (m_pEngine && m_pEngine->GetProgress().match.nLinkID != -1) {
    double h = m_pEngine->GetProgress().match.dHeading;
    m_current.heading = float(h);
    m_dRememberedHeading = h;
    m_current.turnRate = 0.0f;
    ClearOutputState();
    m_fLookAhead = 0.0f;
  }
  m_processor.Reset(1);
}

bool CSmoother::HasTransportPreference() const { return m_pEngine && m_pEngine->HasTransportPreference(); }

// Speeds are in m/s and the limit in km/h, hence 3.6. In transport mode two valid records are
// enough, whatever their speeds.
bool CSmoother::BothMoving(double kmh) const {
  return IsValid(m_previous) && IsValid(m_current) &&
         (IsFlagSet(eTransportMode) || (m_previous.speed * 3.6 > kmh && m_current.speed * 3.6 > kmh));
}

// True when the last four slow fixes lie close together. Each box reaches 10 units to either side
// of its fix, so a union of at most 39 means the fixes spread over at most 19 units on each axis:
// x of 100 and 119 gives 90 to 129 and passes, 100 and 120 fails.
bool CSmoother::SlowBoxesStable() const {
  if (m_nSlowBoxes < 4) return false;
  recti u = m_arrSlowBoxes[0];
  for (const recti& b : m_arrSlowBoxes) {
    if (b.left < u.left) u.left = b.left;
    if (b.top < u.top) u.top = b.top;
    if (b.right > u.right) u.right = b.right;
    if (b.bottom > u.bottom) u.bottom = b.bottom;
  }
  return u.right - u.left <= 39 && u.bottom - u.top <= 39;
}

// Runs one cycle: check the raw fix, settle the dead reckoning state, replace the fix by a made
// one if needed, smooth and match it, then carry the result to the present. The return value tells
// whether this cycle took in something new; the output is filled in either case.
bool CSmoother::ProcessPosition(TGpsPositionEx& out, const TGpsPositionEx& in) {
  int64 now = NowUs();
  // Calls are counted over windows of 3 seconds, so 15 counted calls give a rate of 5. The clamp
  // to 1..30 keeps the step count in StartValueTransition reasonable.
  if ((now - m_nRateStart) / 1000 < 3000) {
    ++m_nFixCounter;
  } else {
    double rate = m_nFixCounter / 3.0;
    m_dFixRate = rate < 1.0 ? 1.0 : rate > 30.0 ? 30.0 : rate;
    m_nFixCounter = 0;
    m_nRateStart = now;
  }
  TGpsPositionEx fix = in;
  // Two satellites or fewer count as no fix, so a fix that DoEGPS later sees as weak has three,
  // unless its validity was set elsewhere.
  if (fix.satellites <= 2) fix.fixValid = 0;
  CheckFix(fix);
  m_rawMarker = fix;
  // The return value is not needed here: DoEGPS passes its decision on through the flags, which
  // the next line reads. A made fix then takes the same way through SmoothFix as a real one.
  DoEGPS(fix);
  if (IsFlagSet(eDeadReckoning) && !IsFlagSet(eDeadReckoningExpired)) MakeDeadReckonedFix(fix);
  SmoothFix(fix);
  out = m_current;
  // This must run while m_bNewOutput is still set, because that flag starts the blend from the old
  // estimate to the new one. It is cleared right after, so that later calls without a new fix just
  // continue the blend.
  ExtrapolateOutput(out, true);
  m_outputMarker = out;
  bool result = m_bNewOutput != 0;
  m_bNewOutput = 0;
  // Stored before PredictAhead moves the output. FallBack and ResetMatch restart from this record,
  // and with the push included the car would creep forward at each fallback.
  m_lastOutput = out;
  for (int32 i = 0; i < TQ7::TAdvancedLocation::kSatellites; ++i) {
    out.satSignals[i] = in.satSignals[i] < 200 ? in.satSignals[i] : 0xFF;
    out.satElevations[i] = in.satElevations[i];
    out.satAzimuths[i] = in.satAzimuths[i];
  }
  PredictAhead(out, m_dPredictionMs);
  return result;
}

// Marks a fix invalid when the source repeats itself or the coordinates cannot be right. Repeats
// are measured in time, not in number: with one call a second, the second repeat brings the total
// to 2000 ms and still passes, the third does not.
void CSmoother::CheckFix(TGpsPositionEx& in) {
  int64 now = NowUs();
  bool frozen = IsValid(in) && in.speedValid && m_lastRaw.speedValid && in.fixTime == m_lastRaw.fixTime &&
                in.latitude == m_lastRaw.latitude && in.longitude == m_lastRaw.longitude &&
                in.speed == m_lastRaw.speed;
  // Replaced after the comparison above, which needs the fix of the call before.
  m_lastRaw = in;
  if (frozen) {
    m_nFrozenTotalMs += int32((now - m_nFrozenCall) / 1000);
    if (m_nFrozenTotalMs > 2000) in.fixValid = 0;
  } else {
    m_nFrozenTotalMs = 0;
  }
  m_nFrozenCall = now;
  // The range test is written as a negated "inside", so a NaN coordinate, for which each
  // comparison is false, is rejected too. A fix within a millionth of a degree of latitude 0 or
  // longitude 0 is also rejected.
  if (IsValid(in) && !(in.latitude > -90.000001 && in.latitude < 90.000001 && in.longitude > -180.000001 &&
                       in.longitude < 180.000001 && std::fabs(in.latitude) > 0.000001 &&
                       std::fabs(in.longitude) > 0.000001))
    in.fixValid = 0;
}

// Holds the last shown position as a standing, invalid record. The heading window is emptied so
// that headings from before the gap are not averaged with those after it.
void CSmoother::FallBack() {
  int64 now = NowUs();
  m_current = m_lastOutput;
  m_current.speed = 0.0f;
  m_current.acceleration = 0.0f;
  m_current.satellites = 0;
  m_current.fixQuality = 1;
  m_current.fixValid = 0;
  m_current.deviceTime = m_current.fixTime = now;
  ClearOutputState();
  ClearHeadingWindow();
}

// Decides whether dead reckoning starts, goes on, expires or ends, and returns whether it is in
// force. The upper half handles usable fixes, the lower half their absence.
bool CSmoother::DoEGPS(const TGpsPositionEx& fix) {
  if (IsFlagSet(eTransportMode) || fix.locationKind == TQ7::kLocationEmulator) return false;
  bool usable = IsValid(fix) && fix.speedValid;
  int64 now = NowUs();
  if (usable) {
    if (!IsFlagSet(eDeadReckoning)) return false;
    // Four satellites end dead reckoning at once; a weaker fix has to hold on for more than 5
    // seconds first.
    if (fix.satellites >= 4) {
      m_nFlags &= ~uint32(eDeadReckoning | eNoUsableFix | eDeadReckoningExpired);
      TQ7_LOG(3, "Exit EGPS mode 1!");
      return false;
    }
    // The flag is set by each call without a usable fix, so the first weak fix after a gap
    // restarts the 5 seconds. Weak fixes from 0 s, a gap at 3 s and weak fixes again from 4 s end
    // the mode after 9 s, not after 5 s.
    if (IsFlagSet(eNoUsableFix)) {
      m_nWeakFixStart = now;
      m_nFlags &= ~uint32(eNoUsableFix);
      return true;
    }
    if ((now - m_nWeakFixStart) / 1000 > 5000) {
      m_nFlags &= ~uint32(eDeadReckoning | eDeadReckoningExpired);
      TQ7_LOG(3, "Exit EGPS mode 2!");
      return false;
    }
    return true;
  }
  CGPSInfo* g = m_pEngine ? &m_pEngine->GetProgress() : nullptr;
  bool sinceRecord = (now - m_current.deviceTime) / 1000 > 2000;
  if (!IsFlagSet(eDeadReckoning)) {
    // All four recent match costs must be within the reliable limit; an incomplete history does
    // not count as reliable.
    bool costsReliable = g && g->nMatchCosts >= 4;
    if (g)
      for (int32 c : g->arrMatchCosts) costsReliable = costsReliable && c <= g->nReliableCost;
    bool noFix = !IsValid(fix) || (IsFlagSet(eRestrictedFix) && !fix.speedValid);
    // Extrapolating makes sense only from a car that was moving, well matched and steady in
    // heading. In other cases a lost fix leads to the fallback, which holds the position.
    if (sinceRecord && BothMoving(2.0) && costsReliable && g && g->bHeadingStable && noFix) {
      EnterDeadReckoning();
    } else if (sinceRecord && !IsValid(fix)) {
      FallBack();
    }
  } else if (!IsFlagSet(eDeadReckoningExpired)) {
    if (!IsFlagSet(eRestrictedFix)) {
      bool guiding = m_pRouting && m_pRouting->IsRouteAvailable(true) && g && g->nGuidanceState == 7;
      int64 limit = guiding ? 30000 : 5000;
      // While eRestrictedFix is set the time limit does not run. This flag remembers that, so the
      // clock starts afresh once the restriction is gone instead of expiring at once.
      if (IsFlagSet(eRestartDeadReckoning)) {
        m_nDeadReckoningStart = now;
        m_nFlags &= ~uint32(eRestartDeadReckoning);
      }
      if ((now - m_nDeadReckoningStart) / 1000 > limit) m_nFlags |= eDeadReckoningExpired;
    } else {
      m_nFlags |= eRestartDeadReckoning;
    }
    // The call that finds the time run out falls back itself. The expired flag then also keeps
    // ProcessPosition from making a fix.
    if (IsFlagSet(eDeadReckoningExpired)) FallBack();
  } else {
    FallBack();
  }
  m_nFlags |= eNoUsableFix;
  return IsFlagSet(eDeadReckoning);
}

void CSmoother::EnterDeadReckoning() {
  m_nFlags = (m_nFlags & ~uint32(eDeadReckoning | eDeadReckoningExpired)) | eDeadReckoning;
  m_nDeadReckoningStart = NowUs();
  m_fDeadReckoningSpeed = m_fTrustedSpeed;
  // Both records get the same speed, so their difference gives no acceleration and BothMoving
  // judges by the trusted speed.
  m_current.speed = m_previous.speed = m_fTrustedSpeed;
  m_current.acceleration = m_previous.acceleration = 0.0f;
  TQ7_LOG(3, "Entered EGPS mode!");
}

// Does nothing until the current record is more than a second old. Since each made fix becomes the
// current record with a fresh time, this yields roughly one fix a second.
void CSmoother::MakeDeadReckonedFix(TGpsPositionEx& fix) {
  if (!IsFlagSet(eGoodMatch) || (NowUs() - m_current.deviceTime) / 1000 <= 1000) return;
  // The rest of the record (validity bytes, kind) is the current record's;
  // position, heading and times come from the extrapolation.
  fix.CopyLeadingPart(m_current);
  TGpsPositionEx shown = fix;
  ExtrapolateOutput(shown, false);
  fix.latitude = shown.latitude;
  fix.longitude = shown.longitude;
  fix.heading = shown.heading;
  fix.deviceTime = shown.deviceTime;
  fix.fixTime = shown.fixTime;
  // These values let the made fix pass the checks that follow: five satellites is above the weak
  // limit, and an accuracy of -1 takes the "no accuracy" branch of UpdateAccuracyState. The speed
  // stays at the value from entry.
  fix.fixQuality = 3;
  fix.fixValid = 1;
  fix.satellites = 5;
  fix.accuracy = -1.0f;
  fix.synthetic = 1;
  fix.speed = m_fDeadReckoningSpeed;
  fix.speedValid = 1;
  fix.acceleration = 0.0f;
}

void CSmoother::SmoothFix(TGpsPositionEx& in) {
  int64 now = NowUs();
  if (!IsValid(in) || (IsFlagSet(eRestrictedFix) && !in.speedValid)) {
    if (IsFlagSet(eTransportMode) && IsValid(m_current)) FallBack();
    if (IsValid(m_current)) return;
    // Without any valid record the caller is still told of new output, but not more than about
    // once a second.
    if (now - m_nInvalidOutput > 1000999) {
      m_bNewOutput = 1;
      m_nInvalidOutput = now;
    }
    return;
  }
  if (in.satellites == 3) m_nThreeSatellites = now;
  // The trusted speed is what dead reckoning will drive on, so it is taken from good fixes only:
  // four satellites, and no three-satellite fix in the last 10 seconds. Excluding dead reckoning
  // keeps made fixes from feeding it.
  if ((now - m_nThreeSatellites) / 1000 > 10000 && in.satellites >= 4 && !IsFlagSet(eDeadReckoning) &&
      !IsFlagSet(eRestrictedFix))
    m_fTrustedSpeed = in.speed;
  // The same fix delivered again is not matched twice; the output is still carried forward by
  // ExtrapolateOutput.
  if (in.fixTime == m_current.fixTime) return;
  m_bNewOutput = 1;
  bool emulator = in.locationKind == TQ7::kLocationEmulator;
  if (emulator) {
    if (!IsValid(m_previous) && IsValid(m_current)) m_current.heading = in.heading;
    if (!(IsValid(m_previous) && IsValid(m_current))) m_dRememberedHeading = in.heading;
  }
  bool transport = HasTransportPreference();
  if (emulator || transport) {
    ClearHeadingWindow();
  } else {
    // Headings at walking pace or below are too noisy to use. A window not yet full is dropped,
    // but a full one is kept, so a car that stops goes on showing its averaged heading.
    if (in.speed * 3.6 <= 2.0 || !in.headingValid) {
      if (m_nHeadingWindow < 4) {
        for (double& h : m_arrHeadingWindow) h = kNoHeading;
        m_nHeadingWindow = 0;
      }
    } else {
      if (m_nHeadingWindow == 4) {
        for (int32 i = 0; i < 3; ++i) m_arrHeadingWindow[i] = m_arrHeadingWindow[i + 1];
        m_nHeadingWindow = 3;
      }
      m_arrHeadingWindow[m_nHeadingWindow++] = in.heading;
    }
    if (in.speed * 3.6 < 5.0) {
      vec2i p = ToFrame(in.latitude, in.longitude);
      if (m_nSlowBoxes == 4) {
        for (int32 i = 0; i < 3; ++i) m_arrSlowBoxes[i] = m_arrSlowBoxes[i + 1];
        m_nSlowBoxes = 3;
      }
      m_arrSlowBoxes[m_nSlowBoxes++] = recti(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
    }
  }
  // The shift must come after the duplicate test above; otherwise a repeated fix would fill both
  // records and the speed and heading differences would vanish.
  m_previous = m_current;
  m_current = in;
  UpdateAccuracyState();
  if (!emulator && !transport) {
    // Four headings are needed before the average replaces the fix's own heading.
    if (m_nHeadingWindow == 4) {
      m_current.heading = float(AverageHeadings(m_arrHeadingWindow));
      m_current.headingValid = 1;
    }
    if (BothMoving(5.0)) {
      for (recti& b : m_arrSlowBoxes) b = recti();
      m_nSlowBoxes = 0;
    }
  }
  // May rewrite position, speed and heading of the current record, so the heading for matching is
  // chosen after it.
  FilterTransportFix(m_current);
  double heading = 0.0;
  if (m_current.headingValid) {
    heading = m_current.heading;
  } else if (!IsFlagSet(eTransportMode) && !BothMoving(2.0) && m_dRememberedHeading != -1.0) {
    heading = m_dRememberedHeading;
  }
  uint32 mode = m_pEngine && m_pEngine->GetProgress().nUTurnWaitStartMs != 0 ? 1 : 0;
  Match(m_current, heading, mode);
  PostMatchProcess(m_current, heading);
  m_lastOutput = m_current;
}

// Sums the headings unwrapped, each as the one before plus the shorter turn, so north is no break.
// 350, 0, 10, 20 become 350, 360, 370, 380 with mean 365, which gives 5; a plain mean would give
// 95.
double CSmoother::AverageHeadings(const double h[4]) {
  double u = h[0], sum = h[0];
  for (int32 k = 1; k < 4; ++k) {
    u += Wrap180(h[k] - h[k - 1]);
    sum += u;
  }
  double r = std::fmod(sum / 4.0, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

void CSmoother::UpdateAccuracyState() {
  bool transport = IsFlagSet(eTransportMode);
  // f is the wide cost limit and g the normal one; both are higher in transport mode.
  int32 f = transport ? 120 : 60, g = transport ? 65 : 10;
  CGPSInfo* info = m_pEngine ? &m_pEngine->GetProgress() : nullptr;
  // The relaxed limit lasts while all four recent costs are at least g. One cost below g drops the
  // flag, and the accuracy decides again.
  if (IsFlagSet(eRelaxedLimit)) {
    bool all = info && info->nMatchCosts >= 4;
    if (info)
      for (int32 c : info->arrMatchCosts) all = all && c >= g;
    if (all) {
      m_nCostLimit = f;
      return;
    }
    m_nFlags &= ~uint32(eRelaxedLimit);
  }
  if (!info) return;
  double a = m_current.accuracy;
  // An accuracy of -1 or less means none was reported. The history is emptied so that old values
  // do not mix with later ones.
  if (TQ7RoundHalfAway(a) <= -1) {
    m_nCostLimit = g;
    m_nFlags &= ~uint32(ePoorAccuracy);
    for (double& e : info->arrAccuracies) e = -1.0;
    info->nAccuracies = 0;
    return;
  }
  if (info->nAccuracies == 4) {
    for (int32 i = 0; i < 3; ++i) info->arrAccuracies[i] = info->arrAccuracies[i + 1];
    info->nAccuracies = 3;
  }
  info->arrAccuracies[info->nAccuracies++] = a;
  // The oldest entry is left out of the mean: 50, 10, 20, 30 gives 20, which is just poor. A
  // single entry gives 0 and so counts as good.
  double mean = 0.0;
  if (info->nAccuracies > 1) {
    for (int32 i = 1; i < info->nAccuracies; ++i) mean += info->arrAccuracies[i];
    mean /= info->nAccuracies - 1;
  }
  if (mean >= 20.0) {
    m_nFlags |= ePoorAccuracy;
    m_nCostLimit = f;
    info->nReliableCost = 75;
    return;
  }
  m_nFlags &= ~uint32(ePoorAccuracy);
  m_nCostLimit = g;
  info->nReliableCost = 50;
}

// Steadies fixes in transport mode with two anchors: one holds the position while standing, the
// other gives a heading over a longer distance. State 0 reseeds both, 1 means anchored without a
// heading, 2 means a heading has been measured.
void CSmoother::FilterTransportFix(TGpsPositionEx& record) {
  int64 now = NowUs();
  if (HasTransportPreference()) {
    if (!IsFlagSet(eTransportMode)) {
      m_nFlags |= eTransportMode;
      m_nTransportState = 0;
      m_nTransportStart = now;
      m_nCostLimit = 65;
    }
  } else {
    m_nFlags &= ~uint32(eTransportMode);
    // 65 and 120 are the limits of transport mode, so they must not outlive it.
    if (m_nCostLimit == 65 || m_nCostLimit == 120) m_nCostLimit = 10;
  }
  if (!IsValid(m_transportAnchor) || m_nTransportState == 0) m_transportAnchor = record;
  if (!IsValid(m_headingAnchor) || m_nTransportState == 0) m_headingAnchor = record;
  if (!IsValid(record) || !IsValid(m_transportAnchor) || !IsValid(m_headingAnchor) || !IsFlagSet(eTransportMode) ||
      m_current.locationKind == TQ7::kLocationEmulator || tq7Platform::GetProductCode() == 48)
    return;
  vec2i p = ToFrame(record.latitude, record.longitude);
  vec2i pa = ToFrame(m_transportAnchor.latitude, m_transportAnchor.longitude);
  vec2i ph = ToFrame(m_headingAnchor.latitude, m_headingAnchor.longitude);
  double a = FrameDistanceD(p, pa), b = FrameDistanceD(p, ph);
  int64 t = (record.fixTime - m_headingAnchor.fixTime) / 1000000;
  // Takes the smaller of the measured and the reported speed: 30 m in 10 s with 5 m/s reported
  // gives 3. If time ran backwards, 1.1 is used, which is above the 0.1 limit below and so does
  // not pass for standing.
  double s = t == 0 ? 0.0 : t < 0 ? 1.1 : std::fmin(b / double(t), double(record.speed));
  if (a <= 2.0 || (a <= 50.0 && s <= 0.1)) {
    if ((record.fixTime - m_nAnchorTime) / 1000000 > 2) {
      m_transportAnchor.speed = float(s);
      m_nAnchorTime = record.fixTime;
    }
    // The times must survive the copy of the anchor. With the anchor's old fixTime in the current
    // record, SmoothFix could not recognise a repeated fix.
    int64 device = record.deviceTime, fixTime = record.fixTime;
    int32 kind = record.locationKind;
    record = m_transportAnchor;
    record.deviceTime = device;
    record.fixTime = fixTime;
    record.locationKind = kind;
  } else {
    double heading;
    // Once a heading is known, it is measured again only after more than 10 m from the heading
    // anchor, so position noise over short steps does not turn the car.
    if (b > 10.0 || m_nTransportState < 2) {
      heading = Bearing(ph, p);
      if (heading <= 0.0) heading += 360.0;
      m_headingAnchor = record;
      m_headingAnchor.heading = float(heading);
      m_headingAnchor.speed = float(s);
      m_nTransportState = 2;
    } else {
      heading = m_headingAnchor.heading;
    }
    record.heading = float(heading);
    record.speed = m_headingAnchor.speed;
    m_transportAnchor = record;
    m_nAnchorTime = record.fixTime;
  }
  if (m_nTransportState == 0) m_nTransportState = 1;
}

void CSmoother::StartValueTransition(float from, float to) {
  if (from == to && to == m_fTo) return;
  int64 now = NowUs();
  // A ramp towards a value other than 0 is not disturbed until it has finished and 5 seconds have
  // passed since its start. This keeps the value from swinging to and fro.
  if (m_fTo != 0.0f && (m_nStep < m_nSteps || (now - m_nTransitionStart) / 1000 < 5000)) return;
  m_fFrom = from;
  m_fTo = to;
  m_nStep = 0;
  // Enough steps for about 2 seconds with one step per fix: a rate of 5 gives 10.
  int32 steps = TQ7RoundHalfAway(2.0 * m_dFixRate);
  m_nSteps = steps < 1 ? 1 : steps;
  m_nTransitionStart = now;
}

// The first call returns the start value itself. From 0 to 100 in 10 steps it yields 0, 10, up to
// 90, and 100 from then on.
float CSmoother::NextTransitionValue() {
  if (m_nStep < m_nSteps) {
    float v = m_fFrom + (float(m_nStep) / float(m_nSteps)) * (m_fTo - m_fFrom);
    ++m_nStep;
    return v;
  }
  return m_fTo;
}

bool CSmoother::IsMovingReliably() const { return BothMoving(5.0) || SlowBoxesStable(); }

// Without reliable movement the cost is not looked at and counts as over the limit.
bool CSmoother::IsCostOverLimit() const {
  if (!IsMovingReliably()) return true;
  return m_pEngine && m_pEngine->GetProgress().match.nCost > m_nCostLimit;
}

bool CSmoother::HasHeadingChanged() {
  if (!IsValid(m_lastOutput) && m_current.speed * 3.6 >= 5.0) return false;
  if (IsValid(m_headingReference)) {
    vec2i a = ToFrame(m_lastOutput.latitude, m_lastOutput.longitude);
    vec2i b = ToFrame(m_headingReference.latitude, m_headingReference.longitude);
    // More than 15 m from the reference, a turn is no longer judged against it; the comparison
    // starts anew from the last output.
    if (FrameDistanceD(a, b) > 15.0) {
      m_headingReference = m_lastOutput;
      return false;
    }
    double d = double(m_lastOutput.heading) - double(m_headingReference.heading);
    // Gives the difference across north correctly: from 355 to 5, d is -350, then 170, then -10,
    // so 10 degrees, which is a change. Below 9 the heading counts as the same.
    int32 r = TQ7RoundHalfAway(std::fabs(d + 180.0));
    if (std::abs((r % 360) - 180) < 9) return false;
  }
  m_headingReference = m_lastOutput;
  return true;
}


// One scale, taken at the origin's latitude, serves the whole frame. An origin y of 6000000 is 60
// degrees and gives 0.5; without a reader the scale is 1.
double CSmoother::LongitudeScale() const {
  double oy = m_pReader ? m_pReader->GetOriginY() : 0.0;
  return std::cos(oy / 100000.0 * kPi / 180.0);
}

// Frame units are 1/100000 degree from the origin, with y growing southwards: for an origin y of
// 5200000, latitude 52.001 gives y = -100.
vec2i CSmoother::ToFrame(double latitude, double longitude) const {
  double ox = m_pReader ? m_pReader->GetOriginX() : 0.0, oy = m_pReader ? m_pReader->GetOriginY() : 0.0;
  return vec2i(TQ7RoundHalfAway(longitude * 100000.0 - ox), TQ7RoundHalfAway(oy - latitude * 100000.0));
}

double CSmoother::FrameDistanceD(const vec2i& a, const vec2i& b) const {
  double k = m_pReader ? m_pReader->GetMetresPerUnit() : CWGS84Utils::kMetresPerDegree / 100000.0;
  double dx = (b.x - a.x) * k * LongitudeScale(), dy = (b.y - a.y) * k;
  return std::sqrt(dx * dx + dy * dy);
}

// Clockwise from north, in [0, 360); the east part goes first into atan2 for that reason. Due east
// gives 90, and two equal points give 0.
double CSmoother::Bearing(const vec2i& from, const vec2i& to) const {
  double dx = (to.x - from.x) * LongitudeScale(), dy = double(from.y - to.y);  // north positive
  if (dx == 0 && dy == 0) return 0.0;
  double h = std::atan2(dx, dy) * 180.0 / kPi;
  if (h < 0) h += 360.0;
  if (h >= 360.0) h -= 360.0;
  return h;
}

vec2d CSmoother::DeadReckon(const TGpsPositionEx& r, int64 ms) const {
  const double s = double(ms) / 1000.0;
  // Uniform acceleration: 10 m/s with 2 m/s² over 500 ms gives 5 + 0.25 = 5.25 m.
  const double metres = s * r.speed + s * s * r.acceleration * 0.5;
  TGpsPositionEx moved = r;
  MoveAlongHeading(moved, metres);
  return vec2d(moved.longitude, moved.latitude);
}

void CSmoother::MoveAlongHeading(TGpsPositionEx& r, double metres) const {
  // Metres become degrees of arc on the equatorial radius of WGS84. The longitude step is then
  // divided by the scale, since a degree of longitude is shorter away from the equator.
  const double d = metres / 6378137.0 * 57.29577951308232;
  const double h = double(r.heading) * 0.017453292519943295;
  const double k = LongitudeScale();
  r.latitude = r.latitude + d * std::cos(h);
  r.longitude = (d * std::sin(h) + r.longitude * k) / k;
}

void CSmoother::ComputeTurnRate(int32 ms) {
  const double d = Wrap180(double(m_current.heading) - double(m_previous.heading));
  const int64 now = NowUs();
  // A jump of 45 degrees or more is not carried on as a turn. The rate is also damped: 20 degrees
  // in one second give 3 degrees per second, or 10 from the emulator.
  if ((now - m_nThreeSatellites) / 1000 > 10000 && BothMoving(2.0) && std::fabs(d) < 45.0 && ms > 0) {
    const double factor = m_current.locationKind == TQ7::kLocationEmulator ? 0.5 : 0.15;
    m_current.turnRate = float(d * factor / (ms / 1000.0));
  } else {
    m_current.turnRate = 0.0f;
  }
}

// Hides the jump between the old and the new estimate. The weight runs from -1 to 0, so the output
// starts at the old estimate and reaches the new one after 1 second, for the heading after 2. At
// 250 ms, three quarters of the position offset are still taken off.
void CSmoother::ApplyBlends(vec2d& position, double& heading, int32 deltaMs) {
  m_out.nPositionBlendMs += deltaMs;
  if (m_out.nPositionBlendMs < 1000) {
    const double w = m_out.nPositionBlendMs / 1000.0 - 1.0;
    position.x += m_out.vPositionOffset.x * w;
    position.y += m_out.vPositionOffset.y * w;
  }
  m_out.nHeadingBlendMs += deltaMs;
  if (m_out.nHeadingBlendMs < 2000) {
    heading += (m_out.nHeadingBlendMs / 2000.0 - 1.0) * m_out.fHeadingOffset;
    heading = std::fmod(heading, 360.0);
    if (heading < 0) heading += 360.0;
    // The blended heading should approach the fix's heading from the old side. If it is already
    // past it after 800 ms, the turn rate has carried it too far, so both the blend and the turn
    // are ended.
    const double beyond = Wrap180(heading - double(m_current.heading));
    const bool sameSide = (beyond > 0 && m_out.fHeadingOffset > 0) || (beyond < 0 && m_out.fHeadingOffset < 0);
    if (sameSide && m_out.nHeadingBlendMs > 800) {
      m_out.fHeadingOffset = 0.0f;
      m_current.turnRate = 0.0f;
      heading = m_current.heading;
    }
  }
}

// Carries the last record to the present. With a spline the car moves along it; otherwise it is
// dead reckoned and blended. Without two valid records, and in transport mode, the record goes out
// unchanged.
void CSmoother::ExtrapolateOutput(TGpsPositionEx& out, bool move) {
  const int64 now = NowUs();
  if (!IsValid(m_previous) || !IsValid(m_current) || IsFlagSet(eTransportMode) ||
      (m_current.locationKind == TQ7::kLocationEmulator && m_current.fixQuality == 1)) {
    out = m_current;
    m_out.nLastCall = now;
    return;
  }
  const bool spline = m_processor.HasSpline();
  const int32 delta = int32((now - m_out.nLastCall) / 1000);
  // The ages of the last two fixes. A fix stamped ahead of this clock (the
  // location source's clock runs ahead of the device's) is taken as just
  // come: carried backwards it would put the car far behind where it is.
  const int64 tB = (now - m_current.deviceTime) / 1000 > 0 ? (now - m_current.deviceTime) / 1000 : 0;
  const int64 tA = (now - m_previous.deviceTime) / 1000 > 0 ? (now - m_previous.deviceTime) / 1000 : 0;
  const double ds = delta / 1000.0;
  vec2d shown(m_current.longitude, m_current.latitude);
  double heading = m_current.heading;
  vec2d estimateA;
  double headingA = 0.0;
  bool advanced = false;  // the estimate on the spline was carried over the last delta
  if (m_bNewOutput) {
    int64 f = (m_current.deviceTime - m_previous.deviceTime) / 1000;
    // The floor of 250 ms keeps two fixes in quick succession from giving a huge acceleration or
    // turn rate.
    if (f < 251) f = 250;
    const bool accelerating = (now - m_nThreeSatellites) / 1000 > 10000 && BothMoving(2.0);
    m_current.acceleration = accelerating ? float((m_current.speed - m_previous.speed) / (f / 1000.0)) : 0.0f;
    out.acceleration = m_current.acceleration;
    if (!spline) {
      ComputeTurnRate(int32(f));
      // The estimate from the previous fix, with its unfinished blend, is what would have been
      // shown now. The new offset is measured from there, so the display does not jump even when a
      // blend is cut short.
      estimateA = DeadReckon(m_previous, tA);
      headingA = m_previous.heading + m_previous.turnRate * tA / 1000.0;
      ApplyBlends(estimateA, headingA, delta);
    } else if (m_processor.HasSlot(1)) {
      // The path within the last delta, not since the fix. With acceleration 2, an age of 3 s and
      // a delta of 1 s, the last term is 2 * 1 * (1 + 4) / 2 = 5, the same as 9 - 4.
      double d = m_out.spread.Step() + m_previous.speed * ds +
                 m_previous.acceleration * ds * (ds + 2.0 * (tA / 1000.0 - ds)) / 2.0;
      if (d < 0) d = 0;
      vec2d p;
      double h;
      m_processor.GetEstimatedGPSPointOnSpline(d, p, h, move, false);
      advanced = move;
    }
  }
  if (!spline) {
    shown = DeadReckon(m_current, tB);
    heading = m_current.heading + m_current.turnRate * tB / 1000.0;
    if (m_bNewOutput) {
      m_out.vPositionOffset = shown - estimateA;
      double dh = std::fmod(heading - headingA, 360.0);
      if (dh <= -180.0) dh += 360.0;
      if (dh > 180.0) dh -= 360.0;
      m_out.fHeadingOffset = float(dh);
      m_out.nPositionBlendMs = m_out.nHeadingBlendMs = 0;
    }
    ApplyBlends(shown, heading, delta);
  } else {
    // Started after the old spread has given its last step above, and before the new one is first
    // stepped below.
    if (m_bNewOutput && m_processor.HasSlot(1)) m_out.spread.Start(m_processor.GetSlotOffset(0), 2000.0);
    // The motion over the last delta is counted once: when the old estimate
    // was already carried to now, only the spread correction is added.
    double d = m_out.spread.Step();
    if (!advanced) d += m_current.speed * ds + m_current.acceleration * ds * (ds + 2.0 * (tB / 1000.0 - ds)) / 2.0;
    if (d < 0) d = 0;
    vec2d p;
    double h = heading;
    m_processor.GetEstimatedGPSPointOnSpline(d, p, h, move, false);
    shown = p;
    heading = h;
  }
  // A braking car would get a negative speed once the fix is old enough, so the value stops at 0.
  double speed = m_current.speed + m_current.acceleration * tB / 1000.0;
  if (speed < 0) speed = 0;
  out.deviceTime = out.fixTime = now;
  out.speed = float(speed);
  out.heading = float(heading);
  out.latitude = shown.y;
  out.longitude = shown.x;
  out.fromSpline = spline ? 1 : 0;
  m_out.nLastCall = now;
}

// Pushes the output ahead by the distance covered in the prediction time, eased over a second:
// with target 20, value 10 and 200 ms gone, the value becomes 12. A pause of a second or more goes
// straight to the target.
void CSmoother::PredictAhead(TGpsPositionEx& out, double predictionMs) {
  m_fLookAhead = 0.0f;
  if (predictionMs == 0) return;
  const int64 now = NowUs();
  const double target = predictionMs * 0.001 * out.speed;
  double e = double((now - m_out.nLookTime) / 1000);
  if (e > 1000) e = 1000;
  m_out.fLookValue += float((target - m_out.fLookValue) * e / 1000.0);
  m_out.nLookTime = now;
  m_fLookAhead = m_out.fLookValue;
  if (m_processor.HasSpline()) {
    vec2d p;
    double h = out.heading;
    m_processor.GetEstimatedGPSPointOnSpline(m_out.fLookValue, p, h, false, true);
    out.latitude = p.y;
    out.longitude = p.x;
    out.heading = float(h);
  } else {
    MoveAlongHeading(out, m_out.fLookValue);
  }
}

bool CSmoother::ComputeFollowCarInfo(TFollowCar* car) {
  if (!car) return true;
  const int64 now = NowUs();
  if (!m_processor.HasSpline()) {
    car->nLookAheadKind = 1;
    car->dLookAhead = car->dMinimum = car->dMaximum = car->dOffset = 0.0;
    car->ptPosition = vec2d(2147483647.0, 2147483647.0);
    car->dHeading = car->dOutputHeading = car->dSpeed = car->dAcceleration = 0.0;
    m_out.fFollowValue = 0.0f;
    m_out.nFollowTime = now;
    return true;
  }
  double d;
  // For kind 0 the look-ahead is in seconds, cut to whole milliseconds; otherwise it is already a
  // distance. 1.5 s at 10 m/s and 2 m/s² gives 15 + 2.25 = 17.25 m.
  if (car->nLookAheadKind == 0) {
    const double t = std::trunc(car->dLookAhead * 1000.0) / 1000.0;
    d = t * m_current.speed + t * t * m_current.acceleration / 2.0;
  } else {
    d = car->dLookAhead;
  }
  d += m_processor.GetSlotOffset(2);
  // The maximum is applied last and wins if the two limits contradict each other.
  if (d < car->dMinimum) d = car->dMinimum;
  if (d > car->dMaximum) d = car->dMaximum;
  double e = double((now - m_out.nFollowTime) / 1000);
  if (e > 1000) e = 1000;
  m_out.fFollowValue += float((d + car->dOffset - m_out.fFollowValue) * e / 1000.0);
  m_out.nFollowTime = now;
  // The shown car is already pushed ahead by m_fLookAhead, so the follow point gets the same push
  // to keep its distance. The value comes from the latest ProcessPosition.
  const double p = m_out.fFollowValue + m_fLookAhead;
  vec2d point;
  double heading = 0.0;
  if (!m_processor.GetEstimatedGPSPointOnSpline(p, point, heading, false, true))
    TQ7_LOG(4, "ComputeFollowCarInfo - GetEstimatedGPSPointOnSpline(%.3f) failed!", p);
  car->ptPosition = point;
  car->dHeading = heading * 0.017453292519943295;
  car->dOutputHeading = double(m_lastOutput.heading) * 0.017453292519943295;
  car->dSpeed = m_current.speed;
  car->dAcceleration = m_current.acceleration;
  return true;
}

uint32 CSmoother::GetChainCount(TChainType type) {
  switch (type) {
    case eRawFixMarker:
    case eCurrentRecordMarker:
    case eLastOutputMarker:
      return 1;
    case eRouteChains:
    case eSpline:
      return m_processor.GetChainCount(type);
  }
  return 0;
}

// Markers are built in the member array m_arrMarker and the caller gets a pointer to it, so the
// next marker request overwrites the points.
bool CSmoother::GetChainPts(TChainType type, uint32 chain, TBuffPoints* points) {
  if (type == eRouteChains || type == eSpline) return m_processor.GetChainPts(type, chain, points);
  if (!points) return false;
  *points = TBuffPoints();
  const TGpsPositionEx* record = type == eRawFixMarker          ? &m_rawMarker
                                 : type == eCurrentRecordMarker ? &m_current
                                 : type == eLastOutputMarker    ? &m_lastOutput
                                                                : nullptr;
  if (!record) return false;
  // In plane metres: frame units times metres per unit, x also times the
  // longitude scale.
  const double k = m_pReader ? m_pReader->GetMetresPerUnit() : CWGS84Utils::kMetresPerDegree / 100000.0;
  const double kx = k * LongitudeScale(), ky = k;
  const vec2i frame = ToFrame(record->latitude, record->longitude);
  const vec2d p(frame.x * kx, frame.y * ky);
  vec2d q[5];
  if (record->headingValid && double(record->heading) != 4294967295.0) {
    const double L = 20.0, h = double(record->heading) * kPi / 180.0;
    // The y axis points south, so forward at heading 0 is (0, -1). The marker is one line that
    // passes the position twice: a crossbar 12 m wide with a 20 m stem ahead.
    const vec2d f(std::sin(h), -std::cos(h)), r(std::cos(h), std::sin(h));
    q[0] = vec2d(p.x + 0.3 * L * r.x, p.y + 0.3 * L * r.y);
    q[1] = p;
    q[2] = vec2d(p.x + L * f.x, p.y + L * f.y);
    q[3] = p;
    q[4] = vec2d(p.x - 0.3 * L * r.x, p.y - 0.3 * L * r.y);
  } else {
    q[0] = vec2d(p.x - 10, p.y - 10);
    q[1] = vec2d(p.x - 10, p.y + 10);
    q[2] = vec2d(p.x + 10, p.y + 10);
    q[3] = vec2d(p.x + 10, p.y - 10);
    q[4] = q[0];
  }
  const double ox = m_pReader ? m_pReader->GetOriginX() : 0.0, oy = m_pReader ? m_pReader->GetOriginY() : 0.0;
  // Undoes the metre scaling and the shift to the origin, giving absolute coordinates in 1/32 of a
  // frame unit.
  for (int32 i = 0; i < 5; ++i)
    m_arrMarker[i] = vec2i(TQ7RoundHalfAway((q[i].x / kx + ox) * 32.0), TQ7RoundHalfAway((oy - q[i].y / ky) * 32.0));
  points->points = m_arrMarker;
  points->count = 5;
  return true;
}
