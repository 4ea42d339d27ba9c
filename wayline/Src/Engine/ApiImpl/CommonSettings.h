// The engine's common settings: the public interface's engine-wide settings,
// the host's network state (it listens to the network provider), the
// services list with the online services' base addresses, and the traffic
// totals. One per engine, a member of it.
#pragma once
#include <CommonSettings.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/ApiImpl/ServicesList.h"
#include "Engine/ApiImpl/TransferStatistics.h"
#include "Engine/ApiImpl/Values/ISOCode.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Types.h"

class CEngine;
class CStringResourceManager;
struct TLanguageCode;

class CCommonSettingsImpl : public tq7Api::ICommonSettings,
                            public tq7Api::IOffboardDetails,
                            public tq7Api::INetworkListener,
                            public HttpEngineCounterListener,
                            private ServicesListService::IOwner {
 public:
  // engine: the owner (its scene, renderer, API server and online
  // connection); may be null, then only the settings and the list work.
  explicit CCommonSettingsImpl(CEngine* engine = nullptr);
  ~CCommonSettingsImpl() override;
  CCommonSettingsImpl(const CCommonSettingsImpl&) = delete;
  CCommonSettingsImpl& operator=(const CCommonSettingsImpl&) = delete;

  bool IsMetric() const override { return m_unitSystem == 0; }
  void SetMetric(bool metric) override;
  int32 GetUnitSystem() const override { return m_unitSystem; }
  void SetUnitSystem(int32 system) override { m_unitSystem = system; }
  bool GetAllowConnection() const override { return m_bAllowConnection; }
  void SetAllowConnection(bool allow) override;
  bool GetAllowOffboardServices() const override { return m_bAllowOffboard; }
  void SetAllowOffboardServices(bool allow) override;
  // The size limit of the online data in KiB (0: none); a negative limit is
  // refused with -15.
  uint32 GetOnlineStorageLimit() const { return m_onlineStorageLimit; }
  int32 SetOnlineStorageLimit(int32 kib);
  int32 SetScreenDpi(int32 x, int32 y) override;
  int32 GetScreenDpi(int32& x, int32& y) const override;
  int32 GetLanguage(tq7Api::ILanguage*& out) override;
  int32 GetBestLanguage(tq7Api::ILanguage*& out, const tq7Api::IISOCode& language, const tq7Api::IISOCode& region,
                        const tq7Api::IISOCode& script, int32 variant) override;
  int32 GetLanguages(tq7Api::ILanguageList*& out) override;
  int32 SetLanguage(const tq7Api::IString& name) override;
  bool GetNativeMapLanguage() const override { return m_bNativeMapLanguage; }
  int32 SetNativeMapLanguage(bool on) override;
  int32 GetVoice(tq7Api::IVoice*& out) override;
  int32 GetVoicesForLanguage(tq7Api::IVoiceList*& out, const tq7Api::IISOCode& language,
                             const tq7Api::IISOCode& region) override;
  int32 GetVoices(tq7Api::IVoiceList*& out) override;
  int32 SetVoice(const tq7Api::IString& name) override;
  int32 SetVoiceByPath(const tq7Api::IString& path) override;
  // Kept here and by the online map service; this object then reports the
  // transfer totals to it.
  int32 SetOffboardListener(tq7Api::IOffboardListener* listener) override;
  tq7Api::IOffboardListener* GetOffboardListener() const { return m_pOffboardListener.load(); }
  int32 SetNetworkProvider(tq7Api::INetworkProvider* provider) override;
  void SetConnectTimeout(int32 seconds) override;
  int32 GetConnectTimeout() const override { return m_connectTimeout; }
  void SetNoProgressTimeout(int32 seconds) override;
  int32 GetNoProgressTimeout() const override { return m_noProgressTimeout; }
  int32 SetMapCacheSize(int32 kilobytes) override;
  int32 GetMapCacheSize() const override { return m_mapCacheSize; }
  void SetMapCacheSizeInUse(bool inUse) override { m_bMapCacheSizeInUse = inUse; }
  bool GetMapCacheSizeInUse() const override { return m_bMapCacheSizeInUse; }
  void SetProductName(const tq7Api::IString& name) override { m_productName.Assign(name); }
  const tq7Api::IString& GetProductName() const override { return m_productName; }
  void SetVersion(int32 major, int32 minor, int32 build) override;
  void GetVersion(int32& major, int32& minor, int32& build) const override;
  void SetHostText1(const tq7Api::IString& text) override { m_hostText1.Assign(text); }
  const tq7Api::IString& GetHostText1() const override { return m_hostText1; }
  void SetHostText2(const tq7Api::IString& text) override { m_hostText2.Assign(text); }
  const tq7Api::IString& GetHostText2() const override { return m_hostText2; }
  tq7Api::INetworkProvider* GetNetworkProvider() const override { return m_pProvider; }
  int32 SetHostValue(int32 value) override;
  int32 GetHostValue() const override;

  // IOffboardDetails: the value goes to the online map service.
  void SetOffboardDetails(int32 value) override;
  // HttpEngineCounterListener (called on HTTP threads under the counter's
  // lock): the totals go to the offboard listener, when there is one.
  void OnCountersChanged(int32 sentKiB, int32 receivedKiB) override;

  // INetworkListener.
  void OnConnectFinished(int32 result, TNetworkType type, TProxyType proxyType, const tq7Api::IString* proxyHost,
                         int32 proxyPort) override;
  void OnNetworkFailed(int32 reason) override;

  // The voice selected last (its path tells guidance what speaks).
  const tq7ApiImpl::CVoiceImpl& GetCurrentVoice() const { return m_currentVoice; }
  // Everything shown or spoken in the interface's language told of a new
  // one: map services, labels, redraw, map tiles and the voices (the
  // voices' rebuild result).
  int32 RefreshLanguage();

  bool IsConnected() override { return m_bConnected; }
  ServicesListService& GetServicesList() { return *m_pServices; }
  // The services directory ("scheme://host[:port]") used from the next
  // request on; the build's https default until set.
  void SetServicesDirectory(const char* endpoint) { m_pServices->SetEndpoint(endpoint); }
  // The host (and port) of the local-search service, e.g. "127.0.0.1:8080",
  // asked by every local search when it starts; empty (no local search)
  // until set.
  void SetLocalSearchAddress(const char* host);
  std::string GetLocalSearchAddress() const;
  // The build tag's characters, last first, as hexadecimal digits.
  static int32 ParseBuildTag(const char* tag);

  // The online services' base addresses: service 4 forced to https, the
  // map's first valid country when a map is given (mapId -1: none). False
  // when the list has none (a reload is scheduled then).
  bool GetServiceAddress(uint32 serviceId, int64 mapId, tq7PAString& out);
  uint32 GetServiceAddressCount(uint32 serviceId);
  // The address of a service for a map: the list of the map's first valid
  // country in the installed-maps list (the default list when the map is
  // not installed or has none).
  TServiceUrl GetServiceUrlForMap(uint32 serviceId, bool reload, int64 mapId);
  // Whether the address is in the list of one of the map's countries (that
  // list's current address then); a null address: whether it has any.
  bool IsServiceUrlForMap(uint32 serviceId, const char* address, int64 mapId);

 private:
  // ServicesListService::IOwner.
  bool IsConnectionAllowed() override { return m_bAllowConnection; }
  bool AreOffboardServicesAllowed() override { return m_bAllowOffboard; }
  void SetOnline(bool online) override;
  void SetDownloadNetworkKind(int32 kind) override;
  HTTPConnectionPool::ITransfer* GetTransferStatistics() override;
  // The map's valid countries (three letters), in the list's order.
  std::vector<std::string> MapCountries(int64 mapId);
  std::vector<std::string> GetMapCountries(int64 mapId) override { return MapCountries(mapId); }
  void TellDownloadsNetworkGone();
  CStringResourceManager* UIStrings();
  CStringResourceManager* VoiceStrings();
  void SetMapLabelLanguage(const TLanguageCode& code);
  // Lists the installed voices again (dropping: always; else only when none
  // is listed); -11 when there is none.
  int32 RebuildVoices(bool dropping);
  // byPath: the voice whose path equals key, else the one of that name.
  int32 SelectVoice(const tq7Api::IString& key, bool byPath);

  CEngine* m_pEngine;
  int32 m_unitSystem = 0;
  bool m_bAllowConnection = false;
  bool m_bAllowOffboard = true;
  std::atomic<uint32> m_onlineStorageLimit{0};
  mutable std::mutex m_localSearchLock;
  std::string m_localSearchAddress;
  bool m_bConnected = false;
  int32 m_dpiX = -1, m_dpiY = -1;
  int32 m_mapCacheSize = 0;
  bool m_bMapCacheSizeInUse = true;
  tq7Api::INetworkProvider* m_pProvider = nullptr;
  std::atomic<tq7Api::IOffboardListener*> m_pOffboardListener{nullptr};
  bool m_bCountsTraffic = false;
  tq7ApiImpl::TStringImpl m_productName{"TARSEL Maps"};
  tq7ApiImpl::TStringImpl m_hostText1, m_hostText2;
  int32 m_version[3];
  int32 m_connectTimeout = 25;
  int32 m_noProgressTimeout = 10;
  ServicesListService* m_pServices = nullptr;
  bool m_bNativeMapLanguage = false;
  tq7ApiImpl::CVoiceImpl m_currentVoice;
  std::vector<tq7ApiImpl::CVoiceImpl> m_voices;
};
