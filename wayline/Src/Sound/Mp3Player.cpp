/*
 * Plays one recorded sound at a time through OpenSL ES by way of a temporary file. InitOpenSLES
 * has to make the engine and output mix before Play can work; Play then takes the source, and
 * Advance copies it to the file, opens a descriptor on it and builds a paused audio player.
 * PrefetchAndPlay polls on the timer until enough is buffered, starts the sound and arms a safety
 * check. The OpenSL ES callbacks post to the timer instead of changing the player themselves.
 * Success, failure and cancelling meet in FinishPlayback, which frees what the sound used and
 * tells the listener.
 */
#include "Sound/Mp3Player.h"

#include <SLES/OpenSLES_Android.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>

#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace tq7Api {
namespace Sound {
namespace Mp3 {

namespace {

// Indexed by the SLresult value itself, so the order must stay that of the SL_RESULT constants,
// from 0 (success) to 16 (control lost).
const char* const kResultNames[] = {
    "SL_RESULT_SUCCESS",           "SL_RESULT_PRECONDITIONS_VIOLATED", "SL_RESULT_PARAMETER_INVALID",
    "SL_RESULT_MEMORY_FAILURE",    "SL_RESULT_RESOURCE_ERROR",         "SL_RESULT_RESOURCE_LOST",
    "SL_RESULT_IO_ERROR",          "SL_RESULT_BUFFER_INSUFFICIENT",    "SL_RESULT_CONTENT_CORRUPTED",
    "SL_RESULT_CONTENT_UNSUPPORTED", "SL_RESULT_CONTENT_NOT_FOUND",    "SL_RESULT_PERMISSION_DENIED",
    "SL_RESULT_FEATURE_UNSUPPORTED", "SL_RESULT_INTERNAL_ERROR",       "SL_RESULT_UNKNOWN_ERROR",
    "SL_RESULT_OPERATION_ABORTED", "SL_RESULT_CONTROL_LOST"};

// The first check comes after 50 ms and up to 500 more follow at 100 ms each, so a sound that
// never buffers enough fails after about 50 + 500 * 100 = 50050 ms.
const int32 kPrefetchChecks = 500;
const uint32 kFirstCheckMs = 50;
const uint32 kCheckIntervalMs = 100;
// Used when the duration is unknown or 0, so that the safety check still gets a usable delay of 10
// * 1000 ms.
const SLmillisecond kDefaultDurationMs = 1000;

// Every player writes a file of its own.
std::atomic<uint32> g_playerCount{0};

std::string Utf8(const tq7PWString& s) { return tq7PAString(s.GetString()).GetString(); }

}  // namespace

const char* Player::ResultName(SLresult result) {
  // SLresult is unsigned, so the upper bound alone keeps the index inside the table; 17 and above
  // give "UNKNOWN".
  return result < sizeof(kResultNames) / sizeof(kResultNames[0]) ? kResultNames[result] : "UNKNOWN";
}

SLmillibel Player::VolumeLevel(int32 volume) {
  if (volume <= 0) return SL_MILLIBEL_MIN;
  if (volume >= 10) return 0;
  // In millibels, hundredths of a decibel: volume 5 gives 2000 * log10(0.5) = -602 and volume 1
  // gives -2000. The two returns above also keep 0 and negative volumes away from the logarithm.
  return SLmillibel(std::lround(2000.0 * std::log10(volume / 10.0)));
}

Player::Player() {}

Player::~Player() {
  // The audio player first: once it is gone no event can post a call that
  // the cancelling would miss.
  DestroyOpenSLES();
  tq7PEmulTimer::CancelCalls(this);
  ReleaseSource();
  FreeBuffer();
}

// True means failure, so that callers can chain steps as "ok = ok && !Fail(...)": after the first
// failure the later calls are not evaluated and no missing interface is dereferenced.
bool Player::Fail(SLresult result, const char* message) {
  if (result == SL_RESULT_SUCCESS) return false;
  TQ7_LOG(TQ7_LOG_ERROR, "%s (%s)", message, ResultName(result));
  return true;
}

bool Player::InitOpenSLES() {
  TQ7_LOG(TQ7_LOG_INFO, "[Mp3Player] Init OpenSL ES.");
  bool ok = !Fail(slCreateEngine(&m_engineObject, 0, nullptr, 0, nullptr, nullptr), "[Mp3Player] Failed to create engine");
  ok = ok && !Fail((*m_engineObject)->Realize(m_engineObject, SL_BOOLEAN_FALSE), "[Mp3Player] Failed to realize engine");
  ok = ok && !Fail((*m_engineObject)->GetInterface(m_engineObject, SL_IID_ENGINE, &m_engine),
                   "[Mp3Player] Failed to get the engine interface");
  if (ok) {
    const SLInterfaceID ids[2] = {SL_IID_VOLUME, SL_IID_ENVIRONMENTALREVERB};
    // Neither interface is required, so the output mix is still created on a device that lacks
    // them.
    const SLboolean required[2] = {SL_BOOLEAN_FALSE, SL_BOOLEAN_FALSE};
    ok = !Fail((*m_engine)->CreateOutputMix(m_engine, &m_outputMix, 2, ids, required),
               "[Mp3Player] Failed to create output mix");
  }
  ok = ok && !Fail((*m_outputMix)->Realize(m_outputMix, SL_BOOLEAN_FALSE), "[Mp3Player] Failed to realize output mix");
  if (!ok) {
    DestroyOpenSLES();
    return false;
  }
  tq7PWString folder;
  tq7PSystem::GetAppResBasePath(folder, tq7PSystem::ertRootA, false);
  // Without a base folder m_tempPath stays empty and this method still returns true; Advance then
  // fails at its write. The counter is raised before use, so the first player writes
  // tmpSound_1.mp3.
  if (!folder.IsEmpty()) {
    tq7PFiles::AppendPath(folder, u"Data\\Temporary");
    m_tempPath = folder;
    std::string name = "tmpSound_" + std::to_string(++g_playerCount) + ".mp3";
    tq7PWString wname;
    wname.AssignUTF8(name.c_str());
    tq7PFiles::AppendPath(m_tempPath, wname.GetString());
    tq7PFiles::CreateFolder(m_tempPath.GetString());  // the folders above the file
  }
  return true;
}

// Objects go in the reverse order of their making, since the audio player and the mix depend on
// the engine. Each handle is nulled, so a second call, as from the destructor after a failed
// start, destroys nothing twice. The listener is not told.
void Player::DestroyOpenSLES() {
  TQ7_LOG(TQ7_LOG_INFO, "[Mp3Player] Destroy OpenSL ES.");
  DestroyAudioPlayer();
  if (m_outputMix) (*m_outputMix)->Destroy(m_outputMix);
  m_outputMix = nullptr;
  if (m_engineObject) (*m_engineObject)->Destroy(m_engineObject);
  m_engineObject = nullptr;
  m_engine = nullptr;
  if (!m_tempPath.IsEmpty() && tq7PFiles::Exists(m_tempPath.GetString())) tq7PFiles::DeleteFile(m_tempPath.GetString());
  m_prefetchError = m_playing = false;
}

// The play, volume and prefetch interfaces belong to the player object and die with it, so they
// are only nulled. From here on IsBusy is false.
void Player::DestroyAudioPlayer() {
  if (m_player) (*m_player)->Destroy(m_player);
  m_player = nullptr;
  m_play = nullptr;
  m_volume = nullptr;
  m_prefetch = nullptr;
  // The descriptor is closed only once no audio player reads it any more.
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

void Player::ReleaseSource() {
  if (m_source) m_source->Release();
  m_source = nullptr;
}

void Player::FreeBuffer() {
  if (m_buffer) tq7PMemMgr::Get()->Free(m_buffer);
  m_buffer = nullptr;
  m_bufferSize = 0;
}

bool Player::ApplyVolume() {
  return m_volume && (*m_volume)->SetVolumeLevel(m_volume, VolumeLevel(m_prefs.GetVolume())) == SL_RESULT_SUCCESS;
}

// Returns 0 when the sound is being prepared, -10 while another is in progress, -15 for a null
// source and -1 when Advance fails. The first two refusals touch neither the source nor the
// listener.
int32 Player::Play(ISoundSource* source, const ISoundPreferences& prefs, ISoundPlayingListener* listener) {
  if (IsBusy()) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Play(): In use.");
    return -10;
  }
  if (!source) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Play(): Invalid input.");
    return -15;
  }
  ReleaseSource();
  // Kept without taking a further reference, yet ReleaseSource calls Release on it: from here the
  // player gives up the caller's reference.
  m_source = source;
  m_prefs.SetVolume(prefs.GetVolume());
  m_prefs.SetExtraSetting(prefs.GetExtraSetting());
  m_listener = listener;
  // Told before Advance, because a failing Advance already calls NotifyComplete; the listener thus
  // sees the start first.
  if (m_listener) m_listener->NotifyStart(false);
  return Advance(source) ? 0 : -1;
}

// The settings are kept even when -15 is returned for want of an audio player: Advance applies the
// volume to the next sound.
int32 Player::SetPreferences(const ISoundPreferences& prefs) {
  m_prefs.SetVolume(prefs.GetVolume());
  m_prefs.SetExtraSetting(prefs.GetExtraSetting());
  return m_player && ApplyVolume() ? 0 : -15;
}

// The argument is ignored; the listener given to Play is the one that hears -3. With nothing in
// progress only pending timer calls are withdrawn.
int32 Player::Cancel(ISoundPlayingListener*) {
  tq7PEmulTimer::CancelCalls(this);
  if (IsBusy()) {
    if (m_play) (*m_play)->SetPlayState(m_play, SL_PLAYSTATE_STOPPED);
    FinishPlayback(-3);
  }
  return 0;
}

// Each failure below ends in FinishPlayback, so the listener hears the reason: -15 when the source
// cannot be read, -1 when the file or the audio output fails.
bool Player::Advance(ISoundSource* source) {
  DestroyAudioPlayer();
  if (!source) return false;
  int32 size = source->GetSize();
  if (size < 0) size = 0;
  source->Seek(0, 0);
  if (size == 0) {
    FreeBuffer();
  } else {
    // A failed reallocation leaves m_buffer and m_bufferSize as they were, so the old block is
    // still freed later and the size comparison below notices the shortage.
    void* grown = tq7PMemMgr::Get()->Realloc(m_buffer, uint32(size));
    if (grown) {
      m_buffer = grown;
      m_bufferSize = uint32(size);
    }
  }
  if (size > 0 && (m_bufferSize != uint32(size) || source->Read(m_buffer, size) != size)) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Advance(): Can not read sound.");
    ReleaseSource();
    FreeBuffer();
    FinishPlayback(-15);
    return false;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Advance(): Read %d bytes.", size);

  tq7PBinFile file;
  // An empty source skips the read test above and is turned down here by "size > 0", so it ends
  // with -1, not -15.
  bool written = !m_tempPath.IsEmpty() && file.Open(m_tempPath.GetString(), 3, 0, 0) && size > 0 &&
                 file.Write(m_buffer, uint32(size)) == uint32(size);
  file.Close();
  // The file holds the sound from here on, so the memory copy is not kept during playback.
  FreeBuffer();
  if (!written) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Advance(): Failed to write %d bytes.", size);
    ReleaseSource();
    FinishPlayback(-1);
    return false;
  }
  TQ7_LOG(TQ7_LOG_INFO, "[Mp3Player] Advance(): Written %d bytes to %s", size, Utf8(m_tempPath).c_str());

  m_fd = open(Utf8(m_tempPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Advance(): Failed to read file %s", Utf8(m_tempPath).c_str());
    ReleaseSource();
    FinishPlayback(-1);
    return false;
  }

  SLDataLocator_AndroidFD locator = {SL_DATALOCATOR_ANDROIDFD, m_fd, 0, SLAint64(size)};
  // No MIME type is named, so the platform detects the content's format itself.
  SLDataFormat_MIME format = {SL_DATAFORMAT_MIME, nullptr, SL_CONTAINERTYPE_UNSPECIFIED};
  SLDataSource dataSource = {&locator, &format};
  SLDataLocator_OutputMix mixLocator = {SL_DATALOCATOR_OUTPUTMIX, m_outputMix};
  SLDataSink sink = {&mixLocator, nullptr};
  const SLInterfaceID ids[3] = {SL_IID_PLAY, SL_IID_VOLUME, SL_IID_PREFETCHSTATUS};
  const SLboolean required[3] = {SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE};

  bool ok = m_engine && !Fail((*m_engine)->CreateAudioPlayer(m_engine, &m_player, &dataSource, &sink, 3, ids, required),
                              "[Mp3Player] Failed to create audio player");
  // A failed creation must not leave a handle behind: DestroyAudioPlayer would call Destroy on it
  // and IsBusy would report a sound.
  if (!ok) m_player = nullptr;
  ok = ok && !Fail((*m_player)->Realize(m_player, SL_BOOLEAN_FALSE), "[Mp3Player] Failed to realize player object.");
  ok = ok && !Fail((*m_player)->GetInterface(m_player, SL_IID_PLAY, &m_play), "[Mp3Player] Failed to get player interface.");
  ok = ok && !Fail((*m_player)->GetInterface(m_player, SL_IID_VOLUME, &m_volume),
                   "[Mp3Player] Failed to get volume interface.");
  // Every sound has a new audio player: the user's volume is set on each.
  if (ok) ApplyVolume();
  ok = ok && !Fail((*m_play)->RegisterCallback(m_play, &Player::PlayEventCallback, this),
                   "[Mp3Player] Failed to register player callback.");
  ok = ok && !Fail((*m_play)->SetCallbackEventsMask(m_play, SL_PLAYEVENT_HEADATEND),
                   "[Mp3Player] Failed to set player callback events mask.");
  ok = ok && !Fail((*m_player)->GetInterface(m_player, SL_IID_PREFETCHSTATUS, &m_prefetch),
                   "[Mp3Player] Failed to get prefetch status interface.");
  ok = ok && !Fail((*m_prefetch)->RegisterCallback(m_prefetch, &Player::PrefetchEventCallback, this),
                   "[Mp3Player] Failed to set prefetch callback.");
  ok = ok && !Fail((*m_prefetch)->SetCallbackEventsMask(m_prefetch, SL_PREFETCHEVENT_STATUSCHANGE |
                                                                        SL_PREFETCHEVENT_FILLLEVELCHANGE),
                   "[Mp3Player] Failed to set prefetch callback events mask.");
  // In permille: a fill-level event for each 5 percent of the buffer.
  if (ok) (*m_prefetch)->SetFillUpdatePeriod(m_prefetch, 50);
  // On Android a player with a file source starts prefetching only once it is paused or playing.
  // Pausing fills the buffer without sound, and the callbacks have to be registered before it to
  // catch the first events.
  ok = ok && !Fail((*m_play)->SetPlayState(m_play, SL_PLAYSTATE_PAUSED), "[Mp3Player] Failed to pause.");
  if (!ok) {
    FinishPlayback(-1);
    return false;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Wait until there's data to play...");
  m_countdown = kPrefetchChecks;
  tq7PEmulTimer::CallLater(kFirstCheckMs, tq7std::procedure<void>(this, &Player::PrefetchAndPlay));
  return true;
}

void Player::PrefetchAndPlay() {
  // Starts as underflow, so a missing interface or a failed query counts as not ready and the wait
  // goes on.
  SLuint32 status = SL_PREFETCHSTATUS_UNDERFLOW;
  if (m_prefetch) (*m_prefetch)->GetPrefetchStatus(m_prefetch, &status);
  // Checked before the status: once the count is used up or an error was posted, the sound fails
  // even if data has arrived by now.
  bool failed = m_countdown <= 0 || m_prefetchError;
  if (!failed && status != SL_PREFETCHSTATUS_SUFFICIENTDATA) {
    --m_countdown;
    tq7PEmulTimer::CallLater(kCheckIntervalMs, tq7std::procedure<void>(this, &Player::PrefetchAndPlay));
    return;
  }
  if (failed) {
    ReleaseSource();
    FreeBuffer();
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Failed to prefetch data in time.");
    FinishPlayback(-15);
    return;
  }
  SLmillisecond duration = 0;
  if (!m_play || (*m_play)->GetDuration(m_play, &duration) != SL_RESULT_SUCCESS) {
    TQ7_LOG(TQ7_LOG_ERROR, "[Mp3Player] Can't get sound duration.");
    ReleaseSource();
    FreeBuffer();
    FinishPlayback(-15);
    return;
  }
  // SL_TIME_UNKNOWN is the largest 32-bit value, so it has to be replaced before it is multiplied
  // below.
  if (duration == SL_TIME_UNKNOWN) {
    duration = kDefaultDurationMs;
    TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Duration set to %d ms.", int(duration));
  } else {
    TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Content duration is %lu ms.", (unsigned long)duration);
    if (duration == 0) {
      duration = kDefaultDurationMs;
      TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Setting content duration to default %lu ms.", (unsigned long)duration);
    }
  }
  // On failure FinishPlayback has already run, so no safety check may be posted for the ended
  // sound.
  if (!SetPlayState(SL_PLAYSTATE_PLAYING)) return;
  // Ten times the length: a sound of 3000 ms is checked after 30 s. The product is formed in 64
  // bits and capped, as it could overflow the 32-bit delay.
  tq7PEmulTimer::CallLater(uint32(std::min<uint64>(uint64(duration) * 10, 0xFFFFFFFFu)),
                           tq7std::procedure<void>(this, &Player::OnSafetyCheck));
}

// Acts on playing and stopped only. A missing play interface or another state counts as success,
// and a second request to play is ignored while m_playing is set.
bool Player::SetPlayState(SLuint32 state) {
  if (!m_play) return true;
  if (state == SL_PLAYSTATE_PLAYING) {
    if (m_playing) return true;
    m_playing = true;
    SLresult r = (*m_play)->SetPlayState(m_play, SL_PLAYSTATE_PLAYING);
    if (Fail(r, "[Mp3Player] Failed to start.")) {
      FinishPlayback(-1);
      return false;
    }
    TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Play success.");
    return true;
  }
  if (state == SL_PLAYSTATE_STOPPED) {
    m_playing = m_prefetchError = false;
    return !Fail((*m_play)->SetPlayState(m_play, SL_PLAYSTATE_STOPPED), "[Mp3Player] Failed to stop.");
  }
  return true;
}

void Player::PlayEventCallback(SLPlayItf, void* context, SLuint32 event) {
  TQ7_ASSERT_TEXT(context != nullptr, "pContext != NULL");
  if (!context) return;
  Player* self = static_cast<Player*>(context);
  // Finishing destroys the audio player, which must not happen inside that player's own callback;
  // hence the post, even with a delay of 0.
  tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(self, &Player::OnPlayEvent, event));
}

void Player::PrefetchEventCallback(SLPrefetchStatusItf prefetch, void* context, SLuint32 event) {
  SLpermille level = 0;
  SLuint32 status = 0;
  (*prefetch)->GetFillLevel(prefetch, &level);
  (*prefetch)->GetPrefetchStatus(prefetch, &status);
  const SLuint32 both = SL_PREFETCHEVENT_STATUSCHANGE | SL_PREFETCHEVENT_FILLLEVELCHANGE;
  // Both events at once, with an empty buffer in underflow, are how a source that cannot be read
  // or decoded shows itself. The posted call only sets m_prefetchError, and the next
  // PrefetchAndPlay check ends the sound.
  if ((event & both) == both && level == 0 && status == SL_PREFETCHSTATUS_UNDERFLOW && context)
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(static_cast<Player*>(context), &Player::OnPrefetchError));
  if (event & SL_PREFETCHEVENT_FILLLEVELCHANGE)
    TQ7_LOG(TQ7_LOG_DEBUG, "[PrefetchEventCallback] Buffer fill level is = %d", int(level));
  if (event & SL_PREFETCHEVENT_STATUSCHANGE)
    TQ7_LOG(TQ7_LOG_DEBUG, "[PrefetchEventCallback] Prefetch Status is = %lu", (unsigned long)status);
}

void Player::OnPlayEvent(SLuint32 event) { AndroidMp3Notifications::SendCompleteNotification(this, event); }
void Player::OnSafetyCheck() { AndroidMp3Notifications::CheckCompleteNotification(this); }

void AndroidMp3Notifications::SendCompleteNotification(void* context, SLuint32 event) {
  if (!context || !(event & SL_PLAYEVENT_HEADATEND)) return;
  Player* self = static_cast<Player*>(context);
  TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] SendCompleteNotification.");
  self->SetPlayState(SL_PLAYSTATE_STOPPED);
  self->NotifyFinished();
}

// The fallback for a sound whose end event never came. A sound that ended normally has had this
// call withdrawn by FinishPlayback.
void AndroidMp3Notifications::CheckCompleteNotification(void* context) {
  if (!context) return;
  Player* self = static_cast<Player*>(context);
  TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] CheckCompleteNotification.");
  if (!self->m_play) return;
  SLuint32 state = 0;
  (*self->m_play)->GetPlayState(self->m_play, &state);
  if (state != SL_PLAYSTATE_PLAYING) (*self->m_play)->GetPlayState(self->m_play, &state);
  // Paused counts too, since OpenSL ES moves a player to paused when it reaches the end of its
  // content. The forced stop is reported to the listener as a normal end, with 0.
  if (state == SL_PLAYSTATE_PLAYING || state == SL_PLAYSTATE_PAUSED) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] Forced stop !");
    self->SetPlayState(SL_PLAYSTATE_STOPPED);
    self->NotifyFinished();
  }
}

void Player::NotifyFinished() {
  TQ7_LOG(TQ7_LOG_DEBUG, "[Mp3Player] NotifyFinished().");
  // An end reported twice is dropped here, so the listener is not told again.
  if (!IsBusy()) return;
  FreeBuffer();
  FinishPlayback(0);
}

// The reason goes to the listener: 0 for a normal end, -3 cancelled, -1 or -15 for the failures
// above.
void Player::FinishPlayback(int32 reason) {
  DestroyAudioPlayer();
  ReleaseSource();
  FreeBuffer();
  m_prefetchError = m_playing = false;
  // Withdraws the prefetch polling, posted events and safety check of this sound, which would
  // otherwise hit the next one.
  tq7PEmulTimer::CancelCalls(this);
  if (!m_tempPath.IsEmpty() && tq7PFiles::Exists(m_tempPath.GetString())) tq7PFiles::DeleteFile(m_tempPath.GetString());
  // Cleared before the call and with all cleanup done, so that the listener can start the next
  // sound from NotifyComplete; clearing it afterwards would wipe the new listener.
  ISoundPlayingListener* listener = m_listener;
  m_listener = nullptr;
  if (listener) listener->NotifyComplete(reason, nullptr);
}

}  // namespace Mp3
}  // namespace Sound
}  // namespace tq7Api
