/*
 * Plays sounds, files and spoken texts through one sound service and keeps the volume, mute and
 * listener state around them. A play call first makes sure a player exists; it then starts at once
 * or, when it interrupts a running sound, parks the request in the pending fields and cancels. The
 * service reports the end through NotifyComplete, which starts the parked request or closes the
 * playback. A raised volume is remembered in m_savedVolume, where -1 means nothing is saved, until
 * RestoreVolume puts it back. Preferences and service exist between Initialize and Uninitialize.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSoundPlayer.h"

#include <ServicesManager.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/Logger.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/System.h"
#include "Sound/Prompt.h"

namespace tq7Api {

namespace {

// The controller's stored "Mute" setting; false without a controller.
bool ReadMute() {
  if (!CNavInstructionsRenderer::HasInstance()) return false;
  return CNavInstructionsRenderer::GetInstance()->IsMuteSettingOn();
}

void WriteMute(bool on) {
  if (!CNavInstructionsRenderer::HasInstance()) return;
  if (CTQ7CommonUiSettings* settings = CNavInstructionsRenderer::GetInstance()->GetSettings())
    settings->SetBool(CTQ7CommonUiSettings::EUCSMute, on);
}

}  // namespace

UiSoundPlayer::~UiSoundPlayer() { Uninitialize(); }

// May be called repeatedly. A failed call leaves m_initialized false but keeps what it already
// made, and the next call goes on from there instead of allocating again.
bool UiSoundPlayer::Initialize() {
  if (m_initialized) return true;
  m_manager = IServicesManager::ServicesManager(false);
  if (!m_manager) return false;
  m_state = eIdle;
  m_savedVolume = -1;
  if (!m_prefs) {
    m_prefs = new Sound::Preferences();
    if (!m_prefs) return false;
    // Equal to kAudibleVolume, the level RaiseVolume lifts quieter settings to.
    m_prefs->SetVolume(5);
  }
  if (!m_service) {
    m_service = new Sound::Service();
    if (!m_service) return false;
  }
  m_initialized = true;
  return true;
}

void UiSoundPlayer::Uninitialize() {
  // The service goes first: nothing it still queues reaches a released player.
  if (m_service && ServicePlays()) m_service->Cancel(this);
  // An entry can hold null, because ValidatePlayer stores whatever the manager produced. Players
  // go back through the manager when there is one, so m_manager must not be cleared before this
  // loop.
  for (auto& own : m_ownPlayers) {
    if (!own.second) continue;
    if (m_manager)
      m_manager->Release(own.second);
    else
      own.second->Release();
  }
  m_ownPlayers.clear();
  delete m_service;
  m_service = nullptr;
  delete m_prefs;
  m_prefs = nullptr;
  if (m_pendingSoundCopy) m_pendingSoundCopy->Release();
  m_pendingSoundCopy = nullptr;
  m_pendingSound = m_pendingFile = m_pendingText = false;
  m_manager = nullptr;
  m_listener = nullptr;
  m_initialized = false;
  m_state = eIdle;
}

bool UiSoundPlayer::ServicePlays() const { return m_service && m_service->GetBusyCount() > 0; }

ISoundPlayer* UiSoundPlayer::GetOwnPlayer(ISound::TMimeType type) const {
  auto it = m_ownPlayers.find(int32(type));
  return it == m_ownPlayers.end() ? nullptr : it->second;
}

bool UiSoundPlayer::HasPlayer(ISound::TMimeType type) const {
  return m_service && m_service->GetPlayer(type) != nullptr;
}

// Looks for a player in the service, then among the ones produced here, and only then produces
// one. The map is keyed by the type's integer value.
int32 UiSoundPlayer::ValidatePlayer(ISound::TMimeType type) {
  if (!m_service) return -21;
  if (m_service->GetPlayer(type) || m_ownPlayers.count(int32(type))) return 0;
  TQ7_LOG(TQ7_LOG_INFO, "UiSoundPlayer: No UI player set yet. Producing our own player");
  ISoundPlayer* produced = nullptr;
  if (m_manager) m_manager->Produce(produced, int32(type));
  const int32 r = m_service->SetPlayer(produced, type);
  // The busy answer -10 is accepted like 0: the produced player stays in the map, so later calls
  // for this type return 0 at the top.
  if (r == 0 || r == -10) {
    auto it = m_ownPlayers.find(int32(type));
    if (it != m_ownPlayers.end() && it->second && it->second != produced) {
      if (m_manager)
        m_manager->Release(it->second);
      else
        it->second->Release();
    }
    m_ownPlayers[int32(type)] = produced;
    return 0;
  }
  TQ7_LOG(TQ7_LOG_INFO, "UiSoundPlayer: Error when trying to set internal player to sound service.");
  // The service refused the player, so it is handed back here; nothing else holds a pointer to
  // release it by.
  if (produced) {
    if (m_manager)
      m_manager->Release(produced);
    else
      produced->Release();
  }
  return r;
}

int32 UiSoundPlayer::SetPlayer(ISoundPlayer* player, ISound::TMimeType type) {
  if (!player) return -15;
  TQ7_LOG(TQ7_LOG_INFO, "UiSoundPlayer: SetPlayer %p", static_cast<void*>(player));
  // Lets a host install its player before anything else initialised this object. The result is
  // ignored because the service check below covers a failure, answering -21.
  Initialize();
  if (!m_service) return -21;
  return m_service->SetPlayer(player, type);
}

int32 UiSoundPlayer::SetVolume(int32 volume) {
  if (!m_prefs) return -13;
  m_prefs->SetVolume(volume);
  if (m_service && IsPlaying()) m_service->ApplyPreferences(*m_prefs, this);
  // Read back from the preferences, so the caller gets the value in force and not merely the one
  // it passed.
  return m_prefs->GetVolume();
}

// Remembers volume and mute setting together, then raises a low volume. With volume 3, 3 is saved
// and 5 set; with volume 7, 7 is saved and nothing changes, and the later restore sets 7 again.
void UiSoundPlayer::RaiseVolume() {
  if (!m_prefs) return;
  // A volume already saved (a raised sound interrupted by another) stays
  // the one to go back to.
  if (m_savedVolume < 0) {
    m_savedVolume = m_prefs->GetVolume();
    m_savedMute = ReadMute();
  }
  if (m_prefs->GetVolume() < kAudibleVolume) {
    m_prefs->SetVolume(kAudibleVolume);
    if (m_service && IsPlaying()) m_service->ApplyPreferences(*m_prefs, this);
  }
}

void UiSoundPlayer::RestoreVolume() {
  if (m_savedVolume < 0 || !m_prefs) return;
  m_prefs->SetVolume(m_savedVolume);
  if (m_service && IsPlaying()) m_service->ApplyPreferences(*m_prefs, this);
  // Marks the saved pair as used, so a second restore does nothing until another raise.
  m_savedVolume = -1;
  WriteMute(m_savedMute);
}

// Has to run after every successful start: Cancel compares m_starts before and after its service
// call to learn whether a completion inside it began the next playback.
void UiSoundPlayer::Started(int32 state) {
  m_state = state;
  ++m_starts;
}

void UiSoundPlayer::Ended() {
  if (m_listener) m_listener->OnPlaySoundFinished();
}

int32 UiSoundPlayer::Play(const ISound& sound, bool interrupt, bool third) {
  if (ValidatePlayer(sound.GetMimeType()) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "UiSoundPlayer: Play found no valid player");
    return -21;
  }
  // The request is cloned, since it starts after this call has returned to the caller. A newer
  // request replaces an older parked sound, and the caller receives the result of the cancel, not
  // of the later playback.
  if (interrupt && ServicePlays()) {
    if (m_pendingSoundCopy) m_pendingSoundCopy->Release();
    m_pendingSoundCopy = sound.Clone();
    m_pendingSound = true;
    m_pendingSoundThird = third;
    return Cancel();
  }
  const int32 r = m_service->PlaySound(sound, this, m_prefs);
  if (r != 0) return r;
  Started(third ? ePlayingThird : ePlaying);
  return 0;
}

int32 UiSoundPlayer::PlayFile(const IString& path, bool interrupt, bool audible) {
  if (ValidatePlayer(ISound::eMimeMp3) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "UiSoundPlayer: PlayFile found no valid player");
    return -21;
  }
  if (interrupt && ServicePlays()) {
    // Only the name and flags are kept here. The volume is raised when the file really starts, so
    // the sound being cancelled does not become louder.
    m_pendingName = tq7PWString(path.GetBuffer() ? path.GetBuffer() : u"");
    m_pendingFile = true;
    m_pendingFileAudible = audible;
    return Cancel();
  }
  // Raised before PlayFile because the preferences are passed along with the request; a failed
  // start undoes it below.
  if (audible) RaiseVolume();
  const int32 r = m_service->PlayFile(path, ISound::eMimeMp3, this, m_prefs);
  if (r != 0) {
    RestoreVolume();
    return r;
  }
  Started(ePlaying);
  return 0;
}

int32 UiSoundPlayer::PlayText(const IString& text, bool interrupt) {
  Audio::Prompt* audio = Audio::GetEnginePrompt();
  TQ7_ASSERT_TEXT(audio != nullptr, "pAudio");
  // Tested before anything is parked or cancelled: while the engine's own prompt is not idle, the
  // text is refused with -4 and the current sound goes on.
  if (!audio || !audio->IsIdle()) return -4;
  if (ValidatePlayer(ISound::eMimeTts) != 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "UiSoundPlayer: PlayText: Found no valid player !");
    return -21;
  }
  if (interrupt && ServicePlays()) {
    m_pendingName = tq7PWString(text.GetBuffer() ? text.GetBuffer() : u"");
    m_pendingText = true;
    return Cancel();
  }
  const int32 r = m_service->PlayText(text, this, m_prefs);
  if (r != 0) return r;
  Started(ePlaying);
  return 0;
}

int32 UiSoundPlayer::Cancel() {
  TQ7_LOG(TQ7_LOG_INFO, "UiSoundPlayer::Cancel()");
  if (!m_service) return -1;
  const uint32 starts = m_starts;
  const int32 r = m_service->Cancel(this);
  // When the service refuses to cancel, playing state, raised volume and parked request stay as
  // they are.
  if (r != 0) return r;
  // A player that completes at once has already started what was waiting.
  if (m_starts != starts) return 0;
  RestoreVolume();
  m_state = eIdle;
  return 0;
}

void UiSoundPlayer::NotifyStart(bool value) {
  (void)value;
  if (m_listener) m_listener->OnPlaySoundStarted();
}

void UiSoundPlayer::NotifyProgress(int32 percent) {
  (void)percent;
  // The percentage is not used; what counts is whether the service still has something busy.
  if (ServicePlays()) return;
  m_state = eIdle;
  Ended();
}

// Starts at most one parked request per completion, looking at sound, file and text in that order.
// Each flag is cleared before its playback starts, so a completion arriving during the start does
// not run the same request twice. The listener hears the end of the old playback before the new
// one begins.
void UiSoundPlayer::NotifyComplete(int32 reason, const IString* message) {
  (void)reason, (void)message;
  TQ7_LOG(TQ7_LOG_INFO, "UiSoundPlayer::NotifyComplete()");
  if (!m_service) return;
  if (m_pendingSound && !ServicePlays()) {
    m_pendingSound = false;
    Ended();
    if (ISound* copy = m_pendingSoundCopy) {
      // Detached from the member before PlaySound, so a nested completion or a new Play cannot
      // release this clone as well.
      m_pendingSoundCopy = nullptr;
      const int32 r = m_service->PlaySound(*copy, this, m_prefs);
      copy->Release();
      if (r == 0) {
        Started(m_pendingSoundThird ? ePlayingThird : ePlaying);
        return;
      }
    }
    // Nothing follows: the playback is over.
    m_state = eIdle;
    RestoreVolume();
    return;
  }
  if (m_pendingFile && !ServicePlays()) {
    m_pendingFile = false;
    Ended();
    if (m_pendingFileAudible) RaiseVolume();
    tq7ApiImpl::TStringImpl path(m_pendingName.GetString());
    // The name is emptied only after path has been built from it, and before PlayFile, which may
    // lead to a new parked name.
    m_pendingName.SetLength(0);
    if (m_service->PlayFile(path, ISound::eMimeMp3, this, m_prefs) == 0) {
      Started(ePlaying);
    } else {
      m_state = eIdle;
      RestoreVolume();
    }
    return;
  }
  if (m_pendingText && !ServicePlays()) {
    m_pendingText = false;
    Ended();
    // Texts are not played at a raised volume, so a raise left by the interrupted sound ends
    // before the text starts.
    RestoreVolume();
    tq7ApiImpl::TStringImpl text(m_pendingName.GetString());
    m_pendingName.SetLength(0);
    if (m_service->PlayText(text, this, m_prefs) == 0)
      Started(ePlaying);
    else
      m_state = eIdle;
    return;
  }
  m_state = eIdle;
  Ended();
  RestoreVolume();
}

}  // namespace tq7Api
