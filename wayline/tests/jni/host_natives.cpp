// Test-only natives of the Java host: an off-screen GL context current on
// the calling thread with its read-back, the log capture, and access to the
// engine object's clock inside libwayline.so (the one engine copy).
#include <android/log_capture.h>
#include <jni.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <testing/egl_headless.h>

#include <string>
#include <vector>

#include <ApiServices.h>
#include <CommonUiApi.h>
#include <CommonSettings.h>
#include <ServicesManager.h>
#include <TimerService.h>

#include "Engine/ApiImpl/CommonSettings.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/ApiImpl/CompassService.h"
#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Extras/ContentManager.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "JNIEngine.h"
#include "OnlineListeners.h"
#include "AndroidCamera.h"
#include "CloudSync.h"
#include "Icon/IconService.h"
#include "IconsManager.h"
#include "Engine/Managers/AugReal.h"
#include "ScreenAdapter.h"
#include "PositionManager.h"
#include "Platform/Periphery/ApiList.h"
#include "SearchSys/inc/Navigation/SpeakTurns.h"
#include "SearchSys/inc/Routing/SignDetail.h"
#include "Sound/Prompt.h"
#include "TtsPlayer.h"
#include "UITouchListener.h"
#include "Platform/Startup/StaticData.h"
#include "JNIEngineWrapper.h"
#include "TString.h"
#include "support/timer_tick_counter.h"
#include "support/thumbnail_recorder.h"
#include "support/sound_playing_recorder.h"
#include "support/position_text_host.h"
#include "support/bridge_host_recorders.h"
#include "support/raw_sound_preferences.h"
#include "support/bridge_prompt_output.h"

namespace {

testing_support::HeadlessGL* g_gl = nullptr;
// A framebuffer of another size in the same context (a resized surface).
GLuint g_fbo = 0, g_color = 0, g_depth = 0;
int g_width = 0, g_height = 0;

void DropResized() {
  if (g_fbo) glDeleteFramebuffers(1, &g_fbo);
  if (g_color) glDeleteRenderbuffers(1, &g_color);
  if (g_depth) glDeleteRenderbuffers(1, &g_depth);
  g_fbo = g_color = g_depth = 0;
}

using CountingListener = wayline_test::TimerTickCounter;
CountingListener g_listeners[2];

tq7Api::ITimerService* Clock() {
  TQ7::JNIEngine* engine = TQ7::JNIEngine::Instance();
  return engine ? static_cast<tq7Api::ITimerService*>(engine) : nullptr;
}

TQ7::PositionManager* Positions() {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  return e ? e->GetPositionManager() : nullptr;
}

using CompassRecorder = wayline_test::CompassEventsRecorder;
CompassRecorder g_compass;

using EmptyHost = wayline_test::PositionTextHost;

jdoubleArray Doubles(JNIEnv* env, const std::vector<double>& values) {
  jdoubleArray a = env->NewDoubleArray(jsize(values.size()));
  if (a) env->SetDoubleArrayRegion(a, 0, jsize(values.size()), values.data());
  return a;
}

using SpeechRecorder = wayline_test::SoundPlayingRecorder;
SpeechRecorder g_speech[2];

TQ7::TtsPlayer* Speech() {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  return e ? e->GetTtsPlayer() : nullptr;
}

std::string Utf8(JNIEnv* env, jstring s) {
  const char* c = s ? env->GetStringUTFChars(s, nullptr) : nullptr;
  std::string out = c ? c : "";
  if (c) env->ReleaseStringUTFChars(s, c);
  return out;
}

std::u16string Utf16(JNIEnv* env, jstring s) {
  std::u16string out;
  if (!s) return out;
  const jsize n = env->GetStringLength(s);
  out.resize(size_t(n));
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(&out[0]));
  return out;
}

using CloudRecorder = wayline_test::CloudEventsRecorder;
CloudRecorder g_cloud[3];

tq7PWString Wide(JNIEnv* env, jstring s) {
  const std::u16string u = Utf16(env, s);
  return tq7PWString(u.c_str());
}

// The camera the augmented-reality view holds.
tq7Api::ICamera* ViewCamera() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  CAugReal* ar = scene ? scene->GetAugReal() : nullptr;
  return ar ? ar->GetCamera() : nullptr;
}
const uint8_t* g_frame = nullptr;
tq7Api::TCameraFrameInfo g_frameInfo;

TQ7::UITouchListener* UI() {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  return e ? e->GetUIListener() : nullptr;
}

using AnswerRecorder = wayline_test::ConfirmationEventsRecorder;
AnswerRecorder g_answers[2];

}  // namespace

extern "C" {

// The engine's UI listener asked as the engine asks it; each answer as text.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_brightness(JNIEnv* env, jclass) {
  TQ7::UITouchListener* l = UI();
  if (!l) return nullptr;
  int32_t level = 7, mode = 8;
  const bool ok = l->GetScreenBrightnessStatus(level, mode);
  return env->NewStringUTF(((ok ? "true " : "false ") + std::to_string(level) + " " + std::to_string(mode)).c_str());
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_touch(JNIEnv* env, jclass) {
  TQ7::UITouchListener* l = UI();
  if (!l) return nullptr;
  int32_t r = 0, a = 0, b = 0, c = 0;
  l->GetCurrentTouchEvent(r, a, b, c);
  return env->NewStringUTF((std::to_string(r) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                            std::to_string(c)).c_str());
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_formatDate(JNIEnv* env, jclass, jintArray fields,
                                                                        jint flags) {
  TQ7::UITouchListener* l = UI();
  if (!l) return nullptr;
  jint f[6] = {0, 0, 0, 0, 0, 0};
  env->GetIntArrayRegion(fields, 0, 6, f);
  tq7ApiImpl::TTimeImpl time;
  time.Set(f[0], f[1], f[2], f[3], f[4], f[5], 0);
  tq7Api::TString out;
  const int32_t r = l->GetFormattedDateTime(time, flags, out);
  const std::string text = out.GetBuffer() ? std::string(tq7PAString(tq7PWString(out.GetBuffer())).GetString()) : "";
  return env->NewStringUTF((std::to_string(r) + " " + text).c_str());
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_oldLandmarks(JNIEnv* env, jclass, jboolean internal) {
  TQ7::UITouchListener* l = UI();
  if (!l) return nullptr;
  tq7Api::TString out;
  const int32_t r = l->GetOldLandmarksPath(out, internal != 0);
  const std::string text = out.GetBuffer() ? std::string(tq7PAString(tq7PWString(out.GetBuffer())).GetString()) : "";
  return env->NewStringUTF((std::to_string(r) + " " + text).c_str());
}
// Questions: 0 the listener-only one, 1 yes/no with the text, 2 network
// needed, 3 a social request of id (text: the id), 4 the screen
// controller's social question for network id, for recorder k.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostUI_ask(JNIEnv* env, jclass, jint kind, jint k, jint id,
                                                              jstring text) {
  TQ7::UITouchListener* l = UI();
  if (!l) return;
  const std::u16string t = Utf16(env, text);
  tq7Api::TString s(t.c_str(), int(t.size()));
  if (kind == 0) l->RequestConfirmation(&g_answers[k & 1]);
  if (kind == 1) l->OnYesNoConfirmation(&g_answers[k & 1], text ? &s : nullptr);
  if (kind == 2) l->OnNetworkConnectionNeeded(&g_answers[k & 1]);
  if (kind == 3) l->RequestSocialNetworkConfirmation(id, &g_answers[k & 1], true);
  if (kind == 4 && CNavInstructionsRenderer::HasInstance())
    CNavInstructionsRenderer::GetInstance()->AskSocialNetwork(id, &g_answers[k & 1], true);
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_answers(JNIEnv* env, jclass, jint k) {
  std::string out = g_answers[k & 1].events;
  g_answers[k & 1].events.clear();
  return env->NewStringUTF(out.c_str());
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostUI_fullScreen(JNIEnv*, jclass, jboolean on) {
  TQ7::UITouchListener* l = UI();
  if (!l) return JNI_FALSE;
  l->SetFullScreenMode(on != 0);
  return TQ7::JNIEngine::Instance()->IsStatusBarHidden() ? JNI_TRUE : JNI_FALSE;
}
// A valid fix handed to the listener; then the source's last known and
// current latitudes and the last known one's validity.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostUI_positionFix(JNIEnv* env, jclass, jdouble lat,
                                                                              jdouble lon) {
  TQ7::UITouchListener* l = UI();
  TQ7::PositionManager* m = Positions();
  if (!l || !m) return nullptr;
  tq7ApiImpl::TPositionImpl p;
  p.Coordinates().GetCoordinates().Set(lat, lon, 12.0);
  p.Coordinates().SetHorizontalAccuracy(6.0);
  p.SetValid(true);
  p.SetMethod(2);
  l->OnPositionInfoUpdated(&p, 0);
  TQ7::ExternalPositionSource* s = m->GetPositionSource();
  return Doubles(env, {s->LastKnownPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                       s->CurrentPosition().GetQualifiedCoordinates().GetCoordinates().GetLatitude(),
                       s->LastKnownPosition().IsValid() ? 1.0 : 0.0, double(s->LastKnownPosition().GetMethod())});
}
// Several plain operations: message, backlight, accounts, sharing.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_misc(JNIEnv* env, jclass) {
  TQ7::UITouchListener* l = UI();
  if (!l) return nullptr;
  tq7Api::TString text(u"Route calculated");
  l->DisplayMessage(12, &text);
  l->DisplayMessage(13, nullptr);
  l->OnSwitchBacklight(true);
  int32_t type = -5;
  tq7Api::TString name, id;
  l->GetCurrentUserAccount(type, name, id);
  tq7Api::TString account(u"Anna"), accountId(u"anna@example.org");
  l->SetUserAccount(3, account, accountId);
  tq7Api::TString subject(u"Wayline"), message(u"Try it");
  l->ShareThisApp(subject, message);
  l->SetScreenBrightness(40, 0.5f);
  int32_t api = 0;
  const bool hasApi = l->GetAndroidAPILevel(api);
  const std::string n = name.GetBuffer() ? std::string(tq7PAString(tq7PWString(name.GetBuffer())).GetString()) : "-";
  const std::string i = id.GetBuffer() ? std::string(tq7PAString(tq7PWString(id.GetBuffer())).GetString()) : "-";
  return env->NewStringUTF((std::to_string(type) + " " + n + " " + i + " " + (hasApi ? std::to_string(api) : "none") +
                            " " + std::to_string(l->GetEmailAccountsCount()))
                               .c_str());
}

using ToldScreenshots = wayline_test::ThumbnailRecorder;
ToldScreenshots g_screenshots;

// A map screenshot queued through the common UI's utility (the controller
// renders it later); its result.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostUI_queueScreenshot(JNIEnv* env, jclass, jdouble lat, jdouble lon,
                                                                          jstring path, jint w, jint h) {
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  const char* file = path ? env->GetStringUTFChars(path, nullptr) : nullptr;
  if (!util || !file) return -100;
  const tq7Api::TString name(file);
  env->ReleaseStringUTFChars(path, file);
  const tq7ApiImpl::TCoordinates centre(lat, lon, 0);
  return util->SaveMapAsImage(centre, name, w, h, false, &g_screenshots);
}

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostUI_screenshotsTold(JNIEnv* env, jclass) {
  return env->NewStringUTF(g_screenshots.Told().c_str());
}

// Icon id drawn by the engine's icon service into memory of its own
// (32 bits a pixel); null when it draws nothing.
JNIEXPORT jbyteArray JNICALL Java_com_tarsel_terra5_host_HostIcons_drawInEngine(JNIEnv* env, jclass, jint id, jint w,
                                                                                jint h) {
  tq7Api::CServicesManager* m = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  tq7Api::IIconDatabase* db = m ? m->GetIconDatabase() : nullptr;
  if (!db || w <= 0 || h <= 0) return nullptr;
  std::vector<uint8_t> bits(size_t(w) * size_t(h) * 4, 0);
  if (static_cast<tq7Api::Icon::Service*>(db)->DrawIcon(uint32(id), bits.data(), w, h, 32, w * 4) != 0) return nullptr;
  jbyteArray a = env->NewByteArray(jsize(bits.size()));
  if (a) env->SetByteArrayRegion(a, 0, jsize(bits.size()), reinterpret_cast<const jbyte*>(bits.data()));
  return a;
}

// The download state and badge as the screen controller's icons draw them
// into memory of their own (32 bits a pixel); null when they draw nothing.
JNIEXPORT jbyteArray JNICALL Java_com_tarsel_terra5_host_HostIcons_decorations(JNIEnv* env, jclass, jint kind,
                                                                               jint value, jint badgeKind,
                                                                               jint badgeValue, jint w, jint h) {
  if (!CNavInstructionsRenderer::HasInstance() || w <= 0 || h <= 0 || w > 512 || h > 512) return nullptr;
  std::vector<uint8_t> bits(size_t(w) * size_t(h) * 4, 0);
  TQ7::IconsManager::DirectBufferBitmap bitmap(bits.data(), w, h);
  if (!CNavInstructionsRenderer::GetInstance()->GetIcons().DrawDecorations(bitmap, kind, badgeKind, value, badgeValue))
    return nullptr;
  jbyteArray a = env->NewByteArray(jsize(bits.size()));
  if (a) env->SetByteArrayRegion(a, 0, jsize(bits.size()), reinterpret_cast<const jbyte*>(bits.data()));
  return a;
}

// Whether a screen controller exists, and whether it is the one the running
// engine's scene draws its layer with.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostIcons_hasController(JNIEnv*, jclass) {
  return CNavInstructionsRenderer::HasInstance() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostIcons_controllerOnScene(JNIEnv*, jclass) {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  if (!scene || !CNavInstructionsRenderer::HasInstance()) return JNI_FALSE;
  tq7Api::ITQ7UICustomization* controller = CNavInstructionsRenderer::GetInstance();
  return scene->GetNavInstructions() == controller ? JNI_TRUE : JNI_FALSE;
}

// The augmented-reality view's camera: a frame requested (its bytes, null
// when none), its description, its release; the preview; the screen's
// camera start; whether the view holds the bridge's camera.
JNIEXPORT jbyteArray JNICALL Java_com_tarsel_terra5_host_HostCamera_request(JNIEnv* env, jclass) {
  tq7Api::ICamera* c = ViewCamera();
  if (!c) return nullptr;
  g_frameInfo = tq7Api::TCameraFrameInfo();
  const uint8_t* frame = c->RequestFrame(g_frameInfo);
  if (!frame) return nullptr;
  g_frame = frame;
  const jsize n = jsize(g_frameInfo.width) * jsize(g_frameInfo.height);
  jbyteArray a = env->NewByteArray(n);
  if (a) env->SetByteArrayRegion(a, 0, n, reinterpret_cast<const jbyte*>(frame));
  return a;
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostCamera_info(JNIEnv* env, jclass) {
  char text[96];
  snprintf(text, sizeof text, "%d %d %d %g %g", g_frameInfo.width, g_frameInfo.height, g_frameInfo.rotation,
           double(g_frameInfo.horizontalAngle), double(g_frameInfo.verticalAngle));
  return env->NewStringUTF(text);
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCamera_release(JNIEnv*, jclass) {
  if (tq7Api::ICamera* c = ViewCamera()) c->ReleaseFrame(g_frame);
  g_frame = nullptr;
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCamera_enablePreview(JNIEnv*, jclass, jboolean on) {
  if (tq7Api::ICamera* c = ViewCamera()) c->EnablePreview(on != 0);
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostCamera_imageAvailable(JNIEnv*, jclass) {
  tq7Api::ICamera* c = ViewCamera();
  return c && c->IsPreviewEnabled() ? JNI_TRUE : JNI_FALSE;
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCamera_startFromScreen(JNIEnv*, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  if (e) e->Screen()->StartCamera(nullptr);
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostCamera_viewHoldsJavasCamera(JNIEnv*, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  tq7Api::ICamera* c = ViewCamera();
  return c && e && e->GetCameraManager() && c == e->GetCameraManager()->GetCamera() && e->Screen()->GetCamera() == c
             ? JNI_TRUE
             : JNI_FALSE;
}
// The map menu's augmented-view switch: the next view mode of the cycle.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCamera_toggleAugmentedView(JNIEnv*, jclass) {
  CTQ7CommonUiAugRealController::GetInstance()->ToggleARMode();
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostCamera_hasBuffer(JNIEnv*, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  TQ7::CameraManager* m = e ? e->GetCameraManager() : nullptr;
  return m && m->GetCamera()->HasBuffer() ? JNI_TRUE : JNI_FALSE;
}


// The cloud storage the engine was handed: requests for listener k (0 to
// 2; 3 a null listener), and what the listeners heard.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostCloud_exists(JNIEnv*, jclass) {
  return TQ7::CloudSync::Instance() ? JNI_TRUE : JNI_FALSE;
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCloud_request(JNIEnv* env, jclass, jint kind, jint k,
                                                                     jstring text) {
  TQ7::CloudSync* c = TQ7::CloudSync::Instance();
  if (!c) return;
  CloudRecorder* l = k >= 0 && k < 3 ? &g_cloud[k] : nullptr;
  const tq7PWString t = Wide(env, text);
  if (kind == 0) c->isContentAvailable(t, l);
  if (kind == 1) c->createContent(t, l);
  if (kind == 2) c->updateContent(t, l);
  if (kind == 3) c->requestCloudSyncAuthorization(l);
  if (kind == 4) c->requestCloudSyncDisconnect();
  if (kind == 5) c->addCloudSyncListener(l);
  if (kind == 6) c->removeCloudSyncListener(l);
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostCloud_events(JNIEnv* env, jclass, jint k) {
  std::string out = g_cloud[k % 3].events;
  g_cloud[k % 3].events.clear();
  return env->NewStringUTF(out.c_str());
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostCloud_pending(JNIEnv*, jclass, jint kind) {
  TQ7::CloudSync* c = TQ7::CloudSync::Instance();
  return c ? jint(c->Pending(TQ7::CloudSync::Kind(kind))) : -1;
}
// An alert zone added or removed by the screen controller, as its Alerts
// store does for an alert that a merge or the editor changed.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCloud_alertZone(JNIEnv* env, jclass, jboolean add, jdouble lat,
                                                                       jdouble lon, jint radius, jstring id) {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  if (add)
    c->AddAlertZone(lat, lon, radius, Wide(env, id));
  else
    c->RemoveAlertZone(Wide(env, id));
}

// The screen controller's sound and status-bar notices, in the order its
// sound player and its background and alerts steps give them: a sound
// started and ended, the application's icon shown and hidden, a text for
// a duration.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCloud_controllerNotices(JNIEnv* env, jclass, jstring text,
                                                                               jint duration) {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  c->OnPlaySoundStarted();
  c->OnPlaySoundFinished();
  c->OnNotificationsChanged();
  c->OnNotificationsCleared();
  c->OnNotification(duration, 1, Wide(env, text));
}
// The screen controller's debug setter, which the search screen's debug word
// calls with the switched mode.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostCloud_debugMode(JNIEnv*, jclass, jboolean on) {
  if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->SetDebugFlag(on);
}


// Speech: the engine's sound service speaks a text for listener k (its
// answer); the speech player plays tagged sources of the given kinds
// directly for listener k; the listeners' calls; the player's cancel.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_say(JNIEnv* env, jclass, jint k, jstring text) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  tq7Api::ISoundPlayingService* service = e ? e->GetSoundService() : nullptr;
  if (!service) return -1000;
  const std::u16string t = Utf16(env, text);
  tq7Api::TString s(t.c_str(), int(t.size()));
  return service->PlayText(s, &g_speech[k & 1], nullptr);
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_play(JNIEnv* env, jclass, jint k, jobjectArray tagged,
                                                                    jintArray kinds, jint volume) {
  TQ7::TtsPlayer* player = Speech();
  if (!player) return -1000;
  typedef tq7ApiImpl::CListImpl<tq7Api::ISoundSource, tq7Api::Sound::Tts::TtsSoundSource> TList;
  TList list;
  const jsize n = tagged ? env->GetArrayLength(tagged) : 0;
  std::vector<jint> k2(size_t(n) + 1);
  if (n) env->GetIntArrayRegion(kinds, 0, n, k2.data());
  for (jsize i = 0; i < n; ++i) {
    jstring t = static_cast<jstring>(env->GetObjectArrayElement(tagged, i));
    const std::u16string text = Utf16(env, t);
    env->DeleteLocalRef(t);
    tq7Api::Sound::Tts::TtsSoundSource source(tq7Api::Sound::Tts::Text(text.c_str()),
                                              tq7Api::ISoundSource::TTtsMimeType(k2[size_t(i)]));
    list.Add(source);
  }
  wayline_test::RawSoundPreferences prefs;
  prefs.volume = volume;
  return player->PlayList(tagged ? &list : nullptr, prefs, &g_speech[k & 1]);
}
// The host's output of the engine's voice prompt, as guidance's is: the
// finished prompt played through the engine's sound service (and so
// through the speech player to Java), busy while that plays.
namespace {
using HostPromptOutput = wayline_test::BridgePromptOutput;
HostPromptOutput g_promptOutput;
}  // namespace

// The engine's voice prompt with speech on speaks the text as guidance
// does, through the host's output when it has no other; then whether the
// prompt is idle (the audio state).
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_prompt(JNIEnv* env, jclass, jstring text) {
  tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt();
  if (!prompt) return -1;
  if (!prompt->GetOutput()) prompt->SetOutput(&g_promptOutput);
  if (text) {
    prompt->SetTtsEnabled(true);
    const std::u16string t = Utf16(env, text);
    prompt->AddText(tq7PWString(t.c_str()), tq7PWString(t.c_str()));
    if (!prompt->Play()) return -2;
  }
  return prompt->IsIdle() ? 1 : 0;
}
// The signpost of the next turn as guidance speaks it (items of the given
// kinds and sign texts, road numbers on shield level 1) through the engine's
// voice prompt: the road number and the direction its speech player can
// speak; -2 when there is nothing to speak.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_signpost(JNIEnv* env, jclass, jobjectArray texts,
                                                                      jintArray kinds) {
  tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt();
  if (!prompt || !texts || !kinds) return -1;
  if (!prompt->GetOutput()) prompt->SetOutput(&g_promptOutput);
  CSignDetailRecord sign;
  const jsize n = env->GetArrayLength(texts);
  std::vector<jint> k(size_t(n) + 1);
  if (n) env->GetIntArrayRegion(kinds, 0, n, k.data());
  for (jsize i = 0; i < n; ++i) {
    jstring t = static_cast<jstring>(env->GetObjectArrayElement(texts, i));
    TSignDetailItem item;
    item.nType = uint32(k[size_t(i)]);
    item.wszText = tq7PWString(Utf16(env, t).c_str());
    env->DeleteLocalRef(t);
    sign.arrItems.push_back(item);
  }
  TSpeakState state;
  state.nextKind = 24;
  state.textToSpeech = true;
  state.signpost = &sign;
  prompt->SetTtsEnabled(true);
  prompt->Clear();
  CSpeakTurns turns(state);
  turns.SetPrompt(prompt);
  turns.AddSignpostSpeech();
  if (prompt->GetItemsCount() == 0) return -2;
  return prompt->Play() ? 0 : -3;
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostSpeech_events(JNIEnv* env, jclass, jint k) {
  std::string out = g_speech[k & 1].events;
  g_speech[k & 1].events.clear();
  return env->NewStringUTF(out.c_str());
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_cancel(JNIEnv*, jclass, jint k) {
  TQ7::TtsPlayer* player = Speech();
  return player ? player->Cancel(&g_speech[k & 1]) : -1000;
}
// The player's answers: "busy mime0 mime1 kind1 kind2 kind4 kind5 engine's
// speech player" as 0/1, then the volume.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostSpeech_state(JNIEnv* env, jclass) {
  TQ7::TtsPlayer* p = Speech();
  if (!p) return nullptr;
  tq7Api::Audio::Prompt* prompt = tq7Api::Audio::GetEnginePrompt();
  std::string out;
  for (bool b : {p->IsBusy(), p->SupportsMimeType(tq7Api::ISound::eMimeMp3), p->SupportsMimeType(tq7Api::ISound::eMimeTts),
                 p->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsText),
                 p->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsRoadCode),
                 p->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsXSampa),
                 p->SupportsTtsMimeType(tq7Api::ISoundSource::eTtsLhp),
                 prompt != nullptr && prompt->GetTtsPlayer() == p})
    out += b ? "1" : "0";
  return env->NewStringUTF((out + " " + std::to_string(p->GetPreferences()->GetVolume())).c_str());
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_supportLevel(JNIEnv* env, jclass, jstring l, jstring r) {
  TQ7::TtsPlayer* p = Speech();
  if (!p) return -1000;
  const std::u16string a = Utf16(env, l), b = Utf16(env, r);
  return p->GetTtsSuportLevel(tq7Api::TString(a.c_str(), int(a.size())), tq7Api::TString(b.c_str(), int(b.size())));
}
// The languages: "code/country" of the current, the default and the
// supported ones, separated by spaces ("-17" without Java's array).
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostSpeech_languages(JNIEnv* env, jclass) {
  TQ7::TtsPlayer* p = Speech();
  if (!p) return nullptr;
  TQ7::TtsPlayer::TLocale l;
  std::string out = p->GetCurrentLanguage(l) ? l.first + "/" + l.second : "-";
  out += " " + (p->GetDefaultLanguage(l) ? l.first + "/" + l.second : std::string("-"));
  std::vector<TQ7::TtsPlayer::TLocale> all;
  const int32 r = p->GetSupportedLanguages(all);
  if (r != 0) out += " " + std::to_string(r);
  for (const auto& x : all) out += " " + x.first + "/" + x.second;
  return env->NewStringUTF(out.c_str());
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_setLanguage(JNIEnv* env, jclass, jstring l, jstring c) {
  TQ7::TtsPlayer* p = Speech();
  if (!p) return -1000;
  tq7ApiImpl::CISOCodeImpl language, country;
  const std::string a = Utf8(env, l), b = Utf8(env, c);
  language.Set(a.c_str(), int(a.size()));
  country.Set(b.c_str(), int(b.size()));
  return p->SetLanguage(language, c ? &country : nullptr);
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSpeech_bufferCapacity(JNIEnv*, jclass, jboolean release) {
  TQ7::TtsPlayer* p = Speech();
  if (!p) return -1;
  if (release) p->ReleaseBuffers();
  return jint(p->GetBufferCapacity());
}


// The current position of Java's position source, its values in slot
// order: method, state, valid, course flag and value, speed flag and value,
// time, latitude, longitude, altitude, accuracy, reserved count, source
// time, then the fix count and the source's status. Null without a source.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_current(JNIEnv* env, jclass) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalPositionSource* s = m ? m->GetPositionSource() : nullptr;
  if (!s) return nullptr;
  const TQ7::ExternalPosition& p = s->CurrentPosition();
  const tq7Api::ICoordinates& c = p.GetQualifiedCoordinates().GetCoordinates();
  return Doubles(env, {double(p.GetMethod()), double(p.GetPositionState()), p.IsValid() ? 1.0 : 0.0,
                       p.HasCourse() ? 1.0 : 0.0, p.GetCourse(), p.HasSpeed() ? 1.0 : 0.0, p.GetSpeed(),
                       double(p.GetTime().GetMillisecondsSince1970()), c.GetLatitude(), c.GetLongitude(),
                       c.GetAltitude(), p.GetQualifiedCoordinates().GetHorizontalAccuracy(),
                       double(p.GetSatelliteCount()), double(p.GetSourceTime().GetMillisecondsSince1970()),
                       double(s->GetFixCount()), double(s->GetStatus()), double(s->GetUpdateInterval()),
                       p.GetAddress() ? 1.0 : 0.0});
}

// The current position's satellites: per element in use, a, b, number, c.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostSources_satellites(JNIEnv* env, jclass) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalPositionSource* s = m ? m->GetPositionSource() : nullptr;
  if (!s) return nullptr;
  const tq7Api::IList<tq7Api::ISatelliteInfo>& list = s->CurrentPosition().GetSatellites();
  std::vector<jint> values;
  for (int i = 0; i < list.Count(); ++i) {
    const tq7Api::ISatelliteInfo* e = list.GetAt(i);
    values.insert(values.end(), {e->IsUsedInFix() ? 1 : 0, e->GetAzimuth(), e->GetElevation(), e->GetId(),
                                 e->GetSignalStrength()});
  }
  jintArray a = env->NewIntArray(jsize(values.size()));
  if (a) env->SetIntArrayRegion(a, 0, jsize(values.size()), values.data());
  return a;
}

// One sensor update of the engine, then what it holds: latitude,
// longitude, its fix flag, and whether navigation has a fix.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_sensorLocation(JNIEnv* env, jclass) {
  if (!CStaticData::Exists() || !CStaticData::GetServicesManager()) return nullptr;
  CEngine* engine = CStaticData::GetServicesManager()->GetEngine();
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  if (!engine || !scene) return nullptr;
  engine->GetSensorSys().SensorDataUpdate();
  const TQ7::TAdvancedLocation& l = engine->GetSensorSys().GetLocation();
  return Doubles(env, {l.latitude, l.longitude, double(l.fixValid), scene->GetNavigationSys().HasGpsFix(false) ? 1.0 : 0.0});
}

// The last known position Java's source answers the engine: latitude,
// longitude, valid. Null without a source.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_sourceLastKnown(JNIEnv* env, jclass) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalPositionSource* s = m ? m->GetPositionSource() : nullptr;
  const tq7Api::IPosition* p = s ? s->GetLastKnownPosition() : nullptr;
  if (!p) return nullptr;
  const tq7Api::ICoordinates& c = p->GetQualifiedCoordinates().GetCoordinates();
  return Doubles(env, {c.GetLatitude(), c.GetLongitude(), p->IsValid() ? 1.0 : 0.0});
}

// The common UI's last known position (read afresh): latitude, longitude,
// valid. Null without a position service.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_lastKnown(JNIEnv* env, jclass) {
  TQ7::PositionManager* m = Positions();
  tq7CommonUi::CTQ7CommonUiPositionService* service = m ? m->GetPositionService() : nullptr;
  if (!service) return nullptr;
  EmptyHost host;
  tq7CommonUi::CTQ7CommonUiPositionService::Loaded() = false;
  const tq7Api::IPosition* p = service->GetLastKnownPosition(&host);
  const tq7Api::ICoordinates& c = p->GetQualifiedCoordinates().GetCoordinates();
  return Doubles(env, {c.GetLatitude(), c.GetLongitude(), p->IsValid() ? 1.0 : 0.0});
}

// The position the screen controller's position service hands the sensor
// system: latitude, longitude, valid, and 1 when that service is the one
// Java's source feeds. Null without a controller's service.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_servicePosition(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
  auto* service = c ? dynamic_cast<tq7CommonUi::CTQ7CommonUiPositionService*>(c->GetPositionService()) : nullptr;
  const tq7Api::IPosition* p = service ? service->GetPosition() : nullptr;
  if (!p) return nullptr;
  TQ7::PositionManager* m = Positions();
  const tq7Api::ICoordinates& at = p->GetQualifiedCoordinates().GetCoordinates();
  return Doubles(env, {at.GetLatitude(), at.GetLongitude(), p->IsValid() ? 1.0 : 0.0,
                       m && m->GetPositionService() == service ? 1.0 : 0.0});
}

// The compass source's listener becomes a recorder (its start), or the
// source is stopped; the recorded calls.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostSources_compassRecord(JNIEnv*, jclass, jboolean on) {
  TQ7::PositionManager* m = Positions();
  TQ7::ExternalCompassSource* s = m ? m->GetCompassSource() : nullptr;
  if (!s) return -1;
  g_compass.events.clear();
  return on ? s->AddListener(&g_compass) : s->RemoveListener(&g_compass);
}
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostSources_compassEvents(JNIEnv* env, jclass) {
  return env->NewStringUTF(g_compass.events.c_str());
}

// The engine's compass service started (it takes the source's readings),
// and what it holds: status, heading, accuracy, the two further values.
JNIEXPORT jdoubleArray JNICALL Java_com_tarsel_terra5_host_HostSources_compassService(JNIEnv* env, jclass, jboolean start) {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  auto* service = manager ? static_cast<tq7ApiImpl::CCompassServiceImpl*>(manager->GetCompassService()) : nullptr;
  if (!service) return nullptr;
  if (start) service->Start();
  const tq7Api::TCompassData& d = service->GetCompassData();
  return Doubles(env, {double(service->GetStatus()), d.heading, d.accuracy, d.value3, d.value4});
}


JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostGL_create(JNIEnv*, jclass, jint width, jint height) {
  if (g_gl) DropResized();
  delete g_gl;
  g_gl = new testing_support::HeadlessGL(width, height);
  g_width = width;
  g_height = height;
  if (!g_gl->ok()) fprintf(stderr, "HostGL: %s\n", g_gl->error().c_str());
  return g_gl->ok() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostGL_destroy(JNIEnv*, jclass) {
  if (g_gl) DropResized();
  delete g_gl;
  g_gl = nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostGL_makeCurrent(JNIEnv*, jclass) {
  if (!g_gl || !g_gl->makeCurrent()) return JNI_FALSE;
  if (g_fbo) glBindFramebuffer(GL_FRAMEBUFFER, g_fbo);
  return JNI_TRUE;
}

// The surface takes another size: a fresh framebuffer in the same context.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostGL_resize(JNIEnv*, jclass, jint width, jint height) {
  if (!g_gl || !g_gl->makeCurrent()) return JNI_FALSE;
  DropResized();
  glGenFramebuffers(1, &g_fbo);
  glGenRenderbuffers(1, &g_color);
  glGenRenderbuffers(1, &g_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, g_color);
  glRenderbufferStorage(GL_RENDERBUFFER, 0x8058 /* RGBA8 */, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, g_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, g_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g_color);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g_depth);
  g_width = width;
  g_height = height;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostGL_clear(JNIEnv*, jclass, jfloat r, jfloat g, jfloat b) {
  if (!g_gl) return;
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
}

// RGBA of the pixel at (x, y), y counted from the top.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostGL_pixel(JNIEnv*, jclass, jint x, jint y) {
  if (!g_gl) return 0;
  unsigned char p[4] = {0, 0, 0, 0};
  glReadPixels(x, g_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return jint(unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3]);
}

JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostGL_writePng(JNIEnv* env, jclass, jstring path) {
  if (!g_gl || !path) return JNI_FALSE;
  std::vector<uint8_t> rgba(size_t(g_width) * size_t(g_height) * 4);
  glReadPixels(0, 0, g_width, g_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const char* file = env->GetStringUTFChars(path, nullptr);
  if (!file) return JNI_FALSE;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = unsigned(g_width);
  image.height = unsigned(g_height);
  image.format = PNG_FORMAT_RGBA;
  // Bottom row first: a negative stride writes it last.
  const int stride = -4 * g_width;
  const int ok = png_image_write_to_file(&image, file, 0, rgba.data(), stride, nullptr);
  env->ReleaseStringUTFChars(path, file);
  return ok ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLog_start(JNIEnv*, jclass) { android_log_capture_start(); }
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostLog_stop(JNIEnv*, jclass) { android_log_capture_stop(); }
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostLog_drain(JNIEnv* env, jclass) {
  char* text = android_log_capture_drain();
  jstring result = env->NewStringUTF(text ? text : "");
  free(text);
  return result;
}

// The clock as the engine sees it: listener k (0 or 1) registered, the
// timer started and stopped, the ticks a listener received.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostClock_register(JNIEnv*, jclass, jint k) {
  if (tq7Api::ITimerService* c = Clock()) c->RegisterListener(&g_listeners[k & 1]);
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostClock_start(JNIEnv*, jclass, jint interval) {
  tq7Api::ITimerService* c = Clock();
  return c ? c->StartTimer(interval) : -1;
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostClock_stop(JNIEnv*, jclass) {
  if (tq7Api::ITimerService* c = Clock()) c->StopTimer();
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostClock_ticks(JNIEnv*, jclass, jint k) {
  return g_listeners[k & 1].ticks;
}
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostClock_mapContentUpdated(JNIEnv*, jclass) {
  if (TQ7::JNIEngine* e = TQ7::JNIEngine::Instance()) e->OnMapContentUpdated();
}

// Java text of the bridge's engine string made from UTF-8 bytes.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostClock_fromUtf8(JNIEnv* env, jclass, jbyteArray bytes) {
  if (!bytes) return nullptr;
  const jsize n = env->GetArrayLength(bytes);
  std::vector<char> text(size_t(n) + 1, 0);
  env->GetByteArrayRegion(bytes, 0, n, reinterpret_cast<jbyte*>(text.data()));
  tq7Api::TString s;
  s.AssignUtf8(text.data(), n);
  return TQ7::NewJavaString(env, s);
}

// A context of the engine's screen asked once for every operation (twice
// whether it is initialised): the answers and the context parameter.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostClock_askGLContext(JNIEnv* env, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  if (!e) return nullptr;
  TQ7::AndroidOpenGlContext* c = e->CreateGLContext(1, 2, 3, 4);
  std::string out;
  for (bool answer : {c->IsCreated(), c->IsCreated(), c->Create(0), c->MakeCurrent(), c->IsSharing(), c->DoneCurrent()})
    out += answer ? "t" : "f";
  out += " " + std::to_string(c->GetColorFormat());
  e->DeleteGLContext(c);
  return env->NewStringUTF(out.c_str());
}

// The data-save policy of the engine object's last start.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostClock_dataSavePolicy(JNIEnv*, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  return e ? e->GetDataSavePolicy() : -1;
}

// The offboard proxy the started engine's online configuration holds.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostClock_proxyAddress(JNIEnv* env, jclass) {
  tq7Api::IServicesManager* m = tq7Api::IServicesManager::ServicesManager(false);
  auto* proxy = m ? static_cast<tq7Api::IOffboardProxyFeature*>(m->GetFeature(20100423)) : nullptr;
  if (!proxy) return nullptr;
  const tq7Api::IString& a = proxy->GetProxyAddress();
  if (!a.GetBuffer()) return nullptr;
  return env->NewString(reinterpret_cast<const jchar*>(a.GetBuffer()), a.GetLength());
}

// The base address the started engine's content items download from.
JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostClock_contentServiceAddress(JNIEnv* env, jclass) {
  tq7Api::CServicesManager* m = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  CContentManager* content = m ? m->GetContentManager(true) : nullptr;
  if (!content) return nullptr;
  return env->NewStringUTF(content->GetContentServiceAddress(nullptr).GetString());
}


// The common UI's network provider and the engine's network state: method,
// SIM country code, country code, the settings' connected flag, online
// services allowed, the settings' provider is the common UI's, then the
// three texts ("-" when none) after a "|" each. Null before start-up has
// finished.
// Points the engine's services directory at address (its connections then
// stay where the test wants them).
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostNetwork_setServicesDirectory(JNIEnv* env, jclass, jstring address) {
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  if (settings) static_cast<CCommonSettingsImpl*>(settings)->SetServicesDirectory(Utf8(env, address).c_str());
}

JNIEXPORT jstring JNICALL Java_com_tarsel_terra5_host_HostNetwork_state(JNIEnv* env, jclass) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  tq7CommonUi::CTQ7CommonUiNetworkProvider* p = e ? e->GetCommonUiNetworkProvider() : nullptr;
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* settings = manager ? manager->GetCommonSettings() : nullptr;
  if (!p || !settings) return nullptr;
  auto text = [](const tq7Api::IString* t) {
    if (!t) return std::string("-");
    std::string out;
    for (int i = 0; i < t->GetLength(); ++i) out += char(t->GetBuffer()[i]);
    return out;
  };
  const std::string state = std::to_string(p->GetConnectionMethod()) + " " + std::to_string(p->GetSimMobileCountryCode()) +
                            " " + std::to_string(p->GetMobileCountryCode()) + " " +
                            std::to_string(static_cast<CCommonSettingsImpl*>(settings)->IsConnected() ? 1 : 0) + " " +
                            std::to_string(settings->GetAllowOffboardServices() ? 1 : 0) + " " +
                            std::to_string(settings->GetNetworkProvider() == p ? 1 : 0) + "|" +
                            text(p->GetSimOperator()) + "|" + text(p->GetNetworkOperator()) + "|" +
                            text(p->GetNetworkImsi());
  return env->NewStringUTF(state.c_str());
}

// The engine's online notices as the common UI would give them; false when
// start-up has not finished.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostNetwork_onlineStatus(JNIEnv*, jclass, jboolean connected) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  TQ7::OnlineListener* l = e ? e->GetOnlineListener() : nullptr;
  if (!l) return JNI_FALSE;
  static_cast<tq7Api::ITQ7CommonUiOnlineListener*>(l)->OnConnectionStatusUpdate(connected);
  return JNI_TRUE;
}

// A null url: a string without text. close: the web view is closed instead.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostNetwork_webPage(JNIEnv* env, jclass, jstring url,
                                                                          jboolean close) {
  TQ7::JNIEngine* e = TQ7::JNIEngine::Instance();
  tq7Api::ITQ7CommonUiOnlineHelperObserver* o = e ? e->GetWebLBSObserver() : nullptr;
  if (!o) return JNI_FALSE;
  if (close) {
    o->CloseWebView(0);
    return JNI_TRUE;
  }
  tq7Api::TString text;
  if (url) TQ7::CopyJavaString(env, text, url);
  o->LoadURL(text);
  return JNI_TRUE;
}

}  // extern "C"
