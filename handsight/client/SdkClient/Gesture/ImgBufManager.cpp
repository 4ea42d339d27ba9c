#include "ImgBufManager.h"

#include <vistra/utils/FmtUtils.h>
#include <vistra/vcam/Format.h>

#include "Log.h"

namespace android {
namespace NSSdkClient {
namespace NSGestureClient {

using NSVcam::Utils::Format::queryImageBitsPerPixel;
using NSVcam::Utils::Format::queryImageFormat;
using NSVcam::Utils::Format::queryPlaneWidthInPixels;

ImgInfo::ImgInfo(const char* bufName, const char* format, uint32_t width, uint32_t height)
    : mBufName(bufName), mImgFormat(format), mImgWidth(width), mImgHeight(height),
      mBitsPerPixel(static_cast<uint32_t>(queryImageBitsPerPixel(queryImageFormat(format)))),
      mBufSize(QvzCamUtils::FmtUtils::queryImgBufferSize(format, width, height)) {}

ClientImgBuf* ClientImgBuf::alloc(sp<ImgInfo const> const& info) {
  sp<MemoryHeapBase> heap = new MemoryHeapBase(info->mBufSize, 0, info->mBufName.string());
  if (heap->getHeapID() < 0 || heap->getBase() == MAP_FAILED) {
    HS_LOG(ANDROID_LOG_ERROR, "[ClientImgBuf::alloc] cannot new MemoryHeapBase" HS_LOG_POS,
           __FUNCTION__, __LINE__, __FILE__);
    return nullptr;
  }
  return new ClientImgBuf(heap, info, 0);
}

ClientImgBuf::ClientImgBuf(sp<MemoryHeapBase> const& heap, sp<ImgInfo const> const& info,
                           int64_t timestamp)
    : mImgInfo(info), mTimestamp(timestamp), mHeap(heap) {}

ClientImgBuf::~ClientImgBuf() = default;

uint32_t ClientImgBuf::getImgWidthStride(uint32_t plane) const {
  return static_cast<uint32_t>(
      queryPlaneWidthInPixels(queryImageFormat(mImgInfo->mImgFormat.string()), plane,
                              mImgInfo->mImgWidth));
}

ImgBufManager::ImgBufManager(const char* format, uint32_t width, uint32_t height, uint32_t count,
                             const char* name)
    : mName(name), mImgFormat(format), mImgWidth(width), mImgHeight(height), mBufCount(count) {}

ImgBufManager::~ImgBufManager() { uninit(); }

bool ImgBufManager::init() {
  mvImgBuf.clear();
  for (uint32_t i = 0; i < mBufCount; ++i) {
    sp<ImgInfo const> info =
        new ImgInfo(mName.string(), mImgFormat.string(), mImgWidth, mImgHeight);
    sp<ClientImgBuf> buf = ClientImgBuf::alloc(info);
    if (!buf) {
      HS_LOG(ANDROID_LOG_ERROR,
             "(%d)(%s)[ImgBufManager::%s] cannot allocate pClientImgBuf [%d]" HS_LOG_POS,
             ::gettid(), getName(), "init", i, __FUNCTION__, __LINE__, __FILE__);
      uninit();
      return false;
    }
    buf->dump();
    mvImgBuf.push_back(buf);
  }
  return true;
}

void ImgBufManager::uninit() {
  for (auto& b : mvImgBuf) b.clear();
}

sp<ImgBufManager> ImgBufManager::alloc(const char* format, uint32_t width, uint32_t height,
                                      uint32_t count, const char* name) {
  sp<ImgBufManager> pool = new ImgBufManager(format, width, height, count, name);
  if (!pool->init()) return nullptr;  // released with its last reference
  return pool;
}

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
