// The services list: the base addresses of the engine's numbered online
// services, fetched from the services directory at every connection. Each
// service has a default address list and, for some countries, a list of its
// own; a list keeps one current address (picked at random among equals),
// drops addresses whose transfers fail and has the list fetched again when a
// service runs out of addresses.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Internet/HttpEngines/HttpEngineObserver.h"
#include "Platform/Internet/StructureDecoder.h"
#include "Platform/ThreadSync.h"
#include "Platform/TQ7Types.h"

typedef std::shared_ptr<const std::string> TServiceUrl;

class ServicesListService : public HttpEngineObserver {
 public:
  enum : uint32 {
    kOwnerId = 0xBAAD,  // the list's own transfers (request id 0)
    kRetryMs = 10000,
  };

  // What the list asks of the common settings that own it.
  class IOwner {
   public:
    virtual ~IOwner() {}
    virtual bool IsConnected() = 0;
    virtual bool IsConnectionAllowed() = 0;
    virtual bool AreOffboardServicesAllowed() = 0;
    // Connects (true) or disconnects the online map service.
    virtual void SetOnline(bool online) = 0;
    // The kind of network the download manager is told: 1 Wi-Fi, 2 other.
    virtual void SetDownloadNetworkKind(int32 kind) = 0;
    virtual HTTPConnectionPool::ITransfer* GetTransferStatistics() = 0;
    // The three-letter codes of an installed map's countries, in its
    // list's order (none for an unknown map).
    virtual std::vector<std::string> GetMapCountries(int64 mapId) {
      (void)mapId;
      return {};
    }
  };
  // An owner that is never connected: a list that is only fed replies.
  class TOfflineOwner : public IOwner {
   public:
    bool IsConnected() override { return false; }
    bool IsConnectionAllowed() override { return false; }
    bool AreOffboardServicesAllowed() override { return false; }
    void SetOnline(bool) override {}
    void SetDownloadNetworkKind(int32) override {}
    HTTPConnectionPool::ITransfer* GetTransferStatistics() override { return nullptr; }
  };

  // Appends a text field's bytes to a string.
  class TextSink : public AbstractLengthDelimitedField {
   public:
    explicit TextSink(std::string& text) : m_text(text) {}
    uint32 Write(const void* data, uint32 size) override {
      m_text.append(static_cast<const char*>(data), size);
      return size;
    }

   private:
    std::string& m_text;
  };

  // One record of the reply while it is decoded.
  struct TRecord {
    struct TExceptions {
      void BindFields(AbstractStructureDecoder& d);
      std::string addresses, countries;
      TextSink addressesSink{addresses}, countriesSink{countries};
    };
    void BindFields(AbstractStructureDecoder& d);
    void OnDecodeBegin(uint8& state);
    void OnDecodeEnd(uint8& state);
    ServicesListService* owner = nullptr;
    uint32 serviceId = 0;
    std::string addresses;
    TextSink addressesSink{addresses};
    TExceptions exceptions;
  };

  // endpoint: the services directory ("scheme://host[:port]"), to which
  // "/services_list" is appended; null: the build's default.
  ServicesListService(IOwner* owner, HTTPConnectionPool* pool, const char* endpoint = nullptr);
  // The build's services directory (an https address).
  static const char* GetDefaultEndpoint();
  ~ServicesListService() override;
  ServicesListService(const ServicesListService&) = delete;
  ServicesListService& operator=(const ServicesListService&) = delete;

  void SetEndpoint(const char* endpoint);
  std::string GetEndpoint() const;
  void SetNetworkType(int32 type) { m_networkType.store(type); }

  // Requests the list when connected, allowed, not loaded and not running.
  void Connect();
  // The online switch: online when the connection and the offboard
  // services are allowed (and the list is loaded), else offline.
  void SetOffboardConnection();
  void Reset();
  void Reload();
  void ScheduleReload();

  // The country's exception list when it has one, else the default list;
  // null when none. With reload and the connection allowed a missing
  // address schedules a reload.
  TServiceUrl GetServiceUrl(uint32 serviceId, bool reload, const char* country);
  // The same forced to "https://".
  TServiceUrl GetSecureServiceUrl(uint32 serviceId, bool reload, const char* country);
  // Addresses of the country's own list (0 when it has none), or of the
  // default list without a country.
  int32 GetServiceUrlCount(uint32 serviceId, const char* country);
  // Whether the address is in the country's list (exception, else default);
  // a found address becomes that list's current one. A null address asks
  // whether the list has any.
  bool IsServiceUrlInCountry(uint32 serviceId, const char* address, const char* country);
  // keepLast with fewer than two addresses: false. Else the address is
  // reported as failed; true.
  bool DropServiceUrl(const char* address, uint32 serviceId, const char* country, bool keepLast);
  // Whether the address (null: any address) is listed for the service in
  // one of the map's countries (that list's current one then); a map that
  // names no country is served by the general list.
  bool HasServiceUrl(uint32 serviceId, const char* address, int64 mapId);
  // A server answered "unavailable": with onlyIfAlternative and fewer than
  // two addresses listed, false and nothing done; else the address is
  // reported as failed so that the next listed one is used, and true.
  // country: a row of the country table, -1 for none.
  bool ReportUnavailable(const char* address, uint32 serviceId, int32 country, bool onlyIfAlternative);
  // Removes the list's current address when it is the failed one (same
  // host), and reloads when the list became empty. countryCode: packed
  // three letters, 0 the default list.
  void ReportUrlFailure(uint32 serviceId, const char* address, uint32 countryCode);
  // The connection pool's report of a completed transfer (any thread).
  void OnPoolTransferCompleted(const char* url, int result, uint32 ownerId, uint32 requestId);

  bool IsLoaded();
  bool IsRequestRunning() const { return m_requestRunning.load() != 0; }

  void HeaderRecieved(const HttpEngineHeader& header) override;
  int DataReceived(const void* data, uint32 size) override;
  void HttRequestCompleted(int result) override;

  // The packed form of a three-letter country code (first letter lowest);
  // 0 for anything else.
  static uint32 PackCountry(const char* country);
  // "https://" in place of a leading "http://", or in front.
  static std::string Secure(const std::string& address);

 private:
  struct TAddressList {
    std::vector<TServiceUrl> addresses;
    std::atomic<int32> current{-1};
  };
  typedef std::shared_ptr<TAddressList> TListPtr;
  struct TEntry {
    TListPtr defaults = std::make_shared<TAddressList>();
    std::map<std::string, TListPtr> exceptions;
  };

  void StoreRecord(const TRecord& record);
  void ClearLocked();
  // Under a lock: the list for the country (its exception list, or the
  // default one when fallback), null when none.
  TAddressList* FindList(uint32 serviceId, const char* country, bool fallback);
  TServiceUrl Pick(TAddressList& list);
  TServiceUrl Lookup(uint32 serviceId, bool reload, const char* country);

  IOwner* m_pOwner;
  HTTPConnectionPool* m_pPool;
  std::string m_endpoint;
  tq7PRWLock m_lock{true};
  std::map<uint32, TEntry> m_entries;
  TRecord m_record;
  StructureDecoder<TRecord> m_decoder{&m_record};
  bool m_bLoaded = false;
  std::atomic<int32> m_requestRunning{0};
  std::atomic<int32> m_networkType{1};
  std::atomic<bool> m_bReloadScheduled{false};
  // The generator of the first picks, private to the list.
  std::atomic<bool> m_bSeeded{false};
  unsigned short m_rand[3] = {0, 0, 0};
  tq7PCriticalSection m_randLock;
};
