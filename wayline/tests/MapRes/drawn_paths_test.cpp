// Drawn paths: the collection's rules, culling of coordinate and stream
// paths chunk by chunk, the level-of-detail switch, long polylines in runs,
// markers, notifications and release.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Engine/MapRes/DrawnPaths.h"
#include "platform_fixture.h"
#include "support/path_canvas_recorder.h"
#include "support/recorded_drive_stream.h"
#include "support/paths_refresh_owner.h"
#include "support/unreadable_drive_stream.h"

namespace {

using FakeCanvas = wayline_test::PathCanvasRecorder;

using FakeStream = wayline_test::RecordedDriveStream;

using Owner = wayline_test::PathsRefreshOwner;

// Paths are run against a recording canvas and a fake drive stream, without a real map view.
// Culling decides which links of a path are in view and keeps their points, and Render draws from
// that kept list, so a test culls before it renders. Coordinate paths form a single link, while
// stream paths are cut into chunks that are read on demand. The canvas and the stream record what
// was drawn and read, and the tests compare those records.
class DrawnPathsTest : public testing_platform::PlatformTest {
 protected:
  FakeCanvas canvas;
};

TEST_F(DrawnPathsTest, CollectionRefusesDuplicatesAndBadIndexes) {
  CPathsCollection c;
  auto* coords = new std::vector<vec2d>{{8.0, 47.0}, {8.01, 47.0}};
  CCoordListPath a(coords, nullptr, true), b(nullptr, nullptr, false);
  EXPECT_EQ(0, c.Add(&a, 1, 2));
  // A path already in the collection is refused with -5 even with other colours, and the colours
  // of the first Add stay.
  EXPECT_EQ(-5, c.Add(&a, 3, 4));
  EXPECT_EQ(0, c.Add(&b, 5, 6));
  EXPECT_EQ(2u, c.GetCount());
  EXPECT_EQ(1u, c.GetBorderColour(0));
  EXPECT_EQ(2u, c.GetFillColour(0));
  // Index 2 is one past the end and gives -11, whereas -1 is accepted and removes nothing.
  EXPECT_EQ(-11, c.Remove(2));
  EXPECT_EQ(0, c.Remove(-1));
  EXPECT_EQ(2u, c.GetCount());
  EXPECT_EQ(0, c.Remove(0));
  // The remaining path moves down to index 0.
  EXPECT_EQ(&b, c.GetPath(0));
  EXPECT_FALSE(c.Contains(&a));
}

TEST_F(DrawnPathsTest, ReleasedPathLeavesEveryCollection) {
  CPathsCollection one, two;
  CPathBase* p = new CCoordListPath(new std::vector<vec2d>{{8.0, 47.0}, {8.01, 47.0}}, nullptr, true);
  one.Add(p, 0, 0);
  two.Add(p, 0, 0);
  // Release takes the path out of both collections, so neither is left with a dangling pointer. p
  // must not be used afterwards.
  p->Release();
  EXPECT_EQ(0u, one.GetCount());
  EXPECT_EQ(0u, two.GetCount());
}

TEST_F(DrawnPathsTest, CoordinatePathRoundsPointsCullsAndDraws) {
  // Degrees are scaled by 100000 and halves round away from zero: 8.000005 gives 800000.5 and then
  // 800001, its negative gives -800001, and 47.000015 gives 4700002.
  std::vector<vec2d> coords{{8.000005, 47.0}, {-8.000005, 47.000015}, {8.02, 47.01}};
  CCoordListPath p(&coords, nullptr, false);
  ASSERT_TRUE(p.Culling(canvas));
  ASSERT_EQ(1u, p.GetVisibleLinks().size());
  const std::vector<vec2i>& pts = p.GetVisibleLinks().begin()->second->points;
  EXPECT_EQ(800001, pts[0].x);
  EXPECT_EQ(-800001, pts[1].x);
  EXPECT_EQ(4700002, pts[1].y);
  // out of view: dropped
  canvas.view = recti(0, 0, 10, 10);
  ASSERT_TRUE(p.Culling(canvas));
  EXPECT_TRUE(p.GetVisibleLinks().empty());
  // The view is widened again and the path culled anew, because Render would find the visible list
  // empty.
  canvas.view = recti(-1000000, 4000000, 1000000, 5000000);
  ASSERT_TRUE(p.Culling(canvas));
  ASSERT_TRUE(p.Render(canvas, 0, 0xFF0000FF));
  ASSERT_EQ(2u, canvas.areas.size());
  EXPECT_EQ(0xFF0000FFu, canvas.areas[0].colour);  // border first
  EXPECT_EQ(0xFF00AA00u, canvas.areas[1].colour);  // fill 0: the route layer's
  EXPECT_EQ(canvas.begins, canvas.flushes);
}

TEST_F(DrawnPathsTest, SinglePointDrawsNoLineButItsMarkers) {
  std::vector<vec2d> coords{{8.0, 47.0}};
  std::vector<vec2d> markers{{8.0, 47.0}, {8.5, 47.5}};
  CCoordListPath p(&coords, &markers, false);
  ASSERT_TRUE(p.Culling(canvas));
  EXPECT_EQ(1u, p.GetVisibleLinks().size());
  ASSERT_TRUE(p.Render(canvas, 0xFF123456, 0));
  EXPECT_TRUE(canvas.areas.empty());
  // Markers are numbered from 1, and the numbers take the border colour.
  EXPECT_EQ((std::vector<int32>{1, 2}), canvas.numbers);
  EXPECT_EQ(0xFF123456u, canvas.numberColours[0]);
  ASSERT_EQ(2u, canvas.icons.size());
  // The marker is at 80, 470 on the canvas, and the icon reaches 24 to either side of it.
  EXPECT_FLOAT_EQ(80 - 24, canvas.icons[0].left);
  EXPECT_FLOAT_EQ(470 + 24, canvas.icons[0].bottom);
  EXPECT_EQ(2u, canvas.occupied.size());
}

TEST_F(DrawnPathsTest, LongPolylineIsDrawnInContinuousRuns) {
  std::vector<vec2d> coords;
  for (int32 i = 0; i < 4000; ++i) coords.push_back(vec2d(8.0 + i * 0.0001, 47.0 + (i % 2) * 0.0001));
  CCoordListPath p(&coords, nullptr, false);
  ASSERT_TRUE(p.Culling(canvas));
  ASSERT_TRUE(p.Render(canvas, 1, 2));
  // 4000 points: runs of 1875, 1875 and 252 sharing their end points
  EXPECT_EQ(6u, canvas.areas.size());
  EXPECT_EQ(canvas.begins, canvas.flushes);
  EXPECT_GE(canvas.flushes, 4);
}

TEST_F(DrawnPathsTest, StreamPathKeepsOnlyChunksInViewAndSwitchesDetail) {
  FakeStream stream;
  // A chunk covers 100 steps and shares its end point with the next, so a full one has 101 points.
  // Chunk 3 runs from position 300 to 350 and has 51.
  stream.Drive(351);  // chunks 0..3 (the last 50 positions)
  CPosStreamPath p(&stream);
  ASSERT_EQ(0, p.Attach());
  EXPECT_EQ(1u, stream.listeners.size());
  EXPECT_EQ(4, p.GetLinkCount());
  canvas.view = recti(1000 + 150 * 100, 0, 1000 + 250 * 100, 10000);  // chunks 1 and 2
  ASSERT_TRUE(p.Culling(canvas));
  EXPECT_EQ(2u, p.GetVisibleLinks().size());
  EXPECT_EQ((std::vector<int32>{1, 2}), stream.reads);
  EXPECT_EQ(101u, p.GetVisibleLinks().at(1)->points.size());
  // from high above a chunk becomes its end points
  canvas.altitude = 10001;
  ASSERT_TRUE(p.Culling(canvas));
  EXPECT_EQ(2u, p.GetVisibleLinks().at(1)->points.size());
  EXPECT_TRUE(p.GetVisibleLinks().at(1)->simplified);
  canvas.view = recti(0, 0, 1000000, 10000);
  stream.reads.clear();
  ASSERT_TRUE(p.Culling(canvas));
  // A simplified read is recorded as -(chunk + 1), so chunks 0 and 3 show up as -1 and -4. Chunks
  // 1 and 2 are already simplified and are not read again.
  EXPECT_EQ((std::vector<int32>{-1, -4}), stream.reads);  // new chunks read simplified
  canvas.altitude = 10000;
  stream.reads.clear();
  ASSERT_TRUE(p.Culling(canvas));
  // At 10000 full detail is back. The end points alone cannot supply it, so all four chunks are
  // read again.
  EXPECT_EQ((std::vector<int32>{0, 1, 2, 3}), stream.reads);
  EXPECT_EQ(51u, p.GetVisibleLinks().at(3)->points.size());
}

TEST_F(DrawnPathsTest, NewPositionsRereadTheGrowingEndAndNotify) {
  FakeStream stream;
  stream.Drive(150);
  Owner owner;
  CPathsCollection shown(&owner), other;
  CPosStreamPath p(&stream);
  ASSERT_EQ(0, p.Attach());
  shown.Add(&p, 0, 0);
  ASSERT_TRUE(p.Culling(canvas));
  // Drive takes the new total, not an increase. Chunk 1 grows from positions 100 to 149 to
  // positions 100 to 189, which is 90 points; chunk 0 is complete and is not read again.
  stream.Drive(190);
  stream.reads.clear();
  stream.listeners[0]->OnNewPositions();
  EXPECT_EQ(std::vector<int32>{1}, stream.reads);
  EXPECT_EQ(90u, p.GetVisibleLinks().at(1)->points.size());
  EXPECT_EQ(1, owner.refreshes);
}

TEST_F(DrawnPathsTest, AttachAndAssignResults) {
  FakeStream stream, closed;
  closed.indexResult = -15;
  CPosStreamPath p(&closed);
  // The stream's own result is handed through by Attach.
  EXPECT_EQ(-15, p.Attach());
  CPosStreamPath q(&stream);
  EXPECT_EQ(0, p.Assign(q));
  EXPECT_TRUE(p.SameSource(q));
  std::vector<vec2d> coords{{1, 2}, {3, 4}};
  CCoordListPath c(&coords, nullptr, false), d(nullptr, nullptr, false);
  // Assigning between the two kinds of path is refused with -4 in both directions.
  EXPECT_EQ(-4, p.Assign(c));
  EXPECT_EQ(-4, c.Assign(p));
  EXPECT_EQ(0, d.Assign(c));
  EXPECT_TRUE(d.SameSource(c));
  EXPECT_FALSE(d.SameSource(p));
}

TEST_F(DrawnPathsTest, FailingChunkReadEndsCullingWithItsMessage) {
  wayline_test::UnreadableDriveStream stream;
  stream.Drive(120);
  CPosStreamPath p(&stream);
  // One unreadable chunk fails the whole call, and no half-filled link stays in the visible list.
  EXPECT_FALSE(p.Culling(canvas));
  EXPECT_TRUE(p.GetVisibleLinks().empty());
  EXPECT_EQ(1, log->Count("Error adding path link to visible list"));
}

}  // namespace
