// The vanishing-point detector: the least-squares point of collected lines,
// the rotations, the combination of estimates, the state machine's branches
// and the detector run over synthetic road frames in every rotation.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "Engine/Managers/vanishingptapi.h"
#include "platform_fixture.h"
#include "road_frames.h"
#include "support/fake_clock.h"
#include "support/heap_counter.h"
#include "support/run_command.h"

using namespace augreal_test;
using testing_platform::FailingHeap;
using wayline_test::FakeClock;

namespace {

std::string DumpPath(const std::string& name) {
  ::mkdir(AUGREAL_DUMP_DIR, 0755);
  return std::string(AUGREAL_DUMP_DIR) + "/" + name;
}

class VanishingPointTest : public testing_platform::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    FakeClock::Install();
    ASSERT_EQ(&vp, VanishingPoint_Create(&vp));
    ASSERT_NE(nullptr, vp);
  }
  void TearDown() override {
    VanishingPoint_Destroy(&vp);
    FakeClock::Remove();
    PlatformTest::TearDown();
  }

  // Initialises the detector on a frame of the size (content irrelevant).
  void InitBlank(int w = 640, int h = 480) {
    blank.assign(size_t(w) * h, 40);
    ASSERT_EQ(1, VanishingPoint_Init(vp, blank.data(), w, h));
  }

  // Process and a frame, alternately, with `spacingMs` between the steps,
  // until the detector holds a result or `steps` ran out. The steps taken.
  int Drive(const std::vector<cv::Mat>& frames, int steps, uint64 spacingMs = 600) {
    for (int s = 0; s < steps; ++s) {
      VanishingPoint_Process(&vp);
      if (vp->state == VanishingPoint::kHeld) return s;
      const cv::Mat& f = frames[size_t(s) % frames.size()];
      VanishingPoint_SetFrame(&vp, f.data, f.cols, f.rows);
      FakeClock::Advance(spacingMs);
    }
    return steps;
  }

  VanishingPoint* vp = nullptr;
  std::vector<uint8> blank;
};

TEST_F(VanishingPointTest, ThreeLinesGiveTheirLeastSquaresPoint) {
  InitBlank();
  // Three lines through (100, 50): the point itself with the smallest score.
  EXPECT_TRUE(vp->TakeSegment(0, 0, 200, 100));
  EXPECT_TRUE(vp->TakeSegment(0, 250, 200, -150));
  EXPECT_TRUE(vp->TakeSegment(20, 250, 140, -50));
  vp->SolveSegments();
  ASSERT_EQ(VanishingPoint::kEstimateReady, vp->lineStage);
  EXPECT_NEAR(100.0f, vp->solutionValues[0], 1e-3f);
  EXPECT_NEAR(50.0f, vp->solutionValues[1], 1e-3f);
  EXPECT_EQ(100, vp->estimate.x);
  EXPECT_EQ(50, vp->estimate.y);
  EXPECT_EQ(4, vp->estimate.score);  // (int)(480 x 0.01)

  // Three lines that do not meet: more rows than unknowns, so the solver
  // takes the least-squares solution; compared with the normal equations.
  vp->RestartLineStage();
  const int seg[3][4] = {{0, 0, 400, 200}, {300, 400, 400, 100}, {0, 400, 600, 120}};
  double ata[3] = {0, 0, 0}, atb[2] = {0, 0};
  for (auto& s : seg) {
    ASSERT_TRUE(vp->TakeSegment(s[0], s[1], s[2], s[3]));
    const double a = s[3] - s[1], b = -(s[2] - s[0]), c = double(s[3]) * s[0] - double(s[2]) * s[1];
    ata[0] += a * a, ata[1] += a * b, ata[2] += b * b, atb[0] += a * c, atb[1] += b * c;
  }
  const double det = ata[0] * ata[2] - ata[1] * ata[1];
  const double x = (ata[2] * atb[0] - ata[1] * atb[1]) / det, y = (ata[0] * atb[1] - ata[1] * atb[0]) / det;
  vp->SolveSegments();
  ASSERT_EQ(VanishingPoint::kEstimateReady, vp->lineStage);
  EXPECT_NEAR(x, vp->solutionValues[0], 1e-2);
  EXPECT_NEAR(y, vp->solutionValues[1], 1e-2);
  double squares = 0;
  for (auto& s : seg) {
    const double dx = s[2] - s[0], dy = s[3] - s[1], c = double(s[3]) * s[0] - double(s[2]) * s[1];
    const double d = (dy * vp->estimate.x - dx * vp->estimate.y - c) / std::hypot(dx, dy);
    squares += d * d;
  }
  EXPECT_EQ(int(std::sqrt(squares / 3)), vp->estimate.score);
  EXPECT_GT(vp->estimate.score, 4);

  // Fewer than three segments, or a point outside the display, fail.
  vp->RestartLineStage();
  vp->TakeSegment(0, 0, 200, 100);
  vp->TakeSegment(100, 300, 140, -50);
  vp->SolveSegments();
  EXPECT_EQ(VanishingPoint::kFailed, vp->lineStage);
  vp->RestartLineStage();
  for (int i = 0; i < 3; ++i) vp->TakeSegment(0, 100 + 20 * i, 100, 120 + 30 * i);  // meet left of the picture
  vp->SolveSegments();
  EXPECT_EQ(VanishingPoint::kFailed, vp->lineStage);
}

TEST_F(VanishingPointTest, SegmentFilters) {
  InitBlank();
  vp->prior = TVanishingPoint{320, 240, 0};
  struct Case {
    uint32 flags;
    int x1, y1, x2, y2;
    bool taken;
    int histogramClass;  // -1: none counted
  } cases[] = {
      {VP_CREATION_FLAGS, 100, 479, 300, 260, true, 9 + 4},    // rising to the right, about 48 degrees
      {VP_CREATION_FLAGS, 300, 260, 100, 479, true, 9 + 4},    // the same, ends swapped
      {VP_CREATION_FLAGS, 400, 260, 600, 479, true, 8 - 4},    // falling to the right
      {VP_CREATION_FLAGS, 100, 479, 300, 200, false, -1},      // reaches above the prior's row
      {VP_CREATION_FLAGS, 100, 300, 300, 300, false, -1},      // level: dy = 0
      {VP_CREATION_FLAGS, 100, 479, 400, 450, false, -1},      // within 10 degrees of level
      {VP_CREATION_FLAGS, 100, 270, 110, 280, false, -1},      // short
      {VP_CREATION_FLAGS, 300, 479, 310, 300, true, 9 + 8},    // steep, taken while the prior has a row
      {VP_CREATION_FLAGS | VP_DROP_VERTICAL, 300, 479, 310, 300, false, -1},
  };
  for (const Case& c : cases) {
    vp->RestartLineStage();
    vp->flags = c.flags | VP_INITIALISED | VP_GREY;
    EXPECT_EQ(c.taken, vp->TakeSegment(c.x1, c.y1, c.x2, c.y2)) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(c.taken ? 1 : 0, vp->segmentCount);
    for (int k = 0; k < 18; ++k) EXPECT_EQ(k == c.histogramClass ? 1 : 0, vp->histogram[k]) << "class " << k;
  }
  // Stored with the left end first, as the line dy x - dx y = c.
  vp->RestartLineStage();
  vp->flags = VP_CREATION_FLAGS | VP_INITIALISED;
  ASSERT_TRUE(vp->TakeSegment(300, 260, 100, 479));
  EXPECT_EQ(100, vp->segments[0][0]);
  EXPECT_EQ(479, vp->segments[0][1]);
  EXPECT_FLOAT_EQ(-219.0f, vp->lineRows[0]);
  EXPECT_FLOAT_EQ(-200.0f, vp->lineRows[1]);
  EXPECT_FLOAT_EQ(float(260 * 100 - 300 * 479), vp->lineConstantValues[0]);
}

TEST_F(VanishingPointTest, RotationsAndReportedPoints) {
  InitBlank();
  EXPECT_EQ(32, vp->threshold);
  EXPECT_EQ(uint32(VP_CREATION_FLAGS | VP_GREY | VP_INITIALISED), vp->flags);
  VanishingPoint_SetRotation(&vp, 45);
  EXPECT_EQ(0, vp->rotation);
  struct Case {
    int rotation, displayW, displayH;
    vec2i reported;
  } cases[] = {{0, 640, 480, {100, 200}}, {90, 480, 640, {200, 380}}, {180, 640, 480, {540, 280}},
               {270, 480, 640, {440, 100}}};
  for (const Case& c : cases) {
    VanishingPoint_SetRotation(&vp, c.rotation);
    EXPECT_EQ(c.displayW, vp->displayWidth);
    EXPECT_EQ(c.displayH, vp->displayHeight);
    vp->result = TVanishingPoint{100, 200, 7};
    vec2i p{-1, -1};
    int score = -1;
    VanishingPoint_GetResult(&vp, &p, &score);
    EXPECT_EQ(c.reported.x, p.x) << c.rotation;
    EXPECT_EQ(c.reported.y, p.y) << c.rotation;
    EXPECT_EQ(7, score);
    // A frame point goes to the display and back unchanged.
    const vec2i d = vp->ToDisplay(123, 45), back = vp->ToFrame(d.x, d.y);
    EXPECT_EQ(123, back.x);
    EXPECT_EQ(45, back.y);
    // (0, 0) means none and is reported as it is.
    vp->result = TVanishingPoint{0, 0, 0};
    VanishingPoint_GetResult(&vp, &p, &score);
    EXPECT_EQ(0, p.x);
    EXPECT_EQ(0, p.y);
  }
  VanishingPoint_SetRotation(&vp, 135);
  EXPECT_EQ(270, vp->rotation);
}

TEST(VanishingPointCombine, WeightsByScore) {
  struct Case {
    TVanishingPoint a, b, combined;
  } cases[] = {
      {{320, 200, 10}, {320, 200, 10}, {320, 200, 10}},
      {{100, 100, 10}, {200, 300, 30}, {125, 150, 15}},  // weights 0.1 and 0.033
      {{333, 77, 7}, {333, 77, 7}, {333, 77, 7}},
      {{10, 20, 0}, {30, 40, 0}, {20, 30, 0}},  // no score: weight 1, score 0
  };
  for (const Case& c : cases) {
    const TVanishingPoint p = VanishingPoint::CombinePoints(c.a, c.b);
    EXPECT_EQ(c.combined.x, p.x);
    EXPECT_EQ(c.combined.y, p.y);
    EXPECT_EQ(c.combined.score, p.score);
  }
}

TEST_F(VanishingPointTest, CreationFailureAndBadInitialisation) {
  VanishingPoint* other = reinterpret_cast<VanishingPoint*>(1);
  FailingHeap::Install(1000);
  VanishingPoint_Create(&other);
  FailingHeap::Remove();
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(1, log->CountLevel(TQ7_LOG_ERROR, "Vanishing point class allocation failed!"));

  uint8 pixel = 0;
  EXPECT_EQ(0, VanishingPoint_Init(vp, nullptr, 640, 480));
  EXPECT_EQ(0, VanishingPoint_Init(vp, &pixel, 0, 480));
  EXPECT_FALSE(VanishingPoint_IsInitialized(&vp));
  // Calls before a successful initialisation do nothing.
  VanishingPoint_SetFrame(&vp, &pixel, 1, 1);
  VanishingPoint_Reset(&vp);
  EXPECT_FALSE(VanishingPoint_IsInitialized(&vp));

  // A width whose rows are padded in the image goes through the padded copy.
  std::vector<uint8> odd(size_t(641) * 3, 9);
  ASSERT_EQ(1, VanishingPoint_Init(vp, odd.data(), 641, 3));
  EXPECT_EQ(1, VanishingPoint_Init(vp, odd.data(), 641, 3));  // already initialised
  ASSERT_NE(nullptr, vp->paddedCopy);
  EXPECT_EQ(9, vp->frameHeader->imageData[640]);
  EXPECT_EQ(0, vp->frameHeader->imageData[641]);
  EXPECT_EQ(9, vp->frameHeader->imageData[vp->frameHeader->widthStep]);
  // Another frame size starts the detector over at that size.
  InitBlank();  // still initialised at 641 x 3: no change
  EXPECT_EQ(641, vp->frameWidth);
  VanishingPoint_SetFrame(&vp, blank.data(), 640, 480);
  EXPECT_TRUE(VanishingPoint_IsInitialized(&vp));
  EXPECT_EQ(640, vp->current->width);
  EXPECT_EQ(480, vp->displayHeight);
}

// Sets the detector up as if a line estimate had just been made.
void EstimateReady(VanishingPoint* vp, TVanishingPoint result, TVanishingPoint estimate, bool pending = false,
                   TVanishingPoint candidate = {}) {
  vp->state = VanishingPoint::kRunning;
  vp->lineStage = VanishingPoint::kEstimateReady;
  vp->result = result;
  vp->estimate = estimate;
  vp->candidatePending = pending;
  vp->candidate = candidate;
}

TEST_F(VanishingPointTest, AcceptingRefiningAndRejectingEstimates) {
  InitBlank();
  VanishingPoint_Process(&vp);  // start: mask learning and line collection
  ASSERT_EQ(VanishingPoint::kRunning, vp->state);
  EXPECT_EQ(VanishingPoint::kLearning, vp->maskStage);
  EXPECT_EQ(320, vp->prior.x);
  EXPECT_EQ(240, vp->prior.y);

  // Rejected: a score above the threshold.
  EstimateReady(vp, {0, 0, 0}, {300, 200, 33});
  VanishingPoint_Process(&vp);
  EXPECT_EQ(0, vp->result.x);
  EXPECT_TRUE(vp->flags & VP_DROP_VERTICAL);
  EXPECT_EQ(VanishingPoint::kCollecting, vp->lineStage);

  // The first estimate becomes the result, held.
  EstimateReady(vp, {0, 0, 0}, {300, 200, 8});
  VanishingPoint_Process(&vp);
  EXPECT_EQ(300, vp->result.x);
  EXPECT_EQ(VanishingPoint::kHeld, vp->state);
  EXPECT_FALSE(vp->flags & VP_DROP_VERTICAL);
  EXPECT_TRUE((vp->flags & (VP_BLANK_AROUND_PRIOR | VP_BELOW_PRIOR)) == (VP_BLANK_AROUND_PRIOR | VP_BELOW_PRIOR));

  // Held for 15,001 ms: nothing changes before.
  vp->lineStage = VanishingPoint::kEstimateReady;
  FakeClock::Advance(15000);
  VanishingPoint_Process(&vp);
  EXPECT_EQ(VanishingPoint::kHeld, vp->state);
  EXPECT_EQ(VanishingPoint::kEstimateReady, vp->lineStage);
  FakeClock::Advance(1);
  VanishingPoint_Process(&vp);
  EXPECT_EQ(VanishingPoint::kRunning, vp->state);
  EXPECT_EQ(VanishingPoint::kCollecting, vp->lineStage);
  EXPECT_EQ(300, vp->prior.x);

  // Within 5 % of the display: refined by the weighted mean.
  EstimateReady(vp, {300, 200, 8}, {332, 224, 8});
  VanishingPoint_Process(&vp);
  EXPECT_EQ(316, vp->result.x);
  EXPECT_EQ(212, vp->result.y);
  EXPECT_EQ(300, vp->previousResult.x);
  EXPECT_EQ(VanishingPoint::kHeld, vp->state);

  // Far: kept as a candidate (too few segments for a jump); the result stays.
  EstimateReady(vp, {300, 200, 8}, {400, 300, 8});
  VanishingPoint_Process(&vp);
  EXPECT_EQ(300, vp->result.x);
  EXPECT_TRUE(vp->candidatePending);
  EXPECT_EQ(400, vp->candidate.x);
  EXPECT_EQ(VanishingPoint::kRunning, vp->state);
  // A second far estimate near the candidate confirms it: the combination, and the mask is learnt again.
  vp->maskStage = VanishingPoint::kLearnt;
  EstimateReady(vp, {300, 200, 8}, {410, 100, 8}, true, {400, 300, 8});
  VanishingPoint_Process(&vp);
  EXPECT_FALSE(vp->candidatePending);
  EXPECT_EQ(405, vp->result.x);
  EXPECT_EQ(200, vp->result.y);
  EXPECT_EQ(VanishingPoint::kLearning, vp->maskStage);
  EXPECT_EQ(405, vp->prior.x);
  // One far from both: the candidate is dropped, the result stays.
  EstimateReady(vp, {300, 200, 8}, {100, 400, 8}, true, {500, 100, 8});
  VanishingPoint_Process(&vp);
  EXPECT_FALSE(vp->candidatePending);
  EXPECT_EQ(300, vp->result.x);
}

TEST_F(VanishingPointTest, AClearRoadFarAwayIsTakenAtOnce) {
  InitBlank();
  VanishingPoint_Process(&vp);
  struct Case {
    std::vector<int> classes;  // four segments in each
    int extra;                 // segments counted in the last class
    int score;
    bool jumps;
  } cases[] = {
      {{3, 14}, 9, 10, true},       // two directions far apart
      {{3, 4}, 9, 10, false},       // too close together
      {{0, 17}, 9, 10, false},      // both nearly vertical
      {{0, 8, 17}, 5, 10, true},    // three directions always count
      {{3, 14}, 9, 16, false},      // the score not below half the threshold
      {{3, 14}, 0, 10, false},      // not more than 40 segments
  };
  for (const Case& c : cases) {
    EstimateReady(vp, {300, 200, 8}, {450, 300, c.score});
    int total = 0;
    for (int k : c.classes) vp->histogram[k] = 4, total += 4;
    vp->histogram[c.classes.back()] += c.extra;
    vp->segmentCount = total + c.extra + (c.extra ? 28 : 0);
    VanishingPoint_Process(&vp);
    EXPECT_EQ(c.jumps ? 450 : 300, vp->result.x) << c.classes[0] << "/" << c.classes.back();
    EXPECT_EQ(!c.jumps, vp->candidatePending);
    vp->candidatePending = false;
  }
}

TEST_F(VanishingPointTest, StagesTakeTheirFrames) {
  RoadScene scene;
  scene.panPerFrame = 30;  // turning: the road moves, the mask keeps only the pillar
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 3; ++i) frames.push_back(DrawRoad(scene, i));
  ASSERT_EQ(1, VanishingPoint_Init(vp, frames[0].data, 640, 480));
  VanishingPoint_Process(&vp);
  EXPECT_FALSE(VanishingPoint_NeedsFrame(&vp));  // no mode yet
  VanishingPoint_SetMaskLearningMode(&vp);
  EXPECT_TRUE(VanishingPoint_NeedsFrame(&vp));
  for (int i = 0; i < 19; ++i) VanishingPoint_SetFrame(&vp, frames[size_t(i) % 3].data, 640, 480);
  EXPECT_EQ(VanishingPoint::kLearning, vp->maskStage);
  VanishingPoint_SetFrame(&vp, frames[0].data, 640, 480);
  EXPECT_EQ(VanishingPoint::kLearnt, vp->maskStage);
  EXPECT_FALSE(VanishingPoint_NeedsFrame(&vp));
  EXPECT_EQ(0, vp->lineFramesTaken);

  // Line frames only more than 500 ms apart (the time of the last Process).
  scene.panPerFrame = 0;
  frames[0] = DrawRoad(scene, 0);
  frames[1] = DrawRoad(scene, 1);
  VanishingPoint_SetLineCollectionMode(&vp);
  EXPECT_TRUE(VanishingPoint_NeedsFrame(&vp));
  FakeClock::Advance(1000);
  VanishingPoint_Process(&vp);
  VanishingPoint_SetFrame(&vp, frames[0].data, 640, 480);
  VanishingPoint_SetFrame(&vp, frames[1].data, 640, 480);
  EXPECT_EQ(1, vp->lineFramesTaken);
  FakeClock::Advance(500);
  VanishingPoint_Process(&vp);
  VanishingPoint_SetFrame(&vp, frames[1].data, 640, 480);
  EXPECT_EQ(1, vp->lineFramesTaken);
  FakeClock::Advance(1);
  VanishingPoint_Process(&vp);
  VanishingPoint_SetFrame(&vp, frames[1].data, 640, 480);
  EXPECT_EQ(2, vp->lineFramesTaken);
  EXPECT_GT(vp->segmentCount, 0);
}

// The detector over the straight road in one rotation: Process and a frame
// alternately, 600 ms apart. The point reported in frame coordinates.
struct SceneRun {
  vec2i point{0, 0};
  int score = 0;
  int steps = 0;
};

class VanishingPointScenes : public VanishingPointTest {
 protected:
  SceneRun Run(const RoadScene& scene, int rotation, bool learnMask, const std::string& dumpName) {
    std::vector<cv::Mat> turning, straight;
    RoadScene turn = scene;
    turn.panPerFrame = 30;
    for (int i = 0; i < 7; ++i) turning.push_back(CameraFrame(DrawRoad(turn, i), rotation));
    for (int i = 0; i < 12; ++i) straight.push_back(CameraFrame(DrawRoad(scene, i), rotation));
    const cv::Mat& first = straight[0];
    EXPECT_EQ(1, VanishingPoint_Init(vp, first.data, first.cols, first.rows));
    VanishingPoint_SetRotation(&vp, rotation);
    SceneRun run;
    if (learnMask) {
      VanishingPoint_SetMaskLearningMode(&vp);
      for (int i = 0; i < 30 && vp->maskStage != VanishingPoint::kLearnt; ++i) {
        VanishingPoint_Process(&vp);
        const cv::Mat& f = turning[size_t(i) % turning.size()];
        VanishingPoint_SetFrame(&vp, f.data, f.cols, f.rows);
      }
      EXPECT_EQ(VanishingPoint::kLearnt, vp->maskStage);
      if (!dumpName.empty()) WritePng(DumpPath(dumpName + "_mask.png"), cv::Mat(vp->mask->height, vp->mask->width, CV_8UC1, vp->mask->imageData, vp->mask->widthStep));
    }
    VanishingPoint_SetLineCollectionMode(&vp);
    run.steps = Drive(straight, 40);
    VanishingPoint_GetResult(&vp, &run.point, &run.score);
    if (!dumpName.empty()) {
      cv::Mat picture;
      cv::cvtColor(first, picture, cv::COLOR_GRAY2BGR);
      for (int i = 0; i < vp->segmentCount; ++i) {
        const int* s = vp->segments[i];
        const vec2i a = vp->ToFrame(s[0], s[1]), b = vp->ToFrame(s[2], s[3]);
        cv::line(picture, cv::Point(a.x, a.y), cv::Point(b.x, b.y), cv::Scalar(0, 200, 0), 1);
      }
      const cv::Point drawn = DisplayToFrame(cv::Point(320, 200), rotation, first.cols, first.rows);
      cv::drawMarker(picture, drawn, cv::Scalar(255, 0, 0), cv::MARKER_CROSS, 20, 1);
      cv::drawMarker(picture, cv::Point(run.point.x, run.point.y), cv::Scalar(0, 0, 255), cv::MARKER_TILTED_CROSS, 14, 2);
      WritePng(DumpPath(dumpName + "_frame.png"), first);
      WritePng(DumpPath(dumpName + "_found.png"), picture);
    }
    return run;
  }
};

TEST_F(VanishingPointScenes, StraightRoadInEveryRotation) {
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    VanishingPoint_Destroy(&vp);
    VanishingPoint_Create(&vp);
    RoadScene scene;
    const SceneRun run = Run(scene, rotation, true, "straight_" + std::to_string(rotation));
    const bool turned = rotation == 90 || rotation == 270;
    const cv::Point drawn = DisplayToFrame(cv::Point(320, 200), rotation, turned ? 480 : 640, turned ? 640 : 480);
    EXPECT_NEAR(drawn.x, run.point.x, 4);
    EXPECT_NEAR(drawn.y, run.point.y, 4);
    EXPECT_GT(run.score, 0);
    EXPECT_LE(run.score, vp->threshold);
  }
}

TEST_F(VanishingPointScenes, TheLearntMaskRemovesTheStaticPillar) {
  RoadScene scene;
  const SceneRun run = Run(scene, 0, true, "");
  // The pillar (static while turning) is in the mask, the road edges are not.
  const cv::Mat maskImage(vp->mask->height, vp->mask->width, CV_8UC1, vp->mask->imageData, vp->mask->widthStep);
  EXPECT_GT(maskImage.at<uint8_t>(400, 30), 0);
  EXPECT_EQ(0, maskImage.at<uint8_t>(400, 148));
  EXPECT_NEAR(320, run.point.x, 4);
  EXPECT_NEAR(200, run.point.y, 4);
  const int maskedError = std::abs(run.point.x - 320) + std::abs(run.point.y - 200);

  // Without the mask the pillar's edge pulls the point away.
  VanishingPoint_Destroy(&vp);
  VanishingPoint_Create(&vp);
  const SceneRun unmasked = Run(scene, 0, false, "unmasked");
  EXPECT_GT(std::abs(unmasked.point.x - 320) + std::abs(unmasked.point.y - 200), maskedError + 4);
}

TEST_F(VanishingPointScenes, AFeaturelessFrameGivesNoPoint) {
  RoadScene scene;
  scene.road = false;
  scene.pillar = false;
  const SceneRun run = Run(scene, 0, false, "");
  EXPECT_EQ(40, run.steps);
  EXPECT_EQ(0, run.point.x);
  EXPECT_EQ(0, run.point.y);
  EXPECT_EQ(0, run.score);
}

TEST_F(VanishingPointScenes, FramesAllocateNothingAfterInit) {
  RoadScene scene;
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(DrawRoad(scene, i));
  ASSERT_EQ(1, VanishingPoint_Init(vp, frames[0].data, 640, 480));
  VanishingPoint_SetLineCollectionMode(&vp);
  const uint32 before = mm()->GetUsage();
  wayline_test::HeapCounter::Arm();
  Drive(frames, 100);
  EXPECT_EQ(0u, wayline_test::HeapCounter::Disarm());
  EXPECT_EQ(before, mm()->GetUsage());
}

// The sum of (x * 7 + y * 13) over the non-zero pixels, and their count.
std::pair<long long, long long> Checksum(const IplImage* image) {
  long long count = 0, sum = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if (image->imageData[y * image->widthStep + x]) ++count, sum += x * 7LL + y * 13LL;
  return {count, sum};
}

std::string Reference(const std::string& args) {
  return wayline_test::RunCommand("/usr/bin/python3 '" AUGREAL_REFERENCE "' " + args);
}

// The detector's image steps against OpenCV's Python interface on the same
// PNG frames: edges, Hough segments, the learnt mask and the QR solution.
TEST_F(VanishingPointScenes, ImageStepsMatchThePythonReference) {
  RoadScene turn;
  turn.panPerFrame = 30;
  std::vector<std::string> turning;
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 20; ++i) {
    frames.push_back(DrawRoad(turn, i));
    turning.push_back(DumpPath("turning_" + std::to_string(i) + ".png"));
    ASSERT_TRUE(WritePng(turning.back(), frames.back()));
  }
  ASSERT_EQ(1, VanishingPoint_Init(vp, frames[0].data, 640, 480));
  VanishingPoint_Process(&vp);
  VanishingPoint_SetMaskLearningMode(&vp);
  for (const cv::Mat& f : frames) VanishingPoint_SetFrame(&vp, f.data, 640, 480);
  ASSERT_EQ(VanishingPoint::kLearnt, vp->maskStage);
  std::string all;
  for (auto& p : turning) all += "'" + p + "' ";
  std::istringstream maskReply(Reference("mask " + all));
  std::string word;
  long long count = -1, sum = -1;
  maskReply >> word >> count >> sum;
  ASSERT_EQ("mask", word);
  EXPECT_EQ(Checksum(vp->mask), std::make_pair(count, sum));

  // One straight frame: the edges before any blanking, the segments Hough finds.
  RoadScene straight;
  const cv::Mat frame = DrawRoad(straight, 3);
  const std::string path = DumpPath("straight_3.png");
  ASSERT_TRUE(WritePng(path, frame));
  vp->flags &= ~uint32(VP_BLANK_AROUND_PRIOR | VP_SUBTRACT_MASK | VP_BELOW_PRIOR);
  vp->flags |= VP_EVERY_SEGMENT;
  VanishingPoint_SetLineCollectionMode(&vp);
  vp->RestartLineStage();
  vp->prior = TVanishingPoint{320, 240, 0};
  vp->now = 10000;
  vp->lastLineFrameTime = 0;
  VanishingPoint_SetFrame(&vp, frame.data, 640, 480);
  ASSERT_EQ(1, vp->lineFramesTaken);
  std::istringstream edgeReply(Reference("edges '" + path + "'"));
  edgeReply >> word >> count >> sum;
  ASSERT_EQ("edges", word);
  EXPECT_EQ(Checksum(vp->edges), std::make_pair(count, sum));
  // Every reference segment through the same filters gives the stored list.
  VanishingPoint* filtered = nullptr;
  VanishingPoint_Create(&filtered);
  ASSERT_EQ(1, VanishingPoint_Init(filtered, frame.data, 640, 480));
  filtered->flags = vp->flags;
  filtered->prior = vp->prior;
  filtered->RestartLineStage();
  int segments = 0;
  std::string line;
  std::getline(edgeReply, line);
  while (std::getline(edgeReply, line)) {
    int x1, y1, x2, y2;
    ASSERT_EQ(4, std::sscanf(line.c_str(), "segment %d %d %d %d", &x1, &y1, &x2, &y2)) << line;
    filtered->TakeSegment(x1, y1, x2, y2);
    ++segments;
  }
  EXPECT_GT(segments, 4);
  ASSERT_EQ(filtered->segmentCount, vp->segmentCount);
  for (int i = 0; i < vp->segmentCount; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(filtered->segments[i][j], vp->segments[i][j]) << i;
  VanishingPoint_Destroy(&filtered);

  // The least-squares point of the stored rows.
  vp->SolveSegments();
  ASSERT_EQ(VanishingPoint::kEstimateReady, vp->lineStage);
  const std::string rows = DumpPath("straight_3_rows.txt");
  {
    std::ofstream out(rows);
    for (int i = 0; i < vp->segmentCount; ++i)
      out << vp->lineRows[2 * i] << " " << vp->lineRows[2 * i + 1] << " " << vp->lineConstantValues[i] << "\n";
  }
  std::istringstream solveReply(Reference("solve '" + rows + "'"));
  double x = 0, y = 0;
  solveReply >> word >> x >> y;
  ASSERT_EQ("point", word);
  EXPECT_NEAR(x, vp->solutionValues[0], 1e-2);
  EXPECT_NEAR(y, vp->solutionValues[1], 1e-2);
}

}  // namespace
