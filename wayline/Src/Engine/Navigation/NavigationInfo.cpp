/*
 * Holds the guidance values of the current route state and records whether any of them really
 * changed. The setters compare new input with what is held, return early when it is equal, and
 * otherwise store it and raise m_bChanged. UpdateTurns reads the icons that SetTurnIcon stores, so
 * the icons have to be set first.
 */
#include "Engine/Navigation/NavigationInfo.h"

#include "SearchSys/inc/Navigation/Smoother.h"

namespace {
bool SameText(const tq7PWString& a, const tq7PWString& b) { return TQ7StrCmp(a.GetString(), b.GetString()) == 0; }
}  // namespace

void CNavigationInfo::Reset() {
  status = 0;
  currentCountry.Empty();
  currentStreet.Empty();
  currentNumbers.Clear();
  nextCountry.Empty();
  nextStreet.Empty();
  nextNumbers.Clear();
  currentRoadClass = nextExitNumber = 0;
  signpost.Clear();
  signpostText.Empty();
  nextInstruction.Empty();
  destinationText.Empty();
  for (int i = 0; i < 2; ++i) {
    icons[i].Clear();
    turns[i].Clear();
  }
  ClearLanes();
  positionSourceState = 1;
  position = tq7ApiImpl::TPositionImpl();
  distToNextTurn = distToSecondTurn = distToDestination = distToWaypoint = 0;
  timeToNextTurn = timeToDestination = timeToWaypoint = 0;
  tripTime = 0;
  tripDistance = 0;
  speed = 0;
  speedLimit = -1;
  waypointDirection = 0;
  straightDistance = 0;
  passedInstructions = linkIndex = -1;
  linkData = true;
}

void CNavigationInfo::SetRoadNumbers(const tq7std::vector<CRoadInfoRecord>& numbers, int32 which) {
  TRoadInfoList& list = which == kCurrentRoad ? currentNumbers : nextNumbers;
  // The counts are compared first, which keeps At within the list. The order matters: the same
  // numbers in another sequence count as a change.
  bool same = list.GetCount() == numbers.size();
  // A record's m_nOrder is kept as the list entry's m_nType, so these two are the matching pair.
  for (uint32 i = 0; same && i < numbers.size(); ++i)
    same = SameText(list.At(int32(i))->m_wszText, numbers[i].m_wszText) && list.At(int32(i))->m_nType == numbers[i].m_nOrder;
  if (same) return;
  list.Clear();
  for (uint32 i = 0; i < numbers.size(); ++i) list.Add(TRoadInfo(numbers[i].m_wszText, numbers[i].m_nOrder));
  m_bChanged = true;
}

void CNavigationInfo::SetTurnIcon(int32 type, int32 count, bool waypoint, int32 which) {
  // The waypoint icon applies only in the one application; elsewhere a waypoint gets the icon of
  // its manoeuvre code.
  const int32 number = waypoint && CSmoother::GetApplicationId() == kWaypointIconApp
                           ? int32(kWaypointTurnIcon)
                           : ManoeuvreIconFromCode(type, count);
  tq7Api::IconImpl& icon = icons[which == kSecondTurn ? 1 : 0];
  // A database icon of the read-only resource; no icon leaves the handle
  // at "none".
  const uint32 id = number < 0 ? 0xFFFFFFFFu : tq7Api::IconImpl(0, 0, uint32(number)).GetId();
  if (id == icon.GetId()) return;
  icon.SetId(id);
  m_bChanged = true;
}

void CNavigationInfo::UpdateTurns(int32 nextValue, const CAbstractGeometry& next, int32 secondValue,
                                  const CAbstractGeometry& second) {
  const int32 values[2] = {nextValue, secondValue};
  const CAbstractGeometry* given[2] = {&next, &second};
  for (int i = 0; i < 2; ++i) {
    // Reverses SetTurnIcon's "none" handle into -1; any other icon gives its index.
    const int32 number = icons[i].GetId() == 0xFFFFFFFFu ? -1 : int32(icons[i].GetIndex());
    if (turns[i].Update(number, values[i])) m_bChanged = true;
    // Kept as a separate test: joined to the one above with ||, the geometry would not be stored
    // whenever the turn itself had changed.
    if (turns[i].SetGeometry(*given[i])) m_bChanged = true;
  }
}

void CNavigationInfo::SetLanes(const CLaneDetailsRecord& record) {
  // One signature stands for the whole record, so equal lanes are recognised without comparing
  // fields. It is stored with the new lanes for the next call to compare.
  const uint64 signature = LaneRecordSignature(record);
  if (signature == laneIcon.GetLanesSignature()) return;
  lanes = record;
  laneDetails.SetFromRecord(record);
  laneIcon.SetLanesSignature(signature);
  m_bChanged = true;
}

void CNavigationInfo::SetSignpost(const CSignDetailRecord& record, const tq7PWString& country) {
  // The record is converted first, because the comparison works on finished signpost items, not on
  // raw records.
  CSignpostDetails fresh;
  fresh.SetFromRecord(record, country);
  if (fresh.ItemsEqual(signpost)) return;
  signpost.SetFromRecord(record, country);
  m_bChanged = true;
}

const tq7PWString& CNavigationInfo::GetDestinationText(bool full) {
  if (!full) StripFirstParenthesised(destinationText);
  return destinationText;
}

void CNavigationInfo::SetPosition(const tq7ApiImpl::TPositionImpl& p) {
  const tq7Api::IQualifiedCoordinates &a = position.GetQualifiedCoordinates(), &b = p.GetQualifiedCoordinates();
  // Coordinates, speed and course are compared exactly, and times in microseconds. A new source
  // time alone is enough to count as a change, even when the vehicle stands still.
  if (position.GetPositionState() == p.GetPositionState() && a.GetCoordinates().GetLatitude() == b.GetCoordinates().GetLatitude() &&
      a.GetCoordinates().GetLongitude() == b.GetCoordinates().GetLongitude() && tq7ApiImpl::TimeToMicros(position.GetSourceTime()) ==
      tq7ApiImpl::TimeToMicros(p.GetSourceTime()) && position.GetSpeed() == p.GetSpeed() &&
      position.GetCourse() == p.GetCourse() && position.IsValid() == p.IsValid())
    return;
  position = p;
  m_bChanged = true;
}
