// Memory-buffer and image-buffer interfaces of the camera utilities.
#pragma once
#include <cstdint>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace android {
namespace QvzCamUtils {

class IMemBuf : public virtual RefBase {
 public:
  virtual int64_t getTimestamp() const = 0;
  virtual void setTimestamp(int64_t timestamp) = 0;
  virtual const char* getBufName() const = 0;
  virtual size_t getBufSize() const = 0;
  virtual void* getVirAddr() const = 0;
  virtual void* getPhyAddr() const = 0;
  virtual int getIonFd() const { return -1; }
  virtual int getBufSecu() const { return 0; }
  virtual int getBufCohe() const { return 0; }

 protected:
  ~IMemBuf() override = default;
};

class IImgBuf : public IMemBuf {
 public:
  virtual String8 const& getImgFormat() const = 0;
  virtual uint32_t getImgWidth() const = 0;
  virtual uint32_t getImgHeight() const = 0;
  virtual uint32_t getImgWidthStride(uint32_t plane = 0) const = 0;
  virtual uint32_t getBitsPerPixel() const = 0;
  virtual int32_t getIndex() const = 0;

 protected:
  ~IImgBuf() override = default;
};

}  // namespace QvzCamUtils
}  // namespace android
