// The road's vanishing point in the grey frames of a car-mounted camera.
//
// While the vehicle turns, the detector learns a mask of the edges that stay
// in place (bonnet, dashboard); while the road ahead is straight it collects
// straight segments over several frames, removes the masked edges and takes
// the point nearest to all their lines (least squares). A new estimate is
// accepted, refined, held as a candidate or rejected against the previous
// result; an accepted result is held for 15 seconds.
//
// Driven through C-style calls on a handle (a cell holding the object); all
// of them on the analysis thread, except Create and Init (before it starts),
// the two mode setters (while it waits) and GetResult. The object takes no
// lock. Images are those of OpenCV's C interface.
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// OpenCV's C image and storage records (opencv2/core/core_c.h).
struct _IplImage;
typedef struct _IplImage IplImage;
struct CvMemStorage;

// A point with its score: the root-mean-square distance in pixels of the
// collected lines from it (smaller is better; 0 means none yet).
struct TVanishingPoint {
  int32 x, y, score;
};

enum {
  VP_INITIALISED = 0x1,
  VP_GREY = 0x2,
  VP_LINE_MODE = 0x4,
  VP_MASK_MODE = 0x8,
  VP_BLANK_AROUND_PRIOR = 0x10,
  VP_SUBTRACT_MASK = 0x20,
  VP_EVERY_SEGMENT = 0x40,
  VP_DROP_HORIZONTAL = 0x80,
  VP_BELOW_PRIOR = 0x100,
  VP_DROP_SHORT = 0x200,
  VP_DROP_VERTICAL = 0x400,
  VP_CREATION_FLAGS = 0x3B0,
};

class VanishingPoint : public tq7Alloc {
 public:
  enum { kMaxSegments = 2000, kSegmentsPerFrame = 200, kMaskFrames = 20, kLineFrames = 10 };
  enum { kStart = 0, kRunning = 1, kHeld = 2 };
  enum { kIdle = 0, kLearning = 1, kLearnt = 2 };
  enum { kCollecting = 1, kEstimateReady = 2, kFailed = 3 };
  static const uint32 kHoldMs = 15001;
  static const uint32 kLineFrameSpacingMs = 500;

  // Internal operations (public for the tests).
  int32 Init(const uint8* frame, int32 width, int32 height);
  void SetFrame(const uint8* frame, int32 width, int32 height);
  void Process();
  void Reset();
  void Release();
  // Points the frame header at the frame, or copies it into the padded copy.
  bool AttachFrame(const uint8* frame, int32 width, int32 height);
  void TakeFrame();
  void AccumulateEdges();
  void CollectSegments();
  // One Hough segment in frame coordinates through the filters; true when stored.
  bool TakeSegment(int32 x1, int32 y1, int32 x2, int32 y2);
  void MaskAroundPrior(const TVanishingPoint& prior, float degrees);
  void SolveSegments();
  int32 SegmentScore(int32 x, int32 y) const;
  static TVanishingPoint CombinePoints(const TVanishingPoint& a, const TVanishingPoint& b);
  void SetRotation(int32 degrees);
  // Frame → display and back (the rotation's mapping).
  vec2i ToDisplay(int32 x, int32 y) const;
  vec2i ToFrame(int32 x, int32 y) const;
  bool NeedsFrame() const;
  vec2i ReportedResult() const;

  void RestartLineStage();
  void RestartMaskLearning();
  // The prior from the result, the display centre for a result of (0, 0).
  void PriorFromResult();
  // True when more than 40 segments were collected and their orientations
  // show at least two well-separated directions.
  bool HistogramShowsRoad() const;
  // The engine timers' clock in milliseconds.
  static uint64 NowMs();

  TVanishingPoint candidate = {};
  TVanishingPoint prior = {};
  TVanishingPoint previousResult = {};
  TVanishingPoint result = {};
  TVanishingPoint estimate = {};
  IplImage* current = nullptr;
  IplImage* work = nullptr;
  IplImage* edges = nullptr;
  IplImage* mask = nullptr;
  IplImage* lineMatrix = nullptr;
  IplImage* lineConstants = nullptr;
  IplImage* solution = nullptr;
  IplImage* frameHeader = nullptr;
  uint8* paddedCopy = nullptr;
  CvMemStorage* storage = nullptr;
  bool candidatePending = false;
  uint32 flags = 0;
  int32 state = kStart;
  int32 maskStage = kIdle;
  int32 lineStage = kIdle;
  int32 threshold = 0;
  int32 rotation = 0;
  int32 frameWidth = 0, frameHeight = 0;
  int32 displayWidth = 0, displayHeight = 0;
  int32 maskFramesWanted = 0, maskFramesTaken = 0;
  int32 lineFramesWanted = 0, lineFramesTaken = 0;
  int32 segmentCount = 0;
  int32 histogram[18] = {};
  int32 (*segments)[4] = nullptr;
  uint64 now = 0, resultTime = 0, lastLineFrameTime = 0;
  float lineRows[kMaxSegments * 2] = {};
  float lineConstantValues[kMaxSegments] = {};
  float solutionValues[2] = {};
};

VanishingPoint** VanishingPoint_Create(VanishingPoint** handle);
void VanishingPoint_Destroy(VanishingPoint** handle);
int VanishingPoint_Init(VanishingPoint* vp, const uint8* frame, int width, int height);
bool VanishingPoint_IsInitialized(VanishingPoint** handle);
void VanishingPoint_SetRotation(VanishingPoint** handle, int degrees);
void VanishingPoint_SetFrame(VanishingPoint** handle, const uint8* frame, int width, int height);
void VanishingPoint_Process(VanishingPoint** handle);
bool VanishingPoint_NeedsFrame(VanishingPoint** handle);
void VanishingPoint_Reset(VanishingPoint** handle);
void VanishingPoint_SetMaskLearningMode(VanishingPoint** handle);
void VanishingPoint_SetLineCollectionMode(VanishingPoint** handle);
// The result in frame coordinates; (0, 0) means none.
void VanishingPoint_GetResult(VanishingPoint** handle, vec2i* point, int* score);
