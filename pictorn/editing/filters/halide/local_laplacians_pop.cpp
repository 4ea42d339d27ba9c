// The pop stage's extern stages: the local-Laplacian dispatcher and the
// structure mask.
#include "pictorn_halide/local_laplacians_pop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_filters {
namespace {

// Runs the local-Laplacian pipeline that suits a photo's size. The pixel count gives a pyramid
// depth n, and n with the remapping offset gives a level r. Both are packed into a 16-bit key,
// which is looked up in a table of entry points that is only read once built. An offset outside 4
// to 9 ends the process before the lookup; otherwise the chosen pipeline's return code goes back
// unchanged. The structure mask entry is a plain forward.
constexpr char kSource[] = "orvane/editing/filters/halide/local_laplacians_pop";

// abort() runs no destructors, so the message is flushed explicitly before the process ends.
[[noreturn]] void FailCheck(int line, const char* text) {
  orvane_editing_mobile::LogMessage message(kSource, line, "native",
                                            orvane_editing_mobile::kLogFatal);
  message.stream() << text;
  message.Flush();
  std::abort();
}

// The level r sits in the high byte and n in the low byte. Pairs stay distinct because n never
// exceeds 10: (4, 9) becomes 4 * 256 + 9 = 1033.
constexpr uint16_t Key(int r, int n) { return static_cast<uint16_t>(r * 256 + n); }

const std::map<uint16_t, LocalLaplaciansEntry>& Table() {
  // Built once, also under concurrent first calls; released at exit.
  static const std::map<uint16_t, LocalLaplaciansEntry> table = [] {
    std::map<uint16_t, LocalLaplaciansEntry> t;
    const std::pair<uint16_t, LocalLaplaciansEntry> members[] = {
        {Key(0, 1), local_laplacians_0_1},   {Key(0, 2), local_laplacians_0_2},
        {Key(0, 3), local_laplacians_0_3},   {Key(0, 4), local_laplacians_0_4},
        {Key(0, 5), local_laplacians_0_5},   {Key(0, 6), local_laplacians_0_6},
        {Key(0, 7), local_laplacians_0_7},   {Key(0, 8), local_laplacians_0_8},
        {Key(0, 9), local_laplacians_0_9},   {Key(0, 10), local_laplacians_0_10},
        {Key(1, 6), local_laplacians_1_6},   {Key(1, 7), local_laplacians_1_7},
        {Key(1, 8), local_laplacians_1_8},   {Key(1, 9), local_laplacians_1_9},
        {Key(1, 10), local_laplacians_1_10}, {Key(2, 7), local_laplacians_2_7},
        {Key(2, 8), local_laplacians_2_8},   {Key(2, 9), local_laplacians_2_9},
        {Key(2, 10), local_laplacians_2_10}, {Key(3, 8), local_laplacians_3_8},
        {Key(3, 9), local_laplacians_3_9},   {Key(3, 10), local_laplacians_3_10},
        {Key(4, 9), local_laplacians_4_9},   {Key(4, 10), local_laplacians_4_10},
        {Key(5, 10), local_laplacians_5_10},
    };
    for (const auto& member : members) t.insert(member);
    return t;
  }();
  return table;
}

}  // namespace

void ComputeNumPyramidLevels(int32_t width, int32_t height, int32_t* num_pyramid_levels) {
  // The pixel count is formed in 64 bits, so no image size can overflow it.
  const int64_t p = static_cast<int64_t>(width) * height;
  // 1.442695 is 1 / ln 2, so f becomes log2 of the geometric mean side, less 2.5. For 4000 x 3000
  // that side is about 3464, its log2 11.76, and 9.26 rounds to 9 levels.
  double d = std::log(std::sqrt(static_cast<double>(p)));
  float f = static_cast<float>(d);
  f = f * 1.442695f;
  f = f - 2.5f;
  d = std::round(static_cast<double>(f));
  int32_t n;
  // Converting NaN or an out-of-range double to int32_t is undefined, so those cases are settled
  // first. A zero side gives minus infinity and a negative product gives NaN; both end at 1 level
  // after the clamp.
  if (std::isnan(d)) {
    n = 0;
  } else if (d >= 2147483647.0) {
    n = INT32_MAX;
  } else if (d <= -2147483648.0) {
    n = INT32_MIN;
  } else {
    n = static_cast<int32_t>(d);
  }
  *num_pyramid_levels = std::max(std::min(n, 10), 1);
}

uint16_t LocalLaplaciansKey(int32_t width, int32_t height, int32_t remapping_offset_from_top) {
  int32_t n = 1;
  ComputeNumPyramidLevels(width, height, &n);
  // Small images stop at level 0. With offset 4, n = 9 gives r = 4, while n = 5 gives 0.
  const int32_t r = std::max(0, n - remapping_offset_from_top - 1);
  return Key(r, n);
}

LocalLaplaciansEntry LocalLaplaciansEntryFor(uint16_t key) {
  const auto& table = Table();
  auto it = table.find(key);
  return it == table.end() ? nullptr : it->second;
}

int LocalLaplaciansPop(buffer_t* input, int32_t width, int32_t height,
                       int32_t num_precomputed_pyramids, float sigma, float alpha, float beta,
                       int32_t remapping_offset_from_top, buffer_t* result) {
  if (remapping_offset_from_top < 4) {
    FailCheck(112, "Check failed: remapping_offset_from_top >= 4 ");
  }
  if (remapping_offset_from_top > 9) {
    FailCheck(113, "Check failed: remapping_offset_from_top <= 9 ");
  }
  // With the offset held to 4 to 9 and n to 1 to 10, r is at most 5 and every resulting key is in
  // the table, so the entry is called without a null test. Widening either range needs new table
  // members: offset 3 with n = 10 would ask for (6, 10).
  const uint16_t key = LocalLaplaciansKey(width, height, remapping_offset_from_top);
  return LocalLaplaciansEntryFor(key)(input, width, height, num_precomputed_pyramids, sigma, alpha,
                                      beta, result);
}

}  // namespace orvane_editing_filters

extern "C" int extern_local_laplacians(buffer_t* input, int32_t width, int32_t height,
                                       int32_t num_precomputed_pyramids, float sigma, float alpha,
                                       float beta, int32_t remapping_offset_from_top,
                                       buffer_t* result) {
  return orvane_editing_filters::LocalLaplaciansPop(input, width, height, num_precomputed_pyramids,
                                                    sigma, alpha, beta, remapping_offset_from_top,
                                                    result);
}

extern "C" int extern_structure_mask(buffer_t* face_mask, buffer_t* input, int32_t mask_height,
                                     int32_t mask_width, buffer_t* f225) {
  return structure_mask(face_mask, input, mask_height, mask_width, f225);
}
