// Stand-in of the live guidance instruction: setters that store what the navigation system gives them and raise
// the changed mark only when a value differs. Icons, signpost items and the
// lane picture belong to the instruction objects, built later.
#pragma once
#include "Engine/Navigation/AbstractGeometry.h"
#include "Engine/Standins/Position.h"
#include "Platform/DString.h"
#include "Platform/StrOps.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Common/HelperFunctions.h"
#include "SearchSys/inc/Navigation/GpsAndNav.h"
#include "SearchSys/inc/Routing/PathArrays.h"

// Collects the guidance state in public fields that readers use directly, with one shared changed
// mark for all of them. Setters pass through Set, SetText or a comparison of their own, and the
// mark stays up until ClearChanged, so several updates can be gathered before IsChanged is asked.
// No setter calls a listener; whoever drives the object has to do that. Writing a field directly,
// as Reset and ClearLanes do, bypasses the mark.
class CNavigationInfo;

// Told the instruction after each change.
class IInstructionListener {
 public:
  virtual ~IInstructionListener() {}
  // The listener receives a plain pointer to the live object, not a snapshot, so later setter
  // calls show through it.
  virtual void OnInstruction(CNavigationInfo* info) = 0;
};

class CNavigationInfo : public tq7Alloc {
 public:
  // The road and turn selectors share the numbers 0 and 1 with different meanings: 1 is the
  // current road here but the second turn below. Mixing them up compiles without complaint.
  enum { kCurrentRoad = 1, kNextRoad = 0 };
  enum { kNextTurn = 0, kSecondTurn = 1 };
  struct TTurnIcon {
    int32 type = -1, count = 0;
    bool waypoint = false;
    // Set needs this operator to compare a whole icon. A field added to the struct must be added
    // here too, or a change in it goes unnoticed.
    bool operator==(const TTurnIcon& o) const { return type == o.type && count == o.count && waypoint == o.waypoint; }
  };
  // The value and the geometry change independently; UpdateTurns compares each on its own.
  struct TTurn {
    int32 value = -1;
    CAbstractGeometry geometry;
  };

  CNavigationInfo() { Reset(); }
  void Reset();
  bool IsChanged() const { return m_bChanged; }
  // Lowers the mark only; the stored values stay and remain the basis for the next comparison.
  void ClearChanged() { m_bChanged = false; }

  void SetPositionSourceState(int32 v) { Set(positionSourceState, v); }
  void SetCountryCode(const tq7PWString& text, int32 which) {
    // Values of which other than kCurrentRoad go to the next road's country.
    SetText(which == kCurrentRoad ? currentCountry : nextCountry, text);
  }
  void SetCurrentStreet(const tq7PWString& text) { SetText(currentStreet, text); }
  void SetNextStreet(const tq7PWString& text) { SetText(nextStreet, text); }
  // Kept when the same numbers come in the same order.
  void SetRoadNumbers(const tq7std::vector<CRoadInfoRecord>& numbers, int32 which);
  void SetCurrentRoadClass(int32 v) { Set(currentRoadClass, v); }
  void SetLinkDataFlag(bool v) { Set(linkData, v); }
  void SetNextTurnExitNumber(int32 v) { Set(nextExitNumber, v); }
  void SetTurnIcon(int32 type, int32 count, bool waypoint, int32 which);
  void SetDistanceToNextTurn(double v) { Set(distToNextTurn, v); }
  // The cast is required: Set deduces one type T from both arguments, and a uint32 value against a
  // uint64 field would not compile. The other time setters that take uint32 cast for the same
  // reason.
  void SetTimeToNextTurn(uint32 v) { Set(timeToNextTurn, uint64(v)); }
  void SetDistanceToSecondTurn(double v) { Set(distToSecondTurn, v); }
  void UpdateTurns(int32 nextValue, const CAbstractGeometry& next, int32 secondValue, const CAbstractGeometry& second);
  void SetLanes(const CLaneDetailsRecord& lanes);
  // Drops the record and the flag together, so the next SetLanes stores its record whatever it
  // holds. The changed mark is not raised here.
  void ClearLanes() {
    lanes = CLaneDetailsRecord();
    m_bLanesSet = false;
  }
  void SetNextInstructionText(const tq7PWString& text) { SetText(nextInstruction, text); }
  void SetSignpost(const CSignDetailRecord& record, const tq7PWString& nextCountry);
  void SetSignpostText(const tq7PWString& text) { SetText(signpostText, text); }
  void SetDestinationText(const tq7PWString& text) { SetText(destinationText, text); }
  void SetPassedInstructions(int32 v) { Set(passedInstructions, v); }
  void SetLinkIndex(int32 v) { Set(linkIndex, v); }
  int32 GetLinkIndex() const { return linkIndex; }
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

  int32 status = 0;
  tq7PWString currentCountry, currentStreet, nextCountry, nextStreet;
  tq7std::vector<CRoadInfoRecord> currentNumbers, nextNumbers;
  int32 currentRoadClass = 0, nextExitNumber = 0;
  CSignDetailRecord signpost;
  tq7PWString signpostText, nextInstruction, destinationText;
  // Slot 0 is the next turn and slot 1 the second turn, in both arrays, matching kNextTurn and
  // kSecondTurn.
  TTurnIcon icons[2];
  TTurn turns[2];
  CLaneDetailsRecord lanes;
  int32 positionSourceState = 1;
  tq7ApiImpl::TPositionImpl position;
  double distToNextTurn = 0, distToSecondTurn = 0, distToDestination = 0, distToWaypoint = 0;
  uint64 timeToNextTurn = 0, timeToDestination = 0, timeToWaypoint = 0;
  int32 tripTime = 0;
  double tripDistance = 0;
  float speed = 0, speedLimit = -1, waypointDirection = 0;
  double straightDistance = 0;
  int32 passedInstructions = -1, linkIndex = -1;
  bool linkData = true;

 private:
  template <class T>
  void Set(T& field, const T& value) {
    // Uses the type's own equality, exact for floating-point values: a distance going from 100.0
    // to 100.1 raises the mark, a repeated 100.0 does not. A NaN never equals itself, so it would
    // count as a change on each call.
    if (field == value) return;
    field = value;
    m_bChanged = true;
  }
  void SetText(tq7PWString& field, const tq7PWString& value) {
    // Compares the characters through TQ7StrCmp, so equal text held in another string object is
    // not a change.
    if (TQ7StrCmp(field.GetString(), value.GetString()) == 0) return;
    field = value;
    m_bChanged = true;
  }
  bool m_bChanged = false;
  // Tells whether lanes came from SetLanes or is just the default record left by ClearLanes.
  bool m_bLanesSet = false;
};
