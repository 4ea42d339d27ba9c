// Lane arrows of a place on the route built from the lanes' figures and
// their selected arrows.
#include "Routing/routing_fixture.h"

namespace routing_test {
namespace {

const uint16 ST = 1u << 0, RT = 1u << 2, LT = 1u << 6;

CLaneItemRecord Lane(uint16 figure, uint16 selected, uint16 reachable = 0) {
  CLaneItemRecord l;
  l.m_arrArrowSets[CLaneItemRecord::eFigure] = figure;
  l.m_arrArrowSets[CLaneItemRecord::eSelected] = selected;
  l.m_arrArrowSets[CLaneItemRecord::eReachable] = reachable;
  return l;
}

// "|ST|ST-<RT>|" as the route dump draws the lanes.
std::string Picture(const CLaneDetailsRecord& r) {
  static const char* names[14] = {"ST", "SR", "RT", "HR", "UR", "SL", "LT", "HL", "UL", "ML", "MR", "MB", "2R", "2L"};
  std::string s = "|";
  for (const CLaneItemRecord& l : r.m_arrItems) {
    for (uint32 k = 0; k < l.m_arrDirections.size(); ++k) {
      const CLaneDirectionRecord& d = l.m_arrDirections[k];
      if (k) s += "-";
      s += d.m_bFollowed ? std::string("<") + names[d.m_eType] + ">" : std::string(names[d.m_eType]);
    }
    s += "|";
  }
  return s;
}

class LaneArrowsTest : public TownEngineTest {};

TEST_F(LaneArrowsTest, ALaneForTwoDirectionsKeepsTheTurnsSide) {
  struct Case {
    bool left, right;
    const char* picture;
    bool allFollowed;
  } cases[] = {
      {false, true, "|ST-<RT>|", false},
      {true, false, "|<ST>-RT|", false},
      {false, false, "|<ST>-RT|", false},
      {true, true, "|<ST>-<RT>|", true},
  };
  for (const Case& c : cases) {
    CLaneDetailsRecord r;
    r.m_arrItems.push_back(Lane(ST | RT, ST | RT));
    EXPECT_EQ(1, e->BuildLaneArrows(r, c.left, c.right, {}));
    EXPECT_EQ(c.picture, Picture(r)) << c.left << c.right;
    EXPECT_EQ(c.allFollowed, r.m_bAllFollowed);
  }
  // Left and straight on a left turn: the left arrow.
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(LT | ST, LT | ST));
  e->BuildLaneArrows(r, true, false, {});
  EXPECT_EQ("|ST-<LT>|", Picture(r));
}

TEST_F(LaneArrowsTest, ArrowsOfUnselectedLanesAreLeftToThem) {
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(ST, 0));
  r.m_arrItems.push_back(Lane(ST | RT, ST | RT));
  EXPECT_EQ(1, e->BuildLaneArrows(r, false, false, {}));
  EXPECT_EQ("|ST|ST-<RT>|", Picture(r));
  EXPECT_FALSE(r.m_arrItems[0].m_bFollowed);
  EXPECT_TRUE(r.m_arrItems[1].m_bFollowed);
  EXPECT_FALSE(r.m_bAllFollowed);
}

TEST_F(LaneArrowsTest, EveryArrowFollowedAndTheFigureFlag) {
  CLaneDetailsRecord r;
  r.m_arrItems.push_back(Lane(ST | 0x4000, ST));
  r.m_arrItems.push_back(Lane(ST, ST));
  EXPECT_EQ(1, e->BuildLaneArrows(r, false, false, {}));
  EXPECT_TRUE(r.m_bAllFollowed);
  EXPECT_TRUE(r.m_arrItems[0].m_arrDirections[0].m_bFigure);
  EXPECT_FALSE(r.m_arrItems[1].m_arrDirections[0].m_bFigure);
  // No lane selected: nothing followed.
  CLaneDetailsRecord none;
  none.m_arrItems.push_back(Lane(ST | RT, 0));
  EXPECT_EQ(0, e->BuildLaneArrows(none, false, true, {}));
  EXPECT_EQ("|ST-RT|", Picture(none));
  CLaneDetailsRecord empty;
  EXPECT_EQ(0, e->BuildLaneArrows(empty, false, false, {}));
}

}  // namespace
}  // namespace routing_test
