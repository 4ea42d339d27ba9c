// The host's side of the common UI's network provider: the connection the
// device reports and the phone's SIM and network identity.
#pragma once
#include <CommonSettings.h>
#include <stdint.h>

namespace tq7Api {

class ITQ7CommonUiNetworkProvider {
 public:
  // 0 none, 1 Wi-Fi, 2 mobile network; other values (any int32 the host
  // reports) an unknown kind.
  enum TConnectionMethod : int32_t { eNone = 0, eWifi = 1, eMobile = 2 };
  virtual ~ITQ7CommonUiNetworkProvider() {}                                                  // 0, 1
  virtual void OnConnectionStatusChanged(TConnectionMethod method, INetworkListener::TProxyType proxyType,
                                         const IString* proxyHost, int32_t port) = 0;        // 2
  virtual void BroadcastNetworkEvent(int32_t event) = 0;                                     // 3
  virtual void SetSimMobileCountryCode(int32_t code) = 0;                                    // 4
  virtual void SetMobileCountryCode(int32_t code) = 0;                                       // 5
  // Null forgets the text.
  virtual void SetSimOperator(const IString* text) = 0;                                      // 6
  virtual void SetNetworkOperator(const IString* text) = 0;                                  // 7
  virtual void SetNetworkImsi(const IString* text) = 0;                                      // 8
  virtual bool IsEnabled() = 0;                                                              // 9
};

}  // namespace tq7Api
