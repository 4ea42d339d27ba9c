/*
 * Holds the longer setters of CNavigationInfo and the comparisons they rest on. Each setter
 * compares the incoming record with the stored one by content, returns early when they match, and
 * otherwise copies it and raises m_bChanged. The helpers decide what counts as a change, so a
 * field they leave out cannot trigger an update on its own. Reset writes the fields directly and
 * does not touch the mark.
 */
#include "Engine/Standins/NavigationInfo.h"

namespace {
bool SameText(const tq7PWString& a, const tq7PWString& b) { return TQ7StrCmp(a.GetString(), b.GetString()) == 0; }

bool SameSignItem(const TSignDetailItem& a, const TSignDetailItem& b) {
  return a.bFlag == b.bFlag && a.nShieldLevel == b.nShieldLevel && SameText(a.wszText, b.wszText) &&
         SameText(a.wszPhoneme, b.wszPhoneme) && a.nType == b.nType && a.nRow == b.nRow && a.nColumn == b.nColumn &&
         a.nConnection == b.nConnection && a.nPictogram == b.nPictogram && a.nShieldType == b.nShieldType &&
         a.nIndex == b.nIndex;
}

bool SameLanes(const CLaneDetailsRecord& a, const CLaneDetailsRecord& b) {
  // The item counts are compared first, because the loop below indexes both lists with one
  // counter.
  if (a.m_arrItems.size() != b.m_arrItems.size() || a.m_nTrafficSide != b.m_nTrafficSide ||
      a.m_nDistance != b.m_nDistance || a.m_bAllFollowed != b.m_bAllFollowed ||
      a.m_nPathLinkIndex != b.m_nPathLinkIndex)
    return false;
  for (uint32 i = 0; i < a.m_arrItems.size(); ++i) {
    const CLaneItemRecord &x = a.m_arrItems[i], &y = b.m_arrItems[i];
    // The same holds inside an item: both inner lists must match in length before they are walked
    // together. Order matters, so two lanes swapped count as a different picture.
    if (x.m_nKind != y.m_nKind || x.m_bFollowed != y.m_bFollowed ||
        x.m_arrAttributes.size() != y.m_arrAttributes.size() || x.m_arrDirections.size() != y.m_arrDirections.size())
      return false;
    for (uint32 k = 0; k < x.m_arrAttributes.size(); ++k)
      if (x.m_arrAttributes[k] != y.m_arrAttributes[k]) return false;
    for (uint32 k = 0; k < x.m_arrDirections.size(); ++k)
      if (x.m_arrDirections[k].m_eType != y.m_arrDirections[k].m_eType ||
          x.m_arrDirections[k].m_bFollowed != y.m_arrDirections[k].m_bFollowed)
        return false;
  }
  return true;
}
}  // namespace

// Also run by the constructor, so the values here win over the member initialisers and the two
// should agree. The changed mark keeps its state, whatever the fields held before.
void CNavigationInfo::Reset() {
  status = 0;
  currentCountry.Empty();
  currentStreet.Empty();
  nextCountry.Empty();
  nextStreet.Empty();
  currentNumbers.clear();
  nextNumbers.clear();
  currentRoadClass = nextExitNumber = 0;
  signpost.Clear();
  signpostText.Empty();
  nextInstruction.Empty();
  destinationText.Empty();
  for (int i = 0; i < 2; ++i) {
    icons[i] = TTurnIcon();
    turns[i].value = -1;
    turns[i].geometry.Clear();
  }
  // Goes through ClearLanes so that m_bLanesSet falls together with the record; SetLanes relies on
  // the pair.
  ClearLanes();
  positionSourceState = 1;
  position = tq7ApiImpl::TPositionImpl();
  distToNextTurn = distToSecondTurn = distToDestination = distToWaypoint = 0;
  timeToNextTurn = timeToDestination = timeToWaypoint = 0;
  tripTime = 0;
  tripDistance = 0;
  speed = 0;
  // Minus one stands apart from a real limit of 0; passedInstructions and linkIndex start at -1 in
  // the same way.
  speedLimit = -1;
  waypointDirection = 0;
  straightDistance = 0;
  passedInstructions = linkIndex = -1;
  linkData = true;
}

// Values of which other than kCurrentRoad select the next road's list.
void CNavigationInfo::SetRoadNumbers(const tq7std::vector<CRoadInfoRecord>& numbers, int32 which) {
  tq7std::vector<CRoadInfoRecord>& list = which == kCurrentRoad ? currentNumbers : nextNumbers;
  bool same = list.size() == numbers.size();
  // Testing same first keeps the loop from running when the lengths differ, so numbers is not read
  // past its end. With A1, A2 stored and A2, A1 given, the first pass finds a difference and the
  // whole list is replaced.
  for (uint32 i = 0; same && i < list.size(); ++i)
    same = SameText(list[i].m_wszText, numbers[i].m_wszText) && list[i].m_nOrder == numbers[i].m_nOrder;
  if (same) return;
  list = numbers;
  m_bChanged = true;
}

void CNavigationInfo::SetTurnIcon(int32 type, int32 count, bool waypoint, int32 which) {
  TTurnIcon icon;
  icon.type = type;
  icon.count = count;
  icon.waypoint = waypoint;
  // The icon is built whole and compared as one value, so a new count alone raises the mark.
  // Values of which other than kSecondTurn land in slot 0.
  Set(icons[which == kSecondTurn ? 1 : 0], icon);
}

void CNavigationInfo::UpdateTurns(int32 nextValue, const CAbstractGeometry& next, int32 secondValue,
                                  const CAbstractGeometry& second) {
  Set(turns[0].value, nextValue);
  Set(turns[1].value, secondValue);
  // Value and geometry are checked separately for each turn, so an unchanged geometry is not
  // copied again when only its value moved.
  const CAbstractGeometry* given[2] = {&next, &second};
  for (int i = 0; i < 2; ++i) {
    if (turns[i].geometry.IsEqual(*given[i])) continue;
    turns[i].geometry.CopyFrom(*given[i]);
    m_bChanged = true;
  }
}

void CNavigationInfo::SetLanes(const CLaneDetailsRecord& record) {
  // The flag is needed because a cleared record can equal an empty one just given: the first
  // record after ClearLanes is stored and marked even then.
  if (m_bLanesSet && SameLanes(lanes, record)) return;
  lanes = record;
  m_bLanesSet = true;
  m_bChanged = true;
}

void CNavigationInfo::SetSignpost(const CSignDetailRecord& record, const tq7PWString& country) {
  (void)country;
  // The items alone decide whether the sign is new; the country plays no part.
  bool same = signpost.arrItems.size() == record.arrItems.size();
  for (uint32 i = 0; same && i < record.arrItems.size(); ++i)
    same = SameSignItem(signpost.arrItems[i], record.arrItems[i]);
  if (same) return;
  signpost = record;
  m_bChanged = true;
}

void CNavigationInfo::SetPosition(const tq7ApiImpl::TPositionImpl& p) {
  const TQ7::TAdvancedLocation &a = position.location, &b = p.location;
  // The comparison is exact, without tolerance, so a new fix time at the same place is enough to
  // store the position and raise the mark.
  if (position.status == p.status && a.latitude == b.latitude && a.longitude == b.longitude &&
      a.fixTime == b.fixTime && a.speed == b.speed && a.heading == b.heading && a.fixValid == b.fixValid)
    return;
  position = p;
  m_bChanged = true;
}
