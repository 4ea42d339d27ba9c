// The route result arrays: record reset values, deep copies, block storage
// that keeps stored records in place, and allocation failures.
#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

using testing_platform::FailingHeap;

// Checks the containers and records that hold a computed route. Records must reset fully and copy
// deeply, down to nested lane directions. The arrays store records in fixed-size blocks, so growth
// at either end must not move a stored record, and a failed allocation must leave the contents as
// they were. FailingHeap counts or refuses allocations between Install and Remove, which makes the
// block behaviour visible.
class PathArraysTest : public RoutingTest {};

TEST_F(PathArraysTest, ResetSegmentHasTheResetValues) {
  TPathSegmentData s;
  // Each field gets a value different from its reset value first, so a field that Reset skips
  // shows up below.
  s.m_dTurnAngle = 45;
  s.m_ptLocalPos = vec2i(3, 4);
  s.m_wszName = u"Name";
  s.m_nNextWpSeg = s.m_nRAExitNumber = s.m_nLinkArrayID = 9;
  s.m_nDist = s.m_nCumulateDist = s.m_nTime = s.m_nCumulateTime = 77;
  s.m_nTurnID = eTurnLeft;
  s.m_nFlags = 3;
  s.m_nLinkKindIn = s.m_nLinkKindOut = 5;
  s.m_arrRoadInfo.push_back(CRoadInfoRecord{tq7PWString(u"B 12"), 1});
  s.m_AbstractGeometry.m_arrItems.push_back(CAbstractGeometryItemRecord());
  s.m_AbstractGeometry.m_nGeometryKind = 4;
  s.Reset();
  EXPECT_EQ(23u, s.m_nTurnID);
  EXPECT_EQ(-1, s.m_nLinkArrayID);
  EXPECT_EQ(-1, s.m_nNextWpSeg);
  EXPECT_EQ(-1, s.m_nRAExitNumber);
  EXPECT_EQ(vec2i(-1, -1), s.m_ptLocalPos);
  EXPECT_EQ(-1, s.m_nLinkKindIn);
  EXPECT_EQ(-1, s.m_nLinkKindOut);
  // One sum covers four fields: each was set to 77, so a single one left over would make it 77
  // instead of 0.
  EXPECT_EQ(0u, s.m_nDist + s.m_nCumulateDist + s.m_nTime + s.m_nCumulateTime);
  EXPECT_EQ(0.0, s.m_dTurnAngle);
  EXPECT_EQ(0, s.m_nFlags);
  EXPECT_TRUE(s.m_wszName.IsEmpty());
  EXPECT_TRUE(s.m_arrRoadInfo.empty());
  EXPECT_TRUE(s.m_AbstractGeometry.m_arrItems.empty());
  EXPECT_EQ(0, s.m_AbstractGeometry.m_nGeometryKind);
}

TEST_F(PathArraysTest, NewPathLinkStartsFromTheSearchValues) {
  TLinkPathData l;
  // The unset markers differ by field: the offset and turn use -1, while tile, waypoint and first
  // point use the largest value of their type. Code testing for unset has to use the matching one.
  EXPECT_EQ(-1, l.m_nLinkOffset);
  EXPECT_EQ(TQ7INT_MAX, l.m_nTileID);
  EXPECT_EQ(TQ7SHORT_MAX, l.m_nWayPointNum);
  EXPECT_EQ(-1, l.m_nPathTurnID);
  EXPECT_EQ(127, l.m_nLinkType);
  EXPECT_EQ(127, l.m_nLinkSpeed);
  EXPECT_EQ(vec2i(TQ7INT_MAX, TQ7INT_MAX), l.m_ptLinkFirstPoint);
}

TEST_F(PathArraysTest, AssignedSegmentsAreIndependentCopies) {
  TPathSegmentData a;
  a.m_wszName = u"Turn into Oak Street";
  a.m_wszSign = u"Northtown";
  a.m_arrRoadInfo.push_back(CRoadInfoRecord{tq7PWString(u"A9"), 1});
  CLaneItemRecord lane;
  lane.m_arrDirections.push_back(CLaneDirectionRecord{3, true, false});
  CLaneDetailsRecord details;
  details.m_arrItems.push_back(lane);
  a.m_arrLaneDetails.push_back(details);
  a.m_AbstractGeometry.m_arrItems.push_back(CAbstractGeometryItemRecord());

  TPathSegmentData b;
  // Assignment and copy construction are separate paths, so both copies are checked against the
  // same later changes to the source.
  b = a;
  TPathSegmentData c(a);
  a.m_wszName = u"changed";
  a.m_wszSign.Empty();
  a.m_arrRoadInfo[0].m_wszText = u"B2";
  // The deepest level, three arrays down, is changed in place; a copy sharing any of these arrays
  // would show 9 instead of 3.
  a.m_arrLaneDetails[0].m_arrItems[0].m_arrDirections[0].m_eType = 9;
  a.m_arrLaneDetails[0].m_arrItems.push_back(lane);
  a.m_AbstractGeometry.m_arrItems.clear();
  for (TPathSegmentData* copy : {&b, &c}) {
    EXPECT_EQ(u"Turn into Oak Street", Str(copy->m_wszName));
    EXPECT_EQ(u"Northtown", Str(copy->m_wszSign));
    EXPECT_EQ(u"A9", Str(copy->m_arrRoadInfo[0].m_wszText));
    ASSERT_EQ(1u, copy->m_arrLaneDetails[0].m_arrItems.size());
    EXPECT_EQ(3, copy->m_arrLaneDetails[0].m_arrItems[0].m_arrDirections[0].m_eType);
    EXPECT_EQ(1u, copy->m_AbstractGeometry.m_arrItems.size());
  }
}

// Stored records stay where they are while records are added at either end,
// and the only allocations are new blocks and a larger block map.
template <typename Array>
void CheckStableEnds(Array& arr, uint32 perBlock) {
  typename Array::value_type first;
  arr.push_back(first);
  auto* stored = &arr[0];
  // With 0 no allocation is refused; the heap just counts the calls.
  FailingHeap::Install(0);
  const int rounds = 60;
  for (int i = 0; i < rounds; ++i) {
    ASSERT_TRUE(arr.push_back(first));
    ASSERT_TRUE(arr.push_front(first));
  }
  const int heapCalls = FailingHeap::Calls();
  FailingHeap::Remove();
  // Sixty records were put in front, so the first one now has index 60, yet its address must be
  // unchanged.
  EXPECT_EQ(stored, &arr[rounds]);
  // For 10 records a block, 60 additions need 6 blocks at each end, 12 in all, so 11 to 20 calls
  // pass. For 42 a block it is 2 at each end, 4 in all, so 3 to 12 pass.
  const int blocks = int((rounds + perBlock - 1) / perBlock) * 2;
  EXPECT_GE(heapCalls, blocks - 1);
  // Blocks, plus a map growth now and then.
  EXPECT_LE(heapCalls, blocks + 8);
}

TEST_F(PathArraysTest, InsertionsAtEitherEndKeepStoredRecordsInPlace) {
  CPathLinkArray links;
  CheckStableEnds(links, 10);
  CConLinkInfoArray cons;
  CheckStableEnds(cons, 42);
}

TEST_F(PathArraysTest, BlocksHoldTenRecordsOrFortyTwoConnectedLinks) {
  CPathLinkArray links;
  CConLinkInfoArray cons;
  CPathSegmentArray segments;
  FailingHeap::Install(0);
  for (int i = 0; i < 10; ++i) links.push_back(TLinkPathData());
  for (int i = 0; i < 10; ++i) segments.push_back(TPathSegmentData());
  for (int i = 0; i < 42; ++i) cons.push_back(TConLinkInfo());
  EXPECT_EQ(0, FailingHeap::Calls()) << "the reserved block takes the first records";
  links.push_back(TLinkPathData());
  segments.push_back(TPathSegmentData());
  cons.push_back(TConLinkInfo());
  // Each of the three arrays was exactly full, so one more record costs each at least one new
  // block.
  EXPECT_GE(FailingHeap::Calls(), 3);
}

TEST_F(PathArraysTest, FailedAllocationLeavesTheRecordsAndSetsTheFlag) {
  CPathLinkArray links;
  // Ten records fill the reserved block, so any further insertion has to allocate.
  for (int i = 0; i < 10; ++i) {
    TLinkPathData l;
    l.m_nLinkOffset = i;
    links.push_back(l);
  }
  FailingHeap::Install(1000);
  TLinkPathData extra;
  extra.m_nLinkOffset = 99;
  EXPECT_FALSE(links.push_back(extra));
  EXPECT_FALSE(links.push_front(extra));
  EXPECT_FALSE(links.insert(5, extra));
  FailingHeap::Remove();
  // The flag outlives the refusing heap and stays set until clear_failed.
  EXPECT_TRUE(links.failed());
  ASSERT_EQ(10u, links.size());
  // The refused insertion at position 5 must not have shifted the records behind it.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(i, links[uint32(i)].m_nLinkOffset);
  links.clear_failed();
  EXPECT_TRUE(links.push_back(extra));
  // Index 10 directly follows the old records, so the three refused insertions left no gap or
  // partial record.
  EXPECT_EQ(99, links[10].m_nLinkOffset);
}

}  // namespace
}  // namespace routing_test
