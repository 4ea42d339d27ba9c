#include <vistra/utils/ImgBufQueue.h>

namespace android {
namespace QvzCamUtils {

ImgBufQueue::ImgBufQueue(int32_t id, const char* name) : mId(id), mName(name ? name : "") {}

bool ImgBufQueue::holdsLocked(IImgBuf const* buf) const {
  if (mAtProvider.count(buf)) return true;
  for (auto const& n : mTodo)
    if (n.mpImgBuf.get() == buf) return true;
  for (auto const& n : mDone)
    if (n.mpImgBuf.get() == buf) return true;
  return false;
}

bool ImgBufQueue::enqueProcessor(ImgBufQueNode const& node) {
  if (!node.mpImgBuf) return false;
  Mutex::Autolock l(mLock);
  if (holdsLocked(node.mpImgBuf.get())) return false;  // lent twice
  mTodo.push_back(node);
  mProviderCond.broadcast();
  return true;
}

bool ImgBufQueue::dequeProcessor(Vector<ImgBufQueNode>& out) {
  Mutex::Autolock l(mLock);
  while (mDone.empty() && mState == State::Running) mProcessorCond.wait(mLock);
  for (auto& n : mDone) out.push_back(n);
  mDone.clear();
  return true;
}

bool ImgBufQueue::startProcessor() {
  Mutex::Autolock l(mLock);
  mState = State::Running;
  mProviderCond.broadcast();
  return true;
}

bool ImgBufQueue::pauseProcessor() {
  Mutex::Autolock l(mLock);
  if (mState == State::Running) mState = State::Paused;
  mProcessorCond.broadcast();
  mProviderCond.broadcast();
  return true;
}

bool ImgBufQueue::stopProcessor() {
  Mutex::Autolock l(mLock);
  mState = State::Stopped;
  mProcessorCond.broadcast();
  mProviderCond.broadcast();
  return true;
}

bool ImgBufQueue::flushProcessor() {
  Mutex::Autolock l(mLock);
  mTodo.clear();
  mAtProvider.clear();
  mDone.clear();
  mProcessorCond.broadcast();
  return true;
}

bool ImgBufQueue::isProcessorRunning() const {
  Mutex::Autolock l(mLock);
  return mState == State::Running;
}

bool ImgBufQueue::dequeProvider(ImgBufQueNode& node, nsecs_t timeout) {
  Mutex::Autolock l(mLock);
  if (timeout > 0) {
    const nsecs_t deadline = systemTime(SYSTEM_TIME_MONOTONIC) + timeout;
    while (mTodo.empty() && mState == State::Running) {
      nsecs_t left = deadline - systemTime(SYSTEM_TIME_MONOTONIC);
      if (left <= 0) break;
      mProviderCond.waitRelative(mLock, left);
    }
  }
  if (mState != State::Running || mTodo.empty()) return false;
  node = mTodo.front();
  mTodo.pop_front();
  mAtProvider.insert(node.mpImgBuf.get());
  return true;
}

bool ImgBufQueue::enqueProvider(ImgBufQueNode const& node) {
  Mutex::Autolock l(mLock);
  auto it = mAtProvider.find(node.mpImgBuf.get());
  if (it == mAtProvider.end()) return false;  // not taken from here, or flushed since
  mAtProvider.erase(it);
  mDone.push_back(node);
  mProcessorCond.broadcast();
  return true;
}

}  // namespace QvzCamUtils
}  // namespace android
