// mru_lru_list: a bounded pool of elements kept in one circular doubly
// linked ring ordered from most to least recently used. GetFree hands out
// the least recently used element that may be recycled (testing at most ten)
// and grows the pool only when none of them may. The element just before
// the head is a spare that is never handed out; after a growth the last new
// element is the new spare and the old spare becomes an ordinary element.
// Elements live in the engine's block deque and never move.
#pragma once
#include "Platform/stl/deque.h"

template <typename T>
class mru_lru_list {
 public:
  struct Element {
    T value;  // first: an element's address is its value's
    Element* prev;
    Element* next;
  };
  enum : uint32 { kMaxCandidates = 10 };

  mru_lru_list(uint32 budget = 0, bool byCount = true) : m_head(nullptr), m_failed(false) {
    if (budget) SetCapacity(budget, byCount);
  }
  virtual ~mru_lru_list() {}
  mru_lru_list(const mru_lru_list&) = delete;
  mru_lru_list& operator=(const mru_lru_list&) = delete;

  virtual int CanRecycle(T* /*element*/) { return 1; }
  virtual void Discard(T* /*element*/) {}
  virtual uint32 GrowStep() { return 10; }

  // byCount false: amount is a byte budget, 1 + amount / element size usable
  // elements. byCount true: amount elements (0 empties the list). Never
  // shrinks. 0 when the storage cannot grow.
  int SetCapacity(uint32 amount, bool byCount) {
    uint32 c;
    if (!byCount) {
      c = 1 + amount / uint32(sizeof(Element));
    } else if (amount == 0) {
      Clear();
      return 1;
    } else {
      c = amount;
    }
    uint32 old = m_elements.size();
    if (old >= c + 1) return 1;
    T blank{};
    Element e{blank, nullptr, nullptr};
    if (!m_elements.resize(c + 1, e)) {
      m_failed = true;
      // Link whatever was added so that the ring stays whole.
      if (m_elements.size() > old) LinkFrom(old);
      return 0;
    }
    LinkFrom(old);
    return 1;
  }

  // The element to fill, or null when the pool cannot grow. The element is
  // not moved; the caller moves it to the front when it starts using it.
  T* GetFree() {
    if (!m_head && !SetCapacity(1, true)) return nullptr;
    Element* spare = m_head->prev;
    Element* cand = spare->prev;
    for (uint32 i = 0; i < kMaxCandidates && cand != spare; ++i, cand = cand->prev) {
      if (CanRecycle(&cand->value)) return &cand->value;
    }
    if (!SetCapacity(capacity() + GrowStep(), true)) return nullptr;
    return &m_head->prev->prev->value;
  }

  void MoveToFront(T* value) {
    Element* e = ElementOf(value);
    if (!m_head || e == m_head) return;
    Unlink(e);
    InsertBetween(m_head->prev, e, m_head);
    m_head = e;
  }

  // Makes the element the least recently used one (the first candidate).
  void MoveToBack(T* value) {
    Element* e = ElementOf(value);
    if (!m_head) return;
    Element* spare = m_head->prev;
    if (e == spare || e == spare->prev) return;
    if (e == m_head) m_head = e->next;
    Unlink(e);
    InsertBetween(spare->prev, e, spare);
  }

  // Destroys all elements; the list starts again empty (head null).
  void Clear() {
    m_elements.clear();
    m_head = nullptr;
    m_failed = false;
  }

  // Usable elements (the spare not counted).
  uint32 capacity() const { return m_elements.size() ? m_elements.size() - 1 : 0; }
  uint32 size() const { return m_elements.size(); }
  bool failed() const { return m_failed; }
  T* head() const { return m_head ? &m_head->value : nullptr; }
  T* spare() const { return m_head ? &m_head->prev->value : nullptr; }
  T* next_of(T* v) const { return &ElementOf(v)->next->value; }
  T* prev_of(T* v) const { return &ElementOf(v)->prev->value; }
  // Elements in creation order.
  T* at(uint32 i) { return &m_elements[i].value; }
  uint32 storage_bytes() const { return m_elements.size() * uint32(sizeof(Element)); }

  static Element* ElementOf(T* v) { return reinterpret_cast<Element*>(v); }

 private:
  static void Unlink(Element* e) {
    e->prev->next = e->next;
    e->next->prev = e->prev;
  }
  static void InsertBetween(Element* a, Element* e, Element* b) {
    a->next = e;
    e->prev = a;
    e->next = b;
    b->prev = e;
  }
  // Links elements first.. at the back of the ring; the last one becomes the
  // spare.
  void LinkFrom(uint32 first) {
    uint32 n = m_elements.size();
    if (first >= n) return;
    uint32 i = first;
    Element* tail;
    if (!m_head) {
      m_head = &m_elements[0];
      tail = m_head;
      i = 1;
    } else {
      tail = m_head->prev;  // the old spare: now the least recently used
    }
    for (; i < n; ++i) {
      Element* e = &m_elements[i];
      tail->next = e;
      e->prev = tail;
      tail = e;
    }
    tail->next = m_head;
    m_head->prev = tail;
  }

  Element* m_head;
  tq7std::deque<Element> m_elements;
  bool m_failed;
};
