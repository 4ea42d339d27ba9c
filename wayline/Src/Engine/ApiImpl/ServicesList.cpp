/*
 * Downloads a list of service addresses and answers which address to use for a service and
 * country. Connect starts the request; the pool's callbacks feed the decoder, each finished record
 * lands in m_entries, and HttRequestCompleted marks the list loaded or arranges a retry. Lookups
 * settle on one address per list and stay with it until a reported failure removes it; a list that
 * runs empty leads to a delayed reload. m_lock guards the entries, the loaded flag, the decoder
 * and the endpoint, while atomics carry the request and reload flags and each list's current
 * index.
 */
#include "Engine/ApiImpl/ServicesList.h"

#include <stdlib.h>
#include <strings.h>
#include <time.h>

#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/Streams/Stream.h"
#include "Platform/Timers.h"

namespace {

// The pieces of a tab-separated text, empty pieces skipped, trailing '/'
// of each dropped.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  // Equality is allowed because find and substr accept a start at the very end. "a/", tab, tab,
  // "b" gives "a" and "b"; a piece made of slashes alone disappears.
  while (start <= text.size()) {
    size_t tab = text.find('\t', start);
    if (tab == std::string::npos) tab = text.size();
    std::string piece = text.substr(start, tab - start);
    while (!piece.empty() && piece.back() == '/') piece.pop_back();
    if (!piece.empty()) out.push_back(piece);
    start = tab + 1;
  }
  return out;
}

// The host (and port) of an address, lower case: what the connection pool
// reports of a transfer.
std::string HostOf(const std::string& address) {
  size_t scheme = address.find("://");
  size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t slash = address.find('/', start);
  std::string host = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  for (char& c : host)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return host;
}

// The four bytes of a packed code as text (first letter lowest).
struct TUnpacked {
  // 0x434241 becomes "ABC". The fifth byte ends the text even when all four bytes are used, and a
  // code of 0 gives an empty text.
  explicit TUnpacked(uint32 code)
      : text{char(code & 0xFF), char((code >> 8) & 0xFF), char((code >> 16) & 0xFF), char(code >> 24), 0} {}
  char text[5];
};

}  // namespace

// ---------------------------------------------------------------------------
// The reply's records

void ServicesListService::TRecord::TExceptions::BindFields(AbstractStructureDecoder& d) {
  d.BindBytes(1, &addressesSink);
  d.BindBytes(2, &countriesSink);
}

void ServicesListService::TRecord::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt(1, &serviceId);
  d.BindBytes(2, &addressesSink);
  d.BindStruct(3, &exceptions);
}

// The record object is reused for the whole reply, so the texts of the previous record must go
// before the next one is read.
void ServicesListService::TRecord::OnDecodeBegin(uint8&) {
  addresses.clear();
  exceptions.addresses.clear();
  exceptions.countries.clear();
}

// Runs from within the decoder, while DataReceived holds the write lock; StoreRecord must
// therefore not lock again.
void ServicesListService::TRecord::OnDecodeEnd(uint8&) {
  if (owner) owner->StoreRecord(*this);
}

// ---------------------------------------------------------------------------

#ifndef WAYLINE_SERVICES_DIRECTORY
#define WAYLINE_SERVICES_DIRECTORY "https://directory.wayline.invalid"
#endif

const char* ServicesListService::GetDefaultEndpoint() { return WAYLINE_SERVICES_DIRECTORY; }

ServicesListService::ServicesListService(IOwner* owner, HTTPConnectionPool* pool, const char* endpoint)
    : m_pOwner(owner), m_pPool(pool), m_endpoint(endpoint ? endpoint : GetDefaultEndpoint()) {
  m_record.owner = this;
  if (m_pPool) m_pPool->RegisterOwner(kOwnerId);
}

ServicesListService::~ServicesListService() {
  // Delayed calls and pool transfers both hold a bare pointer to this object, so both are
  // cancelled before its members go.
  tq7PEmulTimer::CancelCalls(this);
  if (m_pPool) {
    m_pPool->Cancel(kOwnerId, false, 0, true, true);
    m_pPool->UnregisterOwner(kOwnerId);
  }
}

// Takes effect at the next Connect; a running request keeps its address. Null gives an empty
// endpoint here, while the constructor turns null into the default.
void ServicesListService::SetEndpoint(const char* endpoint) {
  m_lock.LockWrite();
  m_endpoint = endpoint ? endpoint : "";
  m_lock.Unlock();
}

std::string ServicesListService::GetEndpoint() const {
  tq7PRWLock& lock = const_cast<tq7PRWLock&>(m_lock);
  lock.LockRead();
  std::string e = m_endpoint;
  lock.Unlock();
  return e;
}

bool ServicesListService::IsLoaded() {
  m_lock.LockRead();
  bool loaded = m_bLoaded;
  m_lock.Unlock();
  return loaded;
}

void ServicesListService::Connect() {
  if (!m_pOwner || !m_pPool || !m_pOwner->IsConnected() || !m_pOwner->IsConnectionAllowed()) return;
  m_lock.LockRead();
  // Several threads can hold the read lock at once, so the exchange from 0 to 1 decides which of
  // them starts the request; the others return.
  bool start = !m_bLoaded && m_requestRunning.load() == 0;
  if (start) {
    int32 idle = 0;
    start = m_requestRunning.compare_exchange_strong(idle, 1);
  }
  std::string url = m_endpoint + "/services_list";
  m_lock.Unlock();
  if (!start) return;
  TQ7_LOG(TQ7_LOG_ERROR, "### Request services list");
  m_pPool->Cancel(kOwnerId, false, 0, true, true);
  // Any answer but 1 means that no request was started. The flag must then be released, or every
  // later Connect would take a request to be running.
  if (m_pPool->Request(tq7PAString(url.c_str()), tq7PStreamPtr(), this, kOwnerId, 0, false,
                       m_pOwner->GetTransferStatistics(), 0, 0, nullptr) != 1)
    m_requestRunning.store(0);
}

void ServicesListService::SetOffboardConnection() {
  if (!m_pOwner) return;
  if (m_pOwner->IsConnectionAllowed() && m_pOwner->AreOffboardServicesAllowed()) {
    TQ7_LOG(TQ7_LOG_INFO, "Go online");
    // When going online is allowed but the list is not loaded yet, the state stays as it is;
    // HttRequestCompleted schedules this method again once the list is there.
    if (IsLoaded()) m_pOwner->SetOnline(true);
  } else {
    TQ7_LOG(TQ7_LOG_INFO, "Go offline");
    m_pOwner->SetOnline(false);
  }
}

// The caller holds the write lock. Resetting the decoder drops a half-read record, which would
// otherwise run into the next reply.
void ServicesListService::ClearLocked() {
  m_entries.clear();
  m_bLoaded = false;
  m_decoder.Reset();
}

void ServicesListService::Reset() {
  // Without a loaded list there is at most a transfer to stop, so the entries are left alone;
  // HeaderRecieved clears them when the next reply begins.
  if (!IsLoaded()) {
    if (m_pPool) m_pPool->Cancel(kOwnerId, false, 0, true, false);
    return;
  }
  m_lock.LockWrite();
  ClearLocked();
  m_lock.Unlock();
}

void ServicesListService::Reload() {
  // Reset comes first because Connect does nothing while a list is loaded. The flag is released
  // last, so requests for a reload made meanwhile are absorbed by this one.
  Reset();
  Connect();
  m_bReloadScheduled.store(false);
}

void ServicesListService::ScheduleReload() {
  bool idle = false;
  // Many failed lookups can arrive together; the first sets the flag and the rest return, so one
  // timer is pending at a time. If the timer cannot be set, the flag is released for a later try.
  if (!m_bReloadScheduled.compare_exchange_strong(idle, true)) return;
  if (!tq7PEmulTimer::CallLater(kRetryMs, tq7std::procedure<void>(this, &ServicesListService::Reload)))
    m_bReloadScheduled.store(false);
}

// ---------------------------------------------------------------------------
// The reply

void ServicesListService::HeaderRecieved(const HttpEngineHeader&) {
  // The old entries go as soon as a reply starts, and m_bLoaded with them, so lookups find nothing
  // until the new list is complete.
  m_lock.LockWrite();
  ClearLocked();
  m_lock.Unlock();
}

int ServicesListService::DataReceived(const void* data, uint32 size) {
  m_lock.LockWrite();
  TDecodeInput in{static_cast<const uint8*>(data), static_cast<const uint8*>(data) + size};
  while (!m_decoder.HasError() && in.pos < in.end) {
    const uint8* before = in.pos;
    // Without this stop, a decoder that neither reports progress nor consumes a byte would keep
    // the loop running forever.
    if (m_decoder.Decode(in) != 1 && in.pos == before) break;
  }
  // A chunk may end in the middle of a record, since the decoder keeps its state between calls.
  // Bytes left over or a decoding error give -21.
  const bool ok = !m_decoder.HasError() && in.pos == in.end;
  m_lock.Unlock();
  return ok ? 0 : -21;
}

void ServicesListService::StoreRecord(const TRecord& r) {
  // (under the exclusive lock of DataReceived)
  TEntry& entry = m_entries[r.serviceId];
  for (const std::string& a : Split(r.addresses)) {
    entry.defaults->addresses.push_back(std::make_shared<const std::string>(a));
    TQ7_LOG(TQ7_LOG_VERBOSE, "### HTTP Service %d: %s", int(r.serviceId), a.c_str());
  }
  if (r.exceptions.countries.empty()) return;
  // All countries of a record share this one list, and with it the current choice: an address
  // dropped for one country is gone for the others too.
  TListPtr list = std::make_shared<TAddressList>();
  for (const std::string& a : Split(r.exceptions.addresses)) {
    list->addresses.push_back(std::make_shared<const std::string>(a));
    TQ7_LOG(TQ7_LOG_VERBOSE, "### HTTP exc service %d: %s", int(r.serviceId), a.c_str());
  }
  // Empty exception addresses still store an empty list, which hides the defaults for these
  // countries. A country named by a later record of the same service gets that record's list
  // instead.
  for (const std::string& country : Split(r.exceptions.countries)) entry.exceptions[country] = list;
}

void ServicesListService::HttRequestCompleted(int result) {
  m_lock.LockRead();
  // A reply that succeeded but brought no entry counts as a failure and is asked for again after
  // kRetryMs.
  const bool loaded = result == 0 && !m_entries.empty();
  m_lock.Unlock();
  if (loaded) {
    if (m_pOwner) m_pOwner->SetDownloadNetworkKind(m_networkType.load() == 0 ? 1 : 2);
    m_lock.LockWrite();
    m_bLoaded = true;
    m_lock.Unlock();
    tq7PEmulTimer::CallLater(0, tq7std::procedure<void>(this, &ServicesListService::SetOffboardConnection));
  } else {
    tq7PEmulTimer::CallLater(kRetryMs, tq7std::procedure<void>(this, &ServicesListService::Connect));
  }
  // Released on both outcomes; otherwise the delayed Connect would find a request running and not
  // start.
  m_requestRunning.store(0);
}

// ---------------------------------------------------------------------------
// Lookups

uint32 ServicesListService::PackCountry(const char* country) {
  if (!country) return 0;
  uint32 code = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = country[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 0;
    code |= uint32(uint8(c)) << (8 * i);
  }
  return country[3] == 0 ? code : 0;
}

std::string ServicesListService::Secure(const std::string& address) {
  if (address.compare(0, 8, "https://") == 0) return address;
  if (address.compare(0, 7, "http://") == 0) return "https://" + address.substr(7);
  return "https://" + address;
}

// The caller holds m_lock, and the pointer is good only until it is released. A country's own list
// wins even when empty. For a country without one, fallback decides between the defaults and null;
// a null or empty country means the defaults.
ServicesListService::TAddressList* ServicesListService::FindList(uint32 serviceId, const char* country,
                                                                  bool fallback) {
  if (!m_bLoaded) return nullptr;
  auto e = m_entries.find(serviceId);
  if (e == m_entries.end()) return nullptr;
  if (country && *country) {
    auto x = e->second.exceptions.find(country);
    if (x != e->second.exceptions.end()) return x->second.get();
    if (!fallback) return nullptr;
  }
  return e->second.defaults.get();
}

TServiceUrl ServicesListService::Pick(TAddressList& list) {
  const int32 n = int32(list.addresses.size());
  if (n == 0) return TServiceUrl();
  int32 at = list.current.load();
  // An index in range is kept, so callers stay with one address. Otherwise, as with -1 at the
  // start or after a drop, one is drawn at random.
  if (at < 0 || at >= n) {
    int32 choice = 0;
    if (n > 1) {
      // A generator of the list's own (seeded from the time once), so that
      // no other user of the process's generator is reseeded.
      tq7PAutoLock g(m_randLock);
      if (!m_bSeeded.exchange(true)) {
        const long seconds = long(time(nullptr));
        m_rand[0] = 0x330E;
        m_rand[1] = uint16(seconds);
        m_rand[2] = uint16(uint32(seconds) >> 16);
      }
      choice = int32(nrand48(m_rand) % n);
    }
    int32 none = at;
    // Lookups share the read lock, so two threads may draw at once. If one stores 2 first, the
    // other's exchange fails, none becomes 2, and both use address 2.
    if (!list.current.compare_exchange_strong(none, choice)) choice = none;
    at = choice;
  }
  // The caller gets a share of the string, which stays valid when the list is changed or cleared
  // later.
  return list.addresses[uint32(at)];
}

TServiceUrl ServicesListService::Lookup(uint32 serviceId, bool reload, const char* country) {
  m_lock.LockRead();
  TAddressList* list = FindList(serviceId, country, true);
  TServiceUrl url = list ? Pick(*list) : TServiceUrl();
  m_lock.Unlock();
  // Done after the unlock. The caller still gets an empty result now; the reload only helps later
  // lookups.
  if (!url && reload && m_pOwner && m_pOwner->IsConnectionAllowed()) ScheduleReload();
  return url;
}

TServiceUrl ServicesListService::GetServiceUrl(uint32 serviceId, bool reload, const char* country) {
  return Lookup(serviceId, reload, country);
}

TServiceUrl ServicesListService::GetSecureServiceUrl(uint32 serviceId, bool reload, const char* country) {
  TServiceUrl url = Lookup(serviceId, reload, country);
  if (!url) return url;
  // A new string is made, so the stored address keeps its own scheme.
  return std::make_shared<const std::string>(Secure(*url));
}

int32 ServicesListService::GetServiceUrlCount(uint32 serviceId, const char* country) {
  m_lock.LockRead();
  // No fallback: a country without its own list counts 0, even if the service has default
  // addresses.
  TAddressList* list = FindList(serviceId, country, false);
  int32 n = list ? int32(list->addresses.size()) : 0;
  m_lock.Unlock();
  return n;
}

bool ServicesListService::IsServiceUrlInCountry(uint32 serviceId, const char* address, const char* country) {
  m_lock.LockRead();
  bool found = false;
  if (TAddressList* list = FindList(serviceId, country, true)) {
    if (!address) {
      found = !list->addresses.empty();
    } else {
      for (uint32 i = 0; i < list->addresses.size() && !found; ++i) {
        if (strcasecmp(list->addresses[i]->c_str(), address) == 0) {
          // A match also becomes the list's current choice, so the next lookup returns this
          // address. The index is atomic, which lets this happen under the read lock.
          list->current.store(int32(i));
          found = true;
        }
      }
    }
  }
  m_lock.Unlock();
  return found;
}

bool ServicesListService::HasServiceUrl(uint32 serviceId, const char* address, int64 mapId) {
  const std::vector<std::string> countries = m_pOwner ? m_pOwner->GetMapCountries(mapId) : std::vector<std::string>();
  // A map without countries is checked against the defaults. Otherwise one matching country is
  // enough, and the search stops there.
  if (countries.empty()) return IsServiceUrlInCountry(serviceId, address, nullptr);
  for (const std::string& country : countries)
    if (IsServiceUrlInCountry(serviceId, address, country.c_str())) return true;
  return false;
}

bool ServicesListService::ReportUnavailable(const char* address, uint32 serviceId, int32 country,
                                            bool onlyIfAlternative) {
  // A negative index or one without a table row leads to the default list.
  const TCountryTableEntry* row = country >= 0 ? CountryRow(country) : nullptr;
  return DropServiceUrl(address, serviceId, row ? row->iso3 : nullptr, onlyIfAlternative);
}

bool ServicesListService::DropServiceUrl(const char* address, uint32 serviceId, const char* country, bool keepLast) {
  // With keepLast, fewer than two addresses means nothing is reported. True means the failure was
  // passed on, not that an address was removed.
  if (keepLast && GetServiceUrlCount(serviceId, country) < 2) return false;
  ReportUrlFailure(serviceId, address, PackCountry(country));
  return true;
}

void ServicesListService::ReportUrlFailure(uint32 serviceId, const char* address, uint32 countryCode) {
  if (!address) return;
  // Compared by host: the pool reports the host of a transfer, and an
  // address may carry a path or have been forced to "https://".
  const std::string failedHost = HostOf(address);
  bool empty = false;
  m_lock.LockWrite();
  // While a new list is being fetched, or none is loaded, a failure says nothing about the
  // addresses to come and is ignored.
  if (m_bLoaded && m_requestRunning.load() == 0) {
    TAddressList* list = nullptr;
    auto e = m_entries.find(serviceId);
    if (e != m_entries.end()) {
      if (countryCode) {
        auto x = e->second.exceptions.find(TUnpacked(countryCode).text);
        // A country without its own list leaves list null, so its failure does not touch the
        // defaults.
        if (x != e->second.exceptions.end()) list = x->second.get();
      } else {
        list = e->second.defaults.get();
      }
    }
    const int32 at = list ? list->current.load() : -1;
    // Only the address in current use can be dropped. A late failure of one that was already
    // replaced has another host and changes nothing, unless both share a host.
    if (list && at >= 0 && uint32(at) < list->addresses.size() && HostOf(*list->addresses[uint32(at)]) == failedHost) {
      list->addresses.erase(list->addresses.begin() + at);
      // The erase shifts the later addresses down, so the old index would name another one; -1
      // makes the next Pick draw again.
      list->current.store(-1);
      empty = list->addresses.empty();
    }
  }
  m_lock.Unlock();
  if (empty) ScheduleReload();
}

void ServicesListService::OnPoolTransferCompleted(const char* url, int result, uint32 ownerId, uint32 requestId) {
  // The service id sits in the upper 16 bits: owner 0x30005 belongs to service 3. Smaller ids
  // carry no service and are left alone.
  if (ownerId < 0x10000) return;
  if (result != -31 && result != -30 && result != -29 && result != -24 && result != -23) return;
  // The owner's transfers are cancelled before the address is dropped. Results other than the five
  // above never get here and leave the list unchanged.
  if (m_pPool) m_pPool->Cancel(ownerId, false, 0, true, false);
  // Only a request id of three letters names a country: the map and route
  // ids other services carry there select the default list.
  ReportUrlFailure(ownerId >> 16, url, PackCountry(TUnpacked(requestId).text));
}
