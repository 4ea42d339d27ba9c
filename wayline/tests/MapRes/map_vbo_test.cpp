// The builder thread's hand-over: one job in flight, uploads on the calling
// (GL) thread right after the worker finished, alternating array sets, stop
// and rebuilds after a lost GL context.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "Platform/Imaging/Plane.h"
#include "platform_fixture.h"
#include "support/vbo_fakes.h"
#include "support/journaled_vbo_builder.h"

using namespace vbo_test;

namespace {
using Journal = wayline_test::VBOJournal;
using JournalBuilder = wayline_test::JournaledVBOBuilder;

// Drives a real worker thread with builders that write their steps to a journal, so the order of
// building and uploading can be read back afterwards. Work enters either through
// SubmitToVBOThread, one builder at a time, or through VBOBuildPass, which goes by the nodes'
// build flags and visibility. Handing over null collects the job still in flight and returns false
// when there is none. Some builders and their promises are locals of a test, so the worker has to
// be done with them before the test body ends.
class VBOThreadTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(renderer.Start());
  }
  void TearDown() override {
    // The worker has to end before the platform is torn down and before the renderer, which holds
    // its record, is destroyed.
    StopVBOThread(renderer.record);
    PlatformTest::TearDown();
  }
  FakeVBORenderer renderer;
  FakeVBOScene scene{&renderer};
  Journal journal;
};
}  // namespace

TEST_F(VBOThreadTest, APassWithNothingToBuildOnlyHandsOverNull) {
  TestNode a(recti(0, 0, 1600, 1600), 2, kTS_LoadBuildings), b(recti(1600, 0, 3200, 1600), 2, kTS_LoadBuildings);
  a.SetVBO(kVBO_Buildings, new JournalBuilder(&scene, &a, "a", journal));
  b.SetVBO(kVBO_Buildings, new JournalBuilder(&scene, &b, "b", journal));
  // With the flags cleared the passes find nothing to build, though both nodes hold a builder.
  a.SetVBOBuildFlag(kVBO_Buildings, 0);
  b.SetVBOBuildFlag(kVBO_Buildings, 0);
  CQTreeNode* nodes[] = {&a, &b};
  for (int pass = 0; pass < 3; ++pass) VBOBuildPass(&scene, nodes, 2, kVBO_Buildings);
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_FALSE(SubmitToVBOThread(renderer.record, nullptr));
  // the worker's idle token survived the empty passes
  a.SetVBOBuildFlag(kVBO_Buildings, 1);
  // One pass gives all three steps, so it does not leave its job waiting for a later pass. The
  // flag of b is still 0, and b stays out of the journal.
  VBOBuildPass(&scene, nodes, 2, kVBO_Buildings);
  EXPECT_EQ((std::vector<std::string>{"release a", "create a", "upload a"}), journal.lines);
  EXPECT_EQ(0u, a.GetVBOBuildFlag(kVBO_Buildings));
}

TEST_F(VBOThreadTest, HandingOverWhileTheWorkerBuildsWaitsThenUploadsAndSucceeds) {
  TestNode na(recti(0, 0, 1600, 1600), 2, 0), nb(recti(1600, 0, 3200, 1600), 2, 0);
  std::promise<void> open;
  JournalBuilder a(&scene, &na, "a", journal, open.get_future().share());
  JournalBuilder b(&scene, &nb, "b", journal);
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, &a));
  // The gate needs a second thread, because the test's own thread blocks while handing over b.
  // "opened" is written before the gate opens, so it must precede "create a".
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    journal.Add("opened");
    open.set_value();
  });
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, &b));
  // the hand-over returned only after a was built, and uploaded it here
  EXPECT_LT(journal.Index("opened"), journal.Index("create a"));
  EXPECT_LT(journal.Index("create a"), journal.Index("upload a"));
  EXPECT_GE(journal.Index("upload a"), 0);
  // Null waits for b and uploads it, so the worker no longer holds a builder that is about to go
  // out of scope.
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, nullptr));
  EXPECT_LT(journal.Index("create b"), journal.Index("upload b"));
  EXPECT_LT(journal.Index("upload a"), journal.Index("upload b"));
  EXPECT_FALSE(SubmitToVBOThread(renderer.record, nullptr));
  opener.join();
  EXPECT_EQ(std::this_thread::get_id(), a.uploadedOn);
  EXPECT_EQ(std::this_thread::get_id(), b.uploadedOn);
  EXPECT_NE(std::this_thread::get_id(), a.createdOn);
  // consecutive jobs fill the two array sets in turn
  EXPECT_EQ(1 - a.set, b.set);
  EXPECT_EQ(0u, na.GetVBOBuildFlag(kVBO_Buildings));
  EXPECT_EQ(0u, nb.GetVBOBuildFlag(kVBO_Buildings));
}

TEST_F(VBOThreadTest, StopEndsTheWorkerAfterItsCurrentJob) {
  TestNode na(recti(0, 0, 1600, 1600), 2, 0);
  std::promise<void> open;
  JournalBuilder a(&scene, &na, "a", journal, open.get_future().share());
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, &a));
  // Without this wait the stop could arrive before the worker has begun the job, and the single
  // build expected below would not be certain.
  a.startedSignal.get_future().wait();  // the worker is inside a's build
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    open.set_value();
  });
  StopVBOThread(renderer.record);
  opener.join();
  EXPECT_EQ(nullptr, renderer.record.pThread);
  EXPECT_EQ(1, journal.Count("create a"));
  // Stopping finishes the build but does not upload it.
  EXPECT_EQ(0, journal.Count("upload"));
  // a stopped record refuses further work instead of blocking
  EXPECT_FALSE(SubmitToVBOThread(renderer.record, &a));
  // and starts again
  ASSERT_TRUE(StartVBOThread(renderer.record));
  // The gate is already open and a shared future stays ready, so this second build does not wait.
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, &a));
  EXPECT_TRUE(SubmitToVBOThread(renderer.record, nullptr));
  EXPECT_EQ(1, journal.Count("upload a"));
}

TEST_F(VBOThreadTest, AfterALostContextEveryVisibleTileIsRebuiltOnce) {
  std::vector<std::unique_ptr<TestNode>> nodes;
  std::vector<CQTreeNode*> list;
  std::vector<JournalBuilder*> builders;
  for (int i = 0; i < 4; ++i) {
    nodes.emplace_back(new TestNode(recti(i * 1600, 0, i * 1600 + 1600, 1600), 2, kTS_LoadBuildings));
    builders.push_back(new JournalBuilder(&scene, nodes.back().get(), std::to_string(i), journal));
    nodes.back()->SetVBO(kVBO_Buildings, builders.back());
    list.push_back(nodes.back().get());
  }
  // Tiles are hidden by their left edge: 3 * 1600 = 4800 is the fourth one.
  scene.invisible.insert(3 * 1600);  // the last tile is out of view
  VBOBuildPass(&scene, list.data(), 4, kVBO_Buildings);
  // The second pass must add nothing: the journal stays at three builds, not six.
  VBOBuildPass(&scene, list.data(), 4, kVBO_Buildings);
  EXPECT_EQ(3, journal.Count("create"));
  EXPECT_EQ(3, journal.Count("upload"));
  // The tile out of view was not built and has no observer, hence three for four builders.
  ASSERT_EQ(3u, renderer.observers.size());
  // The reset sets each buffer id to 0, and the next pass has to build those tiles again.
  for (IOpenGLStatus* o : renderer.observers) o->OnContextReset();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(0u, builders[i]->id) << i;
  VBOBuildPass(&scene, list.data(), 4, kVBO_Buildings);
  VBOBuildPass(&scene, list.data(), 4, kVBO_Buildings);
  // Three builds from before and one more for each visible tile; the repeated pass again adds
  // none.
  EXPECT_EQ(6, journal.Count("create"));
  EXPECT_EQ(6, journal.Count("upload"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(2, journal.Count("create " + std::to_string(i))) << i;
    EXPECT_EQ(7u, builders[i]->id) << i;
  }
  EXPECT_EQ(0, journal.Count("create 3"));
}

TEST(PlaneTest, ThroughThreePointsAndSignedDistance) {
  // The normal is the cross product of the edges from the first point: (1, 0, 0) x (0, 1, 0) = (0,
  // 0, 1). Swapping two points would turn it round and change the sign of the distances.
  const TPlane3d p(vec3d(0, 0, 0), vec3d(1, 0, 0), vec3d(0, 1, 0));
  EXPECT_EQ(0.0, p.nx);
  EXPECT_EQ(0.0, p.ny);
  EXPECT_EQ(1.0, p.nz);
  EXPECT_EQ(0.0, p.d);
  EXPECT_DOUBLE_EQ(5.0, p.SignedDistance(vec3d(0, 0, 5)));
  EXPECT_DOUBLE_EQ(-2.0, p.SignedDistance(vec3d(3, -4, -2)));
  // a plane off the origin, normal not along an axis
  const TPlane3d q(vec3d(0, 0, 2), vec3d(2, 0, 0), vec3d(0, 2, 0));
  const double s = 1 / std::sqrt(3.0);
  EXPECT_NEAR(s, q.nx, 1e-12);
  EXPECT_NEAR(s, q.nz, 1e-12);
  EXPECT_NEAR(0.0, q.SignedDistance(vec3d(1, 1, 0)), 1e-12);
  EXPECT_NEAR(-2 * s, q.SignedDistance(vec3d(0, 0, 0)), 1e-12);
  // Points on one line span no plane; the result is all zeros rather than a division by zero
  // length.
  const TPlane3d line(vec3d(1, 1, 1), vec3d(2, 2, 2), vec3d(5, 5, 5));
  EXPECT_EQ(0.0, line.nx);
  EXPECT_EQ(0.0, line.ny);
  EXPECT_EQ(0.0, line.nz);
  EXPECT_EQ(0.0, line.d);
  // From a normal and a point, d is minus their dot product: -(0 * 4 + 1 * 3 + 0 * 9) = -3.
  const TPlane3d byPoint(vec3d(0, 1, 0), vec3d(4, 3, 9));
  EXPECT_EQ(-3.0, byPoint.d);
  // Here d is given directly: 1 * 4 - 1.5 = 2.5.
  const TPlane3f f(vec3(0, 0, 1), -1.5f);
  EXPECT_FLOAT_EQ(2.5f, f.SignedDistance(vec3(7, 8, 4)));
}
