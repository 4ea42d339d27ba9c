// Stand-in of the position service of a location-API client until the
// public interface lands: it counts the positions published to it.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {
struct TPositionImpl;
}

// The position service of a location-API client: told every published
// position.
class CPositionService {
 public:
  void Publish(const tq7ApiImpl::TPositionImpl& position, int32 sourceState, bool emulator);
  int32 published = 0;
  int32 lastStatus = -1;
  int32 lastSourceState = -1;
  bool lastEmulator = false;
};

