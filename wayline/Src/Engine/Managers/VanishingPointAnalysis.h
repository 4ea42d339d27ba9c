// The worker thread of the augmented-reality view: feeds camera frames to the
// vanishing-point detector, one detector step or one frame per post of its
// semaphore. The timer thread posts at most once per drawn frame, so the
// analysis never runs faster than the map is drawn.
#pragma once
#include "Engine/Managers/vanishingptapi.h"
#include <CameraApi.h>
#include "Platform/Thread.h"
#include "Platform/ThreadSync.h"

class CVanishingPointAnalysis : public tq7PThread {
 public:
  enum EMode { eModeNone = 0, eModeMaskLearning = 1, eModeLineCollection = 2 };

  CVanishingPointAnalysis();
  ~CVanishingPointAnalysis() override;
  // False when the detector or the semaphore could not be made.
  bool IsValid() const { return m_pDetector && m_pSemaphore; }

  // Timer thread, once per drawn frame while the vehicle moves: takes a new
  // frame from the camera when the detector wants one, starts the thread
  // with the first frame, and when the thread waits sets the detector's
  // mode from the vehicle's motion and wakes it. The mode chosen; `woken`
  // tells whether the thread was woken (only then was a mode chosen).
  EMode Feed(tq7Api::ICamera* camera, bool turning, bool straightAhead, bool* woken = nullptr);
  // The detector starts over at the thread's next wake-up.
  void RequestReset();
  // Stops the thread, waiting for it without limit, and gives the held
  // frame back to the camera.
  void StopAnalysis(tq7Api::ICamera* camera);

  // The detector's last result in frame coordinates, as published after the
  // thread's last step (point and score of one and the same result).
  TVanishingPoint GetResult() const;
  const tq7Api::TCameraFrameInfo& GetFrameInfo() const { return m_info; }
  bool IsWaiting() const;
  bool IsFrameWanted() const;
  // Wake-ups of the thread so far (each post is one).
  uint32 GetWakeCount() const;

  void Run() override;

 private:
  bool Flag(const bool& flag) const;
  void SetFlag(bool& flag, bool value);
  // After a detector step: whether it wants a frame; the result published.
  void AfterStep(bool& awaitingFrame);
  void Publish();

  VanishingPoint* m_pDetector = nullptr;
  const uint8* m_pFrame = nullptr;
  tq7Api::TCameraFrameInfo m_info;
  tq7PSemaphore* m_pSemaphore = nullptr;
  mutable tq7PCriticalSection m_lock;
  bool m_bStopRequested = false;
  bool m_bWaiting = false;
  bool m_bFrameWanted = true;
  bool m_bResetRequested = false;
  TVanishingPoint m_result = {};
  uint32 m_wakes = 0;
};
