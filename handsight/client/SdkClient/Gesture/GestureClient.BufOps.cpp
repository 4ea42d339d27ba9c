// The gesture client's preview buffer pool and its exchange of buffers with
// the image-buffer queue.
#include <camera/CameraParameters.h>
#include <vistra/vcam/Format.h>

#include "GestureClient.h"
#include "Log.h"

namespace android {
namespace NSSdkClient {
namespace NSGestureClient {

using QvzCamUtils::IImgBufQueue;
using QvzCamUtils::ImgBufQueNode;

namespace {
// Tallest pool buffer accepted from a preview aspect ratio.
constexpr int64_t kMaxBufferHeight = 8192;
}  // namespace

// Builds the pool that start() needs before it can give the device its buffer size. The preview
// size is copied under mStateLock, the allocation runs unlocked, and the finished pool is
// published with its dimensions under the lock again. On failure the previous pool and dimensions
// stay as they were.
bool GestureClient::initBuffers() {
  int32_t previewWidth, previewHeight;
  {
    Mutex::Autolock l(mStateLock);
    mNextBufIdx = 0;
    previewWidth = mPreviewWidth;
    previewHeight = mPreviewHeight;
  }
  // Keeps the preview's aspect ratio at the fixed width: a 1280x720 preview on a 640 wide buffer
  // would give 720 * 640 / 1280 = 360 lines. The 64-bit product cannot overflow, and a preview
  // width of 0 takes 480 instead of dividing by zero.
  const int64_t height = previewWidth == 0
                             ? 480
                             : static_cast<int64_t>(previewHeight) * kBufferWidth / previewWidth;
  sp<ImgBufManager> pool;
  // A size with one negative side gives a negative height, which is refused here before the cast
  // to unsigned could turn it into a huge one.
  if (height >= 0 && height <= kMaxBufferHeight) {
    pool = ImgBufManager::alloc(CameraParameters::PIXEL_FORMAT_YUV422I, kBufferWidth,
                                static_cast<uint32_t>(height), kBufferCount, "APClientBuf");
  }
  if (pool == nullptr) {
    MY_LOGE("ImgBufManager::alloc() fail");
    return false;
  }
  Mutex::Autolock l(mStateLock);
  mpImgBufMgr = pool;
  mBufWidth = kBufferWidth;
  mBufHeight = static_cast<int32_t>(height);
  return true;
}

// Drops only the client's reference, so a frame loop holding its own copy of the pool can finish
// with it. mBufWidth and mBufHeight keep their last values.
bool GestureClient::uninitBuffers() {
  Mutex::Autolock l(mStateLock);
  mNextBufIdx = 0;
  mpImgBufMgr.clear();
  return true;
}

// Tops the queue up to kBufferCount buffers, taking them from the pool in rotation. With a count
// of 3 and one buffer still out, n is 2 and two more are queued.
bool GestureClient::prepareAllTodoBuffers(sp<IImgBufQueue> const& rpQueue,
                                          sp<ImgBufManager> const& rpPool) {
  size_t outstanding;
  {
    Mutex::Autolock l(mStateLock);
    outstanding = mTodoImgBufs.size();
  }
  const int n = kBufferCount - static_cast<int>(outstanding);
  for (int i = 0; i < n; ++i) {
    sp<ClientImgBuf> buf;
    {
      Mutex::Autolock l(mStateLock);
      buf = rpPool->getBuf(static_cast<size_t>(mNextBufIdx));
      mNextBufIdx = (mNextBufIdx + 1) % kBufferCount;
    }
    if (!rpQueue->enqueProcessor(ImgBufQueNode(buf, 0, 0, 0, 0, 0))) {
      MY_LOGW("enqueProcessor() fails");
      return false;
    }
    Mutex::Autolock l(mStateLock);
    // Appended in the order of queueing, because handleReturnBuffers() matches returned nodes
    // against the front of this list.
    mTodoImgBufs.push_back(ImgBufNode(buf));
  }
  return true;
}

bool GestureClient::waitAndHandleReturnBuffers(sp<IImgBufQueue> const& rpQueue) {
  Vector<ImgBufQueNode> nodes;
  rpQueue->dequeProcessor(nodes);
  // An empty batch is no reason to stop by itself; the frame loop ignores this result and checks
  // the client's state instead.
  if (nodes.empty()) {
    MY_LOGW("vQueNode.empty()");
    return false;
  }
  return handleReturnBuffers(nodes);
}

bool GestureClient::handleReturnBuffers(Vector<ImgBufQueNode> const& rvNodes) {
  const int n = static_cast<int>(rvNodes.size());
  int chosen = -1;
  // Searches from the back for the newest finished frame, so a slow consumer skips stale ones. For
  // the statuses done, done, not done, chosen is 1; with none done it stays -1 and no callback is
  // made, though the buffers are still taken off the list.
  for (int i = n - 1; i >= 0; --i) {
    if (rvNodes[static_cast<size_t>(i)].getStatus() == ImgBufQueNode::eSTATUS_DONE) {
      chosen = i;
      break;
    }
  }
  if (n > 1) MY_LOGW("(%d) preview callback frame count > 1 --> select %d to callback", n, chosen);

  if (chosen >= 0) {
    sp<QvzCamUtils::IImgBuf> const& buf = rvNodes[static_cast<size_t>(chosen)].mpImgBuf;
    const int64_t timestamp = buf != nullptr ? buf->getTimestamp() : 0;
    mProfileReturnTimestamps.pulse(timestamp);
    mProfileReturnTimestamps.reset(timestamp);
    mProfileReturnBatches.pulse();
    mProfileReturnBatches.reset();
  }

  for (int i = 0; i < n; ++i) {
    ImgBufQueNode const& node = rvNodes[static_cast<size_t>(i)];
    sp<ClientImgBuf> head;
    {
      Mutex::Autolock l(mStateLock);
      sp<ClientImgBuf> listBuf =
          mTodoImgBufs.empty() ? sp<ClientImgBuf>() : mTodoImgBufs.begin()->mpImgBuf;
      if (node.mpImgBuf == nullptr || listBuf == nullptr) {
        MY_LOGW("Bad ImgBuf:(Que[%d], List.begin)=(%p, %p)", i, node.mpImgBuf.get(),
                listBuf.get());
        continue;
      }
      // Returned buffers have to come back in the order they were queued. On a mismatch the list
      // head stays, and the node gets no callback even if it was the chosen one.
      if (node.mpImgBuf->getVirAddr() != listBuf->getVirAddr()) {
        MY_LOGW("Bad address in ImgBuf:(Que[%d], List.begin)=(%p, %p)", i,
                node.mpImgBuf->getVirAddr(), listBuf->getVirAddr());
        continue;
      }
      head = listBuf;
      mTodoImgBufs.erase(mTodoImgBufs.begin());
    }
    // Called with mStateLock released, since the user's callback may call stop() or
    // startPreview(), which take that lock.
    if (i == chosen) performPreviewCallback(head, node.getCookie());
  }
  return true;
}

bool GestureClient::cancelAllUnreturnBuffers() {
  Mutex::Autolock l(mStateLock);
  mTodoImgBufs.clear();
  return true;
}

// Wraps the buffer's memory without copying: the heap gets just the address, so rpBuf must outlive
// the image. On failure the output is left untouched, and the caller detects that by its null
// pointer.
bool GestureClient::convertImgBufToIImageBuffer(sp<ClientImgBuf> const& rpBuf,
                                                sp<NSVcam::IImageBuffer>* ppImageBuffer) {
  using namespace NSVcam::Utils::Format;
  const int format = queryImageFormat(rpBuf->getImgFormat().string());
  const size_t planes = queryPlaneCount(format);
  size_t strides[3] = {0, 0, 0};
  size_t boundaries[3] = {0, 0, 0};
  // Converts each stride from pixels to bytes: 640 pixels at 16 bits are 640 * 16 / 8 = 1280. The
  // limit of 3 keeps the index inside the arrays.
  for (size_t p = 0; p < 3 && p < planes; ++p)
    strides[p] = (rpBuf->getImgWidthStride(static_cast<uint32_t>(p)) *
                  queryPlaneBitsPerPixel(format, p)) >> 3;

  const int32_t width = static_cast<int32_t>(rpBuf->getImgWidth());
  const int32_t height = static_cast<int32_t>(rpBuf->getImgHeight());
  NSVcam::IImageBufferAllocator::ImgParam param(format, NSVcam::MSize(width, height),
                                                NSVcam::MSize(width, height), 0, planes, strides,
                                                boundaries);
  NSVcam::PortBufInfo_v1 info(-1, reinterpret_cast<uintptr_t>(rpBuf->getVirAddr()), 0, 0, 0, 1);
  sp<NSVcam::ImageBufferHeap> heap = NSVcam::ImageBufferHeap::create(GESTURE_LOG_TAG, param, info, 1);
  if (heap == nullptr) {
    MY_LOGE("pHeap is NULL");
    return false;
  }
  *ppImageBuffer = heap->createImageBuffer();
  return true;
}

sp<ImgBufManager> GestureClient::getImgBufManager() const {
  Mutex::Autolock l(mStateLock);
  return mpImgBufMgr;
}

size_t GestureClient::getTodoBufferCount() const {
  Mutex::Autolock l(mStateLock);
  return mTodoImgBufs.size();
}

int32_t GestureClient::getBufferWidth() const {
  Mutex::Autolock l(mStateLock);
  return mBufWidth;
}

int32_t GestureClient::getBufferHeight() const {
  Mutex::Autolock l(mStateLock);
  return mBufHeight;
}

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
