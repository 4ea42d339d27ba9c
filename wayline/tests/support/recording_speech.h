// The host's side of spoken texts: a speech player that keeps what it is
// asked to say (the test ends each text) and a prompt output, idle unless
// the test says it is busy, that keeps the id lists it plays and whether
// the engine's call-out flag was raised at each play.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Managers/Engine.h"
#include "Platform/DString.h"
#include "Platform/Startup/StaticData.h"
#include "Sound/Prompt.h"
#include "Sound/SoundService.h"
#include "Sound/SoundSources.h"

namespace wayline_test {

// The host's speech player: keeps what it is asked to say; the test ends
// each text. Its languages answer as the engine's speech player does for a
// speech engine whose voice reads the text languages of `levels`.
class RecordingSpeech : public tq7Api::ISoundPlayer {
 public:
  int32 Play(tq7Api::ISoundSource* source, const tq7Api::ISoundPreferences&,
             tq7Api::ISoundPlayingListener* listener) override {
    if (source) source->Release();
    m_listener = listener;
    return 0;
  }
  int32 PlayList(tq7Api::ISoundSourceList* list, const tq7Api::ISoundPreferences& prefs,
                 tq7Api::ISoundPlayingListener* listener) override {
    std::string whole;
    for (uint32 i = 0; list && i < list->GetCount(); ++i) {
      const auto* s = static_cast<const tq7Api::Sound::Tts::TtsSoundSource*>(list->GetAt(i));
      spoken.push_back(tq7PAString(s->GetText()).GetString());
      whole += spoken.back();
    }
    lists.push_back(whole);
    volumes.push_back(prefs.GetVolume());
    m_listener = listener;
    listener->NotifyStart(true);
    return 0;
  }
  int32 SetPreferences(const tq7Api::ISoundPreferences& prefs) override {
    volumes.push_back(prefs.GetVolume());
    return 0;
  }
  tq7Api::ISoundPreferences* GetPreferences() override { return nullptr; }
  int32 Cancel(tq7Api::ISoundPlayingListener*) override {
    ++cancels;
    Finish(-3);
    return 0;
  }
  bool SupportsMimeType(tq7Api::ISound::TMimeType kind) const override { return kind == tq7Api::ISound::eMimeTts; }
  // The level of "lng/reg": 2 read, 3 read with phonetic texts, else 0.
  int32 GetTtsSuportLevel(const tq7Api::IString& language, const tq7Api::IString& region) override {
    const auto it = levels.find(tq7PAString(language.GetBuffer()).GetString() + std::string("/") +
                                tq7PAString(region.GetBuffer()).GetString());
    return it == levels.end() ? 0 : it->second;
  }
  int32 GetSupportedLanguages(std::vector<TLanguageCode>& out) override {
    out.insert(out.end(), supported.begin(), supported.end());
    return 0;
  }
  int32 GetDefaultLanguage(TLanguageCode& out) override {
    out = voice;
    return 0;
  }
  int32 SetLanguage(const TLanguageCode& language) override {
    voice = language;
    return 0;
  }
  int32 GetCurrentLanguage(TLanguageCode& out) override {
    out = voice;
    return 0;
  }
  bool SupportsTtsMimeType(tq7Api::ISoundSource::TTtsMimeType kind) const override {
    return sourceKinds.empty() || sourceKinds.count(int32(kind)) != 0;
  }
  bool IsBusy() const override { return m_listener != nullptr; }
  void Release() override {}
  void Finish(int32 reason = 0) {
    tq7Api::ISoundPlayingListener* l = m_listener;
    m_listener = nullptr;
    if (l) l->NotifyComplete(reason, nullptr);
  }

  std::vector<std::string> spoken;
  // Each list's texts as one (a spoken prompt).
  std::vector<std::string> lists;
  std::vector<int32> volumes;
  int cancels = 0;
  std::map<std::string, int32> levels;
  TLanguageCode voice;
  std::vector<TLanguageCode> supported;
  std::set<int32> sourceKinds;  // the phonetic kinds it speaks; empty: every kind

 private:
  tq7Api::ISoundPlayingListener* m_listener = nullptr;
};

// The prompt's output: idle (unless the test says it is busy), so speech may
// be spoken; every sound it plays is noted: the ids of an id list, and
// whether the engine was inside a call-out to the application.
struct IdleOutput : tq7Api::Audio::IPromptOutput {
  int32 Play(const tq7Api::ISound& sound) override {
    if (const auto* ids = dynamic_cast<const tq7Api::Sound::IdList*>(&sound)) lists.push_back(ids->GetIds());
    CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
    raised.push_back(engine && !engine->NoCallbackInProgress());
    return 0;
  }
  bool IsBusy() const override { return busy; }
  bool busy = false;
  std::vector<std::vector<uint16>> lists;
  std::vector<bool> raised;
};

}  // namespace wayline_test
