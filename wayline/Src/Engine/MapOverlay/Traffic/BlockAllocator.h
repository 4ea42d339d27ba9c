// A block allocator and the ordered maps whose nodes it holds: every node is
// carved from the allocator's blocks, nothing is freed one node at a time,
// and the allocator's reset gives all of them back at once. The traffic of
// the links around a route is kept in such maps and emptied after every
// routing use.
#pragma once
#include <bits/stl_tree.h>

#include <new>
#include <type_traits>
#include <utility>

#include "Platform/BlockAlloc.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/tree.h"

// Allocations carved from blocks of the platform's block manager (of a
// manager of its own while no platform runs), all given back by Reset.
class TBlockAllocator : public tq7Alloc {
 public:
  TBlockAllocator();
  virtual ~TBlockAllocator();
  TBlockAllocator(const TBlockAllocator&) = delete;
  TBlockAllocator& operator=(const TBlockAllocator&) = delete;

  // size bytes (rounded up to 8), null when no block can be had.
  void* Allocate(uint32 size) { return m_pArena ? m_pArena->Alloc(size) : nullptr; }
  // Gives every block back; what was allocated is gone, the allocator stays
  // usable.
  void Reset() {
    if (m_pArena) m_pArena->Reset();
  }
  uint32 GetBlockCount() const { return m_pArena ? m_pArena->GetBlockCount() : 0; }

 private:
  tq7PBlockAllocMgr* m_pOwnManager = nullptr;
  tq7PBlockAlloc* m_pArena = nullptr;
};

// An ordered map of unique keys whose nodes come from a block allocator.
// Keys and values are plain data (nothing to destroy): clear forgets the
// nodes, and they go back with the allocator's reset. A map without an
// allocator, or whose allocator has no block left, refuses insertions (a
// null iterator) and keeps the failure flag until the next insertion works.
template <typename Key, typename Value, typename Compare = tq7std::less<Key>>
class TBlockMap {
  static_assert(std::is_trivially_destructible<Key>::value && std::is_trivially_destructible<Value>::value,
                "the nodes are given back without being destroyed");
  struct Node : std::_Rb_tree_node_base {
    std::pair<Key, Value> value;
  };

 public:
  typedef std::pair<Key, Value> value_type;

  class iterator {
   public:
    iterator() : m_n(nullptr) {}
    explicit iterator(std::_Rb_tree_node_base* n) : m_n(n) {}
    value_type& operator*() const { return static_cast<Node*>(m_n)->value; }
    value_type* operator->() const { return &static_cast<Node*>(m_n)->value; }
    iterator& operator++() {
      m_n = std::_Rb_tree_increment(m_n);
      return *this;
    }
    bool operator==(const iterator& o) const { return m_n == o.m_n; }
    bool operator!=(const iterator& o) const { return m_n != o.m_n; }
    bool is_null() const { return m_n == nullptr; }

   private:
    std::_Rb_tree_node_base* m_n;
  };

  explicit TBlockMap(TBlockAllocator* allocator) : m_pAllocator(allocator) { clear(); }
  TBlockMap(const TBlockMap&) = delete;
  TBlockMap& operator=(const TBlockMap&) = delete;

  uint32 size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  bool failed() const { return m_failed; }
  iterator begin() const { return iterator(m_header._M_left); }
  iterator end() const { return iterator(const_cast<std::_Rb_tree_node_base*>(&m_header)); }

  // Forgets every node (their memory stays in the allocator's blocks until
  // its reset).
  void clear() {
    m_header._M_color = std::_S_red;
    m_header._M_parent = nullptr;
    m_header._M_left = &m_header;
    m_header._M_right = &m_header;
    m_count = 0;
  }

  // The existing element and false for a present key; a null iterator and
  // false when no node can be had.
  std::pair<iterator, bool> insert(const Key& k, const Value& v) {
    std::_Rb_tree_node_base* parent = &m_header;
    std::_Rb_tree_node_base* x = m_header._M_parent;
    bool left = true;
    while (x) {
      parent = x;
      left = m_cmp(k, KeyOf(x));
      x = left ? x->_M_left : x->_M_right;
    }
    iterator pred(parent);
    if (left) {
      if (pred == begin()) return Link(true, parent, k, v);
      pred = iterator(std::_Rb_tree_decrement(parent));
    }
    if (m_cmp(pred->first, k)) return Link(left, parent, k, v);
    return {pred, false};
  }

  // The mapped value of k, or null.
  Value* lookup(const Key& k) const {
    std::_Rb_tree_node_base* n = FindNode(k);
    return n ? &static_cast<Node*>(n)->value.second : nullptr;
  }
  iterator find(const Key& k) const {
    std::_Rb_tree_node_base* n = FindNode(k);
    return n ? iterator(n) : end();
  }

 private:
  static const Key& KeyOf(const std::_Rb_tree_node_base* n) { return static_cast<const Node*>(n)->value.first; }

  std::_Rb_tree_node_base* FindNode(const Key& k) const {
    std::_Rb_tree_node_base* x = m_header._M_parent;
    std::_Rb_tree_node_base* found = nullptr;
    while (x) {
      if (!m_cmp(KeyOf(x), k)) {
        found = x;
        x = x->_M_left;
      } else {
        x = x->_M_right;
      }
    }
    return found && !m_cmp(k, KeyOf(found)) ? found : nullptr;
  }

  std::pair<iterator, bool> Link(bool left, std::_Rb_tree_node_base* parent, const Key& k, const Value& v) {
    void* raw = m_pAllocator ? m_pAllocator->Allocate(sizeof(Node)) : nullptr;
    if (!raw) {
      m_failed = true;
      return {iterator(), false};
    }
    m_failed = false;
    Node* n = new (raw) Node();
    n->value.first = k;
    n->value.second = v;
    std::_Rb_tree_insert_and_rebalance(left || parent == &m_header, n, parent, m_header);
    ++m_count;
    return {iterator(n), true};
  }

  TBlockAllocator* m_pAllocator;
  std::_Rb_tree_node_base m_header;
  uint32 m_count = 0;
  bool m_failed = false;
  Compare m_cmp;
};
