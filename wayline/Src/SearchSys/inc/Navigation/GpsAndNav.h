// The per-position guidance engine (tq7GpsAndNav), the interface through
// which it calls its host (INavigationEng) and the facade the navigation
// system drives it through (CGpsAndNavEng).
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRoutingEngine;
class CSmoother;
class IRoadNetworkReader;
class IReader;
class IUIString;
namespace tq7Api {
namespace Audio {
class IPrompt;
}
}  // namespace tq7Api

// What the engine asks of and tells its host, in slot order.
class INavigationEng {
 public:
  virtual ~INavigationEng() {}
  virtual void UpdateNavigationDisplay() = 0;
  virtual bool ComputeRoute(int32 mode, bool flag1, bool recalculation) = 0;
  virtual int32 GetRouteCalculationState() = 0;
  virtual bool IsRouteCalculationIdle() = 0;
  virtual void OnRouteCalculated(int32 result) = 0;
  virtual void OnRoadAlarmStarted() = 0;
  virtual void OnRoadAlarmEnded() = 0;
  virtual bool IsMapControllerFlagSet() = 0;
  virtual bool IsMapServiceInViewMode1or4() = 0;
  virtual int32 GetMapServiceSetting() = 0;
  virtual bool GetLastFixTime(uint64* out) = 0;
  virtual bool GetLastFixPosition(vec2i* out) = 0;
  virtual bool IsMapServiceFlagSet() = 0;
  virtual bool QueryRouteInstance(uint32 id, float* value, void* pair) = 0;
  virtual void OnSunrise() = 0;
  virtual void OnSunset() = 0;
  virtual void CheckSpeedAlarms() = 0;
};

// One match candidate of a position.
struct TLinkMapMatchInfo {
  int32 nCost = TQ7INT_MAX;
  int32 nLinkID = -1;
  int32 nTileID = -1;
  vec2i ptMatched = {0, 0};
  int16 nShapeSeg = 0;
  int32 nPathLinkID = TQ7INT_MAX;  // TQ7INT_MAX: off the route
  uint32 nFlags = 0;               // bit 2: the match is not good
  void Clear() {
    nCost = TQ7INT_MAX;
    nPathLinkID = TQ7INT_MAX;
    nLinkID = -1;
  }
};

enum { kGPS_NUM_MATCH_LINKS = 600 };

// The route-progress block of the engine.
struct CGPSInfo {
  static constexpr double kNoValue = 2147483647.0;
  double arrHeadings[3] = {kNoValue, kNoValue, kNoValue};
  int32 nHeadings = 0;
  double arrSpeeds[2] = {kNoValue, kNoValue};
  int32 nSpeeds = 0;
  int32 arrMatchCosts[4] = {TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX};
  int32 nMatchCosts = 0;
  int32 nReliableCost = 50;
  double arrAccuracies[4] = {-1.0, -1.0, -1.0, -1.0};
  int32 nAccuracies = 0;
  TLinkMapMatchInfo match;
  TLinkMapMatchInfo arrCandidates[kGPS_NUM_MATCH_LINKS];
  int32 nFreeMatchLinkID = 0;
  int32 arrRoadFlags[6] = {0, 0, 0, 0, 0, 0};
  int8 nRoadClass = -1;
  int32 nUTurnFlag = 0;
  int32 bSignalLost = 0, bSignalLostHandled = 0;
  int32 nMovingThreshold = 5;  // km/h
  int32 bHeadingStable = 0;
  int32 nGuidanceState = 0, nAnnounceState = 0;
  int32 bRouteStart = 0, bRouteAccepted = 0;
  int32 nProgressResets = 0;  // progress resets of the guidance state machine
  // The newest history heading, or no value.
  double NewestHeading() const { return nHeadings ? arrHeadings[nHeadings - 1] : kNoValue; }
  // Each of the four match costs within the threshold.
  bool IsMatchingReliable() const {
    if (nMatchCosts < 4) return false;
    for (int32 c : arrMatchCosts)
      if (c > nReliableCost) return false;
    return true;
  }
};

// The part of the navigation information record the engine step writes.
struct TNavInfo {
  uint8 bPoorGps = 0;
  uint8 bFillFailed = 0;
  uint8 bNoRoute = 0;
  int32 nFills = 0;
  void Clear() { *this = TNavInfo(); }
};

class tq7GpsAndNav : public tq7Alloc {
 public:
  static constexpr double kNoValue = 2147483647.0;

  tq7GpsAndNav();
  virtual ~tq7GpsAndNav();
  // Null when memory is exhausted.
  static tq7GpsAndNav* Create();

  // reader null: the shared reader of map id -1 and no work buffer.
  bool Init(IReader* reader, IUIString* strings, INavigationEng* navSys, void* routing,
            tq7Api::Audio::IPrompt* const prompt);
  bool SetMapReader(IReader* reader);
  void SetRoutingObj(void* routing);
  void AttachRouting(void* routing);
  void Reset(bool full, bool keepPosition);
  void ResetProgress(bool full);
  void RestartSmoothing(uint32 mode, bool forgetPosition);
  int32 ResetMatching();
  int32 ProcessLocation(TQ7::TAdvancedLocation* location);

  // Queries.
  vec2d GetCurrentPosition() const { return m_ptCurrent; }
  double GetPositionAccuracy() const { return m_dAccuracy; }
  double GetHeadingAccuracy() const { return m_dHeadingAccuracy; }
  bool GetHeading(double* radians, bool preferSensor) const;
  bool HasSpeedOrHeading() const { return m_bSpeedValid || m_bHeadingValid; }
  bool IsHeadingValid() const { return m_bHeadingValid != 0; }
  float GetSpeedKmh() const { return float(m_dSpeed); }
  bool HasNoRecentFix() const { return m_bRecentFix == 0; }
  bool HasLostFix() const { return m_nFixStatus == 0 && m_bRecentFix == 1; }
  bool IsPositionOffMap() const { return m_bOffMap != 0; }
  bool IsMoving() const { return m_gpsInfo.NewestHeading() != kNoValue && m_dSpeed > m_gpsInfo.nMovingThreshold; }
  bool HasSensorHeading() const { return m_dSensorHeading != kNoValue; }
  int32 GetNearestPathLinkIndex() const { return m_gpsInfo.match.nPathLinkID; }
  int32 GetCurrentLinkId() const { return m_gpsInfo.match.nLinkID; }
  int32 GetMapId() const { return m_nMapId; }
  float GetLookAheadDistance() const { return m_fLookAhead; }
  void SetLookAheadDistance(float metres) { m_fLookAhead = metres; }
  bool IsNavigationActive() const { return m_bNavigationActive != 0; }
  void SetNavigationActive(bool active) { m_bNavigationActive = active ? 1 : 0; }
  tq7Api::Audio::IPrompt* GetAudioPrompt() const { return m_pPrompt; }
  CSmoother* GetSmoother() const { return m_pSmoother; }
  CRoutingEngine* GetRouting() const { return m_pRouting; }
  CGPSInfo& GetProgress() { return m_gpsInfo; }
  const TNavInfo& GetNavInfo() const { return m_navInfo; }
  int32 GetFixStatus() const { return m_nFixStatus; }
  uint32 GetWorkBufferSize() const { return m_nBufferSize; }
  // The look-ahead target of a speed in km/h.
  static float LookAheadTarget(float kmh);

  // The fields the routing engine reads and writes.
  uint8 bFollowsRoute = 0;
  int32 nCurrentLink = TQ7INT_MAX;  // index in the path link array
  int32 arrNextSegments[3] = {TQ7INT_MAX, TQ7INT_MAX, TQ7INT_MAX};
  uint32 nTotalDist = 0;
  uint32 nTotalTime = 0;
  int32 nState = -1;
  uint8 nStateByte = 0;
  int32 nResets = 0;
  int32 GetState() const { return nState; }

 private:
  bool RunGuidanceStep(int32 matched);
  bool UpdatePositionState(bool adjustLookAhead);
  void ClearPositionState();
  void ClearCandidates();
  bool FillNavInfo();
  void ApplyProgressReset() { ++m_gpsInfo.nProgressResets; }
  static uint32 NowMs();

  CRoutingEngine* m_pRouting = nullptr;
  IRoadNetworkReader* m_pReader = nullptr;
  int32 m_nMapId = -1;
  INavigationEng* m_pNavSys = nullptr;
  tq7Api::Audio::IPrompt* m_pPrompt = nullptr;
  CSmoother* m_pSmoother = nullptr;
  uint8* m_pWorkBuffer = nullptr;
  uint32 m_nBufferSize = 0;

  double m_dLatitude = kNoValue, m_dLongitude = kNoValue;
  int32 m_nFixStatus = -1, m_nFixQuality = -1, m_nSatellites = 0, m_nLocationKind = 0;
  double m_dHeading = kNoValue, m_dSensorHeading = kNoValue, m_dSpeed = 0.0;
  uint8 m_bFixValid = 0, m_bSpeedValid = 0, m_bHeadingValid = 0;
  double m_dAccuracy = -1.0, m_dHeadingAccuracy = -1.0;

  CGPSInfo m_gpsInfo;
  vec2d m_ptCurrent = {kNoValue, kNoValue};
  int32 m_bOffMap = 0;
  int32 m_bRecentFix = 0;
  uint32 m_nLastFixMs = 0;
  float m_fLookAhead = 400.0f;
  uint8 m_nLastRoadFlag = 0;
  uint32 m_nLastRoadFlagMs = 0;
  uint8 m_bNavigationActive = 0;
  TNavInfo m_navInfo;
  TQ7::TAdvancedLocation m_smootherIn, m_smootherOut;
};

// The one handle of the navigation system on the engine.
class CGpsAndNavEng : public tq7Alloc {
 public:
  // Null when the engine cannot be made.
  static CGpsAndNavEng* Make();
  virtual ~CGpsAndNavEng();
  virtual bool Create();
  virtual bool Init(IReader* reader, IUIString* strings, INavigationEng* navSys, void* routing,
                    tq7Api::Audio::IPrompt* prompt) {
    return m_pEngine->Init(reader, strings, navSys, routing, prompt);
  }
  virtual bool SetMapReader(IReader* reader) { return m_pEngine->SetMapReader(reader); }
  virtual vec2d GetCurrentPosition() { return m_pEngine->GetCurrentPosition(); }
  virtual bool GetHeading(double* radians, bool preferSensor) { return m_pEngine->GetHeading(radians, preferSensor); }
  virtual float GetLookAheadDistance();
  virtual float GetSpeedKmh() { return m_pEngine->GetSpeedKmh(); }
  virtual void Reset(bool keepPosition) { m_pEngine->Reset(true, keepPosition); }
  virtual int32 ResetMatching() { return m_pEngine->ResetMatching(); }
  virtual int32 ProcessLocation(TQ7::TAdvancedLocation* location) { return m_pEngine->ProcessLocation(location); }
  virtual bool IsPositionOffMap() { return m_pEngine->IsPositionOffMap(); }
  virtual bool IsSmootherStateFlagSet();
  virtual bool HasLostFix() { return m_pEngine->HasLostFix(); }
  virtual bool HasNoRecentFix() { return m_pEngine->HasNoRecentFix(); }
  virtual bool HasSensorHeading() { return m_pEngine->HasSensorHeading(); }
  virtual void RestartSmoothing(uint32 mode, bool forgetPosition) { m_pEngine->RestartSmoothing(mode, forgetPosition); }
  virtual void SetRoutingObj(void* routing) { m_pEngine->SetRoutingObj(routing); }
  virtual void AttachRouting(void* routing) { m_pEngine->AttachRouting(routing); }
  // A value of the position source, kept by the smoother.
  void SetLocationSource(int32 value);

  int32 GetMapId() const { return m_pEngine ? m_pEngine->GetMapId() : -1; }
  tq7GpsAndNav* GetEngine() const { return m_pEngine; }
  double* SetPredictionTime(int32 ms);

 private:
  CGpsAndNavEng() {}
  tq7GpsAndNav* m_pEngine = nullptr;
};
