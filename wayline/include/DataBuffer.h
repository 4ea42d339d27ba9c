// The public byte buffer.
#pragma once

namespace tq7Api {

class IDataBuffer {
 public:
  virtual ~IDataBuffer() {}
  virtual unsigned GetSize() const = 0;
  virtual const unsigned char* GetData() const = 0;
  virtual int SetData(const unsigned char* data, unsigned size) = 0;
  virtual void Release() = 0;
};

}  // namespace tq7Api
