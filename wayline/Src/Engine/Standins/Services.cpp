/*
 * Takes in a published position by raising a counter and overwriting the last status, source state
 * and emulator flag; nothing else is kept.
 */
#include "Engine/Standins/PositionService.h"

#include "Engine/JSR293/JSRServer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Standins/Position.h"
#include "Platform/Startup/StaticData.h"

void CPositionService::Publish(const tq7ApiImpl::TPositionImpl& p, int32 sourceState, bool emulator) {
  ++published;
  lastStatus = p.status;
  lastSourceState = sourceState;
  lastEmulator = emulator;
}
