// A memory stream that counts the calls made of it: its writes (and the
// largest one) and its reads (of bytes and of single bytes). It fails as
// many of the next byte reads as a test asks (they read nothing), as a file
// whose reads fail does.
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
    if (failNext > 0) {
      --failNext;
      return 0;
    }
    return tq7PBinMem::Read(b, n);
  }
  uint32 ReadUInt8(uint8* v) override {
    ++reads;
    return tq7PBinMem::ReadUInt8(v);
  }
  int writes = 0;
  uint32 largest = 0;
  int reads = 0;
  int failNext = 0;
};

}  // namespace wayline_test
