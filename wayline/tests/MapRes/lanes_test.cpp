// Lane patterns: the three tables of the lane block and their lookups.
#include <gtest/gtest.h>

#include "Engine/MapRes/LanePatterns.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "MapWriter.h"
#include "platform_fixture.h"

using namespace mapwriter;

namespace {
// Each test gets its own table of maxima, mbv, and hands its address to CLanePatterns. Load
// measures the block against these maxima, so a test sets them first and then loads.
class LanesTest : public testing_platform::PlatformTest {
 protected:
  CMapBaseValues mbv;
  // The three numbers are how many patterns the lane, figure and connection tables must hold, in
  // that order. The block in Lookups has two, one and one, hence Maxima(2, 1, 1).
  void Maxima(uint32 a, uint32 b, uint32 c) {
    mbv.LINK_MAX_LANE_PATTERN = a;
    mbv.LINK_MAX_LANE_FIG_PATTERN = b;
    mbv.LINK_MAX_LANE_CON_PATTERN = c;
  }
};
}  // namespace

TEST_F(LanesTest, Lookups) {
  Maxima(2, 1, 1);
  Bytes b = LaneBlock({{1, 2}, {3}}, {{1, 3}}, {{5, 6, 7}});
  CLanePatterns lanes(&mbv);
  ASSERT_TRUE(lanes.Load(b.data(), uint32(b.size())));
  const uint8* p = nullptr;
  ASSERT_EQ(2, lanes.GetLanePattern(1, p));
  EXPECT_EQ(1, p[0]);
  EXPECT_EQ(2, p[1]);
  ASSERT_EQ(1, lanes.GetLanePattern(2, p));
  EXPECT_EQ(3, p[0]);
  const uint16* q = nullptr;
  ASSERT_EQ(2, lanes.GetLaneFigPattern(1, q));
  EXPECT_EQ(0, q[0]);  // stored one below the file value
  EXPECT_EQ(2, q[1]);
  ASSERT_EQ(3, lanes.GetLaneConPattern(1, q));
  EXPECT_EQ(7, q[2]);
  // Patterns are numbered from 1, so 0 and 3 both lie outside a table of two and give length 0.
  EXPECT_EQ(0, lanes.GetLanePattern(0, p));
  EXPECT_EQ(0, lanes.GetLanePattern(3, p));
  // Only index 3 breaks the logged condition. Index 0 satisfies it and returns 0 without adding
  // this message.
  EXPECT_EQ(1, log->Count("unIndex <= m_pMapDb->GetMBV()->LINK_MAX_LANE_PATTERN"));
}

TEST_F(LanesTest, EmptyBlocks) {
  Maxima(0, 0, 0);
  Bytes zero = LaneBlock({}, {}, {});
  ASSERT_EQ(12u, zero.size());
  CLanePatterns a(&mbv);
  EXPECT_TRUE(a.Load(zero.data(), 12));
  const uint8* p = nullptr;
  EXPECT_EQ(0, a.GetLanePattern(1, p));
  CLanePatterns b(&mbv);
  // A null block of length 0 loads like the twelve bytes of three empty tables, and lookups in it
  // give 0.
  EXPECT_TRUE(b.Load(nullptr, 0));
  const uint16* q = nullptr;
  EXPECT_EQ(0, b.GetLaneConPattern(1, q));
}

TEST_F(LanesTest, Errors) {
  struct Case {
    uint32 a, b, c;
    const char* message;
  } cases[] = {{3, 1, 1, "Lane patterns parsing error"},
               {2, 2, 1, "Direction patterns parsing error"},
               {2, 1, 0, "Connection patterns parsing error"}};
  Bytes good = LaneBlock({{1, 2}, {3}}, {{1, 3}}, {{5, 6, 7}});
  for (auto& c : cases) {
    // Each case changes one maximum against the same block: three lane patterns wanted where two
    // are stored, two figure patterns where one is stored, none where one connection pattern is
    // stored. Too many and too few are both refused, with the message of the table concerned.
    Maxima(c.a, c.b, c.c);
    CLanePatterns lanes(&mbv);
    int before = log->Count(c.message);
    EXPECT_FALSE(lanes.Load(good.data(), uint32(good.size()))) << c.message;
    EXPECT_EQ(before + 1, log->Count(c.message)) << c.message;
  }
  Maxima(2, 1, 1);
  Bytes more = good;
  more.push_back(0);
  CLanePatterns lanes(&mbv);
  // The tables must use up the block exactly, so even one spare zero byte after three good tables
  // makes Load fail.
  EXPECT_FALSE(lanes.Load(more.data(), uint32(more.size())));
  EXPECT_EQ(1, log->Count("Corrupt lane patterns section"));
  // cut short anywhere: refused, never read past the block
  for (size_t n = 1; n < good.size(); ++n) {
    CLanePatterns cut(&mbv);
    EXPECT_FALSE(cut.Load(good.data(), uint32(n))) << n;
  }
}
