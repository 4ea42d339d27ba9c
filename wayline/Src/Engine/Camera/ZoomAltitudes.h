// The camera altitude of each zoom level of the map view: level 0 is the
// highest (192,000,000), each halving of the altitude is split into a few
// evenly spaced levels, more of them high up. The map controller's level
// table and the layers' visibility limits read the same values.
#pragma once
#include <cstdint>

namespace zoom_altitudes {

// Entries written by Fill.
constexpr int32_t kCount = 122;

// Writes the first min(count, kCount) levels' altitudes into table.
inline void Fill(float* table, int32_t count) {
  int32_t n = 0;
  auto put = [&](float v) {
    if (n < count) table[n] = v;
    ++n;
  };
  for (int32_t k = 0; k < 24; ++k) {
    const float a = 192000000.f / float(1 << k), b = 192000000.f / float(1 << (k + 1));
    const int32_t s = ((20 - k) >> 1) > 3 ? ((20 - k) >> 1) : 3;
    put(a);
    for (int32_t i = 1; i < s; ++i) put(a + (float(i) / float(s)) * (b - a));
  }
  put(192000000.f / float(1 << 24));
}

}  // namespace zoom_altitudes
