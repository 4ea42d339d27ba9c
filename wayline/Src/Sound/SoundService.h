// The sound service: the one place through which sounds are played. A
// request (sound, listener, preferences) becomes a list of sound sources in
// a player avatar; requests wait in one first-in-first-out queue and play
// one after another through the player registered for their kind.
#pragma once
#include <deque>
#include <memory>
#include <vector>

#include "Platform/Internet/ProgressListener.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/ApiList.h"
#include "Sound/SoundSources.h"

class CTTSPhoneProcessor;

namespace tq7Api {

class ISoundPlayingListener : public IProgressListener {
 public:
  void NotifyStart(bool) override {}
  void NotifyProgress(int32) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int32, const IString*) override {}
  virtual void NotifySoundEvent(int32) {}
};

typedef IList<ISoundSource> ISoundSourceList;

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() {}
  // The player takes the source and releases it when done.
  virtual int32 Play(ISoundSource* source, const ISoundPreferences& prefs, ISoundPlayingListener* listener) = 0;
  virtual int32 PlayList(ISoundSourceList* list, const ISoundPreferences& prefs, ISoundPlayingListener* listener) = 0;
  virtual int32 SetPreferences(const ISoundPreferences& prefs) = 0;
  virtual ISoundPreferences* GetPreferences() = 0;
  // Ends the current sound, reporting reason -3.
  virtual int32 Cancel(ISoundPlayingListener* listener) = 0;
  virtual bool SupportsMimeType(ISound::TMimeType kind) const = 0;
  // The speech player's languages. The support level of a text language
  // (and region) for the current voice: 0 not supported, 2 supported, 3
  // supported with phonetic texts; players without speech answer 0.
  virtual int32 GetTtsSuportLevel(const IString& language, const IString& region) = 0;
  // The languages the voices offer, the default and the current one, and
  // the choice of one; -4 from players without speech (out values empty).
  virtual int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) = 0;
  virtual int32 GetDefaultLanguage(TLanguageCode& out) = 0;
  virtual int32 SetLanguage(const TLanguageCode& language) = 0;
  virtual int32 GetCurrentLanguage(TLanguageCode& out) = 0;
  virtual bool SupportsTtsMimeType(ISoundSource::TTtsMimeType kind) const = 0;
  virtual bool IsBusy() const = 0;
  virtual void Release() = 0;
};

class ISoundPlayingService {
 public:
  virtual ~ISoundPlayingService() {}
  virtual int32 PlayFile(const IString& path, ISound::TMimeType kind, ISoundPlayingListener* listener,
                         ISoundPreferences* prefs) = 0;
  virtual int32 PlayText(const IString& text, ISoundPlayingListener* listener, ISoundPreferences* prefs) = 0;
  virtual int32 PlaySound(const ISound& sound, ISoundPlayingListener* listener, ISoundPreferences* prefs) = 0;
  virtual int32 ApplyPreferences(const ISoundPreferences& prefs, ISoundPlayingListener* listener) = 0;
  virtual int32 Cancel(ISoundPlayingListener* listener) = 0;
  virtual int32 GetBusyCount() const = 0;
  virtual int32 SetPlayer(ISoundPlayer* player, ISound::TMimeType kind) = 0;
  virtual ISoundPlayer* GetPlayer(ISound::TMimeType kind) const = 0;
  virtual void Release() = 0;
};

namespace Sound {

class Bundle;
class PlayerAvatar;

class IPlayerAvatarListener {
 public:
  virtual ~IPlayerAvatarListener() {}
  virtual void NotifyStart(PlayerAvatar* avatar, int32 value) = 0;
  virtual void NotifyProgress(PlayerAvatar* avatar, int32 value) = 0;
  virtual void NotifyComplete(ISoundPlayingListener* avatar, int32 reason, const IString* text) = 0;
};

// One request: its sources (and the open bundle of a voice prompt), the
// player and the preferences. The player reports to the avatar.
class PlayerAvatar : public ISoundPlayingListener, public tq7Alloc {
 public:
  PlayerAvatar(IPlayerAvatarListener* listener, ISoundPlayer* player, ISoundPreferences* prefs)
      : m_pListener(listener), m_pPlayer(player), m_pPrefs(prefs) {}
  ~PlayerAvatar() override { ReleaseSources(); }
  void SetSources(ISoundSourceList* list, Bundle* bundle);
  // The player plays a copy of the first source.
  int32 PlayFirstSource();
  // The player plays the whole list (speech).
  int32 PlayAll();
  void ReleaseSources();
  void GetInfo(tq7PWString& out) const;
  ISoundPlayer* GetPlayer() const { return m_pPlayer; }
  ISoundSourceList* GetSources() const { return m_pSources; }

  void NotifyStart(bool value) override { m_pListener->NotifyStart(this, value ? 1 : 0); }
  void NotifyProgress(int32 value) override { m_pListener->NotifyProgress(this, value); }
  void NotifyComplete(int32 reason, const IString* text) override { m_pListener->NotifyComplete(this, reason, text); }

 private:
  IPlayerAvatarListener* m_pListener;
  ISoundSourceList* m_pSources = nullptr;
  Bundle* m_pBundle = nullptr;
  ISoundPlayer* m_pPlayer;
  ISoundPreferences* m_pPrefs;
};

class Service : public ISoundPlayingService, public IPlayerAvatarListener, public tq7Alloc {
 public:
  Service();
  ~Service() override;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  int32 PlayFile(const IString& path, ISound::TMimeType kind, ISoundPlayingListener* listener,
                 ISoundPreferences* prefs) override;
  int32 PlayText(const IString& text, ISoundPlayingListener* listener, ISoundPreferences* prefs) override;
  int32 PlaySound(const ISound& sound, ISoundPlayingListener* listener, ISoundPreferences* prefs) override;
  int32 ApplyPreferences(const ISoundPreferences& prefs, ISoundPlayingListener* listener) override;
  int32 Cancel(ISoundPlayingListener* listener) override;
  int32 GetBusyCount() const override;
  int32 SetPlayer(ISoundPlayer* player, ISound::TMimeType kind) override;
  ISoundPlayer* GetPlayer(ISound::TMimeType kind) const override;
  void Release() override { delete this; }

  void NotifyStart(PlayerAvatar* avatar, int32 value) override;
  void NotifyProgress(PlayerAvatar* avatar, int32 value) override;
  void NotifyComplete(ISoundPlayingListener* avatar, int32 reason, const IString* text) override;

  int32 AddToSourceList(ISoundSourceList*& list, Bundle*& bundle, const ISound& sound);
  int32 Play(ISoundPlayer* player, ISoundSourceList* list, Bundle* bundle, ISoundPreferences* prefs,
             ISoundPlayingListener* listener);

  // Whether a phonetic text of the first language for a voice of the
  // second converts into the alphabet of a player capability (1, 2 or 4).
  bool HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second, int32 capability);

  uint32 GetQueueLength() const { return uint32(m_queue.size()); }
  bool IsBusyCancelling() const { return m_busyCancelling; }

 private:
  struct TEntry {
    ISoundPlayingListener* listener;
    std::shared_ptr<PlayerAvatar> avatar;
  };
  // Starts the avatar of the front entry.
  int32 Start(const std::shared_ptr<PlayerAvatar>& avatar, const char* from);
  // Converts a phonetic body for its kind (0, 4 or 5).
  void ConvertPhonemes(Tts::TtsSoundSource& source);
  // The phone processor of a phonetic kind (0, 4 or 5), made on first use;
  // null when it cannot be opened.
  CTTSPhoneProcessor* PhoneProcessor(ISoundSource::TTtsMimeType kind);
  bool IsSpeechPlayer(const ISoundPlayer* player) const;

  std::deque<TEntry> m_queue;
  PlayerAvatar* m_pCurrent = nullptr;
  ISoundPlayer* m_players[2] = {};
  Preferences m_defaultPrefs;
  bool m_busyCancelling = false;
  CTTSPhoneProcessor* m_phones[6] = {};
};

}  // namespace Sound
}  // namespace tq7Api
