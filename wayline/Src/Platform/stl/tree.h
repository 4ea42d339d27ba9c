// tq7std::map and tq7std::set: a red-black tree of unique keys whose nodes come
// from the engine memory manager. The header node's parent is the root, its
// left the leftmost and its right the rightmost node. The balancing steps are
// the C++ runtime's red-black primitives, which work on this node layout.
#pragma once
#include <bits/stl_tree.h>

#include <new>
#include <utility>

#include "Platform/stl/vector.h"

namespace tq7std {

typedef std::_Rb_tree_node_base _Rb_tree_node_base;

// KeyOf pulls the key out of a stored value, and Compare must be a strict ordering, since two keys
// count as equal when neither is less than the other. The header is allocated separately, so a
// tree may exist without one; it then acts as empty and refuses inserts.
template <typename Value, typename KeyOf, typename Compare, typename A>
class _Rb_tree {
  // The links come from the base class, so a node pointer can be cast both ways. The header is a
  // bare base with no value and must not be cast to Node.
  struct Node : _Rb_tree_node_base {
    Value value;
  };

 public:
  // A bare node pointer. end() points at the header, while a null iterator reports a failed insert
  // or a tree without a header.
  class iterator {
   public:
    iterator() : m_n(nullptr) {}
    explicit iterator(_Rb_tree_node_base* n) : m_n(n) {}
    Value& operator*() const { return static_cast<Node*>(m_n)->value; }
    Value* operator->() const { return &static_cast<Node*>(m_n)->value; }
    iterator& operator++() {
      m_n = std::_Rb_tree_increment(m_n);
      return *this;
    }
    // Stepping back from end() gives the rightmost node, because the primitive recognises the
    // header by its red colour. The tree must not be empty.
    iterator& operator--() {
      m_n = std::_Rb_tree_decrement(m_n);
      return *this;
    }
    bool operator==(const iterator& o) const { return m_n == o.m_n; }
    bool operator!=(const iterator& o) const { return m_n != o.m_n; }
    bool is_null() const { return m_n == nullptr; }
    _Rb_tree_node_base* node() const { return m_n; }

   private:
    _Rb_tree_node_base* m_n;
  };

  _Rb_tree() : m_header(nullptr), m_failed(false), m_count(0) {
    m_header = static_cast<_Rb_tree_node_base*>(A::allocate(sizeof(_Rb_tree_node_base)));
    if (!m_header) {
      m_failed = true;
      return;
    }
    new (m_header) _Rb_tree_node_base();
    ResetHeader();
  }
  // The delegated constructor makes this tree's own header first; the elements are then inserted
  // one by one in key order.
  _Rb_tree(const _Rb_tree& other) : _Rb_tree() {
    for (iterator it = other.begin(); it != other.end(); ++it) insert_unique(*it);
  }
  _Rb_tree& operator=(const _Rb_tree& other) {
    // Without this test, clear() would destroy the source of a self-assignment.
    if (this != &other) {
      clear();
      for (iterator it = other.begin(); it != other.end(); ++it) insert_unique(*it);
    }
    return *this;
  }
  ~_Rb_tree() {
    clear();
    A::deallocate(m_header);
  }

  uint32 size() const { return m_count; }
  bool empty() const { return m_count == 0; }
  bool failed() const { return m_failed; }
  // In an empty tree the header's left link is the header itself, so begin() equals end(). Without
  // a header both are null and still equal.
  iterator begin() const { return iterator(m_header ? m_header->_M_left : nullptr); }
  iterator end() const { return iterator(m_header); }
  _Rb_tree_node_base* header() const { return m_header; }

  // The existing element and false for a duplicate key; a null iterator and
  // false when the node cannot be allocated.
  std::pair<iterator, bool> insert_unique(const Value& v) {
    if (!m_header) return {iterator(), false};
    _Rb_tree_node_base* parent = m_header;
    _Rb_tree_node_base* x = m_header->_M_parent;
    // Starting with true makes an empty tree work: parent stays the header, pred equals begin(),
    // and the node is linked as the root.
    bool left = true;
    while (x) {
      parent = x;
      left = m_cmp(KeyOf()(v), Key(x));
      x = left ? x->_M_left : x->_M_right;
    }
    // An equal key sends the descent right, so a duplicate can only be the in-order predecessor of
    // the free slot. With 10, 20, 30 and root 20, inserting 20 goes right to 30, then left; the
    // predecessor is 20, and 20 < 20 is false, so the existing node is returned.
    iterator pred(parent);
    if (left) {
      // A left slot under the leftmost node has no predecessor, so the key is new and the
      // smallest.
      if (pred == begin()) return Linked(Link(true, parent, v));
      --pred;
    }
    if (m_cmp(Key(pred.node()), KeyOf()(v))) return Linked(Link(left, parent, v));
    return {pred, false};
  }

  // Uses the hint when the key belongs right before it, else a normal insert.
  iterator insert_unique(iterator hint, const Value& v) {
    if (m_header && hint != end() && hint.node() != nullptr && m_cmp(KeyOf()(v), Key(hint.node()))) {
      if (hint == begin()) return LinkAt(hint, v, true);
      iterator before = hint;
      --before;
      if (m_cmp(Key(before.node()), KeyOf()(v))) {
        // The new key lies between two neighbours. Either before has no right child, or hint is
        // the leftmost node of before's right subtree and so has no left child; one of the two
        // slots is free.
        if (before.node()->_M_right == nullptr) return LinkAt(before, v, false);
        return LinkAt(hint, v, true);
      }
    }
    return insert_unique(v).first;
  }

  template <typename K>
  iterator find(const K& k) const {
    iterator it = lower_bound(k);
    // lower_bound rules out a smaller key, so one more comparison the other way settles equality.
    // The end() test comes first because the header has no key to read.
    if (it == end() || m_cmp(k, Key(it.node()))) return end();
    return it;
  }

  template <typename K>
  iterator lower_bound(const K& k) const {
    if (!m_header) return iterator();
    // y keeps the last node whose key was not less than k. It starts at the header, so end()
    // results when all keys are less. With 10, 20, 30 and k = 25, the walk passes 20, records 30
    // and stops.
    _Rb_tree_node_base* y = m_header;
    _Rb_tree_node_base* x = m_header->_M_parent;
    while (x) {
      if (!m_cmp(Key(x), k)) {
        y = x;
        x = x->_M_left;
      } else {
        x = x->_M_right;
      }
    }
    return iterator(y);
  }

  void erase(iterator pos) {
    if (!m_header || pos == end() || pos.is_null()) return;
    // The primitive unlinks the node, repairs the root, leftmost and rightmost links in the
    // header, and returns the node to free. Iterators to other elements stay valid.
    _Rb_tree_node_base* n = std::_Rb_tree_rebalance_for_erase(pos.node(), *m_header);
    Destroy(static_cast<Node*>(n));
    --m_count;
  }
  template <typename K>
  uint32 erase_key(const K& k) {
    iterator it = find(k);
    if (it == end()) return 0;
    erase(it);
    return 1;
  }

  void clear() {
    if (!m_header) return;
    // Free() does not rebalance, so the header's links dangle until ResetHeader(). The header
    // itself is kept for reuse.
    Free(m_header->_M_parent);
    ResetHeader();
    m_count = 0;
  }

 private:
  static std::pair<iterator, bool> Linked(iterator it) { return {it, !it.is_null()}; }
  static const auto& Key(const _Rb_tree_node_base* n) { return KeyOf()(static_cast<const Node*>(n)->value); }

  void ResetHeader() {
    // Red tells the header apart from the root, which is black; the self links make begin() equal
    // end().
    m_header->_M_color = std::_S_red;
    m_header->_M_parent = nullptr;
    m_header->_M_left = m_header;
    m_header->_M_right = m_header;
  }

  Node* Make(const Value& v) {
    void* raw = A::allocate(sizeof(Node));
    if (!raw) {
      m_failed = true;
      return nullptr;
    }
    // The flag describes the latest node allocation, so a success clears an earlier failure.
    m_failed = false;
    Node* n = static_cast<Node*>(raw);
    new (static_cast<_Rb_tree_node_base*>(n)) _Rb_tree_node_base();
    new (&n->value) Value(v);
    return n;
  }

  iterator Link(bool left, _Rb_tree_node_base* parent, const Value& v) {
    Node* n = Make(v);
    if (!n) return iterator();
    // The primitive sets the root and both end links only for a left insert at the header.
    bool insertLeft = left || parent == m_header;
    std::_Rb_tree_insert_and_rebalance(insertLeft, n, parent, *m_header);
    ++m_count;
    return iterator(n);
  }

  // Links as the left child of at (left) or as the right child of at.
  iterator LinkAt(iterator at, const Value& v, bool left) {
    _Rb_tree_node_base* p = at.node();
    if (left) {
      // The new key sits right before at: as its left child when free, else
      // as the right child of at's predecessor.
      if (p->_M_left != nullptr) {
        iterator before = at;
        --before;
        return Link(false, before.node(), v);
      }
      return Link(true, p, v);
    }
    return Link(false, p, v);
  }

  void Destroy(Node* n) {
    n->value.~Value();
    A::deallocate(n);
  }

  // Frees a subtree: recursively down the right, iteratively along the left.
  void Free(_Rb_tree_node_base* x) {
    // The recursion goes no deeper than the height of the balanced tree.
    while (x) {
      Free(x->_M_right);
      // Read before Destroy(), which gives the node's memory back.
      _Rb_tree_node_base* left = x->_M_left;
      Destroy(static_cast<Node*>(x));
      x = left;
    }
  }

  _Rb_tree_node_base* m_header;
  bool m_failed;
  uint32 m_count;
  Compare m_cmp;
};

template <typename T>
struct less {
  bool operator()(const T& a, const T& b) const { return a < b; }
};

template <typename T>
struct _Identity {
  const T& operator()(const T& v) const { return v; }
};

template <typename Pair>
struct _Select1st {
  const typename Pair::first_type& operator()(const Pair& p) const { return p.first; }
};

// Iterators hand out mutable references; changing a key in place would break the order that
// searches depend on.
template <typename Key, typename Compare = less<Key>, typename A = allocator<_ptr_provider_heap>>
class set : public _Rb_tree<Key, _Identity<Key>, Compare, A> {
  typedef _Rb_tree<Key, _Identity<Key>, Compare, A> Base;

 public:
  std::pair<typename Base::iterator, bool> insert(const Key& k) { return Base::insert_unique(k); }
  typename Base::iterator insert(typename Base::iterator hint, const Key& k) {
    return Base::insert_unique(hint, k);
  }
  uint32 erase(const Key& k) { return Base::erase_key(k); }
  void erase(typename Base::iterator it) { Base::erase(it); }
  bool contains(const Key& k) const { return Base::find(k) != Base::end(); }
};

template <typename Key, typename Value, typename Compare = less<Key>,
          typename A = allocator<_ptr_provider_heap>>
class map : public _Rb_tree<std::pair<Key, Value>, _Select1st<std::pair<Key, Value>>, Compare, A> {
  typedef _Rb_tree<std::pair<Key, Value>, _Select1st<std::pair<Key, Value>>, Compare, A> Base;

 public:
  typedef std::pair<Key, Value> value_type;
  // A key already present keeps its old mapped value; the returned iterator gives access to it.
  std::pair<typename Base::iterator, bool> insert(const value_type& v) { return Base::insert_unique(v); }
  std::pair<typename Base::iterator, bool> insert(const Key& k, const Value& v) {
    return Base::insert_unique(value_type(k, v));
  }
  typename Base::iterator insert(typename Base::iterator hint, const value_type& v) {
    return Base::insert_unique(hint, v);
  }
  uint32 erase(const Key& k) { return Base::erase_key(k); }
  void erase(typename Base::iterator it) { Base::erase(it); }
  // The mapped value of k, or null.
  Value* lookup(const Key& k) {
    // The returned pointer aims into the node, so it holds until that element is erased or the map
    // is cleared.
    typename Base::iterator it = Base::find(k);
    return it == Base::end() ? nullptr : &it->second;
  }
};

}  // namespace tq7std
