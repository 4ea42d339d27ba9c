// A memory file that counts its reads and fails as many of the next reads
// as a test asks (they read nothing), as a file whose reads fail does.
#pragma once
#include "Platform/Streams/MemStream.h"

namespace wayline_test {

class CountingMemStream : public tq7PBinMem {
 public:
  CountingMemStream(uint8* d, uint32 n) : tq7PBinMem(d, n) {}
  uint32 Read(void* buffer, uint32 count) override {
    ++reads;
    if (failNext > 0) {
      --failNext;
      return 0;
    }
    return tq7PBinMem::Read(buffer, count);
  }
  int reads = 0;
  int failNext = 0;
};

}  // namespace wayline_test
