// The order of a request's result routes: a heap sort in place (no extra
// memory; at most three routes take part), with after(i, j) telling whether
// element i must come after element j and swap(i, j) exchanging them.
// Elements of equal cost keep no particular order.
#pragma once
#include "Platform/TQ7Types.h"

template <typename After, typename Swap>
void HeapSortRoutes(uint32 n, After after, Swap swap) {
  auto siftDown = [&](uint32 root, uint32 end) {
    for (uint32 child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && after(child + 1, child)) ++child;
      if (!after(child, root)) return;
      swap(root, child);
    }
  };
  for (uint32 i = n / 2; i-- > 0;) siftDown(i, n);
  for (uint32 end = n; end > 1; --end) {
    swap(0, end - 1);
    siftDown(0, end - 1);
  }
}
