// A map reader that hands every call to another map's reader but answers the
// file-cache resizes itself: it records each asked size (the first two
// caches) and answers as a test sets (at first: resized).
#pragma once
#include <utility>
#include <vector>

#include "support/forwarding_reader.h"

namespace wayline_test {

class CacheSizesReader : public ForwardingReader {
 public:
  using ForwardingReader::ForwardingReader;
  bool ResizeFileCaches(uint32 a, uint32 b, uint32, uint32, bool) override {
    sizes.push_back({a, b});
    return resizeWorks;
  }
  std::vector<std::pair<uint32, uint32>> sizes;
  bool resizeWorks = true;
};

}  // namespace wayline_test
