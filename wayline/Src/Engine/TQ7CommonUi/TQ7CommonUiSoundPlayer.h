// The common UI's front to the engine's sound service: alarm sounds,
// confirmation sounds and spoken texts. It chooses the player of each kind of
// sound (the host's, else one the services manager produces), lets a new
// sound interrupt the current one, raises the volume for sounds that must be
// heard and restores volume and mute state afterwards, and tells a
// play-sound listener when each playback starts and ends.
//
// Runs on the thread that ticks the engine; the sound service reports on it.
#pragma once
#include <map>

#include "Engine/Graphics/NavInstructions/NavInstructionsServices.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Sound/SoundService.h"

namespace tq7Api {

class IServicesManager;

class UiSoundPlayer : public tq7Alloc, public IUiSoundPlayer, public ISoundPlayingListener {
 public:
  enum TState { eIdle = 0, ePlaying = 1, ePlayingThird = 2 };
  enum { kAudibleVolume = 5 };

  UiSoundPlayer() {}
  ~UiSoundPlayer() override;
  UiSoundPlayer(const UiSoundPlayer&) = delete;
  UiSoundPlayer& operator=(const UiSoundPlayer&) = delete;

  // True when initialised (also when it already was); false without a
  // services manager.
  bool Initialize();
  // Releases the players it produced, the service and the preferences.
  void Uninitialize();
  bool IsInitialized() const { return m_initialized; }

  // third: the playing state becomes 2 instead of 1.
  int32 Play(const ISound& sound, bool interrupt, bool third) override;
  // audible: a volume of 4 or less is raised to 5 for this file.
  int32 PlayFile(const IString& path, bool interrupt, bool audible) override;
  int32 PlayText(const IString& text, bool interrupt) override;
  int32 Cancel() override;
  // -15 for a null player; else the service's answer (-4 kind not
  // supported, -10 the player it would replace is busy).
  int32 SetPlayer(ISoundPlayer* player, ISound::TMimeType type) override;
  ISoundPlayer* GetPlayer(ISound::TMimeType type) const override {
    return m_service ? m_service->GetPlayer(type) : nullptr;
  }
  bool HasPlayer(ISound::TMimeType type) const;
  // 0 when the service has a player for the type (produced now when it has
  // none); -21 without a service, else the install's error.
  int32 ValidatePlayer(ISound::TMimeType type);
  bool IsPlaying() const override { return m_state != eIdle; }
  int32 GetPlayingState() const { return m_state; }
  int32 GetVolume() const override { return m_prefs ? m_prefs->GetVolume() : 0; }
  // The volume the preferences hold afterwards; -13 without preferences.
  int32 SetVolume(int32 volume) override;
  void SetListener(ITQ7PlaySoundListener* listener) { m_listener = listener; }
  Sound::Service* GetService() const { return m_service; }
  // The player this object produced for a type, null when none.
  ISoundPlayer* GetOwnPlayer(ISound::TMimeType type) const;

  // From the sound service.
  void NotifyStart(bool value) override;
  void NotifyProgress(int32 percent) override;
  void NotifyComplete(int32 reason, const IString* message) override;

 private:
  bool ServicePlays() const;
  void RaiseVolume();
  void RestoreVolume();
  void Started(int32 state);
  void Ended();

  Sound::Preferences* m_prefs = nullptr;
  Sound::Service* m_service = nullptr;
  IServicesManager* m_manager = nullptr;
  int32 m_state = eIdle;
  int32 m_savedVolume = -1;
  bool m_savedMute = false;
  std::map<int32, ISoundPlayer*> m_ownPlayers;
  ITQ7PlaySoundListener* m_listener = nullptr;
  bool m_initialized = false;
  // Counts the playbacks started: a cancel whose completion already started
  // the waiting request leaves that request's state alone.
  uint32 m_starts = 0;

  bool m_pendingSound = false;
  bool m_pendingSoundThird = false;
  ISound* m_pendingSoundCopy = nullptr;
  bool m_pendingFile = false;
  bool m_pendingFileAudible = false;
  bool m_pendingText = false;
  tq7PWString m_pendingName;
};

}  // namespace tq7Api
