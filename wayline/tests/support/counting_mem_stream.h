// A memory stream that counts the calls made of it: its writes (and the
// largest one) and its reads (of bytes and of single bytes).
#pragma once
#include <algorithm>

#include "Platform/Streams/MemStream.h"

namespace wayline_test {

class CountingMemStream : public tq7PBinMem {
 public:
  using tq7PBinMem::tq7PBinMem;
  uint32 Write(const void* b, uint32 n) override {
    ++writes;
    largest = std::max(largest, n);
    return tq7PBinMem::Write(b, n);
  }
  uint32 Read(void* b, uint32 n) override {
    ++reads;
    return tq7PBinMem::Read(b, n);
  }
  uint32 ReadUInt8(uint8* v) override {
    ++reads;
    return tq7PBinMem::ReadUInt8(v);
  }
  int writes = 0;
  uint32 largest = 0;
  int reads = 0;
};

}  // namespace wayline_test
