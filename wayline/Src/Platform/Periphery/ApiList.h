// The engine's lists of the public interface: CListImpl owns heap copies of
// its items (element class T behind interface I) and tells an optional
// observer about them; TSimpleTypeList holds plain values.
#pragma once
#include <ApiList.h>

#include <new>
#include <type_traits>
#include <utility>

#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

namespace list_detail {

template <class D, class S, class = void>
struct HasCopyFrom : std::false_type {};
template <class D, class S>
struct HasCopyFrom<D, S, std::void_t<decltype(std::declval<D&>().CopyFrom(std::declval<const S&>()))>>
    : std::true_type {};
template <class D, class S, class = void>
struct HasAssign : std::false_type {};
template <class D, class S>
struct HasAssign<D, S, std::void_t<decltype(std::declval<D&>().Assign(std::declval<const S&>()))>>
    : std::true_type {};

// A new default element: from the engine memory manager for its own
// classes, otherwise from the heap without throwing; null on failure.
template <class T>
T* NewElement() {
  if constexpr (std::is_base_of<tq7Alloc, T>::value)
    return new T();
  else
    return new (std::nothrow) T();
}

}  // namespace list_detail

// How an item is copied into a new element and out into a caller's object.
// An element class copies from its interface by its CopyFrom or Assign, or by
// an assignment operator taking the interface; an element class without one
// is a record of the engine's own lists, which only ever hold that record.
// Copying out goes through the interface's own copy operation; an interface
// without one refuses (false).
template <class I, class T>
struct TListElementCopy {
  static void In(T& element, const I& item) {
    if constexpr (list_detail::HasCopyFrom<T, I>::value)
      element.CopyFrom(item);
    else if constexpr (list_detail::HasAssign<T, I>::value)
      element.Assign(item);
    else if constexpr (std::is_assignable<T&, const I&>::value)
      element = item;
    else
      element = static_cast<const T&>(item);
  }
  static bool Out(I& out, const T& element) {
    if constexpr (std::is_same<I, T>::value) {
      out = element;
      return true;
    } else if constexpr (list_detail::HasCopyFrom<I, I>::value) {
      out.CopyFrom(static_cast<const I&>(element));
      return true;
    } else if constexpr (list_detail::HasAssign<I, I>::value) {
      out.Assign(static_cast<const I&>(element));
      return true;
    } else {
      (void)out;
      (void)element;
      return false;
    }
  }
};

// Base is the interface the list implements: IList<I> or an interface
// derived from it.
template <typename I, typename T, typename Base = tq7Api::IList<I>>
class CListImpl : public Base, public tq7Alloc {
 public:
  // Told of each element added (null: several changed, the end of Assign)
  // and of each element about to be removed, still alive during the call
  // (null: all were removed).
  class IListImplObserver {
   public:
    virtual void OnItemAdded(T* element) = 0;
    virtual void OnItemRemoved(T* element) = 0;

   protected:
    ~IListImplObserver() {}
  };

  CListImpl() {}
  // Copies hold their own copies of the items, and no observer.
  CListImpl(const CListImpl& other) : Base(), tq7Alloc() { Assign(other); }
  CListImpl& operator=(const CListImpl& other) {
    Assign(other);
    return *this;
  }
  ~CListImpl() override {
    DeleteElements();
    if (m_pObserver) m_pObserver->OnItemRemoved(nullptr);
  }

  int Assign(const tq7Api::IList<I>& other) override {
    if (&other == static_cast<const tq7Api::IList<I>*>(this)) return 0;
    this->Clear();
    int result = 0;
    for (int i = 0; i < other.Count(); ++i) {
      const I* item = other.GetAt(i);
      if (!item) continue;
      result = this->Add(*item);
      if (result != 0) break;
    }
    if (m_pObserver) {
      m_pObserver->OnItemRemoved(nullptr);
      m_pObserver->OnItemAdded(nullptr);
    }
    return result;
  }
  int Count() const override { return int(m_List.size()); }
  const I* GetAt(int index) const override { return InRange(index) ? m_List[uint32(index)] : nullptr; }
  I* GetAt(int index) override { return InRange(index) ? m_List[uint32(index)] : nullptr; }
  int CopyAt(I& out, int index) override {
    if (!InRange(index)) return -11;
    if (!TListElementCopy<I, T>::Out(out, *m_List[uint32(index)])) {
      Assert(false, u"false", u"ApiImpl/ListImpl", __LINE__);
      return -11;
    }
    return 0;
  }
  void Clear() override {
    DeleteElements();
    if (m_pObserver) m_pObserver->OnItemRemoved(nullptr);
  }
  int Remove(int index) override {
    if (!InRange(index)) return -15;
    T* element = m_List[uint32(index)];
    m_List.erase(m_List.begin() + index);
    if (m_pObserver) m_pObserver->OnItemRemoved(element);
    delete element;
    return 0;
  }
  int Add(const I& item) override { return Insert(item, Count()); }
  I* AddNew() override {
    T* element = list_detail::NewElement<T>();
    if (!element) return nullptr;
    if (!m_List.push_back(element)) {
      delete element;
      return nullptr;
    }
    if (m_pObserver) m_pObserver->OnItemAdded(element);
    return element;
  }
  int Insert(const I& item, int index) override {
    if (index < 0 || index > Count()) return -15;
    T* element = list_detail::NewElement<T>();
    if (!element) return -14;
    TListElementCopy<I, T>::In(*element, item);
    if (!m_List.insert(m_List.begin() + index, element)) {
      delete element;
      return -14;
    }
    if (m_pObserver) m_pObserver->OnItemAdded(element);
    return 0;
  }
  void Release() override { delete this; }

  // The engine's own access.
  void SetObserver(IListImplObserver* observer) { m_pObserver = observer; }
  IListImplObserver* GetObserver() const { return m_pObserver; }
  T* At(int index) const { return InRange(index) ? m_List[uint32(index)] : nullptr; }
  // Takes an element the caller made; 1 when kept, 0 (element deleted) when
  // the array cannot grow.
  int32 Adopt(T* element) {
    if (!element) return 0;
    if (!m_List.push_back(element)) {
      delete element;
      return 0;
    }
    if (m_pObserver) m_pObserver->OnItemAdded(element);
    return 1;
  }
  // Exchanges two elements (nothing is told: no element came or went).
  void SwapAt(uint32 a, uint32 b) {
    if (a >= m_List.size() || b >= m_List.size()) return;
    std::swap(m_List[a], m_List[b]);
  }
  uint32 Capacity() const { return m_List.capacity(); }
  // Exchanges the elements and the observers of two lists (nothing is told).
  void SwapContents(CListImpl& other) {
    m_List.swap(other.m_List);
    std::swap(m_pObserver, other.m_pObserver);
  }

 private:
  bool InRange(int index) const { return index >= 0 && uint32(index) < m_List.size(); }
  void DeleteElements() {
    for (uint32 i = 0; i < m_List.size(); ++i) delete m_List[i];
    m_List.clear();
  }

  tq7std::vector<T*> m_List;
  IListImplObserver* m_pObserver = nullptr;
};

// A list of plain values (numbers, or pointers it does not own).
template <typename T>
class TSimpleTypeList : public tq7Api::IList<T>, public tq7Alloc {
 public:
  int Assign(const tq7Api::IList<T>& other) override {
    if (&other == this) return 0;
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
      const T* value = other.GetAt(i);
      if (!value) continue;
      int result = Add(*value);
      if (result != 0) return result;
    }
    return 0;
  }
  int Count() const override { return int(m_List.size()); }
  const T* GetAt(int index) const override { return Checked(index) ? &m_List[uint32(index)] : nullptr; }
  T* GetAt(int index) override { return Checked(index) ? &m_List[uint32(index)] : nullptr; }
  int CopyAt(T& out, int index) override {
    if (!Checked(index)) return -12;
    out = m_List[uint32(index)];
    return 0;
  }
  void Clear() override { m_List.clear(); }
  int Remove(int index) override {
    if (!Checked(index)) return -12;
    m_List.erase(m_List.begin() + index);
    return 0;
  }
  int Add(const T& value) override { return m_List.push_back(value) ? 0 : -14; }
  T* AddNew() override { return m_List.push_back(T()) ? &m_List.back() : nullptr; }
  int Insert(const T& value, int index) override {
    if (index < 0 || index > Count()) {
      Assert(false, u"0 <= index && index <= static_cast<int>(m_List.size())", u"ApiImpl/ListImpl", __LINE__);
      Assert(false, u"false", u"ApiImpl/ListImpl", __LINE__);
      return -12;
    }
    return m_List.insert(m_List.begin() + index, value) ? 0 : -14;
  }
  void Release() override { delete this; }

 private:
  bool Checked(int index) const {
    if (index >= 0 && uint32(index) < m_List.size()) return true;
    Assert(false, u"false", u"ApiImpl/ListImpl", __LINE__);
    return false;
  }

  tq7std::vector<T> m_List;
};

}  // namespace tq7ApiImpl
