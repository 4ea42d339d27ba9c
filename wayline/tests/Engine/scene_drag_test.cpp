// Map drags: moves blocked by key actions, the moved map under the screen
// centre, the window of drag samples and the speed taken from them, and the
// fling started only by a quick release.
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

// Runs the scene's drag and fling calls on an engine with one attached view and a fake clock, so
// time moves only when a test advances it. A test opens a drag with BeginDrag, feeds it steps or
// samples, then reads the effect back from the controller's position, the camera's transforms, the
// redraw mask and the sample list. World positions from the camera are 32 times finer than the
// controller's map units.
class SceneDragTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FakeClock::InstallForStopwatches();
    ASSERT_TRUE(MakeEngine());
    view = &AttachView();
    engine->SaveViewState(view->record, false);
    engine->LoadViewState(view->record, 1);
  }
  void TearDown() override {
    EngineTest::TearDown();
    // The fake clock stays in place until the base class has finished its teardown.
    FakeClock::RemoveAll();
  }
  std::vector<float> SampleTimes() {
    std::vector<float> out;
    for (uint32 i = 0; i < scene().GetDragSamples().size(); ++i) out.push_back(scene().GetDragSamples()[i].time);
    return out;
  }
  TestView* view = nullptr;
};

TEST_F(SceneDragTest, ADragStepDuringAZoomKeyActionMovesNothing) {
  scene().BeginDrag();
  scene().StartZoomAction(1);
  ASSERT_TRUE(scene().GetZoomAction().running);
  // Form 0 is DragBy and form 1 is DragTo, both asking for the same shift of 30 pixels to the
  // right.
  for (int form = 0; form < 2; ++form) {
    SCOPED_TRACE(form);
    // Set again for each form, because the refused step clears the bit of value 4 and the second
    // pass would otherwise have nothing to lose.
    scene().SetRedrawFlags(1 | 2 | 4 | 8);
    const uint32 mask = scene().GetRedrawMask();
    const vec2i before = controller().GetPosition();
    EXPECT_FALSE(form ? scene().DragTo(vec2i(10, 10), vec2i(40, 10)) : scene().DragBy(30, 0));
    EXPECT_EQ(before, controller().GetPosition());
    EXPECT_EQ(0u, scene().GetDragSamples().size());
    // only bit 2 goes: a pending navigation display update (value 2) stays
    EXPECT_EQ(mask & ~4u, scene().GetRedrawMask());
    EXPECT_TRUE(mask & 2u);
  }
}

TEST_F(SceneDragTest, MoveCameraToPutsThePointUnderTheCentreAndRedraws) {
  C3DCamera& camera = controller().GetCamera();
  const vec2i centre(camera.GetScreenWidth() / 2, camera.GetScreenHeight() / 2);  // the camera's own view
  const vec2i start = controller().GetPosition();
  const float angles[3] = {1.0f, 0.6f, 0};  // tilted and turned
  controller().SetCameraPosition(start, 2000, centre, 0, angles, false, false);
  controller().UpdateView(false);
  const float heading = camera.GetAngle(C3DCamera::eAxeY);
  const float tilt = camera.GetAngle(C3DCamera::eAxeX);
  ASSERT_NEAR(0.6f, heading, 1e-3);
  // The pass that keeps the heading comes first: north up turns it to 0, which would leave no
  // turned heading to check afterwards.
  for (bool northUp : {false, true}) {
    const vec2i point(start.x + 2500, start.y - 1700);
    scene().MoveCameraTo(point, 1800, northUp);
    controller().UpdateView(false);
    vec2i under;
    ASSERT_TRUE(camera.TransformToWorldS(vec2(float(centre.x), float(centre.y)), under, 0));
    // The x and y errors together may reach 96 world units, which is 3 map units.
    EXPECT_LE(std::abs(under.x - point.x * 32) + std::abs(under.y - point.y * 32), 3 * 32) << northUp;
    EXPECT_NEAR(1800, camera.GetAltitude(), 0.1) << northUp;
    EXPECT_NEAR(tilt, camera.GetAngle(C3DCamera::eAxeX), 1e-4) << northUp;
    EXPECT_NEAR(northUp ? 0 : heading, camera.GetAngle(C3DCamera::eAxeY), 1e-4) << northUp;
    EXPECT_EQ(3u, scene().GetRedrawMask() & 3u) << northUp;
    EXPECT_FALSE(controller().IsAnimating());
  }
}

TEST_F(SceneDragTest, DragByBringsThePointOffTheCentreUnderIt) {
  C3DCamera& camera = controller().GetCamera();
  controller().UpdateView(false);  // the camera's projection, as a frame sets it
  ASSERT_TRUE(camera.IsStraightDown());
  const vec2i centre(engine->GetWidth() / 2, engine->GetHeight() / 2);
  const int32 dx = 40, dy = -25;
  vec2i expected;
  vec2 now;
  // Read before the drag, while the camera still has its old place. A shift of (40, -25) brings
  // the point now 40 pixels left of the centre and 25 below it to the centre.
  ASSERT_TRUE(camera.TransformToWorldS(vec2(float(centre.x - dx), float(centre.y - dy)), expected, 0));
  scene().BeginDrag();
  ASSERT_TRUE(scene().DragBy(dx, dy));
  // within a pixel of the centre
  ASSERT_TRUE(camera.TransformToScreenS(expected, now));
  EXPECT_NEAR(centre.x, now.x, 1.0);
  EXPECT_NEAR(centre.y, now.y, 1.0);
  EXPECT_TRUE(scene().GetRedrawMask() & 3);
  ASSERT_EQ(1u, scene().GetDragSamples().size());
  EXPECT_NEAR(std::sqrt(float(dx * dx + dy * dy)), scene().GetDragSamples()[0].distance, 1e-3);
}

TEST_F(SceneDragTest, DragToPutsTheGrabbedPointUnderTheFinger) {
  C3DCamera& camera = controller().GetCamera();
  const vec2i from(100, 120), to(160, 90);
  vec2i grabbed;
  vec2 now;
  // The world point under the finger has to be taken before the step moves the camera.
  ASSERT_TRUE(camera.TransformToWorldS(vec2(float(from.x), float(from.y)), grabbed, 0));
  scene().BeginDrag();
  ASSERT_TRUE(scene().DragTo(from, to));
  ASSERT_TRUE(camera.TransformToScreenS(grabbed, now));
  EXPECT_NEAR(to.x, now.x, 1.0);
  EXPECT_NEAR(to.y, now.y, 1.0);
  ASSERT_EQ(1u, scene().GetDragSamples().size());
  EXPECT_NEAR(std::sqrt(60.f * 60 + 30 * 30), scene().GetDragSamples()[0].distance, 1e-3);
}

TEST_F(SceneDragTest, SamplesKeepTheLastHalfSecondAndGiveTheSpeed) {
  scene().BeginDrag();
  EXPECT_EQ(0.f, scene().GetDragSpeed());
  // A step of (3, 4) is 5 pixels long, and 5 / 0.025 s gives 200 pixels a second.
  scene().RecordDragSample(3, 4);
  // one sample: its distance over 25 ms
  EXPECT_NEAR(200.f, scene().GetDragSpeed(), 0.01);
  FakeClock::Advance(100);
  scene().RecordDragSample(3, 4);
  EXPECT_EQ((std::vector<float>{0, 100}), SampleTimes());
  FakeClock::Advance(600);
  // At 700 ms the samples of 0 and 100 are 700 and 600 ms old, so both drop out.
  scene().RecordDragSample(3, 4);
  EXPECT_EQ((std::vector<float>{700}), SampleTimes());
  // a sample exactly 500 ms old stays
  FakeClock::Advance(500);
  scene().RecordDragSample(0, 20);
  EXPECT_EQ((std::vector<float>{700, 1200}), SampleTimes());
  // Only the 20 pixels of the newer sample count, over the 500 ms between the two; the oldest
  // sample's own 5 pixels are left out.
  EXPECT_NEAR(20.f / 0.5f, scene().GetDragSpeed(), 0.01);
  // steps closer than 10 ms count as 10 ms
  FakeClock::Advance(5);
  scene().RecordDragSample(12, 16);
  // At 1205 ms the sample of 700 is 505 ms old and gone. The step of 20 pixels after 5 ms counts
  // as 10 ms: 20 / 0.01 = 2000.
  EXPECT_NEAR(2000.f, scene().GetDragSpeed(), 0.05);
  // a new drag starts without samples
  scene().BeginDrag();
  EXPECT_EQ(0u, scene().GetDragSamples().size());
}

TEST_F(SceneDragTest, OnlyAQuickReleaseFlings) {
  struct Case {
    uint64 waitMs;
    bool flings;
  } cases[] = {{0, true}, {99, true}, {100, false}, {150, false}};
  for (const Case& c : cases) {
    // Ends the fling a previous case may have started, so that each case begins at rest.
    controller().LeaveFreeViewMode();
    ASSERT_FALSE(controller().IsFling());
    scene().BeginDrag();
    scene().SetFlingVector(30, 0);
    FakeClock::Advance(c.waitMs);
    scene().EndDrag();
    scene().StartFling(nullptr);
    EXPECT_EQ(c.flings, controller().IsFling()) << c.waitMs << " ms";
    // The vector is used up even when the release was too slow, so it can't start a later fling.
    EXPECT_EQ(vec2i(0, 0), scene().GetFlingVector()) << c.waitMs << " ms";
  }
  // without a vector nothing starts
  controller().LeaveFreeViewMode();
  scene().SetFlingVector(0, 0);
  scene().StartFling(nullptr);
  EXPECT_FALSE(controller().IsFling());
}

}  // namespace
}  // namespace engine_test
