// The icon service with every icon drawn into caller memory as the same
// picture: black on the diagonal (x == y) of an opaque white square; the last id
// drawn is kept. Success is 0, as the service answers.
#pragma once
#include <cstring>

#include "Icon/IconService.h"

namespace wayline_test {

class DiagonalIconService : public tq7Api::Icon::Service {
 public:
  int32 DrawIcon(uint32 id, void* bits, int32 w, int32 h, int32 depth, int32 row) override {
    lastId = id;
    const int32 bytes = depth == 32 ? 4 : 3;
    uint8* p = static_cast<uint8*>(bits);
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        uint8* d = p + y * row + x * bytes;
        std::memset(d, x == y ? 0 : 255, 3);
        if (bytes == 4) d[3] = 255;  // opaque
      }
    return 0;
  }
  uint32 lastId = 0;
};

}  // namespace wayline_test
