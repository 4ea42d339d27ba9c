/*
 * Passes camera preview frames from a buffer queue to the gesture HAL device and hands the first
 * detection result to a registered callback. init() creates the queue, starts the client thread
 * and loads the HAL module; after startPreview(), start() opens the device and builds the pool.
 * The client is enabled only while preview and started are both set: reaching that state posts a
 * wake-up command, and leaving it pauses the queue's processor so the frame loop ends. mStateLock
 * may be held while mQueueLock is taken, not the reverse. mLoopBusy and mStopDeferred decide
 * whether the stopping thread or the frame loop releases the device.
 */
#include "GestureClient.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <camera/CameraParameters.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vistra/vcam/Utils.h>

#include "Log.h"

namespace android {
namespace NSSdkClient {

using namespace NSGestureClient;

sp<IGestureClient> IGestureClient::createInstance() {
  // Built once, kept by a reference that is never dropped.
  static GestureClient* const sInstance = [] {
    GestureClient* c = new GestureClient();
    // Without this extra reference, the last caller to drop its pointer would delete the object
    // while sInstance still pointed at it.
    c->incStrong(c);
    return c;
  }();
  return sp<IGestureClient>(sInstance);
}

namespace NSGestureClient {

namespace {

constexpr const char* kLockUser = GESTURE_LOG_TAG;
constexpr int kLockUsage = 0x60003;

// Monotonic time, so the age of the last callback logged by uninit() is not upset by changes to
// the wall clock.
int64_t nowMs() { return ns2ms(systemTime(SYSTEM_TIME_MONOTONIC)); }

// Feeds the client's queue with synthetic frames of 0x00, 0x80 and 0xFF.
class ImgBufTestProducer : public Thread {
 public:
  // A negative sleep becomes 0, because the later cast to the unsigned useconds_t would turn it
  // into a very long wait.
  ImgBufTestProducer(sp<QvzCamUtils::IImgBufQueue> const& queue, int32_t loopCount,
                     int32_t sleepUs)
      : Thread(true), mpQueue(queue), mLoopCount(loopCount), mSleepUs(sleepUs < 0 ? 0 : sleepUs) {}

 private:
  // Does all its rounds in one call and returns false, so the thread ends afterwards. A round
  // whose dequeue fails still counts and still sleeps.
  bool threadLoop() override {
    static const unsigned char kFill[3] = {0x00, 0x80, 0xFF};
    for (int32_t i = 0; i < mLoopCount && !exitPending(); ++i) {
      QvzCamUtils::ImgBufQueNode node;
      if (mpQueue->dequeProvider(node) && node.mpImgBuf) {
        // Claims one fill value atomically: a failed exchange reloads idx, so two producers
        // running at once take successive values. After index 2 comes (2 + 1) % 3 = 0.
        int32_t idx = sFillIndex.load();
        while (!sFillIndex.compare_exchange_weak(idx, (idx + 1) % 3)) {
        }
        std::memset(node.mpImgBuf->getVirAddr(), kFill[idx], node.mpImgBuf->getBufSize());
        QvzCamUtils::ImgBufQueNode filled(node.mpImgBuf, 0, 1, 0, 0, 0);
        mpQueue->enqueProvider(filled);
      }
      usleep(static_cast<useconds_t>(mSleepUs));
    }
    return false;
  }

  // Shared by all producers, so the pattern carries on between runs: after a first run of one
  // frame (0x00), the next run begins with 0x80.
  static std::atomic<int32_t> sFillIndex;
  sp<QvzCamUtils::IImgBufQueue> mpQueue;
  int32_t mLoopCount;
  int32_t mSleepUs;
};

std::atomic<int32_t> ImgBufTestProducer::sFillIndex{0};

}  // namespace

const char* GestureClient::Command::getName(EID id) {
  switch (id) {
    case eID_EXIT: return "eID_EXIT";
    case eID_WAKEUP: return "eID_WAKEUP";
    case eID_PREVIEW_FRAME: return "eID_PREVIEW_FRAME";
    case eID_POSTVIEW_FRAME: return "eID_POSTVIEW_FRAME";
  }
  return "";
}

// Creates mpCamMsgCbInfo at once, so the message methods can use it without a null check. The
// thread is not started until init().
GestureClient::GestureClient()
    : Thread(false),
      mpCamMsgCbInfo(new CamMsgCbInfo()),
      mProfilePerformImageCallback("performImageCallback"),
      mProfileReturnBatches("handleReturnBuffers"),
      mProfileReturnTimestamps("handleReturnBuffers"),
      mDumpPrefix("/sdcard/client") {}

// ---------------------------------------------------------------------------
// Life cycle

bool GestureClient::init() {
  sp<QvzCamUtils::IImgBufQueue> queue = new QvzCamUtils::ImgBufQueue(6, "APClient@ImgBufQue");
  if (!queue) {
    MY_LOGE("Fail to new ImgBufQueue");
    uninit();
    return false;
  }
  // Published before the thread runs, since the frame loop gets the queue through
  // getImgBufQueue().
  setImgBufQueue(queue);

  status_t status = run();
  if (status != NO_ERROR) {
    MY_LOGW("Fail to run thread, status[%s(%d)]", ::strerror(-status), -status);
    uninit();
    return false;
  }

  optrix_module* module = nullptr;
  // The client thread is already running here, so a failure has to go through uninit(), which ends
  // and joins it.
  if (!loadHALModule(&module) || !checkHALModuleVersion(module)) {
    MY_LOGW("Fail to load HAL module or version check fail");
    mpHalModule = nullptr;  // never use a module of another version
    uninit();
    return false;
  }
  mpHalModule = module;
  return true;
}

// The parameter manager is what startPreview() asks for the preview size; without one, the stored
// size stays in use.
bool GestureClient::init(sp<IParamsManager> pParamsMgr) {
  if (!init()) return false;
  Mutex::Autolock l(mStateLock);
  mpParamsMgr = pParamsMgr;
  return true;
}

// Tears down in a fixed order: disable, tell the provider, drop the queue, then end the thread. A
// callback still in progress is only logged here; the join further down is what waits for it.
bool GestureClient::uninit() {
  const int32_t count = mCallbackCount.load();
  if (count != 0) {
    const int64_t last = mLastCallbackTimeMs.load();
    const int64_t now = nowMs();
    MY_LOGW("Preview Callback: ref count(%d)!=0, the last callback before %lld ms, "
            "timestamp:(the last, current)=(%lld ms, %lld ms)",
            count, static_cast<long long>(now - last), static_cast<long long>(last),
            static_cast<long long>(now));
  }

  // Leave the enabled state first, so that a running frame loop ends and the
  // thread can be joined.
  {
    Mutex::Autolock l(mStateLock);
    mIsPreviewEnabled = 0;
  }
  onStateChanged();

  sp<QvzCamUtils::IImgBufQueue> queue = getImgBufQueue();
  if (mpImgBufProviderClient != nullptr) {
    // The provider is told while the queue still exists, because its id comes from the queue.
    if (queue != nullptr) mpImgBufProviderClient->onImgBufProviderDestroyed(queue->getProviderId());
    mpImgBufProviderClient.clear();
  }
  if (queue != nullptr) {
    queue->flushProcessor();
    // Later callers of getImgBufQueue() get null, while a running frame loop keeps its own
    // reference until it leaves.
    setImgBufQueue(nullptr);
  }

  requestExit();
  // From the gesture callback the thread ends by itself once the frame loop
  // has left; it cannot wait for itself.
  if (onClientThread()) return true;
  status_t status = join();
  if (status != NO_ERROR) {
    MY_LOGW("Not to wait thread(tid:%d), status[%s(%d)]", mClientThreadId.load(),
            ::strerror(-status), -status);
  }
  return true;
}

// Needs the queue made by init(). The provider is remembered only after accepting the queue, so
// uninit() does not notify one that refused.
bool GestureClient::setImgBufProviderClient(
    sp<QvzCamUtils::IImgBufProviderClient> const& rpClient) {
  if (rpClient == nullptr) {
    MY_LOGE("NULL ImgBufProviderClient");
    return false;
  }
  sp<QvzCamUtils::IImgBufQueue> queue = getImgBufQueue();
  if (queue == nullptr) {
    MY_LOGE("NULL ImgBufQueue");
    return false;
  }
  if (!rpClient->onImgBufProviderCreated(queue)) return false;
  mpImgBufProviderClient = rpClient;
  return true;
}

// The queue has a lock of its own because onStateChanged() fetches it even when its caller already
// holds mStateLock, as updateMsg() does.
void GestureClient::setImgBufQueue(sp<QvzCamUtils::IImgBufQueue> const& rpQueue) {
  Mutex::Autolock l(mQueueLock);
  mpImgBufQueue = rpQueue;
}

sp<QvzCamUtils::IImgBufQueue> GestureClient::getImgBufQueue() const {
  Mutex::Autolock l(mQueueLock);
  return mpImgBufQueue;
}

// ---------------------------------------------------------------------------
// Messages and preview state

void GestureClient::setCallbacks(sp<CamMsgCbInfo> const& rpCamMsgCbInfo) {
  // A null argument keeps the current settings. Otherwise the contents are assigned into the
  // client's own object, so mpCamMsgCbInfo itself stays valid.
  if (rpCamMsgCbInfo == nullptr) return;
  Mutex::Autolock l(mStateLock);
  *mpCamMsgCbInfo = *rpCamMsgCbInfo;
}

void GestureClient::enableMsgType(int32_t msgType) {
  int32_t oldType, newType;
  {
    Mutex::Autolock l(mStateLock);
    oldType = mpCamMsgCbInfo->mMsgEnabled;
    newType = oldType | msgType;
    mpCamMsgCbInfo->mMsgEnabled = newType;
  }
  // Called after the lock is released, because updateMsg() takes mStateLock itself.
  updateMsg(oldType, newType);
}

void GestureClient::disableMsgType(int32_t msgType) {
  int32_t oldType, newType;
  {
    Mutex::Autolock l(mStateLock);
    oldType = mpCamMsgCbInfo->mMsgEnabled;
    newType = oldType & ~msgType;
    mpCamMsgCbInfo->mMsgEnabled = newType;
  }
  updateMsg(oldType, newType);
}

// True only if all requested bits are on: asking for 0x3 with just 0x1 enabled gives false, and
// asking for 0 gives true.
bool GestureClient::msgTypeEnabled(int32_t msgType) {
  Mutex::Autolock l(mStateLock);
  return (mpCamMsgCbInfo->mMsgEnabled & msgType) == msgType;
}

// Reacts only when the preview-frame bit flips. That bit is not part of isEnabledState(), so this
// just reapplies the current state.
void GestureClient::updateMsg(int32_t oldMsgType, int32_t newMsgType) {
  const bool was = (oldMsgType & CAMERA_MSG_PREVIEW_FRAME) != 0;
  const bool is = (newMsgType & CAMERA_MSG_PREVIEW_FRAME) != 0;
  if (was != is) {
    Mutex::Autolock l(mStateLock);
    onStateChanged();
  }
}

// Stores the size that initBuffers() turns into the pool's shape. A size changed while the client
// is started therefore affects the pool only at the next stop() and start().
bool GestureClient::startPreview() {
  {
    Mutex::Autolock l(mStateLock);
    mIsPreviewEnabled = 1;
    if (mpParamsMgr != nullptr) {
      int width = mPreviewWidth, height = mPreviewHeight;
      mpParamsMgr->getPreviewSize(&width, &height);
      mPreviewWidth = width;
      mPreviewHeight = height;
    }
  }
  onStateChanged();
  return true;
}

// Leaves the device, the pool and mIsStarted alone, so a later startPreview() wakes the thread and
// resumes with the same ones.
void GestureClient::stopPreview() {
  {
    Mutex::Autolock l(mStateLock);
    mIsPreviewEnabled = 0;
  }
  onStateChanged();
}

bool GestureClient::previewEnabled() { return mIsPreviewEnabled.load() != 0; }

// Captures nothing; it only ends the preview.
bool GestureClient::takePicture() {
  stopPreview();
  return true;
}

status_t GestureClient::cancelPicture() { return INVALID_OPERATION; }
bool GestureClient::setParameters() { return true; }
void GestureClient::notifyShutter() {}
void GestureClient::notifyPictureDone() {}
status_t GestureClient::sendCommand(int32_t, int32_t, int32_t) { return INVALID_OPERATION; }

// Reads two atomics and takes no lock, so it can be called with or without mStateLock held.
bool GestureClient::isEnabledState() const {
  return mIsPreviewEnabled.load() != 0 && mIsStarted.load() != 0;
}

// Must not take mStateLock, as updateMsg() calls it with that lock held. A wake-up posted while a
// frame loop is still leaving waits in the command queue, and the next loop checks the state
// afresh, so a quick stop and start is not lost.
bool GestureClient::onStateChanged() {
  if (isEnabledState()) {
    postCommand(Command(Command::eID_WAKEUP));
  } else if (sp<QvzCamUtils::IImgBufQueue> queue = getImgBufQueue(); queue != nullptr) {
    queue->pauseProcessor();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Gesture HAL

bool GestureClient::start() {
  // Preview has to be on first, since startPreview() supplies the size from which the pool is
  // built.
  if (!mIsPreviewEnabled.load()) {
    MY_LOGE("preview is not enable");
    return false;
  }
  if (mIsStarted.load()) {
    MY_LOGW("gesture hal already enable");
    return true;
  }

  // A release still owed by an earlier stop has to finish before a device is opened, or the old
  // frame loop would release the new one.
  settleDeferredStop();

  // The device, the pool and the result array are ready before the client
  // becomes enabled, so the frame loop never sees them half made.
  mMaxResults = 0;
  // Without a module the client still becomes started, but no pool is built here, and the frame
  // loop returns at once if it finds none.
  if (mpHalModule != nullptr) {
    gesture_device* device = nullptr;
    if (!openGestureDevice(&mpHalModule->common, &device)) {
      MY_LOGE("open gesture device fail");
      return false;
    }
    mpGestureDevice = device;
    if (!initBuffers()) {
      closeGestureDevice(&mpGestureDevice);
      mpGestureDevice = nullptr;
      return false;
    }
    int32_t maxResults = 0;
    // Comes after initBuffers() because the device is given the pool's actual width and height.
    device->ops->init(device, 0, getBufferWidth(), getBufferHeight(), &maxResults);
    // The count sizes the result array, so it is checked before use: a negative one is refused
    // along with one above the limit, and the steps taken so far are undone.
    if (maxResults < 0 || maxResults > kMaxResultsLimit) {
      MY_LOGE("gesture device reports %d results", maxResults);
      device->ops->uninit(device);
      uninitBuffers();
      closeGestureDevice(&mpGestureDevice);
      mpGestureDevice = nullptr;
      return false;
    }
    mMaxResults = maxResults;
  }
  // A count of 0 falls back to kDefaultResults, because performPreviewCallback() skips the device
  // when the array is empty.
  mResults.assign(static_cast<size_t>(mMaxResults > 0 ? mMaxResults : kDefaultResults),
                  hand_detection_result{});

  {
    Mutex::Autolock l(mStateLock);
    mIsStarted = 1;
  }
  onStateChanged();
  return true;
}

// Returns once the device is released, except from the gesture callback, where the release is left
// to the frame loop. Calling it on a stopped client is harmless and waits for such a pending
// release.
bool GestureClient::stop() {
  if (!mIsStarted.load()) {
    MY_LOGW("geture hal already stop");
    onStateChanged();
    // A stop made from the gesture callback is complete once its frame loop
    // has released the device.
    if (!onClientThread()) {
      while (mStopDeferred.load() != 0) usleep(10000);
    }
    return true;
  }
  // Called from the gesture callback, inside the frame loop: the loop leaves
  // once the callback returns and releases the device on its way out. Marked
  // before started clears, so no other thread sees the client stopped while
  // the release is still to come.
  const bool deferred = mpHalModule != nullptr && onClientThread();
  if (deferred) mStopDeferred = 1;
  {
    // Under the state lock: a frame loop either saw the client enabled and
    // marked itself busy, or it will not start.
    Mutex::Autolock l(mStateLock);
    mIsStarted = 0;
  }
  onStateChanged();
  // A deferred stop must not reach the wait below: it runs inside the frame loop, so it would be
  // waiting for itself.
  if (mpHalModule == nullptr || deferred) return true;
  while (mLoopBusy.load() != 0) usleep(10000);
  // The loop has left by now, so no process() call can still be using the device or the result
  // array.
  releaseGestureDevice();
  return true;
}

// Must not run while process() is in progress. It is reached from stop() after the wait, from the
// end of the frame loop, or from settleDeferredStop() on the client thread itself.
void GestureClient::releaseGestureDevice() {
  uninitBuffers();
  // The device's uninit comes before the close, after which its operations can no longer be
  // called.
  if (mpGestureDevice != nullptr) mpGestureDevice->ops->uninit(mpGestureDevice);
  mResults.clear();
  mResults.shrink_to_fit();

  if (closeGestureDevice(&mpGestureDevice)) {
    mpGestureDevice = nullptr;
    onStateChanged();
  }
}

// Finishes a stop made from the gesture callback. Another thread polls every 10 ms until the loop
// has released the device; the client thread cannot wait for itself and does the release here.
void GestureClient::settleDeferredStop() {
  if (mStopDeferred.load() == 0) return;
  if (onClientThread()) {
    // Started again from the gesture callback: the old device goes now,
    // before the new one opens.
    releaseGestureDevice();
    // Clearing the mark also keeps the frame loop from releasing the newly opened device when it
    // ends.
    mStopDeferred = 0;
  } else {
    while (mStopDeferred.load() != 0) usleep(10000);
  }
}

void GestureClient::setCallbacks(GestureCallback fn, void* user) {
  // Function and user pointer change under one lock, so a callback does not get the new function
  // with the old pointer.
  Mutex::Autolock l(mCallbackLock);
  mGestureCb = fn;
  mGestureCbUser = user;
}

bool GestureClient::loadHALModule(optrix_module** ppModule) {
  const hw_module_t* module = nullptr;
  if (hw_get_module(OPTRIX_HARDWARE_MODULE_ID, &module) < 0 || module == nullptr) {
    MY_LOGW("Could not load optrix HAL module");
    return false;
  }
  *ppModule = reinterpret_cast<optrix_module*>(const_cast<hw_module_t*>(module));
  return true;
}

bool GestureClient::checkHALModuleVersion(optrix_module const* pModule) {
  // Requires exactly this version; a newer module is refused like an older one.
  return pModule != nullptr && pModule->common.module_api_version == OPTRIX_MODULE_API_VERSION_1_0;
}

bool GestureClient::openGestureDevice(hw_module_t* pModule, gesture_device** ppDevice) {
  if (pModule == nullptr) {
    MY_LOGE("Null module object");
    return false;
  }
  hw_device_t* device = nullptr;
  // Success needs both a zero result and a device, so the caller can use the pointer without
  // another check.
  if (pModule->methods->open(pModule, OPTRIX_HARDWARE_GESTURE, &device) != 0 || device == nullptr)
    return false;
  *ppDevice = reinterpret_cast<gesture_device*>(device);
  return true;
}

bool GestureClient::closeGestureDevice(gesture_device** ppDevice) {
  if (ppDevice == nullptr || *ppDevice == nullptr) {
    MY_LOGE("Null device object");
    return false;
  }
  // On a nonzero result the function returns false and releaseGestureDevice() keeps its pointer.
  int result = (*ppDevice)->common.close(&(*ppDevice)->common);
  if (result != 0) {
    MY_LOGE("Could not close image transform device:%d", result);
    return false;
  }
  return true;
}

// Copies the pair under the lock and calls outside it, so the callback may itself call
// setCallbacks(). A call already under way still uses the old pair, so the old user pointer has to
// stay valid until that call returns. The callback's own return value is ignored.
bool GestureClient::onGestureCallback(hand_detection_result const& result) const {
  GestureCallback fn;
  void* user;
  {
    Mutex::Autolock l(mCallbackLock);
    fn = mGestureCb;
    user = mGestureCbUser;
  }
  if (fn == nullptr) {
    MY_LOGW("Gesture Callback is NULL");
    return false;
  }
  fn(result, user);
  return true;
}

// ---------------------------------------------------------------------------
// Client thread

void GestureClient::requestExit() {
  // The exit flag is set before the command is posted. In the other order the thread could take
  // the command, see no exit pending, and go back to waiting with nothing left to wake it.
  Thread::requestExit();
  postCommand(Command(Command::eID_EXIT));
}

// Runs on the new thread before its first threadLoop(). The stored id serves the log line in
// uninit().
status_t GestureClient::readyToRun() {
  ::prctl(PR_SET_NAME, reinterpret_cast<unsigned long>("CamClient@SdkClient"), 0, 0, 0);
  mClientThreadId = ::gettid();
  NSVcam::Utils::setThreadPriority(0, 0);
  return NO_ERROR;
}

// Tells calls made from the gesture callback apart from outside ones; stop(), uninit() and
// settleDeferredStop() use it to avoid waiting for their own thread.
bool GestureClient::onClientThread() const { return getTid() == static_cast<pid_t>(::gettid()); }

// The three frame commands are handled alike. Returning true keeps the thread going; it ends when
// the base class sees that an exit was requested.
bool GestureClient::threadLoop() {
  Command cmd;
  if (getCommand(cmd)) {
    switch (cmd.eId) {
      case Command::eID_WAKEUP:
      case Command::eID_PREVIEW_FRAME:
      case Command::eID_POSTVIEW_FRAME:
        onClientThreadLoop(cmd);
        break;
      case Command::eID_EXIT:
        break;
    }
  }
  return true;
}

bool GestureClient::postCommand(Command const& cmd) {
  Mutex::Autolock l(mCmdLock);
  // A backlog is only logged and the command is still queued. It is normal during a frame loop, as
  // the thread takes no commands until the loop ends.
  if (!mCmdQue.empty()) {
    MY_LOGW("que size:%zu > 0 with begin cmd::%s", mCmdQue.size(),
            Command::getName(mCmdQue.begin()->eId));
  }
  mCmdQue.push_back(cmd);
  mCmdCond.broadcast();
  return true;
}

bool GestureClient::getCommand(Command& cmd) {
  Mutex::Autolock l(mCmdLock);
  // Testing the queue in a loop covers wake-ups without a command. Commands already queued are
  // delivered even when an exit is pending; false means the queue is empty and the thread should
  // end.
  while (mCmdQue.empty() && !exitPending()) {
    status_t status = mCmdCond.wait(mCmdLock);
    if (status != NO_ERROR) {
      MY_LOGW("wait status(%d), que size(%zu), exitPending(%d)", -status, mCmdQue.size(),
              exitPending());
    }
  }
  if (mCmdQue.empty()) return false;
  cmd = *mCmdQue.begin();
  mCmdQue.erase(mCmdQue.begin());
  return true;
}

// Ignores the command's content: the current state alone decides whether frames are run. The local
// references keep the pool and queue alive even if another thread drops the client's own.
void GestureClient::onClientThreadLoop(Command const&) {
  sp<ImgBufManager> pool;
  sp<QvzCamUtils::IImgBufQueue> queue;
  {
    Mutex::Autolock l(mStateLock);
    pool = mpImgBufMgr;
    queue = getImgBufQueue();
    const bool enabled = isEnabledState();
    if (pool == nullptr || queue == nullptr || !enabled) {
      MY_LOGW("pBufMgr(%p), pBufQueue(%p), isEnabledState(%d)", pool.get(), queue.get(), enabled);
      return;
    }
    // Marked together with the enabled check: stop() waits for this.
    mLoopBusy = 1;
  }

  queue->flushProcessor();
  // A client left enabled between the check and the processor start ends the
  // loop at once; its pause may have come before the start.
  if (prepareAllTodoBuffers(queue, pool) && queue->startProcessor() && isEnabledState()) {
    for (;;) {
      // The result is ignored, so an empty batch does not end the loop; only the checks on the
      // next line do.
      waitAndHandleReturnBuffers(queue);
      if (!isEnabledState() || !queue->isProcessorRunning()) break;
      prepareAllTodoBuffers(queue, pool);
    }
    MY_LOGI("Preview client disabled");
  }
  queue->pauseProcessor();
  queue->stopProcessor();
  queue->flushProcessor();
  // The queue has been flushed and the list is emptied with it, so the next run matches returned
  // buffers from a clean start.
  cancelAllUnreturnBuffers();
  // A stop from the gesture callback left the release to this loop.
  if (mStopDeferred.load() != 0) {
    releaseGestureDevice();
    // Cleared only after the release, because stop() and settleDeferredStop() on other threads
    // take 0 to mean that the device is gone.
    mStopDeferred = 0;
  }
  // Cleared last, since a waiting stop() goes on to release the device as soon as it reads 0.
  mLoopBusy = 0;
}

// Runs on the client thread for each chosen frame. The buffer is already off the outstanding list,
// and rpBuf keeps it alive throughout.
void GestureClient::performPreviewCallback(sp<ClientImgBuf> const& rpBuf, int32_t cookie) {
  if (rpBuf == nullptr) return;
  NSVcam::Utils::CamProfile profile("performPreviewCallback", "GestureClient");

  mProfilePerformImageCallback.pulse();
  // The interval is in nanoseconds, so the rate is logged about every two seconds, or every 60
  // frames at 30 per second.
  if (mProfilePerformImageCallback.getInterval() > 1999999999LL) {
    mProfilePerformImageCallback.updateFps();
    mProfilePerformImageCallback.showFps();
    mProfilePerformImageCallback.reset();
  }

  // Saved before the device runs, so the dump holds the frame as the producer delivered it.
  dumpImgBuf_If(rpBuf);

  gesture_device* device = mpGestureDevice;
  // An empty array means there is nowhere to put results; the same test makes mResults[0] valid
  // below.
  if (device != nullptr && !mResults.empty()) {
    // Raised for the time of the device call and callback, so uninit() can log a callback still in
    // progress.
    mCallbackCount.fetch_add(1);
    mLastCallbackTimeMs = nowMs();
    sp<NSVcam::IImageBuffer> image;
    convertImgBufToIImageBuffer(rpBuf, &image);
    if (image != nullptr) {
      if (image->lockBuf(kLockUser, kLockUsage)) {
        int32_t count = 0;
        device->ops->process(device, image.get(), 1, &count, mResults.data());
        // Unlocked before the callback, so the user's code does not run with the image locked.
        image->unlockBuf(kLockUser);
        // With nothing detected, a fixed result replaces whatever an earlier frame left in the
        // first slot, and the callback is still made. With several detections, only the first is
        // passed on.
        if (count == 0) mResults[0] = hand_detection_result{0, 0, 0, 0, 0, -1, 1};
        onGestureCallback(mResults[0]);
      } else {
        MY_LOGW("cannot lock image buffer %p", image.get());
      }
      image.clear();
    }
    mCallbackCount.fetch_sub(1);
  }

  profile.print_overtime(10, "mDataCb(%x) - index(%d)", static_cast<unsigned>(cookie),
                         rpBuf->getIndex());
}

// ---------------------------------------------------------------------------
// Diagnostics

status_t GestureClient::dump(int fd, Vector<String8>& args) {
  // Guards the access to the first argument that follows.
  if (args.empty()) {
    MY_LOGW("empty arguments");
    return OK;
  }
  const std::string command = args[0].std();
  // The defaults give 30 frames at 33333 microseconds apart, about one second at 30 frames per
  // second.
  int32_t loopCount = 30;
  int32_t sleepUs = 33333;
  int32_t dumpCount = 1;
  std::string dumpPath = "/sdcard/camera_dump";
  std::string dumpName = "prvcb";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i].std();
    // Splits at the first equals sign, so a value may contain more of them: "-dump-file-path=/a=b"
    // gives "/a=b".
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = arg.substr(0, eq);
    const std::string value = arg.substr(eq + 1);
    // Text that is not a number becomes 0, which for the loop count means that no frame is
    // produced.
    if (key == "-loop-count") loopCount = std::atoi(value.c_str());
    else if (key == "-sleep-in-us") sleepUs = std::atoi(value.c_str());
    else if (key == "-dump-file-count") dumpCount = std::atoi(value.c_str());
    else if (key == "-dump-file-path") dumpPath = value;
    else if (key == "-dump-file-name") dumpName = value;
  }

  if (command == "testImgBufProcessor") {
    sp<QvzCamUtils::IImgBufQueue> queue = getImgBufQueue();
    if (queue != nullptr) {
      sp<Thread> producer = new ImgBufTestProducer(queue, loopCount, sleepUs);
      // The local reference ends with this block; a running Thread holds a reference to itself
      // until its loop is over.
      producer->run();
    }
  } else if (command == "dumpImgBuf") {
    // The file name is one name inside the dump folder.
    if (dumpName.empty() || dumpName.find('/') != std::string::npos ||
        dumpName.find("..") != std::string::npos) {
      MY_LOGW("refused dump file name:%s", dumpName.c_str());
      return OK;
    }
    // Folders need their search bits to hold files.
    if (!NSVcam::Utils::makePath(dumpPath.c_str(), 0770)) {
      MY_LOGW("cannot create dump folder:%s", dumpPath.c_str());
      return OK;
    }
    // The frames stay in memory until the last one arrives, so the cap also bounds the memory
    // used. A count of 0 cancels a dump in progress.
    if (dumpCount > kMaxDumpFrames) dumpCount = kMaxDumpFrames;
    if (dumpCount < 0) dumpCount = 0;
    Mutex::Autolock l(mDumpLock);
    // A new request discards frames collected for an unfinished one, so the two do not mix.
    mDumpFrames.clear();
    mFramesToDump = dumpCount;
    mDumpPrefix = String8((dumpPath + "/" + dumpName).c_str());
  } else if (command == "show") {
    dumpShow(fd);
  }
  return OK;
}

void GestureClient::dumpShow(int fd) const {
  String8 text;
  text.appendFormat("[Dump Image Buffer] %d buffers are not savaing... \n", mFramesToDump.load());
  text.appendFormat("[performPreviewCallback] fps: %3f \n",
                    static_cast<double>(mProfilePerformImageCallback.getFps()));
  text.appendFormat("[buffer timestamp] duration: %lld ms \n",
                    static_cast<long long>(mProfileReturnTimestamps.getInterval() / 1000000));
  text.appendFormat("[dequeProcessor] duration: %lld ms \n",
                    static_cast<long long>(mProfileReturnBatches.getInterval() / 1000000));
  text.append("\n");
  size_t done = 0;
  // A write may take only part of the text: if 120 of 200 bytes go out, the next call starts at
  // byte 120. An interrupted call is repeated; another error, or 0 bytes written, ends the output.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.string() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

// Collects copies of the wanted frames and writes them together with the last one, so file output
// does not slow the frames in between.
void GestureClient::dumpImgBuf_If(sp<ClientImgBuf> const& rpBuf) {
  // A test without the lock, which keeps the usual case of no dump cheap.
  if (mFramesToDump.load() <= 0) return;
  const String8 format = rpBuf->getImgFormat();
  const uint32_t width = rpBuf->getImgWidth();
  const uint32_t height = rpBuf->getImgHeight();
  const uint32_t stride = rpBuf->getImgWidthStride(0);
  const auto* bytes = static_cast<const unsigned char*>(rpBuf->getVirAddr());
  // Copied before the lock is taken, as the buffer goes back into use after this frame.
  Vector<unsigned char> copy(bytes, bytes + rpBuf->getBufSize());

  Mutex::Autolock l(mDumpLock);
  if (mFramesToDump.load() <= 0) return;  // disarmed meanwhile
  mDumpFrames.push_back(std::move(copy));
  // fetch_sub returns the value before the decrement: with 3 frames wanted it gives 3, 2 and 1,
  // and only the 1 goes on to write the files.
  if (mFramesToDump.fetch_sub(1) != 1) return;
  for (auto const& frame : mDumpFrames) {
    // The index runs on between dumps, so a second dump with the same prefix gets new names.
    // Format and size are those of the last frame: stride 640, size 640x360 and index 7 end the
    // name in "-(640)640x360_007.yuv".
    String8 name = String8::format("%s_%s-(%d)%dx%d_%03d.yuv", mDumpPrefix.string(),
                                   format.string(), stride, width, height,
                                   mDumpFileIndex.fetch_add(1));
    if (!NSVcam::Utils::saveBufToFile(name.string(), frame.data(), frame.size()))
      MY_LOGW("cannot write %s", name.string());
  }
  mDumpFrames.clear();
}

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
