// The live guidance instruction: what the navigation system keeps current
// on every position update (streets, road numbers, turns with their icons
// and junction pictures, signpost, lanes, distances, times) with a changed
// mark that every setter raises only when a value differs.
#pragma once
#include "Engine/ApiImpl/LaneDetails.h"
#include "Engine/Navigation/InstructionDetails.h"
#include "Engine/Navigation/LaneIcon.h"
#include "Engine/Navigation/SignpostIcon.h"
#include "Engine/Navigation/NavigationInstruction.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Icon/IconHandles.h"
#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PathArrays.h"

class CNavigationInfo : public tq7Api::INavigationInstruction, public tq7Alloc {
 public:
  enum { kCurrentRoad = 1, kNextRoad = 0 };
  enum { kNextTurn = 0, kSecondTurn = 1 };
  // The application identifier for which a waypoint turn shows its own icon.
  enum { kWaypointIconApp = 16 };

  CNavigationInfo() {
    laneIcon.SetLanes(&lanes);
    signpostIcon.SetDetails(&signpost);
    Reset();
  }
  CNavigationInfo(const CNavigationInfo&) = delete;
  CNavigationInfo& operator=(const CNavigationInfo&) = delete;
  void Reset();
  bool IsChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }

  void SetPositionSourceState(int32 v) { Set(positionSourceState, v); }
  void SetCountryCode(const tq7PWString& text, int32 which) {
    SetText(which == kCurrentRoad ? currentCountry : nextCountry, text);
  }
  void SetCurrentStreet(const tq7PWString& text) { SetText(currentStreet, text); }
  void SetNextStreet(const tq7PWString& text) { SetText(nextStreet, text); }
  // Kept when the same numbers and types come in the same order.
  void SetRoadNumbers(const tq7std::vector<CRoadInfoRecord>& numbers, int32 which);
  void SetCurrentRoadClass(int32 v) { Set(currentRoadClass, v); }
  void SetLinkDataFlag(bool v) { Set(linkData, v); }
  void SetNextTurnExitNumber(int32 v) { Set(nextExitNumber, v); }
  // The icon number of the instruction type and its variant (count) becomes
  // the index of the turn's icon handle.
  void SetTurnIcon(int32 type, int32 count, bool waypoint, int32 which);
  void SetDistanceToNextTurn(double v) { Set(distToNextTurn, v); }
  void SetTimeToNextTurn(uint32 v) { Set(timeToNextTurn, uint64(v)); }
  void SetDistanceToSecondTurn(double v) { Set(distToSecondTurn, v); }
  // Turn details from the icons and segment words; geometries copied (and
  // the junction pictures bound to them) when they differ.
  void UpdateTurns(int32 nextValue, const CAbstractGeometry& next, int32 secondValue, const CAbstractGeometry& second);
  // Taken when the record's signature differs from the one last taken.
  void SetLanes(const CLaneDetailsRecord& lanes);
  // Empties the lanes and forgets their signature (changed mark untouched).
  void ClearLanes() {
    lanes = CLaneDetailsRecord();
    laneDetails.SetFromRecord(lanes);
    laneIcon.SetLanesSignature(0);
  }
  void SetNextInstructionText(const tq7PWString& text) { SetText(nextInstruction, text); }
  // Replaces the signpost only when an item differs (colours alone do not).
  void SetSignpost(const CSignDetailRecord& record, const tq7PWString& nextCountry);
  void SetSignpostText(const tq7PWString& text) { SetText(signpostText, text); }
  void SetDestinationText(const tq7PWString& text) { SetText(destinationText, text); }
  void SetPassedInstructions(int32 v) { Set(passedInstructions, v); }
  void SetLinkIndex(int32 v) { Set(linkIndex, v); }
  void SetTimeToDestination(uint32 v) { Set(timeToDestination, uint64(v)); }
  void SetTimeToNextWaypoint(uint32 v) { Set(timeToWaypoint, uint64(v)); }
  void SetDistanceToDestination(double v) { Set(distToDestination, v); }
  void SetDistanceToNextWaypoint(double v) { Set(distToWaypoint, v); }
  void SetTripDistance(double v) { Set(tripDistance, v); }
  void SetTripTime(int32 v) { Set(tripTime, v); }
  void SetSpeed(float v) { Set(speed, v); }
  void SetSpeedLimit(float v) { Set(speedLimit, v); }
  void SetWaypointDirection(float v) { Set(waypointDirection, v); }
  void SetStraightDistance(double v) { Set(straightDistance, v); }
  void SetStatus(int32 v) { Set(status, v); }
  void SetPosition(const tq7ApiImpl::TPositionImpl& p);

  // What the public instruction answers.
  bool HasSignpost() const { return signpost.GetItemCount() > 0; }
  const CSignpostDetails& GetSignpost() const { return signpost; }
  bool HasLanes() const { return lanes.m_arrItems.size() > 0; }
  const CLaneDetailsRecord& GetLanes() const { return lanes; }
  // The lanes as the public interface hands them out (refilled with the record).
  tq7Api::ILaneDetails& GetLaneDetails() { return laneDetails; }
  uint64 GetLanesSignature() const { return laneIcon.GetLanesSignature(); }
  CLaneIcon& GetLaneIcon() { return laneIcon; }
  // The signpost picture, bound to the signpost.
  CSignpostIcon& GetSignpostIcon() { return signpostIcon; }
  // The junction icon of the next turn.
  CTurnAGIcon& GetJunctionIcon() { return turns[kNextTurn].GetJunctionIcon(); }
  double GetDistanceToNextTurn() const { return distToNextTurn; }
  const tq7PWString& GetCurrentStreet() const { return currentStreet; }
  const tq7PWString& GetNextStreet() const { return nextStreet; }
  uint32 GetTimeToNextTurn() const { return uint32(timeToNextTurn); }
  uint32 GetTimeToDestination() const { return uint32(timeToDestination); }
  // tq7Api::INavigationInstruction
  int32 GetRemainingTravelTime() const override { return int32(timeToDestination); }
  double GetPositionSpeed() const override { return double(position.GetSpeed()); }
  const tq7Api::IPosition* GetInstructionPosition() const override { return &position; }
  double GetDistanceToDestination() const { return distToDestination; }
  uint32 GetTimeToNextWaypoint() const { return uint32(timeToWaypoint); }
  double GetDistanceToNextWaypoint() const { return distToWaypoint; }
  double GetTripDistance() const { return tripDistance; }
  int32 GetTripTime() const { return tripTime; }
  int32 GetStatus() const { return status; }
  // 0 when the limit is unknown.
  double GetSpeedLimit() const { return speedLimit < 0 ? 0.0 : double(speedLimit); }
  int32 GetCurrentRoadClass() const { return currentRoadClass; }
  const TRoadInfoList& GetCurrentRoadNumbers() const { return currentNumbers; }
  const TRoadInfoList& GetNextRoadNumbers() const { return nextNumbers; }
  int32 GetNextTurnExitNumber() const { return nextExitNumber; }
  bool HasNextTurn() const { return turns[kNextTurn].GetCategory() != 0; }
  bool HasSecondTurn() const { return turns[kSecondTurn].GetCategory() != 0; }
  const tq7Api::IconImpl& GetTurnIcon(int32 which) const { return icons[which == kSecondTurn ? 1 : 0]; }
  const CTurnDetails& GetTurn(int32 which) const { return turns[which == kSecondTurn ? 1 : 0]; }
  // With full false the first part in parentheses is removed from the
  // stored text first.
  const tq7PWString& GetDestinationText(bool full);
  double GetDistanceToSecondTurn() const { return distToSecondTurn; }
  double GetWaypointDirection() const { return waypointDirection; }
  int32 GetPositionSourceState() const { return positionSourceState; }
  int32 GetPassedInstructions() const { return passedInstructions; }
  int32 GetLinkIndex() const { return linkIndex; }
  bool IsWithoutLinkData() const { return !linkData; }

  int32 status = 0;
  tq7PWString currentCountry, currentStreet;
  TRoadInfoList currentNumbers;
  tq7PWString nextCountry, nextStreet;
  TRoadInfoList nextNumbers;
  int32 currentRoadClass = 0, nextExitNumber = 0;
  CSignpostDetails signpost;
  CSignpostIcon signpostIcon;  // bound to the signpost
  tq7PWString signpostText;
  tq7Api::IconImpl icons[2];
  CTurnDetails turns[2];
  tq7PWString nextInstruction;
  CLaneDetailsRecord lanes;
  CLaneDetails laneDetails;
  CLaneIcon laneIcon;  // bound to the lanes; keeps the signature of the lanes last taken
  int32 positionSourceState = 1;
  tq7ApiImpl::TPositionImpl position;
  double distToNextTurn = 0;
  uint64 timeToNextTurn = 0;
  double distToSecondTurn = 0;
  uint64 timeToDestination = 0;
  double distToDestination = 0;
  uint64 timeToWaypoint = 0;
  double distToWaypoint = 0;
  int32 tripTime = 0;
  double tripDistance = 0;
  float speedLimit = -1, waypointDirection = 0;
  tq7PWString destinationText;
  int32 passedInstructions = -1, linkIndex = -1;
  float speed = 0;
  double straightDistance = 0;
  bool linkData = true;

 private:
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    m_bChanged = true;
  }
  void SetText(tq7PWString& field, const tq7PWString& value) {
    if (TQ7StrCmp(field.GetString(), value.GetString()) == 0) return;
    field = value;
    m_bChanged = true;
  }
  bool m_bChanged = false;
};
