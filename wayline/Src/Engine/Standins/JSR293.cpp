#include "Engine/Standins/JSR293.h"

#include "Engine/Standins/Position.h"

void CPositionService::Publish(const tq7ApiImpl::TPositionImpl& p, int32 sourceState, bool emulator) {
  ++published;
  lastStatus = p.status;
  lastSourceState = sourceState;
  lastEmulator = emulator;
}
