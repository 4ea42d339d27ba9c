// Stand-in of the engine's list of shared overlay references.
#pragma once
#include <atomic>

#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

// An overlay object shared through a counted reference.
class IOverlay {
 public:
  virtual ~IOverlay() {}
};

struct TOverlayRef {
  std::atomic<int32>* counter;
  IOverlay* overlay;
  uint32 words[4];
};

class TOverlayList : public tq7Alloc {
 public:
  STANDIN_NEW(TOverlayList)
  TOverlayList() {}
  tq7std::deque<TOverlayRef> entries;
};
