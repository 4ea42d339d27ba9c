// The exported natives of the Java class UIGenericViewData: every one takes
// the view id first, looks the list proxy up and reads the controller's data
// or reports the user's action to its delegate. None fails towards Java: an
// unknown or released id, a missing model or delegate, or an index out of
// range gives 0, false or null.
#include <jni.h>

#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"
#include "ViewProxy.h"
#include "UIGenericViewData.h"

namespace {

// Looks the id up afresh on every call and keeps no pointer between calls, so a released proxy is
// noticed at the next one. Alerts proxies are found too, because their list part registers in the
// same map.
mvc::GenericViewData* Data(jlong id) {
  UIGenericViewData* view = UIGenericViewData::find(id);
  return view ? view->getData() : nullptr;
}

// Null has two causes the callers treat alike: no proxy under the id, or a proxy whose delegate is
// not set or was already dropped.
mvc::GenericViewDelegate* Delegate(jlong id) {
  UIGenericViewData* view = UIGenericViewData::find(id);
  return view ? view->getDelegate() : nullptr;
}

// The null test comes first, so callers can pass the result of Data() straight in without a check
// of their own.
bool ChapterOk(mvc::GenericViewData* d, jint ch) { return d && ch >= 0 && ch < d->getChaptersCount(); }

bool ItemOk(mvc::GenericViewData* d, jint ch, jint it) {
  // The chapter has to pass before the model is asked for its item count. With chapters of 2 and 0
  // items, chapter 0 accepts items 0 and 1, while chapter 1 accepts none.
  return ChapterOk(d, ch) && it >= 0 && it < d->getItemsCount(ch);
}

jstring Text(JNIEnv* env, const tq7Api::IString* text) { return TQ7::JavaText(env, text); }

jbyteArray Pixels(JNIEnv* env, const uint32* pixels, jint width, jint height) {
  return TQ7::JavaPixels(env, pixels, width, height);
}

// The bar number goes to the model as it came; a bar for which the model returns null is treated
// like a missing view.
mvc::IGenericButtonsArray* Bar(jlong id, jint bar) {
  mvc::GenericViewData* d = Data(id);
  return d ? d->getButtons(bar) : nullptr;
}

mvc::IGenericButton* Button(jlong id, jint bar, jint button) {
  mvc::IGenericButtonsArray* a = Bar(id, bar);
  // The index is compared with the array's current count before the button is fetched, so in a bar
  // of 3 buttons 0 to 2 are passed on and 3 gives null.
  return a && button >= 0 && button < a->getCount() ? a->getButtonAt(button) : nullptr;
}

}  // namespace

// The Java runtime finds these functions by their symbol name, built from package, class and
// method, and extern "C" keeps the name unmangled. Renaming one side alone breaks the link. The
// jclass parameter shows that the Java methods are static.
#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_UIGenericViewData_##name

// View-level readers.
NATIVE(jstring, JNIGetTitle)(JNIEnv* env, jclass, jlong id) {
  // The pattern of the readers below: fetch the model once, test it, then ask it. The answer comes
  // from the model at the time of the call, so Java sees changes only when it asks again.
  mvc::GenericViewData* d = Data(id);
  return d ? Text(env, d->getTitle()) : nullptr;
}
NATIVE(jint, JNIGetStyleType)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? d->getStyleType() : 0;
}
NATIVE(jint, JNIGetViewPosition)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? d->getViewPosition() : 0;
}
NATIVE(jboolean, JNIIsExpandable)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  // The && yields false for a missing model and otherwise the model's own answer, so Java cannot
  // tell the two apart.
  return d && d->isExpandable();
}
NATIVE(jboolean, JNIIsGrid)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d && d->isGrid();
}
NATIVE(jint, JNIGetChaptersCount)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? d->getChaptersCount() : 0;
}
NATIVE(jint, JNIGetKeyboardType)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? d->getKeyboardType() : 0;
}
NATIVE(jboolean, JNISupportFastScroll)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d && d->supportFastScroll();
}
NATIVE(jboolean, JNIIsFastScrollEnabled)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d && d->isFastScrollEnabled();
}
NATIVE(jboolean, JNISupportsFiltering)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d && d->supportsFiltering();
}
NATIVE(jboolean, JNIDimListWhenFiltering)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d && d->dimListWhenFiltering();
}
NATIVE(jstring, JNIGetFilterHint)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? Text(env, d->getFilterHint()) : nullptr;
}
NATIVE(jstring, JNIGetFilter)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? Text(env, d->getFilter()) : nullptr;
}
NATIVE(jint, JNIGetFilterBarButtonsCount)(JNIEnv*, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  if (!d) return 0;
  // The count is read into a local so that the logged number and the returned one come from the
  // same model call.
  const int32 count = d->getFilterBarButtonsCount();
  JNI_LOG(TQ7::kLogDebug, "~~~FILTER BAR BUTTONS COUNT = %d", int(count));
  return count;
}
NATIVE(jstring, JNIGetFilterBarButtonLabel)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::GenericViewData* d = Data(id);
  // The index is checked against the count that JNIGetFilterBarButtonsCount reports, asked anew
  // here, so an index left over from a longer bar gives null instead of reaching the model.
  if (!d || index < 0 || index >= d->getFilterBarButtonsCount()) return nullptr;
  return Text(env, d->getFilterBarButtonLabel(index));
}
NATIVE(jstring, JNIGetNoDataSimpleText)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? Text(env, d->getNoDataSimpleText()) : nullptr;
}
NATIVE(jstring, JNIGetNoDataDetailedText)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericViewData* d = Data(id);
  return d ? Text(env, d->getNoDataDetailedText()) : nullptr;
}
NATIVE(jbyteArray, JNIGetNoDataSectionImage)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::GenericViewData* d = Data(id);
  // The size is tested before the model is asked for an image, so a refused size costs no drawing.
  // The same width and height must go to the model and to Pixels, since the pixel pointer carries
  // no size of its own.
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getNoDataSectionImage(width, height), width, height);
}

// Chapter-level readers.
#define CHAPTER_READER(ret, name, call, missing)                  \
  NATIVE(ret, name)(JNIEnv*, jclass, jlong id, jint ch) {         \
    mvc::GenericViewData* d = Data(id);                           \
    return ChapterOk(d, ch) ? ret(d->call(ch)) : ret(missing);    \
  }
// Each line defines one native that asks the model by chapter. The last argument is the answer for
// a missing model or a bad chapter, converted to the return type: with 3 chapters,
// JNIGetItemsCount for chapter 3 gives 0. A reader that needs env, such as the title below, cannot
// use this macro because it leaves env unnamed.
CHAPTER_READER(jint, JNIGetItemsCount, getItemsCount, 0)
CHAPTER_READER(jint, JNIGetChapterType, getChapterType, 0)
CHAPTER_READER(jboolean, JNIIsChapterExpanded, isChapterExpanded, false)
CHAPTER_READER(jint, JNIGetChapterItemSize, getChapterItemSize, 0)
CHAPTER_READER(jboolean, JNIHasSimpleText, hasSimpleText, false)
CHAPTER_READER(jboolean, JNIHasDetailedText, hasDetailedText, false)
CHAPTER_READER(jboolean, JNIHasSimpleStatusText, hasSimpleStatusText, false)
CHAPTER_READER(jboolean, JNIHasDetailedStatusText, hasDetailedStatusText, false)
CHAPTER_READER(jboolean, JNIHasContentImage, hasContentImage, false)
CHAPTER_READER(jboolean, JNIHasStatusImage, hasStatusImage, false)
CHAPTER_READER(jboolean, JNIHasProgress, hasProgress, false)
CHAPTER_READER(jfloat, JNIGetContentImageAspectRatio, getContentImageAspectRatio, 0)
NATIVE(jstring, JNIGetChapterTitle)(JNIEnv* env, jclass, jlong id, jint ch) {
  mvc::GenericViewData* d = Data(id);
  return ChapterOk(d, ch) ? Text(env, d->getChapterTitle(ch)) : nullptr;
}

// Item-level readers.
#define ITEM_TEXT(name, call)                                                        \
  NATIVE(jstring, name)(JNIEnv* env, jclass, jlong id, jint ch, jint it) {          \
    mvc::GenericViewData* d = Data(id);                                              \
    return ItemOk(d, ch, it) ? Text(env, d->call(ch, it)) : nullptr;                 \
  }
// Both indexes are checked against the model's present counts on each call. If a chapter shrinks
// from 5 items to 3 while Java still shows the old rows, a request for item 4 gives null and the
// model is not asked for it.
ITEM_TEXT(JNIGetSimpleText, getSimpleText)
ITEM_TEXT(JNIGetDetailedText, getDetailedText)
ITEM_TEXT(JNIGetSimpleStatusText, getSimpleStatusText)
ITEM_TEXT(JNIGetDetailedStatusText, getDetailedStatusText)
#define ITEM_READER(ret, name, call, missing)                                 \
  NATIVE(ret, name)(JNIEnv*, jclass, jlong id, jint ch, jint it) {            \
    mvc::GenericViewData* d = Data(id);                                       \
    return ItemOk(d, ch, it) ? ret(d->call(ch, it)) : ret(missing);           \
  }
ITEM_READER(jboolean, JNIHasRichText, hasRichText, false)
ITEM_READER(jint, JNIGetItemStyle, getItemStyle, 0)
ITEM_READER(jboolean, JNIIsChecked, isChecked, false)
ITEM_READER(jboolean, JNIIsEnabled, isEnabled, false)
ITEM_READER(jboolean, JNIShowSelectionWhenPressed, showSelectionWhenPressed, false)
ITEM_READER(jboolean, JNIItemHasProgress, itemHasProgress, false)
ITEM_READER(jfloat, JNIGetProgressValue, getProgressValue, 0)
NATIVE(jboolean, JNIAllowSimpleTextWrapping)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::GenericViewData* d = Data(id);
  // The item only has to exist; the model is asked by chapter alone, so the item number does not
  // affect its answer.
  return ItemOk(d, ch, it) && d->allowSimpleTextWrapping(ch);
}
NATIVE(jboolean, JNIAllowDetailedTextWrapping)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::GenericViewData* d = Data(id);
  // Answered by chapter as well, after the same check on the item.
  return ItemOk(d, ch, it) && d->allowDetailedTextWrapping(ch);
}
NATIVE(jint, JNIGetItemActionsCount)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::GenericViewData* d = Data(id);
  // The item check must precede the count, because the model's action count is itself asked by
  // chapter and item.
  if (!ItemOk(d, ch, it)) return 0;
  const int32 count = d->getItemActionsCount(ch, it);
  JNI_LOG(TQ7::kLogDebug, "~~~ITEM ACTIONS COUNT = %d", int(count));
  return count;
}
// (The action index is checked here: the rows' arrays are not read outside.)
NATIVE(jint, JNIGetItemActionId)(JNIEnv*, jclass, jlong id, jint ch, jint it, jint action) {
  mvc::GenericViewData* d = Data(id);
  // The tests run left to right and each relies on the one before: the action count may only be
  // asked for an item that exists. With 2 actions, indexes 0 and 1 pass and 2 gives 0.
  if (!ItemOk(d, ch, it) || action < 0 || action >= d->getItemActionsCount(ch, it)) return 0;
  return d->getItemActionId(ch, it, action);
}
NATIVE(jstring, JNIGetItemActionLabel)(JNIEnv* env, jclass, jlong id, jint ch, jint it, jint action) {
  mvc::GenericViewData* d = Data(id);
  // Same order of checks as for the action id, but a failure gives null, which Java can tell from
  // a label.
  if (!ItemOk(d, ch, it) || action < 0 || action >= d->getItemActionsCount(ch, it)) return nullptr;
  return Text(env, d->getItemActionLabel(ch, it, action));
}
NATIVE(jbyteArray, JNIGetContentImage)(JNIEnv* env, jclass, jlong id, jint ch, jint it, jint width, jint height) {
  mvc::GenericViewData* d = Data(id);
  // Item and size must both pass before the model is asked for pixels; either failure gives null.
  if (!ItemOk(d, ch, it) || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getContentImage(ch, it, width, height), width, height);
}
NATIVE(jbyteArray, JNIGetStatusImage)(JNIEnv* env, jclass, jlong id, jint ch, jint it, jint width, jint height) {
  mvc::GenericViewData* d = Data(id);
  if (!ItemOk(d, ch, it) || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getStatusImage(ch, it, width, height), width, height);
}

// Button bars.
NATIVE(jboolean, JNIHasButtons)(JNIEnv*, jclass, jlong id, jint bar) {
  mvc::GenericViewData* d = Data(id);
  // Asks the model directly instead of going through Bar(), so the button array is not fetched for
  // this answer.
  return d && d->hasButtons(bar);
}
NATIVE(jint, JNIGetButtonsCount)(JNIEnv*, jclass, jlong id, jint bar) {
  mvc::IGenericButtonsArray* a = Bar(id, bar);
  // A missing bar counts as an empty one, so a Java loop over its buttons simply does not run.
  return a ? a->getCount() : 0;
}
NATIVE(jboolean, JNIHasUniqueButtonSelection)(JNIEnv*, jclass, jlong id, jint bar) {
  mvc::IGenericButtonsArray* a = Bar(id, bar);
  return a && a->hasUniqueSelection();
}
NATIVE(jint, JNIGetUniqueButtonSelectionIndex)(JNIEnv*, jclass, jlong id, jint bar) {
  mvc::IGenericButtonsArray* a = Bar(id, bar);
  // The 0 for a missing bar is also the index of a first button, so it names a button only if the
  // bar has any.
  return a ? a->getUniqueSelectionIndex() : 0;
}
NATIVE(jstring, JNIGetButtonLabel)(JNIEnv* env, jclass, jlong id, jint bar, jint button) {
  mvc::IGenericButton* b = Button(id, bar, button);
  return b ? Text(env, b->getLabel()) : nullptr;
}
NATIVE(jbyteArray, JNIGetButtonIcon)(JNIEnv* env, jclass, jlong id, jint bar, jint button, jint width, jint height) {
  mvc::IGenericButton* b = Button(id, bar, button);
  // Button() has already checked view, bar and index; the size is tested last, before the icon is
  // requested.
  if (!b || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, b->getIcon(width, height), width, height);
}
NATIVE(jboolean, JNIIsButtonEnabled)(JNIEnv*, jclass, jlong id, jint bar, jint button) {
  mvc::IGenericButton* b = Button(id, bar, button);
  return b && b->isEnabled();
}
NATIVE(jboolean, JNIIsButtonSelected)(JNIEnv*, jclass, jlong id, jint bar, jint button) {
  mvc::IGenericButton* b = Button(id, bar, button);
  return b && b->isSelected();
}

// User actions.
NATIVE(void, JNIOnTap)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::GenericViewDelegate* g = Delegate(id);
  // A row that vanished between drawing and tapping is dropped silently. Nothing is read from the
  // proxy after the delegate call, so that call may release the view.
  if (g && ItemOk(Data(id), ch, it)) g->onTap(ch, it);
}
NATIVE(void, JNIDidChooseAction)(JNIEnv*, jclass, jlong id, jint ch, jint it, jint action) {
  mvc::GenericViewDelegate* g = Delegate(id);
  // Chapter and item are checked as for a tap, while the action number is passed on as it came.
  if (g && ItemOk(Data(id), ch, it)) g->didChooseAction(ch, it, action);
}
NATIVE(void, JNIOnPushButton)(JNIEnv*, jclass, jlong id, jint bar, jint button) {
  // Needs only a delegate: neither the model nor the button array is consulted, and both numbers
  // are passed on unchanged.
  if (mvc::GenericViewDelegate* g = Delegate(id)) g->onPushButton(bar, button);
}
NATIVE(void, JNIOnPushFilterBarButton)(JNIEnv*, jclass, jlong id, jint index) {
  if (mvc::GenericViewDelegate* g = Delegate(id)) g->onPushFilterBarButton(index);
}
NATIVE(void, JNIOnPushKeyboardSubmitButton)(JNIEnv*, jclass, jlong id) {
  if (mvc::GenericViewDelegate* g = Delegate(id)) g->onPushKeyboardSubmitButton();
}
NATIVE(void, JNIDidChangeFilterValue)(JNIEnv* env, jclass, jlong id, jstring text) {
  mvc::GenericViewDelegate* g = Delegate(id);
  if (!g) return;
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  // If the copy left a Java exception pending, the delegate is not told of a value that may be
  // incomplete. The exception stays pending and is raised in Java once this native returns.
  if (env->ExceptionCheck()) return;
  g->didChangeFilterValue(value);
}
NATIVE(jint, JNIOnChangeFastScrollValue)(JNIEnv* env, jclass, jlong id, jstring text) {
  mvc::GenericViewDelegate* g = Delegate(id);
  // -1 means the delegate was not asked, either because there is none or because copying the text
  // raised an exception.
  if (!g) return -1;
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  if (env->ExceptionCheck()) return -1;
  // Preset, so a delegate that leaves the result alone gives a defined 0, distinct from the -1
  // above.
  int32 result = 0;
  g->onChangeFastScrollValue(value, &result);
  return result;
}
NATIVE(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  // Only informs the delegate; the proxy is not released here, and its id stays valid unless the
  // delegate's own handling ends it.
  mvc::GenericViewDelegate* g = Delegate(id);
  if (!g) return;
  JNI_LOG(TQ7::kLogInfo, "~~~CLOSE VIEW");
  g->notifyCloseView();
}
NATIVE(jboolean, jniOnHardwareButtonPressed)(JNIEnv*, jclass, jlong id, jint button) {
  mvc::GenericViewDelegate* g = Delegate(id);
  // Without a delegate the press is reported as false; otherwise the delegate's answer goes back
  // to Java.
  if (!g) return false;
  JNI_LOG(TQ7::kLogInfo, "~~~OnHardwareButtonPressed");
  return g->onHardwareButtonPressed(button);
}
// Does nothing with the id, so a call from Java frees no native object; the proxy lives until
// native code releases or deletes it.
NATIVE(void, JNIReleaseMVC)(JNIEnv*, jclass, jlong) {}
