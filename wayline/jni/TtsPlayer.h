// The engine's speech player: the texts of one prompt joined into one
// string, road codes and phonetic texts marked for Java's speech engine,
// spoken by Java, which reports the end through the natives.
#pragma once
#include <jni.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/LanguageCode.h"
#include "Sound/SoundService.h"
#include "Sound/SoundSources.h"

namespace TQ7 {

class JNIEngine;

class TtsPlayer : public tq7Api::ISoundPlayer {
 public:
  enum : int32 { kCancelled = -3, kNotSupported = -4, kInUse = -10, kInvalid = -15, kNoLocales = -17 };

  // The player's own volume record: a volume above 10 (taken as unsigned)
  // is ignored.
  class Preferences : public tq7Api::ISoundPreferences {
   public:
    int32 GetVolume() const override { return m_volume; }
    void SetVolume(int32 volume) override {
      if (uint32(volume) <= 10u) m_volume = volume;
    }
    int32 GetExtraSetting() const override { return m_extra; }
    void SetExtraSetting(int32 value) override { m_extra = value; }

   private:
    int32 m_volume = 5;
    int32 m_extra = 0;
  };

  // A language of Java's speech engine: three-letter language and country.
  typedef std::pair<std::string, std::string> TLocale;

  explicit TtsPlayer(JNIEngine* engine);
  ~TtsPlayer() override;
  TtsPlayer(const TtsPlayer&) = delete;
  TtsPlayer& operator=(const TtsPlayer&) = delete;

  int32 Play(tq7Api::ISoundSource* source, const tq7Api::ISoundPreferences& prefs,
             tq7Api::ISoundPlayingListener* listener) override;
  int32 PlayList(tq7Api::ISoundSourceList* list, const tq7Api::ISoundPreferences& prefs,
                 tq7Api::ISoundPlayingListener* listener) override;
  int32 SetPreferences(const tq7Api::ISoundPreferences& prefs) override;
  tq7Api::ISoundPreferences* GetPreferences() override { return &m_preferences; }
  int32 Cancel(tq7Api::ISoundPlayingListener* listener) override;
  bool SupportsMimeType(tq7Api::ISound::TMimeType kind) const override { return kind == tq7Api::ISound::eMimeTts; }
  // 0 not supported, 2 supported, 3 supported with phonetic marks.
  int32 GetTtsSuportLevel(const tq7Api::IString& language, const tq7Api::IString& region) override;
  // Java's locales as language codes (those with a three-letter language
  // and no or a three-letter country): -17 without Java's array.
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override;
  // The code is left as it was when Java gives no locale; 0.
  int32 GetDefaultLanguage(TLanguageCode& out) override;
  int32 GetCurrentLanguage(TLanguageCode& out) override;
  // -4 unless language and region are valid three-letter codes.
  int32 SetLanguage(const TLanguageCode& language) override;
  bool SupportsTtsMimeType(tq7Api::ISoundSource::TTtsMimeType kind) const override {
    return kind == tq7Api::ISoundSource::eTtsXSampa;
  }
  bool IsBusy() const override { return !m_idle; }
  // The player lives as long as the engine object: nothing to release.
  void Release() override {}
  // Frees the text buffer.
  int32 ReleaseBuffers();

  // Java's end of speaking (JNITTSPlayerNotifyFinished, ...Cancel). A report
  // while no prompt is being spoken changes nothing.
  void NotifyFinished();
  void NotifyCancel();

  // The languages Java's speech engine offers (-17 without Java's array).
  int32 GetSupportedLanguages(std::vector<TLocale>& out);
  // False when Java gives no locale (or one without both codes).
  bool GetDefaultLanguage(TLocale& out);
  bool GetCurrentLanguage(TLocale& out);
  // Two-letter codes to Java; -4 unless both are valid three-letter codes.
  int32 SetLanguage(const tq7Api::IISOCode& language, const tq7Api::IISOCode* country);

  uint32 GetBufferCapacity() const { return m_capacity; }

 private:
  void Complete(int32 result);
  bool ReadLocale(jobject locale, TLocale& out);
  bool CallLocale(jmethodID method, TLocale& out, const char* what);

  JNIEngine* m_engine;
  JNIEnv* m_env = nullptr;
  jclass m_class = nullptr;
  jmethodID m_speak = nullptr, m_cancel = nullptr, m_languageSupported = nullptr, m_phonemes = nullptr,
            m_speaking = nullptr, m_selected = nullptr, m_supported = nullptr, m_setLanguage = nullptr,
            m_getLanguage = nullptr;
  tq7Api::ISoundPlayingListener* m_listener = nullptr;
  Preferences m_preferences;
  wchar* m_buffer = nullptr;
  bool m_idle = true;
  uint32 m_capacity = 0;
};

// The speech player's languages as the screen controller's voice choice
// asks for them: language and region as letter integers (three lower-case
// and three upper-case letters), Java's locales underneath.
class TtsLanguages : public ITtsLanguagePlayer {
 public:
  explicit TtsLanguages(TtsPlayer* player) : m_player(player) {}
  bool GetCurrentLanguage(TLanguageCode& out) override;
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override;
  bool GetDefaultLanguage(TLanguageCode& out) override;
  int32 SetLanguage(const TLanguageCode& language) override;

  // A locale's three-letter codes as a language code; false unless the
  // language has three letters and the country none or three.
  static bool FromLocale(const TtsPlayer::TLocale& locale, TLanguageCode& out);

 private:
  TtsPlayer* m_player;
};

}  // namespace TQ7
