#include <utils/RefBase.h>

#include <atomic>

namespace android {

namespace {
constexpr int32_t kInitialStrong = 1 << 28;
}

class RefBase::weakref_impl : public RefBase::weakref_type {
 public:
  explicit weakref_impl(RefBase* base) : mStrong(kInitialStrong), mWeak(0), mBase(base) {}
  std::atomic<int32_t> mStrong;
  std::atomic<int32_t> mWeak;
  RefBase* const mBase;
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
  // An object that never had a strong reference owns its count block alone.
  if (mRefs->mStrong.load(std::memory_order_relaxed) == kInitialStrong) {
    delete mRefs;
  }
}

void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void*) {}

void RefBase::incStrong(const void* id) const {
  mRefs->incWeak(id);
  int32_t c = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
  if (c != kInitialStrong) return;
  mRefs->mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
  const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::decStrong(const void* id) const {
  weakref_impl* refs = mRefs;
  int32_t c = refs->mStrong.fetch_sub(1, std::memory_order_acq_rel);
  if (c == 1) {
    const_cast<RefBase*>(this)->onLastStrongRef(id);
    delete this;
  }
  refs->decWeak(id);
}

int32_t RefBase::getStrongCount() const {
  return mRefs->mStrong.load(std::memory_order_relaxed);
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
  mRefs->incWeak(id);
  return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const { return mRefs; }

RefBase* RefBase::weakref_type::refBase() const {
  return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void*) {
  static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void*) {
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  int32_t c = impl->mWeak.fetch_sub(1, std::memory_order_acq_rel);
  if (c != 1) return;
  // Last weak reference: the object is gone (strong count reached 0 after
  // having been taken), so the count block goes too.
  int32_t strong = impl->mStrong.load(std::memory_order_acquire);
  if (strong == 0) delete impl;
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
  incWeak(id);
  weakref_impl* impl = static_cast<weakref_impl*>(this);
  int32_t cur = impl->mStrong.load(std::memory_order_relaxed);
  for (;;) {
    if (cur == kInitialStrong) {
      // First strong reference taken through a weak one.
      if (impl->mStrong.compare_exchange_weak(cur, 1, std::memory_order_relaxed)) {
        impl->mBase->onFirstRef();
        return true;
      }
      continue;
    }
    if (cur <= 0) {
      decWeak(id);
      return false;
    }
    if (impl->mStrong.compare_exchange_weak(cur, cur + 1, std::memory_order_relaxed)) return true;
  }
}

int32_t RefBase::weakref_type::getWeakCount() const {
  return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
