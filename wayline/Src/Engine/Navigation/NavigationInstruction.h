// The current guidance instruction as the screens read it: what the texts
// of the guidance panel need of it (the remaining travel time and the
// speed of its position data). The engine's live instruction implements it.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IPosition;
class INavigationInstruction {
 public:
  virtual ~INavigationInstruction() {}
  // Seconds to the destination; 0 when unknown.
  virtual int32 GetRemainingTravelTime() const { return 0; }
  // The speed of the instruction's position, metres per second.
  virtual double GetPositionSpeed() const { return 0.0; }
  // The position the instruction was made for; null when unknown.
  virtual const IPosition* GetInstructionPosition() const { return nullptr; }
};
}  // namespace tq7Api
