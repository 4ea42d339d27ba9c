/*
 * Keeps a registry from view id to live form proxy, through which the exported natives find the
 * form that Java means. Construction only registers the proxy; Java builds its screen when
 * openView() is called with an activity id. From then on change notices go out to Java under the
 * view id, and release() unregisters and deletes the proxy. Ids come from the counter here or from
 * the caller, and both kinds share the one registry.
 */
#include "UIGenericFormView.h"

#include "Log.h"
#include "UIGenericViewData.h"
#include "UIScreenViews.h"

namespace {

const char* const kForm = "com/tarsel/terra5/mvc/GenericFormData";
const char* const kOwner = "UIGenericFormView";

int64& Counter() {
  static int64 next = 0;
  return next;
}

}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogDebug;

UIGenericFormView::Registry& UIGenericFormView::registry() {
  static Registry views;
  return views;
}

UIGenericFormView* UIGenericFormView::find(jlong viewId) {
  Registry& views = registry();
  // (Compared as a 32-bit value, as the list screens' ids are.)
  auto it = views.find(int64(int32(uint32(uint64(viewId) & 0xFFFFFFFFu))));
  return it == views.end() ? nullptr : it->second;
}

namespace {
// The next form id that no alerts proxy holds.
int64 TakeFormId() {
  while (UIAlertsViewData::holdsId(Counter())) ++Counter();
  // Ids held by the alerts side are stepped over: with the counter at 3 and ids 3 and 4 held, the
  // loop stops at 5, this returns 5 and the counter is left at 6.
  return Counter()++;
}
}  // namespace

UIGenericFormView::UIGenericFormView(mvc::GenericFormViewData* data) : m_data(data), m_viewId(TakeFormId()) {
  registerSelf();
}

// Leaves the form counter alone, so the caller answers for the id being free.
UIGenericFormView::UIGenericFormView(mvc::GenericFormViewData* data, int64 viewId) : m_data(data), m_viewId(viewId) {
  registerSelf();
}

void UIGenericFormView::registerSelf() {
  // Assignment replaces an entry already under this id; the earlier proxy can then no longer be
  // found.
  registry()[m_viewId] = this;
  JNI_LOG(kLogDebug, "UIGenericFormView::UIGenericFormView(): m_viewId = %d", int(m_viewId));
}

UIGenericFormView::~UIGenericFormView() {
  JNI_LOG(kLogDebug, "UIGenericFormView::~UIGenericFormView(): m_viewId = %d", int(m_viewId));
  Registry& views = registry();
  auto it = views.find(m_viewId);
  // A proxy whose id has since been taken over must not remove its successor's entry, hence the
  // pointer comparison.
  if (it != views.end() && it->second == this) views.erase(it);
}

void UIGenericFormView::release() {
  Registry& views = registry();
  auto it = views.find(m_viewId);
  if (it == views.end() || it->second != this) {
    JNI_LOG(kLogDebug, "UIGenericFormView::release(): m_viewId = %d NOT found!", int(m_viewId));
    return;
  }
  JNI_LOG(kLogDebug, "UIGenericFormView::release(): m_viewId = %d", int(m_viewId));
  setDelegate(nullptr);
  // Erased before the delete, so the destructor finds no entry to remove.
  views.erase(it);
  delete this;
}

void UIGenericFormView::close() {
  static jmethodID method = nullptr;
  if (registry().count(m_viewId))
    CallJavaStatic(kOwner, "close", kForm, "JNICallback_releaseGenericForm", "()V", &method);
}

void UIGenericFormView::openView(int64 activityId) {
  static jmethodID method = nullptr;
  // Activity id first, view id second: both are longs, so the signature would not catch a swap.
  CallJavaStatic(kOwner, "openView", kForm, "createView", "(JJ)V", &method, jlong(activityId), jlong(m_viewId));
}

void UIGenericFormView::didUpdateValue(int32 g, int32 r) {
  CallJavaStatic(kOwner, "didUpdateValue", kForm, "JNICallback_didUpdateValue", "(JII)V", nullptr, jlong(m_viewId),
                 jint(g), jint(r));
}

void UIGenericFormView::didUpdateAllValues() {
  CallJavaStatic(kOwner, "didUpdateAllValues", kForm, "JNICallback_didUpdateAllValues", "(J)V", nullptr,
                 jlong(m_viewId));
}
