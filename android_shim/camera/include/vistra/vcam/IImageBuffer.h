// Image buffers over caller memory, as handed to camera HAL devices.
// A buffer's addresses are valid only while it is locked; every lock and
// unlock is kept in a process-wide journal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <vector>

namespace NSVcam {

using android::sp;

struct MSize {
  int32_t w = 0;
  int32_t h = 0;
  MSize() = default;
  MSize(int32_t width, int32_t height) : w(width), h(height) {}
};

enum {
  eBUFFER_USAGE_SW_READ_OFTEN = 0x00000003,
  eBUFFER_USAGE_SW_WRITE_OFTEN = 0x00000030,
  eBUFFER_USAGE_HW_CAMERA_READ = 0x00020000,
  eBUFFER_USAGE_HW_CAMERA_WRITE = 0x00040000,
};

class IImageBuffer : public virtual android::RefBase {
 public:
  virtual bool lockBuf(const char* user, int usage) = 0;
  virtual bool unlockBuf(const char* user) = 0;
  virtual int getImgFormat() const = 0;
  virtual MSize getImgSize() const = 0;
  virtual size_t getPlaneCount() const = 0;
  // 0 while the buffer is not locked.
  virtual uintptr_t getBufVA(size_t plane) const = 0;
  virtual size_t getBufStridesInBytes(size_t plane) const = 0;
  virtual size_t getBufSizeInBytes(size_t plane) const = 0;
  virtual int32_t getIndex() const = 0;

 protected:
  ~IImageBuffer() override = default;
};

class IImageBufferAllocator {
 public:
  struct ImgParam {
    int imgFormat = 0;
    MSize imgSize;
    MSize bufSize;
    size_t bufCustomSize = 0;
    size_t planeCount = 0;
    size_t bufStridesInBytes[3] = {0, 0, 0};
    size_t bufBoundaryInBytes[3] = {0, 0, 0};

    ImgParam() = default;
    ImgParam(int format, MSize size, MSize buffer, size_t customSize, size_t planes,
             const size_t strides[], const size_t boundaries[])
        : imgFormat(format), imgSize(size), bufSize(buffer), bufCustomSize(customSize),
          planeCount(planes > 3 ? 3 : planes) {
      for (size_t i = 0; i < planeCount; ++i) {
        bufStridesInBytes[i] = strides[i];
        bufBoundaryInBytes[i] = boundaries[i];
      }
    }
  };
};

// Where the memory of an image comes from: memory ids (-1: none) and
// virtual addresses per plane, then cache, security, coherence and
// contiguity flags.
struct PortBufInfo_v1 {
  int32_t memID[3] = {-1, -1, -1};
  uintptr_t virtAddr[3] = {0, 0, 0};
  int32_t nocache = 0;
  int32_t security = 0;
  int32_t coherence = 0;
  int32_t continuos = 1;

  PortBufInfo_v1() = default;
  PortBufInfo_v1(int32_t id, uintptr_t va, int32_t nocacheA = 0, int32_t securityA = 0,
                 int32_t coherenceA = 0, int32_t continuosA = 1)
      : nocache(nocacheA), security(securityA), coherence(coherenceA), continuos(continuosA) {
    memID[0] = id;
    virtAddr[0] = va;
  }
};

class ImageBufferHeap : public virtual android::RefBase {
 public:
  // Null when the parameters do not describe the memory consistently.
  static sp<ImageBufferHeap> create(const char* caller, IImageBufferAllocator::ImgParam const& p,
                                    PortBufInfo_v1 const& info, bool enableLog = true);
  sp<IImageBuffer> createImageBuffer();

  const std::string& caller() const { return mCaller; }
  IImageBufferAllocator::ImgParam const& param() const { return mParam; }
  PortBufInfo_v1 const& info() const { return mInfo; }

 private:
  ImageBufferHeap(const char* caller, IImageBufferAllocator::ImgParam const& p,
                  PortBufInfo_v1 const& info);
  std::string mCaller;
  IImageBufferAllocator::ImgParam mParam;
  PortBufInfo_v1 mInfo;
};

// The journal of locks and unlocks of every image buffer of the process.
struct LockEvent {
  bool lock;       // true: lockBuf, false: unlockBuf
  bool accepted;   // the call succeeded
  std::string user;
  int usage;       // 0 for unlocks
  uintptr_t address;  // the buffer's first plane
};

namespace LockJournal {
std::vector<LockEvent> snapshot();
void clear();
}  // namespace LockJournal

}  // namespace NSVcam
