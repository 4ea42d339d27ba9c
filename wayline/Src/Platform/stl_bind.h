// Reference-counted delegates. tq7std::procedure<R> is a call with all its
// arguments bound; tq7std::function<R, A...> is a call that receives its
// arguments when invoked. Handles share one bound call through an atomic
// counter and may be copied and released on any thread.
#pragma once
#include <atomic>
#include <tuple>
#include <utility>

#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7std {

struct _binder_null_type {};
struct _binder_null_obj {};

template <typename R, typename... A>
class _binder_base : public tq7Alloc {
 public:
  virtual ~_binder_base() {}
  virtual R Invoke(A... args) = 0;
  virtual void* GetObject() const = 0;
};

// A member function bound to its object.
template <typename Object, typename R, typename... A>
class _binder : public _binder_base<R, A...> {
 public:
  typedef R (Object::*Method)(A...);
  _binder(Object* object, Method f) : m_object(object), m_f(f) {}
  R Invoke(A... args) override {
    TQ7_ASSERT_TEXT(m_f != nullptr, "_f != NULL");
    return (m_object->*m_f)(args...);
  }
  void* GetObject() const override { return m_object; }

 private:
  Object* m_object;
  Method m_f;
};

// A free function.
template <typename R, typename... A>
class _binder<_binder_null_obj, R, A...> : public _binder_base<R, A...> {
 public:
  typedef R (*Function)(A...);
  explicit _binder(Function f) : m_f(f) {}
  R Invoke(A... args) override {
    TQ7_ASSERT_TEXT(m_f != nullptr, "_f != NULL");
    return m_f(args...);
  }
  void* GetObject() const override { return nullptr; }

 private:
  Function m_f;
};

template <typename R>
class _procedure_base : public tq7Alloc {
 public:
  virtual ~_procedure_base() {}
  virtual R Invoke() = 0;
  virtual void* GetObject() const = 0;
};

// A binder plus the argument values captured when the call was made.
template <typename Object, typename R, typename... A>
class _procedure_bound : public _procedure_base<R> {
 public:
  template <typename B, typename... V>
  _procedure_bound(B&& binder, V&&... values)
      : m_binder(std::forward<B>(binder)), m_args(std::forward<V>(values)...) {}
  R Invoke() override {
    return std::apply([this](auto&... a) -> R { return m_binder.Invoke(a...); }, m_args);
  }
  void* GetObject() const override { return m_binder.GetObject(); }

 private:
  _binder<Object, R, A...> m_binder;
  std::tuple<std::decay_t<A>...> m_args;
};

// The shared part of both handle kinds: a counter and the bound call.
template <typename Call>
class _ref_handle {
 public:
  _ref_handle() : m_refCount(nullptr), m_call(nullptr) {}
  _ref_handle(const _ref_handle& other) : m_refCount(other.m_refCount), m_call(other.m_call) {
    if (m_refCount) m_refCount->fetch_add(1, std::memory_order_seq_cst);
  }
  _ref_handle& operator=(const _ref_handle& other) {
    if (other.m_refCount) other.m_refCount->fetch_add(1, std::memory_order_seq_cst);
    Release();
    m_refCount = other.m_refCount;
    m_call = other.m_call;
    return *this;
  }
  ~_ref_handle() { Release(); }

  bool empty() const { return m_call == nullptr; }
  explicit operator bool() const { return m_call != nullptr; }
  // Handles sharing one call hold the same counter.
  uint32 use_count() const { return m_refCount ? m_refCount->load() : 0; }
  void reset() {
    Release();
    m_refCount = nullptr;
    m_call = nullptr;
  }

 protected:
  // Takes ownership of a freshly made call; without a counter the handle
  // stays empty and the call is destroyed.
  void Adopt(Call* call) {
    if (!call) return;
    void* raw = TQ7Alloc(sizeof(std::atomic<uint32>));
    if (!raw) {
      delete call;
      return;
    }
    m_refCount = new (raw) std::atomic<uint32>();
    m_refCount->store(1, std::memory_order_seq_cst);
    m_call = call;
  }
  void Release() {
    if (m_refCount && m_refCount->fetch_sub(1, std::memory_order_seq_cst) == 1) {
      TQ7Free(m_refCount);
      delete m_call;
    }
  }

  std::atomic<uint32>* m_refCount;
  Call* m_call;
};

template <typename R>
class procedure : public _ref_handle<_procedure_base<R>> {
  typedef _ref_handle<_procedure_base<R>> Base;

 public:
  procedure() {}
  template <typename Object, typename... A, typename... V>
  procedure(Object* object, R (Object::*f)(A...), V&&... values) {
    static_assert(sizeof...(A) == sizeof...(V), "every argument is bound");
    this->Adopt(new _procedure_bound<Object, R, A...>(_binder<Object, R, A...>(object, f),
                                                      std::forward<V>(values)...));
  }
  template <typename... A, typename... V>
  procedure(R (*f)(A...), V&&... values) {
    static_assert(sizeof...(A) == sizeof...(V), "every argument is bound");
    this->Adopt(new _procedure_bound<_binder_null_obj, R, A...>(
        _binder<_binder_null_obj, R, A...>(f), std::forward<V>(values)...));
  }
  virtual ~procedure() {}
  procedure(const procedure&) = default;
  procedure& operator=(const procedure&) = default;

  // The bound object, null for an empty handle or a free function.
  virtual void* GetKey() const { return this->m_call ? this->m_call->GetObject() : nullptr; }
  // An empty handle does nothing (and gives a default result).
  R operator()() const { return this->m_call ? this->m_call->Invoke() : R(); }
  R Invoke() const { return (*this)(); }
};

template <typename R, typename... A>
class function : public _ref_handle<_binder_base<R, A...>> {
 public:
  function() {}
  template <typename Object>
  function(Object* object, R (Object::*f)(A...)) {
    this->Adopt(new _binder<Object, R, A...>(object, f));
  }
  explicit function(R (*f)(A...)) { this->Adopt(new _binder<_binder_null_obj, R, A...>(f)); }
  virtual ~function() {}
  function(const function&) = default;
  function& operator=(const function&) = default;

  virtual void* GetKey() const { return this->m_call ? this->m_call->GetObject() : nullptr; }
  R operator()(A... args) const { return this->m_call ? this->m_call->Invoke(args...) : R(); }
};

// procedure<R>(object, &Class::Method, args...) in a shorter form.
template <typename Object, typename R, typename... A, typename... V>
procedure<R> bind(Object* object, R (Object::*f)(A...), V&&... values) {
  return procedure<R>(object, f, std::forward<V>(values)...);
}
template <typename R, typename... A, typename... V>
procedure<R> bind(R (*f)(A...), V&&... values) {
  return procedure<R>(f, std::forward<V>(values)...);
}

}  // namespace tq7std
