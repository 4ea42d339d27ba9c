#include "editing/mobile/image_buffer_util.h"

#include <algorithm>
#include <cstring>

#include "editing/mobile/log_message.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

buffer_t MakeHalideBuffer(uint8_t* host, const std::vector<int>& sizes,
                          const std::vector<int>& permutation) {
  PICTORN_CHECK(sizes.size() <= 4);
  PICTORN_CHECK(permutation.size() == sizes.size());
  PICTORN_CHECK(internal::IsPermutation(permutation));

  buffer_t b;
  std::memset(&b, 0, sizeof(b));
  b.host = host;
  b.elem_size = 1;
  b.host_dirty = true;
  for (size_t i = 0; i < sizes.size(); ++i) b.extent[i] = sizes[i];

  // The permutation names dimensions 0 .. n-1; n .. 3 follow it in order.
  std::vector<int> order = IdentityPermutation(4);
  std::copy(permutation.begin(), permutation.end(), order.begin());
  int64_t stride = 1;
  for (int k = 0; k < 4; ++k) {
    b.stride[order[k]] = static_cast<int32_t>(stride);
    stride *= b.extent[order[k]];
  }
  return b;
}

}  // namespace orvane_editing_mobile
