// Intrusive reference counting: RefBase (strong and weak counts), sp and wp.
// An object dies when its last strong reference goes; its count block lives
// until the last weak reference goes, so wp::promote() stays safe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

namespace android {

class RefBase {
 public:
  void incStrong(const void* id) const;
  void decStrong(const void* id) const;
  int32_t getStrongCount() const;

  class weakref_type {
   public:
    RefBase* refBase() const;
    void incWeak(const void* id);
    void decWeak(const void* id);
    // Takes a strong reference when the object is still alive.
    bool attemptIncStrong(const void* id);
    int32_t getWeakCount() const;
  };

  weakref_type* createWeak(const void* id) const;
  weakref_type* getWeakRefs() const;

 protected:
  RefBase();
  virtual ~RefBase();
  virtual void onFirstRef();
  virtual void onLastStrongRef(const void* id);

 private:
  friend class weakref_type;
  class weakref_impl;
  RefBase(const RefBase&) = delete;
  RefBase& operator=(const RefBase&) = delete;
  weakref_impl* const mRefs;
};

// Reference counting for classes without the virtual base.
template <class T>
class LightRefBase {
 public:
  void incStrong(const void*) const { __atomic_add_fetch(&mCount, 1, __ATOMIC_RELAXED); }
  void decStrong(const void*) const {
    if (__atomic_sub_fetch(&mCount, 1, __ATOMIC_ACQ_REL) == 0) delete static_cast<const T*>(this);
  }
  int32_t getStrongCount() const { return __atomic_load_n(&mCount, __ATOMIC_RELAXED); }

 protected:
  LightRefBase() = default;
  ~LightRefBase() = default;

 private:
  mutable int32_t mCount = 0;
};

template <typename T>
class wp;

template <typename T>
class sp {
 public:
  sp() : m_ptr(nullptr) {}
  sp(std::nullptr_t) : m_ptr(nullptr) {}
  sp(T* other) : m_ptr(other) { if (m_ptr) m_ptr->incStrong(this); }
  sp(const sp<T>& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->incStrong(this); }
  sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
  template <typename U>
  sp(U* other) : m_ptr(other) { if (m_ptr) m_ptr->incStrong(this); }
  template <typename U>
  sp(const sp<U>& other) : m_ptr(other.get()) { if (m_ptr) m_ptr->incStrong(this); }
  ~sp() { if (m_ptr) m_ptr->decStrong(this); }

  sp& operator=(const sp<T>& other) {
    T* p = other.m_ptr;
    if (p) p->incStrong(this);
    if (m_ptr) m_ptr->decStrong(this);
    m_ptr = p;
    return *this;
  }
  sp& operator=(sp<T>&& other) noexcept {
    if (this != &other) {
      if (m_ptr) m_ptr->decStrong(this);
      m_ptr = other.m_ptr;
      other.m_ptr = nullptr;
    }
    return *this;
  }
  sp& operator=(T* other) {
    if (other) other->incStrong(this);
    if (m_ptr) m_ptr->decStrong(this);
    m_ptr = other;
    return *this;
  }
  template <typename U>
  sp& operator=(const sp<U>& other) { return *this = static_cast<T*>(other.get()); }
  sp& operator=(std::nullptr_t) { clear(); return *this; }

  void clear() {
    if (m_ptr) {
      T* p = m_ptr;
      m_ptr = nullptr;
      p->decStrong(this);
    }
  }

  T& operator*() const { return *m_ptr; }
  T* operator->() const { return m_ptr; }
  T* get() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

  // Adopts a pointer whose strong reference was already taken.
  static sp<T> adopt(T* p) { sp<T> r; r.m_ptr = p; return r; }

 private:
  template <typename Y> friend class sp;
  T* m_ptr;
};

template <typename T, typename U>
bool operator==(const sp<T>& a, const sp<U>& b) { return a.get() == b.get(); }
template <typename T, typename U>
bool operator==(const sp<T>& a, const U* b) { return a.get() == b; }
template <typename T>
bool operator==(const sp<T>& a, std::nullptr_t) { return a.get() == nullptr; }

template <typename T>
class wp {
 public:
  typedef RefBase::weakref_type weakref_type;

  wp() : m_ptr(nullptr), m_refs(nullptr) {}
  wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}
  wp(const sp<T>& other) : wp(other.get()) {}
  wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
    if (m_refs) m_refs->incWeak(this);
  }
  ~wp() { if (m_refs) m_refs->decWeak(this); }

  wp& operator=(const wp<T>& other) {
    if (other.m_refs) other.m_refs->incWeak(this);
    if (m_refs) m_refs->decWeak(this);
    m_ptr = other.m_ptr;
    m_refs = other.m_refs;
    return *this;
  }
  wp& operator=(T* other) {
    weakref_type* refs = other ? other->createWeak(this) : nullptr;
    if (m_refs) m_refs->decWeak(this);
    m_ptr = other;
    m_refs = refs;
    return *this;
  }
  wp& operator=(const sp<T>& other) { return *this = other.get(); }

  sp<T> promote() const {
    if (m_ptr && m_refs->attemptIncStrong(&m_ptr)) return sp<T>::adopt(m_ptr);
    return sp<T>();
  }
  void clear() {
    if (m_refs) m_refs->decWeak(this);
    m_ptr = nullptr;
    m_refs = nullptr;
  }
  T* unsafe_get() const { return m_ptr; }

 private:
  T* m_ptr;
  weakref_type* m_refs;
};

}  // namespace android
