// The public API's lists and the engine's implementation: a vector of item
// pointers the list owns, and an optional observer told when it changes.
#pragma once
#include "Platform/stl/vector.h"

namespace tq7Api {

template <typename I>
class IList {
 public:
  virtual ~IList() {}
  virtual uint32 GetCount() const = 0;
  virtual I* GetAt(uint32 index) const = 0;
};

}  // namespace tq7Api

namespace tq7ApiImpl {

class IListImplObserver {
 public:
  virtual ~IListImplObserver() {}
  virtual void OnItemAdded(uint32 index) = 0;
  // 0: the list was emptied.
  virtual void OnItemsRemoved(uint32 count) = 0;
};

template <typename I, typename T>
class CListImpl : public tq7Api::IList<I> {
 public:
  CListImpl() {}
  // Deletes the items and tells the observer the list was emptied.
  ~CListImpl() override {
    DeleteItems();
    if (m_pObserver) m_pObserver->OnItemsRemoved(0);
  }
  CListImpl& operator=(const CListImpl&) = delete;
  // A copy shares the items (the same pointers) and the observer; only one
  // of the two may be destroyed with items in it.
  CListImpl(const CListImpl& other) : tq7Api::IList<I>(), m_items(other.m_items), m_pObserver(other.m_pObserver) {}

  uint32 GetCount() const override { return m_items.size(); }
  I* GetAt(uint32 index) const override { return index < m_items.size() ? m_items[index] : nullptr; }
  void SetObserver(IListImplObserver* observer) { m_pObserver = observer; }
  IListImplObserver* GetObserver() const { return m_pObserver; }
  void Clear() { DeleteItems(); }
  // 1 when a copy of item was added.
  int32 Add(const T& item) {
    T* copy = new T(item);
    if (!copy) return 0;
    if (!m_items.push_back(copy)) {
      delete copy;
      return 0;
    }
    return 1;
  }
  // Deletes the item at index (the later ones move up).
  void RemoveAt(uint32 index) {
    if (index >= m_items.size()) return;
    delete m_items[index];
    m_items.erase(m_items.begin() + index);
  }
  void Swap(uint32 a, uint32 b) {
    if (a >= m_items.size() || b >= m_items.size()) return;
    T* t = m_items[a];
    m_items[a] = m_items[b];
    m_items[b] = t;
  }
  // Takes an item made by the caller; 0 (item deleted) when it cannot.
  int32 Adopt(T* item) {
    if (!item) return 0;
    if (!m_items.push_back(item)) {
      delete item;
      return 0;
    }
    return 1;
  }

 private:
  void DeleteItems() {
    for (uint32 i = 0; i < m_items.size(); ++i) delete m_items[i];
    m_items.clear();
  }

  tq7std::vector<T*> m_items;
  IListImplObserver* m_pObserver = nullptr;
};

}  // namespace tq7ApiImpl
