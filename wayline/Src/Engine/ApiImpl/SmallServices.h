// The services manager's small classes: the engine's answer to the
// platform's hook, the lock of foreign threads, the debug interface, the
// position-tracking adapter, the proxy setting of online requests and the
// public face of the online marker overlays.
#pragma once
#include <ApiServices.h>
#include <OnlineOverlaysApi.h>
#include <PositionApi.h>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Platform.h"

namespace tq7Api {

class CServicesManager;

// Registers itself as the platform's hook; destroying it clears the hook,
// so that the platform falls back to its defaults.
class CExternalFunctionsImpl : public tq7PExternalFunctions, public tq7Alloc {
 public:
  explicit CExternalFunctionsImpl(CServicesManager* owner);
  ~CExternalFunctionsImpl() override;
  int64 GetCurrentTime(bool gpsOnly) override;
  // The memory manager does not retry a failed allocation.
  bool ShouldRetryAllocation() const { return false; }
  // The platform's out-of-memory question (1 = retry) takes that answer.
  int32 OnOutOfMemory() override { return ShouldRetryAllocation() ? 1 : 0; }
  bool GetRendererFlag() override;
  void GetLanguage(TLanguageCode& out) override;
  int32 Reserved() override { return 0; }
  void EnterCallback() override;
  void LeaveCallback() override;
  // 1 when no owner was registered, the manager has a timer service and it
  // started; the owner is kept only then.
  int32 StartHostTimer(uint32 intervalMs, tq7PMultiTimer* owner) override;
  void StopHostTimer(tq7PMultiTimer* owner) override;
  // No owner is registered and the manager has a timer service.
  bool CanStartTimer() const;
  // The platform's question (1 = the host timer can be started) takes that
  // answer.
  int32 IsHostTimerAvailable() override { return CanStartTimer() ? 1 : 0; }
  // The platform timer that started the host timer, or null.
  tq7PMultiTimer* GetTimerOwner() const { return m_pOwner; }

 private:
  CServicesManager* m_pServicesMgr;
  tq7PMultiTimer* m_pOwner = nullptr;
};

class CExternalThreadSupport : public IExternalThreadSupport, public tq7Alloc {
 public:
  ~CExternalThreadSupport() override { LeaveEngine(); }
  // Leaves first when entered already; then waits for the engine lock.
  void EnterEngine() override;
  void LeaveEngine() override;
  void Release() override { delete this; }
  bool IsEntered() const { return m_pEntry != nullptr; }

 private:
  tq7PForeignThreadScope* m_pEntry = nullptr;
};

}  // namespace tq7Api

namespace tq7ApiImpl {

class CDebug : public tq7Api::IDebug, public tq7Alloc {
 public:
  // Log records at the level with the module letter "U".
  void Log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));
  void LogW(int level, const char16_t* format, ...) override;
  long long GetMemoryInUse() override;
  long long GetFreeMemory() override;
  long long ResetMemoryPeak() override;
  long long GetMemoryPeak() override;
  void SetIgnoreGpsTime(bool ignore) override { m_bIgnoreGpsTime = ignore; }
  bool GetIgnoreGpsTime() override { return m_bIgnoreGpsTime; }

 private:
  bool m_bIgnoreGpsTime = false;
};

// Passes the positions of a position service (status 0 only) on to a
// tracking listener.
class CTrackService : public tq7Api::ITrackingService, public tq7Api::IPositionListener, public tq7Alloc {
 public:
  enum : int32 { kIntervalMs = 100 };
  ~CTrackService() override;
  int StartTracking(tq7Api::ITrackingListener* listener, tq7Api::IPositionService* service) override;
  int StopTracking() override;
  void Release() override { delete this; }
  void PositionInfoUpdated(const tq7Api::IPosition& position, int status) override;

 private:
  tq7Api::ITrackingListener* m_pListener = nullptr;
  tq7Api::IPositionService* m_pService = nullptr;
};

}  // namespace tq7ApiImpl

class COffboardProxyFeature : public tq7Api::IOffboardProxyFeature, public tq7Alloc {
 public:
  // The host used when no address is given (the build's setting).
  static const char* GetDefaultProxyHost();

  COffboardProxyFeature() { SetProxy(nullptr, false); }
  void SetProxyOption(int option) override { m_option = option; }
  void SetProxy(const tq7Api::IString* address, bool flag) override;
  const tq7Api::IString& GetProxyAddress() override { return m_address; }
  bool GetProxyFlag() override { return m_bFlag; }
  void SetContentServer(const tq7Api::IString* address) override;
  const tq7Api::IString& GetContentServer() override { return m_contentServer; }
  const tq7PAString& GetContentServerText() const { return m_contentServerText; }
  int GetProxyOption() const { return m_option; }

 private:
  tq7ApiImpl::TStringImpl m_address;
  tq7ApiImpl::TStringImpl m_contentServer;
  tq7PAString m_contentServerText;
  bool m_bFlag = false;
  int m_option = 0;
};

// The online overlays of the engine's online overlay client, as the
// services manager hands them out.
class COnlineMarkerOverlays : public tq7Api::IOnlineMarkerOverlays {
 public:
  explicit COnlineMarkerOverlays(tq7Api::CServicesManager* owner) : m_pServicesMgr(owner) {}
  int RequestOverlaysList(tq7Api::IOverlaysListListener* listener) override;
  int GetOverlayCount() override;
  tq7Api::IMarkerOverlayInfo* GetOverlayInfo(int index) override;

 private:
  tq7Api::CServicesManager* m_pServicesMgr;
};
