// Image-buffer queue between a buffer processor (which lends empty buffers and
// takes filled ones back) and a buffer provider (the preview producer, which
// takes empty buffers and gives them back filled).
#pragma once
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>
#include <utils/Vector.h>
#include <vistra/utils/IImgBuf.h>

namespace android {
namespace QvzCamUtils {

// The queue's record of one buffer: the buffer and five words.
struct ImgBufQueNode {
  enum { eSTATUS_TODO = 0, eSTATUS_DONE = 1, eSTATUS_CANCEL = 2 };

  ImgBufQueNode() = default;
  explicit ImgBufQueNode(sp<IImgBuf> const& buf, int32_t id = 0, int32_t status = 0,
                         int32_t flags = 0, int32_t cookie = 0, int32_t extra = 0)
      : mpImgBuf(buf), mi4Id(id), mi4Status(status), mi4Flags(flags), mi4Cookie(cookie),
        mi4Extra(extra) {}

  sp<IImgBuf> const& getImgBuf() const { return mpImgBuf; }
  int32_t getStatus() const { return mi4Status; }
  void setStatus(int32_t s) { mi4Status = s; }
  int32_t getCookie() const { return mi4Cookie; }
  void setCookie(int32_t c) { mi4Cookie = c; }

  sp<IImgBuf> mpImgBuf;
  int32_t mi4Id = 0;
  int32_t mi4Status = 0;  // eSTATUS_DONE: filled by the provider
  int32_t mi4Flags = 0;
  int32_t mi4Cookie = 0;
  int32_t mi4Extra = 0;
};

class IImgBufProcessor : public virtual RefBase {
 public:
  // Lends an empty buffer to the provider side.
  virtual bool enqueProcessor(ImgBufQueNode const& node) = 0;
  // Waits until buffers come back or processing is no longer running, then
  // moves every returned record into out (which may stay empty).
  virtual bool dequeProcessor(Vector<ImgBufQueNode>& out) = 0;
  virtual bool startProcessor() = 0;
  virtual bool pauseProcessor() = 0;
  virtual bool stopProcessor() = 0;
  // Forgets every lent and returned buffer.
  virtual bool flushProcessor() = 0;
  virtual bool isProcessorRunning() const = 0;

 protected:
  ~IImgBufProcessor() override = default;
};

class IImgBufProvider : public virtual RefBase {
 public:
  virtual int32_t getProviderId() const = 0;
  virtual const char* getProviderName() const = 0;
  // Takes an empty buffer; waits at most timeout while processing runs.
  // False when none is available or processing is not running.
  virtual bool dequeProvider(ImgBufQueNode& node, nsecs_t timeout = 0) = 0;
  // Gives back a buffer taken with dequeProvider; false for any other buffer.
  virtual bool enqueProvider(ImgBufQueNode const& node) = 0;

 protected:
  ~IImgBufProvider() override = default;
};

class IImgBufQueue : public IImgBufProcessor, public IImgBufProvider {
 protected:
  ~IImgBufQueue() override = default;
};

class ImgBufQueue : public IImgBufQueue {
 public:
  ImgBufQueue(int32_t id, const char* name);

  bool enqueProcessor(ImgBufQueNode const& node) override;
  bool dequeProcessor(Vector<ImgBufQueNode>& out) override;
  bool startProcessor() override;
  bool pauseProcessor() override;
  bool stopProcessor() override;
  bool flushProcessor() override;
  bool isProcessorRunning() const override;

  int32_t getProviderId() const override { return mId; }
  const char* getProviderName() const override { return mName.c_str(); }
  bool dequeProvider(ImgBufQueNode& node, nsecs_t timeout = 0) override;
  bool enqueProvider(ImgBufQueNode const& node) override;

 private:
  enum class State { Stopped, Running, Paused };
  bool holdsLocked(IImgBuf const* buf) const;

  const int32_t mId;
  const std::string mName;
  mutable Mutex mLock;
  Condition mProcessorCond;
  Condition mProviderCond;
  State mState = State::Stopped;
  std::list<ImgBufQueNode> mTodo;      // lent, not yet taken by the provider
  std::set<IImgBuf const*> mAtProvider;  // taken by the provider
  Vector<ImgBufQueNode> mDone;         // given back, not yet taken by the processor
};

// The preview producer's side of a client: it is offered the client's queue.
class IImgBufProviderClient : public virtual RefBase {
 public:
  virtual bool onImgBufProviderCreated(sp<IImgBufProvider> const& provider) = 0;
  virtual void onImgBufProviderDestroyed(int32_t providerId) = 0;

 protected:
  ~IImgBufProviderClient() override = default;
};

}  // namespace QvzCamUtils
}  // namespace android
