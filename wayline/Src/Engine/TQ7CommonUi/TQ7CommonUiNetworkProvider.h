// The engine's one source of network state: the host reports the connection
// method, the proxy and the phone's SIM and network identity; the provider
// keeps them, tells the engine's network listeners when the connection
// comes and goes, switches the online services with it, warns once when the
// application starts without any connection, and counts the data moved over
// the mobile network (a message after every 20 MiB).
#pragma once
#include <CommonSettings.h>
#include <CommonUiNetwork.h>

#include <functional>
#include <vector>

#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

class CTQ7CommonUiNetworkProvider : public tq7Api::INetworkProvider, public tq7Api::ITQ7CommonUiNetworkProvider {
 public:
  enum : int32 { kOfflineWarningDelayMs = 2000, kOfflineTextId = 712, kTrafficTextId = 141 };
  enum : int64 { kTrafficBlockKiB = 20480 };

  CTQ7CommonUiNetworkProvider() {}
  ~CTQ7CommonUiNetworkProvider() override;
  CTQ7CommonUiNetworkProvider(const CTQ7CommonUiNetworkProvider&) = delete;
  CTQ7CommonUiNetworkProvider& operator=(const CTQ7CommonUiNetworkProvider&) = delete;

  // tq7Api::INetworkProvider
  void SetPrimaryListener(tq7Api::INetworkListener* listener) override;
  // 0 and the primary listener told with Wi-Fi or mobile; -24 otherwise.
  int32_t Connect() override;
  int32_t Disconnect() override { return 0; }
  bool IsAvailable() const { return true; }
  int32 GetSimMobileCountryCode() const { return m_simMobileCountryCode; }
  int32 GetMobileCountryCode() const { return m_mobileCountryCode; }
  const tq7Api::IString* GetSimOperator() const { return m_simOperator; }
  const tq7Api::IString* GetNetworkOperator() const { return m_networkOperator; }
  const tq7Api::IString* GetNetworkImsi() const { return m_networkImsi; }

  // tq7Api::ITQ7CommonUiNetworkProvider
  void OnConnectionStatusChanged(TConnectionMethod method, tq7Api::INetworkListener::TProxyType proxyType,
                                 const tq7Api::IString* proxyHost, int32_t port) override;
  void BroadcastNetworkEvent(int32_t event) override;
  void SetSimMobileCountryCode(int32_t code) override { m_simMobileCountryCode = code; }
  void SetMobileCountryCode(int32_t code) override { m_mobileCountryCode = code; }
  void SetSimOperator(const tq7Api::IString* text) override { Store(m_simOperator, text); }
  void SetNetworkOperator(const tq7Api::IString* text) override { Store(m_networkOperator, text); }
  void SetNetworkImsi(const tq7Api::IString* text) override { Store(m_networkImsi, text); }
  bool IsEnabled() override { return true; }

  // Becomes the common settings' provider (the engine's listener) and
  // allows connections and online services; a report that came earlier is
  // applied then. False without a services manager.
  bool Initialize();
  void Uninitialize() {}
  bool IsInitialized() const { return m_initialized; }

  bool IsConnected() const { return m_method == eWifi || m_method == eMobile; }
  bool HasConnection() const { return m_method != eNone; }
  bool IsWifi() const { return m_method == eWifi; }
  bool IsMobile() const { return m_method == eMobile; }
  int32 GetConnectionMethod() const { return int32(m_method); }
  // The engine's online-service connection is up (false without an engine).
  bool IsOnline() const;

  void AddListener(tq7Api::INetworkListener* listener);
  void RemoveListener(tq7Api::INetworkListener* listener);

  // The engine's two running traffic totals (KiB).
  void OnFirstTrafficTotal(int32 totalKiB) { OnTrafficTotal(m_lastTotal1, totalKiB); }
  void OnSecondTrafficTotal(int32 totalKiB) { OnTrafficTotal(m_lastTotal2, totalKiB); }
  int64 GetMobileTrafficKiB() const { return m_mobileTrafficKiB; }

  // The 20 MiB blocks reported in this process.
  static uint64 TrafficBlocksReported();

 private:
  static void Store(tq7ApiImpl::TStringImpl*& slot, const tq7Api::IString* text);
  void NotifyListeners(tq7Api::INetworkListener::TProxyType proxyType, const tq7Api::IString* proxyHost, int32 port);
  void CheckStillOffline();
  void OnTrafficTotal(int64& last, int32 totalKiB);

  tq7ApiImpl::TStringImpl* m_simOperator = nullptr;
  tq7ApiImpl::TStringImpl* m_networkOperator = nullptr;
  tq7ApiImpl::TStringImpl* m_networkImsi = nullptr;
  int32 m_mobileCountryCode = 0;
  int32 m_simMobileCountryCode = 0;
  bool m_initialized = false;
  bool m_offlineWarningDue = true;
  TConnectionMethod m_method = eNone;
  int64 m_lastTotal1 = 0, m_lastTotal2 = 0;
  int64 m_mobileTrafficKiB = 0;
  std::vector<tq7Api::INetworkListener*> m_listeners;
  tq7Api::INetworkListener* m_primary = nullptr;
  bool m_pendingStatus = false;
  TConnectionMethod m_pendingMethod = eNone;
  tq7Api::INetworkListener::TProxyType m_pendingProxyType = tq7Api::INetworkListener::eNoProxy;
  tq7ApiImpl::TStringImpl m_pendingProxyHost;
  int32 m_pendingProxyPort = 0;
};

}  // namespace tq7CommonUi
