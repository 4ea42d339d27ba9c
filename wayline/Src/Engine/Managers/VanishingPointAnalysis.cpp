/*
 * Runs the vanishing-point detector on a worker thread in step with the caller of Feed(). Feed()
 * stores a camera frame when the worker has asked for one, sets the detector's mode and posts the
 * semaphore; Run() does at most one step per wake-up and waits again. Flags, wake count and
 * published result are shared under m_lock. The detector and the frame are not locked: they change
 * hands through m_bWaiting and m_bFrameWanted, which must be tested first.
 */
#include "Engine/Managers/VanishingPointAnalysis.h"

#include <new>

#include "Platform/Logger.h"
#include "Platform/System.h"

CVanishingPointAnalysis::CVanishingPointAnalysis() {
  VanishingPoint_Create(&m_pDetector);
  if (!m_pDetector) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "CVanishingPointAnalysis::CVanishingPointAnalysis() - could not allocate vanishing point object!");
    TQ7_ASSERT_TEXT(false, "false");
  }
  m_pSemaphore = new (std::nothrow) tq7PSemaphore();
  if (m_pSemaphore && !m_pSemaphore->IsValid()) {
    delete m_pSemaphore;
    m_pSemaphore = nullptr;
  }
  if (!m_pSemaphore) TQ7_ASSERT_TEXT(false, "false");
}

CVanishingPointAnalysis::~CVanishingPointAnalysis() {
  // The thread must end before the detector and the semaphore are destroyed, since Run() uses
  // both.
  if (HasThread()) StopAnalysis(nullptr);
  VanishingPoint_Destroy(&m_pDetector);
  delete m_pSemaphore;
}

// Takes a reference so that the member is read inside the lock; a bool passed by value would be
// read before it.
bool CVanishingPointAnalysis::Flag(const bool& flag) const {
  m_lock.Lock();
  const bool value = flag;
  m_lock.Unlock();
  return value;
}

void CVanishingPointAnalysis::SetFlag(bool& flag, bool value) {
  m_lock.Lock();
  flag = value;
  m_lock.Unlock();
}

bool CVanishingPointAnalysis::IsWaiting() const { return Flag(m_bWaiting); }
bool CVanishingPointAnalysis::IsFrameWanted() const { return Flag(m_bFrameWanted); }

uint32 CVanishingPointAnalysis::GetWakeCount() const {
  m_lock.Lock();
  const uint32 wakes = m_wakes;
  m_lock.Unlock();
  return wakes;
}

TVanishingPoint CVanishingPointAnalysis::GetResult() const {
  m_lock.Lock();
  const TVanishingPoint r = m_result;
  m_lock.Unlock();
  return r;
}

void CVanishingPointAnalysis::Publish() {
  vec2i p;
  int score = 0;
  VanishingPoint_GetResult(&m_pDetector, &p, &score);
  m_lock.Lock();
  m_result = TVanishingPoint{p.x, p.y, score};
  m_lock.Unlock();
}

CVanishingPointAnalysis::EMode CVanishingPointAnalysis::Feed(tq7Api::ICamera* camera, bool turning,
                                                            bool straightAhead, bool* woken) {
  if (woken) *woken = false;
  if (!camera || !IsValid()) return eModeNone;
  // Run() reads m_pFrame and m_info only while this flag is false, so both may be replaced here.
  // If the camera has no frame, the flag stays set and the next call tries again.
  if (Flag(m_bFrameWanted)) {
    if (m_pFrame) camera->ReleaseFrame(m_pFrame);
    m_pFrame = nullptr;
    tq7Api::TCameraFrameInfo info;
    const uint8* frame = camera->RequestFrame(info);
    if (!frame) return eModeNone;
    m_pFrame = frame;
    m_info = info;
    SetFlag(m_bFrameWanted, false);
  }
  if (!HasThread()) {
    if (!VanishingPoint_IsInitialized(&m_pDetector))
      VanishingPoint_Init(m_pDetector, m_pFrame, m_info.width, m_info.height);
    if (Start(false, 0, 0) != 1) TQ7_ASSERT_TEXT(false, "false");
  }
  // A waiting worker leaves the detector alone, so the mode can be set without a lock. With
  // neither motion given, the worker is still woken and the earlier mode stays.
  if (!IsRunning() || !Flag(m_bWaiting)) return eModeNone;
  EMode mode = eModeNone;
  if (turning) {
    VanishingPoint_SetMaskLearningMode(&m_pDetector);
    mode = eModeMaskLearning;
  } else if (straightAhead) {
    VanishingPoint_SetLineCollectionMode(&m_pDetector);
    mode = eModeLineCollection;
  }
  m_pSemaphore->Post();
  if (woken) *woken = true;
  return mode;
}

void CVanishingPointAnalysis::RequestReset() {
  m_lock.Lock();
  m_bResetRequested = true;
  const bool waiting = m_bWaiting;
  m_lock.Unlock();
  if (waiting && m_pSemaphore) m_pSemaphore->Post();
}

void CVanishingPointAnalysis::StopAnalysis(tq7Api::ICamera* camera) {
  m_lock.Lock();
  m_bFrameWanted = false;
  m_bStopRequested = true;
  m_lock.Unlock();
  // A busy worker finds this post at its next Wait(). The frame is released only after the thread
  // has ended, because the detector may read it in place.
  if (m_pSemaphore) m_pSemaphore->Post();
  while (HasThread()) WaitForEnd(100);
  if (m_pFrame && camera) camera->ReleaseFrame(m_pFrame);
  m_pFrame = nullptr;
}

void CVanishingPointAnalysis::AfterStep(bool& awaitingFrame) {
  awaitingFrame = VanishingPoint_NeedsFrame(&m_pDetector);
  if (awaitingFrame) SetFlag(m_bFrameWanted, true);
  Publish();
}

void CVanishingPointAnalysis::Run() {
  bool awaitingFrame = false;
  // A stop asked for before the thread got here is kept (clearing it would
  // leave the stopping side waiting for ever).
  SetFlag(m_bWaiting, false);
  if (Flag(m_bStopRequested)) return;
  for (;;) {
    m_lock.Lock();
    const bool reset = m_bResetRequested;
    m_bResetRequested = false;
    m_lock.Unlock();
    if (reset) {
      VanishingPoint_Reset(&m_pDetector);
      VanishingPoint_Process(&m_pDetector);
      AfterStep(awaitingFrame);
    } else if (!awaitingFrame) {
      VanishingPoint_Process(&m_pDetector);
      AfterStep(awaitingFrame);
    } else if (!Flag(m_bFrameWanted)) {
      // Rotation goes first, because SetFrame() may extract segments at once and turns them by it.
      VanishingPoint_SetRotation(&m_pDetector, m_info.rotation);
      VanishingPoint_SetFrame(&m_pDetector, m_pFrame, m_info.width, m_info.height);
      awaitingFrame = false;
      Publish();
    }
    // Set before Wait(): a post that arrives in between is counted by the semaphore, not lost.
    SetFlag(m_bWaiting, true);
    m_pSemaphore->Wait();
    m_lock.Lock();
    m_bWaiting = false;
    ++m_wakes;
    const bool stop = m_bStopRequested;
    m_lock.Unlock();
    if (stop) break;
  }
}
