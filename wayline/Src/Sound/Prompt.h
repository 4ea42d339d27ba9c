// The voice prompt: one spoken instruction collected as sound ids (recorded
// phrases, breaks, free texts) and built either into the id list of a voice
// bundle or into tagged speech texts for the speech player, with the text
// shown on screen. Guidance fills it through its prompt interface.
#pragma once
#include <string>
#include <vector>

#include "Sound/IPrompt.h"
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Sound/SoundSources.h"

class CStringResourceManager;
class CTTSStringProcessor;

namespace tq7Api {
class ISoundPlayer;
namespace Sound {
class Bundle;
class Service;
}

namespace Audio {

// The object that plays finished prompts.
class IPromptOutput {
 public:
  virtual ~IPromptOutput() {}
  virtual int32 Play(const ISound& sound) = 0;
  virtual bool IsBusy() const = 0;
};

class Prompt : public IPrompt, public Sound::IDisplayedPromptSource, public tq7Alloc {
 public:
  typedef std::vector<tq7PWString> TTextList;
  enum : uint16 { kSentenceBreak = 133, kPause = 134, kFirstFreeText = 1000 };
  enum { kMaxIds = 255 };

  Prompt();
  ~Prompt() override;
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  bool IsTtsEnabled() const { return m_tts; }
  // Ids beyond the 255th are refused (logged).
  void AddIds(const uint16* ids, int32 count);
  void AddId(uint16 id);
  // Only when speech synthesis is on: the text gets the next free-text id.
  void AddText(const tq7PWString& spoken, const tq7PWString& shown);
  void Clear() override;
  uint32 GetCount() const { return m_ids.GetCount(); }
  uint16 GetId(int32 index) const;
  // The text of a recorded phrase (ids 0 to 132); "" without one.
  tq7PWString GetSoundText(uint16 id) const;
  // The string id of a recorded phrase's text (0: the phrase has none).
  static uint32 PhraseStringId(uint16 id);
  // Hands the speech list (speech on) or the ids to the output, then clears.
  bool Play() override;
  bool IsIdle() const { return m_pOutput && !m_pOutput->IsBusy(); }
  // A new code object of the code in text (0 for an empty text).
  static tq7ApiImpl::CISOCodeImpl* CreateIsoCode(const tq7PAString& text);
  // The string manager's language with speech on, else the voice's.
  const TLanguageCode* GetLanguage() const override;
  IPromptOutput* GetOutput() const { return m_pOutput; }
  void SetOutput(IPromptOutput* output) { m_pOutput = output; }
  // The speech player, handed over by the sound service.
  void SetTtsPlayer(ISoundPlayer* player) { m_pTtsPlayer = player; }
  ISoundPlayer* GetTtsPlayer() const { return m_pTtsPlayer; }
  // The sound service that plays through the speech player.
  void SetSoundService(Sound::Service* service) { m_pService = service; }
  Sound::Service* GetSoundService() const { return m_pService; }

  const ISound& GetTtsTextList();
  void GetDisplayedPrompt(tq7PWString& out, const Sound::IdList* ids, const TTextList* texts) const;
  void SetTtsEnabled(bool on);
  bool SetVoiceBundle(const tq7PWString& path);
  void SetStringResources(CStringResourceManager* strings) { m_pStrings = strings; }
  const Sound::IdList& GetIdList() const { return m_ids; }
  bool HasNormaliser() const { return m_pNormaliser != nullptr; }

  // The engine's call-out flag, raised around the hand-over to the output
  // (null: none).
  class ICallOutFlag {
   public:
    virtual ~ICallOutFlag() {}
    virtual void SetCallbackInProgress(bool on) = 0;
  };
  void SetCallOutFlag(ICallOutFlag* flag) { m_pCallOut = flag; }

  // The displayed text of an id list.
  void GetDisplayedPrompt(tq7PWString& out, const Sound::IdList& ids) const override {
    GetDisplayedPrompt(out, &ids, nullptr);
  }

  // Guidance's prompt interface.
  void AddSoundId(uint16 id) override { AddId(id); }
  void AddSoundIds(const uint16* ids, uint32 count) override { AddIds(ids, int32(count)); }
  void AddText(const wchar* spoken, const wchar* shown) override;
  uint32 GetItemsCount() const override { return GetCount(); }
  uint16 GetItem(uint32 index) const override { return GetId(int32(index)); }
  bool IsTextSupported() const override { return IsTtsEnabled(); }
  tq7PWString GetString(uint16 id) const override { return GetSoundText(id); }
  bool IsBusy() const override { return m_pOutput && m_pOutput->IsBusy(); }
  ISoundPlayer* GetPlayer() const override { return m_pTtsPlayer; }
  bool HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second,
                            int32 capability) const override;

 private:
  void MarkDirty() { m_dirty = true; }
  // The text of an id for the display (shown texts) or the speech (spoken).
  bool TextOf(uint16 id, const TTextList& texts, std::u16string& out) const;
  std::u16string DefaultTag() const;

  Sound::IdList m_ids;
  TTextList m_spoken;
  TTextList m_shown;
  Sound::Tts::TextList m_speech;
  uint16 m_nextTextId = kFirstFreeText;
  TLanguageCode m_voiceLanguage;
  CStringResourceManager* m_pStrings = nullptr;
  CTTSStringProcessor* m_pNormaliser = nullptr;
  IPromptOutput* m_pOutput = nullptr;
  ICallOutFlag* m_pCallOut = nullptr;
  ISoundPlayer* m_pTtsPlayer = nullptr;
  Sound::Service* m_pService = nullptr;
  bool m_dirty = true;
  bool m_tts = false;
  Sound::Bundle* m_pBundle = nullptr;
};

// The engine's prompt (owned by the command server; null when none). Setting
// it also makes it the source of the id lists' displayed texts.
Prompt* GetEnginePrompt();
void SetEnginePrompt(Prompt* prompt);

}  // namespace Audio
}  // namespace tq7Api
