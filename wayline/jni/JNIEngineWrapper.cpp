// The natives of com/tarsel/terra5/engine/Native, registered by JNI_OnLoad:
// thin adapters from Java's arguments to the one engine object.
#include "Engine/TQ7CommonUi/mvc/ApplicationController.h"
#include <jni.h>
#include <string.h>

#include <vector>

#include <ServicesManager.h>

#include "ByteBuffer.h"
#include "DataSerializer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/contactsutil/ContactsManager.h"
#include "JNIEngine.h"
#include "JNIEngineWrapper.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Log.h"
#include "AndroidCamera.h"
#include "PositionManager.h"
#include "IconsManager.h"
#include "LinkActions.h"
#include "NetworkProvider.h"
#include "TtsPlayer.h"
#include "UITouchListener.h"
#include "TString.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "Icon/IconHandles.h"
#include <CommonSettings.h>
#include <CommonUiApi.h>
#include <CommonUiOnline.h>
#include <MapDetailsApi.h>

using TQ7::JNIEngine;
using TQ7::kLogError;
using TQ7::kLogInfo;

namespace TQ7 {
namespace {

// Set by JNI_OnLoad and handed to the JNIEngine that JNIInitializePlatform builds. It outlives the
// engine, so the platform can be started again after JNIUninitializePlatform without loading the
// library again.
JavaVM* g_vm = nullptr;
// The environment of the latest JNIInitializePlatform call, null before the first one. JNI ties an
// environment to its thread, so this one may be used just on the thread that made that call.
JNIEnv* g_env = nullptr;

}  // namespace

// A non-null result does not mean that an engine is running: JNIUninitializePlatform deletes the
// engine but leaves g_env as it was.
JNIEnv* CachedEnv() { return g_env; }

// False has two meanings here. A null text or environment gives false with no exception raised,
// while characters that cannot be had give false with an IllegalArgumentException pending for
// Java. Callers that must tell the two apart ask ExceptionCheck(). In both cases the target keeps
// its old content.
bool CopyJavaString(JNIEnv* env, tq7Api::IString& target, jstring text) {
  if (!text || !env) return false;
  const jchar* units = env->GetStringChars(text, nullptr);
  if (!units || env->ExceptionCheck()) {
    if (env->ExceptionCheck()) {
      // The VM's own exception has to go before FindClass and ThrowNew below, because JNI forbids
      // most calls while an exception is pending.
      env->ExceptionDescribe();
      env->ExceptionClear();
    }
    if (units) env->ReleaseStringChars(text, units);
    // The exception thrown here takes effect when the native returns to Java. A native that gives
    // up on the false result therefore raises it in the caller, whatever value it returns.
    if (jclass iae = env->FindClass("java/lang/IllegalArgumentException")) {
      env->ThrowNew(iae, "thrown from C code");
      env->DeleteLocalRef(iae);
    } else {
      // A failed FindClass leaves its own exception. Clearing it means this path returns false
      // with nothing pending, a case that StartText counts on.
      env->ExceptionClear();
    }
    return false;
  }
  // JNI does not promise a terminating zero after the characters, so the length is passed along.
  // It counts UTF-16 units, not characters: the letter "a" followed by one emoji gives 3. The copy
  // has to happen before the release below, which ends the life of units.
  target.Assign(reinterpret_cast<const char16_t*>(units), int(env->GetStringLength(text)));
  env->ReleaseStringChars(text, units);
  return true;
}

// A text without a buffer becomes a Java null, not an empty string. A text that has a buffer but
// no characters becomes an empty Java string. The result is a local reference, which is what a
// native may return directly.
jstring NewJavaString(JNIEnv* env, const tq7Api::IString& text) {
  if (!env || !text.GetBuffer()) return nullptr;
  const int length = text.GetLength();
  return env->NewString(reinterpret_cast<const jchar*>(text.GetBuffer()), length < 0 ? 0 : length);
}

// Gives 0 when the VM took the whole table and -1 otherwise. Both failure paths log and clear the
// VM's exception, so the caller can go on making JNI calls after a -1.
int RegisterNatives(JNIEnv* env, const char* className, const JNINativeMethod* methods, int count) {
  JNI_LOG(kLogInfo, "Native.registerNativeMethods(): using native class '%s'", className);
  jclass cls = env->FindClass(className);
  if (!cls) {
    // (The look-up's NoClassDefFoundError would make the VM unload us.)
    env->ExceptionClear();
    JNI_LOG(kLogError, "Native.registerNativeMethods(): native registration unable to find class '%s'", className);
    return -1;
  }
  // The VM looks up every entry by name and signature in the class. An entry that the Java class
  // does not declare as native makes the call fail with a pending NoSuchMethodError.
  const jint result = env->RegisterNatives(cls, methods, count);
  // The class reference is not needed for the test below, and DeleteLocalRef is one of the few JNI
  // calls allowed while an exception is pending, so one release here serves both outcomes.
  env->DeleteLocalRef(cls);
  if (result < 0) {
    env->ExceptionClear();
    JNI_LOG(kLogError, "Native.registerNativeMethods(): register natives failed for '%s'", className);
    return -1;
  }
  return 0;
}

}  // namespace TQ7

namespace {

// The result is null while no engine exists. The natives test it on each call and then do nothing
// or return a fixed value, so Java may call them before the start and after the end.
JNIEngine* Engine() { return JNIEngine::Instance(); }
// Declared early because a new start empties the satellite table, which is defined further down
// with the position natives.
void ClearSatelliteSlots();
// The contact being built (JNICreateContactInfo to the next one or the end).
mvc::CContactInfo* g_contact = nullptr;

// The strings of a start, absent where Java passed null.
struct StartText {
  // A null string stays absent. A string whose copy fails with an exception also becomes absent,
  // and JNIInitializePlatform then stops on that exception. A copy that fails without one still
  // counts as present, with an empty text. An empty Java string is present too, so the engine can
  // tell it from a missing one.
  StartText(JNIEnv* env, jstring s) : present(s != nullptr) {
    if (present) present = TQ7::CopyJavaString(env, text, s) || !env->ExceptionCheck();
  }
  // The pointer leads into this object, so it is good just as long as the StartText lives. In
  // JNIInitializePlatform that is until the function returns, which covers the call of Init().
  const tq7Api::TString* get() const { return present ? &text : nullptr; }
  tq7Api::TString text;
  bool present;
};

// Starts the engine, replacing one that is still running. The strings are copied and checked
// before the old engine is deleted, so a string that cannot be read leaves that engine in place.
// The unnamed jboolean after flag1 is accepted from Java and not used.
void JNIInitializePlatform(JNIEnv* env, jclass cls, jint appVariant, jint glParameter, jboolean flag1, jboolean,
                           jboolean allowConfirmation, jboolean releaseLogging, jstring imei, jstring phone,
                           jstring card, jstring t10, jstring t11, jstring t12, jstring t13, jstring proxy,
                           jstring content) {
  TQ7::g_env = env;
  ClearSatelliteSlots();
  const StartText sImei(env, imei), sPhone(env, phone), sCard(env, card), s10(env, t10), s11(env, t11),
      s12(env, t12), s13(env, t13), sProxy(env, proxy), sContent(env, content);
  // A string copy that threw leaves its exception for Java: nothing else
  // runs then.
  if (env->ExceptionCheck()) return;
  // The old engine goes before the new one is built, so the two do not exist side by side. On a
  // first start the pointer is null and the delete does nothing.
  delete Engine();
  // The pointer is not stored in this file. The other natives reach the object through
  // JNIEngine::Instance().
  auto* engine = new JNIEngine(TQ7::g_vm, env, cls);
  JNIEngine::StartParameters p;
  p.appVariant = appVariant;
  p.glContextParameter = glParameter;
  p.utilityFlag = flag1;
  p.allowConfirmation = allowConfirmation;
  p.releaseLogging = releaseLogging;
  // The parameters borrow the texts from the StartText objects above and own none of them. A null
  // pointer tells Init() that Java passed no string.
  p.imei = sImei.get();
  p.phonePath = sPhone.get();
  p.cardPath = sCard.get();
  p.texts[0] = s10.get();
  p.texts[1] = s11.get();
  p.texts[2] = s12.get();
  p.texts[3] = s13.get();
  p.proxyServer = sProxy.get();
  p.contentServer = sContent.get();
  engine->Init(p);
}

// The order matters. PrepareForExit() needs the engine alive, since it stops a running guidance
// and passes the last position to Java, and the engine itself is deleted last. A contact still
// being built is dropped on the way. Calling this without an engine does no harm, because each
// step copes with a null pointer.
void JNIUninitializePlatform(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->PrepareForExit();
  delete g_contact;
  // Without this reset the next JNICreateContactInfo would delete the same contact a second time,
  // and JNIAddField would write to freed memory.
  g_contact = nullptr;
  TQ7::Log::Instance().SetEngineMode(false, nullptr);
  delete Engine();
}

void JNIPrintLog(JNIEnv* env, jclass, jint level, jstring text) { TQ7::Log::Instance().WriteJava(env, level, text); }

// Needs no engine, so the path can be set before the start. A null path reaches the log as an
// empty text. When the characters of a real path cannot be had, the exception is cleared and the
// path set earlier stays. The bytes are JNI's modified UTF-8, which differs from standard UTF-8
// for characters beyond the 16-bit range.
void JNISetLogFilePath(JNIEnv* env, jclass, jstring path) {
  const char* chars = path ? env->GetStringUTFChars(path, nullptr) : nullptr;
  if (path && !chars) {
    env->ExceptionClear();
    return;
  }
  TQ7::Log::Instance().SetLogFilePath(chars ? chars : "");
  if (chars) env->ReleaseStringUTFChars(path, chars);
}

void JNIEngineNotifyObservers(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->NotifyObservers();
}

// The id is the one that CommonUIListenersMap::addListener() gave when the question went to Java.
// It has to come back unchanged, because it is what ties the answer to its listener.
void JNIConfirmCommonUIOperation(JNIEnv*, jclass, jint id, jint answer) {
  if (JNIEngine* e = Engine()) e->ConfirmCommonUIOperation(id, answer);
}

void JNISetDeviceScreenProperties(JNIEnv*, jclass, jint w, jint h, jint bar, jint natural) {
  if (JNIEngine* e = Engine()) e->SetDeviceScreenProperties(w, h, bar, natural);
}
void JNISetEglSurface(JNIEnv*, jclass, jint w, jint h, jint rotation, jint orientation) {
  if (JNIEngine* e = Engine()) e->SetEglSurface(w, h, rotation, orientation, true);
}
// Takes the same values as JNISetEglSurface but passes false for startRendering, so the surface is
// recorded and drawing waits for a later request such as JNIStartRendering.
void JNISetEglSurfaceWithoutRendering(JNIEnv*, jclass, jint w, jint h, jint rotation, jint orientation) {
  if (JNIEngine* e = Engine()) e->SetEglSurface(w, h, rotation, orientation, false);
}
void JNIStartRendering(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->StartRendering();
}
void JNIStopRendering(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->StopRendering();
}
jboolean JNIIsRendererActive(JNIEnv*, jclass) {
  JNIEngine* e = Engine();
  return e && e->IsRendererActive() ? JNI_TRUE : JNI_FALSE;
}
void JNIResetRenderingArea(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->ResetRenderingArea();
}
void JNISetSurfaceOrientation(JNIEnv*, jclass, jint orientation, jint w, jint h, jint bar) {
  if (JNIEngine* e = Engine()) e->SetSurfaceOrientation(orientation, w, h, bar);
}
void JNISetBackgroundViewVisibilityState(JNIEnv*, jclass, jboolean visible) {
  if (JNIEngine* e = Engine()) e->SetBackgroundViewVisible(visible);
}
void JNISetPopoverGridViewVisibilityState(JNIEnv*, jclass, jboolean visible) {
  if (JNIEngine* e = Engine()) e->SetPopoverGridViewVisible(visible);
}
jint JNIGetLeftSplitViewSize(JNIEnv*, jclass) {
  JNIEngine* e = Engine();
  return e ? e->GetLeftSplitViewSize() : 0;
}
// Null means that there is no engine. Otherwise the requirements are written to a local buffer,
// and Java receives an array of its own that does not depend on that buffer.
jbyteArray JNIEngineGetOGLRequirements(JNIEnv* env, jclass) {
  JNIEngine* e = Engine();
  if (!e) return nullptr;
  TQ7::ByteBuffer buffer;
  e->SerializeOGLRequirements(buffer);
  return buffer.ToJavaByteArray(env);
}
void JNISetOGLParameters(JNIEnv*, jclass, jbyteArray parameters) {
  JNIEngine* e = Engine();
  if (e && parameters) e->SetOGLParameters(parameters);
}

void JNIMediaCardEvent(JNIEnv*, jclass, jboolean mounted) {
  JNI_LOG(kLogInfo, "JNIMediaCardEvent %i", int(mounted));
  JNIEngine* e = Engine();
  tq7Api::IServicesManager* manager = e ? e->GetServicesManager() : nullptr;
  // The manager test comes first on purpose: an event before start-up has finished returns without
  // being recorded. The state then stays unknown (-1), so the first event after start-up counts as
  // a change even if it repeats the earlier one. Later repeats of the same state stop here.
  if (!manager || !e->RecordMediaCardState(mounted)) return;
  JNI_LOG(kLogInfo, "JNIMediaCardEvent %i, NotifyMemoryCardEvent", int(mounted));
  // (The services manager hears of the removal once it has the operation.)
}

jboolean JNIIsCameraViewPlacedOnTheRightSide(JNIEnv*, jclass) {
  // The default depends on how far the start has come: without an engine the answer is false,
  // while with an engine whose controllers do not exist yet it is true.
  if (!Engine()) return JNI_FALSE;
  // Until start-up made the controller and its map screens the camera view
  // counts as on the right; then the split view's own side.
  if (!CNavInstructionsRenderer::HasInstance() || !CTQ7CommonUiAugRealController::HasInstance()) return JNI_TRUE;
  return CTQ7CommonUiAugRealController::GetInstance()->IsCameraViewOnTheRight() ? JNI_TRUE : JNI_FALSE;
}


// ---------------------------------------------------------------------------
// Network facts

TQ7::NetworkProvider* Network() {
  // Null without an engine and until start-up has finished. The natives below then drop the fact
  // they were given; nothing is queued here, so a value sent too early has to be sent again.
  JNIEngine* e = Engine();
  return e ? e->GetNetworkProvider() : nullptr;
}

// The host name is handed on as the Java string itself, together with the environment needed to
// read it. It is a local reference and ends with this call.
void JNIConnectionStatusChanged(JNIEnv* env, jclass, jint method, jint proxyType, jstring proxyHost, jint port) {
  if (TQ7::NetworkProvider* n = Network()) n->ConnectionStatusChanged(env, method, proxyType, proxyHost, port);
}
void JNISetSimMobileCountryCode(JNIEnv*, jclass, jint code) {
  if (TQ7::NetworkProvider* n = Network()) n->SetSimMobileCountryCode(code);
}
void JNISetMobileCountryCode(JNIEnv*, jclass, jint code) {
  if (TQ7::NetworkProvider* n = Network()) n->SetMobileCountryCode(code);
}
void JNISetSimOperator(JNIEnv* env, jclass, jstring text) {
  if (TQ7::NetworkProvider* n = Network()) n->SetSimOperator(env, text);
}
void JNISetNetworkOperator(JNIEnv* env, jclass, jstring text) {
  if (TQ7::NetworkProvider* n = Network()) n->SetNetworkOperator(env, text);
}
void JNISetNetworkImsi(JNIEnv* env, jclass, jstring text) {
  if (TQ7::NetworkProvider* n = Network()) n->SetNetworkImsi(env, text);
}

// ---------------------------------------------------------------------------
// Landmark records

tq7Api::Icon::Service* IconService() {
  // May give null, and ReadLandmarkRecord passes that null on to the deserializer without a test
  // of its own.
  JNIEngine* e = Engine();
  TQ7::IconsManager* icons = e ? e->GetIconsManager() : nullptr;
  return icons ? icons->GetIconService() : nullptr;
}

// Reads a full landmark record from Java's bytes (left unchanged); a record
// that ends early leaves the fields after it as they were. False for a null
// array or one whose bytes cannot be had.
bool ReadLandmarkRecord(JNIEnv* env, jbyteArray bytes, CJSRLandmark& landmark) {
  if (!env || !bytes) return false;
  const jsize size = env->GetArrayLength(bytes);
  jbyte* data = env->GetByteArrayElements(bytes, nullptr);
  // A null here usually comes with an OutOfMemoryError. It is cleared, so the caller sees plain
  // false and Java sees no exception.
  if (!data) {
    if (env->ExceptionCheck()) env->ExceptionClear();
    return false;
  }
  TQ7::ByteBufferInput in(reinterpret_cast<const uint8_t*>(data), int32_t(size));
  // The record carries these two numbers and the deserializer hands them out, but the callers of
  // this function need just the landmark, so they are dropped.
  int32_t idA = 0, idB = 0;
  TQ7::DataSerializer::deserialize(in, landmark, idA, idB, IconService());
  // JNI_ABORT frees the bytes without writing them back, which suits data that was just read. The
  // release has to follow the deserializing, because the input was built on this memory.
  env->ReleaseByteArrayElements(bytes, data, JNI_ABORT);
  return true;
}

// The place of a full landmark record on the main map, a quarter of the
// surface's height above its bottom edge, with its bubble.
jint JNIEngineShowSearchResultOnMap(JNIEnv* env, jclass, jbyteArray record, jint) {
  // The result is 0 on every path, so Java cannot learn from it whether the place was shown.
  // Nothing happens without an engine, before the controller exists or for a record that cannot be
  // read.
  JNIEngine* e = Engine();
  if (!e || !CNavInstructionsRenderer::HasInstance()) return 0;
  CJSRLandmark landmark;
  if (!ReadLandmarkRecord(env, record, landmark)) return 0;
  // Y counts down from the top. A surface of 1080 by 1920 puts the place at (540, 1440), which
  // leaves 480 pixels below it. Multiplying before dividing keeps the rounding small: a height of
  // 1003 gives 752, where dividing first would give 750.
  TQ7::LinkActions::ShowPlaceAt(landmark, e->GetSurfaceWidth() / 2, e->GetSurfaceHeight() * 3 / 4);
  return 0;
}

jbyteArray JNIEngineGetGpsPosAsLandmark(JNIEnv* env, jclass) {
  JNIEngine* e = Engine();
  TQ7::PositionManager* positions = e ? e->GetPositionManager() : nullptr;
  // The chain breaks off at the first missing link (engine, position manager or source), and Java
  // then gets null. With a source, the landmark gets its coordinates and nothing else; its other
  // fields stay as the constructor made them.
  TQ7::ExternalPositionSource* source = positions ? positions->GetPositionSource() : nullptr;
  if (!source) return nullptr;
  CJSRLandmark landmark;
  landmark.SetQualifiedCoordinates(source->CurrentPosition().GetQualifiedCoordinates());
  TQ7::CommonUiLandmarkTexts texts;
  TQ7::ByteBuffer buffer;
  TQ7::DataSerializer::serialize(buffer, landmark, 0, nullptr, nullptr, texts);
  return buffer.ToJavaByteArray(env);
}

jbyteArray JNIFormatLandmarkForMessage(JNIEnv* env, jclass, jbyteArray record) {
  if (!Engine()) return nullptr;
  CJSRLandmark landmark;
  if (!ReadLandmarkRecord(env, record, landmark)) return nullptr;
  TQ7::CommonUiLandmarkTexts texts;
  std::vector<tq7Api::TString> lines;
  texts.MessageLines(landmark, lines);
  TQ7::ByteBuffer buffer;
  // The number of lines goes first, so the reader knows how many strings to take. Three lines give
  // the integer 3 followed by three strings, and no lines give a lone 0.
  buffer.WriteInt(int32_t(lines.size()));
  for (const tq7Api::TString& line : lines) buffer.WriteString(line);
  return buffer.ToJavaByteArray(env);
}

// ---------------------------------------------------------------------------
// Positions, satellites and compass

TQ7::PositionManager* Positions() {
  JNIEngine* e = Engine();
  return e ? e->GetPositionManager() : nullptr;
}
TQ7::ExternalPositionSource* PositionSource() {
  TQ7::PositionManager* m = Positions();
  return m ? m->GetPositionSource() : nullptr;
}

// The satellite ids of the current series in stable slots.
struct SatelliteSlot {
  jint id;
  // Kept apart from the id because a cleared slot has id 0, and Java could pass 0 as a real id as
  // well.
  bool inUse;
};
// The index is the slot number. Used slots lie at the front without gaps: a new id takes the first
// free slot, and slots are freed just all together. That is why the search in JNISetGpsSatellite
// may stop at the first free one.
SatelliteSlot g_satellites[TQ7::ExternalPosition::kSatellites];

void ClearSatelliteSlots() {
  for (SatelliteSlot& s : g_satellites) s = SatelliteSlot{0, false};
}

// Java's double as an int32: toward zero, out of range clamped, NaN 0.
int32 ToInt32(jdouble v) {
  // NaN is the one value that differs from itself. It has to be caught first, because it would
  // fail both range tests below and reach the cast, where the result is undefined.
  if (v != v) return 0;
  // Converting a double that does not fit is undefined in C++, so both limits are handled before
  // the cast. The tests include the limits themselves, which gives the same result as the cast
  // would.
  if (v >= 2147483647.0) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
  // applied just after reading it.
  if (v <= -2147483648.0) return -2147483647 - 1;
  // The cast drops the fraction: 3.9 gives 3 and -3.9 gives -3.
  return int32(v);
}

void JNIInitializeGps(JNIEnv*, jclass) { ClearSatelliteSlots(); }

void JNIGpsAvailabilityUpdated(JNIEnv*, jclass) {
  if (TQ7::ExternalPositionSource* s = PositionSource()) s->NotifyAvailabilityChanged();
}

// Each optional value travels with its flag, and the value is passed on even when the flag is off,
// so the source has to look at the flag first. Without a source the whole reading is dropped.
void JNISetGpsPosition(JNIEnv*, jclass, jlong time1, jlong time2, jdouble latitude, jdouble longitude,
                       jboolean altitudeFlag, jdouble altitude, jboolean accuracyFlag, jdouble accuracy,
                       jboolean flagA, jdouble valueA, jboolean flagB, jdouble valueB, jint method) {
  if (TQ7::ExternalPositionSource* s = PositionSource())
    s->SetGpsPosition(time1, time2, latitude, longitude, altitudeFlag != 0, altitude, accuracyFlag != 0, accuracy,
                      flagA != 0, valueA, flagB != 0, valueB, method);
}

// Begins a series: Java calls this once and then JNISetGpsSatellite for each satellite. Just the
// slot table is emptied; the satellite elements of the current position stay as they are until a
// new one is assigned to their slot.
void JNIStartGpsSatellite(JNIEnv*, jclass) { ClearSatelliteSlots(); }

// Finds the slot of a satellite and writes its values there. After a reset the ids 7, 12 and 7 go
// to slots 0, 1 and 0: the second 7 finds its own slot again and replaces the first values.
void JNISetGpsSatellite(JNIEnv*, jclass, jint id, jdouble a, jdouble b, jdouble c, jboolean used) {
  int slot = -1;
  for (int i = 0; i < TQ7::ExternalPosition::kSatellites; ++i)
    if (!g_satellites[i].inUse || g_satellites[i].id == id) {
      slot = i;
      break;
    }
  // Every slot holds another id, so this satellite is left out. Those already placed keep their
  // slots.
  if (slot < 0) return;
  if (TQ7::ExternalPositionSource* s = PositionSource()) {
    tq7Api::ISatelliteInfo* element = s->CurrentPosition().Satellites().GetAt(slot);
    // The element receives the slot number where one might expect Java's id, and c goes after it.
    // The log line below prints the slot under the name id as well.
    if (element)
      element->Assign(TQ7::ExternalSatelliteInfo(used != 0, ToInt32(a), ToInt32(b), slot, ToInt32(c)));
    else
      JNI_LOG(kLogInfo, "Native.JNISetGpsSatellite(): element with id = %d is NULL!", slot);
  }
  // The slot is taken even when there was no source or element to write to, so the ids that follow
  // get the same slots as they would otherwise.
  g_satellites[slot] = SatelliteSlot{id, true};
}

void JNISetGpsStatus(JNIEnv*, jclass, jint status) {
  if (TQ7::ExternalPositionSource* s = PositionSource()) s->SetGpsStatus(status);
}

void JNISetLastKnownLocation(JNIEnv*, jclass, jdouble latitude, jdouble longitude, jdouble accuracy, jlong time,
                             jint state) {
  // The location goes to the common UI's position service and not to the position source that
  // JNISetGpsPosition feeds. Java has nothing for the third parameter, so it is fixed at 0.0.
  TQ7::PositionManager* m = Positions();
  if (tq7CommonUi::CTQ7CommonUiPositionService* service = m ? m->GetPositionService() : nullptr)
    service->SetLastKnownLocation(latitude, longitude, 0.0, accuracy, time, state);
}

void JNISaveLastKnownPosition(JNIEnv*, jclass) {
  if (JNIEngine* e = Engine()) e->SaveLastKnownPosition();
}

// Passes one compass reading on and marks the source available. The reading goes first, so that
// the source already holds the new values when its state changes.
void JNISetCompassData(JNIEnv*, jclass, jdouble a, jdouble b, jdouble c) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalCompassSource* s = m ? m->GetCompassSource() : nullptr;
  if (!s) return;
  // The second place is a constant, so Java's values do not keep their positions: a = 90, b = 1
  // and c = 2 give the record 90, 22.5, 1, 2.
  const double record[4] = {a, 22.5, b, c};
  s->SendReading(record);
  s->SetAvailability(TQ7::ExternalCompassSource::kAvailable);
}

void JNISetCompassDataUnavailable(JNIEnv*, jclass) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalCompassSource* s = m ? m->GetCompassSource() : nullptr;
  if (!s) return;
  // The same four places as in JNISetCompassData, with 32768.0 where that one puts 22.5, b and c.
  // The record is again sent before the state changes.
  const double record[4] = {0.0, 32768.0, 32768.0, 32768.0};
  s->SendReading(record);
  s->SetAvailability(TQ7::ExternalCompassSource::kUnavailable);
}

// ---------------------------------------------------------------------------
// Speech

void JNITTSPlayerNotifyFinished(JNIEnv*, jclass) {
  JNIEngine* e = Engine();
  if (TQ7::TtsPlayer* p = e ? e->GetTtsPlayer() : nullptr) p->NotifyFinished();
}

void JNITTSPlayerNotifyCancel(JNIEnv*, jclass) {
  JNIEngine* e = Engine();
  if (TQ7::TtsPlayer* p = e ? e->GetTtsPlayer() : nullptr) p->NotifyCancel();
}

namespace {

// Asks just for the controller and not for the engine. EngineSettings() further down reads the
// same store but requires a running engine too.
CTQ7CommonUiSettings* ControllerSettings() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetSettings() : nullptr;
}

}  // namespace

// The device's language (three-letter language and country codes; the
// country may be null): the installed interface language that matches it
// best becomes the settings' interface language.
void JNISetAPILanguage(JNIEnv* env, jclass, jstring language, jstring country) {
  JNIEngine* e = Engine();
  tq7Api::IServicesManager* services = e ? e->GetServicesManager() : nullptr;
  tq7Api::ICommonSettings* common = services ? services->GetCommonSettings() : nullptr;
  CTQ7CommonUiSettings* settings = ControllerSettings();
  if (!common || !settings || !language) return;
  // The third code is not filled and goes to the look-up as constructed. The second one stays that
  // way too when Java passes no country.
  tq7ApiImpl::CISOCodeImpl codes[3];
  jstring texts[2] = {language, country};
  for (int i = 0; i < 2; ++i) {
    if (!texts[i]) continue;
    const char* chars = env->GetStringUTFChars(texts[i], nullptr);
    // One unreadable code ends the whole call with the exception cleared, so the interface
    // language stays unchanged rather than being chosen from half of the input.
    if (!chars) {
      env->ExceptionClear();
      return;
    }
    // The length counts the bytes of the modified UTF-8 form and so matches chars. For plain
    // three-letter codes it is 3.
    codes[i].Set(chars, int(env->GetStringUTFLength(texts[i])));
    env->ReleaseStringUTFChars(texts[i], chars);
  }
  tq7Api::ILanguage* found = nullptr;
  if (common->GetBestLanguage(found, codes[0], codes[1], codes[2], 0) != 0 || !found) return;
  // The name has to be used before Release() below, which gives back the reference that the
  // look-up handed out and may end the language object.
  settings->SetAPILanguage(found->GetName());
  found->Release();
}

// The selected voice (setting 82) is the automatic text-to-speech one, in
// any letter case.
jboolean JNIIsTTSVoice(JNIEnv*, jclass) {
  CTQ7CommonUiSettings* settings = ControllerSettings();
  tq7Api::TString voice;
  if (!settings || !settings->GetString(82, voice) || !voice.GetBuffer()) return JNI_FALSE;
  static const char kAutomatic[] = "Automatic_TTS";
  const wchar* v = voice.GetBuffer();
  size_t i = 0;
  // Compares unit by unit. A shorter voice name ends in its zero, which differs from every letter
  // of kAutomatic, so the loop leaves there and does not read past the end. This relies on the
  // buffer being zero-terminated.
  for (; kAutomatic[i]; ++i) {
    wchar c = v[i];
    // Folds just the letters A to Z, so the result does not depend on the device's language
    // settings. The underscore passes through unchanged.
    if (c >= u'A' && c <= u'Z') c = wchar(c - u'A' + u'a');
    char k = kAutomatic[i];
    if (k >= 'A' && k <= 'Z') k = char(k - 'A' + 'a');
    if (c != wchar(k)) return JNI_FALSE;
  }
  // The prefix matched, and now the voice name must end as well. "automatic_tts" has its zero at
  // index 13 and is accepted; "Automatic_TTS2" has a "2" there and is refused.
  return v[i] == 0 ? JNI_TRUE : JNI_FALSE;
}

// Java's speech engine is ready or changed its voice: the settings choose
// the voice again (the automatic one asks the speech player's languages).
void JNITTSVoiceUpdated(JNIEnv*, jclass) {
  if (CTQ7CommonUiSettings* settings = ControllerSettings()) settings->TTSVoiceUpdated();
}

// ---------------------------------------------------------------------------
// Camera

TQ7::CameraManager* Cameras() {
  JNIEngine* e = Engine();
  return e ? e->GetCameraManager() : nullptr;
}

void JNIReleaseCamSurface(JNIEnv*, jclass) {
  if (TQ7::CameraManager* m = Cameras()) m->ReleaseCameraSurface();
}

void JNISetCameraProperties(JNIEnv*, jclass, jint width, jint height, jint rotation, jboolean flag, jobject buffer,
                            jfloat v1, jfloat v2, jfloat v3, jfloat v4) {
  TQ7::CameraManager* m = Cameras();
  if (!m) {
    // Logged just when an engine exists, which means the camera data came before start-up had
    // finished. Without an engine the call is dropped silently.
    if (Engine()) JNI_LOG(kLogError, "CameraManager::SetCameraProperties(): camera is NULL!");
    return;
  }
  // The buffer is a local reference that ends when this native returns. To hold it longer the
  // manager needs a global reference of its own.
  m->SetCameraProperties(width, height, rotation, flag != 0, buffer, v1, v2, v3, v4);
}

void JNIEngineSetCameraPreviewRotation(JNIEnv*, jclass, jint rotation) {
  if (TQ7::CameraManager* m = Cameras()) m->SetCameraPreviewRotation(rotation);
}

void JNIEngineSetCanUseCameraImageBuffer(JNIEnv*, jclass) {
  if (TQ7::CameraManager* m = Cameras()) m->SetImageReady();
}

void JNISendSocialNetworkConfirmation(JNIEnv* env, jclass, jboolean confirmed, jint id, jstring first, jstring second,
                                      jstring third) {
  JNIEngine* e = Engine();
  TQ7::UITouchListener* l = e ? e->GetUIListener() : nullptr;
  if (!l) return;
  // (A null text comes as an empty one.)
  tq7ApiImpl::TStringImpl texts[3];
  const jstring given[3] = {first, second, third};
  // A null string is skipped, and its text stays as constructed. The three texts keep their
  // places, so a missing second one does not move the third up.
  for (int i = 0; i < 3; ++i)
    if (given[i]) TQ7::CopyJavaString(env, texts[i], given[i]);
  l->SendSocialNetworkConfirmation(confirmed != 0, id, texts[0], texts[1], texts[2]);
}

// ---------------------------------------------------------------------------
// Icons

TQ7::IconsManager* Icons() {
  JNIEngine* e = Engine();
  return e ? e->GetIconsManager() : nullptr;
}

// (Java gets a local reference of the manager's buffer.)
jobject JNISetupDirectBuffer(JNIEnv* env, jclass, jint width, jint height) {
  TQ7::IconsManager* m = Icons();
  jobject buffer = m ? m->SetupDirectBuffer(width, height) : nullptr;
  // The manager's own reference is not given away. The local one made here is released by the VM
  // after Java has received it.
  return buffer ? env->NewLocalRef(buffer) : nullptr;
}
jboolean JNIGetIcon(JNIEnv*, jclass, jint id, jint width, jint height) {
  TQ7::IconsManager* m = Icons();
  return m && m->GetIcon(id, width, height) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNIGetComposedIcon(JNIEnv*, jclass, jint dldType, jint dldValue, jint bdgType, jint bdgValue, jint width,
                            jint height) {
  TQ7::IconsManager* m = Icons();
  return m && m->GetLaneIcon(dldType, dldValue, bdgType, bdgValue, width, height) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNIGetItemStatusIcon(JNIEnv*, jclass, jlong item, jint width, jint height) {
  TQ7::IconsManager* m = Icons();
  return m && m->GetItemStatusIcon(item, width, height) ? JNI_TRUE : JNI_FALSE;
}
jboolean JNIGetCarPreviewIcon(JNIEnv*, jclass, jlong car) {
  TQ7::IconsManager* m = Icons();
  return m && m->GetCarPreviewIcon(car) ? JNI_TRUE : JNI_FALSE;
}

// ---------------------------------------------------------------------------
// The top-level controller, its settings and its helpers

// The controller of the running engine (none before its start-up finished).
CNavInstructionsRenderer* Controller() {
  // Both tests are needed: a controller object may exist without an engine, and an engine without
  // a controller while it is still starting. The helpers below build on this, so the natives that
  // use them are quiet in both cases.
  return Engine() && CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

CTQ7CommonUiSettings* EngineSettings() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetSettings() : nullptr;
}

tq7Api::ITQ7CommonUiNavigation* UiNavigation() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetNavigation() : nullptr;
}

tq7Api::ITQ7CommonUiOnlineHelper* OnlineHelper() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetOnlineHelper() : nullptr;
}

// Setting keys the natives read and write.
enum : int { kFirstRun = 29, kAugmentedReality = 30, kLocationAccess = 41, kDistanceUnits = 48, kMapNightColors = 49 };

jboolean JNIIsFirstAppRun(JNIEnv*, jclass) {
  CTQ7CommonUiSettings* settings = EngineSettings();
  bool on = false;
  if (!settings) return JNI_FALSE;
  // A failed read is logged, while missing settings above are not, since they are normal until
  // start-up has finished. Java gets false in both cases and cannot tell them from a later run.
  if (!settings->GetBool(kFirstRun, on)) {
    JNI_LOG(kLogError, "Native.JNIIsFirstAppRun() failed!");
    return JNI_FALSE;
  }
  return on ? JNI_TRUE : JNI_FALSE;
}

jboolean JNICanUseLocation(JNIEnv*, jclass) {
  CTQ7CommonUiSettings* settings = EngineSettings();
  bool on = false;
  // Each gap counts as a refusal: no settings, a failed read and a stored false all give false.
  // JNIGetUseMetric below leans the other way and answers true when it cannot read its setting.
  return settings && settings->GetBool(kLocationAccess, on) && on ? JNI_TRUE : JNI_FALSE;
}

// Units 0 are the metric ones; without settings the units are metric.
jboolean JNIGetUseMetric(JNIEnv*, jclass) {
  CTQ7CommonUiSettings* settings = EngineSettings();
  int units = 0;
  if (!settings || !settings->GetInt(kDistanceUnits, units)) return JNI_TRUE;
  return units == 0 ? JNI_TRUE : JNI_FALSE;
}

jint JNIGetMapColorSetting(JNIEnv*, jclass) {
  CTQ7CommonUiSettings* settings = EngineSettings();
  // The stored number is returned unchanged. -1 stands for both missing settings and a failed
  // read, but just the failed read leaves a log line.
  int mode = -1;
  if (!settings) return -1;
  if (!settings->GetInt(kMapNightColors, mode)) {
    JNI_LOG(kLogError, "JNIEngine::GetSettings(): failed to get ITQ7CommonUiSettings::EUCSMapNightColors!");
    return -1;
  }
  return mode;
}

void JNIEnableAugmentedReality(JNIEnv*, jclass, jboolean on) {
  CTQ7CommonUiSettings* settings = EngineSettings();
  if (settings && !settings->SetBool(kAugmentedReality, on != 0))
    JNI_LOG(kLogError, "Native.JNIEnableAugmentedReality() failed!");
}

void JNISetMute(JNIEnv*, jclass, jboolean on) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetMute(on != 0);
}

void JNIOnEnterBackground(JNIEnv*, jclass) {
  if (CNavInstructionsRenderer* c = Controller()) c->OnEnterBackground();
}

void JNIOnEnterForeground(JNIEnv*, jclass) {
  if (CNavInstructionsRenderer* c = Controller()) c->OnEnterForeground();
}

void JNISetPhoneCallState(JNIEnv*, jclass, jint state) {
  if (CNavInstructionsRenderer* c = Controller()) c->NotifyPhoneCallState(state);
}

jboolean JNIEngineIsSimulationActive(JNIEnv*, jclass) {
  tq7Api::ITQ7CommonUiNavigation* navigation = UiNavigation();
  return navigation && navigation->IsSimulating(false) ? JNI_TRUE : JNI_FALSE;
}

jboolean JNIEngineIsNavigationActive(JNIEnv*, jclass) {
  tq7Api::ITQ7CommonUiNavigation* navigation = UiNavigation();
  return navigation && navigation->IsNavigating(false) ? JNI_TRUE : JNI_FALSE;
}

// The key goes to the map screen's handler.
jboolean JNIOnHardwareButtonPressed(JNIEnv*, jclass, jint key) {
  CNavInstructionsRenderer* c = Controller();
  mvc::IViewDelegate* delegate = c ? c->GetMapViewDelegate() : nullptr;
  // False covers a missing controller, a missing handler and a key the handler did not take, so
  // Java can treat the key as unused in all three.
  return delegate && delegate->onHardwareButtonPressed(key) ? JNI_TRUE : JNI_FALSE;
}

// Whether the augmented-reality view is shown on any map.
jboolean JNIIsARMode(JNIEnv*, jclass) {
  CNavInstructionsRenderer* c = Controller();
  INavMapServices* maps = c ? c->MapServices() : nullptr;
  return maps && maps->IsAnyMapServiceInARMode() ? JNI_TRUE : JNI_FALSE;
}

// The device's screen density, kept by the engine's common settings.
void JNISetDpi(JNIEnv*, jclass, jint horizontal, jint vertical) {
  // Logged before the look-ups, so the log shows the values even when no settings exist yet and
  // the call is dropped.
  JNI_LOG(kLogInfo, "SetDPI %i, %i", int(horizontal), int(vertical));
  JNIEngine* e = Engine();
  tq7Api::IServicesManager* services = e ? e->GetServicesManager() : nullptr;
  if (tq7Api::ICommonSettings* common = services ? services->GetCommonSettings() : nullptr)
    common->SetScreenDpi(horizontal, vertical);
}

// The push registration id: the controller stores it and hands it on.
void JNISetRemoteNotificationId(JNIEnv* env, jclass, jstring id) {
  CNavInstructionsRenderer* c = Controller();
  tq7Api::TString text;
  // A null id or a failed copy leaves the stored token as it is; it is not replaced by an empty
  // one.
  if (!c || !id || !TQ7::CopyJavaString(env, text, id)) return;
  c->SetPushNotificationToken(tq7PWString(text.GetBuffer(), text.GetLength()));
}

// A link of the application's own scheme: the controller hands it to its
// online helper, which acts on a command link at the next tick.
jboolean JNICanHandleUrl(JNIEnv* env, jclass, jstring link) {
  CNavInstructionsRenderer* c = Controller();
  tq7Api::TString url;
  if (!c || !link || !TQ7::CopyJavaString(env, url, link)) return JNI_FALSE;
  return c->HandleCommandUrl(url) ? JNI_TRUE : JNI_FALSE;
}

// The address of one of the site's fixed pages.
jstring JNIGetURL(JNIEnv* env, jclass, jint kind) {
  tq7Api::ITQ7CommonUiOnlineHelper* helper = OnlineHelper();
  if (!helper) return nullptr;
  tq7Api::TString url;
  // The address comes back through the second argument. If url has no buffer after the call,
  // NewJavaString turns it into a Java null.
  helper->OpenWebPage(kind, &url);
  return TQ7::NewJavaString(env, url);
}

void JNIWebLBSNotifyBrowserClosed(JNIEnv*, jclass) {
  if (tq7Api::ITQ7CommonUiOnlineHelper* helper = OnlineHelper()) helper->OnBrowserClosed();
}

// The countries of the engine's map details by their three-letter code.
tq7Api::IMapDetails* MapDetails() {
  JNIEngine* e = Engine();
  tq7Api::IServicesManager* services = e ? e->GetServicesManager() : nullptr;
  return services ? services->GetMapDetails() : nullptr;
}

jbyteArray JNIGetCountryFlagByIso(JNIEnv* env, jclass, jstring iso) {
  tq7Api::IMapDetails* details = MapDetails();
  if (!details) return nullptr;
  tq7Api::TString code;
  // A null code is not an error: the look-up runs with the text as constructed. Just a string that
  // could not be copied ends the call, and then with an exception pending.
  if (iso && !TQ7::CopyJavaString(env, code, iso)) return nullptr;
  tq7Api::IconImpl icon;
  details->GetCountryFlag(icon, code);
  TQ7::ByteBuffer buffer;
  buffer.WriteIcon(int32_t(icon.GetId()));
  return buffer.ToJavaByteArray(env);
}

jstring JNIGetCountryNameByIso(JNIEnv* env, jclass, jstring iso) {
  tq7Api::IMapDetails* details = MapDetails();
  if (!details) return nullptr;
  tq7Api::TString code, name;
  // Follows the same rule for a null code as JNIGetCountryFlagByIso, so both natives ask the map
  // details in the same way.
  if (iso && !TQ7::CopyJavaString(env, code, iso)) return nullptr;
  details->GetCountryName(name, code);
  return TQ7::NewJavaString(env, name);
}

jstring JNIGetEmailSubject(JNIEnv* env, jclass, jstring text, jint kind) {
  tq7Api::ITQ7CommonUiUtil* util = Engine() ? tq7Api::ITQ7CommonUiUtil::Instance() : nullptr;
  tq7Api::TString in, subject;
  // The test for the helper comes first, so no string is copied without one. A null text is
  // allowed and is formatted as an empty one.
  if (!util || (text && !TQ7::CopyJavaString(env, in, text))) return nullptr;
  // Null tells Java that no subject could be formed for this kind, which differs from an empty
  // subject.
  return util->FormatEmailSubject(subject, in, kind) ? TQ7::NewJavaString(env, subject) : nullptr;
}

void JNICancelDownloadingMissingExtrasContent(JNIEnv*, jclass) {}

// The host's screen orientation reaches the navigation layout, which lays
// the screen out again for it.
void JNISetOrientation(JNIEnv*, jclass, jint orientation) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetOrientation(orientation);
}

// Whether the navigation layout shows the system bars over the map.
jboolean JNIIsStatusBarShownInMapView(JNIEnv*, jclass) {
  CNavInstructionsRenderer* c = Controller();
  CTQ7NavLayoutMgr* layout = c ? c->GetNavLayout() : nullptr;
  // False also covers the time when no controller or layout exists, so Java cannot tell hidden
  // bars from a screen that is not ready.
  return layout && layout->AreBarsShown() ? JNI_TRUE : JNI_FALSE;
}

// The bars Java shows over the map: the controller keeps their sizes for
// the instruction layout, which is laid out again.
void JNISetTopBarHeight(JNIEnv*, jclass, jint height) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetTopMargin(height);
}
void JNISetBottomBarHeight(JNIEnv*, jclass, jint height) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetBottomMargin(height);
}
void JNISetLeftBarWidth(JNIEnv*, jclass, jint width) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetLeftMargin(width);
}
void JNISetRightBarWidth(JNIEnv*, jclass, jint width) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetRightMargin(width);
}

// The natives below have no operation of the controller to reach in this
// engine: the text size (the instruction layout takes its sizes from its
// styles), the screen's power state, the readiness of the UI for the next
// confirmation and the on-map control under a point. Each gives what it
// gives without that operation.
void JNISetNavigationTextSize(JNIEnv*, jclass, jint) {}
void JNIOnScreenOn(JNIEnv*, jclass) {}
void JNIOnScreenOff(JNIEnv*, jclass) {}
void JNIEngineNotifyWhenUiReadyForNextConfirmation(JNIEnv*, jclass, jboolean) {}
jboolean JNIUpdateMapControl(JNIEnv*, jclass, jint, jint, jint, jint) {
  return Controller() ? JNI_TRUE : JNI_FALSE;
}

// The application controller's natives (nothing before the engine started).
void JNISetBatteryLevel(JNIEnv*, jclass, jint level) {
  // This native and its neighbours ask for the application controller itself and do not look at
  // Engine(), so the controller's own existence decides whether a call has an effect.
  if (ApplicationController* app = ApplicationController::getInstance()) app->setBatteryLevel(level);
}
void JNIUpdateBatteryStatus(JNIEnv*, jclass, jint status) {
  if (ApplicationController* app = ApplicationController::getInstance()) app->updateBatteryStatus(status);
}
jint JNIGetScreenBrightnessLevel(JNIEnv*, jclass) {
  ApplicationController* app = ApplicationController::getInstance();
  // -1 stands for a missing controller, so Java must not use it as a brightness.
  return app ? app->getScreenBrightnessLevel() : -1;
}
void JNIHourNotationChanged(JNIEnv*, jclass) {
  if (ApplicationController* app = ApplicationController::getInstance()) app->hourNotationChanged();
}
jboolean JNIMakeKeyboardVisible(JNIEnv*, jclass) {
  ApplicationController* app = ApplicationController::getInstance();
  return app && app->makeKeyboardVisible() ? JNI_TRUE : JNI_FALSE;
}
jboolean JNIMagneticFieldDetectionIsDesired(JNIEnv*, jclass) {
  ApplicationController* app = ApplicationController::getInstance();
  return app && app->magneticFieldDetectionIsDesired() ? JNI_TRUE : JNI_FALSE;
}
jboolean JNIShowCarModeGridView(JNIEnv*, jclass) {
  ApplicationController* app = ApplicationController::getInstance();
  return app && app->showCarModeGridView() ? JNI_TRUE : JNI_FALSE;
}
void JNISetDefaultScreenState(JNIEnv*, jclass, jboolean on) {
  // Just the exact value JNI_TRUE counts as on, while natives such as JNISetMute accept every
  // non-zero value. For a Java boolean, which arrives as 0 or 1, the two tests agree.
  if (ApplicationController* app = ApplicationController::getInstance()) app->setDefaultScreenState(on == JNI_TRUE);
}
void JNISetDefaultApplicationState(JNIEnv*, jclass, jboolean on) {
  if (ApplicationController* app = ApplicationController::getInstance())
    app->setDefaultApplicationState(on == JNI_TRUE);
}
void JNIQuenzelrimState(JNIEnv*, jclass, jboolean attached, jboolean trackChange) {
  if (ApplicationController* app = ApplicationController::getInstance())
    app->quenzelrimState(attached == JNI_TRUE, trackChange == JNI_TRUE);
}
void JNICreateUnmanagedViewFailed(JNIEnv*, jclass, jint reason) {
  if (ApplicationController* app = ApplicationController::getInstance()) app->createUnmanagedViewFailed(reason);
}
jboolean JNIIsTarselUriScheme(JNIEnv* env, jclass, jstring text) {
  ApplicationController* app = ApplicationController::getInstance();
  tq7Api::TString uri;
  if (!app || !text || !TQ7::CopyJavaString(env, uri, text)) return JNI_FALSE;
  return app->isTarselUriScheme(uri) ? JNI_TRUE : JNI_FALSE;
}
void JNIHandleIntentURI(JNIEnv* env, jclass, jstring text) {
  ApplicationController* app = ApplicationController::getInstance();
  tq7Api::TString uri;
  if (app && text && TQ7::CopyJavaString(env, uri, text)) app->handleIntentURI(uri);
}
// The host's area watch reports that the device entered (non-zero) or left
// the area of the alert with this id.
void JNINotifyAlertTransition(JNIEnv* env, jclass, jint entering, jstring id) {
  JNI_LOG(kLogInfo, "[Native.JNINotifyAlertTransition]%s", entering ? "ENTER AREA" : "EXIT AREA");
  tq7Api::TString text;
  // Tests the controller alone, without Engine(). A null or unreadable id is dropped, because an
  // alert cannot be matched without it.
  if (!CNavInstructionsRenderer::HasInstance() || !id || !TQ7::CopyJavaString(env, text, id)) return;
  const tq7PWString alertId(text.GetBuffer(), text.GetLength());
  if (entering)
    CNavInstructionsRenderer::GetInstance()->OnEnterAlertArea(alertId);
  else
    CNavInstructionsRenderer::GetInstance()->OnExitAlertArea(alertId);
}
void JNICreateBackgroundView(JNIEnv*, jclass) {
  if (ApplicationController* app = ApplicationController::getInstance())
    app->getViewNavigationController()->createBackgroundView();
}

// ---------------------------------------------------------------------------
// A person of the address book, handed over field by field

void JNICreateContactInfo(JNIEnv*, jclass) {
  // Begins a new contact and drops one that was left unfinished. The expected order is this call,
  // then groups of fields, each opened, filled and closed, and at the end JNISetContactInfo.
  // Without this call the others find no contact and do nothing.
  delete g_contact;
  g_contact = new mvc::CContactInfo();
}
void JNIStartGroupOfFields(JNIEnv*, jclass) {
  if (g_contact) g_contact->startGroupOfFields();
}
void JNIAddField(JNIEnv* env, jclass, jint field, jstring text) {
  if (!g_contact) return;
  tq7Api::TString value;
  // A null text still adds the field, with its value as constructed. A string that cannot be
  // copied adds nothing and leaves the exception for Java.
  if (text && !TQ7::CopyJavaString(env, value, text)) return;
  g_contact->addField(field, value);
}
void JNIEndGroupOfFields(JNIEnv*, jclass) {
  if (g_contact) g_contact->endGroupOfFields();
}
// (The manager keeps a copy: the contact being built stays.)
void JNISetContactInfo(JNIEnv*, jclass) {
  // When the engine or its controller is missing, the contact is kept and not lost, so Java can
  // call this again later without building it anew.
  if (!g_contact || !Engine() || !CNavInstructionsRenderer::HasInstance()) return;
  if (mvc::IContactManager* manager = mvc::IContactManager::getInstance()) manager->setContactInfo(g_contact);
}

// The functions above have internal linkage, so the VM cannot find them by name. A new native has
// to be entered in this table, or Java's call ends in an UnsatisfiedLinkError.
JNINativeMethod g_methods[] = {
#include "NativeMethods.inc"
};

}  // namespace

// Called by the VM while it loads the library, before Java can call a native. It keeps the VM
// pointer for later starts and registers the table; the engine itself is not made until
// JNIInitializePlatform.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNI_LOG(kLogInfo, "Native.JNI_OnLoad()");
  TQ7::g_vm = vm;
  JNIEnv* env = nullptr;
  if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK || !env) {
    JNI_LOG(kLogError, "Native.JNI_OnLoad(): GetEnv() failed");
    // -1 is not a JNI version, so the VM refuses the library and the load fails in Java.
    return -1;
  }
  // A failed registration is logged but does not stop the load. The library then stays in place,
  // and a native that was not registered fails when Java calls it.
  if (TQ7::RegisterNatives(env, TQ7::kNativeClass, g_methods, int(sizeof g_methods / sizeof g_methods[0])) != 0)
    JNI_LOG(kLogError, "Native.JNI_OnLoad(): register natives failed");
  // The same version as the one asked of GetEnv() above; the two should change together.
  return JNI_VERSION_1_4;
}

// Taken from the table itself, like the count given to RegisterNatives, so it follows when entries
// are added or removed.
int TQ7::NativeMethodCount() { return int(sizeof g_methods / sizeof g_methods[0]); }
