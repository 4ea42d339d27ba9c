// The voice prompt as guidance fills and plays it, and the speech player's
// answers guidance asks for (the prompt is Sound/Prompt.h).
#pragma once
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
namespace Audio {

// The text-to-speech player behind a prompt, as guidance asks it.
class ITtsPlayer {
 public:
  virtual ~ITtsPlayer() {}
  virtual bool SupportsFeature(int32 feature) const = 0;
  // 0 (none) to 3 for a text in the first language read by a voice of the
  // second.
  virtual int32 GetSupportLevel(const TLanguageCode& first, const TLanguageCode& second) const = 0;
  virtual TLanguageCode GetVoiceLanguage() const = 0;
  // The sound service converts phonemes of the pair at the capability.
  virtual bool HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second,
                                    int32 capability) const = 0;
};

class IPrompt {
 public:
  virtual ~IPrompt() {}
  // The speech player; null for recorded voices.
  virtual ITtsPlayer* GetPlayer() const { return nullptr; }
  // Empties the queued ids and texts.
  virtual void Clear() = 0;
  virtual void AddSoundId(uint16 id) = 0;
  virtual void AddSoundIds(const uint16* ids, uint32 count) = 0;
  // A text item gets the next id from 1000 on.
  virtual void AddText(const wchar* spoken, const wchar* shown) = 0;
  virtual uint32 GetItemsCount() const = 0;
  virtual uint16 GetItem(uint32 index) const = 0;
  virtual bool IsTextSupported() const = 0;
  // Hands the queued ids to the player, then clears the prompt.
  virtual bool Play() = 0;
  // True while the player is still playing.
  virtual bool IsBusy() const = 0;
  // The language of the voice; null when unknown.
  virtual const TLanguageCode* GetLanguage() const { return nullptr; }
  // The text of a sound id (formats of sign texts among them); empty
  // without one.
  virtual tq7PWString GetString(uint16 /*id*/) const { return tq7PWString(); }
};

}  // namespace Audio
}  // namespace tq7Api
