// The UI's one controller of the online marker overlays: keeps the offered
// list fresh when the engine comes online, keeps the main map's marker
// overlays in step with the visibility switches (boolean UI settings
// "OnlineOverlay-<id>", on by default), and tells its observers when the
// list changed. Everything runs on the thread that ticks the engine.
#pragma once
#include <OnlineOverlaysApi.h>

#include <vector>

#include "Engine/TQ7CommonUi/ExtrasDownloadManager.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Platform/TQ7MemMgr.h"

class CMapServiceMarkerOverlayCollection;

class OverlaysControllerImpl : public OverlaysController,
                               public OverlaysController::UpdateObserver,
                               public tq7Api::ITQ7CommonUiOnlineStatusListener,
                               public tq7Alloc {
 public:
  // Switched on at every synchronisation.
  enum : int32 { kAlwaysOnOverlay = 0xA000 };
  // Hears the end of a list request for the controller.
  class OverlaysUpdateProxyListener : public tq7Api::IOverlaysListListener {
   public:
    explicit OverlaysUpdateProxyListener(OverlaysController::UpdateObserver* o) : m_observer(o) {}
    void NotifyStart(bool) override {}
    void NotifyProgress(int) override {}
    void NotifyStatusChanged() override {}
    // Code 0 tells the observer; any other code is ignored.
    void NotifyComplete(int code, const tq7Api::IString*) override {
      if (code == 0 && m_observer) m_observer->onOverlaysUpdated();
    }

   private:
    OverlaysController::UpdateObserver* m_observer;
  };

  // The controller, made and initialised on first use (also registered as
  // the process-wide OverlaysController); null when it cannot start.
  static OverlaysControllerImpl* Instance();
  static void releaseInstance();

  ~OverlaysControllerImpl() override;

  // OverlaysController
  void updateMapOverlays(tq7Api::IMapService* map) override;
  bool isOverlayVisible(const tq7Api::IMarkerOverlayInfo* info) override;
  int32 showOverlayContent(int32 id, const tq7Api::IList<tq7Api::IString>* content) override;
  int32 reloadContentOverlay() override;
  void setOverlayVisible(const tq7Api::IMarkerOverlayInfo* info, bool visible) override;
  void addObserver(OverlaysController::UpdateObserver* o);
  void removeObserver(OverlaysController::UpdateObserver* o);
  void addUpdateObserver(OverlaysController::UpdateObserver* o) override { addObserver(o); }
  void removeUpdateObserver(OverlaysController::UpdateObserver* o) override { removeObserver(o); }
  int32 enableOverlayForCountries(int32 overlay, const std::vector<std::string>& countries) override;
  void refreshSafetyOverlay(const tq7Api::IMarkerOverlayInfo*) override { reloadContentOverlay(); }

  // OverlaysController::UpdateObserver
  void onOverlaysUpdated() override;
  // tq7Api::ITQ7CommonUiOnlineStatusListener
  bool OnOnlineStatusChanged(bool online) override;

  size_t ObserverCount() const { return m_observers.size(); }
  tq7Api::IOverlaysListListener& OverlaysListener() { return updateListener; }

 private:
  OverlaysControllerImpl();
  bool Initialize();
  void RequestList();

  OverlaysUpdateProxyListener updateListener;
  tq7Api::IOnlineMarkerOverlays* m_overlays = nullptr;
  std::vector<OverlaysController::UpdateObserver*> m_observers;
  bool m_registered = false;
};
