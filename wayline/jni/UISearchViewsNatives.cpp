// The exported natives of the Java classes SearchAddressData and
// SearchBarData: the view id first (all 64 bits); readers answer from the
// controller's data, actions go to its delegate. An unknown id, a missing
// data or delegate, or an item or pop-up index outside the lists gives 0,
// false or null and calls nothing.
#include <jni.h>

#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "JNIEngineWrapper.h"
#include "TString.h"
#include "UISearchViews.h"

using TQ7::JavaBool;
using TQ7::JavaPixels;
using TQ7::JavaText;
using TQ7::kLogInfo;

// Both Java classes have methods of the same name, such as jniNotifyCloseView; the class name in
// the prefix keeps the exported symbols apart. A renamed Java class or method needs the same
// change here, since the binding goes by name.
#define ADDRESS(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_SearchAddressData_##name
#define BAR(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_SearchBarData_##name

namespace {

// The two classes count their ids separately, so the same number can stand for a form and for a
// bar. Address natives must therefore use A and AD, and bar natives B and BD; a mixed-up pair
// could reach the wrong view.
mvc::AddressSearchViewData* A(jlong id) { return UISearchAddressData::findData(id); }
mvc::AddressSearchViewDelegate* AD(jlong id) { return UISearchAddressData::findDelegate(id); }
mvc::SearchBarViewData* B(jlong id) { return UISearchBarData::findData(id); }
mvc::SearchBarViewDelegate* BD(jlong id) { return UISearchBarData::findDelegate(id); }

// (Field indexes have no count to check against: only negative ones go.)
bool FieldOk(jint field) { return field >= 0; }
// Accepts a null d and answers false, so callers need no null test of their own. With 3 items, 0
// to 2 pass and 3 fails.
bool ItemOk(mvc::AddressSearchViewData* d, jint item) { return d && item >= 0 && item < d->getItemsCount(); }

// The pop-up list when it has the action at chapter 0, index.
mvc::GenericViewData* Popup(jlong id, jint index) {
  mvc::SearchBarViewData* d = B(id);
  mvc::GenericViewData* list = d ? d->getPopupActionsData() : nullptr;
  // The chapter count is tested before getItemsCount(0), so the list is not asked about a chapter
  // it lacks. With 4 actions, index 3 returns the list and index 4 gives null.
  if (!list || list->getChaptersCount() < 1 || index < 0 || index >= list->getItemsCount(0)) return nullptr;
  return list;
}

// A Java string as an engine text for the call, released after it.
template <typename Call>
void WithText(JNIEnv* env, jstring text, Call call) {
  // The text lives only until this function returns, so a delegate that keeps it must copy it.
  tq7Api::TString value;
  // A null Java string skips the copy and the call still goes ahead with the default-made text. A
  // copy that fails drops the call altogether, so the delegate does not get a broken text.
  if (text && !TQ7::CopyJavaString(env, value, text)) return;
  call(value);
}

}  // namespace

// ---- address search ----

ADDRESS(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  // Logged before the lookup, so the line appears even for an id that no form holds.
  JNI_LOG(kLogInfo, "~~~CLOSE VIEW");
  if (mvc::AddressSearchViewDelegate* g = AD(id)) g->notifyCloseView();
}
ADDRESS(jboolean, jniOnHardwareButtonPressed)(JNIEnv*, jclass, jlong id, jint button) {
  JNI_LOG(kLogInfo, "~~~OnHardwareButtonPressed");
  mvc::AddressSearchViewDelegate* g = AD(id);
  // Without a delegate the answer is false and the button goes nowhere.
  return JavaBool(g && g->onHardwareButtonPressed(button));
}
ADDRESS(jstring, jniGetTitle)(JNIEnv* env, jclass, jlong id) {
  mvc::AddressSearchViewData* d = A(id);
  return d ? JavaText(env, d->getTitle()) : nullptr;
}
ADDRESS(jstring, jniGetValue)(JNIEnv* env, jclass, jlong id, jint field) {
  mvc::AddressSearchViewData* d = A(id);
  // The conditional binds more loosely than &&, so both tests guard the call: field -1 gives null,
  // while field 0 and up go to the model.
  return d && FieldOk(field) ? JavaText(env, d->getValue(field)) : nullptr;
}
ADDRESS(jstring, jniGetHint)(JNIEnv* env, jclass, jlong id, jint field) {
  mvc::AddressSearchViewData* d = A(id);
  return d && FieldOk(field) ? JavaText(env, d->getHint(field)) : nullptr;
}
ADDRESS(jboolean, jniIsVisible)(JNIEnv*, jclass, jlong id, jint field) {
  mvc::AddressSearchViewData* d = A(id);
  return JavaBool(d && FieldOk(field) && d->isVisible(field));
}
ADDRESS(jboolean, jniIsEnabled)(JNIEnv*, jclass, jlong id, jint field) {
  mvc::AddressSearchViewData* d = A(id);
  return JavaBool(d && FieldOk(field) && d->isEnabled(field));
}
ADDRESS(jboolean, jniIsSearchButtonEnabled)(JNIEnv*, jclass, jlong id) {
  mvc::AddressSearchViewData* d = A(id);
  return JavaBool(d && d->isSearchButtonEnabled());
}
ADDRESS(jbyteArray, jniGetCountryIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::AddressSearchViewData* d = A(id);
  // Refuses the size before the controller is asked for an icon; the other picture natives here
  // keep the same order.
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getCountryIcon(width, height), width, height);
}
ADDRESS(jbyteArray, jniGetSearchButtonIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::AddressSearchViewData* d = A(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getSearchButtonIcon(width, height), width, height);
}
ADDRESS(jint, jniGetItemsCount)(JNIEnv*, jclass, jlong id) {
  mvc::AddressSearchViewData* d = A(id);
  return d ? d->getItemsCount() : 0;
}
ADDRESS(jstring, jniGetText)(JNIEnv* env, jclass, jlong id, jint item) {
  mvc::AddressSearchViewData* d = A(id);
  // ItemOk covers the null data as well, which is why d is not tested separately.
  return ItemOk(d, item) ? JavaText(env, d->getText(item)) : nullptr;
}
ADDRESS(jboolean, jniHasContentImage)(JNIEnv*, jclass, jlong id, jint item) {
  mvc::AddressSearchViewData* d = A(id);
  return JavaBool(ItemOk(d, item) && d->hasContentImage(item));
}
ADDRESS(jbyteArray, jniGetContentImage)(JNIEnv* env, jclass, jlong id, jint item, jint width, jint height) {
  mvc::AddressSearchViewData* d = A(id);
  if (!ItemOk(d, item) || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // Unlike the other pictures, this one takes its width and height as one braced argument.
  return JavaPixels(env, d->getContentImage(item, {width, height}), width, height);
}
ADDRESS(void, jniDidTapField)(JNIEnv*, jclass, jlong id, jint field) {
  mvc::AddressSearchViewDelegate* g = AD(id);
  if (g && FieldOk(field)) g->didTapField(field);
}
ADDRESS(void, jniDidChangeFieldValue)(JNIEnv* env, jclass, jlong id, jint field, jstring text) {
  mvc::AddressSearchViewDelegate* g = AD(id);
  if (!g || !FieldOk(field)) return;
  // Capturing by reference is fine because WithText runs the lambda before it returns and does not
  // keep it.
  WithText(env, text, [&](const tq7Api::IString& value) { g->didChangeFieldValue(field, value); });
}
ADDRESS(void, jniDidTapItem)(JNIEnv*, jclass, jlong id, jint item) {
  mvc::AddressSearchViewDelegate* g = AD(id);
  // The item is checked against the data while the tap goes to the delegate, so a form with a
  // delegate but no data ignores item taps.
  if (g && ItemOk(A(id), item)) g->didTapItem(item);
}
ADDRESS(void, jniDidTapCountryButton)(JNIEnv*, jclass, jlong id) {
  if (mvc::AddressSearchViewDelegate* g = AD(id)) g->didTapCountryButton();
}
ADDRESS(void, jniDidTapSearchButton)(JNIEnv*, jclass, jlong id) {
  if (mvc::AddressSearchViewDelegate* g = AD(id)) g->didTapSearchButton();
}

// ---- search bar ----

BAR(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  JNI_LOG(kLogInfo, "~~~CLOSE VIEW");
  if (mvc::SearchBarViewDelegate* g = BD(id)) g->notifyCloseView();
}
BAR(jstring, jniGetFilterValue)(JNIEnv* env, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  // Readers depend on the data alone and work before a delegate has been set.
  return d ? JavaText(env, d->getFilterValue()) : nullptr;
}
BAR(jstring, jniGetFilterHint)(JNIEnv* env, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  return d ? JavaText(env, d->getFilterHint()) : nullptr;
}
BAR(jstring, jniGetLeftButtonLabel)(JNIEnv* env, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  return d ? JavaText(env, d->getLeftButtonLabel()) : nullptr;
}
BAR(jbyteArray, jniGetLeftButtonIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::SearchBarViewData* d = B(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getLeftButtonIcon(width, height), width, height);
}
BAR(jstring, jniGetRightButtonLabel)(JNIEnv* env, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  return d ? JavaText(env, d->getRightButtonLabel()) : nullptr;
}
BAR(jbyteArray, jniGetRightButtonIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::SearchBarViewData* d = B(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, d->getRightButtonIcon(width, height), width, height);
}
BAR(jboolean, jniHasActionsPopup)(JNIEnv*, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  return JavaBool(d && d->hasActionsPopup());
}
BAR(jint, jniGetPopupActionsCount)(JNIEnv*, jclass, jlong id) {
  mvc::SearchBarViewData* d = B(id);
  mvc::GenericViewData* list = d ? d->getPopupActionsData() : nullptr;
  // A list without chapters counts as 0 actions. The test is repeated here because Popup needs an
  // index, and a count has none to give.
  return list && list->getChaptersCount() >= 1 ? list->getItemsCount(0) : 0;
}
BAR(jstring, jniGetPopupActionLabel)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::GenericViewData* list = Popup(id, index);
  // The actions are the rows of chapter 0, so the pop-up index serves directly as the item index.
  return list ? JavaText(env, list->getSimpleText(0, index)) : nullptr;
}
BAR(jbyteArray, jniGetPopupActionIcon)(JNIEnv* env, jclass, jlong id, jint index, jint width, jint height) {
  mvc::GenericViewData* list = Popup(id, index);
  // Popup must succeed first, since the picture is asked for by index without a further range
  // test.
  if (!list || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return JavaPixels(env, list->getContentImage(0, index, width, height), width, height);
}
BAR(void, jniDidPushPopupAction)(JNIEnv*, jclass, jlong id, jint index) {
  mvc::SearchBarViewData* d = B(id);
  // The tap goes to the delegate of the pop-up list, which the data supplies, and not to the bar's
  // own delegate. Popup is called only for its range test, so an index outside the list leaves g
  // null.
  mvc::GenericViewDelegate* g = d && Popup(id, index) ? d->getPopupActionsDelegate() : nullptr;
  // The push arrives as a tap on a list row: the third action, index 2, becomes onTap(0, 2).
  if (g) g->onTap(0, index);
}
BAR(void, jniDidPushLeftButton)(JNIEnv*, jclass, jlong id) {
  if (mvc::SearchBarViewDelegate* g = BD(id)) g->didPushLeftButton();
}
BAR(void, jniDidPushRightButton)(JNIEnv*, jclass, jlong id) {
  if (mvc::SearchBarViewDelegate* g = BD(id)) g->didPushRightButton();
}
BAR(void, jniDidChangeFilterValue)(JNIEnv* env, jclass, jlong id, jstring text) {
  mvc::SearchBarViewDelegate* g = BD(id);
  // Returns before WithText, so the Java string is not copied when nobody would receive it.
  if (!g) return;
  // A null text from Java still reaches the delegate, as the default-made value from WithText.
  WithText(env, text, [&](const tq7Api::IString& value) { g->didChangeFilterValue(value); });
}
BAR(void, jniDidTapFilter)(JNIEnv*, jclass, jlong id) {
  if (mvc::SearchBarViewDelegate* g = BD(id)) g->didTapFilter();
}
