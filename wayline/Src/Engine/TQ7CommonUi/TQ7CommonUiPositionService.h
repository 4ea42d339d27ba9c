// The common UI's single source of positions: it chooses where the engine's
// positions come from (the demonstration log when one is in the data root,
// else the host's external source), hands itself to the engine as that
// source through the engine position service, forwards every request to the
// chosen source, and keeps the user's last known position across runs in a
// text the host stores.
#pragma once
#include <CommonUiListener.h>
#include <PositionApi.h>
#include <ServicesManager.h>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/ITQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionSource.h"
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"

namespace tq7CommonUi {

class CTQ7CommonUiPositionService : public tq7Api::ITQ7CommonUiPositionService,
                                    public ::CTQ7CommonUiPositionService,
                                    public tq7Api::IPositionSource,
                                    public tq7Alloc {
 public:
  enum : int32 { kListenerIntervalMs = 250, kNoSourceState = 2, kDebugFeature = 20091130 };
  // dataRoot: where the demonstration logs are looked for (with its trailing
  // separator); listener: the controller's position listener, added to the
  // engine position service. Runs the source switch at once.
  CTQ7CommonUiPositionService(tq7Api::IServicesManager* manager, const char* dataRoot,
                              tq7Api::IPositionListener* listener);
  ~CTQ7CommonUiPositionService() override;
  CTQ7CommonUiPositionService(const CTQ7CommonUiPositionService&) = delete;
  CTQ7CommonUiPositionService& operator=(const CTQ7CommonUiPositionService&) = delete;

  // Records the host's source and flag and runs the source switch; false
  // when no engine position service results.
  bool InitPositionService(tq7Api::IPositionSource* externalSource, int32 engineFlag) override;
  bool IsGpsLogActive() const override { return m_logActive; }
  tq7Api::IPositionService* GetEnginePositionService() override { return m_pEngineService; }
  // The host's last location (seconds since 1970; the accuracy becomes both).
  void SetLastKnownLocation(double latitude, double longitude, double altitude, double accuracy, int64 time,
                            int32 state) override;
  // Writes the last known position's text to the host (empty when invalid);
  // false without a host listener.
  // The controller's forms (its background and start): through the host's
  // UI listener that the controller holds (nothing without one).
  void SaveLastKnownPosition(::CTQ7CommonUiSettings& settings) override;
  bool LoadLastKnownPosition(::CTQ7CommonUiSettings& settings) override;
  bool SaveLastKnownPosition(tq7Api::ITQ7CommonUIListener* host) override;
  // Loads (once per process) and answers the last known position; null
  // without a host listener.
  const tq7Api::IPosition* GetLastKnownPosition(tq7Api::ITQ7CommonUIListener* host) override;
  void LoadLastKnownPosition(tq7Api::ITQ7CommonUIListener* host);
  // Every new valid position of the position listener.
  void UpdateLastKnownPosition(const tq7Api::IPosition& position);
  void TakePosition(const tq7Api::IPosition& position, int32 status) override {
    (void)status;
    UpdateLastKnownPosition(position);
  }
  // Replaces the listener of the engine position service.
  void SetPositionListener(tq7Api::IPositionListener* listener) override;
  tq7Api::IPositionListener* GetPositionListener() const { return m_pListener; }
  const tq7Api::IPosition& LastKnown() const { return m_lastKnown; }

  // The position operations, forwarded to the active source.
  int32 GetUpdateInterval() override;
  TStatus GetStatus() override;

  // The controller's view: the engine's current fix when valid, else the
  // last known position.
  bool GetCurrentPosition(int32 mode, TNavCoordinates& out) override;

  // The sensor system's side: forwarded to the active source; without one
  // the current position is the last known one.
  const tq7Api::IPosition* GetPosition() override;
  // The last known position (loaded from the host once), never the active
  // source's: it keeps the last valid fix while the source has none and
  // after it stops, and is invalid before the first. Null until the screen
  // controller and its settings exist.
  const tq7Api::IPosition* GetLastKnownPosition() override;
  const void* GetExtension1() override { return m_pActive ? m_pActive->GetExtension1() : nullptr; }
  const void* GetExtension2() override { return m_pActive ? m_pActive->GetExtension2() : nullptr; }
  bool StartUpdates() override;
  void StopUpdates() override;
  void SetListener(tq7Api::IAvailabilityListener* listener) override;
  bool IsAvailable() override;
  // The service owns its sources and is owned by the screen controller.
  void Release() override {}

  // The process-wide loaded flag (cleared for a new process's start and
  // when the service goes).
  static bool& Loaded();

 private:
  bool SwitchSource();
  void Teardown();

  CommonUiGPSLogSource* m_pReplay = nullptr;
  tq7Api::IPositionService* m_pEngineService = nullptr;
  tq7Api::IPositionListener* m_pListener = nullptr;
  tq7Api::IServicesManager* m_pManager = nullptr;
  tq7Api::IPositionSource* m_pCandidate = nullptr;
  tq7Api::IPositionSource* m_pExternal = nullptr;
  int32 m_engineFlag = 0;
  tq7ApiImpl::TPositionImpl m_lastKnown;
  tq7ApiImpl::TPositionImpl m_hostPosition;
  bool m_hostPositionSet = false;
  bool m_logActive = false;
  tq7Api::IPositionSource* m_pActive = nullptr;
  tq7PAString m_dataRoot;
};

}  // namespace tq7CommonUi
