// The position smoother: turns every location that reaches the guidance
// engine into the position guidance and the map show. It checks the fix,
// filters heading and (in transport mode) position, matches the fix to the
// route or the road network, snaps it and picks its heading, carries the
// position through dropouts by dead reckoning, and extrapolates the shown
// position between fixes (blending, or along the route spline).
#pragma once
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/AdminData.h"
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Navigation/RouteSplineProcessor.h"
#include "SearchSys/inc/Navigation/TripStatistics.h"

class tq7GpsAndNav;
class CRoutingEngine;
class IRoadNetworkReader;
struct CGPSInfo;

// The smoother's position record: the location and what the smoother
// estimates of it.
struct TGpsPositionEx : TQ7::TAdvancedLocation {
  float acceleration = 0.0f;  // m/s²
  float turnRate = 0.0f;      // degrees per second
  uint8 synthetic = 0;        // made during dead reckoning
  uint8 fromSpline = 0;       // shown position taken from the route spline
  TGpsPositionEx() {}
  explicit TGpsPositionEx(const TQ7::TAdvancedLocation& l) : TQ7::TAdvancedLocation(l) {}
};

// The follow-car information the smoother computes for the camera.
struct TFollowCar {
  uint8 nLookAheadKind = 0;  // 0 seconds, otherwise metres
  double dLookAhead = 0.0, dMinimum = 0.0, dMaximum = 0.0, dOffset = 0.0;
  vec2d ptPosition = {2147483647.0, 2147483647.0};
  double dHeading = 0.0, dOutputHeading = 0.0, dSpeed = 0.0, dAcceleration = 0.0;
};

class CSmoother : public tq7Alloc, public ISmootherVisualInfo {
 public:
  // State flags.
  enum : uint32 {
    eDeadReckoning = 0x001,
    eNoUsableFix = 0x002,
    eDeadReckoningExpired = 0x004,
    eTransportMode = 0x008,
    eRestrictedFix = 0x010,
    eRestartDeadReckoning = 0x020,
    eRouteSegments = 0x040,
    eGoodMatch = 0x080,
    eRelaxedLimit = 0x100,
    ePoorAccuracy = 0x200,
  };
  static constexpr double kNoHeading = 2147483647.0;

  CSmoother();
  ~CSmoother() override {}

  // The overlay: types 0 and 1 and the spline come from the route
  // processor; types 2, 3 and 4 are markers of five points for the raw
  // fix, the current record and the last output (an arrow 20 m long along
  // a valid heading, else a closed square 20 m wide).
  uint32 GetChainCount(TChainType type) override;
  bool GetChainPts(TChainType type, uint32 chain, TBuffPoints* points) override;
  bool GetSplinePts(uint32 pathLink, TBuffPoints* points) override { return m_processor.GetSplinePts(pathLink, points); }
  bool IsPathLinkInChain(uint32 pathLink) override { return m_processor.IsPathLinkInChain(pathLink); }

  // False for a null engine.
  bool SetGpsAndNav(tq7GpsAndNav* engine);
  tq7GpsAndNav* GetGpsAndNav() const { return m_pEngine; }
  // The platform's product code, the host's application identifier (48
  // switches the transport filter off).
  static int32 GetApplicationId();

  void Reset();
  void ResetMatch(uint32 keepFix);
  void ResetForRoute();
  // The per-location pipeline; true when the output changed.
  bool ProcessPosition(TGpsPositionEx& out, const TGpsPositionEx& in);

  bool IsFlagSet(uint32 mask) const { return (m_nFlags & mask) != 0; }
  void SetFlag(uint32 mask, bool on) { m_nFlags = on ? (m_nFlags | mask) : (m_nFlags & ~mask); }
  // Dead reckoning starts now from the trusted speed.
  void EnterDeadReckoning();
  bool IsCostOverLimit() const;
  bool IsMovingReliably() const;
  uint8 TakeJumpFlag() {
    uint8 j = m_bJump;
    m_bJump = 0;
    return j;
  }
  void StartValueTransition(float from, float to);
  float NextTransitionValue();
  double* SetPredictionTime(int32 ms) {
    m_dPredictionMs = double(ms);
    return &m_dPredictionMs;
  }
  bool UpdateEstimate() { return m_processor.UpdateEstimate(); }
  bool IsRouteStraightAhead(uint32 metres) const { return m_processor.IsRouteStraightAhead(metres); }
  bool TakeSplineChanged() { return m_processor.TakeSplineChanged(); }
  bool HasSpline() const { return m_processor.HasSpline(); }
  bool HasHeadingChanged();
  // The follow car's place further along the spline; always true.
  bool ComputeFollowCarInfo(TFollowCar* info);
  // The shown position, heading and speed for now, into out.
  void ExtrapolateOutput(TGpsPositionEx& out, bool move);
  // The current record's turn rate from the last two fixes ms apart.
  void ComputeTurnRate(int32 ms);
  // Pushes out ahead by the prediction time.
  void PredictAhead(TGpsPositionEx& out, double predictionMs);
  // The record r moved along its heading by metres (frame longitude scale).
  void MoveAlongHeading(TGpsPositionEx& r, double metres) const;
  // A value of the position source.
  void SetLocationSource(double value) { m_dLocationSource = value; }
  double GetLocationSource() const { return m_dLocationSource; }

  // Matching of a fix.
  bool Match(const TGpsPositionEx& fix, double heading, uint32 mode);
  void SelectCandidates(CGPSInfo& info, int32& count, bool poorAccuracy);
  bool UpdateOffsetStatistics();
  void PushOffset(const vec2i& offset);
  // The mean and standard deviation (x, y) of the offsets of fix to match
  // as last computed; -1.0 while still to be computed.
  void GetOffsetStatistics(vec2d& mean, vec2d& deviation) const {
    mean = vec2d(m_dMeanX, m_dMeanY);
    deviation = vec2d(m_dDevX, m_dDevY);
  }
  bool PostMatchProcess(TGpsPositionEx& fix, double heading);
  // Without a matched candidate the address is the nearest administrative
  // area's: its name in the text of its level.
  void HandleNoMatch(const TGpsPositionEx& fix);
  // The street name of a good match (address text 1) from its link's name.
  void ReadStreetName(TLinkMapMatchInfo& m);
  // The administrative texts of the match's area into the engine's address;
  // false when the area cannot be read.
  bool ReadAddress(const TLinkMapMatchInfo& m);
  bool ProcessSplinedRoute(int32 best, const TGpsPositionEx& fix, double heading);
  bool DeleteBehindStreets();
  static double AverageHeadings(const double h[4]);

  // What the engine and the tests read.
  int32 GetSelectedCandidate() const { return m_nSelected; }
  int32 GetScoredCandidates() const { return m_nScored; }
  int32 GetCostLimit() const { return m_nCostLimit; }
  double GetFixRate() const { return m_dFixRate; }
  double GetRememberedHeading() const { return m_dRememberedHeading; }
  const TGpsPositionEx& GetCurrentRecord() const { return m_current; }
  const TGpsPositionEx& GetLastOutput() const { return m_lastOutput; }
  const TGpsPositionEx& GetTransportAnchor() const { return m_transportAnchor; }
  const TGpsPositionEx& GetHeadingAnchor() const { return m_headingAnchor; }
  int32 GetHeadingWindowCount() const { return m_nHeadingWindow; }
  float GetLookAheadDistance() const { return m_fLookAhead; }
  double GetPredictionTime() const { return m_dPredictionMs; }
  // Forces a rebuild of the candidate table at the next fix.
  void ForgetMatchedPoint() { m_ptMatched = vec2i(TQ7INT_MAX, TQ7INT_MAX); }
  CRouteSplineProcessor& GetProcessor() { return m_processor; }
  // What the extrapolation keeps between calls.
  struct TOutputState {
    int32 nPositionBlendMs = 0;
    int32 nHeadingBlendMs = 0;
    int64 nLastCall = 0;
    vec2d vPositionOffset;  // degrees (longitude, latitude)
    float fHeadingOffset = 0.0f;
    float fFollowValue = 0.0f;
    int64 nFollowTime = 0;
    float fFollowPeriod = 1000.0f;
    float fLookValue = 0.0f;
    int64 nLookTime = 0;
    float fLookPeriod = 1000.0f;
    CTimedSpread spread;
  };
  const TOutputState& GetOutputState() const { return m_out; }

 private:
  static bool IsValid(const TQ7::TAdvancedLocation& l) { return l.fixValid != 0; }
  void CheckFix(TGpsPositionEx& in);
  void SmoothFix(TGpsPositionEx& in);
  void UpdateAccuracyState();
  void FilterTransportFix(TGpsPositionEx& record);
  bool HasTransportPreference() const;
  bool BothMoving(double kmh) const;
  bool SlowBoxesStable() const;
  void ClearHeadingWindow();
  void ClearOutputState();
  vec2i ToFrame(double latitude, double longitude) const;
  double LongitudeScale() const;
  double FrameDistanceD(const vec2i& a, const vec2i& b) const;
  // Compass bearing (0 north, 90 east) from one frame point to another.
  double Bearing(const vec2i& from, const vec2i& to) const;
  bool DoEGPS(const TGpsPositionEx& fix);
  void MakeDeadReckonedFix(TGpsPositionEx& fix);
  // The current record falls back to the last output without a fix.
  void FallBack();
  bool Fast(const TGpsPositionEx& fix) const;
  // The record dead-reckoned ms ahead: position (degrees) only.
  vec2d DeadReckon(const TGpsPositionEx& r, int64 ms) const;
  void ApplyBlends(vec2d& position, double& heading, int32 deltaMs);
  static int64 NowUs();

  uint32 m_nFlags = 0;
  TGpsPositionEx m_previous, m_current, m_transportAnchor, m_headingAnchor, m_lastRaw;
  uint8 m_bNewOutput = 0;
  int32 m_nScored = 0;
  int32 m_nSelected = TQ7INT_MAX;
  TGpsPositionEx m_lastOutput, m_headingReference;
  double m_dRememberedHeading = -1.0;
  vec2i m_ptMatched = {TQ7INT_MAX, TQ7INT_MAX};
  int32 m_nCostLimit = 10;
  float m_fDeadReckoningSpeed = 0.0f, m_fTrustedSpeed = 10.0f;
  int64 m_nDeadReckoningStart = 0, m_nWeakFixStart = 0, m_nThreeSatellites = 0, m_nFrozenCall = 0,
        m_nInvalidOutput = 0;
  int32 m_nFrozenTotalMs = 0;
  vec2i m_arrOffsets[5];
  int32 m_nOffsets = 0;
  double m_dMeanX = -1.0, m_dMeanY = -1.0, m_dDevX = -1.0, m_dDevY = -1.0;
  int32 m_nFixCounter = 0;
  int64 m_nRateStart = 0;
  double m_dFixRate = 5.0;
  float m_fFrom = 0.0f, m_fTo = 0.0f;
  int32 m_nStep = 0, m_nSteps = 0;
  int64 m_nTransitionStart = 0;
  int32 m_nTransportState = 0;
  int64 m_nTransportStart = 0, m_nAnchorTime = 0;
  tq7GpsAndNav* m_pEngine = nullptr;
  CRoutingEngine* m_pRouting = nullptr;
  IRoadNetworkReader* m_pReader = nullptr;
  CRouteSplineProcessor m_processor;
  uint8 m_bJump = 0;
  double m_arrHeadingWindow[4] = {kNoHeading, kNoHeading, kNoHeading, kNoHeading};
  int32 m_nHeadingWindow = 0;
  recti m_arrSlowBoxes[4];
  int32 m_nSlowBoxes = 0;
  TGpsPositionEx m_rawMarker, m_outputMarker;
  vec2i m_arrMarker[5];  // the overlay's marker points
  float m_fLookAhead = 0.0f;
  double m_dPredictionMs = 0.0;
  double m_dLocationSource = -1.0;
  TLinkMapMatchInfo m_previousMatch, m_fallbackMatch;
  // The street names of the links matched last (tile << 32 | link).
  static constexpr uint32 kStreetCache = 16;
  tq7PWString m_arrStreets[kStreetCache];
  int64 m_arrStreetKeys[kStreetCache] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32 m_nStreetNext = 0;
  const IRoadNetworkReader* m_pStreetReader = nullptr;
  // The administrative records read last and their keys (area, string
  // tile): a record is read once while it stays among them, so that going
  // back and forth between tiles, or the engine's texts being cleared, asks
  // the map for nothing.
  static constexpr uint32 kAddressCache = 4;
  CBaseWaypoint m_arrAddressRecords[kAddressCache];
  int32 m_arrAddressAreas[kAddressCache] = {-1, -1, -1, -1};
  int32 m_arrAddressStringTiles[kAddressCache] = {-1, -1, -1, -1};
  uint32 m_nAddressNext = 0;
  const IRoadNetworkReader* m_pAddressReader = nullptr;
  TOutputState m_out;
};
