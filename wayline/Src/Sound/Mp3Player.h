// The recorded-sound player: one sound source at a time, read whole into
// memory, written to a temporary MP3 file of this player, and played from
// that file's descriptor through the platform's audio output. Completion
// reaches the listener on the timer thread.
#pragma once
#include <SLES/OpenSLES.h>

#include "Platform/DString.h"
#include "Sound/SoundService.h"

namespace tq7Api {
namespace Sound {
namespace Mp3 {

class Player : public ISoundPlayer, public tq7Alloc {
 public:
  Player();
  ~Player() override;

  // False when the audio output could not be started (everything made so
  // far is destroyed again).
  bool InitOpenSLES();
  void DestroyOpenSLES();

  int32 Play(ISoundSource* source, const ISoundPreferences& prefs, ISoundPlayingListener* listener) override;
  int32 PlayList(ISoundSourceList*, const ISoundPreferences&, ISoundPlayingListener*) override { return -4; }
  int32 SetPreferences(const ISoundPreferences& prefs) override;
  ISoundPreferences* GetPreferences() override { return &m_prefs; }
  int32 Cancel(ISoundPlayingListener* listener) override;
  bool SupportsMimeType(ISound::TMimeType kind) const override { return kind == ISound::eMimeMp3; }
  // Recorded sound has no languages.
  int32 GetTtsSuportLevel(const IString&, const IString&) override { return 0; }
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override {
    out.clear();
    return -4;
  }
  int32 GetDefaultLanguage(TLanguageCode& out) override {
    out = TLanguageCode();
    return -4;
  }
  int32 SetLanguage(const TLanguageCode&) override { return -4; }
  int32 GetCurrentLanguage(TLanguageCode& out) override {
    out = TLanguageCode();
    return -4;
  }
  bool SupportsTtsMimeType(ISoundSource::TTtsMimeType) const override { return false; }
  bool IsBusy() const override { return m_player != nullptr; }
  void Release() override { delete this; }

  // The temporary file of this player (empty before InitOpenSLES).
  const tq7PWString& GetTemporaryPath() const { return m_tempPath; }
  // The output level for a volume of 0 to 10: silence at 0, full level at
  // 10, 20 dB per decade between.
  static SLmillibel VolumeLevel(int32 volume);
  static const char* ResultName(SLresult result);

  // Audio-output threads: they only post to the timer thread.
  static void PlayEventCallback(SLPlayItf play, void* context, SLuint32 event);
  static void PrefetchEventCallback(SLPrefetchStatusItf prefetch, void* context, SLuint32 event);

 private:
  friend struct AndroidMp3Notifications;
  bool Advance(ISoundSource* source);
  void PrefetchAndPlay();
  bool SetPlayState(SLuint32 state);
  void NotifyFinished();
  void FinishPlayback(int32 reason);
  void DestroyAudioPlayer();
  void ReleaseSource();
  void FreeBuffer();
  bool ApplyVolume();
  // Timer-thread ends of the posted calls, bound to this player so that its
  // cancelling withdraws them.
  void OnPlayEvent(SLuint32 event);
  void OnSafetyCheck();
  void OnPrefetchError() { m_prefetchError = true; }
  bool Fail(SLresult result, const char* message);

  SLObjectItf m_engineObject = nullptr;
  SLEngineItf m_engine = nullptr;
  SLObjectItf m_outputMix = nullptr;
  SLObjectItf m_player = nullptr;
  SLPlayItf m_play = nullptr;
  SLVolumeItf m_volume = nullptr;
  SLPrefetchStatusItf m_prefetch = nullptr;
  ISoundSource* m_source = nullptr;
  ISoundPlayingListener* m_listener = nullptr;
  Preferences m_prefs;
  void* m_buffer = nullptr;
  uint32 m_bufferSize = 0;
  bool m_prefetchError = false;
  bool m_playing = false;
  int32 m_countdown = 0;
  tq7PWString m_tempPath;
  int m_fd = -1;
};

// The timer-thread steps of the audio-output events.
struct AndroidMp3Notifications {
  static void SendCompleteNotification(void* context, SLuint32 event);
  static void CheckCompleteNotification(void* context);
};

}  // namespace Mp3
}  // namespace Sound
}  // namespace tq7Api
