// The search of the route's path link nearest to a point, which starts the
// flight along the route when the map moves to an instruction, and the block
// of points the flight is given.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../Platform/platform_fixture.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/TQ7Platform.h"
#include "support/progress_calls.h"

namespace {

// Checks the navigation helpers behind centring the map on a route instruction: finding the
// nearest path link, cancelling a pending instruction on a pan, reporting the flight's progress,
// and lending point memory. The helpers are static, so each test carries their state itself in a
// request, a listener pointer or a scratch block and passes it from call to call. The search tests
// lay links along a straight line and pass in a distance function that counts its calls, which
// exposes the cost of a search as well as its result.
struct MeasureLog {
  int32 calls = 0;
};

// The context must point to a MeasureLog, as it is cast and written unchecked. Subtracting in
// double keeps far-apart coordinates from overflowing an integer.
float Euclid(void* context, const vec2i& a, const vec2i& b) {
  ++static_cast<MeasureLog*>(context)->calls;
  return float(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

// Link i starts at (100 * i, 0), so the expected index can be read off a point's x: 3720 lies 20
// past link 37 and 80 short of link 38. A count of 0 gives an empty array.
CPathLinkArray StraightPath(int32 count) {
  CPathLinkArray links;
  for (int32 i = 0; i < count; ++i) {
    TLinkPathData link;
    link.m_ptLinkFirstPoint = vec2i(i * 100, 0);
    links.push_back(link);
  }
  return links;
}

TEST(RouteCentringTest, NearestPathLinkTable) {
  struct Case {
    const char* name;
    int32 links;
    vec2i point;
    int32 last, first;
    int32 expected;
  } cases[] = {
      {"long range narrowed", 100, vec2i(3720, 50), 99, 0, 37},
      {"at the last link", 100, vec2i(12000, 0), 99, 0, 99},
      {"before the first link", 100, vec2i(-500, 0), 99, 0, 0},
      {"short range scanned", 5, vec2i(310, -20), 4, 0, 3},
      {"tie takes the earlier link", 5, vec2i(150, 0), 4, 0, 1},
      {"tie in a long range", 40, vec2i(2050, 0), 39, 0, 20},
      {"range starts later", 100, vec2i(1000, 0), 99, 50, 50},
      {"range ends earlier", 100, vec2i(9000, 0), 30, 0, 30},
      {"empty range", 10, vec2i(0, 0), 3, 4, 0},
      {"no links", 0, vec2i(0, 0), -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CPathLinkArray links = StraightPath(c.links);
    MeasureLog log;
    // The last index is passed before the first. The result counts from the start of the array,
    // not of the range: x = 1000 is nearest to link 10, but a range from 50 to 99 gives 50.
    EXPECT_EQ(CNavigationSys::FindNearestRoutePoint(c.point, links, c.last, c.first, Euclid, &log), c.expected);
  }
}

TEST(RouteCentringTest, LongRoutesAreNotMeasuredLinkByLink) {
  const CPathLinkArray links = StraightPath(1000);
  MeasureLog log;
  EXPECT_EQ(CNavigationSys::FindNearestRoutePoint(vec2i(61234, 0), links, 999, 0, Euclid, &log), 612);
  // Measuring each link would take 1000 calls, so a plain scan fails here even though it finds
  // link 612.
  EXPECT_LT(log.calls, 100);
}

TEST(RouteCentringTest, PanningCancelsAPendingInstructionTable) {
  struct Case {
    const char* name;
    vec2i pan;
    uint32 product;
    bool cancelled;
  } cases[] = {
      {"2 units east", vec2i(2, 0), 16, false},  {"3 units east", vec2i(3, 0), 16, true},
      {"3 units south", vec2i(0, -3), 16, true}, {"2 and -2", vec2i(-2, 2), 16, false},
      {"product 48 keeps it", vec2i(50, 50), 48, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNavigationSys::TCentringRequest r;
    r.route = 4;
    r.pendingEntry = 6;
    const vec2i start(1000, -2000);
    // The first call only records where the camera stands; the next one is compared with it. The
    // "2 and -2" row shows that the axes are not summed, since 4 would pass the limit that 3
    // already passes.
    EXPECT_FALSE(CNavigationSys::CancelPendingOnPan(r, start, false, c.product));
    EXPECT_EQ(CNavigationSys::CancelPendingOnPan(r, vec2i(start.x + c.pan.x, start.y + c.pan.y), false, c.product),
              c.cancelled);
    EXPECT_EQ(r.route, c.cancelled ? CNavigationSys::TCentringRequest::kNone : 4);
    EXPECT_EQ(r.pendingEntry, c.cancelled ? CNavigationSys::TCentringRequest::kNone : 6);
  }
}

TEST(RouteCentringTest, AnAnimatedMoveIsNoPan) {
  CNavigationSys::TCentringRequest r;
  r.route = 4;
  r.pendingEntry = 6;
  // While the camera flies, no start is taken and nothing is cancelled.
  EXPECT_FALSE(CNavigationSys::CancelPendingOnPan(r, vec2i(0, 0), true, 16));
  EXPECT_EQ(r.cameraStart.x, CNavigationSys::TCentringRequest::kNone);
  EXPECT_FALSE(CNavigationSys::CancelPendingOnPan(r, vec2i(500, 0), false, 16));
  EXPECT_FALSE(CNavigationSys::CancelPendingOnPan(r, vec2i(900, 0), true, 16));
  EXPECT_EQ(r.route, 4);
  // 503 is 3 units from the start taken at 500. Had the flight dropped that start, this call would
  // only record a new one and return false.
  EXPECT_TRUE(CNavigationSys::CancelPendingOnPan(r, vec2i(503, 0), false, 16));
  // Nothing pending: nothing to cancel.
  EXPECT_FALSE(CNavigationSys::CancelPendingOnPan(r, vec2i(9000, 0), false, 16));
}

using RecordingListener = wayline_test::ProgressCalls;

TEST(RouteCentringTest, AnimationProgressThenCompletionOnce) {
  RecordingListener l;
  tq7Api::IProgressListener* held = &l;
  CNavigationSys::ReportCentringAnimation(held, 2, true, true, 30);
  CNavigationSys::ReportCentringAnimation(held, 2, true, true, 70);
  // The cleared running flag ends the flight: the listener gets its completion instead of
  // "progress 100", and the pointer, taken by reference, is nulled, so the repeated call reports
  // nothing.
  CNavigationSys::ReportCentringAnimation(held, 2, true, false, 100);
  EXPECT_EQ(held, nullptr);
  CNavigationSys::ReportCentringAnimation(held, 2, true, false, 100);
  EXPECT_EQ(l.calls, (std::vector<std::string>{"progress 30", "progress 70", "complete 0"}));
  // No animation kind or no controller: the listener hears nothing.
  RecordingListener quiet;
  held = &quiet;
  CNavigationSys::ReportCentringAnimation(held, 0, true, false, 0);
  CNavigationSys::ReportCentringAnimation(held, 2, false, false, 0);
  EXPECT_TRUE(quiet.calls.empty());
  EXPECT_EQ(held, &quiet);
}

class ScratchBlockTest : public testing_platform::PlatformTest {};

TEST_F(ScratchBlockTest, HalvesThenTheWholeBufferThenAllocated) {
  const uint32 whole = tq7Platform::GetScratchBufferSize(0);
  ASSERT_GT(whole, 64u);
  {
    CNavigationSys::TScratchBlock a, b, c;
    // With the third argument true the size counts cells of 16 bytes, two doubles each, so 100
    // cells take 1600 bytes; with false it is in bytes.
    ASSERT_TRUE(CNavigationSys::GetScratchBuffer(a, 100, true, false));
    EXPECT_TRUE(a.IsScratch());
    EXPECT_EQ(a.GetByteSize(), 1600u);
    EXPECT_EQ(a.GetCellCount(), 100u);
    ASSERT_TRUE(CNavigationSys::GetScratchBuffer(b, whole / 2, false, false));
    EXPECT_TRUE(b.IsScratch());
    EXPECT_EQ(reinterpret_cast<char*>(b.GetCells()) - reinterpret_cast<char*>(a.GetCells()), ptrdiff_t(whole / 2));
    // Both halves taken: the next block is allocated, zero-filled on request.
    ASSERT_TRUE(CNavigationSys::GetScratchBuffer(c, 8, true, true));
    EXPECT_FALSE(c.IsScratch());
    for (uint32 i = 0; i < 16; ++i) EXPECT_EQ(c.GetCells()[i], 0.0);
  }
  // Given back: the whole buffer is free again.
  CNavigationSys::TScratchBlock full;
  // Succeeds from the scratch buffer only because a, b and c gave up their memory on leaving the
  // scope above.
  ASSERT_TRUE(CNavigationSys::GetScratchBuffer(full, whole, false, true));
  EXPECT_TRUE(full.IsScratch());
  EXPECT_EQ(full.GetCells()[whole / 8 - 1], 0.0);
  CNavigationSys::TScratchBlock more;
  ASSERT_TRUE(CNavigationSys::GetScratchBuffer(more, whole + 16, false, false));
  EXPECT_FALSE(more.IsScratch());
  full.Release();
  CNavigationSys::TScratchBlock none;
  // A size of 0 is refused even though the buffer has just been released.
  EXPECT_FALSE(CNavigationSys::GetScratchBuffer(none, 0, true, false));
}

}  // namespace
