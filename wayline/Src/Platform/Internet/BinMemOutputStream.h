// A memory stream that is also the buffered sink of the structure encoder:
// request bodies are encoded straight into the stream's block.
#pragma once
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/Streams/MemStream.h"

class tq7PBinMemOutputStream : public tq7PBinMem, public AbstractBufferedOutputStream {
 public:
  enum { kRequestStep = 4096 };
  explicit tq7PBinMemOutputStream(uint32 initialSize = kRequestStep, uint32 step = kRequestStep)
      : tq7PBinMem(initialSize), m_step(step ? step : uint32(kRequestStep)) {}

  // The region from the position to the end (grown by the step when the
  // position is at the end); the position skips over it.
  int32 Next(void** data, uint32* size) override {
    uint64 end = GetSize();
    if (GetPosition() >= end) {
      if (!SetSize(end + m_step)) return 0;
      end = GetSize();
    }
    uint64 pos = GetPosition();
    if (!GetData() || end <= pos) return 0;
    *data = GetData() + pos;
    *size = static_cast<uint32>(end - pos);
    return Seek(0, 2) ? 1 : 0;
  }
  // Drops the unused tail: the size shrinks by count.
  int32 BackUp(uint32 count) override {
    uint64 size = GetSize();
    if (count > size) return 0;
    return SetSize(size - count) ? 1 : 0;
  }

 private:
  uint32 m_step;
};
