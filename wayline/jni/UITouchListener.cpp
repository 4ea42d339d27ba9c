/*
 * Carries requests from native code to static Java methods over JNI and brings their results back.
 * The constructor looks up the method IDs once; later calls wrap texts in LocalString, go through
 * CallVoid, CallBool, CallInt or CallString, and copy a returned text with CopyResult. Those
 * helpers rely on Env(), which yields an environment just on the engine thread; elsewhere they do
 * nothing and return false, 0 or null. A question answered later leaves its listener in a map and
 * gives Java a number for it. The host adapter at the end forwards to the same object or to the
 * common UI's questions.
 */
#include "UITouchListener.h"

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <PositionApi.h>

#include "JNIEngine.h"
#include "JNIEngineWrapper.h"
#include "Log.h"
#include "Engine/TQ7CommonUi/mvc/dialog/NavigationQuestions.h"
#include "Engine/TQ7CommonUi/mvc/list/ShopController.h"
#include "Platform/Periphery/ApiString.h"
#include "PositionManager.h"
#include "TString.h"

namespace TQ7 {
namespace {

// A Java string made for one call, deleted after it.
class LocalString {
 public:
  // Holds null for a null env or text, and Java then receives a null string. A failed conversion
  // may leave an exception pending, in which state most JNI calls are not allowed, so it is
  // cleared and the call goes on with null.
  LocalString(JNIEnv* env, const tq7Api::IString* text) : m_env(env), m_s(env && text ? NewJavaString(env, *text) : nullptr) {
    if (m_env && !m_s && m_env->ExceptionCheck()) m_env->ExceptionClear();
  }
  // Without this, the reference would last until control returns to Java or the thread detaches,
  // and repeated calls could fill the local reference table.
  ~LocalString() {
    if (m_env && m_s) m_env->DeleteLocalRef(m_s);
  }
  // A copy would delete the same reference twice.
  LocalString(const LocalString&) = delete;
  LocalString& operator=(const LocalString&) = delete;
  jstring get() const { return m_s; }

 private:
  // Borrowed. A JNIEnv belongs to one thread, so the object must be destroyed on the thread that
  // made it.
  JNIEnv* m_env;
  jstring m_s;
};

// Keeps the low byte of each UTF-16 unit, for log output: U+00E9 becomes 0xE9, but U+0416 becomes
// 0x16, so texts beyond Latin-1 are not readable afterwards. A null buffer gives an empty string.
std::string Narrow(const tq7Api::IString& s) {
  std::string out;
  const char16_t* p = s.GetBuffer();
  for (int i = 0; p && i < s.GetLength(); ++i) out += char(p[i] & 0xFF);
  return out;
}

}  // namespace

// Looks up each Java method by name and signature. The variadic helpers cannot check their
// arguments, so each signature here must match, in order and type, what the corresponding method
// passes. The call paths skip a null ID. The engine is kept as a plain pointer and must outlive
// this object.
UITouchListener::UITouchListener(JNIEngine* engine) : m_engine(engine) {
  JNIEnv* env = engine ? engine->GetEnv() : nullptr;
  jclass c = engine ? engine->GetNativeClass() : nullptr;
  auto m = [env, c](const char* name, const char* signature) { return JNIEngine::StaticMethod(env, c, name, signature); };
  m_displayMessage = m("DisplayMessage", "(ILjava/lang/String;)V");
  m_networkNeeded = m("OnNetworkConnectionNeeded", "(I)V");
  m_yesNo = m("OnYesNoConfirmation", "(ILjava/lang/String;)V");
  m_backlight = m("OnSwitchBacklight", "(Z)V");
  m_autoColors = m("onAutomaticColorsNotification", "(Z)V");
  m_emailCount = m("GetEmailAccountsCount", "()I");
  m_email = m("GetEmailAccount", "(I)Ljava/lang/String;");
  m_fullScreen = m("OnSetFullScreenMode", "(Z)V");
  m_shopStatus = m("OnShopConnectionStatusChanged", "(Z)V");
  m_accountName = m("GetCurrentUserAccountName", "()Ljava/lang/String;");
  m_accountId = m("GetCurrentUserAccountId", "()Ljava/lang/String;");
  m_accountType = m("GetCurrentUserAccountType", "()I");
  m_userAccountName = m("GetUserAccountName", "(I)Ljava/lang/String;");
  m_userAccountId = m("GetUserAccountId", "(I)Ljava/lang/String;");
  m_setCurrentAccount = m("SetCurrentUserAccount", "(ILjava/lang/String;Ljava/lang/String;)V");
  m_setAccount = m("SetUserAccount", "(ILjava/lang/String;Ljava/lang/String;)V");
  m_getLastKnown = m("GetLastKnownPosition", "()Ljava/lang/String;");
  m_setLastKnown = m("SetLastKnownPosition", "(Ljava/lang/String;)V");
  m_registerBattery = m("RegisterBatteryStateListener", "(I)V");
  m_unregisterBattery = m("UnregisterBatteryStateListener", "()V");
  m_brightness = m("GetScreenBrightnessStatus", "()[I");
  m_setBrightness = m("SetScreenBrightness", "(IF)V");
  m_use24 = m("Use24HoursFormat", "()Z");
  m_share = m("ShareThisApp", "(Ljava/lang/String;Ljava/lang/String;)V");
  m_rate = m("RateThisApp", "()V");
  m_screenState = m("SetScreenState", "(Z)V");
  m_exit = m("ExitApplication", "()V");
  m_magnetic = m("SetMagneticFieldDetectionState", "(Z)V");
  m_isPositioning = m("IsPositioningEnabled", "()Z");
  m_isGps = m("IsGPSPositioningEnabled", "()Z");
  m_isNetwork = m("IsNetworkPositioningEnabled", "()Z");
  m_openLocation = m("OpenSystemLocationService", "()V");
  m_unmute = m("OnUnmute", "()V");
  m_touch = m("GetCurrentTouchEvent", "()Ljava/lang/String;");
  m_formatDate = m("GetFormattedDateTime", "(Ljava/util/Calendar;II)Ljava/lang/String;");
  m_oldLandmarks = m("GetOldLandmarksPath", "(Z)Ljava/lang/String;");
  m_feature = m("IsFeatureSupported", "(I)Z");
  m_apiLevel = m("GetAndroidAPILevel", "()I");
  m_socialRequest = m("RequestSocialNetworkConfirmation", "(IZ)V");
  m_socialPost = m("PostSocialNetworkMessage", "(ILjava/lang/String;)V");
  m_isInMapView = m("IsInMapView", "()Z");
}

// The gate for the calls into Java: null without an engine, without an environment or off the
// engine thread. A non-null result also proves that m_engine is set, which is why the helpers use
// it without a further test.
JNIEnv* UITouchListener::Env() const {
  JNIEnv* env = m_engine ? m_engine->GetEnv() : nullptr;
  return env && JNIEngine::OnEngineThread() ? env : nullptr;
}

// Drops the call silently when the method ID or the environment is missing. Small arguments follow
// the C rules for variadic calls: a jboolean travels as int and a float as double, and JNI reads
// them back by the method's signature.
void UITouchListener::CallVoid(jmethodID method, ...) {
  JNIEnv* env = Env();
  if (!method || !env) return;
  va_list args;
  va_start(args, method);
  env->CallStaticVoidMethodV(m_engine->GetNativeClass(), method, args);
  va_end(args);
  // An exception left pending would break the next JNI call, so it is cleared after each call.
  JNIEngine::ClearJavaException(env, "UITouchListener");
}

bool UITouchListener::CallBool(jmethodID method, ...) {
  JNIEnv* env = Env();
  if (!method || !env) return false;
  va_list args;
  va_start(args, method);
  const jboolean r = env->CallStaticBooleanMethodV(m_engine->GetNativeClass(), method, args);
  va_end(args);
  // The exception test comes first because the returned value means nothing after a throw.
  return !JNIEngine::ClearJavaException(env, "UITouchListener") && r == JNI_TRUE;
}

// Gives 0 when the call could not be made or Java threw, which a caller cannot tell from a real 0.
jint UITouchListener::CallInt(jmethodID method, ...) {
  JNIEnv* env = Env();
  if (!method || !env) return 0;
  va_list args;
  va_start(args, method);
  const jint r = env->CallStaticIntMethodV(m_engine->GetNativeClass(), method, args);
  va_end(args);
  return JNIEngine::ClearJavaException(env, "UITouchListener") ? 0 : r;
}

// The caller owns the returned local reference; passing it to CopyResult releases it.
jstring UITouchListener::CallString(jmethodID method, ...) {
  JNIEnv* env = Env();
  if (!method || !env) return nullptr;
  va_list args;
  va_start(args, method);
  jobject r = env->CallStaticObjectMethodV(m_engine->GetNativeClass(), method, args);
  va_end(args);
  if (JNIEngine::ClearJavaException(env, "UITouchListener")) return nullptr;
  return static_cast<jstring>(r);
}

// Copies the text to out and deletes s, so s must not be used afterwards. For a null s it returns
// false and leaves out as it was. Env() is used untested, because a non-null s can only have come
// from CallString on this same thread.
bool UITouchListener::CopyResult(jstring s, tq7Api::IString& out) {
  if (!s) return false;
  JNIEnv* env = Env();
  const bool ok = CopyJavaString(env, out, s);
  if (env->ExceptionCheck()) env->ExceptionClear();
  env->DeleteLocalRef(s);
  return ok;
}

void UITouchListener::DisplayMessage(int32_t code, const tq7Api::IString* text) {
  LocalString s(Env(), text);
  CallVoid(m_displayMessage, jint(code), s.get());
}

// Java is not asked: the listener gets 1, the value used for yes elsewhere here, before this
// method returns.
void UITouchListener::RequestConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* listener) {
  if (listener) listener->OnConfirmation(1);
}

// Stays in native code and stores the fix as the position source's last known position. A null or
// invalid position changes nothing, so the previous fix remains.
void UITouchListener::OnPositionInfoUpdated(const tq7Api::IPosition* position, int32_t) {
  PositionManager* m = m_engine ? m_engine->GetPositionManager() : nullptr;
  ExternalPositionSource* source = m ? m->GetPositionSource() : nullptr;
  if (!position || !source || !position->IsValid()) return;
  ExternalPosition& last = source->LastKnownPosition();
  last.SetTime2(int64_t(position->GetTime().GetMillisecondsSince1970()));
  last.SetTime1(int64_t(position->GetSourceTime().GetMillisecondsSince1970()));
  const tq7Api::IQualifiedCoordinates& q = position->GetQualifiedCoordinates();
  const tq7Api::ICoordinates& c = q.GetCoordinates();
  last.SetCoordinates(c.GetLatitude(), c.GetLongitude(), c.GetAltitude(), q.GetHorizontalAccuracy());
  // FlagA and ValueA carry the course, FlagB and ValueB the speed. The values are copied even when
  // the position lacks them, so a reader must test the flag first.
  last.SetFlagA(position->HasCourse());
  last.SetValueA(position->GetCourse());
  last.SetFlagB(position->HasSpeed());
  last.SetValueB(position->GetSpeed());
  last.SetMethod(position->GetMethod());
  last.SetValid(true);
}

void UITouchListener::OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* listener) {
  if (!m_engine) return;
  // Java cannot hold the native pointer, so it gets the number under which the map keeps the
  // listener.
  CallVoid(m_networkNeeded, jint(m_engine->GetListenersMap().addListener(listener)));
}

void UITouchListener::OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* listener,
                                          const tq7Api::IString* text) {
  if (!m_engine) return;
  const int id = m_engine->GetListenersMap().addListener(listener);
  LocalString s(Env(), text);
  // The Java string lives until the end of this method, so Java can read it throughout the call.
  CallVoid(m_yesNo, jint(id), s.get());
}

void UITouchListener::OnSwitchBacklight(bool on) { CallVoid(m_backlight, jboolean(on)); }
void UITouchListener::OnAutomaticColorsNotification(bool night) { CallVoid(m_autoColors, jboolean(night)); }
int32_t UITouchListener::GetEmailAccountsCount() { return CallInt(m_emailCount); }

bool UITouchListener::GetEmailAccount(int32_t index, tq7Api::IString& out) {
  return CopyResult(CallString(m_email, jint(index)), out);
}

void UITouchListener::SetFullScreenMode(bool on) {
  CallVoid(m_fullScreen, jboolean(on));
  // The engine records the state even if the Java call was skipped.
  if (m_engine) m_engine->SetStatusBarHidden(on);
}

void UITouchListener::OnShopConnectionStatusChanged(bool connected) { CallVoid(m_shopStatus, jboolean(connected)); }

// Off the engine thread none of the three outputs is touched. Otherwise each is fetched by its own
// Java call, so a missing name does not stop the id or the type.
void UITouchListener::GetCurrentUserAccount(int32_t& type, tq7Api::IString& name, tq7Api::IString& id) {
  if (!Env()) return;
  CopyResult(CallString(m_accountName), name);
  CopyResult(CallString(m_accountId), id);
  if (m_accountType) type = CallInt(m_accountType);
}

void UITouchListener::GetUserAccount(int32_t index, tq7Api::IString& name, tq7Api::IString& id) {
  CopyResult(CallString(m_userAccountName, jint(index)), name);
  CopyResult(CallString(m_userAccountId, jint(index)), id);
}

void UITouchListener::SetCurrentUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) {
  LocalString n(Env(), &name), i(Env(), &id);
  CallVoid(m_setCurrentAccount, jint(type), n.get(), i.get());
}

void UITouchListener::SetUserAccount(int32_t type, const tq7Api::IString& name, const tq7Api::IString& id) {
  LocalString n(Env(), &name), i(Env(), &id);
  CallVoid(m_setAccount, jint(type), n.get(), i.get());
}

void UITouchListener::GetLastKnownPosition(tq7Api::IString& out) { CopyResult(CallString(m_getLastKnown), out); }

void UITouchListener::SetLastKnownPosition(const tq7Api::IString& text) {
  LocalString s(Env(), &text);
  CallVoid(m_setLastKnown, s.get());
}

void UITouchListener::RegisterBatteryStateListener(int32_t level) { CallVoid(m_registerBattery, jint(level)); }
void UITouchListener::UnregisterBatteryStateListener() { CallVoid(m_unregisterBattery); }

// Repeats the helpers' checks because the result is an int array, which CallString does not
// handle. level and mode are written only when it returns true.
bool UITouchListener::GetBrightnessState(int32_t& level, int32_t& mode) {
  JNIEnv* env = Env();
  if (!env || !m_brightness) return false;
  jintArray a = static_cast<jintArray>(env->CallStaticObjectMethod(m_engine->GetNativeClass(), m_brightness));
  if (JNIEngine::ClearJavaException(env, "UITouchListener") || !a) return false;
  bool ok = false;
  // An array of another length is refused, as reading two elements from a shorter one would throw.
  if (env->GetArrayLength(a) == 2) {
    jint v[2] = {0, 0};
    env->GetIntArrayRegion(a, 0, 2, v);
    level = v[0];
    mode = v[1];
    JNI_LOG(kLogInfo, "UITouchListener::GetBrightnessState  currentLevel: %d; mode: %d", level, mode);
    ok = true;
  }
  env->DeleteLocalRef(a);
  return ok;
}

void UITouchListener::SetBrightnessState(int32_t level, float seconds) {
  JNI_LOG(kLogInfo, "UITouchListener::SetBrightnessState  level: %d, animationTime = %f", level, double(seconds));
  // Java's parameter is a float (F in the signature), but a variadic call passes it as a double,
  // hence jdouble.
  CallVoid(m_setBrightness, jint(level), jdouble(seconds));
}

bool UITouchListener::Use24HoursFormat() { return CallBool(m_use24); }

void UITouchListener::ShareThisApp(const tq7Api::IString& subject, const tq7Api::IString& message) {
  JNI_LOG(kLogWarning, "UITouchListener::ShareThisApp(), subject = %s, message = %s", Narrow(subject).c_str(),
          Narrow(message).c_str());
  LocalString s(Env(), &subject), m(Env(), &message);
  CallVoid(m_share, s.get(), m.get());
}

void UITouchListener::RateThisApp() {
  JNI_LOG(kLogInfo, "UITouchListener::RateThisApp()");
  CallVoid(m_rate);
}

void UITouchListener::SetScreenState(bool on) { CallVoid(m_screenState, jboolean(on)); }
void UITouchListener::ExitApplication() { CallVoid(m_exit); }
void UITouchListener::SetMagneticFieldDetectionState(bool on) { CallVoid(m_magnetic, jboolean(on)); }
void UITouchListener::OpenSystemLocationService() { CallVoid(m_openLocation); }
void UITouchListener::OnUnmute() { CallVoid(m_unmute); }

// Returns 0 with the path in out, or -11 when the method is missing or Java gives no text.
int32_t UITouchListener::GetOldLandmarksPath(tq7Api::IString& out, bool internal) {
  if (!m_oldLandmarks) return -11;
  return CopyResult(CallString(m_oldLandmarks, jboolean(internal)), out) ? 0 : -11;
}

bool UITouchListener::IsFeatureSupported(int32_t feature) { return CallBool(m_feature, jint(feature)); }

bool UITouchListener::GetAndroidAPILevel(int32_t& level) {
  // Checked here as well as in CallInt, so that a call that cannot be made returns false and
  // leaves level alone.
  if (!m_apiLevel || !Env()) return false;
  level = CallInt(m_apiLevel);
  JNI_LOG(kLogInfo, "TEST_API     JNIEngine.GetAndroidAPILevel - APILevel: %d", level);
  return true;
}

void UITouchListener::PostSocialNetworkMessage(int32_t network, const tq7Api::IString& text) {
  LocalString s(Env(), &text);
  CallVoid(m_socialPost, jint(network), s.get());
}

// Java packs the three numbers into one text, which is parsed here. result starts at -1 and
// becomes 1 only if all three parse and none is -1.
void UITouchListener::GetCurrentTouchEvent(int32_t& result, int32_t& a, int32_t& b, int32_t& c) {
  result = -1;
  jstring s = CallString(m_touch);
  if (!s) return;
  JNIEnv* env = Env();
  const jsize n = env->GetStringLength(s);
  const jchar* units = env->GetStringChars(s, nullptr);
  std::string text;
  // GetStringChars gives no terminating zero, so the loop goes by length. The low byte is enough
  // for digits, commas and minus signs.
  for (jsize i = 0; units && i < n; ++i) text += char(units[i] & 0xFF);
  if (units) env->ReleaseStringChars(s, units);
  env->DeleteLocalRef(s);
  int x = -1, y = -1, z = -1;
  // "12, 340, 0" sets a, b and c to 12, 340 and 0 and result to 1. "-1, -1, -1" also parses and
  // fills them, but result stays -1. With fewer than three numbers they keep their old values.
  if (sscanf(text.c_str(), "%d, %d, %d", &x, &y, &z) == 3) {
    a = x;
    b = y;
    c = z;
    if (x != -1 && y != -1 && z != -1) result = 1;
  }
}

int32_t UITouchListener::GetFormattedDateTime(const tq7Api::ITime& time, int32_t flags, tq7Api::IString& out) {
  // 0x102 gives date style 2 and time style 0x100, and is accepted. 0x002 has no time style and
  // 0x104 has date style 4, so both give -15. The time style is passed to Java unshifted, as
  // 0x100, 0x200 or 0x300.
  const int32_t dateStyle = flags & 0xFF, timeStyle = flags & 0x300;
  if (dateStyle >= 4 || timeStyle == 0) return -15;
  JNIEnv* env = Env();
  if (!env) return -11;
  jclass calendarClass = env->FindClass("java/util/Calendar");
  if (!calendarClass) {
    env->ExceptionClear();
    return -11;
  }
  int32_t result = -11;
  jmethodID getInstance = env->GetStaticMethodID(calendarClass, "getInstance", "()Ljava/util/Calendar;");
  // Looked up only if getInstance was found, since a failed lookup leaves an exception pending and
  // a second lookup must not run then.
  jmethodID set = getInstance ? env->GetMethodID(calendarClass, "set", "(IIIIII)V") : nullptr;
  if (env->ExceptionCheck()) env->ExceptionClear();
  jobject calendar = set ? env->CallStaticObjectMethod(calendarClass, getInstance) : nullptr;
  // A throw makes calendar null, so result keeps its initial -11.
  if (JNIEngine::ClearJavaException(env, "UITouchListener")) calendar = nullptr;
  if (calendar) {
    // (Java counts months from 0.)
    env->CallVoidMethod(calendar, set, jint(time.GetYear()), jint(time.GetMonth() - 1), jint(time.GetDay()),
                        jint(time.GetHour()), jint(time.GetMinute()), jint(time.GetSecond()));
    // If set() threw, the calendar may not hold the requested time, so it is not formatted.
    if (!JNIEngine::ClearJavaException(env, "UITouchListener") && m_formatDate) {
      jstring text = CallString(m_formatDate, calendar, jint(dateStyle), jint(timeStyle));
      // From here a failure means that Java gave no usable text, which is reported as -1 rather
      // than -11.
      result = CopyResult(text, out) ? 0 : -1;
    }
    env->DeleteLocalRef(calendar);
  }
  env->DeleteLocalRef(calendarClass);
  return result;
}

void UITouchListener::RequestSocialNetworkConfirmation(int32_t id, tq7Api::ITQ7CommonUiConfirmationListener* listener,
                                                       bool flag) {
  // Stored before the call, so an answer that Java sends during it already finds the listener. The
  // pointer is not owned: the listener must live until it is answered or replaced.
  m_social[id] = listener;
  CallVoid(m_socialRequest, jint(id), jboolean(flag));
}

bool UITouchListener::SendSocialNetworkConfirmation(bool confirmed, int32_t id, const tq7Api::IString& first,
                                                    const tq7Api::IString& second, const tq7Api::IString& third) {
  auto it = m_social.find(id);
  if (it == m_social.end()) return false;
  tq7Api::ITQ7CommonUiConfirmationListener* listener = it->second;
  // Erased before the listener runs, so a new request for this id made from inside the callback is
  // kept. A second answer to the same request finds nothing and returns false.
  m_social.erase(it);
  // A listener that can take the account texts gets them through OnAnswer; others get just 1 or 0.
  // A null listener is skipped, and the request still counts as answered.
  if (auto* social = dynamic_cast<ISocialAnswerListener*>(listener))
    social->OnAnswer(confirmed ? 1 : 0, first, second, third);
  else if (listener)
    listener->OnConfirmation(confirmed ? 1 : 0);
  return true;
}

bool UIHostListener::IsShopUserLoggedIn() {
  ShopController* shop = ShopController::existing();
  return shop && shop->IsLoggedIn();
}

void UIHostListener::RequestSocialNetworkConfirmation(int32 network,
                                                      tq7Api::ITQ7SocialNetworkConfirmationListener* l, bool flag) {
  // Wraps the controller's listener, because the Java side's answer must be turned into a call
  // that also names the network. The wrapper stays in m_socialAnswers after the answer, until the
  // next question for that network or the end of this host.
  std::unique_ptr<SocialAnswer> answer(new SocialAnswer(l, network));
  // Java's pending request of the id points at the new answer before the
  // one it replaces goes.
  m_ui.RequestSocialNetworkConfirmation(network, answer.get(), flag);
  m_socialAnswers[network] = std::move(answer);
}

void UIHostListener::DisplayMessage(const tq7PWString& text, int32 code) {
  // A temporary on the stack is enough: its text is turned into a Java string before the call
  // returns.
  const tq7ApiImpl::TStringImpl s(text.GetString());
  m_ui.DisplayMessage(code, &s);
}

void UIHostListener::OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* answer, const tq7PWString& text) {
  const tq7ApiImpl::TStringImpl s(text.GetString());
  m_ui.OnYesNoConfirmation(answer, &s);
}

void UIHostListener::AskTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  // Without the questions object nothing is queued and answer is not called, so a caller must not
  // wait for a reply in that case.
  if (mvc::CNavigationQuestions* questions = mvc::GetNavigationQuestions())
    questions->Notifications().ShowTermsAndConditions(answer);
}

void UIHostListener::AskLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* answer) {
  if (mvc::CNavigationQuestions* questions = mvc::GetNavigationQuestions())
    questions->Notifications().ShowLocationAccess(answer);
}

}  // namespace TQ7
