// The voice prompt as guidance fills and plays it: its speech player (whose
// answers guidance asks for) and the sound service's phoneme check (the
// prompt is Sound/Prompt.h).
#pragma once
#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ISoundPlayer;

namespace Audio {

class IPrompt {
 public:
  virtual ~IPrompt() {}
  // The speech player; null while none is registered.
  virtual ISoundPlayer* GetPlayer() const = 0;
  // Whether the sound service converts phonetic texts of the first language
  // for a voice of the second at a player capability (1, 2 or 4).
  virtual bool HasPhonemeConversion(const TLanguageCode& first, const TLanguageCode& second,
                                    int32 capability) const = 0;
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
