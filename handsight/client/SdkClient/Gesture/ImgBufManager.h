// The preview buffer pool: image buffers in shared memory lent to the
// preview producer.
#pragma once
#include <binder/MemoryHeapBase.h>
#include <cstdint>
#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/Vector.h>
#include <vistra/utils/IImgBuf.h>

namespace android {
namespace NSSdkClient {
namespace NSGestureClient {

struct ImgInfo : public LightRefBase<ImgInfo> {
  ImgInfo(const char* bufName, const char* format, uint32_t width, uint32_t height);

  String8 mBufName;
  String8 mImgFormat;
  uint32_t mImgWidth;
  uint32_t mImgHeight;
  uint32_t mBitsPerPixel;
  uint32_t mBufSize;
};

class ClientImgBuf : public QvzCamUtils::IImgBuf {
 public:
  // A buffer of info's size in a new shared heap; null when the heap fails.
  static ClientImgBuf* alloc(sp<ImgInfo const> const& info);

  int64_t getTimestamp() const override { return mTimestamp; }
  void setTimestamp(int64_t timestamp) override { mTimestamp = timestamp; }
  const char* getBufName() const override { return mImgInfo->mBufName.string(); }
  size_t getBufSize() const override { return mImgInfo->mBufSize; }
  void* getVirAddr() const override { return mHeap->getBase(); }
  void* getPhyAddr() const override { return mHeap->getBase(); }

  String8 const& getImgFormat() const override { return mImgInfo->mImgFormat; }
  uint32_t getImgWidth() const override { return mImgInfo->mImgWidth; }
  uint32_t getImgHeight() const override { return mImgInfo->mImgHeight; }
  uint32_t getImgWidthStride(uint32_t plane = 0) const override;
  uint32_t getBitsPerPixel() const override { return mImgInfo->mBitsPerPixel; }
  int32_t getIndex() const override { return 0; }

  void dump() const {}

 protected:
  ClientImgBuf(sp<MemoryHeapBase> const& heap, sp<ImgInfo const> const& info, int64_t timestamp);
  ~ClientImgBuf() override;

 private:
  sp<ImgInfo const> mImgInfo;
  int64_t mTimestamp;
  sp<MemoryHeapBase> mHeap;
};

class ImgBufManager : public virtual RefBase {
 public:
  // A pool of count buffers, or null when one cannot be allocated.
  static sp<ImgBufManager> alloc(const char* format, uint32_t width, uint32_t height, uint32_t count,
                              const char* name);

  ImgBufManager(const char* format, uint32_t width, uint32_t height, uint32_t count,
                const char* name);
  virtual const char* getName() const { return mName.string(); }

  bool init();
  void uninit();

  size_t getBufCount() const { return mvImgBuf.size(); }
  sp<ClientImgBuf> getBuf(size_t index) const {
    return index < mvImgBuf.size() ? mvImgBuf[index] : sp<ClientImgBuf>();
  }

 protected:
  ~ImgBufManager() override;

 private:
  String8 mName;
  String8 mImgFormat;
  uint32_t mImgWidth;
  uint32_t mImgHeight;
  uint32_t mBufCount;
  Vector<sp<ClientImgBuf>> mvImgBuf;
};

}  // namespace NSGestureClient
}  // namespace NSSdkClient
}  // namespace android
