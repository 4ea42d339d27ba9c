// The engine-wide settings of the public interface: units, network use and
// the online services, screen resolution, HTTP time-outs, the online map
// cache, product texts and version numbers; and the host's network state
// provider with the listener it calls back.
#pragma once
#include <stdint.h>

#include "ApiList.h"
#include "ApiString.h"
#include "ISOCode.h"
#include "OffboardListener.h"

namespace tq7Api {

// Told by the host's network provider how a connection request ended.
class INetworkListener {
 public:
  enum TNetworkType { eWifi = 0, eMobile = 1 };
  enum TProxyType { eNoProxy = 0, eHttpProxy = 1, eSocksProxy = 2 };
  virtual ~INetworkListener() {}                                                     // 0, 1
  // result 0: connected; the proxy is used when its type is not 0 and a host
  // is given.
  virtual void OnConnectFinished(int32_t result, TNetworkType type, TProxyType proxyType,
                                 const IString* proxyHost, int32_t proxyPort) = 0;  // 2
  virtual void OnNetworkFailed(int32_t reason) = 0;                                 // 3
  virtual void OnNetworkEvent(int32_t value) { (void)value; }  // 4
};

// The host's network state.
class INetworkProvider {
 public:
  virtual ~INetworkProvider() {}                                   // 0, 1
  // The listener called back (kept once).
  virtual void SetPrimaryListener(INetworkListener* listener) = 0;  // 2
  // Asks for a connection; a device with a network answers at once through
  // the listener's OnConnectFinished.
  virtual int32_t Connect() = 0;                                   // 3
  // Told that the network failed.
  virtual int32_t Disconnect() = 0;                                // 4
};

typedef IList<ILanguage> ILanguageList;
typedef IList<IVoice> IVoiceList;

class ICommonSettings {
 public:
  // Unit systems.
  enum { eMetric = 0, eImperialUk = 1, eImperialUs = 2 };
  virtual ~ICommonSettings() {}
  virtual bool IsMetric() const = 0;
  // true on a non-metric system sets metric; false on metric sets 1;
  // otherwise nothing.
  virtual void SetMetric(bool metric) = 0;
  virtual int32_t GetUnitSystem() const = 0;
  virtual void SetUnitSystem(int32_t system) = 0;
  virtual bool GetAllowConnection() const = 0;
  virtual void SetAllowConnection(bool allow) = 0;
  virtual bool GetAllowOffboardServices() const = 0;
  virtual void SetAllowOffboardServices(bool allow) = 0;
  // Both in 86..1000, else -15.
  virtual int32_t SetScreenDpi(int32_t x, int32_t y) = 0;
  // 250 and 250 until set.
  virtual int32_t GetScreenDpi(int32_t& x, int32_t& y) const = 0;
  // The user-interface language loaded now (a new object the caller
  // releases; named in that language).
  virtual int32_t GetLanguage(ILanguage*& out) = 0;
  // The installed language matching the wanted one best: language and
  // region three letters, script four (region and script may be code 0);
  // -15 for other codes, -36 when none matches.
  virtual int32_t GetBestLanguage(ILanguage*& out, const IISOCode& language, const IISOCode& region,
                                  const IISOCode& script, int32_t variant) = 0;
  // The installed user-interface languages, with the names they list.
  virtual int32_t GetLanguages(ILanguageList*& out) = 0;
  // Loads the installed language of that name (-11 when none or when it
  // cannot be loaded) and refreshes everything shown in it.
  virtual int32_t SetLanguage(const IString& name) = 0;
  virtual bool GetNativeMapLanguage() const = 0;
  // Map labels in each country's own language (on) or in the interface's.
  virtual int32_t SetNativeMapLanguage(bool on) = 0;
  // A copy of the voice selected last.
  virtual int32_t GetVoice(IVoice*& out) = 0;
  // The voices that speak the language (region: code 0 or three letters),
  // else the best human and computer voices; -11 without voices.
  virtual int32_t GetVoicesForLanguage(IVoiceList*& out, const IISOCode& language, const IISOCode& region) = 0;
  // Recorded (human) voices, then one computer voice per text-to-speech
  // language; -11 without voices.
  virtual int32_t GetVoices(IVoiceList*& out) = 0;
  // Selects the voice of that name (-11 none, -15 recordings that do not load).
  virtual int32_t SetVoice(const IString& name) = 0;
  // The application's listener of the online services (may be null); it
  // also hears the traffic totals of the engine's transfers.
  virtual int32_t SetOffboardListener(IOffboardListener* listener) { return (void)listener, 0; }
  virtual int32_t SetNetworkProvider(INetworkProvider* provider) = 0;
  // Seconds; below 1 leaves the transfer library's default.
  virtual void SetConnectTimeout(int32_t seconds) = 0;
  virtual int32_t GetConnectTimeout() const = 0;
  // Seconds without progress; 0 switches the check off.
  virtual void SetNoProgressTimeout(int32_t seconds) = 0;
  virtual int32_t GetNoProgressTimeout() const = 0;
  // Kilobytes; -15 when negative.
  virtual int32_t SetMapCacheSize(int32_t kilobytes) = 0;
  virtual int32_t GetMapCacheSize() const = 0;
  virtual void SetMapCacheSizeInUse(bool inUse) = 0;
  virtual bool GetMapCacheSizeInUse() const = 0;
  // Two slots without state: the setter does nothing, the getter answers 0.
  virtual void SetReservedValue(int32_t value) { (void)value; }
  virtual int32_t GetReservedValue() const { return 0; }
  virtual void SetProductName(const IString& name) = 0;
  virtual const IString& GetProductName() const = 0;
  virtual void SetVersion(int32_t major, int32_t minor, int32_t build) = 0;
  virtual void GetVersion(int32_t& major, int32_t& minor, int32_t& build) const = 0;
  virtual void SetHostText1(const IString& text) = 0;
  virtual const IString& GetHostText1() const = 0;
  virtual void SetHostText2(const IString& text) = 0;
  virtual const IString& GetHostText2() const = 0;
  // Selects the voice of that path (a text-to-speech language file
  // "*.langz" or a folder of recordings); results as SetVoice.
  virtual int32_t SetVoiceByPath(const IString& path) = 0;
  virtual INetworkProvider* GetNetworkProvider() const = 0;
  // The application id: the first non-zero value stays.
  virtual int32_t SetHostValue(int32_t value) = 0;
  virtual int32_t GetHostValue() const = 0;
};

}  // namespace tq7Api
