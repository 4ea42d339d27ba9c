#include "Engine/Standins/PositionService.h"

#include "Engine/JSR293/JSRServer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Standins/MapService.h"
#include "Engine/Standins/Position.h"
#include "Platform/Startup/StaticData.h"

void CPositionService::Publish(const tq7ApiImpl::TPositionImpl& p, int32 sourceState, bool emulator) {
  ++published;
  lastStatus = p.status;
  lastSourceState = sourceState;
  lastEmulator = emulator;
}

void CMapService::ActivateView() {
  standin::Record("CMapService::ActivateView");
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (engine && viewState) engine->RestoreViewState(*viewState, viewMapId);
  if (CJSRServer* server = CStaticData::GetJSRServer()) server->SetCurrentMapService(this);
}

void CMapService::DeactivateView() {
  standin::Record("CMapService::DeactivateView");
  CEngine* engine = CStaticData::Exists() ? CStaticData::GetEngine() : nullptr;
  if (engine && viewState) engine->SaveViewState(*viewState, false);
}
