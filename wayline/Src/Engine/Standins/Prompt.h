// Stand-in of the voice prompt interface: the operations guidance uses. The
// prompt itself belongs to the voice services, built later.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {
namespace Audio {

class IPrompt {
 public:
  virtual ~IPrompt() {}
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
};

}  // namespace Audio
}  // namespace tq7Api
