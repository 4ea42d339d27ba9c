// The natives of the header, settings and directions screens, exported
// under the list screens' Java class: each looks the id up in the list
// registry and acts only on a proxy of its own kind; any other id, a null
// model or delegate, or a null text or picture gives 0, false or null.
#include <jni.h>

#include "Engine/TQ7CommonUi/mvc/OffBitmap.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "TString.h"
#include "ViewProxy.h"
#include "UIScreenViews.h"

namespace {

// All the list proxies share one registry, so the cast is what tells the screens apart: the id of
// a settings screen asked for as a directions proxy comes back null. A null from the registry
// passes through dynamic_cast as null too, so callers need a single test.
template <typename Proxy>
Proxy* Find(jlong id) {
  return dynamic_cast<Proxy*>(UIGenericViewData::find(id));
}

// Null means either no header proxy under the id or a proxy without a model. Natives that must
// tell the two apart look up the proxy itself, as JNIGetHeaderContentImage does.
mvc::LocationDetailsViewData* Header(jlong id) {
  UIGenericViewWithHeader* v = Find<UIGenericViewWithHeader>(id);
  return v ? v->header() : nullptr;
}
mvc::SettingsViewData* Settings(jlong id) {
  UIGenericSettingsView* v = Find<UIGenericSettingsView>(id);
  return v ? v->settings() : nullptr;
}
mvc::DirectionsViewData* Directions(jlong id) {
  UIGenericDirectionsView* v = Find<UIGenericDirectionsView>(id);
  return v ? v->directions() : nullptr;
}

jstring Text(JNIEnv* env, const tq7Api::IString* text) { return TQ7::JavaText(env, text); }

jbyteArray Pixels(JNIEnv* env, const uint32* pixels, jint width, jint height) {
  return TQ7::JavaPixels(env, pixels, width, height);
}

// The settings row's value when the row exists.
mvc::IValue* RowValue(jlong id, jint ch, jint it) {
  mvc::SettingsViewData* d = Settings(id);
  // The order of the tests matters, since getItemsCount is asked only for a chapter that exists.
  // With 2 chapters, ch 2 stops at the chapter test; with 3 items in chapter 1, it 2 passes and it
  // 3 gives null.
  if (!d || ch < 0 || ch >= d->getChaptersCount() || it < 0 || it >= d->getItemsCount(ch)) return nullptr;
  // The natives that read through this pointer do not delete it, unlike the values made for
  // ValueChanged.
  return d->getViewStatusValue(ch, it);
}

// Takes ownership of value: callers hand over a fresh NewValue result and must not touch it
// afterwards.
void ValueChanged(jlong id, jint ch, jint it, mvc::IValue* value) {
  UIGenericSettingsView* v = Find<UIGenericSettingsView>(id);
  mvc::SettingsViewDelegate* g = v ? v->settingsDelegate() : nullptr;
  // The pointer is good only during this call, so a delegate that needs the value later has to
  // copy it.
  if (g) g->onViewStatusValueChanged(ch, it, value);
  // Stands outside the test for a delegate, so a value sent to an unknown id or to a screen with
  // no delegate is freed too.
  mvc::DeleteValue(value);
}

jboolean B(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

}  // namespace

using TQ7::kLogInfo;

// Java binds these functions by their exported name, built from package, class and method, so the
// name given here must match the Java method exactly; extern "C" keeps C++ from mangling it. The
// second parameter is a jclass because the Java methods are static.
#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_tarsel_terra5_mvc_UIGenericViewData_##name

// Header.
NATIVE(jstring, JNIGetHeaderSimpleText)(JNIEnv* env, jclass, jlong id) {
  mvc::LocationDetailsViewData* d = Header(id);
  return d ? Text(env, d->getHeaderSimpleText()) : nullptr;
}
NATIVE(jint, JNIGetHeaderDetailedTextLinesCount)(JNIEnv*, jclass, jlong id) {
  mvc::LocationDetailsViewData* d = Header(id);
  return d ? d->getHeaderDetailedTextLinesCount() : 0;
}
NATIVE(jstring, JNIGetHeaderDetailedTextLine)(JNIEnv* env, jclass, jlong id, jint index) {
  mvc::LocationDetailsViewData* d = Header(id);
  // With 2 lines, the indexes 0 and 1 pass, while -1 and 2 give null before the model is asked for
  // a line.
  if (!d || index < 0 || index >= d->getHeaderDetailedTextLinesCount()) return nullptr;
  return Text(env, d->getHeaderDetailedTextLine(index));
}
NATIVE(jbyteArray, JNIGetHeaderContentImage)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  // Looks up the proxy rather than calling Header, so that a proxy without a model is logged while
  // an unknown id stays silent.
  UIGenericViewWithHeader* v = Find<UIGenericViewWithHeader>(id);
  if (!v) return nullptr;
  if (!v->header()) {
    JNI_LOG(kLogInfo, "~~~~~ view->getData is null");
    return nullptr;
  }
  // The size is checked before the model is asked for the picture, so it never has to make one of
  // a refused size.
  if (!mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, v->header()->getHeaderContentImage(width, height), width, height);
}
NATIVE(jbyteArray, JNIGetHeaderStatusImage)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::LocationDetailsViewData* d = Header(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getHeaderStatusImage(width, height), width, height);
}
NATIVE(void, JNIDidTapHeaderStatusImage)(JNIEnv*, jclass, jlong id) {
  UIGenericViewWithHeader* v = Find<UIGenericViewWithHeader>(id);
  if (mvc::LocationDetailsViewDelegate* g = v ? v->headerDelegate() : nullptr) g->didTapHeaderStatusImage();
}

// Settings values.
NATIVE(jint, JNIGetStatusValueType)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  return v ? jint(v->getType()) : 0;
}
NATIVE(jint, JNIGetViewStatusValueAsInt)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  // A missing row also reads as 0, so this result alone does not show that the row exists and
  // holds 0.
  return v ? v->getValueAsInt() : 0;
}
NATIVE(jboolean, JNIGetViewStatusValueAsBoolean)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  return B(v && v->getValueAsBoolean());
}
NATIVE(jstring, JNIGetViewStatusValueAsString)(JNIEnv* env, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  return v ? Text(env, v->getValueAsString()) : nullptr;
}
NATIVE(jboolean, JNIIsBounded)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  return B(v && v->isBounded());
}
NATIVE(jint, JNIGetLowerBoundValueAsInt)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  // The bound is a value object of its own, reached through the row's value and read as an int.
  return v ? v->getLowerBoundValue()->getValueAsInt() : 0;
}
NATIVE(jint, JNIGetUpperBoundValueAsInt)(JNIEnv*, jclass, jlong id, jint ch, jint it) {
  mvc::IValue* v = RowValue(id, ch, it);
  return v ? v->getUpperBoundValue()->getValueAsInt() : 0;
}
NATIVE(void, JNIOnViewStatusIntegerValueChanged)(JNIEnv*, jclass, jlong id, jint ch, jint it, jint value) {
  // The cast to int32 picks the integer form of NewValue; ValueChanged frees the result.
  ValueChanged(id, ch, it, mvc::NewValue(int32(value)));
}
NATIVE(void, JNIOnViewStatusBooleanValueChanged)(JNIEnv*, jclass, jlong id, jint ch, jint it, jboolean value) {
  // The comparison turns the jboolean, an unsigned byte, into a real bool, so that a boolean value
  // is made and not a number.
  ValueChanged(id, ch, it, mvc::NewValue(value == 1));
}
NATIVE(void, JNIOnViewStatusStringValueChanged)(JNIEnv* env, jclass, jlong id, jint ch, jint it, jstring text) {
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  // A pending Java exception ends the call before any value is made, so nothing is left to free
  // and the exception surfaces in Java once this returns.
  if (env->ExceptionCheck()) return;
  ValueChanged(id, ch, it, mvc::NewValue(value));
}

// Directions.
NATIVE(jstring, JNIGetFieldHint)(JNIEnv* env, jclass, jlong id, jint field) {
  mvc::DirectionsViewData* d = Directions(id);
  return d ? Text(env, d->getFieldHint(field)) : nullptr;
}
NATIVE(jstring, JNIGetFieldText)(JNIEnv* env, jclass, jlong id, jint field) {
  mvc::DirectionsViewData* d = Directions(id);
  return d ? Text(env, d->getFieldText(field)) : nullptr;
}
NATIVE(jint, JNIGetFieldForCurrentLocation)(JNIEnv*, jclass, jlong id) {
  mvc::DirectionsViewData* d = Directions(id);
  // Field 0 and a missing screen give the same answer here, and likewise in JNIGetFocusedField.
  return d ? d->getFieldForCurrentLocation() : 0;
}
NATIVE(jint, JNIGetFocusedField)(JNIEnv*, jclass, jlong id) {
  mvc::DirectionsViewData* d = Directions(id);
  return d ? d->getFocusedField() : 0;
}
NATIVE(jstring, JNIGetCurrentLocationText)(JNIEnv* env, jclass, jlong id) {
  mvc::DirectionsViewData* d = Directions(id);
  return d ? Text(env, d->getCurrentLocationText()) : nullptr;
}
NATIVE(jboolean, JNIHasSwitchButton)(JNIEnv*, jclass, jlong id) {
  mvc::DirectionsViewData* d = Directions(id);
  return B(d && d->hasSwitchButton());
}
NATIVE(jint, JNIGetSwitchButtonState)(JNIEnv*, jclass, jlong id) {
  mvc::DirectionsViewData* d = Directions(id);
  return d ? d->getSwitchButtonState() : 0;
}
NATIVE(jbyteArray, JNIGetSwitchButtonIconForState)(JNIEnv* env, jclass, jlong id, jboolean state, jint width,
                                                    jint height) {
  mvc::DirectionsViewData* d = Directions(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  // Any nonzero state counts as true when the model picks the icon.
  return Pixels(env, d->getSwitchButtonIconForState(state != JNI_FALSE, width, height), width, height);
}
NATIVE(jbyteArray, JNIGetSwitchFieldsButtonIcon)(JNIEnv* env, jclass, jlong id, jint width, jint height) {
  mvc::DirectionsViewData* d = Directions(id);
  if (!d || !mvc::OffBitmap::isAcceptedSize(width, height)) return nullptr;
  return Pixels(env, d->getSwitchFieldsButtonIcon(width, height), width, height);
}
NATIVE(void, JNIOnPushSwitchFieldsButton)(JNIEnv*, jclass, jlong id) {
  UIGenericDirectionsView* v = Find<UIGenericDirectionsView>(id);
  // The delegate comes from the proxy and not from the model, so a push still arrives on a screen
  // whose model is null.
  if (mvc::DirectionsViewDelegate* g = v ? v->directionsDelegate() : nullptr) g->onPushSwitchFieldsButton();
}
NATIVE(void, JNIOnPushSwitchButton)(JNIEnv*, jclass, jlong id) {
  UIGenericDirectionsView* v = Find<UIGenericDirectionsView>(id);
  if (mvc::DirectionsViewDelegate* g = v ? v->directionsDelegate() : nullptr) g->onPushSwitchButton();
}
NATIVE(void, JNIOnFocusField)(JNIEnv*, jclass, jlong id, jint field) {
  UIGenericDirectionsView* v = Find<UIGenericDirectionsView>(id);
  if (mvc::DirectionsViewDelegate* g = v ? v->directionsDelegate() : nullptr) g->onFocusField(field);
}
NATIVE(void, JNIOnChangeFieldValue)(JNIEnv* env, jclass, jlong id, jint field, jstring text) {
  UIGenericDirectionsView* v = Find<UIGenericDirectionsView>(id);
  mvc::DirectionsViewDelegate* g = v ? v->directionsDelegate() : nullptr;
  // Tested before the copy, so no text is converted when there is no delegate to take it.
  if (!g) return;
  tq7Api::TString value;
  TQ7::CopyJavaString(env, value, text);
  // If the copy raised a Java exception, the delegate is not told, and so never sees a text that
  // may be incomplete.
  if (env->ExceptionCheck()) return;
  g->onChangeFieldValue(field, value);
}
