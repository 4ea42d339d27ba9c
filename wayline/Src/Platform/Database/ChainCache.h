// ChainCache: a pool of small list cells (a value and two links) kept in the
// engine's block deque, so cells never move once created. Users build
// doubly linked lists from cells taken from the pool and give whole lists
// back in constant time.
//
// A user list is identified by its first cell: the first cell's previous
// link points at the last cell, each next link at the following cell, and
// the last cell's next link at the pool itself (the end mark). The count of
// a list is kept by its user; 0 beside a non-empty list means "count it".
#pragma once
#include "Platform/System.h"
#include "Platform/stl/deque.h"

template <typename V>
class ChainCache {
 public:
  struct Cell {
    V value;
    Cell* prev;
    Cell* next;
  };

  explicit ChainCache(uint32 growStep, const V& initial = V())
      : m_failed(false), m_free(nullptr), m_freeCount(0), m_step(growStep), m_initial(initial) {}
  ChainCache(const ChainCache&) = delete;
  ChainCache& operator=(const ChainCache&) = delete;

  // Adds max(n, grow step) cells to the free list; 0 (nothing added) when
  // the storage cannot grow.
  int Grow(uint32 n) {
    uint32 m = n > m_step ? n : m_step;
    TQ7_ASSERT_TEXT(m > 1, "nobjs > 1");
    uint32 first = m_cells.size();
    Cell blank{m_initial, nullptr, nullptr};
    if (!m_cells.resize(first + m, blank)) {
      m_failed = false;
      return 0;
    }
    for (uint32 i = first; i < first + m; ++i) {
      Cell* c = &m_cells[i];
      c->next = m_free;
      c->prev = nullptr;
      if (m_free) m_free->prev = c;
      m_free = c;
    }
    m_freeCount += m;
    return 1;
  }

  // A cell off the free list (growing by one step when it is empty), its
  // links made into a one-cell list; null when the pool cannot grow.
  Cell* Take() {
    if (m_freeCount == 0 && !Grow(1)) return nullptr;
    Cell* c = m_free;
    m_free = c->next;
    if (m_free) m_free->prev = nullptr;
    --m_freeCount;
    c->value = m_initial;
    c->prev = c;
    c->next = EndMark();
    return c;
  }

  // Gives the whole list starting at first back (count 0: counted here).
  void GiveList(Cell* first, uint32 count) {
    if (!first) return;
    if (count == 0) count = Count(first);
    Cell* last = first->prev;
    last->next = m_free;
    if (m_free) m_free->prev = last;
    first->prev = nullptr;
    m_free = first;
    m_freeCount += count;
  }

  // Appends c at the end of the list whose first cell is first (null: c
  // starts the list).
  void Append(Cell*& first, Cell* c) {
    c->next = EndMark();
    if (!first) {
      c->prev = c;
      first = c;
      return;
    }
    Cell* last = first->prev;
    last->next = c;
    c->prev = last;
    first->prev = c;
  }

  // Unlinks c from the list and puts it on the free list.
  void Remove(Cell*& first, Cell* c) {
    if (c == first) {
      Cell* n = IsEnd(c->next) ? nullptr : c->next;
      if (n) n->prev = c->prev;
      first = n;
    } else {
      c->prev->next = c->next;
      if (IsEnd(c->next))
        first->prev = c->prev;
      else
        c->next->prev = c->prev;
    }
    c->prev = c;
    c->next = EndMark();
    GiveList(c, 1);
  }

  // Gives back every cell of the list but the first.
  void KeepFirst(Cell* first) {
    Cell* rest = first ? Next(first) : nullptr;
    if (!rest) return;
    rest->prev = first->prev;
    first->prev = first;
    first->next = EndMark();
    GiveList(rest, 0);
  }

  // The cell after c in its list, null at the end.
  Cell* Next(const Cell* c) const { return IsEnd(c->next) ? nullptr : c->next; }
  static Cell* Last(Cell* first) { return first ? first->prev : nullptr; }
  uint32 Count(const Cell* first) const {
    uint32 n = 0;
    for (const Cell* c = first; c && !IsEnd(c); c = c->next) ++n;
    return n;
  }
  bool IsEnd(const Cell* c) const { return c == EndMark(); }

  uint32 size() const { return m_cells.size(); }
  uint32 free_size() const { return m_freeCount; }
  uint32 grow_step() const { return m_step; }
  Cell* free_head() const { return m_free; }

  // Frees every cell: the pool starts again empty.
  void Reset() {
    m_cells.clear();
    m_free = nullptr;
    m_freeCount = 0;
    m_failed = false;
  }

 private:
  Cell* EndMark() const { return reinterpret_cast<Cell*>(const_cast<ChainCache*>(this)); }

  tq7std::deque<Cell> m_cells;
  bool m_failed;
  Cell* m_free;
  uint32 m_freeCount;
  uint32 m_step;
  V m_initial;
};
