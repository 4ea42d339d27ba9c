#include <vistra/vcam/Format.h>
#include <vistra/vcam/IImageBuffer.h>
#include <vistra/vlog.h>

#include <deque>

namespace NSVcam {

namespace {

constexpr size_t kJournalLimit = 4096;
android::Mutex gJournalLock;
std::deque<LockEvent> gJournal;

void record(LockEvent e) {
  android::Mutex::Autolock l(gJournalLock);
  gJournal.push_back(std::move(e));
  if (gJournal.size() > kJournalLimit) gJournal.pop_front();
}

class ImageBuffer : public IImageBuffer {
 public:
  explicit ImageBuffer(sp<ImageBufferHeap> const& heap) : mHeap(heap) {
    auto const& p = heap->param();
    uintptr_t va = heap->info().virtAddr[0];
    for (size_t i = 0; i < p.planeCount; ++i) {
      mPlaneSize[i] = p.bufStridesInBytes[i] *
                      Utils::Format::queryPlaneHeightInPixels(p.imgFormat, i,
                                                              static_cast<size_t>(p.imgSize.h));
      // Planes follow one another unless the caller gave their own addresses.
      uintptr_t given = heap->info().virtAddr[i];
      mPlaneVA[i] = (i == 0 || given == 0) ? va : given;
      va = mPlaneVA[i] + mPlaneSize[i] + p.bufBoundaryInBytes[i];
    }
  }

  bool lockBuf(const char* user, int usage) override {
    bool ok;
    {
      android::Mutex::Autolock l(mLock);
      ok = !mLocked;
      if (ok) {
        mLocked = true;
        mUser = user ? user : "";
      }
    }
    record({true, ok, user ? user : "", usage, mPlaneVA[0]});
    return ok;
  }

  bool unlockBuf(const char* user) override {
    bool ok;
    {
      android::Mutex::Autolock l(mLock);
      ok = mLocked && mUser == (user ? user : "");
      if (ok) mLocked = false;
    }
    record({false, ok, user ? user : "", 0, mPlaneVA[0]});
    return ok;
  }

  int getImgFormat() const override { return mHeap->param().imgFormat; }
  MSize getImgSize() const override { return mHeap->param().imgSize; }
  size_t getPlaneCount() const override { return mHeap->param().planeCount; }
  uintptr_t getBufVA(size_t plane) const override {
    android::Mutex::Autolock l(mLock);
    return (mLocked && plane < getPlaneCount()) ? mPlaneVA[plane] : 0;
  }
  size_t getBufStridesInBytes(size_t plane) const override {
    return plane < getPlaneCount() ? mHeap->param().bufStridesInBytes[plane] : 0;
  }
  size_t getBufSizeInBytes(size_t plane) const override {
    return plane < getPlaneCount() ? mPlaneSize[plane] : 0;
  }
  int32_t getIndex() const override { return 0; }

 private:
  sp<ImageBufferHeap> mHeap;
  uintptr_t mPlaneVA[3] = {0, 0, 0};
  size_t mPlaneSize[3] = {0, 0, 0};
  mutable android::Mutex mLock;
  bool mLocked = false;
  std::string mUser;
};

}  // namespace

ImageBufferHeap::ImageBufferHeap(const char* caller, IImageBufferAllocator::ImgParam const& p,
                                 PortBufInfo_v1 const& info)
    : mCaller(caller ? caller : ""), mParam(p), mInfo(info) {}

sp<ImageBufferHeap> ImageBufferHeap::create(const char* caller,
                                            IImageBufferAllocator::ImgParam const& p,
                                            PortBufInfo_v1 const& info, bool enableLog) {
  using namespace Utils::Format;
  const char* why = nullptr;
  const size_t planes = queryPlaneCount(p.imgFormat);
  if (planes == 0) {
    why = "unknown format";
  } else if (p.planeCount != planes) {
    why = "plane count does not match the format";
  } else if (p.imgSize.w <= 0 || p.imgSize.h <= 0) {
    why = "empty image";
  } else if (info.virtAddr[0] == 0) {
    why = "no memory";
  } else {
    for (size_t i = 0; i < planes && !why; ++i) {
      const size_t need = queryPlaneWidthInBytes(p.imgFormat, i, static_cast<size_t>(p.imgSize.w));
      if (p.bufStridesInBytes[i] < need) why = "stride shorter than a row";
    }
  }
  if (why) {
    if (enableLog)
      __vlog_buf_printf(ANDROID_LOG_ERROR, "vcam/ImageBufferHeap", "[%s] create failed: %s",
                        caller ? caller : "", why);
    return nullptr;
  }
  return sp<ImageBufferHeap>(new ImageBufferHeap(caller, p, info));
}

sp<IImageBuffer> ImageBufferHeap::createImageBuffer() {
  return sp<IImageBuffer>(new ImageBuffer(sp<ImageBufferHeap>(this)));
}

namespace LockJournal {

std::vector<LockEvent> snapshot() {
  android::Mutex::Autolock l(gJournalLock);
  return std::vector<LockEvent>(gJournal.begin(), gJournal.end());
}

void clear() {
  android::Mutex::Autolock l(gJournalLock);
  gJournal.clear();
}

}  // namespace LockJournal
}  // namespace NSVcam
