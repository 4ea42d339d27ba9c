// What the Java host's tests read of the running screen controller (and set
// in its settings), to see the effect of the bridge's natives.
#include <jni.h>

#include <string>
#include <vector>

#include <CommonSettings.h>
#include <SLES/OpenSLES_Testing.h>
#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Sound/SoundSources.h"

namespace {

CNavInstructionsRenderer* Controller() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance() : nullptr;
}

CTQ7CommonUiSettings* Settings() {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->GetSettings() : nullptr;
}

}  // namespace

extern "C" {

// {in the background, muted, the UI sound volume, the layout's orientation,
// horizontal and vertical screen density}; null without a controller.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostController_state(JNIEnv* env, jclass) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return nullptr;
  CTQ7NavLayoutMgr* layout = c->GetNavLayout();
  tq7Api::IServicesManager* manager = tq7Api::IServicesManager::ServicesManager(false);
  tq7Api::ICommonSettings* common = manager ? manager->GetCommonSettings() : nullptr;
  int32_t dpiX = -1, dpiY = -1;
  if (common) common->GetScreenDpi(dpiX, dpiY);
  const jint v[6] = {c->IsInBackground() ? 1 : 0, c->IsMuted() ? 1 : 0, c->GetUiVolume(),
                     layout ? layout->GetOrientation() : -1, dpiX, dpiY};
  jintArray a = env->NewIntArray(6);
  if (a) env->SetIntArrayRegion(a, 0, 6, v);
  return a;
}

// The margins the instruction layout keeps for the host's bars: {top,
// bottom, left, right} in pixels.
JNIEXPORT jintArray JNICALL Java_com_tarsel_terra5_host_HostController_layoutMargins(JNIEnv* env, jclass) {
  int32 margins[4] = {-1, -1, -1, -1};
  CNavInstructionsOrganizer::GetMargins(margins);
  const jint v[4] = {margins[0], margins[1], margins[2], margins[3]};
  jintArray a = env->NewIntArray(4);
  if (a) env->SetIntArrayRegion(a, 0, 4, v);
  return a;
}

// The online data asks the controller for an online action (0, 1, 2) with
// the question's text; whether the action may go ahead.
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostController_onlineAction(JNIEnv* env, jclass, jint action,
                                                                                    jstring data) {
  CNavInstructionsRenderer* c = Controller();
  if (!c) return JNI_FALSE;
  std::vector<tq7PWString> texts;
  if (data) {
    const char* utf = env->GetStringUTFChars(data, nullptr);
    if (utf) texts.push_back(tq7PWString(utf));
    env->ReleaseStringUTFChars(data, utf);
  }
  return c->OnlineModeAction(action, texts) ? JNI_TRUE : JNI_FALSE;
}

// The UI sound volume set as the user sets it; the volume now.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostController_setVolume(JNIEnv*, jclass, jint volume) {
  CNavInstructionsRenderer* c = Controller();
  return c ? c->SetUiVolume(volume) : -1;
}

// An integer or boolean setting of the controller's settings: its value
// (booleans 0/1), -1 when it cannot be read; the setters give whether the
// write succeeded.
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostController_intSetting(JNIEnv*, jclass, jint key) {
  CTQ7CommonUiSettings* s = Settings();
  int v = -1;
  return s && s->GetInt(key, v) ? v : -1;
}
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostController_boolSetting(JNIEnv*, jclass, jint key) {
  CTQ7CommonUiSettings* s = Settings();
  bool on = false;
  return s && s->GetBool(key, on) ? (on ? 1 : 0) : -1;
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostController_setInt(JNIEnv*, jclass, jint key, jint value) {
  CTQ7CommonUiSettings* s = Settings();
  return s && s->SetInt(key, value) ? JNI_TRUE : JNI_FALSE;
}
JNIEXPORT jboolean JNICALL Java_com_tarsel_terra5_host_HostController_setBool(JNIEnv*, jclass, jint key,
                                                                               jboolean on) {
  CTQ7CommonUiSettings* s = Settings();
  return s && s->SetBool(key, on != JNI_FALSE) ? JNI_TRUE : JNI_FALSE;
}

// The controller muted (or not) from its own screens.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostController_setMuteOnUi(JNIEnv*, jclass, jboolean mute) {
  if (CNavInstructionsRenderer* c = Controller()) c->SetMuteOnUi(mute != JNI_FALSE);
}

// The controller plays the MP3 file at path as a prompt.
JNIEXPORT void JNICALL Java_com_tarsel_terra5_host_HostController_playSound(JNIEnv* env, jclass, jstring path) {
  CNavInstructionsRenderer* c = Controller();
  if (!c || !path) return;
  const jchar* chars = env->GetStringChars(path, nullptr);
  const std::u16string wide(reinterpret_cast<const char16_t*>(chars), size_t(env->GetStringLength(path)));
  env->ReleaseStringChars(path, chars);
  const tq7Api::Sound::Item sound(tq7Api::ISound::eMimeMp3, wide.c_str());
  c->PlaySound(sound, false);
}

// The sounds that reached the audio output's sink so far (its events due
// delivered first).
JNIEXPORT jint JNICALL Java_com_tarsel_terra5_host_HostController_soundsPlayed(JNIEnv*, jclass) {
  sles_testing::WaitIdle();
  return jint(sles_testing::Played().size());
}

}  // extern "C"
