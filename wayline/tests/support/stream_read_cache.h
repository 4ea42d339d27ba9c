// A read cache of the map files whose every zone is one stream: the stream
// given (none: the read fails), read at its offset moved by base, as a file
// of its own size (or of size when that is set) at location 255; a block is
// keyed by its zone, location and index.
#pragma once
#include "Engine/MapRes/MultiFileReadCache.h"

namespace wayline_test {

class StreamReadCache : public tq7PMultiFileReadCache<unsigned int> {
 public:
  tq7PStream* ResolveStream(const TReadDescriptor&, unsigned int, uint32* fileSize, uint32& offset, uint32& location,
                            bool) override {
    if (!stream) return nullptr;
    *fileSize = size ? size : uint32(stream->GetSize());
    offset += base;
    location = 255;
    return stream;
  }
  uint64 BlockKey(const TReadDescriptor& d, uint32 location, uint32 blockIndex) override {
    return uint64(d.zone) << 32 | location << 24 | blockIndex;
  }
  tq7PStream* stream = nullptr;
  uint32 base = 0;
  uint32 size = 0;
};

}  // namespace wayline_test
