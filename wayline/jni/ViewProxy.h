// What the Java screens' view proxies share: the Java text and pixel copies
// their natives answer with, and the registry of one proxy class (its own id
// counter from 0, ids compared in all 64 bits) with the proxy base that
// registers, logs and releases under the class's name.
#pragma once
#include <ApiString.h>
#include <jni.h>

#include <map>

#include "Log.h"
#include "Platform/TQ7Types.h"

namespace TQ7 {

// A new Java string of the text; null for none.
jstring JavaText(JNIEnv* env, const tq7Api::IString* text);
// width x height x 4 bytes of the pixels; null for none or a size the
// off-screen bitmaps refuse (a side of 0 or less, 2^28 pixels or more).
jbyteArray JavaPixels(JNIEnv* env, const uint32* pixels, jint width, jint height);
inline jboolean JavaBool(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

template <typename Proxy>
class ViewProxyRegistry {
 public:
  int64 add(Proxy* proxy) {
    const int64 id = m_next++;
    m_views[id] = proxy;
    return id;
  }
  // The proxy registered under the id as Java passes it, or null.
  Proxy* find(jlong id) const {
    auto it = m_views.find(int64(id));
    return it == m_views.end() ? nullptr : it->second;
  }
  bool holds(int64 id, const Proxy* proxy) const {
    auto it = m_views.find(id);
    return it != m_views.end() && it->second == proxy;
  }
  bool erase(int64 id, const Proxy* proxy) {
    auto it = m_views.find(id);
    if (it == m_views.end() || it->second != proxy) return false;
    m_views.erase(it);
    return true;
  }
  size_t size() const { return m_views.size(); }
  // The highest id registered, or -1.
  int64 newest() const { return m_views.empty() ? -1 : m_views.rbegin()->first; }

 private:
  std::map<int64, Proxy*> m_views;
  int64 m_next = 0;
};

// The base of a proxy class Derived (the name its logs use) with its data
// and delegate: the derived constructor enters the proxy (registered from
// then until release or destruction), its destructor leaves.
template <typename Derived, typename Data, typename Delegate>
class ViewProxyBase {
 public:
  static ViewProxyRegistry<Derived>& registry() {
    static ViewProxyRegistry<Derived> views;
    return views;
  }
  static Derived* find(jlong id) { return registry().find(id); }
  static Data* findData(jlong id) {
    Derived* p = find(id);
    return p ? p->getData() : nullptr;
  }
  static Delegate* findDelegate(jlong id) {
    Derived* p = find(id);
    return p ? p->getDelegate() : nullptr;
  }

  int64 getViewId() const { return m_viewId; }
  Data* getData() const { return m_data; }
  Delegate* getDelegate() const { return m_delegate; }

 protected:
  explicit ViewProxyBase(Data* data) : m_data(data) {}
  ~ViewProxyBase() {}
  void enter(Derived* self) { m_viewId = registry().add(self); }
  void leave(const Derived* self) {
    JNI_LOG(kLogDebug, "%s::~%s(): m_viewId = %d", Derived::kName, Derived::kName, int(m_viewId));
    registry().erase(m_viewId, self);
  }
  bool isRegistered(const Derived* self) const { return registry().holds(m_viewId, self); }
  // Unregisters and deletes the proxy; a proxy no longer registered stays.
  static void releaseProxy(Derived* self, const char* notFoundSuffix = "!") {
    ViewProxyBase* base = self;
    if (!registry().holds(base->m_viewId, self)) {
      JNI_LOG(kLogDebug, "%s::release(): m_viewId = %d NOT found%s", Derived::kName, int(base->m_viewId),
              notFoundSuffix);
      return;
    }
    JNI_LOG(kLogDebug, "%s::release(): m_viewId = %d", Derived::kName, int(base->m_viewId));
    base->m_delegate = nullptr;
    registry().erase(base->m_viewId, self);
    delete self;
  }
  void logMade() const { JNI_LOG(kLogDebug, "%s::%s(): m_viewId = %d", Derived::kName, Derived::kName, int(m_viewId)); }

  Data* m_data;
  Delegate* m_delegate = nullptr;
  int64 m_viewId = -1;
};

}  // namespace TQ7
