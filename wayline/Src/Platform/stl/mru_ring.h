// The most- to least-recently-used ring of a fixed pool of entries: each
// entry has prev and next indexes, the head is the most recent entry and its
// predecessor the least recent one.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7std {

template <typename E>
inline void ring_detach(E* entries, uint32 i) {
  E& e = entries[i];
  entries[e.prev].next = e.next;
  entries[e.next].prev = e.prev;
}

template <typename E>
inline void ring_insert_before(E* entries, uint32 i, uint32 at) {
  E& e = entries[i];
  e.next = at;
  e.prev = entries[at].prev;
  entries[e.prev].next = i;
  entries[at].prev = i;
}

template <typename E>
inline void ring_move_to_head(E* entries, uint32 count, uint32& head, uint32 i) {
  if (i == head || count < 2) {
    head = i;
    return;
  }
  ring_detach(entries, i);
  ring_insert_before(entries, i, head);
  head = i;
}

// Makes i the least recent entry.
template <typename E>
inline void ring_move_to_tail(E* entries, uint32 count, uint32& head, uint32 i) {
  if (count < 2) return;
  if (i == head) {
    head = entries[i].next;
    return;
  }
  ring_detach(entries, i);
  ring_insert_before(entries, i, head);
}

}  // namespace tq7std
