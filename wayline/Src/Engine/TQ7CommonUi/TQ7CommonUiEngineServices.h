// What the screen controller asks of the running engine: the online data
// switched on and off, the installed local maps of the maps manager, the
// push token registered with the engine's push-notification service (the
// result comes back to the controller, which stores an accepted token).
#pragma once
#include <ProgressListener.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7Api {
class IServicesManager;
}

namespace tq7CommonUi {

class CTQ7CommonUiMapsManager;

class CTQ7CommonUiEngineServices : public IEngineServices, public tq7Alloc {
 public:
  CTQ7CommonUiEngineServices(CNavInstructionsRenderer* controller, tq7Api::IServicesManager* manager,
                             CTQ7CommonUiMapsManager* maps);
  // A registration still running is cancelled (its result reaches nobody).
  ~CTQ7CommonUiEngineServices() override;
  CTQ7CommonUiEngineServices(const CTQ7CommonUiEngineServices&) = delete;
  CTQ7CommonUiEngineServices& operator=(const CTQ7CommonUiEngineServices&) = delete;

  void SetOnlineMode(bool on) override;
  bool GetLocalMaps(std::vector<TLocalMap>& out) override;
  bool SendPushToken(const tq7PWString& token) override;
  // The instructions of the route the controller's navigation guides along.
  bool ReadCurrentRoute(TBrowsedRoute& out) override;

  // A registration was handed to the push service and has not ended.
  bool IsRegistering() const { return m_push.pending; }

 private:
  struct PushListener : tq7Api::IProgressListener {
    void NotifyStart(bool) override {}
    void NotifyProgress(int) override {}
    void NotifyStatusChanged() override {}
    void NotifyComplete(int code, const tq7Api::IString* message) override;
    CNavInstructionsRenderer* controller = nullptr;
    bool pending = false;
  };

  CNavInstructionsRenderer* m_controller;
  tq7Api::IServicesManager* m_manager;
  CTQ7CommonUiMapsManager* m_maps;
  PushListener m_push;
};

}  // namespace tq7CommonUi
