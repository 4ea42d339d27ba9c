// heap_sort: an in-place heap sort (not stable) of any container with size()
// and operator[]; less(a, b) orders a before b.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7std {

template <typename C, typename Less>
void heap_sort(C& d, Less less) {
  uint32 n = d.size();
  auto sift = [&](uint32 root, uint32 end) {
    while (2 * root + 1 < end) {
      uint32 child = 2 * root + 1;
      if (child + 1 < end && less(d[child], d[child + 1])) ++child;
      if (!less(d[root], d[child])) return;
      auto tmp(d[root]);
      d[root] = d[child];
      d[child] = tmp;
      root = child;
    }
  };
  for (uint32 i = n / 2; i-- > 0;) sift(i, n);
  for (uint32 end = n; end > 1; --end) {
    auto tmp(d[0]);
    d[0] = d[end - 1];
    d[end - 1] = tmp;
    sift(0, end - 1);
  }
}

}  // namespace tq7std
