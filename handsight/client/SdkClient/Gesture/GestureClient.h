// The process-wide gesture client: a camera client whose own thread lends
// pool buffers to the preview producer, hands one frame of each returned
// batch to the gesture device and reports the result to the owner.
#pragma once
#include <atomic>
#include <cstdint>
#include <sdkclient/IGestureClient.h>
#include <utils/Condition.h>
#include <utils/List.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>
#include <utils/Vector.h>
#include <vector>
#include <vistra/utils/ImgBufQueue.h>
#include <vistra/vcam/IImageBuffer.h>

#include "ImgBufManager.h"
#include "ProfileTool.h"

namespace android {
namespace NSSdkClient {
namespace NSGestureClient {

class GestureClient : public IGestureClient, public Thread {
 public:
  struct Command {
    enum EID {
      eID_EXIT = 0,
      eID_WAKEUP = 1,
      eID_PREVIEW_FRAME = 2,
      eID_POSTVIEW_FRAME = 3,
    };
    explicit Command(EID id = eID_WAKEUP) : eId(id) {}
    static const char* getName(EID id);
    EID eId;
  };

  struct ImgBufNode {
    explicit ImgBufNode(sp<ClientImgBuf> const& buf) : mpImgBuf(buf) {}
    sp<ClientImgBuf> mpImgBuf;
  };

  enum { kBufferCount = 3, kBufferWidth = 640, kDefaultResults = 15 };
  // Largest result capacity accepted from a gesture device.
  enum { kMaxResultsLimit = 4096 };
  // Largest number of frames one dump request keeps in memory.
  enum { kMaxDumpFrames = 60 };

  GestureClient();

  // ICamClient
  bool init() override;
  bool init(sp<IParamsManager> pParamsMgr) override;
  bool uninit() override;
  bool setImgBufProviderClient(sp<QvzCamUtils::IImgBufProviderClient> const& rpClient) override;
  void setCallbacks(sp<CamMsgCbInfo> const& rpCamMsgCbInfo) override;
  void enableMsgType(int32_t msgType) override;
  void disableMsgType(int32_t msgType) override;
  bool msgTypeEnabled(int32_t msgType) override;
  bool startPreview() override;
  void stopPreview() override;
  bool previewEnabled() override;
  bool takePicture() override;
  status_t cancelPicture() override;
  bool setParameters() override;
  void notifyShutter() override;
  void notifyPictureDone() override;
  status_t sendCommand(int32_t cmd, int32_t arg1, int32_t arg2) override;
  status_t dump(int fd, Vector<String8>& args) override;

  // IGestureClient
  bool start() override;
  bool stop() override;
  void setCallbacks(GestureCallback fn, void* user) override;

  // Thread
  void requestExit() override;
  status_t readyToRun() override;

  virtual bool postCommand(Command const& cmd);
  virtual bool getCommand(Command& cmd);
  virtual void onClientThreadLoop(Command const& cmd);
  virtual bool isEnabledState() const;
  virtual bool loadHALModule(optrix_module** ppModule);
  virtual bool checkHALModuleVersion(optrix_module const* pModule);
  virtual bool openGestureDevice(hw_module_t* pModule, gesture_device** ppDevice);
  virtual bool closeGestureDevice(gesture_device** ppDevice);
  virtual optrix_module* getHALModule() const { return mpHalModule; }
  virtual gesture_device* getGestureDevice() const { return mpGestureDevice; }
  virtual bool convertImgBufToIImageBuffer(sp<ClientImgBuf> const& rpBuf,
                                           sp<NSVcam::IImageBuffer>* ppImageBuffer);
  virtual bool onGestureCallback(hand_detection_result const& result) const;

  bool onStateChanged();
  void updateMsg(int32_t oldMsgType, int32_t newMsgType);
  void performPreviewCallback(sp<ClientImgBuf> const& rpBuf, int32_t cookie);

  // Buffer pool and exchange with the queue.
  bool initBuffers();
  bool uninitBuffers();
  bool prepareAllTodoBuffers(sp<QvzCamUtils::IImgBufQueue> const& rpQueue,
                             sp<ImgBufManager> const& rpPool);
  bool waitAndHandleReturnBuffers(sp<QvzCamUtils::IImgBufQueue> const& rpQueue);
  bool handleReturnBuffers(Vector<QvzCamUtils::ImgBufQueNode> const& rvNodes);
  bool cancelAllUnreturnBuffers();

  // Diagnostics.
  void dumpImgBuf_If(sp<ClientImgBuf> const& rpBuf);

  // Observers of the client's state.
  int32_t getClientThreadId() const { return mClientThreadId.load(); }
  sp<QvzCamUtils::IImgBufQueue> getImgBufQueue() const;
  sp<ImgBufManager> getImgBufManager() const;
  size_t getTodoBufferCount() const;
  int32_t getBufferWidth() const;
  int32_t getBufferHeight() const;
  int32_t getMaxResults() const { return mMaxResults; }
  size_t getResultCapacity() const { return mResults.size(); }
  bool isLoopBusy() const { return mLoopBusy.load() != 0; }
  int32_t getFramesToDump() const { return mFramesToDump.load(); }
  ProfileTool const& getCallbackProfile() const { return mProfilePerformImageCallback; }

 private:
  bool threadLoop() override;
  bool onClientThread() const;
  void releaseGestureDevice();
  void settleDeferredStop();
  void setImgBufQueue(sp<QvzCamUtils::IImgBufQueue> const& rpQueue);
  void dumpShow(int fd) const;

  // Command queue of the client thread.
  List<Command> mCmdQue;
  Mutex mCmdLock;
  Condition mCmdCond;
  std::atomic<int32_t> mClientThreadId{0};

  // The state lock guards the preview state, the callback record, the pool,
  // the next buffer index and the to-do list.
  mutable Mutex mStateLock;
  sp<CamMsgCbInfo> mpCamMsgCbInfo;
  sp<IParamsManager> mpParamsMgr;
  std::atomic<int32_t> mIsPreviewEnabled{0};
  std::atomic<int32_t> mIsStarted{0};
  int32_t mPreviewWidth = 0;
  int32_t mPreviewHeight = 0;
  std::atomic<int32_t> mLoopBusy{0};
  // 1 from a stop() made on the client thread until the device and the pool
  // are released; set and cleared only on the client thread.
  std::atomic<int32_t> mStopDeferred{0};
  int32_t mBufWidth = 0;
  int32_t mBufHeight = 0;
  std::vector<hand_detection_result> mResults;
  std::atomic<int32_t> mCallbackCount{0};
  std::atomic<int64_t> mLastCallbackTimeMs{0};
  int32_t mNextBufIdx = 0;
  sp<ImgBufManager> mpImgBufMgr;
  List<ImgBufNode> mTodoImgBufs;

  mutable Mutex mQueueLock;  // guards the queue reference alone
  sp<QvzCamUtils::IImgBufQueue> mpImgBufQueue;
  sp<QvzCamUtils::IImgBufProviderClient> mpImgBufProviderClient;
  optrix_module* mpHalModule = nullptr;
  gesture_device* mpGestureDevice = nullptr;
  int32_t mMaxResults = 0;

  mutable Mutex mCallbackLock;  // the gesture callback and its user pointer together
  GestureCallback mGestureCb = nullptr;
  void* mGestureCbUser = nullptr;

  ProfileTool mProfilePerformImageCallback;
  ProfileTool mProfileReturnBatches;
  ProfileTool mProfileReturnTimestamps;

  // Frame dumps.
  Mutex mDumpLock;
  List<Vector<unsigned char>> mDumpFrames;
  std::atomic<int32_t> mFramesToDump{0};
  std::atomic<int32_t> mDumpFileIndex{0};
  String8 mDumpPrefix;
};

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
