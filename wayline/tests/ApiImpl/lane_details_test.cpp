// The lane objects of the public interface, filled from route lane records
// and copied through the interfaces.
#include <gtest/gtest.h>

#include "Engine/ApiImpl/LaneDetails.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

namespace {

using LaneObjectsTest = PlatformTest;

// Turns lane records into lane objects and checks filling, copying, clearing and running out of
// memory. LaneRecord makes one lane's record, AvenueRecord joins three into a route record, and
// SetFromRecord carries that into a details object. Describe then reads the object through the
// interfaces into one string, so a single comparison covers lanes, arrows, markings, types and
// side.
CLaneItemRecord LaneRecord(std::initializer_list<std::pair<int32, bool>> directions, int32 marking,
                           std::initializer_list<int32> types) {
  CLaneItemRecord r;
  for (auto& d : directions) {
    CLaneDirectionRecord dr;
    dr.m_eType = d.first;
    dr.m_bFollowed = d.second;
    r.m_arrDirections.push_back(dr);
  }
  r.m_nKind = marking;
  for (int32 t : types) r.m_arrAttributes.push_back(t);
  return r;
}

// Three lanes: straight, straight, straight or bear right (the route's).
CLaneDetailsRecord AvenueRecord(int32 side) {
  CLaneDetailsRecord rec;
  rec.m_arrItems.push_back(LaneRecord({{1, false}}, 0, {}));
  rec.m_arrItems.push_back(LaneRecord({{1, false}}, 2, {0}));
  // Described as "|1*,2*,/5/12": both directions are followed, so both get the star, then come
  // marking 5 and types 1 and 2.
  rec.m_arrItems.push_back(LaneRecord({{1, true}, {2, true}}, 5, {1, 2}));
  rec.m_nTrafficSide = side;
  return rec;
}

// direction:highlight,... /marking /types, per lane, joined by "|".
std::string Describe(tq7Api::ILaneDetails& d) {
  std::string s;
  tq7Api::IList<tq7Api::ILaneItem>& lanes = d.GetLanes();
  for (int i = 0; i < lanes.Count(); ++i) {
    tq7Api::ILaneItem* lane = lanes.GetAt(i);
    s += "|";
    tq7Api::IList<tq7Api::ILaneDirection>& dirs = lane->GetDirections();
    for (int k = 0; k < dirs.Count(); ++k)
      s += std::to_string(dirs.GetAt(k)->GetDirection()) + (dirs.GetAt(k)->IsHighlighted() ? "*" : "") + ",";
    s += "/" + std::to_string(lane->GetMarking()) + "/";
    // Types are joined without a separator, so types 1 and 2 read as "12"; the text is unambiguous
    // only for one-digit types.
    for (int k = 0; k < lane->GetTypeCount(); ++k) s += std::to_string(int(lane->GetType(k)));
  }
  return s + "|side" + std::to_string(d.GetMarkingSide());
}

TEST_F(LaneObjectsTest, ANewLaneIsEmptyAndTypesOutsideTheRangeAreNone) {
  CLaneItem lane;
  EXPECT_EQ(0, lane.GetDirections().Count());
  EXPECT_EQ(0, lane.GetMarking());
  EXPECT_EQ(0, lane.GetTypeCount());
  for (int index : {-1, 0, 1}) EXPECT_EQ(tq7Api::ILaneItem::eLaneTypeNone, lane.GetType(index)) << index;
  lane.SetFromRecord(LaneRecord({}, 7, {2}));
  EXPECT_EQ(tq7Api::ILaneItem::TType(2), lane.GetType(0));
  EXPECT_EQ(tq7Api::ILaneItem::eLaneTypeNone, lane.GetType(1));
  EXPECT_EQ(tq7Api::ILaneItem::eLaneTypeNone, lane.GetType(-1));

  CLaneDetails details;
  EXPECT_EQ(0, details.GetLanes().Count());
  EXPECT_EQ(0, details.GetMarkingSide());
}

TEST_F(LaneObjectsTest, FillsFromTheRouteRecord) {
  CLaneDetails details;
  details.SetFromRecord(AvenueRecord(1));
  EXPECT_EQ("|1,/0/|1,/2/0|1*,2*,/5/12|side1", Describe(details));
  // A refill replaces everything, a lane without directions or types keeps
  // its marking.
  CLaneDetailsRecord bare;
  bare.m_arrItems.push_back(LaneRecord({}, 9, {}));
  // The old side 1 goes as well: the refill takes the side from the new record, which reads 0
  // here.
  details.SetFromRecord(bare);
  EXPECT_EQ("|/9/|side0", Describe(details));
}

TEST_F(LaneObjectsTest, AssignCopiesTheLanesDeeplyButNotTheMarkingSide) {
  CLaneDetails source;
  source.SetFromRecord(AvenueRecord(1));
  CLaneDetails target;
  target.Assign(source);
  EXPECT_EQ(0, target.GetMarkingSide());
  EXPECT_EQ("|1,/0/|1,/2/0|1*,2*,/5/12|side0", Describe(target));
  // Deep: changing the source's arrow leaves the copy as it was.
  tq7Api::ILaneDirection* arrow = source.GetLanes().GetAt(2)->GetDirections().GetAt(0);
  static_cast<CLaneDirection*>(arrow)->Assign(CLaneDirection(9, false));
  source.GetLanes().GetAt(0)->GetDirections().Clear();
  EXPECT_EQ("|1,/0/|1,/2/0|1*,2*,/5/12|side0", Describe(target));
  // The source shows both edits, which proves they took effect and that the unchanged copy above
  // is no accident.
  EXPECT_EQ("|/0/|1,/2/0|9,2*,/5/12|side1", Describe(source));

  // A lane assigned over a filled one drops what it had.
  CLaneItem lane;
  // Three arrows and three types against the one of each assigned next: appending instead of
  // replacing would give counts of 4.
  lane.SetFromRecord(LaneRecord({{3, true}, {4, false}, {5, false}}, 1, {3, 3, 3}));
  lane.Assign(*target.GetLanes().GetAt(1));
  EXPECT_EQ(1, lane.GetDirections().Count());
  EXPECT_EQ(2, lane.GetMarking());
  EXPECT_EQ(1, lane.GetTypeCount());

  // Read out through the list's copy.
  CLaneItem out;
  EXPECT_EQ(0, target.GetLanes().CopyAt(out, 2));
  EXPECT_EQ(2, out.GetDirections().Count());
  // Index 3 equals the count, one past the last lane, and is refused.
  EXPECT_EQ(-11, target.GetLanes().CopyAt(out, 3));
}

TEST_F(LaneObjectsTest, ClearKeepsTheMarkingSide) {
  CLaneDetails details;
  details.SetFromRecord(AvenueRecord(1));
  // Unlike a refill, which overwrites the side, Clear only empties the lanes.
  details.Clear();
  EXPECT_EQ(0, details.GetLanes().Count());
  EXPECT_EQ(1, details.GetMarkingSide());
}

TEST_F(LaneObjectsTest, WithoutMemoryTheLanesGoMissingNotTheObject) {
  // Taken before any lane object exists; the inner block destroys them all before the comparison,
  // so memory left behind by a failed fill or copy would show.
  const uint32 base = mm()->GetUsage();
  {
    CLaneDetails details;
    FailingHeap::Install(1000);
    details.SetFromRecord(AvenueRecord(1));
    FailingHeap::Remove();
    EXPECT_EQ(0, details.GetLanes().Count());
    // The side is a plain number that needs no allocation, so it arrives although no lane does.
    EXPECT_EQ(1, details.GetMarkingSide());
    // The same object is filled again once memory is back, so the failed fill has left it usable.
    details.SetFromRecord(AvenueRecord(0));
    EXPECT_EQ(3, details.GetLanes().Count());
    CLaneDetails copy;
    FailingHeap::Install(1000);
    copy.Assign(details);
    FailingHeap::Remove();
    EXPECT_EQ(0, copy.GetLanes().Count());
  }
  EXPECT_EQ(base, mm()->GetUsage());
}

}  // namespace
