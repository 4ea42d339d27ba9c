/*
 * Keeps a registry from view id to live dialog proxy, so a Java call that carries only an id can
 * reach its native object. Construction registers the proxy and then has Java create the dialog.
 * close() asks Java to close the dialog but leaves the proxy registered; release() is the step
 * that unregisters and deletes it.
 */
#include "UIGenericDialogView.h"

#include "Log.h"
#include "TString.h"
#include "UIGenericViewData.h"

namespace {

const char* const kDialog = "com/tarsel/terra5/mvc/GenericDialog";
const char* const kOwner = "UIGenericDialogView";

int64& Counter() {
  static int64 next = 0;
  return next;
}

}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogDebug;
using TQ7::kLogInfo;

UIGenericDialogView::Registry& UIGenericDialogView::registry() {
  static Registry views;
  return views;
}

// The low 32 bits are read as a signed number, so 0x100000002 finds view 2 and 0xFFFFFFFF looks
// for -1.
UIGenericDialogView* UIGenericDialogView::find(jlong viewId) {
  Registry& views = registry();
  // (Compared as a 32-bit value, as the list screens' ids are.)
  auto it = views.find(int64(int32(uint32(uint64(viewId) & 0xFFFFFFFFu))));
  return it == views.end() ? nullptr : it->second;
}

UIGenericDialogView::UIGenericDialogView(mvc::GenericDialogViewData* data) : m_data(data), m_viewId(Counter()++) {
  // Registered before Java is called, so a native called back during createDialog already finds
  // this id.
  registry()[m_viewId] = this;
  static jmethodID method = nullptr;
  CallJavaStatic(kOwner, "openDialog", kDialog, "createDialog", "(J)V", &method, jlong(m_viewId));
  JNI_LOG(kLogDebug, "UIGenericDialogView::UIGenericDialogView(): m_viewId = %d", int(m_viewId));
}

UIGenericDialogView::~UIGenericDialogView() {
  JNI_LOG(kLogDebug, "UIGenericDialogView::~UIGenericDialogView(): m_viewId = %d", int(m_viewId));
  Registry& views = registry();
  auto it = views.find(m_viewId);
  // After release() the entry is already gone, so this erases nothing; the pointer comparison
  // protects an entry held by another proxy.
  if (it != views.end() && it->second == this) views.erase(it);
}

void UIGenericDialogView::release() {
  Registry& views = registry();
  auto it = views.find(m_viewId);
  if (it == views.end() || it->second != this) {
    JNI_LOG(kLogDebug, "UIGenericDialogView::release(): m_viewId = %d NOT found!", int(m_viewId));
    return;
  }
  JNI_LOG(kLogDebug, "UIGenericDialogView::release(): m_viewId = %d", int(m_viewId));
  setDelegate(nullptr);
  views.erase(it);
  // Must stay last, as no member may be used once the object is deleted.
  delete this;
}

void UIGenericDialogView::close() {
  static jmethodID method = nullptr;
  if (registry().count(m_viewId))
    CallJavaStatic(kOwner, "closeDialog", kDialog, "closeDialog", "(J)V", &method, jlong(m_viewId));
}
