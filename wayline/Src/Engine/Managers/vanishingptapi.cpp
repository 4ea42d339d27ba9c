/*
 * Estimates where the road's lines meet, from edges in grey camera frames. SetFrame() feeds a
 * frame either to mask learning, which finds edges that stay put in the picture, or to line
 * collection, which gathers segments over several frames and solves for their common point.
 * Process() is the state machine that judges each estimate, merges it into the result and restarts
 * the stages; NeedsFrame() tells the caller when to bring a frame. Images are in frame
 * coordinates, while segments, prior and result are in display coordinates, turned by the
 * rotation. The C-style functions at the end wrap this and accept empty handles.
 */
#include "Engine/Managers/vanishingptapi.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/Logger.h"
#include "Platform/Timers.h"

namespace {

// Limits for |dx / dy|: below the first a segment lies within 15 degrees of the vertical, above
// the second within 10 degrees of the horizontal.
const float kTan15 = 0.26795f;
const float kTan80 = 5.671282f;
// Orientation class bounds (|dx / dy| above these: 10-degree steps from the horizontal).
const float kClassBounds[8] = {5.671282f, 2.747477f, 1.732051f, 1.191754f, 0.8391f, 0.57735f, 0.36397f, 0.176327f};

// Truncation towards zero of a value computed from whole numbers: solver and
// rounding noise just below a whole number does not step down to the next one.
int32 TruncateWhole(double v) {
  // With this margin 99.9995 gives 100, while 99.5 still gives 99.
  const double tolerance = 1e-3;
  return int32(v + (v >= 0 ? tolerance : -tolerance));
}

// Class 0 is nearly horizontal and 8 nearly vertical. A 45-degree segment has s = 1, which first
// exceeds 0.8391, so its class is 4.
int32 OrientationClass(float s) {
  for (int32 k = 0; k < 8; ++k)
    if (s > kClassBounds[k]) return k;
  return 8;
}

void ReleaseImage(IplImage*& image) {
  if (image) cvReleaseImage(&image);
  image = nullptr;
}

// For headers whose pixels belong to someone else (member arrays, the caller's frame, paddedCopy):
// only the header is freed.
void ReleaseHeader(IplImage*& header) {
  if (header) cvReleaseImageHeader(&header);
  header = nullptr;
}

}  // namespace

uint64 VanishingPoint::NowMs() { return tq7PEmulTimer::Now() / 1000; }

// Turns a frame point into the upright display. With a 640 x 480 frame and rotation 90, (10, 20)
// becomes (460, 10).
vec2i VanishingPoint::ToDisplay(int32 x, int32 y) const {
  switch (rotation) {
    case 90:
      return vec2i(frameHeight - y, x);
    case 180:
      return vec2i(frameWidth - x, frameHeight - y);
    case 270:
      return vec2i(y, frameWidth - x);
    default:
      return vec2i(x, y);
  }
}

// The inverse of ToDisplay() for the same rotation: at 90 degrees (460, 10) goes back to (10, 20).
vec2i VanishingPoint::ToFrame(int32 x, int32 y) const {
  switch (rotation) {
    case 90:
      return vec2i(y, frameHeight - x);
    case 180:
      return vec2i(frameWidth - x, frameHeight - y);
    case 270:
      return vec2i(frameWidth - y, x);
    default:
      return vec2i(x, y);
  }
}

void VanishingPoint::SetRotation(int32 degrees) {
  // Other angles are ignored and the earlier rotation stays, so the switches on rotation meet only
  // these four values.
  if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return;
  rotation = degrees;
  const bool turned = degrees == 90 || degrees == 270;
  displayWidth = turned ? frameHeight : frameWidth;
  displayHeight = turned ? frameWidth : frameHeight;
}

// Makes frameHeader describe the given pixels, which are expected without gaps between rows. The
// header and the padded buffer are kept from frame to frame and made anew only when the size
// changes.
bool VanishingPoint::AttachFrame(const uint8* frame, int32 width, int32 height) {
  if (!frameHeader || frameHeader->width != width || frameHeader->height != height) {
    ReleaseHeader(frameHeader);
    if (paddedCopy) TQ7Free(paddedCopy);
    paddedCopy = nullptr;
    frameHeader = cvCreateImageHeader(cvSize(width, height), IPL_DEPTH_8U, 1);
  }
  const int32 step = frameHeader->widthStep;
  // No copy is made here: the header points into the caller's memory, which must stay valid while
  // the detector works on the frame.
  if (step == width) {
    cvSetData(frameHeader, const_cast<uint8*>(frame), step);
    return true;
  }
  if (!paddedCopy) {
    // Multiplied in 64 bits, so that a wrapped product cannot yield a buffer smaller than the rows
    // copied below.
    const uint64 bytes = uint64(uint32(step)) * uint64(uint32(height));
    const uint32 size = bytes > 0x7FFFFFFFu ? 0xFFFFFFFFu : uint32(bytes);
    paddedCopy = static_cast<uint8*>(TQ7Alloc(size));
    if (!paddedCopy) return false;
  }
  // The image library aligns rows, by default to 4 bytes: a width of 641 gives a step of 644, so
  // each row is followed by three zero bytes.
  for (int32 row = 0; row < height; ++row) {
    uint8* out = paddedCopy + size_t(row) * size_t(step);
    std::memcpy(out, frame + size_t(row) * size_t(width), size_t(width));
    std::memset(out + width, 0, size_t(step - width));
  }
  cvSetData(frameHeader, paddedCopy, step);
  return true;
}

int32 VanishingPoint::Init(const uint8* frame, int32 width, int32 height) {
  if (!frame || width < 1 || height < 1) return 0;
  // A second call changes nothing, not even the frame; a new size goes through SetFrame(), which
  // releases first.
  if (flags & VP_INITIALISED) return 1;
  flags |= VP_GREY;
  try {
    if (!AttachFrame(frame, width, height)) {
      Release();
      return 0;
    }
    frameWidth = width;
    frameHeight = height;
    // The display keeps the rotation already set (turned for 90 and 270).
    SetRotation(rotation);
    const CvSize size = cvSize(width, height);
    work = cvCreateImage(size, IPL_DEPTH_8U, 1);
    edges = cvCreateImage(size, IPL_DEPTH_8U, 1);
    mask = cvCreateImage(size, IPL_DEPTH_8U, 1);
    // Three headers laid over member arrays, so that the solver reads the rows TakeSegment()
    // writes and leaves its answer in solutionValues without copying.
    lineMatrix = cvCreateImageHeader(cvSize(2, kMaxSegments), IPL_DEPTH_32F, 1);
    cvSetData(lineMatrix, lineRows, 2 * sizeof(float));
    lineConstants = cvCreateImageHeader(cvSize(1, kMaxSegments), IPL_DEPTH_32F, 1);
    cvSetData(lineConstants, lineConstantValues, sizeof(float));
    solution = cvCreateImageHeader(cvSize(1, 2), IPL_DEPTH_32F, 1);
    cvSetData(solution, solutionValues, sizeof(float));
    segments = static_cast<int32(*)[4]>(std::malloc(sizeof(int32) * 4 * kMaxSegments));
    storage = cvCreateMemStorage(0);
  } catch (...) {
    Release();
    return 0;
  }
  if (!work || !edges || !mask || !lineMatrix || !lineConstants || !solution || !segments || !storage) {
    Release();
    return 0;
  }
  // The largest score an estimate may have to be accepted, at least 5. For 640 x 480 it is max(32,
  // 24, 5) = 32.
  threshold = std::max(std::max(int32(width * 0.05), int32(height * 0.05)), 5);
  // Until a frame is set, current is the detector's own copy. SetFrame() compares new sizes with
  // it, so it must not be null once initialised.
  current = work;
  cvCopy(frameHeader, work);
  flags |= VP_INITIALISED;
  return 1;
}

// Can be called on a half-built or already released object, since each pointer is tested and then
// nulled. VP_INITIALISED is left to the caller.
void VanishingPoint::Release() {
  ReleaseImage(work);
  ReleaseImage(edges);
  ReleaseImage(mask);
  ReleaseHeader(lineMatrix);
  ReleaseHeader(lineConstants);
  ReleaseHeader(solution);
  ReleaseHeader(frameHeader);
  if (paddedCopy) TQ7Free(paddedCopy);
  paddedCopy = nullptr;
  std::free(segments);
  segments = nullptr;
  if (storage) cvReleaseMemStorage(&storage);
  storage = nullptr;
  current = nullptr;
}

void VanishingPoint::SetFrame(const uint8* frame, int32 width, int32 height) {
  if (!(flags & VP_INITIALISED) || !current) return;
  // The work images have the frame's size, so a new size rebuilds them all. The flag must be
  // cleared first, or Init() would return at once without allocating.
  if (width != current->width || height != current->height) {
    Release();
    flags &= ~uint32(VP_INITIALISED);
    if (!Init(frame, width, height)) return;
  }
  if (!frame) return;
  if (!AttachFrame(frame, width, height)) return;
  TakeFrame();
}

void VanishingPoint::TakeFrame() {
  if (frameHeader->width != current->width || frameHeader->height != current->height) return;
  current = frameHeader;
  // Mask learning comes first: a frame used for it is not searched for segments.
  if (maskStage == kLearning && (flags & VP_MASK_MODE)) {
    AccumulateEdges();
    return;
  }
  if (lineStage != kCollecting || !(flags & VP_LINE_MODE)) return;
  // Frames too close together show nearly the same picture, so one that comes too early is passed
  // over. The time is that of the last Process() call, not of the frame.
  if (lineFramesTaken < lineFramesWanted && int64(now - lastLineFrameTime) > int64(kLineFrameSpacingMs)) {
    CollectSegments();
    ++lineFramesTaken;
    lastLineFrameTime = now;
  }
  // Solves early once two frames have given 50 segments; 50 from a single frame are not enough.
  if (lineFramesTaken >= lineFramesWanted || (lineFramesTaken >= 2 && segmentCount >= 50)) SolveSegments();
}

void VanishingPoint::AccumulateEdges() {
  if (maskFramesTaken >= maskFramesWanted) return;
  ++maskFramesTaken;
  cvCanny(current, edges, 60, 180, 3);
  // Canny yields 0 or 255 and 8-bit sums saturate, so an edge pixel becomes 255 - 254 = 1 and the
  // others stay 0. Each frame thus adds one to the mask where it has an edge.
  cvAddS(edges, cvScalarAll(-254), edges);
  cvAdd(mask, edges, mask);
  if (maskFramesTaken < maskFramesWanted) return;
  // Turns the counts into the final mask: the outlines of often-hit places, widened by four
  // dilations so that slightly shifted edges are covered too.
  cvCanny(mask, edges, 150, 300, 5);
  cvDilate(edges, mask, nullptr, 4);
  maskStage = kLearnt;
}

// Blacks out edges that cannot belong to a road running to the given point: everything above it,
// and on both sides a wedge down to the given angle below the horizontal. Corners are worked out
// in display coordinates and turned, as the edge image is in frame coordinates.
void VanishingPoint::MaskAroundPrior(const TVanishingPoint& around, float degrees) {
  // The blanked band ends at 60 percent of the height at most: for a height of 480, a point at y =
  // 350 is treated as 288.
  const int32 y0 = std::min(around.y, int32(float(displayHeight) - float(displayHeight) * 0.4f));
  const float slope = std::tan(degrees * float(CV_PI) / 180.0f);
  const CvScalar black = cvScalarAll(0);
  auto framePoint = [this](int32 x, int32 y) {
    const vec2i p = ToFrame(x, y);
    return cvPoint(p.x, p.y);
  };
  cvRectangle(edges, framePoint(0, 0), framePoint(displayWidth - 1, y0), black, CV_FILLED, 8);
  CvPoint left[3] = {framePoint(0, y0), framePoint(around.x, y0),
                     framePoint(0, int32(float(y0) + float(around.x) * slope))};
  cvFillConvexPoly(edges, left, 3, black, 8);
  CvPoint right[3] = {framePoint(displayWidth, y0), framePoint(around.x, y0),
                      framePoint(displayWidth, int32(float(y0) + float(displayWidth - around.x) * slope))};
  cvFillConvexPoly(edges, right, 3, black, 8);
}

void VanishingPoint::CollectSegments() {
  cvCanny(current, edges, 60, 180, 3);
  // The subtraction saturates at 0, so edges under the learnt mask vanish. A mask still being
  // learnt holds counts and is not used.
  if ((flags & VP_SUBTRACT_MASK) && maskStage == kLearnt) cvSub(edges, mask, edges);
  if (flags & VP_BLANK_AROUND_PRIOR) MaskAroundPrior(prior, 10.0f);
  CvSeq* lines = cvHoughLines2(edges, storage, CV_HOUGH_PROBABILISTIC, 1, CV_PI / 180, 80, 30, 10);
  int32 n = lines ? lines->total : 0;
  if (!(flags & VP_EVERY_SEGMENT)) n = std::min(n, int32(kSegmentsPerFrame));
  for (int32 i = 0; i < n; ++i) {
    const CvPoint* ends = reinterpret_cast<const CvPoint*>(cvGetSeqElem(lines, i));
    TakeSegment(ends[0].x, ends[0].y, ends[1].x, ends[1].y);
  }
  // The sequence of lines lives in this storage, so it may be cleared only after the loop.
  cvClearMemStorage(storage);
}

// Filters one segment, counts its direction and stores it as a line equation. Returns true only if
// it was stored.
bool VanishingPoint::TakeSegment(int32 x1, int32 y1, int32 x2, int32 y2) {
  const vec2i a = ToDisplay(x1, y1), b = ToDisplay(x2, y2);
  const vec2i left = a.x < b.x ? a : b;
  const vec2i right = a.x < b.x ? b : a;
  const int32 dx = right.x - left.x, dy = right.y - left.y;
  if ((flags & VP_BELOW_PRIOR) && prior.y >= 1 && !(left.y >= prior.y && right.y >= prior.y)) return false;
  // Exactly horizontal segments are dropped, which also keeps the division below from dividing by
  // zero.
  if (dy == 0) return false;
  const float s = std::fabs(float(dx) / float(dy));
  // Without a prior, nearly vertical segments are dropped even if the flag is not set.
  if (s < kTan15 && (prior.y == 0 || (flags & VP_DROP_VERTICAL))) return false;
  if ((flags & VP_DROP_SHORT) && std::abs(dx) < int32(displayWidth * 0.05) &&
      std::abs(dy) < int32(displayHeight * 0.05))
    return false;
  if ((flags & VP_DROP_HORIZONTAL) && s > kTan80) return false;
  const int32 k = OrientationClass(s);
  // The 18 bins go round the directions in order: 0 to 8 fall to the right on the screen, from
  // steep to flat, and 9 to 17 rise, from flat to steep. A falling 45-degree segment lands in 4, a
  // rising one in 13. Segments are counted even when the table is full.
  ++histogram[left.y < right.y ? 8 - k : 9 + k];
  if (segmentCount >= kMaxSegments) return false;
  int32* stored = segments[segmentCount];
  stored[0] = left.x;
  stored[1] = left.y;
  stored[2] = right.x;
  stored[3] = right.y;
  // The line through both ends is dy * x - dx * y = constant. For (0, 10) to (20, 30) the row is
  // (20, -20) and the constant 30 * 0 - 20 * 10 = -200, that is y = x + 10.
  lineRows[2 * segmentCount] = float(dy);
  lineRows[2 * segmentCount + 1] = float(-dx);
  lineConstantValues[segmentCount] = float(right.y * left.x - right.x * left.y);
  ++segmentCount;
  return true;
}

// Finds the point closest to all stored lines in the least-squares sense. The rows are not
// normalised, so longer segments weigh more. Too few lines, a failed solve or a point outside the
// display ends in kFailed, which Process() answers with a new round.
void VanishingPoint::SolveSegments() {
  if (segmentCount < 3) {
    lineStage = kFailed;
    return;
  }
  CvMat rows, constants;
  cvGetRows(lineMatrix, &rows, 0, segmentCount);
  cvGetRows(lineConstants, &constants, 0, segmentCount);
  const int solved = cvSolve(&rows, &constants, solution, CV_LU);
  const float x = solutionValues[0], y = solutionValues[1];
  // Truncated towards zero: anything above -1 counts as not negative.
  if (solved && std::isfinite(x) && std::isfinite(y) && x > -1.0f && y > -1.0f && TruncateWhole(x) < displayWidth &&
      TruncateWhole(y) < displayHeight) {
    estimate.x = TruncateWhole(x);
    estimate.y = TruncateWhole(y);
    estimate.score = SegmentScore(estimate.x, estimate.y);
    lineStage = kEstimateReady;
  } else {
    lineStage = kFailed;
  }
}

int32 VanishingPoint::SegmentScore(int32 x, int32 y) const {
  double sum = 0;
  int32 lines = 0;
  for (int32 i = 0; i < segmentCount; ++i) {
    const int32* s = segments[i];
    const double dx = s[2] - s[0], dy = s[3] - s[1];
    if (dx == 0 && dy == 0) continue;
    const double constant = double(s[3]) * s[0] - double(s[2]) * s[1];
    const double d = (dy * x - dx * y - constant) / std::sqrt(dx * dx + dy * dy);
    sum += d * d;
    ++lines;
  }
  const double rms = lines ? std::sqrt(sum / lines) : 0.0;
  return int32(std::max(rms, double(float(displayHeight) * 0.01f)));
}

// Averages two points with weights 1 / score, so the more exact one counts more; the new score is
// the harmonic mean. (100, 100) with score 10 and (130, 100) with score 20 give (110, 100) with
// score 13. A score of 0 gets weight 1.
TVanishingPoint VanishingPoint::CombinePoints(const TVanishingPoint& a, const TVanishingPoint& b) {
  const double wa = a.score ? 1.0 / a.score : 1.0;
  const double wb = b.score ? 1.0 / b.score : 1.0;
  double x = a.x * wa + b.x * wb, y = a.y * wa + b.y * wb;
  if (wa + wb > 0) {
    x /= wa + wb;
    y /= wa + wb;
  }
  double score = 2.0 * a.score * b.score;
  if (a.score + b.score != 0) score /= double(a.score + b.score);
  return TVanishingPoint{TruncateWhole(x), TruncateWhole(y), TruncateWhole(score)};
}

void VanishingPoint::RestartLineStage() {
  segmentCount = 0;
  std::memset(lineRows, 0, sizeof(lineRows));
  std::memset(lineConstantValues, 0, sizeof(lineConstantValues));
  std::memset(histogram, 0, sizeof(histogram));
  lineFramesWanted = kLineFrames;
  lineFramesTaken = 0;
  lineStage = kCollecting;
}

void VanishingPoint::RestartMaskLearning() {
  maskStage = kLearning;
  maskFramesWanted = kMaskFrames;
  maskFramesTaken = 0;
}

// Having no result yet, the search starts from the middle of the display.
void VanishingPoint::PriorFromResult() {
  if (result.x == 0 && result.y == 0)
    prior = TVanishingPoint{displayWidth / 2, displayHeight / 2, 0};
  else
    prior = result;
}

// Tells whether the segments point in clearly different directions, as lines meeting in a point
// do. Bins with fewer than 4 segments are ignored.
bool VanishingPoint::HistogramShowsRoad() const {
  if (segmentCount <= 40) return false;
  int32 classes = 0, first = -1, last = -1;
  for (int32 c = 0; c < 18; ++c) {
    if (histogram[c] < 4) continue;
    if (first < 0) first = c;
    last = c;
    ++classes;
  }
  if (classes >= 3) return true;
  // Two bins suffice only if they are not neighbours: 3 and 4 fail, 3 and 12 pass. Bins 0 and 17
  // are both nearly vertical and so count as neighbours.
  return classes == 2 && last - first >= 2 && !(first == 0 && last == 17);
}

// Forgets results and progress but keeps the buffers, the mode flags and the rotation. The next
// Process() call starts from kStart.
void VanishingPoint::Reset() {
  if (!(flags & VP_INITIALISED)) return;
  candidate = prior = previousResult = result = estimate = TVanishingPoint{};
  candidatePending = false;
  maskStage = lineStage = kIdle;
  maskFramesWanted = maskFramesTaken = lineFramesWanted = lineFramesTaken = 0;
  now = resultTime = lastLineFrameTime = 0;
  cvSetZero(work);
  cvSetZero(edges);
  cvSetZero(mask);
  std::memset(lineRows, 0, sizeof(lineRows));
  std::memset(lineConstantValues, 0, sizeof(lineConstantValues));
  std::memset(solutionValues, 0, sizeof(solutionValues));
  std::memset(segments, 0, sizeof(int32) * 4 * kMaxSegments);
  segmentCount = 0;
  std::memset(histogram, 0, sizeof(histogram));
  state = kStart;
}

// One step of the state machine: start, collect and judge estimates, hold an accepted result for
// kHoldMs, then collect again around it. It reads no pixels; frames come in between through
// SetFrame().
void VanishingPoint::Process() {
  now = NowMs();
  switch (state) {
    case kHeld:
      if (int64(now - resultTime) < int64(kHoldMs)) return;
      PriorFromResult();
      RestartLineStage();
      state = kRunning;
      return;
    case kStart:
      // Must come before the state is set below, because Reset() puts it back to kStart.
      Reset();
      if (mask) cvSetZero(mask);
      RestartMaskLearning();
      PriorFromResult();
      RestartLineStage();
      state = kRunning;
      return;
    case kRunning:
      break;
    default:
      return;
  }
  if (lineStage == kFailed) {
    // After a failure the filters tied to the prior are lifted, so that a wrong prior cannot hide
    // the road from the next round.
    flags &= ~uint32(VP_BLANK_AROUND_PRIOR | VP_BELOW_PRIOR | VP_DROP_VERTICAL);
    flags |= VP_DROP_VERTICAL;
    PriorFromResult();
    RestartLineStage();
    return;
  }
  if (lineStage != kEstimateReady) return;
  const TVanishingPoint e = estimate;
  flags |= VP_BLANK_AROUND_PRIOR | VP_BELOW_PRIOR;
  // The lines miss their common point by too much: the estimate is dropped and a new round begins,
  // without nearly vertical segments.
  if (e.score > threshold) {
    flags |= VP_DROP_VERTICAL;
    PriorFromResult();
    RestartLineStage();
    return;
  }
  flags &= ~uint32(VP_DROP_VERTICAL);
  const int32 nearX = int32(displayWidth * 0.05), nearY = int32(displayHeight * 0.05);
  const bool nearResult = std::abs(e.x - result.x) <= nearX && std::abs(e.y - result.y) <= nearY;
  // A first estimate, or one within 5 percent of the display on both axes (32 and 24 pixels at 640
  // x 480), is taken at once; a near one is averaged with the result.
  if (result.x < 1 || result.y < 1 || nearResult) {
    candidatePending = false;
    previousResult = result;
    result = (result.x == 0 && result.y == 0) ? e : CombinePoints(result, e);
    resultTime = now;
    state = kHeld;
    return;
  }
  if (!candidatePending) {
    if (HistogramShowsRoad() && e.score < threshold / 2) {
      // A clear road far from the result: jump at once and learn the mask again.
      previousResult = result;
      result = e;
      RestartMaskLearning();
      prior = result;
      RestartLineStage();
      return;
    }
    // A distant estimate is only remembered. The result stays until the next usable estimate
    // confirms or refutes it.
    candidate = e;
    candidatePending = true;
    prior = result;
    RestartLineStage();
    return;
  }
  candidatePending = false;
  // Closeness to the candidate on one axis is enough to confirm the move. Otherwise both estimates
  // are dropped and the old result stays.
  if (std::abs(e.x - candidate.x) <= nearX || std::abs(e.y - candidate.y) <= nearY) {
    previousResult = result;
    result = CombinePoints(candidate, e);
    RestartMaskLearning();
    prior = result;
  } else {
    prior = result;
  }
  RestartLineStage();
}

// The same stage and mode tests as in TakeFrame(), so a frame is asked for only when it would be
// used; keep the two in step.
bool VanishingPoint::NeedsFrame() const {
  return (maskStage == kLearning && (flags & VP_MASK_MODE)) || (lineStage == kCollecting && (flags & VP_LINE_MODE));
}

vec2i VanishingPoint::ReportedResult() const {
  // Not turned, because zero means no result: at 90 degrees (0, 0) would become (0, frameHeight)
  // and look like a real point.
  if (result.x < 1 || result.y < 1) return vec2i(result.x, result.y);
  return ToFrame(result.x, result.y);
}

VanishingPoint** VanishingPoint_Create(VanishingPoint** handle) {
  if (!handle) return handle;
  VanishingPoint* vp = new VanishingPoint();
  if (!vp) {
    TQ7_LOG(TQ7_LOG_ERROR, "Vanishing point class allocation failed!");
    *handle = nullptr;
    return handle;
  }
  vp->flags = VP_CREATION_FLAGS;
  *handle = vp;
  return handle;
}

void VanishingPoint_Destroy(VanishingPoint** handle) {
  if (!handle || !*handle) return;
  (*handle)->Release();
  delete *handle;
  *handle = nullptr;
}

int VanishingPoint_Init(VanishingPoint* vp, const uint8* frame, int width, int height) {
  return vp ? vp->Init(frame, width, height) : 0;
}

bool VanishingPoint_IsInitialized(VanishingPoint** handle) {
  return handle && *handle && ((*handle)->flags & VP_INITIALISED);
}

void VanishingPoint_SetRotation(VanishingPoint** handle, int degrees) {
  if (handle && *handle) (*handle)->SetRotation(degrees);
}

void VanishingPoint_SetFrame(VanishingPoint** handle, const uint8* frame, int width, int height) {
  if (!handle || !*handle) return;
  // Errors thrown by the image library stop here, so they do not reach the caller's thread loop.
  try {
    (*handle)->SetFrame(frame, width, height);
  } catch (...) {
    TQ7_LOG(TQ7_LOG_ERROR, "image operation failed");
  }
}

void VanishingPoint_Process(VanishingPoint** handle) {
  if (handle && *handle) (*handle)->Process();
}

bool VanishingPoint_NeedsFrame(VanishingPoint** handle) { return handle && *handle && (*handle)->NeedsFrame(); }

void VanishingPoint_Reset(VanishingPoint** handle) {
  if (handle && *handle) (*handle)->Reset();
}

// The two mode flags exclude each other, so each setter clears the other's. Progress in the stage
// left behind is kept.
void VanishingPoint_SetMaskLearningMode(VanishingPoint** handle) {
  if (!handle || !*handle) return;
  (*handle)->flags = ((*handle)->flags & ~uint32(VP_LINE_MODE)) | VP_MASK_MODE;
}

void VanishingPoint_SetLineCollectionMode(VanishingPoint** handle) {
  if (!handle || !*handle) return;
  (*handle)->flags = ((*handle)->flags & ~uint32(VP_MASK_MODE)) | VP_LINE_MODE;
}

// With an empty handle the outputs are left untouched, so the caller should set them beforehand.
void VanishingPoint_GetResult(VanishingPoint** handle, vec2i* point, int* score) {
  if (!handle || !*handle) return;
  if (point) *point = (*handle)->ReportedResult();
  if (score) *score = (*handle)->result.score;
}
