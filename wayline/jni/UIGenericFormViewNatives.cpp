// The exported natives of the Java class GenericFormData: each takes the
// form's view id first; readers answer from the form's data, edits and
// presses go to its delegate. An unknown or released id, a missing data or
// delegate, or a group or row index outside the form gives 0, false or null
// (5 for an item action) and calls nothing.
#include <jni.h>

#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"
#include "ViewProxy.h"
#include "UIGenericFormView.h"

namespace {

// Null for an unknown or released id as well as for a proxy made without data; the readers below
// need no other test of the id.
mvc::GenericFormViewData* Data(jlong id) {
  UIGenericFormView* view = UIGenericFormView::find(id);
  return view ? view->getData() : nullptr;
}

// Looked up separately from the data, since a form can have its data before setDelegate() has been
// called.
mvc::GenericFormViewDelegate* Delegate(jlong id) {
  UIGenericFormView* view = UIGenericFormView::find(id);
  return view ? view->getDelegate() : nullptr;
}

// The null test comes first because the count is read through d. With two groups, 0 and 1 pass and
// 2 fails.
bool GroupOk(mvc::GenericFormViewData* d, jint g) { return d && g >= 0 && g < d->getGroupsCount(); }
// The group is checked before its rows are counted, so getRowsCount() is not asked about a group
// that does not exist.
bool RowOk(mvc::GenericFormViewData* d, jint g, jint r) { return GroupOk(d, g) && r >= 0 && r < d->getRowsCount(g); }

// The data of the id when the row exists, else null.
mvc::GenericFormViewData* RowData(jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = Data(id);
  return RowOk(d, g, r) ? d : nullptr;
}

// Null has two sources: the row is not there, or the data has no value for it. Callers test the
// pointer before reading a type or content.
mvc::IValue* Value(jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? d->getValue(g, r) : nullptr;
}

// Follows the same path as Value(), so a row that exists but has no hint object also ends in null.
mvc::IValue* Hint(jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? d->getHint(g, r) : nullptr;
}

jstring Text(JNIEnv* env, const tq7Api::IString* text) { return TQ7::JavaText(env, text); }

jbyteArray Pixels(JNIEnv* env, const uint32* pixels, jint width, jint height) {
  return TQ7::JavaPixels(env, pixels, width, height);
}

// Gives Java exactly JNI_TRUE or JNI_FALSE, whichever condition the native worked out.
jboolean B(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

// The row's own value changed in place, then reported; needs data and
// delegate, and the row.
template <typename Change>
void ChangeValue(jlong id, jint g, jint r, Change change) {
  // Data and delegate are both required before the value is touched; otherwise a row could change
  // with nobody told of it.
  UIGenericFormView* view = UIGenericFormView::find(id);
  if (!view || !view->getData() || !view->getDelegate()) return;
  mvc::IValue* value = Value(id, g, r);
  // The change function returns false to refuse, as the typed edits do on a type mismatch. It must
  // refuse before altering the value, because nothing is rolled back here and the delegate is not
  // called.
  if (!value || !change(value)) return;
  // The delegate receives the row's own value object, which already holds the new content; the old
  // content is not passed along.
  view->getDelegate()->didChangeValue(g, r, value);
}

}  // namespace

using TQ7::kLogInfo;

// The exported name is made from the Java package, class and method, so a native must be renamed
// on both sides together. The functions take a jclass, which matches static methods in Java.
#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_GenericFormData_##name

// Form-level readers.
NATIVE(jstring, jniGetTitle)(JNIEnv* env, jclass, jlong id) {
  mvc::GenericFormViewData* d = Data(id);
  return d ? Text(env, d->getTitle()) : nullptr;
}
NATIVE(jint, jniGetButtonsCount)(JNIEnv*, jclass, jlong id) {
  mvc::GenericFormViewData* d = Data(id);
  return d ? d->getButtonsCount() : 0;
}
NATIVE(jstring, jniGetButtonLabel)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::GenericFormViewData* d = Data(id);
  // Null data is ruled out before the count is read, and the index before the label is asked for:
  // a form with one button accepts only 0.
  if (!d || index < 0 || index >= d->getButtonsCount()) return nullptr;
  return Text(env, d->getButtonLabel(index));
}
NATIVE(jstring, jniGetGroupHeader)(JNIEnv* env, jclass, jlong id, jint g) {
  mvc::GenericFormViewData* d = Data(id);
  return GroupOk(d, g) ? Text(env, d->getGroupHeader(g)) : nullptr;
}
NATIVE(jstring, jniGetGroupFooter)(JNIEnv* env, jclass, jlong id, jint g) {
  mvc::GenericFormViewData* d = Data(id);
  return GroupOk(d, g) ? Text(env, d->getGroupFooter(g)) : nullptr;
}
NATIVE(jint, jniGetFormStyleType)(JNIEnv*, jclass, jlong id) {
  mvc::GenericFormViewData* d = Data(id);
  return d ? d->getStyleType() : 0;
}
NATIVE(jboolean, jniIsGenericFormScrollListWithMoveAction)(JNIEnv*, jclass, jlong id) {
  mvc::GenericFormViewData* d = Data(id);
  return B(d && d->isGenericFormScrollListWithMoveAction());
}
NATIVE(jint, jniGetGroupsCount)(JNIEnv*, jclass, jlong id) {
  mvc::GenericFormViewData* d = Data(id);
  return d ? d->getGroupsCount() : 0;
}
NATIVE(jint, jniGetRowsCount)(JNIEnv*, jclass, jlong id, jint g) {
  mvc::GenericFormViewData* d = Data(id);
  // An invalid group reads as an empty one, so a Java loop over its rows simply does not run.
  return GroupOk(d, g) ? d->getRowsCount(g) : 0;
}

// Row readers.
NATIVE(jstring, jniGetLabel)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? Text(env, d->getLabel(g, r)) : nullptr;
}
NATIVE(jstring, jniGetDetailedText)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? Text(env, d->getDetailedText(g, r)) : nullptr;
}
NATIVE(jint, jniGetKeyboardType)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? d->getKeyboardType(g, r) : 0;
}
NATIVE(jboolean, jniHasHint)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return B(d && d->hasHint(g, r));
}
NATIVE(jint, jniGetHintType)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::IValue* h = Hint(id, g, r);
  return h ? jint(h->getType()) : 0;
}
NATIVE(jstring, jniGetHintAsString)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* h = Hint(id, g, r);
  return h ? Text(env, h->getValueAsString()) : nullptr;
}
NATIVE(jboolean, jniIsRowEnabled)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return B(d && d->isRowEnabled(g, r));
}
NATIVE(jint, jniGetValueType)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? jint(v->getType()) : 0;
}
NATIVE(jboolean, jniIsValueBounded)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return B(v && v->isBounded());
}
NATIVE(jstring, jniGetValueAsString)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getValueAsString()) : nullptr;
}
NATIVE(jint, jniGetValueAsInt)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  // A missing row or value also gives 0, so this answer alone does not tell it from a stored zero.
  return v ? v->getValueAsInt() : 0;
}
NATIVE(jdouble, jniGetValueAsReal)(JNIEnv*, jclass, jlong id, jint g, jint r, jboolean snap) {
  mvc::IValue* v = Value(id, g, r);
  return v ? v->getValueAsReal(snap != JNI_FALSE) : 0.0;
}
NATIVE(jboolean, jniGetViewStatusValueAsBoolean)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  // The type is tested first, so getValueAsBoolean() is called only on a Boolean value; a row of
  // another type reads as false.
  return B(v && v->getType() == mvc::IValue::Boolean && v->getValueAsBoolean());
}
NATIVE(jstring, jniGetFormattedValue)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getFormattedValue()) : nullptr;
}
NATIVE(jstring, jniGetFormattedLowerBoundValue)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  // A bound is a value object itself, so it is formatted by the same call as the row's own value.
  return v ? Text(env, v->getLowerBoundValue()->getFormattedValue()) : nullptr;
}
NATIVE(jstring, jniGetFormattedUpperBoundValue)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getUpperBoundValue()->getFormattedValue()) : nullptr;
}
NATIVE(jstring, jniGetLowerBoundValueAsString)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getLowerBoundValue()->getValueAsString()) : nullptr;
}
NATIVE(jstring, jniGetUpperBoundValueAsString)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getUpperBoundValue()->getValueAsString()) : nullptr;
}
NATIVE(jstring, jniGetIterationStepAsString)(JNIEnv* env, jclass, jlong id, jint g, jint r) {
  mvc::IValue* v = Value(id, g, r);
  return v ? Text(env, v->getIterationStep()->getValueAsString()) : nullptr;
}
NATIVE(jboolean, jniHasContentImage)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return B(d && d->hasContentImage(g, r));
}
NATIVE(jbyteArray, jniGetContentImage)(JNIEnv* env, jclass, jlong id, jint g, jint r, jint width, jint height) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  // The size is tested before the data is asked for an image, so a rejected width or height costs
  // no drawing and no Java array.
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // The same width and height go to the image request and to the conversion; they must agree, or
  // the conversion would read the pixels with the wrong dimensions.
  return Pixels(env, d->getContentImage(g, r, {width, height}), width, height);
}
NATIVE(jboolean, jniHasStatusImage)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return B(d && d->hasStatusImage(g, r));
}
NATIVE(jbyteArray, jniGetStatusImage)(JNIEnv* env, jclass, jlong id, jint g, jint r, jint width, jint height) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  // Same order as for the content image: row, then size, then the request for pixels.
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getStatusImage(g, r, {width, height}), width, height);
}
NATIVE(jint, jniGetItemActionsCount)(JNIEnv*, jclass, jlong id, jint g, jint r) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? d->getItemActionsCount(g, r) : 0;
}
NATIVE(jint, jniGetItemAction)(JNIEnv*, jclass, jlong id, jint g, jint r, jint index) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  // The fallback is 5 where the other integer readers here give 0, so this native cannot share a
  // common zero default with them.
  return d ? d->getItemAction(g, r, index) : 5;
}
NATIVE(jstring, jniGetItemActionLabel)(JNIEnv* env, jclass, jlong id, jint g, jint r, jint index) {
  mvc::GenericFormViewData* d = RowData(id, g, r);
  return d ? Text(env, d->getItemActionLabel(g, r, index)) : nullptr;
}

// The user's edits.
NATIVE(void, jniDidChangeValue)(JNIEnv* env, jclass, jlong id, jint g, jint r, jstring text) {
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  // With a Java exception pending the copied text cannot be relied on. Returning at once leaves
  // the row unchanged and lets the exception surface in Java.
  if (env->ExceptionCheck()) return;
  // Capturing by reference is fine because ChangeValue() runs the function before it returns and
  // does not keep it.
  ChangeValue(id, g, r, [&](mvc::IValue* v) {
    // Text is accepted for a value of whatever type, unlike the typed edits below, and turning it
    // into content is left to the value. The delegate is told afterwards in each case.
    v->setValueAsString(value);
    return true;
  });
}
NATIVE(void, jniDidChangeValueAsReal)(JNIEnv*, jclass, jlong id, jint g, jint r, jdouble real) {
  ChangeValue(id, g, r, [&](mvc::IValue* v) {
    // No conversion is made: 2.5 sent to an Integer row changes nothing and the delegate hears
    // nothing.
    if (v->getType() != mvc::IValue::Real) return false;
    v->setValueAsReal(real);
    return true;
  });
}
NATIVE(void, jniDidChangeValueAsInt)(JNIEnv*, jclass, jlong id, jint g, jint r, jint number) {
  ChangeValue(id, g, r, [&](mvc::IValue* v) {
    // The reverse holds too: 3 sent to a Real row is refused and not widened to 3.0.
    if (v->getType() != mvc::IValue::Integer) return false;
    v->setValueAsInt(number);
    return true;
  });
}
NATIVE(void, jniOnViewStatusValueChanged)(JNIEnv*, jclass, jlong id, jint g, jint r, jboolean on) {
  ChangeValue(id, g, r, [&](mvc::IValue* v) {
    // Only a Boolean row can be switched, which mirrors the type test in
    // jniGetViewStatusValueAsBoolean.
    if (v->getType() != mvc::IValue::Boolean) return false;
    v->setValueAsBoolean(on != JNI_FALSE);
    return true;
  });
}
NATIVE(jboolean, jniCheckIsValueAllowed)(JNIEnv* env, jclass, jlong id, jint g, jint r, jstring text) {
  mvc::GenericFormViewDelegate* delegate = Delegate(id);
  // Without a delegate there is nobody to judge the text, so it counts as not allowed and the
  // string is not copied.
  if (!delegate) return JNI_FALSE;
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  // The false is only a placeholder here, since the pending exception is raised in Java as soon as
  // the native returns.
  if (env->ExceptionCheck()) return JNI_FALSE;
  // The text is judged in a temporary value, so the row keeps its present content whatever the
  // answer is; storing it takes a separate jniDidChangeValue call.
  mvc::CValue* proposed = mvc::NewValue(value);
  const bool allowed = delegate->checkIsValueAllowed(g, r, proposed);
  // Freed only after the delegate has answered, and on the one path that created it. The delegate
  // must not keep the pointer beyond its call.
  mvc::DeleteValue(proposed);
  return B(allowed);
}

// The user's actions on the form.
NATIVE(void, jniNotifyCloseView)(JNIEnv*, jclass, jlong id) {
  // The view is not used after this call, so the delegate may release the form from inside it.
  if (mvc::GenericFormViewDelegate* g = Delegate(id)) g->notifyCloseView();
}
NATIVE(jboolean, jniOnHardwareButtonPressed)(JNIEnv*, jclass, jlong id, jint button) {
  mvc::GenericFormViewDelegate* g = Delegate(id);
  // The && makes a missing delegate answer false, the same as a delegate that returns false.
  return B(g && g->onHardwareButtonPressed(button));
}
NATIVE(void, jniNotifyButtonPressed)(JNIEnv*, jclass, jlong id, jint index) {
  // Logged before the lookup, so a press shows up in the log even when the id no longer leads to a
  // delegate.
  JNI_LOG(kLogInfo, "PRESSED BUTTON INDEX IS %d", int(index));
  if (mvc::GenericFormViewDelegate* g = Delegate(id)) g->notifyButtonPressed(index);
}
NATIVE(void, jniNotifySubmitButtonPressed)(JNIEnv*, jclass, jlong id) {
  JNI_LOG(kLogInfo, "PRESSED SUBMIT BUTTON");
  if (mvc::GenericFormViewDelegate* g = Delegate(id)) g->notifySubmitButtonPressed();
}
NATIVE(void, jniDidChooseAction)(JNIEnv*, jclass, jlong id, jint a, jint b, jint c, jint d, jint e) {
  // The five numbers are passed on unread and in the same order; as all are ints, a swap would
  // compile without complaint.
  if (mvc::GenericFormViewDelegate* g = Delegate(id)) g->didChooseAction(a, b, c, d, e);
}
