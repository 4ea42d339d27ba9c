/*
 * Specialises the list proxy for four kinds of screen: details with a header, settings, directions
 * and alerts. The first three keep the base class's id and registration, store their delegate in
 * its single field and cast it back when the specific interface is needed. Alerts join a list part
 * and a form part under one id, drawn from a separate counter and reserved before either part is
 * built. Their release therefore has to clear both parts' registries before the one delete.
 */
#include "UIScreenViews.h"

#include "Log.h"

namespace {

const char* const kActivity = "com/tarsel/terra5/mvc/GenericActivity";
const char* const kHeaderActivity = "com/tarsel/terra5/mvc/GenericActivityWithHeader";
const char* const kCallbacks = "com/tarsel/terra5/mvc/JNI_Callbacks";
const char* const kAlertsActivity = "com/tarsel/terra5/mvc/AlertsActivity";
const char* const kAlertsData = "com/tarsel/terra5/mvc/AlertsViewData";

// Starts at 100 while the list counter starts at 0. The list side steps over ids entered in the
// alerts registry: once 100 is reserved here, a list counter that reaches 100 moves on to 101.
int64& AlertsCounter() {
  static int64 next = 100;
  return next;
}

}  // namespace

using TQ7::CallJavaStatic;
using TQ7::kLogDebug;

// ---- location details with a header ----

UIGenericViewWithHeader::UIGenericViewWithHeader(mvc::LocationDetailsViewData* data)
    : UIGenericViewData(data), m_header(data) {}

// Stored through the base field, so the generic natives, which know only that field, reach this
// delegate too.
void UIGenericViewWithHeader::setDelegate(mvc::LocationDetailsViewDelegate* delegate) {
  UIGenericViewData::setDelegate(static_cast<mvc::GenericViewDelegate*>(delegate));
}

mvc::LocationDetailsViewDelegate* UIGenericViewWithHeader::headerDelegate() const {
  // The field may also have been filled through the base setter with a delegate of another kind.
  // The dynamic cast then gives null, where a static cast would give an unusable pointer; callers
  // must expect null.
  return dynamic_cast<mvc::LocationDetailsViewDelegate*>(getDelegate());
}

void UIGenericViewWithHeader::didUpdateItem(int32 ch, int32 it) {
  // Makes the same Java call as the base version; what differs is the class name in the log when a
  // look-up fails.
  CallJavaStatic("UIGenericViewWithHeader", "didUpdateItem", kCallbacks, "JNICallback_didUpdateItem", "(JII)V",
                 nullptr, jlong(getViewId()), jint(ch), jint(it));
}

void UIGenericViewWithHeader::didUpdateAllItems() {
  CallJavaStatic("UIGenericViewWithHeader", "didUpdateAllItems", kCallbacks, "JNICallback_didUpdateAllItems", "(J)V",
                 nullptr, jlong(getViewId()));
}

// Sends the view id alone, without pixels, so the notice carries no image.
void UIGenericViewWithHeader::didUpdateStatusImage() {
  CallJavaStatic("UIGenericViewWithHeader", "didUpdateStatusImage", kCallbacks, "JNICallback_didUpdateStatusImage",
                 "(J)V", nullptr, jlong(getViewId()));
}

void UIGenericViewWithHeader::openView(int64 activityId) {
  // Needs its own cache although name and signature match the base version: a method id belongs to
  // its class, and this is a different activity.
  static jmethodID method = nullptr;
  CallJavaStatic("UIGenericViewWithHeader", "openView", kHeaderActivity, "startGenericActivity", "(JJ)V", &method,
                 jlong(activityId), jlong(getViewId()));
}

// ---- settings ----

UIGenericSettingsView::UIGenericSettingsView(mvc::SettingsViewData* data) : UIGenericViewData(data), m_settings(data) {}

void UIGenericSettingsView::setDelegate(mvc::SettingsViewDelegate* delegate) {
  UIGenericViewData::setDelegate(static_cast<mvc::GenericViewDelegate*>(delegate));
}

mvc::SettingsViewDelegate* UIGenericSettingsView::settingsDelegate() const {
  // Null when no delegate is set or when it is not a settings delegate.
  return dynamic_cast<mvc::SettingsViewDelegate*>(getDelegate());
}

void UIGenericSettingsView::didUpdateItem(int32 ch, int32 it) {
  CallJavaStatic("UIGenericSettingsView", "didUpdateItem", kCallbacks, "JNICallback_didUpdateItem", "(JII)V", nullptr,
                 jlong(getViewId()), jint(ch), jint(it));
}

void UIGenericSettingsView::didUpdateAllItems() {
  CallJavaStatic("UIGenericSettingsView", "didUpdateAllItems", kCallbacks, "JNICallback_didUpdateAllItems", "(J)V",
                 nullptr, jlong(getViewId()));
}

void UIGenericSettingsView::didUpdateItemValue(int32 ch, int32 it) {
  CallJavaStatic("UIGenericSettingsView", "didUpdateItemValue", kCallbacks, "JNICallback_didUpdateItemValue",
                 "(JII)V", nullptr, jlong(getViewId()), jint(ch), jint(it));
}

void UIGenericSettingsView::openView(int64 activityId) {
  static jmethodID method = nullptr;
  // Chooses the overload with an extra int by its signature. Settings pass 2 and directions pass
  // 1, while the base class uses the two-argument form.
  CallJavaStatic("UIGenericSettingsView", "openView", kActivity, "startGenericActivity", "(JJI)V", &method,
                 jlong(activityId), jlong(getViewId()), jint(2));
}

// ---- directions ----

UIGenericDirectionsView::UIGenericDirectionsView(mvc::DirectionsViewData* data)
    : UIGenericViewData(data), m_directions(data) {}

// Has a name of its own, yet fills the same base field, so setting either delegate replaces the
// other.
void UIGenericDirectionsView::setDirectionsDelegate(mvc::DirectionsViewDelegate* delegate) {
  UIGenericViewData::setDelegate(static_cast<mvc::GenericViewDelegate*>(delegate));
}

mvc::DirectionsViewDelegate* UIGenericDirectionsView::directionsDelegate() const {
  return dynamic_cast<mvc::DirectionsViewDelegate*>(getDelegate());
}

void UIGenericDirectionsView::requestFocus(int32 field) {
  // Only the field number travels with the view id.
  CallJavaStatic("UIGenericDirectionsView", "requestFocus", kCallbacks, "JNICallback_requestFocus", "(JI)V", nullptr,
                 jlong(getViewId()), jint(field));
}

void UIGenericDirectionsView::didChangeFieldValue(int32 field) {
  CallJavaStatic("UIGenericDirectionsView", "didChangeFieldValue", kCallbacks, "JNICallback_didChangeFieldValue",
                 "(JI)V", nullptr, jlong(getViewId()), jint(field));
}

void UIGenericDirectionsView::didUpdateSwitchButton() {
  CallJavaStatic("UIGenericDirectionsView", "didUpdateSwitchButton", kCallbacks, "JNICallback_didUpdateSwitchButton",
                 "(J)V", nullptr, jlong(getViewId()));
}

void UIGenericDirectionsView::openView(int64 activityId) {
  static jmethodID method = nullptr;
  CallJavaStatic("UIGenericDirectionsView", "openView", kActivity, "startGenericActivity", "(JJI)V", &method,
                 jlong(activityId), jlong(getViewId()), jint(1));
}

// ---- alerts ----

UIAlertsViewData::Registry& UIAlertsViewData::registry() {
  static Registry views;
  return views;
}

// Asks whether the key exists, not whether a proxy stands behind it, so an id that is reserved or
// whose proxy is gone still counts as held.
bool UIAlertsViewData::holdsId(int64 id) { return registry().count(id) != 0; }

namespace {
// Takes the next alerts id and enters it first, so that neither part's
// counter can hand it out meanwhile.
int64 TakeAlertsId() {
  const int64 id = AlertsCounter()++;
  // The value is null because this runs before the object is built; the constructor body puts the
  // proxy in later.
  UIAlertsViewData::registry()[id] = nullptr;
  return id;
}
}  // namespace

// The form part takes its id from the list part, so the list part must be constructed first. C++
// follows the order of bases in the class declaration, not the order written here; swapping them
// there would read the id before it is set.
UIAlertsViewData::UIAlertsViewData(mvc::GenericFormViewData* form, mvc::GenericViewData* list)
    : UIGenericViewData(list, TakeAlertsId()), UIGenericFormView(form, UIGenericViewData::getViewId()),
      m_alertsId(UIGenericViewData::getViewId()) {
  registry()[m_alertsId] = this;
}

UIAlertsViewData::~UIAlertsViewData() {
  // (The alerts registry keeps the key: the id is never handed out again.)
  auto it = registry().find(m_alertsId);
  // Only the value is cleared, and only if it is still this proxy.
  if (it != registry().end() && it->second == this) it->second = nullptr;
}

// Replaces the list part's release, which knows only its own map. Being in either map is enough to
// go on; if the proxy is in neither, it is not deleted.
void UIAlertsViewData::release() {
  UIGenericViewData::Registry& lists = UIGenericViewData::registry();
  UIGenericFormView::Registry& forms = UIGenericFormView::registry();
  auto list = lists.find(m_alertsId);
  auto form = forms.find(m_alertsId);
  // Each map holds a pointer to its own base part, and those parts can lie at different addresses,
  // so this is cast to the matching type before comparing.
  const bool inLists = list != lists.end() && list->second == static_cast<UIGenericViewData*>(this);
  const bool inForms = form != forms.end() && form->second == static_cast<UIGenericFormView*>(this);
  if (!inLists && !inForms) {
    JNI_LOG(kLogDebug, "UIGenericFormView::release(): m_viewId = %d NOT found!", int(m_alertsId));
    JNI_LOG(kLogDebug, "UIGenericViewData::release(): m_viewId = %d NOT found!", int(m_alertsId));
    return;
  }
  // Both delegates are dropped while the object still exists, then the entries are erased, and the
  // delete comes last because everything before it uses members.
  UIGenericFormView::setDelegate(static_cast<mvc::GenericFormViewDelegate*>(nullptr));
  UIGenericViewData::setDelegate(static_cast<mvc::GenericViewDelegate*>(nullptr));
  if (inForms) {
    JNI_LOG(kLogDebug, "UIGenericFormView::release(): m_viewId = %d", int(m_alertsId));
    forms.erase(form);
  }
  if (inLists) {
    JNI_LOG(kLogDebug, "UIGenericViewData::release(): m_viewId = %d", int(m_alertsId));
    lists.erase(list);
  }
  delete this;
}

void UIAlertsViewData::close() {
  static jmethodID method = nullptr;
  if (holdsId(m_alertsId))
    CallJavaStatic("UIAlertsViewData", "close", kAlertsData, "releaseAlertsView", "(J)V", &method, jlong(m_alertsId));
}

void UIAlertsViewData::setDelegate(mvc::GenericFormViewDelegate* form, mvc::GenericViewDelegate* list) {
  // Each part keeps its own delegate. The qualified calls reach the parts' setters, which this
  // two-argument version would otherwise hide.
  UIGenericFormView::setDelegate(form);
  UIGenericViewData::setDelegate(list);
}

void UIAlertsViewData::didUpdateAllValues(int32 n) {
  CallJavaStatic("UIAlertsViewData", "didUpdateAllValues", kAlertsData, "didUpdateAllValues", "(JI)V", nullptr,
                 jlong(m_alertsId), jint(n));
}

void UIAlertsViewData::didUpdateValue(int32 a, int32 b, int32 c) {
  CallJavaStatic("UIAlertsViewData", "didUpdateValue", kAlertsData, "didUpdateValue", "(JIII)V", nullptr,
                 jlong(m_alertsId), jint(a), jint(b), jint(c));
}

void UIAlertsViewData::openView(int64 activityId) {
  static jmethodID method = nullptr;
  // One id is enough for Java, since list and form are registered under the same number.
  CallJavaStatic("UIAlertsViewData", "openView", kAlertsActivity, "createView", "(JJ)V", &method, jlong(activityId),
                 jlong(m_alertsId));
}
