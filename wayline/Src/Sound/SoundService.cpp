/*
 * Plays sound requests one after another. A request becomes a source list inside a PlayerAvatar
 * and goes to the end of m_queue; it starts at once if the queue was empty. The player reports to
 * the avatar, which forwards to the Service, where NotifyComplete removes the entry, tells the
 * listener and starts the next one. Cancel drops a listener's waiting entries and stops its
 * playing one, and m_busyCancelling turns new requests away until the completion arrives.
 * m_pCurrent names the avatar last started and is null between two sounds.
 */
#include "Sound/SoundService.h"

#include <cstdio>
#include <string>

#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Sound/Prompt.h"
#include "Sound/SoundBundle.h"
#include "TTS/PhoneProcessor.h"

namespace tq7Api {
namespace Sound {

namespace {

typedef tq7ApiImpl::CListImpl<ISoundSource, BundleSection> TBundleList;
typedef tq7ApiImpl::CListImpl<ISoundSource, File> TFileList;
typedef tq7ApiImpl::CListImpl<ISoundSource, Tts::TtsSoundSource> TSpeechList;

// A null becomes an empty string, so the log calls need no check of their own.
std::string Narrow(const wchar* s) { return tq7PAString(s ? s : u"").GetString(); }

}  // namespace

// --- PlayerAvatar ---

void PlayerAvatar::SetSources(ISoundSourceList* list, Bundle* bundle) {
  TQ7_ASSERT_TEXT(list != nullptr, "sourcesList");
  if (list) TQ7_ASSERT_TEXT(list->GetCount() != 0, "sourcesList->GetCount()");
  // From here on the avatar owns both the list and the bundle.
  ReleaseSources();
  m_pSources = list;
  m_pBundle = bundle;
}

int32 PlayerAvatar::PlayFirstSource() {
  if (!m_pSources || m_pSources->GetCount() == 0) {
    TQ7_ASSERT_TEXT(false, "m_pSourcesList->GetCount()");
    return -15;
  }
  // The player releases the source it is given, so it gets a heap copy and the one in the list
  // stays with the avatar.
  BaseSoundSource* copy = new BaseSoundSource();
  if (!copy) return -14;
  copy->Assign(*m_pSources->GetAt(0));
  return m_pPlayer->Play(copy, *m_pPrefs, this);
}

// No copy is made here: the list still belongs to the avatar, which deletes it in ReleaseSources.
int32 PlayerAvatar::PlayAll() { return m_pPlayer->PlayList(m_pSources, *m_pPrefs, this); }

// Nulls both pointers, so the destructor can run after an earlier release without deleting twice.
void PlayerAvatar::ReleaseSources() {
  delete m_pSources;
  m_pSources = nullptr;
  delete m_pBundle;
  m_pBundle = nullptr;
}

// Builds text for the log: a speech source "Hi" at index 0 gives
// {Sequence[0]:MimeType:TTS;Text:Hi}, a recorded one {Sequence[0]:MimeType:Mp3}.
void PlayerAvatar::GetInfo(tq7PWString& out) const {
  std::string info;
  for (uint32 i = 0; m_pSources && i < m_pSources->GetCount(); ++i) {
    const ISoundSource* s = m_pSources->GetAt(i);
    char head[48];
    if (s->GetMimeType() == ISound::eMimeTts) {
      std::snprintf(head, sizeof head, "{Sequence[%u]:MimeType:TTS;Text:", i);
      info += head + Narrow(static_cast<const Tts::TtsSoundSource*>(s)->GetText().GetString()) + "}";
    } else {
      std::snprintf(head, sizeof head, "{Sequence[%u]:MimeType:Mp3}", i);
      info += head;
    }
  }
  out.Assign(tq7PWString(info.c_str()).GetString());
}

// --- Service ---

Service::Service() {}

Service::~Service() {
  Audio::Prompt* audio = Audio::GetEnginePrompt();
  // The prompt may have been given another service since, so its pointer is cleared only while it
  // still names this one.
  if (audio && audio->GetSoundService() == this) audio->SetSoundService(nullptr);
  m_queue.clear();
  for (CTTSPhoneProcessor*& p : m_phones) {
    delete p;
    p = nullptr;
  }
}

bool Service::IsSpeechPlayer(const ISoundPlayer* player) const {
  return player && player->SupportsMimeType(ISound::eMimeTts);
}

int32 Service::SetPlayer(ISoundPlayer* player, ISound::TMimeType kind) {
  if (!player) return -15;
  if (!player->SupportsMimeType(kind)) return -4;
  // A player in use keeps its place; the caller gets -10 and can try again once it is idle.
  if (m_players[kind] && m_players[kind]->IsBusy()) return -10;
  m_players[kind] = player;
  if (kind == ISound::eMimeTts) {
    Audio::Prompt* audio = Audio::GetEnginePrompt();
    if (audio) {
      // The engine's prompt needs both pointers: its GetTtsPlayer and GetSoundService hand them
      // out.
      audio->SetTtsPlayer(player);
      audio->SetSoundService(this);
    } else
      TQ7_ASSERT_TEXT(false, "pAudio != NULL");
  }
  return 0;
}

ISoundPlayer* Service::GetPlayer(ISound::TMimeType kind) const {
  // The unsigned cast lets one comparison catch negative kinds as well: -1 becomes 4294967295 and
  // gives null.
  return uint32(kind) < 2 ? m_players[kind] : nullptr;
}

// Counts players that are sounding, so the result is 0 to 2; requests waiting in the queue do not
// add to it.
int32 Service::GetBusyCount() const {
  int32 n = 0;
  for (ISoundPlayer* p : m_players) n += p && p->IsBusy() ? 1 : 0;
  return n;
}

int32 Service::PlaySound(const ISound& sound, ISoundPlayingListener* listener, ISoundPreferences* prefs) {
  if (!listener || !sound.IsValid()) return -15;
  ISoundPlayer* player = GetPlayer(sound.GetMimeType());
  if (!player) return -4;
  ISoundSourceList* list = nullptr;
  Bundle* bundle = nullptr;
  const int32 r = AddToSourceList(list, bundle, sound);
  if (r != 0) return r;
  // Play takes over the list and the bundle, and deletes them on its error paths too, so nothing
  // is freed here.
  return Play(player, list, bundle, prefs, listener);
}

int32 Service::PlayFile(const IString& path, ISound::TMimeType kind, ISoundPlayingListener* listener,
                        ISoundPreferences* prefs) {
  if (!listener || path.GetLength() == 0 || !path.GetBuffer() || !path.GetBuffer()[0]) return -15;
  ISoundPlayer* player = GetPlayer(kind);
  if (!player) return -4;
  TFileList* list = new TFileList();
  if (!list) return -14;
  File* file = new File(ISound::eMimeMp3);
  // Opening the file before queuing reports an unreadable path to the caller at once, not when its
  // turn comes.
  if (!file || !file->Open(path.GetBuffer())) {
    delete file;
    delete list;
    return -11;
  }
  const int32 added = list->Add(*file);
  delete file;
  if (added != 0) {
    delete list;
    return -14;
  }
  return Play(player, list, nullptr, prefs, listener);
}

// The text is queued as plain text; the first-letter kinds and the phoneme conversion of
// AddToSourceList do not apply here.
int32 Service::PlayText(const IString& text, ISoundPlayingListener* listener, ISoundPreferences* prefs) {
  if (!listener || text.GetLength() == 0) return -15;
  ISoundPlayer* player = GetPlayer(ISound::eMimeTts);
  if (!player) return -4;
  TSpeechList* list = new TSpeechList();
  if (!list) return -14;
  Tts::TtsSoundSource source;
  source.SetTtsMimeType(ISoundSource::eTtsText);
  source.SetText(text.GetBuffer());
  Tts::TtsSoundSource copy;
  copy.Assign(source);
  if (list->Add(copy) != 0) {
    delete list;
    return -14;
  }
  return Play(player, list, nullptr, prefs, listener);
}

// The kind is also the index into m_phones, so it must stay below 6. A processor that fails to
// initialise leaves its slot null, and the next call tries again.
CTTSPhoneProcessor* Service::PhoneProcessor(ISoundSource::TTtsMimeType kind) {
  const int32 alphabet = kind == ISoundSource::eTtsXSampa ? 2 : kind == ISoundSource::eTtsLhp ? 4 : 1;
  CTTSPhoneProcessor*& processor = m_phones[kind];
  if (!processor) {
    processor = new CTTSPhoneProcessor();
    if (processor && !processor->Initialize(TQ7::TTS::TFormat(alphabet))) {
      delete processor;
      processor = nullptr;
    }
  }
  return processor;
}

bool Service::HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second, int32 capability) {
  // The kinds a phonetic text is converted for, by the alphabet they take.
  const ISoundSource::TTtsMimeType kind = capability == 4   ? ISoundSource::eTtsLhp
                                          : capability == 2 ? ISoundSource::eTtsXSampa
                                          : capability == 1 ? ISoundSource::TTtsMimeType(0)
                                                            : ISoundSource::eTtsText;
  // Plain text serves as the "no match" mark: a capability such as 3 ends up here, since only 1, 2
  // and 4 name an alphabet.
  if (kind == ISoundSource::eTtsText) return false;
  CTTSPhoneProcessor* processor = PhoneProcessor(kind);
  if (!processor) return false;
  // A phonetic text names its table as the source does: the first code the
  // language, the second the region.
  char text[8] = {};
  // The codes hold their first letter in the lowest byte: 0x756564 unpacks to "deu", and with
  // 0x676E65 as the second code the text becomes "deu-eng". The last byte of the array stays zero
  // and ends the string.
  for (int32 i = 0; i < 3; ++i) {
    text[i] = char(first.language >> (8 * i));
    text[4 + i] = char(second.language >> (8 * i));
  }
  text[3] = '-';
  TLanguageCode code;
  if (TLanguageCode::Parse(text, &code) != 1) return false;
  const tq7ApiImpl::CISOCodeImpl language(code.language), country(code.region);
  return processor->SetLanguage(language, country);
}

// Every failure leaves the source with its original text; the caller gets no result and adds the
// source all the same.
void Service::ConvertPhonemes(Tts::TtsSoundSource& source) {
  CTTSPhoneProcessor* processor = PhoneProcessor(source.GetTtsMimeType());
  if (!processor) return;
  if (!processor->SetLanguage(*source.GetLanguage(), *source.GetCountry())) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SoundService] AddToSourceList(): No conversion table available for: %s-%s",
            source.GetLanguage()->GetStringA(), source.GetCountry()->GetStringA());
    return;
  }
  tq7PWString converted;
  if (!processor->Process(source.GetText(), converted)) {
    TQ7_LOG(TQ7_LOG_ERROR, "[SoundService] AddToSourceList(): Phoneme conversion failed.");
    return;
  }
  source.SetText(converted.GetString());
}

// Both out values are null whenever the result is not 0. On success the bundle is set only for an
// id list, and the caller then owns it together with the list.
int32 Service::AddToSourceList(ISoundSourceList*& list, Bundle*& bundle, const ISound& sound) {
  list = nullptr;
  bundle = nullptr;
  if (sound.GetMimeType() == ISound::eMimeMp3) {
    const Item& item = static_cast<const Item&>(sound);
    if (item.IsIdList() == 1) {
      TBundleList* sections = new TBundleList();
      if (!sections) return -14;
      bundle = new Bundle(Bundle::kRecorded);
      if (!bundle) {
        delete sections;
        return -14;
      }
      int32 r = bundle->Open(item.GetPath().GetString());
      // The order matters: the sections are read from the file that Open has just taken in.
      if (r == 0) r = bundle->FillSourceList(*sections, static_cast<const IdList&>(item));
      if (r != 0) {
        delete bundle;
        bundle = nullptr;
        delete sections;
        return r;
      }
      list = sections;
      return 0;
    }
    TFileList* files = new TFileList();
    if (!files) return -14;
    File file(ISound::eMimeMp3);
    if (!file.Open(item.GetPath().GetString()) || files->Add(file) != 0) {
      delete files;
      return -11;
    }
    list = files;
    return 0;
  }
  TSpeechList* speech = new TSpeechList();
  if (!speech) return -14;
  const Tts::TextList& texts = static_cast<const Tts::TextList&>(sound);
  ISoundPlayer* player = m_players[ISound::eMimeTts];
  if (!player) TQ7_ASSERT_TEXT(false, "player != NULL");
  if (texts.GetCount() == 0) {
    delete speech;
    return -15;
  }
  ISoundSource::TTtsMimeType kind = ISoundSource::eTtsPhoneticNone;
  int32 added = 0;
  for (uint32 i = 0; i < texts.GetCount(); ++i) {
    const Tts::Text text = texts.GetAt(i);  // a local copy
    // The first letter picks the kind: P is phonetic, R a road code, anything else plain text. An
    // empty text yields 0 and so counts as plain.
    const wchar first = text.GetString().IsEmpty() ? 0 : text.GetString()[0];
    if (first == u'P') {
      // Tried in order of preference: a player that supports both LHP and X-SAMPA, but not
      // eTtsPhonetic, gets LHP.
      for (ISoundSource::TTtsMimeType k :
           {ISoundSource::eTtsPhonetic, ISoundSource::eTtsLhp, ISoundSource::eTtsXSampa}) {
        if (player && player->SupportsTtsMimeType(k)) {
          kind = k;
          break;
        }
      }
    } else {
      kind = first == u'R' ? ISoundSource::eTtsRoadCode : ISoundSource::eTtsText;
    }
    Tts::TtsSoundSource source(text, kind);
    // Text of kind eTtsPhonetic goes to the player as it is; these three kinds are rewritten
    // first.
    if (kind == ISoundSource::eTtsPhoneticNone || kind == ISoundSource::eTtsXSampa || kind == ISoundSource::eTtsLhp)
      ConvertPhonemes(source);
    added = speech->Add(source);
  }
  if (added != 0) {
    delete speech;
    return -14;
  }
  list = speech;
  return 0;
}

int32 Service::Start(const std::shared_ptr<PlayerAvatar>& avatar, const char* from) {
  std::shared_ptr<PlayerAvatar> keep = avatar;  // a synchronous completion must not end it here
  // Set before the player is called: a completion arriving inside that call clears it, and setting
  // it afterwards would leave it on a finished avatar and block the queue.
  m_pCurrent = keep.get();
  const bool speech = IsSpeechPlayer(keep->GetPlayer());
  if (from)
    TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] NotifyComplete():%s: Playing next avatar (%p) from queue; Queue has %d item(s)",
            speech ? "TTS" : "Mp3", static_cast<void*>(keep.get()), int32(m_queue.size()));
  // One source is enough for recorded sound, because the sections of an id list were already
  // joined into a single stream.
  return speech ? keep->PlayAll() : keep->PlayFirstSource();
}

int32 Service::Play(ISoundPlayer* player, ISoundSourceList* list, Bundle* bundle, ISoundPreferences* prefs,
                    ISoundPlayingListener* listener) {
  TQ7_ASSERT_TEXT(player != nullptr, "player");
  TQ7_ASSERT_TEXT(list != nullptr, "sourcesList");
  if (m_busyCancelling) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Play(): Busy canceling");
    // Play owns its arguments even when it refuses the request.
    delete list;
    delete bundle;
    return -38;
  }
  if (!listener || !player || !list) {
    delete list;
    delete bundle;
    return -15;
  }
  // Only the pointer to the preferences is kept, so the caller's object must live until the
  // request has been played.
  std::shared_ptr<PlayerAvatar> avatar(new PlayerAvatar(this, player, prefs ? prefs : &m_defaultPrefs));
  avatar->SetSources(list, bundle);
  if (m_queue.empty()) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Play(): Playing avatar (%p); Player mime type = %s",
            static_cast<void*>(avatar.get()), IsSpeechPlayer(player) ? "TTS" : "Mp3");
    // Queued before the start, because a completion reported from within Start looks for its entry
    // in the queue.
    m_queue.push_back({listener, avatar});
    return Start(avatar, nullptr);
  }
  tq7PWString info;
  avatar->GetInfo(info);
  TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Play(): Pushing avatar (%p) to the queue; Queue has %d items; Info = [%s]",
          static_cast<void*>(avatar.get()), int32(m_queue.size()), Narrow(info.GetString()).c_str());
  m_queue.push_back({listener, avatar});
  // Here 0 means queued, not yet playing.
  return 0;
}

int32 Service::Cancel(ISoundPlayingListener* listener) {
  if (m_busyCancelling) {
    TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Cancel(): Busy canceling");
    return -38;
  }
  if (!listener || m_queue.empty()) return -11;
  TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Cancel(): Has to cancel %d avatars", int32(m_queue.size()));
  m_busyCancelling = true;
  std::shared_ptr<PlayerAvatar> playing;
  // Erasing from a deque invalidates its iterators, so the walk runs over a copy, which also keeps
  // the avatars alive meanwhile.
  const std::deque<TEntry> copy = m_queue;
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    if (it->listener != listener) continue;
    // The playing entry stays queued so that NotifyComplete can find it and tell the listener;
    // waiting entries vanish without a call. With A1 playing and B, A2 waiting, cancelling A's
    // listener erases A2, keeps B and stops A1.
    if (!playing && it->avatar.get() == m_pCurrent) {
      playing = it->avatar;
      continue;
    }
    it->avatar->ReleaseSources();
    for (auto q = m_queue.begin(); q != m_queue.end(); ++q) {
      if (q->avatar == it->avatar) {
        m_queue.erase(q);
        break;
      }
    }
  }
  if (!playing) {
    // Nothing of this listener plays: no completion will come to end the
    // cancelling state.
    m_busyCancelling = false;
    return -11;
  }
  TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] Cancel(): Canceling avatar (%p) (queue has %d elements)",
          static_cast<void*>(playing.get()), int32(m_queue.size()));
  playing->GetPlayer()->Cancel(playing.get());
  return 0;
}

void Service::NotifyComplete(ISoundPlayingListener* avatar, int32 reason, const IString* text) {
  TQ7_LOG(TQ7_LOG_DEBUG, "SoundService::NotifyComplete()");
  for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
    if (it->avatar.get() != avatar) continue;
    // The call comes from the avatar's own method, and erasing the entry may drop the last other
    // reference; this one keeps the avatar alive until the scope ends.
    const std::shared_ptr<PlayerAvatar> keep = it->avatar;
    m_pCurrent = nullptr;
    keep->ReleaseSources();
    // Read before the erase, which invalidates the iterator.
    ISoundPlayingListener* listener = it->listener;
    m_queue.erase(it);
    TQ7_LOG(TQ7_LOG_DEBUG, "[SoundService] NotifyComplete(): Erasing avatar (%p); Queue has %d more item(s)",
            static_cast<void*>(keep.get()), int32(m_queue.size()));
    // Cleared before the listener is told, so that it can request its next sound from within the
    // callback.
    if (m_queue.empty()) m_busyCancelling = false;
    if (listener) listener->NotifyComplete(reason, text);
    // The listener may have changed the queue, so the iterator must not be used again.
    break;
  }
  if (reason == -3) {
    TQ7_LOG(TQ7_LOG_DEBUG,
            "[SoundService] NotifyComplete(): Reason is cancel, stop playing sounds from queue; Queue has %d item(s)",
            int32(m_queue.size()));
    // The cancelled listener's entries are gone; the others' still play.
    m_busyCancelling = false;
  }
  // A listener that started a new sound in its callback has set m_pCurrent, and the front entry is
  // then not started a second time. With B still waiting, a new request C only queues behind it,
  // and B starts here.
  if (!m_pCurrent && !m_queue.empty() && m_queue.front().avatar) Start(m_queue.front().avatar, "next");
}

void Service::NotifyStart(PlayerAvatar* avatar, int32 value) {
  for (const TEntry& e : m_queue)
    if (e.avatar.get() == avatar) {
      if (e.listener) e.listener->NotifyStart(value != 0);
      // Leaves at once, since the listener may have changed the queue the loop runs over.
      return;
    }
}

// Progress from an avatar whose entry is already gone finds no match and is dropped.
void Service::NotifyProgress(PlayerAvatar* avatar, int32 value) {
  for (const TEntry& e : m_queue)
    if (e.avatar.get() == avatar) {
      if (e.listener) e.listener->NotifyProgress(value);
      return;
    }
}

int32 Service::ApplyPreferences(const ISoundPreferences& prefs, ISoundPlayingListener* listener) {
  if (listener) {
    bool matched = false;
    for (const TEntry& e : m_queue) {
      if (e.listener != listener) continue;
      // Preferences are set on the player, not on the entry, so other listeners' sounds on the
      // same player are affected too.
      e.avatar->GetPlayer()->SetPreferences(prefs);
      matched = true;
    }
    return matched ? 0 : -11;
  }
  // Without a listener the registered players are set directly, in index order, up to the first
  // that refuses.
  for (ISoundPlayer* p : m_players)
    if (p && p->SetPreferences(prefs) != 0) break;
  return -11;
}

}  // namespace Sound
}  // namespace tq7Api
